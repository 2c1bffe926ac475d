#pragma once

#include <cstdarg>

#include "Runtime/Logging/LogType.h"
#include "Runtime/Strings/EngineString.h"

// What the application shell provides to the engine foundation.

// The number of processors available to the process (at least 1), asked from the
// system once and kept.
int GetProcessorCount();

// The console print hook that the shell installs with SetConsolePrintHook at
// start-up: writes the formatted text to the system log and returns true, so the
// text also goes to standard output.
bool KorvaConsolePrintHook(LogType logType, const char* format, va_list arguments);

// The process entry hands its command line over before the application starts:
// the engine's command line, the graphics threading mode, the runtime base
// (RuntimeInitialize).
void KorvaParseCommandLine(int argc, const char** argv);

// The application's documents and caches folders; empty when the platform gives
// none. Documents: "KORVA_DOCUMENTS_PATH", else the per-user data folder's
// "korva/Documents". Caches: the platform's caches folder.
EngineString GetDocumentsPathString();
EngineString GetCachesPathString();

// Gives the engine's folder queries (GetPersistentDataPath, GetTemporaryCachePath)
// the two folders above. Start-up, main thread, before anything asks.
void InstallApplicationFolders();
