#pragma once

#include <cstdint>

struct Rectf;

// The integer viewport of a pixel rectangle: both edges taken half up, the
// width and height the distances between the integer edges. Far edges
// outside 0..2^31-1 are clamped there, so any float rectangle converts
// without undefined behaviour. Writes x, y, width, height.
void RectfToViewport(const Rectf& rect, int32_t viewport[4]);

// The overlap of two rectangles; an empty overlap has width or height 0, with
// its position at the far of the two near edges.
Rectf RectIntersect(const Rectf& a, const Rectf& b);
