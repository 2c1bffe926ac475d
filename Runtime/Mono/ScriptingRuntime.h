#pragma once

#include <cstdint>

#include "Runtime/Strings/EngineString.h"

// Starts the managed runtime for the engine, once, before any engine object
// exists: binds every engine internal call, hands over the command line and the
// two folders and starts the runtime under the root domain "TARVIC Root
// Domain". A missing metadata file ends the process inside the runtime's start
// with its fatal line; otherwise the answer is true. Main thread.
bool InitializeScriptingRuntime(const EngineString& configFolder, const EngineString& dataFolder, int32_t argumentCount,
                                const char* const* arguments);
// Takes the log's managed stack traces away and stops the runtime. Once, on the
// engine's quit path.
void ShutdownScriptingRuntime();
