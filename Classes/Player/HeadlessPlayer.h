#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Classes/Player/TouchScript.h"
#include "Runtime/Strings/EngineString.h"

class AnalyticsServices;
struct ShellDeviceFacts;

// The headless host of the engine: the shell's application (KorvaMain, the
// controller, the display link) on the OpenGL ES device on Mesa or the null
// device and the headless screen, the host playing the system: the script's
// touches and life-cycle events, and the run's limits (--frames counts
// display-link ticks). One run per process.

// One entry of --frames-out-at: a frame number, or with a scene the F-th
// frame after the first load of that scene completed.
struct FramesOutEntry
{
    std::string scene;
    int64_t frame = 0;
};

struct HeadlessPlayerOptions
{
    std::string bundleFolder;
    // Frames to run; -1 when the run is limited by seconds or not at all.
    int64_t frames = -1;
    // Seconds to run (wall time, or stepped-clock time with a fixed step);
    // negative when not limited by time.
    double seconds = -1.0;
    // --dt: the seconds each frame advances the time manager's clock, unpaced;
    // negative for the paced run on the system clock.
    double frameStep = -1.0;
    bool help = false;
    bool version = false;
    // The null device starts lost and never recovers, so every frame is skipped.
    bool deviceLost = false;
    // --gfx none: the null device; otherwise the OpenGL ES device on Mesa.
    bool nullDevice = false;
    // --gfx metal: the Metal device over the Metal stand-in.
    bool metal = false;
    // --frames-out: the folder each presented frame is written into as PNG.
    std::string framesOut;
    // --frames-out-at: only these frames are written, each named by its frame
    // number; empty for every presented frame, numbered in order.
    std::vector<FramesOutEntry> framesOutAt;
    // --audio-out: the WAV file the audio kit mixes into, on the frame clock;
    // empty for no audio driver.
    std::string audioOut;
    // --screen WxH[@S]: the main screen's bounds in points and its scale (0
    // for the default screen).
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    double screenScale = 1.0;
    // The engine's own flags (such as -batchmode), handed to its command line.
    std::vector<std::string> engineArguments;
    // --touch lines in their order and the --touches file (empty for none).
    std::vector<std::string> touchLines;
    std::string touchesFile;
    // --cloud-url: the base of the cloud services' endpoints; empty for
    // cloud services off.
    std::string cloudUrl;
    // --wall-clock: where the cloud services' wall clock starts, in
    // milliseconds since 1970; -1 for the system's clock.
    int64_t wallClockMs = -1;
    // --job-workers: the job queue's worker count; 0 for the default (the
    // processors the process may run on, less one).
    int32_t jobWorkers = 0;
    // --gamekit: the local Game Center kit's store file; empty for the one
    // KORVA_GAMEKIT_STORE names, or none (Game Center absent).
    std::string gamekitStore;
};

// Exit codes: 0 a run that quit normally, 1 a failed start or a run whose data
// failed (a scene that did not load, a missing built-in resource file), 2 a
// usage error.
constexpr int kHeadlessPlayerExitSuccess = 0;
constexpr int kHeadlessPlayerExitStartFailed = 1;
constexpr int kHeadlessPlayerExitUsage = 2;

// "Frame time: min X ms, median Y ms, max Z ms over N frames" for the host's
// wall time of each frame, in seconds; N is 0 with every figure 0 for none.
std::string FormatFrameTimeSummary(std::vector<double> frameSeconds);

// "WxH" or "WxH@S": points from 1 to 16384 each way, a scale above 0 and at
// most 8, and pixel sides (points × scale, rounded) from 1 to 16384.
bool ParseScreenOption(const char* text, int32_t& width, int32_t& height, double& scale);
// The screen's side in pixels for a side in points.
int32_t ScreenPixels(int32_t points, double scale);
// Gives the main screen those bounds and that scale.
void ApplyScreenOption(int32_t width, int32_t height, double scale);

// The comma-separated entries of --frames-out-at: "N" or "Scene+F" with N
// and F whole numbers from 1 to 99999; false with the entry named in error.
bool ParseFramesOutAt(const char* text, std::vector<FramesOutEntry>& out, std::string& error);

// False with the reason in error for arguments the player cannot run with.
bool ParseHeadlessPlayerArguments(int argc, const char* const* argv, HeadlessPlayerOptions& out, std::string& error);
const char* GetHeadlessPlayerUsage();

// How the executable starts and stops the managed runtime of the converted
// program it links (InitializeScriptingRuntime: configuration folder, data
// folder, the arguments; ShutdownScriptingRuntime); without them the player
// cannot start.
struct HeadlessScriptingRuntime
{
    bool (*start)(const EngineString& configFolder, const EngineString& dataFolder, int32_t argumentCount,
                  const char* const* arguments) = nullptr;
    void (*stop)() = nullptr;
};
void SetHeadlessPlayerScriptingRuntime(const HeadlessScriptingRuntime& runtime);

// Called once the engine and its graphics started, before the first scene
// loads (test programs install their fakes over the modules); null for none.
void SetHeadlessPlayerRunStart(void (*runStart)());

// Called once the run's summary is printed, as the engine starts shutting
// down with the world of the run still loaded (test programs inspect it); null
// for none.
void SetHeadlessPlayerRunEnd(void (*runEnd)());

// Called after every frame of the run (test programs' timed steps); null for none.
void SetHeadlessPlayerFrameEnd(void (*frameEnd)());

// An analytics service for the run (test players' fakes); null for none.
void SetHeadlessPlayerAnalyticsServices(AnalyticsServices* services);

// The cloud services' wall clock starts at these milliseconds since 1970 and,
// with their monotonic clock, advances with the run loop's clock (stepped
// with --dt), so a run's requests repeat. Before the run.
void SetHeadlessPlayerCloudClockStart(uint64_t wallMilliseconds);

// "cpu=TEXT,cpucount=N,ram=MB", each item optional: a count from 1 to 4096,
// a size of 1 MB or more; false for an unknown key, an empty value or a bad
// number.
bool ParseDeviceFactsOption(const char* text, ShellDeviceFacts& facts);

// Installs the providers a headless player has (InstallEngineModules with the
// shell's), as RunHeadlessPlayer does at start-up. Main thread.
void InstallHeadlessPlayerModules();

// The whole life of the engine: start, frames, quit and clean-up. Returns the
// process's exit code.
int RunHeadlessPlayer(const char* programPath, const HeadlessPlayerOptions& options);

// Starts the graphics device as the shell does, with InitializeGfxDevice(0);
// with the null device on, a factory override makes it (lost when asked).
// False, after "gfx device intialization failed", when no device came.
bool StartHeadlessGfxDevice(bool nullDevice, bool deviceLost);
// The --touch lines (file "--touch", line the option's ordinal) and then the
// --touches file, as one script; false with the error naming file and line.
bool BuildHeadlessPlayerTouchScript(const HeadlessPlayerOptions& options, TouchScript& out, std::string& error);

// Parses, prints the usage or the error, and runs.
int HeadlessPlayerMain(int argc, const char* const* argv);
