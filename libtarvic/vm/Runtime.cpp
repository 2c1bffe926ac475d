// Start-up and shutdown of the runtime in their fixed order, and its
// directories.

#include <atomic>
#include <clocale>
#include <cstring>
#include <mutex>
#include <string>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/ManagedStrings.h"
#include "gc/GarbageCollector.h"
#include "libtarvic/include/tarvic-api.h"
#include "libtarvic/include/utils/BlobReader.h"
#include "libtarvic/include/utils/PathUtils.h"
#include "libtarvic/include/utils/RuntimeInitializeCallbacks.h"
#include "libtarvic/include/utils/StringUtils.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/ComWrappers.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Domain.h"
#include "libtarvic/include/vm/Environment.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/LastError.h"
#include "libtarvic/include/vm/MetadataAlloc.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MetadataLoader.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/Thread.h"
#include "libtarvic/include/vm/ThreadPool.h"
#include "libtarvic/os/Environment.h"
#include "libtarvic/os/LibraryLoader.h"
#include "libtarvic/os/Locale.h"
#include "libtarvic/os/Thread.h"
#include "libtarvic/os/WindowsRuntime.h"
#include "libtarvic/vm/Internal/FatalError.h"

namespace tarvic::vm
{
namespace
{
// The AppDomain object's field that refers to the domain record.
constexpr size_t kAppDomainNativeDomainOffset = 16;

// The state only moves forward, from Uninitialized to Running in Init and from Running to ShutDown
// in Shutdown. No step leads back, so a process can run the runtime once.
enum class RuntimeState
{
    Uninitialized,
    Running,
    ShutDown,
};

std::atomic<RuntimeState> s_State{RuntimeState::Uninitialized};
// Stays an empty string until Init sets it, so readers get a valid pointer even before start-up.
const char* s_FrameworkVersion = "";

// An empty string means that no directory was set. The string is never deleted, so it can still be
// read while static objects are destroyed at exit.
std::string& DataDirectorySetting()
{
    static std::string* s_Directory = new std::string();
    return *s_Directory;
}

std::string& ConfigDirectorySetting()
{
    static std::string* s_Directory = new std::string();
    return *s_Directory;
}

// Has static storage because Init passes on its address. Shutdown replaces that address with null.
const ManagedStringCalls kManagedStringCalls = {&tarvic_string_length, &tarvic_string_chars};

void RaiseFromHResultHook(int32_t hresult)
{
    Exception::RaiseFromHResult(hresult);
}

// The finalizer thread is a managed thread of the domain.
TarvicThread* AttachFinalizerThread()
{
    return Thread::Attach(Domain::GetCurrent());
}

void DetachFinalizerThread(TarvicThread* thread)
{
    Thread::Detach(thread);
}

// Finalize of the object's class; what it raises goes to the domain's event.
void RunObjectFinalizer(TarvicObject* object)
{
    // A class without a finalizer is simply skipped.
    const TarvicMethodInfo* finalizer = Class::GetFinalizer(object->klass);
    if (finalizer == nullptr)
        return;
    TarvicObject* exception = nullptr;
    // The exception comes back through the last argument, so it can be handed on without unwinding
    // through the collector's finalizer loop.
    Runtime::Invoke(finalizer, object, nullptr, &exception);
    if (exception != nullptr)
        Runtime::UnhandledException(exception);
}

// The part of the root domain name after its last '/', kept with the metadata
// (the domain record lives in collector memory, which frees nothing it holds).
const char* FriendlyName(const char* rootDomainName)
{
    // For "apps/demo/Game" the name is "Game"; without a slash the whole string is used, and after
    // a trailing slash it is empty. The argument must not be null.
    const char* slash = std::strrchr(rootDomainName, '/');
    const char* name = slash != nullptr ? slash + 1 : rootDomainName;
    const size_t length = std::strlen(name);
    auto* copy = static_cast<char*>(MetadataMalloc(length + 1));
    // Copies length + 1 bytes so that the terminating zero comes along.
    std::memcpy(copy, name, length + 1);
    return copy;
}

void CreateDomainObjects(TarvicDomain* domain)
{
    TarvicObject* setup = g_CoreClasses.appDomainSetupClass != nullptr ? Object::New(g_CoreClasses.appDomainSetupClass) : nullptr;
    TarvicObject* appDomain = g_CoreClasses.appDomainClass != nullptr ? Object::New(g_CoreClasses.appDomainClass) : nullptr;
    // Copies the pointer to the domain record, not the record: the source is the address of the
    // local pointer and the size is that of a pointer.
    if (appDomain != nullptr)
        std::memcpy(reinterpret_cast<uint8_t*>(appDomain) + kAppDomainNativeDomainOffset, &domain, sizeof(domain));
    domain->setup = setup;
    domain->domain = appDomain;
    domain->domainId = 1;
}
} // namespace

void Runtime::Init(const char* rootDomainName, const char* /*runtimeVersion*/)
{
    RuntimeState expected = RuntimeState::Uninitialized;
    // A failed exchange writes the state it found into expected, which is how the message tells a
    // second start from a start after shutdown. Because Running is set here, IsInitialized already
    // answers true during the rest of start-up.
    if (!s_State.compare_exchange_strong(expected, RuntimeState::Running))
        FatalError(expected == RuntimeState::Running ? "the runtime was started twice"
                                                     : "the runtime cannot be started again after its shutdown");

    os::Locale::Initialize();
    MetadataAllocInitialize();
    s_FrameworkVersion = "2.0";
    os::Thread::GetCurrentThread();
    utils::ExecuteRuntimeInitializeCallbacks();
    // The loader must know the directory before the metadata cache is initialised in the next
    // step. It is passed on once, so a later SetDataDirectory does not reach the loader through
    // here.
    MetadataLoader::SetDataDirectory(GetDataDirectory());
    MetadataCache::Initialize();
    gc::GarbageCollector::Initialize();
    // Set before InitializeFinalizer below, so that the hooks are in place when the finalizer
    // thread needs to attach and run finalizers.
    gc::GarbageCollector::SetRuntimeHooks({&AttachFinalizerThread, &DetachFinalizerThread, &RunObjectFinalizer});
    Thread::Initialize();
    Reflection::Initialize();
    BindCoreClasses();
    // The start-up check found them in the file; this is what the class model made of it.
    if (g_CoreClasses.corlib == nullptr)
        FatalError("the core library \"mscorlib.dll\" is missing");
// Expands to one check per listed class, and the first missing one stops start-up. The message is
// joined from adjacent literals, so both names must be string literals: "System" and "String"
// would end it with System.String.
#define TARVIC_REQUIRE_CORE_CLASS(field, namespaze, name)                                                                                  \
    if (g_CoreClasses.field == nullptr)                                                                                                    \
        FatalError("the core library \"mscorlib.dll\" lacks the class " namespaze "." name);
    TARVIC_CORE_CLASSES(TARVIC_REQUIRE_CORE_CLASS)
#undef TARVIC_REQUIRE_CORE_CLASS
    Class::Init(g_CoreClasses.stringClass);

    TarvicDomain* domain = Domain::GetCurrent();
    // The starting thread joins the domain before the domain's own managed objects are allocated.
    // Shutdown detaches whichever thread calls it.
    Thread::Attach(domain);
    CreateDomainObjects(domain);
    domain->friendlyName = FriendlyName(rootDomainName);
    LastError::InitializeLastErrorThreadStatic();
    gc::GarbageCollector::InitializeFinalizer();
    MetadataCache::InitializeGCDependentTables();
    ThreadPool::Initialize();
    String::Empty(g_CoreClasses.stringClass);
    // Metadata constants and the platform stubs' errors become managed objects
    // from here on.
    utils::SetBlobStringFactory(&String::NewLen);
    os::WindowsRuntime::SetRaiseHook(&RaiseFromHResultHook);
    InstallComCallableWrapperHooks();
    SetManagedStringCalls(&kManagedStringCalls);

    os::Environment::SetEnvironmentVariable("MONO_REFLECTION_SERIALIZER", "yes");
    os::Environment::SetEnvironmentVariable("MONO_XMLSERIALIZER_THS", "no");
    Domain::ContextInit(domain);
    // The default context is read from the domain only after ContextInit has run on it.
    Domain::ContextSet(reinterpret_cast<TarvicAppContext*>(domain->defaultContext));
}

// Stops managed work first and frees native memory last. Freeing the metadata pool any earlier
// would pull records from under threads and finalizers that still use them.
void Runtime::Shutdown()
{
    RuntimeState expected = RuntimeState::Running;
    // Fails both before start-up and on a second call. Unlike a wrong call to Init this is only
    // logged, and nothing is torn down.
    if (!s_State.compare_exchange_strong(expected, RuntimeState::ShutDown))
    {
        ErrorString("The managed runtime was shut down without running");
        return;
    }
    ThreadPool::Cleanup();
    Thread::KillAllBackgroundThreadsAndWaitForForegroundThreads();
    ThreadPool::WaitForWorkerThreads();
    // Withdrawn only after the pool's workers have been waited for.
    SetManagedStringCalls(nullptr);
    String::ReleaseEmpty();
    gc::GarbageCollector::UninitializeFinalizers();
    // The last managed code has run: the thread that shuts down leaves. The
    // domain's name is in the metadata pool, freed with the records start-up made.
    if (TarvicThread* current = Thread::Current())
        Thread::Detach(current);
    // Cleared because the name was allocated from the metadata pool: the domain record outlives
    // MetadataAllocCleanup below and would be left with a dangling pointer.
    Domain::GetCurrent()->friendlyName = nullptr;
    Thread::Uninitialize();
    Thread::FreeSynchronisationLocks();
    os::LibraryLoader::CleanupLoadedLibraries();
    Image::ClearCachedResourceData();
    MetadataAllocCleanup();
    os::Locale::Uninitialize();
}

bool Runtime::IsInitialized()
{
    return s_State.load(std::memory_order_acquire) == RuntimeState::Running;
}

// Null is treated like an empty string and clears the setting, so GetDataDirectory goes back to
// deriving a path. To have effect on metadata loading it must be called before Init.
void Runtime::SetDataDirectory(const char* path)
{
    DataDirectorySetting() = path != nullptr ? path : "";
}

void Runtime::SetConfigDirectory(const char* path)
{
    ConfigDirectorySetting() = path != nullptr ? path : "";
}

// Tries the configured directory, then "Data" beside the executable, then the directory of the
// first program argument, and at last ".". An executable at /opt/demo/game gives /opt/demo/Data,
// but the same path known only from the arguments gives /opt/demo, with no "Data" added.
std::string Runtime::GetDataDirectory()
{
    if (!DataDirectorySetting().empty())
        return DataDirectorySetting();
    const std::string executable = os::Environment::GetExecutablePath();
    if (!executable.empty())
        return utils::PathUtils::Combine(utils::PathUtils::DirectoryName(executable), "Data");
    static std::once_flag s_Once;
    static std::string* s_FromArguments = nullptr;
    // Only this last fallback is worked out once and kept; the setting and the executable's path
    // are looked at again on each call.
    std::call_once(s_Once,
                   []
                   {
                       const std::vector<std::u16string>& arguments = Environment::GetMainArgs();
                       s_FromArguments = new std::string(
                           arguments.empty() ? std::string(".")
                                             : utils::PathUtils::DirectoryName(utils::StringUtils::Utf16ToUtf8(arguments[0])));
                   });
    return *s_FromArguments;
}

std::string Runtime::GetConfigDirectory()
{
    if (!ConfigDirectorySetting().empty())
        return ConfigDirectorySetting();
    // Follows the data directory when nothing is set, so a data directory of /opt/demo/Data gives
    // /opt/demo/Data/etc.
    return utils::PathUtils::Combine(GetDataDirectory(), "etc");
}

const char* Runtime::GetFrameworkVersion()
{
    return s_FrameworkVersion;
}
} // namespace tarvic::vm
