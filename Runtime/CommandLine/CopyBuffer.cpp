#include "Runtime/CommandLine/CopyBuffer.h"

namespace
{
// Made on first use, so a caller during another module's static initialisation
// finds it; destroyed at exit.
EngineString& CopyBuffer()
{
    static EngineString s_CopyBuffer;
    return s_CopyBuffer;
}
} // namespace

EngineString GetSystemCopyBuffer()
{
    return CopyBuffer();
}

void SetSystemCopyBuffer(const EngineString& text)
{
    CopyBuffer() = text;
}
