/*
 * Finds loaded objects that no root reaches and destroys them, and also walks a hierarchy to
 * gather its instance IDs. A collection runs over one GarbageCollectorState: live objects become
 * entries, some are queued as roots, the rest are mapped by instance ID, marking spreads from the
 * roots, and whatever stays unmarked is deleted. The phases must keep that order, because the
 * mapping and the root list hold indices into the entry array. The asynchronous form closes unused
 * streams first and lets the main thread collect after that.
 */
#include "Runtime/UnusedAssets/UnloadUnusedAssets.h"

#include <chrono>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Lifecycle/BatchDelete.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/UnusedAssets/GarbageCollector.h"
#include "Runtime/UnusedAssets/GarbageCollectorScripting.h"
#include "Runtime/UnusedAssets/ReferenceWalk.h"

namespace
{
// Hide-flag value that keeps an asset loaded although nothing refers to it.
constexpr uint32_t kHideFlagDontUnloadUnusedAsset = 32;

using Clock = std::chrono::steady_clock;

float SecondsSince(Clock::time_point start)
{
    const int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    return static_cast<float>(static_cast<double>(nanoseconds) * 1e-9);
}

float Milliseconds(float seconds)
{
    return seconds * 1000.0f;
}

// Callback given to LivenessBegin; userData is the collector passed along with it. Wrappers of
// managed objects are turned into instance IDs, which is how managed references join the native
// marking. Null slots are skipped.
void MarkManagedObjects(ScriptingObject** objects, int32_t count, void* userData)
{
    GenericSlowGarbageCollector& collector = *static_cast<GenericSlowGarbageCollector*>(userData);
    GarbageCollectorScripting* scripting = GetGarbageCollectorScripting();
    if (scripting == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        if (objects[i] != nullptr)
            GenericSlowGarbageCollector::MarkReachable(scripting->GetInstanceIDFromScriptingWrapper(objects[i]), collector);
    }
}

// Builds the entry array first, then sorts it in place: an entry is dropped, queued as a root, or
// left as a candidate for deletion.
void FindLiveObjects(GarbageCollectorState& state)
{
    using Entry = GarbageCollectorState::Entry;
    dynamic_array<Object*> alive(MemLabel::TempAlloc);
    alive.reserve(state.liveObjectCountAtStart);
    Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
    state.entries.reserve(alive.size());
    for (Object* object : alive)
    {
        // Class ID and flags share one word; the mask keeps the ID out of the flag bits set below.
        uint32_t bits = static_cast<uint32_t>(object->GetClassRecord().classID) & Entry::kClassIDMask;
        if (object->IsPersistent())
            bits |= Entry::kPersistent;
        if ((object->GetHideFlags() & kHideFlagDontUnloadUnusedAsset) != 0)
            bits |= Entry::kKept;
        state.entries.push_back(Entry{object, bits});
    }

    const GarbageCollectorClasses& classes = state.classes;
    // The index advances only past entries that stay. With A, X, B, C and X dropped at index 1, C
    // moves into slot 1, the size becomes 3, and slot 1 is looked at again before B.
    for (size_t i = 0; i < state.entries.size();)
    {
        const Entry entry = state.entries[i];
        Object& object = *entry.object;
        bool remove = false;
        if (!entry.IsPersistent() &&
            (GarbageCollectorClasses::Is(object, classes.gameObject) || GarbageCollectorClasses::Is(object, classes.transform)))
        {
            // Scene hierarchies are neither candidates nor roots.
            remove = true;
        }
        else if (!entry.IsPersistent() && GarbageCollectorClasses::Is(object, classes.monoBehaviour))
        {
            // A behaviour with neither an owning game object nor the keep flag is not a root: it
            // is treated like an asset and survives only if something reaches it.
            if (entry.IsKept() || FindOwningGameObject(object, classes.gameObject) != nullptr)
                state.MarkRoot(static_cast<uint32_t>(i));
        }
        else if (!entry.IsPersistent() && GarbageCollectorClasses::Is(object, classes.component))
        {
            // Other scene components are roots without an owner check. The behaviour test has to
            // come first, or a behaviour that also counts as a component would skip that check.
            state.MarkRoot(static_cast<uint32_t>(i));
        }
        else if (GarbageCollectorClasses::Is(object, classes.assetBundle))
        {
            // The bundle stays; what it loaded is collected on its own merits.
            remove = true;
        }
        else if (entry.IsKept())
        {
            // Reached by persistent objects and by scene objects of other classes. An asset bundle
            // never gets here, so the keep flag does not make it a root.
            state.MarkRoot(static_cast<uint32_t>(i));
        }
        if (!remove)
        {
            ++i;
            continue;
        }
        // The last entry takes the place; roots already queued never sit past i.
        state.entries[i] = state.entries.back();
        state.entries.pop_back();
    }
}

// Maps instance IDs to entry indices. It must follow FindLiveObjects, whose removals move entries
// to other indices.
void CreateObjectMapping(GarbageCollectorState& state)
{
    state.mapping.Reserve(static_cast<uint32_t>(state.entries.size() * 2));
    for (size_t i = 0; i < state.entries.size(); ++i)
    {
        const GarbageCollectorState::Entry& entry = state.entries[i];
        // Roots are left out, so a lookup that finds nothing means either an unknown object or one
        // already queued here.
        if (!entry.IsMarked())
            state.mapping.Insert(entry.object->GetInstanceID(), static_cast<int32_t>(i));
    }
}

// A table or bundle root that the mapping still holds as a candidate.
void MakeRootByInstanceID(GarbageCollectorState& state, InstanceID instanceID)
{
    // The same ID can come from the manager table and from the bundles; the mark test keeps it
    // from being queued twice.
    const int32_t* index = state.mapping.Find(instanceID);
    if (index != nullptr && !state.entries[static_cast<size_t>(*index)].IsMarked())
        state.MarkRoot(static_cast<uint32_t>(*index));
}

float MarkObjects(GarbageCollectorState& state)
{
    for (int i = 0; i < ManagerContext::kGlobalManagerCount; ++i)
    {
        if (Object* manager = GetManagerByIndex(i))
            MakeRootByInstanceID(state, manager->GetInstanceID());
    }
    if (AssetBundleRootsProvider bundles = GetAssetBundleRootsProvider())
    {
        dynamic_array<InstanceID> held(MemLabel::TempAlloc);
        bundles(held);
        for (InstanceID instanceID : held)
            MakeRootByInstanceID(state, instanceID);
    }

    // Without managed references, or without a scripting collector, liveness stays null and the
    // managed steps below are skipped.
    GarbageCollectorScripting* scripting = state.includeManagedReferences ? GetGarbageCollectorScripting() : nullptr;
    // The walk calls back into the collector, so the collector comes first.
    GenericSlowGarbageCollector collector(state);
    ScriptingLivenessState* liveness = nullptr;
    if (scripting != nullptr)
    {
        liveness = scripting->LivenessBegin(static_cast<int32_t>(state.entries.size()), &MarkManagedObjects, &collector);
        collector.SetLiveness(liveness);
    }

    const Clock::time_point markStart = Clock::now();
    // Stored once the table and bundle roots are queued, so the count covers them. The release
    // order makes those writes visible to a thread that reads the counter with acquire.
    state.rootCounter.store(static_cast<int32_t>(state.rootList.size()), std::memory_order_release);
    // The callbacks and the script statics come before MarkAll, so that what they mark is in place
    // when the walk starts.
    GetGlobalCallbacks().collectGarbageRoots.Invoke(collector);
    if (liveness != nullptr)
        scripting->LivenessFromStatics(liveness);
    collector.MarkAll();
    collector.AddMarkingTime(SecondsSince(markStart));
    // Ended only after MarkAll, because the collector holds this state while it walks.
    if (liveness != nullptr)
        scripting->LivenessEnd(liveness);
    return collector.GetMarkingTime();
}

void DeleteObjects(GarbageCollectorState& state)
{
    dynamic_array<InstanceID> destroy(MemLabel::GarbageCollector);
    dynamic_array<InstanceID> behaviours(MemLabel::GarbageCollector);
    destroy.reserve(state.entries.size());
    for (const GarbageCollectorState::Entry& entry : state.entries)
    {
        if (entry.IsMarked())
            continue;
        // Entry pointers are used in this loop only, before any script runs; from here on the IDs
        // stand in for them, as a pointer could be left dangling.
        const InstanceID instanceID = entry.object->GetInstanceID();
        destroy.push_back(instanceID);
        if (GarbageCollectorClasses::Is(*entry.object, state.classes.monoBehaviour))
            behaviours.push_back(instanceID);
    }
    // Scripts' unload messages may destroy objects: every step looks objects up
    // again and skips what is gone.
    if (GarbageCollectorScripting* scripting = GetGarbageCollectorScripting())
    {
        // The messages go out before the batch deletion, so a script can still reach other unused
        // objects that are about to go.
        for (InstanceID instanceID : behaviours)
        {
            if (Object* behaviour = Object::IDToPointer(instanceID))
                scripting->CallMessagesBeforeUnload(*behaviour);
        }
    }
    BatchDeleteObjects(destroy.data(), static_cast<uint32_t>(destroy.size()));
}

// Collects a hierarchy: follows only the references that hold it together.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(InstanceIDSet& out) : m_Out(out) {}

    // Recursion runs through the transfer, which calls this method again for the references it
    // meets. The ID is returned unchanged, so the walk reads references without remapping them.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        if ((metaFlags & kMetaFlagHierarchyReference) == 0)
            return instanceID;
        Object* object = DereferenceInstanceID(instanceID);
        // Inserting before descending ends cycles: if A refers to B and B back to A, the second
        // visit to A fails to insert and returns. IDs that resolve to no object are not added.
        if (object == nullptr || !m_Out.insert(instanceID).second)
            return instanceID;
        PPtrRemapTransfer transfer;
        transfer.SetFlagsAndFunctor(0, this, false);
        TransferRemapPPtrs(*object, transfer);
        return instanceID;
    }

private:
    InstanceIDSet& m_Out;
};
} // namespace

void UnloadUnusedAssets(bool includeManagedReferences)
{
    const Clock::time_point start = Clock::now();
    GarbageCollectorState state(includeManagedReferences);
    // Taken before any phase runs: it sizes the search, serves the check after marking and is the
    // base of the report.
    state.liveObjectCountAtStart = static_cast<uint32_t>(Object::GetLoadedObjectCount());

    FindLiveObjects(state);
    const float findSeconds = SecondsSince(start);

    const Clock::time_point mappingStart = Clock::now();
    CreateObjectMapping(state);
    const float mappingSeconds = SecondsSince(mappingStart);

    const Clock::time_point markStart = Clock::now();
    MarkObjects(state);
    const float markSeconds = SecondsSince(markStart);

    // Compared before DeleteObjects, which changes the count itself. A difference is logged and
    // the collection still goes on.
    if (Object::GetLoadedObjectCount() != state.liveObjectCountAtStart)
        LogMessage("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.", 0, "", __LINE__,
                   kLogError);

    const Clock::time_point deleteStart = Clock::now();
    DeleteObjects(state);
    const float deleteSeconds = SecondsSince(deleteStart);

    // The report uses the change in the loaded count, not the length of the delete list: 1000
    // before and 940 after prints 60 and 940. Objects that scripts destroy or create meanwhile are
    // therefore included.
    const int32_t now = static_cast<int32_t>(Object::GetLoadedObjectCount());
    PrintConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                 static_cast<int32_t>(state.liveObjectCountAtStart) - now, now);
    // The total is read here, so it also covers the check and the first print and can exceed the
    // sum of the four phases.
    PrintConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                 static_cast<double>(Milliseconds(SecondsSince(start))), static_cast<double>(Milliseconds(findSeconds)),
                 static_cast<double>(Milliseconds(mappingSeconds)), static_cast<double>(Milliseconds(markSeconds)),
                 static_cast<double>(Milliseconds(deleteSeconds)));
}

// An object whose ID is already in the set adds nothing, and its hierarchy is not walked again.
void CollectReferencedInstanceIDs(Object& object, InstanceIDSet& out)
{
    IDCollectorFunctor collector(out);
    // The hierarchy flag is passed by hand so that the starting object gets through the functor's
    // own filter.
    collector.GenerateInstanceID(object.GetInstanceID(), kMetaFlagHierarchyReference);
}

void UnusedAssetCollectionSteps::Perform()
{
    // With no manager there is nothing to close, yet the flag is still set, so the main-thread
    // step is not held up.
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->UnloadUnusedStreams();
    m_StreamsUnloaded.store(true, std::memory_order_release);
}

void UnusedAssetCollectionSteps::IntegrateMainThread()
{
    // May be called repeatedly: it does nothing until Perform has stored its flag, and nothing
    // again after the collection. The acquire pairs with the release in Perform.
    if (!m_StreamsUnloaded.load(std::memory_order_acquire) || IsDone())
        return;
    UnloadUnusedAssets(true);
    // Stored last, so IsDone and the progress value report completion only after the objects have
    // been deleted.
    m_Done.store(true, std::memory_order_release);
}
