// The engine API's base bodies against their native peers, each pair in one
// run:
// - Mathf.RoundInt of 1M floats against lrintf (nearest even);
// - Bounds.Encapsulate of 1M points against the engine's MinMaxAABB;
// - a DebugLog.Log dropped by the channel's filter against a bare branch on
//   the type, and one that passes against LogMessage (console output
//   swallowed by a hook for both);
// - Color to Color32 of 1M colours against the engine's conversion.
// One run of 7 repetitions, converted over peer, min / median / max:
// RoundInt 3.05 / 2.99 / 3.06 (the saturating conversion's range and NaN
// tests); Encapsulate 7.33 / 7.42 / 7.33 (the bounds keep centre and
// extents, so each point goes through min, max and back); filtered Log
// 16.9 / 17.1 / 20.5 (15 ns: the class check, the logger's interface call
// and the filter, against a 1 ns branch); passing Log 2.48 / 2.45 / 2.17
// (the text conversion, the format and the internal call over LogMessage's
// 114 ns); Color32 2.01 / 1.38 / 1.44.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdarg>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/Cameras.h"
#include "tarvic-program.h"

namespace
{
constexpr int kApiBaseCount = 1 << 20;

// Values across the rounding cases: halves, negatives, fractions.
const std::vector<float>& BenchFloats()
{
    static const std::vector<float> s_Values = []
    {
        std::vector<float> values(kApiBaseCount);
        for (int i = 0; i < kApiBaseCount; ++i)
            values[i] = float(i % 2001 - 1000) * 0.25f;
        return values;
    }();
    return s_Values;
}

void RoundIntConverted(benchmark::State& state)
{
    const std::vector<float>& values = BenchFloats();
    for (auto _ : state)
    {
        int32_t sum = 0;
        for (float v : values)
            sum += KorvaEngine_Mathf_RoundInt(v, nullptr);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(RoundIntConverted);

void RoundIntLrintf(benchmark::State& state)
{
    const std::vector<float>& values = BenchFloats();
    for (auto _ : state)
    {
        int32_t sum = 0;
        for (float v : values)
            sum += int32_t(lrintf(v));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(RoundIntLrintf);

// ---- Bounds ---------------------------------------------------------------------------

float BenchCoordinate(int i, int salt)
{
    return float(int32_t((uint32_t(i) * 7919u + uint32_t(salt) * 104729u) % 2000u) - 1000) * 0.01f;
}

void BoundsEncapsulateConverted(benchmark::State& state)
{
    std::vector<KorvaEngine_Vector3> points(kApiBaseCount);
    for (int i = 0; i < kApiBaseCount; ++i)
        points[i] = {BenchCoordinate(i, 1), BenchCoordinate(i, 2), BenchCoordinate(i, 3)};
    for (auto _ : state)
    {
        KorvaEngine_Bounds bounds{};
        for (const KorvaEngine_Vector3& p : points)
            KorvaEngine_Bounds_Encapsulate(&bounds, p, nullptr);
        benchmark::DoNotOptimize(bounds);
    }
}
BENCHMARK(BoundsEncapsulateConverted);

void BoundsEncapsulateEngineAABB(benchmark::State& state)
{
    std::vector<Vector3f> points(kApiBaseCount);
    for (int i = 0; i < kApiBaseCount; ++i)
        points[i] = Vector3f(BenchCoordinate(i, 1), BenchCoordinate(i, 2), BenchCoordinate(i, 3));
    for (auto _ : state)
    {
        MinMaxAABB bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        for (const Vector3f& p : points)
            bounds.Encapsulate(p);
        benchmark::DoNotOptimize(bounds);
    }
}
BENCHMARK(BoundsEncapsulateEngineAABB);

// ---- Logging ---------------------------------------------------------------------------

bool SwallowConsole(LogType, const char*, va_list)
{
    return false;
}

KorvaEngine_LogChannel* BenchLogger()
{
    return reinterpret_cast<KorvaEngine_LogChannel*>(KorvaEngine_DebugLog_get_Logger(nullptr));
}

void DebugLogFiltered(benchmark::State& state)
{
    KorvaEngine_LogChannel* logger = BenchLogger();
    KorvaEngine_LogChannel_set_Filter(logger, 0, nullptr);
    auto* message = reinterpret_cast<System_Object*>(scripting_string_new_wrapper("dropped"));
    for (auto _ : state)
        KorvaEngine_DebugLog_Log(message, nullptr);
    KorvaEngine_LogChannel_set_Filter(logger, 3, nullptr);
}
BENCHMARK(DebugLogFiltered);

void BareTypeBranch(benchmark::State& state)
{
    int32_t filter = 0;
    int32_t type = 3;
    int64_t passed = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(filter);
        benchmark::DoNotOptimize(type);
        if (type == 4 || type <= filter)
            ++passed;
    }
    benchmark::DoNotOptimize(passed);
}
BENCHMARK(BareTypeBranch);

void DebugLogPassing(benchmark::State& state)
{
    SetConsolePrintHook(&SwallowConsole);
    auto* message = reinterpret_cast<System_Object*>(scripting_string_new_wrapper("passes"));
    for (auto _ : state)
        KorvaEngine_DebugLog_Log(message, nullptr);
    SetConsolePrintHook(nullptr);
}
BENCHMARK(DebugLogPassing);

void LogMessagePlain(benchmark::State& state)
{
    SetConsolePrintHook(&SwallowConsole);
    for (auto _ : state)
        LogMessage("passes", 0, "", 0, kLogLog);
    SetConsolePrintHook(nullptr);
}
BENCHMARK(LogMessagePlain);

// ---- Colours ---------------------------------------------------------------------------

float BenchChannel(int i, int salt)
{
    return float(int32_t((uint32_t(i) * 31u + uint32_t(salt) * 17u) % 300u) - 50) / 200.0f;
}

void ColorToColor32Converted(benchmark::State& state)
{
    std::vector<KorvaEngine_Color> colours(kApiBaseCount);
    for (int i = 0; i < kApiBaseCount; ++i)
        colours[i] = {BenchChannel(i, 1), BenchChannel(i, 2), BenchChannel(i, 3), BenchChannel(i, 4)};
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (const KorvaEngine_Color& c : colours)
        {
            const KorvaEngine_Color32 bytes = KorvaEngine_Color32_op_Implicit_Color(c, nullptr);
            sum += bytes.r + bytes.g + bytes.b + bytes.a;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ColorToColor32Converted);

void ColorToColor32Engine(benchmark::State& state)
{
    std::vector<ColorRGBAf> colours(kApiBaseCount);
    for (int i = 0; i < kApiBaseCount; ++i)
        colours[i] = ColorRGBAf(BenchChannel(i, 1), BenchChannel(i, 2), BenchChannel(i, 3), BenchChannel(i, 4));
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (const ColorRGBAf& c : colours)
        {
            const ColorRGBA32 bytes = CameraServices::FromColorRGBAf(c);
            sum += bytes.r + bytes.g + bytes.b + bytes.a;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ColorToColor32Engine);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const BenchmarkScripting scripting(BEHAVIOURS_DATA_DIR "/Managed", {"KorvaEngine.dll", "BehaviourFixtures.dll"}, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
