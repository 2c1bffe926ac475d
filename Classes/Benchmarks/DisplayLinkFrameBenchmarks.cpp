// A display-link frame (KorvaDisplayLinkFrame: the context scope, the input
// steps, batch mode and rendering set, the loop and the quit check) against a
// bare PlayerLoop() call, in one run of one process: the engine started
// through the shell's glue on an empty scene built by korva-data, on the null
// graphics device.

#include <benchmark/benchmark.h>

#include <string>

#include "Classes/Korva/EngineGlue.h"
#include "Classes/Korva/ShellServices.h"
#include "Classes/KorvaAppController.h"
#include "Classes/Player/HeadlessPlayer.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Player/PlayerLoop.h"
#include "tools/DataTool/DataTool.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
GfxDevice* CreateBenchmarkNullDevice(int32_t)
{
    return KORVA_NEW(NullGfxDevice, MemLabel::GfxDevice);
}

// Once: the bundle, the engine on it and its first scene.
bool StartEngineOnAnEmptyScene()
{
    static TempFolder s_Folder;
    DataDescription description;
    std::string error;
    if (!ParseDataDescription("scene Assets/Scenes/Empty.korva\n", "empty.txt", description, error))
        return false;
    DataBuildOptions options;
    options.managedFolder = KORVA_PLAYER_MANAGED;
    std::string summary;
    const std::string bundle = s_Folder.Path() + "/empty";
    if (!BuildDataBundle(description, bundle, options, summary, error))
        return false;
    static const char* const s_Arguments[] = {"DisplayLinkFrameBenchmarks", nullptr};
    KorvaParseCommandLine(1, const_cast<const char**>(s_Arguments));
    InstallApplicationFolders();
    InstallHeadlessPlayerModules();
    KorvaSetScriptingRuntimeStart(&InitializeScriptingRuntime);
    SetSelectedRenderingAPI(apiOpenGLES3);
    SetGfxDeviceFactoryOverride(&CreateBenchmarkNullDevice);
    KorvaStartEngineNoGraphics(bundle.c_str());
    KorvaStartEngineGraphics();
    KorvaLoadFirstScene();
    return KorvaFirstSceneLoaded();
}

bool EngineStarted()
{
    static const bool s_Started = StartEngineOnAnEmptyScene();
    return s_Started;
}

void BarePlayerLoop(benchmark::State& state)
{
    if (!EngineStarted())
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    for (auto _ : state)
        PlayerLoop();
}
BENCHMARK(BarePlayerLoop);

void DisplayLinkFrame(benchmark::State& state)
{
    if (!EngineStarted())
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    for (auto _ : state)
        KorvaDisplayLinkFrame();
}
BENCHMARK(DisplayLinkFrame);
} // namespace

BENCHMARK_MAIN();
