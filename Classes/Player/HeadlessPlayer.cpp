#include "Classes/Player/HeadlessPlayer.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <climits>
#include <sys/stat.h>

#include "Classes/Korva/ScriptingShellServices.h"
#include "Runtime/EngineClasses/EngineModules.h"
#include "Classes/Korva/ShellServices.h"
#include "Platform/Foundation/FileManager.h"
#include "Runtime/Files/AssetCatalogFileSystemHandler.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Loading/KorvaScene.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/GfxDevice.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/PlayerStartup/PlayerStartup.h"

namespace
{
const char kUsage[] = "Usage: korva-player --bundle <folder> [--frames N | --seconds S] [engine flags]\n"
                      "\n"
                      "Runs the game whose data is in <folder>/Data headless: the engine starts, loads\n"
                      "the first scene of the build settings, renders every frame to the null graphics\n"
                      "device, then quits and cleans up. The data may be loose files or one packed\n"
                      "\"data.korva3d\"; <folder>/AssetCatalog holds what \"res:\" paths read.\n"
                      "\n"
                      "Options:\n"
                      "  --bundle <folder>  the application bundle: the folder that holds \"Data\" (required)\n"
                      "  --frames N         quit after N frames (a whole number, 1 or more)\n"
                      "  --seconds S        quit after S seconds of real time (a number above 0)\n"
                      "                     Without either, the player runs until the game quits or it\n"
                      "                     is interrupted (Ctrl-C).\n"
                      "  --device-lost      start with the null graphics device lost, never to recover:\n"
                      "                     every frame is skipped with a message (to try that path)\n"
                      "  --help             show this text\n"
                      "  engine flags       passed to the engine as its command line, each with one dash,\n"
                      "                     with their values: -batchmode (no drawing or presenting),\n"
                      "                     -stackTraceLogType None|ScriptOnly|Full\n"
                      "\n"
                      "At the end it prints the frame count, the active scene and its root game objects.\n"
                      "Exit status: 0 after a normal quit, 1 when the engine could not start, 2 for a\n"
                      "usage error.\n"
                      "\n"
                      "Example: korva-player --bundle build/release/sample --frames 120\n";

volatile std::sig_atomic_t s_Interrupted = 0;

void OnInterrupt(int)
{
    s_Interrupted = 1;
}

bool ParseFrames(const char* text, int64_t& out)
{
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 1)
        return false;
    out = value;
    return true;
}

bool ParseSeconds(const char* text, double& out)
{
    if (text == nullptr || *text == '\0' || *text == '-')
        return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value <= 0.0)
        return false;
    out = value;
    return true;
}

bool IsDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool QuitRequested()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && (input->m_QuitViaHandler || input->m_QuitRequested);
}

// What the shell does when the application has finished launching: the
// asset-catalog handler for "res:" mounted on the file system.
FileSystemHandler* MountAssetCatalog()
{
    FileSystemHandler* handler = new AssetCatalogFileSystemHandler("res:");
    GetFileSystem()->Mount(handler);
    return handler;
}

void UnmountAssetCatalog(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return;
    if (FileSystem* fileSystem = GetFileSystem())
        fileSystem->Unmount(handler);
    delete handler;
}

void PrintRunSummary(int64_t frames, const NullGfxDevice& device)
{
    const KorvaScene* scene = nullptr;
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr())
        scene = scenes->GetActiveScene();
    std::printf("Ran %lld frames; active scene '%s' (build index %d), %zu root game objects\n", static_cast<long long>(frames),
                scene != nullptr ? scene->GetPath().c_str() : "", scene != nullptr ? scene->GetBuildIndex() : -1,
                scene != nullptr ? scene->GetRoots().size() : size_t(0));
    std::printf("The null graphics device presented %lld frames\n", static_cast<long long>(device.GetPresentCount()));
    std::fflush(stdout);
}
} // namespace

const char* GetHeadlessPlayerUsage()
{
    return kUsage;
}

bool ParseHeadlessPlayerArguments(int argc, const char* const* argv, HeadlessPlayerOptions& out, std::string& error)
{
    out = HeadlessPlayerOptions();
    bool afterEngineFlag = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argument, "--help") == 0)
        {
            out.help = true;
            return true;
        }
        if (std::strcmp(argument, "--bundle") == 0 || std::strcmp(argument, "--frames") == 0 || std::strcmp(argument, "--seconds") == 0)
        {
            afterEngineFlag = false;
            if (!hasValue)
            {
                error = std::string(argument) + " needs a value";
                return false;
            }
            const char* value = argv[++i];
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
            else if (!ParseSeconds(value, out.seconds))
            {
                error = "--seconds needs a number above 0, not '" + std::string(value) + "'";
                return false;
            }
            continue;
        }
        if (std::strcmp(argument, "--device-lost") == 0)
        {
            out.deviceLost = true;
            afterEngineFlag = false;
            continue;
        }
        if (std::strncmp(argument, "--", 2) == 0)
        {
            error = "unknown option '" + std::string(argument) + "'";
            return false;
        }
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
    if (out.frames >= 0 && out.seconds >= 0.0)
    {
        error = "give --frames or --seconds, not both";
        return false;
    }
    if (out.bundleFolder.empty())
    {
        error = "--bundle <folder> is required";
        return false;
    }
    return true;
}

void InstallHeadlessPlayerModules()
{
    EngineShellProviders shell;
    shell.application = &GetScriptingShellServices();
    InstallEngineModules(shell);
}

int RunHeadlessPlayer(const char* programPath, const HeadlessPlayerOptions& options)
{
    // The engine keeps the command line's strings for the whole process.
    static std::vector<std::string> s_Arguments;
    static std::vector<const char*> s_ArgumentPointers;
    s_Arguments.clear();
    s_Arguments.push_back(programPath != nullptr ? programPath : "korva-player");
    s_Arguments.insert(s_Arguments.end(), options.engineArguments.begin(), options.engineArguments.end());
    s_ArgumentPointers.clear();
    for (const std::string& argument : s_Arguments)
        s_ArgumentPointers.push_back(argument.c_str());
    KorvaParseCommandLine(static_cast<int>(s_ArgumentPointers.size()), s_ArgumentPointers.data());

    const std::string dataFolder = options.bundleFolder + "/Data";
    FileManager::SetFolderPath(FileManager::Folder::Bundle, options.bundleFolder.c_str());

    RuntimeInitialize();
    InstallApplicationFolders();
    InstallHeadlessPlayerModules();
    FileSystemHandler* assetCatalog = MountAssetCatalog();
    if (!PlayerInitEngineNoGraphics(dataFolder.c_str(), options.bundleFolder.c_str()))
    {
        PrintConsole("engine intialization failed\n");
        return kHeadlessPlayerExitStartFailed;
    }

    NullGfxDevice device;
    device.SetLost(options.deviceLost);
    SetGfxDevice(&device);
    if (!PlayerInitEngineGraphics())
    {
        PrintConsole("gfx intialization failed\n");
        return kHeadlessPlayerExitStartFailed;
    }
    if (!PlayerStartFirstScene(false))
        return kHeadlessPlayerExitStartFailed;

    std::signal(SIGINT, &OnInterrupt);
    std::signal(SIGTERM, &OnInterrupt);
    const auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    while (s_Interrupted == 0)
    {
        if (options.frames >= 0 && frames >= options.frames)
            break;
        if (options.seconds >= 0.0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= options.seconds)
            break;
        SetIsRenderingThisFrame(true);
        PlayerLoop();
        ++frames;
        if (QuitRequested())
            break;
    }
    PrintRunSummary(frames, device);

    UnmountAssetCatalog(assetCatalog);
    // Nothing here can answer "OnApplicationQuit", and a host that stops must stop.
    if (!PlayerCleanup(false))
        PlayerCleanup(true);
    SetGfxDevice(nullptr);
    RuntimeCleanup();
    return kHeadlessPlayerExitSuccess;
}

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
    if (!IsDirectory(options.bundleFolder + "/Data"))
    {
        std::fprintf(stderr, "korva-player: the bundle folder '%s' holds no \"Data\" folder\n", options.bundleFolder.c_str());
        return kHeadlessPlayerExitUsage;
    }
    // The engine joins relative paths to its current directory, which start-up
    // makes the data folder, so the bundle is passed on as an absolute path.
    char absolute[PATH_MAX];
    if (realpath(options.bundleFolder.c_str(), absolute) != nullptr)
        options.bundleFolder = absolute;
    return RunHeadlessPlayer(argc > 0 ? argv[0] : nullptr, options);
}
