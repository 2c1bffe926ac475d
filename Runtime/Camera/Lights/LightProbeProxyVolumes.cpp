#include "Runtime/Camera/Lights/LightProbeProxyVolumes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Textures/BuiltinTextures.h"

uint32_t CalculateProxyVolumeAxisResolution(float size, float density)
{
    density = std::clamp(density, 0.01f, 1.0f);
    float rounded = size * density + 0.5f;
    // Bounded before the truncation, which would overflow for huge or
    // undefined sizes; every count from 33 on ends at 32 anyway.
    rounded = std::isfinite(rounded) ? std::clamp(rounded, 0.0f, 64.0f) : 0.0f;
    const uint32_t n = uint32_t(rounded);
    uint32_t p = 1;
    while (p < n)
        p *= 2;
    const uint32_t result = p - n <= n - p / 2 ? p : p / 2;
    return std::clamp(result, 1u, kProxyVolumeMaxResolution);
}

uint32_t ClampProxyVolumeResolution(uint32_t value)
{
    return std::clamp(value, 1u, kProxyVolumeMaxResolution);
}

AABB GetProxyVolumeGridBox(const AABB& bounds, const uint32_t resolution[3], bool cellCorner)
{
    AABB box = bounds;
    if (!cellCorner)
        return box;
    for (int axis = 0; axis < 3; ++axis)
    {
        const uint32_t n = resolution[axis];
        if (n > 1)
            box.m_Extent[axis] *= float(n) / float(n - 1);
    }
    return box;
}

bool IsLightProbeProxyVolumeSupported()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr || !caps->has3DTextures || caps->shaderCaps < 40)
        return false;
    return caps->supportsTextureFormat[kTexFormatARGBFloat] || caps->supportsTextureFormat[kTexFormatRGBAFloat];
}

void SetFallbackShadingRecord(ProxyVolumeShadingRecord& record)
{
    const float infinity = std::numeric_limits<float>::infinity();
    record.textureID = int32_t(GetDefaultTextureID(3));
    record.texelWidth = 1.0f;
    record.boxCenter = Vector3f(0.0f, 0.0f, 0.0f);
    record.boxExtents = Vector3f(infinity, infinity, infinity);
    record.worldToVolume.SetIdentity();
    record.localSpace = 1;
}

void BuildProxyVolumeGridPoints(const AABB& gridBox, const uint32_t resolution[3], bool localSpace, const Matrix4x4f& volumeToWorld,
                                dynamic_array<ProxyVolumeGridPoint>& points)
{
    const uint32_t nx = ClampProxyVolumeResolution(resolution[0]);
    const uint32_t ny = ClampProxyVolumeResolution(resolution[1]);
    const uint32_t nz = ClampProxyVolumeResolution(resolution[2]);
    const Vector3f minimum = gridBox.GetMin();
    const Vector3f size = gridBox.m_Extent * 2.0f;
    const int32_t rowTexels = int32_t(4 * nx);
    points.clear();
    points.reserve(size_t(nx) * ny * nz);
    for (uint32_t z = 0; z < nz; ++z)
        for (uint32_t y = 0; y < ny; ++y)
            for (uint32_t x = 0; x < nx; ++x)
            {
                ProxyVolumeGridPoint point;
                point.position =
                    Vector3f(minimum.x + (float(x) + 0.5f) * size.x / float(nx), minimum.y + (float(y) + 0.5f) * size.y / float(ny),
                             minimum.z + (float(z) + 0.5f) * size.z / float(nz));
                if (localSpace)
                    point.position = volumeToWorld.MultiplyPoint3(point.position);
                const int32_t red = int32_t(z) * rowTexels * int32_t(ny) + int32_t(y) * rowTexels + int32_t(x);
                point.texels[0] = red;
                point.texels[1] = red + int32_t(nx);
                point.texels[2] = red + 2 * int32_t(nx);
                points.push_back(point);
            }
}

void FillProxyVolumeTexels(const LightProbeContext& context, int32_t hint, const ProxyVolumeGridPoint* points, int32_t count,
                           bool nativeFormat6, float* pixels)
{
    SphericalHarmonicsL2 sh;
    for (int32_t i = 0; i < count; ++i)
    {
        LightProbeInterpolationSample sample;
        InterpolateLightProbes(context, points[i].position, hint, sample);
        GetInterpolatedSH(context, sample, sh);
        sh.Add(context.ambientSH);
        for (int channel = 0; channel < 3; ++channel)
        {
            float* texel = pixels + size_t(points[i].texels[channel]) * 4;
            const float k0 = sh.Get(channel, 0) - sh.Get(channel, 6);
            const float l1[3] = {sh.Get(channel, 3), sh.Get(channel, 1), sh.Get(channel, 2)};
            const int first = nativeFormat6 ? 0 : 1;
            texel[nativeFormat6 ? 3 : 0] = k0;
            for (int k = 0; k < 3; ++k)
                texel[first + k] = l1[k];
        }
    }
}

namespace
{
struct ProxyVolumeFillJobs
{
    const LightProbeContext* context;
    int32_t hint;
    const ProxyVolumeGridPoint* points;
    int32_t count;
    bool nativeFormat6;
    float* pixels;
};

void ProxyVolumeFillJob(void* userData, unsigned index)
{
    const auto& jobs = *static_cast<const ProxyVolumeFillJobs*>(userData);
    const int32_t first = int32_t(index) * kProxyVolumePointsPerJob;
    const int32_t count = std::min(kProxyVolumePointsPerJob, jobs.count - first);
    // Each job's copy of the context, as the jobs of other volumes run alongside.
    const LightProbeContext context = *jobs.context;
    FillProxyVolumeTexels(context, jobs.hint, jobs.points + first, count, jobs.nativeFormat6, jobs.pixels);
}
} // namespace

void FillProxyVolumeTexelsInJobs(const LightProbeContext& context, int32_t hint, const dynamic_array<ProxyVolumeGridPoint>& points,
                                 bool nativeFormat6, float* pixels)
{
    const int32_t count = int32_t(points.size());
    if (count == 0)
        return;
    ProxyVolumeFillJobs jobs{&context, hint, points.data(), count, nativeFormat6, pixels};
    JobFence fence;
    ScheduleJobForEach(fence, &ProxyVolumeFillJob, &jobs, (count + kProxyVolumePointsPerJob - 1) / kProxyVolumePointsPerJob);
    SyncFence(fence);
}
