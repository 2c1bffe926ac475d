/*
 * Answers the engine's process-level needs: processor count, console text sent to the system log,
 * command-line start-up, and the documents and caches folders. InstallApplicationFolders hands
 * over the addresses of the two folder functions, not their results, so no path is worked out at
 * installation. The documents path is searched for in the environment, while the caches path comes
 * from the platform's file manager.
 */
#include "Classes/Korva/ShellServices.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/SystemLog/SystemLog.h"
#include "Runtime/CommandLine/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/PlatformQueries/PlatformQueries.h"
#include "Runtime/PlayerStartup/PlayerStartup.h"
#include "Runtime/Strings/Format.h"

namespace
{
// A variable set to empty text counts as unset, so GetDocumentsPathString moves on to its next
// choice.
const char* EnvironmentValue(const char* name)
{
    const char* value = getenv(name);
    return (value != nullptr && value[0] != '\0') ? value : nullptr;
}
} // namespace

int GetProcessorCount()
{
    static const int s_ProcessorCount = ActiveProcessorCount();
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
    // Comes after the arguments are parsed and before RuntimeInitialize; the returned mode is not
    // used here.
    GetGfxThreadingMode();
    RuntimeInitialize();
}

EngineString GetDocumentsPathString()
{
    // This path is taken as it stands, while the two fallbacks get a suffix: with only HOME set,
    // to /home/user, the result is /home/user/.local/share/korva/Documents.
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
