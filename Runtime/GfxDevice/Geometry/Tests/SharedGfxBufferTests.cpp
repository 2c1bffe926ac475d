// Shared device buffers: a writer that finds its buffer shared takes a fresh
// one, and the old buffer goes with its last holder; a mesh's device copy
// releases only what it holds.
#include "Runtime/GfxDevice/Geometry/SharedGfxBuffer.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Geometry/Tests/GeometryTestDevice.h"

namespace
{
class SharedGfxBufferTest : public ::testing::Test
{
protected:
    // A new fixture is built for each test, so the device lives exactly as long as one test and
    // the buffers have to be released inside the test body.
    ScopedGeometryTestDevice m_Scope;
    // Counts run on for the device's life, so the tests compare them with a value read earlier.
    int64_t Calls(GfxDeviceCall call) { return m_Scope.Device().GetCallCount(call); }
    GeometryTestDevice& Device() { return m_Scope.Device(); }
};

TEST_F(SharedGfxBufferTest, UnshareKeepsASingleHolderAndGivesASharedOneAFreshBufferOfItsKind)
{
    for (GfxBuffer::Kind kind : {GfxBuffer::Kind::Vertex, GfxBuffer::Kind::Index})
    {
        GfxBuffer* buffer = kind == GfxBuffer::Kind::Index ? Device().CreateIndexBuffer() : Device().CreateVertexBuffer();
        // The size of 64 marks the old buffer; a fresh one reports 0.
        Device().UpdateBuffer(buffer, 0, 0, 64, nullptr, 0);
        SharedGfxBuffer* holder = new SharedGfxBuffer(buffer);
        // Both kinds are summed, so a buffer created of the wrong kind would show as well.
        const int64_t created = Calls(GfxDeviceCall::CreateVertexBuffer) + Calls(GfxDeviceCall::CreateIndexBuffer);
        EXPECT_EQ(SharedGfxBuffer::Unshare(holder), holder);
        EXPECT_EQ(Calls(GfxDeviceCall::CreateVertexBuffer) + Calls(GfxDeviceCall::CreateIndexBuffer), created) << "nothing created";

        // Render work holds the old one.
        holder->AddRef();
        SharedGfxBuffer* renderReference = holder;
        // Unshare gives up the caller's reference to the old holder: its count goes from 2 to 1,
        // and that last one belongs to renderReference.
        SharedGfxBuffer* fresh = SharedGfxBuffer::Unshare(holder);
        ASSERT_NE(fresh, holder);
        EXPECT_EQ(fresh->GetBuffer()->GetKind(), kind);
        EXPECT_EQ(fresh->GetBuffer()->GetBufferSize(), 0u);
        EXPECT_EQ(renderReference->GetRefCount(), 1);
        EXPECT_EQ(renderReference->GetBuffer()->GetBufferSize(), 64u) << "the old buffer survives";
        const int64_t deleted = Calls(GfxDeviceCall::DeleteBuffer);
        renderReference->Release();
        EXPECT_EQ(Calls(GfxDeviceCall::DeleteBuffer), deleted + 1) << "deleted with its last holder";
        fresh->Release();
    }
}

TEST_F(SharedGfxBufferTest, ReleaseAllDeletesOnlyWhatTheDataHolds)
{
    SharedMeshRenderingData* data = new SharedMeshRenderingData();
    const int64_t deleted = Calls(GfxDeviceCall::DeleteBuffer);
    data->ReleaseAll();
    EXPECT_EQ(Calls(GfxDeviceCall::DeleteBuffer), deleted);
    for (const SharedMeshRenderingData::Stream& stream : data->vertexStreams)
        EXPECT_EQ(stream.stride, 0u);

    // Two buffers are now held, one index buffer and stream 2. The clone shares them, so its
    // release and the ReleaseAll below must delete two in total, not four.
    data->CreateIndexBuffer();
    data->vertexStreams[2] = {Device().CreateVertexBuffer(), 12};
    SharedMeshRenderingData* copy = data->Clone();
    EXPECT_EQ(copy->vertexStreams[2].buffer, data->vertexStreams[2].buffer) << "a copy takes over the buffers";
    copy->Release();
    data->ReleaseAll();
    EXPECT_EQ(Calls(GfxDeviceCall::DeleteBuffer), deleted + 2);
    EXPECT_EQ(data->indexBuffer, nullptr);
    EXPECT_EQ(data->vertexStreams[2].stride, 0u);
    // ReleaseAll empties the data but leaves the object alive, which is why its fields can still
    // be read above; this call gives up the object itself.
    data->Release();
}
} // namespace
