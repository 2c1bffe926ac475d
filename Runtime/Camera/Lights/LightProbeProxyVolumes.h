#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Camera/Lights/LightProbeInterpolation.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

// The rules of the light probe proxy volumes that need no volume: the grid
// resolution, the sampling box and the device check.

constexpr uint32_t kProxyVolumeMaxResolution = 32;

// One axis of an automatic resolution: size x density (density clamped to
// 0.01..1) rounded, then the nearer power of two (ties to the larger), at
// least 1 and at most 32.
uint32_t CalculateProxyVolumeAxisResolution(float size, float density);
// A custom resolution: values below 2 give 1, above 32 give 32.
uint32_t ClampProxyVolumeResolution(uint32_t value);

// The box the grid points are spread over: the bounds, enlarged in cell-corner
// mode by n / (n - 1) per axis so that the cell centres fall on the corners.
AABB GetProxyVolumeGridBox(const AABB& bounds, const uint32_t resolution[3], bool cellCorner);

// 3D textures, four 32-bit floats per texel (format 6 or 20) and shader level 40.
bool IsLightProbeProxyVolumeSupported();

// What the render loops bind for a volume this frame.
struct ProxyVolumeShadingRecord
{
    int32_t textureID = 0;
    float texelWidth = 1.0f;
    Vector3f boxCenter{0.0f, 0.0f, 0.0f};
    Vector3f boxExtents{0.0f, 0.0f, 0.0f};
    Matrix4x4f worldToVolume;
    uint8_t localSpace = 1;
};

// The record of a volume without a coefficient texture: the default 3D
// texture over an unbounded box.
void SetFallbackShadingRecord(ProxyVolumeShadingRecord& record);

// A grid point to sample and its three texels (red, green, blue), in texels
// of four floats.
struct ProxyVolumeGridPoint
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    int32_t texels[3] = {0, 0, 0};
};

constexpr int32_t kProxyVolumePointsPerJob = 64;

// The grid points of a texture of 4 x resolution x columns, z outermost, at
// the cell centres of the grid box; in local space moved by volumeToWorld.
void BuildProxyVolumeGridPoints(const AABB& gridBox, const uint32_t resolution[3], bool localSpace, const Matrix4x4f& volumeToWorld,
                                dynamic_array<ProxyVolumeGridPoint>& points);

// Interpolates the probes at each point from the hint, adds the context's
// ambient SH and writes the point's L1 terms per channel: (k3, k1, k2,
// k0 - k6) when the device has four-float texels natively, else
// (k0 - k6, k3, k1, k2).
void FillProxyVolumeTexels(const LightProbeContext& context, int32_t hint, const ProxyVolumeGridPoint* points, int32_t count,
                           bool nativeFormat6, float* pixels);

// The same over jobs of 64 points on the job system, waited for.
void FillProxyVolumeTexelsInJobs(const LightProbeContext& context, int32_t hint, const dynamic_array<ProxyVolumeGridPoint>& points,
                                 bool nativeFormat6, float* pixels);
