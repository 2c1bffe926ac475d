#pragma once

class AnalyticsServices;
class ApplicationShellServices;
class GLESShellServices;
class ILoadingScriptingServices;
class ScriptingServices;
class ShellDeviceServices;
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
    // The analytics service, for hosts that have one (test players' fakes).
    AnalyticsServices* analytics = nullptr;
    // The connections that web requests drive.
    WebTransportServices* webTransport = nullptr;
};

// The one install site of the provider interfaces (Runtime/Services): every
// host that starts the engine calls it once at start-up, before the engine's
// own start. A provider that this build does not have stays on its null
// default, which answers as an engine without it. Main thread.
void InstallEngineModules(const EngineShellProviders& shell = {});
// Restores every provider to its null default, for hosts that start the engine
// more than once (test fixtures). Main thread.
void RemoveEngineModules();
