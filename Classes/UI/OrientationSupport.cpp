#include "Classes/UI/OrientationSupport.h"

#include <cmath>
#include <cstdio>

#include "Classes/Korva/ObjCRuntime.h"

namespace
{
KorvaAffineTransform Rotation(double angle)
{
    KorvaAffineTransform t;
    t.a = std::cos(angle);
    t.b = std::sin(angle);
    t.c = -t.b;
    t.d = t.a;
    return t;
}

KorvaAffineTransform Concat(const KorvaAffineTransform& t1, const KorvaAffineTransform& t2)
{
    KorvaAffineTransform r;
    r.a = t1.a * t2.a + t1.b * t2.c;
    r.b = t1.a * t2.b + t1.b * t2.d;
    r.c = t1.c * t2.a + t1.d * t2.c;
    r.d = t1.c * t2.b + t1.d * t2.d;
    r.tx = t1.tx * t2.a + t1.ty * t2.c + t2.tx;
    r.ty = t1.tx * t2.b + t1.ty * t2.d + t2.ty;
    return r;
}

KorvaAffineTransform Invert(const KorvaAffineTransform& t)
{
    const double det = t.a * t.d - t.b * t.c;
    if (det == 0.0)
        return t;
    KorvaAffineTransform r;
    r.a = t.d / det;
    r.b = -t.b / det;
    r.c = -t.c / det;
    r.d = t.a / det;
    r.tx = -(t.tx * r.a + t.ty * r.c);
    r.ty = -(t.tx * r.b + t.ty * r.d);
    return r;
}
} // namespace

KorvaAffineTransform TransformForOrientation(int32_t orientation)
{
    constexpr double kPi = 3.14159265358979323846;
    switch (orientation)
    {
    case 2:
        return Rotation(kPi);
    case 3:
        return Rotation(kPi / 2.0);
    case 4:
        return Rotation(-kPi / 2.0);
    default:
        return KorvaAffineTransform{};
    }
}

KorvaAffineTransform TransformBetweenOrientations(int32_t from, int32_t to)
{
    return Concat(Invert(TransformForOrientation(from)), TransformForOrientation(to));
}

int32_t OrientationAfterTransform(int32_t orientation, const KorvaAffineTransform& transform)
{
    const float radians = std::atan2(static_cast<float>(transform.b), static_cast<float>(transform.a));
    const auto angle = static_cast<int32_t>(std::round(static_cast<float>(static_cast<double>(radians) * 57.29577951308232)));
    if (angle == 0)
        return orientation;
    if (angle != 90 && angle != -90 && angle != 180 && angle != -180)
        KorvaAssertionFailure("rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180",
                              "Classes/UI/OrientationSupport");
    if (orientation < 1 || orientation > 4)
    {
        std::printf("rotation unhandled: %d\n", angle);
        return orientation;
    }
    // Rows: orientations 1 to 4; columns: 90, 180 or -180, -90.
    static constexpr int32_t kTurned[4][3] = {{3, 2, 4}, {4, 1, 3}, {2, 4, 1}, {1, 3, 2}};
    const int column = angle == 90 ? 0 : angle == -90 ? 2 : 1;
    return kTurned[orientation - 1][column];
}
