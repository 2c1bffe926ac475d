/*
 * Gives the headless player the scripting runtime's start and stop functions, then returns the
 * player's exit code.
 */
#include "Classes/Player/HeadlessPlayer.h"
#include "Runtime/Mono/ScriptingRuntime.h"

int main(int argc, char** argv)
{
    HeadlessScriptingRuntime runtime;
    runtime.start = &InitializeScriptingRuntime;
    runtime.stop = &ShutdownScriptingRuntime;
    SetHeadlessPlayerScriptingRuntime(runtime);
    return HeadlessPlayerMain(argc, argv);
}
