/*
 * Keeps a list of halos and draws those the current camera can see as one triangle strip.
 * UpdateLightHalo creates, fills or deletes a light's entry through the handle stored in its
 * record. RenderHalos moves positions into view space, copies the halos that pass its depth and
 * layer tests into batches, and schedules one HaloGeometryJob per batch, which writes its vertices
 * with WriteHaloVertices. The jobs are synced before the chunk is drawn. The manager is a
 * file-wide pointer, so CreateHaloManager has to run before a light can get a halo.
 */
#include "Runtime/Camera/Lights/LightHalos.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lights/LensFlares.h"
#include "Runtime/Camera/RenderLoops/DeviceMatrices.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
HaloManager* s_HaloManager = nullptr;
Material* s_HaloMaterial = nullptr;
constexpr uint32_t kHaloChannels = 13;
constexpr int32_t kLightHaloShaderSetting = 6;

// One job's halos, copied so the list may change while the job runs.
struct HaloJobData
{
    // The set lives inside the object its own userData points to, so deleting that object also
    // ends the set and the job array.
    DynamicGeometryJobSet set;
    std::vector<DynamicGeometryJob> jobs;
    std::vector<std::vector<LightHalo>> batches;
    bool linear;
};

void HaloGeometryJob(DynamicGeometryJobSet* jobs, int32_t index)
{
    const auto* data = static_cast<const HaloJobData*>(jobs->userData);
    const DynamicGeometryJob& job = jobs->jobs[index];
    const std::vector<LightHalo>& batch = data->batches[size_t(index)];
    if (job.vertexPointer != nullptr)
        WriteHaloVertices(batch.data(), int32_t(batch.size()), data->linear, static_cast<HaloVertex*>(job.vertexPointer));
}

// Frees the whole HaloJobData, including the set passed in, so nothing may read the set after this
// callback.
void HaloGeometryRelease(void* set)
{
    delete static_cast<HaloJobData*>(static_cast<DynamicGeometryJobSet*>(set)->userData);
}

ColorRGBA32 FadedColor(const LightHalo& halo, bool linear)
{
    ColorRGBA32 color = halo.color;
    const float z = halo.viewPosition.z;
    const float s = halo.size;
    // Fades the colour to black as the camera gets close. For size 1 at z = -1.5, k is 129, so a
    // channel of 200 becomes 200 * 129 / 256 = 100. A size of 0 never reaches the division,
    // because RenderHalos only passes on halos with z <= -size.
    if (z > -2.0f * s)
    {
        // 1 at -size up to 256 at -2 x size.
        const int32_t k = std::clamp(int32_t(std::floor(-255.0f * z / s - 255.0f + 0.5f)) + 1, 1, 256);
        color.r = uint8_t(uint32_t(color.r) * uint32_t(k) / 256u);
        color.g = uint8_t(uint32_t(color.g) * uint32_t(k) / 256u);
        color.b = uint8_t(uint32_t(color.b) * uint32_t(k) / 256u);
        color.a = uint8_t(uint32_t(color.a) * uint32_t(k) / 256u);
    }
    if (linear)
    {
        // The fade is applied first, to the gamma values. Alpha is not a gamma value, so its byte
        // is put back unchanged after the conversion.
        const ColorRGBAf converted(ShaderGammaToLinear(float(color.r) / 255.0f), ShaderGammaToLinear(float(color.g) / 255.0f),
                                   ShaderGammaToLinear(float(color.b) / 255.0f), float(color.a) / 255.0f);
        const uint8_t alpha = color.a;
        color = CameraServices::FromColorRGBAf(converted);
        color.a = alpha;
    }
    return color;
}
} // namespace

int32_t HaloManager::AddHalo()
{
    // New halos go to the end, so handles stay ascending in the list. With 1, 2 and 3 in the list,
    // deleting 3 makes the next handle 3 again, so a holder must drop its handle on deletion, as
    // UpdateLightHalo does.
    const int32_t handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(LightHalo{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), ColorRGBA32(0, 0, 0, 255), 1.0f, handle, 1u});
    return handle;
}

void HaloManager::DeleteHalo(int32_t handle)
{
    m_Halos.erase(std::remove_if(m_Halos.begin(), m_Halos.end(), [&](const LightHalo& halo) { return halo.handle == handle; }),
                  m_Halos.end());
}

// The pointer goes into the vector's storage; adding or deleting a halo can invalidate it.
LightHalo* HaloManager::FindHalo(int32_t handle)
{
    for (LightHalo& halo : m_Halos)
    {
        if (halo.handle == handle)
            return &halo;
    }
    return nullptr;
}

void WriteHaloVertices(const LightHalo* halos, int32_t count, bool linear, HaloVertex* out)
{
    // Corners and edge midpoints of a square, with the first point repeated to close the ring. Two
    // leading centres, nine pairs of ring point and centre, and one last centre make the 21
    // vertices of kHaloVertexCount; the arrays and that constant must change together.
    static const float kRing[9][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    static const float kRingUV[9][2] = {{0, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {0.5f, 1}, {0, 1}, {0, 0.5f}};
    for (int32_t i = 0; i < count; ++i)
    {
        const LightHalo& halo = halos[i];
        const ColorRGBA32 color = FadedColor(halo, linear);
        const Vector3f& p = halo.viewPosition;
        const float s = halo.size;
        // The camera looks down negative z in view space, so the added third of the size lifts the
        // centre towards it.
        const HaloVertex centre{{p.x, p.y, p.z + 0.333f * s}, color, {0.5f, 0.5f}};
        HaloVertex* v = out + size_t(i) * kHaloVertexCount;
        *v++ = centre;
        *v++ = centre;
        for (int32_t r = 0; r < 9; ++r)
        {
            *v++ = HaloVertex{{p.x + kRing[r][0] * s, p.y + kRing[r][1] * s, p.z}, color, {kRingUV[r][0], kRingUV[r][1]}};
            *v++ = centre;
        }
        // The repeated centres at both ends join the halos with degenerate triangles.
        *v = centre;
    }
}

void HaloManager::RenderHalos(ShaderPassContext& context, const CullResults& results, const Matrix4x4f& worldToCamera)
{
    // Reset before the early returns, so a call that draws nothing reports 0 for both.
    m_LastJobCount = 0;
    m_LastVertexCount = 0;
    if (m_Halos.empty() || results.replacementShader != nullptr || !IsGfxDevice())
        return;
    const GraphicsSettings* settings = GetGraphicsSettings();
    if (settings == nullptr)
        return;
    SetupCustomRenderPathMaterial(PPtr<Shader>(settings->GetBuiltinShaderSettings(kLightHaloShaderSetting).m_Shader.instanceID),
                                  s_HaloMaterial, 1);
    if (s_HaloMaterial == nullptr)
        return;
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    const uint32_t mask = camera != nullptr ? camera->GetCullingMask() : 0xFFFFFFFFu;

    auto* data = new HaloJobData();
    data->linear = GetActiveColorSpace() == kLinearColorSpace;
    int32_t drawn = 0;
    for (LightHalo& halo : m_Halos)
    {
        // Has to come before the copy into the batch, since the jobs read the view position from
        // their copy.
        halo.viewPosition = worldToCamera.MultiplyPoint3(halo.position);
        if (halo.viewPosition.z > -halo.size || (halo.layerMask & mask) == 0)
            continue;
        // Opens a new batch when the last one is full: 130 halos give batches of 64, 64 and 2.
        if (data->batches.empty() || data->batches.back().size() == size_t(kHalosPerJob))
            data->batches.emplace_back();
        data->batches.back().push_back(halo);
        ++drawn;
    }
    if (drawn == 0)
    {
        // Nothing was scheduled, so the release callback will not run and the data is freed here.
        delete data;
        return;
    }
    // Job i belongs to batch i, the pairing HaloGeometryJob relies on. The array must be complete
    // before its address goes into the set.
    for (const std::vector<LightHalo>& batch : data->batches)
        data->jobs.push_back(DynamicGeometryJob{nullptr, nullptr, uint32_t(batch.size()) * kHaloVertexCount, 0, sizeof(HaloVertex), 0});
    GfxDevice& device = GetGfxDevice();
    data->set.fence = device.CreateGeometryJobFence();
    data->set.jobs = data->jobs.data();
    data->set.userData = data;
    // Fence and job count are read out now, because the release callback may have freed the data
    // once the jobs are scheduled.
    const uint32_t fence = data->set.fence;
    const int32_t jobCount = int32_t(data->jobs.size());
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&HaloGeometryJob, &HaloGeometryRelease, &data->set, jobCount, kPrimitiveTriangleStrip, &chunk);
    device.SyncGeometryJob(fence);
    m_LastJobCount = jobCount;

    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    // The vertices are already in view space, so view and world must not transform them again.
    // Both are restored below even when the draw is skipped.
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    const Shader* shader = s_HaloMaterial->GetShader();
    const uint32_t* channels = s_HaloMaterial->SetPass(0, context, shader != nullptr ? shader->GetActiveSubShaderIndex() : 0);
    DynamicVBO* vbo = device.GetDynamicVBO();
    VertexFormat* format = StaticVertexFormats::Get(kHaloChannels).GetVertexFormat();
    if (channels != nullptr && vbo != nullptr && format != nullptr)
    {
        // One range covers the vertices of all batches: 130 halos draw 130 * 21 = 2730.
        const DynamicVBODrawRange range = {sizeof(HaloVertex), 0, uint32_t(drawn * kHaloVertexCount), 0, 0};
        vbo->DrawChunk(chunk, *channels, kHaloChannels, format->GetVertexDeclaration(*channels, nullptr), &range, 1);
        m_LastVertexCount = drawn * kHaloVertexCount;
    }
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

void Camera::RenderHalosAndFlares(const CullResults& results)
{
    // Halos come before flares. The replacement shader test below guards only the flares, since
    // RenderHalos makes its own.
    if (HaloManager* halos = GetHaloManager())
        halos->RenderHalos(GetDefaultPassContext(), results, GetWorldToCameraMatrix());
    if (results.replacementShader != nullptr)
        return;
    const GameObject* gameObject = GetGameObjectPtr();
    const auto* layer = gameObject != nullptr
                            ? static_cast<const FlareLayer*>(gameObject->QueryComponentByType(FlareLayer::GetClassRecordStatic()))
                            : nullptr;
    if (layer != nullptr && layer->GetEnabled())
        GetFlareManager().RenderFlares(GetWorldToCameraMatrix());
}

void CreateHaloManager()
{
    if (s_HaloManager == nullptr)
        s_HaloManager = new HaloManager();
}

void DestroyHaloManager()
{
    delete s_HaloManager;
    s_HaloManager = nullptr;
}

HaloManager* GetHaloManager()
{
    return s_HaloManager;
}

void UpdateLightHalo(HaloLightRecord& light)
{
    HaloManager* manager = GetHaloManager();
    if (manager == nullptr)
        return;
    if (!light.drawHalo || !light.hasActiveGameObject || !light.enabled)
    {
        // Clearing the handle makes later calls do nothing here and lets a re-enabled light get a
        // fresh halo.
        if (light.haloHandle != 0)
        {
            manager->DeleteHalo(light.haloHandle);
            light.haloHandle = 0;
        }
        return;
    }
    const RenderSettings* settings = GetRenderSettings();
    const float strength = settings != nullptr ? settings->m_HaloStrength : 0.5f;
    if (light.haloHandle == 0)
        light.haloHandle = manager->AddHalo();
    if (light.haloHandle == 0)
        return;
    // The colour is scaled by the gamma-converted strength, the size below by the plain one.
    const float gammaStrength = ShaderLinearToGamma(strength);
    const ColorRGBAf color(light.color.r * light.intensity * gammaStrength, light.color.g * light.intensity * gammaStrength,
                           light.color.b * light.intensity * gammaStrength, light.color.a * light.intensity * gammaStrength);
    // Area lights use their longer side instead of the range: strength 0.5 gives size 5 for a
    // range of 10, and size 2 for a 2 by 4 area.
    const float size = light.type == 3 ? strength * std::max(light.areaSize[0], light.areaSize[1]) : strength * light.range;
    LightHalo* halo = manager->FindHalo(light.haloHandle);
    if (halo == nullptr)
        return;
    halo->position = light.localToWorld.GetPosition();
    halo->color = CameraServices::FromColorRGBAf(color);
    halo->size = size;
    // The mask keeps the shift below 32; layer 8 gives 256, which RenderHalos tests against the
    // camera's culling mask.
    halo->layerMask = 1u << uint32_t(light.layer & 31);
}
