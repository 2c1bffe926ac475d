// The OpenGL ES device's dynamic vertex buffers on Mesa: the mode follows
// buffer mapping, chunks live for one frame, appends share one GL buffer and
// streaming keeps reusing a few GL buffers.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <set>

#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesBufferReadBack.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
class GlesDynamicVBO : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        ResetDynamicVBOFramesForTests();
        DynamicVBO::NewFrame();
        m_Shell.SetDisplaySize(16, 16);
        SetGLESShellServices(&m_Shell);
        m_Device = static_cast<GfxDeviceGLES*>(MakeGfxDeviceGLES(kGLLevelES3));
        ASSERT_NE(m_Device, nullptr) << m_Shell.GetLastError();
    }
    void TearDown() override
    {
        KORVA_DELETE(m_Device, MemLabel::GfxDevice);
        m_Shell.Shutdown();
        SetGLESShellServices(nullptr);
        ResetDynamicVBOFramesForTests();
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    }

    GLESTestShell m_Shell;
    GfxDeviceGLES* m_Device = nullptr;
};

TEST_F(GlesDynamicVBO, TheModeFollowsBufferMapping)
{
    GraphicsCaps& caps = *GetGraphicsCaps();
    ASSERT_TRUE(caps.gles.hasMapBufferRange) << "Mesa maps buffers";
    auto* mapped = static_cast<GenericDynamicVBO*>(m_Device->GetDynamicVBO());
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped, m_Device->GetDynamicVBO()) << "made once";
    EXPECT_EQ(mapped->GetBufferMode(), 2);
    EXPECT_EQ(mapped->GetMinVertexBufferSize(), kDynamicVertexBufferSizeGLES);
    EXPECT_EQ(mapped->GetMinIndexBufferSize(), 64u * 1024);

    caps.gles.hasMapBuffer = false;
    caps.gles.hasMapBufferRange = false;
    m_Device->ReleaseDynamicVBO();
    auto* unmapped = static_cast<GenericDynamicVBO*>(m_Device->GetDynamicVBO());
    ASSERT_NE(unmapped, nullptr);
    EXPECT_EQ(unmapped->GetBufferMode(), 1);
    EXPECT_EQ(unmapped->GetMinVertexBufferSize(), 0u);
    EXPECT_EQ(unmapped->GetMinIndexBufferSize(), 0u);
}

TEST_F(GlesDynamicVBO, ChunksLastOneFrameAndTheNextStartsAtTheFirstBuffer)
{
    DynamicVBO* vbo = m_Device->GetDynamicVBO();
    DynamicVBOChunkHandle handle;
    ASSERT_TRUE(vbo->GetChunk(24, 100, 150, kPrimitiveTriangles, handle));
    ASSERT_NE(handle.vertexPointer, nullptr);
    ASSERT_NE(handle.indexPointer, nullptr);
    vbo->ReleaseChunk(handle, 100, 150);
    vbo->DrawChunk(handle, 1, 1, nullptr, nullptr, 0);
    m_Device->DynamicVBOFrameEnd(DynamicVBO::NewFrame());
    EXPECT_FALSE(vbo->IsChunkHandleValid(handle));
    DynamicVBOChunkHandle next;
    ASSERT_TRUE(vbo->GetChunk(24, 4, 0, kPrimitiveTriangles, next));
    vbo->ReleaseChunk(next, 4, 0);
    EXPECT_EQ(vbo->GetChunkRecord(next, false)->vertexByteOffset, 0u);
}

// A chunk of float4 positions, first + 0.5 x i: written, released and drawn
// (which marks its GL buffers as used).
DynamicVBOChunkHandle StreamChunk(GfxDevice& device, DynamicVBO& vbo, uint32_t floats, float first)
{
    VertexChannelLayout layout = {};
    layout.channels[0] = {0, 0, 0, 4};
    DynamicVBOChunkHandle handle;
    if (!vbo.GetChunk(16, floats / 4, 6, kPrimitiveTriangles, handle))
        return handle;
    auto* vertices = static_cast<float*>(handle.vertexPointer);
    for (uint32_t i = 0; i < floats; ++i)
        vertices[i] = first + 0.5f * static_cast<float>(i);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    std::copy(indices, indices + 6, handle.indexPointer);
    vbo.ReleaseChunk(handle, floats / 4, 6);
    vbo.DrawChunk(handle, 1, 1, device.GetVertexDeclaration(layout), nullptr, 0);
    return handle;
}

TEST_F(GlesDynamicVBO, AppendsOfAFrameShareOneGLBufferAndKeepTheEarlierChunks)
{
    auto& vbo = *static_cast<GenericDynamicVBO*>(m_Device->GetDynamicVBO());
    // A frame before, so that the frame's first write finds its GL buffer
    // still in use and takes another.
    ASSERT_NE(StreamChunk(*m_Device, vbo, 16, 0.0f).vertexPointer, nullptr);
    m_Device->EndFrame();
    m_Device->DynamicVBOFrameEnd(DynamicVBO::NewFrame());
    const DynamicVBOChunkHandle first = StreamChunk(*m_Device, vbo, 16, 1.0f);
    ASSERT_NE(first.vertexPointer, nullptr);
    auto* buffer = static_cast<DrawBufferGLES*>(vbo.GetChunkRecord(first, false)->vertexBuffer);
    const uint32_t name = buffer->GetGLName();
    ASSERT_GE(buffer->GetDataBuffer()->GetSize(), kDynamicVertexBufferSizeGLES) << "the whole size, not the first chunk's";
    // Marked as drawn this frame: a storage rule sized to one chunk took a
    // new GL buffer for each append, and the first chunk's bytes were gone.
    for (int32_t i = 1; i < 8; ++i)
    {
        const DynamicVBOChunkHandle next = StreamChunk(*m_Device, vbo, 16, 100.0f * static_cast<float>(i));
        ASSERT_NE(next.vertexPointer, nullptr);
        EXPECT_EQ(vbo.GetChunkRecord(next, false)->vertexBuffer, buffer);
        EXPECT_EQ(vbo.GetChunkRecord(next, false)->vertexByteOffset, 64u * static_cast<uint32_t>(i));
        EXPECT_EQ(buffer->GetGLName(), name) << "append " << i;
    }
    const std::vector<float> back = ReadBackGlesBufferFloats(buffer, 32);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(back[i], 1.0f + 0.5f * static_cast<float>(i)) << i;
    EXPECT_EQ(back[16], 100.0f);
}

// Rows: whether the device's frames end (the pool's frame count moves) as
// well as the dynamic-geometry frames.
TEST_F(GlesDynamicVBO, StreamingFramesReuseAFewGLBuffers)
{
    for (const bool deviceFrames : {true, false})
    {
        SCOPED_TRACE(deviceFrames ? "device frames end" : "only dynamic-geometry frames end");
        auto& vbo = *static_cast<GenericDynamicVBO*>(m_Device->GetDynamicVBO());
        GLESBufferPool& pool = GetBufferPoolGLES();
        std::set<uint32_t> names;
        size_t pendingAfterWarmUp = 0;
        for (int32_t frame = 0; frame < 40; ++frame)
        {
            m_Device->BeginFrame();
            // A frame of more than one vertex buffer's worth, so that the
            // second buffer of the chain streams too.
            // (Chunks of 128 bytes.)
            for (uint32_t chunk = 0; chunk < kDynamicVertexBufferSizeGLES * 3 / 2 / 128; ++chunk)
            {
                const DynamicVBOChunkHandle handle = StreamChunk(*m_Device, vbo, 32, static_cast<float>(chunk));
                ASSERT_NE(handle.vertexPointer, nullptr);
                names.insert(static_cast<DrawBufferGLES*>(vbo.GetChunkRecord(handle, false)->vertexBuffer)->GetGLName());
            }
            glFinish();
            if (deviceFrames)
                m_Device->EndFrame();
            m_Device->DynamicVBOFrameEnd(DynamicVBO::NewFrame());
            if (frame == 4)
                pendingAfterWarmUp = pool.GetPendingCount();
        }
        EXPECT_EQ(vbo.GetVertexBufferCount(), 2u);
        // Each of the two chained buffers streams through at most its
        // retired fenced buffers and the one being written.
        EXPECT_LE(names.size(), 2u * (DrawBufferGLES::kRetiredStreamBuffers + 1));
        EXPECT_LE(pool.GetPendingCount(), pendingAfterWarmUp) << "GL buffers kept piling up";
        m_Device->ReleaseDynamicVBO();
    }
}
} // namespace
