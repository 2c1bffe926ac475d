// Shader assets on the OpenGL ES device over Mesa (surfaceless EGL, llvmpipe,
// 64 x 64), at levels 2 and 1, read from the build's bakes: a use-pass with a
// fallback and a queue offset, a shader with Metal programs only, the clear
// quad, and every baked variant's parameters against what the device finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Curves/Color.h"
#include "Runtime/ErrorShader/ErrorShader.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Quenlar/QuenlarHooks.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Serialized/ShaderProgramBlob.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Shaders/Tests/ShaderAssetTestSupport.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarPassBuilder.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/ShaderBake/ShaderBake.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
// Side of the square render target in pixels: SetUp starts the device with it, EndFrame sizes its
// buffer from it, and WrongPixels takes it as the default rectangle side.
constexpr int32_t kGlesSide = 64;

using namespace ShaderAssetTesting;
// Initialising this namespace-scope constant is what evaluates the registration, before the tests
// run; the pointer itself is not read again here.
const ::testing::Environment* const s_ShaderClasses = KORVA_TEST_ENVIRONMENT(new ShaderClassesEnvironment);

// One parameter of the suite: the context level to start, the platform number that the
// missing-programs message has to name at that level, and the suffix of the test's name.
struct LevelCase
{
    GLDeviceLevel level;
    uint32_t platform;
    const char* name;
};
// The names end up in gtest's test names, so they must be unique and hold only letters, digits and
// underscores.
const LevelCase kGlesLevels[] = {{kGLLevelES3, 9, "Level2"}, {kGLLevelES2, 5, "Level1"}};

// The clear shader from the loaded bake rather than the built-in resources.
class LoadedClearShader : public ShaderAssetServices
{
public:
    // Null until a test assigns it. The shader is borrowed from the fixture's built-ins, so this
    // object must not be used after TearDown has destroyed them.
    Shader* GetClearShader() override { return shader; }
    Shader* shader = nullptr;
};

// Each test starts from a running device, the built-in shaders loaded and awakened, and the
// fixture bake read but not yet loaded. The tests choose which fixture records to load, because
// loading and awakening write the log messages that some of them compare.
class ShaderAssetsGles : public testing::TestWithParam<LevelCase>
{
protected:
    // The device comes first, then the bakes, then the default parsed shader, which needs a loaded
    // and awakened built-in. A failed assertion leaves SetUp at once; gtest then skips the test
    // body but still runs TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(m_Environment.Start(GetParam().level, kGlesSide)) << m_Environment.Shell().GetLastError();
        ASSERT_TRUE(ReadBakedShaderFile(ReadFileBytes(KORVA_BUILTIN_SHADER_FILE), m_BuiltinRecords, m_Error)) << m_Error;
        ASSERT_TRUE(ReadBakedShaderFile(ReadFileBytes(KORVA_SHADER_ASSET_FIXTURE), m_FixtureRecords, m_Error)) << m_Error;
        m_Builtins = Load(m_BuiltinRecords);
        Awake(m_Builtins);
        // The first built-in record supplies what unsupported shaders are set to, so the order of
        // that bake matters here. With an empty bake, at() throws instead of reading past the end.
        SetDefaultParsedShaderFrom(*m_Builtins.at(0));
        Quenlar::SetShaderFallbackHooks(&GetShaderAssetFallbackHooks());
    }
    void TearDown() override
    {
        // The hooks and the default parsed shader are set through free functions and not held by
        // the fixture, so they would outlast it if they were not reset here.
        Quenlar::SetShaderFallbackHooks(nullptr);
        m_Shaders.DestroyAll();
        ReleaseDefaultParsedShader(nullptr);
    }

    // Shaders loaded here belong to m_Shaders and go with its DestroyAll in TearDown; tests do not
    // delete the pointers they get.
    std::vector<Shader*> Load(std::vector<BakedShaderRecord>& records) { return m_Shaders.Load(records); }

    void BeginBlackFrame() { m_Environment.BeginBlackFrame(); }
    std::vector<uint8_t> EndFrame()
    {
        std::vector<uint8_t> pixels = m_Environment.EndFrameReadingPixels();
        EXPECT_FALSE(pixels.empty());
        // A full frame is 64 * 64 * 4 = 16384 bytes. After a failed read the test goes on, because
        // the check above is an EXPECT, and the zero padding gives the pixel comparison a buffer
        // of the size it expects.
        pixels.resize(static_cast<size_t>(kGlesSide) * kGlesSide * 4);
        return pixels;
    }
    // A full-screen triangle with the pass.
    std::vector<uint8_t> DrawWith(Quenlar::Pass& pass, const ShaderPropertySheet& material, Shader* shader)
    {
        BeginBlackFrame();
        // ApplyPass has to come before ImmediateBegin, which takes the channels it returns.
        const uint32_t* channels = pass.ApplyPass(0, material, GetDefaultPassContext(), shader, nullptr, nullptr);
        GfxDevice& device = m_Environment.Device();
        device.ImmediateBegin(kPrimitiveTriangles, channels);
        // The long edge runs along x + y = 2 and meets the corner (1, 1), so this one triangle
        // covers the whole square from -1 to 1 on both axes.
        device.ImmediateVertex(-1.0f, -1.0f, 0.0f);
        device.ImmediateVertex(3.0f, -1.0f, 0.0f);
        device.ImmediateVertex(-1.0f, 3.0f, 0.0f);
        device.ImmediateEnd();
        return EndFrame();
    }
    // Pixels outside the rectangle must be the other colour.
    static int32_t WrongPixels(const std::vector<uint8_t>& pixels, Rgba inside, Rgba outside, int32_t x0 = 0, int32_t y0 = 0,
                               int32_t side = kGlesSide)
    {
        // The qualification is needed: inside the class the plain name finds this method, which
        // hides the shared function. With the default rectangle the whole target counts as inside,
        // and the outside colour has no pixel to apply to.
        return ShaderAssetTesting::WrongPixels(pixels, kGlesSide, inside, outside, x0, y0, side);
    }

    // Declared first and therefore destroyed last, after the shaders and records below it.
    QuenlarTesting::QuenlarGlesEnvironment m_Environment;
    std::vector<BakedShaderRecord> m_BuiltinRecords;
    std::vector<BakedShaderRecord> m_FixtureRecords;
    BakedShaders m_Shaders;
    std::vector<Shader*> m_Builtins;
    std::string m_Error;
};

TEST_P(ShaderAssetsGles, AUsePassAFallbackAndAQueueOffset)
{
    LogCapture capture;
    // Test/D, last in the bake, has checks of its own.
    ASSERT_EQ(m_FixtureRecords.back().m_ParsedForm.m_Name, "Test/D");
    // Loading Test/D at these levels logs that its platform is missing, which would break the
    // empty-log checks at the end. The name check above makes sure that pop_back drops that record
    // and no other.
    m_FixtureRecords.pop_back();
    std::vector<Shader*> shaders = Load(m_FixtureRecords);
    Awake(shaders);
    // The structural checks are shared with the Metal test; the pass that comes back is the one to
    // draw, and null ends the test before it is dereferenced.
    Quenlar::Pass* main = CheckUsePassAndFallback(shaders);
    ASSERT_NE(main, nullptr);
    Shader* a = Named(shaders, "Test/A");
    const std::vector<uint8_t> pixels = DrawWith(*main, *a->GetParsedShader()->m_DefaultProperties, a);
    EXPECT_EQ(WrongPixels(pixels, {51, 102, 153, 255}, {51, 102, 153, 255}), 0);
    EXPECT_EQ(LogCapture::AllText(), "");
    EXPECT_EQ(LogCapture::Messages(), std::vector<std::string>{});
}

TEST_P(ShaderAssetsGles, AShaderWithMetalProgramsOnlyDrawsAsTheErrorShader)
{
    LogCapture capture;
    std::vector<BakedShaderRecord> metalOnly;
    // The matching record is moved out, so m_FixtureRecords holds an emptied entry afterwards and
    // is not read again in this test. The size check that follows catches a shader that is absent,
    // renamed or baked twice.
    for (BakedShaderRecord& record : m_FixtureRecords)
    {
        if (record.m_ParsedForm.m_Name == "Test/D")
            metalOnly.push_back(std::move(record));
    }
    ASSERT_EQ(metalOnly.size(), 1u);
    LogCapture::Clear();
    std::vector<Shader*> shaders = Load(metalOnly);
    // Load alone must give exactly this one message, ending the platform part with 9 at Level2 and
    // 5 at Level1.
    EXPECT_EQ(LogCapture::Messages(), std::vector<std::string>{"Desired shader compiler platform " + std::to_string(GetParam().platform) +
                                                               " is not available in shader blob"});
    // Clearing between Load and Awake keeps the messages of the two steps apart, so each is
    // compared in full.
    LogCapture::Clear();
    Awake(shaders);
    EXPECT_EQ(LogCapture::AllText(), "WARNING: Shader Unsupported: 'Test/D' - Pass 'MAIN' has no vertex shader\n"
                                     "ERROR: Shader Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)\n"
                                     "WARNING: Shader Unsupported: 'Test/D' - Setting to default shader.\n");
    Shader* d = shaders.at(0);
    // The shader goes on reporting itself unsupported even though it now has a parsed shader to
    // draw with. The next check compares pointers: it shares the default parsed shader and has no
    // copy of its own.
    EXPECT_FALSE(d->IsSupported());
    ASSERT_EQ(d->GetParsedShader(), GetDefaultParsedShader());
    ShaderPropertySheet material(MemLabel::Shader);
    const std::vector<uint8_t> pixels = DrawWith(*d->GetParsedShader()->GetSubShader(0).m_Passes[0], material, d);
    EXPECT_EQ(WrongPixels(pixels, {255, 0, 255, 255}, {255, 0, 255, 255}), 0);
}

TEST_P(ShaderAssetsGles, TheClearQuadFillsTheViewportWithEachPassesState)
{
    LoadedClearShader services;
    // The null check comes before SetShaderServices, so its early return cannot leave a pointer to
    // this local object registered.
    services.shader = Named(m_Builtins, "Hidden/Internal-Clear");
    ASSERT_NE(services.shader, nullptr);
    SetShaderServices(&services);
    const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    GfxDevice& device = m_Environment.Device();
    BeginBlackFrame();
    // The rectangle covers pixels 16 to 47 on both axes, 1024 of the 4096. It is centred, so the
    // expected picture is the same whether rows are read from the top or the bottom.
    device.SetViewport({16, 16, 32, 32});
    GraphicsHelper::DrawClearQuad(1, color, nullptr);
    const std::vector<uint8_t> pixels = EndFrame();
    // The colour 0.2, 0.4, 0.6 times 255 gives 51, 102, 153; the black outside shows that the quad
    // stays within the viewport.
    EXPECT_EQ(WrongPixels(pixels, {51, 102, 153, 255}, {0, 0, 0, 255}, 16, 16, 32), 0);

    // Each flag value applies its pass: colour writes, depth writes, stencil.
    // The opposite pass goes first, so that every state reaches GL.
    GLESRecordingTable& record = m_Environment.Record();
    for (uint32_t flags = 0; flags < 8; ++flags)
    {
        SCOPED_TRACE(flags);
        BeginBlackFrame();
        // For flags 5 (colour and stencil) this draws with 5 ^ 7 = 2 (depth only), so all three
        // states differ between the two draws.
        GraphicsHelper::DrawClearQuad(flags ^ 7u, color, nullptr);
        // Drops the calls of the opposite draw, which would otherwise satisfy or spoil the
        // searches below.
        record.Clear();
        GraphicsHelper::DrawClearQuad(flags, color, nullptr);
        std::string calls;
        for (const std::string& call : record.Calls())
            calls += call + "\n";
        const bool colour = (flags & 1) != 0;
        const bool depth = (flags & 2) != 0;
        const bool stencil = (flags & 4) != 0;
        EXPECT_NE(calls.find(colour ? "glColorMask(1, 1, 1, 1)" : "glColorMask(0, 0, 0, 0)"), std::string::npos) << calls;
        EXPECT_NE(calls.find(depth ? "glDepthMask(1)" : "glDepthMask(0)"), std::string::npos) << calls;
        // Always, reference 0, replace on pass, for both faces; or no stencil.
        EXPECT_NE(calls.find(stencil ? "glEnable(2960)" : "glDisable(2960)"), std::string::npos) << calls;
        for (const char* face : {"1028", "1029"})
        {
            // The recorder writes GL enums as decimal numbers. The call must be there for both
            // faces when stencil is set and must be missing when it is not, hence the comparison
            // of found with stencil.
            const std::string op = std::string("glStencilOpSeparate(") + face + ", 7680, 7680, 7681)";
            EXPECT_EQ(calls.find(op) != std::string::npos, stencil) << calls;
            if (stencil)
            {
                EXPECT_NE(calls.find(std::string("glStencilFuncSeparate(") + face + ", 519, 0, 255)"), std::string::npos) << calls;
            }
        }
        EndFrame();
    }
    // services is about to go out of scope, so the registered pointer is taken back first.
    SetShaderServices(nullptr);
}

// What the bake recorded for each variant is what the device finds in its text.
TEST_P(ShaderAssetsGles, BakedParametersMatchTheDevicesDiscovery)
{
    GfxDevice& device = m_Environment.Device();
    int32_t checked = 0;
    // A failed ASSERT inside the lambda returns from the lambda only, so the walk goes on with the
    // next sub-program. gtest's ASSERT macros also require it to return void.
    const auto compare = [&](const SerializedSubProgram& baked)
    {
        // Entries without code and those of other program types are passed over. At Level2 types 4
        // and 5 are both compared, at Level1 only type 5.
        if (baked.m_Code.empty() || (baked.m_GpuProgramType != 4 && baked.m_GpuProgramType != 5))
            return;
        // An OpenGL ES 2.0 context compiles no OpenGL ES 3 text (type 4): a
        // shader with only that text is unsupported there, as on a device.
        if (GetParam().level == kGLLevelES2 && baked.m_GpuProgramType == 4)
            return;
        // The baked code is a run of bytes; the string copy gives c_str() its terminating zero.
        std::string code(baked.m_Code.begin(), baked.m_Code.end());
        GpuProgramCreationOutput output;
        GpuProgram* program = device.CreateGpuProgram(baked.m_GpuProgramType, code.c_str(), code.size(), output);
        ASSERT_TRUE(program != nullptr && program->IsSupported());
        ASSERT_NE(output.GetParameters(), nullptr);
        const GpuProgramParameters& found = *output.GetParameters();
        // Names, shapes and array sizes; locations are the driver's own.
        std::vector<std::string> expected, discovered;
        // Both sides are turned into the same text form so that a mismatch prints readably. A
        // parameter N of type 0, dimension 4 and array size 0 becomes "vector N 0x4[0]", where the
        // x is only a separator.
        for (const VectorParameter& p : baked.m_VectorParams)
            expected.push_back("vector " + std::string(p.m_Name.c_str()) + " " + std::to_string(p.m_Type) + "x" + std::to_string(p.m_Dim) +
                               "[" + std::to_string(p.m_ArraySize) + "]");
        for (const MatrixParameter& p : baked.m_MatrixParams)
            expected.push_back("matrix " + std::string(p.m_Name.c_str()) + " " + std::to_string(p.m_RowCount) + "[" +
                               std::to_string(p.m_ArraySize) + "]");
        for (const TextureParameter& p : baked.m_TextureParams)
            expected.push_back("texture " + std::string(p.m_Name.c_str()) + " " + std::to_string(p.m_Dim));
        // The device keeps vectors and matrices in one list and tells them apart by a flag, while
        // the bake has a list for each.
        for (const GpuProgramParameters::ValueParameter& p : found.GetValueList().params)
        {
            const std::string name = FastPropertyName::GetName(p.name);
            if ((p.flags & GpuProgramParameters::kValueMatrix) != 0)
                discovered.push_back("matrix " + name + " " + std::to_string(p.rowCount) + "[" + std::to_string(p.arraySize) + "]");
            else
                discovered.push_back("vector " + name + " " + std::to_string(p.type) + "x" + std::to_string(p.columnCount) + "[" +
                                     std::to_string(p.arraySize) + "]");
        }
        // Per-draw matrices sit in a table of their own on the device side, but the bake lists
        // them among its matrices, so they are added here with array size 0. A negative location
        // marks a slot the program does not use.
        for (int32_t i = 0; i < kBuiltinPerDrawMatrixCount; ++i)
        {
            const BuiltinPerDrawMatrixParam& p = found.GetPerDrawMatrixParams()[i];
            if (p.location >= 0)
                discovered.push_back("matrix " + std::string(GetBuiltinObjectMatrixParamName(i)) + " " + std::to_string(p.rowCount) +
                                     "[0]");
        }
        for (const GpuProgramParameters::TextureParameter& p : found.GetTextureParams())
            discovered.push_back(std::string("texture ") + FastPropertyName::GetName(p.name) + " " + std::to_string(p.dimension));
        // Sorting makes the comparison independent of the order in which either side lists its
        // parameters; a duplicate on one side still shows as a difference.
        std::sort(expected.begin(), expected.end());
        std::sort(discovered.begin(), discovered.end());
        EXPECT_EQ(expected, discovered);
        ASSERT_NE(output.GetExtraValue(), nullptr);
        // For these programs the extra value carries the mask of vertex channels, which must equal
        // the baked source map.
        EXPECT_EQ(static_cast<uint32_t>(*output.GetExtraValue()), baked.m_Channels.m_SourceMap) << "channel mask";
        device.DestroyGpuProgram(program);
        ++checked;
    };
    for (const std::vector<BakedShaderRecord>* records : {&m_BuiltinRecords, &m_FixtureRecords})
        ForEachBakedSubProgram(*records, compare);
    // Fails if the filters above skipped everything, when the test would otherwise pass without
    // comparing anything.
    EXPECT_GT(checked, 0);
}

// A warmed-up keyword variant is linked and drawn once by the warm-up, so its
// first real application links nothing; a second warm-up reaches GL not at all.
TEST_P(ShaderAssetsGles, AWarmedUpVariantIsLinkedBeforeItsFirstUse)
{
    // A missing format means that nothing in the process has set up the vertex formats yet. Only
    // then does the test create them, and only then does it remove them at the end.
    const bool ownFormats = StaticVertexFormats::Get(159).GetVertexFormat() == nullptr;
    if (ownFormats)
    {
        CreateVertexFormatCache();
        StaticVertexFormat::InitializeAll();
    }
    Shader* ui = Named(m_Builtins, "UI/Default");
    ASSERT_NE(ui, nullptr);
    Quenlar::Pass& pass = *ui->GetParsedShader()->GetSubShader(0).m_Passes[0];
    const ShaderKeywordSet clip = QuenlarTesting::Keywords({"KORVA_UI_ALPHACLIP"});
    ShaderVariantCollection collection;
    // The light mode is taken from the pass itself, so the recorded variant names this pass and
    // the keyword set used for drawing later.
    collection.m_Shaders[PPtr<Shader>(ui)].push_back({clip, pass.m_State.m_LightMode});
    GLESRecordingTable& record = m_Environment.Record();
    record.Clear();
    collection.WarmUp();
    EXPECT_TRUE(collection.m_WarmedUp);
    EXPECT_EQ(record.Count("glLinkProgram"), 1) << "the clip variant";
    // The two counts are added because either kind of GL draw will do, as long as there is exactly
    // one.
    EXPECT_EQ(record.Count("glDrawArrays") + record.Count("glDrawElements"), 1) << "one draw of the zero triangle";
    // The warm-up must close any frame it opens, since BeginBlackFrame starts another below.
    EXPECT_FALSE(m_Environment.Device().IsInsideFrame());

    record.Clear();
    collection.WarmUp();
    EXPECT_EQ(record.Calls(), std::vector<std::string>{}) << "warmed once";

    ShaderPassContext context;
    context.CopyFrom(GetDefaultPassContext());
    // The keywords must be the warmed set; any other set could select a variant that still has to
    // be linked.
    context.keywords = clip;
    BeginBlackFrame();
    pass.ApplyPass(0, *ui->GetParsedShader()->m_DefaultProperties, context, ui, nullptr, nullptr);
    EndFrame();
    // The record was last cleared before the second warm-up, which made no calls, so this count
    // covers the real frame alone.
    EXPECT_EQ(record.Count("glLinkProgram"), 0) << "the first frame links no program";
    if (ownFormats)
    {
        // The formats are reset before their cache is destroyed, the reverse of the order they
        // were set up in.
        StaticVertexFormat::ResetAll();
        DestroyVertexFormatCache();
    }
}

// Runs each test once per level, with names ending in /Level2 and /Level1.
INSTANTIATE_TEST_SUITE_P(Levels, ShaderAssetsGles, testing::ValuesIn(kGlesLevels),
                         [](const testing::TestParamInfo<LevelCase>& info) { return info.param.name; });
} // namespace
