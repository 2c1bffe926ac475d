// Shader assets on the Metal device over the stand-in GPU (64 x 64), read
// from the build's bakes with their Metal entries run compiled: the
// expectations of the OpenGL ES tests (a use-pass with a fallback and a queue
// offset, the clear quad's passes), a shader with Metal programs only drawn
// with them, and every Metal entry of both bakes made on the device with its
// compiled body.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MslEntry.h"
#include "Platform/Metal/MetalStates.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/ErrorShader/ErrorShader.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Services/Shaders.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Quenlar/QuenlarHooks.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/QuenlarValues.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarMetalEnvironment.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Serialized/ShaderProgramBlob.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Shaders/Tests/ShaderAssetTestSupport.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"

// The bakes' Metal entries compiled as C++ (korva_add_msl_sources).
void KorvaRegisterMsl_shader_assets_metal();

namespace
{
using namespace ShaderAssetTesting;
// Kept for its initialiser, which performs the registration before the tests run.
const ::testing::Environment* const s_ShaderClasses = KORVA_TEST_ENVIRONMENT(new ShaderClassesEnvironment);
constexpr int32_t kSide = 64;

// The OpenGL ES tests define a class of the same name; the unnamed namespaces keep the two apart
// if both are linked into one program. The shader is borrowed and stays null until a test sets it.
class LoadedClearShader : public ShaderAssetServices
{
public:
    Shader* GetClearShader() override { return shader; }
    Shader* shader = nullptr;
};

// Gives each test the Metal device with the built-in shaders loaded and awakened and the fixture
// records read but not loaded. Drawing tests empty the Metal trace, draw, compare pixels, and then
// search the trace for draws that were left out.
class ShaderAssetsMetal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before any shader is loaded, so that the compiled bodies are registered by the
        // time programs are made. SetUp runs for each test, so this call is repeated within one
        // process.
        KorvaRegisterMsl_shader_assets_metal();
        ASSERT_TRUE(m_Metal.Start(kSide));
        ASSERT_TRUE(ReadBakedShaderFile(ReadFileBytes(KORVA_BUILTIN_SHADER_FILE), m_BuiltinRecords, m_Error)) << m_Error;
        ASSERT_TRUE(ReadBakedShaderFile(ReadFileBytes(KORVA_SHADER_ASSET_FIXTURE), m_FixtureRecords, m_Error)) << m_Error;
        m_Builtins = m_Shaders.Load(m_BuiltinRecords);
        Awake(m_Builtins);
        // Depends on the first built-in being the error shader, which the magenta test below draws
        // through this default.
        SetDefaultParsedShaderFrom(*m_Builtins.at(0));
        Quenlar::SetShaderFallbackHooks(&GetShaderAssetFallbackHooks());
    }
    void TearDown() override
    {
        // These settings are made through free functions and would otherwise carry over into the
        // next test.
        Quenlar::SetShaderFallbackHooks(nullptr);
        m_Shaders.DestroyAll();
        ReleaseDefaultParsedShader(nullptr);
    }

    GfxDevice& Device() { return m_Metal.Device(); }
    void BeginBlackFrame() { m_Metal.BeginBlackFrame(); }
    std::vector<uint8_t> EndFrame()
    {
        std::vector<uint8_t> pixels = m_Metal.EndFrameReadingPixels();
        EXPECT_FALSE(pixels.empty());
        return pixels;
    }
    // A full-screen triangle with the pass.
    std::vector<uint8_t> DrawWith(Quenlar::Pass& pass, const ShaderPropertySheet& material, Shader* shader)
    {
        // Objects autoreleased during the frame are released when this method returns. The pixels
        // are a plain vector, so they outlive the pool.
        const AutoreleasePool pool;
        BeginBlackFrame();
        // The channels returned here are what ImmediateBegin needs, so the pass is applied before
        // the vertices are given.
        const uint32_t* channels = pass.ApplyPass(0, material, GetDefaultPassContext(), shader, nullptr, nullptr);
        GfxDevice& device = Device();
        device.ImmediateBegin(kPrimitiveTriangles, channels);
        // The corners at 3 put the long edge through (1, 1), so the triangle covers the whole
        // square from -1 to 1.
        device.ImmediateVertex(-1.0f, -1.0f, 0.0f);
        device.ImmediateVertex(3.0f, -1.0f, 0.0f);
        device.ImmediateVertex(-1.0f, 3.0f, 0.0f);
        device.ImmediateEnd();
        return EndFrame();
    }
    static int32_t Wrong(const std::vector<uint8_t>& pixels, Rgba inside, Rgba outside, int32_t x0 = 0, int32_t y0 = 0,
                         int32_t side = kSide)
    {
        return WrongPixels(pixels, kSide, inside, outside, x0, y0, side);
    }
    // No draw of the frames was left undrawn by the stand-in GPU.
    static void ExpectEveryDrawRasterised()
    {
        // Takes the trace gathered since the last TakeMetalTrace, which is why the tests call that
        // once, dropping the result, just before they draw.
        for (const std::string& line : TakeMetalTrace())
            EXPECT_EQ(line.find("not rasterised"), std::string::npos) << line;
    }

    // The first member is destroyed last, so the device outlasts the shaders and records declared
    // after it.
    QuenlarTesting::QuenlarMetalEnvironment m_Metal;
    std::vector<BakedShaderRecord> m_BuiltinRecords;
    std::vector<BakedShaderRecord> m_FixtureRecords;
    BakedShaders m_Shaders;
    std::vector<Shader*> m_Builtins;
    std::string m_Error;
};

TEST_F(ShaderAssetsMetal, AUsePassAFallbackAndAQueueOffset)
{
    LogCapture capture;
    ASSERT_EQ(m_FixtureRecords.back().m_ParsedForm.m_Name, "Test/D");
    // Leaves the same set of shaders that the OpenGL ES test hands to CheckUsePassAndFallback.
    m_FixtureRecords.pop_back();
    std::vector<Shader*> shaders = m_Shaders.Load(m_FixtureRecords);
    Awake(shaders);
    Quenlar::Pass* main = CheckUsePassAndFallback(shaders);
    ASSERT_NE(main, nullptr);
    Shader* a = Named(shaders, "Test/A");
    // Empties the trace of lines from loading, so the later check sees this draw alone.
    TakeMetalTrace();
    const std::vector<uint8_t> pixels = DrawWith(*main, *a->GetParsedShader()->m_DefaultProperties, a);
    EXPECT_EQ(Wrong(pixels, {51, 102, 153, 255}, {51, 102, 153, 255}), 0);
    ExpectEveryDrawRasterised();
    EXPECT_EQ(LogCapture::AllText(), "");
}

TEST_F(ShaderAssetsMetal, AShaderWithMetalProgramsOnlyDrawsWithThem)
{
    LogCapture capture;
    std::vector<BakedShaderRecord> metalOnly;
    for (BakedShaderRecord& record : m_FixtureRecords)
    {
        // The name is read before the record is moved; the emptied entry left in m_FixtureRecords
        // is not used again in this test.
        if (record.m_ParsedForm.m_Name == "Test/D")
            metalOnly.push_back(std::move(record));
    }
    ASSERT_EQ(metalOnly.size(), 1u);
    LogCapture::Clear();
    std::vector<Shader*> shaders = m_Shaders.Load(metalOnly);
    Awake(shaders);
    Shader* d = shaders.at(0);
    EXPECT_TRUE(d->IsSupported());
    // Were the shader replaced by the default, the draw below would show the error shader, so the
    // test stops here. The OpenGL ES test expects the opposite for the same record.
    ASSERT_NE(d->GetParsedShader(), GetDefaultParsedShader());
    EXPECT_EQ(LogCapture::AllText(), "");
    ShaderPropertySheet material(MemLabel::Shader);
    TakeMetalTrace();
    const std::vector<uint8_t> pixels = DrawWith(*d->GetParsedShader()->GetSubShader(0).m_Passes[0], material, d);
    // White cannot be mistaken for the error shader's magenta or for the black the frame starts
    // with.
    EXPECT_EQ(Wrong(pixels, {255, 255, 255, 255}, {255, 255, 255, 255}), 0);
    ExpectEveryDrawRasterised();
}

// What an unsupported shader is set to: the error shader, magenta.
TEST_F(ShaderAssetsMetal, TheDefaultShaderDrawsTheErrorShadersMagenta)
{
    ShaderPropertySheet material(MemLabel::Shader);
    TakeMetalTrace();
    // The default parsed shader was set from built-in 0, so that shader is passed along as its
    // owner.
    const std::vector<uint8_t> pixels = DrawWith(*GetDefaultParsedShader()->GetSubShader(0).m_Passes[0], material, m_Builtins.at(0));
    EXPECT_EQ(Wrong(pixels, {255, 0, 255, 255}, {255, 0, 255, 255}), 0);
    ExpectEveryDrawRasterised();
}

TEST_F(ShaderAssetsMetal, TheClearQuadFillsTheViewportWithEachPassesState)
{
    LoadedClearShader services;
    services.shader = Named(m_Builtins, "Hidden/Internal-Clear");
    ASSERT_NE(services.shader, nullptr);
    // Registered only after the null check, so an early return leaves no pointer to the local
    // object; it is taken back at the end of the test.
    SetShaderServices(&services);
    const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    GfxDevice& device = Device();
    TakeMetalTrace();
    {
        // The block ends this pool before the loop starts; each turn of the loop has its own, so
        // objects do not pile up over the frames.
        const AutoreleasePool pool;
        BeginBlackFrame();
        device.SetViewport({16, 16, 32, 32});
        GraphicsHelper::DrawClearQuad(1, color, nullptr);
        // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153, expected in pixels 16 to 47 on both axes
        // and black elsewhere.
        EXPECT_EQ(Wrong(EndFrame(), {51, 102, 153, 255}, {0, 0, 0, 255}, 16, 16, 32), 0);
    }
    // Each flag value applies its pass: the colour only where colour is written.
    for (uint32_t flags = 0; flags < 8; ++flags)
    {
        SCOPED_TRACE(flags);
        const AutoreleasePool pool;
        BeginBlackFrame();
        GraphicsHelper::DrawClearQuad(flags, color, nullptr);
        const std::vector<uint8_t> pixels = EndFrame();
        // Only bit 0 decides the picture: flags 6 (depth and stencil) leave the frame black, flags
        // 7 fill it. Depth and stencil state has no check of its own in this test.
        const Rgba expected = (flags & 1) != 0 ? Rgba{51, 102, 153, 255} : Rgba{0, 0, 0, 255};
        EXPECT_EQ(Wrong(pixels, expected, expected), 0);
    }
    // Covers nine draws, the one in the viewport and the eight of the loop, as the trace was last
    // emptied before the first.
    ExpectEveryDrawRasterised();
    SetShaderServices(nullptr);
}

// Every Metal entry of both bakes, made on the device from its blob as a
// shader's load makes it, finds its compiled body: the texts that ship are
// the texts that run.
TEST_F(ShaderAssetsMetal, EveryBakedMetalEntryIsMadeWithItsCompiledBody)
{
    GfxDevice& device = Device();
    int32_t checked = 0;
    const auto make = [&](const SerializedSubProgram& baked)
    {
        // Of the baked sub-programs only types 23 and 24 are made here; the rest are skipped and
        // not counted.
        if (baked.m_GpuProgramType != 23 && baked.m_GpuProgramType != 24)
            return;
        // One pool per entry, drained on the early returns of the ASSERTs as well.
        const AutoreleasePool pool;
        GpuProgramCreationOutput output;
        // The bytes go in as a pointer and a size, with no string copy, so zeros inside the blob
        // do no harm on this side.
        GpuProgram* program = device.CreateGpuProgram(baked.m_GpuProgramType, reinterpret_cast<const char*>(baked.m_Code.data()),
                                                      baked.m_Code.size(), output);
        // The cast gives null both for a null program and for one of another class, so the single
        // check below covers both.
        auto* metal = dynamic_cast<GpuProgramMetal*>(program);
        ASSERT_TRUE(metal != nullptr && metal->IsSupported());
        ASSERT_NE(metal->function, nullptr);
        // An EXPECT and not an ASSERT, so that a missing body is reported by name and the program
        // is still destroyed below.
        const MslEntryBody* body = metal->function->Body();
        EXPECT_NE(body, nullptr) << metal->function->name();
        if (body != nullptr)
        {
            // The body's kind must agree with the baked type: 23 goes with kind 0 and 24 with kind
            // 1.
            EXPECT_EQ(body->kind, baked.m_GpuProgramType == 23 ? 0u : 1u);
        }
        device.DestroyGpuProgram(program);
        ++checked;
    };
    for (const std::vector<BakedShaderRecord>* records : {&m_BuiltinRecords, &m_FixtureRecords})
        ForEachBakedSubProgram(*records, make);
    // A floor well above zero, so the test also fails when the bakes lose most of their Metal
    // entries or the type filter stops matching them.
    EXPECT_GT(checked, 100);
}
} // namespace
