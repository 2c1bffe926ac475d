#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/Meshes/MeshSkinning.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Allocator/DynamicArray.h"

class GfxBuffer;
class Mesh;
class SharedGfxBuffer;
class Transform;
struct GpuSkinPoseBuffer;

// Where the external-output mode hands a renderer's skinned vertices; the
// offsets are -1 for a channel the vertices lack.
class SkinnedMeshExternalTarget
{
public:
    virtual ~SkinnedMeshExternalTarget() = default;
    virtual void ReceiveSkinnedVertices(const uint8_t* vertices, uint32_t vertexCount, uint32_t stride, int32_t normalOffset,
                                        int32_t tangentOffset) = 0;
};

// What the skinning step reads and keeps of one skinned renderer. No component
// class registers here: callers that own such records add them to the step's
// registry themselves and keep them alive while registered.
struct SkinnedMeshRenderer
{
    InstanceID instanceID = 0;
    InstanceID mesh = 0;
    // The renderer's transform for rendering, the root bone (0 none) and the
    // bones, any of which may be missing.
    Transform* transform = nullptr;
    InstanceID rootBone = 0;
    dynamic_array<InstanceID> bones;
    dynamic_array<float> blendShapeWeights;
    uint32_t blendShapeWeightsInUse = 0;
    // 1, 2 or 4; 0 takes four.
    int32_t quality = 0;
    SharedGfxBuffer* output = nullptr;
    // The usage the output buffer was last sized with.
    int32_t outputUsage = 0;
    dynamic_array<uint8_t> cpuOutput;
    GpuSkinPoseBuffer* poseBuffer = nullptr;
    SkinnedMeshExternalTarget* externalTarget = nullptr;
    // The animator binding: skeleton indices of the bones and of the root.
    bool boundToAnimator = false;
    dynamic_array<int32_t> skeletonIndices;
    int32_t skeletonRootIndex = -1;
    uint32_t lastGeometryJob = 0;

    static Mesh* GetMesh(const SkinnedMeshRenderer& renderer);
};

// Flags of PrepareSkin.
constexpr uint32_t kPrepareSkinKeepOutput = 1;
constexpr uint32_t kPrepareSkinCPUOutput = 2;
constexpr uint32_t kPrepareSkinAllowGPU = 8;

// One renderer's work for one frame, one 64-byte-aligned block: this header,
// then the bone matrices and the blend weights. The device writes the mapped
// output range into the first words before the job runs.
struct SkinMeshJobInfo
{
    GeometryJobOutput output;
    SkinMeshInfo skin;
    int32_t boneCount;
    uint32_t blendShapeCount;
    bool gpu;
    GfxBuffer* gpuBoneWeights;
    SharedMeshData* sharedMeshData;
    bool ownsItself;
    SkinnedMeshRenderer* renderer;
};

// The registry the frame step walks.
void RegisterSkinnedMeshRenderer(SkinnedMeshRenderer& renderer);
void UnregisterSkinnedMeshRenderer(SkinnedMeshRenderer& renderer);

// The frame step: device mode deforms every renderer without an external
// target into its output buffer (on the device when GPU skinning applies);
// the external-output mode deforms those with one and hands them the result.
// With a list, the renderers handled are appended. Main thread.
void UpdateSkinnedMeshes(bool deviceMode, dynamic_array<SkinnedMeshRenderer*>* renderers);
// Null when there is nothing to deform or the skin is broken.
SkinMeshJobInfo* PrepareSkin(SkinnedMeshRenderer& renderer, uint32_t flags);
void FreeSkinMeshJobInfo(SkinMeshJobInfo* info);
void BindSkeletonToAnimator(SkinnedMeshRenderer& renderer);
void UnbindSkeleton(SkinnedMeshRenderer& renderer);
// The job body: info is a SkinMeshJobInfo.
void DeformSkinnedMeshJob(void* info);
