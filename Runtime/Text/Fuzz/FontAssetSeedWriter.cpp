// Writes the font entry's seeds: stored dynamic fonts over DejaVu Sans (as
// the set-up installs it) whole, cut short and with bits flipped, system-font
// ones (one listing 25,701 names, one with the lowest ASCII start offset), a
// static font with characters and kerning, and stored forms cut inside their
// fields.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Text/Font.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// The stored form of a font's fields as the stream transfer writes them;
// written from a stand-alone record, so that no object model is needed.
struct SeedFont
{
    EngineString name = "seed";
    float lineSpacing = 19.0f;
    InstanceID material = 0;
    float fontSize = 16.0f;
    InstanceID texture = 0;
    int32_t asciiStartOffset = 0;
    float tracking = 1.0f;
    int32_t characterSpacing = 0;
    int32_t characterPadding = 1;
    int32_t convertCase = -2;
    std::vector<TextRendering::CharacterInfo> characters;
    TextRendering::KerningTable kerning;
    float pixelScale = 0.1f;
    std::vector<char> fontData;
    float ascent = 0.0f;
    float descent = 0.0f;
    uint32_t defaultStyle = 0;
    std::vector<EngineString> fontNames{"Arial"};
    std::vector<InstanceID> fallbacks;
    int32_t renderingMode = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.TransferPPtr(material);
        transfer.Transfer(fontSize, "m_FontSize");
        transfer.TransferPPtr(texture);
        transfer.Align();
        transfer.Transfer(asciiStartOffset, "m_AsciiStartOffset");
        transfer.Transfer(tracking, "m_Tracking");
        transfer.Transfer(characterSpacing, "m_CharacterSpacing");
        transfer.Transfer(characterPadding, "m_CharacterPadding");
        transfer.Transfer(convertCase, "m_ConvertCase");
        transfer.Transfer(characters, "m_CharacterRects");
        transfer.Transfer(kerning, "m_KerningValues");
        transfer.Transfer(pixelScale, "m_PixelScale");
        transfer.Align();
        transfer.Transfer(fontData, "m_FontData");
        transfer.Align();
        transfer.Transfer(ascent, "m_Ascent");
        transfer.Transfer(descent, "m_Descent");
        transfer.Transfer(defaultStyle, "m_DefaultStyle");
        transfer.Transfer(fontNames, "m_FontNames");
        int32_t count = static_cast<int32_t>(fallbacks.size());
        transfer.Transfer(count, "size");
        for (InstanceID& fallback : fallbacks)
            transfer.TransferPPtr(fallback);
        transfer.Align();
        transfer.Transfer(renderingMode, "m_FontRenderingMode");
    }
};

SeedInput StoredSeedFont(SeedFont& font, const char16_t (&request)[16])
{
    BlockMemoryCacheWriter memory(MemLabel::Serialization);
    StreamWriteTransfer transfer;
    transfer.SetFlagsAndTarget(0, StreamWriteTransfer::kUnknownTarget);
    transfer.GetCachedWriter().InitWrite(memory);
    font.Transfer(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    SeedInput bytes(memory.GetFileLength());
    MemoryCacherReadBlocks source(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
    ReadFileCache(source, bytes.data(), 0, bytes.size());
    AppendBytes(bytes, request, sizeof(request));
    return bytes;
}

SeedCorpus MakeFontAssetSeeds()
{
    constexpr char16_t kLatin[16] = u"Hello, Wörld -■";
    constexpr char16_t kMixed[16] = u"Ж中文한국어日本語ab—…\u25A0Z";
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::vector<char> dejavu((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    SeedCorpus seeds;
    SeedFont whole;
    whole.fontData = dejavu;
    seeds.push_back(StoredSeedFont(whole, kLatin));
    whole.renderingMode = 2;
    whole.defaultStyle = 3;
    seeds.push_back(StoredSeedFont(whole, kMixed));
    SeedFont cut = whole;
    cut.fontData.resize(dejavu.size() / 3);
    seeds.push_back(StoredSeedFont(cut, kLatin));
    SeedFont flipped;
    flipped.fontData = dejavu;
    for (size_t i = 64; i < flipped.fontData.size(); i += 4099)
        flipped.fontData[i] = static_cast<char>(flipped.fontData[i] ^ (1 << (i % 8)));
    seeds.push_back(StoredSeedFont(flipped, kMixed));
    SeedFont system;
    system.fontNames = {"Noto Sans CJK JP", "No Such Family Bold Italic"};
    system.fontSize = 32.0f;
    seeds.push_back(StoredSeedFont(system, kMixed));
    // The fuzzer's find: thousands of names without a face before one with
    // every character, asked once per glyph.
    SeedFont listing;
    listing.fontNames.assign(25701, "x");
    listing.fontNames.emplace_back("Noto Sans CJK JP");
    seeds.push_back(StoredSeedFont(listing, kMixed));
    // The fuzzer's find: an ASCII start offset that overflows every index.
    SeedFont offset = system;
    offset.asciiStartOffset = INT32_MIN;
    seeds.push_back(StoredSeedFont(offset, kLatin));
    SeedFont stored;
    stored.convertCase = 1;
    stored.characters.resize(3);
    stored.characters[0].index = 'A';
    stored.characters[1].index = 0xFFFFFFFFu;
    stored.characters[2].index = 'B';
    stored.kerning.values = {{{'B', 'A'}, -1.0f}, {{'A', 'B'}, 2.0f}};
    seeds.push_back(StoredSeedFont(stored, kLatin));
    SeedInput shortened = seeds.back();
    shortened.resize(shortened.size() / 2);
    seeds.push_back(shortened);
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(FontAssetSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeFontAssetSeeds(); });
}
