/*
 * Runs the smoke tests' runtime and controls what the engine finds and what the tests see of its
 * log. SmokeEnvironment starts the runtime and installs LookUp, which can deny a class by name or
 * send the stack-trace helper to Smoke.Tracing; SmokeClass and SmokeMethod go through the same
 * LookUp. On the log side, the wrapped printing step copies each entry into s_Printed while a
 * PrintedEntries object lives, then prints it as usual. Hidden names stay hidden across tests
 * until ShowAllClasses is called.
 */
#include "Runtime/Scripting/Tests/SmokeScripting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "libtarvic/include/tarvic-api.h"

// The test programs link with --wrap for the log's printing step.
extern "C" void __real__Z13PrintLogEntryRK8LogEntry(const LogEntry& entry);
extern "C" void __wrap__Z13PrintLogEntryRK8LogEntry(const LogEntry& entry);

namespace smoke
{
namespace
{
bool s_StackTraceStandIn = false;
std::set<std::string> s_Hidden;
// Doubles as the recording switch: null means that entries are printed but not kept.
std::vector<PrintedEntry>* s_Printed = nullptr;

std::string Text(const char* text)
{
    // Building a std::string from null is undefined, so null text becomes an empty string.
    return text != nullptr ? text : "";
}

ScriptingClassPtr LookUp(const char* assemblyName, const char* namespaze, const char* className)
{
    if (s_Hidden.count(className) != 0)
        return nullptr;
    std::string assembly = assemblyName;
    // Callers may give the name with or without the suffix: "Smoke.dll" (9 characters) is cut to
    // "Smoke" (5). A bare ".dll" is left alone, so the name never becomes empty here.
    if (assembly.size() > 4 && assembly.compare(assembly.size() - 4, 4, ".dll") == 0)
        assembly.resize(assembly.size() - 4);
    // Compares the trimmed name, so "KorvaEngine.dll" is redirected as well.
    if (s_StackTraceStandIn && assembly == "KorvaEngine" && std::strcmp(namespaze, "KorvaEngine") == 0 &&
        std::strcmp(className, "StackTraceUtility") == 0)
    {
        assembly = "Smoke";
        namespaze = "Smoke";
        className = "Tracing";
    }
    const TarvicImage* image = nullptr;
    if (assembly == "mscorlib")
        image = tarvic_get_corlib();
    else if (const TarvicAssembly* opened = tarvic_domain_assembly_open(tarvic_domain_get(), assembly.c_str()))
        image = tarvic_assembly_get_image(opened);
    return image != nullptr ? tarvic_class_from_name(image, namespaze, className) : nullptr;
}

// Each test program asks for its own, with or without the stand-in.
class SmokeEnvironment : public ::testing::Environment
{
public:
    explicit SmokeEnvironment(bool stackTraceStandIn) : m_StackTraceStandIn(stackTraceStandIn) {}

    void SetUp() override
    {
        // Set before the lookup is installed, so that even the first lookup sees the choice.
        s_StackTraceStandIn = m_StackTraceStandIn;
        tarvic_set_data_dir(SMOKE_DATA_DIR "/Managed");
        tarvic_init("TARVIC Root Domain");
        SetScriptingClassLookup(&LookUp);
    }
    void TearDown() override
    {
        SetScriptingClassLookup(nullptr);
        tarvic_shutdown();
    }

private:
    const bool m_StackTraceStandIn;
};
} // namespace

void AddSmokeEnvironment(bool stackTraceStandIn, const char* callerFile)
{
    RegisterTestEnvironment(new SmokeEnvironment(stackTraceStandIn), callerFile);
}

void HideClass(const std::string& className)
{
    s_Hidden.insert(className);
}

void ShowAllClasses()
{
    s_Hidden.clear();
}

ScriptingClassPtr SmokeClass(const char* className)
{
    ScriptingClassPtr klass = LookUp("Smoke.dll", "Smoke", className);
    EXPECT_NE(nullptr, klass) << className;
    return klass;
}

ScriptingMethodPtr SmokeMethod(const char* className, const char* methodName)
{
    ScriptingMethodPtr method = scripting_class_get_method_from_name(SmokeClass(className), methodName, -1);
    EXPECT_TRUE(method) << className << "::" << methodName;
    return method;
}

std::string ExceptionClassName(ScriptingExceptionPtr exception)
{
    return scripting_class_get_name(scripting_object_get_class(exception));
}

std::string ExceptionMessage(ScriptingExceptionPtr exception)
{
    // Takes the reference straight out of the object's memory at the field's offset, so no managed
    // getter runs. The exception must not be null.
    ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(exception), "message");
    ScriptingStringPtr message = nullptr;
    std::memcpy(&message, reinterpret_cast<const char*>(exception) + scripting_field_get_offset(field), sizeof(message));
    return ScriptingStringToEngineString(message).c_str();
}

// The entries live in the shared s_Printed, not in the object, so only one PrintedEntries may be
// alive at a time.
PrintedEntries::PrintedEntries()
{
    s_Printed = new std::vector<PrintedEntry>();
}

PrintedEntries::~PrintedEntries()
{
    delete s_Printed;
    s_Printed = nullptr;
}

const std::vector<PrintedEntry>& PrintedEntries::Entries() const
{
    return *s_Printed;
}
} // namespace smoke

extern "C" void __wrap__Z13PrintLogEntryRK8LogEntry(const LogEntry& entry)
{
    if (smoke::s_Printed != nullptr)
    {
        // The texts are copied, so an entry stays readable after the log has dropped its own. The
        // order follows PrintedEntry, with the stripped trace before the full one; swapping the
        // two would still compile.
        smoke::s_Printed->push_back({smoke::Text(entry.message), smoke::Text(entry.strippedStackTrace), smoke::Text(entry.stackTrace),
                                     entry.errorNumber, smoke::Text(entry.file), entry.line, entry.mode, entry.instanceID});
    }
    __real__Z13PrintLogEntryRK8LogEntry(entry);
}
