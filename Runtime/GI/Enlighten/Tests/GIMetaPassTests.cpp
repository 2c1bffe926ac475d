// The meta pass and the albedo and emission renders on the OpenGL ES device
// over Mesa (llvmpipe): the five globals, which materials and passes draw in
// albedo and emission renders, the fallback and its message, and the fixture
// scene's first frame through the module's slot-74 step, whose albedo and
// emissive texels equal Golden/GIAlbedoEmission.txt.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GI/Enlighten/GIAlbedoEmission.h"
#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/GI/Enlighten/GIModuleStatics.h"
#include "Runtime/GI/Enlighten/Tests/GIGlesFixture.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Renderers/MeshNodeDraws.h"
#include "Runtime/Textures/SharedLightmapSettingsData.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"

using namespace gi_runtime_testing;

namespace
{
// Renders on a real device and judges the bytes read back. The first tests build records that
// place renderers in parts of a small image, draw them with Render and compare the texels with
// fixed colours. The later ones load the fixture scene, step the manager frame by frame, and
// compare texel dumps, atlas bytes or whole frames with stored goldens or with their own earlier
// state. The default pass context and the lighting settings are shared with the code under test,
// so values must be set there before the render that reads them.
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

// Four bytes without padding, in the order of the image's texels, so that Render can copy whole
// rows straight into a vector of these. The comparison and the stream operator let EXPECT_EQ work
// on texels and print them.
struct Rgba
{
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    // Without the casts a stream prints uint8_t as a character, not as a number.
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

// Alpha tells an undrawn texel from a drawn one: the drawn colours here have alpha 255.
constexpr Rgba kEmpty{0, 0, 0, 0};
// 0.8 * 255 = 204 and 0.2 * 255 = 51.
constexpr Rgba kRed{204, 51, 51, 255};
constexpr Rgba kGreen{51, 204, 51, 255};
// 0.97 * 255 = 247.35, which is stored as 247.
constexpr Rgba kMagenta{247, 0, 247, 255}; // the fallback's white-and-blue at most 0.97

// Stands in as the active colour space for a single render. It is installed by address, so it must
// be taken out again before it goes out of scope.
class LinearSpace : public IActiveColorSpaceSource
{
public:
    int32_t GetActiveColorSpace() const override { return kLinearColorSpace; }
};

class GIMetaPassTest : public GIGlesTest
{
protected:
    // The records' meta render into a w × h image, bytes red, green, blue, alpha.
    std::vector<Rgba> Render(bool emission, const std::vector<MetaPassRecord>& records, uint32_t flags, int32_t w = 12, int32_t h = 4)
    {
        Image image;
        EXPECT_TRUE(RenderGIMetaPass(emission, w, h, records.data(), records.size(), flags, image));
        // The vector starts as zeros, so a render that gives no image data reads as kEmpty
        // throughout, next to the failed expectation above.
        std::vector<Rgba> texels(static_cast<size_t>(w) * h);
        // Rows are copied one at a time because rowBytes may be larger than w * 4.
        for (int32_t y = 0; y < h && image.data != nullptr; ++y)
            std::memcpy(&texels[static_cast<size_t>(y) * w], image.data + static_cast<size_t>(y) * image.rowBytes,
                        static_cast<size_t>(w) * 4);
        return texels;
    }

    // Places a renderer in a vertical strip of the image: sx is the strip's width and ox its left
    // edge, as fractions, at full height. With sx 0.5 and ox 0.5 it fills the right half. It takes
    // any Object, so a test can also name one that is not a renderer.
    static MetaPassRecord Record(const Object& renderer, float sx, float ox)
    {
        MetaPassRecord record;
        record.instanceID = renderer.GetInstanceID();
        record.scaleOffset[0] = sx;
        record.scaleOffset[1] = 1;
        record.scaleOffset[2] = ox;
        record.scaleOffset[3] = 0;
        return record;
    }

    // Reads back what a render left in the default pass context. A global that is missing comes
    // back as -1 in all four components, which matches no expected row, so it fails the test
    // instead of passing as zero.
    static ShaderVector4f GlobalVector(const char* name)
    {
        const ShaderPropertySheet& globals = GetDefaultPassContext().properties;
        const int32_t index = globals.FindInType(GIProperty(name), kShaderPropertyVector);
        return index >= 0 ? globals.GetVectorAt(index) : ShaderVector4f{-1, -1, -1, -1};
    }

    // The fixture's systems loaded and run until the kit converged.
    bool LoadAndConverge()
    {
        Manager().LoadSceneData(m_Folder.c_str());
        // The frame limit ends the loop if the kit does not converge. The caller then gets false
        // and can stop there.
        for (int32_t frame = 0; frame < 32 && !Manager().AreAllSystemsReady(); ++frame)
            Frame();
        return Manager().AreAllSystemsReady();
    }

    // As for vectors, -1 marks a missing global, since the expected floats are 0 or above.
    static float GlobalFloat(const char* name)
    {
        const ShaderPropertySheet& globals = GetDefaultPassContext().properties;
        const int32_t index = globals.FindInType(GIProperty(name), kShaderPropertyFloat);
        return index >= 0 ? globals.GetFloatAt(index) : -1.0f;
    }
};

// The first argument is evaluated once, so a lookup is not repeated for each component. The
// do-while makes the macro one statement that takes a semicolon.
#define EXPECT_VECTOR(actual, X, Y, Z, W)                                                                                                  \
    do                                                                                                                                     \
    {                                                                                                                                      \
        const ShaderVector4f v = (actual);                                                                                                 \
        EXPECT_EQ(v.x, X);                                                                                                                 \
        EXPECT_EQ(v.y, Y);                                                                                                                 \
        EXPECT_EQ(v.z, Z);                                                                                                                 \
        EXPECT_EQ(v.w, W);                                                                                                                 \
    } while (false)

TEST_F(GIMetaPassTest, GlobalsFollowTheFlagsModeBoostAndColourSpace)
{
    struct Row
    {
        uint32_t flags;
        int32_t mode;
        float boost;
        bool linear;
        ShaderVector4f vertex, fragment;
        float oneOverBoost, useLinear;
    };
    // Flag 1 sets the fragment control's x and flag 2 its y, so flags 3 set both. The second row
    // passes no flags in albedo mode and still expects x. Flag 8 moves the vertex control from y
    // to x and leaves the fragment control at zero. The boost arrives as its inverse: 2 gives 0.5
    // and 4 gives 0.25.
    const Row rows[] = {
        {1, kMetaPassModeAlbedo, 1, false, {0, 1, 0, 0}, {1, 0, 0, 0}, 1, 0},
        {0, kMetaPassModeAlbedo, 2, false, {0, 1, 0, 0}, {1, 0, 0, 0}, 0.5f, 0},
        {2, kMetaPassModeEmission, 1, true, {0, 1, 0, 0}, {0, 1, 0, 0}, 1, 1},
        {6, kMetaPassModeEmission, 4, false, {0, 1, 0, 0}, {0, 1, 0, 0}, 0.25f, 0},
        {3, kMetaPassModeEmission, 1, false, {0, 1, 0, 0}, {1, 1, 0, 0}, 1, 0},
        {8, kMetaPassModeEmission, 1, false, {1, 0, 0, 0}, {0, 0, 0, 0}, 1, 0},
    };
    LinearSpace linear;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "flags " << row.flags << " mode " << row.mode);
        m_Settings->GetGISettings().m_AlbedoBoost = row.boost;
        SetActiveColorSpaceSource(row.linear ? &linear : nullptr);
        // With no records there is nothing to draw, but the globals are still set, and they are
        // all this test reads.
        RenderMetaPass(row.flags, nullptr, 0, row.mode);
        // Put back at once, so that neither the next row nor a later test sees this row's colour
        // space.
        SetActiveColorSpaceSource(nullptr);
        EXPECT_VECTOR(GlobalVector("korva_MetaVertexControl"), row.vertex.x, row.vertex.y, row.vertex.z, row.vertex.w);
        EXPECT_VECTOR(GlobalVector("korva_MetaFragmentControl"), row.fragment.x, row.fragment.y, row.fragment.z, row.fragment.w);
        EXPECT_EQ(GlobalFloat("korva_OneOverOutputBoost"), row.oneOverBoost);
        // The same limit is expected in every row, whatever the boost.
        EXPECT_EQ(GlobalFloat("korva_MaxOutputValue"), 0.97f);
        EXPECT_EQ(GlobalFloat("korva_UseLinearSpace"), row.useLinear);
    }
}

TEST_F(GIMetaPassTest, AnAlbedoRenderDrawsEveryMetaMaterialInItsUVRectangle)
{
    // In 8 texels of width the two halves are x 0 to 3 and x 4 to 7.
    const std::vector<Rgba> texels = Render(false, {Record(*m_Left, 0.5f, 0), Record(*m_Right, 0.5f, 0.5f)}, kMetaFlagAlbedo, 8, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(texels[y * 8 + x], x < 4 ? kRed : kGreen) << x << ", " << y;
}

// A renderer's own property block goes to the device after its material's
// pass, so its values win over the material's.
TEST_F(GIMetaPassTest, ARenderersPropertyBlockOverridesItsMaterialsValues)
{
    // The right renderer has no such block and must stay green, which shows that the values do not
    // carry over to the next draw.
    m_Left->GetUniquePropertySheet().SetVector(GIProperty("_Color"), ShaderVector4f{0.2f, 0.2f, 0.8f, 1.0f}, 0);
    const std::vector<Rgba> texels = Render(false, {Record(*m_Left, 0.5f, 0), Record(*m_Right, 0.5f, 0.5f)}, kMetaFlagAlbedo, 8, 2);
    const Rgba blue{51, 51, 204, 255};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(texels[y * 8 + x], x < 4 ? blue : kGreen) << x << ", " << y;
}

TEST_F(GIMetaPassTest, AnEmissionRenderDrawsTheMaterialsItsFlagsAsk)
{
    // Three renderers in thirds of the square, emissive in real time (1), in
    // neither (5) and baked (2).
    const ColorRGBAf glow(19.4f, 9.7f, 0.0f, 1);
    // All three renderers share one quad. Their records alone put them in different thirds of the
    // image.
    Mesh& quad = MakeQuadMesh();
    MeshRenderer& realtime = MakeRenderer("Realtime", quad, {MakeMaterial("Test/GIMeta", "R", ColorRGBAf(1, 1, 1, 1), 1, glow)}, {});
    MeshRenderer& neither = MakeRenderer("Neither", quad, {MakeMaterial("Test/GIMeta", "N", ColorRGBAf(1, 1, 1, 1), 5, glow)}, {});
    MeshRenderer& baked = MakeRenderer("Baked", quad, {MakeMaterial("Test/GIMeta", "B", ColorRGBAf(1, 1, 1, 1), 2, glow)}, {});
    const std::vector<MetaPassRecord> records = {Record(realtime, 1 / 3.0f, 0), Record(neither, 1 / 3.0f, 1 / 3.0f),
                                                 Record(baked, 1 / 3.0f, 2 / 3.0f)};
    // 9.7 / 97 * 255 = 25.5, which is stored as 25.
    const Rgba lit{51, 25, 0, 255}; // 19.4 / 97 and 9.7 / 97 of 255
    struct Row
    {
        uint32_t flags;
        Rgba thirds[3];
    };
    // With both flags the baked third lights up as well, while the material with flags 5 stays
    // dark in both rows.
    for (const Row& row : {Row{kMetaFlagEmissionRealtime, {lit, kEmpty, kEmpty}},
                           Row{kMetaFlagEmissionRealtime | kMetaFlagEmissionBaked, {lit, kEmpty, lit}}})
    {
        const std::vector<Rgba> texels = Render(true, records, row.flags, 12, 2);
        // The first row of texels is enough, since the strips run the full height. x / 4 gives the
        // third: x 7 is in third 1.
        for (int32_t x = 0; x < 12; ++x)
            EXPECT_EQ(texels[x], row.thirds[x / 4]) << "flags " << row.flags << " x " << x;
    }
}

TEST_F(GIMetaPassTest, AnEmptySlotDrawsItsSubmeshWithTheFallbacksMetaPass)
{
    // Three submeshes lie in bands above each other, one per material slot, so the colour of a
    // band tells which material drew it.
    Mesh& bands = MakeQuadMesh(3);
    MeshRenderer& renderer = MakeRenderer("Bands", bands, {m_Red, nullptr, m_Green}, {});
    const std::vector<Rgba> texels = Render(false, {Record(renderer, 1, 0)}, kMetaFlagAlbedo, 2, 6);
    const Rgba expected[3] = {kRed, kMagenta, kGreen};
    // Six rows over three bands make two rows per band, so y / 2 is the slot: rows 2 and 3 belong
    // to the empty one.
    for (int32_t y = 0; y < 6; ++y)
        EXPECT_EQ(texels[y * 2], expected[y / 2]) << y;
}

TEST_F(GIMetaPassTest, WithoutAnyMetaPassTheSlotIsReportedAndNotDrawn)
{
    // The fallback's shader is swapped for one without a meta pass, so neither the material nor
    // its fallback can draw.
    m_Hooks.shaders["Standard"] = m_Hooks.shaders["Test/GINoMeta"];
    // The standard material that exists already would keep its old shader, so it is destroyed to
    // have the fallback made from the swapped one.
    DestroySingleObject(GetStandardMaterial());
    Mesh& quad = MakeQuadMesh(2);
    // One slot holds a named material and the other none. The message gives the name for the first
    // and N/A for the second.
    MeshRenderer& renderer =
        MakeRenderer("NoMetaObject", quad, {MakeMaterial("Test/GINoMeta", "Plain", ColorRGBAf(1, 1, 1, 1)), nullptr}, {});
    LogCapture log;
    const std::vector<Rgba> texels = Render(false, {Record(renderer, 1, 0)}, kMetaFlagAlbedo, 4, 4);
    for (const Rgba& texel : texels)
        EXPECT_EQ(texel, kEmpty);
    // Plain console output, once per pair and per call: the render draws twice.
    const std::vector<std::string> lines = LogCapture::ConsoleLines();
    // Compares whole lines with their newline, so a longer or differently ended message does not
    // count.
    auto count = [&](const std::string& text) { return std::count(lines.begin(), lines.end(), text); };
    EXPECT_EQ(count("GI: material 'Plain' does not have Meta pass, and could not find default material. Object 'NoMetaObject' will not "
                    "be affecting GI.\n"),
              2);
    EXPECT_EQ(count("GI: material 'N/A' does not have Meta pass, and could not find default material. Object 'NoMetaObject' will not "
                    "be affecting GI.\n"),
              2);
    // Two slots times two draws: no other line may appear.
    EXPECT_EQ(lines.size(), 4u);
}

TEST_F(GIMetaPassTest, RecordsOfOtherObjectsDrawNothing)
{
    LogCapture log;
    MetaPassRecord none;
    // The first record's ID is meant to belong to no object, while the second record names an
    // object that exists but is no renderer. Both are passed over without a message.
    none.instanceID = 987654;
    const std::vector<Rgba> texels = Render(false, {none, Record(*m_Settings, 1, 0)}, kMetaFlagAlbedo, 4, 4);
    for (const Rgba& texel : texels)
        EXPECT_EQ(texel, kEmpty);
    EXPECT_TRUE(LogCapture::Console().empty());
}

// The fixture's systems through the module's frame step: the first frame
// renders both systems at twice their albedo size, dilates, halves and hands
// the texels to the kit.
std::string TexelDump(EnlightenRuntimeManager& manager, const Hash128& system, const char* name)
{
    std::ostringstream dump;
    RadiosityData* data = manager.FindRadiosityData(system);
    // A system that is not loaded gives a word in place of texels, so a comparison with a real
    // dump fails in plain text.
    if (data == nullptr)
        return "missing";
    int32_t w = 0, h = 0;
    Enlighten::GetTextureSize(data->m_SystemCore, w, h);
    // Both textures have the size read from the system's core, so one pair of loops serves the two
    // of them.
    for (const auto& [kind, bytes] : {std::pair("albedo", data->m_AlbedoTextureData), std::pair("emission", data->m_EmissiveTextureData)})
    {
        dump << name << " " << kind << " " << w << "x" << h << "\n";
        const auto* texels = static_cast<const uint8_t*>(bytes);
        for (int32_t y = 0; y < h; ++y)
        {
            for (int32_t x = 0; x < w; ++x)
            {
                // Eight hex digits, a space and the closing zero fill exactly 10 characters.
                char text[10];
                const uint8_t* t = texels + (static_cast<size_t>(y) * w + x) * 4;
                std::snprintf(text, sizeof(text), "%02x%02x%02x%02x ", t[0], t[1], t[2], t[3]);
                dump << text;
            }
            dump << "\n";
        }
    }
    return dump.str();
}

TEST_F(GIMetaPassTest, TheFirstFrameRendersEachSystemsAlbedoAndEmission)
{
    LogCapture log;
    Manager().LoadSceneData(m_Folder.c_str());
    ASSERT_EQ(Manager().GetSystems().size(), 2u);
    Frame();
    EXPECT_EQ(Manager().GetMaterialQueueSize(), 0u);
    // Two systems were rendered, but their texels go to the kit in one update.
    EXPECT_EQ(Manager().GetAlbedoUpdateCount(), 1u);
    // The golden holds both dumps in one text, so the order walls, then floor is part of it.
    const std::string dump = TexelDump(Manager(), m_Scene.inputA, "walls") + TexelDump(Manager(), m_Scene.inputB, "floor");
    ExpectGoldenText(KORVA_GI_GOLDEN_DIR, "GIAlbedoEmission.txt", dump);
    EXPECT_EQ(LogCapture::Count("Failed to issue albedo update."), 0);
}

TEST_F(GIMetaPassTest, TheSystemsConvergeAndANewEmissionColourChangesTheOutput)
{
    LogCapture log;
    Manager().LoadSceneData(m_Folder.c_str());
    Frame();
    int32_t frames = 1;
    // The limit keeps a kit that does not converge from hanging the test, and the expectation
    // after the loop then reports the frame count.
    while (!Manager().AreAllSystemsReady() && frames < 64)
    {
        Frame();
        ++frames;
    }
    EXPECT_TRUE(Manager().AreAllSystemsReady()) << frames << " frames";
    EXPECT_GT(frames, 2) << "not ready before the kit converged";

    // The floor's rectangle of the shared atlas, before and after.
    auto floorBytes = [&]
    {
        const std::vector<uint8_t> atlas = Pixels(Manager().GetOutputTexture(m_Scene.dataB, 0));
        std::vector<uint8_t> rect;
        // The floor is an 8 × 8 block in an atlas 64 texels wide, at four bytes a texel. Its row y
        // starts at (y * 64 + offsetBX) * 4, so row 1 lies 256 bytes after row 0.
        for (int32_t y = 0; y < 8; ++y)
            rect.insert(rect.end(), atlas.begin() + (y * 64 + m_Scene.offsetBX) * 4, atlas.begin() + (y * 64 + m_Scene.offsetBX + 8) * 4);
        return rect;
    };
    // Taken after convergence, so a later difference comes from the new emission and not from
    // light still settling.
    const std::vector<uint8_t> before = floorBytes();
    EXPECT_TRUE(Manager().SetEmissive(m_Floor, ColorRGBAf(1, 0, 0, 1)));
    EXPECT_EQ(Manager().GetAlbedoQueueSize(), 1u);
    // SetEmissive only queues the change. The next frame empties the queue and writes the output,
    // so the count is read before that frame.
    const uint32_t outputs = Manager().GetOutputUpdateCount();
    Frame();
    EXPECT_EQ(Manager().GetAlbedoQueueSize(), 0u);
    EXPECT_GT(Manager().GetOutputUpdateCount(), outputs);
    EXPECT_NE(floorBytes(), before);
}

TEST_F(GIMetaPassTest, UpdatingARenderersMaterialsReRendersOnlyItsSystem)
{
    LogCapture log;
    Manager().LoadSceneData(m_Folder.c_str());
    Frame();
    RadiosityData* walls = Manager().FindRadiosityData(m_Scene.inputA);
    RadiosityData* floor = Manager().FindRadiosityData(m_Scene.inputB);
    ASSERT_TRUE(walls != nullptr && floor != nullptr);
    // Both dumps are taken after the first frame has rendered both systems, so a later change can
    // only come from another render.
    const std::string floorBefore = TexelDump(Manager(), m_Scene.inputB, "floor");
    const std::string wallsBefore = TexelDump(Manager(), m_Scene.inputA, "walls");
    // Both materials change, but just the left renderer's update is asked for below. The floor's
    // unchanged texels therefore show that its system was skipped, not that it had nothing new to
    // show.
    m_Red->SetColor(GIProperty("_Color"), ColorRGBAf(0.1f, 0.1f, 0.9f, 1));
    m_Glow->SetColor(GIProperty("_Color"), ColorRGBAf(0.9f, 0.9f, 0.1f, 1));
    EXPECT_TRUE(Manager().UpdateMaterials(m_Left->GetInstanceID()));
    EXPECT_EQ(Manager().GetMaterialQueueSize(), 1u);
    Frame();
    EXPECT_NE(TexelDump(Manager(), m_Scene.inputA, "walls"), wallsBefore);
    EXPECT_EQ(TexelDump(Manager(), m_Scene.inputB, "floor"), floorBefore) << "the floor's system was not rendered";
}
// The converged fixture drawn with the forward pass that samples
// "korva_DynamicLightmap": the published triple in the lightmap settings'
// snapshot bound as the forward loop binds it, each renderer at its
// real-time lightmap scale and offset in the shared atlas.
TEST_F(GIMetaPassTest, AFrameLitByThePublishedAtlasEqualsTheGolden)
{
    LogCapture log;
    ASSERT_TRUE(LoadAndConverge());
    // Acquiring takes a reference on the snapshot, which the Release after the frame gives back.
    // The snapshot must stay held while its textures are bound.
    SharedLightmapSettingsData* snapshot = m_Settings->AcquireSharedData();
    ASSERT_NE(snapshot, nullptr);
    // Both systems write into one shared atlas, so a single entry is published.
    ASSERT_EQ(snapshot->GetDynamicLightmapCount(), 1u);
    Texture2D* rgbm = Manager().GetOutputTexture(m_Scene.dataA, 0);
    ASSERT_NE(rgbm, nullptr);
    EXPECT_EQ(snapshot->GetDynamicLightmaps()[0].lightmap, rgbm->GetTextureID());

    m_Gles.BeginBlackFrame();
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    // The view is 3 units wide and high around the origin, without perspective.
    projection.SetOrtho(-1.5f, 1.5f, -1.5f, 1.5f, -10.0f, 10.0f);
    device.SetProjectionMatrix(projection);
    ShaderPassContext& context = GetDefaultPassContext();
    // No static lightmap, and entry 0 of the dynamic ones. This is set once, before the loop,
    // because all three renderers sample the same atlas.
    SetLightmapBuiltins(snapshot, kNoStaticLightmap, 0, context);
    const int32_t dynamicST = FindBuiltinVectorIndex("korva_DynamicLightmapST");
    for (MeshRenderer* renderer : {m_Left, m_Right, m_Floor})
    {
        const Vector4f st = AtlasScaleOffset(*renderer);
        // Set for each renderer before its pass and draw. Otherwise it would sample the atlas at
        // the previous renderer's rectangle.
        SetBuiltinVectorValue(dynamicST, st.x, st.y, st.z, st.w);
        Material* material = static_cast<Material*>(Object::IDToPointer(renderer->GetMaterial(0)));
        device.SetWorldMatrix(renderer->GetGameObject().GetTransform().GetLocalToWorldMatrix());
        // SetPass returns the vertex channels that the shader wants and the draw needs them, so a
        // null result ends the test here.
        const uint32_t* channels = material->SetPass(0, context, 0);
        ASSERT_NE(channels, nullptr);
        DrawMeshSubmesh(*channels, *renderer->GetCachedMesh(), 0);
    }
    const std::vector<uint8_t> frame = m_Gles.EndFrameReadingPixels();
    snapshot->Release();
    ExpectGoldenFrame(frame, kGIGlesSide, KORVA_GI_GOLDEN_DIR, KORVA_GI_FAILURE_DIR, "GILitFrame");
}

// The same scene through a camera's render: the renderers carry the real-time
// lightmap index and atlas scale and offset that their scene stores, and the
// forward loop binds the snapshot's triple itself. Where the floor overlaps
// the walls the loop's order shows, not the hand-drawn one.
TEST_F(GIMetaPassTest, ACameraRenderLitByThePublishedAtlasEqualsTheGolden)
{
    LogCapture log;
    ASSERT_TRUE(LoadAndConverge());
    for (MeshRenderer* renderer : {m_Left, m_Right, m_Floor})
    {
        // Index 0 is the one published atlas. The index and the rectangle must be on the renderer
        // before the camera renders, since nothing is bound by hand here.
        renderer->SetDynamicLightmapIndex(0);
        renderer->SetLightmapTilingOffsetDynamic(AtlasScaleOffset(*renderer));
    }
    const std::vector<uint8_t> frame = RenderThroughCamera();
    ExpectGoldenFrame(frame, kGIGlesSide, KORVA_GI_GOLDEN_DIR, KORVA_GI_FAILURE_DIR, "GILitCameraFrame");
}
} // namespace
