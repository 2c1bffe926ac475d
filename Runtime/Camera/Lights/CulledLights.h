#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

class Object;

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

enum LightRenderMode : int32_t
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2,
};

constexpr int32_t kLightmappingMixed = 1;

// A cookie as a pass binds it; texture id 0 means none.
struct LightCookieBinding
{
    int32_t textureID = 0;
    int32_t dimension = 0;
    float size = 0.0f;
    Vector4f decodeValues{1.0f, 1.0f, 0.0f, 0.0f};
};

// A light's shared settings. Culled-light sets hold references, so the record
// outlives its component while a frame's jobs still read it. Read-only once
// registered.
class LightData : public ThreadSharedObject
{
public:
    int32_t lightKey = 0;
    float colorR = 1.0f;
    float colorG = 1.0f;
    float colorB = 1.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    int32_t type = kLightDirectional;
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    float cotanHalfSpotAngle = 0.0f;
    float spotBoundingSphereFactor = 1.0f;
    int32_t renderMode = kLightRenderModeAuto;
    int32_t lightmappingMode = 0;
    int32_t bakedIndex = -1;
    uint8_t hasCookie = 0;
    int32_t cookieInstanceID = 0;
    LightCookieBinding cookie;
    int32_t shadowType = 0;
    // The shadow map's settings: strength, depth and normal bias, resolution
    // level (-1: the quality level's), explicit size (0 or less: computed)
    // and the near plane of point and spot maps.
    float shadowStrength = 1.0f;
    float shadowBias = 0.05f;
    float shadowNormalBias = 0.4f;
    int32_t shadowResolution = -1;
    int32_t shadowCustomResolution = -1;
    float shadowNearPlane = 0.2f;
    float areaSize = 0.0f;
    Matrix4x4f localToWorld;

    // What the light passes read: the colour with intensity and colour space
    // applied, the colour spherical harmonics take, where the cookie is
    // sampled from, and the vertex-light attenuation terms.
    Vector4f finalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4f shColor{1.0f, 1.0f, 1.0f, 1.0f};
    float cookieSize = 10.0f;
    Matrix4x4f worldToLight;
    // (cos of half the spot angle's outer cone, 1 / (cos inner - cos outer),
    // squared range, quadratic attenuation).
    Vector4f vertexLightParams{-1.0f, 1.0f, 0.0f, 25.0f};

    float GetBrightness() const { return intensity * (0.3f * colorR + 0.59f * colorG + 0.11f * colorB); }
};

// 0 unbaked, 1 mixed, 2 baked (area lights always count as baked).
int32_t CalculateLightBakeState(const LightData& light);

struct LightSphere
{
    Vector3f center{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
};

// One light that matters to a camera.
struct CulledLight
{
    LightData* light = nullptr;
    int32_t shadowMapSlot = -1;
    uint8_t shadowsActive = 0;
    uint8_t onScreen = 0;
    int32_t bakeState = 0;
    uint32_t cullingMask = 0;
    uint8_t touchesNearPlane = 0;
    uint8_t touchesFarPlane = 0;
    Vector3f boundsCenter{0.0f, 0.0f, 0.0f};
    Vector3f boundsExtents{0.0f, 0.0f, 0.0f};
    Rectf screenRects[2];
    uint8_t twoEyes = 0;
    uint8_t hasCookie = 0;
    LightCookieBinding cookie;
    int32_t renderMode = 0;
    int32_t type = 0;
    LightSphere sphere;
    Vector3f position{0.0f, 0.0f, 0.0f};
    float range = 0.0f;
    float brightness = 0.0f;
    uint8_t offScreen = 0;
    float fade = 1.0f;
};

// A camera's lights: directional (main first), visible spot, visible point,
// off-screen spot, off-screen point. Holds one reference per record.
struct CulledLightSet
{
    CulledLightSet() = default;
    CulledLightSet(const CulledLightSet& other);
    CulledLightSet& operator=(const CulledLightSet& other);
    ~CulledLightSet();

    // Drops every record's reference and empties the set.
    void Clear();

    dynamic_array<CulledLight> lights{MemLabel::TempJobAlloc};
    uint8_t hasMainLight = 0;
    int64_t directionalCount = 0;
    int64_t visibleSpotCount = 0;
    int64_t visiblePointCount = 0;
    int64_t offScreenSpotCount = 0;
    int64_t offScreenPointCount = 0;
    uint8_t anyDirectionalShadows = 0;
};
