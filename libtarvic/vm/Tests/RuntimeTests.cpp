// The runtime started through the embedding interface on the Mini program:
// what start-up leaves in place, the directories and the entries that do more
// than forward. The process starts the runtime once and shuts it down at exit.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Utilities/ManagedStrings.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "libtarvic/include/tarvic-api.h"
#include "libtarvic/include/utils/PathUtils.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Domain.h"
#include "libtarvic/include/vm/Environment.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/Thread.h"
#include "libtarvic/os/Environment.h"
#include "libtarvic/os/Thread.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;

// Starts the runtime through the embedding interface before the first test and shuts it down after
// the last, so that the tests share one domain and its state. The arguments and the data directory
// are set before tarvic_init, which starts from them. Tests that change shared state, such as the
// directories or the domain's exception handler, put it back before they end. The last test
// depends on the runtime being up already.
class RuntimeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char* arguments[] = {"/x/y/app", "--flag"};
        tarvic_set_commandline_arguments(2, arguments, "/not/consulted");
        tarvic_set_data_dir(MINI_DATA_DIR "/Managed");
        // The name is given as a path on purpose: the domain keeps only the part behind the last
        // slash, as the first test checks.
        tarvic_init("a/b/TARVIC Root Domain");
    }
    void TearDown() override { tarvic_shutdown(); }
};

// Initialised before main runs, which gets the environment in place ahead of the tests. Nothing
// reads the variable itself.
[[maybe_unused]] const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new RuntimeEnvironment());

// Looks the class up through the embedding interface, unlike the shared helper of the same name. A
// miss is recorded as a test failure and returned as null instead of ending the process.
TarvicClass* MiniClass(const char* name)
{
    const TarvicAssembly* assembly = tarvic_domain_assembly_open(tarvic_domain_get(), "Mini");
    TarvicClass* klass = assembly != nullptr ? tarvic_class_from_name(tarvic_assembly_get_image(assembly), "Mini", name) : nullptr;
    EXPECT_NE(nullptr, klass) << name;
    return klass;
}

TarvicClass* NullableInt32()
{
    // Int32? is a generic instance and has no entry to look up by name, so it is reached through
    // the type of a field declared with it.
    return tarvic_class_from_type(tarvic_field_get_type(tarvic_class_get_field_from_name(MiniClass("Counter"), "Maybe")));
}

template <typename T> T FieldAt(const void* object, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(object) + offset, sizeof(value));
    return value;
}

TEST(TarvicRuntime, StartUpFillsTheDomainAndItsContext)
{
    TarvicDomain* domain = tarvic_domain_get();
    EXPECT_STREQ("TARVIC Root Domain", domain->friendlyName);
    EXPECT_EQ(1, domain->domainId);
    ASSERT_NE(nullptr, domain->domain);
    EXPECT_EQ(g_CoreClasses.appDomainClass, domain->domain->klass);
    // The managed AppDomain object keeps a pointer back to its native domain in the first slot
    // behind the header, so each can be reached from the other.
    EXPECT_EQ(domain, FieldAt<TarvicDomain*>(domain->domain, 16));
    ASSERT_NE(nullptr, domain->setup);
    EXPECT_EQ(g_CoreClasses.appDomainSetupClass, domain->setup->klass);

    ASSERT_NE(nullptr, domain->defaultContext);
    const auto* context = reinterpret_cast<const TarvicAppContext*>(domain->defaultContext);
    EXPECT_EQ(1, context->domainId);
    EXPECT_EQ(0, context->contextId);
    // The thread that started the runtime runs in the domain's default context, so both roads lead
    // to one object.
    EXPECT_EQ(context, Domain::ContextGet());
}

TEST(TarvicRuntime, StartUpBindsCoreClassesAndInstallsWhatOthersCall)
{
    ASSERT_NE(nullptr, tarvic_get_corlib());
    EXPECT_STREQ("mscorlib.dll", tarvic_image_get_name(tarvic_get_corlib()));
    EXPECT_STREQ("2.0", Runtime::GetFrameworkVersion());
    EXPECT_EQ("yes", tarvic::os::Environment::GetEnvironmentVariable("MONO_REFLECTION_SERIALIZER"));
    EXPECT_EQ("no", tarvic::os::Environment::GetEnvironmentVariable("MONO_XMLSERIALIZER_THS"));

    // The shared empty string, and the engine reading managed strings.
    EXPECT_EQ(tarvic_string_new(""), tarvic_string_new_len("x", 0));
    TarvicString* text = tarvic_string_new("héllo");
    const ManagedStringCalls* calls = GetManagedStringCalls();
    ASSERT_NE(nullptr, calls);
    // The literal has six bytes in UTF-8 because é takes two, but the managed string counts five
    // UTF-16 units. Reading é as the single unit at index 1 shows that the bytes were decoded.
    EXPECT_EQ(5, calls->tarvic_string_length(text));
    EXPECT_EQ(u'é', calls->tarvic_string_chars(text)[1]);

    // The arguments, without the base directory.
    ASSERT_EQ(2u, Environment::GetMainArgs().size());
    EXPECT_EQ(u"--flag", Environment::GetMainArgs()[1]);
}

TEST(TarvicRuntime, DirectoriesFallBackToTheExecutablesFolder)
{
    // Copied into a string of its own, because the setting is replaced below and has to be
    // restored from it.
    const std::string set = Runtime::GetDataDirectory();
    EXPECT_EQ(std::string(MINI_DATA_DIR) + "/Managed", set);
    // No configuration directory was set, so it is derived from the data directory by adding /etc.
    EXPECT_EQ(set + "/etc", Runtime::GetConfigDirectory());

    // An empty directory counts as not set. The data directory then becomes the Data folder next
    // to the executable, and the configuration directory follows it.
    tarvic_set_data_dir("");
    const std::string executableFolder = tarvic::utils::PathUtils::DirectoryName(tarvic::os::Environment::GetExecutablePath());
    EXPECT_EQ(executableFolder + "/Data", Runtime::GetDataDirectory());
    EXPECT_EQ(executableFolder + "/Data/etc", Runtime::GetConfigDirectory());
    tarvic_set_config_dir("/conf");
    // A directory set explicitly wins over the derived one. Both settings are put back below so
    // that later tests find the Mini data again.
    EXPECT_EQ("/conf", Runtime::GetConfigDirectory());
    tarvic_set_config_dir("");
    tarvic_set_data_dir(set.c_str());
}

TEST(TarvicRuntime, ValueSizesFollowTheTypeCode)
{
    // References count as one pointer, 8 bytes, whatever their class holds, and an enum takes the
    // size of its underlying type. For Int32? the fields need 4 + 1 = 5 bytes, which alignment to
    // 4 rounds up to 8.
    const struct
    {
        TarvicClass* klass;
        int32_t size;
    } cases[] = {
        {g_CoreClasses.int64Class, 8},  {g_CoreClasses.booleanClass, 1}, {g_CoreClasses.charClass, 2}, {g_CoreClasses.voidClass, 0},
        {g_CoreClasses.stringClass, 8}, {g_CoreClasses.objectClass, 8},  {MiniClass("Color"), 1}, // an enum over System.Byte
        {MiniClass("Point"), 8},                                                                  // two Int32 fields: 24 - 16
        {NullableInt32(), 8},                                                                     // Int32 and the has-value byte, padded
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.size, tarvic_class_value_size(c.klass)) << c.klass->name;
}

TEST(TarvicRuntime, InvokeEntriesTakeAValueTypesValueAsTarget)
{
    TarvicClass* point = MiniClass("Point");
    const TarvicMethodInfo* lengthSquared = Class::GetMethodFromName(point, "LengthSquared", 0);
    ASSERT_NE(nullptr, lengthSquared);
    int32_t value[] = {3, 4};
    TarvicObject* exception = nullptr;
    // The target is the bare Point value and not a box. With the fields 3 and 4 the method returns
    // 3 * 3 + 4 * 4 = 25, boxed as an Int32.
    TarvicObject* result = tarvic_runtime_invoke(lengthSquared, value, nullptr, &exception);
    EXPECT_EQ(nullptr, exception);
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(25, *static_cast<int32_t*>(tarvic_object_unbox(result)));

    TarvicObject* boxed = tarvic_value_box(point, value);
    // Unboxing gives the address of the value inside the box, so this entry receives the same kind
    // of target as the one above. The method takes no parameters, hence the null array with count
    // 0.
    result = tarvic_runtime_invoke_convert_args(lengthSquared, tarvic_object_unbox(boxed), nullptr, 0, nullptr);
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(25, *static_cast<int32_t*>(tarvic_object_unbox(result)));
}

TEST(TarvicRuntime, MemberEntries)
{
    const TarvicMethodInfo* add = Class::GetMethodFromName(MiniClass("Calc"), "Add", 2);
    ASSERT_NE(nullptr, add);
    EXPECT_NE(nullptr, tarvic_method_get_param(add, 1));
    // The index is zero-based: Add has parameters 0 and 1, and 2, the first index past the end,
    // gives null instead of reading on.
    EXPECT_EQ(nullptr, tarvic_method_get_param(add, 2));
    EXPECT_FALSE(tarvic_method_is_instance(add));

    // Attributes by their class, a parent of it, not by an unrelated class.
    TarvicClass* square = MiniClass("Square");
    TarvicClass* tag = MiniClass("TagAttribute");
    TarvicClass* attribute = tarvic_class_from_name(tarvic_get_corlib(), "System", "Attribute");
    EXPECT_TRUE(tarvic_class_has_attribute(square, tag));
    // Square carries TagAttribute, not Attribute itself; the query also matches through the base
    // class.
    EXPECT_TRUE(tarvic_class_has_attribute(square, attribute));
    EXPECT_FALSE(tarvic_class_has_attribute(MiniClass("Calc"), tag));

    // One type object per type, and back to its class.
    const TarvicType* type = tarvic_class_get_type(square);
    TarvicObject* typeObject = tarvic_type_get_object(type);
    EXPECT_EQ(typeObject, tarvic_type_get_object(type));
    EXPECT_EQ(square, tarvic_class_from_system_type(typeObject));
    EXPECT_EQ(square, tarvic_type_get_class_or_element_class(type));
    const TarvicFieldInfo* items = Class::GetFieldFromName(MiniClass("Counter"), "Items");
    ASSERT_NE(nullptr, items);
    // A field's type is a convenient source of a constructed generic class, which cannot be found
    // by a plain name.
    TarvicClass* listOfInt = Class::FromType(items->type);
    ASSERT_NE(nullptr, listOfInt);
    TarvicObject* listObject = tarvic_type_get_object(listOfInt->byvalType);
    EXPECT_EQ(listOfInt, tarvic_class_from_system_type(listObject));
    EXPECT_EQ(listOfInt, tarvic_class_from_system_type(listObject)) << "a generic instance, then read without the lock";

    char* name = tarvic_type_get_name(type);
    EXPECT_STREQ("Mini.Square", name);
    // The name was allocated by the runtime for the caller, so it goes back through the runtime's
    // own free function.
    tarvic_free(name);
}

// What the started thread below raises (also held on the test's stack).
TarvicObject* s_ThreadException = nullptr;

int32_t RaiseOnStartedThread(int32_t, const TarvicMethodInfo*)
{
    // Raise leaves by throwing, so the function needs no return value. The exception passes
    // through the delegate call into the runtime's thread start code.
    Exception::Raise(s_ThreadException);
}

TEST(TarvicRuntime, UnhandledExceptionsReachTheDomainsHandler)
{
    TarvicClass* handlers = MiniClass("Handlers");
    auto lastSeen = [handlers](const char* field)
    {
        TarvicObject* value = nullptr;
        // A static field's offset counts from the start of its class's static data. The value is
        // read afresh at each call, so the lambda sees what the handler has stored since.
        std::memcpy(&value, static_cast<uint8_t*>(Class::GetStaticFieldData(handlers)) + Class::GetFieldFromName(handlers, field)->offset,
                    sizeof(value));
        return value;
    };
    TarvicObject* exception = tarvic_exception_from_name_msg(tarvic_get_corlib(), "System", "InvalidOperationException", "lost");

    // Without a handler nothing happens.
    tarvic_unhandled_exception(exception);
    EXPECT_EQ(nullptr, lastSeen("Exception"));

    // A handler delegate bound to Mini.Handlers::OnUnhandled, stored in the event's field.
    TarvicClass* handlerClass = tarvic_class_from_name(tarvic_get_corlib(), "System", "UnhandledExceptionEventHandler");
    ASSERT_NE(nullptr, handlerClass);
    TarvicObject* handler = tarvic_object_new(handlerClass);
    void* target = nullptr;
    intptr_t bound = reinterpret_cast<intptr_t>(Class::GetMethodFromName(handlers, "OnUnhandled", 2));
    // Arguments follow the invoke convention: a reference goes as the pointer itself, null here
    // because OnUnhandled has no target, while the native integer holding the method record goes
    // by address.
    void* constructorArgs[] = {target, &bound};
    TarvicObject* error = nullptr;
    tarvic_runtime_invoke(Class::GetMethodFromName(handlerClass, ".ctor", 2), handler, constructorArgs, &error);
    ASSERT_EQ(nullptr, error);
    TarvicDomain* domain = tarvic_domain_get();
    const TarvicFieldInfo* event = Class::GetFieldFromName(g_CoreClasses.appDomainClass, "UnhandledException");
    ASSERT_NE(nullptr, event);
    // Writes the delegate straight into the field behind the event, without going through the
    // event's add method.
    std::memcpy(reinterpret_cast<uint8_t*>(domain->domain) + event->offset, &handler, sizeof(handler));

    tarvic_unhandled_exception(exception);
    EXPECT_EQ(exception, lastSeen("Exception"));
    EXPECT_EQ(domain->domain, lastSeen("Sender"));

    // So does one that escapes the start delegate of a managed thread.
    TarvicObject* threadException = tarvic_exception_from_name_msg(tarvic_get_corlib(), "System", "InvalidOperationException", "thread");
    // Set before the thread starts, because the thread's body reads it without any lock, and
    // cleared only after the join.
    s_ThreadException = threadException;
    auto* thread = reinterpret_cast<TarvicThread*>(Object::New(g_CoreClasses.threadClass));
    // Prepares by hand the state that a new managed thread is expected to have when it is started.
    thread->state = kThreadStateUnstarted;
    thread->startArgument = Object::New(g_CoreClasses.objectClass);
    auto* native =
        static_cast<tarvic::os::Thread*>(Thread::StartManagedThread(thread, tarvic::vm::testing::NativeDelegate(&RaiseOnStartedThread)));
    ASSERT_NE(nullptr, native);
    // The handler runs on the other thread, so its static fields may be read only after the join
    // has succeeded. The native thread object then belongs to this test, which deletes it.
    EXPECT_EQ(tarvic::os::kWaitStatusSuccess, native->Join());
    delete native;
    EXPECT_EQ(threadException, lastSeen("Exception"));
    // The escaped exception must not keep the thread from finishing in the ordinary way: its state
    // ends as stopped.
    EXPECT_EQ(kThreadStateStopped, Thread::GetState(thread));
    s_ThreadException = nullptr;

    handler = nullptr;
    // Clears the event's field, since the domain outlives this test and the handler would
    // otherwise stay installed.
    std::memcpy(reinterpret_cast<uint8_t*>(domain->domain) + event->offset, &handler, sizeof(handler));
}

TEST(TarvicRuntimeDeathTest, SecondStartIsFatal)
{
    // The fast style forks this process, in which the runtime is already started, so the call in
    // the child is a second start. It has to end the child with exit code 1 while the parent goes
    // on.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(tarvic_init("again"), ::testing::ExitedWithCode(1), "");
}
} // namespace
