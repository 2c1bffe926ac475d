#include "gc/GarbageCollector.h"

#include <sched.h>

#include <algorithm>

#include "Runtime/Threads/LockRank.h"
#include "gc/Bdwgc.h"
#include "gc/Internal/CCWCache.h"

namespace tarvic::gc
{
namespace
{
// Descriptors cover at most 29 words; larger classes are scanned conservatively.
constexpr size_t kMaxDescriptorBits = 29;

bool s_Initialized = false;

// Parallel marking pays off up to a handful of markers on the small heaps of a
// game; each further marker is one more thread to wake on every collection.
constexpr unsigned kMaxMarkers = 4;
// A game allocates a steady stream of short-lived objects: with the collector's
// own start (64 KiB) it collects every few tens of KiB.
constexpr size_t kInitialHeapBytes = size_t(16) << 20;
// The collector's default divisor (3) collects once a third of the heap has
// been allocated; 2 lets the heap grow more before the next collection.
constexpr unsigned kFreeSpaceDivisor = 2;

// The processors this process may run on (its affinity mask), at least 1.
unsigned AllowedProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 1;
    return unsigned(std::max(CPU_COUNT(&set), 1));
}

void* ReadWeakLinkLocked(void* link)
{
    const uintptr_t word = reinterpret_cast<uintptr_t>(*static_cast<void**>(link));
    return word == 0 ? nullptr : reinterpret_cast<void*>(~word);
}
} // namespace

void GarbageCollector::Initialize()
{
    if (s_Initialized)
        return;
    // The order matters: the first option must precede GC_init, and threads may
    // register only once the collector knows it will be told about them.
    GC_set_no_dls(1);
    // The marker count is read by GC_init only.
    GC_set_markers_count(std::min(AllowedProcessorCount(), kMaxMarkers));
    GC_init();
    GC_set_finalize_on_demand(1);
    GC_set_finalizer_notifier(&GarbageCollector::NotifyFinalizers);
    GC_allow_register_threads();
    GC_init_gcj_malloc(0, nullptr);
    GC_set_free_space_divisor(kFreeSpaceDivisor);
    const size_t heapBytes = GC_get_heap_size();
    if (heapBytes < kInitialHeapBytes)
        GC_expand_hp(kInitialHeapBytes - heapBytes);
    s_Initialized = true;
}

void GarbageCollector::Collect()
{
    GC_gcollect();
}

void GarbageCollector::Disable()
{
    GC_disable();
}

void GarbageCollector::Enable()
{
    GC_enable();
}

namespace
{
// Whether this thread holds the allocation lock through this interface; a
// lock that must never be taken inside it asserts on this.
thread_local bool t_HoldsAllocLock = false;
} // namespace

// Every world stop is checked: a ranked lock outside the world stop's set
// (Runtime/Threads/WorldStopRanks.inc) stops a debug build with its name.
void GarbageCollector::StopWorld()
{
    GC_stop_world_external();
    t_HoldsAllocLock = true;
    LockOrder::EnterWorldStop();
}

void GarbageCollector::StartWorld()
{
    LockOrder::LeaveWorldStop();
    t_HoldsAllocLock = false;
    GC_start_world_external();
}

bool GarbageCollector::RegisterThread(void* stackBaseHint)
{
    GC_stack_base base{};
    if (GC_get_stack_base(&base) != GC_SUCCESS)
        base.mem_base = stackBaseHint;
    // GC_SUCCESS or GC_DUPLICATE.
    return GC_register_my_thread(&base) < 2;
}

bool GarbageCollector::UnregisterThread()
{
    return GC_unregister_my_thread() == GC_SUCCESS;
}

void* GarbageCollector::CallWithAllocLockHeld(AllocLockedFunction function, void* data)
{
    struct Call
    {
        AllocLockedFunction function;
        void* data;
    } call{function, data};
    LockOrder::CheckBlockingTake(LockRank::kCollectorAllocation);
    return GC_call_with_alloc_lock(
        [](void* argument) -> void*
        {
            const auto* locked = static_cast<Call*>(argument);
            const bool held = t_HoldsAllocLock;
            t_HoldsAllocLock = true;
            LockOrder::NoteTaken(LockRank::kCollectorAllocation);
            void* result = locked->function(locked->data);
            LockOrder::NoteReleased(LockRank::kCollectorAllocation);
            t_HoldsAllocLock = held;
            return result;
        },
        &call);
}

bool GarbageCollector::HoldsAllocLock()
{
    return t_HoldsAllocLock;
}

// The allocation lock is not recursive: collector memory taken or freed by its
// holder (a world stop among them) would wait for it forever.
#define TARVIC_ASSERT_ALLOC_LOCK_FREE()                                                                                                    \
    KORVA_ASSERT_MSG(!t_HoldsAllocLock, "collector memory was taken or freed with the world stopped or the allocation lock held")

void* GarbageCollector::Allocate(size_t size)
{
    TARVIC_ASSERT_ALLOC_LOCK_FREE();
    return GC_malloc(size);
}

void* GarbageCollector::AllocatePtrFree(size_t size)
{
    TARVIC_ASSERT_ALLOC_LOCK_FREE();
    return GC_malloc_atomic(size);
}

void* GarbageCollector::AllocateTyped(size_t size, TarvicClass* klass)
{
    TARVIC_ASSERT_ALLOC_LOCK_FREE();
    return GC_gcj_malloc(size, klass);
}

void* GarbageCollector::AllocateFixed(size_t size, GCDescriptor /*descriptor*/)
{
    TARVIC_ASSERT_ALLOC_LOCK_FREE();
    return GC_malloc_uncollectable(size);
}

void GarbageCollector::FreeFixed(void* block)
{
    TARVIC_ASSERT_ALLOC_LOCK_FREE();
    GC_free(block);
}
#undef TARVIC_ASSERT_ALLOC_LOCK_FREE

GCDescriptor GarbageCollector::MakeDescriptorForObject(const uint64_t* bitmap, size_t bitCount)
{
    static_assert(sizeof(GC_word) == sizeof(uint64_t) && sizeof(GC_descr) == sizeof(GCDescriptor));
    if (bitCount > kMaxDescriptorBits)
        return 0;
    return GC_make_descriptor(reinterpret_cast<const GC_word*>(bitmap), bitCount);
}

GCDescriptor GarbageCollector::MakeDescriptorForString()
{
    return 0;
}

GCDescriptor GarbageCollector::MakeDescriptorForArray()
{
    return 0;
}

GarbageCollector::FinalizerCallback GarbageCollector::RegisterFinalizerWithCallback(TarvicObject* object, FinalizerCallback callback)
{
    GC_finalization_proc previous = nullptr;
    void* previousData = nullptr;
    GC_register_finalizer_no_order(object, callback, nullptr, &previous, &previousData);
    return previous;
}

void GarbageCollector::RegisterFinalizer(TarvicObject* object)
{
    RegisterFinalizerWithCallback(object, &GarbageCollector::RunFinalizer);
}

void GarbageCollector::SuppressFinalizer(TarvicObject* object)
{
    // Objects with a COM-callable wrapper keep the wrapper's clean-up registered
    // and only lose their own finalizer.
    if (!SuppressFinalizerOfWrappedObject(object))
        RegisterFinalizerWithCallback(object, nullptr);
}

int32_t GarbageCollector::InvokeFinalizers()
{
    return GC_invoke_finalizers();
}

void GarbageCollector::AddWeakLink(void** link, TarvicObject* object, bool /*trackResurrection*/)
{
    // The complement hides the address from the collector's scan of whatever
    // memory holds the link.
    *link = reinterpret_cast<void*>(~reinterpret_cast<uintptr_t>(object));
    if (GC_is_heap_ptr(object))
        GC_general_register_disappearing_link(link, object);
}

void GarbageCollector::RemoveWeakLink(void** link)
{
    TarvicObject* const object = GetWeakLink(link);
    if (object != nullptr && GC_is_heap_ptr(object))
        GC_unregister_disappearing_link(link);
    *link = nullptr;
}

TarvicObject* GarbageCollector::GetWeakLink(void** link)
{
    // Under the allocation lock no collection can clear the link half-way.
    return static_cast<TarvicObject*>(GC_call_with_alloc_lock(&ReadWeakLinkLocked, link));
}
} // namespace tarvic::gc
