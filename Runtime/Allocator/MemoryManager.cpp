/*
 * Routes each allocation by its memory label to one of a fixed set of allocators, and searches for
 * a block's owner when the label does not lead to it. The free functions at the end try a short
 * path first, then the full Allocate and Deallocate. Until InitializeAllocators sets m_Active, and
 * again once the main thread's ThreadCleanup clears it, requests go to a fallback allocator that
 * is not torn down with the others. Temporary blocks taken from the fallback are counted, so that
 * later frees can tell them from the temporary allocators' blocks.
 */
#include "Runtime/Allocator/MemoryManager.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/HeapPoison.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/KorvaDefaultAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Threads/LockOrder.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// The manager and its built-in allocators, handed out by a bump pointer and never
// freed. Running past the end is a programming error caught at once.
constexpr size_t kStaticAreaSize = 64 * 1024;
alignas(64) char s_StaticArea[kStaticAreaSize];
// A plain counter without a lock: calls to StaticNew must not overlap between threads.
size_t s_StaticAreaUsed = 0;

void* StaticAllocate(size_t size, size_t alignment)
{
    // Rounds up to the alignment, which must be a power of two: with 100 bytes used and an
    // alignment of 64, (100 + 63) & ~63 gives 128. The area itself is aligned to 64, so an aligned
    // offset gives an aligned address only up to that value.
    const size_t start = (s_StaticAreaUsed + alignment - 1) & ~(alignment - 1);
    if (start + size > kStaticAreaSize)
        __builtin_trap();
    s_StaticAreaUsed = start + size;
    return s_StaticArea + start;
}

template <class T, class... Args> T* StaticNew(Args&&... args)
{
    return new (StaticAllocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
}

// Read once, by InitializeAllocators, so it has to be set before that runs. Null selects the
// ordinary allocators.
MemoryManager::DebugAllocatorModeQuery s_DebugAllocatorModeQuery = nullptr;

// Logging allocates; a failure there must not escape an allocation entry point.
void LogNoThrow(const char* text, uint32_t mode)
{
    try
    {
        LogMessage(text, 0, "", __LINE__, mode);
    }
    catch (...)
    {
    }
}

void PrintNoThrow(const char* text)
{
    try
    {
        // Passed as an argument and not as the format, so a percent sign in the text, say from a
        // file name, is printed as it is.
        PrintConsole("%s", text);
    }
    catch (...)
    {
    }
}

// Alignment rounded up to a multiple of 16; a value that is not a power of two
// cannot be honoured by the system calls and becomes the next power of two.
// 0 when the alignment is beyond any allocation.
size_t RaiseAlignment(size_t alignment)
{
    if (alignment == 0)
        return 16;
    // Rounding up from beyond 2^62 could need a power of two that size_t cannot hold.
    // SizeOverflows treats the returned 0 as an overflow, so callers need no separate test.
    if (alignment > (size_t(1) << 62))
        return 0;
    // Setting the low four bits and adding one gives the next multiple of 16: 24 becomes (23 | 15)
    // + 1 = 32, and 40 becomes (39 | 15) + 1 = 48. As 48 is not a power of two, the next step
    // shifts 1 by 64 - 58 = 6 and returns 64.
    alignment = ((alignment - 1) | 15) + 1;
    if ((alignment & (alignment - 1)) != 0)
        alignment = size_t(1) << (64 - __builtin_clzll(alignment));
    return alignment;
}

bool SizeOverflows(size_t size, size_t alignment)
{
    size_t total;
    // Beyond the alignment, 64 KiB of headroom must fit too, so that the allocators below can add
    // their own overhead to an accepted size without wrapping.
    return alignment == 0 || __builtin_add_overflow(size, alignment, &total) || __builtin_add_overflow(total, size_t(65536), &total);
}

void LogOverflow(uint32_t options)
{
    LogNoThrow("Overflow in memory allocator.", (options & kAllocateOptionsCanFail) != 0 ? kLogWarning : kLogError);
}

// Per thread, so a report running on one thread does not silence another's.
thread_local bool t_ReportingOutOfMemory = false;
} // namespace

namespace
{
// The manager once GetMemoryManager made it, for the entry points: a plain load
// instead of the call and its guard.
std::atomic<MemoryManager*> s_ConstructedManager{nullptr};
} // namespace

// The function-local static makes one thread build the manager while others wait. The pointer is
// published only after the constructor has returned, so the entry points never see a half-built
// manager. The constructor must not call back in here, since entering a static's initialisation
// again from within it is undefined.
MemoryManager& GetMemoryManager()
{
    static MemoryManager* s_Manager = []
    {
        MemoryManager* manager = StaticNew<MemoryManager>();
        s_ConstructedManager.store(manager, std::memory_order_release);
        return manager;
    }();
    return *s_Manager;
}

namespace
{
inline MemoryManager& Manager()
{
    // The acquire pairs with the release store in GetMemoryManager: whoever sees the pointer also
    // sees the finished object. Null means no call has built the manager yet.
    MemoryManager* manager = s_ConstructedManager.load(std::memory_order_acquire);
    return manager != nullptr ? *manager : GetMemoryManager();
}
} // namespace

MemoryManager::MemoryManager()
    : m_Allocators{}, m_AllocatorCount(0), m_Initialized(false), m_Active(false), m_UseDebugAllocators(false), m_TempAllocator(nullptr),
      m_FallbackAllocator(nullptr), m_EarlyTemporaryAllocations(0), m_CustomMutex(nullptr), m_CustomFreeHead(0), m_LabelAllocators{}
{
    // The free slots form a list inside the array: each holds the index of the next free one, and
    // the last holds kCustomSlotCount, which ends the list. A value up to kCustomSlotCount is
    // therefore a link and a larger one is an allocator's address; every scan of the slots relies
    // on this.
    for (int i = 0; i < kCustomSlotCount; ++i)
        m_CustomSlots[i].store(static_cast<uintptr_t>(i + 1), std::memory_order_relaxed);
    m_CustomMutex = StaticNew<OrderedMutex>(LockRank::kCustomAllocators);
    m_FallbackAllocator = StaticNew<DynamicHeapAllocator<LowLevelAllocator>>(0x100000, 0, true, "ALLOC_FALLBACK");
    // Every entry points at an allocator from the start, so a label looked up before start-up
    // still finds one.
    for (BaseAllocator*& entry : m_LabelAllocators)
        entry = m_FallbackAllocator;
}

void MemoryManager::SetDebugAllocatorModeQuery(DebugAllocatorModeQuery query)
{
    s_DebugAllocatorModeQuery = query;
}

// Only the first character counts: "0" gives 0, "1" and also "10" give 1, and null or any other
// start gives 2.
int MemoryManager::DebugAllocatorModeFromValue(const char* firstValue)
{
    if (firstValue != nullptr && firstValue[0] == '0')
        return 0;
    if (firstValue != nullptr && firstValue[0] == '1')
        return 1;
    return 2;
}

// Registered allocators are the ones the owner search, maintenance, clean-up and the out-of-memory
// report walk through. One that comes after the table is full is left out of all of these.
void MemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    if (m_AllocatorCount < kMaxAllocators)
        m_Allocators[m_AllocatorCount++] = allocator;
}

void MemoryManager::InitializeAllocators()
{
    if (m_Initialized)
        return;
    // A negative mode keeps the ordinary allocators. Modes from 0 up put one debug allocator
    // behind the labels, with anything above 2 treated as 2.
    const int debugMode = s_DebugAllocatorModeQuery != nullptr ? s_DebugAllocatorModeQuery() : -1;
    if (debugMode >= 0)
    {
        BaseAllocator* debug = StaticNew<DebugAllocator>("ALLOC_DEBUG", debugMode > 2 ? 2 : debugMode);
        RegisterAllocator(debug);
        for (BaseAllocator*& entry : m_LabelAllocators)
            entry = debug;
        m_UseDebugAllocators = true;
    }
    else
    {
        BaseAllocator* defaults = StaticNew<KorvaDefaultAllocator<LowLevelAllocator>>("ALLOC_DEFAULT");
        BaseAllocator* jobs = StaticNew<ThreadsafeLinearAllocator>(0x40000u, 64u, "ALLOC_TEMP_JOB");
        BaseAllocator* newDelete = StaticNew<IphoneNewLabelAllocator>();
        BaseAllocator* gameObjects = StaticNew<KorvaDefaultAllocator<LowLevelAllocator>>("ALLOC_GAMEOBJECT");
        BaseAllocator* gfx = StaticNew<KorvaDefaultAllocator<LowLevelAllocator>>("ALLOC_GFX");
        BaseAllocator* profiler = StaticNew<KorvaDefaultAllocator<LowLevelAllocator>>("ALLOC_PROFILER");
        for (BaseAllocator* a : {defaults, jobs, newDelete, gameObjects, gfx, profiler})
            RegisterAllocator(a);
        // All labels get the default first and the special ones are overwritten after it; the
        // other order would undo them.
        for (BaseAllocator*& entry : m_LabelAllocators)
            entry = defaults;
        m_LabelAllocators[MemLabel::TempJobAlloc] = jobs;
        m_LabelAllocators[MemLabel::NewDelete] = newDelete;
        m_LabelAllocators[MemLabel::BaseObject] = gameObjects;
        for (MemoryLabel label : {MemLabel::DynamicGeometry, MemLabel::VertexData, MemLabel::ImmediateGeometry, MemLabel::Geometry,
                                  MemLabel::BatchedGeometry, MemLabel::Texture})
            m_LabelAllocators[label] = gfx;
        for (MemoryLabel label : {MemLabel::Profiler, MemLabel::MemoryProfiler, MemLabel::MemoryProfilerString})
            m_LabelAllocators[label] = profiler;
    }

    // Set in both modes, so TempAlloc goes through the per-thread allocator even with the debug
    // allocator in use. No thread is given a stack then, and such requests move on to
    // TempOverflow, which the debug allocator serves.
    BaseAllocator* temp = StaticNew<TLSAllocator<StackAllocator>>("ALLOC_TEMP_THREAD");
    m_TempAllocator = temp;
    m_LabelAllocators[MemLabel::TempAlloc] = temp;
    RegisterAllocator(temp);
    m_Initialized = true;
    // Stored last, with release: a thread that reads true with acquire also sees the finished
    // label table and the temporary allocator.
    m_Active.store(true, std::memory_order_release);
}

// Gives the calling thread its stack for temporary blocks. The main thread builds the allocators
// first if that has not happened; a thread that comes before then leaves without a stack. A second
// call on the same thread does nothing, because IsAssigned is already true.
void MemoryManager::ThreadInitialize(size_t temporaryAllocatorSize)
{
    const bool mainThread = Thread::CurrentThreadIsMainThread();
    if (mainThread && !m_Initialized)
        InitializeAllocators();
    if (m_UseDebugAllocators || m_TempAllocator == nullptr || m_TempAllocator->IsAssigned())
        return;
    void* record = Allocate(sizeof(StackAllocator), alignof(StackAllocator), MemLabel::Manager, kAllocateOptionsNone, __FILE__, __LINE__);
    // The thread can run without a stack: its TempAlloc requests are then served under
    // TempOverflow.
    if (record == nullptr)
        return;
    const MemoryLabel overflow = mainThread ? MemLabel::TempJobAlloc : MemLabel::TempOverflow;
    StackAllocator* stack = new (record) StackAllocator(temporaryAllocatorSize, overflow, "ALLOC_TEMP_THREAD");
    m_TempAllocator->ThreadInitialize(stack);
}

// Every thread lets the registered allocators drop what they hold for it. The main thread goes on
// to take down the whole set, so other threads must have stopped using these allocators by then.
void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (!Thread::CurrentThreadIsMainThread() || !m_Active.load(std::memory_order_acquire))
        return;

    // Cleared before the destructors run, so that a request made during them goes to the fallback
    // and not to an allocator already destroyed.
    m_Active.store(false, std::memory_order_release);
    m_TempAllocator = nullptr;
    // Reverse order of registration. Only the destructors are called: the objects lie in the
    // static area, which is not given back. m_Initialized stays true, so a later ThreadInitialize
    // does not build them again.
    for (int i = m_AllocatorCount - 1; i >= 0; --i)
        m_Allocators[i]->~BaseAllocator();
    m_AllocatorCount = 0;
    for (BaseAllocator*& entry : m_LabelAllocators)
        entry = m_FallbackAllocator;
}

// Reaches the registered allocators only; the fallback and the custom ones are not called.
void MemoryManager::FrameMaintenance(bool cleanup)
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

void MemoryManager::ThreadFrameMaintenance()
{
    if (m_TempAllocator != nullptr)
        m_TempAllocator->FrameMaintenance(false);
}

// The general paths stay out of line, so that the entry points that take the
// quick ones inline stay small.
__attribute__((noinline)) void* MemoryManager::Failed(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file,
                                                      int line)
{
    // Callers that pass kAllocateOptionsCanFail handle null themselves and get no report. The
    // others get null as well, after the report.
    if ((options & kAllocateOptionsCanFail) == 0)
        OutOfMemoryError(size, alignment, label, line, file);
    return nullptr;
}

// The full path, which takes any label, size and alignment. A size that overflows is logged and
// refused before an allocator sees it; a request that an allocator turns down ends in Failed.
__attribute__((noinline)) void* MemoryManager::Allocate(size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                                                        const char* file, int line)
{
    if (size == 0)
        size = 1;
    alignment = RaiseAlignment(alignment);
    if (SizeOverflows(size, alignment))
    {
        LogOverflow(options);
        return nullptr;
    }

    void* p = nullptr;
    if (!m_Active.load(std::memory_order_acquire))
    {
        p = m_FallbackAllocator->Allocate(size, alignment);
        // Counted so that Deallocate and Reallocate can recognise the block after start-up, when
        // its label leads to another allocator.
        if (p != nullptr && IsTemporaryLabel(label))
            ++m_EarlyTemporaryAllocations;
    }
    else
    {
        if (label == MemLabel::TempAlloc)
        {
            p = m_TempAllocator->Allocate(size, alignment);
            // No stack allocator on this thread (or no room anywhere behind it).
            if (p == nullptr)
                label = MemLabel::TempOverflow;
        }
        if (p == nullptr)
        {
            BaseAllocator* allocator = GetAllocator(label);
            p = allocator != nullptr ? allocator->Allocate(size, alignment) : nullptr;
        }
    }
    if (p != nullptr)
        return p;
    return Failed(size, alignment, label, options, file, line);
}

__attribute__((noinline)) void MemoryManager::FreeByOwner(void* pointer)
{
    if (BaseAllocator* owner = GetAllocatorContainingPtr(pointer))
    {
        owner->Deallocate(pointer);
        return;
    }
    // Handing an unknown pointer to the system heap would corrupt it; leave it.
    if (m_Active.load(std::memory_order_acquire))
    {
        char text[160];
        FormatBuffer(text, sizeof(text), "Could not free memory: no allocator owns the block at %p.", pointer);
        LogNoThrow(text, kLogError);
    }
}

__attribute__((noinline)) void MemoryManager::Deallocate(void* pointer, MemoryLabel label)
{
    if (pointer == nullptr)
        return;
    if (!m_Active.load(std::memory_order_acquire))
    {
        if (IsTemporaryLabel(label))
            --m_EarlyTemporaryAllocations;
        // The fallback is tried first, but a block from an allocator still in existence may also
        // be freed in this state, hence the search.
        if (!m_FallbackAllocator->TryDeallocate(pointer))
            FreeByOwner(pointer);
        return;
    }
    // Outside the temporary range a label may not match the allocator that made the block, so a
    // refusal leads to the owner search and not straight to an error.
    if (label > MemLabel::TempOverflow || label < 0)
    {
        BaseAllocator* allocator = GetAllocator(label);
        if (allocator == nullptr || !allocator->TryDeallocate(pointer))
            FreeByOwner(pointer);
        return;
    }
    // Has to come before the temporary allocators are asked. The count drops with each such block,
    // and at 0 the test costs one load and skips the fallback's lookup.
    if (IsEarlyTemporaryBlock(pointer))
    {
        --m_EarlyTemporaryAllocations;
        m_FallbackAllocator->Deallocate(pointer);
        return;
    }
    if (label == MemLabel::TempAlloc)
    {
        if (m_TempAllocator->TryDeallocate(pointer))
            return;
        // Mirrors Allocate, which turns to TempOverflow when the temporary allocator has no block
        // to give.
        label = MemLabel::TempOverflow;
    }
    GetAllocator(label)->Deallocate(pointer);
}

bool MemoryManager::IsEarlyTemporaryBlock(const void* pointer) const
{
    // A temporary-label block taken before start-up belongs to the fallback
    // allocator; the temporary allocators would take it for one of theirs.
    return m_EarlyTemporaryAllocations.load(std::memory_order_relaxed) > 0 && m_FallbackAllocator->Contains(pointer);
}

// Moves a block to the allocator behind the label, whichever allocator owns it now. The old block
// is freed only after the copy, so when the new allocation fails the caller still has it
// unchanged. The count of early temporary blocks is left to the caller.
void* MemoryManager::MoveToLabel(void* pointer, size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file,
                                 int line)
{
    BaseAllocator* owner = GetAllocatorContainingPtr(pointer);
    if (owner == nullptr)
    {
        char text[160];
        FormatBuffer(text, sizeof(text), "Could not reallocate memory: no allocator owns the block at %p.", pointer);
        LogNoThrow(text, kLogError);
        return nullptr;
    }
    void* fresh = Allocate(size, alignment, label, options, file, line);
    if (fresh == nullptr)
        return nullptr;
    // The owner is asked, as the caller passes only the new size. The smaller of the two is
    // copied: going from 100 to 40 bytes copies 40, from 40 to 100 copies 40 and leaves the rest
    // unset.
    const size_t oldSize = owner->GetPtrSize(pointer);
    // A pool block's size is its size class's, past the bytes the sanitizer
    // was told about; the block is freed next.
    HeapPoison::Unpoison(pointer, oldSize < size ? oldSize : size);
    memcpy(fresh, pointer, oldSize < size ? oldSize : size);
    owner->Deallocate(pointer);
    return fresh;
}

// Follows realloc's conventions: a null pointer allocates, a size of 0 frees and returns null.
// Otherwise the label's allocator resizes the block if it owns it; if not, the block moves.
// Ownership is tested first outside the temporary labels, so that a block is not resized by an
// allocator that did not make it.
void* MemoryManager::Reallocate(void* pointer, size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file,
                                int line)
{
    if (pointer == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Deallocate(pointer, label);
        return nullptr;
    }
    alignment = RaiseAlignment(alignment);
    if (SizeOverflows(size, alignment))
    {
        LogOverflow(options);
        return nullptr;
    }

    if (!m_Active.load(std::memory_order_acquire))
    {
        if (!m_FallbackAllocator->Contains(pointer))
            return MoveToLabel(pointer, size, alignment, label, options, file, line);
        void* p = m_FallbackAllocator->Reallocate(pointer, size, alignment);
        return p != nullptr ? p : Failed(size, alignment, label, options, file, line);
    }

    if (IsTemporaryLabel(label))
    {
        if (IsEarlyTemporaryBlock(pointer))
        {
            void* p = MoveToLabel(pointer, size, alignment, label, options, file, line);
            // The block has left the fallback for good. After a failed move it is still there and
            // still counted.
            if (p != nullptr)
                --m_EarlyTemporaryAllocations;
            return p;
        }
        BaseAllocator* allocator = GetAllocator(label);
        if (void* p = allocator->Reallocate(pointer, size, alignment))
            return p;
        if (label == MemLabel::TempOverflow)
            return Failed(size, alignment, label, options, file, line);
        // Never hand one allocator's block to another's reallocation: move it.
        return MoveToLabel(pointer, size, alignment, MemLabel::TempOverflow, options, file, line);
    }

    BaseAllocator* allocator = GetAllocator(label);
    if (allocator != nullptr && allocator->Contains(pointer))
    {
        void* p = allocator->Reallocate(pointer, size, alignment);
        return p != nullptr ? p : Failed(size, alignment, label, options, file, line);
    }
    return MoveToLabel(pointer, size, alignment, label, options, file, line);
}

// Asks the registered allocators first, then the fallback, then the custom ones. The lock keeps a
// custom allocator from being removed during its Contains call, but not after the return. Null
// means that none of them knows the pointer.
BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* pointer)
{
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        BaseAllocator* a = m_Allocators[i];
        if (a->IsAssigned() && a->Contains(pointer))
            return a;
    }
    if (m_FallbackAllocator->Contains(pointer))
        return m_FallbackAllocator;
    {
        OrderedMutex::AutoLock lock(*m_CustomMutex);
        for (int i = 0; i < kCustomSlotCount; ++i)
        {
            const uintptr_t value = m_CustomSlots[i].load(std::memory_order_relaxed);
            if (value > static_cast<uintptr_t>(kCustomSlotCount) && reinterpret_cast<BaseAllocator*>(value)->Contains(pointer))
                return reinterpret_cast<BaseAllocator*>(value);
        }
    }
    // The loop above passes over allocators for which IsAssigned is false, so the temporary one is
    // asked here in any case.
    if (m_TempAllocator != nullptr && m_TempAllocator->Contains(pointer))
        return m_TempAllocator;
    return nullptr;
}

// Takes the first free slot and returns FirstCustom plus its index as the label, or -1 for null or
// when all slots are taken. The allocator stays the caller's: it is not destroyed here or on
// removal.
MemoryLabel MemoryManager::AddCustomAllocator(BaseAllocator* allocator)
{
    if (allocator == nullptr)
        return -1;
    OrderedMutex::AutoLock lock(*m_CustomMutex);
    if (m_CustomFreeHead >= static_cast<uint64_t>(kCustomSlotCount))
        return -1;
    const int slot = static_cast<int>(m_CustomFreeHead);
    // The slot's link must be read before the address overwrites it. From a fresh list, two
    // additions take slots 0 and 1 and leave the head at 2.
    m_CustomFreeHead = m_CustomSlots[slot].load(std::memory_order_relaxed);
    m_CustomSlots[slot].store(reinterpret_cast<uintptr_t>(allocator), std::memory_order_release);
    return MemLabel::FirstCustom + slot;
}

void MemoryManager::RemoveCustomAllocator(MemoryLabel label)
{
    const int slot = label - MemLabel::FirstCustom;
    if (slot < 0 || slot >= kCustomSlotCount)
        return;
    OrderedMutex::AutoLock lock(*m_CustomMutex);
    // A slot that holds a link is already free. Putting it on the list twice would make the list
    // loop and give one slot to two allocators.
    if (m_CustomSlots[slot].load(std::memory_order_relaxed) <= static_cast<uintptr_t>(kCustomSlotCount))
        return;
    // Continuing the example, removing slot 0 stores 2 in it and sets the head to 0, so the next
    // addition reuses slot 0 and the head returns to 2.
    m_CustomSlots[slot].store(static_cast<uintptr_t>(m_CustomFreeHead), std::memory_order_release);
    m_CustomFreeHead = static_cast<uint64_t>(slot);
}

// Takes the allocators' locks so that none is held halfway through an operation by a stopped
// thread. ReleaseAllocatorsAfterWorldStop must follow, and nothing may allocate through these
// allocators in between.
void MemoryManager::HoldAllocatorsForWorldStop()
{
    // Kept until the release, so the slots visited there are the same ones held here.
    m_CustomMutex->Lock();
    // Each pass covers one lock rank across all allocators before the next begins, so the locks
    // are taken in rank order and not allocator by allocator. An allocator acts only in the pass
    // of its own rank.
    for (LockRank pass : {LockRank::kHeapAllocator, LockRank::kLinearAllocator, LockRank::kDebugAllocator, LockRank::kAddressTracker})
    {
        m_FallbackAllocator->HoldForWorldStop(pass);
        for (int i = 0; i < m_AllocatorCount; ++i)
            m_Allocators[i]->HoldForWorldStop(pass);
        for (int i = 0; i < kCustomSlotCount; ++i)
        {
            const uintptr_t value = m_CustomSlots[i].load(std::memory_order_relaxed);
            if (value > static_cast<uintptr_t>(kCustomSlotCount))
                reinterpret_cast<BaseAllocator*>(value)->HoldForWorldStop(pass);
        }
    }
}

void MemoryManager::ReleaseAllocatorsAfterWorldStop()
{
    for (int i = 0; i < kCustomSlotCount; ++i)
    {
        const uintptr_t value = m_CustomSlots[i].load(std::memory_order_relaxed);
        if (value > static_cast<uintptr_t>(kCustomSlotCount))
            reinterpret_cast<BaseAllocator*>(value)->ReleaseAfterWorldStop();
    }
    for (int i = m_AllocatorCount - 1; i >= 0; --i)
        m_Allocators[i]->ReleaseAfterWorldStop();
    m_FallbackAllocator->ReleaseAfterWorldStop();
    // Unlocked last: a slot changed earlier could leave a held allocator unreleased.
    m_CustomMutex->Unlock();
}

void MemoryManager::OutOfMemoryError(size_t size, size_t alignment, MemoryLabel label, int line, const char* file)
{
    // A report that runs out of memory itself (logging allocates) is not repeated.
    if (t_ReportingOutOfMemory)
        return;
    t_ReportingOutOfMemory = true;

    static const char kShortText[] = "Could not allocate memory: System out of memory!\n";
    constexpr size_t kHeapBufferSize = 0x8000;
    char stackBuffer[512];
    // With kAllocateOptionsCanFail a failure here gives null without another report, and the 512
    // bytes on the stack are used instead.
    char* heapBuffer = static_cast<char*>(Allocate(kHeapBufferSize, 16, MemLabel::TempAlloc, kAllocateOptionsCanFail, __FILE__, __LINE__));
    char* buffer = heapBuffer != nullptr ? heapBuffer : stackBuffer;
    const size_t capacity = heapBuffer != nullptr ? kHeapBufferSize : sizeof(stackBuffer);

    const int length =
        FormatBuffer(buffer, capacity,
                     "Could not allocate memory: System out of memory!\nTrying to allocate: %zuB with %d alignment. MemoryLabel: %s\n"
                     "Allocation happend at: Line:%d in %s\n",
                     size, static_cast<int>(alignment), GetMemoryLabelName(label), line, file != nullptr ? file : "");
    // A length equal to the capacity already means a cut text, since the terminator needs a byte
    // too. The fixed short text is used then.
    if (length < 0 || static_cast<size_t>(length) >= capacity)
    {
        PrintNoThrow(kShortText);
        LogNoThrow(kShortText, kLogOutOfMemory);
    }
    else if (heapBuffer == nullptr)
    {
        PrintNoThrow(buffer);
        LogNoThrow(buffer, kLogOutOfMemory);
    }
    else
    {
        size_t used = static_cast<size_t>(length);
        static const char kOverview[] = "Memory overview\n\n";
        if (capacity - used >= sizeof(kOverview))
        {
            // The copy includes the terminator but used grows by one less, so the next line
            // overwrites it: from 200, the 17 characters bring used to 217.
            memcpy(buffer + used, kOverview, sizeof(kOverview));
            used += sizeof(kOverview) - 1;
        }
        for (int i = 0; i < m_AllocatorCount; ++i)
        {
            const BaseAllocator* a = m_Allocators[i];
            char lineText[256];
            const int lineLength =
                FormatBuffer(lineText, sizeof(lineText), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", a->GetName(),
                             a->GetAllocatedMemorySize(), a->GetPeakAllocatedMemorySize(), a->GetReservedMemorySize());
            if (lineLength < 0 || static_cast<size_t>(lineLength) >= sizeof(lineText))
                continue;
            // The line and its terminator must both fit: with 8 bytes left, a line of 7 characters
            // is added and one of 8 ends the list.
            if (static_cast<size_t>(lineLength) >= capacity - used)
                break;
            memcpy(buffer + used, lineText, static_cast<size_t>(lineLength) + 1);
            used += static_cast<size_t>(lineLength);
        }
        PrintNoThrow(buffer);
        LogNoThrow(buffer, kLogOutOfMemory);
        Deallocate(heapBuffer, MemLabel::TempAlloc);
    }
    // Exceptions from printing and logging are swallowed above, so they cannot skip this reset and
    // mute the thread's later reports.
    t_ReportingOutOfMemory = false;
}

// Tries only the thread's own stack buffer. Null does not mean out of memory but that the caller
// must take the full path, which also does any reporting.
[[gnu::always_inline]] inline void* MemoryManager::TryAllocateTemporary(size_t size, size_t alignment)
{
    // A thread has a stack allocator only between the start-up and the main
    // thread's clean-up, the span in which the manager is active; the flag
    // still decides, as it does on the full path.
    StackAllocator* stack = TLSAllocator<StackAllocator>::GetCurrentAllocator();
    if (stack == nullptr || !m_Active.load(std::memory_order_acquire))
        return nullptr;
    if (size == 0)
        size = 1;
    // Most requests ask for 16 or less, which is 16 after raising: a constant
    // alignment makes the bump a few instructions, and the buffer refuses any
    // size that could overflow (2 GiB or more) before it adds anything.
    if (alignment <= 16) [[likely]]
        return stack->AllocateInBuffer16(size);
    alignment = RaiseAlignment(alignment);
    if (SizeOverflows(size, alignment))
        return nullptr;
    return stack->AllocateInBuffer(size, alignment);
}

// False means only that the quick way does not apply; the caller then goes through Deallocate,
// which tells the cases apart.
[[gnu::always_inline]] inline bool MemoryManager::TryDeallocateTemporary(void* pointer)
{
    StackAllocator* stack = TLSAllocator<StackAllocator>::GetCurrentAllocator();
    // Early blocks of the fallback allocator must not be taken for the stack's.
    if (stack == nullptr || !m_Active.load(std::memory_order_acquire) || m_EarlyTemporaryAllocations.load(std::memory_order_relaxed) > 0)
        return false;
    return stack->TryDeallocateTop(pointer);
}

void* MemoryManager::AllocateQuick(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line)
{
    // Below 2^48 bytes no size overflows with the alignment and the margin.
    constexpr size_t kQuickSizeLimit = size_t(1) << 48;
    // For size 0, size - 1 wraps to the largest value and fails the test, so one comparison admits
    // exactly 1 to 2^48 - 1. Temporary, custom and negative labels go to the full path, which
    // knows their special cases.
    if (label > MemLabel::TempOverflow && label < MemLabel::FixedLabelCount && size - 1 < kQuickSizeLimit - 1 && alignment <= 16 &&
        m_Active.load(std::memory_order_acquire))
    {
        if (void* p = m_LabelAllocators[label]->Allocate(size, 16))
            return p;
        return Failed(size, 16, label, options, file, line);
    }
    return Allocate(size, alignment, label, options, file, line);
}

// The same label range as in AllocateQuick, with the same fallback to the owner search as in
// Deallocate. Null goes to the full path, which ignores it.
void MemoryManager::DeallocateQuick(void* pointer, MemoryLabel label)
{
    if (label > MemLabel::TempOverflow && label < MemLabel::FixedLabelCount && pointer != nullptr &&
        m_Active.load(std::memory_order_acquire))
    {
        if (!m_LabelAllocators[label]->TryDeallocate(pointer))
            FreeByOwner(pointer);
        return;
    }
    Deallocate(pointer, label);
}

namespace
{
// Everything but the temporary label's bump at the usual alignment, apart and
// with the entry point's own parameters: the entry then needs no frame and
// reaches this by a jump.
__attribute__((noinline)) void* MallocWithLabelOther(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file,
                                                     int line)
{
    if (label == MemLabel::TempAlloc)
    {
        // Read directly and not through Manager(): if no manager exists yet, no stack does either,
        // and the call below builds the manager.
        MemoryManager* manager = s_ConstructedManager.load(std::memory_order_acquire);
        if (manager != nullptr)
        {
            if (void* p = manager->TryAllocateTemporary(size, alignment))
                return p;
        }
    }
    return Manager().AllocateQuick(size, alignment, label, options, file, line);
}

__attribute__((noinline)) void FreeWithLabelOther(void* pointer, MemoryLabel label)
{
    Manager().DeallocateQuick(pointer, label);
}
} // namespace

void* MallocWithLabel(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line)
{
    if (label == MemLabel::TempAlloc && alignment <= 16)
    {
        MemoryManager* manager = s_ConstructedManager.load(std::memory_order_acquire);
        if (manager != nullptr)
        {
            if (void* p = manager->TryAllocateTemporary(size, 16))
                return p;
        }
        // The full path raises any alignment up to 16 to 16 (and a size of 0 to
        // 1): constants here leave the bump registers enough to need no frame.
        return MallocWithLabelOther(size, 16, MemLabel::TempAlloc, options, file, line);
    }
    return MallocWithLabelOther(size, alignment, label, options, file, line);
}

// Has no short path: a resize needs the ownership tests in Reallocate whatever the label.
void* ReallocWithLabel(void* pointer, size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line)
{
    return Manager().Reallocate(pointer, size, alignment, label, options, file, line);
}

void FreeWithLabel(void* pointer, MemoryLabel label)
{
    // An empty array's release frees null: nothing to look up.
    if (pointer == nullptr)
        return;
    if (label == MemLabel::TempAlloc)
    {
        MemoryManager* manager = s_ConstructedManager.load(std::memory_order_acquire);
        if (manager != nullptr && manager->TryDeallocateTemporary(pointer))
            return;
    }
    FreeWithLabelOther(pointer, label);
}

// Does not pass kAllocateOptionsCanFail, so running out of memory is reported; the caller still
// gets null and no exception.
void* NewWithLabel(size_t size, MemoryLabel label, size_t alignment, const char* file, int line)
{
    return Manager().AllocateQuick(size, alignment, label, kAllocateOptionsNone, file, line);
}

void DeleteWithLabel(void* pointer, MemoryLabel label) noexcept
{
    Manager().DeallocateQuick(pointer, label);
}
