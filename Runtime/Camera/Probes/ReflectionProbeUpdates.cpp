// Realtime reflection probes: requests broken into steps (render faces, two
// filtering passes with the finish), run from an immediate list and a timed
// queue of one step per frame, into pooled render targets; the hidden
// "Reflection Probes Camera" renders them. Main thread.
#include "Runtime/Camera/Probes/ReflectionProbes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Probes/CubemapUtilities.h"
#include "Runtime/Camera/Probes/StandaloneRender.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Hashing/SpookyHash.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr uint32_t kProbeObjectHideFlags = 61;
constexpr int32_t kMinimumProbeResolution = 16;
constexpr int32_t kMaximumProbeResolution = 2048;
constexpr int32_t kAllFaces = 63;
constexpr int32_t kProbeFilterTrilinear = 2;

// A count rather than a flag, so that a scope opened inside another does not end the outer one's
// state.
int32_t s_ProbeRendersInProgress = 0;

int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// At least 1, also without render settings, so the bounce loop of step 3 renders at least once.
int32_t ReflectionBounces()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? std::max(settings->m_ReflectionBounces, 1) : 1;
}

// Probes filter their mips with shader LOD: on OpenGL ES 2.0 only with the
// texture-LOD extension, elsewhere above shader level 2.0.
bool ProbeMipsSupported()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr || !IsGfxDevice())
        return false;
    if (GetGfxDevice().GetRenderer() == kGfxRendererOpenGLES2)
        return caps->gles.hasShaderTextureLOD;
    return caps->shaderCaps > 20;
}

// The device value of the render-data key: devices that differ in how render
// textures are drawn (flipped or not) must not share targets.
uint64_t RenderDataDeviceValue()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    const bool flipped = caps == nullptr || !caps->usesNoRenderTextureFlip;
    const int32_t renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : 0;
    return (uint64_t(uint32_t(renderer)) << 1) | (flipped ? 1u : 0u);
}

// Packs the raw bytes without gaps. Hashing a struct instead would take in its padding, whose
// content is not defined, and equal keys could then differ.
template <class T> void Append(uint8_t*& cursor, const T& value)
{
    std::memcpy(cursor, &value, sizeof(T));
    cursor += sizeof(T);
}

// The size of an assigned target wins over the probe's own resolution, as it does in
// CreateProbeTexture.
int32_t ProbeTextureSize(const ReflectionProbe& probe)
{
    const Texture* target = ResolveProbeTexture(probe.targetTexture);
    return target != nullptr ? target->GetDataWidth() : probe.resolution;
}

// The probe's background as the camera stores it: 8 bits a channel, opaque.
ColorRGBAf ToColor32AndBack(const float color[4])
{
    // 0.5 becomes 127.5, rounds to 128 and returns as about 0.502; values outside 0 to 1 are
    // clamped first.
    const auto channel = [](float value) { return std::round(std::clamp(value, 0.0f, 1.0f) * 255.0f) / 255.0f; };
    return ColorRGBAf(channel(color[0]), channel(color[1]), channel(color[2]), 1.0f);
}

// The probe's clip planes, clear, culling and occlusion culling on the probes
// camera, its shadow distance in the quality level, and the render counted as
// in progress while the scope lives.
class ProbeCameraScope
{
public:
    // The shadow distance is read in the initialiser list, before the body overwrites it. It
    // belongs to the quality level, which other cameras share, so it must go back. The camera's
    // own values are left as they are, because the next scope sets all of them again.
    ProbeCameraScope(Camera& camera, const ReflectionProbe& probe)
        : m_SavedShadowDistance(GetQualityServices().GetCurrentQualityLevel().shadowDistance)
    {
        ++s_ProbeRendersInProgress;
        GetQualityServices().SetShadowDistance(probe.shadowDistance);
        camera.SetNear(probe.nearClip);
        camera.SetFar(probe.farClip);
        camera.SetClearFlags(uint32_t(probe.clearFlags));
        camera.SetCullingMask(probe.cullingMask);
        camera.SetBackgroundColor(ToColor32AndBack(probe.backgroundColor));
        camera.SetOcclusionCulling(probe.useOcclusionCulling != 0);
    }
    ~ProbeCameraScope()
    {
        GetQualityServices().SetShadowDistance(m_SavedShadowDistance);
        --s_ProbeRendersInProgress;
    }
    // A copy would restore the shadow distance and lower the count a second time.
    ProbeCameraScope(const ProbeCameraScope&) = delete;
    ProbeCameraScope& operator=(const ProbeCameraScope&) = delete;

private:
    float m_SavedShadowDistance;
};

// The manager is looked up at the time of the call, so the hook stays registered without holding a
// pointer to it, and does nothing when there is none.
void OnActiveSceneChangedHook(SceneHandle /*previous*/, SceneHandle /*next*/)
{
    if (ReflectionProbeManager* manager = GetReflectionProbeManager())
        manager->OnActiveSceneChanged();
}
} // namespace

int32_t GetProbeRendersInProgress()
{
    return s_ProbeRendersInProgress;
}

void RegisterReflectionProbeSceneHook(bool registered)
{
    if (registered)
        GetGlobalCallbacks().activeSceneChanged.Register(&OnActiveSceneChangedHook);
    else
        GetGlobalCallbacks().activeSceneChanged.Unregister(&OnActiveSceneChangedHook);
}

// Returns null without a graphics device, so callers must check. The new texture is the caller's
// to destroy: the pool does so for its two targets, and Finish for a probe's own texture.
RenderTexture* CreateProbeTexture(const ReflectionProbe& probe, bool mipmaps)
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const int32_t format = probe.hdr != 0 ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat();
    int32_t size = probe.resolution;
    if (const Texture* target = ResolveProbeTexture(probe.targetTexture))
    {
        size = target->GetDataWidth();
        const auto* renderTarget = dynamic_cast<const RenderTexture*>(target);
        const bool targetMips = renderTarget != nullptr ? renderTarget->GetUseMipMap() : target->HasMipMap();
        // Mips need both the caller's wish and a target that has them, since mips the target
        // cannot take would be filtered for nothing.
        mipmaps = mipmaps && targetMips;
    }
    // The limits also apply to a size taken from the target texture: 8 becomes 16 and 4096 becomes
    // 2048, each with a warning.
    if (size < kMinimumProbeResolution)
    {
        WarningString(Format("The minimum cubemap resolution is %d. The reflection probe '%s' will use this resolution instead when "
                             "baking the cubemap.",
                             kMinimumProbeResolution, probe.name)
                          .c_str());
        size = kMinimumProbeResolution;
    }
    else if (size > kMaximumProbeResolution)
    {
        WarningString(Format("The maximum cubemap resolution is %d. The reflection probe '%s' will use this resolution instead when "
                             "baking the cubemap.",
                             kMaximumProbeResolution, probe.name)
                          .c_str());
        size = kMaximumProbeResolution;
    }
    auto* texture = static_cast<RenderTexture*>(
        Object::AllocateAndAssignInstanceID(ProduceObject<RenderTexture>(MemLabel::BaseObject, kCreateObjectDefault)));
    texture->ResetToDefaults();
    texture->SetHideFlags(kProbeObjectHideFlags);
    texture->SetName(probe.name);
    texture->SetWidth(size);
    texture->SetHeight(size);
    texture->SetColorFormat(format);
    texture->SetDepthFormat(0);
    // Type 0 is rendered as a cube and type 1 by RenderCard as a single view, so the two need
    // different dimensions.
    texture->SetDimension(probe.type == 0 ? 4 : 2);
    // The sRGB conversion is wanted only for low-range colours in linear space; HDR targets hold
    // linear values already.
    texture->SetSRGBReadWrite(GetActiveColorSpace() == kLinearColorSpace && probe.hdr == 0);
    texture->SetUseMipMap(mipmaps);
    // The mips are drawn by the filter and by CubeBlend. Automatic generation would replace them,
    // and CubeBlend would stop after mip 0.
    texture->SetAutoGenerateMips(false);
    if (mipmaps)
        texture->SetFilterMode(kProbeFilterTrilinear);
    texture->SetAnisoLevel(0);
    texture->Create();
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    return texture;
}

// Hands out a free pool entry whose key matches, or adds a new one. The key covers what decides
// the form of the textures, so a match can be drawn into without being made again. The entry stays
// taken until Finish or a restarted request sets its free mark.
ProbeRenderData* AcquireRenderData(ReflectionProbeManager& manager, const ReflectionProbe& probe)
{
    // The size must equal the sum of what is appended below, 22 bytes. With fewer bytes written
    // the hash would read undefined ones, and with more the array would overflow.
    uint8_t bytes[8 + 4 + 4 + 1 + 4 + 1];
    uint8_t* cursor = bytes;
    const int32_t colorSpace = GetActiveColorSpace();
    Append(cursor, RenderDataDeviceValue());
    Append(cursor, probe.type);
    Append(cursor, ProbeTextureSize(probe));
    Append(cursor, probe.hdr);
    Append(cursor, colorSpace);
    Append(cursor, uint8_t(colorSpace == kLinearColorSpace && probe.hdr == 0 ? 1 : 0));
    uint64_t key[2] = {0, 0};
    SpookyHash::Hash128(bytes, sizeof(bytes), &key[0], &key[1]);
    std::vector<ProbeRenderData*>& pool = manager.GetRenderDataPoolForUpdate();
    for (ProbeRenderData* data : pool)
    {
        if (data->free != 0 && data->key[0] == key[0] && data->key[1] == key[1])
        {
            data->free = 0;
            return data;
        }
    }
    const bool mipmaps = ProbeMipsSupported();
    auto* data = new ProbeRenderData();
    data->key[0] = key[0];
    data->key[1] = key[1];
    // Rendering and the final result use the first texture; the second is the other cube of the
    // filter's alternation. They share size and format because mips are copied between them in
    // both directions.
    data->renderTarget = CreateProbeTexture(probe, mipmaps);
    data->scratchTarget = CreateProbeTexture(probe, mipmaps);
    data->ownsTextures = 1;
    pool.push_back(data);
    return data;
}

Camera* GetReflectionProbesCamera()
{
    ReflectionProbeManager* manager = GetReflectionProbeManager();
    if (manager == nullptr)
        return nullptr;
    // The manager keeps an instance ID and not a pointer, so the camera is looked up anew on each
    // call and made again if the lookup finds none.
    if (Camera* camera = PPtr<Camera>(manager->GetCamera()))
        return camera;
    GameObject* gameObject = CreateGameObjectWithName("Reflection Probes Camera");
    if (gameObject == nullptr)
        return nullptr;
    gameObject->SetHideFlags(kProbeObjectHideFlags);
    auto* camera = static_cast<Camera*>(AddComponentByName(*gameObject, "Camera", nullptr));
    if (camera == nullptr)
        return nullptr;
    camera->SetHideFlags(kProbeObjectHideFlags);
    // Rendered only on request, never by the render manager.
    camera->SetEnabled(false);
    manager->SetCamera(camera->GetInstanceID());
    return camera;
}

// Turns a request into queued steps and renders nothing itself. Mode 2 queues one immediate step
// 3. Mode 1 queues six single-face steps and two filter steps, eight calls of ProcessRequests in
// all, and other modes queue three. The frame returned is that of the request in force: a disabled
// probe, or one still pending without force, gets the earlier number back.
int32_t ReflectionProbeManager::RenderProbe(ReflectionProbe& probe, int32_t timeSlicingMode, int32_t targetTexture, bool force)
{
    if (!IsEnabled(probe))
    {
        WarningStringObject("Attempting to update a disabled Reflection Probe. Action will be ignored.", probe.instanceID);
        return probe.lastRequestFrame;
    }
    if (probe.updatePending != 0 && !force)
        return probe.lastRequestFrame;
    probe.updatePending = 0;
    // Targets drawn only in part go back to the pool, and the first new step takes an entry that
    // fits the new target texture.
    if (probe.renderData != nullptr)
    {
        probe.renderData->free = 1;
        probe.renderData = nullptr;
    }
    // A forced restart drops the steps of the earlier request.
    const auto ofProbe = [&](const ProbeUpdateRequest& request) { return request.probe == &probe; };
    // Left in the queue, an old step 2 could finish the probe before the new request has drawn its
    // faces.
    m_TimedRequests.erase(std::remove_if(m_TimedRequests.begin(), m_TimedRequests.end(), ofProbe), m_TimedRequests.end());
    m_ImmediateRequests.erase(std::remove_if(m_ImmediateRequests.begin(), m_ImmediateRequests.end(), ofProbe), m_ImmediateRequests.end());
    // Must be set before a step runs, as AcquireRenderData and CreateProbeTexture take their size
    // from it.
    probe.targetTexture = targetTexture;
    probe.beingRendered = 1;
    if (timeSlicingMode == 2)
        QueueStep(3, probe, kAllFaces);
    else
    {
        if (timeSlicingMode == 1)
        {
            // The masks are 1, 2, 4, 8, 16 and 32, one face for each step.
            for (int32_t face = 0; face < 6; ++face)
                QueueStep(0, probe, 1 << face);
        }
        else
            QueueStep(0, probe, kAllFaces);
        QueueStep(1, probe, kAllFaces);
        QueueStep(2, probe, kAllFaces);
        // Steps 0 to 2 do not mark the probe in QueueStep, so it is done here; step 3 marks it
        // there.
        probe.updatePending = 1;
    }
    probe.lastRequestFrame = CurrentFrame();
    return probe.lastRequestFrame;
}

// Sorts by step: 3 goes to the immediate list, at most once for each probe, and the others to the
// end of the timed queue. Timed steps thus run in the order they were queued, and one probe's
// steps stay together ahead of the next probe's.
void ReflectionProbeManager::QueueStep(int32_t step, ReflectionProbe& probe, int32_t faceMask)
{
    if (!IsEnabled(probe))
        return;
    if (step != 3)
    {
        m_TimedRequests.push_back(ProbeUpdateRequest{&probe, faceMask, step});
        return;
    }
    for (const ProbeUpdateRequest& request : m_ImmediateRequests)
    {
        if (request.probe == &probe && request.step == 3)
            return;
    }
    m_ImmediateRequests.push_back(ProbeUpdateRequest{&probe, faceMask, step});
    probe.updatePending = 1;
}

void ReflectionProbeManager::UpdateEveryFrameProbes()
{
    // A copy: a request never changes the list, but a probe may disable itself.
    const std::vector<ReflectionProbe*> probes = m_EnabledProbes;
    for (ReflectionProbe* probe : probes)
    {
        // Without force, a probe whose steps are still queued is left alone. A time-sliced probe
        // therefore starts its next round only after its last step has run.
        if (probe->refreshMode == 1 && probe->mode == 1)
            RenderProbe(*probe, probe->timeSlicingMode, 0, false);
    }
}

// Runs the whole immediate list, then at most one timed step. The result is true only when that
// timed step was a step 2; immediate renders completed in the same call do not count.
bool ReflectionProbeManager::ProcessRequests()
{
    m_RealtimeProbesQuality = GetQualityServices().GetCurrentQualityLevel().realtimeReflectionProbes ? 1 : 0;
    // With realtime probes off in the quality level, both queues stay as they are and carry on
    // once it is on again.
    if (m_RealtimeProbesQuality == 0)
        return false;
    bool finished = false;
    const bool giReady = GetQualityServices().AreAllGISystemsReady();
    // The list is taken out before the loop, so requests put back for a later call do not disturb
    // the iteration. A moved-from vector has no promised content, hence the clear.
    const std::vector<ProbeUpdateRequest> immediate = std::move(m_ImmediateRequests);
    m_ImmediateRequests.clear();
    for (const ProbeUpdateRequest& request : immediate)
    {
        // Probes that refresh on awake wait for the GI that lights them.
        if (request.probe->refreshMode == 0 && !giReady)
        {
            m_ImmediateRequests.push_back(request);
            continue;
        }
        RunStep(request);
    }
    if (!m_TimedRequests.empty())
    {
        // Copied, because pop_front ends the life of the front element. It is popped before it
        // runs, so the queue no longer holds it while the step works.
        const ProbeUpdateRequest request = m_TimedRequests.front();
        m_TimedRequests.pop_front();
        RunStep(request);
        finished = request.step == 2;
    }
    return finished;
}

// Only steps 0 and 3 may take render data. The six single-face steps share one entry, since it is
// taken only while the pointer is null, and a filter step without an entry has nothing to work on
// and is dropped.
void ReflectionProbeManager::RunStep(const ProbeUpdateRequest& request)
{
    ReflectionProbe& probe = *request.probe;
    if ((request.step == 0 || request.step == 3) && probe.renderData == nullptr)
        probe.renderData = AcquireRenderData(*this, probe);
    if (probe.renderData == nullptr)
        return;
    switch (request.step)
    {
    case 0:
        RenderFaces(probe, request.faceMask);
        break;
    case 1:
    case 2:
        FilterPass(probe, request.step, request.faceMask);
        break;
    case 3:
        // Each turn goes through Finish, which publishes the result and clears renderData, so the
        // following turn can reflect what this one produced. With three bounces, entries are taken
        // before each of the three turns and the pointer ends as null.
        for (int32_t bounce = ReflectionBounces(); bounce > 0 && probe.renderData != nullptr; --bounce)
        {
            RenderFaces(probe, kAllFaces);
            FilterPass(probe, 1, kAllFaces);
            FilterPass(probe, 2, kAllFaces);
            // The next bounce renders into fresh render data.
            if (bounce > 1)
                probe.renderData = AcquireRenderData(*this, probe);
        }
        break;
    default:
        break;
    }
}

// Step 1 blurs mip 1 into the scratch cube and copies it back. Step 2 needs that result: it starts
// at mip 2, which reads mip 1 from the scratch cube, and flag 1 tells the filter that it is there
// already. A target with a single mip skips the filter but still finishes.
void ReflectionProbeManager::FilterPass(ReflectionProbe& probe, int32_t step, int32_t faceMask)
{
    RenderTexture* target = probe.renderData->renderTarget;
    if (target != nullptr && target->CountMipmaps() > 1)
    {
        if (step == 1)
            FilterReflectionCubemap(target, probe.renderData->scratchTarget, 1, uint32_t(faceMask), 1, 1, false);
        else
            FilterReflectionCubemap(target, probe.renderData->scratchTarget, 1, kAllFaces, 2, -1, true);
    }
    if (step == 2)
        Finish(probe);
}

// Points the cube entries of enabled probes at a black texture, so that a render with one bounce
// picks up no light from other probes or from this probe's last result. Probes without a slot in
// the records are passed over.
void ReflectionProbeManager::BlackenProbeEntries()
{
    for (ReflectionProbe* probe : m_EnabledProbes)
    {
        if (probe->type != 0 || probe->slot < 0 || size_t(probe->slot) >= m_Context.cubeRecords.size())
            continue;
        ReflectionProbeCubeRecord& record = m_Context.cubeRecords[size_t(probe->slot)];
        record.textureID = int32_t(GetBlackCubeTextureID());
        // The decode values go with the texture: those of the probe's former texture must not be
        // applied to the black one.
        GetDefaultDecodeValues(nullptr, 1.0f, record.decodeValues);
    }
}

void ReflectionProbeManager::RenderFaces(ReflectionProbe& probe, int32_t faceMask)
{
    if (probe.type == 1)
    {
        RenderCard(probe);
        return;
    }
    RenderTexture* target = probe.renderData->renderTarget;
    Camera* camera = GetReflectionProbesCamera();
    if (target == nullptr || camera == nullptr)
        return;
    // The first argument allows the old colours to go only if all six faces are redrawn. When a
    // sliced step draws face 3 with mask 8, faces 0 to 2 from the steps before must survive.
    target->DiscardContents(faceMask == kAllFaces, true);
    // Read once, so that blackening and Rebuild stay paired even if the setting changes during the
    // render. The early returns lie above it for the same reason.
    const bool oneBounce = ReflectionBounces() == 1;
    if (oneBounce)
        BlackenProbeEntries();
    Transform& transform = camera->GetGameObject().GetTransform();
    // No rotation, as the faces of a probe follow the world axes.
    transform.SetPositionAndRotation(probe.position, Quaternionf::identity());
    // RenderCard leaves the shared camera orthographic, so it has to be switched back here.
    camera->SetOrthographic(false);
    {
        const ProbeCameraScope scope(*camera, probe);
        camera->SetAspect(1.0f);
        camera->RenderToCubemap(target, faceMask);
    }
    // Puts the real probe entries back in place of the black ones; without it, the scene's own
    // cameras would see black reflections.
    if (oneBounce)
        Rebuild();
}

// Renders the single view of a type 1 probe with an orthographic camera that is fitted to the
// probe's scale and looks against its forward axis.
void ReflectionProbeManager::RenderCard(ReflectionProbe& probe)
{
    RenderTexture* target = probe.renderData->renderTarget;
    Camera* camera = GetReflectionProbesCamera();
    if (target == nullptr || camera == nullptr)
        return;
    const Matrix4x4f& matrix = probe.localToWorldNoScale;
    const Vector3f forward = matrix.GetAxisZ();
    const Vector3f up = matrix.GetAxisY();
    Quaternionf rotation = Quaternionf::identity();
    LookRotationToQuaternion(-forward, -up, &rotation);
    // The camera is moved forward by the near distance and looks back, so its near plane falls on
    // the probe's position: at near 0.3, it stands 0.3 in front.
    camera->GetGameObject().GetTransform().SetPositionAndRotation(matrix.GetPosition() + forward * probe.nearClip, rotation);
    const ProbeCameraScope scope(*camera, probe);
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera->SetOrthographic(true);
    // The floor of 0.01 keeps the division below from meeting zero. The orthographic size is half
    // the view's height, so a scale of 3 by 2 gives a view 6 wide and 4 high, with an aspect of
    // 1.5.
    const float height = std::max(probe.lossyScale.y, 0.01f);
    camera->SetOrthographicSize(height);
    camera->SetAspect(std::max(probe.lossyScale.x, 0.01f) / height);
    camera->SetTargetTexture(target);
    camera->StandaloneRender(kRenderSetTargetAndViewport, nullptr, "");
}

// Copies the filtered result out of the pooled target, because that target goes back to the pool
// at the end and the next probe may draw over it. Must be the last step of a request, as
// renderData is null afterwards.
void ReflectionProbeManager::Finish(ReflectionProbe& probe)
{
    RenderTexture* rendered = probe.renderData->renderTarget;
    if (auto* target = dynamic_cast<RenderTexture*>(ResolveProbeTexture(probe.targetTexture)))
    {
        CubeBlend(rendered, rendered, target, 1.0f);
        // The result now lives in the assigned target, so the probe's own texture is no longer
        // needed.
        if (probe.realtimeTexture != nullptr)
        {
            DestroySingleObject(probe.realtimeTexture);
            probe.realtimeTexture = nullptr;
        }
    }
    else
    {
        // Made at the first finish without a render target and kept for later ones.
        if (probe.realtimeTexture == nullptr)
            probe.realtimeTexture = CreateProbeTexture(probe, ProbeMipsSupported());
        if (probe.realtimeTexture != nullptr)
            CubeBlend(rendered, rendered, probe.realtimeTexture, 1.0f);
    }
    probe.realtimeTextureValid = 1;
    probe.updatePending = 0;
    probe.lastFinishedFrame = CurrentFrame();
    // Comes after the texture and its valid mark are set, so the entry is built from the new
    // state.
    if (probe.slot >= 0)
        UpdateProbeEntry(probe, probe.slot);
    probe.beingRendered = 0;
    probe.renderData->free = 1;
    probe.renderData = nullptr;
}

// Frees pool entries that no probe is using. One in use is kept, since its probe still points to
// it and its queued steps will draw into it.
void ReflectionProbeManager::OnActiveSceneChanged()
{
    for (auto it = m_RenderDataPool.begin(); it != m_RenderDataPool.end();)
    {
        ProbeRenderData* data = *it;
        if (data->free == 0)
        {
            ++it;
            continue;
        }
        // Textures that the entry does not own are left for their owner to destroy.
        if (data->ownsTextures != 0)
        {
            if (data->renderTarget != nullptr)
                DestroySingleObject(data->renderTarget);
            if (data->scratchTarget != nullptr)
                DestroySingleObject(data->scratchTarget);
        }
        delete data;
        it = m_RenderDataPool.erase(it);
    }
}
