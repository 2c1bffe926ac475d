#pragma once

// Managed exceptions in the engine's log.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

// Writes one exception entry for the exception, labelled with the engine
// object's instance identifier; the prefix, when given, leads the message.
void LogScriptingException(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix = nullptr);
