/*
 * Checks blend trees at three levels: the weights one node gives its children, the leaves and
 * duration a whole tree evaluates to, and the allocation and freeing of the records involved.
 * Trees are described as plain structs, written into a blob and read back through the blob's root,
 * which is what the runtime functions take. Parameter values come from a value array filled by
 * name. What the helpers return is copied into vectors and floats, because their blob, scratch and
 * result are gone by then.
 */
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Vorbelt/BlendTree.h"
#include "Runtime/Vorbelt/ValueArray.h"
#include "tools/TestSupport/ControllerWriter.h"
#include "tools/TestSupport/StateMachineFakeGraph.h"

namespace
{
using namespace vorbelt;
using namespace vorbelt_test;

// Counts what it hands out, so a free that misses a block shows.
class CountingAllocator final : public memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        ++live;
        // std::aligned_alloc wants a size that is a multiple of the alignment, so the size is
        // rounded up: 4 bytes at alignment 8 become (4 + 7) / 8 * 8 = 8.
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void Deallocate(void* pointer) override
    {
        // Freeing null must not lower the count, or a null free could hide one leaked block.
        if (pointer != nullptr)
            --live;
        std::free(pointer);
    }
    int live = 0;
};

// Parameters with values, for the evaluations.
struct Parameters
{
    explicit Parameters(const std::vector<ParameterDescription>& list) : blob(WriteParameters(list))
    {
        values = CreateValueArray(Constant(), allocator);
        for (size_t i = 0; i < list.size(); ++i)
            Set(list[i].name, list[i].defaultValue);
    }
    ~Parameters() { DestroyValueArray(values, allocator); }
    const ValueArrayConstant& Constant() const { return blob.Root<ValueArrayConstant>(); }
    void Set(const std::string& name, float value)
    {
        // m_Index counts within one type, not over the whole list, so the type picks the array
        // first. The name must be in the constructor's list, since the index found is used as it
        // is.
        const ValueConstant& entry = Constant().m_Values[static_cast<uint32_t>(FindValueIndex(&Constant(), NameID(name)))];
        if (entry.m_Type == kFloatType)
            values->m_FloatValues[entry.m_Index] = value;
        else if (entry.m_Type == kIntType)
            values->m_IntValues[entry.m_Index] = static_cast<int32_t>(value);
        else
            values->m_BoolValues[entry.m_Index] = value != 0.0f;
    }
    // The state points into this object's blob and value array, so it must not outlive the
    // Parameters.
    BlendTreeState State() const { return {&Constant(), values}; }

    VorbeltBlob blob;
    memory::VorbeltAllocator allocator{MemLabel::Animation};
    ValueArray* values = nullptr;
};

// Writes a tree holding just this node and returns the weights of its children. The child indices
// name nodes the tree does not have, which would matter only to a full evaluation; here the weight
// computation runs alone.
std::vector<float> NodeWeights(const BlendNodeDescription& node, float x, float y)
{
    BlendTreeDescription tree;
    tree.nodes.push_back(node);
    VorbeltBlob blob = WriteBlendTree(tree);
    EXPECT_FALSE(blob.failed);
    const BlendTreeNode& written = *blob.Root<BlendTreeConstant>().m_NodeArray[0];
    memory::VorbeltAllocator allocator(MemLabel::Animation);
    BlendTreeScratch* scratch = NewBlendTreeScratch(8, allocator);
    // Starting at -1, a weight no case expects, makes a slot that is never written fail the
    // comparison.
    std::vector<float> weights(node.children.size(), -1.0f);
    ComputeBlendNodeWeights(written, *scratch, weights.data(), x, y);
    FreeBlendTreeScratch(scratch, allocator);
    return weights;
}

BlendNodeDescription Node2D(uint32_t type, std::vector<BlendVector2> positions)
{
    BlendNodeDescription node;
    node.type = type;
    node.positions = std::move(positions);
    // Node 0 is the parent, so child i is node i + 1. One child per position also fixes how many
    // weights NodeWeights returns.
    for (size_t i = 0; i < node.positions.size(); ++i)
        node.children.push_back(static_cast<uint32_t>(i + 1));
    return node;
}

struct WeightCase
{
    const char* what;
    BlendNodeDescription node;
    float x, y;
    std::vector<float> expected;
};

TEST(BlendTreeWeights, TableOfNodes)
{
    BlendNodeDescription oneD;
    oneD.thresholds = {0.0f, 1.0f, 2.0f};
    oneD.children = {1, 2, 3};
    const std::vector<BlendVector2> compass = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    std::vector<BlendVector2> withCentre = compass;
    // The centre goes last, as child 4, so the expected weights of the four sides keep their
    // places.
    withCentre.push_back({0, 0});
    // Expected weights follow child order. At x = 0.25 between thresholds 0 and 1 the second child
    // gets 0.25 and the first the remaining 0.75. The simple directional rows pin the origin:
    // without a child there the four sides share 1 evenly, with one it takes everything, and two
    // such children leave every weight 0. In the freeform directional row the input points away
    // from both children, and the result is an even split, not zeros.
    const WeightCase cases[] = {
        {"1D below the first threshold", oneD, -1.0f, 0.0f, {1, 0, 0}},
        {"1D exactly on a threshold", oneD, 1.0f, 0.0f, {0, 1, 0}},
        {"1D between two thresholds", oneD, 0.25f, 0.0f, {0.75f, 0.25f, 0}},
        {"1D above the last threshold", oneD, 5.0f, 0.0f, {0, 0, 1}},
        {"simple directional at (0, 0) without a centre",
         Node2D(kBlendSimpleDirectional2D, compass),
         0.0f,
         0.0f,
         {0.25f, 0.25f, 0.25f, 0.25f}},
        {"simple directional at (0, 0) with a centre", Node2D(kBlendSimpleDirectional2D, withCentre), 0.0f, 0.0f, {0, 0, 0, 0, 1}},
        {"simple directional between a side and the centre",
         Node2D(kBlendSimpleDirectional2D, withCentre),
         0.5f,
         0.0f,
         {0.5f, 0, 0, 0, 0.5f}},
        {"simple directional with two centres", Node2D(kBlendSimpleDirectional2D, {{0, 0}, {1, 0}, {0, 0}}), 1.0f, 0.0f, {0, 0, 0}},
        {"simple directional between opposite children", Node2D(kBlendSimpleDirectional2D, {{0, 1}, {0, -1}}), 1.0f, 0.5f, {0.5f, 0.5f}},
        {"freeform directional on a child", Node2D(kBlendFreeformDirectional2D, compass), 1.0f, 0.0f, {1, 0, 0, 0}},
        {"freeform directional all 0", Node2D(kBlendFreeformDirectional2D, {{1, 0}, {2, 0}}), -1.0f, 0.0f, {0.5f, 0.5f}},
        {"freeform cartesian between two children", Node2D(kBlendFreeformCartesian2D, {{0, 0}, {1, 0}}), 0.25f, 0.0f, {0.75f, 0.25f}},
    };
    for (const WeightCase& c : cases)
    {
        const std::vector<float> weights = NodeWeights(c.node, c.x, c.y);
        // A fatal check, because the loop below indexes both lists by the same i.
        ASSERT_EQ(weights.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_NEAR(weights[i], c.expected[i], 1e-5f) << c.what << ", child " << i;
    }
}

// Pair factors no builder would make push every child below 0.
TEST(BlendTreeWeights, FreeformCartesianAllZeroSharesEvenly)
{
    // Both tables are 2 x 2, with zeros where a child meets itself. From the children, the input
    // (0.5, 0) lies at (0.5, 0) and (-0.5, 0), which is 0.5 along the matching pair vector. The
    // factor 10 turns that into 5, and 1 - 5 is below 0 for both, so the even share has to come
    // from the fallback.
    BlendVector2 positions[] = {{0, 0}, {1, 0}};
    BlendVector2 vectors[] = {{0, 0}, {-1, 0}, {1, 0}, {0, 0}};
    float factors[] = {0, 10, 10, 0};
    uint32_t toOne[] = {1}, toZero[] = {0};
    BlobArray<uint32_t> neighbours[2];
    neighbours[0].m_Count = neighbours[1].m_Count = 1;
    neighbours[0].m_Data.Set(toOne);
    neighbours[1].m_Data.Set(toZero);
    Blend2DData data{};
    data.m_ChildCount = 2;
    data.m_ChildPositionArray.Set(positions);
    data.m_ChildPairVectorArray.Set(vectors);
    data.m_ChildPairFactorArray.Set(factors);
    data.m_ChildNeighborListArray.Set(neighbours);
    float weights[2] = {-1, -1};
    BlendVector2 scratch[2];
    BlendFreeformCartesianWeights(data, weights, scratch, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(weights[0], 0.5f);
    EXPECT_FLOAT_EQ(weights[1], 0.5f);
}

struct Evaluated
{
    std::vector<BlendLeafResult> leaves; // the produced entries
    float duration;
};

// A null graph leaves the clips empty, which is enough for tests that compare weights and clip
// indices but not durations.
Evaluated Evaluate(const BlendTreeDescription& description, const Parameters& parameters, FakeGraph* graph = nullptr)
{
    VorbeltBlob blob = WriteBlendTree(description);
    EXPECT_FALSE(blob.failed);
    const BlendTreeConstant& tree = blob.Root<BlendTreeConstant>();
    memory::VorbeltAllocator allocator(MemLabel::Animation);
    BlendTreeResult* result = NewBlendTreeResult(CountBlendTreeLeaves(tree), allocator);
    BlendTreeScratch* scratch = NewBlendTreeScratch(tree.m_NodeArray.m_Count, allocator);
    const BlendTreeState state = parameters.State();
    BlendTreeClips clips;
    if (graph != nullptr)
        clips = {graph->clips.data(), static_cast<uint32_t>(graph->clips.size()), graph};
    EvaluateBlendTree(tree, state, *result, *scratch, clips);
    Evaluated out{{}, result->m_Duration};
    // Produced leaves sit at the front and a clip index of -1 ends them. The capacity is tested
    // first, because a full result has no such end mark: two leaves in two slots would otherwise
    // read slot 2.
    for (uint32_t i = 0; i < result->m_LeafCapacity && result->m_Leaves[i].m_ClipIndex != -1; ++i)
        out.leaves.push_back(result->m_Leaves[i]);
    FreeBlendTreeScratch(scratch, allocator);
    FreeBlendTreeResult(result, allocator);
    return out;
}

TEST(BlendTreeEvaluation, LeavesDurationsAndOrdinals)
{
    FakeGraph graph(1, 0);
    graph.AddClip(1, 2.0f);
    graph.AddClip(2, 4.0f);
    Parameters parameters({{"Speed", kFloatType, 0.5f}});
    BlendTreeDescription tree = Blend1DTree("Speed", {0.0f, 1.0f}, {0, 1});
    Evaluated half = Evaluate(tree, parameters, &graph);
    ASSERT_EQ(half.leaves.size(), 2u);
    EXPECT_FLOAT_EQ(half.duration, 0.5f * 2.0f + 0.5f * 4.0f);

    // Speed 1 sits on the last threshold, so node 2 alone counts. Its scale of 2 stretches the 4
    // second clip to 8 seconds, which shows in the leaf as a speed of 1 / 2.
    tree.nodes[2].durationScale = 2.0f;
    tree.nodes[2].timeOffset = 0.3f;
    tree.nodes[2].mirror = true;
    parameters.Set("Speed", 1.0f);
    Evaluated second = Evaluate(tree, parameters, &graph);
    ASSERT_EQ(second.leaves.size(), 1u);
    EXPECT_EQ(second.leaves[0].m_ClipIndex, 1);
    EXPECT_EQ(second.leaves[0].m_LeafOrdinal, 1); // the first leaf weighed nothing but counts
    EXPECT_FLOAT_EQ(second.leaves[0].m_Speed, 0.5f);
    EXPECT_FLOAT_EQ(second.leaves[0].m_TimeOffset, 0.3f);
    EXPECT_TRUE(second.leaves[0].m_Mirror);
    EXPECT_FLOAT_EQ(second.duration, 8.0f);
}

TEST(BlendTreeEvaluation, NothingWeighsGivesDurationOne)
{
    FakeGraph graph(1, 0);
    graph.AddClip(1, 3.0f);
    // A missing parameter gives the children 0 for the frame.
    Parameters other({{"Other", kFloatType, 0.5f}});
    Evaluated missing = Evaluate(Blend1DTree("Speed", {0.0f, 1.0f}, {0, 0}), other, &graph);
    EXPECT_TRUE(missing.leaves.empty());
    // With no leaf to take a length from, the duration is 1, not 0 and not the clip's 3 seconds.
    EXPECT_FLOAT_EQ(missing.duration, 1.0f);

    BlendTreeDescription direct;
    BlendNodeDescription root;
    root.type = kBlendDirect;
    root.children = {1, 2};
    root.directParameters = {"A", ""};
    direct.nodes = {root, BlendNodeDescription{}, BlendNodeDescription{}};
    direct.nodes[1].clipIndex = 0;
    direct.nodes[2].clipIndex = 0;
    Parameters zero({{"A", kFloatType, -2.0f}});
    Evaluated none = Evaluate(direct, zero, &graph);
    EXPECT_TRUE(none.leaves.empty());
    EXPECT_FLOAT_EQ(none.duration, 1.0f);
}

TEST(BlendTreeEvaluation, DirectWithAndWithoutNormalise)
{
    for (bool normalise : {true, false})
    {
        BlendTreeDescription direct;
        BlendNodeDescription root;
        root.type = kBlendDirect;
        root.children = {1, 2};
        root.directParameters = {"A", "B"};
        root.normalize = normalise;
        direct.nodes = {root, BlendNodeDescription{}, BlendNodeDescription{}};
        direct.nodes[1].clipIndex = 0;
        direct.nodes[2].clipIndex = 1;
        Parameters parameters({{"A", kFloatType, 0.5f}, {"B", kFloatType, 1.0f}});
        Evaluated out = Evaluate(direct, parameters);
        ASSERT_EQ(out.leaves.size(), 2u);
        // The raw weights sum to 1.5, so normalising gives 1/3 and 2/3. Without it they stay 0.5
        // and 1, and the total may exceed 1.
        const float scale = normalise ? 1.0f / 1.5f : 1.0f;
        EXPECT_FLOAT_EQ(out.leaves[0].m_Weight, 0.5f * scale) << normalise;
        EXPECT_FLOAT_EQ(out.leaves[1].m_Weight, 1.0f * scale) << normalise;
    }
}

// Nested nodes multiply their weights down the tree.
TEST(BlendTreeEvaluation, NestedNodesMultiply)
{
    BlendTreeDescription tree;
    BlendNodeDescription root;
    root.parameter = "X";
    root.thresholds = {0.0f, 1.0f};
    root.children = {1, 2};
    BlendNodeDescription inner;
    inner.parameter = "Y";
    inner.thresholds = {0.0f, 1.0f};
    inner.children = {3, 4};
    BlendNodeDescription leaf;
    // Node 0 leads to the inner node 1 and leaf 2, node 1 to leaves 3 and 4. X = 0.5 gives nodes 1
    // and 2 half each, and Y = 0.25 splits node 1's half into 0.375 and 0.125, so the leaves still
    // sum to 1.
    tree.nodes = {root, inner, leaf, leaf, leaf};
    tree.nodes[2].clipIndex = 0;
    tree.nodes[3].clipIndex = 1;
    tree.nodes[4].clipIndex = 2;
    Parameters parameters({{"X", kFloatType, 0.5f}, {"Y", kFloatType, 0.25f}});
    Evaluated out = Evaluate(tree, parameters);
    ASSERT_EQ(out.leaves.size(), 3u);
    EXPECT_EQ(out.leaves[0].m_ClipIndex, 0); // node order: leaf 2 first
    EXPECT_FLOAT_EQ(out.leaves[0].m_Weight, 0.5f);
    EXPECT_FLOAT_EQ(out.leaves[1].m_Weight, 0.5f * 0.75f);
    EXPECT_FLOAT_EQ(out.leaves[2].m_Weight, 0.5f * 0.25f);
}

TEST(BlendTreeRecords, NewAndFreeEveryPart)
{
    CountingAllocator allocator;
    BlendTreeResult* result = NewBlendTreeResult(3, allocator);
    // Slot 2 is the last of three, so this shows that the defaults reach the end of the array.
    EXPECT_EQ(result->m_Leaves[2].m_Speed, 1.0f);
    EXPECT_EQ(result->m_Duration, 0.0f);
    BlendTreeScratch* empty = NewBlendTreeScratch(0, allocator);
    EXPECT_EQ(empty->m_NodeWeights, nullptr);
    BlendTreeScratch* scratch = NewBlendTreeScratch(4, allocator);
    BlendTreeState* state = NewBlendTreeState(allocator);
    EXPECT_EQ(state->m_ParameterValues, nullptr);
    FreeBlendTreeResult(result, allocator);
    FreeBlendTreeScratch(empty, allocator);
    FreeBlendTreeScratch(scratch, allocator);
    FreeBlendTreeState(state, allocator);
    FreeBlendTreeState(nullptr, allocator);
    FreeBlendTreeConstant(nullptr, allocator);
    // Checked before the next part starts, so a leak here is not mixed up with one from the
    // hand-built tree.
    EXPECT_EQ(allocator.live, 0);

    // A tree built node by node: a 1D root over a freeform leaf pair.
    auto* constant = static_cast<BlendTreeConstant*>(allocator.Allocate(sizeof(BlendTreeConstant), 8));
    // Allocate returns raw memory, so each struct is constructed in place before its fields are
    // set.
    new (constant) BlendTreeConstant();
    auto* nodes = static_cast<BlobPtr<BlendTreeNode>*>(allocator.Allocate(2 * sizeof(BlobPtr<BlendTreeNode>), 8));
    new (nodes) BlobPtr<BlendTreeNode>[ 2 ]();
    constant->m_NodeArray.m_Count = 2;
    constant->m_NodeArray.m_Data.Set(nodes);
    for (int i = 0; i < 2; ++i)
    {
        auto* node = static_cast<BlendTreeNode*>(allocator.Allocate(sizeof(BlendTreeNode), 8));
        new (node) BlendTreeNode();
        nodes[i].Set(node);
    }
    nodes[0]->m_ChildIndices.Set(static_cast<uint32_t*>(allocator.Allocate(4, 4)));
    auto* oneD = static_cast<Blend1DData*>(allocator.Allocate(sizeof(Blend1DData), 8));
    new (oneD) Blend1DData();
    oneD->m_ChildThresholdArray.m_Count = 1;
    oneD->m_ChildThresholdArray.m_Data.Set(static_cast<float*>(allocator.Allocate(4, 4)));
    nodes[0]->m_Blend1D.Set(oneD);
    auto* twoD = static_cast<Blend2DData*>(allocator.Allocate(sizeof(Blend2DData), 8));
    new (twoD) Blend2DData();
    // With one child each pair table has 1 x 1 entry: 8 bytes for a vector of two floats, 4 bytes
    // for a factor.
    twoD->m_ChildCount = 1;
    twoD->m_ChildPositionArray.Set(static_cast<BlendVector2*>(allocator.Allocate(8, 4)));
    twoD->m_ChildPairVectorArray.Set(static_cast<BlendVector2*>(allocator.Allocate(8, 4)));
    twoD->m_ChildPairFactorArray.Set(static_cast<float*>(allocator.Allocate(4, 4)));
    auto* lists = static_cast<BlobArray<uint32_t>*>(allocator.Allocate(sizeof(BlobArray<uint32_t>), 8));
    new (lists) BlobArray<uint32_t>();
    lists->m_Count = 1;
    lists->m_Data.Set(static_cast<uint32_t*>(allocator.Allocate(4, 4)));
    twoD->m_ChildNeighborListArray.Set(lists);
    nodes[1]->m_Blend2D.Set(twoD);
    // One call has to release all 13 blocks, including the neighbour indices, which hang two
    // levels below the 2D data.
    FreeBlendTreeConstant(constant, allocator);
    EXPECT_EQ(allocator.live, 0);
}
} // namespace
