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
} // namespace input_field
