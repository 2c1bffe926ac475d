#include "Runtime/Camera/RenderLoops/DepthPass.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
constexpr int32_t kLastOpaqueQueue = 2500;
constexpr uint32_t kShadowsOnlyFlags = 0xC0;
constexpr uint64_t kShadowsDepth = uint64_t(1) << 5;
constexpr uint64_t kShadowsScreen = uint64_t(1) << 6;
constexpr uint64_t kShadowsCube = uint64_t(1) << 7;
constexpr uint64_t kShadowsSoft = uint64_t(1) << 8;
constexpr uint64_t kShadowsSplitSpheres = uint64_t(1) << 9;
constexpr uint64_t kLODFadePercentage = uint64_t(1) << 22;
constexpr uint64_t kLODFadeCrossfade = uint64_t(1) << 23;
constexpr uint64_t kInstancingOn = uint64_t(1) << 24;

int32_t SignOf(float value)
{
    return value > 0.0f ? 1 : value < 0.0f ? -1 : 0;
}

// What one device job draws: its slice of the sorted entries.
class DepthPassScratch : public GfxAsyncArgument
{
public:
    ~DepthPassScratch() override { delete passContext; }

    ShaderPassContext* passContext = nullptr;
    int32_t first = 0;
    int32_t count = 0;
};

struct DepthPassJob
{
    const RenderNode* nodes;
    const DepthPassEntry* entries;
    Matrix4x4f worldToCamera;
    int32_t shadowProjection;
    bool dynamicBatching;
};

void RenderDepthPassOnDevice(GfxAsyncArgument* argument, void* userData)
{
    auto& scratch = *static_cast<DepthPassScratch*>(argument);
    const DepthPassJob& job = *static_cast<const DepthPassJob*>(userData);
    ShaderPassContext& context = *scratch.passContext;
    GfxDevice& device = GetGfxDevice();
    BatchRenderer batch(nullptr, job.nodes, job.dynamicBatching, true);
    device.SetViewMatrix(job.worldToCamera);
    SetBuiltinVectorValue(FindBuiltinVectorIndex("korva_LightShadowBias"), 0.0f, 0.0f, 0.0f, 0.0f);
    uint64_t& words = context.keywords.words[0];
    words &= ~(kShadowsSoft | kShadowsSplitSpheres | kShadowsScreen | kShadowsCube);
    words |= kShadowsDepth | (job.shadowProjection == 1 ? kShadowsSplitSpheres : 0);

    const SharedMaterialData* lastMaterial = nullptr;
    const Shader* lastShader = nullptr;
    int32_t lastSubshader = -1;
    int32_t lastNegative = -1;
    int32_t lastFade = 2;
    for (int32_t i = scratch.first; i < scratch.first + scratch.count; ++i)
    {
        const DepthPassEntry& entry = job.entries[i];
        const RenderNode& node = job.nodes[entry.nodeIndex];
        const SharedMaterialData* material = node.materials[entry.materialIndex].sharedData;
        const int32_t negative = (node.transformType & 4) != 0 ? 1 : 0;
        const int32_t fade = SignOf(node.lodFade);
        if (material != lastMaterial || entry.shader != lastShader || entry.subshader != lastSubshader || negative != lastNegative ||
            fade != lastFade || !batch.CanAddToBatch(node, uint32_t(node.callbackFlags)))
        {
            batch.Flush();
            int32_t passIndex = 0;
            Quenlar::Pass* pass = entry.shader->GetShadowCasterPassToUse(entry.subshader, passIndex);
            if (pass == nullptr)
                continue;
            words &= ~(kLODFadePercentage | kLODFadeCrossfade);
            words |= fade < 0 ? kLODFadePercentage : fade > 0 ? kLODFadeCrossfade : 0;
            SetPerObjectTransformSign(device, negative != 0);
            batch.ApplyShaderPass(context, material, entry.shader, *pass, passIndex, uint32_t(node.callbackFlags), false);
            lastMaterial = material;
            lastShader = entry.shader;
            lastSubshader = entry.subshader;
            lastNegative = negative;
            lastFade = fade;
        }
        int32_t materialIndex = entry.materialIndex;
        if (node.data.staticBatchSubMeshCount != 0 && materialIndex >= node.data.staticBatchSubMeshCount)
            materialIndex = node.data.staticBatchSubMeshCount - 1;
        batch.Add({entry.nodeIndex, uint32_t(node.data.staticBatchFirstSubMesh + materialIndex)});
    }
    batch.Flush();
    words &= ~kInstancingOn;
}
} // namespace

uint64_t CalculateDepthPassKey(const RenderNode& node, int32_t materialIndex, int32_t subshader, const Matrix4x4f& worldToCamera)
{
    const Vector3f& c = node.worldBounds.m_Center;
    const float* m = worldToCamera.GetPtr();
    const float z = m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14];
    uint32_t bits = 0;
    std::memcpy(&bits, &z, sizeof(bits));
    const SharedMaterialData* material = node.materials[materialIndex].sharedData;
    const uint64_t materialID = material != nullptr ? uint64_t(uint32_t(material->owner) >> 1) & 0xFF : 0;
    const uint64_t perClass = uint64_t(uint32_t(node.perClassValue));
    const uint64_t batched = node.data.staticBatchSubMeshCount == 0 ? 0x3FFF : (perClass & 0x3FFF);
    return (perClass & 0xFFFF) | (uint64_t(node.data.staticBatchFirstSubMesh & 0xFF) << 16) | (materialID << 24) |
           (uint64_t(bits >> 22) << 32) | (batched << 42) | (uint64_t(uint32_t(subshader) & 0xFF) << 56);
}

void PrepareDepthPassEntries(const RenderNode* nodes, int32_t nodeCount, const ShaderReplaceData& replacement,
                             const Matrix4x4f& worldToCamera, dynamic_array<DepthPassEntry>& out)
{
    out.reserve(size_t(nodeCount));
    for (int32_t i = 0; i < nodeCount; ++i)
    {
        const RenderNode& node = nodes[i];
        if ((node.data.flags & kShadowsOnlyFlags) == kShadowsOnlyFlags || node.materials == nullptr || node.materialCount == 0)
            continue;
        for (int32_t j = 0; j < node.materialCount; ++j)
        {
            const RenderNodeMaterial& pair = node.materials[j];
            Shader* own = pair.sharedData != nullptr ? pair.sharedData->shader : nullptr;
            if (own == nullptr)
                continue;
            int32_t queue = pair.renderQueue;
            if (queue < 0)
                queue = own->GetParsedShader() != nullptr ? own->GetParsedShader()->m_Queue : 2000;
            if (queue > kLastOpaqueQueue)
                continue;
            const int32_t subshader = FindReplacementSubShader(*own, replacement, pair.sharedData);
            if (subshader < 0)
                continue;
            Shader* shader = replacement.replacementShader != nullptr ? replacement.replacementShader : own;
            int32_t passIndex = 0;
            if (shader->GetShadowCasterPassToUse(subshader, passIndex) == nullptr)
                continue;
            out.push_back({CalculateDepthPassKey(node, j, subshader, worldToCamera), uint32_t(i), subshader, shader, j});
        }
    }
}

void DepthPass(SharedRendererScene& scene, const ShaderReplaceData& replacement, ShaderPassContext& passContext)
{
    const int32_t nodeCount = scene.queue.GetRendererNodeCount();
    if (nodeCount <= 0)
        return;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    DepthPassJob job;
    job.worldToCamera = camera != nullptr ? camera->GetWorldToCameraMatrix() : GetGfxDevice().GetViewMatrix();
    job.shadowProjection = GetQualityServices().GetCurrentQualityLevel().shadowProjection;
    const BuildSettings* build = GetBuildSettingsPtr();
    const ShaderPassContext& global = GetDefaultPassContext();
    job.dynamicBatching = (build == nullptr || build->enableDynamicBatching) && global.jobified == 0;
    const RenderNode* nodes = scene.queue.GetNodes();
    job.nodes = nodes;
    dynamic_array<DepthPassEntry> entries(MemLabel::TempJobAlloc);
    PrepareDepthPassEntries(nodes, nodeCount, replacement, job.worldToCamera, entries);
    // Unstable, by the unsigned key; the order within equal keys is free.
    std::sort(entries.begin(), entries.end(), [](const DepthPassEntry& a, const DepthPassEntry& b) { return a.key < b.key; });
    job.entries = entries.data();

    const int32_t n = int32_t(entries.size());
    int32_t jobs = global.jobified != 0 ? std::max(1, GetJobQueueThreadCount()) : 1;
    jobs = std::max(1, std::min(jobs, n / 256 + 1));
    dynamic_array<DepthPassScratch*> scratches(MemLabel::TempJobAlloc);
    dynamic_array<GfxAsyncArgument*> arguments(MemLabel::TempJobAlloc);
    for (int32_t i = 0; i < jobs; ++i)
    {
        auto* scratch = new DepthPassScratch();
        scratch->passContext = new ShaderPassContext();
        scratch->passContext->CopyFrom(passContext);
        scratch->first = i * (n / jobs);
        scratch->count = i == jobs - 1 ? n - scratch->first : n / jobs;
        scratches.push_back(scratch);
        arguments.push_back(scratch);
    }
    GetGfxDevice().ExecuteAsync(int32_t(arguments.size()), &RenderDepthPassOnDevice, arguments.data(), &job, nullptr);
    for (DepthPassScratch* scratch : scratches)
        delete scratch;
}
