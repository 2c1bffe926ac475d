// Bodies of the script log: the channel's filter and text, the sink over the
// engine's two log calls and the facade over the one channel.

#include "ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// This number lies above the types 0, 2 and 3 that the facade sends, so the plain comparison would
// drop it under the default filter of 3. IsTypeAllowed therefore tests for it by name.
constexpr int32_t kLoggingExceptionType = 4;

// The facade methods fetch the channel here on each call and keep no copy. It comes back as a
// plain object because they reach it through interface methods, not through LogChannel's own
// functions.
System_Object* CurrentLogger(TarvicClass* debugLog)
{
    return tarvic::codegen::StaticFieldsOf<KorvaEngine_DebugLog_StaticFields>(debugLog)->logger;
}

// The filtered message as the sink sees it: one argument, the text.
void ChannelLog(KorvaEngine_LogChannel* self, int32_t type, System_Object* message, KorvaEngine_Object* context,
                const TarvicMethodInfo* allowed, const TarvicMethodInfo* text, TarvicClass* objectClass, System_String* format,
                const TarvicMethodInfo* logFormat)
{
    // The filter comes first, so a blocked message costs neither an array nor a ToString call.
    if (!KorvaEngine_LogChannel_IsTypeAllowed(self, type, allowed))
        return;
    // The text goes in as argument {0} of a fixed format and is not used as the format itself. A
    // message that contains braces, such as "a{1}b", is therefore data and not a placeholder
    // without an argument.
    TarvicArray* args = tarvic::vm::Array::New(objectClass, 1);
    *reinterpret_cast<System_Object**>(tarvic::vm::Array::GetElementAddress(args, sizeof(void*), 0)) =
        reinterpret_cast<System_Object*>(KorvaEngine_LogChannel_MessageText(message, text));
    // The sink is read from the channel at the moment of the call, so a sink set a moment ago gets
    // this message.
    korva_api::CallVirtual<void>(self->sink, logFormat, type, context, format, args);
}
} // namespace

// LogChannel ------------------------------------------------------------------------

TV_BODY(KorvaEngine_LogChannel_ctor)
{
    TV_METHOD_INIT(KorvaEngine_LogChannel_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->sink = logHandler;
    // A new channel starts open: it is enabled, and a filter of 3 lets types 0 to 3 through, while
    // the exception type passes by its own exemption.
    self->enabled = true;
    self->filter = 3;
}

TV_BODY(KorvaEngine_LogChannel_get_Sink)
{
    (void)method;
    return self->sink;
}

TV_BODY(KorvaEngine_LogChannel_set_Sink)
{
    (void)method;
    self->sink = value;
}

TV_BODY(KorvaEngine_LogChannel_get_Enabled)
{
    (void)method;
    return self->enabled;
}

TV_BODY(KorvaEngine_LogChannel_set_Enabled)
{
    (void)method;
    self->enabled = value;
}

TV_BODY(KorvaEngine_LogChannel_get_Filter)
{
    (void)method;
    return self->filter;
}

TV_BODY(KorvaEngine_LogChannel_set_Filter)
{
    (void)method;
    // The value is stored without a range check. With 0, only type 0 and the exception type remain
    // of those used here; with -1, type 0 goes as well and the exception type still passes.
    self->filter = value;
}

// Signed: a negative type passes every filter.
TV_BODY(KorvaEngine_LogChannel_IsTypeAllowed)
{
    (void)method;
    // The switch outranks the exemption below: while it is off, even the exception type is
    // refused.
    if (!self->enabled)
        return false;
    // Lower numbers survive stricter filters. With a filter of 2, a warning (2) passes, a plain
    // message (3) is dropped, and the exception type (4) passes by the first test.
    return logType == kLoggingExceptionType || logType <= self->filter;
}

TV_BODY(KorvaEngine_LogChannel_MessageText)
{
    TV_METHOD_INIT(KorvaEngine_LogChannel_MessageText);
    (void)method;
    // A null message has no object to dispatch on, so it is logged as the word Null. Anything else
    // goes through virtual ToString, so a type that overrides it prints its own text.
    if (message == nullptr)
        return TV_STR("Null");
    return korva_api::CallVirtual<System_String*>(message, TV_METHOD(System.Object::ToString()));
}

TV_BODY(KorvaEngine_LogChannel_Log_LogType_Object)
{
    TV_METHOD_INIT(KorvaEngine_LogChannel_Log_LogType_Object);
    (void)method;
    // The method handles, class and format are looked up here, after this method's init, and
    // handed down, because ChannelLog does no init of its own. The null is the context, which this
    // form lacks.
    ChannelLog(self, logType, message, nullptr, TV_METHOD(KorvaEngine.LogChannel::IsTypeAllowed(KorvaEngine.LogType)),
               TV_METHOD(KorvaEngine.LogChannel::MessageText(System.Object)), TV_CLASS(System.Object), TV_STR("{0}"),
               TV_METHOD(KorvaEngine.ILogSink::LogFormat(KorvaEngine.LogType, KorvaEngine.Object, System.String, System.Object[])));
}

TV_BODY(KorvaEngine_LogChannel_Log_LogType_Object_Object)
{
    TV_METHOD_INIT(KorvaEngine_LogChannel_Log_LogType_Object_Object);
    (void)method;
    // Differs from the shorter form only in passing the caller's context on to the sink.
    ChannelLog(self, logType, message, context, TV_METHOD(KorvaEngine.LogChannel::IsTypeAllowed(KorvaEngine.LogType)),
               TV_METHOD(KorvaEngine.LogChannel::MessageText(System.Object)), TV_CLASS(System.Object), TV_STR("{0}"),
               TV_METHOD(KorvaEngine.ILogSink::LogFormat(KorvaEngine.LogType, KorvaEngine.Object, System.String, System.Object[])));
}

TV_BODY(KorvaEngine_LogChannel_LogFormat)
{
    TV_METHOD_INIT(KorvaEngine_LogChannel_LogFormat);
    (void)method;
    // The caller's format and arguments go on unexpanded, so a blocked message is not formatted at
    // all; expanding them is left to the sink.
    if (!KorvaEngine_LogChannel_IsTypeAllowed(self, logType, TV_METHOD(KorvaEngine.LogChannel::IsTypeAllowed(KorvaEngine.LogType))))
        return;
    korva_api::CallVirtual<void>(
        self->sink, TV_METHOD(KorvaEngine.ILogSink::LogFormat(KorvaEngine.LogType, KorvaEngine.Object, System.String, System.Object[])),
        logType, context, format, args);
}

// The switch applies; the type filter does not.
TV_BODY(KorvaEngine_LogChannel_LogException)
{
    TV_METHOD_INIT(KorvaEngine_LogChannel_LogException);
    (void)method;
    // Even a filter of -1 lets an exception through here; turning the channel off is the one way
    // to silence it.
    if (!self->enabled)
        return;
    korva_api::CallVirtual<void>(self->sink, TV_METHOD(KorvaEngine.ILogSink::LogException(System.Exception, KorvaEngine.Object)), exception,
                                 context);
}

// DebugLogHandler -------------------------------------------------------------------

TV_BODY(KorvaEngine_DebugLogHandler_LogFormat)
{
    TV_METHOD_INIT(KorvaEngine_DebugLogHandler_LogFormat);
    (void)self;
    (void)method;
    // The placeholders are expanded here, so the engine call receives finished text. Its argument
    // order differs from this method's: the text comes before the context.
    System_String* text =
        KorvaEngine_StringFormatting_Format(format, args, TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[])));
    KorvaEngine_DebugLogHandler_Internal_Log(
        logType, text, context,
        TV_METHOD(KorvaEngine.DebugLogHandler::Internal_Log(KorvaEngine.LogType, System.String, KorvaEngine.Object)));
}

TV_BODY(KorvaEngine_DebugLogHandler_LogException)
{
    TV_METHOD_INIT(KorvaEngine_DebugLogHandler_LogException);
    (void)self;
    (void)method;
    // The exception object itself is handed over, with no text built from it here.
    KorvaEngine_DebugLogHandler_Internal_LogException(
        exception, context, TV_METHOD(KorvaEngine.DebugLogHandler::Internal_LogException(System.Exception, KorvaEngine.Object)));
}

// DebugLog --------------------------------------------------------------------------

TV_BODY(KorvaEngine_DebugLog_cctor)
{
    TV_METHOD_INIT(KorvaEngine_DebugLog_cctor);
    (void)method;
    // The handler must exist first, as the channel's constructor takes it as the sink. The channel
    // in turn is published in the static field only once it is fully constructed.
    auto* handler = reinterpret_cast<KorvaEngine_DebugLogHandler*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.DebugLogHandler)));
    KorvaEngine_DebugLogHandler_ctor(handler, TV_METHOD(KorvaEngine.DebugLogHandler::.ctor()));
    auto* channel = reinterpret_cast<KorvaEngine_LogChannel*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.LogChannel)));
    KorvaEngine_LogChannel_ctor(channel, reinterpret_cast<System_Object*>(handler),
                                TV_METHOD(KorvaEngine.LogChannel::.ctor(KorvaEngine.ILogSink)));
    // Running inside the class's initialisation: its data, not StaticFieldsOf.
    static_cast<KorvaEngine_DebugLog_StaticFields*>(tarvic::vm::Class::GetStaticFieldData(TV_CLASS(KorvaEngine.DebugLog)))->logger =
        reinterpret_cast<System_Object*>(channel);
}

TV_BODY(KorvaEngine_DebugLog_get_Logger)
{
    TV_METHOD_INIT(KorvaEngine_DebugLog_get_Logger);
    (void)method;
    // This is the same object that the facade methods log through, so a filter or switch changed
    // on it affects them too.
    return CurrentLogger(TV_CLASS(KorvaEngine.DebugLog));
}

TV_BODY(KorvaEngine_DebugLog_Log)
{
    TV_METHOD_INIT(KorvaEngine_DebugLog_Log);
    (void)method;
    // Type 3 is the first to go when the filter is lowered: at 2, plain messages stop while
    // warnings and errors still pass.
    korva_api::CallVirtual<void>(CurrentLogger(TV_CLASS(KorvaEngine.DebugLog)),
                                 TV_METHOD(KorvaEngine.ILogChannel::Log(KorvaEngine.LogType, System.Object)), int32_t(3), message);
}

TV_BODY(KorvaEngine_DebugLog_LogError_Object)
{
    TV_METHOD_INIT(KorvaEngine_DebugLog_LogError_Object);
    (void)method;
    // Type 0 passes with a filter of 0 or more, so errors outlast warnings and plain messages.
    korva_api::CallVirtual<void>(CurrentLogger(TV_CLASS(KorvaEngine.DebugLog)),
                                 TV_METHOD(KorvaEngine.ILogChannel::Log(KorvaEngine.LogType, System.Object)), int32_t(0), message);
}

TV_BODY(KorvaEngine_DebugLog_LogError_Object_Object)
{
    TV_METHOD_INIT(KorvaEngine_DebugLog_LogError_Object_Object);
    (void)method;
    // The context travels through the channel's three-argument Log to the sink and on to the
    // engine call.
    korva_api::CallVirtual<void>(CurrentLogger(TV_CLASS(KorvaEngine.DebugLog)),
                                 TV_METHOD(KorvaEngine.ILogChannel::Log(KorvaEngine.LogType, System.Object, KorvaEngine.Object)),
                                 int32_t(0), message, context);
}

TV_BODY(KorvaEngine_DebugLog_LogErrorFormat)
{
    TV_METHOD_INIT(KorvaEngine_DebugLog_LogErrorFormat);
    (void)method;
    // The channel is itself called as a sink here. With the default set-up the path is
    // LogChannel.LogFormat, which filters, then DebugLogHandler.LogFormat, which expands the text,
    // then Internal_Log.
    korva_api::CallVirtual<void>(
        CurrentLogger(TV_CLASS(KorvaEngine.DebugLog)),
        TV_METHOD(KorvaEngine.ILogSink::LogFormat(KorvaEngine.LogType, KorvaEngine.Object, System.String, System.Object[])), int32_t(0),
        context, format, args);
}

TV_BODY(KorvaEngine_DebugLog_LogWarning_Object)
{
    TV_METHOD_INIT(KorvaEngine_DebugLog_LogWarning_Object);
    (void)method;
    // Type 2 passes the default filter of 3 and is dropped once the filter is 1 or lower.
    korva_api::CallVirtual<void>(CurrentLogger(TV_CLASS(KorvaEngine.DebugLog)),
                                 TV_METHOD(KorvaEngine.ILogChannel::Log(KorvaEngine.LogType, System.Object)), int32_t(2), message);
}

TV_BODY(KorvaEngine_DebugLog_LogWarning_Object_Object)
{
    TV_METHOD_INIT(KorvaEngine_DebugLog_LogWarning_Object_Object);
    (void)method;
    korva_api::CallVirtual<void>(CurrentLogger(TV_CLASS(KorvaEngine.DebugLog)),
                                 TV_METHOD(KorvaEngine.ILogChannel::Log(KorvaEngine.LogType, System.Object, KorvaEngine.Object)),
                                 int32_t(2), message, context);
}

TV_BODY(KorvaEngine_DebugLog_LogWarningFormat)
{
    TV_METHOD_INIT(KorvaEngine_DebugLog_LogWarningFormat);
    (void)method;
    // Takes the same path as LogErrorFormat, but with type 2, so a filter below 2 stops it before
    // any formatting.
    korva_api::CallVirtual<void>(
        CurrentLogger(TV_CLASS(KorvaEngine.DebugLog)),
        TV_METHOD(KorvaEngine.ILogSink::LogFormat(KorvaEngine.LogType, KorvaEngine.Object, System.String, System.Object[])), int32_t(2),
        context, format, args);
}

TV_BODY(KorvaEngine_DebugLog_LogException_Exception)
{
    TV_METHOD_INIT(KorvaEngine_DebugLog_LogException_Exception);
    (void)method;
    // The cast gives the missing context the type of an object pointer; a bare nullptr would be
    // passed on as nullptr_t.
    korva_api::CallVirtual<void>(CurrentLogger(TV_CLASS(KorvaEngine.DebugLog)),
                                 TV_METHOD(KorvaEngine.ILogSink::LogException(System.Exception, KorvaEngine.Object)), exception,
                                 static_cast<KorvaEngine_Object*>(nullptr));
}

TV_BODY(KorvaEngine_DebugLog_LogException_Exception_Object)
{
    TV_METHOD_INIT(KorvaEngine_DebugLog_LogException_Exception_Object);
    (void)method;
    // No type is passed, because the channel's LogException tests only its switch.
    korva_api::CallVirtual<void>(CurrentLogger(TV_CLASS(KorvaEngine.DebugLog)),
                                 TV_METHOD(KorvaEngine.ILogSink::LogException(System.Exception, KorvaEngine.Object)), exception, context);
}
