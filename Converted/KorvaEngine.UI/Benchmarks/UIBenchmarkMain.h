#pragma once

// The main of the UI library's benchmark programs: the engine, UI and probe
// assemblies loaded, then the benchmarks run with the script manager at hand.

#include <benchmark/benchmark.h>

#include <functional>

#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"

// manager, when given, points at the loaded scripts' manager while the
// benchmarks run; around, when given, is handed the run to make it inside
// the services a program installs.
inline int RunUIBenchmarks(int argc, char** argv, MonoManager** manager = nullptr,
                           const std::function<void(const std::function<void()>& run)>& around = {})
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const BenchmarkScripting scripting(BEHAVIOURS_DATA_DIR "/Managed", {"KorvaEngine.dll", "KorvaEngine.UI.dll", "UIFixtures.dll"}, argv);
    if (manager != nullptr)
        *manager = &scripting.Manager();
    const std::function<void()> run = [] { benchmark::RunSpecifiedBenchmarks(); };
    if (around)
        around(run);
    else
        run();
    benchmark::Shutdown();
    return 0;
}
