#pragma once

#include <cstdint>

#include "Runtime/Curves/Color.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Strings/EngineString.h"

namespace TextRendering
{
struct FontContent;

// The offset that places a layout-space text rectangle inside an area of the
// given size: at the side or centre the anchor (0 to 8, row by row) names,
// the area spanning -pivot × size to (1 - pivot) × size; rounded to whole
// pixels when asked.
Vector2f GetTextAnchorOffset(const Vector2f& area, const Rectf& rect, int32_t anchor, const Vector2f& pivot, bool wholePixels);

// The UI library's text generator: fills a managed generator's record with
// the vertices, characters and lines of one text in the UI rectangle's space
// (y up, the origin at the pivot). Main thread.
class NativeTextGenerator
{
public:
    // Error bits of Populate.
    static constexpr uint32_t kSizeOverridden = 1;
    static constexpr uint32_t kStyleOverridden = 2;
    static constexpr uint32_t kNoFont = 4;

    // Lays the text out, shrinking or growing it with best fit; false and
    // error bit 4 without a font, the record's arrays then left as they were.
    // layouts, when given, receives how many layouts ran.
    static bool Populate(TextGeneratorRecord& record, const EngineString& text, FontContent* font, ColorRGBA32 color,
                         const TextGenerationSettings& settings, uint32_t& error, int32_t* layouts = nullptr);
};
} // namespace TextRendering
