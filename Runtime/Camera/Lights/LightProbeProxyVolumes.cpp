#include "Runtime/Camera/Lights/LightProbeProxyVolumes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Image/TextureFormat.h"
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
