#pragma once

#include <gtest/gtest.h>

#include "Runtime/Math/Vector3.h"

// Each component of a within eps of b's; what names the case in a failure.
inline void ExpectNear(const Vector3f& a, const Vector3f& b, float eps, const char* what)
{
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}
