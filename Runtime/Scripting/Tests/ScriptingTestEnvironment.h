#pragma once

// What the scripting tests share: the runtime started once on the Mini
// program, a class lookup over its loaded assemblies (the scripting manager's
// stand-in), and what leaves the module: exception log calls and TempAlloc
// blocks.

#include <cstdint>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

namespace scripting_testing
{
// A class of the Mini assembly by namespace and name; fails the test when absent.
ScriptingClassPtr MiniClass(const char* name);
// The method of the class by name and parameter count (-1: any), the class alone.
ScriptingMethodPtr MiniMethod(const char* className, const char* methodName, int32_t parameterCount = -1);

struct LoggedException
{
    ScriptingExceptionPtr exception;
    int32_t instanceID;
    const char* prefix;
};
// The LogScriptingException calls since the last Reset.
const std::vector<LoggedException>& LoggedExceptions();
void ResetLoggedExceptions();

// How many TempAlloc blocks were taken since the last reset (main thread).
int TempAllocCount();
void ResetTempAllocCount();
} // namespace scripting_testing
