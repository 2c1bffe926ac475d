#pragma once

#include <cstdint>

// Interface orientations as turns: 1 portrait, 2 upside down, 3 landscape
// left, 4 landscape right.

// An affine transform (a, b, c, d, tx, ty), as the platform's.
struct KorvaAffineTransform
{
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;
};

// The rotation of an orientation: 1 identity, 2 by pi, 3 by pi/2, 4 by -pi/2,
// any other value identity.
KorvaAffineTransform TransformForOrientation(int32_t orientation);
// The inverse of from's rotation followed by to's.
KorvaAffineTransform TransformBetweenOrientations(int32_t from, int32_t to);
// The orientation reached by turning o by the transform's rotation (0, ±90
// or ±180 degrees; any other angle fails an assertion). An orientation outside
// 1 to 4 turned by a non-zero angle prints "rotation unhandled: %d\n" and stays.
int32_t OrientationAfterTransform(int32_t orientation, const KorvaAffineTransform& transform);
