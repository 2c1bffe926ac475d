#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Tags/NamedObject.h"
#include "Runtime/Text/CharacterInfo.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Textures/Texture.h"

namespace TextRendering
{
// One cell of the dynamic atlas, in texels.
struct AtlasRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The kerning table, stored as a "map" of ((first, second), value) in the
// table's order and kept sorted by (first, second) in memory, equal pairs in
// stored order so that the first is the one found.
struct KerningTable
{
    using Entry = std::pair<std::pair<uint16_t, uint16_t>, float>;
    std::vector<Entry, stl_allocator<Entry, MemLabel::Font>> values;

    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(values, kNoTransferMetaFlags);
        if constexpr (TransferFunction::kIsReading)
            Sort();
    }
    void Sort();
    // The first entry of the pair, or null.
    const Entry* Find(uint16_t first, uint16_t second) const;
};

// Everything of a font past its header fields; allocated with the font's label.
// The character table is the sorted set every lookup searches; the character
// list is the stored insertion order. The atlas part (cells, candidates, block
// size and index, texture size) is the dynamic font's packing state.
struct FontContent : public FontGlyphData
{
    explicit FontContent(MemoryLabel label);
    ~FontContent();
    FontContent(const FontContent&) = delete;
    FontContent& operator=(const FontContent&) = delete;

    using CharacterTable = std::vector<CharacterInfo, stl_allocator<CharacterInfo, MemLabel::Font>>;
    // Candidate corners by x + y, then x.
    struct CandidateLess
    {
        bool operator()(const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) const
        {
            const int64_t sumA = static_cast<int64_t>(a.first) + a.second, sumB = static_cast<int64_t>(b.first) + b.second;
            return sumA != sumB ? sumA < sumB : a.first < b.first;
        }
    };
    using CandidateSet = std::set<std::pair<int32_t, int32_t>, CandidateLess, stl_allocator<std::pair<int32_t, int32_t>, MemLabel::Font>>;

    bool IsDynamic() const { return m_ConvertCase == kDynamicMode; }

    KerningTable m_KerningValues;
    float m_Tracking = 1.0f;
    int32_t m_CharacterSpacing = 0;
    int32_t m_CharacterPadding = 1;
    int32_t m_AsciiStartOffset = 0;
    // -2 dynamic, 1 lower case looked up as upper, 2 upper as lower. The
    // glyph data's mode word is the same value, kept in step.
    int32_t m_ConvertCase = 0;
    float m_PixelScale = 0.1f;
    dynamic_array<CharacterInfo> m_CharacterRects;
    CharacterTable m_CharacterTable;
    // Where the last lookup of an index (by its low byte) found its entry,
    // tried before the search: taken only when that entry has the key, which
    // no other entry shares, so a place the table moved just searches again.
    std::array<uint32_t, 256> m_LookupMemo{};
    Font* m_Owner = nullptr;
    dynamic_array<char> m_FontData;
    FontNameList m_FontNames;
    FallbackFontList m_FallbackFonts;
    std::vector<AtlasRect, stl_allocator<AtlasRect, MemLabel::Font>> m_OccupiedCells;
    // The occupied cells by the squares of a grid over the block (m_GridSide
    // texels each, m_GridColumns a side), so that a free-space test looks at
    // the cells near it only; made for a block of m_GridBlockSize, 0 when none.
    // Each square's cells are a list through m_GridNodes from its head
    // (kNoGridNode ends it), so that placing a cell allocates nothing once the
    // node array has grown.
    struct GridNode
    {
        uint32_t cell;
        uint32_t next;
    };
    static constexpr uint32_t kNoGridNode = UINT32_MAX;
    std::vector<uint32_t, stl_allocator<uint32_t, MemLabel::Font>> m_GridHeads;
    std::vector<GridNode, stl_allocator<GridNode, MemLabel::Font>> m_GridNodes;
    uint32_t m_GridBlockSize = 0;
    uint32_t m_GridSide = 0;
    uint32_t m_GridColumns = 0;
    CandidateSet m_Candidates;
    // The nodes of the candidates a reset took, for the next corners, so that
    // refilling a block allocates nothing.
    std::vector<CandidateSet::node_type, stl_allocator<CandidateSet::node_type, MemLabel::Font>> m_SpareCandidates;
    CandidateSet::iterator m_SearchStart;
    uint32_t m_TexWidth = 256;
    uint32_t m_TexHeight = 256;
    uint32_t m_BlockSize = 1;
    uint32_t m_BlockIndex = 0;
    uint32_t m_DefaultStyle = 0;
    float m_Ascent = 0.0f;
    float m_Descent = 0.0f;
    int32_t m_FontRenderingMode = 0;
    FontFaceMap* m_FaceMap = nullptr;
};

// The font asset: which rectangle of which texture shows each character, its
// advances, kerning and line metrics. A static font stores its characters; a
// dynamic one (m_ConvertCase -2) carries a font file or family names and
// rasterises characters on demand into its own texture. Sizes of 0 mean the
// font's own, and lookups cap sizes at 500. Main thread.
class Font : public NamedObject
{
public:
    using Super = NamedObject;
    // The registration list's record, shared with the stand-in that lower
    // programs register, as the textures do: objects of the stand-in are not
    // fonts, so font code casts with dynamic_cast.
    static inline ClassRecord& s_ClassRecord = ObjectStandIns::TextRendering::Font::s_ClassRecord;
    static const ClassRecord& GetClassRecordStatic() { return s_ClassRecord; }
    const ClassRecord& GetClassRecord() const override { return s_ClassRecord; }

    static constexpr int32_t kClassID = ClassID::kFont;
    static constexpr int32_t kMaxFontSize = 500;
    // ApplyStaticFontOverrides' flags.
    static constexpr int32_t kSizeOverridden = 1;
    static constexpr int32_t kStyleOverridden = 2;

    Font(MemoryLabel label, ObjectCreationMode mode);
    ~Font() override;

    // The FreeType library and the older characters' field rename.
    static void InitializeClass();
    static void PostInitializeClass() {}
    static void CleanupClass();
    static const char* GetTypeString() { return "Font"; }

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void ResetToDefaults() override;

    InstanceID GetMaterial() const { return m_DefaultMaterial.GetInstanceID(); }
    // The texture when alive, else the material's "_MainTex", else 0.
    InstanceID GetTexture() const;
    bool HasCharacter(uint32_t ch);

    int32_t ConvertCharacterCase(uint32_t ch) const;
    void GetCharacterRenderInfo(uint32_t ch, int32_t size, uint32_t style, Rectf& vert, Rectf& uv, bool& flipped, int32_t* flags = nullptr,
                                float scale = 1.0f) const;
    float GetCharacterAdvance(uint32_t ch, int32_t size, uint32_t style, int32_t* flags = nullptr, float scale = 1.0f) const;
    // Both of the above from one lookup: the glyph's rectangles and flag, and
    // its advance with the tracking applied.
    void GetCharacterRenderInfoAndAdvance(uint32_t ch, int32_t size, uint32_t style, Rectf& vert, Rectf& uv, bool& flipped, float& advance,
                                          int32_t* flags = nullptr, float scale = 1.0f) const;
    bool HasCharacterInTexture(uint32_t ch, int32_t size, uint32_t style, int32_t* flags = nullptr, float scale = 1.0f);
    // The same with the frame count to mark the entry with, for a request
    // that asks for many characters.
    bool HasCharacterInTexture(uint32_t ch, int32_t size, uint32_t style, int32_t* flags, float scale, int32_t frame);
    // The same over a text without markup, characters below 32 skipped: the
    // position of the first character not in the table, else the length.
    int32_t MarkCharactersInTexture(const char16_t* text, int32_t length, int32_t size, uint32_t style, float scale, int32_t frame);
    // The same over a list of at most 128 characters, each 32 or above, all
    // or none: nothing is marked unless every one is in the table.
    bool MarkAllCharactersInTexture(const uint8_t* characters, int32_t count, int32_t size, uint32_t style, float scale, int32_t frame);
    void ApplyStaticFontOverrides(int32_t& size, uint32_t& style, int32_t* flags) const;
    void BuildCharacterLookup();
    // Opens the embedded font file and finds a missing ascent.
    void LoadDynamicFontData();
    // Drops every cached character and clears the texture at the atlas size;
    // false when the size passes the largest or there is no 2D texture.
    bool UpdateDynamicFontTexture();

    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    int32_t GetFontSize() const { return m_FontSize; }
    void SetFontSize(int32_t size) { m_FontSize = size; }
    void SetMaterial(InstanceID material) { m_DefaultMaterial.SetInstanceID(material); }
    void SetTexture(InstanceID texture) { m_Texture.SetInstanceID(texture); }
    InstanceID GetTextureReference() const { return m_Texture.GetInstanceID(); }
    FontContent& GetContent() { return *m_Content; }
    const FontContent& GetContent() const { return *m_Content; }
    bool IsDynamic() const { return m_Content->IsDynamic(); }

    // Stored form (version 5): the NamedObject part, then "m_LineSpacing",
    // "m_DefaultMaterial", "m_FontSize" (a float), "m_Texture", align,
    // "m_AsciiStartOffset", "m_Tracking", "m_CharacterSpacing",
    // "m_CharacterPadding", "m_ConvertCase", "m_CharacterRects" (empty for a
    // dynamic font), "m_KerningValues", "m_PixelScale", align, "m_FontData",
    // align, "m_Ascent", "m_Descent", "m_DefaultStyle", "m_FontNames",
    // "m_FallbackFonts", align, "m_FontRenderingMode". Older data: version 1
    // gains 1.0 of line spacing, 4 and lower compute the descent, 3 and lower
    // may hold a legacy grid font.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    CharacterInfo MakeKey(uint32_t ch, int32_t size, uint32_t style, int32_t* flags, float scale) const;
    const CharacterInfo* FindCharacter(const CharacterInfo& key) const;
    template <class TransferFunction> void TransferLegacyGridFont(TransferFunction& transfer);
    // A stored size as the running code takes it: truncated toward zero, 0
    // for values no int32 holds.
    static int32_t StoredFontSizeToInt(float stored);
    void LogGridFontOutOfRange() const;

    float m_LineSpacing = 0.1f;
    int32_t m_FontSize = 0;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    FontContent* m_Content;
};

// The lookups, inline: a request asks for each of its characters.

// The offset comes from the font's file: the index wraps as the 32-bit key it
// becomes, rather than overflowing.
inline int32_t WrappingCharacterDifference(uint32_t code, int32_t offset)
{
    return static_cast<int32_t>(code - static_cast<uint32_t>(offset));
}

inline int32_t Font::ConvertCharacterCase(uint32_t ch) const
{
    const FontContent& content = *m_Content;
    if (content.m_ConvertCase == 1 || content.m_ConvertCase == 2)
    {
        const uint32_t low = ch & 0xFFu;
        int32_t value = static_cast<int8_t>(static_cast<uint8_t>(low));
        if (content.m_ConvertCase == 1 && low >= 0x61 && low <= 0x7A)
            value -= 32;
        else if (content.m_ConvertCase == 2 && low >= 0x41 && low <= 0x5A)
            value += 32;
        return WrappingCharacterDifference(static_cast<uint32_t>(value), content.m_AsciiStartOffset);
    }
    return WrappingCharacterDifference(ch, content.m_AsciiStartOffset);
}

inline void Font::ApplyStaticFontOverrides(int32_t& size, uint32_t& style, int32_t* flags) const
{
    if (IsDynamic())
        return;
    if (size != m_FontSize)
    {
        size = 0;
        if (flags != nullptr)
            *flags |= kSizeOverridden;
    }
    if (style != 0)
    {
        style = 0;
        if (flags != nullptr)
            *flags |= kStyleOverridden;
    }
}

inline CharacterInfo Font::MakeKey(uint32_t ch, int32_t size, uint32_t style, int32_t* flags, float scale) const
{
    if (size == 0)
        size = m_FontSize;
    size = std::min(size, kMaxFontSize);
    ApplyStaticFontOverrides(size, style, flags);
    CharacterInfo key;
    key.index = static_cast<uint32_t>(ConvertCharacterCase(ch));
    key.size = size;
    key.style = static_cast<int32_t>(style);
    key.scale = scale;
    return key;
}

inline const CharacterInfo* Font::FindCharacter(const CharacterInfo& key) const
{
    const FontContent::CharacterTable& table = m_Content->m_CharacterTable;
    uint32_t& memo = m_Content->m_LookupMemo[key.index & 0xFFu];
    // Compared as places, which needs no division by the entry size.
    const CharacterInfo* remembered = table.data() + memo;
    if (remembered < table.data() + table.size() && CharacterInfoKeyEqual(*remembered, key))
        return remembered;
    auto found = std::lower_bound(table.begin(), table.end(), key, CharacterInfoLess);
    if (found == table.end() || !CharacterInfoKeyEqual(*found, key))
        return nullptr;
    memo = static_cast<uint32_t>(found - table.begin());
    return &*found;
}

inline bool Font::HasCharacterInTexture(uint32_t ch, int32_t size, uint32_t style, int32_t* flags, float scale, int32_t frame)
{
    const CharacterInfo* info = FindCharacter(MakeKey(ch, size, style, flags, scale));
    if (info == nullptr)
        return false;
    const_cast<CharacterInfo*>(info)->lastUsedInFrame = frame;
    return true;
}

inline bool Font::MarkAllCharactersInTexture(const uint8_t* characters, int32_t count, int32_t size, uint32_t style, float scale,
                                             int32_t frame)
{
    CharacterInfo* found[128];
    for (int32_t i = 0; i < count; ++i)
    {
        const CharacterInfo* info = FindCharacter(MakeKey(characters[i], size, style, nullptr, scale));
        if (info == nullptr)
            return false;
        found[i] = const_cast<CharacterInfo*>(info);
    }
    for (int32_t i = 0; i < count; ++i)
        found[i]->lastUsedInFrame = frame;
    return true;
}

inline int32_t Font::MarkCharactersInTexture(const char16_t* text, int32_t length, int32_t size, uint32_t style, float scale, int32_t frame)
{
    FontContent& content = *m_Content;
    CharacterInfo key = MakeKey(0, size, style, nullptr, scale);
    // The remembered entry is compared bit for bit, which is the lookup's
    // equality only for a scale neither zero nor NaN, and for a font whose
    // index is the character's less the offset.
    if (content.m_ConvertCase == 1 || content.m_ConvertCase == 2 || !(scale < 0.0f || scale > 0.0f))
    {
        for (int32_t i = 0; i < length; ++i)
        {
            if (text[i] >= 32 && !HasCharacterInTexture(text[i], size, style, nullptr, scale, frame))
                return i;
        }
        return length;
    }
    const uint32_t scaleBits = std::bit_cast<uint32_t>(key.scale);
    CharacterInfo* const table = content.m_CharacterTable.data();
    const size_t count = content.m_CharacterTable.size();
    const uint32_t* const memos = content.m_LookupMemo.data();
    const int32_t offset = content.m_AsciiStartOffset;
    // A text repeats its letters: each ASCII one is marked once.
    uint64_t marked[2] = {0, 0};
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t ch = text[i];
        if (ch < 32)
            continue;
        const bool ascii = ch < 128;
        const uint64_t bit = uint64_t(1) << (ch & 63u);
        if (ascii && (marked[ch >> 6] & bit) != 0)
            continue;
        if (ascii)
            marked[ch >> 6] |= bit;
        key.index = static_cast<uint32_t>(WrappingCharacterDifference(ch, offset));
        const uint32_t memo = memos[key.index & 0xFFu];
        if (memo < count)
        {
            CharacterInfo& remembered = table[memo];
            if (remembered.index == key.index && remembered.size == key.size && remembered.style == key.style &&
                std::bit_cast<uint32_t>(remembered.scale) == scaleBits)
            {
                remembered.lastUsedInFrame = frame;
                continue;
            }
        }
        const CharacterInfo* info = FindCharacter(key);
        if (info == nullptr)
            return i;
        const_cast<CharacterInfo*>(info)->lastUsedInFrame = frame;
    }
    return length;
}

template <class TransferFunction> void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    FontContent& content = *m_Content;
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    bool storedAtMost4 = false;
    bool storedAtMost3 = false;
    if constexpr (requires { transfer.IsVersionAtMost(1); })
    {
        if (transfer.IsVersionAtMost(1))
            m_LineSpacing += 1.0f;
        storedAtMost4 = transfer.IsVersionAtMost(4);
        storedAtMost3 = transfer.IsVersionAtMost(3);
    }
    float storedSize = static_cast<float>(m_FontSize);
    transfer.Transfer(storedSize, "m_FontSize", kMetaFlagHidden);
    if constexpr (TransferFunction::kIsReading)
        m_FontSize = StoredFontSizeToInt(storedSize);
    transfer.Transfer(m_Texture, "m_Texture", kMetaFlagHidden);
    transfer.Align();
    transfer.Transfer(content.m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(content.m_Tracking, "m_Tracking");
    transfer.Transfer(content.m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(content.m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(content.m_ConvertCase, "m_ConvertCase");
    if constexpr (TransferFunction::kIsReading)
        content.mode = content.m_ConvertCase;
    if (content.IsDynamic())
    {
        dynamic_array<CharacterInfo> none(MemLabel::Font);
        transfer.Transfer(none, "m_CharacterRects");
    }
    else
    {
        transfer.Transfer(content.m_CharacterRects, "m_CharacterRects");
    }
    transfer.Transfer(content.m_KerningValues, "m_KerningValues", kMetaFlagHidden);
    transfer.Transfer(content.m_PixelScale, "m_PixelScale", kMetaFlagHidden);
    transfer.Align();
    transfer.Transfer(content.m_FontData, "m_FontData", kMetaFlagHidden);
    transfer.Align();
    transfer.Transfer(content.m_Ascent, "m_Ascent", kMetaFlagHidden);
    if (storedAtMost4)
        content.m_Descent = content.m_Ascent - m_LineSpacing;
    else
        transfer.Transfer(content.m_Descent, "m_Descent", kMetaFlagHidden);
    transfer.Transfer(content.m_DefaultStyle, "m_DefaultStyle", kMetaFlagHidden);
    transfer.Transfer(content.m_FontNames, "m_FontNames", kMetaFlagHidden);
    transfer.Transfer(content.m_FallbackFonts, "m_FallbackFonts", kMetaFlagHidden);
    transfer.Align();
    transfer.Transfer(content.m_FontRenderingMode, "m_FontRenderingMode");
    if (storedAtMost3)
        TransferLegacyGridFont(transfer);
}

// Only the converting read reaches this, for data of version 3 and lower.
template <class TransferFunction> void Font::TransferLegacyGridFont(TransferFunction& transfer)
{
    bool gridFont = false;
    transfer.Transfer(gridFont, "m_GridFont");
    if (!gridFont)
        return;
    int32_t columns = 0, rows = 0;
    transfer.Transfer(columns, "m_FontCountX");
    transfer.Transfer(rows, "m_FontCountY");
    std::vector<std::pair<int32_t, float>, stl_allocator<std::pair<int32_t, float>, MemLabel::Font>> kerning;
    transfer.Transfer(kerning, "m_PerCharacterKerning");
    FontContent& content = *m_Content;
    // Counts come from the file: a grid outside 1..256 a side or above 65,536
    // cells would loop over billions of cells, so it loads no characters.
    if (columns < 1 || columns > 256 || rows < 1 || rows > 256 || columns * rows > 65536)
    {
        LogGridFontOutOfRange();
        return;
    }
    content.m_PixelScale = -static_cast<float>(columns);
    const float cx = static_cast<float>(columns);
    const float cy = static_cast<float>(rows);
    for (int32_t i = 0; i < columns * rows; ++i)
    {
        CharacterInfo info;
        info.index = static_cast<uint32_t>(i);
        info.vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
        const int16_t column = static_cast<int16_t>(i % columns);
        const int16_t row = static_cast<int16_t>(i / columns);
        info.uv.x = static_cast<float>(column) / cx;
        const float top = 1.0f - static_cast<float>(row) / cy;
        info.uv.y = top - 1.0f / cy;
        info.uv.width = (info.uv.x + 1.0f / cx) - info.uv.x;
        info.uv.height = top - info.uv.y;
        info.advance = 1.0f;
        for (const auto& [character, value] : kerning)
        {
            if (static_cast<int64_t>(character) - content.m_AsciiStartOffset == i)
                info.advance = value;
        }
        content.m_CharacterRects.push_back(info);
    }
}
} // namespace TextRendering
