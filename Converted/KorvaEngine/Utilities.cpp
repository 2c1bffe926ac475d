// Bodies of the managed helpers the engine calls. A trace line names one
// managed frame as "<class full name>::<method>"; traces list the innermost
// frame first, one line each, without a line break after the last.

#include <cstring>
#include <string>

#include "libtarvic/include/tarvic-api.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Domain.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Method.h"
#include "libtarvic/include/vm/StackTrace.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
void AppendTraceLine(std::string& trace, const TarvicMethodInfo* frame)
{
    if (!trace.empty())
        trace += '\n';
    trace += tarvic::vm::Method::GetFullName(frame);
}

std::string TraceTextUtf8(const TarvicString* text)
{
    return tarvic::vm::String::ToUtf8(text);
}

TarvicClass* ClassOfSystemType(System_Type* type)
{
    return type == nullptr ? nullptr : tarvic_class_from_system_type(reinterpret_cast<TarvicObject*>(type));
}
} // namespace

TV_BODY(KorvaEngine_StackTraceUtility_ExtractStackTrace)
{
    // The frames end with this method's own, which the trace leaves out.
    const tarvic::vm::StackTrace::Frames& frames = tarvic::vm::StackTrace::GetStackFrames();
    std::string trace;
    for (size_t i = frames.size(); i-- > 0;)
    {
        if (frames[i] != method)
            AppendTraceLine(trace, frames[i]);
    }
    return reinterpret_cast<System_String*>(tarvic::vm::String::New(trace.c_str()));
}

TV_BODY(KorvaEngine_StackTraceUtility_PostprocessStacktrace)
{
    (void)stripEngineInternalInformation;
    (void)method;
    return oldString;
}

TV_BODY(KorvaEngine_StackTraceUtility_ExtractStringFromExceptionInternal)
{
    (void)method;
    if (exceptiono == nullptr)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentNullException("exception"));
    auto* exception = reinterpret_cast<System_Exception*>(exceptiono);
    std::string text = tarvic_class_get_name(tarvic_object_get_class(reinterpret_cast<TarvicObject*>(exceptiono)));
    const std::string detail = TraceTextUtf8(reinterpret_cast<const TarvicString*>(exception->message));
    if (!detail.empty())
        text += ": " + detail;
    *message = reinterpret_cast<System_String*>(tarvic::vm::String::New(text.c_str()));

    std::string trace;
    if (auto* frames = reinterpret_cast<TarvicArray*>(exception->trace_ips))
    {
        const auto* first = reinterpret_cast<const TarvicMethodInfo* const*>(tarvic::vm::Array::GetFirstElementAddress(frames));
        const uint32_t count = tarvic::vm::Array::GetLength(frames);
        for (uint32_t i = 0; i < count; ++i)
            AppendTraceLine(trace, first[i]);
    }
    *stackTrace = reinterpret_cast<System_String*>(tarvic::vm::String::New(trace.c_str()));
}

TV_BODY(KorvaEngine_StackTraceUtility_SetProjectFolder)
{
    // Trace lines carry no file paths yet, so there is nothing to shorten.
    (void)folder;
    (void)method;
}

TV_BODY(KorvaEngine_UnhandledExceptionHandler_RegisterUECatcher)
{
    TV_METHOD_INIT(KorvaEngine_UnhandledExceptionHandler_RegisterUECatcher);
    (void)method;
    TarvicObject* domain = tarvic::vm::Domain::GetCurrent()->domain;
    if (domain == nullptr)
        return;
    auto* handler =
        reinterpret_cast<System_UnhandledExceptionEventHandler*>(tarvic::vm::Object::New(TV_CLASS(System.UnhandledExceptionEventHandler)));
    System_UnhandledExceptionEventHandler_ctor(
        handler, nullptr,
        reinterpret_cast<intptr_t>(
            TV_METHOD(KorvaEngine.UnhandledExceptionHandler::HandleUnhandledException(System.Object, System.UnhandledExceptionEventArgs))),
        TV_METHOD(System.UnhandledExceptionEventHandler::.ctor(System.Object, System.IntPtr)));
    reinterpret_cast<System_AppDomain*>(domain)->UnhandledException = handler;
}

TV_BODY(KorvaEngine_UnhandledExceptionHandler_HandleUnhandledException)
{
    // Reporting the exception belongs to the engine API's log calls; catching
    // it here keeps the runtime from treating it as unhandled.
    (void)sender;
    (void)args;
    (void)method;
}

TV_BODY(KorvaEngine_AttributeHelperEngine_GetParentTypeDisallowingMultipleInclusion)
{
    TV_METHOD_INIT(KorvaEngine_AttributeHelperEngine_GetParentTypeDisallowingMultipleInclusion);
    (void)method;
    TarvicClass* attribute = TV_CLASS(KorvaEngine.DisallowMultipleComponent);
    TarvicClass* stop = TV_CLASS(KorvaEngine.MonoBehaviour);
    for (TarvicClass* klass = ClassOfSystemType(type); klass != nullptr && klass != stop; klass = tarvic_class_get_parent(klass))
    {
        if (tarvic_class_has_attribute(klass, attribute))
            return reinterpret_cast<System_Type*>(tarvic_type_get_object(tarvic_class_get_type(klass)));
    }
    return nullptr;
}

TV_BODY(KorvaEngine_AttributeHelperEngine_GetRequiredComponents)
{
    (void)type;
    (void)method;
    return nullptr;
}

TV_BODY(KorvaEngine_AttributeHelperEngine_CheckIsEditorScript)
{
    (void)type;
    (void)method;
    return false;
}

TV_BODY(KorvaEngine_AttributeHelperEngine_GetDefaultExecutionOrderFor)
{
    (void)method;
    if (type == nullptr)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentNullException("type"));
    return 0;
}
