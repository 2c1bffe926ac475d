#pragma once

// The main of the UI library's benchmark programs: the engine, UI and probe
// assemblies loaded, then the benchmarks run with the script manager at hand.

#include <benchmark/benchmark.h>

#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"

// manager, when given, points at the loaded scripts' manager while the
// benchmarks run.
inline int RunUIBenchmarks(int argc, char** argv, MonoManager** manager = nullptr)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const BenchmarkScripting scripting(BEHAVIOURS_DATA_DIR "/Managed", {"KorvaEngine.dll", "KorvaEngine.UI.dll", "UIFixtures.dll"}, argv);
    if (manager != nullptr)
        *manager = &scripting.Manager();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
