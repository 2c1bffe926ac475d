/*
 * Starts and stops the engine classes, the scripting runtime and one MonoManager, whose pointer
 * doubles as the "started" flag. Start may be called before every input, since calls after the
 * first return at once; stop takes everything down in reverse order and does nothing when start
 * never ran.
 */
#include "Classes/Korva/Fuzz/RemotePayloadFuzzSupport.h"

#include <cstdlib>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
MonoManager* s_RemotePayloadManager = nullptr;
} // namespace

void StartRemotePayloadManagedRuntime()
{
    if (s_RemotePayloadManager != nullptr)
        return;
    SilenceEngineConsole();
    InitializeEngineClasses();
    static const char* const kArguments[] = {"RemotePayloadFuzzer"};
    // Without a runtime no input can be converted, so the process ends instead of going on.
    if (!InitializeScriptingRuntime(KORVA_REMOTE_PAYLOAD_FUZZ_DATA "/Managed", KORVA_REMOTE_PAYLOAD_FUZZ_DATA "/Managed", 1, kArguments))
        abort();
    s_RemotePayloadManager = static_cast<MonoManager*>(
        CreateObjectFromClassRecord(&MonoManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    // The names must be set before the wake-up call below, which works from them.
    s_RemotePayloadManager->SetAssemblyNames({"KorvaEngine.dll"});
    s_RemotePayloadManager->AwakeAfterLoad(kDidLoadFromDisk);
}

void StopRemotePayloadManagedRuntime()
{
    if (s_RemotePayloadManager == nullptr)
        return;
    // The manager goes while the runtime and the engine classes it was made from still exist.
    DestroySingleObject(s_RemotePayloadManager);
    s_RemotePayloadManager = nullptr;
    ShutdownScriptingRuntime();
    CleanupEngineClasses();
}
