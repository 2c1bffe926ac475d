/*
 * Checks how a renderer is given up to two reflection probes and a factor between them. The tests
 * build probes as local objects, hand them to a ReflectionProbeManager by reference, call Rebuild
 * to fill the context's arrays and the probes' slots, and then ask BlendProbes or
 * GetNodeReflectionProbes for a blend record. Rebuild has to follow the last AddProbe, because
 * slots and context arrays are read after it. The anchor test works on the global manager instead
 * of a local one and takes its probes out again at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Probes/ReflectionProbes.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Takes the full edge lengths, so a size of 2 spans -1 to 1 around the centre. Fields not set here
// keep the struct's own defaults, which the tests rely on to get a cube probe.
ReflectionProbe CubeProbe(const Vector3f& centre, const Vector3f& size, int16_t importance = 1)
{
    ReflectionProbe probe;
    probe.position = centre;
    probe.boxSize = size;
    probe.importance = importance;
    return probe;
}

// One row of the blend table. Probes are numbered by their place in the list, and anchorSlot uses
// the same numbers, with -1 for no anchor.
struct BlendCase
{
    const char* name;
    std::vector<ReflectionProbe> probes;
    AABB bounds;
    int32_t usage;
    int32_t anchorSlot;
    int32_t anchorImportance;
    // Expected slots of the two entries (-1: the default's entry) and factor.
    int32_t first;
    int32_t second;
    float factor;
};

// Runs the rows through a fresh manager each. Between equally important probes the one holding
// more of the bounds comes first, and a tie goes to the nearer centre.
TEST(ReflectionProbeBlend, CandidatesAndFactorsFollowImportanceWeightAndNesting)
{
    const Vector3f unit(1.0f, 1.0f, 1.0f);
    const AABB straddling(Vector3f(1.0f, 0.0f, 0.0f), unit * 0.5f); // volume 1, half inside the 2-wide box
    // Spans -0.25 to 0.25, so it lies wholly in the boxes it is paired with below and gives them
    // their full weight.
    const AABB inside(Vector3f(0.0f, 0.0f, 0.0f), unit * 0.25f);
    // In the "overlapping" row the boxes span x -3 to 1 and 1 to 3 and the bounds 0.5 to 1.5, so
    // both weigh 0.5. Their centres are 2 and 1 away from the bounds' centre, which puts probe 1
    // first.
    const std::vector<BlendCase> cases = {
        // Outer weight 1 first; the inner (weight 0.5) lies inside it: 1 - 0.5.
        {"equal importance, one inside the other",
         {CubeProbe(Vector3f(0, 0, 0), unit * 2.0f), CubeProbe(Vector3f(0, 0, 0), unit * 10.0f)},
         straddling,
         1,
         -1,
         -1,
         1,
         0,
         0.5f},
        {"one probe with usage 2", {CubeProbe(Vector3f(0, 0, 0), unit * 2.0f)}, straddling, 2, -1, -1, 0, -1, 0.5f},
        {"one probe with usage 2 is at most 1", {CubeProbe(Vector3f(0, 0, 0), unit * 2.0f)}, inside, 2, -1, -1, 0, -1, 1.0f},
        {"one probe with usage 1", {CubeProbe(Vector3f(0, 0, 0), unit * 2.0f)}, straddling, 1, -1, -1, 0, -1, 1.0f},
        // Both hold the renderer whole: equal weights, the nearer centre wins.
        {"equal weights by centre distance",
         {CubeProbe(Vector3f(3, 0, 0), unit * 10.0f), CubeProbe(Vector3f(1, 0, 0), unit * 10.0f)},
         inside,
         1,
         -1,
         -1,
         1,
         0,
         0.5f},
        {"the more important probe first",
         {CubeProbe(Vector3f(0, 0, 0), unit * 10.0f), CubeProbe(Vector3f(0, 0, 0), unit * 2.0f, 5)},
         straddling,
         1,
         -1,
         -1,
         1,
         0,
         0.5f},
        {"overlapping, neither inside",
         {CubeProbe(Vector3f(-1, 0, 0), unit * 4.0f), CubeProbe(Vector3f(2, 0, 0), unit * 2.0f)},
         straddling,
         1,
         -1,
         -1,
         1,
         0,
         0.5f / (0.5f + 0.5f)}, // equal weights: the nearer second probe first
        {"an anchor is one candidate at factor 1",
         {CubeProbe(Vector3f(0, 0, 0), unit * 2.0f), CubeProbe(Vector3f(50, 0, 0), unit * 2.0f)},
         straddling,
         2,
         1,
         7,
         1,
         -1,
         1.0f},
        {"usage simple", {CubeProbe(Vector3f(0, 0, 0), unit * 2.0f)}, straddling, 3, -1, -1, 0, -1, 1.0f},
        {"no probe", {}, straddling, 1, -1, -1, -1, -1, 0.0f},
        {"usage off", {CubeProbe(Vector3f(0, 0, 0), unit * 2.0f)}, straddling, 0, -1, -1, -1, -1, 0.0f},
        {"no probe touches the renderer", {CubeProbe(Vector3f(9, 0, 0), unit * 2.0f)}, straddling, 1, -1, -1, -1, -1, 0.0f},
    };
    for (const BlendCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Rebuild writes slots back into the added probes, so the const row is copied. The copy is
        // declared before the manager to outlive it, and the vector must not grow once its
        // elements are added.
        std::vector<ReflectionProbe> probes = c.probes;
        ReflectionProbeManager manager;
        for (ReflectionProbe& probe : probes)
            manager.AddProbe(probe);
        manager.Rebuild();
        const ReflectionProbeContext& context = manager.GetContext();
        ReflectionProbeBlend blend;
        // The usage comes last here but ahead of the anchor fields in BlendCase. All three are
        // integers, so a swap would still compile.
        manager.BlendProbes(c.bounds, c.anchorSlot, c.anchorImportance, c.usage, blend);
        EXPECT_FLOAT_EQ(blend.blendFactor, c.factor);
        const int32_t expected[2] = {c.first, c.second};
        for (int entry = 0; entry < 2; ++entry)
        {
            const ReflectionProbeBlendEntry& got = blend.probes[entry];
            if (expected[entry] == -1)
            {
                EXPECT_TRUE(std::isinf(got.boxExtents.x)) << "entry " << entry << " is the default's";
                EXPECT_EQ(got.textureID, context.defaultBlend.probes[entry].textureID);
                continue;
            }
            // With cube probes only, the slot equals the add order, so one index serves both the
            // context's boxes and the local probes.
            EXPECT_EQ(got.boxCenter, context.cubeBoxes[size_t(expected[entry])].center) << "entry " << entry;
            EXPECT_EQ(got.position, probes[size_t(expected[entry])].position);
        }
    }
}

// On x the box spans -1 to 1 and the renderer 0.5 to 2.5. Together they span 3.5, which gives the
// half-width 1.75 around (-1 + 2.5) / 2 = 0.75.
TEST(ReflectionProbeBlend, ABoxProjectedProbeGrowsInTheBlendRecordOnly)
{
    ReflectionProbe probe = CubeProbe(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    probe.boxProjection = 1;
    ReflectionProbeManager manager;
    manager.AddProbe(probe);
    manager.Rebuild();
    ReflectionProbeBlend blend;
    const AABB bounds(Vector3f(1.5f, 0.0f, 0.0f), Vector3f(1.0f, 0.5f, 0.5f)); // x 0.5 .. 2.5
    manager.BlendProbes(bounds, -1, -1, 1, blend);
    EXPECT_EQ(blend.probes[0].boxProjection, 1.0f);
    EXPECT_FLOAT_EQ(blend.probes[0].boxCenter.x, 0.75f) << "-1 .. 2.5";
    EXPECT_FLOAT_EQ(blend.probes[0].boxExtents.x, 1.75f);
    EXPECT_FLOAT_EQ(blend.probes[0].boxExtents.y, 1.0f) << "already inside on y";
    // The context is shared by all renderers, so growth written there would leak from one
    // renderer's blend into the next.
    EXPECT_EQ(manager.GetContext().cubeBoxes[0].center, Vector3f(0, 0, 0));
    EXPECT_EQ(manager.GetContext().cubeBoxes[0].extents, Vector3f(1, 1, 1));
}

TEST(ReflectionProbeBlend, TheDefaultRecordAndTheNodeUsage)
{
    ReflectionProbeManager manager;
    manager.SetDefaultReflection(0, 0.5f);
    manager.Rebuild();
    const ReflectionProbeBlend& standard = manager.GetContext().defaultBlend;
    for (const ReflectionProbeBlendEntry& entry : standard.probes)
    {
        EXPECT_EQ(entry.textureID, 0) << "no black cube without the built-in textures";
        EXPECT_EQ(entry.decodeValues[0], 1.0f);
        EXPECT_EQ(entry.decodeValues[1], 1.0f);
        EXPECT_EQ(entry.decodeValues[2], 0.0f);
        EXPECT_EQ(entry.decodeValues[3], 0.0f);
        EXPECT_TRUE(std::isinf(entry.boxExtents.z));
    }
    EXPECT_EQ(standard.blendFactor, 0.0f);

    // The usage comes from the node's flag bits 14 and 15.
    ReflectionProbe probe = CubeProbe(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    manager.AddProbe(probe);
    manager.Rebuild();
    RenderNode node{};
    node.probeBounds = AABB(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    // A zeroed node would name slot 0 as its anchor, so -1 has to be written to say there is none.
    node.anchorProbeSlot = -1;
    node.anchorImportance = -1;
    ReflectionProbeBlend blend;
    // The bounds reach from 0.5 to 1.5 and the box ends at 1, so the probe's weight is 0.5. Only
    // usage 2 shows that weight as the factor; usages 1 and 3 give a lone probe the full 1, and
    // usage 0 takes no probe.
    for (const auto& [usage, factor] : std::vector<std::pair<uint32_t, float>>{{0, 0.0f}, {1, 1.0f}, {2, 0.5f}, {3, 1.0f}})
    {
        // Usage 2 becomes 0x8000 and usage 3 becomes 0xC000. The plain assignment also clears the
        // other flag bits.
        node.data.flags = usage << 14;
        GetNodeReflectionProbes(node, manager.GetContext(), blend);
        EXPECT_FLOAT_EQ(blend.blendFactor, factor) << usage;
    }
    // The last round left factor 1 in the record, so the zeros read next come from the reset.
    ResetReflectionProbeBlend(blend);
    EXPECT_EQ(blend.probes[0].textureID, 0);
    EXPECT_EQ(blend.blendFactor, 0.0f);
}

TEST(ReflectionProbeArrays, CubeAndCardEntriesAndTextureChoice)
{
    // The size of -4 on x still gives the extent 2, half its magnitude. The box centre is position
    // plus offset, 1 + 1 = 2 on x.
    ReflectionProbe cube = CubeProbe(Vector3f(1, 2, 3), Vector3f(-4, 2, 6), 3);
    cube.boxOffset = Vector3f(1, 0, 0);
    cube.boxProjection = 1;
    cube.bakedTexture = 0;
    ReflectionProbe card;
    card.type = 1;
    card.localToWorldNoScale.SetTranslate(Vector3f(5, 6, 7));
    // The card's axes are divided by the scale: 1 / 2 = 0.5 for right, and 1 / 0.01 = 100 for up,
    // since 0.001 is first raised to the minimum.
    card.lossyScale = Vector3f(2.0f, 0.001f, 1.0f);
    ReflectionProbe other;
    other.type = 7;
    ReflectionProbeManager manager;
    manager.AddProbe(cube);
    manager.AddProbe(other);
    manager.AddProbe(card);
    manager.AddProbe(cube); // once only
    manager.Rebuild();
    const ReflectionProbeContext& context = manager.GetContext();
    ASSERT_EQ(context.cubeBoxes.size(), 1u);
    ASSERT_EQ(context.cardRecords.size(), 1u);
    // Cubes and cards are numbered separately, so the first of each gets slot 0. A probe of
    // another type enters neither array and keeps -1.
    EXPECT_EQ(cube.slot, 0);
    EXPECT_EQ(card.slot, 0);
    EXPECT_EQ(other.slot, -1);
    EXPECT_EQ(context.cubeBoxes[0].center, Vector3f(2, 2, 3));
    EXPECT_EQ(context.cubeBoxes[0].extents, Vector3f(2, 1, 3));
    EXPECT_EQ(context.cubeRecords[0].boxProjection, 1.0f);
    EXPECT_EQ(context.cubeRecords[0].importance, 3);
    EXPECT_EQ(context.cardPlacements[0].position, Vector3f(5, 6, 7));
    EXPECT_EQ(context.cardPlacements[0].forward, Vector3f(0, 0, 1));
    EXPECT_FLOAT_EQ(context.cardRecords[0].right.x, 0.5f);
    EXPECT_FLOAT_EQ(context.cardRecords[0].up.y, 100.0f) << "scale at least 0.01";

    // Realtime: a target that resolves, else a valid realtime texture, else baked.
    ReflectionProbe probe;
    // Neither a target nor a realtime texture is set here, so the choice falls through to the
    // baked one.
    probe.mode = 1;
    probe.bakedTexture = 44;
    EXPECT_EQ(GetProbeTexture(probe), 44);
    probe.mode = 2;
    probe.customTexture = 55;
    EXPECT_EQ(GetProbeTexture(probe), 55);
    probe.mode = 7;
    // Has to exist before the call whose message it is to record.
    LogCapture log;
    EXPECT_EQ(GetProbeTexture(probe), 0);
    EXPECT_NE(LogCapture::AllText().find("Unknown probe mode: 7"), std::string::npos);
}

class ReflectionProbeAnchor : public CameraSceneTest
{
};

TEST_F(ReflectionProbeAnchor, AProbeOnTheAnchorIsForcedElseTheBoundsMove)
{
    // Remembers whether the global manager is this test's own, so that one which already existed
    // is left alive at the end.
    const bool made = GetReflectionProbeManager() == nullptr;
    CreateReflectionProbeManager();
    ReflectionProbeManager& manager = *GetReflectionProbeManager();
    GameObject& withProbe = MakeGameObject("probe", Vector3f(5, 0, 0));
    GameObject& plain = MakeGameObject("anchor", Vector3f(0, 9, 0));
    ReflectionProbe first = CubeProbe(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    ReflectionProbe anchored = CubeProbe(Vector3f(5, 0, 0), Vector3f(2, 2, 2), 4);
    // This ID is the link by which the anchor's transform leads to its probe.
    anchored.gameObjectInstanceID = withProbe.GetInstanceID();
    // The add order decides the slots: first gets 0 and anchored gets 1, given a manager that
    // starts without probes.
    manager.AddProbe(first);
    manager.AddProbe(anchored);
    manager.Rebuild();

    const AABB bounds(Vector3f(1, 1, 1), Vector3f(0.5f, 0.5f, 0.5f));
    AABB out;
    // Starts at 0, so the -1 expected below has to be written by the call.
    int16_t slot = 0;
    int16_t importance = 0;
    EXPECT_EQ(ResolveReflectionProbeAnchor(nullptr, bounds, out, slot, importance), nullptr);
    EXPECT_EQ(out.m_Center, bounds.m_Center);
    EXPECT_EQ(slot, -1);
    // A probe on the anchor leaves the bounds where they are and reports the slot and importance
    // that BlendProbes takes next. The returned pointer is the caller's own object, not a copy.
    EXPECT_EQ(ResolveReflectionProbeAnchor(&withProbe.GetTransform(), bounds, out, slot, importance), &anchored);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(importance, 4);
    EXPECT_EQ(out.m_Center, bounds.m_Center);
    ReflectionProbeBlend blend;
    // The bounds span 0.5 to 1.5, touching the box of first (-1 to 1) and missing that of anchored
    // (4 to 6). The anchor is still the sole candidate.
    manager.BlendProbes(out, slot, importance, 1, blend);
    EXPECT_EQ(blend.probes[0].position, anchored.position) << "no intersection test for the anchor";
    EXPECT_EQ(blend.blendFactor, 1.0f);
    EXPECT_EQ(ResolveReflectionProbeAnchor(&plain.GetTransform(), bounds, out, slot, importance), nullptr);
    EXPECT_EQ(slot, -1);
    // An anchor without a probe only lends its position: the centre moves there and the extent
    // stays.
    EXPECT_EQ(out.m_Center, Vector3f(0, 9, 0));
    EXPECT_EQ(out.m_Extent, bounds.m_Extent);
    // The probes are locals and the manager may outlive this test, so both are taken out before
    // they go out of scope.
    manager.RemoveProbe(first);
    manager.RemoveProbe(anchored);
    if (made)
        DestroyReflectionProbeManager();
}
} // namespace
