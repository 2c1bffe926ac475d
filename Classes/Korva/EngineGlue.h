#pragma once

#include <cstdint>

#include "Runtime/Strings/EngineString.h"

// The engine's side of the application shell: the controller starts the engine
// in two stages, loads the first scene, runs frames, pauses, resumes, changes
// focus and shuts down through these functions, in this order over a run:
// KorvaParseCommandLine (ShellServices.h, from main) → KorvaStartEngineNoGraphics
// (launch) → KorvaStartEngineGraphics → KorvaLoadFirstScene (first activation)
// → per display-link tick KorvaUpdateKeyboardBeforeFrame,
// KorvaUpdateInputBeforeFrame, KorvaRunFrame → KorvaShutdownEngine. Main
// thread.

// How the executable starts the managed runtime of the converted program it
// links (configuration folder, data folder, the arguments); without one the
// runtime fails to start.
using KorvaScriptingRuntimeStart = bool (*)(const EngineString& configFolder, const EngineString& dataFolder, int32_t argumentCount,
                                            const char* const* arguments);
void KorvaSetScriptingRuntimeStart(KorvaScriptingRuntimeStart start);

// <appPath>/Data and its "Managed" folder: the managed runtime, the "res:"
// asset-catalog handler, the engine without graphics. A failure prints "   %s\n"
// with its text and ends the process with exit code 1.
void KorvaStartEngineNoGraphics(const char* appPath);
// The graphics device (the controller hears callbackGfxInited), then the
// engine's graphics; failures as above.
void KorvaStartEngineGraphics();
// The first scene, loaded synchronously; then the device's frame statistics
// start.
void KorvaLoadFirstScene();
// Whether KorvaLoadFirstScene loaded the first scene (false before it ran).
bool KorvaFirstSceneLoaded();

void KorvaRunFrame();
// One frame outside batch mode and rendering whatever the command line said
// (unless batchMode), then the quit check on the input manager's flags.
void KorvaPlayerLoopWithQuit(bool batchMode);
// Unmounts the asset catalog, PlayerCleanup(true), the displays' engine
// surfaces, the graphics device and the runtime base. Safe before start-up
// finished.
void KorvaShutdownEngine();

void KorvaSetApplicationFocus(bool focus);
// "OnApplicationPause" to every active game object (unless a resign or an
// activation queued it for the next frame), then pause state 2 or 0 and the
// preferences written.
void KorvaPause(bool pause);
// True exactly in pause state 2, the one this shell sets.
bool KorvaGetPaused();
// Prints "Warning: Calling KorvaPause functions should be done on the main
// thread!" off the main thread; callers carry on.
void KorvaCheckMainThread();
void KorvaWillResignActive();
void KorvaDidBecomeActive();
// Unless paused: the touch state's one-time reset, the motion sensors and the
// touches of the new frame.
void KorvaUpdateInputBeforeFrame();
void KorvaUpdateKeyboardBeforeFrame();
// The player setting iosAppInBackgroundBehavior (0 without player settings).
uint32_t GetAppInBackgroundBehavior();

// The displays' surfaces, called in its place. The touches and the motion
// sensors are Classes/UI/Input's, the keyboard Classes/UI/Keyboard's.
void KorvaTeardownDisplays();

// The controller's quit paths (Part of the application controller), which the
// quit check calls after the engine shut down.
void KorvaSetQuitPaths(void (*callQuitHandler)(), void (*removeRootViews)());

// What a host (the headless player, tests) watches: each frame the loop runs,
// and the engine's shutdown before it starts (the world still loaded) and
// once the graphics device is gone. Null for none.
struct KorvaHostHooks
{
    void (*beforeFrame)() = nullptr;
    void (*afterFrame)() = nullptr;
    void (*engineStopping)() = nullptr;
    void (*deviceDestroyed)() = nullptr;
    // The host runs engine frames on display-link ticks only: the shell's own
    // frames (the game UI's first two, a surface re-creation's, a rotation's)
    // are not run, so a host that shows nothing between presents keeps its
    // runs frame for frame.
    bool displayLinkFramesOnly = false;
};
void KorvaSetHostHooks(const KorvaHostHooks& hooks);
// Whether the shell runs frames of its own (the host did not turn them off).
bool KorvaShellRunsOwnFrames();

// Ends the process with the code after flushing standard output (start-up failures).
[[noreturn]] void KorvaExitProcess(int code);
