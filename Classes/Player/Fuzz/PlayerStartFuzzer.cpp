// The fuzz entry of the player's start on outside data: the input is a bundle's
// files (PlayerDataFolder.h), written to a folder in memory-backed storage, and
// the headless player runs three stepped frames on it with the Game program,
// as korva-player does: both passes of the global managers, the built-in
// resources, the packed archive when there is one, the first scene and the
// frame loop. A start that
// refuses the data (exit 1) is an answer; a fault, a hang or a leak is not. The
// engine starts once per process, so each input runs in a child of its own
// (FuzzChild.h, which hands the child's coverage back), whose fault ends the
// entry.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/Player/Fuzz/PlayerDataFolder.h"
#include "Classes/Player/HeadlessPlayer.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Settings/ProcessExit.h"
#include "tools/FuzzSupport/FuzzChild.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
// The player ends the process itself for data it must not go on with.
void ChildExit(int exitCode)
{
    FuzzChild::End(exitCode);
}

int RunInChild(const std::string& bundle)
{
    SetProcessExitHook(&ChildExit);
    // The Game program's runtime, as korva-player installs it.
    HeadlessScriptingRuntime runtime;
    runtime.start = &InitializeScriptingRuntime;
    runtime.stop = &ShutdownScriptingRuntime;
    SetHeadlessPlayerScriptingRuntime(runtime);
    // The player's own lines are not the entry's; a sanitizer's report still is.
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0)
        dup2(quiet, STDOUT_FILENO);
    HeadlessPlayerOptions options;
    options.bundleFolder = bundle;
    options.frames = 3;
    options.frameStep = 0.02;
    options.nullDevice = true;
    return RunHeadlessPlayer("korva-player", options);
}

bool WriteBundle(const std::string& bundle, const std::vector<PlayerDataFile>& files)
{
    std::error_code error;
    for (const auto& [path, bytes] : files)
    {
        const std::filesystem::path target = std::filesystem::path(bundle) / path;
        std::filesystem::create_directories(target.parent_path(), error);
        if (error || std::filesystem::is_directory(target, error) || !WriteWholeFile(target.string(), bytes.data(), bytes.size()))
            return false;
    }
    return std::filesystem::is_directory(bundle + "/Data", error);
}
} // namespace

KORVA_FUZZ_ENTRY(PlayerStartFuzzer)(const uint8_t* data, size_t size)
{
    static const std::string s_Folder = MakeFuzzFolder("player-start");
    std::vector<PlayerDataFile> files;
    if (!DecodePlayerDataFiles(data, size, files))
        return 0;
    const std::string bundle = s_Folder + "/bundle";
    std::error_code error;
    std::filesystem::remove_all(bundle, error);
    if (!WriteBundle(bundle, files))
        return 0;
    const int status = FuzzChild::Run([&] { return RunInChild(bundle); });
    std::filesystem::remove_all(bundle, error);
    // Exit codes of the player, or one the data made it choose; not a sanitizer's.
    if (FuzzChild::Faulted(status))
    {
        std::fprintf(stderr, "the player's start on the input's bundle faulted (status %d)\n", status);
        std::abort();
    }
    return 0;
}
