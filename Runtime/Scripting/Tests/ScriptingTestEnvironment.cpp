/*
 * Starts the script runtime once for a whole test program and notes two kinds of call made by the
 * code under test. ScriptingEnvironment brings the runtime up on the Mini data and installs
 * LookupLoadedClass as the class lookup; MiniClass and MiniMethod can find things only between its
 * SetUp and TearDown. The __wrap_ functions take the place of the allocator and the exception
 * logger through the linker's --wrap, note the call in file-level state and pass it on to the
 * __real_ functions. That state carries over from test to test, so a test resets it before it
 * measures.
 */
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "libtarvic/include/tarvic-api.h"

extern "C" void* __real__Z15MallocWithLabelmmijPKci(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file,
                                                    int line);
extern "C" void __real__Z21LogScriptingExceptionP12TarvicObjectiPKc(ScriptingExceptionPtr exception, int32_t instanceID,
                                                                    const char* prefix);

namespace
{
// Atomic because allocations can come from several threads; relaxed order is enough, as no other
// data is published through the count.
std::atomic<int> s_TempAllocCount{0};
// Has no lock, so logging and reading must not run on two threads at once.
std::vector<scripting_testing::LoggedException> s_LoggedExceptions;

ScriptingClassPtr LookupLoadedClass(const char* assemblyName, const char* namespaze, const char* className)
{
    const TarvicAssembly* assembly = tarvic_domain_assembly_open(tarvic_domain_get(), assemblyName);
    return assembly != nullptr ? tarvic_class_from_name(tarvic_assembly_get_image(assembly), namespaze, className) : nullptr;
}

class ScriptingEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        tarvic_set_data_dir(MINI_DATA_DIR "/Managed");
        tarvic_init("TARVIC Root Domain");
        SetScriptingClassLookup(&LookupLoadedClass);
        InstallScriptingLayerBridge();
    }
    void TearDown() override
    {
        // The lookup calls into the runtime, so it is withdrawn before the runtime shuts down.
        RemoveScriptingLayerBridge();
        SetScriptingClassLookup(nullptr);
        tarvic_shutdown();
    }
};

// Initialising this constant is what registers the environment, ahead of main; its value is not
// read here.
[[maybe_unused]] const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new ScriptingEnvironment());
} // namespace

extern "C" void* __wrap__Z15MallocWithLabelmmijPKci(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file,
                                                    int line)
{
    // Counted before the block is requested, so a request that fails counts too.
    if (label == MemLabel::TempAlloc)
        s_TempAllocCount.fetch_add(1, std::memory_order_relaxed);
    return __real__Z15MallocWithLabelmmijPKci(size, alignment, label, options, file, line);
}

extern "C" void __wrap__Z21LogScriptingExceptionP12TarvicObjectiPKc(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix)
{
    // Copies the two pointers, not what they point at: prefix can be read later only while the
    // caller's text lives.
    s_LoggedExceptions.push_back({exception, instanceID, prefix});
    __real__Z21LogScriptingExceptionP12TarvicObjectiPKc(exception, instanceID, prefix);
}

namespace scripting_testing
{
ScriptingClassPtr MiniClass(const char* name)
{
    ScriptingClassPtr klass = GetScriptingClassByName("Mini", "Mini", name);
    // EXPECT records the failure but does not stop the test, so a caller can still receive null.
    EXPECT_NE(nullptr, klass) << name;
    return klass;
}

ScriptingMethodPtr MiniMethod(const char* className, const char* methodName, int32_t parameterCount)
{
    const ScriptingMethodPtr method =
        scripting_class_get_method_from_name_flags(MiniClass(className), methodName, parameterCount, kScriptingSearchOnlyThisClass);
    EXPECT_TRUE(method) << className << "::" << methodName;
    return method;
}

const std::vector<LoggedException>& LoggedExceptions()
{
    // The live vector, not a snapshot: later log calls show up in it and a reset empties it.
    return s_LoggedExceptions;
}

void ResetLoggedExceptions()
{
    s_LoggedExceptions.clear();
}

int TempAllocCount()
{
    return s_TempAllocCount.load(std::memory_order_relaxed);
}

void ResetTempAllocCount()
{
    s_TempAllocCount.store(0, std::memory_order_relaxed);
}
} // namespace scripting_testing
