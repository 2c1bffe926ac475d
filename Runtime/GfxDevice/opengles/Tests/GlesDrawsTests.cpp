// The draw path of the OpenGL ES device on Mesa: buffer usages, writes,
// attribute binding with its base-vertex fallback, scratch data and limit,
// instancing, the statistics, and immediate and batched vertices through a
// program.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/MeshNodeBatching.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordedDevice.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Three position floats take 12 bytes and two texcoord floats take 8, which makes 20.
constexpr uint32_t kStride = 20;

// Gives each test a fresh ES3 device with a 32 by 32 target, one vertex buffer and one index
// buffer. Tests change the capabilities through Caps() and count GL calls through the record,
// which also holds earlier calls until it is cleared.
class GlesDraws : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, 32, 32));
        m_Vertices = m_Gles.Device().CreateVertexBuffer();
        m_Indices = m_Gles.Device().CreateIndexBuffer();
        // 200 vertices leave room for a base vertex of 100 plus the highest index, 15. The zeros
        // are enough because the tests that check pixels bring their own vertices.
        std::vector<uint8_t> vertices(200 * kStride, 0);
        m_Gles.Device().UpdateBuffer(m_Vertices, 0, 0, vertices.size(), vertices.data(), 0);
        // 16-bit indices 0 to 15 in order; the recorded calls show their type as 5123,
        // GL_UNSIGNED_SHORT.
        std::vector<uint16_t> indices(16);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<uint16_t>(i);
        m_Gles.Device().UpdateBuffer(m_Indices, 0, 0, indices.size() * 2, indices.data(), 0);
    }
    void TearDown() override
    {
        // Runs while m_Gles still holds the device; the fixture's members are destroyed after
        // TearDown.
        m_Gles.Device().DeleteBuffer(m_Vertices);
        m_Gles.Device().DeleteBuffer(m_Indices);
    }

    // Position (3 floats) and texcoord0 (2 floats) in stream 0; the channels
    // of extra are added at offset 0 in the stream given.
    VertexDeclaration* Declaration(uint32_t extraChannels = 0, uint8_t extraStream = 0)
    {
        VertexChannelLayout layout = {};
        // A channel is written as stream, offset, format and dimension, so this is three floats at
        // offset 0 and the next line two floats at offset 12.
        layout.channels[0] = {0, 0, 0, 3};
        layout.channels[3] = {0, 12, 0, 2};
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
        {
            // Bit n of extraChannels stands for channel n, and setting bit 0 or bit 3 replaces the
            // position or texcoord0 set above.
            if ((extraChannels & (1u << channel)) != 0)
                layout.channels[channel] = {extraStream, 0, 0, 2};
        }
        return m_Gles.Device().GetVertexDeclaration(layout);
    }
    void Draw(const std::vector<DrawBuffersRange>& ranges, VertexDeclaration* declaration, uint32_t mask, bool indexed = true)
    {
        // Just stream 0 is supplied. A declaration that places a channel in stream 1 therefore has
        // no buffer for it, which the scratch buffer test uses.
        const VertexStreamSource stream = {m_Vertices, kStride};
        m_Gles.Device().DrawBuffers(indexed ? m_Indices : nullptr, &stream, 1, ranges.data(), static_cast<int32_t>(ranges.size()),
                                    declaration, mask);
    }
    static DrawBuffersRange Range(int32_t topology, uint32_t indexCount, uint32_t baseVertex, uint32_t instances)
    {
        // The count goes in twice, so a range covers as many vertices as indices. An instance
        // count of 0 is allowed and draws like 1.
        return {topology, 0, indexCount, baseVertex, 0, indexCount, instances};
    }

    GlesRecordedDevice m_Gles;
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
};
} // namespace

TEST(GlesDrawBuffer, UsageModesMapToPoolUsages)
{
    struct Case
    {
        int32_t mode;
        int index;
        int vertex;
    };
    // Modes 0 to 2 give usages 0 to 2 for vertices and 4 to 6 for indices. Mode 3 has its own
    // vertex usage but shares 5 with the dynamic mode for indices, and the unknown modes 7 and -1
    // fall back to the results of mode 1.
    const Case cases[] = {{0, 4, 0}, {1, 5, 1}, {2, 6, 2}, {3, 5, 3}, {7, 5, 1}, {-1, 5, 1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(DrawBufferGLES::PoolUsageOf(GfxBuffer::Kind::Index, c.mode), c.index) << c.mode;
        EXPECT_EQ(DrawBufferGLES::PoolUsageOf(GfxBuffer::Kind::Vertex, c.mode), c.vertex) << c.mode;
    }
}

TEST_F(GlesDraws, BufferWritesByMode)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        bool mapping;
        size_t offset;
        size_t size;
        // Whether BeginBufferWrite hands out memory at all; a static buffer on a device with
        // mapping gives null.
        bool pointer;
        // Whether the staging memory is still there after the write has ended.
        bool staged;
    };
    // The contents are 64 bytes; a size of 0 means up to their end.
    const Case cases[] = {
        {"static with mapping", 0, true, 16, 0, false, false}, {"dynamic with mapping", 1, true, 16, 0, true, false},
        {"stream with mapping", 2, true, 16, 0, true, false},  {"stream appending past the end", 2, true, 48, 32, true, false},
        {"static staged", 0, false, 16, 0, true, false},       {"dynamic staged", 1, false, 16, 0, true, true},
        {"staged past the end", 1, false, 48, 32, true, true},
    };
    for (const Case& c : cases)
    {
        // Set anew for each case, since the capability stays changed on the device. It decides
        // whether a write goes through a mapping or through staging memory.
        m_Gles.Caps().gles.hasMapBufferRange = c.mapping;
        GfxBuffer* buffer = m_Gles.Device().CreateVertexBuffer();
        const uint8_t bytes[64] = {};
        m_Gles.Device().UpdateBuffer(buffer, c.mode, 0, sizeof(bytes), bytes, 0);
        void* pointer = m_Gles.Device().BeginBufferWrite(buffer, c.offset, c.size);
        EXPECT_EQ(pointer != nullptr, c.pointer) << c.name;
        if (pointer != nullptr)
        {
            // With a size of 0 the writable part runs from the offset to the end: 64 - 16 = 48
            // bytes. Filling exactly that many keeps the memset inside the memory handed out.
            const size_t written = c.size != 0 ? c.size : sizeof(bytes) - c.offset;
            std::memset(pointer, 7, written);
            // Tells the two ways of writing apart: the pointer comes from a GL mapping when the
            // capability is on and from staging memory when it is off.
            EXPECT_EQ(static_cast<DrawBufferGLES*>(buffer)->IsMapped(), c.mapping) << c.name;
            m_Gles.Device().EndBufferWrite(buffer, written);
            EXPECT_FALSE(static_cast<DrawBufferGLES*>(buffer)->IsMapped()) << c.name;
            EXPECT_EQ(static_cast<DrawBufferGLES*>(buffer)->HasStaging(), c.staged) << "a static buffer frees its staging: " << c.name;
            // The cases past the end write 32 bytes at offset 48, so the storage must have grown
            // from 64 to at least 80 bytes.
            EXPECT_GE(static_cast<DrawBufferGLES*>(buffer)->GetDataBuffer()->GetSize(), c.offset + written) << c.name;
        }
        EXPECT_NE(static_cast<DrawBufferGLES*>(buffer)->GetGLName(), 0u) << c.name;
        m_Gles.Device().DeleteBuffer(buffer);
    }
    // Checked once after the loop, so a GL error left by any of the cases fails the test.
    EXPECT_TRUE(m_Gles.Api().CheckErrors(nullptr, __FILE__, __LINE__));
}

TEST_F(GlesDraws, AQuadRangeNeverReachesGL)
{
#if KORVA_ASSERTS_ENABLED
    // The threadsafe style runs the test binary again for the death check and does not just fork,
    // which matters in a process where a graphics driver may have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Draw({Range(kPrimitiveQuads, 4, 0, 0)}, Declaration(), 1u), "quad range");
#else
    // A release build logs the range and skips it.
    ForgetMessagesLoggedOnce();
    // The capture must exist before the draw. The logged-once memory is cleared first because a
    // message already given in this process would not appear again.
    LogCapture log;
    m_Gles.Record().Clear();
    Draw({Range(kPrimitiveQuads, 4, 0, 0)}, Declaration(), 1u);
    // The short prefix matches glDrawArrays and glDrawElements with all their variants, so no kind
    // of draw can slip through.
    EXPECT_EQ(m_Gles.CountPrefix("glDraw"), 0) << m_Gles.AllCalls();
    EXPECT_NE(LogCapture::AllText().find("A draw range of quads reached the OpenGL ES device and was skipped"), std::string::npos)
        << LogCapture::AllText();
#endif
}

TEST_F(GlesDraws, BaseVerticesWithAndWithoutBaseVertexDraws)
{
    struct Case
    {
        bool baseVertexDraws;
        int64_t binds;
        int plainDraws;
        int baseVertexCalls;
    };
    // Two ranges with base vertices 0 and 100. Without base-vertex draws each range needs its own
    // binding and a plain call; with them one binding serves both, and the range at base 0 still
    // uses the plain call.
    const Case cases[] = {{false, 2, 2, 0}, {true, 1, 1, 1}};
    for (const Case& c : cases)
    {
        m_Gles.Caps().gles.hasDrawBaseVertex = c.baseVertexDraws;
        // Forgets the bindings of the case before; otherwise the first range could reuse them and
        // the number of binds would come out too low.
        m_Gles.Api().ResetState(m_Gles.Device().GetRegistry());
        m_Gles.Record().Clear();
        const int64_t before = m_Gles.Device().GetAttributeBindCount();
        // The mask 1 | 8 asks for channels 0 and 3, the position and texcoord0.
        Draw({Range(kPrimitiveTriangles, 3, 0, 0), Range(kPrimitiveTriangles, 3, 100, 0)}, Declaration(), 1u | 8u);
        EXPECT_EQ(m_Gles.Device().GetAttributeBindCount() - before, c.binds) << c.baseVertexDraws;
        EXPECT_EQ(m_Gles.CountPrefix("glDrawElements("), c.plainDraws) << m_Gles.AllCalls();
        EXPECT_EQ(m_Gles.CountPrefix("glDrawElementsBaseVertex("), c.baseVertexCalls) << m_Gles.AllCalls();
        // The second binding moves the offsets by 100 strides.
        const std::string moved = "glVertexAttribPointer(0, 3, 5126, 0, 20, 0x7d0)";
        // The moved position offset is 100 * 20 = 2000 bytes, or 0x7d0, and 5126 is GL_FLOAT. With
        // base-vertex draws this pointer must not appear, because GL adds the 100 itself.
        EXPECT_EQ(m_Gles.CountPrefix(moved), c.baseVertexDraws ? 0 : 1) << m_Gles.AllCalls();
        if (c.baseVertexDraws)
        {
            // Mode 4 is GL_TRIANGLES, and the null offset means the indices are read from the
            // start of the bound index buffer.
            EXPECT_EQ(m_Gles.CountPrefix("glDrawElementsBaseVertex(4, 3, 5123, (nil), 100)"), 1) << m_Gles.AllCalls();
        }
    }
}

// A draw repeating the last binding may skip it, but never past a change of
// the attribute state, the streams or the limit.
TEST_F(GlesDraws, ARepeatedBindingFollowsEveryChange)
{
    // Each case draws once, makes one change and draws again; pointers and enables are the GL
    // calls the second draw may make.
    struct Case
    {
        const char* name;
        std::function<void()> change;
        uint32_t stride;
        int pointers;
        int enables;
    };
    GLESApi& api = m_Gles.Api();
    // The index buffer serves here as just another live GL buffer, so that attribute 0 can be
    // pointed away from the vertices.
    const uint32_t other = static_cast<DrawBufferGLES*>(m_Indices)->GetGLName();
    std::vector<uint8_t> larger(400 * kStride, 0);
    // The counts show how fine the tracking is. Changing one attribute repairs that one alone, a
    // reset repeats both pointers and both enables, and a new stride or new storage moves both
    // pointers but leaves the arrays enabled.
    const Case cases[] = {
        {"nothing", [] {}, kStride, 0, 0},
        {"attribute pointed elsewhere", [&] { api.SetVertexAttrib(0, other, 0, 3, 0, 20, 0); }, kStride, 1, 0},
        {"attribute disabled", [&] { api.DisableVertexAttrib(1); }, kStride, 0, 1},
        {"state reset", [&] { api.ResetState(m_Gles.Device().GetRegistry()); }, kStride, 2, 2},
        {"other stride", [] {}, 2 * kStride, 2, 0},
        {"buffer storage replaced", [&] { m_Gles.Device().UpdateBuffer(m_Vertices, 0, 0, larger.size(), larger.data(), 0); }, kStride, 2,
         0},
    };
    VertexDeclaration* declaration = Declaration();
    const DrawBuffersRange range = Range(kPrimitiveTriangles, 3, 0, 0);
    for (const Case& c : cases)
    {
        // Brings the binding to a known state with the normal stride, whatever the case before
        // left behind.
        Draw({range}, declaration, 1u | 8u);
        c.change();
        // Cleared after the change, so the GL calls made by the change itself are not counted as
        // work of the second draw.
        m_Gles.Record().Clear();
        const VertexStreamSource stream = {m_Vertices, c.stride};
        m_Gles.Device().DrawBuffers(m_Indices, &stream, 1, &range, 1, declaration, 1u | 8u);
        EXPECT_EQ(m_Gles.CountPrefix("glVertexAttribPointer("), c.pointers) << c.name << m_Gles.AllCalls();
        EXPECT_EQ(m_Gles.CountPrefix("glEnableVertexAttribArray("), c.enables) << c.name << m_Gles.AllCalls();
        // Asks GL itself for the buffer and stride of both attributes. The counts alone would not
        // show that a skipped call had left a wrong binding in place.
        for (GLuint attribute : {0u, 1u})
        {
            GLint binding = 0;
            GLint stride = 0;
            ::glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &binding);
            ::glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
            EXPECT_EQ(static_cast<uint32_t>(binding), static_cast<DrawBufferGLES*>(m_Vertices)->GetGLName()) << c.name << attribute;
            EXPECT_EQ(stride, static_cast<GLint>(c.stride)) << c.name << attribute;
        }
    }
    // A lower limit drops the second attribute with its warning again.
    m_Gles.Caps().gles.maxVertexAttributes = 1;
    LogCapture log;
    // The last case ended with this same binding, so the lowered limit alone must force a new one.
    // Attribute 1 is then the first past the limit, and skipping the binding would lose the
    // warning.
    Draw({range}, declaration, 1u | 8u);
    EXPECT_NE(LogCapture::AllText().find("(got 1 max is 1)"), std::string::npos) << LogCapture::AllText();
}

TEST_F(GlesDraws, AMissingChannelReadsTheScratchBuffer)
{
    // Channel 4 is declared in stream 1, which Draw does not supply. The mask leaves out channel
    // 3, so channel 4 becomes attribute 1: attributes are numbered by the channels in use and not
    // by channel number.
    Draw({Range(kPrimitiveTriangles, 3, 0, 0)}, Declaration(1u << 4, 1), 1u | (1u << 4));
    GfxBuffer* scratch = m_Gles.Device().GetScratchVertexBuffer(0, 3);
    ASSERT_NE(scratch, nullptr);
    GLint binding = 0;
    ::glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &binding);
    EXPECT_EQ(static_cast<uint32_t>(binding), static_cast<DrawBufferGLES*>(scratch)->GetGLName());
    GLint stride = 0;
    ::glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    // The attribute must step by the scratch buffer's stride and not by the 20 bytes of stream 0.
    EXPECT_EQ(stride, static_cast<GLint>(GfxDevice::kScratchVertexStride));
}

TEST_F(GlesDraws, AttributesPastTheMaximumWarnAndTheDrawRuns)
{
    // Lowered below the eight channels asked for, so the limit is reached whatever the driver
    // offers.
    m_Gles.Caps().gles.maxVertexAttributes = 6;
    LogCapture log;
    m_Gles.Record().Clear();
    // 0xF6 adds channels 1, 2, 4, 5, 6 and 7 to the declaration's own 0 and 3, which makes eight
    // attributes. Numbers 0 to 5 fit, while 6 and 7 each give their own warning.
    Draw({Range(kPrimitiveTriangles, 3, 0, 0)}, Declaration(0xF6u), 0xFFu);
    const std::string text = LogCapture::AllText();
    for (const char* warning : {"OpenGL warning: Trying to bind too many vertex attributes (got 6 max is 6).\n",
                                "OpenGL warning: Trying to bind too many vertex attributes (got 7 max is 6).\n"})
        EXPECT_NE(text.find(warning), std::string::npos) << warning << text;
    // The attributes that fit are still bound and the draw is still sent; the warning does not
    // cancel it.
    EXPECT_EQ(m_Gles.CountPrefix("glVertexAttribPointer("), 6);
    EXPECT_EQ(m_Gles.CountPrefix("glDrawElements("), 1);
}

TEST_F(GlesDraws, InstancesCallsAndStatistics)
{
    struct Case
    {
        const char* name;
        int32_t topology;
        uint32_t indices;
        uint32_t instances;
        bool indexed;
        const char* call;
        // Primitives over all instances: a strip of 10 has 10 - 2 = 8 triangles, so 24 with 3
        // instances, and a line strip of 5 has 4 lines, so 8 with 2 instances.
        int32_t primitives;
    };
    const Case cases[] = {
        {"strip of 10 with 3 instances", kPrimitiveTriangleStrip, 10, 3, true, "glDrawElementsInstanced(", 24},
        {"one instance", kPrimitiveTriangleStrip, 10, 1, true, "glDrawElements(", 8},
        {"no instance count", kPrimitiveTriangles, 9, 0, true, "glDrawElements(", 3},
        {"lines", kPrimitiveLines, 8, 1, false, "glDrawArrays(", 4},
        {"line strip of 2 instances", kPrimitiveLineStrip, 5, 2, false, "glDrawArraysInstanced(", 8},
        {"points", kPrimitivePoints, 7, 1, false, "glDrawArrays(", 7},
    };
    for (const Case& c : cases)
    {
        m_Gles.Record().Clear();
        // Must be a copy: GetFrameStats gives access to the running counters, so a reference would
        // change with the draw and every difference would be 0.
        const GfxDeviceStats before = m_Gles.Device().GetFrameStats();
        Draw({Range(c.topology, c.indices, 0, c.instances)}, Declaration(), 1u, c.indexed);
        const GfxDeviceStats& after = m_Gles.Device().GetFrameStats();
        // The prefixes end in the opening bracket, so glDrawElements( does not also match
        // glDrawElementsInstanced(.
        EXPECT_EQ(m_Gles.CountPrefix(c.call), 1) << c.name << "\n" << m_Gles.AllCalls();
        EXPECT_EQ(after.primitives - before.primitives, c.primitives) << c.name;
        // An instanced draw counts as one draw call and one batch, however many instances it has.
        EXPECT_EQ(after.drawCalls - before.drawCalls, 1) << c.name;
        EXPECT_EQ(after.batches - before.batches, 1) << c.name;
        // Vertices are counted for each instance, with 0 instances taken as 1: the strip gives 10
        // * 3 = 30 and the 9 indices without an instance count give 9.
        EXPECT_EQ(after.vertices - before.vertices, static_cast<int32_t>(c.indices * std::max(c.instances, 1u))) << c.name;
    }
}

TEST_F(GlesDraws, ProceduralDrawsAndANullDeclaration)
{
    m_Gles.Record().Clear();
    // Without a declaration the device cannot tell where the attributes lie, so the draw is
    // dropped before it reaches GL.
    Draw({Range(kPrimitiveTriangles, 3, 0, 0)}, nullptr, 1u);
    EXPECT_EQ(m_Gles.CountPrefix("glDraw"), 0) << "nothing without a declaration";
    m_Gles.Device().DrawProcedural(kPrimitiveTriangles, 6, 2);
    // The arguments are mode 4 (GL_TRIANGLES), first vertex 0, 6 vertices and 2 instances.
    EXPECT_EQ(m_Gles.CountPrefix("glDrawArraysInstanced(4, 0, 6, 2)"), 1) << m_Gles.AllCalls();
    m_Gles.Device().DrawProceduralIndexed(kPrimitiveTriangleStrip, m_Indices, 4, 1, 0);
    // Mode 5 is GL_TRIANGLE_STRIP. A single instance takes the plain call here as well, with
    // 16-bit indices.
    EXPECT_EQ(m_Gles.CountPrefix("glDrawElements(5, 4, 5123, (nil))"), 1) << m_Gles.AllCalls();
}

TEST_F(GlesDraws, BuffersAndProgramsCarryTheirLabels)
{
    // An assertion that ends the test, since without the extension no label could be read back
    // below.
    ASSERT_TRUE(m_Gles.Caps().gles.hasDebugLabels) << "Mesa names GL_EXT_debug_label";
    GpuProgramCreationOutput output;
    GlslGpuProgramGLES* program = m_Gles.MakeProgram("#version 300 es\n#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
                                                     "#ifdef FRAGMENT\nout highp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n",
                                                     output);
    ASSERT_TRUE(program->IsSupported());
    m_Gles.Device().SetBufferName(m_Vertices, "scene vertices");
    m_Gles.Device().SetGpuProgramName(program, "scene program");
    struct Case
    {
        // The kind of object the name belongs to, needed because buffers and programs can have the
        // same GL name: 0 asks for a buffer and 2 for a program.
        int labelNamespace;
        uint32_t name;
        const char* label;
    };
    const Case cases[] = {{0, static_cast<DrawBufferGLES*>(m_Vertices)->GetGLName(), "scene vertices"},
                          {2, program->GetProgramName(), "scene program"}};
    for (const Case& c : cases)
    {
        char text[64] = {};
        int length = 0;
        // Read back from GL through the device's function table, so the check covers what the
        // driver holds and not a copy kept by the device.
        m_Gles.Api().GetObjectLabel(c.labelNamespace, c.name, sizeof(text), &length, text);
        EXPECT_STREQ(text, c.label);
    }
    for (GfxBuffer* buffer : {m_Vertices, m_Indices})
    {
        // The native pointer is the GL name cast to a pointer and not an address, so it is turned
        // back into an integer and must never be dereferenced.
        const auto name = reinterpret_cast<uintptr_t>(buffer == m_Vertices ? m_Gles.Device().GetNativeVertexBufferPointer(buffer)
                                                                           : m_Gles.Device().GetNativeIndexBufferPointer(buffer));
        EXPECT_EQ(name, static_cast<DrawBufferGLES*>(buffer)->GetGLName()) << "the native object is the GL name";
    }
    // The fixture deletes its two buffers but not programs, so a test destroys those it makes.
    m_Gles.Device().DestroyGpuProgram(program);
}

TEST_F(GlesDraws, VertexFormatsPickTheAttributeKind)
{
    struct Case
    {
        const char* name;
        uint8_t format;
        uint8_t dimension;
        const char* call;
    };
    // Texcoord0 at location 1 in each format.
    const Case cases[] = {
        {"float", 0, 2, "glVertexAttribPointer(1, 2, 5126, 0, 20, 0xc)"},
        {"half", 1, 2, "glVertexAttribPointer(1, 2, 5131, 0, 20, 0xc)"},
        {"colour bytes always 4 and normalised", 2, 3, "glVertexAttribPointer(1, 4, 5121, 1, 20, 0xc)"},
        {"signed bytes", 3, 4, "glVertexAttribPointer(1, 4, 5120, 0, 20, 0xc)"},
        {"integers", 4, 1, "glVertexAttribIPointer(1, 1, 5125, 20, 0xc)"},
    };
    for (const Case& c : cases)
    {
        VertexChannelLayout layout = {};
        layout.channels[0] = {0, 0, 0, 3};
        // Just the format and dimension of texcoord0 vary; its offset stays 12, shown as 0xc in
        // the expected calls.
        layout.channels[3] = {0, 12, c.format, c.dimension};
        m_Gles.Record().Clear();
        Draw({Range(kPrimitiveTriangles, 3, 0, 0)}, m_Gles.Device().GetVertexDeclaration(layout), 1u | 8u);
        // The whole call is compared, arguments included. Colour bytes are bound with 4 components
        // although 3 were declared and are normalised, so 255 reads as 1.0. Integers go through
        // glVertexAttribIPointer, which hands them to the shader without conversion to float.
        EXPECT_EQ(m_Gles.CountPrefix(c.call), 1) << c.name << "\n" << m_Gles.AllCalls();
    }
}

TEST_F(GlesDraws, DestroyingTheCurrentProgramLeavesNoStageActive)
{
    GpuProgramCreationOutput output;
    GlslGpuProgramGLES* program = m_Gles.MakeProgram("#version 300 es\n#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
                                                     "#ifdef FRAGMENT\nout highp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n",
                                                     output);
    // Applying the program makes it current, which is what turns its stages active; creating it is
    // not enough.
    m_Gles.Apply(program, output.GetParameters(), nullptr);
    EXPECT_TRUE(m_Gles.Device().IsShaderActive(ShaderStage::Vertex));
    EXPECT_FALSE(m_Gles.Device().IsShaderActive(ShaderStage::Geometry));
    m_Gles.Device().DestroyGpuProgram(program);
    // The device must drop its pointer along with the program, or the next draw would use a
    // destroyed object.
    EXPECT_EQ(m_Gles.Device().GetCurrentProgram(), nullptr);
    EXPECT_FALSE(m_Gles.Device().IsShaderActive(ShaderStage::Vertex));
    // A draw without a program still runs and sends no matrices.
    m_Gles.Record().Clear();
    Draw({Range(kPrimitiveTriangles, 3, 0, 0)}, Declaration(), 1u);
    // The prefix covers every glUniform variant, matrices included. No program is current, so
    // there is no uniform location to send them to.
    EXPECT_EQ(m_Gles.CountPrefix("glUniform"), 0);
    EXPECT_EQ(m_Gles.CountPrefix("glDrawElements("), 1);
}

TEST_F(GlesDraws, ImmediateVerticesFeedTheAttributesTheProgramReads)
{
    struct Case
    {
        const char* name;
        // The attribute the program reads and the colour it makes of it.
        const char* attribute;
        const char* color;
        // Sets the immediate-mode value of the channel under test, with the device passed in so
        // that the table needs no captures.
        std::function<void(GfxDevice&)> set;
        // Red, green and blue of the middle pixel. The four cases expect four different colours,
        // so a value landing in the wrong attribute shows.
        uint8_t expected[3];
    };
    // Immediate mode draws with all its channels by default; each program
    // reads only one of them besides the position.
    const Case cases[] = {
        {"colour", "_glesColor", "a", [](GfxDevice& d) { d.ImmediateColor(1, 0, 0, 1); }, {255, 0, 0}},
        {"normal", "_glesNormal", "vec4(a.xyz, 1.0)", [](GfxDevice& d) { d.ImmediateNormal(0, 1, 0); }, {0, 255, 0}},
        {"texcoord0", "_glesMultiTexCoord0", "vec4(a.xyz, 1.0)", [](GfxDevice& d) { d.ImmediateTexCoord(0, 0, 0, 1); }, {0, 0, 255}},
        {"texcoord2", "_glesMultiTexCoord2", "vec4(a.xyz, 1.0)", [](GfxDevice& d) { d.ImmediateTexCoord(2, 1, 1, 0); }, {255, 255, 0}},
    };
    GfxDeviceGLES& device = m_Gles.Device();
    device.SetRasterState(device.CreateRasterState({0, 0, 0.0f}));
    for (const Case& c : cases)
    {
        // The shader takes the position as it comes, without a matrix, so the result depends on
        // the vertex attributes alone.
        const std::string source =
            std::string("#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 ") + c.attribute +
            ";\nout highp vec4 v;\nvoid main() { gl_Position = vec4(_glesVertex.xy, 0.0, 1.0); highp vec4 a = " + c.attribute +
            "; v = " + c.color + "; }\n#endif\n#ifdef FRAGMENT\nin highp vec4 v;\nout highp vec4 c;\nvoid main() { c = v; }\n#endif\n";
        GpuProgramCreationOutput output;
        GlslGpuProgramGLES* program = m_Gles.MakeProgram(source, output);
        ASSERT_TRUE(program->IsSupported()) << c.name;
        device.BeginFrame();
        device.SetViewport({0, 0, 32, 32});
        device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        m_Gles.Apply(program, output.GetParameters(), nullptr);
        device.ImmediateBegin(kPrimitiveTriangles, nullptr);
        // Comes before the vertices because immediate mode gives each vertex the values current at
        // the time it is sent.
        c.set(device);
        // One triangle from (-1, -1) to (3, -1) and (-1, 3) covers the whole viewport, so the
        // pixel checked lies well away from any edge.
        device.ImmediateVertex(-1, -1, 0);
        device.ImmediateVertex(3, -1, 0);
        device.ImmediateVertex(-1, 3, 0);
        device.ImmediateEnd();
        std::vector<uint8_t> pixels(32 * 32 * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, 32, 32, pixels.data()));
        // Pixel (16, 16) of the 32 by 32 target starts at byte (16 * 32 + 16) * 4 = 2112.
        const size_t middle = (16 * 32 + 16) * 4;
        EXPECT_EQ((std::vector<uint8_t>(pixels.begin() + middle, pixels.begin() + middle + 3)),
                  (std::vector<uint8_t>(c.expected, c.expected + 3)))
            << c.name;
        device.EndFrame();
        // Each case is a complete frame, so the dynamic vertex buffer must be told that the frame
        // has ended before the next case fills it again.
        device.DynamicVBOFrameEnd(DynamicVBO::NewFrame());
        device.DestroyGpuProgram(program);
    }
}

namespace
{
// Two quads of position, colour, texcoord0 and texcoord1, each its own mesh node.
class TwoQuadNodes : public MeshNodeBatchSource
{
public:
    // Tightly packed floats of 12, 16, 8 and 8 bytes, 44 in all. The channel offsets 0, 12, 28 and
    // 36 in the constructor are written by hand and must follow any change here.
    struct Vertex
    {
        float position[3];
        float color[4];
        float texCoord0[2];
        float texCoord1[2];
    };

    // The buffers are borrowed and must outlive this object. Both nodes share one quad and differ
    // in their matrices alone.
    TwoQuadNodes(GfxBuffer* vertices, GfxBuffer* indices) : m_VertexBuffer(vertices), m_IndexBuffer(indices)
    {
        const float corners[4][2] = {{-0.4f, -0.4f}, {0.4f, -0.4f}, {0.4f, 0.4f}, {-0.4f, 0.4f}};
        // Blue, texcoord0 of 0 and texcoord1 of 1 are chosen so that mixed-up channels show: the
        // shader makes white from texcoord1 and blue, but reading texcoord0 by mistake would leave
        // plain blue.
        for (int i = 0; i < 4; ++i)
            m_Quad[i] = {{corners[i][0], corners[i][1], 0}, {0, 0, 1, 1}, {0, 0}, {1, 1}};
        // Points into this very object, so a copy of it would still refer to the vertices of the
        // first one.
        m_Vertices.data = reinterpret_cast<const uint8_t*>(m_Quad);
        m_Vertices.stride = sizeof(Vertex);
        m_Vertices.vertexCount = 4;
        m_Vertices.channels.channels[0] = {0, 0, 0, 3};
        m_Vertices.channels.channels[2] = {0, 12, 0, 4};
        m_Vertices.channels.channels[3] = {0, 28, 0, 2};
        m_Vertices.channels.channels[4] = {0, 36, 0, 2};
        m_Vertices.batchable = true;
        // Moves the quads to x -0.9 to -0.1 and 0.1 to 0.9, leaving a gap around the centre that
        // must stay black.
        for (int node = 0; node < 2; ++node)
            m_Nodes[node].worldMatrix.SetTranslate(Vector3f(node == 0 ? -0.5f : 0.5f, 0, 0));
        m_Sub.indexCount = 6;
        m_Sub.vertexCount = 4;
    }

    const MeshBatchNode& GetNode(int32_t node) override { return m_Nodes[node]; }
    bool SetupMeshBuffers(int32_t, uint32_t, MeshBuffers& out, uint32_t& available) override
    {
        out = MeshBuffers();
        out.indexBuffer = m_IndexBuffer;
        out.vertexStreams[0] = {m_VertexBuffer, sizeof(Vertex)};
        out.vertexStreamCount = 1;
        // Reports all four channels of the layout, texcoord0 included, although the test asks for
        // three of them.
        available = GetAvailableChannels(m_Vertices.channels);
        return true;
    }
    MeshBatchSubMesh GetSubMesh(int32_t) override { return m_Sub; }
    const BatchVertexSource* GetVertices(int32_t) override { return &m_Vertices; }
    const uint16_t* GetIndices(int32_t) override { return m_Indices; }
    ThreadSharedObject* GetSharedMeshData(int32_t) override { return nullptr; }
    // Counts the nodes the batcher hands back to be drawn one by one; the test expects none.
    void DrawNode(int32_t) override { ++drawnAlone; }

    int drawnAlone = 0;

private:
    GfxBuffer* m_VertexBuffer;
    GfxBuffer* m_IndexBuffer;
    Vertex m_Quad[4] = {};
    uint16_t m_Indices[6] = {0, 1, 2, 0, 2, 3};
    BatchVertexSource m_Vertices;
    MeshBatchNode m_Nodes[2];
    MeshBatchSubMesh m_Sub;
};
} // namespace

TEST_F(GlesDraws, MeshNodesBatchedWithWiderChannelsFeedTheProgramsAttributes)
{
    // Batching widens colour and texcoord1 to the channels between them, so
    // the batch carries texcoord0, which the program does not read.
    const char* source =
        "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesColor;\nin vec4 _glesMultiTexCoord1;\n"
        "uniform highp mat4 glstate_matrix_mvp;\nout highp vec4 v;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; v = vec4(_glesMultiTexCoord1.xy, _glesColor.b, 1.0); }\n"
        "#endif\n#ifdef FRAGMENT\nin highp vec4 v;\nout highp vec4 c;\nvoid main() { c = v; }\n#endif\n";
    GpuProgramCreationOutput output;
    GlslGpuProgramGLES* program = m_Gles.MakeProgram(source, output);
    ASSERT_TRUE(program->IsSupported());
    GfxDeviceGLES& device = m_Gles.Device();
    device.SetRasterState(device.CreateRasterState({0, 0, 0.0f}));
    device.BeginFrame();
    // Starts the counters at zero, so the batch numbers below can be compared directly and not as
    // differences.
    device.GetFrameStats().ResetFrame();
    Matrix4x4f identity;
    identity.SetIdentity();
    // With identity view and projection, the quads' clip positions come from the node matrices
    // alone.
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetViewport({0, 0, 32, 32});
    device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    m_Gles.Apply(program, output.GetParameters(), nullptr);
    // The fixture's buffers hold zeros, so visible quads can come just from the vertices in memory
    // that the batcher reads through GetVertices.
    TwoQuadNodes nodes(m_Vertices, m_Indices);
    // The mask 1 | 4 | 16 asks for channels 0, 2 and 4: position, colour and texcoord1.
    RenderMeshNodes(device, nodes, 2, 1u | 4u | 16u, true);
    EXPECT_EQ(nodes.drawnAlone, 0);
    // Both nodes must end up in a single batch; the pixels alone would look the same with two
    // draws.
    EXPECT_EQ(device.GetFrameStats().dynamicBatches, 1);
    EXPECT_EQ(device.GetFrameStats().dynamicBatchedMeshes, 2);
    std::vector<uint8_t> pixels(32 * 32 * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, 32, 32, pixels.data()));
    // The middles of the two quads, and the gap between them.
    const std::vector<uint8_t> white = {255, 255, 255}, black = {0, 0, 0};
    // An x in clip space maps to (x + 1) * 16 pixels, so the quads cover about 1.6 to 14.4 and
    // 17.6 to 30.4. Columns 8 and 24 lie inside them and column 16 in the gap.
    for (const auto& [x, expected] : {std::pair{8, white}, std::pair{24, white}, std::pair{16, black}})
    {
        const size_t at = static_cast<size_t>(16 * 32 + x) * 4;
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + at, pixels.begin() + at + 3), expected) << "x " << x;
    }
    device.EndFrame();
    device.DynamicVBOFrameEnd(DynamicVBO::NewFrame());
    device.DestroyGpuProgram(program);
}
