/*
 * Tests reference counting through a subclass whose destructor bumps an outside counter, so a
 * second or missing destruction shows in the number.
 */
#include "Runtime/Utilities/ThreadSharedObject.h"

#include <gtest/gtest.h>

namespace
{
struct Tracked : WeakPtrSharedData
{
    explicit Tracked(int& destroyed) : WeakPtrSharedData(MemLabel::Audio), m_Destroyed(destroyed) {}
    ~Tracked() override { ++m_Destroyed; }
    int& m_Destroyed;
};
} // namespace

TEST(ThreadSharedObject, LastReleaseDestroysOnce)
{
    int destroyed = 0;
    Tracked* object = new Tracked(destroyed);
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(object->GetMemoryLabel(), MemLabel::Audio);
    object->AddRef();
    object->Release();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->GetRefCount(), 1);
    // The count is 1 here, so this call deletes the object; only the counter may be read
    // afterwards.
    object->Release();
    EXPECT_EQ(destroyed, 1);
}
