#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"

// Box arithmetic on plain values for the level tool's simulation.

// The world bounds of a box (offset, size) through a local-to-world matrix:
// its four corners transformed, their least and greatest x and y; z is the
// transformed offset's.
void FakeMatrixBox(const Matrix4x4f& localToWorld, const Vector2f& offset, const Vector2f& size, Vector2f& min, Vector2f& max, float& z);
