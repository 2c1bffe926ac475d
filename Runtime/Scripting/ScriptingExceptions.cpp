#include "Runtime/Scripting/ScriptingExceptions.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Strings/EngineString.h"

namespace
{
// The message field of System.Exception.
constexpr size_t kExceptionMessageOffset = 32;
} // namespace

void LogScriptingException(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix)
{
    if (exception == nullptr)
        return;
    EngineString message;
    if (prefix != nullptr)
        message += prefix;
    message += scripting_class_get_name(scripting_object_get_class(exception));
    ScriptingStringPtr text = *reinterpret_cast<ScriptingStringPtr*>(reinterpret_cast<char*>(exception) + kExceptionMessageOffset);
    if (text != nullptr)
    {
        message += ": ";
        message += ScriptingStringToEngineString(text);
    }
    LogMessage(message, 0, "currently not available on tarvic", -1, kLogModeException | 0x104, instanceID);
}
