#pragma once

// The engine's plane: normal and distance, p in front (inside) when
// normal . p + distance >= 0; frustum planes point inwards. The type and
// IntersectSegmentPlane are defined beside the polygon clip in the math module,
// which sits below this one and clips against planes itself; code above the math
// layer includes this header.
#include "Runtime/Math/Plane.h"
