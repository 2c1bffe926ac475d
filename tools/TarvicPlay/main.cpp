// tvplay: brings up the object model with the engine classes and the global
// manager table, starts the managed runtime on a player data folder, makes and
// wakes a scripting manager with the given assembly names, and prints its
// images or calls one static method through a scripting invocation.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "libtarvic/include/tarvic-api.h"
#include "tools/TarvicRun/MethodName.h"

namespace
{
constexpr int kUsageError = 2;

const char kUsage[] =
    "usage: tvplay --data <folder> --assemblies <name,name,...> [--print-images] [--invoke '<Namespace.Class::Method()>' [--instance-id "
    "N]]\n"
    "  --data          the player data folder; the runtime's folders are its \"Managed\" subfolder\n"
    "  --assemblies    the scripting manager's assembly names, comma-separated (empty names allowed)\n"
    "  --print-images  prints \"image <index> <name>\" or \"image <index> null\" for each name\n"
    "  --invoke        calls a static method without parameters of one of the assemblies\n"
    "  --instance-id   the engine object the call is made for (default 0)\n"
    "example: tvplay --data Smoke/Data --assemblies 'KorvaEngine.dll,Smoke.dll' --invoke 'Smoke.Thrower::Boom()' --instance-id 7\n";

struct Options
{
    std::string dataFolder;
    std::vector<EngineString> assemblies;
    bool assembliesGiven = false;
    bool printImages = false;
    std::string method;
    int32_t instanceID = 0;
};

std::vector<EngineString> SplitNames(const std::string& text)
{
    std::vector<EngineString> names;
    size_t start = 0;
    for (;;)
    {
        const size_t comma = text.find(',', start);
        names.emplace_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return names;
        start = comma + 1;
    }
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--help")
            return false;
        if (option == "--print-images")
        {
            options.printImages = true;
            continue;
        }
        if (option != "--data" && option != "--assemblies" && option != "--invoke" && option != "--instance-id")
        {
            error = "unknown option '" + option + "'";
            return false;
        }
        if (i + 1 >= argc)
        {
            error = option + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        if (option == "--data")
            options.dataFolder = value;
        else if (option == "--assemblies")
        {
            options.assemblies = SplitNames(value);
            options.assembliesGiven = true;
        }
        else if (option == "--invoke")
            options.method = value;
        else
        {
            const auto [end, result] = std::from_chars(value.data(), value.data() + value.size(), options.instanceID);
            if (result != std::errc() || end != value.data() + value.size())
            {
                error = "--instance-id needs a 32-bit integer, found '" + value + "'";
                return false;
            }
        }
    }
    if (options.dataFolder.empty() || !options.assembliesGiven)
    {
        error = "--data and --assemblies are required";
        return false;
    }
    if (!options.printImages && options.method.empty())
    {
        error = "nothing to do: give --print-images or --invoke";
        return false;
    }
    return true;
}

// The class of the method in the first assembly that has it, nested classes
// followed by name.
ScriptingClassPtr FindClass(const MonoManager& manager, const tarvic::run::MethodName& name)
{
    std::string path;
    for (const std::string& className : name.classNames)
        path += (path.empty() ? "" : "/") + className;
    for (const EngineString& assembly : manager.GetAssemblyNames())
    {
        if (assembly.empty())
            continue;
        if (ScriptingClassPtr klass = LookupScriptingClass(assembly.c_str(), name.namespaze.c_str(), path.c_str()))
            return klass;
    }
    return nullptr;
}

std::string ResultText(ScriptingObjectPtr result)
{
    if (result == nullptr)
        return "null";
    ScriptingClassPtr klass = scripting_object_get_class(result);
    if (klass == tarvic_class_from_name(tarvic_get_corlib(), "System", "String"))
        return ScriptingStringToEngineString(reinterpret_cast<ScriptingStringPtr>(result)).c_str();
    if (klass == tarvic_class_from_name(tarvic_get_corlib(), "System", "Int32"))
        return std::to_string(*static_cast<const int32_t*>(scripting_object_unbox(result)));
    if (klass == tarvic_class_from_name(tarvic_get_corlib(), "System", "Boolean"))
        return *static_cast<const uint8_t*>(scripting_object_unbox(result)) != 0 ? "true" : "false";
    return std::string(scripting_class_get_namespace(klass)) + "." + scripting_class_get_name(klass);
}

// Prints the outcome; false with a message for a method that cannot be called.
bool Invoke(const MonoManager& manager, const Options& options, std::string& error)
{
    tarvic::run::MethodName name;
    if (!tarvic::run::ParseMethodName(options.method, name, error))
        return false;
    if (!name.parameterTypes.empty())
    {
        error = "only methods without parameters can be called: '" + options.method + "'";
        return false;
    }
    ScriptingClassPtr klass = FindClass(manager, name);
    const ScriptingMethodPtr method =
        klass != nullptr ? scripting_class_get_method_from_name_flags(klass, name.method.c_str(), 0, kScriptingSearchOnlyThisClass)
                         : ScriptingMethodPtr();
    if (!method || scripting_method_is_instance(method))
    {
        error = "no static method '" + options.method + "' in the assemblies";
        return false;
    }
    ScriptingInvocation invocation(method);
    invocation.SetInstanceID(options.instanceID);
    ScriptingExceptionPtr exception = nullptr;
    const ScriptingObjectPtr result = invocation.Invoke(&exception);
    std::printf("%s\n", ResultText(result).c_str());
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, error.empty() ? "%s" : "tvplay: %s\n%s", error.empty() ? kUsage : error.c_str(), kUsage);
        return error.empty() ? 0 : kUsageError;
    }

    InitializeEngineClasses();
    const EngineString managed = (options.dataFolder + "/Managed").c_str();
    InitializeScriptingRuntime(managed, managed, 1, argv);

    // The manager enters slot 5 as it is made; its wake opens the assemblies.
    auto* manager = static_cast<MonoManager*>(
        CreateObjectFromClassRecord(&MonoManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    manager->SetAssemblyNames(options.assemblies);
    manager->AwakeAfterLoad(kDidLoadFromDisk);

    int status = 0;
    if (options.printImages)
    {
        for (int32_t i = 0; i < manager->GetAssemblyCount(); ++i)
        {
            ScriptingImagePtr image = manager->GetAssemblyImage(i);
            std::printf("image %d %s\n", i, image != nullptr ? tarvic_image_get_name(image) : "null");
        }
    }
    if (!options.method.empty() && !Invoke(*manager, options, error))
    {
        std::fprintf(stderr, "tvplay: %s\n", error.c_str());
        status = kUsageError;
    }
    std::fflush(stdout);

    DestroySingleObject(manager);
    ShutdownScriptingRuntime();
    CleanupEngineClasses();
    return status;
}
