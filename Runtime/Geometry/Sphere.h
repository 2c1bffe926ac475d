/*
 * Holds a sphere as centre and radius, the radius 0 by default.
 */
#pragma once

#include "Runtime/Math/Vector3.h"

struct Sphere
{
    Vector3f m_Center;
    float m_Radius = 0.0f;

    Sphere() = default;
    Sphere(const Vector3f& center, float radius) : m_Center(center), m_Radius(radius) {}
};
