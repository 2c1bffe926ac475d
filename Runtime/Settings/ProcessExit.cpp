/*
 * Ends the process through a replaceable function pointer that is never null, so calling it needs
 * no check.
 */
#include "Runtime/Settings/ProcessExit.h"

#include <cstdlib>

namespace
{
void ExitWithCode(int exitCode)
{
    exit(exitCode);
}

ProcessExitHook s_ExitHook = &ExitWithCode;
} // namespace

void SetProcessExitHook(ProcessExitHook hook)
{
    s_ExitHook = hook != nullptr ? hook : &ExitWithCode;
}

void ExitPlayerProcess(int exitCode)
{
    s_ExitHook(exitCode);
}
