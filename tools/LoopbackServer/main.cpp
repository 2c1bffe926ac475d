// korva-loopback-server: the cloud services' far end for repeatable runs. It
// serves one configuration document, answers POSTs with 200, writes every
// request to a folder and runs until SIGTERM, SIGINT or its time limit.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <time.h>

#include "tools/LoopbackServer/LoopbackRecorder.h"
#include "tools/ToolVersion/ToolVersion.h"

namespace
{
const char kUsage[] = "Usage: korva-loopback-server --key KEY --config FILE --log DIR [--seconds S]\n"
                      "                             [--config-status N] [--config-hold-ms MS]\n"
                      "\n"
                      "Listens on 127.0.0.1 at a free port and prints \"Listening on 127.0.0.1:<port>\".\n"
                      "  --key KEY          the application key: FILE is served at \"/KEY.json\" with an\n"
                      "                     ETag; a GET whose \"If-None-Match\" matches it is answered 304\n"
                      "  --config FILE      the configuration document (JSON) to serve\n"
                      "  --log DIR          every request is written there as 00001.txt, 00002.txt, ...:\n"
                      "                     the request line, the header lines in order, an empty line\n"
                      "                     and the body (the folder must exist)\n"
                      "  --seconds S        end after S seconds (default 600); SIGTERM or SIGINT end it\n"
                      "                     sooner\n"
                      "  --config-status N  answer the configuration GET with status N (100 to 599)\n"
                      "  --config-hold-ms MS  hold each configuration GET that long before answering\n"
                      "  --help, --version\n"
                      "POSTs to any path are answered 200 with no body. Exit status 0 at the end, 1\n"
                      "when the server cannot start or a request could not be written, 2 for a usage\n"
                      "error.\n";

volatile std::sig_atomic_t s_Stop = 0;
void OnSignal(int)
{
    s_Stop = 1;
}

int Usage(const std::string& error)
{
    std::fprintf(stderr, "korva-loopback-server: %s\n%s", error.c_str(), kUsage);
    return 2;
}

bool ParseWhole(const char* text, long long low, long long high, long long& out)
{
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || value < low || value > high)
        return false;
    out = value;
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    LoopbackServerSettings settings;
    std::string configFile;
    long long seconds = 600;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--help")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (option == "--version")
        {
            std::printf("%s\n", GetToolVersionLine("korva-loopback-server").c_str());
            return 0;
        }
        if (i + 1 >= argc)
            return Usage(option + (option.rfind("--", 0) == 0 ? " needs a value" : ": unknown argument"));
        const char* value = argv[++i];
        long long number = 0;
        if (option == "--key" && value[0] != '\0' && std::strchr(value, '/') == nullptr)
            settings.applicationKey = value;
        else if (option == "--config")
            configFile = value;
        else if (option == "--log")
            settings.logFolder = value;
        else if (option == "--seconds" && ParseWhole(value, 1, 86400, number))
            seconds = number;
        else if (option == "--config-status" && ParseWhole(value, 100, 599, number))
            settings.configurationStatus = static_cast<int>(number);
        else if (option == "--config-hold-ms" && ParseWhole(value, 0, 86400000, number))
            settings.configurationHoldMilliseconds = static_cast<int>(number);
        else
            return Usage("bad option " + option + " '" + value + "'");
    }
    if (settings.applicationKey.empty() || configFile.empty() || settings.logFolder.empty())
        return Usage("--key, --config and --log are required");
    std::ifstream config(configFile, std::ios::binary);
    std::stringstream document;
    if (!config || !(document << config.rdbuf()))
    {
        std::fprintf(stderr, "korva-loopback-server: cannot read the configuration '%s'\n", configFile.c_str());
        return 1;
    }
    settings.configuration = document.str();
    struct stat folder = {};
    if (stat(settings.logFolder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
    {
        std::fprintf(stderr, "korva-loopback-server: the log folder '%s' does not exist\n", settings.logFolder.c_str());
        return 1;
    }

    std::signal(SIGTERM, &OnSignal);
    std::signal(SIGINT, &OnSignal);
    LoopbackRecorder recorder(settings);
    std::unique_ptr<LoopbackHttpServer> server;
    try
    {
        server = std::make_unique<LoopbackHttpServer>();
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "korva-loopback-server: %s\n", error.what());
        return 1;
    }
    recorder.Install(*server);
    std::printf("Listening on 127.0.0.1:%u\n", static_cast<unsigned>(server->GetPort()));
    std::fflush(stdout);
    struct timespec start = {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (s_Stop == 0)
    {
        struct timespec now = {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec >= seconds)
            break;
        const struct timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    const bool failed = recorder.WriteFailed();
    if (failed)
        std::fprintf(stderr, "korva-loopback-server: a request could not be written to '%s'\n", settings.logFolder.c_str());
    std::fflush(nullptr);
    // Every request is on disk already; a held answer's connection is not
    // waited for.
    std::_Exit(failed ? 1 : 0);
}
