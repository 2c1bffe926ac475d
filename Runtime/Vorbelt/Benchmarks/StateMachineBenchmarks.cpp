// Freeform directional weights of 8 children against the same arithmetic in a
// plain loop over plain arrays, and one frame of a 10-state state machine
// shared by 3 layers on the fake graph against evaluating its blend trees
// alone. Nine interleaved repetitions in one run on a loaded machine gave
// ratios (min/median/max) of 0.34/0.89/1.32 and 2.07/6.64/7.20.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Vorbelt/BlendTree.h"
#include "Runtime/Vorbelt/Controller.h"
#include "tools/TestSupport/ControllerWriter.h"
#include "tools/TestSupport/StateMachineFakeGraph.h"

using namespace vorbelt;
using namespace vorbelt_test;

namespace
{
// Also the size of the fixed stack arrays in both benchmarks and in PlainWeights, so a tree with
// more children than this would write past their ends.
constexpr uint32_t kChildren = 8;
// One benchmark iteration covers all of these points, so a reported time is for 64 evaluations,
// not for one.
constexpr int kInputs = 64;

// Places the children 45 degrees apart with radii alternating between 1 and 2: child 0 lies at (1,
// 0), child 1 at about (1.41, 1.41). Neighbours thus differ in both angle and length, and none
// sits at the origin.
BlendTreeDescription Ring()
{
    BlendTreeDescription tree;
    BlendNodeDescription root;
    root.type = kBlendFreeformDirectional2D;
    for (uint32_t i = 0; i < kChildren; ++i)
    {
        const float angle = 6.2831853f * static_cast<float>(i) / kChildren;
        const float radius = i % 2 == 0 ? 1.0f : 2.0f;
        root.positions.push_back({radius * std::cos(angle), radius * std::sin(angle)});
        root.children.push_back(i + 1);
    }
    tree.nodes.push_back(root);
    return tree;
}

// The different factors for x and y scatter the points over the square from -1.5 to 1.5, starting
// at (1.5, 0). The sequence is fixed, so both versions weigh the same points.
std::vector<BlendVector2> Inputs()
{
    std::vector<BlendVector2> inputs;
    for (int i = 0; i < kInputs; ++i)
        inputs.push_back({1.5f * std::cos(0.37f * i), 1.5f * std::sin(0.61f * i)});
    return inputs;
}

void BM_FreeformDirectionalWeights(benchmark::State& state)
{
    VorbeltBlob blob = WriteBlendTree(Ring());
    // A reference into the blob's memory, so the blob has to stay alive for the whole loop.
    const Blend2DData& data = *blob.Root<BlendTreeConstant>().m_NodeArray[0]->m_Blend2D;
    const std::vector<BlendVector2> inputs = Inputs();
    float weights[kChildren];
    BlendVector2 scratch[kChildren];
    for (auto _ : state)
        for (const BlendVector2& p : inputs)
        {
            BlendFreeformDirectionalWeights(data, weights, scratch, p.x, p.y);
            benchmark::DoNotOptimize(weights);
        }
}
BENCHMARK(BM_FreeformDirectionalWeights);

// The same weights from plain arrays, written straight.
struct PlainRing
{
    // The pair arrays are flattened n by n tables, 64 entries for eight children; the entry for
    // child i against neighbour j is at j * n + i.
    std::vector<float> px, py, magnitude, vx, vy, factor;
    std::vector<std::vector<uint32_t>> neighbours;
};

// Copies the tables already stored in the blob instead of deriving them again, so the plain loop
// starts from the same precomputed data and the copying stays outside the timed part.
PlainRing MakePlainRing(const Blend2DData& data)
{
    PlainRing ring;
    const uint32_t n = data.m_ChildCount;
    for (uint32_t i = 0; i < n; ++i)
    {
        ring.px.push_back(data.m_ChildPositionArray[i].x);
        ring.py.push_back(data.m_ChildPositionArray[i].y);
        ring.magnitude.push_back(data.m_ChildMagnitudeArray[i]);
        const BlobArray<uint32_t>& list = data.m_ChildNeighborListArray[i];
        ring.neighbours.emplace_back(list.begin(), list.end());
    }
    for (uint32_t k = 0; k < n * n; ++k)
    {
        ring.vx.push_back(data.m_ChildPairVectorArray[k].x);
        ring.vy.push_back(data.m_ChildPairVectorArray[k].y);
        ring.factor.push_back(data.m_ChildPairFactorArray[k]);
    }
    return ring;
}

// Gives each child a starting weight by angle, lowers it to the smallest limit set by its
// neighbours, then scales the weights to sum to 1. The angles of all children are needed first,
// because a child at the origin borrows its neighbour's.
void PlainWeights(const PlainRing& ring, float* weights, float x, float y)
{
    const size_t n = ring.px.size();
    float angles[kChildren], differences[kChildren];
    const float g = std::sqrt(x * x + y * y);
    for (size_t i = 0; i < n; ++i)
    {
        const float s = std::sqrt(ring.px[i] * ring.px[i] + ring.py[i] * ring.py[i]);
        float a = 0.0f;
        if (g != 0.0f && s != 0.0f)
        {
            // Rounding can push the cosine just past 1 for parallel vectors, and acos would then
            // return NaN.
            a = std::acos(std::clamp((ring.px[i] * x + ring.py[i] * y) / (s * g), -1.0f, 1.0f));
            // The cross product supplies the sign that acos loses. For a child at (1, 0) and the
            // input (0, -1) it is -1, so the angle becomes minus a quarter turn.
            if (ring.px[i] * y - ring.py[i] * x < 0.0f)
                a = -a;
        }
        angles[i] = a;
        differences[i] = g - ring.magnitude[i];
    }
    float sum = 0.0f;
    for (size_t i = 0; i < n; ++i)
    {
        // Falls off linearly with the angle: 1 straight ahead, 0.75 at 45 degrees, 0 on the
        // opposite side.
        float w = 1.0f - std::fabs(angles[i]) / 3.14159265f;
        const bool zeroI = ring.px[i] == 0.0f && ring.py[i] == 0.0f;
        for (uint32_t j : ring.neighbours[i])
        {
            const size_t at = j * n + i;
            float vx = ring.vx[at];
            // A child at the origin has no direction of its own, so the angular part of the pair
            // comes from the other child's angle to the input.
            if (zeroI)
                vx = angles[j];
            else if (ring.px[j] == 0.0f && ring.py[j] == 0.0f)
                vx = angles[i];
            // With no angular part, or with the input at the origin, the measured angle means
            // nothing; using vx itself keeps the term well defined.
            const float angle = (vx == 0.0f || g == 0.0f) ? vx : angles[i];
            // Projects the input's offset from child i onto the pair vector: 1 at child i, 0 level
            // with neighbour j. With vx 0, vy 1, factor 1 and a length difference of 0.5, h is 1 -
            // 0.5 / 1 = 0.5.
            const float h = 1.0f - (ring.vy[at] * (differences[i] * ring.factor[at]) + vx * angle) / (ring.vy[at] * ring.vy[at] + vx * vx);
            if (h <= 0.0f)
            {
                // Further neighbours could only lower the weight, so nothing is lost by stopping
                // at zero.
                w = 0.0f;
                break;
            }
            w = std::min(w, h);
        }
        weights[i] = w;
        sum += w;
    }
    // If every weight is zero the children share equally, 0.125 each for eight, which avoids
    // dividing by zero.
    for (size_t i = 0; i < n; ++i)
        weights[i] = sum > 0.0f ? weights[i] / sum : 1.0f / static_cast<float>(n);
}

void BM_FreeformDirectionalPlain(benchmark::State& state)
{
    VorbeltBlob blob = WriteBlendTree(Ring());
    const PlainRing ring = MakePlainRing(*blob.Root<BlendTreeConstant>().m_NodeArray[0]->m_Blend2D);
    const std::vector<BlendVector2> inputs = Inputs();
    float weights[kChildren];
    for (auto _ : state)
        for (const BlendVector2& p : inputs)
        {
            PlainWeights(ring, weights, p.x, p.y);
            benchmark::DoNotOptimize(weights);
        }
}
BENCHMARK(BM_FreeformDirectionalPlain);

constexpr uint32_t kStates = 10;
// The layer list in TenStates is written out by hand and has to keep this many entries.
constexpr uint32_t kLayers = 3;

// Ten states in a ring, each a 1D tree of three clips per layer, each going
// to the next on exit time 0.5 over a quarter of its length.
ControllerDescription TenStates()
{
    StateMachineDescription machine;
    machine.motionSetCount = kLayers;
    for (uint32_t s = 0; s < kStates; ++s)
    {
        StateDescription state;
        state.name = "State" + std::to_string(s);
        for (uint32_t m = 0; m < kLayers; ++m)
        {
            // The modulo keeps clip numbers within 0 to 3: state 3 uses clips 3, 0 and 1. The
            // Speed value of 0.3 set below falls between the first two thresholds.
            state.trees.push_back(Blend1DTree("Speed", {0.0f, 0.5f, 1.0f}, {int32_t(s % 4), int32_t((s + 1) % 4), int32_t((s + 2) % 4)}));
            state.blendTreeIndices.push_back(static_cast<int32_t>(m));
        }
        TransitionDescription next;
        // State 9 leads back to state 0, so the machine never runs out of transitions however long
        // the benchmark runs.
        next.destination = (s + 1) % kStates;
        next.hasExitTime = true;
        next.exitTime = 0.5f;
        next.duration = 0.25f;
        state.transitions.push_back(next);
        machine.states.push_back(state);
    }
    ControllerDescription controller;
    controller.parameters = {{"Speed", kFloatType, 0.3f}};
    controller.layers = {{0, 0, kLayerOverride, 1.0f, false}, {0, 1, kLayerOverride, 0.5f, true}, {0, 2, kLayerAdditive, 0.5f, false}};
    controller.stateMachines.push_back(machine);
    return controller;
}

// The rig lives across iterations and each one advances it by a sixtieth of a second, so the
// reported time averages frames inside and outside transitions.
void BM_StateMachineFrame(benchmark::State& state)
{
    ControllerRig rig(TenStates(), 4, 1.0f);
    for (auto _ : state)
    {
        rig.Step(1.0f / 60.0f);
        benchmark::DoNotOptimize(rig.Memory(0).m_CurrentStatePreviousTime);
    }
}
BENCHMARK(BM_StateMachineFrame);

void BM_StateMachineTreesAlone(benchmark::State& state)
{
    ControllerRig rig(TenStates(), 4, 1.0f);
    const StateMachineConstant& machine = rig.StateMachine(0);
    memory::VorbeltAllocator allocator(MemLabel::Animation);
    // One result and one scratch serve all trees in turn, which keeps allocation out of the timed
    // loop.
    BlendTreeResult* result = NewBlendTreeResult(3, allocator);
    BlendTreeScratch* scratch = NewBlendTreeScratch(4, allocator);
    const BlendTreeState parameters{rig.Constant().m_Values.Get(), rig.ControllerMemoryRecord().m_Values.Get()};
    const BlendTreeClips clips{rig.Graph(0).clips.data(), static_cast<uint32_t>(rig.Graph(0).clips.size()), &rig.Graph(0)};
    uint32_t frame = 0;
    for (auto _ : state)
    {
        // The current state's trees, and a next state's for the frames a
        // transition runs (a quarter of them).
        const StateConstant& current = *machine.m_StateConstantArray[(frame / 60) % kStates];
        // Every 60 frames the pair moves on by one state: frame 130 takes states 2 and 3, frame
        // 599 takes 9 and 0.
        const StateConstant& next = *machine.m_StateConstantArray[(frame / 60 + 1) % kStates];
        for (uint32_t m = 0; m < kLayers; ++m)
        {
            EvaluateBlendTree(*current.m_BlendTreeConstantArray[m], parameters, *result, *scratch, clips);
            benchmark::DoNotOptimize(result->m_Duration);
            // True for frames 45 to 59 of each 60, that is 15 frames or a quarter.
            if (frame % 60 >= 45)
                EvaluateBlendTree(*next.m_BlendTreeConstantArray[m], parameters, *result, *scratch, clips);
        }
        ++frame;
    }
    FreeBlendTreeScratch(scratch, allocator);
    FreeBlendTreeResult(result, allocator);
}
BENCHMARK(BM_StateMachineTreesAlone);
} // namespace

BENCHMARK_MAIN();
