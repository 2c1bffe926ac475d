/*
 * Checks light probe interpolation on a small cube of probes whose space is cut into tetrahedra,
 * with open outer cells beyond the hull. The fixture builds the probes and then a context that
 * refers to them, so a test can damage a cell in place and see how the lookup reacts. One test
 * compares the cell walk with an independent scan over the cells; others feed it odd hints, bad
 * indices and a cycle. The rest cover the outer cell solvers, realtime coefficients, baked
 * occlusion and the probe set lookup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/Lights/CulledLights.h"
#include "Runtime/Camera/Lights/LightProbeInterpolation.h"
#include "tools/TestSupport/LightProbeMeshWriter.h"

namespace
{
class LightProbeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The corners lie at +/- 1 on each axis, so a position with a coordinate beyond 1 is
        // outside the hull.
        probe_mesh::BuildCube(m_Probes, Vector3f(0.0f, 0.0f, 0.0f), 1.0f);
        SphericalHarmonicsL2 ambient;
        ambient.SetZero();
        InitLightProbeContext(m_Context, &m_Probes, 1.0f, ambient);
    }

    // Brute force: every cell's weights in double precision; inner cells by
    // solving for the barycentrics, outer cells by scanning t for the plane
    // through the extruded corners that holds the position.
    bool BruteForceSH(const Vector3f& x, SphericalHarmonicsL2& sh) const
    {
        // The cells are tried in storage order without neighbours or hints, so a mistake in the
        // walk cannot repeat itself here. The first cell that accepts the position decides the
        // result.
        const auto& positions = m_Probes.positions;
        const auto& rays = m_Probes.hullRays;
        for (const LightProbeTetrahedron& cell : m_Probes.tetrahedra)
        {
            double w[4] = {0, 0, 0, 0};
            // A negative fourth index marks an outer cell: a hull face whose three corners extend
            // along their hull rays.
            if (cell.indices[3] >= 0)
            {
                if (!Barycentric4(positions[cell.indices[0]], positions[cell.indices[1]], positions[cell.indices[2]],
                                  positions[cell.indices[3]], x, w))
                    continue;
            }
            else
            {
                const Vector3f p[3] = {positions[cell.indices[0]], positions[cell.indices[1]], positions[cell.indices[2]]};
                const Vector3f r[3] = {rays[cell.indices[0]], rays[cell.indices[1]], rays[cell.indices[2]]};
                // The cross product takes p[2] before p[1], which gives the normal pointing out of
                // the hull. A position behind the face is not this cell's; one exactly on the face
                // gives 0 and stays.
                if (Dot(x - p[0], Cross(p[2] - p[0], p[1] - p[0])) < 0.0f)
                    continue;
                // Moves the three corners by t along their rays and returns a triple product that
                // is zero when x lies in the moved triangle's plane. Its sign tells on which side
                // of the plane x is.
                auto plane = [&](double t)
                {
                    const Vector3f a = p[0] + r[0] * float(t), b = p[1] + r[1] * float(t), c = p[2] + r[2] * float(t);
                    return double(Dot(Cross(b - a, c - a), x - a));
                };
                // The scan starts at the hull face and goes outwards, so the first sign change
                // brackets the smallest t at the step's resolution. A found of -1 means that no t
                // below 100 fits.
                double lo = 0.0, step = 0.01, found = -1.0;
                for (double t = step; t < 100.0; t += step)
                {
                    if ((plane(lo) <= 0.0) != (plane(t) <= 0.0) || plane(lo) == 0.0)
                    {
                        double a = lo, b = t;
                        // Each round replaces the end whose sign the midpoint shares, so the
                        // crossing stays between a and b. Sixty halvings of a 0.01 interval go
                        // below the precision of a double.
                        for (int i = 0; i < 60; ++i)
                        {
                            const double m = 0.5 * (a + b);
                            ((plane(a) <= 0.0) == (plane(m) <= 0.0) ? a : b) = m;
                        }
                        found = 0.5 * (a + b);
                        break;
                    }
                    lo = t;
                }
                if (found < 0.0)
                    continue;
                const Vector3f a = p[0] + r[0] * float(found), b = p[1] + r[1] * float(found), c = p[2] + r[2] * float(found);
                // The triangle's barycentrics of the position's projection on it.
                const Vector3f n = Cross(b - a, c - a);
                // This is the squared length of n. With x in the plane, each cross product below
                // is parallel to n, so its dot product with n over this value is the share of the
                // triangle opposite that corner. w[3] stays 0.
                const double area = Dot(n, n);
                w[0] = Dot(Cross(b - x, c - x), n) / area;
                w[1] = Dot(Cross(c - x, a - x), n) / area;
                w[2] = 1.0 - w[0] - w[1];
            }
            // The small tolerance keeps positions on a shared face, where rounding may turn a zero
            // weight slightly negative. Either neighbour then gives nearly the same result, as the
            // corner they do not share weighs about 0.
            if (w[0] < -1e-5 || w[1] < -1e-5 || w[2] < -1e-5 || w[3] < -1e-5)
                continue;
            sh.SetZero();
            SphericalHarmonicsL2 corner;
            // An outer cell has only three probes; its negative fourth index must not be read as
            // one.
            for (int i = 0; i < (cell.indices[3] >= 0 ? 4 : 3); ++i)
            {
                GetProbeSH(m_Context, cell.indices[i], corner);
                sh.AddWeighted(corner, float(w[i]));
            }
            return true;
        }
        return false;
    }

    // Solves for the weights by Cramer's rule relative to d: each weight is the volume with x in
    // place of one corner, over the whole volume. For x = d the first three are 0 and w[3] is 1.
    static bool Barycentric4(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d, const Vector3f& x, double w[4])
    {
        auto det = [](const Vector3f& u, const Vector3f& v, const Vector3f& t) { return double(Dot(u, Cross(v, t))); };
        const double volume = det(a - d, b - d, c - d);
        // A flat cell has no unique weights, and dividing by its volume would blow up, so the
        // caller skips it.
        if (std::fabs(volume) < 1e-12)
            return false;
        w[0] = det(x - d, b - d, c - d) / volume;
        w[1] = det(a - d, x - d, c - d) / volume;
        w[2] = det(a - d, b - d, x - d) / volume;
        w[3] = 1.0 - w[0] - w[1] - w[2];
        return true;
    }

    LightProbes m_Probes;
    // Set up from the address of m_Probes, so it relies on that member staying alive and in place.
    LightProbeContext m_Context;
};

TEST_F(LightProbeTest, InterpolatedSHMatchesBruteForce)
{
    const Vector3f positions[] = {
        {0.1f, 0.2f, 0.3f},  {-0.7f, 0.5f, -0.2f}, {0.3f, 0.3f, 0.9f}, // inside cells
        {0.2f, 0.2f, -0.4f}, {0.0f, 0.0f, 1.0f},                       // on an inner face, on a hull face
        {2.5f, 0.3f, -0.1f}, {0.4f, -3.0f, 0.2f},  {1.8f, 1.6f, 2.2f}, // outside the hull
    };
    // The first lookup has no starting cell. Later ones start from the cell found before, so the
    // walk also has to cross from inner cells to the hull and from one outside position to
    // another.
    int32_t hint = -1;
    for (const Vector3f& position : positions)
    {
        SCOPED_TRACE(testing::Message() << position.x << ", " << position.y << ", " << position.z);
        LightProbeInterpolationSample sample;
        ASSERT_TRUE(InterpolateLightProbes(m_Context, position, hint, sample));
        hint = sample.cell;
        // Weights that are not negative, within rounding, show that the walk ended in a cell
        // holding the position and did not merely stop near it.
        EXPECT_GE(sample.weights.x, -1e-6f);
        EXPECT_GE(sample.weights.y, -1e-6f);
        EXPECT_GE(sample.weights.z, -1e-6f);
        EXPECT_GE(sample.weights.w, -1e-6f);
        SphericalHarmonicsL2 walked, expected;
        GetInterpolatedSH(m_Context, sample, walked);
        ASSERT_TRUE(BruteForceSH(position, expected));
        // 27 is nine coefficients for each of three colour channels. Both sides read the corners
        // through the same probe data, so a difference comes from the chosen cell or its weights.
        for (int i = 0; i < 27; ++i)
            EXPECT_NEAR(walked.m_Coefficients[i], expected.m_Coefficients[i], 1e-5f) << i;
    }
}

TEST_F(LightProbeTest, HintsAndBadIndices)
{
    const Vector3f inside(0.1f, 0.2f, 0.3f);
    LightProbeInterpolationSample fromZero, fromMinus, fromPast;
    // A negative hint and one past the last cell must both lead to the cell that a valid hint
    // finds. The position is inside a cell, since on a shared face two answers would be right.
    InterpolateLightProbes(m_Context, inside, 0, fromZero);
    InterpolateLightProbes(m_Context, inside, -1, fromMinus);
    InterpolateLightProbes(m_Context, inside, 999, fromPast);
    EXPECT_EQ(fromMinus.cell, fromZero.cell);
    EXPECT_EQ(fromPast.cell, fromZero.cell);

    // A neighbour of 1,000 ends the walk at the cell it was read from.
    const Vector3f outside(5.0f, 5.0f, 5.0f);
    // Overwriting the four neighbours makes the index invalid whichever face the walk picks.
    for (int i = 0; i < 4; ++i)
        m_Probes.tetrahedra[0].neighbors[i] = 1000;
    int32_t hint = 0;
    Vector4f weights;
    float t = 0.0f;
    EXPECT_FALSE(FindTetrahedron(m_Context.block, outside, hint, weights, t));
    EXPECT_EQ(hint, 0);

    // A corner past the arrays: zero SH and occlusion 1 from it.
    m_Probes.tetrahedra[0].indices[0] = 77;
    LightProbeInterpolationSample sample;
    // The sample is filled by hand, without a search, and puts the full weight on the broken
    // corner, so the results below come from that corner alone.
    sample.cell = 0;
    sample.weights = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
    SphericalHarmonicsL2 sh;
    GetInterpolatedSH(m_Context, sample, sh);
    EXPECT_EQ(sh.m_Coefficients[0], 0.0f);
    LightData* light = new LightData();
    light->bakedIndex = 0;
    EXPECT_EQ(GetProbeOcclusion(m_Context, sample, light), 1.0f);
    light->Release();
}

TEST_F(LightProbeTest, OscillatingWalkStopsOnTheSecondVisit)
{
    // Two cells that send the walk to each other, and a third never reached.
    LightProbeTetrahedron cells[3] = {};
    for (LightProbeTetrahedron& cell : cells)
    {
        cell.indices[0] = 0, cell.indices[1] = 0, cell.indices[2] = 0, cell.indices[3] = 0;
        // w = -(position - corner): (-1, -1, -1) and w3 = 4 sends it across face 2.
        cell.matrix[0] = cell.matrix[4] = cell.matrix[8] = -1.0f;
    }
    // The walk goes 0, 1, 0 and would go on for ever without a check for visited cells.
    cells[0].neighbors[2] = 1;
    cells[1].neighbors[2] = 0;
    const Vector3f corner(0.0f, 0.0f, 0.0f);
    // One position and no hull rays are enough here: indices[3] is 0 in these cells, so none is an
    // outer cell.
    LightProbeTetrahedraBlock block{cells, 3, &corner, 1, nullptr, 0};
    int32_t hint = 0;
    Vector4f weights;
    float t = 0.0f;
    EXPECT_FALSE(FindTetrahedron(block, Vector3f(1.0f, 1.0f, 1.0f), hint, weights, t));
    EXPECT_EQ(hint, 0) << "stopped when cell 0 came round again";
    // A failed search still returns the weights of the cell it stopped in.
    EXPECT_FLOAT_EQ(weights.x, -1.0f);
}

TEST_F(LightProbeTest, BehindTheHullFace)
{
    const LightProbeTetrahedron* outer = nullptr;
    // The loop keeps the last outer cell. Which one it is does not matter, because the origin is
    // the cube's centre and lies behind each hull face.
    for (const LightProbeTetrahedron& cell : m_Probes.tetrahedra)
        if (cell.indices[3] < 0)
            outer = &cell;
    ASSERT_NE(outer, nullptr);
    const Vector3f corners[3] = {m_Probes.positions[outer->indices[0]], m_Probes.positions[outer->indices[1]],
                                 m_Probes.positions[outer->indices[2]]};
    const Vector3f rays[3] = {m_Probes.hullRays[outer->indices[0]], m_Probes.hullRays[outer->indices[1]],
                              m_Probes.hullRays[outer->indices[2]]};
    Vector4f weights;
    float t = 0.0f;
    SolveOuterCell(corners, rays, Vector3f(0.0f, 0.0f, 0.0f), *outer, weights, t);
    EXPECT_EQ(weights.x, 0.0f);
    EXPECT_EQ(weights.y, 0.0f);
    EXPECT_EQ(weights.z, 0.0f);
    // The fourth slot, which has no probe in an outer cell, carries the only negative weight and
    // so reports that the position is on the inner side.
    EXPECT_EQ(weights.w, -1.0f);
    EXPECT_LT(t, 0.0f);
}

TEST(LightProbeSolve, CubicAndQuadraticRoots)
{
    struct Row
    {
        const char* name;
        double a, b, k;
        float expected;
    };
    // Each row is t^3 + a t^2 + b t + k. The first is (t - 1)(t - 2)(t - 3) = t^3 - 6t^2 + 11t -
    // 6. The solver returns the smallest root that is not negative, or the largest root if all are
    // negative.
    const Row cubics[] = {
        {"three roots 1, 2, 3: the smallest non-negative", -6.0, 11.0, -6.0, 1.0f},
        {"roots -1, -2, 3: only the largest is non-negative", 0.0, -7.0, -6.0, 3.0f},
        {"all negative -1, -2, -3: the largest", 6.0, 11.0, 6.0, -1.0f},
        {"one real root 1 (t^3 - 1)", 0.0, 0.0, -1.0, 1.0f},
        {"F = 0: t^3 + 8, root -2", 0.0, 0.0, 8.0, -2.0f},
        {"r = 0: (t - 2)^3, the triple root", -6.0, 12.0, -8.0, 2.0f},
        {"double root: (t - 1)^2 (t + 2)", 0.0, -3.0, 2.0, 1.0f},
        {"double root at 0.1: (t - 0.1)^2 (t + 0.2)", 0.0, -0.03, 0.002, 0.1f},
    };
    for (const Row& row : cubics)
    {
        SCOPED_TRACE(row.name);
        const float t = SolveOuterCellCubic(row.a, row.b, row.k);
        EXPECT_TRUE(std::isfinite(t));
        // Repeated roots react strongly to rounding: an error of 1e-7 moves the double root of (t
        // - 1)^2 by about 3e-4, hence the wide tolerance.
        EXPECT_NEAR(t, row.expected, 1e-3f);
    }
    // Here the rows are a t^2 + b t + k. With a = 0, 2t - 4 gives 2; where no root exists the
    // result is 0, not NaN.
    const Row quadratics[] = {
        {"a = 0 and b = 0", 0.0, 0.0, 5.0, 0.0f},
        {"a = 0: linear", 0.0, 2.0, -4.0, 2.0f},
        {"no real root", 1.0, 0.0, 1.0, 0.0f},
        {"t^2 - 4", 1.0, 0.0, -4.0, 2.0f},
    };
    for (const Row& row : quadratics)
    {
        SCOPED_TRACE(row.name);
        EXPECT_FLOAT_EQ(SolveOuterCellQuadratic(float(row.a), float(row.b), float(row.k)), row.expected);
    }
}

TEST_F(LightProbeTest, RealtimeSHAndTheHook)
{
    // Being static, the counter can be used by a lambda without captures. It is reset because a
    // static keeps its value if the test runs again in the same process.
    static int s_Changes = 0;
    s_Changes = 0;
    auto onChange = [] { ++s_Changes; };
    GetGlobalCallbacks().lightProbesChanged.Register(onChange);
    std::vector<float> realtime(size_t(m_Probes.GetProbeCount()) * 27, 1.0f);
    // The count is in probes of 27 floats each, not in floats.
    m_Probes.SetRealtimeSH(realtime.data(), size_t(m_Probes.GetProbeCount()) - 1);
    EXPECT_EQ(m_Probes.GetRealtimeSH(), nullptr) << "one element short is ignored";
    EXPECT_EQ(s_Changes, 0);
    m_Probes.SetRealtimeSH(realtime.data(), size_t(m_Probes.GetProbeCount()));
    // The same pointer comes back, so the data is not copied and the vector must outlive its use
    // by the probes.
    EXPECT_EQ(m_Probes.GetRealtimeSH(), realtime.data());
    EXPECT_EQ(s_Changes, 1);
    m_Probes.SetRealtimeSH(nullptr, 8);
    EXPECT_EQ(m_Probes.GetRealtimeSH(), realtime.data()) << "null counts as no element";
    // The callback list is global; without this, changes made by later tests would still call the
    // lambda.
    GetGlobalCallbacks().lightProbesChanged.Unregister(onChange);

    SphericalHarmonicsL2 ambient;
    ambient.SetZero();
    InitLightProbeContext(m_Context, &m_Probes, 0.5f, ambient);
    SphericalHarmonicsL2 sh;
    GetProbeSH(m_Context, 2, sh);
    // The 0.5 is the realtime coefficient 1 times the context's factor 0.5; the 0.3 comes from the
    // cube's own data for probe 2.
    EXPECT_FLOAT_EQ(sh.m_Coefficients[0], 0.3f + 0.5f);
    // The cube has probes 0 to 7, so 8 is the first index past the end and gives zero.
    GetProbeSH(m_Context, 8, sh);
    EXPECT_EQ(sh.m_Coefficients[0], 0.0f);
}

TEST_F(LightProbeTest, OcclusionAndProbeSets)
{
    LightData* light = new LightData();
    light->bakedIndex = 0;
    EXPECT_FLOAT_EQ(GetSingleProbeOcclusion(m_Context, 3, light), 0.3f);
    light->bakedIndex = 1;
    // A light whose baked index has no stored occlusion counts as unoccluded, and so does a null
    // light below.
    EXPECT_FLOAT_EQ(GetSingleProbeOcclusion(m_Context, 3, light), 1.0f);
    EXPECT_FLOAT_EQ(GetSingleProbeOcclusion(m_Context, 3, nullptr), 1.0f);
    light->Release();

    m_Probes.probeSets.push_back(LightProbeSetRecord{{5, 1}, 50, 0});
    m_Probes.probeSets.push_back(LightProbeSetRecord{{2, 9}, 20, 0});
    // A first word with all bits set would sort before the others if the keys were compared as
    // signed numbers.
    m_Probes.probeSets.push_back(LightProbeSetRecord{{~0ull, 0}, 99, 0});
    m_Probes.RebuildProbeSetLookup();
    // The missing key shares its first word with a present one, so the lookup has to compare both
    // words.
    const uint64_t present[2] = {5, 1}, high[2] = {~0ull, 0}, missing[2] = {5, 2};
    EXPECT_EQ(FindProbeSet(m_Probes.probeSetLookup, present), 50);
    EXPECT_EQ(FindProbeSet(m_Probes.probeSetLookup, high), 99);
    EXPECT_EQ(FindProbeSet(m_Probes.probeSetLookup, missing), -1);
}
} // namespace
