/*
 * Checks the conversions between quaternions, matrices and Euler angles, and the functions that
 * build rotations from directions, against GLM and against their own inverses. Random inputs run
 * through the engine function and its GLM counterpart, and the results must agree within a
 * tolerance. Inputs for which the answer is not unique or the methods differ are skipped in the
 * random loops and get tests of their own with worked values. RotationMatrix and MiddleAxis serve
 * several of these tests.
 */
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Tests/GlmReference.h"

#include <gtest/gtest.h>

#include <numbers>

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
constexpr RotationOrder kAllOrders[] = {kOrderXYZ, kOrderXZY, kOrderYZX, kOrderYXZ, kOrderZXY, kOrderZYX};

Matrix4x4f RotationMatrix(const Quaternionf& q)
{
    Matrix4x4f m;
    QuaternionToMatrix(q, m);
    return m;
}

// The Euler triple with the middle rotation's angle at index middle.
int MiddleAxis(RotationOrder order)
{
    // The middle letter of the order names the axis: Y in XYZ and ZYX is index 1. This is the
    // angle that makes the other two ambiguous at +-90 degrees, so the Euler tests limit or set it
    // separately.
    switch (order)
    {
    case kOrderXYZ:
    case kOrderZYX:
        return 1;
    case kOrderXZY:
    case kOrderYZX:
        return 2;
    case kOrderYXZ:
    case kOrderZXY:
        return 0;
    }
    return 0;
}
} // namespace

TEST(Quaternion, ToMatrixAgreesWithReferenceAndBack)
{
    RandomInputs random(21);
    for (int i = 0; i < 200; ++i)
    {
        const Quaternionf q = random.UnitQuaternion();
        const Matrix4x4f m = RotationMatrix(q);
        EXPECT_LT(MaxDifference(m, glm::mat4_cast(ToGlm(q))), 1e-6) << i;
        // q and -q give the same matrix, so the way back can't recover the sign; a rotation
        // distance is compared instead of components.
        EXPECT_LT(QuaternionDistance(MatrixToQuaternion(Matrix3x3f(m)), q), 1e-5) << i;
    }
}

TEST(Quaternion, MatrixToQuaternionCoversEveryBranch)
{
    // Half turns have trace -1, so each picks the branch of its largest diagonal element.
    const Quaternionf cases[] = {
        {0, 0, 0, 1},
        {1, 0, 0, 0},
        {0, 1, 0, 0},
        {0, 0, 1, 0},
        Normalize(Quaternionf(1, 1, 0, 0.01f)),
        Normalize(Quaternionf(0, -1, 2, 0.01f)),
    };
    // The small w of the last two cases keeps the trace, 4w^2 - 1, just above -1. For (1, 1, 0)
    // the x and y diagonal elements almost tie near 0; for (0, -1, 2) the z element is largest, at
    // about 1 - 2/5 = 0.6.
    for (const Quaternionf& q : cases)
    {
        const Quaternionf back = MatrixToQuaternion(Matrix3x3f(RotationMatrix(q)));
        EXPECT_LT(QuaternionDistance(back, q), 1e-5) << q.x << " " << q.y << " " << q.z << " " << q.w;
        EXPECT_LT(QuaternionDistance(back, FromGlm(glm::quat_cast(glm::mat3_cast(ToGlm(q))))), 1e-5);
    }
}

TEST(Euler, EveryOrderMatchesReferenceAndRoundTrips)
{
    RandomInputs random(22);
    for (RotationOrder order : kAllOrders)
    {
        const int middle = MiddleAxis(order);
        for (int i = 0; i < 200; ++i)
        {
            Vector3f euler(random.Uniform(-kPi, kPi), random.Uniform(-kPi, kPi), random.Uniform(-kPi, kPi));
            // Replaces the middle angle drawn above. Staying within 1.4, short of pi/2 = 1.571,
            // makes the triple unique, so the angles themselves can be compared after the round
            // trip; the outer two still span the full circle.
            euler[middle] = random.Uniform(-1.4f, 1.4f);
            const Quaternionf q = EulerToQuaternion(euler, order);
            EXPECT_LT(MaxDifference(RotationMatrix(q), GlmEulerMatrix(euler, order)), 1e-5) << "order " << order << " case " << i;

            const Vector3f back = QuaternionToEuler(q, order);
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(back[axis], euler[axis], 2e-4f) << "order " << order << " case " << i << " axis " << axis;
        }
    }
}

TEST(Euler, PolesRoundTripAsRotations)
{
    // With the middle rotation at +-90 degrees only the sum or difference of the
    // outer angles is defined, so compare the rotations, not the angles.
    for (RotationOrder order : kAllOrders)
    {
        const int middle = MiddleAxis(order);
        // Besides the exact poles, one angle lies 0.0001 short of a pole and one 0.003, on either
        // side of the 0.002 limit mentioned below.
        for (float middleAngle : {kPi / 2, -kPi / 2, kPi / 2 - 1e-4f, -kPi / 2 + 3e-3f})
        {
            Vector3f euler(0.7f, -1.9f, 2.4f);
            euler[middle] = middleAngle;
            const Quaternionf q = EulerToQuaternion(euler, order);
            const Vector3f back = QuaternionToEuler(q, order);
            // The middle angle must come back in its principal range, even when rounding pushes
            // its sine slightly past 1.
            EXPECT_LE(std::fabs(back[middle]), kPi / 2 + 1e-6f);
            const Matrix4x4f again = RotationMatrix(EulerToQuaternion(back, order));
            // The engine's order treats the last 0.002 radians before a pole as the pole.
            const float tolerance = order == kOrderZXY ? 1e-3f : 1e-5f;
            EXPECT_TRUE(CompareApproximately(again, RotationMatrix(q), tolerance)) << "order " << order << " middle " << middleAngle;
        }
    }
}

TEST(Euler, ZeroAnglesAndShortQuaternionsGiveIdentity)
{
    for (RotationOrder order : kAllOrders)
        EXPECT_EQ(EulerToQuaternion(Vector3f(), order), Quaternionf::identity());
    // Normalised, this would be a 90 degree turn about x. Its length of about 1.4e-6 is too short
    // to carry a direction, so zero angles are expected instead.
    EXPECT_EQ(QuaternionToEuler(Quaternionf(1e-6f, 0, 0, 1e-6f)), Vector3f());

    const Vector3f back = QuaternionToEuler(EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f), kOrderZXY), kOrderZXY);
    EXPECT_NEAR(back.x, 0.1f, 1e-6f);
    EXPECT_NEAR(back.y, 0.2f, 1e-6f);
    EXPECT_NEAR(back.z, 0.3f, 1e-6f);
}

TEST(Slerp, AgreesWithReferenceAndTakesTheShortArc)
{
    RandomInputs random(23);
    int compared = 0;
    for (int i = 0; i < 200; ++i)
    {
        const Quaternionf a = random.UnitQuaternion(), b = random.UnitQuaternion();
        // From a dot product of 0.95 up, Slerp may blend linearly where the reference still
        // follows the arc, so close pairs are left to the next test. The absolute value also drops
        // pairs that are close after negating one of them.
        if (std::fabs(Dot(a, b)) >= 0.95f)
            continue;
        ++compared;
        for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f})
            EXPECT_LT(QuaternionDistance(Slerp(a, b, t), FromGlm(glm::slerp(ToGlm(a), ToGlm(b), t))), 2e-5) << i << " t " << t;
        // The short arc: the midpoint lies closer to a than either end's opposite.
        EXPECT_GE(Dot(Slerp(a, b, 0.5f), a), 0.0f);
    }
    // Guards the skip above: if most pairs were dropped, the loop would pass while testing little.
    EXPECT_GT(compared, 100);
}

TEST(Slerp, CloseAndOppositeInputs)
{
    // dot 0.96: normalised linear interpolation.
    const Quaternionf a(0, 0, 0, 1);
    // 0.28^2 + 0.96^2 = 1, so b is already a unit quaternion and its dot product with a is exactly
    // its w.
    const Quaternionf b(0.28f, 0, 0, 0.96f);
    const Quaternionf mid = Slerp(a, b, 0.5f);
    // The plain average (0.14, 0, 0, 0.98) has length sqrt(0.98), about 0.99, so the result must
    // be rescaled to stay a rotation.
    const Quaternionf expected = Normalize(Quaternionf(0.14f, 0, 0, 0.98f));
    EXPECT_LT(QuaternionDistance(mid, expected), 1e-6);
    EXPECT_NEAR(Magnitude(mid), 1.0f, 1e-6f);

    // b = -a is the same rotation: a for every t.
    const Quaternionf c = Normalize(Quaternionf(0.3f, -0.2f, 0.6f, 0.7f));
    const Quaternionf negated(-c.x, -c.y, -c.z, -c.w);
    for (float t : {0.0f, 0.3f, 1.0f})
        EXPECT_LT(QuaternionDistance(Slerp(c, negated, t), c), 1e-6) << t;
}

TEST(LookRotation, AgreesWithLeftHandedReference)
{
    RandomInputs random(24);
    for (int i = 0; i < 100; ++i)
    {
        const Vector3f view = random.Vector(-5, 5), up = random.UnitVector();
        // The cross product's length is the sine of the angle between view and up. Below 0.05,
        // about 3 degrees, the sideways axis is poorly determined and small rounding errors would
        // turn the result.
        if (Magnitude(Cross(up, Normalize(view))) < 0.05f)
            continue;
        Quaternionf q;
        ASSERT_TRUE(LookRotationToQuaternion(view, up, &q));
        const glm::quat expected = glm::quatLookAtLH(glm::normalize(ToGlm(view)), ToGlm(up));
        EXPECT_LT(QuaternionDistance(q, FromGlm(expected)), 1e-5) << i;
        // z forward.
        const Vector3f forward = RotationMatrix(q).GetAxisZ();
        EXPECT_NEAR(Dot(forward, Normalize(view)), 1.0f, 1e-5f);
    }
}

TEST(LookRotation, DegenerateInputs)
{
    struct Case
    {
        Vector3f view, up;
    };
    // View along up, against up, zero, and too short to normalise. The last is perpendicular to
    // up, so only its length makes it fail.
    for (const Case& c :
         {Case{{0, 1, 0}, {0, 1, 0}}, Case{{0, -3, 0}, {0, 1, 0}}, Case{{0, 0, 0}, {0, 1, 0}}, Case{{1e-6f, 0, 0}, {0, 1, 0}}})
    {
        // Filled with fives so that the identity checked below must have been written by the
        // failing call.
        float garbage[9] = {5, 5, 5, 5, 5, 5, 5, 5, 5};
        Matrix3x3f m(garbage);
        EXPECT_FALSE(LookRotationToMatrix(c.view, c.up, &m));
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(m[i], Matrix3x3f::identity[i]);

        // On failure the two functions differ: the matrix form writes identity, the quaternion
        // form leaves its output as it was.
        Quaternionf q(0.5f, 0.5f, 0.5f, 0.5f);
        EXPECT_FALSE(LookRotationToQuaternion(c.view, c.up, &q));
        EXPECT_EQ(q, Quaternionf(0.5f, 0.5f, 0.5f, 0.5f));
    }
}

TEST(FromToRotation, AgreesWithReference)
{
    RandomInputs random(25);
    for (int i = 0; i < 200; ++i)
    {
        const Vector3f from = random.UnitVector(), to = random.UnitVector();
        // Near opposite vectors the turn's axis is almost arbitrary, so two correct methods can
        // give different matrices. The next test covers that end by checking only where the vector
        // lands.
        if (Dot(from, to) < -0.99f)
            continue;
        const Matrix3x3f m = FromToRotation(from, to);
        const Vector3f moved = m.MultiplyVector3(from);
        EXPECT_NEAR(moved.x, to.x, 1e-5f);
        EXPECT_NEAR(moved.y, to.y, 1e-5f);
        EXPECT_NEAR(moved.z, to.z, 1e-5f);
        const glm::mat3 expected = glm::mat3_cast(glm::rotation(ToGlm(from), ToGlm(to)));
        // GLM indexes by column first, Get takes the row first, hence the swapped indices.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                EXPECT_NEAR(m.Get(r, c), expected[c][r], 1e-4f) << i;

        const Quaternionf q = FromToRotationQuaternion(from, to);
        EXPECT_LT(QuaternionDistance(q, FromGlm(glm::rotation(ToGlm(from), ToGlm(to)))), 1e-4) << i;
    }
}

TEST(FromToRotation, EqualAndOppositeVectors)
{
    const Matrix3x3f same = FromToRotation(Vector3f(0, 1, 0), Vector3f(0, 1, 0));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(same[i], Matrix3x3f::identity[i]);

    // x onto -x: x cross x is zero, so the half turn is about y.
    const Matrix3x3f flip = FromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
    // A half turn about y negates x and z and leaves y alone.
    const float expected[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(flip[i], expected[i]) << i;

    RandomInputs random(26);
    for (int i = 0; i < 20; ++i)
    {
        const Vector3f from = random.UnitVector();
        const Matrix3x3f m = FromToRotation(from, -from);
        const Vector3f moved = m.MultiplyVector3(from);
        EXPECT_NEAR(moved.x, -from.x, 1e-5f);
        EXPECT_NEAR(moved.y, -from.y, 1e-5f);
        EXPECT_NEAR(moved.z, -from.z, 1e-5f);
        // Mapping from onto -from is not enough: negating all three axes does that too, but is a
        // mirroring with determinant -1. The 4x4 copy is made for its GetDeterminant.
        Matrix4x4f padded(m);
        EXPECT_NEAR(padded.GetDeterminant(), 1.0f, 1e-5f);
    }
}
