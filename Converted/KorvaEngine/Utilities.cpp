// Bodies of the managed helpers the engine calls: the engine's stack-trace
// text, the unhandled-exception catcher, attribute queries about script
// classes, string formatting and delegate creation. The fixed texts are listed
// in Converted/KorvaEngine/README.md.

#include <array>
#include <cstring>
#include <string>

#include "ApiSupport.h"
#include "libtarvic/include/tarvic-api.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Domain.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Method.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
TarvicClass* ClassOfSystemType(System_Type* type)
{
    return type == nullptr ? nullptr : tarvic_class_from_system_type(reinterpret_cast<TarvicObject*>(type));
}

template <typename T> T TraceElementOf(TarvicArray* array, uint32_t index)
{
    return *reinterpret_cast<T*>(tarvic::vm::Array::GetElementAddress(array, sizeof(T), index));
}

// The virtual member as the object's class implements it.
template <typename R, typename... A> R TraceCallVirtual(void* target, const TarvicMethodInfo* method, A... args)
{
    const TarvicVirtualInvokeData entry = tarvic::vm::Object::GetVirtualInvokeData(static_cast<TarvicObject*>(target), method);
    return tarvic::vm::CallEntry<R>(entry.methodPtr, target, entry.method, args...);
}

[[noreturn]] void TraceRaiseArgument(System_String* message, const TarvicMethodInfo* constructor, TarvicClass* klass)
{
    TarvicObject* exception = tarvic::vm::Object::New(klass);
    System_ArgumentException_ctor_String(reinterpret_cast<System_ArgumentException*>(exception), message, constructor);
    tarvic::vm::Exception::Raise(exception);
}

// Frames of these types, and of the one member, carry no source part.
struct QuietFrame
{
    const char* method; // null: every method of the type
    const char* type;
    const char* namespaze;
};
constexpr QuietFrame kQuietFrames[] = {
    {nullptr, "StackTraceUtility", "KorvaEngine"},   {nullptr, "DebugLog", "KorvaEngine"},
    {nullptr, "LogChannel", "KorvaEngine"},          {nullptr, "Assert", "KorvaEngine.Assertions"},
    {"LogFormat", "DebugLogHandler", "KorvaEngine"},
};

bool TraceTextEquals(System_String* text, const char* ascii)
{
    const std::u16string_view view =
        text == nullptr ? std::u16string_view()
                        : std::u16string_view(tarvic::vm::String::GetChars(reinterpret_cast<TarvicString*>(text)),
                                              size_t(tarvic::vm::String::GetLength(reinterpret_cast<TarvicString*>(text))));
    const size_t length = std::strlen(ascii);
    if (text == nullptr || view.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (view[i] != char16_t(ascii[i]))
            return false;
    return true;
}

bool IsQuietFrame(System_String* method, System_String* type, System_String* namespaze)
{
    for (const QuietFrame& quiet : kQuietFrames)
        if ((quiet.method == nullptr || TraceTextEquals(method, quiet.method)) && TraceTextEquals(type, quiet.type) &&
            TraceTextEquals(namespaze, quiet.namespaze))
            return true;
    return false;
}

int32_t TraceLengthOf(System_String* text)
{
    return text == nullptr ? 0 : tarvic::vm::String::GetLength(reinterpret_cast<TarvicString*>(text));
}
} // namespace

// StackTraceUtility -----------------------------------------------------------------

TV_BODY(KorvaEngine_StackTraceUtility_cctor)
{
    TV_METHOD_INIT(KorvaEngine_StackTraceUtility_cctor);
    (void)method;
    static_cast<KorvaEngine_StackTraceUtility_StaticFields*>(tarvic::vm::Class::GetStaticFieldData(TV_CLASS(KorvaEngine.StackTraceUtility)))
        ->projectFolder = TV_STR("");
}

TV_BODY(KorvaEngine_StackTraceUtility_SetProjectFolder)
{
    TV_METHOD_INIT(KorvaEngine_StackTraceUtility_SetProjectFolder);
    (void)method;
    System_String* stored = System_String_Replace_String_String(folder, TV_STR("\\"), TV_STR("/"),
                                                                TV_METHOD(System.String::Replace(System.String, System.String)));
    tarvic::codegen::StaticFieldsOf<KorvaEngine_StackTraceUtility_StaticFields>(TV_CLASS(KorvaEngine.StackTraceUtility))->projectFolder =
        stored;
}

TV_BODY(KorvaEngine_StackTraceUtility_ExtractStackTrace)
{
    TV_METHOD_INIT(KorvaEngine_StackTraceUtility_ExtractStackTrace);
    (void)method;
    auto* trace = reinterpret_cast<System_Diagnostics_StackTrace*>(tarvic::vm::Object::New(TV_CLASS(System.Diagnostics.StackTrace)));
    System_Diagnostics_StackTrace_ctor_Int32_Boolean(trace, 1, true,
                                                     TV_METHOD(System.Diagnostics.StackTrace::.ctor(System.Int32, System.Boolean)));
    return KorvaEngine_StackTraceUtility_ExtractFormattedStackTrace(
        trace, TV_METHOD(KorvaEngine.StackTraceUtility::ExtractFormattedStackTrace(System.Diagnostics.StackTrace)));
}

TV_BODY(KorvaEngine_StackTraceUtility_IsSystemFrameLine)
{
    TV_METHOD_INIT(KorvaEngine_StackTraceUtility_IsSystemFrameLine);
    (void)method;
    if (line == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    auto* text = reinterpret_cast<System_String*>(korva_api::CastTo(line, TV_CLASS(System.String)));
    const TarvicMethodInfo* startsWith = TV_METHOD(System.String::StartsWith(System.String));
    System_String* const prefixes[] = {TV_STR("System.Collections.Generic."), TV_STR("System.Reflection."),
                                       TV_STR("System.Threading."),           TV_STR("KorvaEngine.Events."),
                                       TV_STR("KorvaEngine.SetupCoroutine"),  TV_STR("KorvaEngine.StackTraceUtility")};
    for (System_String* prefix : prefixes)
        if (System_String_StartsWith(text, prefix, startsWith))
            return true;
    return false;
}

TV_BODY(KorvaEngine_StackTraceUtility_PostprocessStacktrace)
{
    TV_METHOD_INIT(KorvaEngine_StackTraceUtility_PostprocessStacktrace);
    (void)method;
    if (oldString == nullptr)
        return TV_STR("");
    const TarvicMethodInfo* startsWith = TV_METHOD(System.String::StartsWith(System.String));
    const TarvicMethodInfo* endsWith = TV_METHOD(System.String::EndsWith(System.String));
    const TarvicMethodInfo* contains = TV_METHOD(System.String::Contains(System.String));
    const TarvicMethodInfo* indexOf = TV_METHOD(System.String::IndexOf(System.String));
    const TarvicMethodInfo* indexOfFrom = TV_METHOD(System.String::IndexOf(System.String, System.Int32));
    const TarvicMethodInfo* substring = TV_METHOD(System.String::Substring(System.Int32, System.Int32));
    const TarvicMethodInfo* substringFrom = TV_METHOD(System.String::Substring(System.Int32));
    const TarvicMethodInfo* replace = TV_METHOD(System.String::Replace(System.String, System.String));
    const TarvicMethodInfo* concat = TV_METHOD(System.String::Concat(System.String, System.String));
    const TarvicMethodInfo* concat3 = TV_METHOD(System.String::Concat(System.String, System.String, System.String));
    const TarvicMethodInfo* isSystem = TV_METHOD(KorvaEngine.StackTraceUtility::IsSystemFrameLine(System.Object));
    const TarvicMethodInfo* append = TV_METHOD(System.Text.StringBuilder::Append(System.String));
    System_String* projectFolder =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_StackTraceUtility_StaticFields>(TV_CLASS(KorvaEngine.StackTraceUtility))->projectFolder;

    TarvicArray* separators = tarvic::vm::Array::New(TV_CLASS(System.Char), 1);
    *reinterpret_cast<char16_t*>(tarvic::vm::Array::GetElementAddress(separators, sizeof(char16_t), 0)) = u'\n';
    TarvicArray* lines = System_String_Split(oldString, separators, TV_METHOD(System.String::Split(System.Char[])));
    const uint32_t count = tarvic::vm::Array::GetLength(lines);
    for (uint32_t i = 0; i < count; ++i)
        *reinterpret_cast<System_String**>(tarvic::vm::Array::GetElementAddress(lines, sizeof(void*), i)) =
            System_String_Trim_0(TraceElementOf<System_String*>(lines, i), TV_METHOD(System.String::Trim()));
    auto* builder = reinterpret_cast<System_Text_StringBuilder*>(tarvic::vm::Object::New(TV_CLASS(System.Text.StringBuilder)));
    System_Text_StringBuilder_ctor_Int32(builder, TraceLengthOf(oldString), TV_METHOD(System.Text.StringBuilder::.ctor(System.Int32)));

    for (uint32_t i = 0; i < count; ++i)
    {
        System_String* line = TraceElementOf<System_String*>(lines, i);
        if (TraceLengthOf(line) == 0 || System_String_StartsWith(line, TV_STR("(wrapper managed-to-native)"), startsWith))
            continue;
        if (stripEngineInternalInformation &&
            System_String_StartsWith(line, TV_STR("--- End of stack trace from previous location where exception was thrown ---"),
                                     startsWith))
            break;
        if (stripEngineInternalInformation && i + 1 < count &&
            KorvaEngine_StackTraceUtility_IsSystemFrameLine(reinterpret_cast<System_Object*>(line), isSystem))
        {
            if (KorvaEngine_StackTraceUtility_IsSystemFrameLine(
                    reinterpret_cast<System_Object*>(TraceElementOf<System_String*>(lines, i + 1)), isSystem))
                continue;
            const int32_t cut = System_String_IndexOf_String(line, TV_STR(" (in "), indexOf);
            if (cut != -1)
                line = System_String_Substring_Int32_Int32(line, 0, cut, substring);
        }
        if (System_String_Contains(line, TV_STR("StackTraceUtility:ExtractStackTrace"), contains) ||
            System_String_Contains(line, TV_STR("KorvaEngine.DebugLogHandler:"), contains) ||
            System_String_Contains(line, TV_STR("KorvaEngine.LogChannel:"), contains))
            continue;
        if (stripEngineInternalInformation && System_String_StartsWith(line, TV_STR("["), startsWith) &&
            System_String_EndsWith(line, TV_STR("]"), endsWith))
            continue;
        if (System_String_StartsWith(line, TV_STR("at "), startsWith))
            line = System_String_Substring_Int32(line, 3, substringFrom);
        const int32_t bracket = System_String_IndexOf_String(line, TV_STR("[0x"), indexOf);
        if (bracket != -1)
        {
            const int32_t close = System_String_IndexOf_String_Int32(line, TV_STR("]"), bracket, indexOfFrom);
            if (close > bracket)
                line = System_String_Concat_String_String(System_String_Substring_Int32_Int32(line, 0, bracket, substring),
                                                          System_String_Substring_Int32(line, close + 1, substringFrom), concat);
        }
        line = System_String_Replace_String_String(line, TV_STR(" in: <filename unknown>:0"), TV_STR(""), replace);
        line = System_String_Replace_String_String(line, TV_STR("\\"), TV_STR("/"), replace);
        line = System_String_Replace_String_String(line, projectFolder, TV_STR(""), replace);
        line = System_String_Replace_Char_Char(line, u'\\', u'/', TV_METHOD(System.String::Replace(System.Char, System.Char)));
        // The last source marker: its 5 characters become the source opening,
        // and the closing mark ends the line.
        int32_t marker = -1;
        for (int32_t from = 0;;)
        {
            const int32_t found = System_String_IndexOf_String_Int32(line, TV_STR(" in: "), from, indexOfFrom);
            if (found == -1)
                break;
            marker = found;
            from = found + 1;
        }
        if (marker != -1)
            line = System_String_Concat_String_String_String(
                System_String_Concat_String_String(System_String_Substring_Int32_Int32(line, 0, marker, substring), TV_STR(" (in "),
                                                   concat),
                System_String_Substring_Int32(line, marker + 5, substringFrom), TV_STR(")"), concat3);
        System_Text_StringBuilder_Append_String(builder, line, append);
        System_Text_StringBuilder_Append_String(builder, TV_STR("\n"), append);
    }
    return System_Text_StringBuilder_ToString(builder, TV_METHOD(System.Text.StringBuilder::ToString()));
}

TV_BODY(KorvaEngine_StackTraceUtility_ExtractStringFromExceptionInternal)
{
    TV_METHOD_INIT(KorvaEngine_StackTraceUtility_ExtractStringFromExceptionInternal);
    (void)method;
    const TarvicMethodInfo* argumentCtor = TV_METHOD(System.ArgumentException::.ctor(System.String));
    if (exceptiono == nullptr)
        TraceRaiseArgument(TV_STR("ExtractStringFromExceptionInternal called with null exception"), argumentCtor,
                           TV_CLASS(System.ArgumentException));
    if (!korva_api::IsInstance(exceptiono, TV_CLASS(System.Exception)))
        TraceRaiseArgument(TV_STR("ExtractStringFromExceptionInternal called with an exception that was not of type System.Exception"),
                           argumentCtor, TV_CLASS(System.ArgumentException));
    const TarvicMethodInfo* getStackTrace = TV_METHOD(System.Exception::get_StackTrace());
    const TarvicMethodInfo* getMessage = TV_METHOD(System.Exception::get_Message());
    const TarvicMethodInfo* concat = TV_METHOD(System.String::Concat(System.String, System.String));
    const TarvicMethodInfo* concat3 = TV_METHOD(System.String::Concat(System.String, System.String, System.String));
    const TarvicMethodInfo* concat4 = TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String));
    const TarvicMethodInfo* append = TV_METHOD(System.Text.StringBuilder::Append(System.String));
    auto* exception = reinterpret_cast<System_Exception*>(exceptiono);

    System_String* ownTrace = TraceCallVirtual<System_String*>(exception, getStackTrace);
    auto* builder = reinterpret_cast<System_Text_StringBuilder*>(tarvic::vm::Object::New(TV_CLASS(System.Text.StringBuilder)));
    System_Text_StringBuilder_ctor_Int32(builder, ownTrace == nullptr ? 512 : TraceLengthOf(ownTrace) * 2,
                                         TV_METHOD(System.Text.StringBuilder::.ctor(System.Int32)));
    *message = TV_STR("");
    System_String* text = TV_STR("");
    for (System_Exception* e = exception; e != nullptr;)
    {
        System_String* eTrace = TraceCallVirtual<System_String*>(e, getStackTrace);
        text = TraceLengthOf(text) == 0 ? (eTrace == nullptr ? TV_STR("") : eTrace)
                                        : System_String_Concat_String_String_String(eTrace, TV_STR("\n"), text, concat3);
        System_String* name =
            System_Type_get_Name(System_Object_GetType(reinterpret_cast<System_Object*>(e), TV_METHOD(System.Object::GetType())),
                                 TV_METHOD(System.Type::get_Name()));
        System_String* eMessage = TraceCallVirtual<System_String*>(e, getMessage);
        if (eMessage != nullptr && TraceLengthOf(System_String_Trim_0(eMessage, TV_METHOD(System.String::Trim()))) != 0)
            name = System_String_Concat_String_String_String(name, TV_STR(": "), eMessage, concat3);
        *message = name;
        System_Exception* inner = System_Exception_get_InnerException(e, TV_METHOD(System.Exception::get_InnerException()));
        if (inner != nullptr)
            text = System_String_Concat_String_String_String_String(TV_STR("Outer exception: "), name, TV_STR("\n"), text, concat4);
        e = inner;
    }
    System_Text_StringBuilder_Append_String(builder, System_String_Concat_String_String(text, TV_STR("\n"), concat), append);
    auto* here = reinterpret_cast<System_Diagnostics_StackTrace*>(tarvic::vm::Object::New(TV_CLASS(System.Diagnostics.StackTrace)));
    System_Diagnostics_StackTrace_ctor_Int32_Boolean(here, 1, true,
                                                     TV_METHOD(System.Diagnostics.StackTrace::.ctor(System.Int32, System.Boolean)));
    System_Text_StringBuilder_Append_String(
        builder,
        KorvaEngine_StackTraceUtility_ExtractFormattedStackTrace(
            here, TV_METHOD(KorvaEngine.StackTraceUtility::ExtractFormattedStackTrace(System.Diagnostics.StackTrace))),
        append);
    *stackTrace = System_Text_StringBuilder_ToString(builder, TV_METHOD(System.Text.StringBuilder::ToString()));
}

TV_BODY(KorvaEngine_StackTraceUtility_ExtractFormattedStackTrace)
{
    TV_METHOD_INIT(KorvaEngine_StackTraceUtility_ExtractFormattedStackTrace);
    (void)method;
    const TarvicMethodInfo* append = TV_METHOD(System.Text.StringBuilder::Append(System.String));
    const TarvicMethodInfo* frameCount = TV_METHOD(System.Diagnostics.StackTrace::get_FrameCount());
    const TarvicMethodInfo* typeName = TV_METHOD(System.Type::get_Name());
    const TarvicMethodInfo* replace = TV_METHOD(System.String::Replace(System.String, System.String));
    auto* builder = reinterpret_cast<System_Text_StringBuilder*>(tarvic::vm::Object::New(TV_CLASS(System.Text.StringBuilder)));
    System_Text_StringBuilder_ctor_Int32(builder, 255, TV_METHOD(System.Text.StringBuilder::.ctor(System.Int32)));
    System_String* projectFolder =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_StackTraceUtility_StaticFields>(TV_CLASS(KorvaEngine.StackTraceUtility))->projectFolder;

    for (int32_t i = 0; i < TraceCallVirtual<int32_t>(stackTrace, frameCount); ++i)
    {
        auto* frame = TraceCallVirtual<System_Diagnostics_StackFrame*>(stackTrace,
                                                                       TV_METHOD(System.Diagnostics.StackTrace::GetFrame(System.Int32)), i);
        auto* frameMethod = TraceCallVirtual<System_Reflection_MethodBase*>(frame, TV_METHOD(System.Diagnostics.StackFrame::GetMethod()));
        if (frameMethod == nullptr)
            continue;
        System_Type* declaring =
            System_Reflection_MethodBase_get_DeclaringType(frameMethod, TV_METHOD(System.Reflection.MethodBase::get_DeclaringType()));
        if (declaring == nullptr)
            continue;
        System_String* namespaze = System_Type_get_Namespace(declaring, TV_METHOD(System.Type::get_Namespace()));
        if (TraceLengthOf(namespaze) != 0)
        {
            System_Text_StringBuilder_Append_String(builder, namespaze, append);
            System_Text_StringBuilder_Append_String(builder, TV_STR("."), append);
        }
        System_String* type = System_Type_get_Name(declaring, typeName);
        System_String* methodName = System_Reflection_MethodBase_get_Name(frameMethod, TV_METHOD(System.Reflection.MethodBase::get_Name()));
        System_Text_StringBuilder_Append_String(builder, type, append);
        System_Text_StringBuilder_Append_String(builder, TV_STR(":"), append);
        System_Text_StringBuilder_Append_String(builder, methodName, append);
        System_Text_StringBuilder_Append_String(builder, TV_STR("("), append);
        TarvicArray* parameters =
            System_Reflection_MethodBase_GetParameters(frameMethod, TV_METHOD(System.Reflection.MethodBase::GetParameters()));
        const uint32_t parameterCount = parameters == nullptr ? 0 : tarvic::vm::Array::GetLength(parameters);
        for (uint32_t p = 0; p < parameterCount; ++p)
        {
            if (p > 0)
                System_Text_StringBuilder_Append_String(builder, TV_STR(", "), append);
            System_Type* parameterType =
                System_Reflection_ParameterInfo_get_ParameterType(TraceElementOf<System_Reflection_ParameterInfo*>(parameters, p),
                                                                  TV_METHOD(System.Reflection.ParameterInfo::get_ParameterType()));
            System_Text_StringBuilder_Append_String(builder, System_Type_get_Name(parameterType, typeName), append);
        }
        System_Text_StringBuilder_Append_String(builder, TV_STR(")"), append);
        System_String* file = TraceCallVirtual<System_String*>(frame, TV_METHOD(System.Diagnostics.StackFrame::GetFileName()));
        if (file != nullptr && !IsQuietFrame(methodName, type, namespaze))
        {
            System_Text_StringBuilder_Append_String(builder, TV_STR(" (in "), append);
            System_String* path = System_String_Replace_String_String(file, TV_STR("\\"), TV_STR("/"), replace);
            if (TraceLengthOf(projectFolder) != 0 &&
                System_String_StartsWith(path, projectFolder, TV_METHOD(System.String::StartsWith(System.String))))
                path = System_String_Substring_Int32(path, TraceLengthOf(projectFolder), TV_METHOD(System.String::Substring(System.Int32)));
            System_Text_StringBuilder_Append_String(builder, path, append);
            System_Text_StringBuilder_Append_String(builder, TV_STR(":"), append);
            System_Text_StringBuilder_Append_Int32(
                builder, TraceCallVirtual<int32_t>(frame, TV_METHOD(System.Diagnostics.StackFrame::GetFileLineNumber())),
                TV_METHOD(System.Text.StringBuilder::Append(System.Int32)));
            System_Text_StringBuilder_Append_String(builder, TV_STR(")"), append);
        }
        System_Text_StringBuilder_Append_String(builder, TV_STR("\n"), append);
    }
    return System_Text_StringBuilder_ToString(builder, TV_METHOD(System.Text.StringBuilder::ToString()));
}

// StringFormatting, DelegateFactory, KorvaException ----------------------------------

TV_BODY(KorvaEngine_StringFormatting_Format)
{
    TV_METHOD_INIT(KorvaEngine_StringFormatting_Format);
    (void)method;
    return System_String_Format_String_ObjectArray(text, args, TV_METHOD(System.String::Format(System.String, System.Object[])));
}

TV_BODY(KorvaEngine_DelegateFactory_CreateDelegate_MethodInfo_Type_Object)
{
    TV_METHOD_INIT(KorvaEngine_DelegateFactory_CreateDelegate_MethodInfo_Type_Object);
    (void)method;
    return System_Delegate_CreateDelegate(
        type, target, methodInfo, TV_METHOD(System.Delegate::CreateDelegate(System.Type, System.Object, System.Reflection.MethodInfo)));
}

TV_BODY(KorvaEngine_DelegateFactory_CreateDelegate_Type_MethodInfo)
{
    TV_METHOD_INIT(KorvaEngine_DelegateFactory_CreateDelegate_Type_MethodInfo);
    (void)method;
    return System_Delegate_CreateDelegate(
        type, nullptr, methodInfo, TV_METHOD(System.Delegate::CreateDelegate(System.Type, System.Object, System.Reflection.MethodInfo)));
}

TV_BODY(KorvaEngine_DelegateFactory_GetMethodInfo)
{
    TV_METHOD_INIT(KorvaEngine_DelegateFactory_GetMethodInfo);
    (void)method;
    if (d == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    return System_Delegate_get_Method(d, TV_METHOD(System.Delegate::get_Method()));
}

TV_BODY(KorvaEngine_KorvaException_ctor_0)
{
    TV_METHOD_INIT(KorvaEngine_KorvaException_ctor_0);
    (void)method;
    System_Exception_ctor_String(reinterpret_cast<System_Exception*>(self), TV_STR("A Korva engine error occurred."),
                                 TV_METHOD(System.Exception::.ctor(System.String)));
    self->hresult = int32_t(0x80004003u);
}

TV_BODY(KorvaEngine_KorvaException_ctor_String)
{
    TV_METHOD_INIT(KorvaEngine_KorvaException_ctor_String);
    (void)method;
    System_Exception_ctor_String(reinterpret_cast<System_Exception*>(self), message, TV_METHOD(System.Exception::.ctor(System.String)));
    self->hresult = int32_t(0x80004003u);
}

TV_BODY(KorvaEngine_KorvaException_ctor_String_Exception)
{
    TV_METHOD_INIT(KorvaEngine_KorvaException_ctor_String_Exception);
    (void)method;
    System_Exception_ctor_String_Exception(reinterpret_cast<System_Exception*>(self), message, innerException,
                                           TV_METHOD(System.Exception::.ctor(System.String, System.Exception)));
    self->hresult = int32_t(0x80004003u);
}

TV_BODY(KorvaEngine_KorvaException_ctor_SerializationInfo_StreamingContext)
{
    TV_METHOD_INIT(KorvaEngine_KorvaException_ctor_SerializationInfo_StreamingContext);
    (void)method;
    System_Exception_ctor_SerializationInfo_StreamingContext(
        reinterpret_cast<System_Exception*>(self), info, context,
        TV_METHOD(System.Exception::.ctor(System.Runtime.Serialization.SerializationInfo, System.Runtime.Serialization.StreamingContext)));
}

// Generic helpers -------------------------------------------------------------------

TV_BODY(KorvaEngine_AttributeHelperEngine_FindAttributeOfType_Object)
{
    TV_METHOD_INIT(KorvaEngine_AttributeHelperEngine_FindAttributeOfType_Object);
    if (type == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    TarvicArray* attributes = System_Type_GetCustomAttributes_Type_Boolean(
        type, korva_api::TypeObjectOf(TV_GENERIC_CLASS(T)), true, TV_METHOD(System.Type::GetCustomAttributes(System.Type, System.Boolean)));
    if (attributes == nullptr || tarvic::vm::Array::GetLength(attributes) == 0)
        return nullptr;
    return korva_api::CastTo(TraceElementOf<System_Object*>(attributes, 0), TV_GENERIC_CLASS(T));
}

TV_BODY(KorvaEngine_Events_BaseInvokableCall_CheckArgumentType_Object)
{
    TV_METHOD_INIT(KorvaEngine_Events_BaseInvokableCall_CheckArgumentType_Object);
    if (arg == nullptr || korva_api::IsInstance(arg, TV_GENERIC_CLASS(T)))
        return;
    TarvicArray* arguments = tarvic::vm::Array::New(TV_CLASS(System.Object), 2);
    *reinterpret_cast<System_Object**>(tarvic::vm::Array::GetElementAddress(arguments, sizeof(void*), 0)) =
        reinterpret_cast<System_Object*>(System_Object_GetType(arg, TV_METHOD(System.Object::GetType())));
    *reinterpret_cast<System_Object**>(tarvic::vm::Array::GetElementAddress(arguments, sizeof(void*), 1)) =
        reinterpret_cast<System_Object*>(korva_api::TypeObjectOf(TV_GENERIC_CLASS(T)));
    TraceRaiseArgument(KorvaEngine_StringFormatting_Format(TV_STR("Passed argument 'args[0]' is of the wrong type. Type:{0} Expected:{1}"),
                                                           arguments,
                                                           TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[]))),
                       TV_METHOD(System.ArgumentException::.ctor(System.String)), TV_CLASS(System.ArgumentException));
}

// AppDomain.CurrentDomain.UnhandledException += s_Catcher ??= OnUnhandledException;
TV_BODY(KorvaEngine_UnhandledExceptionHandler_RegisterUECatcher)
{
    TV_METHOD_INIT(KorvaEngine_UnhandledExceptionHandler_RegisterUECatcher);
    (void)method;
    TarvicObject* domain = tarvic::vm::Domain::GetCurrent()->domain;
    if (domain == nullptr)
        return;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UnhandledExceptionHandler_StaticFields>(
        TV_CLASS(KorvaEngine.UnhandledExceptionHandler));
    if (statics->s_Catcher == nullptr)
    {
        auto* handler = reinterpret_cast<System_UnhandledExceptionEventHandler*>(
            tarvic::vm::Object::New(TV_CLASS(System.UnhandledExceptionEventHandler)));
        System_UnhandledExceptionEventHandler_ctor(
            handler, nullptr,
            reinterpret_cast<intptr_t>(
                TV_METHOD(KorvaEngine.UnhandledExceptionHandler::OnUnhandledException(System.Object, System.UnhandledExceptionEventArgs))),
            TV_METHOD(System.UnhandledExceptionEventHandler::.ctor(System.Object, System.IntPtr)));
        statics->s_Catcher = handler;
    }
    System_AppDomain_add_UnhandledException(reinterpret_cast<System_AppDomain*>(domain), statics->s_Catcher,
                                            TV_METHOD(System.AppDomain::add_UnhandledException(System.UnhandledExceptionEventHandler)));
}

// var e = args.ExceptionObject as Exception; if (e != null) LogExceptionChain(e);
// NativeUnhandledExceptionHandler();
TV_BODY(KorvaEngine_UnhandledExceptionHandler_OnUnhandledException)
{
    TV_METHOD_INIT(KorvaEngine_UnhandledExceptionHandler_OnUnhandledException);
    (void)method;
    (void)sender;
    if (args == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    System_Object* thrown =
        System_UnhandledExceptionEventArgs_get_ExceptionObject(args, TV_METHOD(System.UnhandledExceptionEventArgs::get_ExceptionObject()));
    if (thrown != nullptr && tarvic::vm::Object::IsInst(reinterpret_cast<TarvicObject*>(thrown), TV_CLASS(System.Exception)) != nullptr)
        KorvaEngine_UnhandledExceptionHandler_LogExceptionChain(
            reinterpret_cast<System_Exception*>(thrown),
            TV_METHOD(KorvaEngine.UnhandledExceptionHandler::LogExceptionChain(System.Exception)));
    KorvaEngine_UnhandledExceptionHandler_NativeUnhandledExceptionHandler(
        TV_METHOD(KorvaEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler()));
}

// for (; exception != null; exception = exception.InnerException) DebugLog.LogException(exception);
TV_BODY(KorvaEngine_UnhandledExceptionHandler_LogExceptionChain)
{
    TV_METHOD_INIT(KorvaEngine_UnhandledExceptionHandler_LogExceptionChain);
    (void)method;
    for (System_Exception* current = exception; current != nullptr;
         current = System_Exception_get_InnerException(current, TV_METHOD(System.Exception::get_InnerException())))
        KorvaEngine_DebugLog_LogException_Exception(current, TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
}

TV_BODY(KorvaEngine_AttributeHelperEngine_cctor)
{
    TV_METHOD_INIT(KorvaEngine_AttributeHelperEngine_cctor);
    (void)method;
    // Running inside the class's initialisation: its data, not StaticFieldsOf.
    auto* statics = static_cast<KorvaEngine_AttributeHelperEngine_StaticFields*>(
        tarvic::vm::Class::GetStaticFieldData(TV_CLASS(KorvaEngine.AttributeHelperEngine)));
    statics->disallowMultipleInclusionArray = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.DisallowMultipleInclusionAttribute), 1);
    statics->requiredComponentArray = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.RequiredComponentAttribute), 1);
    statics->editorScriptArray = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.EditorScriptAttribute), 1);
}

// The chain pushed from the given class, popped from the base-most: the first
// popped that carries the attribute is the base-most one that does.
TV_BODY(KorvaEngine_AttributeHelperEngine_GetParentTypeDisallowingMultipleInclusion)
{
    TV_METHOD_INIT(KorvaEngine_AttributeHelperEngine_GetParentTypeDisallowingMultipleInclusion);
    (void)method;
    TarvicClass* attribute = TV_CLASS(KorvaEngine.DisallowMultipleInclusionAttribute);
    TarvicClass* stop = TV_CLASS(KorvaEngine.MonoBehaviour);
    TarvicClass* baseMost = nullptr;
    for (TarvicClass* klass = type != nullptr ? ClassOfSystemType(type) : nullptr; klass != nullptr && klass != stop;
         klass = tarvic_class_get_parent(klass))
    {
        if (tarvic_class_has_attribute(klass, attribute))
            baseMost = klass;
    }
    return baseMost != nullptr ? korva_api::TypeObjectOf(baseMost) : nullptr;
}

// Walked twice, counting and then filling, so that no managed reference waits
// in native memory between the walks' allocations.
TV_BODY(KorvaEngine_AttributeHelperEngine_GetRequiredComponents)
{
    TV_METHOD_INIT(KorvaEngine_AttributeHelperEngine_GetRequiredComponents);
    (void)method;
    if (type == nullptr)
        return nullptr;
    TarvicClass* stop = TV_CLASS(KorvaEngine.MonoBehaviour);
    TarvicClass* required = TV_CLASS(KorvaEngine.RequiredComponentAttribute);
    TarvicClass* typeClass = TV_CLASS(System.Type);
    const TarvicMethodInfo* read = TV_METHOD(System.Type::GetCustomAttributes(System.Type, System.Boolean));
    auto ownAttributes = [&](TarvicClass* klass)
    {
        TarvicArray* found =
            System_Type_GetCustomAttributes_Type_Boolean(korva_api::TypeObjectOf(klass), korva_api::TypeObjectOf(required), false, read);
        return korva_api::CastObjectArray(found, required, nullptr);
    };
    auto slots = [](TarvicArray* attributes, uint32_t i)
    {
        auto* attribute = TraceElementOf<KorvaEngine_RequiredComponentAttribute*>(attributes, i);
        return std::array<System_Type*, 3>{attribute->requiredType0, attribute->requiredType1, attribute->requiredType2};
    };
    bool met = false;
    int32_t count = 0;
    for (TarvicClass* klass = ClassOfSystemType(type); klass != nullptr && klass != stop; klass = tarvic_class_get_parent(klass))
    {
        TarvicArray* attributes = ownAttributes(klass);
        const uint32_t length = attributes != nullptr ? tarvic::vm::Array::GetLength(attributes) : 0;
        if (length == 0)
            continue;
        if (!met && length == 1 && tarvic_class_get_parent(klass) == stop)
        {
            TarvicArray* result = tarvic::vm::Array::New(typeClass, 3);
            const std::array<System_Type*, 3> types = slots(attributes, 0);
            for (uint32_t i = 0; i < 3; ++i)
                *reinterpret_cast<System_Type**>(tarvic::vm::Array::GetElementAddress(result, sizeof(void*), i)) = types[i];
            return result;
        }
        met = true;
        for (uint32_t a = 0; a < length; ++a)
            for (System_Type* t : slots(attributes, a))
                count += t != nullptr ? 1 : 0;
    }
    if (!met)
        return nullptr;
    TarvicArray* result = tarvic::vm::Array::New(typeClass, count);
    uint32_t next = 0;
    for (TarvicClass* klass = ClassOfSystemType(type); klass != nullptr && klass != stop; klass = tarvic_class_get_parent(klass))
    {
        TarvicArray* attributes = ownAttributes(klass);
        const uint32_t length = attributes != nullptr ? tarvic::vm::Array::GetLength(attributes) : 0;
        for (uint32_t a = 0; a < length; ++a)
            for (System_Type* t : slots(attributes, a))
                if (t != nullptr && next < uint32_t(count))
                    *reinterpret_cast<System_Type**>(tarvic::vm::Array::GetElementAddress(result, sizeof(void*), next++)) = t;
    }
    return result;
}

TV_BODY(KorvaEngine_AttributeHelperEngine_CheckIsEditorScript)
{
    TV_METHOD_INIT(KorvaEngine_AttributeHelperEngine_CheckIsEditorScript);
    (void)method;
    TarvicClass* attribute = TV_CLASS(KorvaEngine.EditorScriptAttribute);
    TarvicClass* stop = TV_CLASS(KorvaEngine.MonoBehaviour);
    for (TarvicClass* klass = type != nullptr ? ClassOfSystemType(type) : nullptr; klass != nullptr && klass != stop;
         klass = tarvic_class_get_parent(klass))
    {
        if (tarvic_class_has_attribute(klass, attribute))
            return true;
    }
    return false;
}

TV_BODY(KorvaEngine_AttributeHelperEngine_GetDefaultExecutionOrderFor)
{
    TV_METHOD_INIT(KorvaEngine_AttributeHelperEngine_GetDefaultExecutionOrderFor);
    (void)method;
    auto* found = reinterpret_cast<KorvaEngine_DefaultExecutionOrder*>(KorvaEngine_AttributeHelperEngine_FindAttributeOfType_Object(
        type, TV_METHOD(KorvaEngine.AttributeHelperEngine::FindAttributeOfType<KorvaEngine.DefaultExecutionOrder>(System.Type))));
    return found != nullptr ? found->m_Order : 0;
}
