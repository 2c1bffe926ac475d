/*
 * Runs a game without a window: reads the command line, plays the system around the shell's
 * application and reports on the run. HeadlessPlayerMain turns bad input into usage errors, then
 * RunHeadlessPlayer stores the options in one HostRun and enters KorvaMain, which calls back into
 * the Host functions here. They set up providers and device, deliver scripted input and test the
 * limits around each tick, measure each frame, and at shutdown print the summary before the device
 * goes. Being plain function pointers, they share state through file-level statics such as
 * s_HostRun, s_TouchFrame and s_FrameWriter. Presented pictures go from a listener through the
 * frame selection to a writer thread.
 */
#include "Classes/Player/HeadlessPlayer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <any>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>

#include "Classes/Korva/DisplayManager.h"
#include "Classes/Korva/EAGLShellServices.h"
#include "Classes/Korva/KorvaMetalShellServices.h"
#include "Classes/Korva/EngineGlue.h"
#include "Classes/Korva/GameCenterShellServices.h"
#include "Classes/Korva/Notifications.h"
#include "Platform/GameKit/GameKit.h"
#include "Classes/Korva/NativeSendMessages.h"
#include "Classes/Korva/ScreenManagerIPhone.h"
#include "Classes/Korva/ScriptingShellServices.h"
#include "Runtime/Analytics/CloudEndpoints.h"
#include "Runtime/Analytics/CloudSingletons.h"
#include "Runtime/Analytics/ConnectClient.h"
#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/EngineClasses/EngineModules.h"
#include "Classes/Korva/ShellServices.h"
#include "Classes/Korva/iPhoneWWW.h"
#include "Classes/KorvaAppController.h"
#include "Classes/UI/Input/TouchInput.h"
#include "Classes/UI/KorvaView.h"
#include "Platform/CoreMotion/CoreMotion.h"
#include "Platform/GameController/GameController.h"
#include "Platform/UIKit/TextInput.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/QuartzCore/DisplayLink.h"
#include "Platform/QuartzCore/Layers.h"
#include "Platform/AVFoundation/AVFoundation.h"
#include "Platform/UIKit/Application.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Loading/KorvaScene.h"
#include "Runtime/Loading/LoadSceneOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Platform/EAGL/PNGImage.h"
#include "Platform/FMOD/FMOD.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Mono/PlayerScriptingServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/PlayerStartup/PlayerStartup.h"
#include "Runtime/Time/RealClock.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
// Goes to stdout for --help and to stderr after the message of a bad command line. The limits it
// quotes, such as 1 to 128 job workers, are enforced in ParseHeadlessPlayerArguments, so a change
// there needs one here too.
const char kUsage[] = "Usage: korva-player --bundle <folder> [--frames N | --seconds S] [--dt S] [--gfx none|gles|metal]\n"
                      "                    [--frames-out <dir> [--frames-out-at LIST]] [--audio-out FILE] [--screen WxH[@S]]\n"
                      "                    [--touch \"F X Y PHASE\"]... [--touches FILE] [--cloud-url URL] [engine flags]\n"
                      "\n"
                      "Runs the game whose data is in <folder>/Data headless: the engine starts, loads\n"
                      "the first scene of the build settings, renders every frame to the graphics\n"
                      "device, then quits and cleans up. The data may be loose files or one packed\n"
                      "\"data.korva3d\"; <folder>/AssetCatalog holds what \"res:\" paths read.\n"
                      "\n"
                      "Options:\n"
                      "  --bundle <folder>  the application bundle: the folder that holds \"Data\" (required)\n"
                      "  --frames N         quit after N display-link ticks (a whole number, 1 or more;\n"
                      "                     a frame each unless the application is inactive)\n"
                      "  --seconds S        quit after S seconds (a number above 0): wall time, or with\n"
                      "                     --dt the stepped clock's time\n"
                      "                     Without either, the player runs until the game quits or it\n"
                      "                     is interrupted (Ctrl-C).\n"
                      "  --dt S             unpaced: each frame advances the engine's clock by exactly S\n"
                      "                     seconds (a number above 0), so runs repeat frame for frame\n"
                      "                     (the scripts' random numbers start from the second\n"
                      "                     --wall-clock names, else from 0).\n"
                      "                     Without it frames are paced as the display link paces them:\n"
                      "                     30 a second until the game sets a target rate (every\n"
                      "                     60/rate-th refresh)\n"
                      "  --gfx none|gles|metal  the graphics device: gles (the default) is OpenGL ES on\n"
                      "                     Mesa without a display (a 1024 x 768 back buffer read back\n"
                      "                     at each present); metal the Metal device over the Metal\n"
                      "                     stand-in (its drawables' pixels at each present); none is\n"
                      "                     the null device, which draws nothing\n"
                      "  --touch \"F X Y down|move|stay|up|tap [finger=N]\"  (repeatable) a scripted touch:\n"
                      "                     in frame F (from 1) at pixel X, Y from the bottom left;\n"
                      "                     tap is down at F and up at F + 1\n"
                      "  --touches FILE     the same lines from a file, with # comments and\n"
                      "                     \"after scene NAME [K]\": later frames count from the frame\n"
                      "                     in which the K-th load of NAME completed\n"
                      "                     and the system's life-cycle events before frame F:\n"
                      "                     \"F resign|activate|background|foreground|memory-warning\"\n"
                      "                     and \"F shortcut TYPE\" (the installed home-screen action of\n"
                      "                     that type chosen); F counts display-link ticks;\n"
                      "                     \"F quit\" ends the run after frame F;\n"
                      "                     \"F gamecenter-signin\" and \"F gamecenter-close\" finish the\n"
                      "                     Game Center sign-in view and close the open Game Center view\n"
                      "  --frames-out <dir> with gles: write each presented frame as <dir>/frame-00001.png,\n"
                      "                     frame-00002.png, ... (the folder is made when missing; each\n"
                      "                     file names GL_RENDERER and GL_VERSION in text chunks)\n"
                      "  --frames-out-at LIST  with --frames-out: write only the listed frames, each\n"
                      "                     named by its frame number (frame-00090.png); an entry is a\n"
                      "                     frame number or Scene+F, the F-th frame after the first load\n"
                      "                     of that scene completed (as \"after scene\" counts), e.g.\n"
                      "                     --frames-out-at 90,Menu+9; \"Frames out: Menu+9 is frame N\"\n"
                      "                     says which number a scene's entry got\n"
                      "  --audio-out FILE   mix the sound into FILE, a 16-bit WAV at the audio settings'\n"
                      "                     rate, as long as the run: its frames' time, paced or stepped\n"
                      "                     with --dt. Without it there is no audio device and the\n"
                      "                     engine mixes to the no-sound output\n"
                      "  --screen WxH[@S]   the main screen's bounds in points and its scale (default\n"
                      "                     1024x768@1): frames are (W x S) x (H x S) pixels\n"
                      "  --gamekit FILE     Game Center from a local kit over the store FILE (a property\n"
                      "                     list; reports and resets rewrite it); without it the one\n"
                      "                     KORVA_GAMEKIT_STORE names, else Game Center is absent\n"
                      "  --cloud-url URL    the base of the cloud services' requests (https, or http to a\n"
                      "                     loopback host); without it they are off and send nothing\n"
                      "  --wall-clock MS    the cloud services' wall clock starts at MS (milliseconds\n"
                      "                     since 1970) and advances with the run's clock (stepped with\n"
                      "                     --dt), their monotonic clock with it: requests repeat\n"
                      "  --job-workers N    the job queue's worker threads (1 to 128; default: the\n"
                      "                     processors the player may run on, less one)\n"
                      "  --device-lost      with --gfx none: start with the null graphics device lost,\n"
                      "                     never to recover: every frame is skipped with a message\n"
                      "  --help             show this text\n"
                      "  --version          print the engine version\n"
                      "  engine flags       passed to the engine as its command line, each with one dash,\n"
                      "                     with their values: -batchmode (display-link frames still draw),\n"
                      "                     -stackTraceLogType None|ScriptOnly|Full\n"
                      "\n"
                      "At the end it prints the frame count, the active scene and its root game objects,\n"
                      "the wall time of the frames (\"Frame time: min X ms, median Y ms, max Z ms over N\n"
                      "frames\"), the fixed steps, and the frames the device presented (and, for the\n"
                      "null device, skipped).\n"
                      "Saves and preferences: the game saves under $KORVA_DOCUMENTS_PATH, else\n"
                      "$XDG_DATA_HOME/korva/Documents, else ~/.local/share/korva/Documents; its\n"
                      "preferences go to UserDefaults.prefs in $KORVA_PREFERENCES_PATH, else\n"
                      "$XDG_DATA_HOME/korva/Library/Preferences, else\n"
                      "~/.local/share/korva/Library/Preferences. Relative folders are taken from the\n"
                      "folder the player starts in.\n"
                      "Exit status: 0 after a normal quit, 1 when the engine could not start, a scene\n"
                      "or the built-in resource file could not be loaded, or a frame could not be\n"
                      "written (one line on stderr names it),\n"
                      "2 for a usage error.\n"
                      "\n"
                      "Example: build/release/Classes/Player/korva-player --bundle build/release/tools/DataTool/sample --frames 120\n";

// Written by the signal handler and polled by RunEnded after each tick. A handler may portably
// write little more than a volatile sig_atomic_t.
volatile std::sig_atomic_t s_Interrupted = 0;
// Both halves are read while HostBeforeApplication runs: stop by InstallHeadlessPlayerModules,
// start right after it. The setter therefore has to be called before the run.
HeadlessScriptingRuntime s_ScriptingRuntime;
// This hook and the two below are optional, and null skips the call. The start runs before the
// first scene, the frame end after a frame has been counted, and the run end after the summary,
// with the world still loaded.
void (*s_RunStart)() = nullptr;
void (*s_RunEnd)() = nullptr;
void (*s_FrameEnd)() = nullptr;
// Handed to the engine modules as it stands, null included, so it must be set before
// InstallHeadlessPlayerModules.
AnalyticsServices* s_AnalyticsServices = nullptr;

// The cloud services' clocks of a run whose requests repeat: the wall clock
// starts at a given time and both advance with the run loop's clock (the
// stepped one with --dt), read at the start of each frame, so any thread
// reads the frame's time.
class RunCloudClock final : public KorvaEngine::CloudWebService::ICloudClock
{
public:
    // The division drops the fraction: 1999 ms reads as second 1.
    uint32_t WallSeconds() override { return static_cast<uint32_t>(WallMilliseconds() / 1000); }
    // Starts at 1, not 0: with nothing elapsed the nanoseconds are 1000 * 1000000, which divided
    // by 1000000000 gives 1.
    uint32_t MonotonicSeconds() override { return static_cast<uint32_t>(MonotonicNanoseconds() / 1000000000u); }
    uint64_t WallMilliseconds() override { return startMs + elapsedMs.load(); }
    // From one second on: nothing reads a monotonic 0 as a time.
    uint64_t MonotonicNanoseconds() override { return (1000u + elapsedMs.load()) * 1000000u; }

    // A plain integer, because RunHeadlessPlayer sets it before the engine starts; during the run
    // only elapsedMs changes.
    uint64_t startMs = 0;
    // Stored by HostBeforeFrame and loaded by whichever thread asks for the time, hence atomic. It
    // stands still within a frame.
    std::atomic<uint64_t> elapsedMs{0};
};
// Gates each use of the clock: its installation, the store at each frame, the preload manager's
// report clock and the wait for the configuration.
bool s_RunCloudClockWanted = false;
RunCloudClock s_RunCloudClock;

// The loads' reported timings on the same clock, so that the events carrying
// them repeat too.
uint64_t ReadRunCloudClockNanoseconds()
{
    // Milliseconds to nanoseconds without the extra second of MonotonicNanoseconds, so a run
    // starts at 0 and 33 ms reads as 33000000.
    return s_RunCloudClock.elapsedMs.load() * 1000000u;
}

// On the stepped clock the configuration's answers land in the frame after
// their request on every run: each frame first waits for the connect
// client's read or download in flight. A server that does not answer within
// 10 s ends the waiting for the rest of the run, and the frames go on as
// they would unstepped.
bool s_CloudWaitGaveUp = false;

// Blocks the calling thread by polling. HostBeforeFrame calls it only when the run has both the
// cloud clock and a fixed step; a paced run never waits here.
void WaitForCloudConfiguration()
{
    // Without an endpoint the client stays off and is not made for this.
    if (s_CloudWaitGaveUp || KorvaEngine::Connect::GetCloudEndpoints().configRootUrl.empty())
        return;
    KorvaConnectClient* client = GetConnectClient();
    if (client == nullptr)
        return;
    // Real time is needed for the limit: the stepped clock does not move while this thread waits,
    // so a limit measured on it would never be reached.
    const auto start = std::chrono::steady_clock::now();
    while (client->IsConfigurationInFlight())
    {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10))
        {
            s_CloudWaitGaveUp = true;
            return;
        }
        // A short sleep keeps the poll from using a whole core and adds at most about half a
        // millisecond to the answer.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}
// The scripted touches of the run, when it has any.
ScriptedTouchSource* s_TouchScreen = nullptr;
// The current display-link tick, counted from 1. HostBeforeTick sets it in runs without touches as
// well, since --frames-out-at selects and names its pictures by it.
int64_t s_TouchFrame = 0;

// Tells the touch source in which tick a scene finished loading, which is where the frames of an
// "after scene" section start to count. A handle that leads to no scene is ignored.
void NoteTouchSceneLoaded(SceneHandle handle, LoadedObjectQueue&, int32_t)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    const KorvaScene* scene = scenes != nullptr ? scenes->GetSceneByHandle(handle) : nullptr;
    if (s_TouchScreen != nullptr && scene != nullptr)
        s_TouchScreen->SceneLoaded(scene->GetName().c_str(), scene->GetPath().c_str(), s_TouchFrame);
}

// "'<scene path>' (<file>)" of each scene that failed to load during the run.
std::vector<std::string> s_FailedScenes;

// Collects failures while the run goes on. HostEngineStopping prints them after the summary and
// turns the exit status into a failure when there is at least one.
void RecordSceneLoadFailure(const char* scenePath, const char* sceneFile)
{
    // Copies both texts, so the caller's pointers need only last for the call. Neither may be
    // null, since std::string is built from them.
    s_FailedScenes.push_back("'" + std::string(scenePath) + "' (" + sceneFile + ")");
}

// Does nothing but set the flag, as little else is allowed in a handler. The current tick is
// finished, then RunEnded sees the flag and the run shuts down in order, with its summary.
void OnInterrupt(int)
{
    s_Interrupted = 1;
}

// Reads a whole decimal number of 1 or more and leaves out untouched on failure. "12" passes;
// "12x" fails at the end test, "0" at the lower bound.
bool ParseFrames(const char* text, int64_t& out)
{
    // strtoll would skip leading blanks and accept a sign, so the first character has to be a
    // digit: " 5", "+5" and "-5" are refused here.
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old error would otherwise refuse a
    // good number.
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 1)
        return false;
    out = value;
    return true;
}

} // namespace

// Splits the list at its commas: "90,Menu+9" gives an entry for frame 90 without a scene and one
// for scene Menu, frame 9. One bad entry fails the whole list and leaves out empty.
bool ParseFramesOutAt(const char* text, std::vector<FramesOutEntry>& out, std::string& error)
{
    // A billion frames is half a year at 60 a second; the bound keeps a scene's
    // first load plus F far from overflowing.
    constexpr int64_t kMostFrames = 1000000000;
    out.clear();
    const std::string list = text != nullptr ? text : "";
    size_t start = 0;
    for (;;)
    {
        const size_t comma = list.find(',', start);
        const std::string entry = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // The last plus separates scene and number, so a scene's name may hold one itself: "A+B+3"
        // is frame 3 after scene "A+B".
        const size_t plus = entry.rfind('+');
        FramesOutEntry parsed;
        int64_t frame = 0;
        const std::string number = plus == std::string::npos ? entry : entry.substr(plus + 1);
        if (plus != std::string::npos)
            parsed.scene = entry.substr(0, plus);
        // "+9" has a plus but no scene and is refused. ParseFrames must stand before the upper
        // bound, because it is what fills frame.
        if ((plus != std::string::npos && parsed.scene.empty()) || !ParseFrames(number.c_str(), frame) || frame > kMostFrames)
        {
            error = "--frames-out-at: '" + entry + "' is not a frame number (1 to 1000000000) or Scene+F, in '" + list + "'";
            out.clear();
            return false;
        }
        parsed.frame = frame;
        out.push_back(parsed);
        if (comma == std::string::npos)
            return true;
        // After a trailing comma start equals the length, where substr still gives an empty
        // string. That entry fails the number test, so "90," is refused, as is a doubled comma.
        start = comma + 1;
    }
}

namespace
{
// Reads a finite number above 0 and leaves out untouched on failure. Unlike ParseFrames it lets
// through a leading blank or plus sign, and exponents such as "1e-2".
bool ParseSeconds(const char* text, double& out)
{
    if (text == nullptr || *text == '\0' || *text == '-')
        return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    // strtod reads "inf" and "nan" without an error, so isfinite has to refuse them. Values too
    // large or too small for a double are caught through errno.
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value <= 0.0)
        return false;
    out = value;
    return true;
}

// Follows symbolic links, so a link to a folder counts as one. A path that cannot be examined
// counts as no folder.
bool IsDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The null device as the host watches it: a frame in which the lost device
// could not be recovered is skipped, whatever the frame presented.
class HeadlessGfxDevice final : public NullGfxDevice
{
public:
    // Passes the base class's answer on unchanged and only remembers a failure. A later success
    // does not clear the mark, so one failed recovery is enough to make the frame count as
    // skipped.
    bool HandleInvalidState() override
    {
        const bool recovered = NullGfxDevice::HandleInvalidState();
        if (!recovered)
            m_SkippedThisFrame = true;
        return recovered;
    }
    // Reading clears the mark, so it must be called once per frame. HostAfterFrame does so; a
    // second call in the same frame would report false.
    bool TakeSkippedThisFrame()
    {
        const bool skipped = m_SkippedThisFrame;
        m_SkippedThisFrame = false;
        return skipped;
    }

private:
    bool m_SkippedThisFrame = false;
};

// What the factory override makes: the host's null device, lost when asked.
bool s_StartDeviceLost = false;

// Installed as the device factory, and ignores the factory's argument. The engine's own allocator
// makes the device, under the graphics device label.
GfxDevice* CreateHeadlessGfxDevice(int32_t)
{
    HeadlessGfxDevice* device = KORVA_NEW(HeadlessGfxDevice, MemLabel::GfxDevice);
    // Set before the device is handed over, so a run started with --device-lost has no frame with
    // a working device.
    device->SetLost(s_StartDeviceLost);
    return device;
}

// The audio kit's clock: the time the run's frames have covered, so that the
// WAV output is as long as the run. Written before each frame on the main
// thread; the kit reads it from there too, under its host lock.
double s_AudioClockSeconds = 0.0;

// Registered with a null user pointer, which it ignores, because the value is a file-level static.
double ReadPlayerAudioClock(void*)
{
    return s_AudioClockSeconds;
}

// Filled by HostAfterFrame. A frame adds to presented or to skipped or to neither, never to both,
// so the two may sum to less than frames.
struct FrameCounts
{
    // Also drives the stepped audio clock: with --dt 0.05 two frames are done when the third
    // begins, and the clock is set to (2 + 1) * 0.05 = 0.15 s.
    int64_t frames = 0;
    int64_t presented = 0;
    int64_t skipped = 0;
    int64_t fixedSteps = 0;
    // -1 means that no frame was measured yet, since 0 steps is a real result. The summary prints
    // it as 0.
    int64_t fewestFixedSteps = -1;
    int64_t mostFixedSteps = -1;
    // The wall time of each frame, one entry per frame, kept for the whole run because the median
    // needs them all.
    std::vector<double> seconds;
};

// The fixed steps a frame ran, from the advance of fixed time; the forced step
// after a reset runs without one and is not counted.
int64_t FixedStepsBetween(double before, double after, float step)
{
    // Rounds because the difference of two times is rarely an exact multiple: 0.0399999 / 0.02 is
    // just under 2, which a plain cast would make 1. A step of 0 gives 0 and avoids the division.
    return step > 0.0f ? static_cast<int64_t>(std::llround((after - before) / static_cast<double>(step))) : 0;
}

// Reads the active scene, its roots and the time manager, so it has to run before the engine tears
// the world down. HostEngineStopping is the place for that.
void PrintRunSummary(const FrameCounts& counts, bool nullDevice, bool metal)
{
    // Stays null without a scene manager or an active scene; the line then shows an empty path,
    // build index -1 and no roots.
    const KorvaScene* scene = nullptr;
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr())
        scene = scenes->GetActiveScene();
    std::printf("Ran %lld frames; active scene '%s' (build index %d), %zu root game objects\n", static_cast<long long>(counts.frames),
                scene != nullptr ? scene->GetPath().c_str() : "", scene != nullptr ? scene->GetBuildIndex() : -1,
                scene != nullptr ? scene->GetRoots().size() : size_t(0));
    std::printf("%s\n", FormatFrameTimeSummary(counts.seconds).c_str());
    const TimeManager* time = GetTimeManager();
    // The limits are clamped at 0 because they are still -1 when only one frame ran; such a run
    // prints "0 to 0 per frame".
    std::printf("Fixed steps: %lld of %g s, %lld to %lld per frame\n", static_cast<long long>(counts.fixedSteps),
                time != nullptr ? static_cast<double>(time->GetFixedDeltaTime()) : 0.0,
                static_cast<long long>(std::max<int64_t>(counts.fewestFixedSteps, 0)),
                static_cast<long long>(std::max<int64_t>(counts.mostFixedSteps, 0)));
    std::printf("The %s graphics device presented %lld frames\n",
                nullDevice ? "null"
                : metal    ? "Metal"
                           : "OpenGL ES",
                static_cast<long long>(counts.presented));
    if (counts.skipped > 0)
        std::printf("The null graphics device skipped %lld frames (device lost)\n", static_cast<long long>(counts.skipped));
    // stdout is buffered when it goes to a file or pipe. Flushing here puts the summary ahead of
    // the failure lines that follow on stderr.
    std::fflush(stdout);
}

// --frames-out: each presented image as the next numbered PNG, encoded on a
// writer thread so a paced run keeps its pace. The queue is bounded: a present
// that finds it full waits, so no frame is dropped and memory stays at a few
// frames. The first failure is reported once and ends the run; the run waits
// for the queue before its summary (Finish).
class FrameWriter
{
public:
    // An empty folder means no thread, and Submit then returns at once. A previous thread must
    // have been ended with Finish, because assigning to a joinable std::thread terminates the
    // process.
    void Start(const std::string& folder)
    {
        // The state is reset before the thread exists, since the thread reads the folder and
        // counts the files without a lock.
        m_Folder = folder;
        m_Failed = false;
        m_Written = 0;
        if (!m_Folder.empty())
            m_Thread = std::thread([this] { WriteQueued(); });
    }

    // False without a folder and after the first failure. PresentedFrameWanted asks this first, so
    // pixels are no longer read back once they could not be written.
    bool Writing() const { return !m_Folder.empty() && !m_Failed.load(std::memory_order_acquire); }

    // Main thread, from the present listener.
    // A number above 0 names the file; 0 takes the next in order.
    void Submit(const EAGL::Image& image, EAGL::PNGText text, int64_t number)
    {
        if (m_Folder.empty() || m_Failed.load(std::memory_order_acquire))
            return;
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The failure has to be part of the condition: after it the writer thread is gone, nothing
        // would leave the queue, and the main thread would wait here for good.
        m_Space.wait(lock, [this] { return m_Queue.size() < kQueueLimit || m_Failed.load(std::memory_order_acquire); });
        // The wait may have ended because of a failure, in which case nothing would take the frame
        // out again.
        if (m_Failed.load(std::memory_order_acquire))
            return;
        // The image is copied, because the caller keeps its own; the text is moved.
        m_Queue.push_back({image, std::move(text), number});
        m_Ready.notify_one();
    }

    // Writes what is queued, then stops the thread.
    void Finish()
    {
        // Not joinable when no thread was started or it was joined already, so repeated calls do
        // nothing. The engine's stop, the end of the run and the exit handler each call this.
        if (!m_Thread.joinable())
            return;
        {
            // The flag is set under the mutex. Otherwise the writer could test it, miss the change
            // and fall asleep just after the notification below.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
        }
        m_Ready.notify_one();
        m_Thread.join();
        // Lets a later Start use the writer again; a flag left set would end the new thread as
        // soon as its queue ran empty.
        m_Stopping = false;
    }

    // RunEnded polls this after each tick, and HostEngineStopping reads it for the exit status
    // once the thread has ended.
    bool Failed() const { return m_Failed.load(std::memory_order_acquire); }

private:
    // Bounds the memory: a 1024 x 768 RGBA picture takes 3145728 bytes, so four waiting and one
    // being written come to about 15.7 million bytes.
    static constexpr size_t kQueueLimit = 4;
    struct Frame
    {
        EAGL::Image image;
        EAGL::PNGText text;
        int64_t number = 0;
    };

    // The writer thread's loop. It takes one frame out under the lock and encodes it with the lock
    // released, so Submit is held up only by a full queue, not by a slow disk.
    void WriteQueued()
    {
        for (;;)
        {
            Frame frame;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Ready.wait(lock, [this] { return !m_Queue.empty() || m_Stopping; });
                // An empty queue here means a stop was asked for. Testing the queue and not the
                // flag lets frames still waiting at Finish be written first.
                if (m_Queue.empty())
                    return;
                frame = std::move(m_Queue.front());
                m_Queue.pop_front();
            }
            m_Space.notify_one();
            // Long enough for the largest 64-bit number: 7 characters before it, 19 digits, 4 for
            // ".png" and the terminator make 31.
            char name[32];
            // A number of 0 takes the next in order, so the first file is frame-00001.png. Five
            // digits are a minimum: frame 123456 gives frame-123456.png.
            std::snprintf(name, sizeof(name), "/frame-%05lld.png", static_cast<long long>(frame.number > 0 ? frame.number : m_Written + 1));
            const std::string path = m_Folder + name;
            std::string error;
            if (!EAGL::WritePNGFile(path, frame.image, frame.text, error))
            {
                std::fprintf(stderr, "korva-player: cannot write %s: %s\n", path.c_str(), error.c_str());
                // The failure is stored under the mutex for the same reason as the stop flag: a
                // Submit about to wait for space must not miss it.
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Failed.store(true, std::memory_order_release);
                // Drops the pictures still waiting and their memory; the files already written
                // stay.
                m_Queue.clear();
                // Wakes a Submit that waits for space; it then sees the failure and returns.
                m_Space.notify_all();
                return;
            }
            ++m_Written;
        }
    }

    // Written only by Start, before the thread begins, so both threads may read it without the
    // lock.
    std::string m_Folder;
    // The writer thread's alone.
    int64_t m_Written = 0;
    // Atomic because Writing, Failed and the first test in Submit read it without the mutex.
    std::atomic<bool> m_Failed{false};
    // Guards m_Queue and m_Stopping. The writer waits on m_Ready for a frame or the stop, and
    // Submit waits on m_Space for room or a failure.
    std::mutex m_Mutex;
    std::condition_variable m_Ready;
    std::condition_variable m_Space;
    std::deque<Frame> m_Queue;
    bool m_Stopping = false;
    std::thread m_Thread;
};
FrameWriter s_FrameWriter;

// --frames-out-at: the frame numbers to write; a scene's entries join once
// the first load of that scene completed. Main thread.
struct FrameSelection
{
    // Tells "no list given", where each presented frame is written, from a list whose entries all
    // still wait for their scenes, where the set below is empty but nothing may be written yet.
    bool active = false;
    // Absolute tick numbers. A set, so a frame listed twice, as in "90,90", counts once.
    std::set<int64_t> frames;
    // Entries whose scene has not loaded yet. One that never loads stays here and writes nothing.
    std::vector<FramesOutEntry> waiting;
    // 0 matches no frame, because ticks count from 1.
    int64_t lastWritten = 0;
};
FrameSelection s_FrameSelection;

// Starts from an empty selection, so nothing of an earlier run in the same process remains. Plain
// numbers are ready at once, while scene entries wait for NoteFramesOutSceneLoaded.
void StartFrameSelection(const std::vector<FramesOutEntry>& entries)
{
    s_FrameSelection = FrameSelection{};
    s_FrameSelection.active = !entries.empty();
    for (const FramesOutEntry& entry : entries)
    {
        if (entry.scene.empty())
            s_FrameSelection.frames.insert(entry.frame);
        else
            s_FrameSelection.waiting.push_back(entry);
    }
}

// As the touches' "after scene" sections count: the frame the load completed
// in is 0, so F is the F-th frame after it.
void NoteFramesOutSceneLoaded(SceneHandle handle, LoadedObjectQueue&, int32_t)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    const KorvaScene* scene = scenes != nullptr ? scenes->GetSceneByHandle(handle) : nullptr;
    if (scene == nullptr)
        return;
    const std::string name = scene->GetName().c_str();
    const std::string path = scene->GetPath().c_str();
    std::vector<FramesOutEntry>& waiting = s_FrameSelection.waiting;
    for (auto it = waiting.begin(); it != waiting.end();)
    {
        // An entry may give the scene's name or its full path. Several entries can match one load,
        // such as "Menu+1,Menu+9", so the loop goes on after a match.
        if (it->scene == name || it->scene == path)
        {
            // The files are named by frame number; this says which is which.
            std::printf("Frames out: %s+%lld is frame %lld\n", it->scene.c_str(), static_cast<long long>(it->frame),
                        static_cast<long long>(s_TouchFrame + it->frame));
            // If Menu finishes loading in tick 40, Menu+9 becomes frame 49. F is at least 1, so
            // the number is always later than the current tick.
            s_FrameSelection.frames.insert(s_TouchFrame + it->frame);
            // Removing the entry is what makes only the first load count. erase returns the next
            // element, so the iterator moves on only in the other branch.
            it = waiting.erase(it);
        }
        else
            ++it;
    }
}

// Only the frames that will be written are read back from the device.
bool PresentedFrameWanted()
{
    // Asked twice: by the OpenGL ES shell, to learn whether pixels are wanted, and again by
    // WritePresentedFrame, which also receives the Metal pictures.
    if (!s_FrameWriter.Writing())
        return false;
    if (!s_FrameSelection.active)
        return true;
    const int64_t frame = s_TouchFrame;
    // A tick may present more than once. Comparing with the last written frame makes the first
    // present win and refuses the rest.
    return s_FrameSelection.frames.count(frame) != 0 && frame != s_FrameSelection.lastWritten;
}

// The present listener with OpenGL ES; with Metal, WriteMetalFrames calls it for each kept
// drawable. An image without pixels is one that was not read back.
void WritePresentedFrame(const EAGL::Image& image, void*)
{
    // One file per listed frame, whatever else that frame presents.
    if (image.pixels.empty() || !PresentedFrameWanted())
        return;
    // 0 leaves the numbering to the writer, in the order of the presents. With a list the file
    // carries the tick's number, so a gap in the list is a gap in the names.
    int64_t number = 0;
    if (s_FrameSelection.active)
    {
        // Marked before the picture is handed over, so a second present of this tick is already
        // refused.
        s_FrameSelection.lastWritten = s_TouchFrame;
        number = s_TouchFrame;
    }
    // Names what drew the picture and goes into the file's text chunks. It stays empty when there
    // is no device or API to ask.
    EAGL::PNGText text;
    if (GetSelectedRenderingAPI() == apiMetal)
    {
        if (MTLDevice* device = GetKorvaMetalShellServices().KorvaGetMetalDevice())
            text = {{"MTLDevice", device->name()}};
    }
    else if (GLESApi* api = GetGLESApi())
        text = {{"GL_RENDERER", api->GetDriverString(1)}, {"GL_VERSION", api->GetDriverString(2)}};
    s_FrameWriter.Submit(image, std::move(text), number);
}

// The Metal framework's device maker for the shell's probe: the stand-in's
// device of the shell's page.
const char kMetalFrameworkPath[] = "/System/Library/Frameworks/Metal.framework";
// Registered below under the name of Metal's own device function. It returns the device that
// WriteMetalFrames later waits on.
void* CreateStandInMetalDevice()
{
    return GetKorvaMetalShellServices().KorvaGetMetalDevice();
}

// The presented drawables of a Metal run, from the GPU thread, written on the
// main thread after the frame.
struct MetalPresentedFrames
{
    // Guards images, which the GPU thread fills and the main thread empties.
    std::mutex mutex;
    std::vector<EAGL::Image> images;
};
MetalPresentedFrames s_MetalFrames;

// Runs on the GPU thread and copies the pixels out. Red and blue change places: the bytes 10 20 30
// 255 become 30 20 10 255.
void KeepMetalDrawable(const uint8_t* pixels, uint64_t width, uint64_t height, uint64_t bytesPerRow, uint32_t)
{
    // BGRA rows, top first, into the writer's RGBA.
    EAGL::Image image;
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.pixels.resize(static_cast<size_t>(width * height * 4));
    for (uint64_t y = 0; y < height; ++y)
    {
        // Source rows are bytesPerRow apart, which may be more than width * 4, while the output is
        // packed. Using one stride for both would slant the picture when rows are padded.
        const uint8_t* row = pixels + y * bytesPerRow;
        uint8_t* out = image.pixels.data() + y * width * 4;
        for (uint64_t x = 0; x < width; ++x)
        {
            out[4 * x + 0] = row[4 * x + 2];
            out[4 * x + 1] = row[4 * x + 1];
            out[4 * x + 2] = row[4 * x + 0];
            out[4 * x + 3] = row[4 * x + 3];
        }
    }
    // Locked only for the append; the conversion above works on a local image and holds nobody up.
    const std::lock_guard<std::mutex> lock(s_MetalFrames.mutex);
    s_MetalFrames.images.push_back(std::move(image));
}

// Waits for the frame's drawable and writes it.
void WriteMetalFrames()
{
    // Called on the main thread after a frame. The wait for the idle device comes first, so that
    // the frame's drawables have arrived in the list before it is taken.
    KorvaMetalShellServices& metal = GetKorvaMetalShellServices();
    if (MTLDevice* device = metal.KorvaGetMetalDevice())
        device->WaitUntilIdle();
    std::vector<EAGL::Image> images;
    {
        const std::lock_guard<std::mutex> lock(s_MetalFrames.mutex);
        // Takes the whole list in one step, so the GPU thread is not kept waiting while Submit
        // possibly blocks on a full queue.
        images.swap(s_MetalFrames.images);
    }
    for (const EAGL::Image& image : images)
        WritePresentedFrame(image, nullptr);
}

// The presents counted so far. Only the difference over a frame matters: HostBeforeFrame keeps the
// old count and HostAfterFrame looks for a larger one.
int64_t GetDevicePresentCount(HeadlessGfxDevice* nullDevice)
{
    if (nullDevice != nullptr)
        return nullDevice->GetPresentCount();
    if (GetSelectedRenderingAPI() == apiMetal)
        return GetKorvaMetalShellServices().GetPresentCount();
    return GetEAGLShellServices().GetPresentCount();
}

// The run as the shell's application sees it: the host plays the system
// around the controller (the touches and life-cycle events of the script,
// the run's limits) and watches the frames the display link runs.
struct HostRun
{
    HeadlessPlayerOptions options;
    // What RunHeadlessPlayer returns. The code here only ever turns it from success into failure.
    int status = kHeadlessPlayerExitSuccess;
    FrameCounts counts;
    // Not owned: the engine's current device when it is the null one. It stays null until
    // HostBeforeFirstScene, and for the whole run with other devices.
    HeadlessGfxDevice* nullDevice = nullptr;
    std::unique_ptr<ScriptedTouchSource> touches;
    // Kept inline: nothing of the run is on the heap after the engine's
    // allocators are gone.
    PacedRunLoopClock pacedClock;
    // Filled only with --dt. The run loop keeps a pointer into it, so this object must stay in
    // place until RunHeadlessPlayer has taken the clock away again.
    std::optional<SteppedRunLoopClock> steppedClock;
    // Noted before the first scene but reported at the end, so the run still goes ahead.
    bool defaultResourcesMissing = false;
    // Set when the summary is printed, and also when the first scene failed to load, so that a
    // failed start prints no summary.
    bool summaryDone = false;
    // The zero of --seconds in a paced run. It is taken at tick 1, so loading the engine does not
    // use up the time.
    std::chrono::steady_clock::time_point firstTick;
    // The frame being measured.
    std::chrono::steady_clock::time_point frameStart;
    double fixedBefore = 0.0;
    int64_t presentsBefore = 0;
    // The tick a script's "quit" ends the run after; -1 for none yet.
    int64_t quitAfterTick = -1;
};
// Set only while RunHeadlessPlayer is in progress. The hooks dereference it untested, so they must
// be removed before it becomes null.
HostRun* s_HostRun = nullptr;

// The time manager's real clock is the shell's: the run loop's clock.
class ShellRealClock final : public RealClock
{
public:
    // With --dt this is the stepped clock, so the engine's time advances by the step and not by
    // what the frame really took.
    double GetTimeSinceStartup() override { return NSRunLoop::Main().GetClock().Now(); }
};
ShellRealClock s_ShellRealClock;

void DeliverToGameView(int32_t phase, const std::vector<UITouch*>& touches, UIEvent& event);

// What a surface re-creation does to the rendering size, for runs without a
// surface: a requested size becomes it.
void FollowRequestedSizeWithoutSurface()
{
    // Used only with the null device, before the first scene and after each frame. Sizes that are
    // not above 0 are ignored, and an unchanged size causes no update.
    int32_t width = 0, height = 0;
    KorvaGetRequestedRenderingSize(width, height);
    if (width > 0 && height > 0 && (width != KorvaScreenState.renderingWidth || height != KorvaScreenState.renderingHeight))
        UpdateRenderingResolution(width, height);
}

// Once the engine has graphics, before its first scene: the test build's
// fakes, the touches and the clock of the run.
void HostBeforeFirstScene()
{
    HostRun& run = *s_HostRun;
    // The cast holds because with this option the factory override is in place, and
    // CreateHeadlessGfxDevice makes nothing but this class.
    if (run.options.nullDevice && IsGfxDevice())
        run.nullDevice = static_cast<HeadlessGfxDevice*>(&GetGfxDevice());
    // Comes before the requested size is applied, so a size that this callback asks for already
    // counts in the first frame.
    if (s_RunStart != nullptr)
        s_RunStart();
    // The run's own screen size (the play tool's) holds from the first frame.
    if (run.options.nullDevice)
        FollowRequestedSizeWithoutSurface();
    // The scripts' controllers connect through the framework's bundle.
    InstallGameControllerFramework();
    if (!run.options.touchLines.empty() || !run.options.touchesFile.empty())
    {
        TouchScript script;
        std::string error;
        // The host checked the script before the run began.
        BuildHeadlessPlayerTouchScript(run.options, script, error);
        // Takes the view and the screen's size as they are now, so it has to come after the
        // rendering size was settled above.
        run.touches = std::make_unique<ScriptedTouchSource>(std::move(script), KorvaGetView(), GetScreenManager().GetWidth(),
                                                            GetScreenManager().GetHeight(), &DeliverToGameView);
        // A second, plain pointer for the scene callback, which has no access to the run.
        // HostEngineStopping clears it before the source is destroyed.
        s_TouchScreen = run.touches.get();
        s_TouchFrame = 0;
        GetGlobalCallbacks().sceneLoaded.Register(&NoteTouchSceneLoaded);
    }
    if (!run.options.framesOutAt.empty())
        GetGlobalCallbacks().sceneLoaded.Register(&NoteFramesOutSceneLoaded);
    // Registered before the first scene loads, so a failure in that scene is recorded as well.
    GetSceneLoadFailureCallbacks().Register(&RecordSceneLoadFailure);
    // HostEngineStopping sets it back to null.
    if (TimeManager* timeManager = GetTimeManager())
        timeManager->SetRealClock(&s_ShellRealClock);
    // Loads finish in the same frame on every run, whatever the machine's load.
    if (run.options.frameStep > 0.0)
        GetPreloadManager().SetStepped(true);
    if (s_RunCloudClockWanted)
        GetPreloadManager().SetReportClock(&ReadRunCloudClockNanoseconds);
    // Start-up redirects the engine's built-in resource path to this file; the
    // resource manager has said what it could not load from it.
    const std::string defaultResources = run.options.bundleFolder + "/Data/korva default resources";
    // A missing file does not stop the run. It adds one line on stderr and a failing exit status
    // at the end.
    run.defaultResourcesMissing = !IsFileCreated(defaultResources.c_str());
    // From here on an interrupt or a terminate request only sets the flag, which the ticks about
    // to begin will poll.
    std::signal(SIGINT, &OnInterrupt);
    std::signal(SIGTERM, &OnInterrupt);
}

// The system hands a touch set to the game view's touch method of its phase.
void DeliverToGameView(int32_t phase, const std::vector<UITouch*>& touches, UIEvent& event)
{
    // Touches that arrive without a view are dropped.
    KorvaView* view = KorvaGetView();
    if (view == nullptr)
        return;
    switch (static_cast<UITouchPhase>(phase))
    {
    case UITouchPhase::Began:
        view->touchesBegan(touches, &event);
        break;
    case UITouchPhase::Moved:
    // UIKit has no touch method of its own for a resting finger, so a stationary set goes through
    // touchesMoved with the moved ones.
    case UITouchPhase::Stationary:
        view->touchesMoved(touches, &event);
        break;
    case UITouchPhase::Ended:
        view->touchesEnded(touches, &event);
        break;
    case UITouchPhase::Cancelled:
        view->touchesCancelled(touches, &event);
        break;
    }
}

// What a person does with a controller: it connects or goes, an element
// moves, the pause button is pressed.
void DeliverControllerEvent(const TouchScriptEvent& event)
{
    GCControllerClass& controllers = InstallGameControllerFramework();
    // Scripts count controllers from 1: "pad 2" is index 1. A joystick of 0 would wrap to a huge
    // index, so it must be at least 1.
    const size_t index = static_cast<size_t>(event.joystick - 1);
    if (event.kind == TouchScriptEvent::Kind::Controller)
    {
        // "none" disconnects and "extended" connects a full pad; whatever else the element says
        // connects a basic one.
        if (event.element == "none")
            controllers.Disconnect(index);
        else
            controllers.Connect(index, event.element == "extended" ? GCController::Profile::Extended : GCController::Profile::Basic);
        return;
    }
    // Events for a controller that is not connected are dropped without a message.
    GCController* controller = controllers.At(index);
    if (controller == nullptr)
        return;
    if (event.kind == TouchScriptEvent::Kind::Pause)
    {
        controller->PressPause();
        return;
    }
    // The extended pad is preferred. The elements both kinds have are written through the basic
    // type, and only triggers and sticks need the extended one.
    GCExtendedGamepad* extended = controller->extendedGamepad.get();
    GCGamepad* pad = extended != nullptr ? extended : controller->gamepad.get();
    if (pad == nullptr)
        return;
    const float value = event.values[0];
    const std::string& element = event.element;
    // A pad direction moves its axis too, as the hardware's does.
    auto direction = [value](GCControllerButtonInput& button, float& axis, float sign)
    {
        // The button takes the size of the value and the axis its direction: "dpad.left -0.5" and
        // "dpad.left 0.5" both give a button of 0.5 and an x axis of -0.5. Opposite directions
        // share one axis, so the later line sets it.
        button.value = value < 0.0f ? -value : value;
        axis = sign * button.value;
    };
    // The order matters: elements of both pad kinds come first, then a basic pad returns, so
    // triggers and thumbsticks reach an extended pad only. A name that matches nothing changes
    // nothing.
    if (element == "dpad.up")
        direction(pad->dpad.up, pad->dpad.yAxis, 1.0f);
    else if (element == "dpad.down")
        direction(pad->dpad.down, pad->dpad.yAxis, -1.0f);
    else if (element == "dpad.left")
        direction(pad->dpad.left, pad->dpad.xAxis, -1.0f);
    else if (element == "dpad.right")
        direction(pad->dpad.right, pad->dpad.xAxis, 1.0f);
    else if (element == "buttonA")
        pad->buttonA.value = value;
    else if (element == "buttonB")
        pad->buttonB.value = value;
    else if (element == "buttonX")
        pad->buttonX.value = value;
    else if (element == "buttonY")
        pad->buttonY.value = value;
    else if (element == "leftShoulder")
        pad->leftShoulder.value = value;
    else if (element == "rightShoulder")
        pad->rightShoulder.value = value;
    else if (extended == nullptr)
        return;
    else if (element == "leftTrigger")
        extended->leftTrigger.value = value;
    else if (element == "rightTrigger")
        extended->rightTrigger.value = value;
    else if (element == "leftThumbstick.x")
        extended->leftThumbstick.xAxis = value;
    else if (element == "leftThumbstick.y")
        extended->leftThumbstick.yAxis = value;
    else if (element == "rightThumbstick.x")
        extended->rightThumbstick.xAxis = value;
    else if (element == "rightThumbstick.y")
        extended->rightThumbstick.yAxis = value;
}

// Called from HostBeforeTick, before the tick's touches. The field shortcutType carries the text
// of several kinds: a shortcut's type, typed text, a notification's body or its payload.
void DeliverScriptEvent(const TouchScriptEvent& event)
{
    UIApplication& application = UIApplication::Shared();
    switch (event.kind)
    {
    case TouchScriptEvent::Kind::Resign:
        application.SendEvent(UIApplicationEvent::Resign);
        break;
    case TouchScriptEvent::Kind::Activate:
        application.SendEvent(UIApplicationEvent::Activate);
        break;
    case TouchScriptEvent::Kind::Background:
        application.SendEvent(UIApplicationEvent::Background);
        break;
    case TouchScriptEvent::Kind::Foreground:
        application.SendEvent(UIApplicationEvent::Foreground);
        break;
    case TouchScriptEvent::Kind::MemoryWarning:
        application.SendEvent(UIApplicationEvent::MemoryWarning);
        break;
    case TouchScriptEvent::Kind::Shortcut:
        // None of that type installed: the home screen offers nothing to choose.
        application.ChooseShortcutItem(event.shortcutType);
        break;
    case TouchScriptEvent::Kind::KeyboardType:
        UIKitKeyboard::Type(event.shortcutType);
        break;
    case TouchScriptEvent::Kind::KeyboardReturn:
        UIKitKeyboard::PressReturn();
        break;
    case TouchScriptEvent::Kind::KeyboardDone:
        UIKitKeyboard::PressBarItem(UIBarButtonItem::SystemItem::Done);
        break;
    case TouchScriptEvent::Kind::KeyboardCancel:
        UIKitKeyboard::PressBarItem(UIBarButtonItem::SystemItem::Cancel);
        break;
    case TouchScriptEvent::Kind::Controller:
    case TouchScriptEvent::Kind::Pad:
    case TouchScriptEvent::Kind::Pause:
        DeliverControllerEvent(event);
        break;
    case TouchScriptEvent::Kind::GameCenterSignIn:
        GameKit::FinishSignIn();
        break;
    case TouchScriptEvent::Kind::GameCenterClose:
        GameKit::CloseOpenView();
        break;
    case TouchScriptEvent::Kind::LocalNotification:
        // Without a delegate the notification is dropped; the same holds for the remote kind.
        if (UIApplicationDelegate* delegate = application.GetDelegate())
        {
            UILocalNotification notification;
            notification.alertBody = event.shortcutType;
            delegate->applicationDidReceiveLocalNotification(application, std::any(notification));
        }
        break;
    case TouchScriptEvent::Kind::RemoteNotification:
        if (UIApplicationDelegate* delegate = application.GetDelegate())
        {
            std::string error;
            // An unreadable payload is reported on stderr and skipped. The run goes on and its
            // exit status does not change.
            NSObjectRef payload = ReadRemoteNotificationPayload(event.shortcutType, error);
            if (payload == nullptr)
                std::fprintf(stderr, "korva-player: %s\n", error.c_str());
            else
                delegate->applicationDidReceiveRemoteNotification(application, std::any(payload));
        }
        break;
    case TouchScriptEvent::Kind::Accel:
        // The sample is stamped with the run loop's time and not the system's, so a stepped run
        // gives the same stamps each time.
        CMMotionManager::DeliverAccelerometerSample(CMAcceleration{event.values[0], event.values[1], event.values[2]},
                                                    NSRunLoop::Main().GetClock().Now());
        break;
    case TouchScriptEvent::Kind::Orient:
        UIKitRotateDevice(event.orientation);
        break;
    case TouchScriptEvent::Kind::AudioRouteChange:
        AVAudioSession::PostRouteChange();
        break;
    case TouchScriptEvent::Kind::Quit:
        // The host's own: the run ends after this tick (HostBeforeTick).
        break;
    }
}

// Before tick F: what the system delivers between frames F - 1 and F.
bool HostBeforeTick(int64_t tick)
{
    HostRun& run = *s_HostRun;
    // Work for the first tick only: the wall clock of --seconds starts, and the start-up's result
    // is checked.
    if (tick == 1)
    {
        run.firstTick = std::chrono::steady_clock::now();
        // Without a first scene there is nothing to run: the status becomes a failure, the summary
        // is suppressed and the application is told to end. This is the only case that returns
        // false.
        if (!KorvaFirstSceneLoaded())
        {
            run.status = kHeadlessPlayerExitStartFailed;
            run.summaryDone = true;
            UIApplication::Shared().Terminate();
            return false;
        }
    }
    // Set before any event or touch of the tick, because the scene callbacks and the frame
    // selection read it.
    s_TouchFrame = tick;
    if (run.touches != nullptr)
    {
        for (const TouchScriptEvent& event : run.touches->TakeEvents(tick))
        {
            // The first quit decides and later ones are ignored. "9 quit" stores 9, and RunEnded
            // tests it only after tick 9, so that frame still runs.
            if (event.kind == TouchScriptEvent::Kind::Quit && run.quitAfterTick < 0)
                run.quitAfterTick = tick;
            DeliverScriptEvent(event);
        }
        // The touches of the tick, which its frame publishes.
        run.touches->DeliverTouches(tick, NSRunLoop::Main().GetClock().Now());
    }
    return true;
}

// Tests the limits after a tick, so ticks counts finished ones. Negative limits are unset, and
// whichever is reached first ends the run.
bool RunEnded(const HostRun& run, int64_t ticks)
{
    // These come first because they end a run that has no limit of its own.
    if (s_Interrupted != 0 || s_FrameWriter.Failed())
        return true;
    // With --frames 120 this becomes true after tick 120, so exactly 120 ticks have run.
    if (run.options.frames >= 0 && ticks >= run.options.frames)
        return true;
    if (run.quitAfterTick >= 0 && ticks >= run.quitAfterTick)
        return true;
    // With --dt the allowance of 1e-9 absorbs rounding: at --dt 0.29 and --seconds 29, 100 ticks
    // multiply to 28.999999999999996, and the run still ends there and not one tick later.
    if (run.options.seconds < 0.0)
        return false;
    // The stepped clock's seconds are counted, not measured, so a run repeats.
    if (run.options.frameStep > 0.0)
        return static_cast<double>(ticks) * run.options.frameStep >= run.options.seconds - 1e-9;
    // A paced run is measured in wall time from its first tick, so the number of frames may differ
    // between runs.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - run.firstTick).count() >= run.options.seconds;
}

// Judged after the tick, so the last frame is complete before the application is told to end.
bool HostAfterTick(int64_t tick)
{
    if (RunEnded(*s_HostRun, tick))
        UIApplication::Shared().Terminate();
    return true;
}

// The time one display-link tick stands for: its refreshes at the display's rate.
double HostFramePeriod()
{
    // Without a controller or a link the interval counts as 1. At 60 refreshes a second, an
    // interval of 2 gives 2 / 60, about 0.033 s.
    const KorvaAppController* controller = GetKorvaAppController();
    const CADisplayLink* link = controller != nullptr ? controller->displayLink() : nullptr;
    return static_cast<double>(link != nullptr ? link->GetFrameInterval() : 1) / CADisplayLink::kRefreshRate;
}

void HostBeforeFrame()
{
    HostRun& run = *s_HostRun;
    // Fixes the cloud time for the whole frame, rounded to milliseconds: 0.0333 s is stored as 33.
    if (s_RunCloudClockWanted)
        s_RunCloudClock.elapsedMs.store(static_cast<uint64_t>(std::llround(NSRunLoop::Main().GetClock().Now() * 1000.0)));
    if (s_RunCloudClockWanted && run.options.frameStep > 0.0)
        WaitForCloudConfiguration();
    // The frame's audio ends where the frame does: a stepped frame covers its
    // step, a paced one the shell clock's time plus one display-link period.
    if (run.options.frameStep > 0.0)
        s_AudioClockSeconds = static_cast<double>(run.counts.frames + 1) * run.options.frameStep;
    else
        s_AudioClockSeconds = NSRunLoop::Main().GetClock().Now() + HostFramePeriod();
    const TimeManager* time = GetTimeManager();
    // This and the present count below are the "before" values whose differences HostAfterFrame
    // evaluates.
    run.fixedBefore = time != nullptr ? time->GetFixedTime() : 0.0;
    run.presentsBefore = GetDevicePresentCount(run.nullDevice);
    // Taken last, so that neither the wait for the cloud configuration nor the counting above is
    // part of the frame's time.
    run.frameStart = std::chrono::steady_clock::now();
}

void HostAfterFrame()
{
    HostRun& run = *s_HostRun;
    FrameCounts& counts = run.counts;
    // Measured before anything else, so the fence wait and the writing of pictures below do not
    // lengthen the frame.
    counts.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - run.frameStart).count());
    ++counts.frames;
    if (run.options.nullDevice)
        FollowRequestedSizeWithoutSurface();
    if (run.options.metal && IsGfxDevice())
    {
        // The render thread presents after the frame: its count is waited for.
        GfxDevice& device = GetGfxDevice();
        // Must stand before both steps that follow: without it WriteMetalFrames could miss this
        // frame's drawable, and the present count could still be the old one.
        device.WaitOnCPUFence(device.InsertCPUFence());
        if (s_FrameWriter.Writing())
            WriteMetalFrames();
    }
    // A skipped frame is counted as skipped even if the null device's present count went up. The
    // call also clears the mark for the next frame.
    if (run.nullDevice != nullptr && run.nullDevice->TakeSkippedThisFrame())
        ++counts.skipped;
    else if (GetDevicePresentCount(run.nullDevice) > run.presentsBefore)
        ++counts.presented;
    if (const TimeManager* time = GetTimeManager())
    {
        const int64_t steps = FixedStepsBetween(run.fixedBefore, time->GetFixedTime(), time->GetFixedDeltaTime());
        counts.fixedSteps += steps;
        // The first frame after start-up advances nothing, so it says nothing of the pace.
        if (counts.frames > 1)
        {
            // The first measured frame replaces the -1, which min would otherwise keep. The line
            // for the most steps needs no such test, as any count is above -1.
            counts.fewestFixedSteps = counts.fewestFixedSteps < 0 ? steps : std::min(counts.fewestFixedSteps, steps);
            counts.mostFixedSteps = std::max(counts.mostFixedSteps, steps);
        }
    }
    if (s_FrameEnd != nullptr)
        s_FrameEnd();
}

// The engine starts shutting down with the world still loaded: the summary,
// the test build's end and the run's failures.
void HostEngineStopping()
{
    HostRun& run = *s_HostRun;
    // Comes first: it waits for the last pictures, so the test for a failed write below sees the
    // result of them all.
    s_FrameWriter.Finish();
    if (!run.summaryDone)
    {
        run.summaryDone = true;
        PrintRunSummary(run.counts, run.options.nullDevice, run.options.metal);
        // The writer thread has already printed the reason, so only the exit status is set here.
        if (s_FrameWriter.Failed())
            run.status = kHeadlessPlayerExitStartFailed;
        if (s_RunEnd != nullptr)
            s_RunEnd();
        for (const std::string& scene : s_FailedScenes)
        {
            std::fprintf(stderr, "korva-player: the scene %s could not be loaded\n", scene.c_str());
            run.status = kHeadlessPlayerExitStartFailed;
        }
        if (run.defaultResourcesMissing)
        {
            std::fprintf(stderr, "korva-player: the built-in resource file '%s/Data/korva default resources' is missing\n",
                         run.options.bundleFolder.c_str());
            run.status = kHeadlessPlayerExitStartFailed;
        }
    }
    // Outside the test above, so the callbacks are also removed after a start that failed.
    GetSceneLoadFailureCallbacks().Unregister(&RecordSceneLoadFailure);
    GetGlobalCallbacks().sceneLoaded.Unregister(&NoteFramesOutSceneLoaded);
    // Emptied for a later run in the same process, which would otherwise report these scenes
    // again.
    s_FailedScenes.clear();
    if (s_TouchScreen != nullptr)
    {
        GetGlobalCallbacks().sceneLoaded.Unregister(&NoteTouchSceneLoaded);
        // Cleared before the source itself goes a few lines down, so the plain pointer never
        // outlives it.
        s_TouchScreen = nullptr;
    }
    run.touches.reset();
    // The framework's bundle goes with the engine's memory it was made in.
    RemoveGameControllerFramework();
    if (run.options.metal)
        RemoveQuartzCoreFramework();
    // The clock object reads the run loop's clock, which RunHeadlessPlayer takes away after the
    // engine has ended.
    if (TimeManager* time = GetTimeManager())
        time->SetRealClock(nullptr);
}

void HostDeviceDestroyed()
{
    // The second half of the shutdown, once the device is gone. Each branch undoes what
    // HostBeforeApplication set up, and the listeners are removed before the shell service shuts
    // down.
    SetGfxDeviceFactoryOverride(nullptr);
    KorvaReleaseApiProbeEAGLContext();
    if (s_HostRun->options.metal)
    {
        GetKorvaMetalShellServices().SetPresentListener(nullptr);
        GetKorvaMetalShellServices().Shutdown();
    }
    else if (!s_HostRun->options.nullDevice)
    {
        GetEAGLShellServices().SetPresentListener(nullptr, nullptr);
        GetEAGLShellServices().SetPresentPixelsWanted(nullptr);
        GetEAGLShellServices().Shutdown();
    }
}

// A start-up failure ends the process: the writer's thread ends first.
void FinishFrameWriterAtExit()
{
    // Destroying a std::thread that is still joinable terminates the process. Handlers registered
    // with atexit run before the destructors of statics made earlier, so the thread is joined in
    // time.
    s_FrameWriter.Finish();
}

// The host's set-up of the process, once the command line is parsed and
// before the application starts: folders, providers, the device and the hooks.
void HostBeforeApplication()
{
    HostRun& run = *s_HostRun;
    // Comes first, because the surface sizes below are derived from the same option. A width of 0
    // or less means that no --screen was given.
    if (run.options.screenWidth > 0)
        ApplyScreenOption(run.options.screenWidth, run.options.screenHeight, run.options.screenScale);
    FileManager::SetFolderPath(FileManager::Folder::Bundle, run.options.bundleFolder.c_str());
    InstallApplicationFolders();
    InstallHeadlessPlayerModules();
    KorvaSetScriptingRuntimeStart(s_ScriptingRuntime.start);
    if (run.options.nullDevice)
    {
        // The API is still chosen; the override makes the null device of it.
        s_StartDeviceLost = run.options.deviceLost;
        // HostDeviceDestroyed removes the override again.
        SetGfxDeviceFactoryOverride(&CreateHeadlessGfxDevice);
        // No display surface will say the size the engine renders at: the
        // main screen's pixels stand in, from the start.
        if (run.options.screenWidth > 0)
            UpdateRenderingResolution(ScreenPixels(run.options.screenWidth, run.options.screenScale),
                                      ScreenPixels(run.options.screenHeight, run.options.screenScale));
        else
            UpdateRenderingResolution(ScreenManager::kHeadlessWidth, ScreenManager::kHeadlessHeight);
    }
    else if (run.options.metal)
    {
        // Only Metal is tried, and the framework's bundle gives the
        // stand-in's device.
        // The main display's Metal surface is the main screen's size, its
        // layer of the QuartzCore framework's class.
        KorvaMetalShellServices& metal = GetKorvaMetalShellServices();
        // Metal takes its surface size from the main screen, so without --screen the default size
        // is written there too, at scale 1.
        if (run.options.screenWidth <= 0)
            ApplyScreenOption(ScreenManager::kHeadlessWidth, ScreenManager::kHeadlessHeight, 1.0);
        // Paired with RemoveQuartzCoreFramework in HostEngineStopping.
        InstallQuartzCoreFramework();
        KorvaSetForcedRenderingAPI(apiMetal);
        NSBundle::RegisterBundle(kMetalFrameworkPath)
            .AddFunction("MTLCreateSystemDefaultDevice", reinterpret_cast<void*>(&CreateStandInMetalDevice));
        // With an empty folder this starts no thread, and the selection below then has no effect,
        // because Writing stays false.
        s_FrameWriter.Start(run.options.framesOut);
        StartFrameSelection(run.options.framesOutAt);
        // KeepMetalDrawable copies each drawable it gets, so it is installed only when pictures
        // are to be written.
        if (!run.options.framesOut.empty())
            metal.SetPresentListener(&KeepMetalDrawable);
    }
    else
    {
        // The main screen's size in pixels, its frames read back at each present.
        EAGLShellServices& gles = GetEAGLShellServices();
        if (run.options.screenWidth > 0)
            gles.SetDisplaySize(ScreenPixels(run.options.screenWidth, run.options.screenScale),
                                ScreenPixels(run.options.screenHeight, run.options.screenScale));
        else
            gles.SetDisplaySize(ScreenManager::kHeadlessWidth, ScreenManager::kHeadlessHeight);
        s_FrameWriter.Start(run.options.framesOut);
        StartFrameSelection(run.options.framesOutAt);
        gles.SetPresentListener(&WritePresentedFrame, nullptr);
        // The listener above is set in each OpenGL ES run; this test is what spares the read-back
        // when no file is wanted.
        gles.SetPresentPixelsWanted(&PresentedFrameWanted);
    }
    // Registered again for each run in the process, which does no harm, since Finish returns at
    // once without a thread.
    std::atexit(&FinishFrameWriterAtExit);
    if (!run.options.cloudUrl.empty())
    {
        KorvaEngine::Connect::CloudEndpoints endpoints;
        // The result is not tested: ParseHeadlessPlayerArguments has already refused a URL for
        // which this same call fails.
        KorvaEngine::Connect::MakeCloudEndpoints(run.options.cloudUrl.c_str(), endpoints);
        KorvaEngine::Connect::SetCloudEndpoints(endpoints);
    }
    // The audio manager starts the kit when the global managers load.
    s_AudioClockSeconds = 0.0;
    // Set before the output is chosen. The value restarts at 0, so a second run in the process
    // does not continue the first one's time.
    FMOD::Host_SetClock(&ReadPlayerAudioClock, nullptr);
    if (run.options.audioOut.empty())
        FMOD::Host_SetOutput(FMOD::HostOutput::None, nullptr);
    else
        FMOD::Host_SetOutput(FMOD::HostOutput::WavFile, run.options.audioOut.c_str());
    RunLoopClock* clock = &run.pacedClock;
    // emplace builds the clock inside the HostRun, so the pointer holds as long as that object is
    // not assigned anew.
    if (run.options.frameStep > 0.0)
        clock = &run.steppedClock.emplace(run.options.frameStep);
    NSRunLoop::Main().SetClock(clock);
    if (s_RunCloudClockWanted)
    {
        // Starts the run at the given wall time; what an earlier run left here would otherwise
        // shift the first requests.
        s_RunCloudClock.elapsedMs.store(0);
        KorvaEngine::CloudWebService::SetCloudClock(&s_RunCloudClock);
    }
    KorvaHostHooks hooks;
    hooks.beforeFrame = &HostBeforeFrame;
    hooks.afterFrame = &HostAfterFrame;
    hooks.engineStopping = &HostEngineStopping;
    hooks.deviceDestroyed = &HostDeviceDestroyed;
    // Nothing is shown between presents: the run's frames are its ticks.
    hooks.displayLinkFramesOnly = true;
    // RunHeadlessPlayer replaces these with empty hooks after KorvaMain returns, and removes the
    // tick hooks below as well.
    KorvaSetHostHooks(hooks);
    CADisplayLink::SetTickHooks(&HostBeforeTick, &HostAfterTick);
    GetGlobalCallbacks().beforeFirstScene.Register(&HostBeforeFirstScene);
}

} // namespace

// Reads "WxH" or "WxH@S" and leaves the outputs untouched on failure. text must not be null.
bool ParseScreenOption(const char* text, int32_t& width, int32_t& height, double& scale)
{
    int w = 0;
    int h = 0;
    double s = 1.0;
    char end = 0;
    // The extra %c catches whatever follows the height. "640x480" fills 2 fields; "640x480@2"
    // fills 3 with '@' in end, and the second scan then reads the scale.
    const int fields = std::sscanf(text, "%dx%d%c", &w, &h, &end);
    // The second scan has to fill exactly 3 fields: a fourth means text after the scale, so
    // "640x480@2x" is refused.
    if (fields == 3 && (end != '@' || std::sscanf(text, "%dx%d@%lf%c", &w, &h, &s, &end) != 3))
        return false;
    // The scale's test is written as a negated range so that NaN, for which each comparison is
    // false, is refused as well.
    if (fields < 2 || w < 1 || h < 1 || w > 16384 || h > 16384 || !(s > 0.0 && s <= 8.0))
        return false;
    // Points within the limits can still give unusable pixels: 10000 at scale 2 is 20000, above
    // the limit, and 1 at scale 0.1 rounds to 0.
    const int32_t pixelWidth = ScreenPixels(w, s);
    const int32_t pixelHeight = ScreenPixels(h, s);
    if (pixelWidth < 1 || pixelHeight < 1 || pixelWidth > 16384 || pixelHeight > 16384)
        return false;
    width = w;
    height = h;
    scale = s;
    return true;
}

int32_t ScreenPixels(int32_t points, double scale)
{
    // Rounds to the nearest pixel, halves away from zero: 375 points at scale 1.5 are 562.5 and
    // become 563.
    return static_cast<int32_t>(std::lround(points * scale));
}

void ApplyScreenOption(int32_t width, int32_t height, double scale)
{
    UIScreen& screen = UIScreen::Main();
    // The bounds are in points; the scale below is what turns them into pixels.
    screen.bounds = UIRect{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
    screen.scale = scale;
}

const char* GetHeadlessPlayerUsage()
{
    return kUsage;
}

// Takes its own copy of the times because it sorts them, so the caller's order is kept.
std::string FormatFrameTimeSummary(std::vector<double> frameSeconds)
{
    double minimum = 0.0, median = 0.0, maximum = 0.0;
    // Without frames the three values stay 0 and the line says "over 0 frames".
    if (!frameSeconds.empty())
    {
        std::sort(frameSeconds.begin(), frameSeconds.end());
        const size_t count = frameSeconds.size();
        minimum = frameSeconds.front();
        maximum = frameSeconds.back();
        // An even count averages the two middle values: 1, 2, 3 and 4 ms give (2 + 3) / 2 = 2.5
        // ms.
        median = count % 2 == 1 ? frameSeconds[count / 2] : (frameSeconds[count / 2 - 1] + frameSeconds[count / 2]) / 2.0;
    }
    char line[160];
    std::snprintf(line, sizeof(line), "Frame time: min %.3f ms, median %.3f ms, max %.3f ms over %zu frames", minimum * 1000.0,
                  median * 1000.0, maximum * 1000.0, frameSeconds.size());
    return line;
}

// Goes through the arguments once and stops at the first error, then checks how the options fit
// together. On failure error holds the message, and out may be partly filled.
bool ParseHeadlessPlayerArguments(int argc, const char* const* argv, HeadlessPlayerOptions& out, std::string& error)
{
    out = HeadlessPlayerOptions();
    // True while plain words may belong to an engine flag: in "-stackTraceLogType Full" both words
    // are passed on. The player's own options reset it, so a stray word after "--frames 5" is an
    // error.
    bool afterEngineFlag = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        const bool hasValue = i + 1 < argc;
        // Help and version return at once and skip the checks at the end, so they work without
        // --bundle. An error in an earlier argument still comes first.
        if (std::strcmp(argument, "--help") == 0)
        {
            out.help = true;
            return true;
        }
        if (std::strcmp(argument, "--version") == 0)
        {
            out.version = true;
            return true;
        }
        if (std::strcmp(argument, "--audio-out") == 0)
        {
            afterEngineFlag = false;
            if (!hasValue || argv[i + 1][0] == '\0')
            {
                error = "--audio-out needs a file";
                return false;
            }
            out.audioOut = argv[++i];
            continue;
        }
        if (std::strcmp(argument, "--gamekit") == 0)
        {
            afterEngineFlag = false;
            if (!hasValue || argv[i + 1][0] == '\0')
            {
                error = "--gamekit needs a store file";
                return false;
            }
            out.gamekitStore = argv[++i];
            continue;
        }
        if (std::strcmp(argument, "--cloud-url") == 0)
        {
            afterEngineFlag = false;
            KorvaEngine::Connect::CloudEndpoints endpoints;
            // Made here only to check the URL. The options keep the text, and
            // HostBeforeApplication makes the endpoints again from it.
            if (!hasValue || !KorvaEngine::Connect::MakeCloudEndpoints(argv[i + 1], endpoints))
            {
                error = std::string("--cloud-url takes an https URL or an http URL of a loopback host, not '") +
                        (hasValue ? argv[i + 1] : "") + "'";
                return false;
            }
            out.cloudUrl = argv[++i];
            continue;
        }
        if (std::strcmp(argument, "--wall-clock") == 0 || std::strcmp(argument, "--job-workers") == 0)
        {
            afterEngineFlag = false;
            // The two options share this branch, and their third character, 'w' or 'j', tells them
            // apart.
            const bool clock = argument[2] == 'w';
            char* end = nullptr;
            errno = 0;
            // Without a leading digit strtoll is not called and end stays null, so the test below
            // also refuses a missing value, a sign and a blank.
            const long long value =
                hasValue && std::isdigit(static_cast<unsigned char>(argv[i + 1][0])) ? std::strtoll(argv[i + 1], &end, 10) : -1;
            const bool whole = end != nullptr && *end == '\0' && errno != ERANGE;
            // 0 is a valid wall clock but not a valid count of workers.
            if (clock ? (!whole || value < 0) : (!whole || value < 1 || value > 128))
            {
                error = std::string(clock ? "--wall-clock needs milliseconds since 1970" : "--job-workers needs a count from 1 to 128") +
                        ", not '" + (hasValue ? argv[i + 1] : "") + "'";
                return false;
            }
            if (clock)
                out.wallClockMs = value;
            else
                out.jobWorkers = static_cast<int32_t>(value);
            ++i;
            continue;
        }
        if (std::strcmp(argument, "--screen") == 0)
        {
            afterEngineFlag = false;
            if (!hasValue || !ParseScreenOption(argv[i + 1], out.screenWidth, out.screenHeight, out.screenScale))
            {
                error = std::string("--screen takes WxH[@S] (1 to 16384 pixels each way, a scale up to 8), not '") +
                        (hasValue ? argv[i + 1] : "") + "'";
                return false;
            }
            ++i;
            continue;
        }
        if (std::strcmp(argument, "--frames-out-at") == 0)
        {
            afterEngineFlag = false;
            if (!hasValue)
            {
                error = "--frames-out-at needs a list of frames";
                return false;
            }
            if (!ParseFramesOutAt(argv[++i], out.framesOutAt, error))
                return false;
            continue;
        }
        if (std::strcmp(argument, "--gfx") == 0 || std::strcmp(argument, "--frames-out") == 0)
        {
            afterEngineFlag = false;
            if (!hasValue)
            {
                error = std::string(argument) + " needs a value";
                return false;
            }
            const char* value = argv[++i];
            // Again the third character decides: 'f' is --frames-out, otherwise it is --gfx.
            if (argument[2] == 'f')
            {
                if (value[0] == '\0')
                {
                    error = "--frames-out needs a folder";
                    return false;
                }
                out.framesOut = value;
            }
            else if (std::strcmp(value, "none") == 0 || std::strcmp(value, "gles") == 0 || std::strcmp(value, "metal") == 0)
            {
                // Both flags are set each time, so the last --gfx wins. "gles" leaves both false,
                // and that is also the default.
                out.nullDevice = value[0] == 'n';
                out.metal = value[0] == 'm';
            }
            else
            {
                error = "--gfx needs none, gles or metal, not '" + std::string(value) + "'";
                return false;
            }
            continue;
        }
        if (std::strcmp(argument, "--bundle") == 0 || std::strcmp(argument, "--frames") == 0 || std::strcmp(argument, "--seconds") == 0 ||
            std::strcmp(argument, "--dt") == 0)
        {
            afterEngineFlag = false;
            if (!hasValue)
            {
                error = std::string(argument) + " needs a value";
                return false;
            }
            const char* value = argv[++i];
            // 'b' is --bundle, 'f' --frames and 'd' --dt; the last branch is --seconds. A new
            // option in this group needs a different third letter.
            if (argument[2] == 'b')
            {
                out.bundleFolder = value;
            }
            else if (argument[2] == 'f')
            {
                if (!ParseFrames(value, out.frames))
                {
                    error = "--frames needs a whole number of 1 or more, not '" + std::string(value) + "'";
                    return false;
                }
            }
            else if (argument[2] == 'd')
            {
                if (!ParseSeconds(value, out.frameStep))
                {
                    error = "--dt needs a number of seconds above 0, not '" + std::string(value) + "'";
                    return false;
                }
            }
            else if (!ParseSeconds(value, out.seconds))
            {
                error = "--seconds needs a number above 0, not '" + std::string(value) + "'";
                return false;
            }
            continue;
        }
        if (std::strcmp(argument, "--touch") == 0 || std::strcmp(argument, "--touches") == 0)
        {
            afterEngineFlag = false;
            if (!hasValue)
            {
                error = std::string(argument) + " needs a value";
                return false;
            }
            const char* value = argv[++i];
            // "--touch" has 7 characters, so its terminator is at index 7, where "--touches" has
            // an 'e'. Touch lines may be repeated, the file may not.
            if (argument[7] == '\0')
                out.touchLines.push_back(value);
            else if (!out.touchesFile.empty() || value[0] == '\0')
            {
                error = out.touchesFile.empty() ? "--touches needs a file" : "give --touches once";
                return false;
            }
            else
                out.touchesFile = value;
            continue;
        }
        if (std::strcmp(argument, "--device-lost") == 0)
        {
            out.deviceLost = true;
            afterEngineFlag = false;
            continue;
        }
        // Has to stand after all known options, since it refuses whatever else begins with two
        // dashes.
        if (std::strncmp(argument, "--", 2) == 0)
        {
            error = "unknown option '" + std::string(argument) + "'";
            return false;
        }
        // A single dash marks an engine flag, which is passed on unchecked. A lone "-" is not one
        // and is treated as a plain word.
        if (argument[0] == '-' && argument[1] != '\0')
        {
            out.engineArguments.push_back(argument);
            afterEngineFlag = true;
            continue;
        }
        if (afterEngineFlag)
        {
            out.engineArguments.push_back(argument);
            continue;
        }
        error = "unexpected argument '" + std::string(argument) + "'";
        return false;
    }
    // The combinations are checked after the loop, so the order in which the options were given
    // does not matter.
    if (out.frames >= 0 && out.seconds >= 0.0)
    {
        error = "give --frames or --seconds, not both";
        return false;
    }
    if (out.deviceLost && !out.nullDevice)
    {
        error = "--device-lost needs --gfx none";
        return false;
    }
    if (!out.framesOutAt.empty() && out.framesOut.empty())
    {
        error = "--frames-out-at needs --frames-out";
        return false;
    }
    if (!out.framesOut.empty() && out.nullDevice)
    {
        error = "--frames-out needs --gfx gles or metal";
        return false;
    }
    if (out.bundleFolder.empty())
    {
        error = "--bundle <folder> is required";
        return false;
    }
    return true;
}

void SetHeadlessPlayerScriptingRuntime(const HeadlessScriptingRuntime& runtime)
{
    s_ScriptingRuntime = runtime;
}

void SetHeadlessPlayerFrameEnd(void (*frameEnd)())
{
    s_FrameEnd = frameEnd;
}

void SetHeadlessPlayerRunStart(void (*runStart)())
{
    s_RunStart = runStart;
}

void SetHeadlessPlayerRunEnd(void (*runEnd)())
{
    s_RunEnd = runEnd;
}

void SetHeadlessPlayerAnalyticsServices(AnalyticsServices* services)
{
    s_AnalyticsServices = services;
}

// Called for --wall-clock, or directly by a host. It has to come before the engine starts, because
// startMs is read without a lock.
void SetHeadlessPlayerCloudClockStart(uint64_t wallMilliseconds)
{
    s_RunCloudClock.startMs = wallMilliseconds;
    s_RunCloudClockWanted = true;
}

// Reads a list such as "cpucount=4,ram=2048". facts changes only when the whole text is good, and
// is then replaced entirely: keys that are not named get their defaults, not the values facts had
// before.
bool ParseDeviceFactsOption(const char* text, ShellDeviceFacts& facts)
{
    ShellDeviceFacts parsed;
    const std::string all = text != nullptr ? text : "";
    if (all.empty())
        return false;
    size_t at = 0;
    while (at <= all.size())
    {
        // Without another comma the item ends at the length of the text, and at then becomes one
        // more than that, which ends the loop. After a trailing comma one empty item remains and
        // is refused.
        const size_t comma = std::min(all.find(',', at), all.size());
        const std::string item = all.substr(at, comma - at);
        const size_t equals = item.find('=');
        // Refuses an item without '=' and one with nothing after it, such as "ram=".
        if (equals == std::string::npos || equals + 1 == item.size())
            return false;
        const std::string key = item.substr(0, equals);
        const std::string value = item.substr(equals + 1);
        if (key == "cpu")
            parsed.processorType = value.c_str();
        else if (key == "cpucount" || key == "ram")
        {
            char* end = nullptr;
            const long long number = std::strtoll(value.c_str(), &end, 10);
            // The upper bounds make the cast below lossless. They also catch overflow, for which
            // strtoll returns its largest value.
            if (end == value.c_str() || *end != '\0' || number < 1 || number > (key == "cpucount" ? 4096 : INT32_MAX))
                return false;
            (key == "cpucount" ? parsed.processorCount : parsed.memoryMB) = static_cast<int32_t>(number);
        }
        else
            return false;
        at = comma + 1;
    }
    facts = parsed;
    return true;
}

// Hands the engine its providers. The ones for OpenGL ES and Metal are both given, whichever
// device the run uses. The scripting runtime and the analytics services are read here, so later
// calls of their setters miss this run.
void InstallHeadlessPlayerModules()
{
    EngineShellProviders shell;
    shell.gles = &GetEAGLShellServices();
    shell.metal = &GetKorvaMetalShellServices();
    shell.application = &GetScriptingShellServices();
    shell.device = &GetGameCenterShellServices();
    shell.loadingScripting = &GetPlayerLoadingScriptingServices();
    shell.scripting = &GetPlayerScriptingServices(s_ScriptingRuntime.stop, &DeliverNativeSendMessages);
    shell.analytics = s_AnalyticsServices;
    shell.webTransport = &GetKorvaWebTransport();
    shell.touchPointer = &GetShellTouchPointerServices();
    shell.screen = &ScreenManagerIPhone::Create;
    InstallEngineModules(shell);
}

// Runs the engine once from start to shutdown and returns the exit status. The statics are reset
// at the start, and the hooks and the clock are taken back at the end.
int RunHeadlessPlayer(const char* programPath, const HeadlessPlayerOptions& options)
{
    // The engine keeps the command line's strings for the whole process.
    static std::vector<std::string> s_Arguments;
    static std::vector<const char*> s_ArgumentPointers;
    s_Arguments.clear();
    s_Arguments.push_back(programPath != nullptr ? programPath : "korva-player");
    s_Arguments.insert(s_Arguments.end(), options.engineArguments.begin(), options.engineArguments.end());
    // The pointers are collected only after the list of strings is complete, because a growing
    // vector may move its strings and leave earlier pointers dangling.
    s_ArgumentPointers.clear();
    for (const std::string& argument : s_Arguments)
        s_ArgumentPointers.push_back(argument.c_str());
    // Ends the array with a null, as argv does. The count passed to KorvaMain leaves it out.
    s_ArgumentPointers.push_back(nullptr);

    static HostRun s_Run;
    // Replaces the state of an earlier run, its counts and its clock included.
    s_Run = HostRun();
    s_Run.options = options;
    s_HostRun = &s_Run;
    if (options.wallClockMs >= 0)
        SetHeadlessPlayerCloudClockStart(static_cast<uint64_t>(options.wallClockMs));
    // The global generator is seeded from the system's clock; a stepped run
    // seeds it as a clock at its start would, so its random numbers repeat too.
    if (options.frameStep > 0.0)
        GetGlobalRandom().SetSeed(options.wallClockMs >= 0 ? static_cast<uint32_t>(options.wallClockMs / 1000) : 0u);
    // -1 stands for no --job-workers option, so the job system chooses the number itself.
    SetJobSystemWorkerCount(options.jobWorkers > 0 ? options.jobWorkers : -1);
    KorvaMain(static_cast<int>(s_Arguments.size()), s_ArgumentPointers.data(), &HostBeforeApplication);
    // Normally nothing is left to do here, since HostEngineStopping has already joined the thread.
    s_FrameWriter.Finish();
    // The hooks and then the clock go before s_HostRun becomes null, because the host functions
    // use that pointer without a test.
    CADisplayLink::SetTickHooks(nullptr, nullptr);
    KorvaSetHostHooks(KorvaHostHooks());
    NSRunLoop::Main().SetClock(nullptr);
    s_HostRun = nullptr;
    return s_Run.status;
}

// Makes a graphics device without a run around it. False means the engine got no device; the
// message is on the console.
bool StartHeadlessGfxDevice(bool nullDevice, bool deviceLost)
{
    s_StartDeviceLost = deviceLost;
    SetGfxDeviceFactoryOverride(nullDevice ? &CreateHeadlessGfxDevice : nullptr);
    GfxDevice* device = InitializeGfxDevice(0);
    // The override is needed only while the device is made. Left in place, it would also decide
    // later devices.
    SetGfxDeviceFactoryOverride(nullptr);
    if (device == nullptr)
    {
        PrintConsole("   %s\n", "gfx device intialization failed");
        return false;
    }
    return true;
}

// Joins the --touch lines and the --touches file into one script. False comes with a message in
// error, and out may then hold part of the script and should not be used.
bool BuildHeadlessPlayerTouchScript(const HeadlessPlayerOptions& options, TouchScript& out, std::string& error)
{
    out = TouchScript();
    for (size_t i = 0; i < options.touchLines.size(); ++i)
    {
        // The option's position, counted from 1, serves as the line number in messages.
        if (!AddTouchScriptLine(out, options.touchLines[i], "--touch", static_cast<int32_t>(i + 1), false, error))
            return false;
    }
    if (options.touchesFile.empty())
        return true;
    // The file's sections follow the options' frames, which count from the start.
    TouchScript file;
    if (!LoadTouchScriptFile(file, options.touchesFile, error))
        return false;
    out.steps.insert(out.steps.end(), file.steps.begin(), file.steps.end());
    out.events.insert(out.events.end(), file.events.begin(), file.events.end());
    out.anchors = std::move(file.anchors);
    return true;
}

// Checks what it can before the engine starts, so a wrong path or script ends with the usage
// status and one message, not in the middle of a start-up.
int HeadlessPlayerMain(int argc, const char* const* argv)
{
    HeadlessPlayerOptions options;
    std::string error;
    if (!ParseHeadlessPlayerArguments(argc, argv, options, error))
    {
        std::fprintf(stderr, "korva-player: %s\n\n%s", error.c_str(), kUsage);
        return kHeadlessPlayerExitUsage;
    }
    if (options.help)
    {
        std::fputs(kUsage, stdout);
        return kHeadlessPlayerExitSuccess;
    }
    if (options.version)
    {
        std::printf("korva-player: engine version %s\n", GetEngineVersionText());
        return kHeadlessPlayerExitSuccess;
    }
    {
        // Built here only for its errors and dropped at the end of the block.
        TouchScript touches;
        if (!BuildHeadlessPlayerTouchScript(options, touches, error))
        {
            std::fprintf(stderr, "korva-player: %s\n", error.c_str());
            return kHeadlessPlayerExitUsage;
        }
    }
    if (!IsDirectory(options.bundleFolder + "/Data"))
    {
        std::fprintf(stderr, "korva-player: the bundle folder '%s' holds no \"Data\" folder\n", options.bundleFolder.c_str());
        return kHeadlessPlayerExitUsage;
    }
    if (!options.framesOut.empty())
    {
        std::error_code failure;
        std::filesystem::create_directories(options.framesOut, failure);
        // The folder itself is tested, not the error code, so one that was already there is fine.
        // The code serves only for the message, which says "not a folder" when it is empty.
        if (!IsDirectory(options.framesOut))
        {
            std::fprintf(stderr, "korva-player: cannot make the folder '%s' for --frames-out: %s\n", options.framesOut.c_str(),
                         failure ? failure.message().c_str() : "not a folder");
            return kHeadlessPlayerExitUsage;
        }
    }
    {
        // The option wins over the environment variable. With neither, no kit is opened.
        std::string store = options.gamekitStore;
        if (store.empty())
        {
            if (const char* named = std::getenv(GameKit::kStoreVariable))
                store = named;
        }
        if (!store.empty())
        {
            // Start-up changes the current directory.
            std::error_code failure;
            // If no absolute path can be made, the path is passed on as it was given.
            const std::filesystem::path absoluteStore = std::filesystem::absolute(store, failure);
            if (!GameKit::OpenLocalKit(failure ? store : absoluteStore.string(), error))
            {
                std::fprintf(stderr, "korva-player: %s\n", error.c_str());
                return kHeadlessPlayerExitUsage;
            }
        }
    }
    // The engine joins relative paths to its current directory, which start-up
    // makes the data folder, so the bundle is passed on as an absolute path, and
    // so are the folders of saves and preferences.
    char absolute[PATH_MAX];
    // Also resolves symbolic links. On failure the given path is kept.
    if (realpath(options.bundleFolder.c_str(), absolute) != nullptr)
        options.bundleFolder = absolute;
    for (const char* variable : {"KORVA_DOCUMENTS_PATH", "KORVA_PREFERENCES_PATH"})
    {
        const char* folder = std::getenv(variable);
        // Only relative folders are rewritten: started in /work, "saves" becomes "/work/saves".
        // Unset and empty variables, and paths that begin with '/' or '~', stay as they are.
        if (folder != nullptr && folder[0] != '\0' && folder[0] != '/' && folder[0] != '~')
            setenv(variable, std::filesystem::absolute(folder).lexically_normal().c_str(), 1);
    }
    // argv may be empty, in which case RunHeadlessPlayer puts in a program name of its own.
    return RunHeadlessPlayer(argc > 0 ? argv[0] : nullptr, options);
}
