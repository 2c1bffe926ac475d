/*
 * Keeps a program-wide list of flares, fades each one separately for every registered camera and
 * draws the visible ones as camera-space quads. UpdateLightFlare copies a light's state into a
 * flare record, and FlareLayer registers the camera on its game object. RenderFlares first updates
 * the current camera's visibility, then has geometry jobs write the quads and draws them in runs
 * that share a texture. Each camera's visibility list must stay as long as the flare list, because
 * both are read with the same index.
 */
#include "Runtime/Camera/Lights/LensFlares.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeviceMatrices.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/Physics.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

namespace
{
FlareManager* s_FlareManager = nullptr;
constexpr uint32_t kFlareChannels = 13;
constexpr int32_t kLensFlareShaderSetting = 7;
constexpr float kDirectionalFlareDistance = 10000.0f;

// Up to ten flares of one camera; the ray queries answer on the main thread
// while the records are filled, the jobs fade.
struct VisibilityJob
{
    // Points into the manager's flare list, which must not grow or move until the jobs have
    // finished.
    const FlareRecord* flares[kFlaresPerVisibilityJob];
    // Each entry points to a different float of the camera's visibility list, so jobs running side
    // by side never write the same value.
    float* visibility[kFlaresPerVisibilityJob];
    Vector3f viewportPoints[kFlaresPerVisibilityJob];
    bool occluded[kFlaresPerVisibilityJob];
    int32_t count;
    float farPlane;
    Vector3f cameraPosition;
};

struct VisibilityJobs
{
    std::vector<VisibilityJob> jobs;
    float deltaTime;
};

void VisibilityJobFunc(void* userData, unsigned index)
{
    auto& data = *static_cast<VisibilityJobs*>(userData);
    const VisibilityJob& job = data.jobs[index];
    for (int32_t i = 0; i < job.count; ++i)
    {
        const FlareRecord& flare = *job.flares[i];
        const bool visible = IsFlareInView(flare, job.viewportPoints[i], job.farPlane) && !job.occluded[i];
        *job.visibility[i] = FadeFlareVisibility(*job.visibility[i], visible ? 1.0f : 0.0f, flare.fadeSpeed, data.deltaTime);
    }
}

// Everything the geometry jobs read, in one heap object. The set's userData points back to the
// object that contains it, so the release callback can free the whole from the set alone.
struct QuadJobData
{
    DynamicGeometryJobSet set;
    std::vector<DynamicGeometryJob> jobs;
    std::vector<FlareDrawRecord> flares;
};

void FlareGeometryJob(DynamicGeometryJobSet* jobs, int32_t index)
{
    const auto* data = static_cast<const QuadJobData*>(jobs->userData);
    // The job and the flare share an index: RenderFlares adds one job per draw record, in the same
    // order.
    const DynamicGeometryJob& job = jobs->jobs[index];
    if (job.vertexPointer != nullptr)
        WriteFlareVertices(data->flares[size_t(index)], static_cast<FlareVertex*>(job.vertexPointer));
}

// The set lies inside the object deleted here, so neither may be touched once the device has
// called this.
void FlareGeometryRelease(void* set)
{
    delete static_cast<QuadJobData*>(static_cast<DynamicGeometryJobSet*>(set)->userData);
}

// Clamps to 0-1 and rounds to the nearest step: 0.5 gives 128, and 2.0 gives 255.
uint8_t Quantize(float value)
{
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}
} // namespace

// Reuses the first free record before growing the list. The index is the flare's handle and stays
// valid until RemoveFlare. A reused record keeps its old contents, which the caller must
// overwrite, but its visibility restarts at 0 for every camera so that the new flare fades in.
int32_t FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (m_Flares[i].used != 0)
            continue;
        m_Flares[i].used = 1;
        for (auto& entry : m_CameraVisibility)
            entry.second[i] = 0.0f;
        return int32_t(i);
    }
    m_Flares.emplace_back();
    for (auto& entry : m_CameraVisibility)
        entry.second.push_back(0.0f);
    return int32_t(m_Flares.size() - 1);
}

// Only marks the record free. Erasing it would shift the later records and break their handles and
// the match with the visibility lists.
void FlareManager::RemoveFlare(int32_t index)
{
    if (index >= 0 && size_t(index) < m_Flares.size())
        m_Flares[size_t(index)].used = 0;
}

void FlareManager::AddCamera(Camera& camera)
{
    // Starts every flare at 0 for this camera; adding a camera again also resets its fades.
    m_CameraVisibility[&camera] = std::vector<float>(m_Flares.size(), 0.0f);
}

void FlareManager::RemoveCamera(Camera& camera)
{
    m_CameraVisibility.erase(&camera);
}

const std::vector<float>* FlareManager::GetVisibility(const Camera& camera) const
{
    const auto found = m_CameraVisibility.find(&camera);
    return found != m_CameraVisibility.end() ? &found->second : nullptr;
}

const FlareAsset* FlareManager::FindAsset(int32_t instanceID) const
{
    const auto found = m_Assets.find(instanceID);
    return found != m_Assets.end() ? found->second : nullptr;
}

bool IsFlareInView(const FlareRecord& flare, const Vector3f& point, float farPlane)
{
    // The comparisons are strict, so a point exactly on the edge of the view counts as outside.
    // The far plane matters only for flares with a real position.
    const bool inside = point.x > 0.0f && point.x < 1.0f && point.y > 0.0f && point.y < 1.0f;
    return inside && (flare.directional != 0 || farPlane > point.z);
}

float FadeFlareVisibility(float value, float target, float fadeSpeed, float deltaTime)
{
    const float step = fadeSpeed * deltaTime;
    if (target > value)
        return std::min(value + step, 1.0f);
    if (target < value)
        return std::max(value - step * 0.5f, 0.0f);
    return value;
}

// Does nothing without a current camera or when that camera was never added. The main thread
// projects the points and casts the rays; the jobs only combine the results and move the fades.
void FlareManager::UpdateVisibility()
{
    m_LastVisibilityJobs = 0;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;
    const auto found = m_CameraVisibility.find(camera);
    if (found == m_CameraVisibility.end())
        return;
    std::vector<float>& values = found->second;
    const TimeManager* time = GetTimeManager();
    VisibilityJobs data;
    // Outside a playing world a whole second is assumed, so at a fade speed of 3 a flare appears
    // or disappears in one update.
    data.deltaTime = time != nullptr && IsWorldPlaying() ? time->GetDeltaTime() : 1.0f;
    const Vector3f cameraPosition = camera->GetPosition();
    const float farPlane = camera->GetFar();
    // With only the default raycast interface there is nothing to query, and no flare counts as
    // hidden.
    IRaycast* raycast = IsDefaultIRaycast() ? nullptr : &GetIRaycast();
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const FlareRecord& flare = m_Flares[i];
        if (flare.used == 0)
            continue;
        // Opens a new job when the last one is full: 23 used flares make jobs of 10, 10 and 3.
        if (data.jobs.empty() || data.jobs.back().count == kFlaresPerVisibilityJob)
            data.jobs.push_back(VisibilityJob{{}, {}, {}, {}, 0, farPlane, cameraPosition});
        VisibilityJob& job = data.jobs.back();
        const int32_t slot = job.count++;
        job.flares[slot] = &flare;
        job.visibility[slot] = &values[i];
        // A directional flare is seen where its quads are drawn: towards the
        // light, against the direction the light shines.
        job.viewportPoints[slot] = camera->WorldToViewportPoint(flare.directional != 0 ? cameraPosition - flare.position : flare.position);
        job.occluded[slot] = false;
        // A flare out of view fades out whatever the ray would say, so the query is spared.
        if (raycast == nullptr || !IsFlareInView(flare, job.viewportPoints[slot], farPlane))
            continue;
        Vector3f direction = flare.directional != 0 ? -flare.position : flare.position - cameraPosition;
        const float distance = Magnitude(direction);
        // A flare exactly at the camera gives no direction to divide out and stays unhidden.
        if (distance <= 0.0f)
            continue;
        direction = direction / distance;
        // A positional flare is blocked only by something between it and the camera; a directional
        // one has no end point and gets a fixed length.
        const float length = flare.directional != 0 ? kDirectionalFlareDistance : distance;
        // The record names the layers to ignore, so the mask is inverted to give the layers to
        // test.
        job.occluded[slot] = raycast->RaycastTest(Ray(cameraPosition, direction), length, int32_t(~flare.ignoreLayers), 0);
    }
    if (data.jobs.empty())
        return;
    JobFence fence;
    ScheduleJobForEach(fence, &VisibilityJobFunc, &data, int32_t(data.jobs.size()));
    // The jobs read data from this stack frame, so they must finish before the function returns.
    SyncFence(fence);
    m_LastVisibilityJobs = int32_t(data.jobs.size());
}

// Gives the rectangle of one image in the flare texture as u0, u1, v0, v1, with v counted from the
// top. Layouts 0 and 1 have large images first and a block of small cells after them; a layout n +
// 1 from 2 up is an even n by n grid. The insets du and dv, half a texel from RenderFlares, keep
// filtering from reaching the neighbouring image.
void GetFlareElementUV(int32_t layout, int32_t image, float du, float dv, float out[4])
{
    float u0 = 0.0f, u1 = 0.0f, v0 = 0.0f, v1 = 0.0f;
    if (layout == 0 || layout == 1)
    {
        const int32_t first = layout == 0 ? 1 : 3;
        const float width = layout == 0 ? 0.5f : 0.25f;
        const float height = layout == 0 ? 0.25f : 0.125f;
        if (layout == 0 && image == 0)
        {
            u0 = du, u1 = 1.0f - du, v0 = dv, v1 = 0.5f - dv;
        }
        else if (layout == 1 && image < first)
        {
            // The large image above, two half-width ones below it.
            static const float kTop[3][2] = {{0.0f, 0.5f}, {0.5f, 0.75f}, {0.75f, 1.0f}};
            const int32_t m = std::max(image, 0);
            u0 = 0.0f, u1 = (m == 0 ? 1.0f : 0.5f) - du, v0 = kTop[m][0], v1 = kTop[m][1] - dv;
        }
        else
        {
            // Small images fill two columns, row by row. In layout 0, image 4 has k = 3, so column
            // 1 and row 1: u from 0.5 to 1 and v from 0.75 to 1, before the insets.
            const int32_t k = image - first;
            const int32_t column = k % 2;
            const int32_t row = k / 2;
            const float left = layout == 0 ? 0.0f : 0.5f;
            u0 = left + width * float(column) + du;
            u1 = left + width * float(column + 1) - du;
            v0 = 0.5f + height * float(row) + dv;
            v1 = 0.5f + height * float(row + 1) - dv;
        }
    }
    else
    {
        // Layout 3 gives n = 2, so image 3 lands in row 1, column 1: u and v both from 0.5 to 1.
        // Layout 2 gives n = 1, the whole texture.
        const int32_t n = layout - 1;
        const int32_t row = n == 0 ? 0 : image / n;
        const int32_t column = image - row * n;
        const float cell = n == 0 ? 0.0f : 1.0f / float(n);
        u0 = float(column) * cell + du;
        u1 = float(column + 1) * cell - du;
        v0 = float(row) * cell + dv;
        v1 = float(row + 1) * cell - dv;
    }
    out[0] = u0, out[1] = u1, out[2] = v0, out[3] = v1;
}

// Writes four vertices per element, so the output needs room for elementCount * 4. The results are
// in camera space, which is why RenderFlares draws them with identity matrices.
void WriteFlareVertices(const FlareDrawRecord& flare, FlareVertex* out)
{
    const Matrix4x4f& m = flare.worldToCamera;
    // A directional flare has no position: its reversed light direction is turned into camera
    // space without translation and placed at twice the near distance.
    Vector3f p = flare.directional ? m.MultiplyVector3(-flare.position * flare.twiceNear) : m.MultiplyPoint3(flare.position);
    const float length = std::sqrt(p.x * p.x + p.y * p.y);
    // Unit direction on the screen plane from the view's centre to the flare. Near the centre it
    // falls back to (1, 0) to avoid dividing by almost zero.
    const float d[2] = {length > 1e-5f ? p.x / length : 1.0f, length > 1e-5f ? p.y / length : 0.0f};
    float b = flare.brightness;
    if (flare.useFog)
    {
        const float fog = flare.fogDensity * p.z;
        // Squared exponential fog, the same for either sign of z: density 0.01 at z = -100 leaves
        // exp(-1), about 0.37 of the brightness.
        b *= 1.0f - (1.0f - std::exp(-(fog * fog)));
    }
    // Colours use the gamma-encoded brightness, while the size of zooming elements uses the plain
    // value b.
    const float f = ShaderLinearToGamma(b);
    for (int32_t e = 0; e < flare.elementCount; ++e)
    {
        const FlareElement& element = flare.elements[e];
        float uv[4];
        GetFlareElementUV(flare.textureLayout, element.imageIndex, flare.du, flare.dv, uv);
        // Scaling by depth keeps the element's size on screen the same at any distance. For z =
        // -10 and size 5 without zoom, s is -0.5, and its sign decides which side each corner
        // falls on.
        const float s = p.z * element.size * (element.zoom != 0 ? b : 1.0f) * 0.01f;
        // Unrotated, both axes are s and the corners form an upright square. Rotated, one diagonal
        // follows the line through the view's centre; the factor 1.4, close to the square root of
        // 2, keeps the square about the same size.
        const float axisA = element.rotate != 0 ? 1.4f * s * d[0] : s;
        const float axisB = element.rotate != 0 ? 1.4f * s * d[1] : s;
        ColorRGBAf color = element.color;
        if (element.useLightColor != 0)
        {
            // With the light's colour in use, brightness dims the element only if it is set to
            // fade. Elements with their own colour are always dimmed.
            const float scale = element.fade != 0 ? f : 1.0f;
            color = ColorRGBAf(flare.color.r * color.r * scale, flare.color.g * color.g * scale, flare.color.b * color.b * scale,
                               flare.color.a * color.a * scale);
        }
        else
        {
            color = ColorRGBAf(color.r * f, color.g * f, color.b * f, color.a * f);
        }
        ColorRGBA32 packed(Quantize(color.r), Quantize(color.g), Quantize(color.b), Quantize(color.a));
        // In linear colour space the conversion is applied to the packed 8-bit values, alpha
        // included.
        if (flare.linear)
        {
            packed.r = Quantize(ShaderGammaToLinear(float(packed.r) / 255.0f));
            packed.g = Quantize(ShaderGammaToLinear(float(packed.g) / 255.0f));
            packed.b = Quantize(ShaderGammaToLinear(float(packed.b) / 255.0f));
            packed.a = Quantize(ShaderGammaToLinear(float(packed.a) / 255.0f));
        }
        // Places the element on the line through the view's centre: 0 is at the flare, 1 at the
        // centre, and larger values lie on the far side. With p.x = 4, a position of 1.5 gives -2.
        const float t = element.position;
        const float cx = (1.0f - t) * p.x;
        const float cy = (1.0f - t) * p.y;
        // Four corners in order around the quad. The v values are turned over because the layouts
        // count from the top of the texture.
        const float corners[4][4] = {{-axisA, -axisB, uv[1], 1.0f - uv[2]},
                                     {axisB, -axisA, uv[0], 1.0f - uv[2]},
                                     {axisA, axisB, uv[0], 1.0f - uv[3]},
                                     {-axisB, axisA, uv[1], 1.0f - uv[3]}};
        for (const auto& corner : corners)
            *out++ = FlareVertex{{cx + corner[0], cy + corner[1], p.z}, packed, {corner[2], corner[3]}};
    }
}

void FlareManager::RenderFlares(const Matrix4x4f& worldToCamera)
{
    // Reset before the early returns, so a call that draws nothing reports zero.
    m_LastDrawCount = 0;
    m_LastVertexCount = 0;
    const GraphicsSettings* settings = GetGraphicsSettings();
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (settings == nullptr || camera == nullptr || !IsGfxDevice())
        return;
    SetupCustomRenderPathMaterial(PPtr<Shader>(settings->GetBuiltinShaderSettings(kLensFlareShaderSetting).m_Shader.instanceID), m_Material,
                                  1);
    if (m_Material == nullptr || m_Material->GetShader() == nullptr)
        return;
    // Must come before the visibility list is read, since this call fades the values used below.
    UpdateVisibility();
    const std::vector<float>* visibility = GetVisibility(*camera);
    if (visibility == nullptr)
        return;

    const RenderSettings* render = GetRenderSettings();
    // On the heap because the release callback owns it once the jobs are scheduled; until then
    // this function has to delete it itself.
    auto* data = new QuadJobData();
    std::vector<Texture*> textures;
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const FlareRecord& record = m_Flares[i];
        const float value = (*visibility)[i];
        const FlareAsset* asset = record.used != 0 && value > 0.0f ? FindAsset(record.flare) : nullptr;
        if (asset == nullptr || asset->texture == nullptr || asset->elements.empty())
            continue;
        const Vector2f texel = asset->texture->GetTexelSize();
        const float fogDensity = render != nullptr && render->GetUseFog() ? render->m_FogDensity : 0.0f;
        // The element pointer is borrowed from the asset, which must stay unchanged until the
        // geometry jobs are synced. Multiplying the brightness by the visibility is what makes the
        // fade show.
        data->flares.push_back(FlareDrawRecord{worldToCamera, record.brightness * value, record.color, asset->textureLayout, fogDensity,
                                               2.0f * camera->GetNear(), record.directional != 0, asset->useFog, record.position,
                                               0.5f * texel.x, 0.5f * texel.y, linear, asset->elements.data(),
                                               int32_t(asset->elements.size())});
        // Kept in step with the draw records, so the drawing loop can find each flare's texture
        // after those records are gone.
        textures.push_back(asset->texture);
    }
    if (data->flares.empty())
    {
        delete data;
        return;
    }
    for (const FlareDrawRecord& flare : data->flares)
        data->jobs.push_back(DynamicGeometryJob{nullptr, nullptr, uint32_t(flare.elementCount) * 4u, 0, sizeof(FlareVertex), 0});
    GfxDevice& device = GetGfxDevice();
    data->set.fence = device.CreateGeometryJobFence();
    // Taken only after the last job was added, as growing the vector could move its storage.
    data->set.jobs = data->jobs.data();
    data->set.userData = data;
    // The fence and the vertex counts are copied out first: once scheduled, the release callback
    // may delete data, so nothing below reads it.
    const uint32_t fence = data->set.fence;
    std::vector<uint32_t> counts;
    for (const DynamicGeometryJob& job : data->jobs)
        counts.push_back(job.vertexCount);
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&FlareGeometryJob, &FlareGeometryRelease, &data->set, int32_t(data->jobs.size()), kPrimitiveQuads,
                                          &chunk);
    // The vertices must be complete before the chunk is drawn.
    device.SyncGeometryJob(fence);

    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    // The vertices are already in camera space. The old matrices are put back at the end for
    // whatever is drawn next.
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    DynamicVBO* vbo = device.GetDynamicVBO();
    VertexFormat* format = StaticVertexFormats::Get(kFlareChannels).GetVertexFormat();
    ShaderPassContext& context = GetDefaultPassContext();
    const int32_t subShader = m_Material->GetShader()->GetActiveSubShaderIndex();
    const uint32_t* channels = nullptr;
    uint32_t runStart = 0;
    uint32_t runEnd = 0;
    // Draws the vertices from runStart to runEnd. Four vertices make a quad of six indices, twelve
    // bytes at 16 bits each: a run from 8 to 20 starts at index byte 24 and has 18 indices.
    auto drawRun = [&]()
    {
        if (runEnd > runStart && channels != nullptr && vbo != nullptr && format != nullptr)
        {
            const DynamicVBODrawRange range = {sizeof(FlareVertex), 0, runEnd, runStart / 4u * 12u, (runEnd - runStart) / 4u * 6u};
            vbo->DrawChunk(chunk, *channels, kFlareChannels, format->GetVertexDeclaration(*channels, nullptr), &range, 1);
            ++m_LastDrawCount;
            m_LastVertexCount += int32_t(runEnd - runStart);
        }
        // Moves on even when nothing was drawn, so flares whose pass could not be set are left out
        // of the next run.
        runStart = runEnd;
    };
    for (size_t i = 0; i < counts.size(); ++i)
    {
        // Only neighbours with the same texture are joined, which keeps the list order: textures
        // A, A, B, A take three draws.
        if (i == 0 || textures[i] != textures[i - 1])
        {
            // The waiting run belongs to the previous texture and must be drawn before the new one
            // is set.
            drawRun();
            context.properties.SetTexture(GetRenderPipelineProperties().flareTexture.index, textures[i]);
            channels = m_Material->SetPass(0, context, subShader);
        }
        runEnd += counts[i];
    }
    drawRun();
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

// Created on first use, so a call after DestroyFlareManager starts again with an empty manager.
FlareManager& GetFlareManager()
{
    if (s_FlareManager == nullptr)
        s_FlareManager = new FlareManager();
    return *s_FlareManager;
}

void DestroyFlareManager()
{
    delete s_FlareManager;
    s_FlareManager = nullptr;
}

// Brings a light's flare up to date. A handle of -1 means the light has no record. One is taken
// when the light is enabled, on an active game object and has a known flare asset, and given back
// as soon as one of these fails.
void UpdateLightFlare(FlareLightRecord& light)
{
    FlareManager& manager = GetFlareManager();
    const FlareAsset* asset = light.flare != 0 ? manager.FindAsset(light.flare) : nullptr;
    if (asset == nullptr || !light.hasActiveGameObject || !light.enabled)
    {
        if (light.flareHandle != -1)
        {
            manager.RemoveFlare(light.flareHandle);
            light.flareHandle = -1;
        }
        return;
    }
    if (light.flareHandle == -1)
        light.flareHandle = manager.AddFlare();
    FlareRecord& record = manager.GetRecord(light.flareHandle);
    const RenderSettings* settings = GetRenderSettings();
    record.color = ColorRGBAf(light.color.r * light.intensity, light.color.g * light.intensity, light.color.b * light.intensity,
                              light.color.a * light.intensity);
    const bool directional = light.type == 1;
    // For a directional light the position field holds the direction it shines in, which the
    // visibility test and the vertex writer negate to point at the light.
    record.position = directional ? light.localToWorld.GetAxisZ() : light.localToWorld.GetPosition();
    record.flare = asset->instanceID;
    // The mask keeps the shift between 0 and 31.
    record.layerBit = 1u << uint32_t(light.layer & 31);
    // Sets bits 1 and 2, so the visibility ray passes through those two layers.
    record.ignoreLayers = 6;
    record.brightness = settings != nullptr ? settings->m_FlareStrength : 1.0f;
    record.fadeSpeed = settings != nullptr ? settings->m_FlareFadeSpeed : 3.0f;
    record.directional = directional ? 1 : 0;
}

KORVA_IMPLEMENT_OBJECT_CLASS(FlareLayer)

FlareLayer::FlareLayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

FlareLayer::~FlareLayer() = default;

namespace
{
// Null when the behaviour has no game object or that object has no camera; the layer then
// registers nothing.
Camera* CameraOf(const Behaviour& behaviour)
{
    const GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Camera*>(gameObject->QueryComponentByType(Camera::GetClassRecordStatic())) : nullptr;
}
} // namespace

void FlareLayer::AddToManager()
{
    if (Camera* camera = CameraOf(*this))
        GetFlareManager().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager()
{
    if (Camera* camera = CameraOf(*this))
        GetFlareManager().RemoveCamera(*camera);
}

void FlareLayer::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<FlareLayer>::Get());
}

void FlareLayer::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
    // Frees the shared manager with all its records and camera lists.
    DestroyFlareManager();
}
