#pragma once

#include <bitset>
#include <cfloat>
#include <cstdint>
#include <utility>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Utilities/UTF16String.h"

namespace TextRendering
{
struct FontContent;

// The vertex clients grow their arrays with: normal (0, 0, -1), white,
// tangent (1, 0, 0, -1), the rest zero.
UIVertex MakeDefaultUIVertex();

// A float truncated toward zero as the layout takes sizes and widths, held to
// the int32 range (NaN as 0): sizes and spacings come from scenes, markup and
// scripts, where a value no int32 holds must not be undefined.
int32_t TruncateToInt(float value);

// Lays out one string in one font: one quad of four vertices per character
// (the terminating line break included), triangles of visible quads in up to
// eight per-material index lists, a cursor position, advance and size per
// character, one record per line and the text's rectangle. Layout space: x
// right, y down, the pen starting at the origin, each line placed relative to
// x = 0 by the alignment. Constructed, generated, laid out once, read. Main
// thread: the glyph requests may rebuild a dynamic font's texture.
class TextMeshGenerator
{
public:
    static constexpr int32_t kMaxMaterials = 8;
    // Four vertices per character and the terminating quad stay below 65536.
    static constexpr int32_t kMaxCharacters = 16382;

    struct Settings
    {
        ColorRGBA32 color{255, 255, 255, 255};
        // 0: the font's own size.
        int32_t fontSize = 0;
        int32_t fontStyle = 0;
        // Wrapping only above 0.
        float maxWidth = 0.0f;
        float maxHeight = FLT_MAX;
        bool richText = false;
        bool snapToPixels = false;
        // 0 left, 1 centre, 2 right; other values leave lines as laid out.
        int32_t alignment = 0;
        int32_t tabSize = 4;
        float lineSpacing = 1.0f;
        float sizeMultiplier = 1.0f;
        float glyphScale = 1.0f;
        float scaleFactor = 1.0f;
        bool keepOverflowingLines = false;
        bool alignToGlyphBounds = false;
    };

    // The output is the caller's, already sized; four vertices per character
    // are written from its first vertex on. The text is read in place, not
    // copied: it must outlive the generator.
    TextMeshGenerator(const UTF16String& text, FontContent& font, const Settings& settings, dynamic_array<UIVertex>& output);
    TextMeshGenerator(UTF16String&& text, FontContent& font, const Settings& settings, dynamic_array<UIVertex>& output) = delete;

    // Markup, materials, glyph requests, the tab width and the array sizes.
    void Generate();
    // True when the text fits; glyph lookups OR bits 1 (size) and 2 (style)
    // into errorFlags.
    bool LayoutCharacters(uint32_t* errorFlags = nullptr);
    Rectf GetTextExtents() const;

    // Vertices written, from the output's first one.
    int32_t GetVertexCount() const { return m_WritePosition; }
    int32_t GetMaterialCount() const { return m_MaterialCount; }
    const dynamic_array<uint16_t>& GetIndices(int32_t material) const { return m_Indices[material]; }
    int32_t GetCharacterCount() const { return m_Count; }
    const dynamic_array<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const dynamic_array<float>& GetAdvances() const { return m_Advances; }
    const dynamic_array<float>& GetSizes() const { return m_Sizes; }
    const dynamic_array<UILineInfo>& GetLines() const { return m_Lines; }

private:
    struct PreparedGlyph;
    float Snap(float value) const;
    float Scaled(float metric, float size) const;
    float CurrentSize() const { return static_cast<float>(m_Formats.Top().size); }
    UIVertex* Quad(int32_t index) { return &m_Output[static_cast<size_t>(index) * 4]; }
    // A quad's corners: vertices 0 and 3 at x0, 1 and 2 at x1, 0 and 1 at y0,
    // 2 and 3 at y1, which every move keeps. Written to the output once its
    // line is placed (or the layout stops), not at each move.
    void SetCorners(int32_t index, float x0, float x1, float y0, float y1);
    void WriteEmptyQuad(int32_t index, float x0, float x1);
    // Writes the positions of the quads from the first not yet written to end
    // (and the texture corners and colour of plain glyphs).
    void WritePositions(int32_t end);
    bool LayoutAll(uint32_t* errorFlags);
    void AppendIndices(int32_t index, int32_t material);
    // Applies the tags starting at or before index, moving it past their text.
    bool ApplyTags(int32_t& index);
    bool LayoutGlyph(int32_t index, uint16_t ch, uint32_t* errorFlags);
    // Once no markup is left the format no longer changes: the ASCII glyphs
    // and spaces from index on are laid out with the pen, widths and word
    // state in locals. Returns the first index not laid out (a tab, a line
    // break, a character beyond ASCII or the end), or -1 when a wrap fails.
    int32_t LayoutPlainRun(int32_t index, float size, float ascent, uint32_t* errorFlags);
    void LayoutSpace(int32_t index);
    // The space's snapped advance at the format's size and style.
    float SpaceAdvance(const TextFormat& format);
    bool LayoutTab(int32_t index);
    bool LayoutLineBreak(int32_t index);
    // Word start, wrap check, widths and pen after a visible character.
    bool AdvanceVisible(int32_t index, float advance);
    bool Wrap(int32_t index);
    // Moves the line's characters down by its height, and across by the
    // alignment's shift when aligned is set (in one pass, with the sums of
    // a move across followed by a move down).
    bool FinishLine(int32_t index, int32_t first, int32_t end, bool aligned, float dx, float& height);
    // The alignment's shift of the line whose content runs from left to
    // right; false when the line stays as laid out.
    bool AlignmentShift(int32_t left, int32_t right, float& dx);
    void Move(int32_t first, int32_t end, float dx, float dy);

    const UTF16String& m_Text;
    FontContent& m_Font;
    Settings m_Settings;
    dynamic_array<UIVertex>& m_Output;

    int32_t m_BaseSize = 0;
    TextFormatStack m_Formats;
    RichTextTagList m_Tags{MemLabel::DynamicArray};
    dynamic_array<uint16_t> m_Indices[kMaxMaterials];
    int32_t m_MaterialCount = 1;
    float m_TabWidth = 0.0f;
    // Half a texel as the glyph quads widen their texture rectangles; zero
    // when the font has padding or no texture.
    bool m_Widen = false;
    float m_TexelU = 0.0f;
    float m_TexelV = 0.0f;

    struct QuadCorners
    {
        float x0;
        float x1;
        float y0;
        float y1;
    };
    // What a quad's write reads, taken once a pass: the colour's byte stores
    // could alias every member and reload it at each quad.
    struct QuadWriter
    {
        UIVertex* output;
        const UTF16Char* text;
        const PreparedGlyph* glyphs;
        int32_t plainFrom;
        int32_t plainEnd;
        ColorRGBA32 color;
    };
    QuadWriter MakeQuadWriter() const;
    // One quad's positions (and a plain glyph's texture corners and colour).
    static void WriteQuad(const QuadWriter& writer, int32_t index, const QuadCorners& q);
    dynamic_array<QuadCorners> m_Corners{MemLabel::DynamicArray};
    // The quads set so far, and the first whose positions are not written.
    int32_t m_CornersEnd = 0;
    int32_t m_PositionsWritten = 0;
    // From this index on the format stays as the plain runs found it: the
    // ASCII glyphs' texture corners and colour are written with the positions.
    int32_t m_PlainFrom = INT32_MAX;
    ColorRGBA32 m_PlainColor;
    dynamic_array<Vector2f> m_CursorPositions{MemLabel::DynamicArray};
    dynamic_array<float> m_Advances{MemLabel::DynamicArray};
    dynamic_array<float> m_Sizes{MemLabel::DynamicArray};
    dynamic_array<UILineInfo> m_Lines{MemLabel::DynamicArray};

    int32_t m_Count = 0;
    int32_t m_WritePosition = 0;
    bool m_Fits = true;
    Vector3f m_Pen;
    size_t m_NextTag = 0;
    int32_t m_PreviousChar = -1;
    // A glyph as its quad needs it: the snapped advance, the corners from the
    // pen (snapped and widened) and the texture corners in vertex order.
    struct PreparedGlyph
    {
        float left;
        float right;
        float top;
        float bottom;
        Vector2f uv[4];
        float advance;
        int32_t flags;
        // To 64 bytes, so that a glyph is found by a shift.
        int32_t unused[2];
    };
    static_assert(sizeof(PreparedGlyph) == 64);
    void PrepareGlyph(uint16_t ch, int32_t size, uint32_t style, PreparedGlyph& glyph) const;
    // Forgets the prepared ASCII glyphs when the size or style changes.
    void RememberGlyphsAt(int32_t size, uint32_t style);
    // The ASCII glyph, prepared once a size and style.
    const PreparedGlyph& RememberedGlyph(uint16_t ch, int32_t size, uint32_t style);
    // False when the pair is surely not in the kerning table.
    bool MayKern(bool hasKerning, int32_t previousChar, uint16_t ch) const;
    // Kerning offsets are scaled to the size when the base size, the size
    // and the font's size are all set.
    struct KerningScale
    {
        bool scaled;
        float factor;
    };
    KerningScale KerningScaleAt(int32_t size) const;
    // The snapped kerning offset of the pair found; false without one.
    bool KerningOffset(const std::pair<std::pair<uint16_t, uint16_t>, float>* pair, KerningScale scale, float& offset) const;
    // The first kerning entry of the pair, searching only the entries whose
    // first character is an ASCII first's (found once a text).
    const std::pair<std::pair<uint16_t, uint16_t>, float>* FindKerning(uint16_t first, uint16_t second);

    // The ASCII glyphs prepared at the current size and style.
    static constexpr uint16_t kRememberedGlyphs = 128;
    // The row of m_KerningSeconds with the ASCII second characters that may
    // kern after previousChar.
    static uint32_t KerningRowAfter(bool hasKerning, int32_t previousChar);
    PreparedGlyph m_Glyphs[kRememberedGlyphs];
    bool m_Remembered[kRememberedGlyphs] = {};
    int32_t m_RememberedSize = -1;
    uint32_t m_RememberedStyle = 0;
    // Each ASCII character's entries as the first of a kerning pair: [begin, end).
    struct KerningRange
    {
        uint32_t begin;
        uint32_t end;
    };
    KerningRange m_KerningRanges[kRememberedGlyphs];
    std::bitset<kRememberedGlyphs> m_KerningRangeKnown;
    // The ASCII second characters of each known range, so that most pairs
    // are ruled out without a search; all set before the range is known
    // (with kerning in the font).
    // After the ASCII characters' rows: the row at the text's start (or
    // without kerning), none, and the row after a character beyond ASCII,
    // all (its pairs are searched in the whole table).
    static constexpr uint32_t kNoSecondsRow = kRememberedGlyphs;
    static constexpr uint32_t kAnySecondsRow = kRememberedGlyphs + 1;
    std::bitset<kRememberedGlyphs> m_KerningSeconds[kRememberedGlyphs + 2];
    // The space's snapped advance at a size and style.
    int32_t m_SpaceSize = -1;
    uint32_t m_SpaceStyle = 0;
    float m_SpaceAdvance = 0.0f;
    int32_t m_LineStart = 0;
    int32_t m_LineContentEnd = 0;
    int32_t m_WordStart = 0;
    float m_WordStartX = 0.0f;
    int32_t m_WhiteSpaceCount = 0;
    float m_LineWidth = 0.0f;
    float m_WordWidth = 0.0f;
    float m_LargestLineWidth = 0.0f;
    float m_PreviousDescent = 0.0f;
    // The metrics of the last finished line's size.
    struct LineMetrics
    {
        float size;
        float ascent;
        float descent;
        float spacing;
        int32_t height;
    };
    LineMetrics m_LineMetrics{};
    bool m_LineMetricsKnown = false;
    float m_MinY = FLT_MAX;
    float m_MaxY = 0.0f;
};
} // namespace TextRendering
