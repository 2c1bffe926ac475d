#pragma once

#include <cstdint>
#include <string>

#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/Camera/Lights/LightProbeProxyVolumes.h"
#include "Runtime/Camera/Probes/ReflectionProbes.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderLoops/SHConstants.h"
#include "Runtime/Math/Vector4.h"

class BatchRenderer;
class GfxDevice;
class SharedRendererScene;
struct RenderNode;

// The per-object state the object passes of the forward and deferred loops
// track in each job: each value reaches the device and the next draw only
// when it changed.

// The built-in vectors the per-draw caches write, found once.
struct ObjectStateBuiltins
{
    int32_t lightmapST = FindBuiltinVectorIndex("korva_LightmapST");
    int32_t dynamicLightmapST = FindBuiltinVectorIndex("korva_DynamicLightmapST");
    int32_t probeVolumeParams = FindBuiltinVectorIndex("korva_ProbeVolumeParams");
    int32_t probeVolumeSizeInv = FindBuiltinVectorIndex("korva_ProbeVolumeSizeInv");
    int32_t probeVolumeMin = FindBuiltinVectorIndex("korva_ProbeVolumeMin");
    int32_t probeVolumeWorldToObject = FindBuiltinMatrixIndex("korva_ProbeVolumeWorldToObject");
    int32_t probeVolumeSH = []
    {
        int32_t index = -1;
        return FindBuiltinTexture("korva_ProbeVolumeSH", index) ? index : -1;
    }();
    // Per probe entry: the cube, its decode values, box corners and position.
    struct SpecCube
    {
        int32_t texture;
        int32_t hdr;
        int32_t boxMin;
        int32_t boxMax;
        int32_t probePosition;
    };
    SpecCube specCubes[2] = {SpecCubeBuiltins("korva_SpecCube0"), SpecCubeBuiltins("korva_SpecCube1")};

    static SpecCube SpecCubeBuiltins(const std::string& name)
    {
        int32_t texture = -1;
        if (!FindBuiltinTexture(name.c_str(), texture))
            texture = -1;
        return SpecCube{texture, FindBuiltinVectorIndex((name + "_HDR").c_str()), FindBuiltinVectorIndex((name + "_BoxMin").c_str()),
                        FindBuiltinVectorIndex((name + "_BoxMax").c_str()), FindBuiltinVectorIndex((name + "_ProbePosition").c_str())};
    }
};
const ObjectStateBuiltins& GetObjectStateBuiltins();

// Writes the value into the device built-in and queues it for the next draw.
void QueueBuiltin(BatchRenderer& batch, int32_t index, const Vector4f& value);

// The per-draw caches of one job: each value reaches the device and the next
// draw only when it changes.
struct ObjectStateTrackers
{
    bool lightmapSTIsDefault = false;
    bool hasFade = false;
    float lastFade = 0.0f;
    SHConstantsCache sh;
    int32_t proxyVolumeIndex = -1;
    ProxyVolumeShadingRecord proxyVolume;
    bool probesApplied = false;
    ReflectionProbeBlend probes;
    // The probe arrays the applied blend was chosen from.
    const ReflectionProbeContext* probesFrom = nullptr;
};

// A job's start: the trackers' SH cache over the two pointers, the lightmap
// scale-offsets (1, 1, 0, 0), no LOD fade and no proxy volume.
void StartObjectStateTrackers(GfxDevice& device, ObjectStateTrackers& trackers, void* first, void* second);
// The node's two blended reflection probes; a change flushes the batch, as
// the cube textures reach only the draws after them.
void ApplyNodeReflectionProbes(BatchRenderer& batch, GfxDevice& device, ObjectStateTrackers& caches, const SharedRendererScene* scene,
                               const RenderNode& node);
// The volume record's built-ins, queued for the next draw or, without a batch
// renderer, written to the device only; without a volume, the last record as
// not present.
void ApplyProxyVolume(BatchRenderer* batch, GfxDevice& device, const ProxyVolumeShadingRecord& record, bool present);
void ApplyNodeProxyVolume(BatchRenderer& batch, GfxDevice& device, ObjectStateTrackers& caches, const SharedRendererScene* scene,
                          const RenderNode& node);
void ApplyLightmapScaleOffset(BatchRenderer& batch, ObjectStateTrackers& caches, const RenderNode& node);
void ApplyLODFade(BatchRenderer& batch, ObjectStateTrackers& caches, float fade);
