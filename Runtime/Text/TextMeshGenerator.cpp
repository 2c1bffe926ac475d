#include "Runtime/Text/TextMeshGenerator.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontAtlas.h"
#include "Runtime/Textures/Texture.h"

namespace TextRendering
{
namespace
{
constexpr uint16_t kTab = 9;
constexpr uint16_t kLineBreak = 10;
constexpr uint16_t kSpace = 32;
// A quad's triangles 1 2 0 and 2 3 0 as 16-bit lanes, the first in the low bits.
static_assert(std::endian::native == std::endian::little);
constexpr uint64_t kTrianglesHead = 1ull | (2ull << 16) | (0ull << 32) | (2ull << 48);
constexpr uint32_t kTrianglesTail = 3u | (0u << 16);

int32_t FontSizeOf(const FontContent& font)
{
    return font.m_Owner != nullptr ? font.m_Owner->GetFontSize() : 0;
}

bool IsOpening(const RichTextTag& tag)
{
    return (tag.flags & RichTextTag::kClosing) == 0;
}

// The characters of an all-ASCII text; false at any beyond ASCII. The test
// first, in a loop that vectorises; then a byte store a character by its low
// byte rather than a lookup, four a turn.
bool CollectAsciiCharacters(const char16_t* text, int32_t length, std::bitset<128>& characters)
{
    uint32_t any = 0;
    for (int32_t i = 0; i < length; ++i)
        any |= text[i];
    if (any >= 128)
        return false;
    uint8_t seen[256] = {};
    int32_t i = 0;
    for (; i + 4 <= length; i += 4)
    {
        seen[static_cast<uint8_t>(text[i])] = 1;
        seen[static_cast<uint8_t>(text[i + 1])] = 1;
        seen[static_cast<uint8_t>(text[i + 2])] = 1;
        seen[static_cast<uint8_t>(text[i + 3])] = 1;
    }
    for (; i < length; ++i)
        seen[static_cast<uint8_t>(text[i])] = 1;
    for (uint32_t ch = 32; ch < 128; ++ch)
    {
        if (seen[ch] != 0)
            characters.set(ch);
    }
    return true;
}

// A space: a run of white space starting ends the line's content before it;
// the widths and the pen move on, and the next word starts afresh.
[[gnu::always_inline]] inline void AdvanceSpace(int32_t index, float advance, int32_t& whiteSpaceCount, int32_t& lineContentEnd,
                                                float& lineWidth, float& wordWidth, float& penX)
{
    if (whiteSpaceCount == 0)
        lineContentEnd = index - 1;
    ++whiteSpaceCount;
    lineWidth += advance;
    wordWidth = 0.0f;
    penX += advance;
}
} // namespace

UIVertex MakeDefaultUIVertex()
{
    UIVertex vertex;
    vertex.position = Vector3f(0.0f, 0.0f, 0.0f);
    vertex.normal = Vector3f(0.0f, 0.0f, -1.0f);
    vertex.color = ColorRGBA32(255, 255, 255, 255);
    vertex.uv0 = Vector2f(0.0f, 0.0f);
    vertex.uv1 = Vector2f(0.0f, 0.0f);
    vertex.tangent = UIVector4{1.0f, 0.0f, 0.0f, -1.0f};
    return vertex;
}

int32_t TruncateToInt(float value)
{
    if (!(value > -2147483648.0f))
        return value != value ? 0 : INT32_MIN;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

TextMeshGenerator::TextMeshGenerator(const UTF16String& text, FontContent& font, const Settings& settings, dynamic_array<UIVertex>& output)
    : m_Text(text), m_Font(font), m_Settings(settings), m_Output(output),
      m_BaseSize(TruncateToInt(
          std::floor(static_cast<float>(settings.fontSize != 0 ? settings.fontSize : FontSizeOf(font)) * settings.sizeMultiplier + 0.5f))),
      m_Formats(settings.color, m_BaseSize, settings.fontStyle)
{
    for (dynamic_array<uint16_t>& indices : m_Indices)
        indices.set_memory_label(MemLabel::DynamicArray);
    // A pair after a letter whose range is not yet known may kern: its row
    // is all set until the range is found.
    if (!font.m_KerningValues.values.empty())
    {
        for (int32_t row = 0; row < kRememberedGlyphs; ++row)
            m_KerningSeconds[row].set();
    }
    m_KerningSeconds[kAnySecondsRow].set();
}

[[gnu::always_inline]] inline float TextMeshGenerator::Snap(float value) const
{
    if (!m_Settings.snapToPixels)
        return value;
    const float scale = m_Settings.glyphScale;
    return std::floor(value * scale + 0.5f) / scale;
}

float TextMeshGenerator::Scaled(float metric, float size) const
{
    const int32_t fontSize = FontSizeOf(m_Font);
    if (size == 0.0f || fontSize == 0)
        return metric;
    return metric * std::min(size, static_cast<float>(Font::kMaxFontSize)) / static_cast<float>(fontSize);
}

void TextMeshGenerator::Generate()
{
    const RichTextView view{reinterpret_cast<const char16_t*>(m_Text.GetData()), m_Text.GetLength()};
    if (m_Settings.richText)
        ParseRichTextTag(view, m_Tags);

    m_MaterialCount = 1;
    for (RichTextTag& tag : m_Tags)
    {
        if (!IsOpening(tag))
            continue;
        if ((tag.flags & RichTextTag::kSize) != 0)
        {
            const float size = tag.format.size != 0
                                   ? static_cast<float>(tag.format.size) * m_Settings.scaleFactor * m_Settings.sizeMultiplier
                                   : static_cast<float>(m_BaseSize) * m_Settings.scaleFactor;
            tag.format.size = TruncateToInt(size);
        }
        if ((tag.flags & (RichTextTag::kMaterial | RichTextTag::kQuad)) != 0)
        {
            if (tag.format.material < 0 || tag.format.material >= kMaxMaterials)
            {
                WarningString(Format("Only %d materials are allowed per TextMesh.", kMaxMaterials));
                tag.format.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, tag.format.material + 1);
        }
    }

    // A texture rebuild calls scripts; nothing they destroy may go before the
    // layout has read the glyphs.
    const int32_t previous = SetDisallowImmediateDestruction(IsImmediateDestructionDisallowed() | kDisallowImmediateDestruction);
    // Without markup an ASCII text is asked for as the set of its characters
    // and the space, marked only when all are there; else the two requests
    // mark and add them in the text's order, as a rebuild needs.
    std::bitset<128> ascii;
    if ((!m_Settings.richText || m_Tags.empty()) && CollectAsciiCharacters(view.text, view.length, ascii))
        ascii.set(kSpace);
    if (ascii.none() || !MarkAsciiCharactersInAtlas(m_Font, ascii, m_BaseSize, m_Settings.fontStyle, m_Settings.glyphScale))
    {
        const char16_t space = u' ';
        EnsureCharactersInAtlas(m_Font, &space, 1, m_BaseSize, m_Settings.fontStyle, nullptr, m_Settings.glyphScale);
        EnsureCharactersInAtlas(m_Font, view.text, view.length, m_BaseSize, m_Settings.fontStyle, m_Settings.richText ? &m_Tags : nullptr,
                                m_Settings.glyphScale);
    }
    SetDisallowImmediateDestruction(previous);

    float spaceAdvance = 0.0f;
    if (m_Font.m_Owner != nullptr)
        spaceAdvance = m_Font.m_Owner->GetCharacterAdvance(kSpace, m_BaseSize, static_cast<uint32_t>(m_Settings.fontStyle), nullptr,
                                                           m_Settings.glyphScale);
    if (spaceAdvance == 0.0f)
        spaceAdvance = 4.0f;
    m_TabWidth = static_cast<float>(TruncateToInt(static_cast<float>(m_Settings.tabSize) * spaceAdvance));

    m_Widen = false;
    if (m_Font.m_CharacterPadding == 0 && m_Font.m_Owner != nullptr)
    {
        const Texture* texture = dynamic_cast<const Texture*>(FindObjectByInstanceID(m_Font.m_Owner->GetTexture()));
        if (texture != nullptr && texture->GetDataWidth() > 0 && texture->GetDataHeight() > 0)
        {
            m_Widen = true;
            m_TexelU = 1.0f / static_cast<float>(texture->GetDataWidth());
            m_TexelV = 1.0f / static_cast<float>(texture->GetDataHeight());
        }
    }

    m_PreviousDescent = 0.0f;
    m_MaxY = 0.0f;
    m_MinY = FLT_MAX;
    m_Pen = Vector3f(0.0f, 0.0f, 0.0f);

    // The terminating quad is always written, so the output holds at least one.
    if (m_Output.size() < 4)
        m_Output.resize_initialized(4, MakeDefaultUIVertex());
    m_Count = std::min(static_cast<int32_t>((m_Output.size() - 4) / 4), m_Text.GetLength());
    if (m_Count * 4 + 4 >= 65536)
    {
        ErrorString("String too long for TextMeshGenerator. Cutting off characters.");
        m_Count = kMaxCharacters;
    }
    const size_t entries = static_cast<size_t>(m_Count) + 1;
    // Every entry is written as the layout passes its character. The corners,
    // cursors, advances and sizes share one allocation: the corners' array
    // holds twice the entries, the others view its second half.
    static_assert(sizeof(QuadCorners) == sizeof(Vector2f) + 2 * sizeof(float) && alignof(QuadCorners) >= alignof(Vector2f));
    m_Corners.resize_uninitialized(entries * 2);
    m_CornersEnd = m_PositionsWritten = 0;
    std::byte* const views = reinterpret_cast<std::byte*>(m_Corners.data() + entries);
    Vector2f* const cursors = reinterpret_cast<Vector2f*>(views);
    float* const advances = reinterpret_cast<float*>(views + entries * sizeof(Vector2f));
    m_CursorPositions.assign_external(cursors, cursors + entries);
    m_Advances.assign_external(advances, advances + entries);
    m_Sizes.assign_external(advances + entries, advances + entries * 2);
    // Most texts draw every character with the first material.
    m_Indices[0].reserve(static_cast<size_t>(m_Count) * 6);
    // A paragraph's lines in one allocation rather than four doublings.
    m_Lines.reserve(16);
    m_WritePosition = 0;
    m_Fits = true;
}

[[gnu::always_inline]] inline void TextMeshGenerator::SetCorners(int32_t index, float x0, float x1, float y0, float y1)
{
    m_Corners[static_cast<size_t>(index)] = {x0, x1, y0, y1};
    m_CornersEnd = std::max(m_CornersEnd, index + 1);
    m_WritePosition = std::max(m_WritePosition, index * 4 + 4);
}

void TextMeshGenerator::WriteEmptyQuad(int32_t index, float x0, float x1)
{
    SetCorners(index, x0, x1, m_Pen.y, m_Pen.y);
}

[[gnu::always_inline]] inline TextMeshGenerator::QuadWriter TextMeshGenerator::MakeQuadWriter() const
{
    return {m_Output.data(), m_Text.GetData(), m_Glyphs, m_PlainFrom, m_Count, m_PlainColor};
}

[[gnu::always_inline]] inline void TextMeshGenerator::WriteQuad(const QuadWriter& writer, int32_t index, const QuadCorners& q)
{
    UIVertex* quad = writer.output + static_cast<size_t>(index) * 4;
    // x and y of a vertex in one store.
    const float corners[4][2] = {{q.x0, q.y0}, {q.x1, q.y0}, {q.x1, q.y1}, {q.x0, q.y1}};
    // The plain runs' glyphs get their texture corners and colour here: their
    // glyphs stay prepared, as the format no longer changes.
    const uint16_t ch = index >= writer.plainFrom && index < writer.plainEnd ? writer.text[index] : kTab;
    // Tabs, line breaks and spaces by one bit of a mask.
    constexpr uint64_t kEmptyBelow64 = (1ull << kTab) | (1ull << kLineBreak) | (1ull << kSpace);
    if (ch >= kRememberedGlyphs || (ch < 64 && ((kEmptyBelow64 >> ch) & 1) != 0))
    {
        for (int32_t v = 0; v < 4; ++v)
        {
            std::memcpy(&quad[v].position.x, corners[v], sizeof(corners[v]));
            quad[v].position.z = 0.0f;
        }
        return;
    }
    // Each vertex's fields in address order, one vertex after the other, so
    // that the stores fill each cache line in turn.
    const PreparedGlyph& glyph = writer.glyphs[ch];
    for (int32_t v = 0; v < 4; ++v)
    {
        std::memcpy(&quad[v].position.x, corners[v], sizeof(corners[v]));
        quad[v].position.z = 0.0f;
        quad[v].color = writer.color;
        quad[v].uv0 = glyph.uv[v];
    }
}

void TextMeshGenerator::WritePositions(int32_t end)
{
    end = std::min(end, m_CornersEnd);
    const QuadWriter writer = MakeQuadWriter();
    const QuadCorners* corners = m_Corners.data();
    for (int32_t c = m_PositionsWritten; c < end; ++c)
        WriteQuad(writer, c, corners[c]);
    m_PositionsWritten = std::max(m_PositionsWritten, end);
}

// Inlined: one call a visible character costs more than its six stores.
[[gnu::always_inline]] inline void TextMeshGenerator::AppendIndices(int32_t index, int32_t material)
{
    const uint16_t first = static_cast<uint16_t>(index * 4);
    dynamic_array<uint16_t>& indices = m_Indices[material];
    // One size check a quad rather than six; growth still doubles.
    const size_t at = indices.size();
    if (at + 6 > indices.capacity() && !indices.reserve(std::max(at + 6, indices.capacity() * 2)))
        return;
    indices.resize_uninitialized(at + 6);
    uint16_t* quad = indices.data() + at;
    quad[0] = static_cast<uint16_t>(first + 1);
    quad[1] = static_cast<uint16_t>(first + 2);
    quad[2] = first;
    quad[3] = static_cast<uint16_t>(first + 2);
    quad[4] = static_cast<uint16_t>(first + 3);
    quad[5] = first;
}

bool TextMeshGenerator::LayoutCharacters(uint32_t* errorFlags)
{
    const bool fits = LayoutAll(errorFlags);
    // The quads of a line the layout stopped in keep where they were set.
    WritePositions(m_CornersEnd);
    return fits;
}

bool TextMeshGenerator::LayoutAll(uint32_t* errorFlags)
{
    const UTF16Char* text = m_Text.GetData();
    const int32_t count = m_Count;
    const size_t tagCount = m_Tags.size();
    // The size and with it the ascent change only as markup applies, so
    // they are kept here rather than read from the format stack each time.
    float size = CurrentSize();
    float ascentSize = -1.0f;
    float ascent = 0.0f;
    if (size != ascentSize)
    {
        ascentSize = size;
        ascent = Snap(Scaled(m_Font.m_Ascent, ascentSize));
    }
    for (int32_t i = 0; i <= count; ++i)
    {
        // Without markup left to apply, only the character's size is set.
        if (m_NextTag < tagCount)
        {
            // A copy, so that the index itself need not live in memory.
            int32_t at = i;
            const bool applied = ApplyTags(at);
            i = at;
            if (!applied)
                return false;
            size = CurrentSize();
            if (size != ascentSize)
            {
                ascentSize = size;
                ascent = Snap(Scaled(m_Font.m_Ascent, ascentSize));
            }
        }
        else
        {
            if (i < count)
            {
                const int32_t next = LayoutPlainRun(i, size, ascent, errorFlags);
                if (next < 0)
                    return false;
                i = next;
            }
            m_Sizes[i] = size;
        }
        // The end of the text always finishes the last line.
        const uint16_t ch = i < count ? text[i] : kLineBreak;
        m_CursorPositions[i] = Vector2f(m_Pen.x, m_Pen.y - ascent);
        bool laidOut = true;
        switch (ch)
        {
        case kTab:
            laidOut = LayoutTab(i);
            break;
        case kSpace:
            LayoutSpace(i);
            break;
        case kLineBreak:
            laidOut = LayoutLineBreak(i);
            break;
        default:
            laidOut = LayoutGlyph(i, ch, errorFlags);
            break;
        }
        if (!laidOut)
            return false;
    }
    return m_Fits;
}

// Inlined into the glyph's layout, like the indices.
[[gnu::always_inline]] inline bool TextMeshGenerator::AdvanceVisible(int32_t index, float advance)
{
    if (m_WhiteSpaceCount > 0)
    {
        m_WhiteSpaceCount = 0;
        m_WordStart = index;
        m_WordStartX = m_Pen.x;
    }
    if (m_Settings.maxWidth > 0.0f && m_Pen.x + advance > m_Settings.maxWidth && !Wrap(index))
        return false;
    m_WordWidth += advance;
    m_Pen.x += advance;
    m_LineWidth += advance;
    return true;
}

bool TextMeshGenerator::ApplyTags(int32_t& index)
{
    while (m_NextTag < m_Tags.size() && m_Tags[m_NextTag].start <= index)
    {
        const RichTextTag& tag = m_Tags[m_NextTag++];
        m_Formats.ApplyTag(tag);
        const int32_t end = tag.start + tag.length;
        if (IsOpening(tag) && (tag.flags & RichTextTag::kQuad) != 0 && index < m_Count)
        {
            const TextFormat& format = m_Formats.Top();
            float h = Snap(CurrentSize());
            if (h == 0.0f)
            {
                const int32_t fontSize = FontSizeOf(m_Font);
                h = Snap(fontSize != 0 ? static_cast<float>(fontSize) : m_Font.m_Ascent);
            }
            const float w = Snap(h * format.quadWidth / format.quadHeight);
            UIVertex* quad = Quad(index);
            SetCorners(index, m_Pen.x, m_Pen.x + w, m_Pen.y - h, m_Pen.y);
            quad[0].uv0 = Vector2f(format.quadX, format.quadY + format.quadHeight);
            quad[1].uv0 = Vector2f(format.quadX + format.quadWidth, format.quadY + format.quadHeight);
            quad[2].uv0 = Vector2f(format.quadX + format.quadWidth, format.quadY);
            quad[3].uv0 = Vector2f(format.quadX, format.quadY);
            for (int32_t v = 0; v < 4; ++v)
                quad[v].color = format.color;
            AppendIndices(index, format.material);
            m_CursorPositions[index] = Vector2f(m_Pen.x, m_Pen.y);
            m_Advances[index] = w;
            m_Sizes[index] = h;
            if (!AdvanceVisible(index, w))
                return false;
            m_PreviousChar = 0;
            ++index;
        }
        // The markup stays in the text with quads that show nothing.
        for (; index < end && index < m_Count; ++index)
        {
            WriteEmptyQuad(index, m_Pen.x, m_Pen.x);
            m_CursorPositions[index] = Vector2f(m_Pen.x, m_Pen.y);
            m_Advances[index] = 0.0f;
            m_Sizes[index] = 0.0f;
        }
    }
    m_Sizes[index] = CurrentSize();
    return true;
}

void TextMeshGenerator::PrepareGlyph(uint16_t ch, int32_t size, uint32_t style, PreparedGlyph& glyph) const
{
    const float scale = m_Settings.glyphScale;
    Rectf vert, uv;
    bool flipped = false;
    int32_t flags = 0;
    float advance = 0.0f;
    if (const Font* font = m_Font.m_Owner)
    {
        font->GetCharacterRenderInfoAndAdvance(ch, size, style, vert, uv, flipped, advance, &flags, scale);
        advance = Snap(advance);
    }
    glyph.advance = advance;
    glyph.flags = flags;
    if (vert.width == 0.0f)
    {
        vert.width = advance;
        vert.height = 0.0f;
    }
    glyph.left = Snap(vert.x);
    glyph.right = Snap(vert.x + vert.width);
    glyph.top = Snap(-vert.y);
    glyph.bottom = Snap(-(vert.y + vert.height));
    if (m_Widen)
    {
        const float half = 0.5f / scale;
        glyph.left -= half;
        glyph.right += half;
        glyph.top -= half;
        glyph.bottom += half;
        const float su = uv.width >= 0.0f ? m_TexelU : -m_TexelU;
        const float sv = uv.height >= 0.0f ? m_TexelV : -m_TexelV;
        uv.x -= su / 2.0f;
        uv.width += su;
        uv.y -= sv / 2.0f;
        uv.height += sv;
    }
    glyph.uv[1] = Vector2f(uv.x + uv.width, uv.y + uv.height);
    glyph.uv[3] = Vector2f(uv.x, uv.y);
    if (flipped)
    {
        glyph.uv[0] = Vector2f(uv.x + uv.width, uv.y);
        glyph.uv[2] = Vector2f(uv.x, uv.y + uv.height);
    }
    else
    {
        glyph.uv[0] = Vector2f(uv.x, uv.y + uv.height);
        glyph.uv[2] = Vector2f(uv.x + uv.width, uv.y);
    }
}

// Inlined: letters beginning pairs are common, and the call cost more than the search.
[[gnu::always_inline]] inline const KerningTable::Entry* TextMeshGenerator::FindKerning(uint16_t first, uint16_t second)
{
    const KerningTable& kerning = m_Font.m_KerningValues;
    if (first >= kRememberedGlyphs)
        return kerning.Find(first, second);
    const auto begin = kerning.values.begin();
    const auto end = kerning.values.end();
    const auto byFirst = [](const KerningTable::Entry& entry, uint32_t key) { return entry.first.first < key; };
    if (!m_KerningRangeKnown[first])
    {
        const auto from = std::lower_bound(begin, end, static_cast<uint32_t>(first), byFirst);
        const auto to = std::lower_bound(from, end, static_cast<uint32_t>(first) + 1, byFirst);
        m_KerningRanges[first] = {static_cast<uint32_t>(from - begin), static_cast<uint32_t>(to - begin)};
        m_KerningRangeKnown.set(first);
        m_KerningSeconds[first].reset();
        for (auto entry = from; entry != to; ++entry)
        {
            if (entry->first.second < kRememberedGlyphs)
                m_KerningSeconds[first][entry->first.second] = true;
        }
    }
    const KerningRange range = m_KerningRanges[first];
    if (range.begin == range.end)
        return nullptr;
    const auto rangeEnd = begin + range.end;
    const auto found = std::lower_bound(begin + range.begin, rangeEnd, second,
                                        [](const KerningTable::Entry& entry, uint16_t key) { return entry.first.second < key; });
    return found != rangeEnd && found->first.second == second ? &*found : nullptr;
}

void TextMeshGenerator::RememberGlyphsAt(int32_t size, uint32_t style)
{
    if (size != m_RememberedSize || style != m_RememberedStyle)
    {
        m_RememberedSize = size;
        m_RememberedStyle = style;
        std::fill(std::begin(m_Remembered), std::end(m_Remembered), false);
    }
}

[[gnu::always_inline]] inline const TextMeshGenerator::PreparedGlyph& TextMeshGenerator::RememberedGlyph(uint16_t ch, int32_t size,
                                                                                                         uint32_t style)
{
    // A text repeats its letters: each is prepared once a size and style.
    RememberGlyphsAt(size, style);
    if (!m_Remembered[ch])
    {
        PrepareGlyph(ch, size, style, m_Glyphs[ch]);
        m_Remembered[ch] = true;
    }
    return m_Glyphs[ch];
}

// The ASCII seconds that may follow the character: none at the text's start
// or without kerning, all after a character beyond ASCII (searched in full).
[[gnu::always_inline]] inline uint32_t TextMeshGenerator::KerningRowAfter(bool hasKerning, int32_t previousChar)
{
    if (!hasKerning || previousChar == -1)
        return kNoSecondsRow;
    return previousChar >= kRememberedGlyphs ? kAnySecondsRow : static_cast<uint32_t>(previousChar);
}

// Most pairs are not in the table: once the previous ASCII character's
// range is known, they are ruled out without a search.
[[gnu::always_inline]] inline bool TextMeshGenerator::MayKern(bool hasKerning, int32_t previousChar, uint16_t ch) const
{
    if (ch < kRememberedGlyphs)
        return m_KerningSeconds[KerningRowAfter(hasKerning, previousChar)][ch];
    if (!hasKerning || previousChar == -1)
        return false;
    if (previousChar >= kRememberedGlyphs || !m_KerningRangeKnown[static_cast<size_t>(previousChar)])
        return true;
    const KerningRange& range = m_KerningRanges[previousChar];
    return range.begin != range.end;
}

TextMeshGenerator::KerningScale TextMeshGenerator::KerningScaleAt(int32_t size) const
{
    const int32_t fontSize = FontSizeOf(m_Font);
    if (m_BaseSize == 0 || size == 0 || fontSize == 0)
        return {false, 1.0f};
    return {true, static_cast<float>(size) / static_cast<float>(fontSize)};
}

[[gnu::always_inline]] inline bool TextMeshGenerator::KerningOffset(const KerningTable::Entry* pair, KerningScale scale,
                                                                    float& offset) const
{
    if (pair == nullptr)
        return false;
    float k = pair->second;
    if (scale.scaled)
        k *= scale.factor;
    offset = Snap(k);
    return true;
}

bool TextMeshGenerator::LayoutGlyph(int32_t index, uint16_t ch, uint32_t* errorFlags)
{
    const TextFormat& format = m_Formats.Top();
    const int32_t size = format.size;
    const uint32_t style = static_cast<uint32_t>(format.style);
    PreparedGlyph local;
    const PreparedGlyph* glyph = &local;
    if (ch < kRememberedGlyphs)
        glyph = &RememberedGlyph(ch, size, style);
    else
        PrepareGlyph(ch, size, style, local);
    if (errorFlags != nullptr)
        *errorFlags |= static_cast<uint32_t>(glyph->flags);
    const float advance = glyph->advance;
    m_Advances[index] = advance;

    float k = 0.0f;
    if (MayKern(!m_Font.m_KerningValues.values.empty(), m_PreviousChar, ch) &&
        KerningOffset(FindKerning(static_cast<uint16_t>(m_PreviousChar), ch), KerningScaleAt(size), k))
    {
        m_Pen.x += k;
        m_LineWidth += k;
        m_WordWidth += k;
    }

    UIVertex* quad = Quad(index);
    SetCorners(index, m_Pen.x + glyph->left, m_Pen.x + glyph->right, m_Pen.y + glyph->top, m_Pen.y + glyph->bottom);
    for (int32_t v = 0; v < 4; ++v)
    {
        quad[v].uv0 = glyph->uv[v];
        quad[v].color = format.color;
    }
    AppendIndices(index, format.material);

    if (!AdvanceVisible(index, advance))
        return false;
    m_PreviousChar = ch;
    return true;
}

int32_t TextMeshGenerator::LayoutPlainRun(int32_t index, float size, float ascent, uint32_t* errorFlags)
{
    const UTF16Char* text = m_Text.GetData();
    const int32_t count = m_Count;
    const TextFormat& format = m_Formats.Top();
    const int32_t glyphSize = format.size;
    const uint32_t style = static_cast<uint32_t>(format.style);
    if (m_PlainFrom > index)
    {
        m_PlainFrom = index;
        m_PlainColor = format.color;
    }
    dynamic_array<uint16_t>& indices = m_Indices[format.material];
    // Room for the run's triangles up front, so that a glyph only stores them.
    if (!indices.reserve(indices.size() + static_cast<size_t>(count - index) * 6))
        return index;
    const float spaceAdvance = SpaceAdvance(format);
    RememberGlyphsAt(glyphSize, style);
    const KerningScale kerningScale = KerningScaleAt(glyphSize);
    // Without wrapping no pen passes the limit.
    const float wrapWidth = m_Settings.maxWidth > 0.0f ? m_Settings.maxWidth : std::numeric_limits<float>::infinity();

    // The pen, the widths, the white space count and the previous character
    // with its kerning seconds are kept in locals, as the stores into the
    // arrays below could otherwise alias the members and force them through
    // memory at each character. What a word or a space sets (its start, the
    // line's content end) goes straight to the members, and the run's sizes,
    // all one, are filled as the run is handed on.
    float penX = m_Pen.x;
    float penY = m_Pen.y;
    float cursorY = penY - ascent;
    float lineWidth = m_LineWidth;
    float wordWidth = m_WordWidth;
    int32_t whiteSpaceCount = m_WhiteSpaceCount;
    // The previous character as its kerning row: itself when ASCII, else
    // still the member's.
    uint32_t kerningRow = KerningRowAfter(!m_Font.m_KerningValues.values.empty(), m_PreviousChar);
    uint16_t* triangles = indices.data() + indices.size();
    Vector2f* const cursors = m_CursorPositions.data();
    float* const advances = m_Advances.data();
    QuadCorners* const corners = m_Corners.data();
    int32_t sizedTo = index;
    const auto advancePast = [&](uint16_t ch, float advance)
    {
        wordWidth += advance;
        penX += advance;
        lineWidth += advance;
        kerningRow = ch;
    };

    // The members as the wrap and the slow path read them, with the quads
    // set up to quadsEnd.
    const auto store = [&](int32_t quadsEnd)
    {
        m_Pen.x = penX;
        m_LineWidth = lineWidth;
        m_WordWidth = wordWidth;
        m_WhiteSpaceCount = whiteSpaceCount;
        if (kerningRow < kRememberedGlyphs)
            m_PreviousChar = static_cast<int32_t>(kerningRow);
        indices.resize_uninitialized(static_cast<size_t>(triangles - indices.data()));
        std::fill(m_Sizes.data() + sizedTo, m_Sizes.data() + quadsEnd, size);
        sizedTo = quadsEnd;
        m_CornersEnd = std::max(m_CornersEnd, quadsEnd);
        m_WritePosition = std::max(m_WritePosition, quadsEnd * 4);
    };

    // In two passes over up to a chunk of characters: the first moves the pen
    // (kerning, word state, the wrap check) and keeps each character's pen
    // before and after its kerning; the second writes the cursors, advances,
    // corners and triangles. Each loop then keeps its few values in registers.
    constexpr int32_t kChunk = 64;
    float pens[kChunk];
    float kernedPens[kChunk];
    while (index < count)
    {
        // Counted from the chunk's start, which keeps the loop's text, count
        // and position in registers rather than on the stack.
        const UTF16Char* const chunk = text + index;
        const int32_t chunkLength = std::min(count - index, kChunk);
        int32_t at = 0;
        bool wraps = false;
        for (; at < chunkLength; ++at)
        {
            const uint16_t ch = chunk[at];
            if (ch >= kRememberedGlyphs || ch == kTab || ch == kLineBreak)
                break;
            pens[at] = penX;
            if (ch == kSpace)
            {
                AdvanceSpace(index + at, spaceAdvance, whiteSpaceCount, m_LineContentEnd, lineWidth, wordWidth, penX);
                continue;
            }
            // A glyph prepared before was laid out before: its error bits are in.
            if (!m_Remembered[ch]) [[unlikely]]
            {
                PrepareGlyph(ch, glyphSize, style, m_Glyphs[ch]);
                m_Remembered[ch] = true;
                if (errorFlags != nullptr)
                    *errorFlags |= static_cast<uint32_t>(m_Glyphs[ch].flags);
            }
            const float advance = m_Glyphs[ch].advance;
            float k = 0.0f;
            if (m_KerningSeconds[kerningRow][ch] &&
                KerningOffset(FindKerning(static_cast<uint16_t>(kerningRow < kRememberedGlyphs ? kerningRow : m_PreviousChar), ch),
                              kerningScale, k))
            {
                penX += k;
                lineWidth += k;
                wordWidth += k;
            }
            kernedPens[at] = penX;
            if (whiteSpaceCount > 0)
            {
                whiteSpaceCount = 0;
                m_WordStart = index + at;
                m_WordStartX = penX;
            }
            if (penX + advance > wrapWidth) [[unlikely]]
            {
                wraps = true;
                break;
            }
            advancePast(ch, advance);
        }
        const int32_t end = index + at;
        const int32_t chunkEnd = index + chunkLength;
        // The wrapping glyph's quad and triangles go in before the wrap.
        const int32_t written = wraps ? end + 1 : end;
        for (int32_t i = index; i < written; ++i)
        {
            const uint16_t ch = text[i];
            const float pen = pens[i - index];
            cursors[i] = Vector2f(pen, cursorY);
            if (ch == kSpace)
            {
                corners[i] = {pen, pen + spaceAdvance, penY, penY};
                advances[i] = spaceAdvance;
                continue;
            }
            const PreparedGlyph& glyph = m_Glyphs[ch];
            const float kerned = kernedPens[i - index];
            advances[i] = glyph.advance;
            // The texture corners and colour go out with the positions.
            corners[i] = {kerned + glyph.left, kerned + glyph.right, penY + glyph.top, penY + glyph.bottom};
            // The six indices as the pattern 1 2 0 2 3 0 plus the quad's first
            // vertex in every lane (no lane carries: the first stays below 65532).
            const uint64_t lanes = static_cast<uint64_t>(i) * 4u;
            const uint64_t head = kTrianglesHead + lanes * 0x0001000100010001ull;
            const uint32_t tail = kTrianglesTail + static_cast<uint32_t>(lanes) * 0x00010001u;
            std::memcpy(triangles, &head, sizeof(head));
            std::memcpy(triangles + 4, &tail, sizeof(tail));
            triangles += 6;
        }
        index = written;
        if (!wraps)
        {
            if (end < chunkEnd)
                break;
            continue;
        }
        store(index);
        if (!Wrap(end))
            return -1;
        penX = m_Pen.x;
        penY = m_Pen.y;
        cursorY = penY - ascent;
        lineWidth = m_LineWidth;
        wordWidth = m_WordWidth;
        triangles = indices.data() + indices.size();
        advancePast(text[end], m_Glyphs[text[end]].advance);
    }
    store(index);
    return index;
}

float TextMeshGenerator::SpaceAdvance(const TextFormat& format)
{
    const uint32_t style = static_cast<uint32_t>(format.style);
    if (format.size != m_SpaceSize || style != m_SpaceStyle)
    {
        m_SpaceSize = format.size;
        m_SpaceStyle = style;
        m_SpaceAdvance = 0.0f;
        if (const Font* font = m_Font.m_Owner)
            m_SpaceAdvance = Snap(font->GetCharacterAdvance(kSpace, format.size, style, nullptr, m_Settings.glyphScale));
    }
    return m_SpaceAdvance;
}

void TextMeshGenerator::LayoutSpace(int32_t index)
{
    const float advance = SpaceAdvance(m_Formats.Top());
    WriteEmptyQuad(index, m_Pen.x, m_Pen.x + advance);
    m_Advances[index] = advance;
    AdvanceSpace(index, advance, m_WhiteSpaceCount, m_LineContentEnd, m_LineWidth, m_WordWidth, m_Pen.x);
}

bool TextMeshGenerator::LayoutTab(int32_t index)
{
    // Unlike a space, a tab counts as content of a wrapped line.
    if (m_WhiteSpaceCount == 0)
        m_LineContentEnd = index;
    ++m_WhiteSpaceCount;
    m_WordWidth = 0.0f;
    if (m_TabWidth == 0.0f)
    {
        // Without a tab width the tab advances nothing.
        m_Advances[index] = 0.0f;
        WriteEmptyQuad(index, m_Pen.x, m_Pen.x);
        return true;
    }
    const float stop = std::floor(m_Pen.x / m_TabWidth) + 1.0f;
    const float x = Snap(stop * m_TabWidth);
    m_Advances[index] = x - m_Pen.x;
    m_Pen.x = x;
    m_LineWidth = x;
    WriteEmptyQuad(index, m_Pen.x, m_Pen.x);
    if (m_Settings.maxWidth > 0.0f && stop * m_TabWidth > m_Settings.maxWidth)
        return Wrap(index);
    return true;
}

bool TextMeshGenerator::LayoutLineBreak(int32_t index)
{
    WriteEmptyQuad(index, m_Pen.x, m_Pen.x);
    m_Advances[index] = 0.0f;
    float dx = 0.0f;
    const bool aligned = AlignmentShift(m_LineStart, index - 1, dx);
    m_LargestLineWidth = std::max(m_LargestLineWidth, m_LineWidth);
    float height = 0.0f;
    if (!FinishLine(index, m_LineStart, index + 1, aligned, dx, height))
        return false;
    m_Pen.x = 0.0f;
    m_LineWidth = 0.0f;
    m_WhiteSpaceCount = 0;
    m_LineStart = m_WordStart = m_LineContentEnd = index + 1;
    return true;
}

bool TextMeshGenerator::Wrap(int32_t index)
{
    if (m_WordStart == m_LineStart)
    {
        // No place to break since the line began: break before this character.
        m_WordStart = index;
        m_WordWidth = 0.0f;
        m_WordStartX = m_Pen.x;
        m_LineContentEnd = index - 1;
        m_Fits = false;
    }
    // Trailing spaces move with the line but are not measured.
    float dx = 0.0f;
    const bool aligned = AlignmentShift(m_LineStart, m_LineContentEnd, dx);
    m_LargestLineWidth = std::max(m_LargestLineWidth, m_WordStartX);
    float height = 0.0f;
    if (!FinishLine(index, m_LineStart, m_WordStart, aligned, dx, height))
        return false;
    Move(m_WordStart, index + 1, -m_WordStartX, height);
    m_Pen.x -= m_WordStartX;
    m_LineWidth = m_WordWidth;
    m_LineStart = m_LineContentEnd = m_WordStart;
    m_WordStartX = 0.0f;
    return true;
}

bool TextMeshGenerator::FinishLine(int32_t index, int32_t first, int32_t end, bool aligned, float dx, float& height)
{
    // Four running maxima rather than one chain of compares: from 0 up, a
    // NaN never enters and -0 never wins, so the order cannot matter.
    const float* sizes = m_Sizes.data();
    float largests[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t at = first;
    for (; at + 4 <= end; at += 4)
    {
        for (int32_t k = 0; k < 4; ++k)
            largests[k] = std::max(largests[k], sizes[at + k]);
    }
    for (; at < end; ++at)
        largests[0] = std::max(largests[0], sizes[at]);
    const float largest = std::max(std::max(largests[0], largests[1]), std::max(largests[2], largests[3]));
    const float size = static_cast<float>(TruncateToInt(largest));
    // Lines mostly share their size: its metrics are found once.
    if (!m_LineMetricsKnown || m_LineMetrics.size != size)
    {
        const float lineSpacingMetric = m_Font.m_Owner != nullptr ? m_Font.m_Owner->GetLineSpacing() : 0.0f;
        m_LineMetrics.size = size;
        m_LineMetrics.ascent = Snap(Scaled(m_Font.m_Ascent, size));
        m_LineMetrics.descent = Snap(Scaled(m_Font.m_Descent, size));
        m_LineMetrics.spacing = Snap(Scaled(lineSpacingMetric, size));
        m_LineMetrics.height = TruncateToInt(Scaled(lineSpacingMetric, size));
        m_LineMetricsKnown = true;
    }
    const float ascent = m_LineMetrics.ascent;
    const float descent = m_LineMetrics.descent;
    const float spacing = m_LineMetrics.spacing;
    // A local, as the reference could alias the arrays the loops store to.
    const float lineHeight =
        m_Lines.empty() ? ascent : Snap(m_Settings.lineSpacing * (spacing - (ascent - descent) + (ascent - m_PreviousDescent)));
    height = lineHeight;
    if (aligned)
    {
        // The exact sums of the two moves: a signed zero may not be folded.
        // Corners and cursors in loops of their own: interleaved, the stores
        // of one stalled the loads of the next. The line's quads are written
        // out as they move when none of them is yet.
        QuadCorners* corners = m_Corners.data();
        const int32_t written = m_PositionsWritten == first ? std::min(end, m_CornersEnd) : first;
        const QuadWriter writer = MakeQuadWriter();
        for (int32_t c = first; c < end; ++c)
        {
            QuadCorners& q = corners[c];
            q = {(q.x0 + dx) + 0.0f, (q.x1 + dx) + 0.0f, (q.y0 + 0.0f) + lineHeight, (q.y1 + 0.0f) + lineHeight};
            if (c < written)
                WriteQuad(writer, c, q);
        }
        m_PositionsWritten = std::max(m_PositionsWritten, written);
        Vector2f* cursors = m_CursorPositions.data();
        for (int32_t c = first; c < end; ++c)
        {
            Vector2f& cursor = cursors[c];
            cursor.x = (cursor.x + dx) + 0.0f;
            cursor.y = (cursor.y + 0.0f) + lineHeight;
        }
    }
    else
        Move(first, end, 0.0f, lineHeight);
    m_Pen.y += lineHeight;
    WritePositions(end);

    if (m_Pen.y - descent > m_Settings.maxHeight)
    {
        m_Fits = false;
        if (!m_Settings.keepOverflowingLines)
        {
            // Exactly one quad beyond the kept characters remains; the
            // triangles of the dropped quads go with them, so no index
            // points past the written vertices.
            m_WritePosition -= (index - first) * 4;
            for (dynamic_array<uint16_t>& indices : m_Indices)
            {
                while (!indices.empty() && indices.back() >= first * 4)
                    indices.pop_back();
            }
            m_CursorPositions.resize(static_cast<size_t>(first));
            m_Advances.resize_uninitialized(static_cast<size_t>(first));
            m_Sizes.resize_uninitialized(static_cast<size_t>(first));
            return false;
        }
    }

    if (m_Settings.alignToGlyphBounds)
    {
        // In vertex order, as NaN makes the order of the comparisons matter.
        for (int32_t c = first; c < end; ++c)
        {
            const QuadCorners& q = m_Corners[static_cast<size_t>(c)];
            for (const float y : {q.y0, q.y0, q.y1, q.y1})
            {
                m_MinY = std::min(m_MinY, y);
                m_MaxY = std::max(m_MaxY, y);
            }
        }
    }
    else
    {
        m_MinY = std::min(m_MinY, m_Pen.y - ascent);
        m_MaxY = std::max(m_MaxY, m_Pen.y - descent);
    }
    m_PreviousDescent = descent;
    UILineInfo line;
    line.startCharIdx = m_LineStart;
    line.height = m_LineMetrics.height;
    line.topY = m_Pen.y - ascent;
    m_Lines.push_back(line);
    return true;
}

bool TextMeshGenerator::AlignmentShift(int32_t left, int32_t right, float& dx)
{
    const int32_t alignment = m_Settings.alignment;
    if (right < left || alignment < 0 || alignment > 2)
        return false;
    const float leftX = m_Settings.alignToGlyphBounds ? m_Corners[static_cast<size_t>(left)].x0 : m_CursorPositions[left].x;
    const float rightX =
        m_Settings.alignToGlyphBounds ? m_Corners[static_cast<size_t>(right)].x1 : m_CursorPositions[right].x + m_Advances[right];
    if (alignment == 0)
        dx = -Snap(leftX);
    else if (alignment == 1)
        dx = -Snap((leftX + rightX) / 2.0f);
    else
        dx = -Snap(rightX);
    return true;
}

void TextMeshGenerator::Move(int32_t first, int32_t end, float dx, float dy)
{
    for (int32_t c = first; c < end; ++c)
    {
        QuadCorners& q = m_Corners[static_cast<size_t>(c)];
        q.x0 += dx;
        q.x1 += dx;
        q.y0 += dy;
        q.y1 += dy;
        m_CursorPositions[c].x += dx;
        m_CursorPositions[c].y += dy;
    }
}

Rectf TextMeshGenerator::GetTextExtents() const
{
    Rectf rect;
    rect.y = Snap(m_MinY);
    rect.height = Snap(m_MaxY) - Snap(m_MinY);
    const float width = Snap(m_LargestLineWidth);
    switch (m_Settings.alignment)
    {
    case 0:
        rect.width = width;
        break;
    case 1:
        rect.width = width;
        rect.x = -Snap(m_LargestLineWidth * 0.5f);
        break;
    case 2:
        rect.x = -width;
        rect.width = std::fabs(width);
        break;
    default:
        break;
    }
    return rect;
}
} // namespace TextRendering
