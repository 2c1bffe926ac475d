/*
 * Deforms the registered skinned meshes, on the GPU or the CPU. The frame step walks a copy of the
 * registry and has PrepareSkin turn each renderer's mesh, bones and blend weights into one job
 * block. It then skins on the device, schedules geometry jobs, or runs the job body at once and
 * hands the vertices to the renderer's external target. The frame step frees the blocks of GPU and
 * external-output work, while a scheduled job frees its own. Renderers are held as plain pointers,
 * so each must be unregistered before it is destroyed.
 */
#include "Runtime/Renderers/SkinnedMeshes.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Geometry/MeshBuffers.h"
#include "Runtime/GfxDevice/Geometry/SharedGfxBuffer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr float kBlendShapeWeightEpsilon = 0.0001f;
constexpr int32_t kNormalChannel = 1;
constexpr int32_t kTangentChannel = 7;
constexpr size_t kInfoAlignment = 64;
constexpr size_t kStackJobBytes = 2000;

std::vector<SkinnedMeshRenderer*>& SkinnedRegistry()
{
    // Created on first use, so registering works even from another file's static initialiser.
    static std::vector<SkinnedMeshRenderer*> registry;
    return registry;
}

// Null covers id 0, an id without an object and an object of another class. For a bone the callers
// then use the identity matrix, for the root bone the renderer's own transform.
Transform* ResolveBoneTransform(InstanceID id)
{
    if (id == 0)
        return nullptr;
    Object* object = Object::IDToPointer(id);
    return object != nullptr && object->IsDerivedFrom(Transform::GetClassRecordStatic()) ? static_cast<Transform*>(object) : nullptr;
}

size_t SkinInfoHeaderBytes()
{
    // Rounds up to a multiple of 64 so that the matrices behind the header start aligned: a header
    // of 200 bytes would take 256, one of 192 would stay 192.
    return (sizeof(SkinMeshJobInfo) + kInfoAlignment - 1) / kInfoAlignment * kInfoAlignment;
}

SkinMeshJobInfo* AllocateInfo(int32_t boneCount, uint32_t blendShapeCount)
{
    // With 3 bones and 2 blend weights the block holds the padded header, 3 matrices and then 2
    // floats, all released by a single free.
    const size_t bytes = SkinInfoHeaderBytes() + static_cast<size_t>(boneCount) * sizeof(Matrix4x4f) + blendShapeCount * sizeof(float);
    void* block = KORVA_MALLOC_ALIGNED(MemLabel::TempJobAlloc, bytes, kInfoAlignment);
    // The empty braces matter: FreeSkinMeshJobInfo relies on sharedMeshData being null until a
    // reference is taken, and the job on ownsItself being false until set.
    auto* info = new (block) SkinMeshJobInfo{};
    auto* tail = static_cast<uint8_t*>(block) + SkinInfoHeaderBytes();
    // Null stands for no bones; DeformSkinnedMeshJob tests this pointer to decide whether to skin
    // at all.
    info->skin.boneMatrices = boneCount > 0 ? reinterpret_cast<Matrix4x4f*>(tail) : nullptr;
    info->skin.blendShapeWeights =
        blendShapeCount > 0 ? reinterpret_cast<float*>(tail + static_cast<size_t>(boneCount) * sizeof(Matrix4x4f)) : nullptr;
    info->boneCount = boneCount;
    info->blendShapeCount = blendShapeCount;
    return info;
}

Matrix4x4f* WritableMatrices(SkinMeshJobInfo& info)
{
    // The job sees the matrices as const, but they lie in the block AllocateInfo made, so writing
    // through the cast is allowed while the block is being filled.
    return const_cast<Matrix4x4f*>(info.skin.boneMatrices);
}

// Root x bone world x bind pose for every bone; false when the renderer has
// fewer bones than bind poses or none of them exists.
bool ComputeBoneMatrices(const SkinnedMeshRenderer& renderer, const Mesh& mesh, const Matrix4x4f& root, Matrix4x4f* out)
{
    const dynamic_array<Matrix4x4f>& bindPose = mesh.GetSharedData().bindPose;
    const size_t count = bindPose.size();
    // Bones beyond the bind poses are ignored: 5 bones with 4 bind poses pass, 3 bones do not.
    if (renderer.bones.size() < count)
        return false;
    bool anyBone = false;
    for (size_t i = 0; i < count; ++i)
    {
        Matrix4x4f world;
        if (Transform* bone = ResolveBoneTransform(renderer.bones[i]))
        {
            world = bone->GetLocalToWorldMatrix();
            anyBone = true;
        }
        else
        {
            // A missing bone counts as an unrotated bone at the world origin, so the others can
            // still deform the mesh.
            world.SetIdentity();
        }
        Matrix4x4f boneTimesBind;
        // Read from the right: the bind pose takes a vertex from mesh space to the bone's space,
        // the bone takes it to the world, and the root brings it into its own space.
        MultiplyMatrices4x4Chain(&root, &world, &bindPose[i], &boneTimesBind, &out[i]);
    }
    return anyBone || count == 0;
}

int32_t HighestBoneIndex(const SharedMeshData& data)
{
    // Starting at -1 hides negative indices from the result, which is why HasNegativeBoneIndex is
    // a separate test.
    int32_t highest = -1;
    for (const BoneInfluence& influence : data.skin)
    {
        for (int32_t index : influence.boneIndex)
            highest = std::max(highest, index);
    }
    return highest;
}

bool HasNegativeBoneIndex(const SharedMeshData& data)
{
    for (const BoneInfluence& influence : data.skin)
    {
        for (int32_t index : influence.boneIndex)
        {
            if (index < 0)
                return true;
        }
    }
    return false;
}

bool UseGPUSkinning(const SkinnedMeshRenderer& renderer, uint32_t flags, uint32_t blendShapeCount)
{
    // SkinOnGPU is handed matrices and bone weights but no blend weights, so a renderer with
    // active blend shapes stays on the CPU, as does one without a pose buffer.
    if ((flags & kPrepareSkinAllowGPU) == 0 || blendShapeCount != 0 || renderer.poseBuffer == nullptr)
        return false;
    const GraphicsCaps* caps = GetGraphicsCaps();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->gpuSkinning && caps != nullptr && caps->hasGPUSkinning;
}

// The output holder made writable and sized for this frame's vertices.
void PrepareOutput(SkinnedMeshRenderer& renderer, bool gpu, size_t bytes)
{
    GfxDevice& device = GetGfxDevice();
    if (renderer.output != nullptr)
        renderer.output = SharedGfxBuffer::Unshare(renderer.output);
    else
        renderer.output = new SharedGfxBuffer(device.CreateVertexBuffer());
    const int32_t usage = gpu ? 3 : 1;
    GfxBuffer* buffer = renderer.output->GetBuffer();
    // The buffer is set up again only when its size or usage changes. Comparing the usage catches
    // a renderer that moves between GPU and CPU skinning at an unchanged size, and a new record's
    // usage of 0 matches neither value, so its first pass always gets here.
    if (buffer != nullptr && (buffer->GetBufferSize() != bytes || renderer.outputUsage != usage))
    {
        device.UpdateBuffer(buffer, usage, 0, bytes, nullptr, 0);
        renderer.outputUsage = usage;
    }
}
} // namespace

// The id is resolved on each call and nothing is cached, so callers must be ready for null when
// the id is 0 or names something other than a mesh.
Mesh* SkinnedMeshRenderer::GetMesh(const SkinnedMeshRenderer& renderer)
{
    if (renderer.mesh == 0)
        return nullptr;
    Object* object = PPtr<Object>(renderer.mesh);
    return object != nullptr && object->IsDerivedFrom(Mesh::GetClassRecordStatic()) ? static_cast<Mesh*>(object) : nullptr;
}

void RegisterSkinnedMeshRenderer(SkinnedMeshRenderer& renderer)
{
    std::vector<SkinnedMeshRenderer*>& registry = SkinnedRegistry();
    // A second registration is ignored; a duplicate entry would have the renderer deformed twice
    // in one step.
    if (std::find(registry.begin(), registry.end(), &renderer) == registry.end())
        registry.push_back(&renderer);
}

void UnregisterSkinnedMeshRenderer(SkinnedMeshRenderer& renderer)
{
    std::vector<SkinnedMeshRenderer*>& registry = SkinnedRegistry();
    // Removing a renderer that was never registered changes nothing.
    registry.erase(std::remove(registry.begin(), registry.end(), &renderer), registry.end());
}

void FreeSkinMeshJobInfo(SkinMeshJobInfo* info)
{
    if (info == nullptr)
        return;
    // Only blocks meant for scheduled jobs hold this reference; for the others the pointer is
    // still null.
    if (info->sharedMeshData != nullptr)
        info->sharedMeshData->Release();
    // The block was built with placement new, so the destructor is called by hand before the
    // memory goes back under the label it was allocated with.
    info->~SkinMeshJobInfo();
    KORVA_FREE(MemLabel::TempJobAlloc, info);
}

void UnbindSkeleton(SkinnedMeshRenderer& renderer)
{
    renderer.boundToAnimator = false;
    renderer.skeletonIndices.clear();
    renderer.skeletonRootIndex = -1;
}

void BindSkeletonToAnimator(SkinnedMeshRenderer& renderer)
{
    // Unbinding first means that each return below leaves the renderer unbound, without indices
    // from an earlier mesh.
    UnbindSkeleton(renderer);
    Mesh* mesh = SkinnedMeshRenderer::GetMesh(renderer);
    if (mesh == nullptr)
        return;
    if (mesh->GetBoneNameHashes().size() != mesh->GetSharedData().bindPose.size())
    {
        ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        return;
    }
    // The animator lookups and skeleton indices come with the animation
    // module; until it answers no renderer has an animator to bind to.
}

// All checks that need no block run before AllocateInfo, so their returns have nothing to free;
// the one failure after it frees the block itself. A returned block belongs to the caller, who
// frees it or sets ownsItself and lets the job do so.
SkinMeshJobInfo* PrepareSkin(SkinnedMeshRenderer& renderer, uint32_t flags)
{
    Mesh* mesh = SkinnedMeshRenderer::GetMesh(renderer);
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return nullptr;
    const SharedMeshData& data = mesh->GetSharedData();

    uint32_t blendShapeCount = 0;
    if (data.shapeChannelCount != 0)
    {
        // The count runs to the last weight above the epsilon, not over the number of such
        // weights, because weights are passed on by position. Weights 0, 0.5, 0, 0 with four in
        // use give 2, and the leading zero is kept. When all are at or below the epsilon the count
        // is 0 and blending is skipped.
        const uint32_t considered = std::min(static_cast<uint32_t>(renderer.blendShapeWeights.size()), renderer.blendShapeWeightsInUse);
        for (uint32_t i = 0; i < considered; ++i)
        {
            if (renderer.blendShapeWeights[i] > kBlendShapeWeightEpsilon)
                blendShapeCount = i + 1;
        }
    }

    const int32_t bindPoseCount = static_cast<int32_t>(data.bindPose.size());
    const bool hasSkin = !data.skin.empty();
    if (bindPoseCount > 0 && !mesh->VerifyBoneIndices(bindPoseCount))
    {
        ErrorStringObject("Bone influences do not match bones.", renderer.instanceID);
        return nullptr;
    }
    // Without bind poses the indices are checked against the renderer's bones,
    // so that none reads past the matrices.
    if (bindPoseCount == 0 && hasSkin &&
        (HasNegativeBoneIndex(data) || HighestBoneIndex(data) >= static_cast<int32_t>(renderer.bones.size())))
    {
        ErrorStringObject("Bone influences do not match bones.", renderer.instanceID);
        return nullptr;
    }
    if (hasSkin && renderer.bones.empty() && !renderer.boundToAnimator)
        BindSkeletonToAnimator(renderer);
    // Bone matrices come from explicit bones only: the animator's bone-matrix
    // job belongs to the animation module.
    const bool withBones = hasSkin && !renderer.bones.empty();
    // One matrix per bind pose (the bones past them are never indexed), or per
    // bone without bind poses.
    const int32_t boneCount = !withBones ? 0 : bindPoseCount > 0 ? bindPoseCount : static_cast<int32_t>(renderer.bones.size());

    SkinMeshJobInfo* info = AllocateInfo(withBones ? boneCount : 0, blendShapeCount);
    info->renderer = &renderer;
    const VertexData& vertices = data.vertexData;
    info->skin.vertexCount = vertices.GetVertexCount();
    // Only stream 0 is deformed, and the output keeps its stride, so an output vertex has the
    // layout of a source vertex. Without vertex data the source stays null and the job writes
    // nothing.
    info->skin.source = vertices.GetData() != nullptr ? vertices.GetData() + vertices.GetStream(0).offset : nullptr;
    info->skin.sourceStride = vertices.GetStream(0).stride;
    info->skin.destinationStride = info->skin.sourceStride;
    info->skin.meshData = &data;
    if (blendShapeCount > 0)
    {
        // Copied into the block, so a weight changed on the renderer later does not reach a job
        // already under way.
        std::memcpy(const_cast<float*>(info->skin.blendShapeWeights), renderer.blendShapeWeights.data(), blendShapeCount * sizeof(float));
        info->skin.blendShapeWeightCount = blendShapeCount;
    }

    if (withBones)
    {
        // Any quality other than 1 or 2 becomes 4, so 0 and 3 both select four influences per
        // vertex.
        int32_t bonesPerVertex = renderer.quality;
        if (bonesPerVertex != 1 && bonesPerVertex != 2)
            bonesPerVertex = 4;
        info->skin.bonesPerVertex = bonesPerVertex;
        info->skin.influences = mesh->GetBoneWeights(bonesPerVertex);
        Transform* rootTransform = ResolveBoneTransform(renderer.rootBone);
        // Without a usable root bone the vertices are placed relative to the renderer's transform,
        // and without that either they stay in world space.
        if (rootTransform == nullptr)
            rootTransform = renderer.transform;
        Matrix4x4f root;
        // This inverse takes out the root's position and rotation but not its scale, so scale
        // carried by the bones' world matrices remains in the skinned vertices.
        if (rootTransform != nullptr)
            root = rootTransform->GetWorldToLocalMatrixNoScale();
        else
            root.SetIdentity();
        Matrix4x4f* matrices = WritableMatrices(*info);
        bool computed = true;
        if (bindPoseCount > 0)
        {
            computed = ComputeBoneMatrices(renderer, *mesh, root, matrices);
        }
        else
        {
            // No bind poses: each bone's world matrix under the root.
            bool anyBone = false;
            for (int32_t i = 0; i < boneCount; ++i)
            {
                Matrix4x4f world;
                if (Transform* bone = ResolveBoneTransform(renderer.bones[static_cast<size_t>(i)]))
                {
                    world = bone->GetLocalToWorldMatrix();
                    anyBone = true;
                }
                else
                {
                    world.SetIdentity();
                }
                MultiplyMatrices4x4(&root, &world, &matrices[i]);
            }
            // At least one bone must exist. The list cannot be empty here, since withBones
            // requires bones, so no exception for zero is needed as in ComputeBoneMatrices.
            computed = anyBone;
        }
        if (!computed)
        {
            FreeSkinMeshJobInfo(info);
            return nullptr;
        }
    }

    // Bones are required as well, because the GPU path uploads the block's matrices and there are
    // none without them.
    info->gpu = UseGPUSkinning(renderer, flags, blendShapeCount) && withBones;
    // Widened before multiplying, so a large mesh does not overflow 32 bits; a stride of 40 with
    // 1000 vertices gives 40000 bytes.
    const size_t bytes = static_cast<size_t>(info->skin.destinationStride) * info->skin.vertexCount;
    if ((flags & kPrepareSkinKeepOutput) == 0)
        PrepareOutput(renderer, info->gpu, bytes);

    if (!info->gpu)
    {
        // A normal or tangent counts only when it lies in stream 0: an offset into another stream
        // would point at unrelated bytes of the vertices being deformed.
        info->skin.hasNormals = vertices.HasChannel(kNormalChannel) && vertices.GetChannel(kNormalChannel).stream == 0;
        info->skin.hasTangents = vertices.HasChannel(kTangentChannel) && vertices.GetChannel(kTangentChannel).stream == 0;
        info->skin.normalOffset = info->skin.hasNormals ? vertices.GetChannel(kNormalChannel).offset : -1;
        info->skin.tangentOffset = info->skin.hasTangents ? vertices.GetChannel(kTangentChannel).offset : -1;
        if ((flags & kPrepareSkinCPUOutput) != 0)
        {
            renderer.cpuOutput.resize_uninitialized(bytes);
            // This pointer holds only until cpuOutput is resized again, so the block must be run
            // before the same renderer is prepared anew.
            info->skin.destination = renderer.cpuOutput.data();
        }
    }
    return info;
}

void DeformSkinnedMeshJob(void* block)
{
    auto* info = static_cast<SkinMeshJobInfo*>(block);
    // Works on a copy, so that redirecting source and destination below leaves the block as it
    // was; the external-output mode reads it again after this returns.
    SkinMeshInfo skin = info->skin;
    // Output memory mapped by the device takes the place of any destination set by PrepareSkin.
    if (info->output.vertexPointer != nullptr)
        skin.destination = static_cast<uint8_t*>(info->output.vertexPointer);
    const size_t bytes = static_cast<size_t>(skin.sourceStride) * skin.vertexCount;
    if (skin.destination != nullptr && skin.source != nullptr)
    {
        const bool bones = skin.boneMatrices != nullptr && skin.influences != nullptr;
        // With neither weights nor bones the vertices are copied unchanged, so the output is still
        // filled.
        if (skin.blendShapeWeightCount == 0 && !bones)
        {
            std::memcpy(skin.destination, skin.source, bytes);
        }
        else
        {
            uint8_t* blended = nullptr;
            if (skin.blendShapeWeightCount > 0)
            {
                if (bones)
                {
                    // With both, shapes are applied first into a scratch buffer and the bones then
                    // read from it, because the shape offsets belong to the undeformed mesh. The
                    // buffer is at least 16 bytes even when there are no vertices, and must live
                    // until SkinVerticesJob returns.
                    blended = static_cast<uint8_t*>(KORVA_MALLOC_ALIGNED(MemLabel::TempAlloc, std::max<size_t>(bytes, 16), 16));
                    ApplyBlendShapes(skin, blended);
                    skin.source = blended;
                }
                else
                {
                    ApplyBlendShapes(skin, skin.destination);
                }
            }
            if (bones)
            {
                // A tangent without a normal is skinned as positions only.
                if (skin.hasTangents && !skin.hasNormals)
                    skin.hasTangents = false;
                SkinVerticesJob(skin);
            }
            if (blended != nullptr)
                KORVA_FREE(MemLabel::TempAlloc, blended);
        }
    }
    // Must come last, since info is gone afterwards.
    if (info->ownsItself)
        FreeSkinMeshJobInfo(info);
}

void UpdateSkinnedMeshes(bool deviceMode, dynamic_array<SkinnedMeshRenderer*>* renderers)
{
    // A copy is walked, so registering or unregistering during the step cannot invalidate the
    // loop; the renderers themselves must still outlive it.
    const std::vector<SkinnedMeshRenderer*> registry = SkinnedRegistry();
    if (registry.empty())
        return;
    std::vector<SkinMeshJobInfo*> infos;
    infos.reserve(registry.size());
    std::vector<SkinnedMeshRenderer*> handled;
    handled.reserve(registry.size());
    GfxDevice& device = GetGfxDevice();
    size_t lastGPU = SIZE_MAX;
    for (SkinnedMeshRenderer* renderer : registry)
    {
        // Device mode skips renderers that have an external target, the other mode skips those
        // that have none, so a renderer is handled in just one of them.
        if ((renderer->externalTarget != nullptr) == deviceMode)
            continue;
        SkinMeshJobInfo* info = PrepareSkin(*renderer, deviceMode ? kPrepareSkinAllowGPU : kPrepareSkinCPUOutput);
        if (info == nullptr)
            continue;
        if (info->gpu)
        {
            Mesh* mesh = SkinnedMeshRenderer::GetMesh(*renderer);
            info->gpuBoneWeights = mesh != nullptr ? mesh->GetSkinVertexBuffer(info->skin.bonesPerVertex) : nullptr;
            // Taken before the push, so it is the index this block is about to get. For blocks
            // CPU, GPU, CPU, GPU it ends as 3, and only that block's SkinOnGPU call is passed
            // true.
            lastGPU = infos.size();
        }
        // Scheduled jobs free their own block; in the external-output mode this function still
        // needs it after the job body has run.
        info->ownsItself = deviceMode;
        infos.push_back(info);
        handled.push_back(renderer);
    }

    if (deviceMode)
    {
        std::vector<GeometryJobDescription> jobs;
        jobs.reserve(infos.size());
        for (size_t i = 0; i < infos.size(); ++i)
        {
            SkinMeshJobInfo* info = infos[i];
            SkinnedMeshRenderer& renderer = *info->renderer;
            if (renderer.lastGeometryJob != 0)
            {
                // An earlier job may still be writing this renderer's output, so it is waited for
                // before new work on the same buffer is issued.
                device.SyncGeometryJob(renderer.lastGeometryJob);
                renderer.lastGeometryJob = 0;
            }
            GfxBuffer* output = renderer.output != nullptr ? renderer.output->GetBuffer() : nullptr;
            if (info->gpu)
            {
                Mesh* mesh = SkinnedMeshRenderer::GetMesh(renderer);
                MeshBuffers buffers;
                const uint32_t channels = mesh->GetVertexData().GetStream(0).channelMask;
                // If the weights, the output or the mesh buffers are unavailable, no GPU work is
                // issued for this renderer in this step, and its block is still freed below.
                if (info->gpuBoneWeights != nullptr && output != nullptr && mesh->GetMeshBuffers(buffers, channels, nullptr, 0) &&
                    buffers.vertexStreamCount > 0)
                {
                    device.UpdateSkinPoseBuffer(renderer.poseBuffer, info->skin.boneMatrices, info->boneCount);
                    device.SkinOnGPU(buffers.vertexStreams[0], info->gpuBoneWeights, renderer.poseBuffer, output,
                                     static_cast<int32_t>(info->skin.vertexCount), info->skin.bonesPerVertex, channels, i == lastGPU);
                }
                // No job is scheduled for a GPU renderer, so nothing else would free its block.
                FreeSkinMeshJobInfo(info);
                continue;
            }
            Mesh* mesh = SkinnedMeshRenderer::GetMesh(renderer);
            // The job can outlast this function, so it holds its own reference to the mesh data,
            // given back in FreeSkinMeshJobInfo.
            info->sharedMeshData = mesh->AcquireSharedMeshData();
            const uint32_t fence = device.CreateGeometryJobFence();
            // Kept on the renderer so that the next step can wait for this job.
            renderer.lastGeometryJob = fence;
            const auto bytes = static_cast<uint32_t>(static_cast<size_t>(info->skin.destinationStride) * info->skin.vertexCount);
            jobs.push_back({fence, info, output, 0, bytes, nullptr, 0, 0});
        }
        if (!jobs.empty())
            device.ScheduleGeometryJobs(&DeformSkinnedMeshJob, jobs.data(), static_cast<int32_t>(jobs.size()));
    }
    else
    {
        for (SkinMeshJobInfo* info : infos)
        {
            // Runs on the calling thread, so cpuOutput is complete when the target receives it on
            // the next lines.
            DeformSkinnedMeshJob(info);
            SkinnedMeshRenderer& renderer = *info->renderer;
            renderer.externalTarget->ReceiveSkinnedVertices(renderer.cpuOutput.data(), info->skin.vertexCount, info->skin.destinationStride,
                                                            info->skin.hasNormals ? info->skin.normalOffset : -1,
                                                            info->skin.hasTangents ? info->skin.tangentOffset : -1);
            FreeSkinMeshJobInfo(info);
        }
    }
    if (renderers != nullptr)
    {
        // Lists only the renderers PrepareSkin accepted, and adds to what the caller's list
        // already holds.
        for (SkinnedMeshRenderer* renderer : handled)
            renderers->push_back(renderer);
    }
}
