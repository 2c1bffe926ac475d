/*
 * Fills the camera's motion-vector texture and publishes it as a global shader texture for later
 * draws. RenderMotionVectors first draws a near-plane quad from the previous and current
 * view-projections, then makes a MotionVectorRenderLoop, lists and sorts its entries and has
 * ExecuteJobs hand slices of them to MotionVectorRenderJob. Listing and sorting must be finished
 * before the jobs start, because the jobs read the loop's objects and entries without locks. The
 * loop is reference counted and holds the render context and one material snapshot until its last
 * release.
 */
#include "Runtime/Camera/RenderLoops/MotionVectors.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/DeviceMatrices.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/QuenlarPass.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"

namespace
{
// The full-screen passes are picked by the fixed indices below, so a built-in subshader with fewer
// passes than this is refused before either index is used.
constexpr int32_t kMotionVectorPassCount = 3;
constexpr int32_t kCameraDepthPass = 1;
constexpr int32_t kOwnDepthPass = 2;
constexpr uint32_t kMinimumEntriesPerJob = 128;
// Both bits have to be set, so callers compare the masked mode with the whole constant rather than
// with zero.
constexpr uint32_t kDepthAndMotionVectors = Camera::kDepthTextureModeMotionVectors | 1u;
constexpr float kMotionVectorDepthBias = -0.001f;
constexpr float kUnmovedEpsilon = 1e-5f;

Material* s_MotionVectorMaterial = nullptr;

// Null for a null shader, one without parsed data and one with no subshaders; the count is checked
// before the active subshader is asked for.
const Quenlar::SubShader* ActiveSubShader(const Shader* shader)
{
    const Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    return parsed != nullptr && parsed->GetSubShaderCount() != 0 ? parsed->GetActiveSubShader() : nullptr;
}

// The first motion-vector pass of the shader's active subshader, -1 without.
int32_t FindMotionVectorPass(const Shader* shader, Quenlar::Pass*& pass)
{
    const Quenlar::SubShader* subshader = ActiveSubShader(shader);
    if (subshader == nullptr)
        return -1;
    for (int32_t i = 0; i < subshader->m_PassCount; ++i)
    {
        Quenlar::Pass* candidate = subshader->m_Passes[size_t(i)];
        // Empty pass slots are skipped. When nothing matches, the caller's pass pointer is left as
        // it was, so callers start it at null and go by the returned index.
        if (candidate != nullptr && candidate->m_State.m_LightMode == kLightModeMotionVectors)
        {
            pass = candidate;
            return i;
        }
    }
    return -1;
}

// Draws the entries from first up to, but not including, end of one scratch. The scratch belongs
// to this job alone, while the loop behind userData is shared by all the slices and is only read
// here.
void MotionVectorRenderJob(GfxAsyncArgument* argument, void* userData)
{
    auto& scratch = *static_cast<RenderLoopJobScratch*>(argument);
    auto& loop = *static_cast<MotionVectorRenderLoop*>(userData);
    const RenderLoopContext& context = *loop.context;
    GfxDevice& device = *argument->device;
    ShaderPassContext& passContext = scratch.passContext;
    ShaderPropertySheet& sheet = passContext.properties;
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    BatchRenderer batch(&loop, context.nodes, false, false);
    // The pass last applied and what it was applied with: an entry that
    // shares them needs only its own values sent before its draw.
    const uint32_t* applied = nullptr;
    const SharedMaterialData* appliedMaterial = nullptr;
    const Shader* appliedShader = nullptr;
    const void* appliedPass = nullptr;
    float appliedFade = 0.0f;
    bool appliedNegative = false;
    for (uint32_t i = scratch.first; i < scratch.end; ++i)
    {
        const MotionVectorEntry& entry = loop.entries[i];
        const RenderObjectEntry& object = loop.objects[size_t(entry.objectIndex)];
        const RenderNode& node = context.nodes[object.nodeIndex];
        // What the batch still holds goes out before this entry's values overwrite the sheet.
        batch.Flush();
        // Only the sign of the fade is kept: 0.4 becomes 1 and -0.25 becomes -1. Entries at
        // different fade amounts can therefore still share an applied pass.
        const float fade = node.lodFade == 0.0f ? 0.0f : (node.lodFade < 0.0f ? -1.0f : 1.0f);
        const bool negative = (node.transformType & kTransformOddNegativeScale) != 0;
        const bool ownPositions = (node.data.flags & kNodeOwnLastPositions) != 0;
        // The mode sits in bits 10 and 11: flags of 0x800 give (0x800 & 0xC00) >> 10 = 2, which
        // sets the force-no-motion value below to 1.
        const uint32_t mode = (node.data.flags & kNodeMotionVectorMask) >> kNodeMotionVectorShift;
        const float values[3] = {ownPositions ? 1.0f : 0.0f, mode == 2 ? 1.0f : 0.0f, kMotionVectorDepthBias};
        const int32_t floatNames[3] = {names.hasLastPositionData.index, names.forceNoMotion.index, names.motionVectorDepthBias.index};
        const Matrix4x4f* matrices[3] = {&entry.nonJitteredViewProjection, &entry.previousViewProjection, &entry.previousWorldMatrix};
        const int32_t matrixNames[3] = {names.nonJitteredVP.index, names.previousVP.index, names.previousM.index};
        for (int32_t k = 0; k < 3; ++k)
        {
            // Set for both paths: a full apply reads the sheet through passContext, while the
            // shared path below queues the same six values for its draw.
            sheet.SetFloat(floatNames[k], 0, values[k]);
            sheet.SetMatrix(matrixNames[k], *matrices[k], 0);
        }
        // Everything that went into the applied pass has to match, the fade's sign and the
        // transform's sign included. A null result from the last RenderSingle also leads to a full
        // apply here.
        if (applied != nullptr && entry.material == appliedMaterial && entry.shader == appliedShader && entry.pass == appliedPass &&
            fade == appliedFade && negative == appliedNegative)
        {
            DynamicPropertySheet& pending = batch.GetPendingProperties();
            for (int32_t k = 0; k < 3; ++k)
            {
                pending.QueuePendingProperty(kShaderPropertyFloat, floatNames[k], &values[k]);
                pending.QueuePendingProperty(kShaderPropertyMatrix, matrixNames[k], matrices[k]->GetPtr());
            }
            batch.RenderSingleApplied(applied, object.nodeIndex, object.submesh, ownPositions);
            continue;
        }
        // Fade and transform sign are set before the pass is applied, because the copies kept
        // below record them as part of that pass's state.
        SetupLODFade(device, passContext, fade);
        SetPerObjectTransformSign(device, negative);
        applied = batch.RenderSingle(passContext, entry.material, entry.shader, *static_cast<Quenlar::Pass*>(entry.pass), entry.passIndex,
                                     nullptr, object.nodeIndex, object.submesh, ownPositions);
        appliedMaterial = entry.material;
        appliedShader = entry.shader;
        appliedPass = entry.pass;
        appliedFade = fade;
        appliedNegative = negative;
    }
    // The loop flushes at the start of an entry, so the last entry's draw may still be held here.
    batch.Flush();
}
} // namespace

MotionVectorRenderLoop::MotionVectorRenderLoop(RenderLoopContext& owner, SharedMaterialData* material)
    : context(&owner), objects(MemLabel::TempJobAlloc), entries(MemLabel::TempJobAlloc), defaultMaterial(material)
{
    // The context gets a reference of its own, while the material's reference is taken over from
    // the caller without another AddRef. The destructor releases both.
    owner.AddRef();
}

MotionVectorRenderLoop::~MotionVectorRenderLoop()
{
    if (defaultMaterial != nullptr)
        defaultMaterial->Release();
    context->Release();
}

// Cuts the entries into contiguous ranges, one scratch for each, so the sorted order holds within
// and across the slices.
void MotionVectorRenderLoop::ExecuteJobs()
{
    ShaderPassContext& global = GetDefaultPassContext();
    // At least one, as the count is divided by it below.
    const uint32_t jobs = uint32_t(std::max(1, GetJobQueueThreadCount()));
    const uint32_t count = uint32_t(entries.size());
    // The added 1 keeps the number of slices within the number of jobs: 1000 entries on 4 threads
    // give slices of 251, 251, 251 and 247. Short lists use fewer jobs: 300 entries give 128, 128
    // and 44.
    const uint32_t slice = std::max(kMinimumEntriesPerJob, count / jobs + 1);
    dynamic_array<GfxAsyncArgument*> arguments(MemLabel::TempJobAlloc);
    dynamic_array<RenderLoopJobScratch*> scratches(MemLabel::TempJobAlloc);
    uint32_t start = 0;
    // The body runs once even without entries, so the device call gets at least one argument; its
    // range is then 0 to 0 and the job draws nothing.
    do
    {
        // Copies the default pass context, so a job can change its own sheet without touching the
        // global one, and holds a reference to the render context until deleted.
        auto* scratch = new RenderLoopJobScratch(*context, global);
        scratch->first = start;
        scratch->end = std::min(count, start + slice);
        scratches.push_back(scratch);
        arguments.push_back(scratch);
        start = scratch->end;
    } while (start < count);
    // The loop's raw pointer is handed over as user data, so this extra reference has to be taken
    // before the call.
    AddRef();
    GetGfxDevice().ExecuteAsync(int32_t(arguments.size()), &MotionVectorRenderJob, arguments.data(), this, nullptr);
    for (RenderLoopJobScratch* scratch : scratches)
        delete scratch;
    Release();
}

bool IsMotionVectorRenderingSupported()
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    if (settings == nullptr)
        return false;
    const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(GraphicsSettings::kMotionVectors);
    if (setting.m_Mode == 0)
        return false;
    const Shader* shader = PPtr<Shader>(setting.m_Shader.instanceID);
    if (shader == nullptr || !shader->IsSupported())
        return false;
    const GraphicsCaps* caps = GetGraphicsCaps();
    // Without device capabilities the format counts as unsupported.
    return caps != nullptr && caps->supportsRenderTextureFormat[kMotionVectorTextureFormat];
}

Matrix4x4f GetNonJitteredViewProjection(Camera& camera)
{
    // The camera keeps no separate jittered projection, so its projection is
    // the non-jittered one.
    Matrix4x4f projection = camera.GetProjectionMatrix();
    // Tools and tests without a device keep the engine's own convention.
    if (IsGfxDevice())
    {
        // Missing capabilities count as a device without OpenGL conventions. The conversion
        // changes the local copy, so the camera's own projection stays as it was.
        const GraphicsCaps* caps = GetGraphicsCaps();
        const bool openGL = caps != nullptr && caps->usesOpenGLConventions;
        GetRealGfxDevice().CalculateDeviceProjectionMatrix(projection, openGL, !openGL);
    }
    Matrix4x4f result;
    MultiplyMatrices4x4(&projection, &camera.GetWorldToCameraMatrix(), &result);
    return result;
}

// Appends at most one entry for an object, in the objects' order. Entries refer to objects by
// index and borrow their material, shader and pass pointers, so loop.objects must be filled before
// this and not reordered afterwards.
void BuildMotionVectorEntries(MotionVectorRenderLoop& loop, Shader& defaultShader, void* defaultPass, int32_t defaultPassIndex,
                              const Matrix4x4f& previousViewProjection, const Matrix4x4f& nonJitteredViewProjection)
{
    const RenderNode* nodes = loop.context->nodes;
    for (size_t i = 0; i < loop.objects.size(); ++i)
    {
        const RenderObjectEntry& object = loop.objects[i];
        const RenderNode& node = nodes[object.nodeIndex];
        const uint32_t mode = (node.data.flags & kNodeMotionVectorMask) >> kNodeMotionVectorShift;
        // Mode 0 leaves the object out altogether, even when it moved or has its own motion pass.
        if (mode == 0)
            continue;
        Quenlar::Pass* ownPass = nullptr;
        const int32_t ownPassIndex = FindMotionVectorPass(object.shader, ownPass);
        // An object is skipped only when all four conditions hold. One standing still in mode 1
        // without its own pass or last positions keeps the camera motion already drawn by the
        // full-screen pass. The same object in mode 2 is listed, because its pixels must be
        // overwritten with no motion.
        if ((node.data.flags & kNodeOwnLastPositions) == 0 && ownPassIndex < 0 && mode != 2 &&
            CompareApproximately(node.worldMatrix, node.previousWorldMatrix, kUnmovedEpsilon))
            continue;
        MotionVectorEntry entry;
        // A shader with its own motion pass draws with the object's material; the rest use the
        // built-in pass with the loop's material snapshot.
        if (ownPassIndex >= 0)
        {
            entry.material = node.materials[object.materialIndex].sharedData;
            entry.shader = object.shader;
            entry.pass = ownPass;
            entry.passIndex = ownPassIndex;
        }
        else
        {
            entry.material = loop.defaultMaterial;
            entry.shader = &defaultShader;
            entry.pass = defaultPass;
            entry.passIndex = defaultPassIndex;
        }
        entry.objectIndex = int32_t(i);
        entry.previousViewProjection = previousViewProjection;
        entry.previousWorldMatrix = node.previousWorldMatrix;
        entry.nonJitteredViewProjection = nonJitteredViewProjection;
        loop.entries.push_back(entry);
    }
}

void RenderMotionVectors(RenderLoopContext& context)
{
    Camera& camera = *context.camera;
    if ((camera.GetDepthTextureMode() & kDepthAndMotionVectors) != kDepthAndMotionVectors || !IsMotionVectorRenderingSupported())
        return;
    const BuiltinShaderSettings& setting = GetGraphicsSettings()->GetBuiltinShaderSettings(GraphicsSettings::kMotionVectors);
    const PPtr<Shader> shaderReference(setting.m_Shader.instanceID);
    const Quenlar::SubShader* builtin = ActiveSubShader(shaderReference);
    // Checked ahead of the material's setup, as the full-screen draw selects pass 1 or 2 by index.
    if (builtin == nullptr || builtin->m_PassCount < kMotionVectorPassCount)
        return;
    SetupCustomRenderPathMaterial(shaderReference, s_MotionVectorMaterial, kMotionVectorPassCount);
    Material* material = s_MotionVectorMaterial;
    if (material == nullptr || material->GetShader() == nullptr)
        return;

    const Matrix4x4f previousVP = camera.GetPreviousViewProjectionMatrix();
    const Matrix4x4f nonJitteredVP = GetNonJitteredViewProjection(camera);
    Shader& shader = *material->GetShader();
    Quenlar::Pass* defaultPass = nullptr;
    // The objects' pass is found by its light mode, unlike the full-screen ones. This is settled
    // before a texture is taken, so returning here leaves nothing to give back.
    const int32_t defaultPassIndex = FindMotionVectorPass(&shader, defaultPass);
    if (defaultPassIndex < 0)
        return;

    RenderTexture* target = camera.GetCurrentRenderTarget();
    // The camera target's depth is shared only when there is a target with fewer than two samples.
    // With no target, or with 4 samples for instance, the motion texture brings its own depth.
    const bool ownDepth = target == nullptr || target->GetAntiAliasing() >= 2;
    int32_t width = 0;
    int32_t height = 0;
    if (ownDepth)
    {
        const RectInt rect = camera.GetPixelRectInt();
        width = rect.width;
        height = rect.height;
    }
    else
    {
        // A borrowed depth surface is bound together with the new colour surface, so the texture
        // takes the target's full size and not the camera's pixel rectangle.
        width = target->GetWidth();
        height = target->GetHeight();
    }
    RenderTexturePool* pool = GetRenderTexturePool();
    RenderTexture* texture =
        pool != nullptr ? pool->GetTempBuffer(width, height, ownDepth ? 2 : 0, kMotionVectorTextureFormat, 0, 0, 0, 1) : nullptr;
    if (texture == nullptr || !texture->Create())
    {
        // A texture whose creation failed still belongs to the pool and goes back to it; having a
        // texture implies that the pool is not null.
        if (texture != nullptr)
            pool->ReleaseTempBuffer(texture);
        return;
    }
    // From here the camera loop's slot keeps the texture, and its Cleanup returns it to the pool.
    // Nothing below may release it.
    context.owner->SetTempTexture(kMotionVectorTextureSlot, texture);
    RenderSurfaceBase* color = texture->GetColorSurface();
    RenderSurfaceBase* depth = ownDepth ? texture->GetDepthSurface() : target->GetDepthSurface();
    RenderTexture* owners[1] = {texture};
    RenderTexture::SetActiveSurfaces(1, &color, depth, owners, 0, -1, 0, 0);

    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& global = GetDefaultPassContext();
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    {
        DeviceViewProjectionState saved(device);
        LoadFullScreenOrthoMatrix(device, 0.0f, camera.GetProjectionFar());
        // Both matrices go in before SetPass, which applies the material for the quad.
        material->SetMatrix(names.previousVP.index, previousVP);
        material->SetMatrix(names.nonJitteredVP.index, nonJitteredVP);
        // Pass 2 goes with the texture's own depth and pass 1 with the camera's.
        const uint32_t* pass =
            material->SetPass(ownDepth ? kOwnDepthPass : kCameraDepthPass, global, shader.GetParsedShader()->m_ActiveSubShader);
        DrawNearPlaneQuad(device, camera, pass, Rectf{0.0f, 0.0f, 1.0f, 1.0f}, camera.GetProjectionNear());
    }

    // Held data is a snapshot: taken after this frame's matrices, so that
    // objects drawn with the material never see the last frame's.
    auto* loop = new MotionVectorRenderLoop(context, material->AcquireSharedMaterialData());
    // The loop works on its own copy of the list. It has to be in place before the entries are
    // built and before its data pointer goes into the sort input.
    loop->objects = context.opaqueObjects;
    BuildMotionVectorEntries(*loop, shader, defaultPass, defaultPassIndex, previousVP, nonJitteredVP);
    // Waited for at once, as the forward loop's sort is.
    const RenderObjectOrderInput input{loop->objects.data(), context.nodes, false};
    // Sorted as indices and moved once: each entry carries three matrices.
    const dynamic_array<MotionVectorEntry>& listed = loop->entries;
    // Holds positions in the entry list: an order of 2, 0, 1 puts the third entry first.
    std::vector<uint32_t> order(listed.size());
    std::iota(order.begin(), order.end(), 0u);
    // The comparison ends with the object index, and no object has two entries, so the order is
    // fully determined.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b)
                     { return MotionVectorObjectLess(uint32_t(listed[a].objectIndex), uint32_t(listed[b].objectIndex), input); });
    dynamic_array<MotionVectorEntry> sorted(MemLabel::TempJobAlloc);
    sorted.reserve(order.size());
    // The list being read is loop->entries itself, so the sorted copies are gathered aside and
    // assigned once complete.
    for (const uint32_t index : order)
        sorted.push_back(listed[index]);
    loop->entries.assign(sorted.begin(), sorted.end());
    loop->ExecuteJobs();
    // Gives up the reference the loop was created with.
    loop->Release();

    // Puts the camera's target back, null included, so later draws do not land in the motion
    // texture.
    RenderTexture::SetActive(target);
    // Reached only when the texture was drawn; the early returns above leave the global property
    // untouched.
    global.properties.SetTexture(names.cameraMotionVectorsTexture.index, texture);
}

Material* GetMotionVectorMaterialForTests()
{
    return s_MotionVectorMaterial;
}
