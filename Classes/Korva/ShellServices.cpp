#include "Classes/Korva/ShellServices.h"

#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <string>
#include <unistd.h>

#include "Platform/Foundation/FileManager.h"
#include "Platform/SystemLog/SystemLog.h"
#include "Runtime/CommandLine/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/PlatformQueries/PlatformQueries.h"
#include "Runtime/PlayerStartup/PlayerStartup.h"
#include "Runtime/Strings/Format.h"

namespace
{
int QueryProcessorCount()
{
    // The processors this process may run on, which a container or an affinity
    // mask may keep below the machine's count.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
    {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

const char* EnvironmentValue(const char* name)
{
    const char* value = getenv(name);
    return (value != nullptr && value[0] != '\0') ? value : nullptr;
}
} // namespace

int GetProcessorCount()
{
    static const int s_ProcessorCount = QueryProcessorCount();
    return s_ProcessorCount;
}

bool KorvaConsolePrintHook(LogType, const char* format, va_list arguments)
{
    // Never used as a format itself: the text is made first, then logged as is.
    const EngineString text = VFormat(format, arguments);
    SystemLogWrite(text.c_str());
    return true;
}

void KorvaParseCommandLine(int argc, const char** argv)
{
    ParseCommandLine(argc, argv);
    GetGfxThreadingMode();
    RuntimeInitialize();
}

EngineString GetDocumentsPathString()
{
    if (const char* documents = EnvironmentValue("KORVA_DOCUMENTS_PATH"))
        return EngineString(documents);
    if (const char* data = EnvironmentValue("XDG_DATA_HOME"))
        return Format("%s/korva/Documents", data);
    if (const char* home = EnvironmentValue("HOME"))
        return Format("%s/.local/share/korva/Documents", home);
    return EngineString();
}

EngineString GetCachesPathString()
{
    const std::string caches = FileManager::GetFolderPath(FileManager::Folder::Caches);
    return EngineString(caches.c_str(), caches.size());
}

void InstallApplicationFolders()
{
    SetApplicationFolderQueries(&GetDocumentsPathString, &GetCachesPathString);
}
