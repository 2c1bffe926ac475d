// The font paths against their peers, in one run: 200 new Latin and Cyrillic
// glyphs at size 32 into the atlas of a dynamic font on llvmpipe (rasterise,
// pack, upload) against FreeType rendering the same glyphs plus one
// glTexSubImage2D each; a fully cached 100-character request against 100
// std::unordered_map lookups of the same keys; the first system lookup of a
// family's style, with its files scanned before and in a fresh table, against
// a direct FcFontMatch of the same pattern.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Tags/NamedObject.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontAtlas.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturePage.h"
#include "Runtime/Text/Tests/FontClassSetup.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
const char* const kBenchFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void StartFontObjectModel()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    RunObjectModelStartup(
        [](ClassRegistry& registry)
        {
            font_testing::InstallFontClassImplementations();
            RegisterAllClasses(registry);
        });
}

std::vector<char> BenchFontBytes()
{
    std::ifstream file(kBenchFontFile, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A dynamic font of the size over DejaVu Sans with its texture, awakened.
TextRendering::Font& MakeBenchFont(int32_t size, Texture2D*& texture)
{
    static const std::vector<char> s_Bytes = BenchFontBytes();
    auto& font = font_testing::MakeFontTestObject<TextRendering::Font>();
    font.SetFontSize(size);
    TextRendering::FontContent& content = font.GetContent();
    content.m_ConvertCase = TextRendering::FontContent::kDynamicMode;
    content.m_FontData.assign(s_Bytes.data(), s_Bytes.data() + s_Bytes.size());
    content.m_FontNames.emplace_back("DejaVu Sans");
    texture = &font_testing::MakeFontTestObject<Texture2D>();
    font.SetTexture(texture->GetInstanceID());
    font.AwakeAfterLoad(kDidLoadFromDisk);
    return font;
}

// 200 Latin and Cyrillic letters and signs.
std::u16string TwoHundredGlyphs()
{
    std::u16string text;
    for (char16_t c = u'!'; c <= u'~'; ++c)
        text.push_back(c);
    for (char16_t c = u'\u0410'; text.size() < 200; ++c)
        text.push_back(c);
    return text;
}

bool StartBenchGles(QuenlarTesting::QuenlarGlesEnvironment& gles, benchmark::State& state)
{
    StartFontObjectModel();
    if (gles.Start(kGLLevelES3, 64, false))
        return true;
    state.SkipWithError("no OpenGL ES context");
    return false;
}

void BM_Atlas200NewGlyphsAt32(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartBenchGles(gles, state))
        return;
    const std::u16string text = TwoHundredGlyphs();
    // One font with its face open, as the peer keeps its face; each iteration
    // starts from an empty atlas with room for all of them, so that the
    // request packs without a rebuild.
    Texture2D* texture = nullptr;
    TextRendering::Font& font = MakeBenchFont(32, texture);
    TextRendering::GrowDynamicFontTexture(font.GetContent(), 32);
    TextRendering::GrowDynamicFontTexture(font.GetContent(), 32);
    for (auto _ : state)
    {
        state.PauseTiming();
        font.UpdateDynamicFontTexture();
        glFinish();
        state.ResumeTiming();
        TextRendering::EnsureCharactersInAtlas(font.GetContent(), text.data(), static_cast<int32_t>(text.size()), 32, 0, nullptr, 1.0f);
        glFinish();
    }
    if (font.GetContent().m_CharacterTable.size() != text.size())
        state.SkipWithError("the glyphs did not all enter the atlas");
    DestroySingleObject(&font);
    DestroySingleObject(texture);
}
BENCHMARK(BM_Atlas200NewGlyphsAt32)->Unit(benchmark::kMillisecond);

void BM_FreeTypeAndTexSubImage200GlyphsAt32(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartBenchGles(gles, state))
        return;
    const std::u16string text = TwoHundredGlyphs();
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Face(library, kBenchFontFile, 0, &face);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> zeros(512 * 512, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 512, 512, 0, GL_ALPHA, GL_UNSIGNED_BYTE, zeros.data());
    for (auto _ : state)
    {
        int32_t x = 0, y = 0;
        for (char16_t c : text)
        {
            // A new face size each time, as the atlas sets it per glyph.
            FT_Set_Char_Size(face, 0, 32 * 64, 72, 72);
            FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            if (bitmap.width > 0 && bitmap.rows > 0)
                glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, static_cast<GLsizei>(bitmap.width), static_cast<GLsizei>(bitmap.rows), GL_ALPHA,
                                GL_UNSIGNED_BYTE, bitmap.buffer);
            x += 36;
            if (x + 36 > 512)
                x = 0, y += 36;
        }
        glFinish();
    }
    glDeleteTextures(1, &name);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeAndTexSubImage200GlyphsAt32)->Unit(benchmark::kMillisecond);

std::u16string HundredDistinct()
{
    std::u16string text;
    for (char16_t c = u'!'; text.size() < 100; ++c)
        text.push_back(c);
    return text;
}

void BM_CachedRequestOf100Characters(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartBenchGles(gles, state))
        return;
    Texture2D* texture = nullptr;
    TextRendering::Font& font = MakeBenchFont(16, texture);
    const std::u16string text = HundredDistinct();
    TextRendering::EnsureCharactersInAtlas(font.GetContent(), text.data(), 100, 16, 0, nullptr, 1.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(TextRendering::EnsureCharactersInAtlas(font.GetContent(), text.data(), 100, 16, 0, nullptr, 1.0f));
    DestroySingleObject(&font);
    DestroySingleObject(texture);
}
BENCHMARK(BM_CachedRequestOf100Characters)->Unit(benchmark::kMicrosecond);

void BM_UnorderedMap100Lookups(benchmark::State& state)
{
    // The same keys: character, size, style and scale, packed into one word.
    const std::u16string text = HundredDistinct();
    std::unordered_map<uint64_t, TextRendering::CharacterInfo> map;
    const auto key = [](char16_t c) { return (static_cast<uint64_t>(c) << 32) | (16u << 8); };
    for (char16_t c : text)
        map[key(c)] = TextRendering::CharacterInfo();
    for (auto _ : state)
    {
        int32_t found = 0;
        for (char16_t c : text)
        {
            auto it = map.find(key(c));
            if (it != map.end())
            {
                it->second.lastUsedInFrame = 1;
                ++found;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_UnorderedMap100Lookups)->Unit(benchmark::kMicrosecond);

const char* const kLookupFamilies[] = {"DejaVu Sans Mono", "DejaVu Serif", "Noto Sans CJK KR", "Noto Serif CJK JP"};

// Each iteration a key not looked up before in the run: the style's bits
// above bold and italic, which the lookup keeps in the key but does not ask
// fontconfig about, count on across repetitions. The files of the four
// families are scanned before the first repetition (all four styles of each
// looked up), so this is the lookup itself: fontconfig's match and the table.
void BM_FirstSystemLookupOfAFamily(benchmark::State& state)
{
    StartFontObjectModel();
    Texture2D* texture = nullptr;
    TextRendering::Font& font = MakeBenchFont(16, texture);
    // Answered from the table unless the scanning benchmark forgot it.
    for (const char* family : kLookupFamilies)
        for (int32_t style = 0; style < 4; ++style)
            TextRendering::LoadSystemFontFace(*font.GetContent().m_FaceMap, TextRendering::FontFaceKey{family, style});
    static int32_t s_NextStyle = 4;
    int32_t i = 0;
    for (auto _ : state)
    {
        const TextRendering::FontFaceKey key{kLookupFamilies[i % 4], s_NextStyle + i / 4};
        benchmark::DoNotOptimize(TextRendering::LoadSystemFontFace(*font.GetContent().m_FaceMap, key));
        ++i;
    }
    s_NextStyle += (i + 3) / 4;
    DestroySingleObject(&font);
    DestroySingleObject(texture);
}
BENCHMARK(BM_FirstSystemLookupOfAFamily)->Unit(benchmark::kMicrosecond)->Iterations(64);

// The same with the system table forgotten at each repetition, so that the
// first lookups also scan the families' files face by face (the Noto CJK
// collections hold five and ten faces): what a first lookup costs in a fresh
// process.
void BM_FirstSystemLookupScanningItsFiles(benchmark::State& state)
{
    StartFontObjectModel();
    Texture2D* texture = nullptr;
    TextRendering::Font& font = MakeBenchFont(16, texture);
    TextRendering::ForgetSystemFontLookups();
    int32_t i = 0;
    for (auto _ : state)
    {
        const TextRendering::FontFaceKey key{kLookupFamilies[i % 4], i / 4 + 4};
        benchmark::DoNotOptimize(TextRendering::LoadSystemFontFace(*font.GetContent().m_FaceMap, key));
        ++i;
    }
    TextRendering::ForgetSystemFontLookups();
    DestroySingleObject(&font);
    DestroySingleObject(texture);
}
BENCHMARK(BM_FirstSystemLookupScanningItsFiles)->Unit(benchmark::kMicrosecond)->Iterations(64);

void BM_DirectFcFontMatch(benchmark::State& state)
{
    FcConfig* config = FcConfigCreate();
    FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(KORVA_CORETEXT_CONFIG), FcTrue);
    FcConfigBuildFonts(config);
    int32_t i = 0;
    for (auto _ : state)
    {
        FcPattern* pattern = FcPatternCreate();
        // The lookup's pattern: the family, and its keys' weights and slants.
        const int32_t style = i / 4;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kLookupFamilies[i++ % 4]));
        FcPatternAddInteger(pattern, FC_WEIGHT, (style & 1) != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, (style & 2) != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        benchmark::DoNotOptimize(match);
        FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
}
BENCHMARK(BM_DirectFcFontMatch)->Unit(benchmark::kMicrosecond)->Iterations(64);
} // namespace

BENCHMARK_MAIN();
