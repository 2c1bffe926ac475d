#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Strings/EngineString.h"

struct ClassRecord;
struct ScriptingObject;

// One asset of the engine's default resource file, by name and class.
struct BuiltinResource
{
    const char* name;
    const ClassRecord* classRecord;
    int32_t classID;
    int64_t localIdentifier;
    InstanceID instanceID;
};

// What the script call needs of the scripting side. The null form answers for
// a player without it: no managed type maps to an engine class, no object has a
// wrapper, and nothing is raised.
class BuiltinResourceScripting
{
public:
    virtual ~BuiltinResourceScripting() = default;
    // The engine class the managed class of the System.Type value maps to,
    // walking up its parents (scripts map to MonoBehaviour); null for none.
    virtual const ClassRecord* FindNativeTypeForScriptType(ScriptingObject* type);
    virtual ScriptingObject* ScriptingWrapperFor(Object* object);
    // True when the wrapper's managed class is the type's class or derives from it.
    virtual bool IsWrapperOfType(ScriptingObject* wrapper, ScriptingObject* type);
    // Raises the managed exception System.ArgumentException with the message.
    virtual void RaiseArgumentException(const char* message);
};

// Installed by the scripting bridge on the main thread; null restores the null form.
void SetBuiltinResourceScripting(BuiltinResourceScripting* scripting);

// The assets inside the engine's default resource file ("Library/korva default
// resources", which start-up redirects into the data folder): a fixed table of
// names and classes with their local identifiers in that file, each object
// loaded on first request through the persistent manager. One process-wide
// instance, made empty at run-time initialisation and destroyed at its
// clean-up; main thread only.
class BuiltinResourceManager
{
public:
    static constexpr const char* kResourceFile = "Library/korva default resources";

    // A row of the fixed table, in the order the rows are added.
    struct Row
    {
        int64_t localIdentifier;
        const char* name;
        int32_t classID;
    };
    static const Row* GetRows(size_t& count);

    BuiltinResourceManager();

    // Appends every row of the fixed table with the instance identifier the
    // persistent manager gives it, sorts by name then class ID, marks ready.
    void Initialize();
    // The record with exactly the name and the class's ID; 0 for none. A base
    // or derived class of the stored one does not match.
    InstanceID FindInstanceID(const ClassRecord& classRecord, const char* name) const;
    // The object of the class (or a derived one), loaded on first use; null,
    // with "The resource <name> could not be loaded from the resource file!",
    // when there is none. Before the table is ready only "Soft.psd" is looked
    // up; every other name gives null without a message.
    Object* GetResource(const ClassRecord& classRecord, const char* name);
    // The body of the script call: the wrapper of the resource when its managed
    // class is the requested type or derives from it; an empty path raises
    // ArgumentException "Invalid path".
    ScriptingObject* GetResourceForScript(ScriptingObject* type, const char* path);
    // Destroys every loaded built-in object (never loading one) and empties the
    // table; ready stays as it was.
    void DestroyAll();

    bool IsReady() const { return m_Ready; }
    const dynamic_array<BuiltinResource>& GetResources() const { return m_Resources; }

private:
    dynamic_array<BuiltinResource> m_Resources;
    EngineString m_ResourceFile;
    bool m_Ready;
};

// The instance; it exists between run-time initialisation and its clean-up.
BuiltinResourceManager& GetBuiltinResourceManager();
BuiltinResourceManager* GetBuiltinResourceManagerPtr();
// Start-up's filling of the table, once per graphics initialisation.
void InitializeBuiltinResources();
// The script call "KorvaEngine.Resources::GetBuiltinResource".
ScriptingObject* GetBuiltinResourceForScript(ScriptingObject* type, const char* path);
