#pragma once

// The object model with the real script classes over the registration list,
// the managed runtime started on the EngineScripts program, and a scripting manager in
// slot 5 woken with the assemblies "KorvaEngine.dll", "" and "Unknown.dll".
// Once per test binary.

#include "Runtime/Mono/MonoManager.h"

namespace scripting_manager_testing
{
MonoManager& Manager();
} // namespace scripting_manager_testing
