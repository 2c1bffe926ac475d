// Bodies of the sample game's scripts.

#include "tarvic-program.h"

TV_BODY(Game_Greeter_Start)
{
    TV_METHOD_INIT(Game_Greeter_Start);
    (void)method;
    // Log type 3: a plain log entry.
    KorvaEngine_DebugLogHandler_Internal_Log(
        3, self->greeting, reinterpret_cast<KorvaEngine_Object*>(self),
        TV_METHOD(KorvaEngine.DebugLogHandler::Internal_Log(KorvaEngine.LogType, System.String, KorvaEngine.Object)));
}
