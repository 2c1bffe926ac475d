// Intermediate renderers: the stored layer, the lists they join, and the
// canvas batch's node with its own references, drawn range after sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraPage.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/Geometry/SharedGfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"

namespace
{
// Sheets handed over and ranges drawn, in call order.
class CanvasRecordingDevice : public NullGfxDevice
{
public:
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override
    {
        // Only the first float is logged, which is enough because the fixture gives each sheet a
        // different one. std::to_string prints six decimals, so 1 becomes "1.000000".
        events.push_back("sheet " + std::to_string(properties.GetFloatAt(0)));
        NullGfxDevice::SetShaderPropertiesCopied(properties);
    }
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
                     int32_t rangeCount, VertexDeclaration* declaration, uint32_t channelMask) override
    {
        // Reads the first range and first stream without checking the counts, so each draw must
        // bring at least one of both; further ranges in a call would not show up.
        events.push_back("draw " + std::to_string(ranges[0].firstIndex) + " stride " + std::to_string(streams[0].stride) + " channels " +
                         std::to_string(channelMask));
        NullGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, channelMask);
    }
    std::vector<std::string> events;
};

GfxDevice* MakeCanvasRecordingDevice(int32_t)
{
    return KORVA_NEW(CanvasRecordingDevice, MemLabel::GfxDevice);
}

// The centre's z of 5 is what the layer test later looks for in the scene's stored bounds.
const AABB kCanvasBox(Vector3f(0.0f, 0.0f, 5.0f), Vector3f(1.0f, 1.0f, 1.0f));

// Holds one reference of its own to each sheet and buffer. Expected counts are therefore 1 for the
// fixture, plus 1 for a live batch and 1 for a queued node.
class IntermediateRendererTest : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        // The capabilities exist before the device is initialised and are destroyed after it in
        // TearDown.
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        // The override is in force only for this one initialisation; it is also what makes the
        // cast to the recording type below valid.
        SetGfxDeviceFactoryOverride(&MakeCanvasRecordingDevice);
        m_Device = static_cast<CanvasRecordingDevice*>(InitializeGfxDevice(0));
        SetGfxDeviceFactoryOverride(nullptr);
        ASSERT_NE(m_Device, nullptr);
        m_Material = Material::CreateMaterial(nullptr, 0);
        m_Made.push_back(m_Material->GetInstanceID());
        // The reference gained by the call is given back at once, so the fixture holds none on the
        // shared data.
        m_Material->AcquireSharedMaterialData()->Release();
        m_Vertices = new SharedGfxBuffer(nullptr);
        m_Indices = new SharedGfxBuffer(nullptr);
        for (int i = 0; i < 3; ++i)
        {
            m_Sheets[i] = new ShaderPropertySheet(MemLabel::Material);
            // The sheets carry 1, 2 and 3, which is how the recorded events tell them apart.
            m_Sheets[i]->SetFloat(100 + i, 0, float(i + 1));
        }
    }
    void TearDown() override
    {
        // Renderers go first, so their references are dropped before the fixture releases its own,
        // and all of that happens while the device still exists.
        GetRendererScene().ClearIntermediateRenderers();
        for (ShaderPropertySheet* sheet : m_Sheets)
            sheet->Release();
        m_Vertices->Release();
        m_Indices->Release();
        CameraSceneTest::TearDown();
        DestroyGfxDevice();
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    }
    // Without a camera the batch joins the scene's list, and without an owner it joins no user
    // list. The list it is in destroys it, so callers never delete the result. The stride of 24
    // and the order of 3 reappear in the recorded draws and in the node.
    CanvasBatchIntermediateRenderer* MakeBatch(int32_t layer, Camera* camera = nullptr, AssetUserList* owner = nullptr)
    {
        Matrix4x4f matrix;
        matrix.SetIdentity();
        return CanvasBatchIntermediateRenderer::Create(owner, m_Vertices, nullptr, 24, m_Indices, matrix, 3, kCanvasBox,
                                                       m_Material->GetInstanceID(), layer, 0, true, camera);
    }
    // The ranges start at index 0, 6 and 12 and are paired with sheets 0, 1 and 2, so a wrong
    // pairing shows in the event order.
    void AddSubBatches(CanvasBatchIntermediateRenderer& batch)
    {
        for (uint32_t i = 0; i < 3; ++i)
        {
            DrawBuffersRange range{};
            range.firstIndex = 6 * i;
            range.indexCount = 6;
            batch.AddSubBatch(range, *m_Sheets[i]);
        }
    }

    CanvasRecordingDevice* m_Device = nullptr;
    Material* m_Material = nullptr;
    SharedGfxBuffer* m_Vertices = nullptr;
    SharedGfxBuffer* m_Indices = nullptr;
    ShaderPropertySheet* m_Sheets[3] = {};
};

TEST_F(IntermediateRendererTest, ALayerOutside0To31IsStoredAs0)
{
    struct Case
    {
        int32_t layer, stored;
    };
    // 31 is the last valid layer and 32 the first invalid one. An invalid layer falls back to 0
    // and so to mask 1, while 5 gives mask 32.
    for (const Case& c : {Case{40, 0}, Case{-1, 0}, Case{31, 31}, Case{5, 5}, Case{32, 0}})
    {
        CanvasBatchIntermediateRenderer* batch = MakeBatch(c.layer);
        EXPECT_EQ(batch->GetLayer(), c.stored) << c.layer;
        EXPECT_EQ(batch->GetLayerMask(), 1u << c.stored) << c.layer;
    }
    // With no camera each went to the renderer scene's global list.
    IntermediateRenderers& global = GetRendererScene().GetIntermediateRenderers();
    ASSERT_EQ(global.nodes.size(), 5u);
    EXPECT_EQ(global.nodes[0].layer, 0);
    // Nodes keep creation order, so index 3 is the row with layer 5.
    EXPECT_EQ(global.nodes[3].layer, 5);
    EXPECT_EQ(global.bounds[3].m_Center.z, 5.0f);

    // With a camera, only that camera's list.
    Camera& camera = MakeCamera("Eye");
    MakeBatch(2, &camera);
    EXPECT_EQ(global.nodes.size(), 5u);
    EXPECT_EQ(camera.GetIntermediateRenderers().nodes.size(), 1u);
    // TearDown clears the scene's list, not this one, so the test empties the camera's list
    // itself.
    camera.ClearIntermediateRenderers();
}

TEST_F(IntermediateRendererTest, TheNodeDrawsEachRangeAfterItsSheetAndKeepsItsReferences)
{
    CanvasBatchIntermediateRenderer* batch = MakeBatch(0);
    AddSubBatches(*batch);
    // The fixture and the batch hold one reference each.
    EXPECT_EQ(m_Sheets[0]->GetRefCount(), 2);
    EXPECT_EQ(m_Vertices->GetRefCount(), 2);

    // Culled and queued as a camera does.
    Camera& camera = MakeCamera("Eye");
    CullResults results;
    camera.Cull(results, 0);
    RenderNodeQueue queue;
    ASSERT_TRUE(queue.Prepare(results, 0));
    ASSERT_EQ(queue.size(), 1u);
    const RenderNode& node = queue.GetNode(0);
    EXPECT_EQ(node.canvasBatchOrder, 3);
    // Preparing the queue adds the node's own reference to the other two.
    EXPECT_EQ(m_Sheets[1]->GetRefCount(), 3);
    EXPECT_EQ(m_Indices->GetRefCount(), 3);

    // 0x85 is 133 in decimal, the form in which the device records it.
    const uint32_t channels = 0x85;
    // Drops anything recorded during setup and culling, so the list holds this draw alone.
    m_Device->events.clear();
    // The node is drawn directly through its function pointer, without a render loop around it.
    node.singleDraw(queue.GetNodes(), 0, &channels, 0);
    const std::vector<std::string> expected = {"sheet 1.000000", "draw 0 stride 24 channels 133",
                                               "sheet 2.000000", "draw 6 stride 24 channels 133",
                                               "sheet 3.000000", "draw 12 stride 24 channels 133"};
    EXPECT_EQ(m_Device->events, expected);

    // The renderer goes first; the node's references keep everything alive.
    GetRendererScene().ClearIntermediateRenderers();
    // The fixture and the node remain; clearing the queue below removes the node's share and
    // leaves 1.
    EXPECT_EQ(m_Sheets[2]->GetRefCount(), 2);
    EXPECT_EQ(m_Vertices->GetRefCount(), 2);
    queue.Clear();
    EXPECT_EQ(m_Sheets[2]->GetRefCount(), 1);
    EXPECT_EQ(m_Vertices->GetRefCount(), 1);
    EXPECT_EQ(m_Indices->GetRefCount(), 1);
}

TEST_F(IntermediateRendererTest, ReleasedAssetsGiveNoNode)
{
    AssetUserList owner;
    CanvasBatchIntermediateRenderer* batch = MakeBatch(0, nullptr, &owner);
    AddSubBatches(*batch);
    EXPECT_EQ(owner.GetHead(), static_cast<AssetUser*>(batch));
    // Empties the batch but does not destroy it: the scene's list still holds it, so the calls on
    // batch below remain valid.
    owner.ReleaseUsers();
    EXPECT_EQ(owner.GetHead(), nullptr);
    EXPECT_EQ(batch->GetSubBatchCount(), 0u);
    EXPECT_EQ(m_Sheets[0]->GetRefCount(), 1);
    EXPECT_EQ(m_Vertices->GetRefCount(), 1);

    RenderNodeQueue queue;
    // The fill request carries a chunk for node data. It is declared after the queue whose
    // allocator it uses, so it is destroyed first.
    PageAllocatorChunk chunk(queue.GetNodeDataAllocator());
    std::vector<RenderNode> nodes(1);
    // uint32_t(-1) is the answer for no node: with its buffers and sub-batches released, the batch
    // has nothing to draw.
    EXPECT_EQ(batch->FillRenderNode(nodes.data(), RenderNodeFillRequest{batch, 0.0f, 0, &chunk}), uint32_t(-1));

    // A renderer destroyed while still linked leaves its owner's list.
    AssetUserList other;
    MakeBatch(0, nullptr, &other);
    // Destroys the emptied batch from above as well as the new one, whose destruction must unlink
    // it from the owner.
    GetRendererScene().ClearIntermediateRenderers();
    EXPECT_EQ(other.GetHead(), nullptr);
}
// What the canvas module reaches through the camera page: the renderer with
// its sorting value, in the camera's list, its sub-batches holding their sheets.
TEST_F(IntermediateRendererTest, ThePageMakesCanvasBatchesForTheCanvasModule)
{
    // A page of the test's own is called directly, so the result does not depend on which camera
    // services are installed.
    CameraPage page;
    Camera& camera = MakeCamera("Eye");
    AssetUserList users;
    Matrix4x4f matrix;
    matrix.SetIdentity();
    CanvasBatchRendererRequest request;
    request.users = &users;
    request.vertexBuffer = m_Vertices;
    request.vertexStride = 60;
    request.indexBuffer = m_Indices;
    // Passed by address, so the matrix must live at least until the renderer has been created.
    request.matrix = &matrix;
    request.canvasBatchOrder = 7;
    request.localBounds = kCanvasBox;
    request.material = m_Material->GetInstanceID();
    request.layer = 5;
    // The top bit is set, so the value survives only if it is carried as unsigned 32-bit
    // throughout.
    request.sortingValue = 0x80008000u;
    request.camera = &camera;
    CanvasBatchIntermediateRenderer* batch = page.CreateCanvasBatchRenderer(request);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->GetSortingValue(), 0x80008000u);
    EXPECT_EQ(batch->GetLayer(), 5);
    EXPECT_EQ(users.GetHead(), static_cast<AssetUser*>(batch));
    EXPECT_EQ(camera.GetIntermediateRenderers().nodes.size(), 1u);
    DrawBuffersRange range{};
    range.indexCount = 6;
    page.AddCanvasSubBatch(*batch, range, *m_Sheets[0]);
    EXPECT_EQ(batch->GetSubBatchCount(), 1u);
    // Nothing has been culled or queued here, so the count is 2: the fixture and the batch.
    EXPECT_EQ(m_Sheets[0]->GetRefCount(), 2);
    EXPECT_EQ(m_Vertices->GetRefCount(), 2);
    // Destroys the batch, which leaves the user list while that list, a local of this test, still
    // exists.
    camera.ClearIntermediateRenderers();
    EXPECT_EQ(users.GetHead(), nullptr);
}
} // namespace
