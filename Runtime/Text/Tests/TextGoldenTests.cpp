// Laid-out texts drawn on the OpenGL ES device over Mesa (surfaceless EGL,
// llvmpipe, 128 x 128) with the built-in font that korva-data writes: each
// text's mesh goes through DrawMeshWithMatrix under the font's material, with
// a projection that fits the text into the frame, and the frame equals
// Golden/<name>.png byte for byte. Each golden records GL_RENDERER,
// GL_VERSION, the FreeType version and the checksums of the font files the
// glyphs came from. KORVA_UPDATE_GOLDEN=1 rewrites them after a review.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Renderers/MeshNodeDraws.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RendererPage.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/Tests/FontTestSupport.h"
#include "Runtime/Text/Tests/GoldenFontFiles.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGeneratorCache.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/TexturePage.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/DataTool/DataTool.h"
#include "tools/TestSupport/PersistenceTestSupport.h"

namespace
{
const ::testing::Environment* const s_TextGoldenEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);
constexpr int32_t kSide = 128;

std::u16string ToUtf16(const std::string& utf8)
{
    const UTF16String converted(utf8.c_str());
    return std::u16string(reinterpret_cast<const char16_t*>(converted.GetData()), static_cast<size_t>(converted.GetLength()));
}

class TextGoldenTests : public PlayerDataFolderFixture
{
protected:
    void SetUp() override
    {
        SetShellDeviceServices(&m_Shell);
        SetTextureServices(&GetTexturePage());
        // Without it a material's texture resolves to none, and an empty unit
        // samples opaque: every glyph a solid box.
        SetShaderTextureQueries(&GetTextureShaderQueries());
        PlayerDataFolderFixture::SetUp();
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kSide)) << m_Gles.Shell().GetLastError();
        CreateVertexFormatCache();
        StaticVertexFormat::InitializeAll();
        RegisterTextRenderingModule();

        DataDescription description;
        std::string error, summary;
        ASSERT_TRUE(ParseDataDescription("scene A\n", "game.txt", description, error)) << error;
        ASSERT_TRUE(BuildDataBundle(description, m_Folder / "bundle", DataBuildOptions(), summary, error)) << error;
        SetCurrentDirectory((m_Folder / "bundle/Data").c_str());
        ASSERT_EQ(GetPersistentManager().LoadFileCompletelyByPath("korva default resources"), 0);
        m_Font = dynamic_cast<TextRendering::Font*>(
            Object::IDToPointer(GetPersistentManager().InstanceIDFromPathAndLocalID("korva default resources", 10100)));
        ASSERT_NE(m_Font, nullptr);
        m_Material = dynamic_cast<Material*>(Object::IDToPointer(m_Font->GetMaterial()));
        ASSERT_NE(m_Material, nullptr);
        SetMeshServices(&GetRendererPage());
    }
    void TearDown() override
    {
        TextRendering::FlushTextMeshGenerators();
        RemoveTextRenderingModule();
        PlayerDataFolderFixture::TearDown();
        SetMeshServices(nullptr);
        DestroyVertexFormatCache();
        SetShaderTextureQueries(nullptr);
        SetTextureServices(nullptr);
        SetShellDeviceServices(nullptr);
    }

    // The files the text's glyphs came from, with their checksums.
    EAGL::PNGText FontLines(const std::u16string& text) const
    {
        int major = 0, minor = 0, patch = 0;
        FT_Library_Version(TextRendering::GetFreeTypeLibrary(), &major, &minor, &patch);
        EAGL::PNGText lines = {{"FreeType", std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch)}};
        const TextRendering::FontContent& content = m_Font->GetContent();
        std::map<std::string, std::string> files;
        for (char16_t c : std::set<char16_t>(text.begin(), text.end()))
        {
            if (c < 32)
                continue;
            FT_Face face = TextRendering::FindFaceForCharacter(*content.m_FaceMap, content.m_FontNames, content.m_FallbackFonts, 0,
                                                               static_cast<uint32_t>(c));
            if (face == nullptr)
                continue;
            const std::string family = face->family_name;
            font_testing::NoteFontFile(family, KORVA_BUILTIN_FONT_FILE, files);
        }
        for (const auto& [family, path] : files)
            lines.push_back({"Font " + family, path + " fnv1a64 " + font_testing::FileChecksum(path)});
        return lines;
    }

    // The mesh under the font's material, scaled to fit 90 % of the frame; a
    // mesh in layout space (y down) is turned upright.
    // The material is the one korva-data wrote: its "_MainTex" is the font's texture.
    std::vector<uint8_t> DrawFrame(Mesh& mesh, bool layoutSpace)
    {
        const AABB& bounds = mesh.GetLocalAABB();
        const float largest = std::max(bounds.m_Extent.x, bounds.m_Extent.y);
        EXPECT_GT(largest, 0.0f);
        if (!(largest > 0.0f))
            return {};
        const float scale = 0.9f / largest;
        Matrix4x4f fit;
        const float up = layoutSpace ? -scale : scale;
        fit.SetTRS(Vector3f(-bounds.m_Center.x * scale, -bounds.m_Center.y * up, 0.0f), Quaternionf::identity(),
                   Vector3f(scale, up, scale));
        mesh.UploadMeshData();
        m_Gles.BeginBlackFrame();
        const uint32_t* channels = m_Material->SetPass(0, GetDefaultPassContext(), 0);
        EXPECT_NE(channels, nullptr);
        if (channels != nullptr)
            DrawMeshWithMatrix(*channels, mesh, fit, -1, 1);
        return m_Gles.EndFrameReadingPixels();
    }

    void ExpectFrame(Mesh& mesh, const std::u16string& text, const char* name, bool layoutSpace = true)
    {
        ExpectGoldenFrame(DrawFrame(mesh, layoutSpace), kSide, KORVA_TEXT_GOLDEN_DIR, KORVA_TEXT_FAILURE_DIR, name, FontLines(text));
    }

    Mesh& Laid(const std::string& text, bool richText = true, int32_t fontSize = 32)
    {
        TextRendering::TextMeshSettings settings;
        settings.fontSize = fontSize;
        settings.richText = richText;
        settings.alignment = 1;
        return *TextRendering::GetTextMeshGenerator(UTF16String(text.c_str()), m_Font, settings).GetMesh();
    }

    font_testing::FakeShellFonts m_Shell;
    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    TextRendering::Font* m_Font = nullptr;
    Material* m_Material = nullptr;
};

TEST_F(TextGoldenTests, ALevelButtonsLabelBeforeAndAfterItsTextIsSet)
{
    GameObject& button = *CreateGameObjectWithName("Level 12");
    auto& label = *static_cast<TextRenderingPrivate::TextMesh*>(AddComponentByName(button, "TextMesh", nullptr));
    // The bundle's font, which the built-in table names "Arial.ttf".
    label.SetFont(m_Font->GetInstanceID());
    label.SetFontSize(64);
    label.SetAnchor(4);
    label.SetAlignment(1);
    label.SetCharacterSize(0.3f);
    // As a loaded scene awakes it: the renderer gets the mesh and the font's material.
    label.AwakeAfterLoad(kDidLoadFromDisk);
    label.SetText("Level 12");
    auto* renderer = static_cast<MeshRenderer*>(button.QueryComponentByType(MeshRenderer::GetClassRecordStatic()));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetSharedMesh(), label.GetMesh()->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterial(0), m_Font->GetMaterial()) << "the font's material in the empty slot";
    ExpectFrame(*label.GetMesh(), u"Level 12", "textmesh-level-12", false);

    // What "KorvaEngine.TextMesh::set_text" calls.
    GetTextServices().SetTextMeshText(label, EngineString("Level 13"));
    EXPECT_EQ(label.GetText(), EngineString("Level 13"));
    ExpectFrame(*label.GetMesh(), u"Level 13", "textmesh-level-13", false);
}

// Glyphs drawn from the atlas, not as boxes: on the middle row of an "O" the
// ring's strokes are lit while its hole and the gaps beside it stay dark.
TEST_F(TextGoldenTests, AGlyphsHoleStaysDark)
{
    FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    EXPECT_EQ(m_Material->GetTexture(mainTex.index), Object::IDToPointer(m_Font->GetTexture())) << "korva-data's font material";
    const std::vector<uint8_t> pixels = DrawFrame(Laid("O", false), true);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSide) * kSide * 4);
    const auto red = [&pixels](int32_t x, int32_t y) { return pixels[(static_cast<size_t>(y) * kSide + x) * 4]; };
    const int32_t middle = kSide / 2;
    int32_t lit = 0, firstLit = -1, lastLit = -1;
    for (int32_t x = 0; x < kSide; ++x)
    {
        if (red(x, middle) > 200)
        {
            ++lit;
            firstLit = firstLit < 0 ? x : firstLit;
            lastLit = x;
        }
    }
    ASSERT_GT(lit, 0) << "no glyph drawn";
    EXPECT_LT(red(middle, middle), 40) << "the hole of the O";
    EXPECT_LT(lit, (lastLit - firstLit + 1) / 2) << "the row across the O is mostly lit: a solid box";
}

TEST_F(TextGoldenTests, TheMenusLanguageLabels)
{
    ExpectFrame(Laid("日本語"), ToUtf16("日本語"), "text-japanese");
    ExpectFrame(Laid("한국어"), ToUtf16("한국어"), "text-korean");
    ExpectFrame(Laid("Русский"), ToUtf16("Русский"), "text-russian");
}

TEST_F(TextGoldenTests, TheTitlesIntroWithRichTextOff)
{
    ExpectFrame(Laid("One tap.", false), u"One tap.", "text-one-tap");
}

TEST_F(TextGoldenTests, ALocalizedTextWhoseBreakMarkerBecameALineFeed)
{
    // The localized-text script's replacement of "<br>".
    std::string text = "Level complete!<br>Tap to go on";
    text.replace(text.find("<br>"), 4, "\n");
    ExpectFrame(Laid(text), ToUtf16(text), "text-two-lines");
}
} // namespace
