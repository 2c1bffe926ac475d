/*
 * Checks the matrices computed from a projector's settings against values worked out by hand. A
 * helper builds a projector whose axis lies along world +x, so a mix-up of axes or of the matrix
 * direction shows up in the results. One test sends points on that axis through the falloff and
 * texture matrices for both projection kinds; the other reads single entries of the orthographic
 * projection, which does not depend on the pose.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/Projector.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace
{
// A projector at (1, 2, 3) turned a quarter about y, so that its axis is +x.
ProjectorSettings TurnedProjector(bool orthographic)
{
    ProjectorSettings projector;
    Matrix4x4f localToWorld;
    localToWorld.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f), Vector3f(1.0f, 1.0f, 1.0f));
    // The settings hold the world-to-projector matrix, so the pose is built the readable way round
    // and then inverted.
    InvertMatrix4x4_Full(localToWorld, projector.worldToLocalNoScale);
    projector.nearClipPlane = 2.0f;
    projector.farClipPlane = 12.0f;
    projector.orthographic = orthographic;
    projector.orthographicSize = 3.0f;
    projector.aspectRatio = 2.0f;
    return projector;
}

TEST(ProjectorMatrices, DistanceAndClipMatricesMapTheAxisToX)
{
    for (bool orthographic : {false, true})
    {
        const ProjectorSettings projector = TurnedProjector(orthographic);
        ProjectorMatrices m;
        Projector::CalculateMatrices(projector, m);
        const Vector3f origin(1.0f, 2.0f, 3.0f);
        const auto along = [&](float d) { return Vector3f(origin.x + d, origin.y, origin.z); };
        // Distance is measured from the projector itself and clip from the near plane: a point 2
        // along the axis has clip 0, while the far point at 12 gives 1 in both.
        EXPECT_NEAR(m.distance.MultiplyPoint3(origin).x, 0.0f, 1e-5f);
        EXPECT_NEAR(m.distance.MultiplyPoint3(along(12.0f)).x, 1.0f, 1e-5f) << "the far plane";
        EXPECT_NEAR(m.clip.MultiplyPoint3(along(2.0f)).x, 0.0f, 1e-5f) << "the near plane";
        EXPECT_NEAR(m.clip.MultiplyPoint3(along(12.0f)).x, 1.0f, 1e-5f) << "the far plane";
        // The axis projects to the texture's centre (after the divide by w).
        const Vector3f point = along(7.0f);
        // Multiplied out by hand because the w row is needed for the divide.
        float projected[4];
        for (int r = 0; r < 4; ++r)
            projected[r] =
                m.projector.Get(r, 0) * point.x + m.projector.Get(r, 1) * point.y + m.projector.Get(r, 2) * point.z + m.projector.Get(r, 3);
        EXPECT_NEAR(projected[0] / projected[3], 0.5f, 1e-5f) << orthographic;
        EXPECT_NEAR(projected[1] / projected[3], 0.5f, 1e-5f) << orthographic;
    }
}

TEST(ProjectorMatrices, TheOrthographicProjectionSpansTheSizeAndAspect)
{
    const ProjectorSettings projector = TurnedProjector(true);
    const Matrix4x4f p = Projector::GetProjectionMatrix(projector);
    // The size is half the height: 3 gives a height of 6 and, at aspect 2, a width of 12. Depth
    // runs from 2 to 12, hence -2 / 10 for the scale and -(12 + 2) / 10 for the offset.
    EXPECT_FLOAT_EQ(p.Get(0, 0), 2.0f / (2.0f * 3.0f * 2.0f));
    EXPECT_FLOAT_EQ(p.Get(1, 1), 2.0f / (2.0f * 3.0f));
    EXPECT_FLOAT_EQ(p.Get(2, 2), -2.0f / 10.0f);
    EXPECT_FLOAT_EQ(p.Get(2, 3), -14.0f / 10.0f);
    EXPECT_EQ(p.Get(0, 3), 0.0f);
    EXPECT_EQ(p.Get(3, 3), 1.0f);
}
} // namespace
