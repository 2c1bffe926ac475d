// tvrun: starts the managed runtime on a data folder, calls a static method of
// the converted program linked into it with arguments from the command line,
// prints the result or the managed exception, and shuts the runtime down.

#include <cstdarg>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "libtarvic/include/tarvic-api.h"
#include "libtarvic/include/utils/StringUtils.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/TypeRecords.h"
#include "tools/TarvicRun/MethodName.h"
#include "tools/ToolVersion/ToolVersion.h"

namespace
{
using tarvic::run::MethodName;

// Also the exit status when the method is not found or an argument does not convert. A managed
// exception does not set it: the call was made, and the status stays 0.
constexpr int kUsageError = 2;
// The usage text and the error in ParseOptions spell out the same 256, so the three must change
// together.
constexpr int32_t kMaximumThreads = 256;

const char kUsage[] = "usage: tvrun --data <folder> [--threads N] --invoke '<Namespace.Class::Method(ArgType,...)>' [argument...]\n"
                      "  --data     the player data folder; the runtime's data folder is its \"Managed\" subfolder\n"
                      "  --threads  makes the call on N managed threads at once (1 to 256, default 1)\n"
                      "  --help, --version  this text, the engine version\n";

// An empty dataFolder or method stands for an option not given, so an empty value on the command
// line is refused the same way.
struct Options
{
    std::string dataFolder;
    int32_t threads = 1;
    std::string method;
    std::vector<std::string> arguments;
};

// False has two meanings, told apart by the error: empty for --help, which main answers with the
// usage on standard output and status 0, and a reason for a refusal.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error)
{
    int i = 1;
    for (; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--help")
        {
            error.clear();
            return false;
        }
        if (option != "--data" && option != "--threads" && option != "--invoke")
        {
            error = "unknown option '" + option + "'";
            return false;
        }
        if (i + 1 >= argc)
        {
            error = option + " needs a value";
            return false;
        }
        // The next word is taken whatever it looks like, so "--data --help" names a folder
        // "--help".
        const std::string value = argv[++i];
        if (option == "--data")
            options.dataFolder = value;
        else if (option == "--threads")
        {
            // The whole value must be read: "4x" stops at the 'x' and is refused, and a number too
            // large for int32_t comes back as an error in result.
            const auto [end, result] = std::from_chars(value.data(), value.data() + value.size(), options.threads);
            if (result != std::errc() || end != value.data() + value.size() || options.threads < 1 || options.threads > kMaximumThreads)
            {
                error = "--threads needs a count from 1 to 256";
                return false;
            }
        }
        else
        {
            options.method = value;
            // The break skips the loop's own increment, so the value is stepped over here. Options
            // must come before --invoke: a later "--threads" or "-5" is passed to the method as an
            // argument.
            ++i;
            break; // what follows are the method's arguments
        }
    }
    for (; i < argc; ++i)
        options.arguments.emplace_back(argv[i]);
    if (options.dataFolder.empty() || options.method.empty())
    {
        error = "--data and --invoke are required";
        return false;
    }
    return true;
}

std::string TypeName(const TarvicType* type)
{
    // The name is the caller's to release, so it is copied before tarvic_free.
    char* name = tarvic_type_get_name(type);
    std::string text = name;
    tarvic_free(name);
    return text;
}

std::string ClassName(TarvicClass* klass)
{
    return TypeName(tarvic_class_get_type(klass));
}

std::string StringText(TarvicString* string)
{
    return tarvic::utils::StringUtils::Utf16ToUtf8(reinterpret_cast<const tarvic::utils::Utf16Char*>(tarvic_string_chars(string)),
                                                   tarvic_string_length(string));
}

// Walks classNames from the outside in: the first is looked up by namespace, and the later ones
// among the nested types of the class found before. Null as soon as one step finds nothing.
TarvicClass* FindClass(const MethodName& name)
{
    TarvicClass* klass = nullptr;
    for (const TarvicAssembly* assembly = nullptr; const std::string& className : name.classNames)
    {
        if (klass == nullptr)
        {
            // The outermost class: in the core library, else in any assembly
            // by the namespace's name.
            klass = tarvic_class_from_name(tarvic_get_corlib(), name.namespaze.c_str(), className.c_str());
            // The assembly's name is guessed from the namespace, longest first: "Mini.Sub" tries
            // the assemblies "Mini.Sub" and "Mini". The class is still looked up under the full
            // namespace.
            for (std::string candidate = name.namespaze; klass == nullptr && !candidate.empty();)
            {
                assembly = tarvic_domain_assembly_open(tarvic_domain_get(), candidate.c_str());
                if (assembly != nullptr)
                    klass = tarvic_class_from_name(tarvic_assembly_get_image(assembly), name.namespaze.c_str(), className.c_str());
                const size_t dot = candidate.rfind('.');
                candidate = dot == std::string::npos ? std::string() : candidate.substr(0, dot);
            }
            if (klass == nullptr)
                return nullptr;
            // This name is used up; the next one is searched inside klass.
            continue;
        }
        // The iterator holds the place in one class's list, so it starts from null again for each
        // outer class.
        void* iterator = nullptr;
        TarvicClass* nested = nullptr;
        while ((nested = tarvic_class_get_nested_types(klass, &iterator)) != nullptr)
            if (className == tarvic_class_get_name(nested))
                break;
        if (nested == nullptr)
            return nullptr;
        klass = nested;
    }
    return klass;
}

// Tells overloads apart by their parameter type names, compared as exact text. Instance methods
// match too; Invoke refuses them afterwards with a message of their own.
const TarvicMethodInfo* FindMethod(TarvicClass* klass, const MethodName& name)
{
    void* iterator = nullptr;
    while (const TarvicMethodInfo* method = tarvic_class_get_methods(klass, &iterator))
    {
        // Equal counts keep p within the method's parameters and stop a method with more
        // parameters from matching on its first ones.
        if (name.method != tarvic_method_get_name(method) || tarvic_method_get_param_count(method) != name.parameterTypes.size())
            continue;
        bool same = true;
        for (uint32_t p = 0; same && p < name.parameterTypes.size(); ++p)
            same = TypeName(tarvic_method_get_param(method, p)) == name.parameterTypes[p];
        if (same)
            return method;
    }
    return nullptr;
}

// Leaves the number's bytes in value, in the size the parameter has. For uint8_t, "65" gives the
// number 65 and not a character, "300" is out of range, and "-1" is refused because from_chars
// takes a minus only for signed types.
template <typename T> bool ParseNumber(const std::string& text, std::vector<uint8_t>& value)
{
    T number{};
    const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops quietly at the first character it cannot use, so "12abc" would pass as 12
    // without the check of end.
    if (result != std::errc() || end != text.data() + text.size())
        return false;
    value.resize(sizeof(T));
    std::memcpy(value.data(), &number, sizeof(T));
    return true;
}

// The value of one argument by its parameter's type code; false when the
// text does not fit or the type cannot be given on a command line.
bool ConvertArgument(const TarvicType* type, const std::string& text, std::vector<uint8_t>& value, TarvicString*& string)
{
    // The type code is not enough for a parameter passed by reference, so the flag is looked at
    // first.
    if (type->byref)
        return false;
    switch (type->type)
    {
    case TarvicTypeEnum::Boolean:
        // The match is exact: "True" and "1" are refused.
        if (text != "true" && text != "false")
            return false;
        value.assign(1, text == "true" ? 1 : 0);
        return true;
    case TarvicTypeEnum::I1:
        return ParseNumber<int8_t>(text, value);
    case TarvicTypeEnum::U1:
        return ParseNumber<uint8_t>(text, value);
    case TarvicTypeEnum::I2:
        return ParseNumber<int16_t>(text, value);
    case TarvicTypeEnum::U2:
        return ParseNumber<uint16_t>(text, value);
    case TarvicTypeEnum::I4:
        return ParseNumber<int32_t>(text, value);
    case TarvicTypeEnum::U4:
        return ParseNumber<uint32_t>(text, value);
    case TarvicTypeEnum::I8:
        return ParseNumber<int64_t>(text, value);
    case TarvicTypeEnum::U8:
        return ParseNumber<uint64_t>(text, value);
    case TarvicTypeEnum::R4:
        return ParseNumber<float>(text, value);
    case TarvicTypeEnum::R8:
        return ParseNumber<double>(text, value);
    case TarvicTypeEnum::String:
        // A string leaves value empty; the caller knows this case by the non-null string.
        string = tarvic_string_new_len(text.data(), uint32_t(text.size()));
        return true;
    // Char ends up here, so it can be printed as a result but not given as an argument.
    default:
        return false;
    }
}

// For float and double, to_chars writes the shortest text that reads back as the same value, so
// 0.1f prints as "0.1". That fits well within the 64 characters.
template <typename T> std::string NumberText(const void* value)
{
    T number;
    std::memcpy(&number, value, sizeof(T));
    char buffer[64];
    const auto [end, result] = std::to_chars(buffer, buffer + sizeof(buffer), number);
    return result == std::errc() ? std::string(buffer, end) : std::string("?");
}

std::string ResultText(TarvicObject* result)
{
    // A null result has no class to ask for, so it is answered before the calls below.
    if (result == nullptr)
        return "null";
    // The String and default cases do not use this pointer; they work on the object itself.
    const void* value = tarvic_object_unbox(result);
    switch (tarvic_class_get_type(tarvic_object_get_class(result))->type)
    {
    case TarvicTypeEnum::Boolean:
        return *static_cast<const uint8_t*>(value) != 0 ? "true" : "false";
    case TarvicTypeEnum::Char:
        return tarvic::utils::StringUtils::Utf16ToUtf8(static_cast<const tarvic::utils::Utf16Char*>(value), 1);
    case TarvicTypeEnum::I1:
        return NumberText<int8_t>(value);
    case TarvicTypeEnum::U1:
        return NumberText<uint8_t>(value);
    case TarvicTypeEnum::I2:
        return NumberText<int16_t>(value);
    case TarvicTypeEnum::U2:
        return NumberText<uint16_t>(value);
    case TarvicTypeEnum::I4:
        return NumberText<int32_t>(value);
    case TarvicTypeEnum::U4:
        return NumberText<uint32_t>(value);
    case TarvicTypeEnum::I8:
        return NumberText<int64_t>(value);
    case TarvicTypeEnum::U8:
        return NumberText<uint64_t>(value);
    case TarvicTypeEnum::R4:
        return NumberText<float>(value);
    case TarvicTypeEnum::R8:
        return NumberText<double>(value);
    case TarvicTypeEnum::String:
        return StringText(reinterpret_cast<TarvicString*>(result));
    // Other objects are shown by their class name alone, without calling into managed code for a
    // text.
    default:
        return ClassName(tarvic_object_get_class(result));
    }
}

std::string ExceptionText(TarvicObject* exception)
{
    TarvicString* message = nullptr;
    // The message field is copied straight out of the object at the runtime's own offset, so no
    // managed code runs here. A null message leaves nothing after the last colon.
    std::memcpy(&message, reinterpret_cast<const uint8_t*>(exception) + tarvic::vm::kExceptionMessageOffset, sizeof(message));
    return "exception: " + ClassName(tarvic_object_get_class(exception)) + ": " + (message != nullptr ? StringText(message) : "");
}

// One call with the arguments converted anew: each thread has its own strings.
std::string Call(const TarvicMethodInfo* method, const std::vector<std::string>& arguments, bool& failed)
{
    // Indexes both the arguments and the method's parameters; Invoke has checked that the counts
    // are equal.
    const uint32_t count = uint32_t(arguments.size());
    // Sized once and kept until the call returns, because pointers refers to the bytes inside
    // these buffers.
    std::vector<std::vector<uint8_t>> values(count);
    std::vector<void*> pointers(count, nullptr);
    // The collector does not scan this heap memory: handles keep the strings.
    std::vector<uint32_t> handles;
    std::string text;
    // An empty text means no argument has failed yet, so the loop stops at the first bad one and
    // reports only that.
    for (uint32_t i = 0; i < count && text.empty(); ++i)
    {
        const TarvicType* type = tarvic_method_get_param(method, i);
        TarvicString* string = nullptr;
        if (!ConvertArgument(type, arguments[i], values[i], string))
        {
            failed = true;
            text = "tvrun: argument " + std::to_string(i + 1) + " ('" + arguments[i] + "') is not a value of " + TypeName(type);
        }
        else if (string != nullptr)
        {
            // The handle is taken at once, before converting a later argument can allocate another
            // string.
            handles.push_back(tarvic_gchandle_new(reinterpret_cast<TarvicObject*>(string), false));
            pointers[i] = string;
        }
        else
            pointers[i] = values[i].data();
    }
    // The caller passes failed in as false; it becomes true only for an argument that does not
    // convert, and then the method is not called.
    if (!failed)
    {
        TarvicObject* exception = nullptr;
        // The null is the instance, which is enough because Invoke lets only static methods
        // through.
        TarvicObject* result = tarvic_runtime_invoke(method, nullptr, pointers.data(), &exception);
        // A returned pointer comes back unboxed: it is named by its type.
        const TarvicType* returnType = tarvic_method_get_return_type(method);
        // The exception is looked at before the result. It leaves failed as it was, so its text
        // goes to standard output like a result.
        if (exception != nullptr)
            text = ExceptionText(exception);
        else if (returnType->type == TarvicTypeEnum::Ptr || returnType->type == TarvicTypeEnum::FnPtr)
            text = TypeName(returnType);
        else
            text = ResultText(result);
    }
    // Runs on the failing path too. With "abc" and "x" for a String and an Int32, the first
    // already has a handle when the second is refused.
    for (uint32_t handle : handles)
        tarvic_gchandle_free(handle);
    return text;
}

// Standard output carries the outcome of the call: its result, the managed
// exception, or the runtime's fatal error. The engine's other log lines go to
// standard error.
bool ConsoleToStandardError(LogType, const char* format, va_list arguments)
{
    static const char kFatal[] = "Fatal error in the managed runtime";
    // The format is compared, not the finished line, and only over the prefix: sizeof counts the
    // ending zero, so one is taken off. Nothing is written here for a match, and the answer true
    // leaves the line to the engine.
    if (std::strncmp(format, kFatal, sizeof(kFatal) - 1) == 0)
        return true;
    std::vfprintf(stderr, format, arguments);
    // The line has already been written above, so false keeps it from being printed a second time.
    return false;
}

// Lines from several threads go out whole.
void PrintLine(const std::string& line, bool toError)
{
    static std::mutex s_Output;
    std::lock_guard<std::mutex> lock(s_Output);
    // The line and its newline go out in one call under the lock, and the flush keeps the text
    // from waiting in a buffer while the runtime goes on.
    std::fputs((line + "\n").c_str(), toError ? stderr : stdout);
    std::fflush(toError ? stderr : stdout);
}

// Needs a running runtime, since the class lookup asks it at once. The checks go from the text to
// the class, the method, its being static and the argument count, and a refusal returns before a
// thread is started.
int Invoke(const Options& options)
{
    MethodName name;
    std::string error;
    if (!tarvic::run::ParseMethodName(options.method, name, error))
    {
        PrintLine("tvrun: '" + options.method + "': " + error, true);
        return kUsageError;
    }
    TarvicClass* klass = FindClass(name);
    const TarvicMethodInfo* method = klass != nullptr ? FindMethod(klass, name) : nullptr;
    if (method == nullptr)
    {
        // A missing class, a missing method and an overload with other parameter types share this
        // message.
        PrintLine("tvrun: no method '" + options.method + "' in the program", true);
        return kUsageError;
    }
    if (tarvic_method_is_instance(method))
    {
        PrintLine("tvrun: '" + options.method + "' is not a static method", true);
        return kUsageError;
    }
    if (options.arguments.size() != tarvic_method_get_param_count(method))
    {
        PrintLine("tvrun: '" + options.method + "' takes " + std::to_string(tarvic_method_get_param_count(method)) + " arguments", true);
        return kUsageError;
    }

    // One slot per thread, made before the threads start, so they write without a lock and the
    // vectors do not move under them.
    std::vector<std::string> lines(size_t(options.threads));
    // char and not bool: vector<bool> packs its elements into shared bytes, and threads writing
    // neighbouring ones would race.
    std::vector<char> failures(size_t(options.threads), 0);
    // A single call stays on the thread that started the runtime, so it needs no attach.
    if (options.threads == 1)
    {
        bool failed = false;
        lines[0] = Call(method, options.arguments, failed);
        failures[0] = failed;
    }
    else
    {
        std::vector<std::thread> threads;
        for (int32_t t = 0; t < options.threads; ++t)
            threads.emplace_back(
                [&, t]
                {
                    // The thread is attached before Call creates managed strings on it, and
                    // detached after Call has freed its handles.
                    TarvicThread* thread = tarvic_thread_attach(tarvic_domain_get());
                    bool failed = false;
                    lines[size_t(t)] = Call(method, options.arguments, failed);
                    failures[size_t(t)] = failed;
                    tarvic_thread_detach(thread);
                });
        // The join also makes the threads' writes visible to the loop that prints them.
        for (std::thread& thread : threads)
            thread.join();
    }
    int status = 0;
    // Lines come out in thread order, not in the order the calls finished. A bad argument with 4
    // threads is reported four times, and one failure is enough to set the status.
    for (size_t t = 0; t < lines.size(); ++t)
    {
        PrintLine(lines[t], failures[t] != 0);
        if (failures[t] != 0)
            status = kUsageError;
    }
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    // Answered only as the sole argument and before the runtime starts; beside other options,
    // ParseOptions refuses it as unknown.
    if (argc == 2 && std::string(argv[1]) == "--version")
    {
        // tvrun-fixtures is this program over other assemblies.
        const std::string program = argv[0];
        // "/opt/bin/tvrun" becomes "tvrun"; a name without a slash is used whole.
        const size_t slash = program.rfind('/');
        std::printf("%s\n", GetToolVersionLine((slash == std::string::npos ? program : program.substr(slash + 1)).c_str()).c_str());
        return 0;
    }
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error))
    {
        if (!error.empty())
            std::fprintf(stderr, "tvrun: %s\n", error.c_str());
        std::fputs(kUsage, error.empty() ? stdout : stderr);
        return error.empty() ? 0 : kUsageError;
    }

    // Set before the runtime starts, so that log lines from its start already go to standard error
    // and do not mix with the result.
    SetConsolePrintHook(&ConsoleToStandardError);
    ::Thread::InitMainThreadID();
    GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    tarvic_set_commandline_arguments(argc, argv, nullptr);
    // The folder has to be known before tarvic_init, which starts the runtime on it.
    tarvic_set_data_dir((options.dataFolder + "/Managed").c_str());
    tarvic_init("TARVIC Root Domain");
    // The status is held so that the shutdown also runs after a refusal. A malformed method name
    // is found only here, with the runtime already up.
    const int status = Invoke(options);
    tarvic_shutdown();
    return status;
}
