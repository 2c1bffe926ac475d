#pragma once

#include <ostream>

#include "Runtime/UI/RectLayout.h"

namespace UI
{
// Readable rectangles in test failures.
inline void PrintTo(const Rectf& r, std::ostream* os)
{
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
} // namespace UI
