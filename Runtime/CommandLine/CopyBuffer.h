#pragma once

#include "Runtime/Strings/EngineString.h"

// The process-wide copy buffer behind the managed API's clipboard. On this
// platform it is not connected to the system pasteboard. Main thread only.
EngineString GetSystemCopyBuffer();
void SetSystemCopyBuffer(const EngineString& text);
