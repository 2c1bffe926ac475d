#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"

// The 2D fake's box arithmetic on plain values, shared by the fake and by the
// level tool's simulation so both answer an overlap alike.

// The world bounds of a box (offset, size) through a local-to-world matrix:
// its four corners transformed, their least and greatest x and y; z is the
// transformed offset's.
void FakeMatrixBox(const Matrix4x4f& localToWorld, const Vector2f& offset, const Vector2f& size, Vector2f& min, Vector2f& max, float& z);

// Interiors meet: boxes touching at an edge do not overlap.
inline bool FakeBoxesOverlap(const Vector2f& aMin, const Vector2f& aMax, const Vector2f& bMin, const Vector2f& bMax)
{
    return aMin.x < bMax.x && bMin.x < aMax.x && aMin.y < bMax.y && bMin.y < aMax.y;
}
