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
