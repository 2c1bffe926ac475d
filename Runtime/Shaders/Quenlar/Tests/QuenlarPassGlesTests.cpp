// Pass application on the OpenGL ES device over Mesa (surfaceless EGL,
// llvmpipe, 64 x 64), at levels 2 and 1: a pass built in memory is applied
// with and without its keyword, then a full-screen triangle goes through
// immediate mode, and every pixel of the back buffer is read back.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Quenlar/QuenlarPass.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarPassBuilder.h"

namespace
{
using QuenlarTesting::Keywords;
using QuenlarTesting::PropertyID;
using Rgba = std::array<uint8_t, 4>;

// The same side goes to the environment, the viewport and the capture, so a full frame is 64 * 64
// * 4 = 16384 bytes.
constexpr int32_t kSide = 64;

// Ties the level the environment starts with to the renderer and the program type the device must
// then report; passes are built for that same type.
struct LevelCase
{
    GLDeviceLevel level;
    int32_t deviceType;
    int32_t programType;
    const char* name;
};
const LevelCase kLevels[] = {
    {kGLLevelES3, kGfxRendererOpenGLES3, 4, "Level2"},
    {kGLLevelES2, kGfxRendererOpenGLES2, 5, "Level1"},
};

class PassApplicationGles : public testing::TestWithParam<LevelCase>
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body but still run TearDown, so m_Pass
        // can be null there.
        ASSERT_TRUE(m_Environment.Start(GetParam().level, kSide)) << m_Environment.Shell().GetLastError();
        // In bytes the colour is 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153, the pixel
        // expected from the colour variant.
        m_Material.SetVector(PropertyID("_Color"), {0.2f, 0.4f, 0.6f, 1.0f}, 0);
        m_Context.CopyFrom(GetDefaultPassContext());
    }
    void TearDown() override
    {
        if (m_Pass != nullptr)
            m_Pass->Release();
    }

    // Applies the pass, draws the full-screen triangle with the channels it
    // returned and reads the frame back.
    std::vector<uint8_t> ApplyAndDraw(Quenlar::SubProgram* programs[kShaderStageCount])
    {
        GfxDevice& device = m_Environment.Device();
        device.BeginFrame();
        device.SetViewport({0, 0, kSide, kSide});
        // Clearing to zero alpha keeps an untouched pixel, 0,0,0,0, apart from what either variant
        // draws, since both write alpha 255.
        device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        // With three identity matrices the vertex positions below are clip-space positions
        // already.
        device.SetWorldMatrix(Matrix4x4f::identity);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetProjectionMatrix(Matrix4x4f::identity);
        // Has to come before ImmediateBegin, which takes the channel mask returned here; programs
        // receives the sub-program chosen for each stage.
        const uint32_t* channels = m_Pass->ApplyPass(0, m_Material, m_Context, nullptr, nullptr, programs);
        device.ImmediateBegin(kPrimitiveTriangles, channels);
        // The long edge runs along x + y = 2 and touches the corner (1, 1), so one triangle covers
        // the whole -1 to 1 square without an inner seam.
        device.ImmediateVertex(-1.0f, -1.0f, 0.0f);
        device.ImmediateVertex(3.0f, -1.0f, 0.0f);
        device.ImmediateVertex(-1.0f, 3.0f, 0.0f);
        device.ImmediateEnd();
        std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kSide, kSide, pixels.data()));
        device.EndFrame();
        return pixels;
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Environment;
    Quenlar::Pass* m_Pass = nullptr;
    ShaderPropertySheet m_Material{MemLabel::Shader};
    ShaderPassContext m_Context;
};

TEST_P(PassApplicationGles, TheChosenVariantDrawsEveryPixel)
{
    const LevelCase& level = GetParam();
    GfxDevice& device = m_Environment.Device();
    GLESRecordingTable& record = m_Environment.Record();
    ASSERT_EQ(device.GetRenderer(), level.deviceType);
    const GraphicsCaps& caps = *GetGraphicsCaps();
    ASSERT_EQ(caps.gles.supportedProgramTypeCount, 1);
    ASSERT_EQ(caps.gles.supportedProgramTypes[0], level.programType);

    m_Pass = QuenlarTesting::MakeRedOrColorPass(level.programType).Build();
    Quenlar::Program* vertex = m_Pass->m_State.m_Programs[1];
    ASSERT_NE(vertex, nullptr);
    // A rejected variant is removed from its program, so a count of two shows that both survived
    // the build.
    ASSERT_EQ(vertex->GetSubProgramCount(), 2u) << "no variant was rejected";
    ASSERT_NE(m_Pass->m_State.m_Programs[2], nullptr);
    EXPECT_EQ(record.Count("glLinkProgram"), 1) << "the build makes the first variant";

    struct Case
    {
        std::initializer_list<const char*> keywords;
        size_t variant;
        Rgba expected;
    };
    // The red variant goes first, and the build has not linked it: its first apply adds the second
    // link, while variant 0 only reuses the one from the build.
    const Case cases[] = {
        {{"KORVA_TEST_RED"}, 1, {255, 0, 0, 255}},
        {{}, 0, {51, 102, 153, 255}},
    };
    const int32_t setPassBefore = device.GetFrameStats().setPassCalls;
    for (const Case& c : cases)
    {
        m_Context.keywords = Keywords(c.keywords);
        // The first apply may have to link the variant; the second must find it linked.
        for (int32_t apply = 0; apply < 2; ++apply)
        {
            SCOPED_TRACE(testing::Message() << "variant " << c.variant << ", apply " << apply);
            const int linksBefore = record.Count("glLinkProgram");
            Quenlar::SubProgram* programs[kShaderStageCount];
            const std::vector<uint8_t> pixels = ApplyAndDraw(programs);
            ASSERT_EQ(programs[1], vertex->GetSubProgram(c.variant));
            EXPECT_EQ(*programs[1]->GetVertexChannelMaskPtr(), 1u) << "position only";
            ASSERT_NE(programs[1]->GetGpuProgram(), nullptr);
            EXPECT_TRUE(programs[1]->GetGpuProgram()->IsSupported());
            EXPECT_NE(programs[2], nullptr);
            if (apply == 1)
            {
                EXPECT_EQ(record.Count("glLinkProgram"), linksBefore) << "a cached variant links nothing";
            }
            int32_t wrong = 0;
            for (int32_t y = 0; y < kSide; ++y)
            {
                for (int32_t x = 0; x < kSide; ++x)
                {
                    // Rows are packed with four bytes a pixel: x = 3, y = 2 starts at (2 * 64 + 3)
                    // * 4 = 524.
                    const size_t at = (static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) * 4;
                    const Rgba pixel = {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
                    // The short circuit raises wrong for mismatches only, and the old value 0 lets
                    // just the first one be reported instead of up to 4096.
                    if (pixel != c.expected && wrong++ == 0)
                    {
                        ADD_FAILURE() << "first wrong pixel at " << x << ", " << y << ": " << int(pixel[0]) << "," << int(pixel[1]) << ","
                                      << int(pixel[2]) << "," << int(pixel[3]);
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
    EXPECT_EQ(record.Count("glLinkProgram"), 2) << "one link per variant";
    // Two cases applied twice each; a cached variant still counts as a set pass.
    EXPECT_EQ(device.GetFrameStats().setPassCalls - setPassBefore, 4);
}

// Once both variants exist, the device's state shadow and value cache leave
// a switch between them one glUseProgram each; a changed material value adds
// its one upload. (The llvmpipe benchmark's raw peer issues this sequence.)
TEST_P(PassApplicationGles, ACachedVariantReachesGLOnlyWithWhatChanged)
{
    m_Pass = QuenlarTesting::MakeRedOrColorPass(GetParam().programType).Build();
    GLESRecordingTable& record = m_Environment.Record();
    const auto apply = [&](bool red)
    {
        m_Context.keywords = red ? Keywords({"KORVA_TEST_RED"}) : Keywords({});
        m_Pass->ApplyPass(0, m_Material, m_Context, nullptr, nullptr, nullptr);
    };
    // Links both variants before recording and ends on the colour variant, so every round starts
    // with the other program bound and its first apply needs a glUseProgram.
    apply(true);
    apply(false);
    const auto programName = [&](size_t variant)
    {
        const GpuProgram* gpu = m_Pass->m_State.m_Programs[1]->GetSubProgram(variant)->GetGpuProgram();
        EXPECT_EQ(gpu->m_BackEndKind, GlslGpuProgramGLES::kKind);
        return std::to_string(static_cast<const GlslGpuProgramGLES*>(gpu)->GetProgramName());
    };
    const std::vector<std::string> expected = {"glUseProgram(" + programName(1) + ")", "glUseProgram(" + programName(0) + ")"};
    for (int32_t round = 0; round < 2; ++round)
    {
        record.Clear();
        apply(true);
        apply(false);
        EXPECT_EQ(record.Calls(), expected) << "round " << round;
    }

    // Only the first component changes, from 0.2 to 0.5. Two glUseProgram calls and one
    // glUniform4fv make up the three recorded calls, so nothing else is sent.
    m_Material.SetVector(PropertyID("_Color"), {0.5f, 0.4f, 0.6f, 1.0f}, 0);
    record.Clear();
    apply(true);
    apply(false);
    EXPECT_EQ(record.Count("glUseProgram"), 2);
    EXPECT_EQ(record.Count("glUniform4fv"), 1) << "the new colour, once";
    EXPECT_EQ(record.Calls().size(), 3u);
}

const char* const kBrokenGLSL = "#ifdef VERTEX\nnot glsl\n#endif\n#ifdef FRAGMENT\nnot glsl\n#endif\n";

// A variant that does not compile is removed and the next best one draws;
// with every variant gone (and no error pass installed) nothing draws, not
// even with the program the previous pass left bound in GL.
TEST_P(PassApplicationGles, RejectedVariants)
{
    const int32_t type = GetParam().programType;
    const auto build = [type](bool withColorVariant)
    {
        QuenlarTesting::PassBuilder builder("Broken");
        if (withColorVariant)
            builder.Variant(1, {}, QuenlarTesting::ColorVariantGLSL(), type).Variant(2, {}, "", type);
        // The broken variant matches the keyword, so it is chosen before the plain colour variant
        // and fails on compile. The vertex entry holds the GLSL of both stages, and the fragment
        // entry's text is empty.
        return builder.Variant(1, {"KORVA_TEST_RED"}, kBrokenGLSL, type)
            .Variant(2, {"KORVA_TEST_RED"}, "", type)
            .ZWrite(Quenlar::StateValue::Literal(0))
            .ZTest(Quenlar::StateValue::Literal(8))
            .Culling(Quenlar::StateValue::Literal(0))
            .Build();
    };
    struct Case
    {
        const char* label;
        bool withColorVariant;
        Rgba expected;
    };
    const Case cases[] = {
        {"the next best variant", true, {51, 102, 153, 255}},
        {"no variant left", false, {0, 0, 0, 0}},
    };
    // red keeps hold of this pass while m_Pass, which ApplyAndDraw works on, is switched to the
    // broken one and back.
    m_Pass = QuenlarTesting::MakeRedOrColorPass(type).Build();
    Quenlar::Pass* red = m_Pass;
    m_Context.keywords = Keywords({"KORVA_TEST_RED"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Quenlar::SubProgram* programs[kShaderStageCount];
        m_Pass = red;
        // Leaves a working red program bound in GL, so a pass that failed to unbind it would paint
        // the frame red and not leave it clear.
        const std::vector<uint8_t> before = ApplyAndDraw(programs);
        ASSERT_EQ(Rgba({before[0], before[1], before[2], before[3]}), Rgba({255, 0, 0, 255}));
        m_Pass = build(c.withColorVariant);
        const std::vector<uint8_t> pixels = ApplyAndDraw(programs);
        // Released and swapped back before the checks, so TearDown finds the red pass whatever
        // they report. From here on programs may only be compared with null, as the pass that
        // owned its entries has been released.
        m_Pass->Release();
        m_Pass = red;
        EXPECT_EQ(programs[1] != nullptr, c.withColorVariant);
        int32_t wrong = 0;
        for (size_t at = 0; at < pixels.size(); at += 4)
            wrong += Rgba({pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]}) != c.expected ? 1 : 0;
        EXPECT_EQ(wrong, 0) << "first pixel " << int(pixels[0]) << "," << int(pixels[1]) << "," << int(pixels[2]) << "," << int(pixels[3]);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, PassApplicationGles, testing::ValuesIn(kLevels),
                         [](const testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });
} // namespace
