#pragma once

// The input field's label layout as the scrolling of its shown range reads
// it, and that scrolling: plain code over the generator's characters and
// lines, so the tests can lay out a label without a font.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tarvic-program.h"

namespace input_field
{
// The label layout's characters and lines, copied out of the generator.
struct LabelLayout
{
    std::vector<KorvaEngine_UICharInfo> characters;
    std::vector<KorvaEngine_UILineInfo> lines;
    float extentsX = 0.0f;
    float extentsY = 0.0f;
    int32_t visible = 0;

    // The first line whose successor starts after p, else the last.
    int32_t LineOf(int32_t p) const
    {
        for (int32_t i = 0; i + 1 < int32_t(lines.size()); ++i)
            if (lines[size_t(i) + 1].startCharIdx > p)
                return i;
        return int32_t(lines.size()) - 1;
    }
    int32_t LineStart(int32_t line) const { return lines[size_t(std::clamp(line, 0, int32_t(lines.size()) - 1))].startCharIdx; }
    int32_t LineEnd(int32_t line) const
    {
        line = std::max(line, 0);
        if (line + 1 < int32_t(lines.size()))
            return lines[size_t(line) + 1].startCharIdx - 1;
        return visible;
    }
    float Bottom(int32_t line) const { return lines[size_t(line)].topY - float(lines[size_t(line)].height); }
    float Width(int32_t index) const
    {
        return index >= 0 && index < int32_t(characters.size()) ? characters[size_t(index)].charWidth : 0.0f;
    }
};

// Moves [drawStart, drawEnd) so that position p is in view.
inline void ContainPosition(const LabelLayout& layout, bool multiLine, int32_t p, int32_t* drawStart, int32_t* drawEnd)
{
    if (layout.lines.empty())
        return;
    if (!multiLine)
    {
        if (*drawEnd > layout.visible)
            *drawEnd = layout.visible;
        float width = 0.0f;
        if (p > *drawEnd || (p == *drawEnd && *drawStart > 0))
        {
            *drawEnd = p;
            *drawStart = p;
            for (int32_t i = p - 1; i >= 0; --i)
            {
                if (width + layout.Width(i) > layout.extentsX)
                    break;
                width += layout.Width(i);
                *drawStart = i;
            }
        }
        else
        {
            if (p < *drawStart)
                *drawStart = p;
            *drawEnd = *drawStart;
        }
        while (*drawEnd < layout.visible)
        {
            width += layout.Width(*drawEnd);
            if (width > layout.extentsX)
                break;
            ++*drawEnd;
        }
        return;
    }
    if (p > *drawEnd)
    {
        const int32_t line = layout.LineOf(p);
        *drawEnd = layout.LineEnd(line);
        const float bottom = layout.Bottom(line);
        int32_t start = line;
        while (start > 0 && layout.lines[size_t(start) - 1].topY - bottom <= layout.extentsY)
            --start;
        *drawStart = layout.LineStart(start);
        return;
    }
    if (p < *drawStart)
        *drawStart = layout.LineStart(layout.LineOf(p));
    int32_t start = layout.LineOf(*drawStart);
    int32_t end = start;
    const float top = layout.lines[size_t(start)].topY;
    float bottom = layout.Bottom(end);
    while (end < int32_t(layout.lines.size()) - 1)
    {
        bottom = layout.Bottom(end + 1);
        if (top - bottom > layout.extentsY)
            break;
        ++end;
    }
    *drawEnd = layout.LineEnd(end);
    while (start > 0 && layout.lines[size_t(start) - 1].topY - bottom <= layout.extentsY)
        --start;
    *drawStart = layout.LineStart(start);
}
// The caret's place among the moves of its select end: the index above or
// below p on the neighbouring line (the first whose cursor x reaches p's),
// the line's last index when none does, and the ends past the first or last
// line.
inline int32_t LineUpPosition(const LabelLayout& layout, int32_t p, bool goToFirstChar)
{
    if (layout.lines.empty() || p < 0 || p >= int32_t(layout.characters.size()))
        return 0;
    const int32_t line = layout.LineOf(p);
    if (line < 1)
        return goToFirstChar ? 0 : p;
    const int32_t end = layout.lines[size_t(line)].startCharIdx - 1;
    const float x = layout.characters[size_t(p)].cursorPos.x;
    for (int32_t i = layout.lines[size_t(line) - 1].startCharIdx; i < end && i < int32_t(layout.characters.size()); ++i)
        if (layout.characters[size_t(i)].cursorPos.x >= x)
            return i;
    return end;
}

inline int32_t LineDownPosition(const LabelLayout& layout, int32_t p, bool goToLastChar, int32_t textLength)
{
    if (layout.lines.empty() || p < 0 || p >= layout.visible || p >= int32_t(layout.characters.size()))
        return textLength;
    const int32_t line = layout.LineOf(p);
    if (line + 1 >= int32_t(layout.lines.size()))
        return goToLastChar ? textLength : p;
    const int32_t end = layout.LineEnd(line + 1);
    const float x = layout.characters[size_t(p)].cursorPos.x;
    for (int32_t i = layout.lines[size_t(line) + 1].startCharIdx; i < end && i < int32_t(layout.characters.size()); ++i)
        if (layout.characters[size_t(i)].cursorPos.x >= x)
            return i;
    return end;
}

// A rectangle of the caret or the selection in label units, before the
// pixel rounding offset.
struct LabelRectangle
{
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
};

// The caret before the character at `caret` of the shown text (which begins
// at drawStart), as tall as its line and `width` wide; its left edge kept
// within the label's right edge. False without lines.
inline bool CaretRectangle(const LabelLayout& layout, int32_t caret, int32_t drawStart, float pixelsPerUnit, float xMax, float width,
                           LabelRectangle* out)
{
    if (layout.lines.empty())
        return false;
    const int32_t i = std::max(0, caret - drawStart);
    float x = i < int32_t(layout.characters.size()) ? layout.characters[size_t(i)].cursorPos.x : 0.0f;
    x = std::min(x / pixelsPerUnit, xMax);
    const KorvaEngine_UILineInfo& line = layout.lines[size_t(layout.LineOf(i))];
    out->top = line.topY / pixelsPerUnit;
    out->bottom = out->top - float(line.height) / pixelsPerUnit;
    out->left = x;
    out->right = x + width;
    return true;
}

// The selection between two positions of the full text as one rectangle a
// shown line, each from its first selected character's cursor to the right
// edge of its last; a right edge outside the label snaps to its right edge.
inline std::vector<LabelRectangle> HighlightRectangles(const LabelLayout& layout, int32_t caret, int32_t select, int32_t drawStart,
                                                       float pixelsPerUnit, float xMin, float xMax)
{
    std::vector<LabelRectangle> rectangles;
    int32_t start = std::max(0, caret - drawStart);
    int32_t end = std::max(0, select - drawStart);
    if (start > end)
        std::swap(start, end);
    end -= 1;
    if (layout.lines.empty())
        return rectangles;
    int32_t line = layout.LineOf(start);
    int32_t lineEnd = layout.LineEnd(line);
    for (int32_t c = start; c <= end && c < int32_t(layout.characters.size()); ++c)
    {
        if (c != lineEnd && c != end)
            continue;
        // A selection reaching past the last line's end has no line to draw on.
        if (line >= int32_t(layout.lines.size()))
            break;
        const KorvaEngine_UILineInfo& info = layout.lines[size_t(line)];
        LabelRectangle r;
        r.left = layout.characters[size_t(start)].cursorPos.x / pixelsPerUnit;
        r.top = info.topY / pixelsPerUnit;
        r.right = (layout.characters[size_t(c)].cursorPos.x + layout.characters[size_t(c)].charWidth) / pixelsPerUnit;
        r.bottom = r.top - float(info.height) / pixelsPerUnit;
        if (r.right > xMax || r.right < xMin)
            r.right = xMax;
        rectangles.push_back(r);
        start = c + 1;
        ++line;
        lineEnd = layout.LineEnd(line);
    }
    return rectangles;
}

// The line of a local y (in label units) before clamping: 0 on a single
// line, the line count past the last line.
inline int32_t UnclampedLineAt(const LabelLayout& layout, bool multiLine, float y, float pixelsPerUnit)
{
    if (!multiLine)
        return 0;
    const float scaled = y * pixelsPerUnit;
    float lastBottom = 0.0f;
    for (int32_t i = 0; i < int32_t(layout.lines.size()); ++i)
    {
        const float top = layout.lines[size_t(i)].topY;
        const float bottom = layout.Bottom(i);
        if (scaled > top)
            return scaled > top - 0.5f * (top - lastBottom) ? i - 1 : i;
        if (scaled > bottom)
            return i;
        lastBottom = bottom;
    }
    return int32_t(layout.lines.size());
}

// The index of the character whose left half holds the local point, else
// the end of the point's line; 0 without lines.
inline int32_t CharacterIndexAt(const LabelLayout& layout, bool multiLine, float x, float y, float pixelsPerUnit)
{
    if (layout.lines.empty())
        return 0;
    const int32_t line = UnclampedLineAt(layout, multiLine, y, pixelsPerUnit);
    if (line < 0)
        return 0;
    if (line >= int32_t(layout.lines.size()))
        return layout.visible;
    const int32_t start = layout.lines[size_t(line)].startCharIdx;
    const int32_t end = layout.LineEnd(line);
    for (int32_t i = start; i < end && i < layout.visible; ++i)
    {
        if (i >= int32_t(layout.characters.size()))
            break;
        const float cursor = layout.characters[size_t(i)].cursorPos.x / pixelsPerUnit;
        const float width = layout.characters[size_t(i)].charWidth / pixelsPerUnit;
        if (x - cursor < cursor + width - x)
            return i;
    }
    return end;
}
} // namespace input_field
