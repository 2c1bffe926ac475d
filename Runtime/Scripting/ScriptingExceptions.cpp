/*
 * Raises managed exceptions for engine code and turns caught ones into log entries. The Raise
 * functions end in RaiseFromImage, apart from the argument-null one, which uses the runtime's own
 * constructor. A caught exception runs from LogScriptingException through text extraction and
 * trace post-processing to PrintLogEntry; plain log messages enter at AppendManagedStackTraceToLog
 * and share the post-processing. Extraction and post-processing are managed calls that can raise
 * too, so they report failures without the usual exception logging, which would lead back here.
 * The only shared state is an atomic flag for a one-time handover.
 */
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <atomic>
#include <cstdio>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Strings/Format.h"
#include "libtarvic/include/tarvic-api.h"

namespace
{
// The log's mode bit that asks for no file-and-line line.
constexpr uint32_t kLogModeNoFileAndLine = 0x4000;
// An exception raised by a script.
constexpr uint32_t kLogModeScriptException = 0x20104;
// Fills the file field of caught exceptions, next to line -1, because the extraction helper gives
// back only a message and a stack trace.
constexpr const char* kExceptionFile = "currently not available on tarvic";

// Set by the first call to PostprocessManagedStackTrace and never cleared, so the handover is
// tried at most once per process.
std::atomic<bool> s_ProjectFolderHandedOver{false};

[[noreturn]] void RaiseFromImage(ScriptingImagePtr image, const char* namespaze, const char* className, const char* message)
{
    // A class the image lacks would leave nothing to raise: the message still
    // reaches managed code as a plain System.Exception.
    if (image == nullptr || tarvic_class_from_name(image, namespaze, className) == nullptr)
    {
        // All three change together, since the name and namespace must belong to the image
        // searched. A missing KorvaEngine.KorvaException, for example, is raised as
        // System.Exception with the same message.
        image = tarvic_get_corlib();
        namespaze = "System";
        className = "Exception";
    }
    tarvic_raise_exception(tarvic_exception_from_name_msg(image, namespaze, className, message));
}

// Formats the caller's variable arguments into a message buffer on this
// thread's stack, cut like vsnprintf cuts.
#define KORVA_FORMAT_EXCEPTION_MESSAGE(buffer)                                                                                             \
    char buffer[kScriptingExceptionMessageBufferSize];                                                                                     \
    {                                                                                                                                      \
        va_list arguments;                                                                                                                 \
        va_start(arguments, format);                                                                                                       \
        std::vsnprintf(buffer, sizeof(buffer), format, arguments);                                                                         \
        va_end(arguments);                                                                                                                 \
    }
} // namespace

// Takes a list the caller has already started, so it formats by itself: the macro starts its own
// list and needs a variadic function whose last named parameter is called format. The cut is the
// same: a message of 6000 bytes keeps its first 5119 and a terminator.
void RaiseManagedException(const char* namespaze, const char* className, const char* format, va_list arguments)
{
    char message[kScriptingExceptionMessageBufferSize];
    std::vsnprintf(message, sizeof(message), format, arguments);
    RaiseFromImage(tarvic_get_corlib(), namespaze, className, message);
}

void RaiseNullReferenceException(const char* format, ...)
{
    KORVA_FORMAT_EXCEPTION_MESSAGE(message);
    RaiseFromImage(tarvic_get_corlib(), "System", "NullReferenceException", message);
}

void RaiseArgumentException(const char* format, ...)
{
    KORVA_FORMAT_EXCEPTION_MESSAGE(message);
    RaiseFromImage(tarvic_get_corlib(), "System", "ArgumentException", message);
}

void RaiseInvalidOperationException(const char* format, ...)
{
    KORVA_FORMAT_EXCEPTION_MESSAGE(message);
    RaiseFromImage(tarvic_get_corlib(), "System", "InvalidOperationException", message);
}

void RaiseInvalidCastException(const char* format, ...)
{
    KORVA_FORMAT_EXCEPTION_MESSAGE(message);
    RaiseFromImage(tarvic_get_corlib(), "System", "InvalidCastException", message);
}

void RaiseArgumentNullException(const char* parameterName)
{
    // The name goes to the runtime as it is, not as a format string, and without RaiseFromImage's
    // fallback to System.Exception.
    tarvic_raise_exception(tarvic_get_exception_argument_null(parameterName));
}

void RaiseNullExceptionObject(ScriptingObjectPtr wrapper)
{
    (void)wrapper;
    RaiseFromImage(tarvic_get_corlib(), "System", "NullReferenceException", "");
}

void RaiseKorvaException(const char* format, ...)
{
    KORVA_FORMAT_EXCEPTION_MESSAGE(message);
    ScriptingClassPtr klass = GetScriptingClassByName(kEngineAssemblyName, "KorvaEngine", "KorvaException");
    // A null image when the class lookup fails is deliberate input: RaiseFromImage answers it with
    // a plain System.Exception, so the message is still raised.
    RaiseFromImage(klass != nullptr ? scripting_class_get_image(klass) : nullptr, "KorvaEngine", "KorvaException", message);
}

void ScriptingExceptionsDetail::RaiseNullPointer()
{
    RaiseFromImage(tarvic_get_corlib(), "System", "NullReferenceException", "(null)");
}

void ExtractScriptingExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info)
{
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    if (classes.extractStringFromExceptionInternal)
    {
        // The helper writes its two results through the addresses of these locals, so they must
        // stay in scope until Invoke returns. One left null means there was no such text, and the
        // matching field of info is then not touched.
        ScriptingStringPtr message = nullptr;
        ScriptingStringPtr stackTrace = nullptr;
        ScriptingInvocation invocation(classes.extractStringFromExceptionInternal);
        invocation.AddObject(exception);
        invocation.AddPointer(&message);
        invocation.AddPointer(&stackTrace);
        // The error below reports a failure; logging it as well would extract
        // its text through the same helper, which may fail again without end.
        invocation.SetLogException(false);
        ScriptingExceptionPtr failure = nullptr;
        invocation.Invoke(&failure);
        if (failure != nullptr)
        {
            EngineString error("Couldn't extract exception string from exception (another exception of class '");
            error += scripting_class_get_name(scripting_object_get_class(failure));
            error += "' was thrown while processing the stack trace)";
            ErrorString(error);
            // Skips the post-processing and the fixed fields below. With a fresh record,
            // LogScriptingException then still prints an entry, whose message is just the prefix,
            // or empty without one.
            return;
        }
        if (message != nullptr)
            info.message = ScriptingStringToEngineString(message);
        if (stackTrace != nullptr)
            info.stackTrace = ScriptingStringToEngineString(stackTrace);
    }
    // Also runs when the extraction helper is missing, on whatever trace the record holds. If
    // post-processing fails, processedStackTrace keeps its earlier value and the raw trace remains
    // in stackTrace.
    PostprocessManagedStackTrace(info.stackTrace, info.processedStackTrace);
    info.errorNumber = 0;
    info.file = kExceptionFile;
    info.line = -1;
}

void LogScriptingException(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix)
{
    // The entry below is filled from c_str() pointers into this record, so it has to outlive
    // PrintLogEntry. For the same reason the prefix is joined on before the pointers are taken:
    // changing the string afterwards could leave them dangling.
    ScriptingExceptionInfo info;
    ExtractScriptingExceptionInfo(exception, info);
    if (prefix != nullptr)
        info.message = EngineString(prefix) + info.message;

    LogEntry entry{};
    entry.message = info.message.c_str();
    entry.strippedStackTrace = info.processedStackTrace.c_str();
    entry.stackTrace = info.stackTrace.c_str();
    entry.errorNumber = info.errorNumber;
    entry.file = info.file.c_str();
    entry.line = info.line;
    entry.mode = kLogModeScriptException;
    entry.instanceID = instanceID;
    PrintLogEntry(entry);
}

void PostprocessManagedStackTrace(const EngineString& stackTrace, EngineString& result)
{
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    // The exchange comes first in the condition, so the flag is set even when the helper is
    // missing, and just one of several threads sees false. Setting it before the call also matters
    // for failures: logging an exception from the handover leads back into this function, which
    // must not start the handover again.
    if (!s_ProjectFolderHandedOver.exchange(true, std::memory_order_relaxed) && classes.setProjectFolder)
    {
        ScriptingInvocation invocation(classes.setProjectFolder);
        invocation.AddString("TARVICTOBEIMPLEMENTED");
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
    if (!classes.postprocessStacktrace)
        return;

    ScriptingInvocation invocation(classes.postprocessStacktrace);
    invocation.AddString(stackTrace.c_str());
    invocation.AddBoolean(true);
    // Its failure is printed below; logging it would post-process again.
    invocation.SetLogException(false);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr processed = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        PrintConsole("Failed to postprocess stacktrace\n");
        return;
    }
    result = ScriptingStringToEngineString(reinterpret_cast<ScriptingStringPtr>(processed));
}

void AppendManagedStackTraceToLog(const EngineString& message, EngineString& strippedStackTrace, EngineString& stackTrace,
                                  int32_t errorNumber, EngineString& file, int32_t& line, uint32_t mode, int32_t instanceID)
{
    (void)message;
    (void)errorNumber;
    (void)instanceID;
    // Tested before any managed call, so an entry that wants no trace leaves both strings as the
    // caller passed them.
    if ((mode & kLogModeNoStackTrace) != 0)
        return;
    // Threads the runtime never knew have no managed frames.
    if (scripting_thread_current() == nullptr)
        return;
    ScriptingClassPtr utility = GetScriptingClassByName(kEngineAssemblyName, "KorvaEngine", "StackTraceUtility");
    if (utility == nullptr)
        return;
    ScriptingMethodPtr extract = scripting_class_get_method_from_name_flags(utility, "ExtractStackTrace", 0, 0);
    if (!extract)
        return;

    // Called directly: logging its exception would come back here.
    ScriptingArguments noArguments;
    ScriptingExceptionPtr exception = nullptr;
    // The null target means the method is called without an instance, and the empty argument
    // record matches the count of 0 in the lookup above.
    ScriptingObjectPtr trace = scripting_method_invoke(extract, nullptr, noArguments, &exception, 0);
    if (exception != nullptr)
    {
        PrintConsole("Failed to extract tarvic stacktrace from Log message\n");
        return;
    }
    stackTrace = ScriptingStringToEngineString(reinterpret_cast<ScriptingStringPtr>(trace));
    // Stops here so that an empty trace does not become a lone file-and-line line.
    if (stackTrace.empty())
        return;
    if ((mode & kLogModeNoFileAndLine) == 0)
        stackTrace = Format("%s\n[%s line %d]", stackTrace.c_str(), file.c_str(), line);
    PostprocessManagedStackTrace(stackTrace, strippedStackTrace);
}
