// tvplay: brings up the object model with the engine classes and the global
// manager table, starts the managed runtime on a player data folder, makes and
// wakes a scripting manager with the given assembly names, and prints its
// images, calls one static method through a scripting invocation, or makes game
// objects with script behaviours and runs frames of the frame loop on a stepped
// clock.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Korva/ShellServices.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/EngineClasses/EngineModules.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/CoreSteps/CoreFrameSteps.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Tags/TagManager.h"
#include "Runtime/Time/RealClock.h"
#include "Runtime/TimeManager/TimeManagerObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "libtarvic/include/tarvic-api.h"
#include "tools/TarvicPlay/Options.h"
#include "tools/TestSupport/ServiceFakes/FakeMeshServices.h"
#include "tools/TarvicRun/MethodName.h"
#include "tools/ToolVersion/ToolVersion.h"

namespace
{
using tvplay::ObjectRequest;
using tvplay::Options;
using tvplay::ParseOptions;

// Reads the options, brings up the engine, the managed runtime and the assembly manager in that
// order, and then does what was asked: image list, method call, frames. Helpers report failure
// through a message and a false return; main prints the message and keeps the status, so that the
// teardown at its end still runs. The frames use a clock that main owns and RunFrames advances,
// which makes their timing independent of the machine. Game objects are collected in one list that
// serves parent lookup, the final positions and the destruction.
constexpr int kUsageError = 2;

const char kUsage[] =
    "usage: tvplay --data <folder> [--assemblies <name,name,...>] [--print-images] [--invoke '<Namespace.Class::Method()>' "
    "[--instance-id N]]\n"
    "              [--object NAME=Ns.Class[,Ns.Class...]]... [--child NAME=PARENT]... [--frames N [--dt SECONDS]]\n"
    "              [--fake-meshes]\n"
    "  --data          the player data folder; the runtime's folders are its \"Managed\" subfolder\n"
    "  --assemblies    the scripting manager's assembly names, comma-separated (empty names allowed);\n"
    "                  default: the assemblies of the program tvplay runs (" TVPLAY_DEFAULT_ASSEMBLIES ")\n"
    "  --print-images  prints \"image <index> <name>\" or \"image <index> null\" for each name\n"
    "  --invoke        calls a static method without parameters of one of the assemblies\n"
    "  --instance-id   the engine object the call is made for (default 0)\n"
    "  --object        before the first frame, makes a game object of that name with a script behaviour\n"
    "                  of each class; repeatable\n"
    "  --child         a game object of that name under the --object named PARENT; repeatable\n"
    "  --frames        runs that many frames, printing \"-- frame N\" as each starts and at the end\n"
    "                  \"<name> position (x, y, z)\" for each game object made\n"
    "  --dt            the seconds the clock advances before each frame (default 0.02)\n"
    "  --fake-meshes   a test mesh module that keeps what scripts give it (a new mesh has one submesh)\n"
    "  --help, --version  this text, the engine version\n"
    "example (from the repository root, after cmake --build --preset release --target tvplay):\n"
    "  build/release/tools/TarvicPlay/tvplay --data build/release/Converted/Play/Data --frames 3 --object Spinner=Game.Spinner\n";

// The real clock of the frames: it moves only when told.
class SteppedRealClock : public RealClock
{
public:
    // The time manager reads the clock through this call, so time stands still during a frame
    // however long the frame takes.
    double GetTimeSinceStartup() override { return m_Time; }
    void Advance(double seconds) { m_Time += seconds; }

private:
    double m_Time = 0.0;
};

// The class of the method in the first assembly that has it, nested classes
// followed by name.
ScriptingClassPtr FindClass(const MonoManager& manager, const tarvic::run::MethodName& name)
{
    // The names are joined from the outermost class inwards: "Outer" and "Inner" give
    // "Outer/Inner".
    std::string path;
    for (const std::string& className : name.classNames)
        path += (path.empty() ? "" : "/") + className;
    for (const EngineString& assembly : manager.GetAssemblyNames())
    {
        // An empty name holds a place in the list but names no assembly to search.
        if (assembly.empty())
            continue;
        // The first match ends the search, so the order of --assemblies decides between two
        // classes of the same name.
        if (ScriptingClassPtr klass = LookupScriptingClass(assembly.c_str(), name.namespaze.c_str(), path.c_str()))
            return klass;
    }
    return nullptr;
}

// Null, strings, Int32 and Boolean are printed by value; anything else is printed as its full
// class name, so a boxed Int64 gives "System.Int64".
std::string ResultText(ScriptingObjectPtr result)
{
    if (result == nullptr)
        return "null";
    ScriptingClassPtr klass = scripting_object_get_class(result);
    // Classes are compared by pointer with those of the core library, so a class named String in
    // another assembly does not match.
    if (klass == tarvic_class_from_name(tarvic_get_corlib(), "System", "String"))
        return ScriptingStringToEngineString(reinterpret_cast<ScriptingStringPtr>(result)).c_str();
    // Unboxing gives a pointer to the value inside the object, which is read here as the 32-bit
    // integer the class test has just established.
    if (klass == tarvic_class_from_name(tarvic_get_corlib(), "System", "Int32"))
        return std::to_string(*static_cast<const int32_t*>(scripting_object_unbox(result)));
    if (klass == tarvic_class_from_name(tarvic_get_corlib(), "System", "Boolean"))
        return *static_cast<const uint8_t*>(scripting_object_unbox(result)) != 0 ? "true" : "false";
    return std::string(scripting_class_get_namespace(klass)) + "." + scripting_class_get_name(klass);
}

// "Ns.Class" (nested classes after "/") in the first assembly that has it.
ScriptingClassPtr FindClassByFullName(const MonoManager& manager, const std::string& fullName)
{
    // The last dot ends the namespace: "Game.Sub.Spinner" splits into "Game.Sub" and "Spinner",
    // and "Game.Outer/Inner" keeps "Outer/Inner" as the class. A name without a dot is looked up
    // in the empty namespace.
    const size_t dot = fullName.rfind('.');
    const std::string namespaze = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
    const std::string className = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    for (const EngineString& assembly : manager.GetAssemblyNames())
    {
        if (assembly.empty())
            continue;
        if (ScriptingClassPtr klass = LookupScriptingClass(assembly.c_str(), namespaze.c_str(), className.c_str()))
            return klass;
    }
    return nullptr;
}

// The managers the frame steps read, each entered in its slot of the table.
struct FrameManagers
{
    // The pointers stay null unless frames are asked for, and the teardown in main skips null
    // ones.
    Object* time = nullptr;
    Object* delayedCalls = nullptr;
    Object* tags = nullptr;
};

// Creates a manager of type T, gives it default settings in place of loaded ones, and only then
// enters it in the table, so that what the table hands out is already set up. The caller keeps the
// pointer in order to destroy it.
template <class T> T* NewManager(int32_t tableIndex)
{
    auto* manager = static_cast<T*>(CreateObjectFromClassRecord(&T::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    manager->ResetToDefaults();
    SetGameManagerInTable(tableIndex, manager);
    return manager;
}

// The game objects of the options; false with a message when a class is missing
// or a behaviour cannot be added.
bool MakeObjects(const MonoManager& manager, const Options& options, std::vector<GameObject*>& made, std::string& error)
{
    for (const ObjectRequest& request : options.objects)
    {
        GameObject* gameObject = CreateGameObjectWithName(request.name.c_str());
        // Listed before its behaviours are added, so that main also destroys an object whose setup
        // fails halfway.
        made.push_back(gameObject);
        for (const std::string& className : request.classes)
        {
            ScriptingClassPtr klass = FindClassByFullName(manager, className);
            if (klass == nullptr)
            {
                error = "no class '" + className + "' in the assemblies";
                return false;
            }
            const ScriptingClassPtr behaviour = GetCommonScriptingClasses().monoBehaviour;
            // Tested before the component is added, so that a class of the wrong kind gets a
            // message that says so.
            if (behaviour == nullptr || !scripting_class_is_subclass_of(klass, behaviour))
            {
                error = "'" + className + "' is not a script behaviour (a class derived from KorvaEngine.MonoBehaviour)";
                return false;
            }
            // Receives the engine's reason when the component cannot be added; it becomes the end
            // of the error text.
            EngineString message;
            if (AddComponentWithRequirements(*gameObject, MonoBehaviour::kClassID, reinterpret_cast<ScriptingClass*>(klass), &message) ==
                nullptr)
            {
                error = "cannot add '" + className + "' to '" + request.name + "': " + message.c_str();
                return false;
            }
        }
    }
    // Children come after all objects, so a --child may stand before its --object on the command
    // line.
    for (const auto& [child, parent] : options.children)
    {
        // Some compilers cannot capture a structured binding in a lambda yet.
        const std::string& parentName = parent;
        // Only objects made by --object are searched, so a child cannot be the parent of another
        // child. When two objects share a name, the first one made is taken.
        const auto found = std::find_if(made.begin(), made.end(), [&](GameObject* m) { return parentName == m->GetName(); });
        if (found == made.end())
        {
            error = "--child names no --object '" + parent + "'";
            return false;
        }
        // The child is not added to the list, so PrintPositions does not print it.
        CreateGameObjectWithName(child.c_str())->GetTransform().SetParent(&(*found)->GetTransform());
    }
    return true;
}

// Frames count from 1, and --frames 0 runs none, though main still makes the objects and prints
// their positions.
void RunFrames(const Options& options, SteppedRealClock& clock)
{
    for (int32_t frame = 1; frame <= options.frames; ++frame)
    {
        std::printf("-- frame %d\n", frame);
        // Flushed before the frame runs, so the heading is out ahead of anything the frame itself
        // writes.
        std::fflush(stdout);
        // The clock moves before the loop, so the first frame already sees one step: with 0.02
        // seconds, frame 1 runs at 0.02 and frame 3 at 0.06.
        clock.Advance(options.deltaTime);
        PlayerLoop();
        std::fflush(stdout);
    }
}

void PrintPositions(const std::vector<GameObject*>& made)
{
    for (GameObject* gameObject : made)
    {
        const Vector3f position = gameObject->GetTransform().GetPosition();
        // "%g" prints six significant digits, which hides float noise: 0.1f comes out as 0.1.
        std::printf("%s position (%g, %g, %g)\n", gameObject->GetName(), static_cast<double>(position.x), static_cast<double>(position.y),
                    static_cast<double>(position.z));
    }
}

// Prints the outcome; false with a message for a method that cannot be called.
bool Invoke(const MonoManager& manager, const Options& options, std::string& error)
{
    tarvic::run::MethodName name;
    if (!tarvic::run::ParseMethodName(options.method, name, error))
        return false;
    // The command line has no place for arguments, so a method name with parameter types is
    // refused before any lookup.
    if (!name.parameterTypes.empty())
    {
        error = "only methods without parameters can be called: '" + options.method + "'";
        return false;
    }
    ScriptingClassPtr klass = FindClass(manager, name);
    // Asks for a method with no parameters declared by this very class, so an inherited one is not
    // found. A missing class gives an empty method, which lets one message cover both cases.
    const ScriptingMethodPtr method =
        klass != nullptr ? scripting_class_get_method_from_name_flags(klass, name.method.c_str(), 0, kScriptingSearchOnlyThisClass)
                         : ScriptingMethodPtr();
    if (!method || scripting_method_is_instance(method))
    {
        error = "no static method '" + options.method + "' in the assemblies";
        return false;
    }
    ScriptingInvocation invocation(method);
    // Set before the call, since the invocation runs on behalf of this object.
    invocation.SetInstanceID(options.instanceID);
    ScriptingExceptionPtr exception = nullptr;
    const ScriptingObjectPtr result = invocation.Invoke(&exception);
    std::printf("%s\n", ResultText(result).c_str());
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // Handled here because ParseOptions does not know --version; next to other arguments it is
    // refused as an unknown option.
    if (argc == 2 && std::string(argv[1]) == "--version")
    {
        std::printf("%s\n", GetToolVersionLine("tvplay").c_str());
        return 0;
    }
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, TVPLAY_DEFAULT_ASSEMBLIES, options, error))
    {
        // --help to standard output; a usage error with the usage to standard error.
        if (error.empty())
            std::fputs(kUsage, stdout);
        else
            std::fprintf(stderr, "tvplay: %s\n%s", error.c_str(), kUsage);
        return error.empty() ? 0 : kUsageError;
    }

    InstallEngineModules();
    // A test tool's own mesh module, in place of the default that makes none.
    std::optional<ScopedFakeMeshServices> fakeMeshes;
    // The optional belongs to main's scope, so the test module stays in place through the whole
    // teardown and goes only when main returns.
    if (options.fakeMeshes)
        fakeMeshes.emplace();
    // Application.persistentDataPath: "KORVA_DOCUMENTS_PATH", as the player has it;
    // the folder is checked through the engine's file system.
    CreateFileSystem();
    InstallApplicationFolders();
    InitializeEngineClasses();
    const EngineString managed = (options.dataFolder + "/Managed").c_str();
    // The same folder is passed twice, and an argument count of 1 hands on the program name alone,
    // without tvplay's options.
    InitializeScriptingRuntime(managed, managed, 1, argv);

    // The manager enters slot 5 as it is made; its wake opens the assemblies.
    auto* manager = static_cast<MonoManager*>(
        CreateObjectFromClassRecord(&MonoManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    // The names must be set before the wake, which opens the assemblies they name.
    manager->SetAssemblyNames(options.assemblies);
    manager->AwakeAfterLoad(kDidLoadFromDisk);
    // As the engine's start has it once the manager is awake: behaviours added
    // below take their classes' execution orders from their attributes.
    CreateManagedAttributeManager();

    // Failures from here on are kept in the status instead of returned, because returning early
    // would skip the teardown.
    int status = 0;
    if (options.printImages)
    {
        // The index follows the order of --assemblies, with empty names counted, so an image's
        // number is its place in that list.
        for (int32_t i = 0; i < manager->GetAssemblyCount(); ++i)
        {
            ScriptingImagePtr image = manager->GetAssemblyImage(i);
            std::printf("image %d %s\n", i, image != nullptr ? tarvic_image_get_name(image) : "null");
        }
    }
    // The && calls Invoke only when a method was given. A failed call sets the status, which also
    // keeps the frames below from running.
    if (!options.method.empty() && !Invoke(*manager, options, error))
    {
        std::fprintf(stderr, "tvplay: %s\n", error.c_str());
        status = kUsageError;
    }

    std::vector<GameObject*> made;
    FrameManagers managers;
    // The time manager keeps a pointer to this clock, so the clock has to outlive it; the manager
    // is destroyed below, before main returns.
    SteppedRealClock clock;
    // A count below 0 means --frames was absent; then no frame managers and no game objects are
    // made.
    if (status == 0 && options.frames >= 0)
    {
        auto* time = NewManager<TimeManagerObject>(TimeManagerObject::kManagerTableIndex);
        // The stepped clock is set before the first frame runs, so the frames do not depend on
        // real time.
        time->GetTime().SetRealClock(&clock);
        managers.time = time;
        managers.tags = NewManager<TagManager>(TagManager::kManagerTableIndex);
        managers.delayedCalls = NewManager<DelayedCallManager>(DelayedCallManager::kManagerTableIndex);
        RegisterPlayerLoopCallbacks();
        // When this fails, no frame runs and no position is printed, but the objects made so far
        // stay in the list for the teardown.
        if (MakeObjects(*manager, options, made, error))
        {
            RunFrames(options, clock);
            PrintPositions(made);
        }
        else
        {
            std::fprintf(stderr, "tvplay: %s\n", error.c_str());
            status = kUsageError;
        }
    }
    // Sends out the results before the teardown begins, so they come ahead of anything it writes.
    std::fflush(stdout);

    // The game objects go first, while the managers and the managed runtime behind their scripts
    // still exist.
    for (GameObject* gameObject : made)
        DestroyObjectHighLevel(gameObject);
    // The reverse of the order in which they were made, with the time manager last.
    for (Object* frameManager : {managers.delayedCalls, managers.tags, managers.time})
    {
        if (frameManager != nullptr)
            DestroySingleObject(frameManager);
    }
    DestroyManagedAttributeManager();
    // The assembly manager goes before the runtime shuts down, since the images it gives out
    // belong to that runtime. The engine classes and the file system, set up earlier still, follow
    // after it.
    DestroySingleObject(manager);
    ShutdownScriptingRuntime();
    CleanupEngineClasses();
    DestroyFileSystem();
    return status;
}
