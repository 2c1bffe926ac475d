/*
 * Turns a fixed list of names, classes and file identifiers into a sorted table, and answers
 * lookups from it. Initialize fills the table with the instance identifiers of the persistent
 * manager, FindInstanceID searches it by bisection, and GetResource turns the identifier found
 * into a live object of the class asked for. Script calls take the same path but go through a
 * replaceable scripting interface for the type mapping and the wrapper. The one process-wide
 * instance is made and freed by the registry callbacks. DestroyAll has to come between two fills,
 * because Initialize appends to what is there.
 */
#include "Runtime/Resources/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
// The rows in the order they are added; the twelfth skin image's name is spelled
// as the file has it.
constexpr BuiltinResourceManager::Row kRows[] = {
    {17, "Internal-ErrorShader.shader", ClassID::kShader},
    {68, "Internal-Clear.shader", ClassID::kShader},
    {69, "Internal-Colored.shader", ClassID::kShader},
    {10001, "Soft.psd", ClassID::kTexture2D},
    {10100, "Arial.ttf", ClassID::kFont},
    {10101, "Font.shader", ClassID::kShader},
    {10102, "Arial.ttf", ClassID::kMaterial},
    {10103, "Arial.ttf", ClassID::kTexture2D},
    {10202, "Cube.fbx", ClassID::kMesh},
    {10206, "New-Cylinder.fbx", ClassID::kMesh},
    {10207, "New-Sphere.fbx", ClassID::kMesh},
    {10208, "New-Capsule.fbx", ClassID::kMesh},
    {10209, "New-Plane.fbx", ClassID::kMesh},
    {10210, "Quad.fbx", ClassID::kMesh},
    {10211, "icosphere.fbx", ClassID::kMesh},
    {10212, "icosahedron.fbx", ClassID::kMesh},
    {10213, "pyramid.fbx", ClassID::kMesh},
    {10200, "Sphere.fbx", ClassID::kMesh},
    {10203, "Cylinder.fbx", ClassID::kMesh},
    {10204, "Plane.fbx", ClassID::kMesh},
    {10205, "Capsule.fbx", ClassID::kMesh},
    {10401, "EscToExit_back.png", ClassID::kTexture2D},
    {10402, "EscToExit_text.png", ClassID::kTexture2D},
    {10411, "WarningSign.psd", ClassID::kTexture2D},
    {11000, "GameSkin/GameSkin.guiskin", ClassID::kMonoBehaviour},
    {11001, "GameSkin/box.png", ClassID::kTexture2D},
    {11002, "GameSkin/button active.png", ClassID::kTexture2D},
    {11003, "GameSkin/button hover.png", ClassID::kTexture2D},
    {11004, "GameSkin/button on hover.png", ClassID::kTexture2D},
    {11005, "GameSkin/button on.png", ClassID::kTexture2D},
    {11006, "GameSkin/button.png", ClassID::kTexture2D},
    {11007, "GameSkin/horizontal scrollbar thumb.png", ClassID::kTexture2D},
    {11008, "GameSkin/horizontal scrollbar.png", ClassID::kTexture2D},
    {11009, "GameSkin/horizontalslider.png", ClassID::kTexture2D},
    {11010, "GameSkin/slider thumb active.png", ClassID::kTexture2D},
    {11011, "GameSkin/slider thumb.png", ClassID::kTexture2D},
    {11012, "GameSkin/slidert humb hover.png", ClassID::kTexture2D},
    {11013, "GameSkin/toggle active.png", ClassID::kTexture2D},
    {11014, "GameSkin/toggle hover.png", ClassID::kTexture2D},
    {11015, "GameSkin/toggle on hover.png", ClassID::kTexture2D},
    {11016, "GameSkin/toggle on.png", ClassID::kTexture2D},
    {11017, "GameSkin/toggle on active.png", ClassID::kTexture2D},
    {11018, "GameSkin/toggle.png", ClassID::kTexture2D},
    {11019, "GameSkin/vertical scrollbar thumb.png", ClassID::kTexture2D},
    {11020, "GameSkin/vertical scrollbar.png", ClassID::kTexture2D},
    {11021, "GameSkin/verticalslider.png", ClassID::kTexture2D},
    {11022, "GameSkin/window on.png", ClassID::kTexture2D},
    {11023, "GameSkin/window.png", ClassID::kTexture2D},
    {11024, "GameSkin/textfield.png", ClassID::kTexture2D},
    {11025, "GameSkin/textfield on.png", ClassID::kTexture2D},
    {11026, "GameSkin/textfield hover.png", ClassID::kTexture2D},
    {11998, "DeveloperConsole", ClassID::kMonoScript},
    {11999, "UserAuthorizationDialog", ClassID::kMonoScript},
    {12001, "GUISkin", ClassID::kMonoScript},
};

// Sort order of the table: name as strcmp compares, then class ID.
bool Precedes(const char* name, int32_t classID, const char* otherName, int32_t otherClassID)
{
    // The comparison is by bytes, so case counts and upper-case names come before lower-case ones.
    // The class ID decides between equal names, as for the three "Arial.ttf" rows.
    const int order = strcmp(name, otherName);
    return order != 0 ? order < 0 : classID < otherClassID;
}

BuiltinResourceScripting s_NullScripting;
// Points at the null form from the start, so the script call can use it without a null check. The
// pointer does not own its target: whoever installs another object keeps it alive until it is
// replaced.
BuiltinResourceScripting* s_Scripting = &s_NullScripting;

BuiltinResourceManager* s_Instance = nullptr;

void CreateInstance(void*)
{
    // A repeated call keeps the existing instance and its filled table.
    if (s_Instance == nullptr)
        s_Instance = KORVA_NEW(BuiltinResourceManager, MemLabel::Resource);
}

void DestroyInstance(void*)
{
    KORVA_DELETE(s_Instance, MemLabel::Resource);
    // Cleared so that GetBuiltinResourceManagerPtr reports null after clean-up and CreateInstance
    // can make a new instance.
    s_Instance = nullptr;
}

InitCleanupRegistration s_Registration(&CreateInstance, &DestroyInstance, 0);
} // namespace

const ClassRecord* BuiltinResourceScripting::FindNativeTypeForScriptType(ScriptingObject*)
{
    // Null ends GetResourceForScript before any lookup, so a player without scripting logs no
    // error there.
    return nullptr;
}

ScriptingObject* BuiltinResourceScripting::ScriptingWrapperFor(Object*)
{
    return nullptr;
}

bool BuiltinResourceScripting::IsWrapperOfType(ScriptingObject*, ScriptingObject*)
{
    return false;
}

void BuiltinResourceScripting::RaiseArgumentException(const char*)
{
}

void SetBuiltinResourceScripting(BuiltinResourceScripting* scripting)
{
    s_Scripting = scripting != nullptr ? scripting : &s_NullScripting;
}

const BuiltinResourceManager::Row* BuiltinResourceManager::GetRows(size_t& count)
{
    count = sizeof(kRows) / sizeof(kRows[0]);
    // These are the rows in insertion order; the sorted copies are in GetResources.
    return kRows;
}

BuiltinResourceManager::BuiltinResourceManager() : m_Resources(MemLabel::Resource), m_Ready(false)
{
}

void BuiltinResourceManager::Initialize()
{
    // Stored before the loop, which passes this path to the persistent manager for each row.
    m_ResourceFile = kResourceFile;
    m_Ready = true;
    PersistentManager& manager = GetPersistentManager();
    for (const Row& row : kRows)
    {
        BuiltinResource resource;
        // The name is borrowed from the string literal in kRows, which lives as long as the
        // program.
        resource.name = row.name;
        resource.classRecord = FindClassByClassID(row.classID);
        // Kept beside the record so that sorting and searching compare plain integers without
        // following the record pointer.
        resource.classID = row.classID;
        resource.localIdentifier = row.localIdentifier;
        // This asks for an identifier and does not load the object; that is left to GetResource.
        resource.instanceID = manager.InstanceIDFromPathAndLocalID(m_ResourceFile.c_str(), row.localIdentifier);
        m_Resources.push_back(resource);
    }
    // The order has to be the one FindInstanceID searches by, so both use Precedes. Changing one
    // without the other breaks the binary search.
    std::stable_sort(m_Resources.begin(), m_Resources.end(),
                     [](const BuiltinResource& a, const BuiltinResource& b) { return Precedes(a.name, a.classID, b.name, b.classID); });
}

InstanceID BuiltinResourceManager::FindInstanceID(const ClassRecord& classRecord, const char* name) const
{
    const int32_t classID = classRecord.classID;
    // The key is the pair of name and class ID captured by the lambda; the 0 passed as the value
    // is a placeholder that the lambda ignores.
    const auto found =
        std::lower_bound(m_Resources.begin(), m_Resources.end(), 0,
                         [&](const BuiltinResource& resource, int) { return Precedes(resource.name, resource.classID, name, classID); });
    // The search stops at the first row that is not before the key, so the key is absent if it
    // sorts before that row. For a shader "No-Such.shader" the search stops at "Plane.fbx", which
    // sorts after it, and the result is 0.
    if (found == m_Resources.end() || Precedes(name, classID, found->name, found->classID))
        return 0;
    return found->instanceID;
}

Object* BuiltinResourceManager::GetResource(const ClassRecord& classRecord, const char* name)
{
    // "Soft.psd" passes this test, but before the first fill the table is empty, so its lookup
    // still ends in the error below.
    if (!m_Ready && strcmp(name, "Soft.psd") != 0)
        return nullptr;
    // The conversion from PPtr loads the object if it is not in memory yet.
    Object* object = PPtr<Object>(FindInstanceID(classRecord, name));
    // The table states which class belongs at an identifier, but the file decides what is there,
    // so the loaded object is checked as well.
    if (object != nullptr && object->IsDerivedFrom(classRecord))
        return object;
    ErrorString(Format("The resource %s could not be loaded from the resource file!", name).c_str());
    return nullptr;
}

ScriptingObject* BuiltinResourceManager::GetResourceForScript(ScriptingObject* type, const char* path)
{
    if (path == nullptr || path[0] == '\0')
    {
        s_Scripting->RaiseArgumentException("Invalid path");
        // Needed because raising may simply return, as the null form does.
        return nullptr;
    }
    const ClassRecord* nativeClass = s_Scripting->FindNativeTypeForScriptType(type);
    if (nativeClass == nullptr)
        return nullptr;
    // GetResource may give null, having logged the reason, so an implementation of
    // ScriptingWrapperFor must accept a null object.
    ScriptingObject* wrapper = s_Scripting->ScriptingWrapperFor(GetResource(*nativeClass, path));
    // Several managed types can map to one engine class, so a resource of the right engine class
    // can still have the wrong managed type. That mismatch gives null without a message.
    return wrapper != nullptr && s_Scripting->IsWrapperOfType(wrapper, type) ? wrapper : nullptr;
}

void BuiltinResourceManager::DestroyAll()
{
    // Destroyed without marking them detached from the resource file, so that
    // the table filled again (graphics started again) loads them afresh.
    for (const BuiltinResource& resource : m_Resources)
    {
        // IDToPointer finds objects already in memory; going through a PPtr would load resources
        // just to destroy them.
        if (Object::IDToPointer(resource.instanceID) != nullptr)
            DestroyObjectByInstanceID(resource.instanceID);
    }
    // Emptied so that Initialize can append again. Until then lookups fail with the error message,
    // since the table still counts as ready.
    m_Resources.clear();
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    KORVA_ASSERT(s_Instance != nullptr);
    return *s_Instance;
}

BuiltinResourceManager* GetBuiltinResourceManagerPtr()
{
    return s_Instance;
}

void InitializeBuiltinResources()
{
    // Needs both the instance and the persistent manager to exist.
    GetBuiltinResourceManager().Initialize();
}

ScriptingObject* GetBuiltinResourceForScript(ScriptingObject* type, const char* path)
{
    return GetBuiltinResourceManager().GetResourceForScript(type, path);
}
