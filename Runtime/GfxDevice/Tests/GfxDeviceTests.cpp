/*
 * Exercises the shared device layer through NullGfxDevice, whose call counts and command log show
 * which calls got through to the platform side. Most tests use a fixture that gives them a new
 * device and a new graphics caps record; several then edit that global record to choose
 * conventions or limits. Matrices are compared bit for bit, and counts are cumulative over a
 * device's life, so the order of steps inside a test matters. Callbacks handed to the device are
 * lambdas without captures, which reach the test through static variables.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDeviceCalls.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
// A projection with distinct elements, so a flip of any element shows.
Matrix4x4f TestProjection()
{
    // The values run from 0.25 to 4.0 in quarters, all exact in a float and none zero, so a
    // changed sign cannot hide.
    float data[16];
    for (int i = 0; i < 16; ++i)
        data[i] = static_cast<float>(i + 1) * 0.25f;
    return Matrix4x4f(data);
}

bool SameBits(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // Comparing bytes is stricter than comparing floats: 0.0f and -0.0f count as different here.
    return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0;
}

// Owns the device under test and the lifetime of the global caps record. A test may change the
// caps freely, because TearDown destroys the record and the next SetUp makes another.
class GfxDeviceTest : public testing::Test
{
protected:
    // Each test gets a fresh record, as the init/clean-up registry makes it.
    void SetUp() override { GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder()); }
    void TearDown() override { GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder()); }

    // As a member it is constructed before SetUp and destroyed after TearDown, so neither its
    // constructor nor its destructor runs while the record made by SetUp exists.
    NullGfxDevice m_Device;
};

// Copies the word out because a byte offset into the arguments need not be aligned for uint32_t.
// There is no bounds check: offset + 4 must not exceed the size of the vector.
uint32_t ReadWord(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + offset, sizeof(word));
    return word;
}
} // namespace

TEST_F(GfxDeviceTest, InvertingTheProjectionFlipsOnceAndRestoresBitForBit)
{
    m_Device.SetProjectionMatrix(TestProjection());
    // Taken by value on purpose: the reference used further down follows the device's matrix and
    // would change together with it.
    const Matrix4x4f before = m_Device.GetDeviceProjectionMatrix();

    m_Device.SetInvertProjectionMatrix(true);
    // The repeated call must do nothing. If each call negated the elements, the second would undo
    // the first.
    m_Device.SetInvertProjectionMatrix(true);
    const Matrix4x4f& inverted = m_Device.GetDeviceProjectionMatrix();
    for (int i = 0; i < 16; ++i)
    {
        // Elements 5 and 13 are the y row of columns 1 and 3. The y entries of columns 0 and 2,
        // elements 1 and 9, keep their sign on this path.
        const bool flipped = i == 5 || i == 13;
        EXPECT_EQ(inverted[i], flipped ? -before[i] : before[i]) << i;
    }
    EXPECT_EQ(m_Device.GetBuiltinVector(kBuiltinVectorProjectionParams).x, -1.0f);

    m_Device.SetInvertProjectionMatrix(false);
    EXPECT_TRUE(SameBits(m_Device.GetDeviceProjectionMatrix(), before));
    EXPECT_EQ(m_Device.GetBuiltinVector(kBuiltinVectorProjectionParams).x, 1.0f);
}

// Runs the conversion on a matrix whose column 0 is all ones. Mapping depth to 0..1 gives (z + w)
// / 2 = 1, and reversing it gives (w - z) / 2 = 0. The y flip applies only outside OpenGL
// conventions.
TEST_F(GfxDeviceTest, DeviceProjectionFollowsTheCapsConventions)
{
    struct Case
    {
        const char* label;
        bool openGL;
        bool reversed;
        bool invert;
        // Column 0's (z, w) = (1, 1) after conversion, and element 1.
        float z;
        float y;
    };
    const Case cases[] = {
        {"OpenGL clip space untouched, even inverted", true, false, true, 1.0f, 1.0f},
        {"depth to 0..1", false, false, false, 1.0f, 1.0f},
        {"reversed depth", false, true, false, 0.0f, 1.0f},
        {"inverted y", false, false, true, 1.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps()->usesOpenGLConventions = c.openGL;
        GetGraphicsCaps()->usesReversedZBuffer = c.reversed;
        Matrix4x4f m = Matrix4x4f::identity;
        m[1] = 1.0f;
        m[2] = 1.0f;
        m[3] = 1.0f;
        // The matrix is converted in place. The OpenGL choice is passed as an argument, while the
        // reversed depth setting has no argument and comes from the caps set above.
        m_Device.CalculateDeviceProjectionMatrix(m, c.openGL, c.invert);
        EXPECT_EQ(m[2], c.z) << c.label;
        EXPECT_EQ(m[3], 1.0f) << c.label;
        EXPECT_EQ(m[1], c.y) << c.label;
    }

    GetGraphicsCaps()->usesOpenGLConventions = true;
    NullGfxDevice inverted;
    // Inversion is switched on before the projection is set, so the conversion inside
    // SetProjectionMatrix has to respect it. Under OpenGL conventions the result still equals the
    // input.
    inverted.SetInvertProjectionMatrix(true);
    inverted.SetProjectionMatrix(TestProjection());
    EXPECT_TRUE(SameBits(inverted.GetDeviceProjectionMatrix(), TestProjection()));
    EXPECT_TRUE(SameBits(inverted.GetProjectionMatrix(), TestProjection()));
}

TEST_F(GfxDeviceTest, ViewMatrixFeedsTheBuiltinsAndTheWorldViewCache)
{
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    m_Device.SetViewMatrix(view);
    // The world matrix has not been set, so it is still identity and the product must equal the
    // view itself.
    EXPECT_TRUE(SameBits(m_Device.GetWorldViewMatrix(), view)) << "view x identity";
    EXPECT_TRUE(SameBits(m_Device.GetWorldMatrix(), Matrix4x4f::identity));
    // The inverse of a translation by (1, 2, 3) moves by (-1, -2, -3), hence x = -1.
    EXPECT_EQ(m_Device.GetBuiltinMatrix(kBuiltinMatrixInverseView).GetPosition().x, -1.0f);

    // An all-zero matrix has no inverse. The builtin must then hold zeros, not the inverse left by
    // the previous view.
    float singular[16] = {};
    m_Device.SetViewMatrix(Matrix4x4f(singular));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m_Device.GetBuiltinMatrix(kBuiltinMatrixInverseView)[i], 0.0f) << "a singular view inverts to zero";
}

TEST_F(GfxDeviceTest, ConstructionSetsTheBaseState)
{
    EXPECT_EQ(m_Device.GetRenderer(), kGfxRendererNull);
    EXPECT_EQ(m_Device.GetActiveCubeFace(), -1);
    EXPECT_EQ(m_Device.GetActiveMipLevel(), 0);
    EXPECT_EQ(m_Device.GetForceCullMode(), -1);
    // Vectors 8 to 15 start with x at 1, all the others with x at 0.
    for (int i = 0; i < kBuiltinVectorCount; ++i)
        EXPECT_EQ(m_Device.GetBuiltinVector(i).x, i >= 8 && i < 16 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(m_Device.GetBuiltinTexture(21).defaultTextureID, -1);
    EXPECT_EQ(m_Device.GetBuiltinTexture(0).declaredDimension, 1);
    EXPECT_EQ(m_Device.GetDefaultPerDrawMatrixParams()[5].location, -1);

    m_Device.SetUserBackfaceMode(true);
    m_Device.SetForceCullMode(2);
    // InvalidateState drops both overrides set just above, so a caller that still needs them has
    // to set them again.
    m_Device.InvalidateState();
    EXPECT_FALSE(m_Device.GetUserBackfaceMode());
    EXPECT_EQ(m_Device.GetForceCullMode(), -1);
}

TEST(GfxDeviceIDs, CountersStartAtTenAndZero)
{
    // The counters are shared by all devices in the process, so IDs handed out by earlier tests
    // would shift these numbers. A counter is raised before it is returned: from 10 the first
    // texture ID is 11, from 0 the first compute buffer ID is 1.
    ResetGfxDeviceIDCountersForTests();
    NullGfxDevice device;
    EXPECT_EQ(device.CreateTextureID(), 11u);
    EXPECT_EQ(device.CreateTextureID(), 12u);
    EXPECT_EQ(device.CreateComputeBufferID(), 1u);
}

TEST_F(GfxDeviceTest, ScratchVertexBufferGrowsToPowersOfTwo)
{
    struct Case
    {
        int32_t minimum;
        size_t bytes;
        int64_t updates;
    };
    // Elements take 8 bytes and the count is rounded up to a power of two: 5 becomes 8 elements or
    // 64 bytes, and 9 becomes 16 or 128. Requests that fit, including 0, cause no new upload. The
    // updates column is a running total, so the order of the cases matters.
    const Case cases[] = {{5, 64, 1}, {3, 64, 1}, {8, 64, 1}, {9, 128, 2}, {0, 128, 2}};
    GfxBuffer* first = nullptr;
    for (const Case& c : cases)
    {
        GfxBuffer* buffer = m_Device.GetScratchVertexBuffer(0, c.minimum);
        ASSERT_NE(buffer, nullptr);
        if (first == nullptr)
            first = buffer;
        // Growing keeps the same GfxBuffer object and refills it, which is why only one vertex
        // buffer creation is counted after the loop.
        EXPECT_EQ(buffer, first) << c.minimum;
        EXPECT_EQ(buffer->GetBufferSize(), c.bytes) << c.minimum;
        EXPECT_EQ(m_Device.GetCallCount(GfxDeviceCall::UpdateBuffer), c.updates) << c.minimum;
    }
    EXPECT_EQ(m_Device.GetCallCount(GfxDeviceCall::CreateVertexBuffer), 1);

    // Kind 0 is opaque white, kind 1 its own pattern; element 3 of each.
    const uint8_t white[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    const uint8_t other[8] = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
    m_Device.SetCommandLogEnabled(true);
    GfxBuffer* kind1 = m_Device.GetScratchVertexBuffer(1, 1);
    EXPECT_EQ(kind1->GetBufferSize(), 8u);
    // Offset 24 is element 3 at 8 bytes an element.
    auto* bytes = static_cast<uint8_t*>(m_Device.BeginBufferWrite(first, 24, 8));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, white, 8), 0);
    bytes = static_cast<uint8_t*>(m_Device.BeginBufferWrite(kind1, 0, 8));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, other, 8), 0);
    // Just kinds 0 and 1 exist here; kind 2 yields null, so callers have to check the result.
    EXPECT_EQ(m_Device.GetScratchVertexBuffer(2, 1), nullptr);
}

TEST_F(GfxDeviceTest, RenderSurfacesKeepTheCommonRecord)
{
    RenderSurfaceHandle depth5 = m_Device.CreateRenderDepthSurface(3, 16, 8, 1, 5, 0, 0);
    RenderSurfaceHandle depth2 = m_Device.CreateRenderDepthSurface(4, 16, 8, 1, 2, 0, 0);
    RenderSurfaceHandle color = m_Device.CreateRenderColorSurface(5, 32, 16, 2, 7, 2, 0, 0x10);
    // A depth surface does not store its fifth argument as given: 5 reads back as 2, and 2 as 1.
    // The colour surface keeps its 7.
    EXPECT_EQ(depth5->depth, 2);
    EXPECT_EQ(depth2->depth, 1);
    EXPECT_EQ(color->depth, 7);
    EXPECT_EQ(color->samples, 2);
    EXPECT_EQ(color->flags, 0x10u);
    EXPECT_EQ(color->colorSurface, 1);
    EXPECT_EQ(depth5->colorSurface, 0);

    // The back-buffer copies are never destroyed; neither is a null handle.
    m_Device.SetBackBufferColorDepthSurface(color, depth2);
    RenderSurfaceHandle backBuffer = m_Device.GetBackBufferColorSurface();
    ASSERT_NE(backBuffer, nullptr);
    EXPECT_EQ(backBuffer->width, 32);
    EXPECT_EQ(backBuffer->backBuffer, 1);
    // DestroyRenderSurface takes the handle by reference and clears it when it destroys the
    // surface. Passing a copy lets the check below show that a back-buffer handle is left as it
    // was.
    RenderSurfaceHandle kept = backBuffer;
    m_Device.DestroyRenderSurface(kept);
    RenderSurfaceHandle none = nullptr;
    m_Device.DestroyRenderSurface(none);
    EXPECT_EQ(kept, backBuffer);
    EXPECT_EQ(m_Device.GetCallCount(GfxDeviceCall::DestroyRenderSurfacePlatform), 0);

    // The loop goes over pointers to the handles, so that the clearing reaches the local variables
    // themselves.
    for (RenderSurfaceHandle* surface : {&depth5, &depth2, &color})
        m_Device.DestroyRenderSurface(*surface);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(m_Device.GetCallCount(GfxDeviceCall::DestroyRenderSurfacePlatform), 3);
}

TEST_F(GfxDeviceTest, RenderTargetSizeIsSupportedUpToTheMaximum)
{
    GetGraphicsCaps()->maxRenderTextureSize = 128;
    EXPECT_TRUE(m_Device.IsRenderTargetSizeSupported(128, 128));
    // The maximum itself is allowed, and one side beyond it is enough to refuse the size.
    EXPECT_FALSE(m_Device.IsRenderTargetSizeSupported(129, 128));
    EXPECT_FALSE(m_Device.IsRenderTargetSizeSupported(128, 129));

    RenderSurfaceHandle first = m_Device.CreateRenderColorSurface(1, 8, 8, 1, 1, 2, 0, 0);
    RenderSurfaceHandle second = m_Device.CreateRenderColorSurface(2, 4, 2, 1, 1, 2, 0, 0);
    RenderTargetSetup setup = {};
    setup.color[0] = first;
    setup.color[1] = second;
    setup.colorCount = 2;
    setup.mipLevel = 3;
    setup.cubemapFace = 4;
    setup.depthSlice = -1;
    m_Device.SetRenderTargets(setup);
    // The active size is that of the surface and is not scaled by the mip level: at mip 3 an 8 x 8
    // target still reports 8, not 1.
    EXPECT_EQ(m_Device.GetActiveRenderSurfaceWidth(), 8) << "colour target 0";
    EXPECT_EQ(m_Device.GetActiveRenderSurfaceHeight(), 8);
    EXPECT_EQ(m_Device.GetActiveMipLevel(), 3);
    EXPECT_EQ(m_Device.GetActiveCubeFace(), 4);
    EXPECT_EQ(m_Device.GetActiveDepthSlice(), -1);
    EXPECT_EQ(m_Device.GetFrameStats().renderTargetSwitches, 1);
    m_Device.DestroyRenderSurface(first);
    m_Device.DestroyRenderSurface(second);
}

TEST(GfxDeviceFlipRectY, ConvertsOriginsAndClipsAtTheTop)
{
    struct Case
    {
        RectInt rect;
        int32_t height;
        RectInt expected;
    };
    // The new y is height - y - rect height: 100 - 10 - 20 = 70. For y = 90 that gives -10, so the
    // rectangle is cut to y 0 and height 10; for y = 120 nothing is left and the height stops at
    // 0. A negative height is turned round: 110 with height -20 becomes 90 with height 20.
    const Case cases[] = {
        {{0, 10, 100, 20}, 100, {0, 70, 100, 20}}, {{5, 0, 10, 100}, 100, {5, 0, 10, 100}},  {{0, 90, 10, 20}, 100, {0, 0, 10, 10}},
        {{0, 120, 10, 20}, 100, {0, 0, 10, 0}},    {{0, 10, 10, -20}, 100, {0, 90, 10, 20}},
    };
    for (const Case& c : cases)
    {
        const RectInt result = FlipRectY(c.rect, c.height);
        EXPECT_EQ(result.x, c.expected.x) << c.rect.y;
        EXPECT_EQ(result.y, c.expected.y) << c.rect.y;
        EXPECT_EQ(result.width, c.expected.width) << c.rect.y;
        EXPECT_EQ(result.height, c.expected.height) << c.rect.y;
    }
}

TEST(GfxDeviceCallList, NumbersTheSlotsAndNamesThem)
{
    struct Case
    {
        GfxDeviceCall call;
        int32_t slot;
        const char* name;
        bool recorded;
    };
    // Pins chosen slots along the enum, including both sides of longer runs. Adding or removing a
    // call shifts every later slot, so one of these cases then fails.
    const Case cases[] = {
        {GfxDeviceCall::Destructor, 0, "Destructor", false},
        {GfxDeviceCall::SetStencilRefBits, 19, "SetStencilRefBits", false},
        {GfxDeviceCall::SetBackBufferColorDepthSurface, 93, "SetBackBufferColorDepthSurface", true},
        {GfxDeviceCall::ReservedPassThrough, 130, "ReservedPassThrough", false},
        {GfxDeviceCall::GetRealRenderSurface, 173, "GetRealRenderSurface", false},
        {GfxDeviceCall::IsFrameEndInRenderStep, 213, "IsFrameEndInRenderStep", false},
        {GfxDeviceCall::SetRenderTargetsImpl, 217, "SetRenderTargetsImpl", true},
        {GfxDeviceCall::OnDeviceCreated, 218, "OnDeviceCreated", false},
        {GfxDeviceCall::SetShadersThreadable, 219, "SetShadersThreadable", true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(static_cast<int32_t>(c.call), c.slot) << c.name;
        EXPECT_STREQ(GetGfxDeviceCallName(c.call), c.name);
        EXPECT_EQ(IsGfxDeviceCallRecorded(c.call), c.recorded) << c.name;
    }
    // Values outside the list are accepted: the name is an empty string, and -1 counts as not
    // recorded.
    EXPECT_STREQ(GetGfxDeviceCallName(GfxDeviceCall::Count), "");
    EXPECT_FALSE(IsGfxDeviceCallRecorded(static_cast<GfxDeviceCall>(-1)));
}

TEST_F(GfxDeviceTest, LostDeviceRecoversOnlyWhenAllowed)
{
    struct Case
    {
        bool lost;
        bool recoverable;
        bool handled;
        bool validAfter;
    };
    // The cases share one device. The second leaves it lost, and the third calls SetLost again
    // with recovery allowed. A device that is not lost also reports success from
    // HandleInvalidState.
    const Case cases[] = {{false, false, true, true}, {true, false, false, false}, {true, true, true, true}};
    for (const Case& c : cases)
    {
        m_Device.SetLost(c.lost, c.recoverable);
        EXPECT_EQ(m_Device.IsValidState(), !c.lost);
        EXPECT_EQ(m_Device.HandleInvalidState(), c.handled);
        EXPECT_EQ(m_Device.IsValidState(), c.validAfter);
    }
}

TEST_F(GfxDeviceTest, CommandLogNamesObjectsByCreationOrder)
{
    m_Device.SetCommandLogEnabled(true);
    GfxBlendState opaque = {};
    opaque.targets[0].writeMask = 15;
    GfxBlendState additive = opaque;
    additive.targets[0].srcColor = 1;
    const GfxDepthState depth = {1, 4};

    DeviceBlendState* first = m_Device.CreateBlendState(opaque);
    DeviceDepthState* second = m_Device.CreateDepthState(depth);
    DeviceBlendState* third = m_Device.CreateBlendState(additive);
    // Asking again with an equal description returns the existing object and uses up no number,
    // which is why the buffer created at the end gets 4 and not 5.
    EXPECT_EQ(m_Device.CreateBlendState(opaque), first) << "one object per description";
    EXPECT_EQ(m_Device.GetObjectNumber(first), 1u);
    EXPECT_EQ(m_Device.GetObjectNumber(second), 2u);
    EXPECT_EQ(m_Device.GetObjectNumber(third), 3u);

    // Clearing here makes log[0] the SetBlendState call, whatever the setup above has logged.
    m_Device.ClearCommandLog();
    m_Device.SetBlendState(third);
    m_Device.SetDepthState(nullptr);
    m_Device.SetStencilState(nullptr, 7);
    const ColorRGBAf clearColor(0.5f, 0.25f, 0.0f, 1.0f);
    m_Device.Clear(kGfxClearColor | kGfxClearDepth, clearColor, 1.0f, 0);
    EXPECT_FALSE(m_Device.GetSRGBWrite());
    (void)m_Device.IsValidState();

    const std::vector<GfxCommandLogRecord>& log = m_Device.GetCommandLog();
    // An assertion that stops the test, since the lines below index records 0 to 3.
    ASSERT_EQ(log.size(), 4u) << "queries are not logged";
    EXPECT_EQ(log[0].call, GfxDeviceCall::SetBlendState);
    EXPECT_EQ(log[0].arguments.size(), 4u);
    EXPECT_EQ(ReadWord(log[0].arguments, 0), 3u);
    // A null state is logged as object number 0, which no created object has because numbering
    // starts at 1.
    EXPECT_EQ(ReadWord(log[1].arguments, 0), 0u);
    EXPECT_EQ(log[2].arguments.size(), 8u);
    EXPECT_EQ(ReadWord(log[2].arguments, 4), 7u);
    EXPECT_EQ(log[3].call, GfxDeviceCall::Clear);
    // Four bytes of flags, the colour, then four bytes each for depth and stencil.
    EXPECT_EQ(log[3].arguments.size(), 4u + sizeof(ColorRGBAf) + 8u);
    EXPECT_EQ(ReadWord(log[3].arguments, 0), 3u);

    // Buffers are numbered in the same sequence; an unknown object stands out.
    GfxBuffer* buffer = m_Device.CreateIndexBuffer();
    EXPECT_EQ(m_Device.GetObjectNumber(buffer), 4u);
    // An address the device did not create gives all bits set, which keeps it apart from the 0 of
    // a null state.
    EXPECT_EQ(m_Device.GetObjectNumber(&opaque), 0xFFFFFFFFu);
    m_Device.DeleteBuffer(buffer);
}

TEST_F(GfxDeviceTest, ThreadableDeviceRefusesMainThreadShaders)
{
    GfxShaderStages stages = {};
    // The call is dropped before it reaches the platform function, so its count stays at 0, while
    // the threadable variant goes through.
    m_Device.SetShadersMainThread(stages, nullptr, nullptr);
    EXPECT_EQ(m_Device.GetCallCount(GfxDeviceCall::SetShadersMainThread), 0);
    m_Device.SetShadersThreadable(stages);
    EXPECT_EQ(m_Device.GetCallCount(GfxDeviceCall::SetShadersThreadable), 1);
}

TEST_F(GfxDeviceTest, LiveBufferListsHoldWhatTheDeviceCreated)
{
    GfxBuffer* vertices = m_Device.CreateVertexBuffer();
    GfxBuffer* indices = m_Device.CreateIndexBuffer();
    EXPECT_TRUE(vertices->IsLinked());
    // Registering a linked buffer again, and unregistering an unlinked one below, must both do
    // nothing.
    m_Device.RegisterGfxBuffer(vertices);
    m_Device.UnregisterGfxBuffer(indices);
    EXPECT_FALSE(indices->IsLinked());
    m_Device.UnregisterGfxBuffer(indices);
    // Linked again so that the device takes care of freeing it; this test never deletes either
    // buffer.
    m_Device.RegisterGfxBuffer(indices);
    EXPECT_TRUE(indices->IsLinked());
    // The device frees what is still linked when it goes.
}

namespace
{
// Kept outside the test because the capture-free lambdas and Complete both append to it.
std::vector<std::string> s_AsyncSteps;

// Logs its completion under a name. The pointer is stored without copying the text, so the name
// must outlive the object; the test passes string literals.
class RecordingAsyncArgument final : public GfxAsyncArgument
{
public:
    explicit RecordingAsyncArgument(const char* name) : m_Name(name) {}
    void Complete() override { s_AsyncSteps.push_back(std::string("complete ") + m_Name); }
    const char* m_Name;
};
} // namespace

TEST_F(GfxDeviceTest, ExecuteAsyncWaitsThenRunsEachArgumentOnThisDevice)
{
    s_AsyncSteps.clear();
    RecordingAsyncArgument first("a");
    RecordingAsyncArgument second("b");
    GfxAsyncArgument* arguments[] = {&first, &second};
    static GfxDevice* s_Expected = nullptr;
    // Assigned separately because a static initialiser runs once, and a repeated run of the test
    // has a different fixture and device.
    s_Expected = &m_Device;
    m_Device.ExecuteAsync(
        2,
        [](GfxAsyncArgument* argument, void* userData)
        {
            s_AsyncSteps.push_back(std::string(static_cast<RecordingAsyncArgument*>(argument)->m_Name) + " on " +
                                   (argument->device == s_Expected ? "this device" : "another") + " with " +
                                   static_cast<const char*>(userData));
        },
        arguments, const_cast<char*>("data"), [] { s_AsyncSteps.push_back("fence"); });
    // The fence runs once, ahead of all the work. Each argument is completed right after its own
    // callback, before the next callback starts.
    EXPECT_EQ(s_AsyncSteps,
              (std::vector<std::string>{"fence", "a on this device with data", "complete a", "b on this device with data", "complete b"}));
}

TEST_F(GfxDeviceTest, CopyStateFromTakesTransformsBuiltinsAndFlagsButNotTheMip)
{
    NullGfxDevice source;
    source.SetProjectionMatrix(TestProjection());
    source.SetInvertProjectionMatrix(true);
    source.SetForceCullMode(1);
    source.SetGlobalDepthBias(2.0f, 3.0f);
    source.GetBuiltinVector(60).z = 5.0f;
    RenderTargetSetup setup = {};
    setup.mipLevel = 2;
    setup.cubemapFace = 3;
    setup.depthSlice = 4;
    source.SetRenderTargets(setup);

    m_Device.CopyStateFrom(source);
    EXPECT_TRUE(SameBits(m_Device.GetDeviceProjectionMatrix(), source.GetDeviceProjectionMatrix()));
    EXPECT_TRUE(SameBits(m_Device.GetProjectionMatrix(), TestProjection()));
    EXPECT_TRUE(m_Device.GetInvertProjectionMatrix());
    EXPECT_EQ(m_Device.GetForceCullMode(), 1);
    EXPECT_EQ(m_Device.GetGlobalSlopeDepthBias(), 3.0f);
    EXPECT_EQ(m_Device.GetBuiltinVector(60).z, 5.0f);
    // Cube face and depth slice are copied from the source, but the mip level stays at this
    // device's 0 although the source has 2.
    EXPECT_EQ(m_Device.GetActiveCubeFace(), 3);
    EXPECT_EQ(m_Device.GetActiveDepthSlice(), 4);
    EXPECT_EQ(m_Device.GetActiveMipLevel(), 0);
}

TEST_F(GfxDeviceTest, PluginEventsRunBetweenBeginAndEndOfTheDevice)
{
    m_Device.SetUserBackfaceMode(true);
    // Starts as true so that the check also fails if the callback never runs.
    static bool s_BackfaceDuringEvent = true;
    static NullGfxDevice* s_Device = nullptr;
    s_Device = &m_Device;
    // The flag becomes false only if the event number arrives as 7 and the backface mode set above
    // has already been reset.
    m_Device.IssuePluginEvent([](int32_t eventID) { s_BackfaceDuringEvent = s_Device->GetUserBackfaceMode() || eventID != 7; }, 7);
    EXPECT_FALSE(s_BackfaceDuringEvent) << "the state was invalidated before the plug-in ran";
    EXPECT_EQ(m_Device.GetCallCount(GfxDeviceCall::InvalidateState), 2) << "once before, once after";
}
