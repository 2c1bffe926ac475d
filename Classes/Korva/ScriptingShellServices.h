#pragma once

#include <cstdint>

#include "Runtime/Strings/EngineString.h"

class ApplicationShellServices;

// What the shell has of the application shell services: the integer
// preferences of the user defaults. The host passes it to InstallEngineModules,
// which installs it; start-up, main thread, before scripts run.
ApplicationShellServices& GetScriptingShellServices();

// Fixed answers for the processor text, count and memory (a repeatable test
// run's); an empty text or a count or size of 0 keeps the system's answer.
struct ShellDeviceFacts
{
    EngineString processorType;
    int32_t processorCount = 0;
    int32_t memoryMB = 0;
};
void SetShellDeviceFacts(const ShellDeviceFacts& facts);
