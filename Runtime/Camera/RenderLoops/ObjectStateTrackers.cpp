/*
 * Sends per-object shader state for draws and skips what has not changed since the last object. A
 * job calls StartObjectStateTrackers once, then the Apply functions for a node before its draw,
 * passing the same trackers throughout. Vectors travel through QueueBuiltin into the batch's
 * pending properties, while matrices and textures are written to the device. Changes of probes,
 * proxy volume or non-instanced fade therefore flush the batch first, so that draws already
 * collected keep the old state.
 */
#include "Runtime/Camera/RenderLoops/ObjectStateTrackers.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"

const ObjectStateBuiltins& GetObjectStateBuiltins()
{
    // The names are looked up at the first call and the indices are kept from then on.
    // Initialising a local static is thread-safe, so several jobs may make that first call
    // together.
    static const ObjectStateBuiltins s_Builtins;
    return s_Builtins;
}

void QueueBuiltin(BatchRenderer& batch, int32_t index, const Vector4f& value)
{
    // A negative index means the built-in was not found, and the value is dropped.
    if (index < 0)
        return;
    batch.GetBuiltinValues()[index] = {value.x, value.y, value.z, value.w};
    // The pending property points at the batch's own storage, since the value passed in is often a
    // temporary of the caller.
    const GfxDevice::BuiltinVector& stored = batch.GetBuiltinValues()[index];
    batch.GetPendingProperties().QueuePendingProperty(kShaderPropertyVector,
                                                      static_cast<int32_t>(FastPropertyName::kVectorTag | uint32_t(index)), &stored);
}

namespace
{
bool SameLODFade(float a, float b)
{
    if (a == 0.0f && b == 0.0f)
        return true;
    if (a < 0.0f && b < 0.0f)
        return std::fabs(a - b) <= 1e-6f;
    if (a > 0.0f && b > 0.0f)
        return std::floor(16.0f * a) == std::floor(16.0f * b);
    return false;
}

} // namespace

// The node's two probes and their weight; a change flushes the batch, as the
// cube textures reach only the draws after them.
void ApplyNodeReflectionProbes(BatchRenderer& batch, GfxDevice& device, ObjectStateTrackers& caches, const SharedRendererScene* scene,
                               const RenderNode& node)
{
    if (scene == nullptr)
        return;
    const ReflectionProbeContext& probes = scene->reflectionProbes;
    // Without probes every node gets the default blend, applied already.
    if (caches.probesApplied && caches.probesFrom == &probes && probes.cubeBoxes.empty())
        return;
    ReflectionProbeBlend blend;
    GetNodeReflectionProbes(node, probes, blend);
    // Recorded even when the blend turns out equal, so that later nodes can take the early return
    // above for an empty probe list.
    caches.probesFrom = &probes;
    // Compares bytes, not values; a difference in representation alone costs a flush and a resend,
    // nothing more.
    if (caches.probesApplied && std::memcmp(&blend, &caches.probes, sizeof(blend)) == 0)
        return;
    batch.Flush();
    caches.probesApplied = true;
    caches.probes = blend;
    const ObjectStateBuiltins& builtins = GetObjectStateBuiltins();
    for (int i = 0; i < 2; ++i)
    {
        const ReflectionProbeBlendEntry& entry = blend.probes[i];
        const ObjectStateBuiltins::SpecCube& names = builtins.specCubes[i];
        const Vector3f minimum = entry.boxCenter - entry.boxExtents;
        const Vector3f maximum = entry.boxCenter + entry.boxExtents;
        QueueBuiltin(batch, names.hdr,
                     Vector4f(entry.decodeValues[0], entry.decodeValues[1], entry.decodeValues[2], entry.decodeValues[3]));
        // The first probe's minimum corner carries the blend weight in w: a factor of 0.75 gives
        // 0.75 there and 1 for the second probe.
        QueueBuiltin(batch, names.boxMin, Vector4f(minimum.x, minimum.y, minimum.z, i == 0 ? blend.blendFactor : 1.0f));
        QueueBuiltin(batch, names.boxMax, Vector4f(maximum.x, maximum.y, maximum.z, 1.0f));
        QueueBuiltin(batch, names.probePosition, Vector4f(entry.position.x, entry.position.y, entry.position.z, entry.boxProjection));
        if (names.texture >= 0)
        {
            // The device's block for passes applied later, the pending sheet
            // for the draws of the pass already applied.
            BindBuiltinTexture(device, names.texture, uint32_t(entry.textureID), 4);
            batch.GetPendingProperties().SetTextureWithID(int32_t(FastPropertyName::kTextureTag | uint32_t(names.texture)), entry.textureID,
                                                          4, 0);
        }
    }
}

// The volume record's built-ins, queued for the next draw or, without a batch
// renderer, written to the device only; without a volume, the last record as
// not present.
void ApplyProxyVolume(BatchRenderer* batch, GfxDevice& device, const ProxyVolumeShadingRecord& record, bool present)
{
    const ObjectStateBuiltins& builtins = GetObjectStateBuiltins();
    const Vector3f& extents = record.boxExtents;
    // Half over the extent is one over the full size: an extent of 2 gives 0.25 for a box 4 wide.
    // Extents of almost no length use 1 instead, avoiding a division by zero.
    const bool sized = present && SqrMagnitude(extents) > 1e-10f;
    const Vector3f minimum = record.boxCenter - extents;
    const std::pair<int32_t, Vector4f> vectors[3] = {
        {builtins.probeVolumeParams, Vector4f(present ? 1.0f : 0.0f, float(record.localSpace), record.texelWidth, 0.0f)},
        {builtins.probeVolumeSizeInv,
         sized ? Vector4f(0.5f / extents.x, 0.5f / extents.y, 0.5f / extents.z, 0.0f) : Vector4f(1.0f, 1.0f, 1.0f, 0.0f)},
        {builtins.probeVolumeMin, Vector4f(minimum.x, minimum.y, minimum.z, 0.0f)},
    };
    for (const auto& [index, value] : vectors)
    {
        if (batch != nullptr)
            QueueBuiltin(*batch, index, value);
        else
            SetBuiltinVectorValue(index, value.x, value.y, value.z, value.w);
    }
    if (builtins.probeVolumeWorldToObject >= 0)
        device.GetBuiltinMatrix(builtins.probeVolumeWorldToObject) = record.worldToVolume;
    if (builtins.probeVolumeSH >= 0)
        BindBuiltinTexture(device, builtins.probeVolumeSH, uint32_t(record.textureID), 3);
}

void ApplyNodeProxyVolume(BatchRenderer& batch, GfxDevice& device, ObjectStateTrackers& caches, const SharedRendererScene* scene,
                          const RenderNode& node)
{
    const int32_t index = node.proxyVolumeIndex;
    // The trackers start at -1 with the device already set to no volume, so nodes without one
    // return here until a volume has been used.
    if (index == caches.proxyVolumeIndex)
        return;
    // The matrix and the texture reach only the draws after them.
    batch.Flush();
    caches.proxyVolumeIndex = index;
    // An index beyond the scene's list counts as no volume. It is still remembered, so following
    // nodes with the same index do not flush again.
    const bool present = index >= 0 && scene != nullptr && size_t(index) < scene->proxyVolumes.size();
    if (present)
        caches.proxyVolume = scene->proxyVolumes[size_t(index)];
    ApplyProxyVolume(&batch, device, caches.proxyVolume, present);
}

void ApplyLightmapScaleOffset(BatchRenderer& batch, ObjectStateTrackers& caches, const RenderNode& node)
{
    // A static-batched node takes the default scale and offset even when it has lightmap indices.
    const bool none = (node.data.lightmapIndex >= kNoStaticLightmap && node.data.dynamicLightmapIndex >= kNoStaticLightmap) ||
                      node.data.staticBatchSubMeshCount != 0;
    // Most draws keep the defaults: they return before the built-ins' lookup.
    if (none && caches.lightmapSTIsDefault)
        return;
    const ObjectStateBuiltins& builtins = GetObjectStateBuiltins();
    if (none)
    {
        caches.lightmapSTIsDefault = true;
        QueueBuiltin(batch, builtins.lightmapST, Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
        QueueBuiltin(batch, builtins.dynamicLightmapST, Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
        return;
    }
    // Lightmapped nodes are not compared with one another: their values are queued for each such
    // node, and the flag makes the next node without lightmaps restore the defaults.
    caches.lightmapSTIsDefault = false;
    QueueBuiltin(batch, builtins.lightmapST, node.data.lightmapScaleOffset);
    QueueBuiltin(batch, builtins.dynamicLightmapST, node.data.dynamicLightmapScaleOffset);
}

void ApplyLODFade(BatchRenderer& batch, ObjectStateTrackers& caches, float fade)
{
    const bool instanced = batch.GetInstancing().IsInstanced();
    if (!instanced && caches.hasFade && SameLODFade(fade, caches.lastFade))
        return;
    const float a = std::fabs(fade);
    // The vector holds the magnitude and its step in sixteenths: 0.55 gives 0.55 and 8/16 = 0.5.
    // The step is capped at 15, so a full fade of 1 gives 0.9375 and not 1.
    const Vector4f value(a, std::fmin(std::floor(16.0f * a), 15.0f) / 16.0f, 0.0f, 0.0f);
    // An instanced batch takes the fade through its built-in values, with no flush and nothing
    // queued.
    if (instanced)
    {
        batch.GetBuiltinValues()[kBuiltinVectorLODFade] = {value.x, value.y, 0.0f, 0.0f};
        return;
    }
    caches.hasFade = true;
    caches.lastFade = fade;
    // Draws already collected were made for the previous fade and must go out before the new one
    // is queued.
    if (batch.GetPendingEntryCount() != 0)
        batch.Flush();
    QueueBuiltin(batch, kBuiltinVectorLODFade, value);
}
// Brings the device to known defaults at a job's start. The lightmap and fade flags remain false
// in new trackers, so the first node still queues its own values.
void StartObjectStateTrackers(GfxDevice& device, ObjectStateTrackers& trackers, void* first, void* second)
{
    InitSHConstantsCache(trackers.sh, first, second);
    const ObjectStateBuiltins& builtins = GetObjectStateBuiltins();
    SetBuiltinVectorValue(builtins.lightmapST, 1.0f, 1.0f, 0.0f, 0.0f);
    SetBuiltinVectorValue(builtins.dynamicLightmapST, 1.0f, 1.0f, 0.0f, 0.0f);
    SetBuiltinVectorValue(kBuiltinVectorLODFade, 0.0f, 0.0f, 0.0f, 0.0f);
    // The record has to be filled before it is applied, because its box, matrix and texture are
    // sent even when no volume is present.
    SetFallbackShadingRecord(trackers.proxyVolume);
    ApplyProxyVolume(nullptr, device, trackers.proxyVolume, false);
}
