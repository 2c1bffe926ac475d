/*
 * Parses the command line, then starts the OpenGL ES layer once and tears it down again. The shell
 * services are installed as engine modules first, the context is made next, and GLESApi::Init runs
 * after both. The capability record given to Init goes to WriteCapsJson only when a file was
 * named. Arguments are checked before anything is installed, so the early returns have nothing to
 * undo.
 */
#include "tools/GlesInfo/GlesInfo.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "Classes/Korva/EAGLShellServices.h"
#include "Runtime/EngineClasses/EngineModules.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "tools/GlesInfo/GlesCapsJson.h"
#include "tools/ToolVersion/ToolVersion.h"

namespace
{
constexpr const char* kGlesInfoUsage = "Usage: korva-gles-info [--level 1|2|3] [--caps-json FILE]\n"
                                       "Makes a headless OpenGL ES context on Mesa, starts the engine's OpenGL ES layer on it and\n"
                                       "prints its start-up lines (renderer, vendor, version, level) and the extensions.\n"
                                       "  --level N        the device level: 1 OpenGL ES 2.0, 2 OpenGL ES 3.0 (default), 3 OpenGL ES 3.1\n"
                                       "  --caps-json FILE writes every capability by name, the OpenGL ES block and the format tables\n"
                                       "  --version        prints the engine version line\n"
                                       "  --help           prints this text\n"
                                       "Exit status: 0 done, 1 EGL or file failure, 2 usage error.\n";

// Writes to stderr, keeping stdout for results, and returns the status so that a caller can report
// and leave in one statement.
int GlesInfoUsageError(const char* message)
{
    std::fprintf(stderr, "korva-gles-info: %s\n%s", message, kGlesInfoUsage);
    return 2;
}
} // namespace

int RunGlesInfo(int argc, const char** argv)
{
    int level = kGLLevelES3;
    std::string jsonPath;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        // Arguments are taken in order, so "--help --level 9" prints the help while "--level 9
        // --help" is a usage error.
        if (argument == "--help")
        {
            std::fputs(kGlesInfoUsage, stdout);
            return 0;
        }
        if (argument == "--version")
        {
            std::printf("%s\n", GetToolVersionLine("korva-gles-info").c_str());
            return 0;
        }
        if (argument == "--level")
        {
            if (i + 1 >= argc)
                return GlesInfoUsageError("--level needs a value");
            const std::string value = argv[++i];
            if (value != "1" && value != "2" && value != "3")
                return GlesInfoUsageError("--level takes 1, 2 or 3");
            // The check above leaves a single digit, so '3' - '0' gives 3.
            level = value[0] - '0';
        }
        else if (argument == "--caps-json")
        {
            // An empty name is refused because an empty jsonPath later means that no file was
            // asked for.
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                return GlesInfoUsageError("--caps-json needs a file name");
            jsonPath = argv[++i];
        }
        else
            return GlesInfoUsageError(("unknown option '" + argument + "'").c_str());
    }

    EngineShellProviders shell;
    shell.gles = &GetEAGLShellServices();
    InstallEngineModules(shell);
    EAGLShellServices& eagl = GetEAGLShellServices();
    // Levels 2 and 3 both request API 3; only the ES 2.0 level requests 2.
    const int renderingAPI = level == kGLLevelES2 ? 2 : 3;
    if (!eagl.InitGLESContextFromPlatform(renderingAPI))
    {
        RemoveEngineModules();
        return 1;
    }

    int status = 0;
    {
        // This scope destroys the API object and the record before the context is shut down below.
        auto caps = std::make_unique<GraphicsCaps>();
        auto api = std::make_unique<GLESApi>();
        GLESContextRegistry registry;
        GLDeviceLevel running = level;
        api->Init(registry, *caps, running);
        if (!jsonPath.empty())
        {
            const std::string json = WriteCapsJson(*caps, &api->GetTables());
            std::ofstream file(jsonPath, std::ios::binary | std::ios::trunc);
            file << json;
            // Closing flushes the buffered text, so the test catches late write errors as well as
            // a failed open.
            file.close();
            if (!file)
            {
                std::fprintf(stderr, "korva-gles-info: cannot write '%s'\n", jsonPath.c_str());
                // The status is kept, not returned here, so the teardown still runs.
                status = 1;
            }
        }
    }
    eagl.Shutdown();
    RemoveEngineModules();
    return status;
}
