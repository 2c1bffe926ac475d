/*
 * Tests how systems register for kinds of transform change, how a hierarchy enters and leaves the
 * dispatch queue, and how a new hierarchy's slots and free chain are laid out. Registration alone
 * is tested on a local dispatch; tests that queue hierarchies use the process-wide one through
 * DispatchScope. They destroy their hierarchies while that scope still lives, because destroying a
 * queued hierarchy has to take it out of the queue.
 */
#include "Runtime/Transform/TransformChangeDispatch.h"

#include <gtest/gtest.h>

#include "Runtime/Transform/TransformHierarchy.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
// The process's dispatch for one test, gone afterwards.
class DispatchScope
{
public:
    DispatchScope() { TransformChangeDispatch::Initialize(); }
    ~DispatchScope() { TransformChangeDispatch::Cleanup(); }
    TransformChangeDispatch& operator*() const { return *TransformChangeDispatch::Get(); }
    TransformChangeDispatch* operator->() const { return TransformChangeDispatch::Get(); }
};

// A one-slot hierarchy interested in the given systems.
TransformHierarchy* MakeSingle(uint32_t interested)
{
    // The caller destroys the result. The slot is taken from the free chain first, and its subtree
    // size is 1 because it counts itself.
    TransformHierarchy* h = TransformHierarchy::Create(1);
    h->TakeFirstSlots(1);
    h->m_DeepChildCounts[0] = 1;
    h->m_SystemInterested[0] = interested;
    return h;
}
} // namespace

TEST(TransformChangeDispatch, RegistrationTakesTheLowestFreeIndexAndRefusesTheThirtyThird)
{
    TransformChangeDispatch dispatch;
    // i % 6 keeps the requested bit between 0 and 5, so the registrations spread over the six
    // kinds while the indices run from 0 to 31.
    for (int32_t i = 0; i < 32; ++i)
        ASSERT_EQ(dispatch.RegisterSystem(1u << (i % 6)), i);
    EXPECT_EQ(dispatch.GetUsedSystems(), 0xFFFFFFFFu);

    // Starts recording after the 32 accepted registrations, so the one expected entry belongs to
    // the refusal.
    LogRecorder log;
    EXPECT_EQ(dispatch.RegisterSystem(1), -1);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], "Only up to 32 subystems are supported in TransformChangeDispatch");
    EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
}

TEST(TransformChangeDispatch, RegistrationSetsTheSystemBitInTheRequestedKindsOnly)
{
    TransformChangeDispatch dispatch;
    // Asks for no kind but still uses up index 0. The next system therefore gets index 1 and bit 1
    // << 1 = 2, the value expected for kinds 0 and 2.
    dispatch.RegisterSystem(0);
    const int32_t index = dispatch.RegisterSystem((1u << 0) | (1u << 2));
    ASSERT_EQ(index, 1);
    const uint32_t expected[kTransformInterestKindCount] = {2, 0, 2, 0, 0, 0};
    for (int32_t kind = 0; kind < kTransformInterestKindCount; ++kind)
        EXPECT_EQ(dispatch.GetInterestMask(static_cast<TransformInterestKind>(kind)), expected[kind]) << "kind " << kind;
}

TEST(TransformChangeDispatch, TheTransformClassOwnsTheFirstSystemAndItsMarksNeverQueue)
{
    // Read before the scope exists: with no dispatch the default mask is empty.
    EXPECT_EQ(TransformChangeDispatch::GetDefaultInterestMask(), 0u);
    DispatchScope dispatch;
    EXPECT_EQ(TransformChangeDispatch::GetTransformSystemIndex(), 0);
    EXPECT_EQ(TransformChangeDispatch::GetDefaultInterestMask(), 1u);
    EXPECT_EQ(dispatch->GetUnqueuedSystems(), 1u);
    for (int32_t kind = 0; kind < 3; ++kind)
        EXPECT_EQ(dispatch->GetInterestMask(static_cast<TransformInterestKind>(kind)), 1u);

    const int32_t other = dispatch->RegisterSystem(1u << kTransformInterestPosition);
    TransformHierarchy* h = MakeSingle(1u | (1u << other));
    EXPECT_EQ(h->GetKindMask(kTransformInterestPosition), 1u | (1u << other));

    // The only changed system is 0, which is among the unqueued ones, so the hierarchy stays out
    // of the queue.
    h->MarkSubtreeChanged(0, 1u);
    dispatch->QueueHierarchy(*h);
    EXPECT_EQ(h->m_QueueIndex, -1);
    EXPECT_TRUE(dispatch->GetQueue().empty());

    h->MarkAncestorsChanged(0, 1u << other);
    dispatch->QueueHierarchy(*h);
    // A repeated call must not add a second entry, as the hierarchy holds only one queue index.
    dispatch->QueueHierarchy(*h);
    EXPECT_EQ(h->m_QueueIndex, 0);
    EXPECT_EQ(dispatch->GetQueue().size(), 1u);

    TransformHierarchy::Destroy(h);
    EXPECT_TRUE(dispatch->GetQueue().empty());
}

TEST(TransformChangeDispatch, DestroyingAQueuedHierarchyMovesTheLastIntoItsPlace)
{
    DispatchScope dispatch;
    // System 0 is already taken by the transform class, so this bit is not one of the unqueued
    // ones and its marks do queue.
    const uint32_t bit = 1u << dispatch->RegisterSystem(1);
    TransformHierarchy* h[3];
    for (TransformHierarchy*& each : h)
    {
        each = MakeSingle(bit);
        each->MarkAncestorsChanged(0, bit);
        dispatch->QueueHierarchy(*each);
    }
    // The queue goes from h[0], h[1], h[2] to h[2], h[1]. The moved hierarchy's own index has to
    // change from 2 to 0 as well, or its later removal would go by a stale position.
    TransformHierarchy::Destroy(h[0]);
    const auto& queue = dispatch->GetQueue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0], h[2]);
    EXPECT_EQ(queue[1], h[1]);
    EXPECT_EQ(h[2]->m_QueueIndex, 0);
    EXPECT_EQ(h[1]->m_QueueIndex, 1);
    // Now the hierarchy removed is itself the last entry, so nothing has to move into its place.
    TransformHierarchy::Destroy(h[1]);
    TransformHierarchy::Destroy(h[2]);
}

TEST(TransformHierarchy, CreationLaysOutAlignedArraysWithEverySlotFree)
{
    TransformHierarchy* h = TransformHierarchy::Create(10);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h->m_LocalTransforms) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h->m_Transforms) % 8, 0u);
    EXPECT_EQ(h->m_FirstFree, 0);
    EXPECT_EQ(h->m_QueueIndex, -1);
    EXPECT_EQ(h->m_PreviousIndices[0], -1);
    EXPECT_EQ(h->m_NextIndices[9], -1);

    // Splits the chain of ten: slots 0 to 3 end at 3, and slot 4 becomes the free head, so its
    // previous link must no longer name 3.
    h->TakeFirstSlots(4);
    EXPECT_EQ(h->m_FirstFree, 4);
    EXPECT_EQ(h->m_PreviousIndices[4], -1);
    EXPECT_EQ(h->m_NextIndices[3], -1);

    // A run given back goes to the front of the free chain.
    h->FreeRun(2, 3);
    // The free chain now starts 2, 3, 4, joined in both directions.
    EXPECT_EQ(h->m_FirstFree, 2);
    EXPECT_EQ(h->m_NextIndices[3], 4);
    EXPECT_EQ(h->m_PreviousIndices[4], 3);

    // Uses the last slot and checks its neighbour, so the flag must reach the end of the capacity
    // and stay separate for each slot.
    h->SetWantsMessage(9, true);
    EXPECT_TRUE(h->GetWantsMessage(9));
    EXPECT_FALSE(h->GetWantsMessage(8));
    TransformHierarchy::Destroy(h);
}
