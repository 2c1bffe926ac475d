/*
 * Casts a projector's material onto renderers that are already in a render node queue by drawing
 * them again. AddRenderNode finds the renderers inside the projector's frustum and writes a
 * custom-draw node holding their indices, the matrices and a reference to the material data. When
 * that node is drawn, its callback leads to DrawNode, which runs the material's passes over each
 * receiver; its cleanup callback leads to ReleaseNode. Receivers are stored as indices, so the
 * nodes must keep their places in the queue from the add until the draw.
 */
#include "Runtime/Camera/Projector.h"

#include <algorithm>
#include <new>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/QuenlarPass.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
Matrix4x4f Scale(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Translate(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// Vectors are columns, so in a product the rightmost matrix applies first.
Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

// The identity whose first row reads z: x takes the depth along the axis.
Matrix4x4f DepthToX()
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 0) = 0.0f;
    m.Get(0, 2) = 1.0f;
    return m;
}
} // namespace

namespace Projector
{
// The projection looks down negative z. The orthographic case maps x to -1..1 over size times
// aspect on each side, and depth from near to far to -1..1: with near 1 and far 3 the z row is -z
// - 2, giving -1 at z = -1 and 1 at z = -3. Far must differ from near, and size and aspect must
// not be zero.
Matrix4x4f GetProjectionMatrix(const ProjectorSettings& projector)
{
    const float n = projector.nearClipPlane;
    const float f = projector.farClipPlane;
    Matrix4x4f m;
    if (!projector.orthographic)
    {
        m.SetPerspective(projector.fieldOfView, projector.aspectRatio, n, f);
        return m;
    }
    const float s = projector.orthographicSize;
    const float a = projector.aspectRatio;
    m = Matrix4x4f::identity;
    m.Get(0, 0) = 2.0f / (2.0f * s * a);
    m.Get(1, 1) = 2.0f / (2.0f * s);
    m.Get(2, 2) = -2.0f / (f - n);
    m.Get(2, 3) = -(f + n) / (f - n);
    return m;
}

void CalculateMatrices(const ProjectorSettings& projector, ProjectorMatrices& out)
{
    const Matrix4x4f projection = GetProjectionMatrix(projector);
    const Matrix4x4f& world = projector.worldToLocalNoScale;
    const Matrix4x4f flip = Scale(1.0f, 1.0f, -1.0f);
    const float n = projector.nearClipPlane;
    const float f = projector.farClipPlane;
    // Halving x and y before the projection and adding 0.5 after it turns -1..1 into 0..1. The
    // added 0.5 is multiplied by w, so it still holds after the perspective divide.
    out.projector = Translate(0.5f, 0.5f, 0.0f) * projection * flip * Scale(0.5f, 0.5f, 1.0f) * world;
    out.distance = DepthToX() * Scale(1.0f / f, 1.0f / f, 1.0f / f) * world;
    const float depth = 1.0f / (f - n);
    // This is 0 at the near plane and 1 at the far plane: with near 1 and far 5, depth 3 gives (3
    // - 1) / 4 = 0.5.
    out.clip = DepthToX() * Scale(depth, depth, depth) * Translate(-n, -n, -n) * world;
    // Keeps the plain -1..1 range, without the texture remap, because the frustum planes are
    // extracted from it.
    out.culling = projection * flip * world;
}
} // namespace Projector

namespace
{
// What a projector node's per-class data points at, in its queue's node-data
// chunk just after the receiver indices. It starts with the custom-draw
// record the forward loop calls through.
struct ProjectorNodeData
{
    CustomDrawNodeData custom;
    // One reference, dropped by the node's cleanup.
    SharedMaterialData* sharedMaterial;
    ProjectorMatrices matrices;
    Material* material;
    int32_t subshaderIndex;
    int32_t passCount;
    const int32_t* receivers;
    int32_t receiverCount;
};

const Quenlar::SubShader* FirstSubShader(const Shader* shader)
{
    const Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    return parsed != nullptr && parsed->GetSubShaderCount() > 0 ? &parsed->GetSubShader(0) : nullptr;
}

// A material with no parsed shader counts as ignoring projectors, so it is skipped.
bool IgnoresProjectors(const SharedMaterialData* material)
{
    const Shader* shader = material != nullptr ? material->shader : nullptr;
    const Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    return parsed == nullptr || parsed->m_IgnoreProjector;
}

// A material's own queue wins when it is 0 or more; then comes the shader's, and 2000 when there
// is no parsed shader.
int32_t QueuePosition(const Material& material, const Shader& shader)
{
    if (material.GetCustomRenderQueue() >= 0)
        return material.GetCustomRenderQueue();
    const Quenlar::ParsedShader* parsed = shader.GetParsedShader();
    return parsed != nullptr ? parsed->m_Queue : 2000;
}

void DrawProjectorNode(RenderNodeQueue& queue, uint32_t nodeIndex, ShaderPassContext& context)
{
    Projector::DrawNode(queue, nodeIndex, context);
}

void ReleaseProjectorNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    Projector::ReleaseNode(queue, nodeIndex);
}
} // namespace

namespace Projector
{
// Every return of 0 comes before the node is written and before a material reference is taken, so
// a failed add leaves nothing to release. The key is not read.
int32_t AddRenderNode(int32_t /*key*/, uint32_t nodeIndex, const ProjectorSettings& projector, RenderNodeQueue& queue,
                      PageAllocatorChunk& chunk)
{
    Material* material = PPtr<Material>(projector.material);
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (material == nullptr || shader == nullptr)
        return 0;
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    // The range test comes before the shift, because shifting a 32-bit value by 32 or more is
    // undefined.
    if (camera == nullptr || projector.layer >= 32 || ((camera->GetCullingMask() >> projector.layer) & 1u) == 0)
        return 0;
    ProjectorMatrices matrices;
    CalculateMatrices(projector, matrices);
    Plane planes[6];
    ExtractCullingPlanes(matrices.culling, planes);
    std::vector<int32_t> receivers;
    const RenderNode* nodes = queue.GetNodes();
    for (int32_t i = 0; i < queue.GetRendererNodeCount(); ++i)
    {
        const RenderNode& node = nodes[i];
        // A node whose layer lies outside 0..31 has no bit in the mask and so is never ignored.
        const bool ignored = node.layer >= 0 && node.layer < 32 && ((projector.ignoreLayers >> node.layer) & 1u) != 0;
        if (!ignored && IntersectAABBFrustum(node.worldBounds, planes))
            receivers.push_back(i);
    }
    if (receivers.empty())
        return 0;
    // The list, then the record at the next 8-byte boundary, in one piece
    // of the chunk (whose pieces are 8-byte aligned).
    static_assert(alignof(ProjectorNodeData) <= 8);
    // Rounds up to a multiple of 8: 3 receivers take 12 bytes, (12 + 7) & ~7 = 16, and the record
    // starts at offset 16.
    const uint32_t listSize = (uint32_t(receivers.size() * sizeof(int32_t)) + 7u) & ~7u;
    auto* list = static_cast<int32_t*>(AllocateRenderNodeData(chunk, listSize + uint32_t(sizeof(ProjectorNodeData))));
    if (list == nullptr)
        return 0;
    std::copy(receivers.begin(), receivers.end(), list);
    auto* data = reinterpret_cast<ProjectorNodeData*>(reinterpret_cast<uint8_t*>(list) + listSize);
    // The chunk gives raw memory, so the record is constructed in place. ReleaseNode does not
    // destroy it but only drops the material reference it holds.
    new (data) ProjectorNodeData();
    data->custom.draw = &DrawProjectorNode;
    data->sharedMaterial = material->AcquireSharedMaterialData();
    data->matrices = matrices;
    data->material = material;
    data->subshaderIndex = 0;
    const Quenlar::SubShader* subshader = FirstSubShader(shader);
    data->passCount = subshader != nullptr ? int32_t(subshader->m_Passes.size()) : 0;
    data->receivers = list;
    data->receiverCount = int32_t(receivers.size());

    RenderNode& node = queue.GetNodes()[nodeIndex];
    node = RenderNode{};
    node.nodeKind = kCustomDrawNodeKind;
    node.layer = QueuePosition(*material, *shader);
    node.cleanup = &ReleaseProjectorNode;
    node.perClassData = data;
    return 1;
}

// Draws from the shared material data taken when the node was added, and returns without touching
// the device if its shader has no subshader to offer.
void DrawNode(RenderNodeQueue& queue, uint32_t nodeIndex, ShaderPassContext& context)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const auto* data = static_cast<const ProjectorNodeData*>(node.perClassData);
    const SharedMaterialData* material = data != nullptr ? data->sharedMaterial : nullptr;
    const Quenlar::SubShader* subshader = material != nullptr ? FirstSubShader(material->shader) : nullptr;
    if (subshader == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // Looked up once, on the first draw that gets this far. With a negative index the upload of
    // that matrix is skipped.
    static const int32_t projectorIndex = FindBuiltinMatrixIndex("korva_Projector");
    static const int32_t distanceIndex = FindBuiltinMatrixIndex("korva_ProjectorDistance");
    static const int32_t clipIndex = FindBuiltinMatrixIndex("korva_ProjectorClip");
    const RenderNode* nodes = queue.GetNodes();
    for (int32_t r = 0; r < data->receiverCount; ++r)
    {
        const uint32_t receiverIndex = uint32_t(data->receivers[r]);
        const RenderNode& receiver = nodes[receiverIndex];
        // The stored matrices start from world space; the receiver's world matrix on the right
        // makes them start from its object space.
        if (projectorIndex >= 0)
            MultiplyMatrices4x4(&data->matrices.projector, &receiver.worldMatrix, &device.GetBuiltinMatrix(projectorIndex));
        if (distanceIndex >= 0)
            MultiplyMatrices4x4(&data->matrices.distance, &receiver.worldMatrix, &device.GetBuiltinMatrix(distanceIndex));
        if (clipIndex >= 0)
            MultiplyMatrices4x4(&data->matrices.clip, &receiver.worldMatrix, &device.GetBuiltinMatrix(clipIndex));
        device.SetWorldMatrixAndType(receiver.worldMatrix, uint32_t(receiver.transformType));
        // The second bound guards against a shader that has fewer passes now than when the node
        // was added.
        for (int32_t p = 0; p < data->passCount && size_t(p) < subshader->m_Passes.size(); ++p)
        {
            // The material's keywords are added for this one ApplyPass and taken out straight
            // after, so they do not leak into later passes or nodes.
            ShaderKeywordSet saved = context.keywords;
            for (int32_t w = 0; w < ShaderKeywordSet::kWordCount; ++w)
                context.keywords.words[w] |= material->keywords.words[w];
            const uint32_t* channels = subshader->m_Passes[size_t(p)]->ApplyPass(material->stateValuesHash, material->properties, context,
                                                                                 material->shader, nullptr, nullptr);
            context.keywords = saved;
            if (channels == nullptr || receiver.singleDraw == nullptr)
                continue;
            for (int32_t i = 0; i < receiver.materialCount; ++i)
            {
                if (IgnoresProjectors(receiver.materials[i].sharedData))
                    continue;
                int32_t slot = i;
                // Materials beyond the batched submeshes share the last one: with 2 submeshes
                // starting at 5, materials 0, 1 and 2 draw 5, 6 and 6. With a count of 0 there is
                // no clamp.
                const int32_t batched = receiver.data.staticBatchSubMeshCount;
                if (batched != 0 && slot > batched - 1)
                    slot = batched - 1;
                receiver.singleDraw(nodes, receiverIndex, channels, uint32_t(receiver.data.staticBatchFirstSubMesh) + uint32_t(slot));
            }
        }
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void ReleaseNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNodes()[nodeIndex];
    auto* data = static_cast<ProjectorNodeData*>(node.perClassData);
    if (data != nullptr && data->sharedMaterial != nullptr)
    {
        data->sharedMaterial->Release();
        // With the pointer null, a second call does nothing. The record's memory belongs to the
        // chunk and is not freed here.
        data->sharedMaterial = nullptr;
    }
}
} // namespace Projector
