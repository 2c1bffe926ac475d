/*
 * Lays one text out for the UI and copies the result into a record, moved to the anchor and with y
 * turned upwards. Populate scales the sizes and limits, then runs a fresh TextMeshGenerator in a
 * loop; with best fit the loop is a binary search over the font size, otherwise it runs once. Only
 * the last layout is measured, placed through GetTextAnchorOffset and stored. The generator writes
 * straight into the record's vertex array, which is trimmed at the end.
 */
#include "Runtime/Text/NativeTextGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace TextRendering
{
namespace
{
constexpr float kUnbounded = FLT_MAX;
constexpr int32_t kOverflow = 1;

// Rounds down, then caps at the largest font size: 15 at scale 1.5 is 22.5 and gives 22. There is
// no lower cap.
int32_t ScaledSize(int32_t size, float scale)
{
    return std::min(TruncateToInt(std::floor(static_cast<float>(size) * scale)), static_cast<int32_t>(Font::kMaxFontSize));
}
} // namespace

// Works in layout space, where y grows downwards, hence the 1 - pivot.y; the caller negates y
// afterwards. The rectangle's x is not used, as Populate already aligns the lines by the same
// column. With an area of 100 x 40, a rectangle at y 0 of height 20, anchor 4 and pivot (0.5,
// 0.5), x is 50 - 50 = 0 and y is 10 - 20 = -10. An anchor outside 0 to 8 applies the pivot alone.
Vector2f GetTextAnchorOffset(const Vector2f& area, const Rectf& rect, int32_t anchor, const Vector2f& pivot, bool wholePixels)
{
    const bool placed = anchor >= 0 && anchor <= 8;
    const int32_t column = placed ? anchor % 3 : 0;
    const int32_t row = placed ? anchor / 3 : -1;
    float x = column == 1 ? area.x / 2.0f : column == 2 ? area.x : 0.0f;
    x -= pivot.x * area.x;
    float y = 0.0f;
    if (row == 0)
        y = -rect.y;
    else if (row == 1)
        y = (area.y - rect.height) / 2.0f - rect.y;
    else if (row == 2)
        y = area.y - (rect.y + rect.height);
    y -= (1.0f - pivot.y) * area.y;
    if (wholePixels)
    {
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    return Vector2f(x, y);
}

bool NativeTextGenerator::Populate(TextGeneratorRecord& record, const EngineString& text, FontContent* font, ColorRGBA32 color,
                                   const TextGenerationSettings& settings, uint32_t& error, int32_t* layouts)
{
    // Reset before the font check, so a call that fails leaves the record marked invalid.
    error = 0;
    record.valid = 0;
    if (layouts != nullptr)
        *layouts = 0;
    if (font == nullptr || font->m_Owner == nullptr)
    {
        error = kNoFont;
        return false;
    }
    const int32_t anchor = settings.textAnchor;
    const int32_t alignment = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
    const float scale = settings.scaleFactor;
    const float areaWidth = settings.generationExtents.x * scale + 0.0001f;
    const float areaHeight = settings.generationExtents.y * scale + 0.0001f;
    const bool unboundedWidth = settings.horizontalOverflow == kOverflow;
    const bool unboundedHeight = settings.verticalOverflow == kOverflow;
    // With both directions free to overflow nothing limits the size, so there is nothing to search
    // for.
    const bool bestFit = settings.resizeTextForBestFit && !(unboundedWidth && unboundedHeight);

    int32_t fontSize = settings.fontSize;
    if (fontSize == 0 && font->IsDynamic())
        fontSize = font->m_Owner->GetFontSize();
    int32_t size = ScaledSize(fontSize, scale);
    int32_t low = ScaledSize(settings.resizeTextMinSize, scale);
    int32_t high = ScaledSize(std::max(settings.resizeTextMinSize, settings.resizeTextMaxSize), scale);
    // std::clamp needs its lower bound not to exceed the upper one, which the inner max ensures.
    if (bestFit)
        size = std::clamp(size, low, std::max(low, high));
    int32_t current = size;

    const UTF16String utf16(text.c_str());
    TextMeshGenerator::Settings layout;
    layout.color = color;
    layout.fontSize = size;
    layout.fontStyle = settings.fontStyle;
    layout.maxWidth = unboundedWidth ? kUnbounded : areaWidth;
    layout.maxHeight = unboundedHeight ? kUnbounded : areaHeight;
    layout.richText = settings.richText;
    layout.snapToPixels = true;
    layout.alignment = alignment;
    layout.tabSize = 4;
    layout.lineSpacing = settings.lineSpacing;
    layout.glyphScale = 1.0f;
    layout.scaleFactor = scale;
    layout.keepOverflowingLines = settings.generateOutOfBounds;
    layout.alignToGlyphBounds = settings.alignByGeometry;
    for (;;)
    {
        // Sized by UTF-8 bytes, which are never fewer than the UTF-16 units, plus one spare quad.
        record.vertices.resize_initialized(text.size() * 4 + 4, MakeDefaultUIVertex());
        // The nominal size stays fixed during the search; only this factor changes.
        layout.sizeMultiplier = size != 0 ? static_cast<float>(current) / static_cast<float>(size) : 1.0f;
        TextMeshGenerator generator(utf16, *font, layout, record.vertices);
        generator.Generate();
        const bool fits = generator.LayoutCharacters(&error);
        if (layouts != nullptr)
            ++*layouts;
        if (bestFit && low < high)
        {
            if (fits)
                low = current;
            else
                high = current - 1;
            // Rounds up, so that with low 25 and high 26 the next try is 26 and the search cannot
            // stall on 25. From 10 to 40, starting at 20, with 26 the largest that fits, the tries
            // are 20, 30, 25, 27, 26, and then 26 again as the layout to keep. If low itself
            // fails, high becomes low - 1 and this yields low.
            current = (low + high + 1) / 2;
            continue;
        }

        const Rectf rect = generator.GetTextExtents();
        record.extents.x = settings.updateBounds && unboundedWidth ? rect.width : areaWidth;
        record.extents.y = settings.updateBounds && unboundedHeight ? rect.height : areaHeight;
        const Vector2f offset = GetTextAnchorOffset(record.extents, rect, anchor, settings.pivot, true);
        const size_t written = static_cast<size_t>(generator.GetVertexCount());
        for (size_t v = 0; v < written; ++v)
        {
            Vector3f& position = record.vertices[v].position;
            position.x += offset.x;
            // The offset is added before the sign changes, since it is in layout space; cursors
            // and line tops below follow the same order.
            position.y = -(position.y + offset.y);
        }
        const dynamic_array<Vector2f>& cursors = generator.GetCursorPositions();
        const dynamic_array<float>& advances = generator.GetAdvances();
        record.characters.clear();
        for (size_t c = 0; c < cursors.size(); ++c)
        {
            UICharInfo info;
            info.cursorPos = Vector2f(cursors[c].x + offset.x, -(cursors[c].y + offset.y));
            info.charWidth = advances[c];
            record.characters.push_back(info);
        }
        record.lines.clear();
        for (const UILineInfo& line : generator.GetLines())
        {
            UILineInfo placed = line;
            placed.topY = -(line.topY + offset.y);
            record.lines.push_back(placed);
        }
        record.vertices.resize_initialized(written, MakeDefaultUIVertex());
        record.valid = 1;
        return true;
    }
}
} // namespace TextRendering
