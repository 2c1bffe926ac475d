/*
 * Keeps a process-wide table of bundles by path and reads the application's own bundle from disk.
 * The table owns its NSBundle objects and hands out plain pointers to them. The MainBundle
 * functions don't use the table: they start from the folder FileManager gives and look at the file
 * system on each call.
 */
#include "Platform/Foundation/Bundle.h"

#include <memory>
#include <sys/stat.h>

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PropertyList.h"

namespace
{
std::map<std::string, std::unique_ptr<NSBundle>>& BundleTable()
{
    static std::map<std::string, std::unique_ptr<NSBundle>> table;
    return table;
}
} // namespace

NSBundle* NSBundle::BundleWithPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const auto found = BundleTable().find(path);
    return found != BundleTable().end() ? found->second.get() : nullptr;
}

NSBundle& NSBundle::RegisterBundle(const char* path)
{
    auto& slot = BundleTable()[path];
    // Replacing destroys the bundle that was here, so pointers BundleWithPath gave out for this
    // path end with it, as they do after RemoveBundle.
    slot = std::make_unique<NSBundle>();
    return *slot;
}

void NSBundle::RemoveBundle(const char* path)
{
    BundleTable().erase(path);
}

void* NSBundle::LookupFunction(const char* name) const
{
    const auto found = m_Functions.find(name);
    // Unload only clears the flag; the names stay, and a later Load makes them visible again.
    return m_Loaded && found != m_Functions.end() ? found->second : nullptr;
}

void* NSBundle::ClassNamed(const char* name) const
{
    const auto found = m_Classes.find(name);
    return m_Loaded && found != m_Classes.end() ? found->second : nullptr;
}

namespace MainBundle
{
std::string GetBundlePath()
{
    return FileManager::GetFolderPath(FileManager::Folder::Bundle);
}

std::unique_ptr<PropertyList> ReadInfoDictionary()
{
    std::unique_ptr<PropertyList> info = PropertyList::FromFile(GetBundlePath() + "/Info.plist");
    if (info == nullptr || !info->Root().IsDictionary())
        return nullptr;
    return info;
}

bool GetInfoString(const char* key, std::string& out)
{
    const std::unique_ptr<PropertyList> info = ReadInfoDictionary();
    return info != nullptr && info->Root()[key].GetString(out);
}

std::string PathForResource(const char* name, const char* type)
{
    if (name == nullptr || type == nullptr || name[0] == '\0')
        return std::string();
    const std::string file = std::string(name) + "." + type;
    // The check covers name and type joined, and refuses ".." anywhere, so "a..b" is turned down
    // too.
    if (file.find('/') != std::string::npos || file.find("..") != std::string::npos)
        return std::string();
    const std::string path = GetBundlePath() + "/" + file;
    struct stat status;
    // stat follows symbolic links, so a link to a regular file is found; a folder of that name is
    // not.
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::string();
    return path;
}
} // namespace MainBundle
