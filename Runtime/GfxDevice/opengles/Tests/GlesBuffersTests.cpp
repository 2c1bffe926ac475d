/*
 * Checks how released GLES buffers are reused, held back and trimmed, and when a constant buffer
 * uploads, on a real context whose GL calls pass through the recording table. The fixture starts
 * that context anew for each test. The pool cases drive a local pool by hand: acquire, release,
 * and where timing matters mark as drawn and advance frames.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
class GlesBuffersTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_Context.Start(2, true, error)) << error;
        m_Record = m_Context.Recorder();
    }
    // Runs before m_Context is destroyed, so the shared pool is dropped while the GL context is
    // still there.
    void TearDown() override { DestroyBufferPoolGLES(); }
    GLESTestContext m_Context;
    GLESRecordingTable* m_Record = nullptr;
};

TEST_F(GlesBuffersTests, ReuseOnlyWithinOneAndAHalfTimes)
{
    struct Case
    {
        uint32_t freeSize;
        bool reused;
    };
    // For a request of 1000 bytes the limit in the title is 1500: 1400 and an exact 1000 are
    // reused, 1600 is too large and 999 is too small.
    for (const Case& c : {Case{1600, false}, Case{1400, true}, Case{1000, true}, Case{999, false}})
    {
        SCOPED_TRACE(c.freeSize);
        GLESBufferPool pool;
        DataBufferGLES* free = pool.AcquireBuffer(c.freeSize, 1, false);
        pool.ReleaseBuffer(free);
        ASSERT_EQ(pool.GetFreeCount(1), 1u);
        DataBufferGLES* asked = pool.AcquireBuffer(1000, 1, false);
        EXPECT_EQ(asked == free, c.reused);
        pool.ReleaseBuffer(asked);
    }
}

TEST_F(GlesBuffersTests, IdleBuffersAreTrimmedBySize)
{
    // Without fences the completed frame trails by four.
    m_Context.Caps().gles.hasFenceSync = false;
    struct Case
    {
        uint32_t size;
        uint32_t useFrame;
        uint32_t keptAt;
        uint32_t goneAt;
    };
    // At frame 20 the completed frame is 16, five past a use at 11 but four past one at 12, so the
    // second large buffer outlives frame 20 and is gone by 30. The 600-byte buffers last far
    // longer: used at 11, the buffer is still there at frame 60 and gone at 70; used at 12, it
    // lasts past 70.
    for (const Case& c : {Case{600000, 11, 19, 20}, Case{600000, 12, 20, 30}, Case{600, 11, 60, 70}, Case{600, 12, 70, 80}})
    {
        SCOPED_TRACE(std::to_string(c.size) + " used at " + std::to_string(c.useFrame));
        GLESBufferPool pool;
        DataBufferGLES* buffer = pool.AcquireBuffer(c.size, 0, false);
        while (pool.GetCurrentFrame() < c.useFrame)
            pool.AdvanceFrame();
        buffer->MarkUsedByDraw();
        pool.ReleaseBuffer(buffer);
        EXPECT_EQ(pool.GetPendingCount(), 1u);
        while (pool.GetCurrentFrame() < c.keptAt)
            pool.AdvanceFrame();
        EXPECT_EQ(pool.GetFreeCount(0), 1u) << "kept at frame " << c.keptAt;
        while (pool.GetCurrentFrame() < c.goneAt)
            pool.AdvanceFrame();
        EXPECT_EQ(pool.GetFreeCount(0), 0u) << "gone at frame " << c.goneAt;
    }
}

TEST_F(GlesBuffersTests, NoReuseBeforeTheFenceSignals)
{
    ASSERT_TRUE(m_Context.Caps().gles.hasFenceSync);
    GLenum answer = GL_TIMEOUT_EXPIRED;
    // The script reads answer by reference, so assigning it later changes what the next wait
    // reports.
    m_Record->Script<kGLES_glClientWaitSync>([&answer](GLsync, GLbitfield, GLuint64) { return answer; });
    GLESBufferPool pool;
    DataBufferGLES* used = pool.AcquireBuffer(256, 1, false);
    used->Upload(0, 256, nullptr);
    used->MarkUsedByDraw();
    pool.ReleaseBuffer(used);
    DataBufferGLES* other = pool.AcquireBuffer(256, 1, false);
    EXPECT_NE(other, used);
    pool.AdvanceFrame();
    pool.AdvanceFrame();
    EXPECT_EQ(pool.GetPendingCount(), 1u) << "the fence has not signalled";
    answer = GL_ALREADY_SIGNALED;
    pool.AdvanceFrame();
    EXPECT_EQ(pool.GetPendingCount(), 0u);
    EXPECT_EQ(pool.GetCompletedFrame(), 5u) << "both fences signalled";
    EXPECT_EQ(pool.AcquireBuffer(256, 1, false), used);
    pool.ReleaseBuffer(used);
    pool.ReleaseBuffer(other);
    pool.ReleaseAll(true);
    // The record outlives this function while answer does not, so the script is taken off here.
    m_Record->Unscript(kGLES_glClientWaitSync);
}

TEST_F(GlesBuffersTests, AnUnchangedConstantBufferStaysClean)
{
    ConstantBuffersGLES buffers;
    const float values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    buffers.SetBuffer(7, sizeof(values), values);
    // The returned index 0, not the id 7, is what SetValue and IsDirty take below.
    EXPECT_EQ(buffers.SetBinding(7, sizeof(values), 2), 0);
    buffers.Commit(m_Context.Api());
    EXPECT_FALSE(buffers.IsDirty(0));
    m_Record->Clear();
    // Both writes repeat bytes already stored, so neither marks the buffer dirty and the commit
    // uploads nothing.
    buffers.SetValue(0, 4, &values[1], 4);
    buffers.SetValue(0, 0, values, 8);
    EXPECT_FALSE(buffers.IsDirty(0));
    buffers.Commit(m_Context.Api());
    EXPECT_EQ(m_Record->Count("glBufferSubData") + m_Record->Count("glBufferData"), 0);
    const float changed = 5.0f;
    buffers.SetValue(0, 12, &changed, 4);
    EXPECT_TRUE(buffers.IsDirty(0));
    // Bytes 14 to 17 reach past the 16-byte buffer; the commit must still make exactly one upload.
    buffers.SetValue(0, 14, &changed, 4);
    buffers.Commit(m_Context.Api());
    EXPECT_EQ(m_Record->Count("glBufferSubData") + m_Record->Count("glBufferData"), 1);
    buffers.Clear();
}

TEST_F(GlesBuffersTests, AnInvalidUsageStillMakesADynamicBuffer)
{
    LogCapture capture;
    GLESBufferPool pool;
    DataBufferGLES* buffer = pool.AcquireBuffer(64, 11, false);
    EXPECT_EQ(LogCapture::AllText(), "ERROR: Invalid DataBufferGLES usage: 11");
    EXPECT_EQ(buffer->GetGLUsage(), static_cast<uint32_t>(GL_DYNAMIC_DRAW));
    const uint8_t bytes[64] = {1, 2, 3};
    buffer->Upload(0, 64, bytes);
    EXPECT_NE(buffer->GetName(), 0u);
    EXPECT_TRUE(m_Context.Api().CheckErrors(nullptr, __FILE__, __LINE__));
    pool.ReleaseBuffer(buffer);
}
} // namespace
