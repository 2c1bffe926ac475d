#pragma once

#include <cstdint>
#include <limits>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Camera/Lights/LightProbeInterpolation.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Objects/Object.h"

class BaseRenderer;
class GameObject;
class Texture3D;

// Light probe proxy volumes: a grid of probe samples over a large object,
// stored as L1 coefficients in a volume texture. First the rules that need
// no volume (the grid resolution, the sampling box, the device check), then
// the volumes and their manager.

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

// A registered volume: the settings its component supplies, then what the
// manager keeps of it. Bounds are in the volume's local space for bounding
// box modes 0 and 2, in world space for mode 1.
struct LightProbeProxyVolume
{
    enum BoundingBoxMode : int32_t
    {
        kAutomaticLocal = 0,
        kAutomaticWorld = 1,
        kCustomBox = 2,
    };
    enum RefreshMode : int32_t
    {
        kRefreshAutomatic = 0,
        kRefreshEveryFrame = 1,
        kRefreshViaScripting = 2,
    };

    GameObject* gameObject = nullptr;
    int32_t boundingBoxMode = kAutomaticLocal;
    // 0 automatic, 1 custom.
    int32_t resolutionMode = 0;
    int32_t refreshMode = kRefreshAutomatic;
    uint32_t customResolution[3] = {4, 4, 4};
    float probeDensity = 1.0f;
    // All three infinite: not set yet.
    Vector3f customBoxSize{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::infinity()};
    Vector3f customBoxOrigin{0.0f, 0.0f, 0.0f};
    // 0 cell corner, 1 cell centre.
    int32_t probePositionMode = 0;

    AABB bounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    AABB lastWorldBox{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    uint32_t resolution[3] = {1, 1, 1};
    int16_t index = -1;
    uint8_t dirty = 1;
    InstanceID textures[2] = {0, 0};
    uint32_t currentTexture = 0;
};

Matrix4x4f GetVolumeToWorld(const LightProbeProxyVolume& volume);
Matrix4x4f GetWorldToVolume(const LightProbeProxyVolume& volume);
AABB GetGridBox(const LightProbeProxyVolume& volume);
void UpdateBounds(LightProbeProxyVolume& volume);
void UpdateResolution(LightProbeProxyVolume& volume);
// Both slots hold a coefficient texture of the volume's size (a size the
// texture refuses leaves the slot empty, after its message).
void EnsureTextures(LightProbeProxyVolume& volume);
// Switches to the other texture and fills it from the scene's probes; false
// when that slot has no texture.
bool FillCoefficients(LightProbeProxyVolume& volume);
void FillShadingRecord(const LightProbeProxyVolume& volume, ProxyVolumeShadingRecord& record);
Texture3D* GetCurrentTexture(const LightProbeProxyVolume& volume);

// The volumes of the program and this frame's shading records, index =
// volume index. Main thread, but for the reads of GetProxyVolumeIndex from
// the node fills, which run after the frame's update.
class LightProbeProxyVolumeManager
{
public:
    ~LightProbeProxyVolumeManager();

    void AddVolume(LightProbeProxyVolume& volume);
    // Takes the volume out and destroys its textures.
    void RemoveVolume(LightProbeProxyVolume& volume);
    void Update();
    // Volumes refreshed automatically become dirty.
    void OnLightProbesChanged();

    bool IsEnabled() const { return m_Enabled != 0; }
    const dynamic_array<LightProbeProxyVolume*>& GetVolumes() const { return m_Volumes; }
    const dynamic_array<ProxyVolumeShadingRecord>& GetShadingRecords() const { return m_ShadingRecords; }
    // The index of the volume on the game object, -1 without one.
    int16_t FindVolumeIndex(const GameObject* gameObject) const;

private:
    dynamic_array<LightProbeProxyVolume*> m_Volumes{MemLabel::Renderer};
    dynamic_array<ProxyVolumeShadingRecord> m_ShadingRecords{MemLabel::Renderer};
    uint8_t m_Enabled = 0;
};

// The volume of a renderer that uses one (light probe usage 2): its own game
// object's, else its override's; -1 when none or the manager is off this frame.
int16_t GetProxyVolumeIndex(const LightProbeProxyVolumeManager* manager, const BaseRenderer& renderer);
