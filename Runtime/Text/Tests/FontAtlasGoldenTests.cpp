// The built-in font on the OpenGL ES device over Mesa: korva-data writes the
// default resources into a bundle, the persistent manager loads "Arial.ttf",
// every character of the game's texts (Content/Game/strings.txt, all eleven
// languages) is requested at size 32, and the atlas texture, read back through
// a framebuffer, equals Golden/font-atlas.png byte for byte. The PNG records
// GL_RENDERER, GL_VERSION, the FreeType version and the checksums of the font
// files the glyphs came from.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Text/FontAtlas.h"
#include "Runtime/Text/Tests/FontTestSupport.h"
#include "Runtime/Text/Tests/GoldenFontFiles.h"
#include "Runtime/Textures/Tests/TexelFetchPass.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/DataTool/DataTool.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/PersistenceTestSupport.h"

namespace
{
// Holding the result in a namespace-scope constant makes the registration run during static
// initialisation, before the tests start.
const ::testing::Environment* const s_FontGoldenEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

// The texts of the game's strings file: labels and localized lines after
// their language code, plain texts after their key.
std::u16string GameTexts()
{
    std::ifstream file(KORVA_GAME_STRINGS_FILE);
    std::string line, texts;
    while (std::getline(file, line))
    {
        // Skips blank lines, comments and the lines that only structure the file. rfind with
        // position 0 looks at the start of the line alone, so it is a prefix test.
        if (line.empty() || line[0] == '#' || line == "languages" || line == "end" || line.rfind("text ", 0) == 0)
            continue;
        size_t start = line.find(' ');
        // These lines have a keyword and a key ahead of the text, so it begins after the second
        // space: "plain title Start" gives "Start". Other lines have one word ahead of it. A line
        // with no space adds nothing.
        if (line.rfind("plain ", 0) == 0)
            start = line.find(' ', start + 1);
        if (start != std::string::npos)
            texts += line.substr(start + 1);
    }
    // Decodes the collected UTF-8 by hand into the 16-bit units the atlas takes.
    std::u16string out;
    for (size_t i = 0; i < texts.size();)
    {
        const auto byte = static_cast<unsigned char>(texts[i]);
        // The lead byte tells how many continuation bytes follow.
        const int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
        // further bytes. E3 81 82 starts with 3, becomes 0xC1 after the second byte and 0x3042
        // after the third.
        uint32_t code = extra == 0 ? byte : byte & (0x3F >> extra);
        // The bound on i + k keeps a sequence cut off at the end of the text from reading past it.
        for (int k = 1; k <= extra && i + k < texts.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(texts[i + k]) & 0x3F);
        out.push_back(static_cast<char16_t>(code));
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

bool IsCJK(char16_t c)
{
    // Kana, ideographs, Hangul syllables and both jamo blocks, full-width forms and CJK
    // punctuation. The test expects a different font family inside these ranges than outside them,
    // so a language with new characters may need a range here.
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) ||
           (c >= 0x3130 && c <= 0x318F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

class FontAtlasGoldenTests : public PlayerDataFolderFixture
{
protected:
    void SetUp() override
    {
        // The services go in before the base fixture's set-up, and the device starts last.
        SetShellDeviceServices(&m_Shell);
        SetTextureServices(&GetTexturePage());
        PlayerDataFolderFixture::SetUp();
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, 128)) << m_Gles.Shell().GetLastError();
    }
    // Undoes SetUp in reverse. The shell services point at a member of this fixture, so they are
    // cleared before the fixture is destroyed and the pointer would dangle.
    void TearDown() override
    {
        PlayerDataFolderFixture::TearDown();
        SetTextureServices(nullptr);
        SetShellDeviceServices(nullptr);
    }

    font_testing::FakeShellFonts m_Shell;
    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
};

TEST_F(FontAtlasGoldenTests, EveryGlyphOfTheGamesElevenLanguagesLandsInTheBuiltInFontsAtlas)
{
    DataDescription description;
    std::string error, summary;
    ASSERT_TRUE(ParseDataDescription("scene A\n", "game.txt", description, error)) << error;
    ASSERT_TRUE(BuildDataBundle(description, m_Folder / "bundle", DataBuildOptions(), summary, error)) << error;
    // The resources are loaded below by a bare name, which resolves against this directory.
    SetCurrentDirectory((m_Folder / "bundle/Data").c_str());
    LogCapture log(true);
    ASSERT_EQ(GetPersistentManager().LoadFileCompletelyByPath("korva default resources"), 0);
    // The cast gives null for a missing object as well as for one of another type, and the
    // assertion below stops the test in both cases.
    auto* font = dynamic_cast<TextRendering::Font*>(
        Object::IDToPointer(GetPersistentManager().InstanceIDFromPathAndLocalID("korva default resources", 10100)));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->IsDynamic());
    EXPECT_EQ(font->GetFontSize(), 16);
    EXPECT_NE(font->GetMaterial(), 0);
    auto* texture = dynamic_cast<Texture2D*>(Object::IDToPointer(font->GetTexture()));
    ASSERT_NE(texture, nullptr);

    const std::u16string texts = GameTexts();
    // An unreadable strings file yields an empty text. Without this floor the test would go on and
    // compare an almost empty atlas.
    ASSERT_GT(texts.size(), 500u);
    TextRendering::FontContent& content = font->GetContent();
    // One request for the whole text, at 32 while the font's own size is 16. The packing depends
    // on how characters are grouped into requests, so splitting this call could move glyphs and
    // change the golden image.
    ASSERT_TRUE(TextRendering::EnsureCharactersInAtlas(content, texts.data(), static_cast<int32_t>(texts.size()), 32, 0, nullptr, 1.0f));
    std::printf("atlas %u x %u, block %u, %zu characters\n", content.m_TexWidth, content.m_TexHeight, content.m_BlockSize,
                content.m_CharacterTable.size());
    EXPECT_GT(content.m_TexWidth * content.m_TexHeight, 256u * 256u) << "the texture grew";
    EXPECT_EQ(LogCapture::Count("Failed to update dynamic font"), 0);

    // Which face each glyph came from, and the files behind them.
    std::set<char16_t> distinct(texts.begin(), texts.end());
    std::map<std::string, std::string> files;
    for (char16_t c : distinct)
    {
        if (c < 32)
            continue;
        FT_Face face = TextRendering::FindFaceForCharacter(*content.m_FaceMap, content.m_FontNames, content.m_FallbackFonts, 0,
                                                           static_cast<uint32_t>(c));
        ASSERT_NE(face, nullptr) << static_cast<int>(c);
        const std::string family = face->family_name;
        // A prefix suffices for these characters, as the family name goes on with a regional
        // suffix; the others must match the full name.
        if (IsCJK(c))
            EXPECT_EQ(family.rfind("Noto Sans CJK", 0), 0u) << static_cast<int>(c) << " from " << family;
        else
            EXPECT_EQ(family, "DejaVu Sans") << static_cast<int>(c);
        // Collects the file behind each family; the map is written into the image's text records
        // further down.
        font_testing::NoteFontFile(family, KORVA_BUILTIN_FONT_FILE, files);
    }

    texture_testing::TexelFetchPass pass;
    const int32_t width = static_cast<int32_t>(content.m_TexWidth), height = static_cast<int32_t>(content.m_TexHeight);
    const std::vector<uint8_t> rgba = pass.Fetch(m_Gles.Device(), texture->GetTextureID(), 0, width, height);
    // Four bytes a texel, checked before the loops below index into the array.
    ASSERT_EQ(rgba.size(), static_cast<size_t>(width) * height * 4);
    // Coverage as white on black, the texture's row 0 first: glyphs go up
    // top row first, so they stand upright in the file.
    EAGL::Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(rgba.size());
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            // The coverage sits in the fourth byte. For x = 3, y = 2 in a texture 512 wide that is
            // (2 * 512 + 3) * 4 + 3 = 4111.
            const uint8_t alpha = rgba[(static_cast<size_t>(y) * width + x) * 4 + 3];
            uint8_t* pixel = &image.pixels[(static_cast<size_t>(y) * width + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = alpha;
            pixel[3] = 255;
        }

    const GraphicsCaps& caps = *GetGraphicsCaps();
    int major = 0, minor = 0, patch = 0;
    // Asks the library that is actually linked, not the headers the test was compiled with.
    FT_Library_Version(TextRendering::GetFreeTypeLibrary(), &major, &minor, &patch);
    EAGL::PNGText text = {{"GL_RENDERER", caps.rendererString.c_str()},
                          {"GL_VERSION", caps.driverVersionString.c_str()},
                          {"FreeType", std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch)}};
    // A std::map iterates in key order, so the font records come out in the same order on every
    // run.
    for (const auto& [family, path] : files)
        text.push_back({"Font " + family, path + " fnv1a64 " + font_testing::FileChecksum(path)});

    const std::string goldenPath = std::string(KORVA_FONT_GOLDEN_DIR) + "/font-atlas.png";
    EAGL::Image golden;
    EAGL::PNGText goldenText;
    // The result is only kept here and judged further down, because a run that updates the golden
    // must also work when none exists yet.
    const bool haveGolden = EAGL::ReadPNGFile(goldenPath, golden, goldenText, error);
    // With the variable set, the new image replaces the golden and the test ends without comparing
    // anything.
    if (std::getenv("KORVA_UPDATE_GOLDEN") != nullptr)
    {
        ::mkdir(KORVA_FONT_GOLDEN_DIR, 0755);
        ASSERT_TRUE(EAGL::WritePNGFile(goldenPath, image, text, error)) << error;
        return;
    }
    ASSERT_TRUE(haveGolden) << error;
    ASSERT_EQ(golden.width, image.width);
    ASSERT_EQ(golden.height, image.height);
    // Only pixels decide. The text records may differ, for instance in the driver's version
    // string, without failing the test.
    if (golden.pixels != image.pixels)
    {
        ::mkdir(KORVA_FONT_FAILURE_DIR, 0755);
        const std::string failurePath = std::string(KORVA_FONT_FAILURE_DIR) + "/font-atlas.png";
        EAGL::WritePNGFile(failurePath, image, text, error);
        std::string made;
        // Lists what the golden was made with, so that a changed renderer, FreeType or font file
        // can be told from a change in the packing.
        for (const auto& entry : goldenText)
            made += "\n  " + entry.first + "=" + entry.second;
        ADD_FAILURE() << "the atlas differs from its golden; written to " << failurePath << "\n golden made with" << made;
    }
}
} // namespace
