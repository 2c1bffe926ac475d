/*
 * Samples the scene's light probes on a regular grid inside a box and stores the result in a small
 * 3D texture, so that light from probes can vary across the renderers in that box. The manager's
 * Update drives the work: for each volume it finds the box, takes the resolution from it, refills
 * a texture when a refresh is due and writes a shading record. That order matters, since the later
 * steps read what the earlier ones stored in the volume. A volume has two textures and a fill
 * switches between them. Renderers reach their record through the index that Update gives the
 * volume.
 */
#include "Runtime/Camera/Lights/LightProbeProxyVolumes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Transform/Transform.h"

// Rounds size times density to a whole count and then to the nearest power of two, with ties going
// up. A size of 6 at density 1 gives n = 6, equally far from 4 and 8, so the result is 8; a size
// of 5 gives 4. An infinite or undefined product counts as 0 and ends at 1, not at the maximum.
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
    // Here p is the smallest power of two not below n, and p / 2 is the candidate beneath it. For
    // n = 0, p stays 1, the test 1 <= 0 fails and 0 is picked, which the clamp below lifts to 1.
    const uint32_t result = p - n <= n - p / 2 ? p : p / 2;
    return std::clamp(result, 1u, kProxyVolumeMaxResolution);
}

uint32_t ClampProxyVolumeResolution(uint32_t value)
{
    return std::clamp(value, 1u, kProxyVolumeMaxResolution);
}

// With cellCorner set, the box grows so that the outermost cell centres, where the grid points are
// placed, fall on the faces of the given bounds. An extent of 3 with 4 cells becomes 3 * 4 / 3 =
// 4: the cells are 2 wide and their centres run from -3 to 3 around the middle.
AABB GetProxyVolumeGridBox(const AABB& bounds, const uint32_t resolution[3], bool cellCorner)
{
    AABB box = bounds;
    if (!cellCorner)
        return box;
    for (int axis = 0; axis < 3; ++axis)
    {
        const uint32_t n = resolution[axis];
        // A single cell has its centre in the middle of the box whatever the extent, and n - 1
        // would divide by zero.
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
    // Either format is enough here; FillCoefficients later picks the order of the floats by
    // whether ARGBFloat is one of them.
    return caps->supportsTextureFormat[kTexFormatARGBFloat] || caps->supportsTextureFormat[kTexFormatRGBAFloat];
}

// Stands in for a volume that has no current texture, so that its record still holds usable
// values. The infinite extents leave no finite position outside the box, and the identity matrix
// leaves positions unchanged.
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

// Lists the cell centres of the grid with the three texels that each point fills. The texture is
// four blocks of nx texels wide, and red, green and blue take the first three blocks side by side.
// The resolution must be the one the texture was made with, or the indices address other texels or
// run past its end.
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
                // A local volume's box is in volume space, while the probe lookup needs world
                // positions.
                if (localSpace)
                    point.position = volumeToWorld.MultiplyPoint3(point.position);
                // Texels are counted along x, then y, then z. With nx = 4 and ny = 2 a row has 16
                // texels, so the point (1, 1, 1) gets red 32 + 16 + 1 = 49, green 53 and blue 57.
                const int32_t red = int32_t(z) * rowTexels * int32_t(ny) + int32_t(y) * rowTexels + int32_t(x);
                point.texels[0] = red;
                point.texels[1] = red + int32_t(nx);
                point.texels[2] = red + 2 * int32_t(nx);
                points.push_back(point);
            }
}

// Writes three texels of four floats for each point, one per colour channel. Every point starts
// its lookup from the same hint and a fresh sample, so its value does not depend on how the points
// are split into jobs. The ambient probe is added after interpolation.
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
            // A texel has room for four floats, so the constant and the three linear terms are
            // kept. Of the higher coefficients only number 6 has an effect, taken off the
            // constant.
            const float k0 = sh.Get(channel, 0) - sh.Get(channel, 6);
            const float l1[3] = {sh.Get(channel, 3), sh.Get(channel, 1), sh.Get(channel, 2)};
            // The constant goes last in the native layout and first in the other, and the linear
            // terms take the remaining three places.
            const int first = nativeFormat6 ? 0 : 1;
            texel[nativeFormat6 ? 3 : 0] = k0;
            for (int k = 0; k < 3; ++k)
                texel[first + k] = l1[k];
        }
    }
}

namespace
{
// Shared by all jobs of one fill and owned by none of them: the pointers refer to the caller's
// data, which must outlive the jobs.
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
    // The last job takes what is left over. With 250 points and 100 per job, for example, job 2
    // starts at 200 and gets 50.
    const int32_t count = std::min(kProxyVolumePointsPerJob, jobs.count - first);
    // Each job's copy of the context, as the jobs of other volumes run alongside.
    const LightProbeContext context = *jobs.context;
    FillProxyVolumeTexels(context, jobs.hint, jobs.points + first, count, jobs.nativeFormat6, jobs.pixels);
}
} // namespace

// Blocks until the texels are written, which is what allows the job data to live on this
// function's stack. The jobs need no lock, because points built by BuildProxyVolumeGridPoints have
// no texel in common.
void FillProxyVolumeTexelsInJobs(const LightProbeContext& context, int32_t hint, const dynamic_array<ProxyVolumeGridPoint>& points,
                                 bool nativeFormat6, float* pixels)
{
    const int32_t count = int32_t(points.size());
    if (count == 0)
        return;
    ProxyVolumeFillJobs jobs{&context, hint, points.data(), count, nativeFormat6, pixels};
    JobFence fence;
    // The job count is rounded up so that a partial last group gets a job of its own.
    ScheduleJobForEach(fence, &ProxyVolumeFillJob, &jobs, (count + kProxyVolumePointsPerJob - 1) / kProxyVolumePointsPerJob);
    SyncFence(fence);
}

namespace
{
// Renderers whose local extent has a squared length up to this are left out of the bounds, so that
// an empty one does not stretch the box to its position.
constexpr float kMinimumRendererExtentSqr = 1.1920929e-7f;
constexpr uint32_t kUseProxyVolume = 2;

uint32_t LightProbeUsageOf(const BaseRenderer& renderer)
{
    return (renderer.GetRendererFlags() & kRendererLightProbeMask) >> kRendererLightProbeShift;
}

// Both the automatic local and the custom box modes are in the volume's own space; their boxes
// need GetVolumeToWorld to become world boxes.
bool UsesLocalSpace(const LightProbeProxyVolume& volume)
{
    return volume.boundingBoxMode != LightProbeProxyVolume::kAutomaticWorld;
}

// The volume must have a game object; there is no check for null.
Transform& TransformOf(const LightProbeProxyVolume& volume)
{
    return volume.gameObject->GetTransform();
}

// Depth first from the volume's game object, children in order, leaving out
// inactive game objects with their descendants: each renderer that uses a
// proxy volume.
template <class Visit> void ForEachProxyRenderer(Transform& transform, Visit&& visit)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        auto* renderer = dynamic_cast<BaseRenderer*>(gameObject->GetComponentAtIndex(i));
        if (renderer != nullptr && LightProbeUsageOf(*renderer) == kUseProxyVolume)
            if (!visit(*renderer))
                return;
    }
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        ForEachProxyRenderer(transform.GetChild(i), visit);
}

void EncapsulateTransformed(MinMaxAABB& box, const AABB& source, const Matrix4x4f& matrix)
{
    Vector3f low;
    Vector3f high;
    TransformAABBCorners(source.GetMin(), source.GetMax(), matrix, low, high);
    box.Encapsulate(low);
    box.Encapsulate(high);
}

// The box of the hierarchy's renderers that use a proxy volume; with none,
// the unit box around the volume's origin (local) or its game object's
// position (world).
AABB CalculateHierarchyBounds(const LightProbeProxyVolume& volume, bool local)
{
    Transform& root = TransformOf(volume);
    const Matrix4x4f worldToLocal = root.GetWorldToLocalMatrix();
    MinMaxAABB box;
    ForEachProxyRenderer(root,
                         [&](BaseRenderer& renderer)
                         {
                             const AABB& world = renderer.GetWorldAABB();
                             const AABB& localBounds = renderer.GetLocalAABB();
                             if (SqrMagnitude(localBounds.m_Extent) <= kMinimumRendererExtentSqr)
                                 return true;
                             if (local)
                             {
                                 // The renderer's local box goes to volume space through a single
                                 // combined matrix. Starting from its world box would wrap a
                                 // rotated renderer in a second axis-aligned box and could make
                                 // the volume larger than needed.
                                 Matrix4x4f toVolume;
                                 MultiplyMatrices4x4(&worldToLocal, &renderer.GetWorldMatrix(), &toVolume);
                                 EncapsulateTransformed(box, localBounds, toVolume);
                             }
                             else
                             {
                                 box.Encapsulate(world.GetMin());
                                 box.Encapsulate(world.GetMax());
                             }
                             return true;
                         });
    // The box is still empty when no renderer uses a proxy volume, or when those that do were too
    // small to count.
    if (!box.IsValid())
        return AABB(local ? Vector3f(0.0f, 0.0f, 0.0f) : root.GetPosition(), Vector3f(0.5f, 0.5f, 0.5f));
    return AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
}

// Returns null when the texture cannot be created or initialised, and destroys a half-made one
// first. Otherwise the caller has to keep its id, as nothing else here will destroy it.
Texture3D* CreateCoefficientTexture(const uint32_t resolution[3])
{
    Texture3D* texture = CreateTexture3DFromCode("LPPV_SHCoefficients");
    if (texture == nullptr)
        return nullptr;
    if (!texture->InitTexture(int32_t(4 * resolution[0]), int32_t(resolution[1]), int32_t(resolution[2]), kTexFormatARGBFloat, false))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->GetSettings().m_FilterMode = 1;
    texture->GetSettings().m_Aniso = 0;
    texture->GetSettings().m_WrapMode = 1;
    return texture;
}

void DestroyTextures(LightProbeProxyVolume& volume)
{
    for (InstanceID& id : volume.textures)
    {
        if (Object* texture = Object::IDToPointer(id))
            DestroySingleObject(texture);
        // A cleared id means no texture, so a later lookup or a second call does not reach for the
        // destroyed object.
        id = 0;
    }
}
} // namespace

// Maps the space of volume.bounds to world space. A custom box is stored centred on zero, so its
// origin is applied first, within the game object's space, and the object's own matrix after it:
// with an origin of (0, 2, 0), the box centre lands 2 units up the object's local y axis.
Matrix4x4f GetVolumeToWorld(const LightProbeProxyVolume& volume)
{
    if (!UsesLocalSpace(volume))
        return Matrix4x4f::identity;
    Matrix4x4f matrix = TransformOf(volume).GetLocalToWorldMatrix();
    if (volume.boundingBoxMode == LightProbeProxyVolume::kCustomBox)
    {
        Matrix4x4f origin;
        origin.SetTranslate(volume.customBoxOrigin);
        Matrix4x4f result;
        MultiplyMatrices4x4(&matrix, &origin, &result);
        matrix = result;
    }
    return matrix;
}

// For the two local modes this is the inverse of GetVolumeToWorld, so the steps run in reverse:
// into the game object's space, then back by the custom origin. In automatic world mode it is
// still the object's matrix, and the record's localSpace is 0.
Matrix4x4f GetWorldToVolume(const LightProbeProxyVolume& volume)
{
    const Matrix4x4f worldToLocal = TransformOf(volume).GetWorldToLocalMatrix();
    if (volume.boundingBoxMode != LightProbeProxyVolume::kCustomBox)
        return worldToLocal;
    Matrix4x4f origin;
    origin.SetTranslate(-volume.customBoxOrigin);
    Matrix4x4f result;
    MultiplyMatrices4x4(&origin, &worldToLocal, &result);
    return result;
}

AABB GetGridBox(const LightProbeProxyVolume& volume)
{
    return GetProxyVolumeGridBox(volume.bounds, volume.resolution, volume.probePositionMode == 0);
}

void UpdateBounds(LightProbeProxyVolume& volume)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // A custom size that is infinite on all three axes asks for a fit to the renderers. The finite
    // result replaces it, so the fit happens once and the box stays fixed in the object's space
    // from then on.
    if (volume.boundingBoxMode == LightProbeProxyVolume::kCustomBox && volume.customBoxSize.x == infinity &&
        volume.customBoxSize.y == infinity && volume.customBoxSize.z == infinity)
    {
        const AABB local = CalculateHierarchyBounds(volume, true);
        volume.customBoxSize = local.m_Extent * 2.0f;
        volume.customBoxOrigin = local.m_Center;
    }
    if (volume.boundingBoxMode == LightProbeProxyVolume::kCustomBox)
        volume.bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), volume.customBoxSize * 0.5f);
    else
        volume.bounds = CalculateHierarchyBounds(volume, volume.boundingBoxMode == LightProbeProxyVolume::kAutomaticLocal);

    // The comparison is made in world space because a local box can stay the same while its game
    // object moves, and the probes around it are then different ones.
    AABB world;
    TransformAABBSlow(volume.bounds, GetVolumeToWorld(volume), world);
    const bool changed = world.m_Center != volume.lastWorldBox.m_Center || world.m_Extent != volume.lastWorldBox.m_Extent;
    if (volume.refreshMode == LightProbeProxyVolume::kRefreshAutomatic && changed)
        volume.dirty = 1;
    volume.lastWorldBox = world;
}

// Must run after UpdateBounds, whose box it measures. In mode 0 the density sets the count;
// otherwise the custom resolution does, after clamping.
void UpdateResolution(LightProbeProxyVolume& volume)
{
    Vector3f size = volume.bounds.m_Extent * 2.0f;
    if (UsesLocalSpace(volume))
    {
        // Scaling the box makes the density count per world unit. The absolute value keeps a
        // mirrored object from giving a negative size: a size of 2 under a scale of -3 is 6.
        const Vector3f scale = TransformOf(volume).GetLossyScale();
        size = Vector3f(size.x * std::fabs(scale.x), size.y * std::fabs(scale.y), size.z * std::fabs(scale.z));
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        const uint32_t value = volume.resolutionMode == 0 ? CalculateProxyVolumeAxisResolution(size[axis], volume.probeDensity)
                                                          : ClampProxyVolumeResolution(volume.customResolution[axis]);
        if (volume.refreshMode == LightProbeProxyVolume::kRefreshAutomatic && value != volume.resolution[axis])
            volume.dirty = 1;
        volume.resolution[axis] = value;
    }
}

Texture3D* GetCurrentTexture(const LightProbeProxyVolume& volume)
{
    // The mask keeps the index at 0 or 1. The result is null when the id is 0 or the texture is
    // gone.
    return dynamic_cast<Texture3D*>(Object::IDToPointer(volume.textures[volume.currentTexture & 1]));
}

// Keeps both textures at the volume's present resolution, replacing one whose size differs. If
// creation fails the id becomes 0, and the next call tries again.
void EnsureTextures(LightProbeProxyVolume& volume)
{
    const int32_t width = int32_t(4 * volume.resolution[0]);
    const int32_t height = int32_t(volume.resolution[1]);
    const int32_t depth = int32_t(volume.resolution[2]);
    for (InstanceID& id : volume.textures)
    {
        auto* texture = dynamic_cast<Texture3D*>(Object::IDToPointer(id));
        if (texture != nullptr && (texture->GetDataWidth() != width || texture->GetDataHeight() != height || texture->GetDepth() != depth))
        {
            DestroySingleObject(texture);
            texture = nullptr;
        }
        if (texture == nullptr)
            texture = CreateCoefficientTexture(volume.resolution);
        id = texture != nullptr ? texture->GetInstanceID() : 0;
    }
}

bool FillCoefficients(LightProbeProxyVolume& volume)
{
    // Switching before writing leaves the texture used until now untouched. The switch stands even
    // if the fill then fails.
    volume.currentTexture ^= 1u;
    Texture3D* texture = GetCurrentTexture(volume);
    if (texture == nullptr || texture->GetData() == nullptr)
        return false;
    LightProbeContext context;
    InitLightProbeContext(context);
    // A renderer of the hierarchy lends its last known cell as the start of the search, which is
    // then likely to be short. With no such renderer, -1 starts it at cell 0.
    int32_t hint = -1;
    ForEachProxyRenderer(TransformOf(volume),
                         [&](BaseRenderer& renderer)
                         {
                             hint = renderer.GetData().probeTetrahedronHint;
                             return false;
                         });
    dynamic_array<ProxyVolumeGridPoint> points(MemLabel::TempJobAlloc);
    BuildProxyVolumeGridPoints(GetGridBox(volume), volume.resolution, UsesLocalSpace(volume), GetVolumeToWorld(volume), points);
    const GraphicsCaps* caps = GetGraphicsCaps();
    const bool native = caps != nullptr && caps->supportsTextureFormat[kTexFormatARGBFloat];
    FillProxyVolumeTexelsInJobs(context, hint, points, native, reinterpret_cast<float*>(texture->GetData()));
    return true;
}

void FillShadingRecord(const LightProbeProxyVolume& volume, ProxyVolumeShadingRecord& record)
{
    const Texture3D* texture = GetCurrentTexture(volume);
    if (texture == nullptr)
    {
        SetFallbackShadingRecord(record);
        return;
    }
    // The record takes the grid box, not the plain bounds, so that the texture's cells line up
    // with the points that were sampled.
    const AABB box = GetGridBox(volume);
    record.textureID = int32_t(texture->GetTextureID());
    record.texelWidth = 1.0f / float(texture->GetDataWidth());
    record.boxCenter = box.m_Center;
    record.boxExtents = box.m_Extent;
    record.worldToVolume = GetWorldToVolume(volume);
    record.localSpace = UsesLocalSpace(volume) ? 1 : 0;
}

// The manager does not own the volumes, only refers to them, so those still listed must exist at
// this point.
LightProbeProxyVolumeManager::~LightProbeProxyVolumeManager()
{
    for (LightProbeProxyVolume* volume : m_Volumes)
        DestroyTextures(*volume);
}

// Adding a volume twice has no effect. Its index is not valid until the next Update assigns one.
void LightProbeProxyVolumeManager::AddVolume(LightProbeProxyVolume& volume)
{
    if (std::find(m_Volumes.begin(), m_Volumes.end(), &volume) == m_Volumes.end())
        m_Volumes.push_back(&volume);
}

void LightProbeProxyVolumeManager::RemoveVolume(LightProbeProxyVolume& volume)
{
    auto found = std::find(m_Volumes.begin(), m_Volumes.end(), &volume);
    if (found == m_Volumes.end())
        return;
    // Later volumes move down one place, which keeps the order; their index values stay as they
    // were until the next Update.
    std::copy(found + 1, m_Volumes.end(), found);
    m_Volumes.pop_back();
    DestroyTextures(volume);
    volume.index = -1;
    // The update skips an empty list: no record may name a destroyed texture.
    if (m_Volumes.empty())
        m_ShadingRecords.clear();
}

void LightProbeProxyVolumeManager::Update()
{
    if (m_Volumes.empty())
        return;
    m_ShadingRecords.clear();
    const LightProbes* probes = GetQualityServices().GetSceneLightProbes();
    m_Enabled = probes != nullptr && probes->GetProbeCount() > 0 && IsLightProbeProxyVolumeSupported() ? 1 : 0;
    for (size_t i = 0; i < m_Volumes.size(); ++i)
    {
        LightProbeProxyVolume& volume = *m_Volumes[i];
        // The index equals the position of the record added below, as the records were cleared
        // first and one is added per pass.
        volume.index = int16_t(i);
        UpdateBounds(volume);
        UpdateResolution(volume);
        if (m_Enabled != 0 && (volume.refreshMode == LightProbeProxyVolume::kRefreshEveryFrame || volume.dirty != 0))
        {
            EnsureTextures(volume);
            if (FillCoefficients(volume))
                GetCurrentTexture(volume)->Apply(false);
            // Cleared only inside this branch: while probes are absent or unsupported the mark
            // remains, and the fill happens once they become available.
            volume.dirty = 0;
        }
        FillShadingRecord(volume, *m_ShadingRecords.emplace_back());
    }
}

// Marks volumes and leaves the work to the next Update. Volumes that refresh every frame need no
// mark, and those in other modes keep their coefficients.
void LightProbeProxyVolumeManager::OnLightProbesChanged()
{
    for (LightProbeProxyVolume* volume : m_Volumes)
        if (volume->refreshMode == LightProbeProxyVolume::kRefreshAutomatic)
            volume->dirty = 1;
}

int16_t LightProbeProxyVolumeManager::FindVolumeIndex(const GameObject* gameObject) const
{
    // Without this check, null would match a volume that has no game object.
    if (gameObject == nullptr)
        return -1;
    for (const LightProbeProxyVolume* volume : m_Volumes)
        if (volume->gameObject == gameObject)
            return volume->index;
    return -1;
}

// Prefers a volume on the renderer's own game object and then tries the override object. The
// result is -1 when neither has a volume, when volumes are disabled or when the renderer does not
// use one.
int16_t GetProxyVolumeIndex(const LightProbeProxyVolumeManager* manager, const BaseRenderer& renderer)
{
    if (manager == nullptr || !manager->IsEnabled() || LightProbeUsageOf(renderer) != kUseProxyVolume)
        return -1;
    // Renderer types from this limit on skip the lookup by owner and depend on the override alone.
    if (renderer.GetRendererType() < kFirstIntermediateRendererType)
    {
        const int16_t own = manager->FindVolumeIndex(renderer.GetOwnerGameObject());
        if (own != -1)
            return own;
    }
    return manager->FindVolumeIndex(dynamic_cast<GameObject*>(Object::IDToPointer(renderer.GetLightProbeVolumeOverride().GetInstanceID())));
}
