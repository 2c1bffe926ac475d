#include "Runtime/Geometry/Viewport.h"

#include "Runtime/Geometry/Rectf.h"

#include <cstdint>

namespace
{
// floor(v + 0.5) for the near edge: a negative sum first loses just under 1,
// so that the truncation rounds it down.
int32_t ViewportNearEdge(float value)
{
    float v = value + 0.5f;
    if (v < 0.0f)
        v -= 0.99999994f;
    if (!(v > -2147483648.0f))
        return INT32_MIN;
    if (!(v < 2147483648.0f))
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

// The far edge, truncated as an unsigned value once clamped to 0..2^31-1:
// a negative or too large float would make the conversion undefined.
uint32_t ViewportFarEdge(float value)
{
    const float v = value + 0.5f;
    if (!(v > 0.0f))
        return 0;
    if (!(v < 2147483648.0f))
        return 2147483647u;
    return static_cast<uint32_t>(v);
}

// Far edge minus near edge; a distance that no int32 holds (a near edge
// clamped far out) is clamped too.
int32_t ViewportSpan(uint32_t farEdge, int32_t nearEdge)
{
    const int64_t span = static_cast<int64_t>(farEdge) - nearEdge;
    if (span > INT32_MAX)
        return INT32_MAX;
    if (span < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(span);
}
} // namespace

void RectfToViewport(const Rectf& rect, int32_t viewport[4])
{
    const int32_t x = ViewportNearEdge(rect.x);
    const int32_t y = ViewportNearEdge(rect.y);
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = ViewportSpan(ViewportFarEdge(rect.x + rect.width), x);
    viewport[3] = ViewportSpan(ViewportFarEdge(rect.y + rect.height), y);
}

Rectf RectIntersect(const Rectf& a, const Rectf& b)
{
    const float left = a.x > b.x ? a.x : b.x;
    const float top = a.y > b.y ? a.y : b.y;
    const float aRight = a.x + a.width;
    const float bRight = b.x + b.width;
    const float aBottom = a.y + a.height;
    const float bBottom = b.y + b.height;
    const float right = aRight < bRight ? aRight : bRight;
    const float bottom = aBottom < bBottom ? aBottom : bBottom;
    return Rectf{left, top, right > left ? right - left : 0.0f, bottom > top ? bottom - top : 0.0f};
}
