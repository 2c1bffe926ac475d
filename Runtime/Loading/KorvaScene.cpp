/*
 * Keeps a scene's root transforms and its four per-scene managers. Roots sit in a linked list that
 * a transform can join only once, so adding and removing check the link first. After a load,
 * ExtractLevelManagers fills the manager slots from the loaded objects or with defaults, and
 * InstallLevelManagers then puts them into the global table. Slots hold instance identifiers
 * rather than pointers, so a manager destroyed elsewhere resolves to null.
 */
#include "Runtime/Loading/KorvaScene.h"

#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Persistence/LoadedObjectQueue.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The game-manager bucket of a loaded-object queue.
constexpr int kManagerBucket = 0;

// Slots 0 to 3 stand for table entries 24 to 27. The result is null where no class is registered.
const ClassRecord* LevelManagerClass(int slot)
{
    return GetGameManagerTable().m_ManagerClasses[KorvaScene::kFirstLevelManagerIndex + slot];
}
} // namespace

KorvaScene::KorvaScene(const EngineString& path, const EngineString& sharedAssetsFileName, int32_t buildIndex)
    : m_Handle(NextInstanceID()), m_Path(path), m_Name(DeletePathNameExtension(GetLastPathNameComponent(path.c_str()).c_str())),
      m_SharedAssetsFileName(sharedAssetsFileName), m_BuildIndex(buildIndex)
{
}

KorvaScene::~KorvaScene() = default;

void KorvaScene::AddRootTransform(Transform& transform)
{
    if (TransformRootList::IsLinked(transform))
        return;
    m_Roots.PushFront(transform, this);
}

void KorvaScene::RemoveRootTransform(Transform& transform)
{
    if (TransformRootList::IsLinked(transform))
        TransformRootList::Remove(transform);
}

void KorvaScene::MoveRootsTo(KorvaScene& destination)
{
    // Moving a scene's roots to itself would never finish, as each root would go to the back of
    // the list being emptied.
    if (&destination == this)
        return;
    // Relies on PushBack unlinking the root from this list, since the loop ends only once GetFirst
    // returns null.
    while (Transform* root = m_Roots.GetFirst())
        destination.m_Roots.PushBack(*root, &destination);
}

void KorvaScene::DetachRoots()
{
    while (Transform* root = m_Roots.GetFirst())
        TransformRootList::Remove(*root);
}

Object* KorvaScene::GetLevelManager(int managerIndex) const
{
    // Index 26 gives slot 2, while 23 and 28 give -1 and 4 and are turned away.
    const int slot = managerIndex - kFirstLevelManagerIndex;
    if (slot < 0 || slot >= kLevelManagerCount)
        return nullptr;
    return Object::IDToPointer(m_LevelManagers[slot]);
}

void KorvaScene::ExtractLevelManagers(const LoadedObjectQueue& loadedObjects)
{
    // Only forgets the old identifiers; the objects behind them aren't destroyed here.
    for (InstanceID& manager : m_LevelManagers)
        manager = 0;
    const ClassRecord* levelGameManager = FindClassByName("LevelGameManager");
    for (int slot = 0; slot < kLevelManagerCount; ++slot)
    {
        const ClassRecord* record = LevelManagerClass(slot);
        if (record == nullptr)
            continue;
        for (const LoadedObjectQueue::Item& item : loadedObjects.GetBucketItems(kManagerBucket))
        {
            if (item.classRecord != record || item.object == nullptr)
                continue;
            if (Object::IDToPointer(m_LevelManagers[slot]) != nullptr)
            {
                ErrorString(Format("Multiple managers are loaded of type: %s", record->className));
                continue;
            }
            // An object that doesn't derive from LevelGameManager leaves the slot at 0, which the
            // second pass treats as missing.
            const bool isLevelManager = levelGameManager != nullptr && item.object->IsDerivedFrom(*levelGameManager);
            m_LevelManagers[slot] = isLevelManager ? item.object->GetInstanceID() : 0;
        }
    }
    // Runs after the whole queue has been searched, so a default never takes the place of a loaded
    // manager.
    for (int slot = 0; slot < kLevelManagerCount; ++slot)
    {
        const ClassRecord* record = LevelManagerClass(slot);
        if (record == nullptr || Object::IDToPointer(m_LevelManagers[slot]) != nullptr)
            continue;
        Object* manager = CreateObjectFromClassRecord(record, 0, MemLabel::BaseObject, kCreateObjectDefault);
        if (manager == nullptr)
            continue;
        manager->ResetToDefaults();
        manager->AwakeAfterLoad(kDefaultAwakeFromLoad);
        manager->SetName(record->className);
        m_LevelManagers[slot] = manager->GetInstanceID();
    }
}

void KorvaScene::InstallLevelManagers()
{
    for (int slot = 0; slot < kLevelManagerCount; ++slot)
    {
        if (Object* manager = Object::IDToPointer(m_LevelManagers[slot]))
            SetGameManagerInTable(kFirstLevelManagerIndex + slot, manager);
    }
}

void KorvaScene::DestroyLevelManagers()
{
    for (InstanceID& manager : m_LevelManagers)
    {
        if (Object* object = Object::IDToPointer(manager))
            DestroyObjectHighLevel(object);
        // Cleared even when the object was already gone, so a second call finds nothing to
        // destroy.
        manager = 0;
    }
}
