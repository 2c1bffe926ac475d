/*
 * Builds short-lived renderers for canvas geometry and turns them into render nodes. Create takes
 * a block from a static pool, references the buffers, fixes the transform and puts the renderer in
 * a camera's or the scene's list; sub-batches are added afterwards. FillRenderNode copies what a
 * draw needs into node memory with references of its own, so Draw and Cleanup work from the node
 * alone. Through the asset-user list an owner of the geometry can make its renderers drop it
 * early, after which they give no node.
 */
#include "Runtime/Camera/IntermediateRenderer.h"

#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/Geometry/SharedGfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Utilities/PoolAllocator.h"

namespace
{
PoolAllocator& CanvasBatchPool()
{
    // One block an object, 64 KB bubbles; lives until exit.
    static PoolAllocator s_Pool(sizeof(CanvasBatchIntermediateRenderer), 64 * 1024, MemLabel::PoolAlloc, 16,
                                "CanvasBatchIntermediateRenderer");
    return s_Pool;
}
// Calls the function during static initialisation, so the pool already exists before the first
// renderer is created.
[[maybe_unused]] PoolAllocator& s_MakeCanvasBatchPool = CanvasBatchPool();

// Clearing the pointer makes a second release do nothing, which lets ReleaseAssets run from the
// owner and again from the destructor.
template <class T> void ReleaseAndClear(T*& reference)
{
    if (reference != nullptr)
        reference->Release();
    reference = nullptr;
}
} // namespace

IntermediateRenderer::~IntermediateRenderer()
{
    m_Data.flags &= ~uint32_t(kRendererVisible);
    ReleaseAndClear(m_SharedReference);
    ReleaseAndClear(m_Data.propertyOverrides);
}

// Must run before the renderer joins a list, as AddIntermediateRenderer reads the layer and the
// world bounds set here.
void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, InstanceID material, int32_t layer,
                                      int32_t castShadows, bool receiveShadows)
{
    m_Material = material;
    m_Layer = layer >= 0 && layer <= 31 ? layer : 0;
    // Clears bits 6 to 11, then puts the low two bits of castShadows into bits 6 and 7: a value of
    // 2 becomes 0x80. The other flags keep their state.
    m_Data.flags =
        (m_Data.flags & ~uint32_t(0xFC0)) | ((uint32_t(castShadows) & 3) << 6) | (receiveShadows ? uint32_t(kRendererReceiveShadows) : 0u);
    m_WorldMatrix = matrix;
    m_TransformType = static_cast<int32_t>(ClassifyMatrixScale(matrix, 0.00001f));
    m_LocalBounds = localBounds;
    TransformAABB(localBounds, matrix, m_WorldBounds);
    RendererBecameVisible();
    // UpdateTransformInfo is empty in this class, so nothing there would recompute the matrix or
    // the bounds; they are complete by now and marked so.
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

void AddIntermediateRenderer(IntermediateRenderer& renderer, Camera* camera)
{
    IntermediateRenderers& list = camera != nullptr ? camera->GetIntermediateRenderers() : GetRendererScene().GetIntermediateRenderers();
    list.Add(&renderer, renderer.GetLayer(), renderer.GetWorldAABB());
}

// m_PreviousNext holds the address of the pointer that leads to this user, either the list's head
// or the previous user's m_Next. One write through it therefore removes the first user and a
// middle one alike. Null means not linked, so repeated calls do nothing.
void AssetUser::Unlink()
{
    if (m_PreviousNext == nullptr)
        return;
    *m_PreviousNext = m_Next;
    if (m_Next != nullptr)
        m_Next->m_PreviousNext = m_PreviousNext;
    m_Next = nullptr;
    m_PreviousNext = nullptr;
    m_Owner = nullptr;
}

void AssetUser::LinkTo(AssetUserList& owner)
{
    // Leaving the old list first keeps a user in one list at most. It also comes before the head
    // is read, so linking again to the same owner just moves the user to the front.
    Unlink();
    m_Next = owner.m_Head;
    if (m_Next != nullptr)
        m_Next->m_PreviousNext = &m_Next;
    owner.m_Head = this;
    m_PreviousNext = &owner.m_Head;
    m_Owner = &owner;
}

void AssetUserList::ReleaseUsers()
{
    while (AssetUser* user = m_Head)
    {
        // Unlinking moves the head on before the callback runs, and the user is not touched
        // afterwards, so the callback may destroy it.
        user->Unlink();
        user->OnAssetReleased();
    }
}

CanvasBatchIntermediateRenderer::CanvasBatchIntermediateRenderer() : IntermediateRenderer(kRendererCanvasBatchIntermediate)
{
}

void* CanvasBatchIntermediateRenderer::operator new(size_t size)
{
    // The class is final, so the size asked for matches the pool's block size.
    return CanvasBatchPool().Allocate(static_cast<uint32_t>(size));
}

void CanvasBatchIntermediateRenderer::operator delete(void* pointer) noexcept
{
    CanvasBatchPool().Deallocate(pointer);
}

// The caller keeps its own buffer references; the renderer adds one to each buffer given. The
// vertex declaration is stored without a reference. A null owner is allowed, and the renderer is
// then told of no release.
CanvasBatchIntermediateRenderer* CanvasBatchIntermediateRenderer::Create(AssetUserList* owner, SharedGfxBuffer* vertexBuffer,
                                                                         VertexDeclaration* declaration, int32_t vertexStride,
                                                                         SharedGfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                                                                         int32_t canvasBatchOrder, const AABB& localBounds,
                                                                         InstanceID material, int32_t layer, int32_t castShadows,
                                                                         bool receiveShadows, Camera* camera)
{
    CanvasBatchIntermediateRenderer* renderer = new CanvasBatchIntermediateRenderer();
    if (owner != nullptr)
        renderer->LinkTo(*owner);
    renderer->m_CanvasBatchOrder = canvasBatchOrder;
    if (vertexBuffer != nullptr)
        vertexBuffer->AddRef();
    if (indexBuffer != nullptr)
        indexBuffer->AddRef();
    renderer->m_VertexBuffer = vertexBuffer;
    renderer->m_IndexBuffer = indexBuffer;
    renderer->m_VertexStride = vertexStride;
    renderer->m_VertexDeclaration = declaration;
    renderer->Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
    AddIntermediateRenderer(*renderer, camera);
    return renderer;
}

// The owner may already have released and unlinked this renderer; both calls accept that.
CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    ReleaseAssets();
    Unlink();
}

void CanvasBatchIntermediateRenderer::AddSubBatch(const DrawBuffersRange& range, ShaderPropertySheet& properties)
{
    // One reference per sub-batch: a sheet used by two sub-batches is held twice and released
    // twice.
    properties.AddRef();
    m_SubBatches.push_back(CanvasSubBatch{range, &properties});
}

// Leaves the renderer in its list but with no sub-batches, so FillRenderNode refuses it from then
// on. Nodes filled earlier hold their own references and can still draw.
void CanvasBatchIntermediateRenderer::ReleaseAssets()
{
    ReleaseAndClear(m_VertexBuffer);
    ReleaseAndClear(m_IndexBuffer);
    for (CanvasSubBatch& sub : m_SubBatches)
        ReleaseAndClear(sub.properties);
    m_SubBatches = dynamic_array<CanvasSubBatch>(MemLabel::DynamicArray);
}

// Returns the node's index, or -1 when there are no sub-batches, the chunk gives no memory or the
// base class refuses.
uint32_t CanvasBatchIntermediateRenderer::FillRenderNode(RenderNode* nodes, const RenderNodeFillRequest& request)
{
    if (m_SubBatches.empty())
        return uint32_t(-1);
    // The node data first: a refused chunk then leaves no node holding the
    // references the base fill takes.
    const uint32_t count = static_cast<uint32_t>(m_SubBatches.size());
    auto* data = static_cast<CanvasBatchDrawData*>(AllocateRenderNodeData(*request.chunk, sizeof(CanvasBatchDrawData)));
    auto* copies =
        data != nullptr ? static_cast<CanvasSubBatch*>(AllocateRenderNodeData(*request.chunk, sizeof(CanvasSubBatch) * count)) : nullptr;
    if (copies == nullptr)
        return uint32_t(-1);
    const uint32_t index = BaseRenderer::FillRenderNode(nodes, request);
    if (index == uint32_t(-1))
        return index;
    RenderNode& node = nodes[index];
    node.perClassData = data;
    // The node keeps the low 16 bits of the order, so values from 0 to 65535 arrive unchanged.
    node.canvasBatchOrder = static_cast<uint16_t>(m_CanvasBatchOrder);
    node.singleDraw = &CanvasBatchIntermediateRenderer::Draw;
    node.cleanup = &CanvasBatchIntermediateRenderer::Cleanup;
    if (m_VertexBuffer != nullptr)
        m_VertexBuffer->AddRef();
    if (m_IndexBuffer != nullptr)
        m_IndexBuffer->AddRef();
    // The byte copy duplicates the sheet pointers without counting them, so the loop below adds
    // the node's reference to each sheet.
    std::memcpy(copies, m_SubBatches.data(), sizeof(CanvasSubBatch) * count);
    for (uint32_t i = 0; i < count; ++i)
        if (copies[i].properties != nullptr)
            copies[i].properties->AddRef();
    *data = CanvasBatchDrawData{m_VertexBuffer, m_IndexBuffer, m_VertexStride, m_VertexDeclaration, count, copies};
    return index;
}

// Reads only the node's data, never the renderer. The sub-batches share one vertex stream and are
// drawn in the order they were added, each after its own properties are set. A null pass gives a
// channel mask of 0.
void CanvasBatchIntermediateRenderer::Draw(const RenderNode* nodes, uint32_t nodeIndex, const uint32_t* pass, uint32_t)
{
    const CanvasBatchDrawData& data = *static_cast<const CanvasBatchDrawData*>(nodes[nodeIndex].perClassData);
    GfxDevice& device = GetGfxDevice();
    const VertexStreamSource stream{data.vertexBuffer != nullptr ? data.vertexBuffer->GetBuffer() : nullptr, uint32_t(data.vertexStride)};
    GfxBuffer* indices = data.indexBuffer != nullptr ? data.indexBuffer->GetBuffer() : nullptr;
    for (uint32_t i = 0; i < data.subBatchCount; ++i)
    {
        if (data.subBatches[i].properties != nullptr)
            device.SetShaderPropertiesCopied(*data.subBatches[i].properties);
        device.DrawBuffers(indices, &stream, 1, &data.subBatches[i].range, 1, data.vertexDeclaration, pass != nullptr ? *pass : 0);
    }
}

// Gives back exactly the references FillRenderNode took. The structures themselves came from the
// request's chunk and are not freed here.
void CanvasBatchIntermediateRenderer::Cleanup(RenderNodeQueue& queue, uint32_t index)
{
    auto* data = static_cast<CanvasBatchDrawData*>(queue.GetNodes()[index].perClassData);
    if (data == nullptr)
        return;
    ReleaseAndClear(data->vertexBuffer);
    ReleaseAndClear(data->indexBuffer);
    for (uint32_t i = 0; i < data->subBatchCount; ++i)
        ReleaseAndClear(data->subBatches[i].properties);
}
