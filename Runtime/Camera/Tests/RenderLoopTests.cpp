// The render loop context's lists and orders, the forward loop's passes,
// jobs and custom draw nodes, and the camera's render sequence, on a null
// device that records its clears. Shaders are built from stored
// descriptions; nodes draw through a callback that logs what it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/Common/StoredTestShaders.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// A null device that keeps the clears it was asked for.
class ClearRecordingDevice : public NullGfxDevice
{
public:
    // Keeps the flag mask and the colour of one call. The depth and stencil values are passed on
    // to the base class but not recorded, so a test cannot check them here.
    struct ClearCall
    {
        uint32_t flags;
        ColorRGBAf color;
    };
    std::vector<ClearCall> clears;
    // Records the request first and then hands it to the null device. Entries pile up in call
    // order until a test empties the list.
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil) override
    {
        clears.push_back({clearFlags, color});
        NullGfxDevice::Clear(clearFlags, color, depth, stencil);
    }
};

// Has the signature the device factory override expects. The integer argument plays no part in
// which device is made.
GfxDevice* CreateClearRecordingDevice(int32_t)
{
    return new ClearRecordingDevice();
}

// What the test nodes and custom draw nodes drew, in order: node indices,
// custom nodes as 1000 + index.
std::vector<uint32_t> s_Drawn;

// Installed by AddNode as the single draw callback, so a renderer node that gets drawn leaves its
// index in the log. The index counts within the node array that Attach builds.
void LogSingleDraw(const RenderNode*, uint32_t nodeIndex, const uint32_t*, uint32_t)
{
    s_Drawn.push_back(nodeIndex);
}

// The offset keeps custom nodes apart from renderer nodes as long as a test has fewer than 1000
// nodes. With four renderer nodes the first custom node has index 4 and is logged as 1004.
void LogCustomDraw(RenderNodeQueue&, uint32_t nodeIndex, ShaderPassContext&)
{
    s_Drawn.push_back(1000 + nodeIndex);
}
// One record shared by the custom nodes. It has static storage, so the pointer kept in
// perClassData stays valid however often the node vectors are copied.
const CustomDrawNodeData s_CustomDraw{&LogCustomDraw, nullptr};

// Sets up the device, caps and pass context that the render loop reads, and holds what a test
// makes. A test adds nodes first, then calls Attach, then builds or runs lists: Attach copies the
// nodes, so later additions do not reach the context. TearDown gives back what the fixture created
// and leaves alone what was there before.
class RenderLoopFixture : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        // The whole struct is copied because tests overwrite single caps, such as shaderCaps or
        // hasDeferredShading. TearDown writes the copy back so that later tests do not see the
        // changes.
        m_SavedCaps = *GetGraphicsCaps();
        // A device that already exists is used as it is. Creating one sets m_OwnsDevice, and
        // TearDown destroys the device only in that case.
        if (!IsGfxDevice())
        {
            SetGfxDeviceFactoryOverride(&CreateClearRecordingDevice);
            InitializeGfxDevice(0);
            // The override is removed straight after use, so a later device initialisation in the
            // same process does not get the recording device by accident.
            SetGfxDeviceFactoryOverride(nullptr);
            m_OwnsDevice = true;
        }
        // The cast gives null when a device of another type was already there. A test that reads
        // the recorded clears must therefore check m_Device first.
        m_Device = dynamic_cast<ClearRecordingDevice*>(&GetGfxDevice());
        // The same ownership rule as for the device: a pass context found here is kept, one made
        // here is destroyed in TearDown.
        if (GetDefaultPassContextPtr() == nullptr)
        {
            CreateDefaultPassContext();
            m_OwnsPassContext = true;
        }
        // The log is a global and would otherwise still hold the draws of the previous test.
        s_Drawn.clear();
    }
    void TearDown() override
    {
        // Gives back the references taken in MakeMaterial while the materials they came from still
        // exist.
        for (SharedMaterialData* data : m_SharedData)
            data->Release();
        // Newest first, so an object made later, such as a material, goes before the objects it
        // may refer to.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroySingleObject(*it);
        // Undoes SetUp in reverse: the pass context goes before the device, and the caps are put
        // back after both.
        if (m_OwnsPassContext)
            DestroyDefaultPassContext();
        if (m_OwnsDevice)
            DestroyGfxDevice();
        *GetGraphicsCaps() = m_SavedCaps;
        CameraSceneTest::TearDown();
    }

    Shader* MakeShader(const char* name, std::vector<SerializedSubShader> subShaders)
    {
        return MakeStoredTestShader(name, std::move(subShaders), m_Objects);
    }
    // A material of the shader with its shared data held by the test.
    SharedMaterialData* MakeMaterial(Shader* shader)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Objects.push_back(material);
        // Takes a reference that TearDown releases. The raw pointer returned can be put into node
        // material lists without further counting, since it is held until the test ends.
        SharedMaterialData* data = material->AcquireSharedMaterialData();
        m_SharedData.push_back(data);
        return data;
    }
    // A node at the position drawing the materials (queue -1: the shader's).
    RenderNode& AddNode(const Vector3f& position, std::vector<RenderNodeMaterial> materials)
    {
        // m_Materials and m_Nodes grow together, so index i in one belongs to index i in the
        // other. Attach relies on this when it sets the material pointers.
        m_Materials.push_back(std::move(materials));
        RenderNode node{};
        node.worldMatrix.SetIdentity();
        // Only the bounds carry the position; the world matrix stays the identity. Each half
        // extent is 0.5, so the box is one unit wide around the position.
        node.worldBounds = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
        node.data = RendererDataBlock{};
        // An empty material list is allowed and gives a count of zero.
        node.materialCount = int32_t(m_Materials.back().size());
        node.singleDraw = &LogSingleDraw;
        m_Nodes.push_back(node);
        // The reference is good only until the next AddNode, because the vector may move its
        // elements when it grows. Callers set extra fields on it before adding another node.
        return m_Nodes.back();
    }
    void AddCustomNode(int32_t queuePosition)
    {
        RenderNode node{};
        node.nodeKind = kCustomDrawNodeKind;
        // For a custom draw node the layer field holds the queue position at which it is to run.
        node.layer = queuePosition;
        // The cast drops const because the field is a pointer to non-const data. LogCustomDraw
        // does not write to the record.
        node.perClassData = const_cast<CustomDrawNodeData*>(&s_CustomDraw);
        m_CustomNodes.push_back(node);
    }
    // The context over the nodes made so far, renderer nodes first.
    void Attach(RenderLoopContext& context, Camera& camera)
    {
        // A fresh copy is made on each call, replacing the array an earlier Attach pointed its
        // context at. Only the context attached last may be used.
        m_AllNodes = m_Nodes;
        for (size_t i = 0; i < m_AllNodes.size(); ++i)
            m_AllNodes[i].materials = m_Materials[i].data();
        // Custom nodes follow the renderer nodes, so custom node i gets index m_Nodes.size() + i.
        m_AllNodes.insert(m_AllNodes.end(), m_CustomNodes.begin(), m_CustomNodes.end());
        context.camera = &camera;
        context.nodeQueue = &m_Queue;
        context.commandBufferQueue = &m_Queue;
        // The context holds a bare pointer into m_AllNodes, so that vector must not change while
        // the context is in use.
        context.nodes = m_AllNodes.data();
        context.nodeCount = uint32_t(m_AllNodes.size());
        // Marks where the renderer nodes end and the custom draw nodes begin in the joined array.
        context.rendererNodeCount = uint32_t(m_Nodes.size());
        // Comes last, once the camera, queues and node ranges it is to work with are filled in.
        PrepareRenderLoopContext(context);
    }
    // A camera looking down +z from the origin.
    Camera& MakeLoopCamera(bool orthographic = false)
    {
        Camera& camera = MakeCamera("Loop");
        camera.SetOrthographic(orthographic);
        return camera;
    }

    // Null when the active device is not a recording one.
    ClearRecordingDevice* m_Device = nullptr;
    GraphicsCaps m_SavedCaps;
    // Set only if SetUp created the device; the flag for the pass context below works the same
    // way.
    bool m_OwnsDevice = false;
    bool m_OwnsPassContext = false;
    std::vector<Object*> m_Objects;
    std::vector<SharedMaterialData*> m_SharedData;
    std::vector<std::vector<RenderNodeMaterial>> m_Materials;
    std::vector<RenderNode> m_Nodes;
    std::vector<RenderNode> m_CustomNodes;
    // The joined array that an attached context points into, renderer nodes first.
    std::vector<RenderNode> m_AllNodes;
    RenderNodeQueue m_Queue;
};

// ---- Lists ------------------------------------------------------------------------------

class RenderLoopListTest : public RenderLoopFixture
{
};

TEST_F(RenderLoopListTest, QueuesSubmeshesAndWhatAddsNothing)
{
    Shader* shader = MakeShader("Lists", {StoredSubShader({"ForwardBase"})});
    SharedMaterialData* material = MakeMaterial(shader);
    // Queue 2500 is the last one that counts as opaque. Node 1, one queue higher at 2501, goes to
    // the transparent list.
    AddNode(Vector3f(0, 0, 10), {{material, 2500}});
    AddNode(Vector3f(0, 0, 10), {{material, 2501}});
    // Three materials over a static batch of two submeshes starting at 5. The submesh stops at the
    // last one in the batch, so the materials get 5, 6 and 6.
    RenderNode& batched = AddNode(Vector3f(0, 0, 10), {{material, 2000}, {material, 2000}, {material, 2000}});
    batched.data.staticBatchFirstSubMesh = 5;
    batched.data.staticBatchSubMeshCount = 2;
    // The first submesh is set but the batch count stays zero, so nothing limits the index and the
    // three materials get 5, 6 and 7.
    AddNode(Vector3f(0, 0, 10), {{material, 2000}, {material, 2000}, {material, 2000}}).data.staticBatchFirstSubMesh = 5;
    // A node with these flag bits adds no entry although it has a material. The node after it adds
    // none because it has no materials at all.
    AddNode(Vector3f(0, 0, 10), {{material, 2000}}).data.flags = 0xC0;
    AddNode(Vector3f(0, 0, 10), {});
    RenderLoopContext context;
    Attach(context, MakeLoopCamera());
    BuildRenderObjectLists(context);

    ASSERT_EQ(context.transparentObjects.size(), 1u);
    EXPECT_EQ(context.transparentObjects[0].nodeIndex, 1u);
    std::vector<std::pair<uint32_t, uint16_t>> opaque;
    for (const RenderObjectEntry& entry : context.opaqueObjects)
        opaque.push_back({entry.nodeIndex, entry.submesh});
    // Pairs of node index and submesh, by node and then by material. Nodes 1, 4 and 5 are missing:
    // one is transparent and two add nothing.
    const std::vector<std::pair<uint32_t, uint16_t>> expected = {{0, 0}, {2, 5}, {2, 6}, {2, 6}, {3, 5}, {3, 6}, {3, 7}};
    EXPECT_EQ(opaque, expected);
    EXPECT_EQ(context.opaqueObjects[0].shader, shader);
    // Without a replacement shader no subshader has been chosen, which the entry shows as -1.
    EXPECT_EQ(context.opaqueObjects[0].subshaderIndex, -1);
    // Entry 2 is the second material of node 2. The material index still counts materials, even
    // where the submesh has been held at the batch's last one.
    EXPECT_EQ(context.opaqueObjects[2].materialIndex, 1);
}

// Mode 0 follows the projection: view depth for an orthographic camera, squared distance for a
// perspective one. Mode 1 takes the squared distance and mode 2 the view depth for both. The
// stored value is negative, so farther objects have smaller numbers and an ascending sort puts
// them first.
TEST_F(RenderLoopListTest, SortModesChooseViewDepthOrSquaredDistanceAndTheBiasMovesOnlyTheDistance)
{
    Shader* shader = MakeShader("Sort", {StoredSubShader({"ForwardBase"})});
    SharedMaterialData* material = MakeMaterial(shader);
    struct Case
    {
        bool orthographic;
        int32_t mode;
        float distance;
    };
    // The node at (3, 4, 10): view depth 10 (view z -10), squared distance 125.
    const Case cases[] = {{true, 0, -10.0f},   {false, 0, -125.0f}, {true, 1, -125.0f},
                          {false, 1, -125.0f}, {true, 2, -10.0f},   {false, 2, -10.0f}};
    for (const Case& c : cases)
    {
        // Both vectors are emptied together because they are matched by index. The node of the
        // previous case would otherwise add a second entry.
        m_Nodes.clear();
        m_Materials.clear();
        AddNode(Vector3f(3, 4, 10), {{material, 3000}}).sortBias = 2.0f;
        Camera& camera = MakeLoopCamera(c.orthographic);
        camera.SetTransparencySortMode(c.mode);
        RenderLoopContext context;
        Attach(context, camera);
        BuildRenderObjectLists(context);
        ASSERT_EQ(context.transparentObjects.size(), 1u);
        // The bias is subtracted from the sort distance: -125 becomes -127 and -10 becomes -12.
        // The depth checked next stays at 10 in all six cases.
        EXPECT_FLOAT_EQ(context.transparentObjects[0].distance, c.distance - 2.0f) << c.orthographic << " mode " << c.mode;
        EXPECT_FLOAT_EQ(context.transparentObjects[0].depth, 10.0f);
    }
}

TEST_F(RenderLoopListTest, AReplacementShaderReplacesEveryShaderAndDropsMaterialsWithoutASubshader)
{
    // The replacement's subshaders are matched by the value of the RenderType tag. Opaque finds
    // subshader 0, Glass finds subshader 1, and Other finds none, which drops the material.
    Shader* replacement = MakeShader("Replace", {StoredSubShader({"Always"}, "Opaque"), StoredSubShader({"Always"}, "Glass")});
    Shader* opaque = MakeShader("Opaque", {StoredSubShader({"ForwardBase"}, "Opaque")});
    Shader* glass = MakeShader("Glass", {StoredSubShader({"ForwardBase"}, "Glass")});
    Shader* other = MakeShader("Other", {StoredSubShader({"ForwardBase"}, "Other")});
    // Each node has one material that finds a subshader and one that does not, so a single entry
    // per list shows that materials are dropped one by one and not with their node.
    AddNode(Vector3f(0, 0, 10), {{MakeMaterial(opaque), 2000}, {MakeMaterial(other), 2000}});
    AddNode(Vector3f(0, 0, 10), {{MakeMaterial(glass), 3000}, {MakeMaterial(other), 3000}});
    RenderLoopContext context;
    Attach(context, MakeLoopCamera());
    // The replacement is read while the lists are built, so setting it after Attach and before the
    // build is enough.
    context.replacement.replacementShader = replacement;
    context.replacement.tag = ShaderTagNameToID("RenderType");
    BuildRenderObjectLists(context);
    ASSERT_EQ(context.opaqueObjects.size(), 1u);
    ASSERT_EQ(context.transparentObjects.size(), 1u);
    EXPECT_EQ(context.opaqueObjects[0].shader, replacement);
    EXPECT_EQ(context.opaqueObjects[0].subshaderIndex, 0);
    // The glass object still lands in the transparent list: its queue comes from the node's own
    // material entry, while the shader comes from the replacement.
    EXPECT_EQ(context.transparentObjects[0].shader, replacement);
    EXPECT_EQ(context.transparentObjects[0].subshaderIndex, 1);
}

TEST_F(RenderLoopListTest, TemporaryTextureSlots)
{
    CameraRenderLoop loop;
    // The address serves as a recognisable non-null value for the comparisons below. It does not
    // point at a real texture.
    auto* stored = reinterpret_cast<RenderTexture*>(&loop);
    for (int32_t slot : {-1, 0, 1, 4, 15, 16})
        loop.SetTempTexture(slot, stored);
    EXPECT_EQ(loop.GetTempTexture(0), stored);
    EXPECT_EQ(loop.GetTempTexture(4), stored);
    EXPECT_EQ(loop.GetTempTexture(15), stored);
    // Slot 1 refuses to store. The getter is only required to return something else, while the
    // array entry itself must still be null.
    EXPECT_NE(loop.GetTempTexture(1), stored);
    EXPECT_EQ(loop.temporaryTextures[1], nullptr);
    // Indices just below and just above the sixteen slots give null and do not read outside the
    // array.
    EXPECT_EQ(loop.GetTempTexture(-1), nullptr);
    EXPECT_EQ(loop.GetTempTexture(16), nullptr);
    // The stored address is no texture, so the slots are emptied before the loop goes out of
    // scope.
    std::fill(std::begin(loop.temporaryTextures), std::end(loop.temporaryTextures), nullptr);
}

// ---- Orders -----------------------------------------------------------------------------

class RenderLoopOrderTest : public ::testing::Test
{
protected:
    // Two entries equal in everything; each case makes a come first at one key.
    void Reset()
    {
        // Clears what the previous case changed, so that the cases do not add up.
        m_Nodes[0] = RenderNode{};
        m_Nodes[1] = RenderNode{};
        for (int i = 0; i < 2; ++i)
        {
            // Both entries share material 7, queue 2000 and distance 1.0 and differ only in their
            // node index. A case then raises or lowers one side against these values.
            m_Objects[i] = RenderObjectEntry{nullptr, 7, uint32_t(i), 2000, 0, 0, 0, 1.0f, 1.0f, 0, 0, nullptr};
            m_Passes[i] = RenderPassEntry{nullptr, uint32_t(i), 0};
        }
    }
    RenderNode m_Nodes[2];
    RenderObjectEntry m_Objects[2];
    RenderPassEntry m_Passes[2];
};

using OrderCase = std::pair<const char*, std::function<void(RenderNode* nodes, RenderObjectEntry* objects, RenderPassEntry* passes)>>;

TEST_F(RenderLoopOrderTest, EachKeyOfTheForwardOrdersDecidesWhenTheEarlierOnesAreEqual)
{
    // Distance appears as two keys. The front-to-back key looks at the float's high byte: 1.0 is
    // 0x3F800000 and 1e30 begins with 0x71, so 1.0 comes first. 1.5 is 0x3FC00000 with the same
    // high byte 0x3F, so the later key decides on the full value, and there the larger distance
    // comes first. The last case changes nothing and falls through to the object index.
    const std::vector<OrderCase> opaque = {
        {"layering key",
         [](RenderNode* n, RenderObjectEntry*, RenderPassEntry*)
         {
             n[1].data.layeringKey = 1;
             n[0].data.layeringKey = 0;
         }},
        {"queue", [](RenderNode*, RenderObjectEntry* o, RenderPassEntry*) { o[1].queue = 2001; }},
        {"first pass", [](RenderNode*, RenderObjectEntry*, RenderPassEntry* p) { p[0].passFlags |= kPassEntryFirstPass; }},
        {"static batch", [](RenderNode* n, RenderObjectEntry*, RenderPassEntry*) { n[0].data.staticBatchSubMeshCount = 1; }},
        {"front to back", [](RenderNode*, RenderObjectEntry* o, RenderPassEntry*) { o[1].distance = 1e30f; }},
        {"lightmaps",
         [](RenderNode* n, RenderObjectEntry*, RenderPassEntry*)
         {
             // The index is compared as a plain number, so 0xFFFF sorts behind 3.
             n[1].data.lightmapIndex = 0xFFFF;
             n[0].data.lightmapIndex = 3;
         }},
        {"material", [](RenderNode*, RenderObjectEntry* o, RenderPassEntry*) { o[1].materialID = 9; }},
        {"pass index", [](RenderNode*, RenderObjectEntry*, RenderPassEntry* p) { p[1].passFlags |= 1; }},
        {"key descending", [](RenderNode*, RenderObjectEntry* o, RenderPassEntry*) { o[0].key = 5; }},
        {"distance descending", [](RenderNode*, RenderObjectEntry* o, RenderPassEntry*) { o[0].distance = 1.5f; }},
        {"canvas order descending", [](RenderNode* n, RenderObjectEntry*, RenderPassEntry*) { n[0].canvasBatchOrder = 2; }},
        {"object index", [](RenderNode*, RenderObjectEntry*, RenderPassEntry*) {}},
    };
    for (const auto& [name, apply] : opaque)
    {
        Reset();
        apply(m_Nodes, m_Objects, m_Passes);
        const RenderObjectOrderInput input{m_Objects, m_Nodes, true};
        // Checked in both directions, since a strict order must say yes one way and no the other.
        // Two yes answers would break the sorts that use the comparator.
        EXPECT_TRUE(ForwardOpaquePassLess(m_Passes[0], m_Passes[1], input)) << name;
        EXPECT_FALSE(ForwardOpaquePassLess(m_Passes[1], m_Passes[0], input)) << name;
    }
    // Without the front-to-back flag the distance's high byte is no key.
    Reset();
    m_Objects[0].distance = 1.5f;
    m_Objects[1].distance = 1e30f;
    // With the high byte left out, the descending full distance decides instead: 1e30 is larger
    // than 1.5, so entry 1 comes first and the answer is false.
    EXPECT_FALSE(ForwardOpaquePassLess(m_Passes[0], m_Passes[1], RenderObjectOrderInput{m_Objects, m_Nodes, false}));

    // Here the distance is a single ascending key, so -5 precedes 1, which is far to near because
    // the lists store negated distances. The canvas order is ascending too, unlike in the opaque
    // order.
    const std::vector<OrderCase> transparent = {
        {"layering key",
         [](RenderNode* n, RenderObjectEntry*, RenderPassEntry*)
         {
             n[1].data.layeringKey = 1;
             n[0].data.layeringKey = 0;
         }},
        {"queue", [](RenderNode*, RenderObjectEntry* o, RenderPassEntry*) { o[1].queue = 3001; }},
        {"far first", [](RenderNode*, RenderObjectEntry* o, RenderPassEntry*) { o[0].distance = -5.0f; }},
        {"canvas order", [](RenderNode* n, RenderObjectEntry*, RenderPassEntry*) { n[1].canvasBatchOrder = 1; }},
        {"material index",
         [](RenderNode*, RenderObjectEntry* o, RenderPassEntry*)
         {
             // By material ID alone entry 1 would come first, 9 against 10. Its higher material
             // index puts it second, which shows that the index is compared before the ID.
             o[1].materialID = 9;
             o[1].materialIndex = 1;
             o[0].materialID = 10;
         }},
        {"first pass", [](RenderNode*, RenderObjectEntry*, RenderPassEntry* p) { p[0].passFlags |= kPassEntryFirstPass; }},
        {"static batch", [](RenderNode* n, RenderObjectEntry*, RenderPassEntry*) { n[0].data.staticBatchSubMeshCount = 1; }},
        {"lightmaps",
         [](RenderNode* n, RenderObjectEntry*, RenderPassEntry*)
         {
             n[0].data.lightmapIndex = 3;
             n[1].data.lightmapIndex = 4;
         }},
        {"material", [](RenderNode*, RenderObjectEntry* o, RenderPassEntry*) { o[1].materialID = 9; }},
        {"pass index", [](RenderNode*, RenderObjectEntry*, RenderPassEntry* p) { p[1].passFlags |= 1; }},
        {"object index", [](RenderNode*, RenderObjectEntry*, RenderPassEntry*) {}},
    };
    for (const auto& [name, apply] : transparent)
    {
        Reset();
        apply(m_Nodes, m_Objects, m_Passes);
        const RenderObjectOrderInput input{m_Objects, m_Nodes, false};
        EXPECT_TRUE(ForwardTransparentPassLess(m_Passes[0], m_Passes[1], input)) << name;
        EXPECT_FALSE(ForwardTransparentPassLess(m_Passes[1], m_Passes[0], input)) << name;
    }
}

TEST_F(RenderLoopOrderTest, EachKeyOfTheMotionVectorAndLegacyDeferredOrdersDecides)
{
    // This order compares objects and not passes, so the cases leave the pass entries alone. The
    // arguments of the comparator are indices into the object array.
    const std::vector<OrderCase> motion = {
        {"layering key",
         [](RenderNode* n, RenderObjectEntry*, RenderPassEntry*)
         {
             n[1].data.layeringKey = 1;
             n[0].data.layeringKey = 0;
         }},
        {"queue", [](RenderNode*, RenderObjectEntry* o, RenderPassEntry*) { o[1].queue = 2001; }},
        {"distance high byte", [](RenderNode*, RenderObjectEntry* o, RenderPassEntry*) { o[1].distance = 1e30f; }},
        {"key descending", [](RenderNode*, RenderObjectEntry* o, RenderPassEntry*) { o[0].key = 5; }},
        {"distance descending", [](RenderNode*, RenderObjectEntry* o, RenderPassEntry*) { o[0].distance = 1.5f; }},
        {"canvas order descending", [](RenderNode* n, RenderObjectEntry*, RenderPassEntry*) { n[0].canvasBatchOrder = 2; }},
        {"object index", [](RenderNode*, RenderObjectEntry*, RenderPassEntry*) {}},
    };
    for (const auto& [name, apply] : motion)
    {
        Reset();
        apply(m_Nodes, m_Objects, m_Passes);
        // The front-to-back flag is off, yet the case with 1e30 still expects the distance's high
        // byte to count: this order does not depend on the flag.
        const RenderObjectOrderInput input{m_Objects, m_Nodes, false};
        EXPECT_TRUE(MotionVectorObjectLess(0, 1, input)) << name;
        EXPECT_FALSE(MotionVectorObjectLess(1, 0, input)) << name;
    }
    // Compares two object entries directly, with the node array and the front-to-back flag as
    // further arguments. The list has no object index case, because this order has no such last
    // key.
    const std::vector<OrderCase> deferred = {
        {"layering key",
         [](RenderNode* n, RenderObjectEntry*, RenderPassEntry*)
         {
             n[1].data.layeringKey = 1;
             n[0].data.layeringKey = 0;
         }},
        {"queue", [](RenderNode*, RenderObjectEntry* o, RenderPassEntry*) { o[1].queue = 2001; }},
        {"static batch", [](RenderNode* n, RenderObjectEntry*, RenderPassEntry*) { n[0].data.staticBatchSubMeshCount = 1; }},
        {"static batches by material alone",
         [](RenderNode* n, RenderObjectEntry* o, RenderPassEntry*)
         {
             // Both entries are static batches. The key of 100 would favour entry 1 if the
             // descending key were compared first; material 7 before 9 decides.
             n[0].data.staticBatchSubMeshCount = n[1].data.staticBatchSubMeshCount = 1;
             o[1].materialID = 9;
             o[1].key = 100;
         }},
        {"front to back", [](RenderNode*, RenderObjectEntry* o, RenderPassEntry*) { o[1].distance = 1e30f; }},
        {"lightmaps",
         [](RenderNode* n, RenderObjectEntry*, RenderPassEntry*)
         {
             n[0].data.lightmapIndex = 3;
             n[1].data.lightmapIndex = 4;
         }},
        {"material", [](RenderNode*, RenderObjectEntry* o, RenderPassEntry*) { o[1].materialID = 9; }},
        {"key descending", [](RenderNode*, RenderObjectEntry* o, RenderPassEntry*) { o[0].key = 5; }},
        {"distance descending", [](RenderNode*, RenderObjectEntry* o, RenderPassEntry*) { o[0].distance = 1.5f; }},
        {"canvas order descending", [](RenderNode* n, RenderObjectEntry*, RenderPassEntry*) { n[0].canvasBatchOrder = 2; }},
    };
    for (const auto& [name, apply] : deferred)
    {
        Reset();
        apply(m_Nodes, m_Objects, m_Passes);
        EXPECT_TRUE(LegacyDeferredObjectLess(m_Objects[0], m_Objects[1], m_Nodes, true)) << name;
        EXPECT_FALSE(LegacyDeferredObjectLess(m_Objects[1], m_Objects[0], m_Nodes, true)) << name;
    }
    // Two fully equal entries are equivalent, neither less than the other. Which one is drawn
    // first is then up to the sorting algorithm.
    Reset();
    EXPECT_FALSE(LegacyDeferredObjectLess(m_Objects[0], m_Objects[1], m_Nodes, true)) << "equal entries keep no order";
}

// Mode 0 leaves the choice to the device: front to back without hidden-surface removal, not with
// it. On a device that has it, mode 1 still turns the order on and mode 2 keeps it off.
TEST_F(RenderLoopOrderTest, FrontToBackFromTheOpaqueSortModeOnDevicesThatRemoveHiddenSurfaces)
{
    // Both back ends report hidden-surface removal, so mode 0 is not front to back.
    for (const auto& [mode, hiddenSurfaceRemoval, expected] :
         {std::tuple{0, true, false}, std::tuple{1, true, true}, std::tuple{2, true, false}, std::tuple{0, false, true}})
        EXPECT_EQ(UseFrontToBackOrder(mode, hiddenSurfaceRemoval), expected) << mode;
}

// ---- Forward loop -----------------------------------------------------------------------

class ForwardLoopTest : public RenderLoopFixture
{
protected:
    // Runs the loop over one list of the context and returns the pass list.
    std::vector<RenderPassEntry> Passes(RenderLoopContext& context, bool opaque, int32_t path)
    {
        // The loop is created on the heap and given up through Release, not delete, as its
        // lifetime is managed by references.
        auto* loop = new ForwardShaderRenderLoop(context);
        loop->objects = opaque ? context.opaqueObjects : context.transparentObjects;
        BuildForwardPassList(*loop, path);
        // The entries are copied out first, because the loop's own list must not be read after the
        // Release below.
        std::vector<RenderPassEntry> passes(loop->passes.begin(), loop->passes.end());
        loop->Release();
        return passes;
    }
    // Returns nothing; a test reads the outcome from s_Drawn, which the nodes' draw callbacks
    // fill.
    void Run(RenderLoopContext& context, bool opaque, int32_t path = 1)
    {
        CullResults results;
        // The rendering path reaches the loop through the cull results. Here 1 is the forward path
        // and 0 the vertex-lit one.
        results.sceneCullParameters.renderingPath = path;
        DoForwardShaderRenderLoop(context, opaque ? context.opaqueObjects : context.transparentObjects, results, opaque, false, opaque, 0);
    }
};

TEST_F(ForwardLoopTest, PassFilter)
{
    struct Case
    {
        int32_t lightMode;
        bool lightmapped, rgbm, vertexLit, additional;
        bool usable;
    };
    // On the forward path the base and always modes pass, and the add mode needs additional
    // lights. On the vertex-lit path the forward base mode is refused and exactly one vertex mode
    // fits an object: Vertex without a lightmap, VertexLM with a plain one, VertexLMRGBM with an
    // RGBM one.
    const Case cases[] = {
        {kLightModeForwardAdd, false, false, false, false, false}, {kLightModeForwardAdd, false, false, false, true, true},
        {kLightModeForwardBase, false, false, false, false, true}, {kLightModeAlways, false, false, false, false, true},
        {kLightModeVertex, false, false, false, false, false},     {kLightModeVertex, false, false, true, false, true},
        {kLightModeVertex, true, false, true, false, false},       {kLightModeVertexLM, true, false, true, false, true},
        {kLightModeVertexLM, true, true, true, false, false},      {kLightModeVertexLMRGBM, true, true, true, false, true},
        {kLightModeVertexLMRGBM, true, false, true, false, false}, {kLightModeForwardBase, false, false, true, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsForwardPassUsable(true, 0, c.lightMode, c.lightmapped, c.rgbm, c.vertexLit, c.additional), c.usable)
            << "mode " << c.lightMode << " lightmapped " << c.lightmapped << " rgbm " << c.rgbm << " vertex lit " << c.vertexLit;
    // The mode and lighting are those of a usable row above. Only the first two arguments differ:
    // a pass that asks for soft vegetation is refused while it is off.
    EXPECT_FALSE(IsForwardPassUsable(false, 1, kLightModeForwardBase, false, false, false, false)) << "soft vegetation off";
}

TEST_F(ForwardLoopTest, PassesOfForwardAddOnlyVertexLitLightmapsAndTwoPassObjects)
{
    Shader* addOnly = MakeShader("AddOnly", {StoredSubShader({"ForwardAdd"})});
    Shader* twoPasses = MakeShader("TwoPasses", {StoredSubShader({"Always", "ForwardBase"})});
    Shader* onePass = MakeShader("OnePass", {StoredSubShader({"ForwardBase"})});
    Shader* vertexLit = MakeShader("VertexLit", {StoredSubShader({"Vertex", "VertexLM", "VertexLMRGBM"})});
    // Every node has one material in an opaque queue, so object indices in the list equal node
    // indices here, 0 to 7.
    AddNode(Vector3f(0, 0, 10), {{MakeMaterial(addOnly), 2000}});
    AddNode(Vector3f(0, 0, 10), {{MakeMaterial(twoPasses), 2000}});
    AddNode(Vector3f(0, 0, 10), {{MakeMaterial(onePass), 2000}});
    // Lightmap index 0 counts as lightmapped; the index does not use zero to mean none.
    AddNode(Vector3f(0, 0, 10), {{MakeMaterial(vertexLit), 2000}}).data.lightmapIndex = 0;
    // Objects of one subshader in other lighting states list their own passes.
    AddNode(Vector3f(0, 0, 10), {{MakeMaterial(vertexLit), 2000}});
    AddNode(Vector3f(0, 0, 10), {{MakeMaterial(vertexLit), 2000}}).data.lightmapIndex = 0;
    // An object in the state of the one before takes its passes; the next
    // one in another state lists its own again.
    AddNode(Vector3f(0, 0, 10), {{MakeMaterial(vertexLit), 2000}}).data.lightmapIndex = 1;
    AddNode(Vector3f(0, 0, 10), {{MakeMaterial(vertexLit), 2000}});
    RenderLoopContext context;
    Attach(context, MakeLoopCamera());
    BuildRenderObjectLists(context);

    const std::vector<RenderPassEntry> forward = Passes(context, true, 1);
    std::vector<std::pair<uint32_t, uint32_t>> listed;
    // The lightmap and probe bit is masked out, so the expected values need to name only the pass
    // index, the light mode and the two flags under test.
    for (const RenderPassEntry& entry : forward)
        listed.push_back({entry.objectIndex, entry.passFlags & ~uint32_t(kPassEntryLightmappedOrProbes)});
    // A pass entry packs the pass index into the low bits and the light mode above
    // kPassEntryLightModeShift, with the flags in other bits. The second pass of object 1 is thus
    // base | 1 plus its multi-pass flag.
    const uint32_t always = uint32_t(kLightModeAlways) << kPassEntryLightModeShift;
    const uint32_t base = uint32_t(kLightModeForwardBase) << kPassEntryLightModeShift;
    // Nothing for the FORWARDADD-only object without additional lights; no
    // pass of the two-pass object may be dynamically batched.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {1, always | kPassEntryFirstPass | kPassEntryMultiPass}, {1, base | 1 | kPassEntryMultiPass}, {2, base | kPassEntryFirstPass}};
    // Only the first three entries are compared, leaving out whatever the vertex-lit objects list.
    // The minimum keeps the range inside a shorter list, which then simply fails to match.
    EXPECT_EQ(std::vector(listed.begin(), listed.begin() + std::min<size_t>(listed.size(), 3)), expected);

    // The vertex-lit path: the lightmapped objects' RGBM or plain lightmap
    // pass, the other's vertex pass.
    for (const auto& [shaderCaps, mode] : {std::pair{30, kLightModeVertexLMRGBM}, std::pair{20, kLightModeVertexLM}})
    {
        // The level decides which lightmap pass is usable: 30 leads to the RGBM pass and 20 to the
        // plain one. TearDown restores the cap.
        GetGraphicsCaps()->shaderCaps = shaderCaps;
        std::vector<std::pair<uint32_t, int32_t>> modes;
        for (const RenderPassEntry& entry : Passes(context, true, 0))
        {
            // Skips the objects of the first three nodes. For the rest the light mode is shifted
            // down and cut to eight bits, which removes the pass index and the other flags.
            if (entry.objectIndex >= 3)
                modes.push_back({entry.objectIndex, int32_t(entry.passFlags >> kPassEntryLightModeShift) & 0xFF});
        }
        // Objects 3, 5 and 6 are lightmapped, 4 and 7 are not. Since all five share one shader, a
        // pass choice carried over from the object before would show up as a wrong mode.
        const std::vector<std::pair<uint32_t, int32_t>> expectedModes = {
            {3, mode}, {4, kLightModeVertex}, {5, mode}, {6, mode}, {7, kLightModeVertex}};
        EXPECT_EQ(modes, expectedModes) << "shader caps " << shaderCaps;
    }
}

TEST_F(ForwardLoopTest, CustomDrawNodesRunAtTheirQueuePositionEvenForAnEmptyList)
{
    Shader* shader = MakeShader("Custom", {StoredSubShader({"ForwardBase"})});
    SharedMaterialData* material = MakeMaterial(shader);
    AddNode(Vector3f(0, 0, 10), {{material, 2000}});
    AddNode(Vector3f(0, 0, 11), {{material, 1000}});
    AddNode(Vector3f(0, 0, 12), {{material, 2000}});
    AddNode(Vector3f(0, 0, 13), {{material, 3000}});
    // With four renderer nodes the custom nodes get indices 4, 5 and 6 and appear in the log as
    // 1004, 1005 and 1006.
    AddCustomNode(2000);
    AddCustomNode(2400);
    AddCustomNode(3500);
    RenderLoopContext context;
    Attach(context, MakeLoopCamera());
    BuildRenderObjectLists(context);
    Run(context, true);
    // Before the first object of queue 2000, after the lower ones; one that no
    // object reaches at the end of the last job; none of the other list's.
    EXPECT_EQ(s_Drawn, (std::vector<uint32_t>{1, 1004, 0, 2, 1005}));
    s_Drawn.clear();
    // The context is used again for the other list. Node 1006 at queue 3500 lies beyond the last
    // transparent object at 3000, so it runs after it.
    Run(context, false);
    EXPECT_EQ(s_Drawn, (std::vector<uint32_t>{3, 1006}));

    // An empty list still runs its one job and the custom nodes in its range.
    s_Drawn.clear();
    // Running the loop does not use up the custom nodes: the same two run a second time, in queue
    // order, and the one at 3500 still belongs to the transparent run.
    context.opaqueObjects.clear();
    Run(context, true);
    EXPECT_EQ(s_Drawn, (std::vector<uint32_t>{1004, 1005}));
}

// ---- Camera render ----------------------------------------------------------------------

class CameraRenderTest : public RenderLoopFixture
{
protected:
    // Looks up a shader vector's index by name. An unknown name fails the test but does not stop
    // it, so the index returned may then be -1.
    int32_t Vector(const char* name)
    {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinVector(name, index)) << name;
        return index;
    }
    // The size is raised to at least 1 by 1, so a surface reported with zero width or height still
    // gives a viewport that is not empty.
    void FullViewport()
    {
        GfxDevice& device = GetGfxDevice();
        // The device clears when the viewport covers the whole target.
        device.SetViewport(
            RectInt{0, 0, std::max(device.GetActiveRenderSurfaceWidth(), 1), std::max(device.GetActiveRenderSurfaceHeight(), 1)});
    }
};

TEST_F(CameraRenderTest, ClearFlagsGiveTheirMasks)
{
    // m_Device is null if another device was installed before the fixture ran, and the loop below
    // reads its list.
    ASSERT_NE(m_Device, nullptr) << "the test installs its own device";
    Camera& camera = MakeLoopCamera();
    camera.SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    struct Case
    {
        uint32_t clearFlags;
        bool colorOnly;
        int32_t calls;
        // Bit 1 is the colour, so 7 clears everything and 6 leaves the colour alone. Colour only
        // keeps just that bit: 7 becomes 1 and 6 becomes 0. The clear with mask 0 is still sent to
        // the device, while flag 4 sends none.
        uint32_t mask;
    };
    // Without a skybox material a skybox clear clears with the colour.
    const Case cases[] = {{1, false, 1, 7}, {2, false, 1, 7}, {3, false, 1, 6}, {4, false, 0, 0},
                          {1, true, 1, 1},  {2, true, 1, 1},  {3, true, 1, 0},  {4, true, 0, 0}};
    for (const Case& c : cases)
    {
        // Without this the calls of earlier cases would be counted again.
        m_Device->clears.clear();
        camera.SetClearFlags(c.clearFlags);
        FullViewport();
        camera.Clear(c.colorOnly);
        ASSERT_EQ(int32_t(m_Device->clears.size()), c.calls) << c.clearFlags;
        // No call was recorded, so there is no first entry to look at.
        if (c.calls == 0)
            continue;
        EXPECT_EQ(m_Device->clears[0].flags, c.mask) << c.clearFlags << " colour only " << c.colorOnly;
        // The three colour channels differ, so the green value also shows that channels are not
        // swapped. It is checked even where the mask leaves the colour untouched.
        EXPECT_EQ(m_Device->clears[0].color.g, 0.5f);
        // A scissor left on would cut off later draws, so it has to be off after the clear.
        EXPECT_FALSE(GetGfxDevice().IsScissorEnabled());
    }
}

TEST_F(CameraRenderTest, RenderingPathsAndShaderBuiltins)
{
    GraphicsCaps& caps = *GetGraphicsCaps();
    GraphicsSettings* settings = GetGraphicsSettings();
    // Remembers whether the settings object belongs to this test, because one that was already
    // registered must stay in place afterwards.
    const bool madeSettings = settings == nullptr;
    if (madeSettings)
    {
        settings = static_cast<GraphicsSettings*>(
            CreateObjectFromClassRecord(&GraphicsSettings::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, settings);
    }
    // Path -1 on the camera means that the tier's path is used, here 3. That one needs deferred
    // shading, which is off, so the result falls back to 1.
    settings->GetTierSettings(caps.activeTier).renderingPath = 3;
    caps.hasDeferredShading = false;
    caps.hasPrePassRenderLoop = true;
    Camera& camera = MakeLoopCamera();
    camera.SetRenderingPath(-1);
    EXPECT_EQ(camera.CalculateRenderingPath(), 1);
    // Path 2 set on the camera itself is kept as it is, since the pre-pass render loop is reported
    // as present.
    camera.SetRenderingPath(2);
    EXPECT_EQ(camera.CalculateRenderingPath(), 2);
    camera.SetOrthographic(true);
    EXPECT_EQ(camera.CalculateRenderingPath(), 1) << "an orthographic camera renders forward";
    camera.SetOrthographic(false);
    if (madeSettings)
    {
        // The table entry is cleared before the object is destroyed, so the manager table does not
        // keep a pointer to a dead object.
        SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, nullptr);
        DestroySingleObject(settings);
    }

    // With near 1 and far 100 the ratio far / near is 100. The vector then holds x = 1 - 100 =
    // -99, y = 100, z = x / far = -0.99 and w = y / far = 1.
    camera.SetNear(1.0f);
    camera.SetFar(100.0f);
    // Reversed depth uses other values for the same planes, so it is turned off before the
    // properties are set.
    caps.usesReversedZBuffer = false;
    camera.SetCameraShaderProps(GetDefaultPassContext());
    const GfxDevice::BuiltinVector z = GetGfxDevice().GetBuiltinVector(Vector("_ZBufferParams"));
    EXPECT_FLOAT_EQ(z.x, -99.0f);
    EXPECT_FLOAT_EQ(z.y, 100.0f);
    EXPECT_FLOAT_EQ(z.z, -0.99f);
    EXPECT_FLOAT_EQ(z.w, 1.0f);

    // HDR only while a camera renders with it; the next camera clears it.
    const int32_t format = GetGfxDevice().GetDefaultHDRRTFormat();
    // The format is used as an array index on the next line and must not be negative.
    ASSERT_GE(format, 0);
    // Support is switched on by hand so that the camera may use HDR whatever the null device
    // reports.
    caps.supportsRenderTextureFormat[format] = true;
    ShaderPassContext& context = GetDefaultPassContext();
    camera.SetRenderingPath(1);
    camera.SetHDR(true);
    camera.SetupRender(context, 0);
    EXPECT_TRUE(camera.IsUsingHDR());
    EXPECT_TRUE(context.keywords.IsEnabled(21));
    // Both cameras set up the same pass context. The keyword the first one enabled is still on at
    // this point, and the second setup has to turn it off.
    Camera& plain = MakeCamera("Plain");
    plain.SetRenderingPath(1);
    plain.SetupRender(context, 0);
    EXPECT_FALSE(context.keywords.IsEnabled(21));
}

TEST_F(CameraRenderTest, ARenderingCameraAndOneMadeInvalidBeforeItsRenderWarn)
{
    Camera& camera = MakeLoopCamera();
    LogCapture log;
    // Rendering again from inside its own render.
    struct Recursion
    {
        // Limits the recursion to one level. The flag also stays set for the rest of the test, so
        // the later renders of this camera do not nest even though the callback remains
        // registered.
        bool entered = false;
        static void Render(Camera& camera, void* userData)
        {
            auto& self = *static_cast<Recursion*>(userData);
            if (self.entered)
                return;
            // Set before the nested render, because that call could lead back into this callback.
            self.entered = true;
            CullResults again;
            // Marks the results as culled without a Cull call, as the nested render is only meant
            // to meet the camera's rendering state.
            again.culled = 1;
            camera.Render(again, 4);
        }
    } recursion;
    camera.AddPostRenderCallback(&Recursion::Render, &recursion);
    CullResults results;
    // A render needs culled results, so each frame in this test culls into fresh results first.
    // The assertion stops the test here if the culling did not happen.
    camera.Cull(results, 0);
    ASSERT_EQ(results.culled, 1);
    camera.Render(results, 4);
    EXPECT_TRUE(recursion.entered);
    // Exactly one warning: the nested call gives it and the outer render does not.
    EXPECT_EQ(LogCapture::Count("Attempting to render from a camera that is currently rendering. Create a copy of the camera "
                                "(Camera.CopyFrom) if you wish to do this."),
              1);
    // The refused nested call must not leave the camera marked as rendering once the outer one is
    // done.
    EXPECT_FALSE(camera.IsRendering());

    // Made invalid as its render starts: a warning, then the next frame renders.
    static Camera* s_Invalidated = nullptr;
    // The lambda captures nothing and finds its camera through this static.
    s_Invalidated = &camera;
    auto invalidate = [](Camera& rendering)
    {
        // The callback is global and is called for whichever camera renders, so the others are
        // left alone. Far equal to near leaves no depth range, which makes the camera invalid.
        if (&rendering == s_Invalidated)
            rendering.SetFar(rendering.GetNear());
    };
    GetGlobalCallbacks().cameraRenderStart.Register(invalidate);
    CullResults second;
    // The culling happens while the camera is still valid. It turns invalid only when the render
    // starts, and that is the case the warning covers.
    camera.Cull(second, 0);
    camera.Render(second, 4);
    // Removed before the third frame, which would otherwise be made invalid in the same way. As
    // the callbacks are global, it would also stay active for later tests.
    GetGlobalCallbacks().cameraRenderStart.Unregister(invalidate);
    EXPECT_EQ(LogCapture::Count("After executing OnPreRender callback Camera is no longer valid to render."), 1);
    EXPECT_FALSE(camera.IsRendering());
    camera.SetFar(100.0f);
    CullResults third;
    camera.Cull(third, 0);
    // A deliberately wrong 1 by 1 viewport, so the size checks below can tell whether the render
    // set its own.
    GetGfxDevice().SetViewport(RectInt{0, 0, 1, 1});
    camera.Render(third, 4);
    // The count covers the log since the start of the test, so staying at 1 means that the third
    // render added no warning.
    EXPECT_EQ(LogCapture::Count("After executing OnPreRender callback Camera is no longer valid to render."), 1);
    // The next frame set up its target: the viewport is the camera's pixel rect.
    const RectInt viewport = GetGfxDevice().GetViewport();
    EXPECT_EQ(viewport.width, camera.GetPixelRectInt().width);
    EXPECT_EQ(viewport.height, camera.GetPixelRectInt().height);
    EXPECT_EQ(camera.GetRenderLoop().context, nullptr) << "the render released its context";
}
// Pass entries of random objects, pass indices 0 and 1, a third first passes.
std::vector<RenderPassEntry> RandomPassEntries(std::mt19937& random, uint32_t objectCount, uint32_t count)
{
    std::vector<RenderPassEntry> passes;
    // Objects are drawn with repetition, so a list can hold several entries with the same object
    // and the same flags. These are the ties for which the sorts must still agree.
    for (uint32_t i = 0; i < count; ++i)
        passes.push_back(
            {nullptr, uint32_t(random() % objectCount), uint32_t(random() % 2) | (random() % 3 == 0 ? uint32_t(kPassEntryFirstPass) : 0u)});
    return passes;
}

// An assertion here leaves only this helper, not the calling test. It stops at the first
// difference, and the size check keeps the second list from being read past its end.
void ExpectSameEntries(const std::vector<RenderPassEntry>& sorted, const std::vector<RenderPassEntry>& expected)
{
    ASSERT_EQ(sorted.size(), expected.size());
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        ASSERT_EQ(sorted[i].objectIndex, expected[i].objectIndex) << "entry " << i;
        ASSERT_EQ(sorted[i].passFlags, expected[i].passFlags) << "entry " << i;
    }
}

// The packed sort gives the comparator's order, equivalent entries in list
// order, over entries whose keys tie often: static batches, first passes,
// minus zero, equal distances and both front-to-back settings. The larger
// list needs more key bytes than the smaller one; with one pass per object
// the passes' records are sorted without ranking the objects. Narrow keys
// (few varying bits) fit one 64-bit key per record, wide ones do not.
void ExpectPackedOpaqueSortMatchesComparator(uint32_t objectCount, uint32_t passCount, bool onePassEach, bool narrow)
{
    // The fixed seed gives the same number sequence on each run, so a failing list comes back when
    // the test is repeated.
    std::mt19937 random(95);
    std::vector<RenderNode> nodes(objectCount);
    std::vector<RenderObjectEntry> objects(objectCount);
    // Minus zero equals zero in a float comparison but has a different bit pattern. A key packed
    // from the bits has to treat the two as equal, or ties would break differently from the
    // comparator. The value 1.5 appears twice so that it is picked more often.
    const float wideDistances[] = {-0.0f, 0.0f, 1.5f, -2.0f, 1.5f, 300.0f, -1e-30f};
    const float narrowDistances[] = {-0.0f, 0.0f, 1.5f, 3.0f, 1.5f, 0.0f, 3.0f};
    const float* distances = narrow ? narrowDistances : wideDistances;
    for (uint32_t i = 0; i < objectCount; ++i)
    {
        nodes[i] = RenderNode{};
        nodes[i].data.layeringKey = random() % 3 == 0 ? 0x80018000u : 0x80008000u;
        // The value 0xFFFF appears only in the wide set. In the narrow set a single bit of the
        // lightmap index varies.
        nodes[i].data.lightmapIndex = uint16_t(random() % 3 == 0 && !narrow ? 0xFFFF : random() % 2);
        nodes[i].data.staticBatchSubMeshCount = uint16_t(random() % 4 == 0 ? 2 : 0);
        nodes[i].data.staticBatchFirstSubMesh = uint16_t(random() % 2);
        // The wide set includes -1, so a packed key must also place negative values correctly; the
        // narrow set has just 0 and 1.
        nodes[i].perClassValue = narrow ? int32_t(random() % 2) : int32_t(random() % 3) - 1;
        nodes[i].canvasBatchOrder = uint16_t(random() % 2 == 0 ? 0 : (narrow ? 1 : 0xFFFF));
        // The node index runs backwards: with 300 objects, object 0 uses node 299. Taking an
        // object index for a node index would then read another node's keys. Wide queues are
        // -1000, 0 or 1000, narrow ones 2000 or 2001.
        objects[i] = RenderObjectEntry{nullptr,
                                       narrow ? int32_t(random() % 4) : int32_t(random() % 4) - 2,
                                       objectCount - 1 - i,
                                       int16_t(narrow ? 2000 + int32_t(random() % 2) : int32_t(random() % 3) * 1000 - 1000),
                                       0,
                                       0,
                                       0,
                                       distances[random() % 7],
                                       1.0f,
                                       uint32_t(random() % 3 == 0 && !narrow ? 0xFFFF0001u : random() % 2),
                                       0,
                                       nullptr};
    }
    std::vector<RenderPassEntry> passes = RandomPassEntries(random, objectCount, passCount);
    if (onePassEach)
    {
        // Gives each object exactly one pass, in random order, by writing a shuffled list of all
        // indices over the random ones. The pass flags stay random.
        std::vector<uint32_t> shuffled(objectCount);
        for (uint32_t i = 0; i < objectCount; ++i)
            shuffled[i] = i;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        passes.resize(objectCount);
        for (uint32_t i = 0; i < objectCount; ++i)
            passes[i].objectIndex = shuffled[i];
    }
    for (const bool frontToBack : {false, true})
    {
        // The pointers refer to the vectors above, which must not grow or move while the input is
        // in use.
        const RenderObjectOrderInput input{objects.data(), nodes.data(), frontToBack};
        std::vector<RenderPassEntry> expected = passes;
        // A stable sort, because the packed sort has to leave equivalent entries in their list
        // order as well. A plain std::sort could order them differently without being wrong.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](const RenderPassEntry& a, const RenderPassEntry& b) { return ForwardOpaquePassLess(a, b, input); });
        std::vector<RenderPassEntry> sorted = passes;
        // Sorts its own copy of the same unsorted list, so both results start from equal input.
        SortForwardOpaquePasses(sorted.data(), sorted.size(), input);
        SCOPED_TRACE(testing::Message() << "front to back " << frontToBack);
        ExpectSameEntries(sorted, expected);
    }
}

TEST(RenderLoopOrderPacked, TheOpaqueSortGivesTheComparatorsOrder)
{
    const struct
    {
        // The last two cases have as many passes as objects, which the mode with one pass per
        // object requires. They differ only in narrow or wide keys.
        uint32_t objects, passes;
        bool onePassEach, narrow;
    } cases[] = {{300, 2000, false, false}, {3000, 12000, false, false}, {1000, 1000, true, false}, {1000, 1000, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.objects << " objects, " << c.passes << " passes, narrow " << c.narrow);
        ExpectPackedOpaqueSortMatchesComparator(c.objects, c.passes, c.onePassEach, c.narrow);
    }
}

// The transparent sort's packed leading keys leave its order the
// comparator's under std::sort, over ties in every key: layering keys and
// queues (negative ones too), equal and minus-zero distances, canvas orders,
// materials, first passes and static batches.
TEST(RenderLoopOrderPacked, TheTransparentSortGivesTheComparatorsOrder)
{
    std::mt19937 random(95);
    constexpr uint32_t kObjects = 400;
    std::vector<RenderNode> nodes(kObjects);
    std::vector<RenderObjectEntry> objects(kObjects);
    // No value is repeated, but with five values for 400 objects ties are still frequent, and the
    // two zeros again compare as equal.
    const float distances[] = {-0.0f, 0.0f, 1.5f, -2.0f, 300.0f};
    for (uint32_t i = 0; i < kObjects; ++i)
    {
        nodes[i] = RenderNode{};
        // The two keys lie on either side of the top bit. Read as unsigned numbers 0x7FFF8000 is
        // the smaller one, read as signed numbers the larger one, so a packed key with the wrong
        // signedness would show.
        nodes[i].data.layeringKey = random() % 3 == 0 ? 0x80018000u : 0x7FFF8000u;
        nodes[i].data.staticBatchSubMeshCount = uint16_t(random() % 4 == 0 ? 2 : 0);
        nodes[i].canvasBatchOrder = uint16_t(random() % 3 == 0 ? 0xFFFF : random() % 2);
        // Backwards node indices again, to keep object and node apart. One queue in four is -1 on
        // average, which must sort before 3000 and not behind it as a large unsigned number.
        objects[i] = RenderObjectEntry{nullptr,
                                       int32_t(random() % 3),
                                       kObjects - 1 - i,
                                       int16_t(random() % 4 == 0 ? -1 : 3000 + int32_t(random() % 2)),
                                       0,
                                       0,
                                       uint16_t(random() % 2),
                                       distances[random() % 5],
                                       1.0f,
                                       0,
                                       0,
                                       nullptr};
    }
    // 1500 passes over 400 objects give nearly four per object on average, so the keys that belong
    // to the pass and not to the object often have to decide.
    const std::vector<RenderPassEntry> passes = RandomPassEntries(random, kObjects, 1500);
    const RenderObjectOrderInput input{objects.data(), nodes.data(), false};
    std::vector<RenderPassEntry> expected = passes;
    // Uses std::sort and not a stable sort, as this order makes no promise about the list order of
    // equivalent entries.
    std::sort(expected.begin(), expected.end(),
              [&](const RenderPassEntry& a, const RenderPassEntry& b) { return ForwardTransparentPassLess(a, b, input); });
    std::vector<RenderPassEntry> sorted = passes;
    SortForwardTransparentPasses(sorted.data(), sorted.size(), input);
    ExpectSameEntries(sorted, expected);
}
} // namespace
