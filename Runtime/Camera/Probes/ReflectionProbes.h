#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class RenderTexture;
class Texture;
class Transform;
struct ProbeRenderData;
struct RenderNode;

// Reflection probes on the reading side: the enabled probes flattened into
// slot-indexed arrays for the render loops, and the choice and weighting of up
// to two probes per renderer; realtime updates (ReflectionProbeUpdates.cpp)
// share the manager. Main thread; the loops read a copy of the arrays.

// The arrays and blend records hold device texture handles, so the loops'
// jobs bind them without touching objects; GetProbeTexture answers with the
// texture's instance ID.

// The fields of one probe that rendering reads and the update state it keeps.
// The probe component registers one of these with the manager; its transform
// values are copied in by the owner whenever the transform moves.
struct ReflectionProbe
{
    int32_t instanceID = 0;
    int32_t gameObjectInstanceID = 0;
    const char* name = "";
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Matrix4x4f localToWorldNoScale = Matrix4x4f::identity;
    Vector3f lossyScale = Vector3f(1.0f, 1.0f, 1.0f);
    int32_t type = 0;            // 0 cube, 1 card
    int32_t mode = 0;            // 0 baked, 1 realtime, 2 custom
    int32_t refreshMode = 0;     // 0 on awake, 1 every frame, 2 via scripting
    int32_t timeSlicingMode = 0; // 0 all faces at once, 1 individual faces, 2 none
    int32_t resolution = 128;
    int16_t importance = 1;
    Vector3f boxSize = Vector3f(10.0f, 10.0f, 10.0f);
    Vector3f boxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float shadowDistance = 100.0f;
    int32_t clearFlags = 1;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float backgroundColor[4] = {0.192157f, 0.301961f, 0.474510f, 0.0f};
    int32_t bakedTexture = 0;
    int32_t customTexture = 0;
    float intensity = 1.0f;
    float blendDistance = 1.0f;
    uint8_t hdr = 1;
    uint8_t boxProjection = 0;
    uint8_t useOcclusionCulling = 1;
    uint8_t updatePending = 0;
    int32_t lastFinishedFrame = -1;
    int32_t lastRequestFrame = -1;
    int64_t slot = -1;
    uint8_t beingRendered = 0;
    RenderTexture* realtimeTexture = nullptr;
    ProbeRenderData* renderData = nullptr;
    int32_t targetTexture = 0;
    uint8_t realtimeTextureValid = 0;
};

struct ReflectionProbeBox
{
    Vector3f center;
    Vector3f extents;
};

struct ReflectionProbeCubeRecord
{
    int32_t textureID;
    float decodeValues[4];
    Vector3f position;
    float boxProjection;
    int32_t importance;
    // How far outside the box the deferred reflections fade the probe out.
    float blendDistance;
};

struct ReflectionProbeCardPlacement
{
    Vector3f position;
    Vector3f forward;
};

struct ReflectionProbeCardRecord
{
    Vector3f right;
    Vector3f up;
    int32_t textureID;
    float decodeValues[4];
};

struct ReflectionProbeBlendEntry
{
    Vector3f boxCenter;
    Vector3f boxExtents;
    int32_t textureID;
    float decodeValues[4];
    Vector3f position;
    float boxProjection;
};

// What one renderer gets: the factor weights the first entry against the second.
struct ReflectionProbeBlend
{
    ReflectionProbeBlendEntry probes[2];
    float blendFactor;
};

// The arrays the render loops index by slot, with the default record; each
// camera's shared renderer scene takes a copy.
struct ReflectionProbeContext
{
    std::vector<ReflectionProbeBox> cubeBoxes;
    std::vector<ReflectionProbeCubeRecord> cubeRecords;
    std::vector<ReflectionProbeCardPlacement> cardPlacements;
    std::vector<ReflectionProbeCardRecord> cardRecords;
    ReflectionProbeBlend defaultBlend{};
};

// Node usages of the reflection probes (render-node flag bits 14 and 15).
enum ReflectionProbeUsage : int32_t
{
    kReflectionProbesOff = 0,
    kReflectionProbesBlend = 1,
    kReflectionProbesBlendAndSkybox = 2,
    kReflectionProbesSimple = 3,
};

// One step of a realtime update: 0 render faces, 1 first filtering pass,
// 2 second filtering pass and finish, 3 everything at once.
struct ProbeUpdateRequest
{
    ReflectionProbe* probe;
    int32_t faceMask;
    int32_t step;
};

// Render targets pooled by the key of their size, format and colour space.
struct ProbeRenderData
{
    uint64_t key[2] = {};
    uint8_t free = 0;
    RenderTexture* renderTarget = nullptr;
    RenderTexture* scratchTarget = nullptr;
    uint8_t ownsTextures = 0;
};

class ReflectionProbeManager
{
public:
    ~ReflectionProbeManager();

    void SetDefaultReflection(int32_t cubemap, float intensity)
    {
        m_DefaultReflection = cubemap;
        m_DefaultReflectionIntensity = intensity;
    }
    int32_t GetDefaultReflection() const { return m_DefaultReflection; }
    float GetDefaultReflectionIntensity() const { return m_DefaultReflectionIntensity; }

    // Probes add themselves when enabled and remove themselves when disabled.
    void AddProbe(ReflectionProbe& probe);
    void RemoveProbe(ReflectionProbe& probe);
    bool IsEnabled(const ReflectionProbe& probe) const;
    const std::vector<ReflectionProbe*>& GetEnabledProbes() const { return m_EnabledProbes; }

    void Rebuild();
    int32_t GetRebuildCount() const { return m_RebuildCount; }
    void UpdateProbeEntry(ReflectionProbe& probe, int64_t slot);
    void BlendProbes(const AABB& bounds, int32_t anchorSlot, int32_t anchorImportance, int32_t usage, ReflectionProbeBlend& out) const;
    const ReflectionProbeContext& GetContext() const { return m_Context; }

    // Realtime updates (ReflectionProbeUpdates.cpp).
    int32_t RenderProbe(ReflectionProbe& probe, int32_t timeSlicingMode, int32_t targetTexture, bool force);
    void QueueStep(int32_t step, ReflectionProbe& probe, int32_t faceMask);
    void UpdateEveryFrameProbes();
    bool ProcessRequests();
    void RunStep(const ProbeUpdateRequest& request);
    void OnActiveSceneChanged();
    const std::vector<ProbeRenderData*>& GetRenderDataPool() const { return m_RenderDataPool; }
    const std::vector<ProbeUpdateRequest>& GetImmediateRequests() const { return m_ImmediateRequests; }
    const std::deque<ProbeUpdateRequest>& GetTimedRequests() const { return m_TimedRequests; }
    int32_t GetCamera() const { return m_Camera; }
    void SetCamera(int32_t camera) { m_Camera = camera; }
    std::vector<ProbeRenderData*>& GetRenderDataPoolForUpdate() { return m_RenderDataPool; }

private:
    void RenderFaces(ReflectionProbe& probe, int32_t faceMask);
    void RenderCard(ReflectionProbe& probe);
    void FilterPass(ReflectionProbe& probe, int32_t step, int32_t faceMask);
    void Finish(ReflectionProbe& probe);
    void BlackenProbeEntries();

    int32_t m_DefaultReflection = 0;
    float m_DefaultReflectionIntensity = 1.0f;
    int32_t m_Camera = 0;
    std::vector<ReflectionProbe*> m_EnabledProbes;
    int32_t m_RealtimeProbesQuality = -1;
    std::vector<ProbeRenderData*> m_RenderDataPool;
    std::vector<ProbeUpdateRequest> m_ImmediateRequests;
    std::deque<ProbeUpdateRequest> m_TimedRequests;
    ReflectionProbeContext m_Context;
    int32_t m_RebuildCount = 0;
};

// Made by the render settings' class initialisation and destroyed by its
// cleanup; null outside that span.
void CreateReflectionProbeManager();
void DestroyReflectionProbeManager();
ReflectionProbeManager* GetReflectionProbeManager();

// Realtime updates (ReflectionProbeUpdates.cpp). The render data of the
// probe's key, reused when a free entry has it; a probe's target of its size
// and format, clamped to 16 .. 2048 texels with a warning.
ProbeRenderData* AcquireRenderData(ReflectionProbeManager& manager, const ReflectionProbe& probe);
RenderTexture* CreateProbeTexture(const ReflectionProbe& probe, bool mipmaps);
// The hidden camera that renders the probes, made when missing.
class Camera* GetReflectionProbesCamera();
// Non-zero while a probe renders: the sky leaves the sun out then.
int32_t GetProbeRendersInProgress();
// The active-scene hook that drops the free render data.
void RegisterReflectionProbeSceneHook(bool registered);

void ResetReflectionProbeBlend(ReflectionProbeBlend& blend);
// The node's blend from a copied context; usage 0 gives the default record.
void GetNodeReflectionProbes(const RenderNode& node, const ReflectionProbeContext& context, ReflectionProbeBlend& out);
void BlendReflectionProbes(const ReflectionProbeContext& context, const AABB& bounds, int32_t anchorSlot, int32_t anchorImportance,
                           int32_t usage, ReflectionProbeBlend& out);
// The probe bounds, anchor slot and importance of a renderer; returns the
// anchoring probe or null.
const ReflectionProbe* ResolveReflectionProbeAnchor(const Transform* anchor, const AABB& rendererBounds, AABB& outBounds, int16_t& outSlot,
                                                    int16_t& outImportance);

// Accessors the deferred reflections read.
int32_t GetProbeTexture(const ReflectionProbe& probe);
void GetProbeDecodeValues(const ReflectionProbe& probe, float out[4]);
AABB GetProbeBounds(const ReflectionProbe& probe);
Vector3f GetProbeExtents(const ReflectionProbe& probe);
// The texture of an instance ID, null for 0 or another class.
Texture* ResolveProbeTexture(int32_t instanceID);
// The texture of the reference, else the built-in black cube.
Texture* GetTextureOrBlackCube(int32_t texture, bool& usedBlack);
// (1, 1, 0, 0) without a texture, else its decode values at the intensity.
void GetDefaultDecodeValues(const Texture* texture, float intensity, float out[4]);
