#pragma once

#include "Runtime/Math/Vector3.h"

// The weights of the corners v0, v1, v2 for the point p (they sum to 1),
// computed in the plane of the two axes left after dropping the axis of the
// normal's largest component (x wins ties, then y). p need not lie on the
// triangle. A degenerate triangle gives weights that are not finite.
// Light-probe interpolation weights the corners of an outer hull face so.
void CalculateBarycentricCoordinates(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, const Vector3f& p, float weights[3]);
