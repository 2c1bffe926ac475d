#pragma once

// The runtime's only door to the collector: start-up, collection control,
// the four kinds of collector memory, class descriptors, finalization and the
// finalizer thread, weak links and world stop and start.
//
// The collector scans no data segment, the executable's included: a managed
// object stays alive only through registered threads' stacks and registers,
// fixed memory, collected objects that reach it, and normal or pinned GC handles.

#include <cstddef>
#include <cstdint>

struct TarvicClass;
struct TarvicGuid;
struct TarvicObject;
struct TarvicThread;
class TarvicIManagedObjectHolder;
class TarvicIUnknown;

namespace tarvic::gc
{
// The pointer-sized word a class record keeps second, read by the collector for
// typed objects. 0 means "no descriptor": such classes use plain allocation.
using GCDescriptor = uintptr_t;

// What the collector needs of the runtime core, installed by it at start-up.
// Every member may stay null.
struct GCRuntimeHooks
{
    // Attaches the calling thread to the current domain as a managed thread
    // (which registers it with the collector) and returns its thread object.
    // Null: the finalizer thread only registers with the collector.
    TarvicThread* (*attachFinalizerThread)();
    // Detaches what attachFinalizerThread returned. Null: the thread
    // unregisters from the collector.
    void (*detachFinalizerThread)(TarvicThread* thread);
    // Runs the object's Finalize and hands an exception it raises to the
    // unhandled-exception event. Null: finalizable objects die silently.
    void (*runObjectFinalizer)(TarvicObject* object);
};

// What the wrapper cache needs of the runtime core, installed by it at
// start-up. Null members: no wrapper can be made, failures are not raised.
struct GCComHooks
{
    // The holder interface of a new wrapper of the object; may raise.
    TarvicIManagedObjectHolder* (*createCCW)(TarvicObject* object);
    // The identity interface of an object whose class is a component import,
    // null for every other object.
    TarvicIUnknown* (*comImportIdentity)(TarvicObject* object);
    // Raises the managed exception of a failed status; does not return.
    void (*raiseFromHResult)(int32_t hresult);
};

class GarbageCollector
{
public:
    using FinalizerCallback = void (*)(void* object, void* data);
    using AllocLockedFunction = void* (*)(void* data);

    // Starts the collector once, on the main thread, before any other thread
    // touches managed memory; later calls return at once.
    static void Initialize();
    // One full collection.
    static void Collect();
    // Nestable suspension and resumption of collections.
    static void Disable();
    static void Enable();

    // Take the allocation lock and suspend every other registered thread /
    // resume them and release the lock. The caller must not allocate from the
    // collector in between; in a debug build it may take only the ranked locks
    // of the world stop's set (Runtime/Threads/WorldStopRanks.inc).
    static void StopWorld();
    static void StartWorld();

    // Registers the calling thread. The stack base is the system's; the hint
    // (the address of a local of the caller) only when that is not known.
    // True also when the thread was already registered.
    static bool RegisterThread(void* stackBaseHint);
    static bool UnregisterThread();
    // Runs the function on the data with the allocation lock held.
    static void* CallWithAllocLockHeld(AllocLockedFunction function, void* data);
    // True on a thread inside CallWithAllocLockHeld or between StopWorld and
    // StartWorld: locks ordered before the allocation lock check it.
    static bool HoldsAllocLock();

    // Collected memory, scanned conservatively as a whole; zero-filled.
    static void* Allocate(size_t size);
    // Collected memory that is never scanned; its contents are left as they are.
    static void* AllocatePtrFree(size_t size);
    // Collected memory scanned by the descriptor in the class's second word; the
    // first word is set to the class, the rest zero-filled. The class record
    // must outlive every such object.
    static void* AllocateTyped(size_t size, TarvicClass* klass);
    // Zero-filled memory that is scanned conservatively and never collected: the
    // home of every native structure that holds managed references. The
    // descriptor is accepted and ignored.
    static void* AllocateFixed(size_t size, GCDescriptor descriptor);
    static void FreeFixed(void* block);

    // Bit i of the bitmap (bit i mod 64 of word i / 64) marks pointer-sized word
    // i of an instance, header included, as a possible reference. Up to 29 bits
    // give the collector's descriptor; 30 or more give 0.
    static GCDescriptor MakeDescriptorForObject(const uint64_t* bitmap, size_t bitCount);
    static GCDescriptor MakeDescriptorForString();
    static GCDescriptor MakeDescriptorForArray();

    // Registers (or with a null callback removes) the object's finalizer,
    // unordered: an object is finalized even when another finalizable object
    // still refers to it. Returns the previous callback, null when none.
    static FinalizerCallback RegisterFinalizerWithCallback(TarvicObject* object, FinalizerCallback callback);
    // Registers RunFinalizer, for instances of classes that have a finalizer.
    static void RegisterFinalizer(TarvicObject* object);
    // The collector's callback for those objects; the data is ignored.
    static void RunFinalizer(void* object, void* data);
    static void SuppressFinalizer(TarvicObject* object);
    // Runs every finalizer the collector has queued; returns how many ran.
    static int32_t InvokeFinalizers();
    // The collector's notifier: wakes the finalizer thread. Any number of calls
    // between two of its passes cause one pass.
    static void NotifyFinalizers();
    // False for every thread (and for null) until the finalizer thread runs.
    static bool IsFinalizerThread(TarvicThread* thread);
    // Start and stop of the "GC Finalizer" thread, on one thread, at start-up
    // and shutdown; a pass in progress finishes before the stop returns.
    static void InitializeFinalizer();
    static void UninitializeFinalizers();
    static void SetRuntimeHooks(const GCRuntimeHooks& hooks);

    // The interface of the identifier of an object handed to native component
    // consumers: a wrapped native object answers through its identity, any other
    // object through its one COM-callable wrapper, made on first request and
    // destroyed when the object dies. Null for null; a refused interface
    // raises. The reference counting is the wrapper's.
    static void* GetOrCreateCCW(TarvicObject* object, const TarvicGuid& iid);
    // The finalizer of objects with a wrapper: destroys the wrapper, then runs
    // the object's own finalizer unless it was suppressed.
    static void CleanupCCW(void* object, void* data);
    static void SetComHooks(const GCComHooks& hooks);

    // Weak links: a word holding the complement of the object's address, which
    // the collector clears (to 0) as soon as the object becomes unreachable,
    // before its finalizer runs. trackResurrection has no effect.
    static void AddWeakLink(void** link, TarvicObject* object, bool trackResurrection);
    static void RemoveWeakLink(void** link);
    // The object, or null once the link was cleared (or holds nothing).
    static TarvicObject* GetWeakLink(void** link);
};

// The finalizer thread's body; the argument is unused.
void FinalizerThread(void* argument);
} // namespace tarvic::gc
