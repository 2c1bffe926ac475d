/*
 * Exercises the garbage collector through its static interface: descriptors, memory kinds, roots,
 * nested disabling, threads, world stops, finalizers and weak links. A typical test creates an
 * object in a helper run through InDeepFrame, keeps only a weak handle or a complemented address,
 * calls CollectUnreachable and then asks whether the object is still there. The detour through a
 * helper matters because a pointer left in the test's own frame could keep the object alive.
 * Collector state is shared by the whole process, so a test that disables collection or sets hooks
 * has to undo it before it ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "gc/GCHandle.h"
#include "gc/GarbageCollector.h"
#include "gc/Bdwgc.h"
#include "gc/Tests/GCTestSupport.h"
#include "Runtime/Threads/LockOrder.h"
#include "utils/Memory.h"

namespace
{
using tarvic::gc::GarbageCollector;
using tarvic::gc::GCDescriptor;
using tarvic::gc::GCHandle;
using tarvic::gc::GCHandleType;
using tarvic::gc::testing::ClearStack;
using tarvic::gc::testing::CollectUnreachable;
using tarvic::gc::testing::HasTarget;
using tarvic::gc::testing::InDeepFrame;
using tarvic::gc::testing::NewObject;
using tarvic::gc::testing::Roots;

TEST(GCDescriptorTest, UpTo29BitsGiveTheCollectorsDescriptorAndLongerMapsNone)
{
    // A class record keeps such bitmaps on the stack and, from 8,192 bytes of
    // instance size on, on the heap; both give the same answer.
    std::vector<uint64_t> large(129, 0);
    large[0] = (1ull << 1) | (1ull << 3) | (1ull << 28);
    // Bits 1, 3 and 28 make 0x1000000A. Bit 28 is the last one a 29-bit map has, so a map cut
    // short by one bit would give a different descriptor.
    const uint64_t small[1] = {large[0]};
    // The expected value comes from the collector library itself, so the test holds no hard-coded
    // descriptor layout.
    const GCDescriptor expected = GC_make_descriptor(reinterpret_cast<const GC_word*>(small), 29);
    ASSERT_NE(expected, 0u);
    EXPECT_EQ(expected & GC_DS_TAGS, static_cast<GCDescriptor>(GC_DS_BITMAP));

    EXPECT_EQ(GarbageCollector::MakeDescriptorForObject(small, 29), expected);
    EXPECT_EQ(GarbageCollector::MakeDescriptorForObject(large.data(), 29), expected);
    // Index 29 is the thirtieth bit, one more than fits; the answer changes from a descriptor to
    // 0.
    large[0] |= 1ull << 29;
    EXPECT_EQ(GarbageCollector::MakeDescriptorForObject(large.data(), 30), 0u);
    large[16] = 1ull << 8; // word 1,032 of a class over 8,192 bytes
    // 16 * 64 + 8 = 1,032, so a length of 1,033 takes that bit in as the map's last.
    EXPECT_EQ(GarbageCollector::MakeDescriptorForObject(large.data(), 1033), 0u);
    EXPECT_EQ(GarbageCollector::MakeDescriptorForString(), 0u);
    EXPECT_EQ(GarbageCollector::MakeDescriptorForArray(), 0u);
}

// A class record as far as the collector reads it: the descriptor is its second word.
struct FakeClass
{
    // Fills the first word so that the descriptor lands in the second; the tests leave it null.
    void* image;
    GCDescriptor descriptor;
};

enum class Kind
{
    Typed,
    Plain,
    PtrFree,
    Fixed,
};

// Only Typed uses klass. A Fixed block belongs to the caller until FreeFixed; the other kinds are
// left to the collector. Null comes back for a value outside the enumeration, or when the
// allocation itself gives null.
void* AllocateOfKind(Kind kind, size_t size, FakeClass* klass)
{
    switch (kind)
    {
    case Kind::Typed:
        return GarbageCollector::AllocateTyped(size, reinterpret_cast<TarvicClass*>(klass));
    case Kind::Plain:
        return GarbageCollector::Allocate(size);
    case Kind::PtrFree:
        return GarbageCollector::AllocatePtrFree(size);
    case Kind::Fixed:
        return GarbageCollector::AllocateFixed(size, 0);
    }
    return nullptr;
}

// Words 2 and 3 of the block refer to one object each; only weak handles to
// them come back.
TARVIC_TEST_NOIPA void FillReferences(void** block, uint32_t& second, uint32_t& third)
{
    TarvicObject* const a = NewObject();
    TarvicObject* const b = NewObject();
    block[2] = a;
    block[3] = b;
    // A weak handle lets the test ask later whether the object lives without being a reference
    // that keeps it alive.
    second = GCHandle::NewWithType(a, GCHandleType::Weak);
    third = GCHandle::NewWithType(b, GCHandleType::Weak);
}

TEST(GCMemoryKindTest, EachKindScansAsItsDescriptorSays)
{
    // The typed class declares word 2 a reference and word 3 not.
    const uint64_t bitmap[1] = {1ull << 2};
    // Static because a typed block carries this record's address in its first word and the
    // collector reads the descriptor through it: the record has to outlive the blocks.
    static FakeClass s_Class{nullptr, 0};
    // The map covers words 0 to 2. Word 3 and those after it lie beyond its end and count as no
    // references.
    s_Class.descriptor = GarbageCollector::MakeDescriptorForObject(bitmap, 3);

    // Typed memory follows the bitmap, so only the object in word 2 lives. Plain and fixed memory
    // is scanned word by word and keeps both; pointer-free memory is not scanned and keeps
    // neither.
    const struct
    {
        Kind kind;
        bool secondAlive;
        bool thirdAlive;
    } kRows[] = {
        {Kind::Typed, true, false},
        {Kind::Plain, true, true},
        {Kind::PtrFree, false, false},
        {Kind::Fixed, true, true},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(static_cast<int>(row.kind));
        // 48 bytes are six 8-byte words: the two references go into words 2 and 3, and word 5,
        // checked for zero below, is the last.
        void** const block = static_cast<void**>(AllocateOfKind(row.kind, 48, &s_Class));
        ASSERT_NE(block, nullptr);
        if (row.kind == Kind::Typed)
        {
            EXPECT_EQ(block[0], &s_Class);
        }
        // Cleared memory is expected of the other kinds only; a pointer-free block may hold
        // anything.
        if (row.kind != Kind::PtrFree)
        {
            EXPECT_EQ(block[5], nullptr);
        }
        // The block itself stays alive through a normal handle (fixed memory
        // needs none).
        const uint32_t blockHandle = GCHandle::New(reinterpret_cast<TarvicObject*>(block), false);
        uint32_t second = 0;
        uint32_t third = 0;
        InDeepFrame(&FillReferences, block, second, third);
        CollectUnreachable();
        EXPECT_EQ(HasTarget(second), row.secondAlive);
        EXPECT_EQ(HasTarget(third), row.thirdAlive);
        if (row.kind == Kind::Fixed)
        {
            // Freed, the block no longer roots anything.
            GarbageCollector::FreeFixed(block);
            // A second collection is needed, since the first ran while the block still held both
            // objects.
            CollectUnreachable();
            EXPECT_EQ(GCHandle::GetTarget(second), nullptr);
            EXPECT_EQ(GCHandle::GetTarget(third), nullptr);
        }
        GCHandle::Free(blockHandle);
        GCHandle::Free(second);
        GCHandle::Free(third);
    }
}

// The collector scans no data segment: an object whose only reference lies in
// a global of the program is collected.
TarvicObject* s_GlobalReference = nullptr;

TARVIC_TEST_NOIPA uint32_t NewObjectHeldByGlobal()
{
    s_GlobalReference = NewObject();
    return GCHandle::NewWithType(s_GlobalReference, GCHandleType::Weak);
}

TEST(GCRootTest, GlobalsAreNoRoots)
{
    const uint32_t handle = InDeepFrame(&NewObjectHeldByGlobal);
    CollectUnreachable();
    EXPECT_EQ(GCHandle::GetTarget(handle), nullptr);
    // The collection took the object but leaves a plain global untouched, so the stale address is
    // cleared by hand.
    s_GlobalReference = nullptr;
    GCHandle::Free(handle);
}

// The only strong reference lives in this function's frame, which is gone by the time the test
// collects.
TARVIC_TEST_NOIPA uint32_t NewUnreachableObject()
{
    return GCHandle::NewWithType(NewObject(), GCHandleType::Weak);
}

TEST(GCControlTest, DisabledCollectionsNestAndCollectNothing)
{
    const uint32_t handle = InDeepFrame(&NewUnreachableObject);
    // Disabling counts: the depth goes to 2 here. Without two matching Enable calls, collection
    // would stay off for the tests that follow in this process.
    GarbageCollector::Disable();
    GarbageCollector::Disable();
    CollectUnreachable();
    EXPECT_TRUE(HasTarget(handle));
    // The depth falls from 2 to 1, which still means disabled, so the next collection request has
    // no effect.
    GarbageCollector::Enable();
    CollectUnreachable();
    EXPECT_TRUE(HasTarget(handle));
    GarbageCollector::Enable();
    CollectUnreachable();
    EXPECT_EQ(GCHandle::GetTarget(handle), nullptr);
    GCHandle::Free(handle);
}

TEST(GCControlTest, CallWithAllocLockHeldPassesDataAndResult)
{
    int value = 41;
    // The callback runs under the allocation lock and must not take or free collector memory; this
    // one touches only the caller's integer. The pointer goes in and comes back unchanged, and 41
    // becomes 42.
    void* const result = GarbageCollector::CallWithAllocLockHeld(
        [](void* data) -> void*
        {
            ++*static_cast<int*>(data);
            return data;
        },
        &value);
    EXPECT_EQ(result, &value);
    EXPECT_EQ(value, 42);
}

// Passing a variable's address to a call the compiler cannot see into forces the variable to have
// a real stack slot that counts as read.
TARVIC_TEST_NOIPA void KeepAddress(TarvicObject** /*slot*/)
{
}

// The returned pointer is the one strong reference, so the object's survival depends on where the
// caller keeps it.
TARVIC_TEST_NOIPA TarvicObject* NewObjectWithWeakHandle(uint32_t& handle)
{
    TarvicObject* const object = NewObject();
    handle = GCHandle::NewWithType(object, GCHandleType::Weak);
    return object;
}

// A thread the collector did not start: registered, the object only its stack
// refers to survives a collection on the main thread; the real stack is what
// the collector scans (ASan's fake stacks would hide it).
TEST(GCThreadTest, RegisteredThreadsStackKeepsObjectsAlive)
{
    // The two threads take turns through this value: 0 while the thread sets up, 1 once the object
    // sits on its stack, 2 when the collection is over. Storing 1 also publishes the plain
    // variable handle to the main thread.
    std::atomic<int> step{0};
    uint32_t handle = 0;
    bool registered = false;
    bool registeredAgain = false;
    bool unregistered = false;
    std::thread thread(
        [&]()
        {
            int marker = 0;
            registered = GarbageCollector::RegisterThread(&marker);
            // Registering twice is allowed and reports true again; the single UnregisterThread
            // below still succeeds.
            registeredAgain = GarbageCollector::RegisterThread(&marker);
            // An addressable local, as most are: with fake stacks it would
            // live in the sanitizer's heap, out of the collector's sight. No
            // other word of this stack refers to the object.
            TarvicObject* held = InDeepFrame(&NewObjectWithWeakHandle, handle);
            KeepAddress(&held);
            // Copies of the pointer left by the calls above would keep the object alive even if
            // the slot of held were not scanned.
            ClearStack();
            step.store(1);
            // The frame has to stay in place until the main thread has collected and looked at the
            // handle.
            while (step.load() != 2)
                std::this_thread::yield();
            unregistered = GarbageCollector::UnregisterThread();
        });
    while (step.load() != 1)
        std::this_thread::yield();
    CollectUnreachable();
    EXPECT_NE(GCHandle::GetTarget(handle), nullptr);
    step.store(2);
    // The three flags are plain variables, so they may be read only after the join.
    thread.join();
    EXPECT_TRUE(registered);
    EXPECT_TRUE(registeredAgain);
    EXPECT_TRUE(unregistered);
    GCHandle::Free(handle);
}

TEST(GCThreadTest, StopWorldHoldsOtherRegisteredThreadsUntilStartWorld)
{
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> count{0};
    std::thread thread(
        [&]()
        {
            int marker = 0;
            GarbageCollector::RegisterThread(&marker);
            while (!stop.load())
                count.fetch_add(1);
            GarbageCollector::UnregisterThread();
        });
    // The thread registers before it counts, so a count above zero shows that the collector knows
    // it; stopping earlier could miss the thread.
    while (count.load() == 0)
        std::this_thread::yield();

    // Until StartWorld this thread does nothing but load and sleep. A check that fails may
    // allocate or lock, and could wait for something a stopped thread holds, so the values are
    // compared only after the restart.
    GarbageCollector::StopWorld();
    const uint64_t stopped = count.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const uint64_t later = count.load();
    GarbageCollector::StartWorld();
    EXPECT_EQ(later, stopped);

    // The loop ends only if the thread really runs again; a thread left stopped would hang the
    // test here.
    const uint64_t restarted = count.load();
    while (count.load() == restarted)
        std::this_thread::yield();
    stop.store(true);
    thread.join();
}

std::atomic<void*> s_Finalized{nullptr};

void RecordFinalizedObject(TarvicObject* object)
{
    s_Finalized.store(object);
}

// The registration test needs two callbacks with different addresses to tell which one was
// replaced; their bodies do not matter.
void OtherCallback(void*, void*)
{
}
void AnotherCallback(void*, void*)
{
}

TARVIC_TEST_NOIPA uintptr_t NewFinalizableObject(bool suppress)
{
    TarvicObject* const object = NewObject();
    // Registration comes first, so that in the suppressed round there is something for
    // SuppressFinalizer to take back.
    GarbageCollector::RegisterFinalizer(object);
    if (suppress)
        GarbageCollector::SuppressFinalizer(object);
    // Hidden, so that the caller's frame does not keep it alive.
    return ~reinterpret_cast<uintptr_t>(object);
}

TEST(GCFinalizationTest, RegisteredFinalizersRunThroughTheRuntimeHookUnlessSuppressed)
{
    tarvic::gc::GCRuntimeHooks hooks{};
    hooks.runObjectFinalizer = &RecordFinalizedObject;
    GarbageCollector::SetRuntimeHooks(hooks);
    // Runs whatever earlier tests left ready, so that the exact counts of 0 and 1 below concern
    // only this test's object.
    GarbageCollector::InvokeFinalizers();

    for (const bool suppress : {false, true})
    {
        SCOPED_TRACE(suppress);
        s_Finalized.store(nullptr);
        const uintptr_t hidden = InDeepFrame(&NewFinalizableObject, suppress);
        CollectUnreachable();
        EXPECT_EQ(s_Finalized.load(), nullptr) << "finalizers run only when asked for";
        EXPECT_EQ(GarbageCollector::InvokeFinalizers(), suppress ? 0 : 1);
        // Complementing the hidden value again gives the address back; it is only compared, not
        // followed.
        EXPECT_EQ(s_Finalized.load(), suppress ? nullptr : reinterpret_cast<void*>(~hidden));
    }
    GarbageCollector::SetRuntimeHooks({});
}

TEST(GCFinalizationTest, RegistrationReturnsThePreviousCallback)
{
    // The root keeps the object alive, so no collection can use up the registration between the
    // calls.
    Roots roots(1);
    roots[0] = NewObject();
    EXPECT_EQ(GarbageCollector::RegisterFinalizerWithCallback(roots[0], &OtherCallback), nullptr);
    EXPECT_EQ(GarbageCollector::RegisterFinalizerWithCallback(roots[0], &AnotherCallback), &OtherCallback);
    // A null callback removes the registration and still returns the one it replaces, so a second
    // null call finds nothing.
    EXPECT_EQ(GarbageCollector::RegisterFinalizerWithCallback(roots[0], nullptr), &AnotherCallback);
    EXPECT_EQ(GarbageCollector::RegisterFinalizerWithCallback(roots[0], nullptr), nullptr);
}

// The link holds the complement of the address of an object no frame of the
// caller refers to.
TARVIC_TEST_NOIPA bool LinkToNewObject(void** link)
{
    TarvicObject* const object = NewObject();
    GarbageCollector::AddWeakLink(link, object, false);
    // On a 64-bit target an object at 0x1000 is stored as 0xFFFFFFFFFFFFEFFF, which a scan does
    // not take for a pointer to it.
    return *link == reinterpret_cast<void*>(~reinterpret_cast<uintptr_t>(object)) && GarbageCollector::GetWeakLink(link) == object;
}

TEST(GCWeakLinkTest, LinksHideTheirObjectAndClearWhenItDies)
{
    // The address of a static is no collector object, so a collection must leave a link to it as
    // it is.
    static int s_NotInTheHeap = 0;
    void** const links = static_cast<void**>(tarvic::utils::Memory::Calloc(2, sizeof(void*)));
    EXPECT_TRUE(InDeepFrame(&LinkToNewObject, &links[0]));
    GarbageCollector::AddWeakLink(&links[1], reinterpret_cast<TarvicObject*>(&s_NotInTheHeap), true);
    EXPECT_EQ(GarbageCollector::GetWeakLink(&links[1]), reinterpret_cast<TarvicObject*>(&s_NotInTheHeap));

    CollectUnreachable();
    EXPECT_EQ(links[0], nullptr);
    // Null has to be recognised before the value is complemented: the complement of zero would be
    // an all-ones address.
    EXPECT_EQ(GarbageCollector::GetWeakLink(&links[0]), nullptr);
    EXPECT_NE(GarbageCollector::GetWeakLink(&links[1]), nullptr);
    // Removing a link the collector has already cleared is allowed, and removing a live one sets
    // its slot to null. Both go before their storage is freed, so no registered slot points into
    // released memory.
    GarbageCollector::RemoveWeakLink(&links[0]);
    GarbageCollector::RemoveWeakLink(&links[1]);
    EXPECT_EQ(links[1], nullptr);
    tarvic::utils::Memory::Free(links);
}
#if KORVA_ASSERTS_ENABLED
// What would wait forever with the world stopped stops a debug build at once,
// naming what was taken.
TEST(GCWorldStopDeathTest, WhatWouldWaitForeverWithTheWorldStoppedStopsTheProcess)
{
    struct Case
    {
        const char* name;
        std::function<void()> take;
        // A pattern that the dying process's error output has to match.
        const char* message;
    };
    const Case cases[] = {
        {"collector memory", [] { GarbageCollector::Allocate(32); },
         "collector memory was taken or freed with the world stopped or the allocation lock held"},
        {"a ranked lock outside the set",
         []
         {
             static OrderedMutex s_Manager(LockRank::kManager);
             s_Manager.Lock();
         },
         "World stop: the manager lock was taken while the world was stopped"},
    };
    // This style starts the test program afresh for the child instead of only forking, which
    // matters in a process that has had other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The statement runs in the child process, so the parent's world is not stopped and needs
        // no StartWorld.
        EXPECT_DEATH(
            {
                GarbageCollector::StopWorld();
                c.take();
            },
            c.message);
    }
}
#endif
} // namespace
