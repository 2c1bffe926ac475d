/*
 * Loads the global managers from their file into the manager table, first a short fixed list and
 * later those chosen by a bit mask. Both passes find an object by path and local identifier,
 * compare its class with the table's class half, and report the first failure as a message. The
 * second pass goes on to the preload file: it requires the preload data, loads the assets that the
 * installed query lists, and then loads the rest of the file.
 */
#include "Runtime/Managers/GlobalManagers.h"

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Strings/Format.h"

namespace
{
constexpr int kFirstPassIndices[] = {
    ManagerContext::kPlayerSettings,   ManagerContext::kInputManager,    ManagerContext::kBuildSettings,
    ManagerContext::kGraphicsSettings, ManagerContext::kQualitySettings, ManagerContext::kRuntimeInitializeOnLoadManager,
};

PreloadDataAssetQuery s_PreloadDataAssetQuery = nullptr;

EngineString ManagerLoadFailure(int index)
{
    return Format("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built with mismatching\r\n"
                  "editor and platform support versions.",
                  ManagerContext::kManagerClassNames[index], index);
}

Object* LoadManagerObject(const char* managersPath, int index)
{
    // Local identifiers start at 1, so index 10 is read from identifier 11.
    return DereferenceInstanceID(GetPersistentManager().InstanceIDFromPathAndLocalID(managersPath, index + 1));
}

bool IsExpectedManagerClass(const Object& object, int index)
{
    // A class derived from the expected one passes. An unregistered class fails here, which makes
    // the first pass fail; the second pass skips such an index before it gets this far.
    const ClassRecord* expected = GetGameManagerTable().m_ManagerClasses[index];
    return expected != nullptr && object.IsDerivedFrom(*expected);
}
} // namespace

void SetPreloadDataAssetQuery(PreloadDataAssetQuery query)
{
    s_PreloadDataAssetQuery = query;
}

EngineString LoadGlobalManagersFirstPass(const char* managersPath)
{
    for (int index : kFirstPassIndices)
    {
        Object* manager = LoadManagerObject(managersPath, index);
        // Stored before the check, so after a failure the slot still holds whatever was loaded.
        // With a wrong object at 10, indices 0, 1 and 10 are filled while 6, 11 and 19 are not
        // reached.
        SetGameManagerInTable(index, manager);
        if (manager == nullptr || !IsExpectedManagerClass(*manager, index))
            return ManagerLoadFailure(index);
    }
    return EngineString();
}

EngineString LoadGlobalManagersSecondPass(const char* managersPath, const char* preloadPath, uint32_t indexMask)
{
    const ManagerContext& table = GetGameManagerTable();
    for (int index = 0; index < ManagerContext::kGlobalManagerCount; ++index)
    {
        // Bits 24 and above have no effect, since the loop ends at index 23.
        if ((indexMask & (1u << index)) == 0 || table.m_ManagerClasses[index] == nullptr)
            continue;
        Object* manager = LoadManagerObject(managersPath, index);
        // An object of another class in a manager's place is corrupt data: it
        // must never be used as that manager.
        if (manager != nullptr && !IsExpectedManagerClass(*manager, index))
        {
            SetGameManagerInTable(index, nullptr);
            return ManagerLoadFailure(index);
        }
        // A manager absent from the file is no failure in this pass: null is stored, which also
        // empties a slot filled earlier.
        SetGameManagerInTable(index, manager);
    }

    PersistentManager& persistentManager = GetPersistentManager();
    // The preload data has to be the object with local identifier 1 in its file.
    Object* preloadData = DereferenceInstanceID(persistentManager.InstanceIDFromPathAndLocalID(preloadPath, 1));
    const ClassRecord* preloadClass = FindClassByClassID(ClassID::kPreloadData);
    if (preloadData == nullptr || preloadClass == nullptr || !preloadData->IsDerivedFrom(*preloadClass))
        return EngineString("PreloadData is missing. It should always be there.");

    dynamic_array<InstanceID> assets(MemLabel::TempJobAlloc);
    // Without a query the list stays empty, and the whole-file load below still brings in the
    // objects of the preload file.
    if (s_PreloadDataAssetQuery != nullptr)
        s_PreloadDataAssetQuery(*preloadData, assets);
    LoadProgress progress;
    persistentManager.LoadObjectsThreaded(assets.data(), static_cast<int32_t>(assets.size()), progress);

    if (persistentManager.LoadFileCompletelyByPath(preloadPath) != 0)
        return EngineString("PlayerInitEngineGraphics: Loading game manager assets failed");
    return EngineString();
}
