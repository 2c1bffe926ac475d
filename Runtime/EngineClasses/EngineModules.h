#pragma once

class AnalyticsServices;
class ApplicationShellServices;
class GLESShellServices;
class MetalShellServices;
class ILoadingScriptingServices;
class ScreenManager;
class ScriptingServices;
class ShellDeviceServices;
class TouchPointerServices;
class WebTransportServices;

// The shell's providers, which live in a layer above the engine: the host
// passes them in. Null leaves that interface on its default.
struct EngineShellProviders
{
    ApplicationShellServices* application = nullptr;
    ShellDeviceServices* device = nullptr;
    // A host that starts the managed runtime passes its scripting provider.
    ILoadingScriptingServices* loadingScripting = nullptr;
    ScriptingServices* scripting = nullptr;
    // The GL contexts and displays of a shell that renders with OpenGL ES.
    GLESShellServices* gles = nullptr;
    // The Metal device, queue and displays of a shell that renders with Metal.
    MetalShellServices* metal = nullptr;
    // The analytics service, for hosts that have one (test players' fakes).
    AnalyticsServices* analytics = nullptr;
    // The connections that web requests drive.
    WebTransportServices* webTransport = nullptr;
    // The touch records of each frame: the shell's touch table.
    TouchPointerServices* touchPointer = nullptr;
    // The shell's own screen; null keeps the headless one.
    ScreenManager* (*screen)() = nullptr;
};

// The one root of the engine's installation: every host that starts the engine
// calls it once at start-up, before the engine's own start. It installs the
// shell's providers, then runs the registration of every module of the engine
// module list (EngineModuleList.h), lowest layer first. A provider that this
// build does not have stays on its null default, which answers as an engine
// without it. Main thread.
void InstallEngineModules(const EngineShellProviders& shell = {});
// Runs the modules' removals in reverse order and restores the shell's
// providers to their null defaults, for hosts that start the engine more than
// once (test fixtures). Main thread.
void RemoveEngineModules();
