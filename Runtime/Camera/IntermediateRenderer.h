#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Camera;
class SharedGfxBuffer;
class ThreadSharedObject;

// A renderer made for the draws of one frame: not a component, its transform
// fixed at creation, destroyed when its list is cleared. Main thread.
class IntermediateRenderer : public BaseRenderer
{
public:
    explicit IntermediateRenderer(int32_t type) : BaseRenderer(type) {}
    ~IntermediateRenderer() override;

    int32_t GetLayer() const override { return m_Layer; }
    int32_t GetMaterialCount() const override { return 1; }
    InstanceID GetMaterial(int32_t) const override { return m_Material; }
    void UpdateTransformInfo() override {}
    virtual uint32_t GetLayerMask() const { return 1u << m_Layer; }
    virtual void OnReleaseHook() {}

    // A layer outside 0-31 is stored as 0 (a negative one would make the mask
    // shift by a negative count).
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, InstanceID material, int32_t layer, int32_t castShadows,
                    bool receiveShadows);

protected:
    InstanceID m_Material = 0;
    ThreadSharedObject* m_SharedReference = nullptr;
    int32_t m_Layer = 0;
};

// Adds the renderer to the camera's intermediate list, or with no camera to
// the renderer scene's global one.
void AddIntermediateRenderer(IntermediateRenderer& renderer, Camera* camera);

class AssetUserList;

// What an owner of shared geometry tells its users when the geometry goes:
// an intrusive list of users, each in at most one list.
class AssetUser
{
public:
    virtual ~AssetUser() = default;
    virtual void OnAssetReleased() = 0;
    virtual void OnAssetChanged() {}

    void Unlink();
    void LinkTo(AssetUserList& owner);
    AssetUserList* GetOwner() const { return m_Owner; }

private:
    friend class AssetUserList;
    AssetUser* m_Next = nullptr;
    AssetUser** m_PreviousNext = nullptr;
    AssetUserList* m_Owner = nullptr;
};

class AssetUserList
{
public:
    ~AssetUserList() { ReleaseUsers(); }
    // Tells every user, head first; each unlinks itself.
    void ReleaseUsers();
    AssetUser* GetHead() const { return m_Head; }

private:
    friend class AssetUser;
    AssetUser* m_Head = nullptr;
};

// One draw range of a canvas batch with its own sheet (one reference held).
struct CanvasSubBatch
{
    DrawBuffersRange range;
    ShaderPropertySheet* properties;
};

// The render node's per-class data of a canvas batch: its own references on
// the buffers and on each copied sub-batch's sheet.
struct CanvasBatchDrawData
{
    SharedGfxBuffer* vertexBuffer;
    SharedGfxBuffer* indexBuffer;
    int32_t vertexStride;
    VertexDeclaration* vertexDeclaration;
    uint32_t subBatchCount;
    CanvasSubBatch* subBatches;
};

// One canvas batch of one frame: shared vertex and index buffers and the
// sub-batches drawn from them, in order. From the pool
// "CanvasBatchIntermediateRenderer".
class CanvasBatchIntermediateRenderer final : public IntermediateRenderer, public AssetUser
{
public:
    static CanvasBatchIntermediateRenderer* Create(AssetUserList* owner, SharedGfxBuffer* vertexBuffer, VertexDeclaration* declaration,
                                                   int32_t vertexStride, SharedGfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                                                   int32_t canvasBatchOrder, const AABB& localBounds, InstanceID material, int32_t layer,
                                                   int32_t castShadows, bool receiveShadows, Camera* camera);
    ~CanvasBatchIntermediateRenderer() override;
    static void* operator new(size_t size);
    static void operator delete(void* pointer) noexcept;

    void AddSubBatch(const DrawBuffersRange& range, ShaderPropertySheet& properties);
    virtual void ReleaseAssets();
    void OnAssetReleased() override { ReleaseAssets(); }

    uint32_t FillRenderNode(RenderNode* nodes, const RenderNodeFillRequest& request) override;
    size_t GetSubBatchCount() const { return m_SubBatches.size(); }
    const CanvasSubBatch& GetSubBatch(size_t index) const { return m_SubBatches[index]; }
    // The canvas's sorting layer and order, packed by the canvas.
    uint32_t GetSortingValue() const { return m_SortingValue; }
    void SetSortingValue(uint32_t value) { m_SortingValue = value; }

    static void Draw(const RenderNode* nodes, uint32_t nodeIndex, const uint32_t* pass, uint32_t subsetIndex);
    static void Cleanup(RenderNodeQueue& queue, uint32_t index);

private:
    CanvasBatchIntermediateRenderer();

    SharedGfxBuffer* m_VertexBuffer = nullptr;
    SharedGfxBuffer* m_IndexBuffer = nullptr;
    int32_t m_VertexStride = 0;
    VertexDeclaration* m_VertexDeclaration = nullptr;
    int32_t m_CanvasBatchOrder = 0;
    uint32_t m_SortingValue = 0;
    dynamic_array<CanvasSubBatch> m_SubBatches{MemLabel::DynamicArray};
};
