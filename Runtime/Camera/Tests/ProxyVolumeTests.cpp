#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Camera/Lights/LightProbeProxyVolumes.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Lights/LightProbes.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "tools/TestSupport/LightProbeMeshWriter.h"

namespace
{
TEST(LightProbeProxyVolume, AutomaticResolutionPerAxis)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* name;
        float size;
        float density;
        uint32_t expected;
    };
    const Row rows[] = {
        {"6 units: 8 - 6 is not more than 6 - 4", 6.0f, 1.0f, 8},
        {"5 units: the lower power", 5.0f, 1.0f, 4},
        {"0.4 units round to none, taken as 1", 0.4f, 1.0f, 1},
        {"3 units: a tie goes to the larger", 3.0f, 1.0f, 4},
        {"density 5 is taken as 1", 6.0f, 5.0f, 8},
        {"density 0 is taken as 0.01", 600.0f, 0.0f, 8},
        {"40 cells end at 32", 40.0f, 1.0f, 32},
        {"100 cells end at 32", 100.0f, 1.0f, 32},
        {"a size of 1e30 ends at 32", 1e30f, 1.0f, 32},
        {"an undefined size gives 1", nan, 1.0f, 1},
        {"an unbounded size gives 1", infinity, 1.0f, 1},
        {"a negative size gives 1", -8.0f, 1.0f, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CalculateProxyVolumeAxisResolution(row.size, row.density), row.expected) << row.name;
}

TEST(LightProbeProxyVolume, CustomResolutionIsClamped)
{
    const uint32_t rows[][2] = {{0, 1}, {1, 1}, {2, 2}, {7, 7}, {32, 32}, {100, 32}, {0xFFFFFFFFu, 32}};
    for (const auto& row : rows)
        EXPECT_EQ(ClampProxyVolumeResolution(row[0]), row[1]) << row[0];
}

TEST(LightProbeProxyVolume, CellCornerModeEnlargesTheGridBox)
{
    const AABB bounds(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(3.0f, 3.0f, 3.0f));
    const uint32_t resolution[3] = {1, 4, 2};
    const AABB corner = GetProxyVolumeGridBox(bounds, resolution, true);
    EXPECT_EQ(corner.m_Center, bounds.m_Center);
    EXPECT_FLOAT_EQ(corner.m_Extent.x, 3.0f) << "resolution 1 does not enlarge its axis";
    EXPECT_FLOAT_EQ(corner.m_Extent.y, 4.0f);
    EXPECT_FLOAT_EQ(corner.m_Extent.z, 6.0f);
    // The outermost cell centres of the enlarged box are the bounds' corners.
    EXPECT_FLOAT_EQ(corner.GetMin().y + 0.5f * 2.0f * corner.m_Extent.y / 4.0f, bounds.GetMin().y);
    const AABB centre = GetProxyVolumeGridBox(bounds, resolution, false);
    EXPECT_EQ(centre.m_Extent, bounds.m_Extent);
}

TEST(LightProbeProxyVolume, FallbackRecordIsUnbounded)
{
    ProxyVolumeShadingRecord record;
    record.textureID = 77;
    record.texelWidth = 0.25f;
    record.localSpace = 0;
    SetFallbackShadingRecord(record);
    EXPECT_FLOAT_EQ(record.texelWidth, 1.0f);
    EXPECT_TRUE(std::isinf(record.boxExtents.x) && std::isinf(record.boxExtents.y) && std::isinf(record.boxExtents.z));
    EXPECT_EQ(record.boxCenter, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_MATRIX_EQ(record.worldToVolume, Matrix4x4f::identity);
    EXPECT_EQ(record.localSpace, 1);
}

TEST(LightProbeProxyVolume, SupportNeedsVolumesFloatTexelsAndLevel40)
{
    GraphicsCaps& caps = *GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    struct Row
    {
        bool volumes;
        bool format6;
        bool format20;
        int32_t level;
        bool expected;
    };
    const Row rows[] = {
        {true, true, false, 40, true},   {true, false, true, 45, true}, {false, true, true, 50, false},
        {true, false, false, 50, false}, {true, true, true, 35, false},
    };
    for (const Row& row : rows)
    {
        caps.has3DTextures = row.volumes;
        caps.supportsTextureFormat[kTexFormatARGBFloat] = row.format6;
        caps.supportsTextureFormat[kTexFormatRGBAFloat] = row.format20;
        caps.shaderCaps = row.level;
        EXPECT_EQ(IsLightProbeProxyVolumeSupported(), row.expected) << row.volumes << row.format6 << row.format20 << row.level;
    }
    caps = saved;
}

// Every grid point's texels equal the point's own interpolation, in both
// layouts; the fourth block of columns stays unwritten. 3 x 5 x 9 points make
// three jobs, the last one short.
TEST(LightProbeProxyVolume, CoefficientTexelsEqualPerPointInterpolation)
{
    LightProbes probes;
    probe_mesh::BuildCube(probes, Vector3f(0.0f, 0.0f, 0.0f), 2.0f);
    probe_mesh::FillDistinctSH(probes);
    SphericalHarmonicsL2 ambient;
    ambient.SetZero();
    ambient.AddAmbient(0.05f, 0.1f, 0.15f);
    LightProbeContext context;
    InitLightProbeContext(context, &probes, 1.0f, ambient);
    // A volume turned and moved, local space, cell-corner mode: the corner
    // points sit on the bounds, which reach past the cube on x.
    const uint32_t resolution[3] = {3, 5, 9};
    const AABB bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(2.5f, 1.0f, 1.5f));
    Matrix4x4f volumeToWorld;
    volumeToWorld.SetTR(Vector3f(0.25f, -0.5f, 0.0f), Quaternionf(0.0f, 0.0f, 0.38268343f, 0.92387953f));
    dynamic_array<ProxyVolumeGridPoint> points(MemLabel::TempAlloc);
    BuildProxyVolumeGridPoints(GetProxyVolumeGridBox(bounds, resolution, true), resolution, true, volumeToWorld, points);
    ASSERT_EQ(points.size(), size_t(3 * 5 * 9));
    const Vector3f firstCorner = volumeToWorld.MultiplyPoint3(bounds.GetMin());
    EXPECT_NEAR(Magnitude(points[0].position - firstCorner), 0.0f, 1e-5f) << "the first point is the bounds' corner";
    EXPECT_EQ(points[3 * 5 * 9 - 1].texels[2], (8 * 5 + 4) * 12 + 2 + 2 * 3);

    CreateJobSystem();
    for (const bool native : {true, false})
    {
        std::vector<float> pixels(size_t(12 * 5 * 9) * 4, -7.0f);
        FillProxyVolumeTexelsInJobs(context, -1, points, native, pixels.data());
        int32_t hint = -1;
        for (size_t i = 0; i < points.size(); ++i)
        {
            LightProbeInterpolationSample sample;
            InterpolateLightProbes(context, points[i].position, hint, sample);
            SphericalHarmonicsL2 sh;
            GetInterpolatedSH(context, sample, sh);
            sh.Add(ambient);
            for (int channel = 0; channel < 3; ++channel)
            {
                const float* texel = &pixels[size_t(points[i].texels[channel]) * 4];
                const float expected[4] = {sh.Get(channel, 3), sh.Get(channel, 1), sh.Get(channel, 2),
                                           sh.Get(channel, 0) - sh.Get(channel, 6)};
                for (int k = 0; k < 4; ++k)
                    EXPECT_FLOAT_EQ(texel[native ? k : (k + 1) % 4], expected[k])
                        << "point " << i << ", channel " << channel << ", term " << k;
            }
        }
        for (size_t row = 0; row < size_t(5 * 9); ++row)
            for (size_t x = 9; x < 12; ++x)
                EXPECT_EQ(pixels[(row * 12 + x) * 4], -7.0f) << "the fourth block is not written";
    }
    DestroyJobSystem();
}
} // namespace
