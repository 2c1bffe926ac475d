// Managed members of the application classes that forward to their internal
// calls.

#include "tarvic-program.h"

TV_BODY(KorvaEngine_Random_Range_Int32_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Random_Range_Int32_Int32);
    (void)method;
    return KorvaEngine_Random_RandomRangeInt(min, max, TV_METHOD(KorvaEngine.Random::RandomRangeInt(System.Int32, System.Int32)));
}

// The main-thread handler only for entries of the main thread, then the
// threaded one for every entry. The slots are read once each, without a lock.
TV_BODY(KorvaEngine_Application_CallLogCallback)
{
    TV_METHOD_INIT(KorvaEngine_Application_CallLogCallback);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Application_StaticFields>(TV_CLASS(KorvaEngine.Application));
    const TarvicMethodInfo* invoke =
        TV_METHOD(KorvaEngine.Application + LogCallback::Invoke(System.String, System.String, KorvaEngine.LogType));
    if (invokedOnMainThread)
    {
        if (KorvaEngine_Application_LogCallback* mainThread = statics->mainThreadLogCallback)
            KorvaEngine_Application_LogCallback_Invoke(mainThread, logString, stackTrace, type, invoke);
    }
    if (KorvaEngine_Application_LogCallback* threaded = statics->threadedLogCallback)
        KorvaEngine_Application_LogCallback_Invoke(threaded, logString, stackTrace, type, invoke);
}

TV_BODY(KorvaEngine_Application_SetLogCallbacks)
{
    TV_METHOD_INIT(KorvaEngine_Application_SetLogCallbacks);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Application_StaticFields>(TV_CLASS(KorvaEngine.Application));
    statics->mainThreadLogCallback = mainThread;
    statics->threadedLogCallback = threaded;
}
