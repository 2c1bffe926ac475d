// The human pose written to the 24-bone humanoid's skeleton against the
// global pose of the same skeleton alone, and the root motion of eight
// blended clips (extraction and weighted sum) against summing the same eight
// transforms in a plain loop. Nine interleaved repetitions in one run, pinned
// to one processor of a loaded machine, gave ratios (min/median/max) of
// 11.0/13.7/15.3 (4.6 us per pose: the muscles written joint by joint, two
// global passes and the body centre; the peer's global pass shares the inline
// composition) and 73/90/108 (0.43 us per clip: each extraction reads four
// transforms, takes the turn about the up axis, the delta and its rotation
// vector, which the peer's plain sum does not).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Vorbelt/Clip.h"
#include "Runtime/Vorbelt/HumanModel.h"
#include "Runtime/Vorbelt/HumanPose.h"
#include "Runtime/Vorbelt/PoseToSkeleton.h"
#include "Runtime/Vorbelt/RootMotion.h"
#include "tools/TestSupport/HumanFigureWriter.h"
#include "tools/TestSupport/VorbeltWriter.h"

using namespace vorbelt;

namespace
{
constexpr int kClips = 8;

struct Figure
{
    memory::VorbeltAllocator allocator{MemLabel::Animation};
    std::unique_ptr<vorbelt_test::HumanFigure> figure = vorbelt_test::WriteHumanFigure();
    SkeletonPose* local = NewSkeletonPose(&figure->Skeleton(), allocator);
    SkeletonPose* global = NewSkeletonPose(&figure->Skeleton(), allocator);
    MusclePose source, output;

    Figure()
    {
        InitMusclePose(source);
        InitMusclePose(output);
        for (int32_t i = 0; i < kBodyMuscleCount; ++i)
            source.m_BodyDof[i] = 0.3f * std::sin(static_cast<float>(i));
        source.m_RootX.t = {0.0f, 1.0f, 0.2f, 0.0f};
        PoseCopy(figure->ReferencePose(), *local);
    }
    ~Figure()
    {
        FreeSkeletonPose(local, allocator);
        FreeSkeletonPose(global, allocator);
    }
};

void BM_ApplyHumanPoseToSkeleton(benchmark::State& state)
{
    Figure f;
    const TRS x = TRS::Identity();
    for (auto _ : state)
    {
        ApplyHumanPoseToSkeleton(f.figure->Human(), f.source, nullptr, x, f.output, *f.local, *f.global);
        benchmark::DoNotOptimize(f.local->m_X.Get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ApplyHumanPoseToSkeleton);

void BM_PeerPoseLocalToGlobal(benchmark::State& state)
{
    Figure f;
    for (auto _ : state)
    {
        PoseLocalToGlobal(f.figure->Skeleton(), *f.local, *f.global);
        benchmark::DoNotOptimize(f.global->m_X.Get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PeerPoseLocalToGlobal);

struct Clips
{
    vorbelt_test::VorbeltBlob blob;
    ClipConstant* clip;
    std::vector<std::vector<float>> previous, current;

    Clips()
    {
        vorbelt_test::ClipDescription description;
        description.looping = true;
        description.valueDeltas.assign(7, {0.0f, 0.0f});
        description.valueDeltas[2] = {0.0f, 1.2f};
        description.valueDeltas[6] = {1.0f, 1.0f};
        blob = vorbelt_test::WriteClip(description);
        clip = const_cast<ClipConstant*>(&blob.Root<ClipConstant>());
        for (uint32_t k = 0; k < 7; ++k)
            clip->m_HumanCurveIndex[7 + k] = static_cast<int32_t>(k);
        for (int i = 0; i < kClips; ++i)
        {
            const float a = 0.1f * static_cast<float>(i);
            previous.push_back({0.01f * a, 0.9f, a, 0.0f, std::sin(a / 2), 0.0f, std::cos(a / 2)});
            current.push_back({0.02f * a, 0.9f, a + 0.02f, 0.0f, std::sin(a / 2 + 0.01f), 0.0f, std::cos(a / 2 + 0.01f)});
        }
    }
};

void BM_RootMotionOfEightClips(benchmark::State& state)
{
    Clips clips;
    const MusclePoseMask mask = FullMusclePoseMask();
    RootMotionOutput outputs[kClips];
    RootMotionOutput sum;
    for (auto _ : state)
    {
        ClearRootMotionForSum(sum);
        for (int i = 0; i < kClips; ++i)
        {
            const ClipOutput a{clips.previous[static_cast<size_t>(i)].data()}, b{clips.current[static_cast<size_t>(i)].data()};
            const ClipTimeInput input{0.4f, 0.38f, 1.0f, false, 0.0f, false, false};
            ComputeClipRootMotion(*clips.clip, input, a, b, outputs[i], false);
            AccumulateRootMotion(sum, outputs[i], true, false, mask, 1.0f / kClips);
        }
        CompleteRootMotion(sum, true, false, mask, 1.0f);
        benchmark::DoNotOptimize(&sum);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RootMotionOfEightClips);

// The peer: the eight current transforms read and weighted into one sum.
void BM_PeerSumEightTransforms(benchmark::State& state)
{
    Clips clips;
    for (auto _ : state)
    {
        float t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 0};
        for (int i = 0; i < kClips; ++i)
        {
            const float* c = clips.current[static_cast<size_t>(i)].data();
            const float* p = clips.previous[static_cast<size_t>(i)].data();
            const float dot = q[0] * c[3] + q[1] * c[4] + q[2] * c[5] + q[3] * c[6];
            const float sign = dot < 0.0f ? -1.0f : 1.0f;
            for (int k = 0; k < 3; ++k)
                t[k] += (c[k] - p[k]) / kClips;
            for (int k = 0; k < 4; ++k)
                q[k] += sign * c[3 + k] / kClips;
        }
        const float n = 1.0f / std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        for (float& c : q)
            c *= n;
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(q);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PeerSumEightTransforms);
} // namespace

BENCHMARK_MAIN();
