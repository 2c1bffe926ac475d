// Internal calls of KorvaEngine.Application, KorvaEngine.SystemInfo,
// KorvaEngine.PlayerPrefs and KorvaEngine.DebugLogHandler.

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/PlatformQueries/PlatformQueries.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Threads/Thread.h"

struct KorvaEngine_Object;
struct System_Exception;

namespace
{
// Where a script's log entries say they come from.
constexpr const char* kScriptLogFile = "artifacts/generated/common/runtime/DebugBindings.gen";
constexpr int32_t kScriptLogLine = 51;

// The mode word of a script's log type; the 0x4000 bit marks the entry as the
// script's own.
uint32_t ScriptLogMode(int32_t logType)
{
    constexpr uint32_t kFromScript = 0x4000;
    switch (logType)
    {
    case 0:
        return 0x100 | kFromScript;
    case 2:
        return kLogModeWarning | kFromScript;
    case 3:
        return 0x400 | kFromScript;
    case 4:
        return kLogModeException | kFromScript;
    default:
        // 1 (assert) and every value that is no log type.
        return 0x200000 | kFromScript;
    }
}

// Off the main thread the context is not looked at: its object may be going
// away on the main thread at that very moment.
int32_t ScriptLogContextID(KorvaEngine_Object* context)
{
    if (!::Thread::CurrentThreadIsMainThread())
        return 0;
    return GetInstanceIDFromScriptingWrapper(korva::bindings::AsScriptingObject(context));
}
} // namespace

namespace korva::icalls::KorvaEngine::Application
{
int32_t get_isPlaying()
{
    return bindings::BooleanResult(IsWorldPlaying());
}

int32_t get_isEditor()
{
    return 0;
}

int32_t get_platform()
{
    return GetRuntimePlatform();
}

System_String* get_persistentDataPath()
{
    return bindings::NewManagedString(GetPersistentDataPath());
}

void OpenURL(System_String* url)
{
    GetApplicationShellServices().OpenURL(bindings::ToEngineString(url));
}

// The frame loop keeps the rate and tells the shell's display link.
void set_targetFrameRate(int32_t value)
{
    SetTargetFrameRate(value);
}
} // namespace korva::icalls::KorvaEngine::Application

namespace korva::icalls::KorvaEngine::SystemInfo
{
int32_t get_operatingSystemFamily()
{
    return GetOperatingSystemFamilyCode();
}
} // namespace korva::icalls::KorvaEngine::SystemInfo

namespace korva::icalls::KorvaEngine::PlayerPrefs
{
int32_t TrySetInt(System_String* key, int32_t value)
{
    return bindings::BooleanResult(GetApplicationShellServices().SetPlayerPrefsInt(bindings::ToEngineString(key), value));
}

int32_t GetInt(System_String* key, int32_t defaultValue)
{
    return GetApplicationShellServices().GetPlayerPrefsInt(bindings::ToEngineString(key), defaultValue);
}
} // namespace korva::icalls::KorvaEngine::PlayerPrefs

namespace korva::icalls::KorvaEngine::DebugLogHandler
{
// Any thread.
void Internal_Log(int32_t level, System_String* msg, KorvaEngine_Object* obj)
{
    LogMessage(bindings::ToEngineString(msg), 0, kScriptLogFile, kScriptLogLine, ScriptLogMode(level), ScriptLogContextID(obj));
}

// Any thread.
void Internal_LogException(System_Exception* exception, KorvaEngine_Object* obj)
{
    LogScriptingException(reinterpret_cast<ScriptingExceptionPtr>(exception), ScriptLogContextID(obj), nullptr);
}
} // namespace korva::icalls::KorvaEngine::DebugLogHandler
