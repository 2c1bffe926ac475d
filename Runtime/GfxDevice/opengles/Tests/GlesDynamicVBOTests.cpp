// The OpenGL ES device's dynamic vertex buffers on Mesa: the mode follows
// buffer mapping, and chunks live for one frame.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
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
    EXPECT_EQ(mapped->GetMinVertexBufferSize(), 1024u * 1024);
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
} // namespace
