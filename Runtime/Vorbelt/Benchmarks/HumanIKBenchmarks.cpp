// The human solvers' maths against plain peers on the same data: the turn
// cosine and the fast arctangent over 1 M values against std::cos and
// std::atan; reading and writing the DoF of 24 joints against glm's
// quaternion-to-Euler conversion and back; the two-joint limb solve against an
// analytic two-bone solve written with glm; and the full-body solve with four
// goals and look-at on its own. Nine interleaved repetitions in one run,
// pinned to one processor of a loaded machine, gave ratios (min/median/max)
// of 0.065/0.072/0.094, 0.14/0.19/0.21, 1.08/1.21/1.34 and 2.56/2.75/2.93,
// and 7.0/7.4/8.5 us per full-body solve. Each joint's read and write is one
// dependent chain (two frame products and a normalisation each way, the
// platform's atanf three times, the limits, the turn polynomials and a
// division) that the solver's results are fixed by; the limb solve also reads
// and writes the middle joint's DoF for its pre-bend and converts whole
// transforms along the chain, which the analytic peer skips.

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Vorbelt/FastMath.h"
#include "Runtime/Vorbelt/HumanIK.h"
#include "Runtime/Vorbelt/HumanModel.h"
#include "Runtime/Vorbelt/HumanPose.h"
#include "Runtime/Vorbelt/JointDof.h"
#include "Runtime/Vorbelt/LimbSolver.h"
#include "tools/TestSupport/HumanFigureWriter.h"

using namespace vorbelt;

namespace
{
constexpr size_t kValues = 1 << 20;

const std::vector<float>& Inputs(float range)
{
    static std::vector<float> turns, tangents;
    std::vector<float>& out = range < 5.0f ? turns : tangents;
    if (out.empty())
    {
        std::mt19937 engine(7);
        std::uniform_real_distribution<float> u(-range, range);
        out.resize(kValues);
        for (float& v : out)
            v = u(engine);
    }
    return out;
}

template <class F> void RunOverValues(benchmark::State& state, float range, F&& f)
{
    const std::vector<float>& in = Inputs(range);
    std::vector<float> out(kValues);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kValues; ++i)
            out[i] = f(in[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// The runtime's form: four values per vector.
template <class F> void RunOverVectors(benchmark::State& state, float range, F&& f)
{
    const std::vector<float>& in = Inputs(range);
    std::vector<float> out(kValues);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kValues; i += 4)
            _mm_storeu_ps(&out[i], f(_mm_loadu_ps(&in[i])));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void BM_CosT(benchmark::State& state)
{
    RunOverVectors(state, 2.0f, [](math::v4 x) { return math::CosT4(x); });
}
BENCHMARK(BM_CosT);

void BM_StdCos(benchmark::State& state)
{
    // The same angles, in radians.
    RunOverValues(state, 2.0f, [](float x) { return std::cos(x * 6.2831853f); });
}
BENCHMARK(BM_StdCos);

void BM_FastAtan(benchmark::State& state)
{
    RunOverVectors(state, 20.0f, [](math::v4 x) { return math::Atan4(x); });
}
BENCHMARK(BM_FastAtan);

void BM_StdAtan(benchmark::State& state)
{
    RunOverValues(state, 20.0f, [](float x) { return std::atan(x); });
}
BENCHMARK(BM_StdAtan);

struct Figure
{
    std::unique_ptr<vorbelt_test::HumanFigure> figure = vorbelt_test::WriteHumanFigure();
    std::vector<TRS> localX, globalX, scratchX, restX;
    SkeletonPose local, global, scratch;

    Figure()
    {
        const uint32_t count = figure->NodeCount();
        restX.assign(figure->ReferencePose().m_X.Get(), figure->ReferencePose().m_X.Get() + count);
        localX = restX;
        globalX.resize(count);
        scratchX.assign(count, TRS::Identity());
        for (SkeletonPose* pose : {&local, &global, &scratch})
            pose->m_Count = count;
        local.m_X.Set(localX.data());
        global.m_X.Set(globalX.data());
        scratch.m_X.Set(scratchX.data());
        for (int32_t bone : {kLeftLowerArm, kRightLowerArm, kLeftLowerLeg, kRightLowerLeg})
            WriteJointDof(figure->Skeleton(), local, {0, 0, 0.15f, 0}, figure->Node(bone));
        restX = localX;
        PoseLocalToGlobal(figure->Skeleton(), local, global);
    }
    void Reset()
    {
        localX = restX;
        PoseLocalToGlobal(figure->Skeleton(), local, global);
    }
};

void BM_JointDofReadWrite(benchmark::State& state)
{
    Figure f;
    std::mt19937 engine(5);
    std::uniform_real_distribution<float> u(-0.8f, 0.8f);
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        WriteJointDof(f.figure->Skeleton(), f.local, {u(engine), u(engine), u(engine), 0}, f.figure->Node(bone));
    for (auto _ : state)
    {
        for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        {
            const int32_t node = f.figure->Node(bone);
            const float4 dof = ReadJointDof(f.figure->Skeleton(), f.local, node);
            WriteJointDof(f.figure->Skeleton(), f.local, dof, node);
        }
        benchmark::DoNotOptimize(f.localX.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_JointDofReadWrite);

void BM_GlmEulerReadWrite(benchmark::State& state)
{
    std::mt19937 engine(5);
    std::uniform_real_distribution<float> u(-0.8f, 0.8f);
    std::vector<glm::quat> rotations;
    const glm::quat pre = glm::angleAxis(0.3f, glm::vec3(0, 1, 0)), post = glm::angleAxis(-0.4f, glm::vec3(1, 0, 0));
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        rotations.push_back(glm::quat(glm::vec3(u(engine), u(engine), u(engine))));
    for (auto _ : state)
    {
        // The same frame change on each side as a joint with axes.
        for (glm::quat& q : rotations)
        {
            const glm::vec3 euler = glm::eulerAngles(glm::normalize(glm::conjugate(pre) * q * post));
            q = glm::normalize(pre * glm::quat(euler) * glm::conjugate(post));
        }
        benchmark::DoNotOptimize(rotations.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GlmEulerReadWrite);

void BM_SolveLimb(benchmark::State& state)
{
    Figure f;
    const int32_t s = f.figure->Node(kLeftUpperArm), m = f.figure->Node(kLeftLowerArm), e = f.figure->Node(kLeftHand);
    const float4 goal = {-0.45f, 1.2f, 0.3f, 0};
    for (auto _ : state)
    {
        f.localX[size_t(s)] = f.restX[size_t(s)];
        f.localX[size_t(m)] = f.restX[size_t(m)];
        PoseNodeLocalToGlobal(f.figure->Skeleton(), f.local, f.global, e, s);
        SolveLimb(f.figure->Skeleton(), s, m, e, goal, f.local, f.global, 1.0f);
        benchmark::DoNotOptimize(f.globalX.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SolveLimb);

// The law of cosines with glm on the same limb: bend the middle, aim the start,
// then recompute the two joints' globals.
void BM_GlmTwoBoneIK(benchmark::State& state)
{
    Figure f;
    const int32_t s = f.figure->Node(kLeftUpperArm), m = f.figure->Node(kLeftLowerArm), e = f.figure->Node(kLeftHand);
    const auto vec = [](const float4& v) { return glm::vec3(v.x, v.y, v.z); };
    const auto quat = [](const float4& q) { return glm::quat(q.w, q.x, q.y, q.z); };
    const glm::vec3 goal(-0.45f, 1.2f, 0.3f);
    const glm::quat parent = quat(f.globalX[size_t(f.figure->Node(kLeftShoulder))].q);
    const glm::vec3 parentT = vec(f.globalX[size_t(f.figure->Node(kLeftShoulder))].t);
    const glm::quat startLocal = quat(f.localX[size_t(s)].q), middleLocal = quat(f.localX[size_t(m)].q);
    const glm::vec3 startT = vec(f.localX[size_t(s)].t), middleT = vec(f.localX[size_t(m)].t), endT = vec(f.localX[size_t(e)].t);
    glm::quat outStart, outMiddle;
    for (auto _ : state)
    {
        glm::quat gs = parent * startLocal;
        const glm::vec3 ps = parentT + parent * startT;
        glm::quat gm = gs * middleLocal;
        const glm::vec3 pm = ps + gs * middleT;
        const glm::vec3 pe = pm + gm * endT;
        const float a = glm::length(pm - ps), b = glm::length(pe - pm);
        const float c = glm::length(pe - ps), g = glm::length(goal - ps);
        const float current = std::acos(glm::clamp((a * a + b * b - c * c) / (2 * a * b), -1.0f, 1.0f));
        const float wanted = std::acos(glm::clamp((a * a + b * b - g * g) / (2 * a * b), -1.0f, 1.0f));
        const glm::vec3 n = glm::normalize(glm::cross(pm - ps, pe - pm));
        gm = glm::normalize(glm::angleAxis(current - wanted, n) * gm);
        const glm::vec3 pe2 = pm + gm * endT;
        const glm::vec3 v = pe2 - ps, t = goal - ps;
        const glm::quat r = glm::normalize(glm::quat(glm::dot(v, t) + std::sqrt(glm::dot(v, v) * glm::dot(t, t)), glm::cross(v, t)));
        gs = glm::normalize(r * gs);
        outStart = glm::normalize(glm::conjugate(parent) * gs);
        outMiddle = glm::normalize(glm::conjugate(gs) * r * gm);
        benchmark::DoNotOptimize(outStart);
        benchmark::DoNotOptimize(outMiddle);
    }
}
BENCHMARK(BM_GlmTwoBoneIK);

void BM_SolveHumanIK(benchmark::State& state)
{
    Figure f;
    MusclePose pose;
    InitMusclePose(pose);
    const float4 goals[kHumanGoalCount] = {
        {-0.15f, 0.2f, 0.2f, 0}, {0.35f, -0.4f, 0.5f, 0}, {-0.45f, 1.2f, 0.3f, 0}, {0.5f, 1.3f, 0.3f, 0}};
    for (int32_t g = 0; g < kHumanGoalCount; ++g)
    {
        pose.m_Goals[g].m_GoalTRS.t = goals[g];
        pose.m_Goals[g].m_GoalTRS.q = {0.1f, 0.2f, 0.0f, 0.9747f};
        pose.m_Goals[g].m_PositionWeight = pose.m_Goals[g].m_RotationWeight = 1;
        pose.m_Goals[g].m_HintWeight = 0.5f;
        pose.m_Goals[g].m_HintPosition = {0, 1, 1, 0};
    }
    pose.m_LookAtPosition = {0.6f, 1.9f, 1.5f, 0};
    pose.m_LookAtWeight = {0.5f, 0.5f, 1, 1};
    for (auto _ : state)
    {
        state.PauseTiming();
        f.Reset();
        state.ResumeTiming();
        SolveHumanIK(f.figure->Human(), pose, f.local, f.global, f.scratch);
        benchmark::DoNotOptimize(f.localX.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SolveHumanIK)->Unit(benchmark::kMicrosecond);
} // namespace
BENCHMARK_MAIN();
