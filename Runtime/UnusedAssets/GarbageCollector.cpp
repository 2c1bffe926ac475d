/*
 * Marks what the roots of an unused-asset collection reach, through native reference walks and,
 * for script behaviours, a managed walk. MarkRoot fills the root list, and MarkAll takes indices
 * from it through an atomic counter. Scanning an object hands its references to
 * GenerateInstanceID, which marks them and stacks them to be scanned in turn. Entries and mapping
 * must be filled, and the counter set to the root list's length, before MarkAll runs.
 */
#include "Runtime/UnusedAssets/GarbageCollector.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRecord.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/UnusedAssets/GarbageCollectorScripting.h"
#include "Runtime/UnusedAssets/ReferenceWalk.h"

namespace
{
// Texture with every texture class below it.
constexpr int32_t kUnscannedClassIDs[GarbageCollectorClasses::kUnscannedCount] = {
    ClassID::kTagManager,  ClassID::kNetworkManager, ClassID::kMonoScript,  ClassID::kResourceManager,
    ClassID::kPreloadData, ClassID::kTexture,        ClassID::kAssetBundle, ClassID::kMesh};

GarbageCollectorScripting* s_Scripting = nullptr;
AssetBundleRootsProvider s_AssetBundleRoots = nullptr;

// Answers the first hierarchy reference that names a live game object.
class OwningGameObjectFinder : public GenerateIDFunctor
{
public:
    explicit OwningGameObjectFinder(const ClassRecord* gameObjectClass) : m_GameObjectClass(gameObjectClass) {}

    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        // The first match stays; later references are passed over, because the walk itself is not
        // stopped.
        if (m_Found == nullptr && instanceID != 0 && (metaFlags & kMetaFlagHierarchyReference) != 0)
        {
            Object* object = Object::IDToPointer(instanceID);
            if (object != nullptr && GarbageCollectorClasses::Is(*object, m_GameObjectClass))
                m_Found = object;
        }
        // Handed back unchanged, so the remapping walk has nothing to replace.
        return instanceID;
    }

    Object* m_Found = nullptr;

private:
    const ClassRecord* m_GameObjectClass;
};
} // namespace

GarbageCollectorScripting* GetGarbageCollectorScripting()
{
    return s_Scripting;
}

// Only the pointer is kept, and nothing here deletes it. Null sends script behaviours through the
// native walk in ScanObject.
void SetGarbageCollectorScripting(GarbageCollectorScripting* scripting)
{
    s_Scripting = scripting;
}

void SetAssetBundleRootsProvider(AssetBundleRootsProvider provider)
{
    s_AssetBundleRoots = provider;
}

AssetBundleRootsProvider GetAssetBundleRootsProvider()
{
    return s_AssetBundleRoots;
}

void GarbageCollectorClasses::Find()
{
    gameObject = GetClassRecordOfClassID(ClassID::kGameObject);
    component = GetClassRecordOfClassID(ClassID::kComponent);
    transform = GetClassRecordOfClassID(ClassID::kTransform);
    monoBehaviour = GetClassRecordOfClassID(ClassID::kMonoBehaviour);
    assetBundle = GetClassRecordOfClassID(ClassID::kAssetBundle);
    for (int i = 0; i < kUnscannedCount; ++i)
        unscanned[i] = GetClassRecordOfClassID(kUnscannedClassIDs[i]);
}

bool GarbageCollectorClasses::IsUnscanned(const Object& object) const
{
    for (const ClassRecord* record : unscanned)
    {
        // A null record, from a class that is not registered, matches nothing.
        if (Is(object, record))
            return true;
    }
    return false;
}

GarbageCollectorState::GarbageCollectorState(bool includeManaged)
    : entries(MemLabel::GarbageCollector), rootList(MemLabel::GarbageCollector), mapping(MemLabel::GarbageCollector),
      includeManagedReferences(includeManaged)
{
    classes.Find();
}

// Meant for one call per entry: the mark is not tested first, so a second call would put the index
// on the list again.
void GarbageCollectorState::MarkRoot(uint32_t entryIndex)
{
    Entry& entry = entries[entryIndex];
    entry.bits |= Entry::kMarked;
    if (!classes.IsUnscanned(*entry.object))
        rootList.push_back(entryIndex);
}

GenericSlowGarbageCollector::GenericSlowGarbageCollector(GarbageCollectorState& state) : m_State(state), m_Stack(MemLabel::GarbageCollector)
{
    // An entry is pushed only when its mark is newly set, so at most once; this room is enough for
    // the whole marking.
    m_Stack.reserve(state.entries.size());
    m_Transfer.SetFlagsAndFunctor(kTransferFlags, this, false);
}

int32_t GenericSlowGarbageCollector::GenerateInstanceID(int32_t instanceID, uint32_t)
{
    MarkReachable(instanceID, *this);
    return instanceID;
}

void GenericSlowGarbageCollector::MarkReachable(InstanceID instanceID, GenericSlowGarbageCollector& collector)
{
    if (instanceID == 0)
        return;
    GarbageCollectorState& state = collector.m_State;
    const int32_t* index = state.mapping.Find(instanceID);
    if (index == nullptr)
        return;
    GarbageCollectorState::Entry& entry = state.entries[static_cast<size_t>(*index)];
    if (entry.IsMarked())
        return;
    // Marked before it is scanned, so objects that refer to each other in a ring, or to
    // themselves, are not queued again.
    entry.bits |= GarbageCollectorState::Entry::kMarked;
    if (!state.classes.IsUnscanned(*entry.object))
        collector.m_Stack.push_back(static_cast<uint32_t>(*index));
}

void GenericSlowGarbageCollector::MarkReachableObject(const Object* object, GenericSlowGarbageCollector& collector)
{
    if (object != nullptr)
        MarkReachable(object->GetInstanceID(), collector);
}

void GenericSlowGarbageCollector::MarkAll()
{
    for (;;)
    {
        // fetch_sub answers the value before the subtraction, hence the extra - 1. With three
        // roots the counter gives indices 2, 1, 0 and then -1, which ends the loop. The atomic
        // step hands each index to one marker only.
        const int32_t next = m_State.rootCounter.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (next >= 0)
        {
            ScanObject(m_State.rootList[static_cast<size_t>(next)]);
            ++m_ScannedRoots;
        }
        // Runs even when no root was left to take: hooks such as the asset reference storage's
        // call MarkReachable directly, which puts entries on the stack without a root.
        DrainStack();
        if (next < 0)
            return;
    }
}

void GenericSlowGarbageCollector::DrainStack()
{
    while (m_Stack.size() > 0)
    {
        const uint32_t entryIndex = m_Stack.back();
        m_Stack.pop_back();
        ScanObject(entryIndex);
    }
}

void GenericSlowGarbageCollector::ScanObject(uint32_t entryIndex)
{
    const GarbageCollectorState::Entry entry = m_State.entries[entryIndex];
    Object& object = *entry.object;
    GarbageCollectorScripting* scripting = s_Scripting;
    // The managed branch needs the option, a liveness handle and an installed scripting side; if
    // one is lacking, a behaviour is scanned natively like other objects.
    if (m_State.includeManagedReferences && m_Liveness != nullptr && scripting != nullptr &&
        GarbageCollectorClasses::Is(object, m_State.classes.monoBehaviour))
    {
        // The managed instance holds the behaviour's references: the managed walk
        // follows them instead of the native fields.
        if (entry.IsPersistent())
            MarkReachableObject(FindOwningGameObject(object, m_State.classes.gameObject), *this);
        // Marked by hand, because this branch returns before the native walk that would name the
        // script.
        MarkReachable(scripting->GetBehaviourScript(object), *this);
        if (ScriptingObject* wrapper = scripting->ScriptingWrapperFor(object))
            scripting->LivenessFromRoot(wrapper, m_Liveness);
        // Coroutine objects are starting points of their own, walked even when the behaviour has
        // no wrapper.
        dynamic_array<ScriptingObject*> coroutines(MemLabel::TempAlloc);
        scripting->GetCoroutineObjects(object, coroutines);
        for (ScriptingObject* coroutine : coroutines)
        {
            if (coroutine != nullptr)
                scripting->LivenessFromRoot(coroutine, m_Liveness);
        }
        return;
    }
    // Game objects, transforms, renderers and materials name their references
    // through their walks too; non-persistent game objects and transforms never
    // get here, and what a walk names that is not a candidate is ignored.
    TransferRemapPPtrs(object, m_Transfer);
}

Object* FindOwningGameObject(Object& component, const ClassRecord* gameObjectClass)
{
    if (gameObjectClass == nullptr)
        return nullptr;
    // Without the hierarchy flag test in the finder, any game object that a field of the component
    // refers to could be taken for its owner.
    OwningGameObjectFinder finder(gameObjectClass);
    PPtrRemapTransfer transfer;
    transfer.SetFlagsAndFunctor(0, &finder, false);
    TransferRemapPPtrs(component, transfer);
    return finder.m_Found;
}
