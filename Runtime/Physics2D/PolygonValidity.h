#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2.h"

// Whether the library's polygon set-up accepts the points: 3 to 8 of them,
// at least 3 apart by more than the weld distance, a convex hull of 3 to 8
// points with no edge shorter than the float epsilon and a finite area above
// it. A polygon that fails never reaches b2PolygonShape::Set, whose checks
// are assertions.
bool IsValidPolygon(const Vector2f* points, int32_t count);
