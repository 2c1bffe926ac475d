// The depth and replacement passes over hand-filled render nodes on the
// OpenGL ES device: which objects they list, their keys and sorts, the job
// slices, and what the jobs draw (recorded by the nodes' draw callbacks).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/Common/SettingsTestMaterials.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"

namespace
{
// (node, submesh) of every draw the jobs made, in order.
std::vector<std::pair<uint32_t, uint32_t>> s_Draws;

// One unbatched draw becomes one pair. The other arguments are ignored, because the tests check
// only which node and submesh were drawn.
void RecordSingle(const RenderNode*, uint32_t nodeIndex, const uint32_t*, uint32_t subsetIndex)
{
    s_Draws.push_back({nodeIndex, subsetIndex});
}

// Flattens a batch into the pairs RecordSingle would have pushed, in the batch's entry order, so
// an expected list reads the same whether or not the draws were batched.
void RecordBatch(const RenderNode*, const BatchDrawRecord& record, const uint32_t*)
{
    for (uint32_t i = 0; i < record.count; ++i)
        s_Draws.push_back({record.entries[i].nodeIndex, record.entries[i].subsetIndex});
}

// Gives each test a started device, an empty scene and an empty draw log. Nodes are filled by
// hand, so the fixture must keep alive whatever they point at: the materials through m_Objects and
// the material slots through m_Slots.
class DepthPassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, 32)) << m_Gles.Shell().GetLastError();
        // The log is shared by the whole file and outlives the fixture, so draws left by an
        // earlier test would otherwise show up in this one.
        s_Draws.clear();
        m_Scene = new SharedRendererScene();
    }
    void TearDown() override
    {
        // The scene goes first, since its nodes still point to data of the materials destroyed
        // after it.
        m_Scene->Release();
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }

    // Both helpers are handed m_Objects, the list TearDown destroys, so a test must not destroy
    // what it gets from them.
    Shader* LoadShader(const char* name) { return LoadOwnedTestShader(KORVA_SETTINGS_SHADER_FILE, name, m_Objects); }
    Material* MakeMaterial(const char* shaderName) { return MakeOwnedTestMaterial(KORVA_SETTINGS_SHADER_FILE, shaderName, m_Objects); }
    // Nodes of one material each (or of the materials given), at view depth z.
    uint32_t AddNode(std::vector<Material*> materials, float z, int32_t queue = -1)
    {
        const uint32_t index = m_Scene->queue.ReserveNodes(1);
        RenderNode& node = m_Scene->queue.GetNodes()[index];
        // Resets the reserved slot, so a test has to set only the fields it is about.
        node = RenderNode{};
        node.worldMatrix.SetIdentity();
        // The view looks down negative z, so a depth of 2 puts the centre at z = -2.
        node.worldBounds.m_Center = Vector3f(0.0f, 0.0f, -z);
        // Each node gets its own heap array. When m_Slots grows it moves the owning pointers but
        // not the arrays, so the raw pointer kept in node.materials stays valid. With no materials
        // the array has length zero and materialCount is 0.
        m_Slots.emplace_back(new RenderNodeMaterial[materials.size()]);
        for (size_t m = 0; m < materials.size(); ++m)
            m_Slots.back()[m] = RenderNodeMaterial{materials[m]->AcquireSharedMaterialData(), queue};
        node.materials = m_Slots.back().get();
        node.materialCount = int32_t(materials.size());
        // Both callbacks are set, so a draw is recorded whichever way the pass issues it.
        node.singleDraw = &RecordSingle;
        node.batchDraw = &RecordBatch;
        node.callbackFlags = 1;
        // Counts the whole queue as renderer nodes again after each addition, so the new node is
        // included.
        m_Scene->queue.SetRendererNodeCount(int32_t(m_Scene->queue.size()));
        return index;
    }
    RenderNode& Node(uint32_t index) { return m_Scene->queue.GetNodes()[index]; }
    std::vector<uint32_t> NodesOf(const dynamic_array<DepthPassEntry>& entries)
    {
        std::vector<uint32_t> nodes;
        for (const DepthPassEntry& entry : entries)
            nodes.push_back(entry.nodeIndex);
        return nodes;
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    SharedRendererScene* m_Scene = nullptr;
    std::vector<Object*> m_Objects;
    // Owns the arrays that the nodes' materials pointers refer to; it has to last as long as the
    // nodes are used.
    std::vector<std::unique_ptr<RenderNodeMaterial[]>> m_Slots;
};

TEST(DepthPassJobs, AtMostEntriesOver256PlusOneJobsAndOnlyWhenJobified)
{
    struct Row
    {
        int32_t entries;
        bool jobified;
        int32_t workers;
        std::vector<int32_t> counts;
    };
    // 10000 entries would allow 10000 / 256 + 1 = 40 jobs, but 3 workers cap that at 3, and the
    // last slice takes the remainder: 3333, 3333, 3334. 600 entries allow 2 + 1 = 3 jobs, fewer
    // than the 8 workers. No entries still give one job, with an empty slice.
    const Row rows[] = {
        {10000, false, 3, {10000}}, {10000, true, 3, {3333, 3333, 3334}}, {100, true, 3, {100}},
        {100, false, 1, {100}},     {600, true, 8, {200, 200, 200}},      {0, true, 3, {0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.entries);
        const int32_t jobs = DepthPassJobCount(row.entries, row.jobified, row.workers);
        dynamic_array<DepthPassSlice> slices(MemLabel::TempJobAlloc);
        SplitDepthPassEntries(row.entries, jobs, slices);
        std::vector<int32_t> counts;
        int32_t next = 0;
        for (const DepthPassSlice& slice : slices)
        {
            // Each slice must start where the one before ended. Together with the expected counts,
            // which add up to the number of entries, this shows that no entry is skipped or drawn
            // twice.
            EXPECT_EQ(slice.first, next) << "slices follow each other";
            next += slice.count;
            counts.push_back(slice.count);
        }
        EXPECT_EQ(counts, row.counts);
    }
}

TEST(DepthPassKeys, TheKeysFieldsSitInTheirBits)
{
    RenderNode node{};
    // This value and the next are wider than their fields in the key, which shows that the excess
    // high bits are cut off and don't spill into the neighbouring field: 0x12345 leaves 0x2345 and
    // 0x1AB leaves 0xAB.
    node.perClassValue = 0x12345;
    node.data.staticBatchFirstSubMesh = 0x1AB;
    node.data.staticBatchSubMeshCount = 2;
    const float z = -4.0f;
    uint32_t zBits = 0;
    std::memcpy(&zBits, &z, sizeof(zBits));
    const uint64_t key = MakeDepthPassKey(node, 0x2F6, 3, z);
    EXPECT_EQ(key & 0xFFFF, 0x2345u);
    EXPECT_EQ((key >> 16) & 0xFF, 0xABu);
    // 0x2F6 >> 1 is 0x17B, of which the low eight bits, 0x7B, are kept.
    EXPECT_EQ((key >> 24) & 0xFF, 0x7Bu) << "the instance identifier shifted right by one";
    // Only the top ten bits of the float are kept: sign, exponent and one mantissa bit. -4.0f is
    // 0xC0800000 and gives 0x302; -5.0f gives 0x302 too, so depths this close tie here and the
    // lower fields decide.
    EXPECT_EQ((key >> 32) & 0x3FF, zBits >> 22);
    // This field lies above the depth bits, so it outranks depth: nodes with equal values here are
    // grouped before they are ordered by distance.
    EXPECT_EQ((key >> 42) & 0x3FFF, 0x2345u & 0x3FFF);
    EXPECT_EQ(key >> 56, 3u);
    node.data.staticBatchSubMeshCount = 0;
    EXPECT_EQ((MakeDepthPassKey(node, 0x2F6, 3, z) >> 42) & 0x3FFF, 0x3FFFu) << "all ones without static batching";
    // For negative floats a larger magnitude has larger bits, so the raw bits already sort near to
    // far: -1.0f gives 0x2FE and -8.0f gives 0x304. Both keys have all ones in the batching field,
    // which leaves depth to decide.
    EXPECT_LT(MakeDepthPassKey(node, 2, 0, -1.0f), MakeDepthPassKey(node, 2, 0, -8.0f)) << "nearer first";
}

TEST_F(DepthPassTest, QueueAbove2500NeverReachesTheDepthTexture)
{
    Material* opaque = MakeMaterial("Test/DepthOpaque");
    ASSERT_NE(opaque, nullptr);
    // 2500 itself is still listed; the limit is inclusive.
    const uint32_t at2500 = AddNode({opaque}, 2.0f, 2500);
    AddNode({opaque}, 3.0f, 2501);
    const uint32_t fromShader = AddNode({opaque}, 4.0f, -1);
    auto* pass = new DepthPass(*m_Scene);
    pass->PrepareFromNodes(ShaderReplaceData{});
    EXPECT_EQ(NodesOf(pass->entries), (std::vector<uint32_t>{at2500, fromShader})) << "a negative queue takes the shader's, 2000";
    pass->Release();
}

TEST_F(DepthPassTest, ShadowsOnlyNodesAreLeftOutFromVisibleNodesButNotFromAList)
{
    Material* opaque = MakeMaterial("Test/DepthOpaque");
    Material* noCaster = MakeMaterial("Test/DepthReplace");
    ASSERT_NE(opaque, nullptr);
    ASSERT_NE(noCaster, nullptr);
    const uint32_t plain = AddNode({opaque}, 2.0f);
    const uint32_t shadowsOnly = AddNode({opaque}, 3.0f);
    // With all the bits of this mask set the node counts as shadows only.
    Node(shadowsOnly).data.flags |= kRendererCastShadowsMask;
    AddNode({noCaster}, 4.0f);
    const uint32_t twoMaterials = AddNode({opaque, opaque}, 5.0f);
    AddNode({}, 6.0f);

    auto* fromNodes = new DepthPass(*m_Scene);
    fromNodes->PrepareFromNodes(ShaderReplaceData{});
    EXPECT_EQ(NodesOf(fromNodes->entries), (std::vector<uint32_t>{plain, twoMaterials, twoMaterials}))
        << "no caster pass, no materials and shadows only are skipped";
    fromNodes->Release();

    // The list names the shadows-only node outright. PrepareFromList keeps it, because it takes
    // the caller's choice of objects and doesn't repeat the visibility filter of PrepareFromNodes.
    std::vector<RenderObjectEntry> list(3);
    list[0].nodeIndex = shadowsOnly;
    list[0].materialIndex = 0;
    list[1].nodeIndex = twoMaterials;
    list[1].materialIndex = 0;
    list[2].nodeIndex = twoMaterials;
    list[2].materialIndex = 1;
    for (size_t i = 0; i < list.size(); ++i)
        list[i].distance = -float(i + 1);
    auto* fromList = new DepthPass(*m_Scene);
    fromList->PrepareFromList(list.data(), list.size(), ShaderReplaceData{});
    // An assertion that stops the test, since the lines below index entries 1 and 2.
    ASSERT_EQ(NodesOf(fromList->entries), (std::vector<uint32_t>{shadowsOnly, twoMaterials, twoMaterials}));
    EXPECT_EQ(fromList->entries[1].materialIndex, 0);
    EXPECT_EQ(fromList->entries[2].materialIndex, 1) << "one entry per list entry";
    fromList->Release();
}

TEST_F(DepthPassTest, RenderTypeReplacementTakesTheOverrideThenTheShadersTag)
{
    Shader* replacement = LoadShader("Test/DepthReplace");
    Material* opaque = MakeMaterial("Test/DepthOpaque");
    Material* untagged = MakeMaterial("Test/DepthUntagged");
    Material* overridden = MakeMaterial("Test/DepthOpaque");
    Material* unmatched = MakeMaterial("Test/DepthUntagged");
    ASSERT_TRUE(replacement != nullptr && opaque != nullptr && untagged != nullptr && overridden != nullptr && unmatched != nullptr);
    // The override is set on the material, not the shader, so opaque, which uses the same shader,
    // keeps the shader's own tag. It is set before the shared data is acquired below, so the
    // lookup sees it.
    overridden->SetTagByName("RenderType", "Custom");
    unmatched->SetTagByName("RenderType", "Transparent");
    const ShaderReplaceData info{replacement, ShaderTagNameToID("RenderType")};
    struct Row
    {
        Material* material;
        int32_t subshader;
        const char* what;
    };
    // -1 means that no subshader fits and the object is to be skipped. An override counts even
    // where it matches nothing: the last row doesn't fall back to another subshader.
    for (const Row& row : {Row{opaque, 0, "the shader's tag"}, Row{untagged, -1, "no tag and no override"},
                           Row{overridden, 1, "the override wins"}, Row{unmatched, -1, "no subshader has the value"}})
    {
        SharedMaterialData* data = row.material->AcquireSharedMaterialData();
        EXPECT_EQ(FindReplacementSubShader(data->shader, info, data), row.subshader) << row.what;
        EXPECT_EQ(FindReplacementSubShader(data->shader, ShaderReplaceData{replacement, -1}, data), 0) << "an empty tag: the first";
        // Without a replacement shader the object's own active subshader is used, which is how the
        // plain depth pass runs through the same lookup.
        EXPECT_EQ(FindReplacementSubShader(data->shader, ShaderReplaceData{}, data), data->shader->GetActiveSubShaderIndex());
        data->Release();
    }
}

TEST_F(DepthPassTest, AReplacementPassDrawsEachObjectPassByPassAndAnEmptyTagDrawsEveryObject)
{
    Shader* replacement = LoadShader("Test/DepthReplace");
    Material* opaque = MakeMaterial("Test/DepthOpaque");
    Material* untagged = MakeMaterial("Test/DepthUntagged");
    Material* custom = MakeMaterial("Test/DepthOpaque");
    ASSERT_TRUE(replacement != nullptr && opaque != nullptr && untagged != nullptr && custom != nullptr);
    custom->SetTagByName("RenderType", "Custom");
    const uint32_t a = AddNode({opaque}, 2.0f);
    AddNode({untagged}, 3.0f);
    const uint32_t c = AddNode({custom}, 4.0f);
    RenderReplacementPass(*m_Scene, replacement, "RenderType", GetDefaultPassContext());
    // The custom object matches subshader 1, which has two passes, so its pair appears twice in a
    // row.
    EXPECT_EQ(s_Draws, (std::vector<std::pair<uint32_t, uint32_t>>{{a, 0}, {c, 0}, {c, 0}}))
        << "the untagged object skipped, the custom one drawn with both passes";

    // The draws of the first call would otherwise be counted too.
    s_Draws.clear();
    RenderReplacementPass(*m_Scene, replacement, "", GetDefaultPassContext());
    // The tag values no longer matter: the untagged object is drawn, and the custom one gets a
    // single draw instead of two.
    EXPECT_EQ(s_Draws.size(), 3u) << "every object with subshader 0's one pass";
}

TEST_F(DepthPassTest, StaticBatchedNodesDrawTheirFirstSubMeshPlusTheClampedMaterialIndex)
{
    Material* opaque = MakeMaterial("Test/DepthOpaque");
    ASSERT_NE(opaque, nullptr);
    const uint32_t batched = AddNode({opaque, opaque, opaque, opaque}, 2.0f);
    Node(batched).data.staticBatchFirstSubMesh = 5;
    Node(batched).data.staticBatchSubMeshCount = 2;
    // The material index is clamped to the last submesh of the batch: 5 + min(3, 2 - 1) = 6.
    EXPECT_EQ(DepthPassSubmesh(Node(batched), 3), 6u) << "material 3 of a batch of 2: first + 1";
    EXPECT_EQ(DepthPassSubmesh(Node(batched), 0), 5u);
    Node(batched).data.staticBatchSubMeshCount = 0;
    Node(batched).data.staticBatchFirstSubMesh = 0;
    EXPECT_EQ(DepthPassSubmesh(Node(batched), 3), 3u) << "without static batching the material index";

    Node(batched).data.staticBatchFirstSubMesh = 5;
    Node(batched).data.staticBatchSubMeshCount = 2;
    RenderDepthPass(*m_Scene, ShaderReplaceData{}, GetDefaultPassContext());
    std::vector<uint32_t> submeshes;
    for (const auto& draw : s_Draws)
        submeshes.push_back(draw.second);
    // Only the set of submeshes matters here, not the order of the draws. Materials 0 to 3 give 5,
    // 6, 6 and 6, so the clamped materials each still get a draw.
    std::sort(submeshes.begin(), submeshes.end());
    EXPECT_EQ(submeshes, (std::vector<uint32_t>{5, 6, 6, 6}));
}

TEST_F(DepthPassTest, EntriesSortNearFirstAndReplacementEntriesByLayeringKeyFirst)
{
    Shader* replacement = LoadShader("Test/DepthReplace");
    Material* opaque = MakeMaterial("Test/DepthOpaque");
    ASSERT_TRUE(replacement != nullptr && opaque != nullptr);
    const uint32_t far = AddNode({opaque}, 9.0f);
    const uint32_t near = AddNode({opaque}, 1.0f);
    const uint32_t middle = AddNode({opaque}, 4.0f);
    auto* depth = new DepthPass(*m_Scene);
    depth->PrepareFromNodes(ShaderReplaceData{});
    depth->Sort();
    EXPECT_EQ(NodesOf(depth->entries), (std::vector<uint32_t>{near, middle, far}));
    depth->Release();

    // The nearest node gets the higher layering key, so depth and layering now disagree and the
    // result shows which one wins.
    Node(near).data.layeringKey = 0x80008001u;
    auto* pass = new ReplacementPass(*m_Scene);
    // A tag of -1 selects the first subshader for every node, so none is filtered out and only the
    // sort is tested.
    pass->PrepareFromNodes(ShaderReplaceData{replacement, -1});
    pass->Sort();
    std::vector<uint32_t> order;
    for (const ReplacementPassEntry& entry : pass->entries)
        order.push_back(entry.nodeIndex);
    // Middle and far have equal layering keys, so depth still orders them, 4 before 9.
    EXPECT_EQ(order, (std::vector<uint32_t>{middle, far, near})) << "the higher layering key last";
    pass->Release();
}
} // namespace
