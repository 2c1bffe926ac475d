#pragma once

#include <vector>

#include "Runtime/Strings/EngineString.h"

// The process's command line as the application shell handed it over (the
// strings are not copied: they live as long as the process), and the session
// flags read from it once at start-up. Flags are given with one leading dash and
// matched ASCII case-insensitively; the program path takes part in the matching.

using CommandLineValues = std::vector<EngineString, stl_allocator<EngineString, MemLabel::Utility>>;

// Keeps the arguments and reads -batchmode, -automated and -stackTraceLogType.
// Called once by the application shell before the application starts.
void ParseCommandLine(int argc, const char* const* argv);

// True when some argument equals "-" followed by the name.
bool HasCommandLineFlag(const char* name);

// The arguments after the first occurrence of the flag, up to the next argument
// that begins with "-". Empty when the flag is absent or has no values.
CommandLineValues GetCommandLineValues(const char* name);

// The first of GetCommandLineValues, or an empty string.
EngineString GetFirstCommandLineValue(const char* name);

// Set by -batchmode; the application shell clears it at the start of every frame.
bool IsBatchMode();
void SetBatchMode(bool batchMode);

// Neither -batchmode nor -automated.
bool IsInteractiveSession();
