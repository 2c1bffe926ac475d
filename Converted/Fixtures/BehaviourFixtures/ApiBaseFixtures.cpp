// Bodies of the API-base log handlers, written as converted code calls its
// callees.

#include <string>

#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Journal.Add(label + " " + (int)type + " " + condition).
void JournalLogEntry(const TarvicMethodInfo* add, const char* label, System_String* condition, int32_t type)
{
    // The separator after the number is added before the condition is looked at. Label "main",
    // type 3 and "boom" give "main 3 boom"; a null condition leaves "main 3 " with its trailing
    // space.
    std::string line = std::string(label) + " " + std::to_string(type) + " ";
    if (condition != nullptr)
        line += tarvic::vm::String::ToUtf8(reinterpret_cast<const TarvicString*>(condition));
    Fixtures_Journal_Add(reinterpret_cast<System_String*>(tarvic::vm::String::New(line.c_str())), add);
}

// Wraps a static handler in a delegate. The caller resolves the class and both method records, so
// one helper serves every handler that Install can choose.
KorvaEngine_Application_LogCallback* NewLogHandler(TarvicClass* callbackClass, const TarvicMethodInfo* ctor,
                                                   const TarvicMethodInfo* handler)
{
    auto* callback = reinterpret_cast<KorvaEngine_Application_LogCallback*>(tarvic::vm::Object::New(callbackClass));
    // Object::New is given just the class, so the constructor must run before the delegate is
    // used. The target is null because the handlers are static, and the handler's method record
    // travels as the IntPtr argument.
    KorvaEngine_Application_LogCallback_ctor(callback, nullptr, reinterpret_cast<intptr_t>(handler), ctor);
    return callback;
}
} // namespace

// Maps three flags to two callback slots. With onMain false, onEvery true and logsAgain false, the
// first slot is null and the second gets Threaded.
TV_BODY(Fixtures_ApiBase_LogHandlers_Install)
{
    TV_METHOD_INIT(Fixtures_ApiBase_LogHandlers_Install);
    (void)method;
    TarvicClass* callbackClass = TV_CLASS(KorvaEngine.Application + LogCallback);
    const TarvicMethodInfo* ctor = TV_METHOD(KorvaEngine.Application + LogCallback::.ctor(System.Object, System.IntPtr));
    KorvaEngine_Application_LogCallback* mainThread = nullptr;
    if (onMain)
        mainThread = NewLogHandler(callbackClass, ctor,
                                   TV_METHOD(Fixtures.ApiBase.LogHandlers::Main(System.String, System.String, KorvaEngine.LogType)));
    // logsAgain just selects which handler fills this slot; without onEvery it has no effect and
    // the slot stays null.
    KorvaEngine_Application_LogCallback* everyThread = nullptr;
    if (onEvery && logsAgain)
        everyThread = NewLogHandler(callbackClass, ctor,
                                    TV_METHOD(Fixtures.ApiBase.LogHandlers::LogsAgain(System.String, System.String, KorvaEngine.LogType)));
    else if (onEvery)
        everyThread = NewLogHandler(callbackClass, ctor,
                                    TV_METHOD(Fixtures.ApiBase.LogHandlers::Threaded(System.String, System.String, KorvaEngine.LogType)));
    // Both slots are passed in one call even when null, so calling Install with onMain and onEvery
    // false hands over two nulls.
    KorvaEngine_Application_SetLogCallbacks(
        mainThread, everyThread,
        TV_METHOD(KorvaEngine.Application::SetLogCallbacks(KorvaEngine.Application + LogCallback, KorvaEngine.Application + LogCallback)));
}

TV_BODY(Fixtures_ApiBase_LogHandlers_Main)
{
    TV_METHOD_INIT(Fixtures_ApiBase_LogHandlers_Main);
    (void)method;
    (void)stackTrace;
    // The label is what tells this handler's lines from those of the other two; the stack trace is
    // not recorded.
    JournalLogEntry(TV_METHOD(Fixtures.Journal::Add(System.String)), "main", condition, type);
}

TV_BODY(Fixtures_ApiBase_LogHandlers_Threaded)
{
    TV_METHOD_INIT(Fixtures_ApiBase_LogHandlers_Threaded);
    (void)method;
    (void)stackTrace;
    JournalLogEntry(TV_METHOD(Fixtures.Journal::Add(System.String)), "threaded", condition, type);
}

TV_BODY(Fixtures_ApiBase_LogHandlers_LogsAgain)
{
    TV_METHOD_INIT(Fixtures_ApiBase_LogHandlers_LogsAgain);
    (void)method;
    (void)stackTrace;
    // The outer message is journalled before the nested log call, so its line comes ahead of any
    // that the nested call causes.
    JournalLogEntry(TV_METHOD(Fixtures.Journal::Add(System.String)), "again", condition, type);
    // Logging from within a log handler is the case under test. The call is unconditional, so the
    // handler depends on the log code not passing "inner" back to it without end.
    KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(TV_STR("inner")), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

// DebugLog.LogWarning("ping " + n, this);
TV_BODY(Fixtures_ApiBase_Pinger_Ping)
{
    TV_METHOD_INIT(Fixtures_ApiBase_Pinger_Ping);
    (void)method;
    // Int32's ToString is an instance method on a value type, so it takes the address of n instead
    // of its value. For n = 7 the text is "ping 7".
    System_String* text =
        System_String_Concat_String_String(TV_STR("ping "), System_Int32_ToString_0(&n, TV_METHOD(System.Int32::ToString())),
                                           TV_METHOD(System.String::Concat(System.String, System.String)));
    // self goes along as the context object of the warning, which is what sets this apart from
    // Warn.
    KorvaEngine_DebugLog_LogWarning_Object_Object(reinterpret_cast<System_Object*>(text), reinterpret_cast<KorvaEngine_Object*>(self),
                                                  TV_METHOD(KorvaEngine.DebugLog::LogWarning(System.Object, KorvaEngine.Object)));
}

TV_BODY(Fixtures_ApiBase_LogHandlers_Warn)
{
    TV_METHOD_INIT(Fixtures_ApiBase_LogHandlers_Warn);
    (void)method;
    // The text is passed on unchanged, and the null context means that no object is tied to the
    // warning.
    KorvaEngine_DebugLog_LogWarning_Object_Object(reinterpret_cast<System_Object*>(text), nullptr,
                                                  TV_METHOD(KorvaEngine.DebugLog::LogWarning(System.Object, KorvaEngine.Object)));
}
