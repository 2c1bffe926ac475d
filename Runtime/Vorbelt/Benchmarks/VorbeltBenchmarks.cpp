// The runtime's per-frame passes against plain peers doing the same work on the
// same data: local to global over 64 nodes against glm, forward sampling of a
// 200-curve streamed clip against evaluating its cubics from a plain array, and
// a two-input mix of 300 values against a plain weighted-sum loop. Nine
// repetitions in one run gave ratios (min/median/max) of 0.71/0.73/0.74,
// 0.94/0.94/0.95 and 0.94/0.95/0.96.

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Vorbelt/Clip.h"
#include "Runtime/Vorbelt/ValueBlending.h"
#include "tools/TestSupport/VorbeltWriter.h"

using namespace vorbelt;

namespace
{
constexpr uint32_t kNodes = 64;
constexpr uint32_t kCurves = 200;
constexpr int kFramesPerLoop = 120;

// Each parent is drawn as engine() % i and so lies below i: node 10 hangs from one of 0 to 9. The
// glm loop depends on this order, as it reads a parent's global transform before the child's. The
// fixed seed gives the same tree every time.
std::vector<int32_t> RandomParents()
{
    std::mt19937 engine(3);
    std::vector<int32_t> parents = {-1};
    for (uint32_t i = 1; i < kNodes; ++i)
        parents.push_back(static_cast<int32_t>(engine() % i));
    return parents;
}

// Both pose benchmarks build their own set, and the fixed seeds give them equal input. Members are
// initialised in the order written, so parents must stay above skeletonBlob, which reads it.
struct PoseSet
{
    std::vector<int32_t> parents = RandomParents();
    vorbelt_test::VorbeltBlob skeletonBlob = vorbelt_test::WriteSkeleton(parents, std::vector<uint32_t>(kNodes, 0));
    memory::VorbeltAllocator allocator{MemLabel::Animation};
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;

    PoseSet()
    {
        std::mt19937 engine(4);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        local = NewSkeletonPose(&kNodes, allocator);
        global = NewSkeletonPose(&kNodes, allocator);
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            // With 2 added, d lies between 1 and 3, so the length under the root is at least 1 and
            // the division cannot meet 0.
            const float a = u(engine), b = u(engine), c = u(engine), d = u(engine) + 2.0f;
            const float n = 1.0f / std::sqrt(a * a + b * b + c * c + d * d);
            local->m_X[i] = {{u(engine), u(engine), u(engine), 0}, {a * n, b * n, c * n, d * n}, {1 + 0.1f * u(engine), 1, 1, 1}};
        }
    }
    ~PoseSet()
    {
        // The destructor body runs before the members are destroyed, so the allocator is still
        // there to take the poses back.
        FreeSkeletonPose(local, allocator);
        FreeSkeletonPose(global, allocator);
    }
};

void BM_PoseLocalToGlobal(benchmark::State& state)
{
    PoseSet set;
    const SkeletonConstant& skeleton = set.skeletonBlob.Root<SkeletonConstant>();
    for (auto _ : state)
    {
        PoseLocalToGlobal(skeleton, *set.local, *set.global);
        // Marks the result as used, and ClobberMemory forces the writes out, so the optimiser
        // cannot drop the pass being timed.
        benchmark::DoNotOptimize(set.global->m_X.Get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PoseLocalToGlobal);

struct GlmTransform
{
    glm::vec3 t;
    glm::quat q;
    glm::vec3 s;
};

void BM_PoseLocalToGlobalGlm(benchmark::State& state)
{
    PoseSet set;
    std::vector<GlmTransform> local(kNodes), global(kNodes);
    for (uint32_t i = 0; i < kNodes; ++i)
    {
        const TRS& x = set.local->m_X[i];
        // glm's quaternion constructor takes w first, while q is stored x, y, z, w; passing the
        // stored order would give another rotation.
        local[i] = {{x.t.x, x.t.y, x.t.z}, glm::quat(x.q.w, x.q.x, x.q.y, x.q.z), {x.s.x, x.s.y, x.s.z}};
    }
    for (auto _ : state)
    {
        // The root's parent is -1, which the cast below would turn into a huge index, so the root
        // is copied and the loop starts at 1.
        global[0] = local[0];
        for (uint32_t i = 1; i < kNodes; ++i)
        {
            const GlmTransform& p = global[static_cast<size_t>(set.parents[i])];
            // The child's offset is scaled by the parent, then rotated, then moved: a parent at x
            // = 5 with scale 2 and no rotation puts an offset of 1 at 7.
            global[i] = {p.t + p.q * (p.s * local[i].t), p.q * local[i].q, p.s * local[i].s};
        }
        benchmark::DoNotOptimize(global.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PoseLocalToGlobalGlm);

// 200 curves with a key every 0.1 s over one second, each curve's keys in the
// frame of its own phase.
vorbelt_test::ClipDescription StreamedClipOf200()
{
    vorbelt_test::ClipDescription clip;
    clip.streamedCurveCount = kCurves;
    for (int f = 0; f < 10; ++f)
    {
        // Each frame holds one key for every curve, in curve order. BM_PlainCubicArray relies on
        // that order when it takes keys[c] as curve c.
        vorbelt_test::StreamFrame frame{0.1f * f, {}};
        for (uint32_t c = 0; c < kCurves; ++c)
            frame.keys.push_back({c, {0.01f * c, -0.5f, 1.0f + f, 0.1f * f}});
        clip.frames.push_back(frame);
    }
    return clip;
}

void BM_StreamedClipForward(benchmark::State& state)
{
    memory::VorbeltAllocator allocator(MemLabel::Animation);
    vorbelt_test::VorbeltBlob blob = vorbelt_test::WriteClipCurves(StreamedClipOf200());
    const StreamedClip& clip = blob.Root<ClipCurves>().m_StreamedClip;
    // The cache is kept over all iterations, so each sample continues from the one before; only
    // the step from frame 119 to 0 goes back in time.
    StreamedClipCache cache{};
    CreateStreamedClipCache(clip, cache, allocator);
    std::vector<float> out(kCurves);
    int frame = 0;
    for (auto _ : state)
    {
        SampleStreamedClip(clip, cache, out.data(), static_cast<float>(frame) / kFramesPerLoop);
        frame = (frame + 1) % kFramesPerLoop;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    allocator.Deallocate(cache.m_Segments);
}
BENCHMARK(BM_StreamedClipForward);

void BM_PlainCubicArray(benchmark::State& state)
{
    const vorbelt_test::ClipDescription clip = StreamedClipOf200();
    // The current segment of each curve for each of the ten key times.
    std::vector<float> segments(10 * kCurves * 5);
    for (int f = 0; f < 10; ++f)
        for (uint32_t c = 0; c < kCurves; ++c)
        {
            // Five floats per segment: the start time, then four coefficients. Frame 2 of curve 3
            // starts at (2 * 200 + 3) * 5 = 2015.
            float* s = &segments[(static_cast<size_t>(f) * kCurves + c) * 5];
            s[0] = clip.frames[static_cast<size_t>(f)].time;
            for (int k = 0; k < 4; ++k)
                s[k + 1] = clip.frames[static_cast<size_t>(f)].keys[c].c[k];
        }
    std::vector<float> out(kCurves);
    int frame = 0;
    for (auto _ : state)
    {
        const float t = static_cast<float>(frame) / kFramesPerLoop;
        // All curves share their key times, so one index serves the whole frame and s can walk the
        // curves in memory order.
        const int key = std::min(static_cast<int>(t * 10.0f), 9);
        const float* s = &segments[static_cast<size_t>(key) * kCurves * 5];
        for (uint32_t c = 0; c < kCurves; ++c, s += 5)
        {
            const float x = t - s[0];
            // Horner's form, highest power first. Frame 30 gives t = 0.25, key 2 and x = 0.05;
            // curve 100 has coefficients 1, -0.5, 3 and 0.2 there, so the value is about 0.349.
            out[c] = ((s[1] * x + s[2]) * x + s[3]) * x + s[4];
        }
        frame = (frame + 1) % kFramesPerLoop;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainCubicArray);

// 300 values: 100 positions, 100 rotations, 100 scales.
struct MixSet
{
    memory::VorbeltAllocator allocator{MemLabel::Animation};
    ValueArrayConstant* constant = CreateValueArrayConstant(kUnfilledType, 300, allocator);
    ValueArray* a = nullptr;
    ValueArray* b = nullptr;
    ValueArray* defaults = nullptr;
    ValueArray* out = nullptr;
    ValueArrayMask* all = nullptr;
    ValueArrayMask* touched = nullptr;
    ValueArrayWeight* weights = nullptr;

    MixSet()
    {
        const uint32_t types[] = {kPositionType, kQuaternionType, kScaleType};
        // The layout is filled before the arrays below are created from it. Entry 150 becomes 150,
        // kQuaternionType and 50, the last being its place among the rotations.
        for (uint32_t i = 0; i < 300; ++i)
            constant->m_Values[i] = {i, types[i / 100], i % 100};
        a = CreateValueArray(*constant, allocator);
        b = CreateValueArray(*constant, allocator);
        defaults = CreateValueArray(*constant, allocator);
        out = CreateValueArray(*constant, allocator);
        all = CreateValueArrayMask(*constant, allocator);
        touched = CreateValueArrayMask(*constant, allocator);
        weights = CreateValueArrayWeight(*constant, allocator);
        FillValueArrayMask(*all, 1);
        for (uint32_t i = 0; i < 100; ++i)
        {
            a->m_PositionValues[i] = {float(i), 1, 2, 0};
            b->m_PositionValues[i] = {1, float(i), 3, 0};
            a->m_QuaternionValues[i] = {0, 0.6f, 0, 0.8f};
            b->m_QuaternionValues[i] = {0.6f, 0, 0, 0.8f};
        }
    }
    ~MixSet()
    {
        for (ValueArray* v : {a, b, defaults, out})
            DestroyValueArray(v, allocator);
        DestroyValueArrayMask(all, allocator);
        DestroyValueArrayMask(touched, allocator);
        DestroyValueArrayWeight(weights, allocator);
        DestroyValueArrayConstant(constant, allocator);
    }
};

void BM_AccumulateAndComplete(benchmark::State& state)
{
    MixSet set;
    for (auto _ : state)
    {
        // Only this mask is cleared per iteration; out and weights carry over from the one before,
        // whereas BM_PlainWeightedSum zeroes both of its buffers.
        ClearValueArrayMask(*set.touched);
        AccumulateValues(*set.out, *set.weights, *set.touched, *set.a, *set.all, 0.3f);
        AccumulateValues(*set.out, *set.weights, *set.touched, *set.b, *set.all, 0.5f);
        CompleteValues(*set.out, *set.all, *set.weights, set.defaults);
        benchmark::DoNotOptimize(set.out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AccumulateAndComplete);

// The same sums as plain loops over the same 300 vectors, one pass per input
// as a mixer runs them: each weighted input added with its weight summed, then
// the missing weight from the defaults and the rotations normalised.
void BM_PlainWeightedSum(benchmark::State& state)
{
    MixSet set;
    // Each pointer starts at the positions but is read for 300 entries, so the rotations and then
    // the scales must follow directly in the same block.
    const float4* inputs[] = {set.a->m_PositionValues.Get(), set.b->m_PositionValues.Get()};
    const float inputWeights[] = {0.3f, 0.5f};
    const float4* d = set.defaults->m_PositionValues.Get();
    std::vector<float4> out(300);
    std::vector<float> weights(300);
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), float4{0, 0, 0, 0});
        std::fill(weights.begin(), weights.end(), 0.0f);
        for (int k = 0; k < 2; ++k)
        {
            const float w = inputWeights[k];
            const float4* in = inputs[k];
            for (size_t i = 0; i < 300; ++i)
            {
                // Position 10 is (10, 1, 2) in one input and (1, 10, 3) in the other, so the two
                // passes leave (3.5, 5.3, 2.1).
                out[i] = {out[i].x + w * in[i].x, out[i].y + w * in[i].y, out[i].z + w * in[i].z, out[i].w + w * in[i].w};
                weights[i] += w;
            }
        }
        for (size_t i = 0; i < 300; ++i)
        {
            // The weights come to 0.3 + 0.5 = 0.8, so 0.2 of the default is added and each sum is
            // a full average.
            const float rest = 1.0f - weights[i];
            out[i] = {out[i].x + rest * d[i].x, out[i].y + rest * d[i].y, out[i].z + rest * d[i].z, out[i].w + rest * d[i].w};
            // Entries 100 to 199 are the rotations. A weighted average of differing unit
            // quaternions is shorter than 1, so these need rescaling.
            if (i >= 100 && i < 200)
            {
                const float n = 1.0f / std::sqrt(out[i].x * out[i].x + out[i].y * out[i].y + out[i].z * out[i].z + out[i].w * out[i].w);
                out[i] = {out[i].x * n, out[i].y * n, out[i].z * n, out[i].w * n};
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainWeightedSum);
} // namespace

BENCHMARK_MAIN();
