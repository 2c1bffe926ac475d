#pragma once

// How the player ends the process when stored data forbids going on (for
// example build settings made for an older engine). The default calls exit with
// the code; tests install a hook that records the code and returns, after which
// the caller stops what it was doing. Main thread.
using ProcessExitHook = void (*)(int exitCode);
// Null restores the default.
void SetProcessExitHook(ProcessExitHook hook);
// Ends the process through the hook.
void ExitPlayerProcess(int exitCode);
