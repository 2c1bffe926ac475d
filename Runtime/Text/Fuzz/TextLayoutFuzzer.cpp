// Bytes as a settings record (the first 16) and UTF-16 text (byte pairs, low
// byte first) through the text mesh generator and the UI text generator on a
// dynamic font over DejaVu Sans: no write outside the vertex array, every
// index inside the written quads, every record within its layout.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/NativeTextGenerator.h"
#include "Runtime/Text/Tests/FontClassSetup.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
// Turns one input into two layouts of the same text, one through TextMeshGenerator and one through
// NativeTextGenerator::Populate, and traps when a result breaks a bound. The first 16 bytes choose
// the settings of both, several bytes serving more than one field; the rest becomes UTF-16 units
// and then UTF-8. The font is built on the first input that is long enough and kept in
// s_LayoutFont, and its atlas fields are set back before the layouts run. The cleanup entry takes
// the engine down only when that font was built.
constexpr size_t kSettingsBytes = 16;
TextRendering::Font* s_LayoutFont = nullptr;

// Builds the font on the first call and hands out the same object until the cleanup clears the
// pointer, so the engine does not start anew for each input. The null device comes up before the
// first object is made, and the content fields are filled before AwakeAfterLoad, which is told
// that they came from disk.
TextRendering::Font& LayoutFont()
{
    if (s_LayoutFont != nullptr)
        return *s_LayoutFont;
    SilenceEngineConsole();
    font_testing::StartFontClassesOnNullDevice();
    s_LayoutFont = &font_testing::MakeFontTestObject<TextRendering::Font>();
    s_LayoutFont->SetFontSize(16);
    TextRendering::FontContent& content = s_LayoutFont->GetContent();
    content.m_ConvertCase = TextRendering::FontContent::kDynamicMode;
    std::vector<uint8_t> bytes;
    ReadWholeFile(KORVA_BUILTIN_FONT_FILE, bytes);
    content.m_FontData.assign(reinterpret_cast<const char*>(bytes.data()), reinterpret_cast<const char*>(bytes.data()) + bytes.size());
    content.m_FontNames.emplace_back("Arial");
    s_LayoutFont->SetTexture(font_testing::MakeFontTestObject<Texture2D>().GetInstanceID());
    s_LayoutFont->AwakeAfterLoad(kDidLoadFromDisk);
    return *s_LayoutFont;
}

// Code units as UTF-8 (a lone surrogate as its three bytes), for the UI text.
std::string ToUtf8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
    {
        // A zero unit becomes a space, because the result is passed on through c_str() and a zero
        // byte would end the text there. For the two-byte form, 0xE9 gives 0xC0 | 3 = 0xC3 and
        // 0x80 | 0x29 = 0xA9.
        if (c < 0x80)
            out += static_cast<char>(c == 0 ? ' ' : c);
        else if (c < 0x800)
            out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else
            out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}
} // namespace

KORVA_FUZZ_ENTRY(TextLayoutFuzzer)(const uint8_t* data, size_t size)
{
    // Checked before the font is asked for, so that a short input neither starts the engine nor
    // reads past its settings.
    if (size < kSettingsBytes)
        return 0;
    TextRendering::Font& font = LayoutFont();
    // Each input starts from the font's first atlas: one kept across inputs
    // fills toward 4096 x 4096 with cells of every size and style, so that a
    // run's time would depend on every run before it.
    TextRendering::FontContent& atlas = font.GetContent();
    atlas.m_TexWidth = atlas.m_TexHeight = 256;
    atlas.m_BlockSize = 1;
    font.UpdateDynamicFontTexture();
    const uint8_t* s = data;
    // An odd last byte is dropped: 19 bytes give (19 - 16) / 2 = 1 unit.
    std::u16string text((size - kSettingsBytes) / 2, u' ');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[kSettingsBytes + 2 * i] | (data[kSettingsBytes + 2 * i + 1] << 8));
    const std::string utf8 = ToUtf8(text);

    TextRendering::TextMeshGenerator::Settings settings;
    settings.richText = (s[0] & 1) != 0;
    settings.snapToPixels = (s[0] & 2) != 0;
    settings.keepOverflowingLines = (s[0] & 4) != 0;
    settings.alignToGlyphBounds = (s[0] & 8) != 0;
    settings.alignment = s[1] % 5;
    settings.tabSize = s[2] % 9;
    // Sizes up to 100 keep rasterising quick; the cap at 500 has its own tests.
    settings.fontSize = s[3] % 101;
    settings.fontStyle = s[4] & 3;
    // In quarters: bytes 144 and 1 make 400, which is a width of 100.
    settings.maxWidth = static_cast<float>(s[5] | (s[6] << 8)) / 4.0f;
    // A low byte of 255 means no limit (the largest float), whatever the high byte holds; 120 and
    // 0 give 30.
    settings.maxHeight = s[7] == 255 ? 3.4028235e38f : static_cast<float>(s[7] | (s[8] << 8)) / 4.0f;
    static const float kScales[] = {1.0f, 2.0f, 0.5f, 1.5f};
    settings.glyphScale = kScales[s[9] & 3];
    settings.lineSpacing = static_cast<float>(s[10]) / 64.0f;
    settings.color = ColorRGBA32(s[11], s[12], s[13], 255);

    const UTF16String utf16(utf8.c_str());
    dynamic_array<UIVertex> output(MemLabel::DynamicArray);
    // Four vertices for each unit and four more, so even an empty text has room for one quad.
    output.resize_initialized(static_cast<size_t>(utf16.GetLength()) * 4 + 4, TextRendering::MakeDefaultUIVertex());
    {
        TextRendering::TextMeshGenerator generator(utf16, font.GetContent(), settings, output);
        generator.Generate();
        uint32_t errors = 0;
        generator.LayoutCharacters(&errors);
        generator.GetTextExtents();
        const int32_t written = generator.GetVertexCount();
        // At least one quad is expected, even from an empty text, and whole quads only. The index
        // check below uses this count and not the array's size, so an index to an unwritten vertex
        // traps too.
        if (written < 4 || static_cast<size_t>(written) > output.size() || written % 4 != 0)
            __builtin_trap();
        for (int32_t m = 0; m < generator.GetMaterialCount(); ++m)
            for (uint16_t index : generator.GetIndices(m))
                if (index >= written)
                    __builtin_trap();
        if (generator.GetCursorPositions().size() > static_cast<size_t>(generator.GetCharacterCount()) + 1)
            __builtin_trap();
    }

    TextGenerationSettings ui;
    ui.fontSize = settings.fontSize;
    ui.lineSpacing = settings.lineSpacing;
    ui.scaleFactor = settings.glyphScale;
    ui.fontStyle = settings.fontStyle;
    ui.richText = settings.richText;
    ui.resizeTextForBestFit = (s[0] & 16) != 0;
    // The two limits are drawn independently, so the minimum may be above the maximum, as with 63
    // and 20; Populate then takes the minimum for both ends.
    ui.resizeTextMinSize = s[14] % 64;
    ui.resizeTextMaxSize = s[15] % 101;
    ui.horizontalOverflow = (s[0] & 32) != 0 ? 1 : 0;
    ui.verticalOverflow = (s[0] & 64) != 0 ? 1 : 0;
    ui.updateBounds = (s[0] & 128) != 0;
    // Gives 0 to 9, where 9 is no anchor and takes Populate's path for unplaced text.
    ui.textAnchor = s[1] % 10;
    // The height is the raw byte here, not quarters.
    ui.generationExtents = Vector2f(settings.maxWidth, static_cast<float>(s[7]));
    ui.pivot = Vector2f(static_cast<float>(s[2] & 15) / 15.0f, static_cast<float>(s[4] >> 4) / 15.0f);
    ui.generateOutOfBounds = settings.keepOverflowingLines;
    ui.alignByGeometry = settings.alignToGlyphBounds;
    TextGeneratorRecord record;
    uint32_t error = 0;
    if (TextRendering::NativeTextGenerator::Populate(record, EngineString(utf8.c_str()), &font.GetContent(), settings.color, ui, error))
    {
        // Populate trims the vertices to those written: three characters must come with 12 to 16.
        if (record.vertices.size() < 4 * record.characters.size() || record.vertices.size() > 4 * record.characters.size() + 4)
            __builtin_trap();
    }
    return 0;
}

KORVA_FUZZ_CLEANUP(TextLayoutFuzzer)()
{
    if (s_LayoutFont == nullptr)
        return;
    // Cleared so that a later LayoutFont call would build everything again.
    s_LayoutFont = nullptr;
    DestroyGfxDevice();
    GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    DestroyAliveObjects();
    RunObjectModelShutdown();
    RestoreEngineConsole();
}
