#pragma once

#include <map>
#include <memory>
#include <string>

class PropertyList;

// Stand-in for the platform's bundles of frameworks: a path names a bundle only
// when one was registered for it (tests register fakes; this system ships none,
// so "/System/Library/Frameworks/Metal.framework" and the other framework paths
// answer no bundle). A loaded bundle's functions and classes are looked up by
// name. Main thread.
class NSBundle
{
public:
    // The registered bundle of the path, or null.
    static NSBundle* BundleWithPath(const char* path);
    // Registers a bundle at the path (replacing one there); tests.
    static NSBundle& RegisterBundle(const char* path);
    static void RemoveBundle(const char* path);

    bool Load()
    {
        m_Loaded = true;
        return true;
    }
    void Unload() { m_Loaded = false; }
    bool IsLoaded() const { return m_Loaded; }

    void AddFunction(const char* name, void* function) { m_Functions[name] = function; }
    void AddClass(const char* name, void* cls) { m_Classes[name] = cls; }
    // Null while the bundle is not loaded or has no such name.
    void* LookupFunction(const char* name) const;
    void* ClassNamed(const char* name) const;

private:
    bool m_Loaded = false;
    std::map<std::string, void*> m_Functions;
    std::map<std::string, void*> m_Classes;
};

// The application's own bundle: the folder FileManager gives as the bundle
// folder. Its information dictionary is the "Info.plist" at its top, read at
// each call (the callers keep what they need). Main thread.
namespace MainBundle
{
std::string GetBundlePath();
// Null when the bundle has no readable "Info.plist" dictionary.
std::unique_ptr<PropertyList> ReadInfoDictionary();
// The string under the key of the information dictionary; false when there is
// none or it is no string.
bool GetInfoString(const char* key, std::string& out);
// "<bundle>/<name>.<type>" when that file exists, else empty. Names with a
// path separator or "..", which could leave the bundle, find nothing.
std::string PathForResource(const char* name, const char* type);
} // namespace MainBundle
