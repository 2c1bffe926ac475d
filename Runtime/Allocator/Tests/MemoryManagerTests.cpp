/*
 * Exercises the labelled allocation calls in the test process itself, on the one global manager,
 * which must already be active with a stack allocator on the main thread. All tests share its
 * allocators, so several read a statistic first and check only the difference, and blocks are
 * given back before a test ends. Tests of refused requests read the logged messages through a
 * LogRecorder. Two tests start a thread of their own to get one without a stack allocator. The
 * last test makes stray reads in death-test children and expects the address sanitizer to stop
 * them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/HeapPoison.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
MemoryManager& Manager()
{
    return GetMemoryManager();
}

// Finds the owner by address, not by label. It returns a std::string so that EXPECT_EQ compares
// the text and not two pointers.
std::string OwnerName(const void* p)
{
    BaseAllocator* owner = Manager().GetAllocatorContainingPtr(p);
    return owner != nullptr ? owner->GetName() : "(none)";
}

// Checks the routing twice: through the owner of a real block for each label, and through the list
// of registered allocators.
TEST(MemoryManager, RoutesLabelsToTheirAllocators)
{
    ASSERT_TRUE(Manager().IsActive());
    struct Case
    {
        MemoryLabel label;
        const char* allocator;
    };
    // Several labels share an allocator. Shader is worth noting: it goes to ALLOC_DEFAULT,
    // although Texture and VertexData go to ALLOC_GFX.
    const Case cases[] = {
        {MemLabel::Default, "ALLOC_DEFAULT"},
        {MemLabel::TempLabels, "ALLOC_DEFAULT"},
        {MemLabel::TempOverflow, "ALLOC_DEFAULT"},
        {MemLabel::String, "ALLOC_DEFAULT"},
        {MemLabel::TempJobAlloc, "ALLOC_TEMP_JOB"},
        {MemLabel::NewDelete, "IOS new_delete"},
        {MemLabel::BaseObject, "ALLOC_GAMEOBJECT"},
        {MemLabel::VertexData, "ALLOC_GFX"},
        {MemLabel::Texture, "ALLOC_GFX"},
        {MemLabel::Shader, "ALLOC_DEFAULT"},
        {MemLabel::MemoryProfilerString, "ALLOC_PROFILER"},
        {MemLabel::TempAlloc, "ALLOC_TEMP_THREAD"},
    };
    for (const Case& c : cases)
    {
        void* p = MallocWithLabel(64, 16, c.label);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(OwnerName(p), c.allocator) << GetMemoryLabelName(c.label);
        FreeWithLabel(p, c.label);
    }
    const char* registered[] = {"ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "IOS new_delete",   "ALLOC_GAMEOBJECT",
                                "ALLOC_GFX",     "ALLOC_PROFILER", "ALLOC_TEMP_THREAD"};
    // The list is compared by position, so both the count and the order of registration are fixed
    // here. A new allocator has to be added to the table above as well.
    ASSERT_EQ(Manager().GetAllocatorCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(Manager().GetAllocatorAt(i)->GetName(), registered[i]);
}

TEST(MemoryManager, SizeZeroAndAlignmentRounding)
{
    void* a = MallocWithLabel(0, 16, MemLabel::Default);
    void* b = MallocWithLabel(0, 16, MemLabel::Default);
    ASSERT_NE(a, nullptr);
    // Both blocks are alive at this point, so two requests for 0 bytes must not share an address.
    EXPECT_NE(a, b);
    // A request for 0 bytes is recorded as 1 byte.
    EXPECT_EQ(Manager().GetAllocator(MemLabel::Default)->GetPtrSize(a), 1u);
    FreeWithLabel(a, MemLabel::Default);
    FreeWithLabel(b, MemLabel::Default);

    struct Case
    {
        // requested is what the call passes; aligned is what the address has to be a multiple of.
        // A request for 20, for example, has to give a multiple of 32.
        size_t requested, aligned;
    };
    // Multiples of 16 at least; 48 rounds to a power of two as the system needs.
    const Case cases[] = {{0, 16}, {1, 16}, {4, 16}, {8, 16}, {16, 16}, {20, 32}, {32, 32}, {48, 64}, {4096, 4096}};
    // The four labels lead to four different allocators, so the rounding has to hold in each. The
    // size of 24 is no multiple of 16, so the alignment cannot come from the size.
    for (MemoryLabel label : {MemLabel::Default, MemLabel::NewDelete, MemLabel::TempAlloc, MemLabel::TempJobAlloc})
        for (const Case& c : cases)
        {
            void* p = MallocWithLabel(24, c.requested, label);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.aligned, 0u) << c.requested << " " << GetMemoryLabelName(label);
            FreeWithLabel(p, label);
        }
}

// A size close to SIZE_MAX leaves no room for the extra bytes an allocator needs: added to it,
// they would wrap round to a small number. Such a request is refused with its own message.
TEST(MemoryManager, SizeOverflowIsLoggedAndRefused)
{
    LogRecorder log;
    EXPECT_EQ(MallocWithLabel(SIZE_MAX - 1000, 16, MemLabel::Default), nullptr);
    EXPECT_EQ(log.CountContaining("Overflow in memory allocator.", kLogTypeError), 1);
    EXPECT_EQ(MallocWithLabel(SIZE_MAX - 1000, 16, MemLabel::Default, kAllocateOptionsCanFail), nullptr);
    // kAllocateOptionsCanFail does not silence this message; it lowers it from an error to a
    // warning.
    EXPECT_EQ(log.CountContaining("Overflow in memory allocator.", kLogTypeWarning), 1);
    void* p = MallocWithLabel(16, 16, MemLabel::Default);
    // The refused reallocation leaves the old block untouched, so p is still valid and is freed
    // below.
    EXPECT_EQ(ReallocWithLabel(p, SIZE_MAX - 100, 16, MemLabel::Default), nullptr);
    // Counts all types together: one error, one warning and one from the reallocation.
    EXPECT_EQ(log.Count("Overflow in memory allocator."), 3);
    FreeWithLabel(p, MemLabel::Default);
    // Not out of memory: no report.
    EXPECT_EQ(log.Count("Could not allocate memory"), 0);
}

TEST(MemoryManager, TempAllocWithoutAStackAllocatorIsServedUnderTempOverflow)
{
    // The new thread does not call ThreadInitialize, so it has no stack allocator. It is joined at
    // once, which keeps its expectations inside this test.
    std::thread(
        []
        {
            BaseAllocator* overflow = Manager().GetAllocator(MemLabel::TempOverflow);
            void* p = MallocWithLabel(100, 16, MemLabel::TempAlloc);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(overflow->Contains(p));
            // Growing the block from 100 to 5000 bytes under TempAlloc has to keep it with the
            // overflow allocator.
            void* q = ReallocWithLabel(p, 5000, 16, MemLabel::TempAlloc);
            ASSERT_NE(q, nullptr);
            EXPECT_TRUE(overflow->Contains(q));
            FreeWithLabel(q, MemLabel::TempAlloc);
            // The pointer is used only as an address to look up; nothing is read through it.
            EXPECT_FALSE(overflow->Contains(q));
        })
        .join();
}

// The temporary label's direct path and the full one must keep one stack: the
// same statistics, the same reclaiming of blocks freed out of order, and the
// overflow for what does not fit.
TEST(MemoryManager, TempAllocKeepsTheStackInOrderThroughTheLabels)
{
    StackAllocator* stack = TLSAllocator<StackAllocator>::GetCurrentAllocator();
    ASSERT_NE(stack, nullptr);
    // Top, bytes used and number of blocks are read first, and the end of the test has to find
    // exactly these values again.
    const void* top = stack->GetTop();
    const size_t used = stack->GetAllocatedMemorySize();
    const uint32_t count = stack->GetNumberOfAllocations();

    char* a = static_cast<char*>(MallocWithLabel(100, 16, MemLabel::TempAlloc));
    // Two edge cases in one: size 0 counts as 1 byte, and an alignment of 4 is raised to 16.
    char* b = static_cast<char*>(MallocWithLabel(0, 4, MemLabel::TempAlloc));
    char* c = static_cast<char*>(MallocWithLabel(200, 64, MemLabel::TempAlloc));
    for (char* p : {a, b, c})
        ASSERT_TRUE(stack->InBuffer(p));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 64, 0u);
    // The top is the address of the newest block, not the first free byte behind it.
    EXPECT_EQ(stack->GetTop(), c);
    // 100 + 1 + 200 = 301: the size 0 counts as 1, and the padding for alignments 16 and 64 is not
    // counted.
    EXPECT_EQ(stack->GetAllocatedMemorySize(), used + 301);
    EXPECT_EQ(stack->GetNumberOfAllocations(), count + 3);
    EXPECT_GE(stack->GetPeakAllocatedMemorySize(), used + 301);

    // Bigger than the whole stack: served by its overflow label, freed there.
    void* big = MallocWithLabel(stack->GetCapacity() + 1, 16, MemLabel::TempAlloc);
    // One byte more than the capacity cannot fit even into an empty stack. The block lives
    // elsewhere, the top stays at c, and the same TempAlloc label still frees it.
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(stack->InBuffer(big));
    EXPECT_EQ(stack->GetTop(), c);
    FreeWithLabel(big, MemLabel::TempAlloc);

    // b out of order stays until c goes; then the top moves past it to a.
    FreeWithLabel(b, MemLabel::TempAlloc);
    EXPECT_EQ(stack->GetTop(), c);
    FreeWithLabel(c, MemLabel::TempAlloc);
    EXPECT_EQ(stack->GetTop(), a);
    FreeWithLabel(a, MemLabel::TempAlloc);
    EXPECT_EQ(stack->GetTop(), top);
    EXPECT_EQ(stack->GetAllocatedMemorySize(), used);
    EXPECT_EQ(stack->GetNumberOfAllocations(), count);
    // Freeing null under this label is allowed and does nothing.
    FreeWithLabel(nullptr, MemLabel::TempAlloc);
}

// The label passed to FreeWithLabel need not be the one the block was made with. The byte count of
// the real owner shows who took the block back.
TEST(MemoryManager, FreeFindsTheOwnerWhenTheLabelIsWrong)
{
    BaseAllocator* gfx = Manager().GetAllocator(MemLabel::Texture);
    BaseAllocator* defaults = Manager().GetAllocator(MemLabel::Default);
    const size_t gfxBefore = gfx->GetAllocatedMemorySize();
    void* p = MallocWithLabel(300, 16, MemLabel::Texture);
    EXPECT_EQ(gfx->GetAllocatedMemorySize(), gfxBefore + 300);
    // Freed with a heap label of another allocator: found by owner.
    FreeWithLabel(p, MemLabel::Default);
    EXPECT_EQ(gfx->GetAllocatedMemorySize(), gfxBefore);
    // Neither allocator may know the block afterwards: the owner has released it, and the one
    // named by the label has not taken it in.
    EXPECT_FALSE(gfx->Contains(p));
    EXPECT_FALSE(defaults->Contains(p));
}

TEST(MemoryManager, ReallocateAcrossAllocatorsCopiesTheSmallerSize)
{
    BaseAllocator* objects = Manager().GetAllocator(MemLabel::BaseObject);
    BaseAllocator* profiler = Manager().GetAllocator(MemLabel::Profiler);
    const size_t objectsBefore = objects->GetAllocatedMemorySize();
    const size_t profilerBefore = profiler->GetAllocatedMemorySize();
    char* p = static_cast<char*>(MallocWithLabel(200, 16, MemLabel::Profiler));
    for (int i = 0; i < 200; ++i)
        p[i] = static_cast<char>(i);
    // Shrinks and moves at once: only 120 of the 200 bytes may be copied, since the new block has
    // no room for the rest.
    char* q = static_cast<char*>(ReallocWithLabel(p, 120, 16, MemLabel::BaseObject));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(OwnerName(q), "ALLOC_GAMEOBJECT");
    for (int i = 0; i < 120; ++i)
        ASSERT_EQ(q[i], static_cast<char>(i));
    // The old block is gone from ALLOC_PROFILER, so its count is back where it began, while
    // ALLOC_GAMEOBJECT holds 120 bytes more.
    EXPECT_EQ(profiler->GetAllocatedMemorySize(), profilerBefore);
    EXPECT_EQ(objects->GetAllocatedMemorySize(), objectsBefore + 120);

    // A stack block reallocated under a heap label moves to that label's allocator.
    char* t = static_cast<char*>(MallocWithLabel(64, 16, MemLabel::TempAlloc));
    memset(t, 0x11, 64);
    char* h = static_cast<char*>(ReallocWithLabel(t, 4000, 16, MemLabel::BaseObject));
    EXPECT_EQ(OwnerName(h), "ALLOC_GAMEOBJECT");
    // Index 63 is the last byte of the old 64-byte block, so this shows that the copy reached its
    // end.
    EXPECT_EQ(h[63], 0x11);
    // A null top means an empty stack. The move has to free the stack block, and this also relies
    // on earlier tests having left nothing on the main thread's stack.
    EXPECT_EQ(TLSAllocator<StackAllocator>::GetCurrentAllocator()->GetTop(), nullptr);
    FreeWithLabel(h, MemLabel::BaseObject);
    FreeWithLabel(q, MemLabel::BaseObject);
    EXPECT_EQ(objects->GetAllocatedMemorySize(), objectsBefore);

    // Size 0 frees; a null block allocates.
    void* n = ReallocWithLabel(nullptr, 10, 16, MemLabel::Default);
    // n is freed by this call, so no FreeWithLabel follows. The null result means "freed" here,
    // not "failed".
    EXPECT_EQ(ReallocWithLabel(n, 0, 16, MemLabel::Default), nullptr);
}

TEST(MemoryManager, FailedTemporaryReallocationMovesUnderTempOverflow)
{
    // A stack block reallocated under TempJobAlloc: the job allocator refuses a
    // block it does not know, and the block moves to TempOverflow by allocation,
    // copy and free by owner; it is never handed to another allocator's realloc.
    LogRecorder log;
    char* p = static_cast<char*>(MallocWithLabel(100, 16, MemLabel::TempAlloc));
    ASSERT_TRUE(TLSAllocator<StackAllocator>::GetCurrentAllocator()->InBuffer(p));
    memset(p, 0x22, 100);
    char* q = static_cast<char*>(ReallocWithLabel(p, 300, 16, MemLabel::TempJobAlloc));
    ASSERT_NE(q, nullptr);
    // The message is the sign that the job allocator was asked first and refused. It names
    // Deallocate although the call was a reallocation.
    EXPECT_EQ(log.Count("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"), 1);
    EXPECT_EQ(OwnerName(q), "ALLOC_DEFAULT");
    // The last of the 100 old bytes; the other 200 bytes of the new block have no defined content.
    EXPECT_EQ(q[99], 0x22);
    EXPECT_EQ(TLSAllocator<StackAllocator>::GetCurrentAllocator()->GetTop(), nullptr);
    // Freed under the label it was moved to, no longer the one passed to ReallocWithLabel.
    FreeWithLabel(q, MemLabel::TempOverflow);
}

TEST(MemoryManager, OutOfMemoryReportFallsBackToTheStack)
{
    // A thread without a stack allocator, and a heap that refuses even the report's
    // 32 KiB buffer: the report's first part is made in a stack buffer.
    LogRecorder log;
    std::thread(
        []
        {
            // 16 KiB is below both the 1 MiB request and the 32 KiB the report wants for its
            // buffer, so the two fail one after the other.
            LowLevelAllocator::SetRequestLimitForTests(16 * 1024);
            void* p = MallocWithLabel(1 << 20, 16, MemLabel::Default, kAllocateOptionsNone, "Probe.cpp", 12);
            void* quiet = MallocWithLabel(1 << 20, 16, MemLabel::Default, kAllocateOptionsCanFail);
            // Set back to 0 before the expectations, because a failing one needs heap memory to
            // build its message.
            LowLevelAllocator::SetRequestLimitForTests(0);
            EXPECT_EQ(p, nullptr);
            EXPECT_EQ(quiet, nullptr);
        })
        .join();
    // 1 << 20 is 1048576, and the file name and line number are the ones passed to the first
    // request.
    const std::string report = "Could not allocate memory: System out of memory!\nTrying to allocate: 1048576B with 16 alignment. "
                               "MemoryLabel: Default\nAllocation happend at: Line:12 in Probe.cpp\n";
    EXPECT_EQ(log.CountContaining(report, kLogTypeError), 1);
    // One report for two failures: the request with kAllocateOptionsCanFail adds none.
    EXPECT_EQ(log.Count("Could not allocate memory"), 1);
    // The list of allocators belongs to the part of the report that needs the large buffer.
    EXPECT_EQ(log.Count("Memory overview"), 0);
}

TEST(MemoryManager, UnownedPointersAreNeverFreed)
{
    LogRecorder log;
    // A static array lies in no allocator's memory. It is aligned to 16 like a real block, so the
    // pointer can only be refused for having no owner.
    alignas(16) static char foreign[64];
    FreeWithLabel(foreign, MemLabel::Default);
    EXPECT_EQ(log.CountContaining("Could not free memory: no allocator owns the block", kLogTypeError), 1);
    // Without an owner the old size is unknown, so there is nothing to copy from and the result is
    // null.
    EXPECT_EQ(ReallocWithLabel(foreign, 128, 16, MemLabel::Default), nullptr);
    // One message from the free and one from the reallocation.
    EXPECT_EQ(log.Count("no allocator owns the block"), 2);
}

// Takes one custom label through its whole life: install, use, remove, and install again in the
// slot that became free.
TEST(MemoryManager, CustomLabelsRouteToInstalledAllocators)
{
    // A local object that the manager refers to while it is installed, so it has to be removed
    // before it goes out of scope.
    DynamicHeapAllocator<LowLevelAllocator> custom(0x10000, 0, true, "custom");
    const MemoryLabel label = Manager().AddCustomAllocator(&custom);
    ASSERT_GE(label, MemLabel::FirstCustom);
    // The name is the same for a custom label whatever the allocator calls itself; "custom" in
    // lower case is the allocator's own name.
    EXPECT_STREQ(GetMemoryLabelName(label), "Custom");
    void* p = MallocWithLabel(50, 16, label);
    EXPECT_TRUE(custom.Contains(p));
    EXPECT_EQ(OwnerName(p), "custom");
    FreeWithLabel(p, label);
    EXPECT_EQ(custom.GetAllocatedMemorySize(), 0u);
    Manager().RemoveCustomAllocator(label);
    EXPECT_EQ(Manager().GetAllocator(label), nullptr);
    // A free slot has no allocator: the request fails instead of crashing.
    EXPECT_EQ(MallocWithLabel(50, 16, label, kAllocateOptionsCanFail), nullptr);
    // The freed slot is used again, so the second installation returns the same label. A label
    // kept after its removal can therefore lead to a different allocator later.
    EXPECT_EQ(Manager().AddCustomAllocator(&custom), label);
    Manager().RemoveCustomAllocator(label);
}

// Runs the plain, array, over-aligned and non-throwing forms, and asks the allocator behind
// NewDelete whether it holds the blocks.
TEST(MemoryManager, OperatorNewUsesTheNewDeleteLabel)
{
    BaseAllocator* newDelete = Manager().GetAllocator(MemLabel::NewDelete);
    int* one = new int(5);
    EXPECT_TRUE(newDelete->Contains(one));
    delete one;
    // An array of 0 elements still needs a block of its own, with at least 4 bytes here.
    char* zero = new char[0];
    EXPECT_GE(newDelete->GetPtrSize(zero), 4u);
    delete[] zero;
    // 128 is above the default alignment of operator new, so new and delete for this type choose
    // the overloads that take an alignment.
    struct alignas(128) Wide
    {
        char bytes[8];
    };
    Wide* wide = new Wide;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 128, 0u);
    EXPECT_TRUE(newDelete->Contains(wide));
    delete wide;
    void* nothrow = ::operator new(0, std::nothrow);
    EXPECT_NE(nothrow, nullptr);
    EXPECT_GE(newDelete->GetPtrSize(nothrow), 1u);
    ::operator delete(nothrow);
}

TEST(MemoryManager, NewAndDeleteWithLabel)
{
    // Adds 1 to an outside counter when it is constructed and takes 1 away when destroyed. The
    // counter shows that the macros run the constructor and destructor and do not just handle
    // memory.
    struct Counted
    {
        explicit Counted(int* counter) : counter(counter) { ++*counter; }
        ~Counted() { --*counter; }
        int* counter;
    };
    int live = 0;
    // Arguments after the label go to the constructor, here the address of the counter.
    Counted* c = KORVA_NEW(Counted, MemLabel::Physics, &live);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(OwnerName(c), "ALLOC_DEFAULT");
    KORVA_DELETE(c, MemLabel::Physics);
    EXPECT_EQ(live, 0);
}

TEST(MemoryManager, FrameMaintenanceReachesTheJobAllocator)
{
    LogRecorder log;
    void* p = MallocWithLabel(64, 16, MemLabel::TempJobAlloc);
    // Four rounds with the block still allocated are enough for the warning about old blocks, and
    // it has to come once, not once per frame.
    for (int frame = 0; frame < 4; ++frame)
        Manager().FrameMaintenance(false);
    EXPECT_EQ(log.CountContaining("more than 4 frames old", kLogTypeWarning), 1);
    // The warning does not take the block away, so it still has to be freed.
    FreeWithLabel(p, MemLabel::TempJobAlloc);
    Manager().ThreadFrameMaintenance();
}
// The engine's heap is visible to the address sanitizer: a read just past a
// block, or of a freed one, is reported however the block was carved.
struct OverreadCase
{
    const char* source;
    // Plain function pointers: the lambdas in the table capture nothing and so convert to them.
    void* (*allocate)();
    void (*release)(void*);
    // Counted from the start of the block, so it has to be at least the size requested for the
    // read to fall outside.
    size_t offset;
};

// Built on first use and deliberately never deleted, so no destructor runs at exit while something
// may still use the heap.
DynamicHeapAllocator<LowLevelAllocator>& PoolHeap()
{
    static auto* heap = new DynamicHeapAllocator<LowLevelAllocator>(0x10000, 0, true, "PoolHeap");
    return *heap;
}

// All blocks are 10 bytes, except the large one with 0x8000 + 10 = 32778. Offset 10 is the first
// byte past the end, 15 is still within the same 16-byte step, and 74 is 10 + 64, well beyond the
// block.
const OverreadCase kOverreadCases[] = {
    {"new[]", [] { return static_cast<void*>(new char[10]); }, [](void* p) { delete[] static_cast<char*>(p); }, 10},
    {"MallocWithLabel", [] { return MallocWithLabel(10, 16, MemLabel::Default); }, [](void* p) { FreeWithLabel(p, MemLabel::Default); },
     10},
    {"TempAlloc", [] { return MallocWithLabel(10, 16, MemLabel::TempAlloc); }, [](void* p) { FreeWithLabel(p, MemLabel::TempAlloc); }, 10},
    {"TempJobAlloc", [] { return MallocWithLabel(10, 16, MemLabel::TempJobAlloc); },
     [](void* p) { FreeWithLabel(p, MemLabel::TempJobAlloc); }, 10},
    {"pool block", [] { return PoolHeap().Allocate(10, 16); }, [](void* p) { PoolHeap().Deallocate(p); }, 10},
    {"pool block, 5 past", [] { return PoolHeap().Allocate(10, 16); }, [](void* p) { PoolHeap().Deallocate(p); }, 15},
    {"pool block, 64 past", [] { return PoolHeap().Allocate(10, 16); }, [](void* p) { PoolHeap().Deallocate(p); }, 74},
    {"large block", [] { return PoolHeap().Allocate(0x8000 + 10, 16); }, [](void* p) { PoolHeap().Deallocate(p); }, 0x8000 + 10},
};

TEST(MemoryManager, SanitizerSeesReadsPastAndAfterFree)
{
    if (!HeapPoison::kEnabled)
        GTEST_SKIP() << "built without the address sanitizer";
    // This style runs the test program anew for each death test instead of only forking, so the
    // child does not inherit a half-copied state when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const OverreadCase& c : kOverreadCases)
    {
        SCOPED_TRACE(c.source);
        // The write to p[0] shows that the block itself can be used, so the report has to come
        // from the read at the offset. volatile keeps the compiler from removing that read, whose
        // value goes unused.
        EXPECT_DEATH(
            {
                volatile char* p = static_cast<char*>(c.allocate());
                p[0] = 1;
                (void)p[c.offset];
            },
            "AddressSanitizer");
        // A fresh child for the second kind of error: the first byte of a block that has just been
        // released.
        EXPECT_DEATH(
            {
                void* block = c.allocate();
                c.release(block);
                (void)static_cast<volatile char*>(block)[0];
            },
            "AddressSanitizer");
        // Without the stray reads the blocks are ordinary.
        char* p = static_cast<char*>(c.allocate());
        // Runs in the test process itself. 10 bytes fit into every block of the table, including
        // the large one.
        memset(p, 7, 10);
        c.release(p);
    }
}
} // namespace
