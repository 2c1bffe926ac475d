// The common scripting classes, the module records and the attribute manager
// on the EngineScripts program, whose engine assembly declares what they look up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Scripting/Tests/SmokeScripting.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
using namespace smoke;

// The comma expression lets a static initializer make the call, so the environment is registered
// before the tests run; the constant itself is never read.
[[maybe_unused]] const bool s_Environment = (AddSmokeEnvironment(false), true);

// A looked-up class or method reduced to a name and an untyped address, so that entries of
// differently typed records fit in one list and compare alike.
struct Entry
{
    std::string name;
    // The runtime's class or method record; null when the lookup found nothing.
    const void* value;
};

// Works only inside the function generated below, whose locals entries and record it names. The
// namespace and logged arguments go unused, but the list macros pass them.
#define SMOKE_CLASS_ENTRY(field, namespaze, classPath, logged) entries.push_back({classPath, record.field});
// A class path "Outer" with method "Run" gives the name "Outer::Run". Only the method record is
// kept, so a differing tag would go unnoticed. The std::string is needed because two C strings
// cannot be added.
#define SMOKE_METHOD_ENTRY(field, namespaze, classPath, methodName, logged)                                                                \
    entries.push_back({std::string(classPath) + "::" + methodName, record.field.method});
// LIST calls the first macro for its class entries and the second for its method entries. Going
// through the record's own list means that an entry added there is tested without a change here.
#define SMOKE_RECORD_ENTRIES(Record, LIST)                                                                                                 \
    std::vector<Entry> EntriesOf(const Record& record)                                                                                     \
    {                                                                                                                                      \
        std::vector<Entry> entries;                                                                                                        \
        LIST(SMOKE_CLASS_ENTRY, SMOKE_METHOD_ENTRY)                                                                                        \
        return entries;                                                                                                                    \
    }

// Each expansion defines one overload of EntriesOf, chosen by the record type that the getter
// returns.
SMOKE_RECORD_ENTRIES(CommonScriptingClasses, KORVA_COMMON_SCRIPTING_CLASSES)
SMOKE_RECORD_ENTRIES(PhysicsScriptingClasses, KORVA_PHYSICS_SCRIPTING_CLASSES)
SMOKE_RECORD_ENTRIES(Physics2DScriptingClasses, KORVA_PHYSICS2D_SCRIPTING_CLASSES)
SMOKE_RECORD_ENTRIES(AudioScriptingClasses, KORVA_AUDIO_SCRIPTING_CLASSES)
SMOKE_RECORD_ENTRIES(AnimationScriptingClasses, KORVA_ANIMATION_SCRIPTING_CLASSES)
SMOKE_RECORD_ENTRIES(TextRenderingScriptingClasses, KORVA_TEXT_RENDERING_SCRIPTING_CLASSES)
SMOKE_RECORD_ENTRIES(UIScriptingClasses, KORVA_UI_SCRIPTING_CLASSES)
SMOKE_RECORD_ENTRIES(IMGUIScriptingClasses, KORVA_IMGUI_SCRIPTING_CLASSES)

// Every record's entries in order, each record built if it was not.
std::vector<Entry> AllEntries()
{
    std::vector<Entry> all;
    // The order of the getters is fixed, which the position-by-position comparison of two results
    // relies on. The braced list keeps the temporary vectors alive for the whole loop.
    for (const std::vector<Entry>& entries :
         {EntriesOf(GetCommonScriptingClasses()), EntriesOf(GetPhysicsScriptingClasses()), EntriesOf(GetPhysics2DScriptingClasses()),
          EntriesOf(GetAudioScriptingClasses()), EntriesOf(GetAnimationScriptingClasses()), EntriesOf(GetTextRenderingScriptingClasses()),
          EntriesOf(GetUIScriptingClasses()), EntriesOf(GetIMGUIScriptingClasses())})
        all.insert(all.end(), entries.begin(), entries.end());
    return all;
}

TEST(ScriptingSmokeClasses, BuildOnTheEngineAssemblyFindsEverythingButTheAndroidHelpersAndLogsNothing)
{
    // Must exist before the initializers run and stay through AllEntries, because a record may be
    // built, and log a missing name, in either step.
    LogRecorder recorder;
    RunScriptingClassCacheInitializers();
    const std::vector<Entry> entries = AllEntries();
    for (const Entry& entry : entries)
    {
        const bool android = entry.name == "_AndroidJNIHelper" || entry.name == "AndroidJNIHelper";
        // Checks both ways: a helper class that is found fails just as any other entry that is
        // missing. A method entry has "::" in its name, so it never counts as a helper and must be
        // found.
        EXPECT_EQ(android, entry.value == nullptr) << entry.name;
    }
    EXPECT_EQ(0u, recorder.Size()) << (recorder.Size() > 0 ? recorder.Messages()[0] : "");
}

// Addresses are compared, so equality means the same runtime records, not merely classes of equal
// names. Sizes are checked first because the loop indexes b by the length of a.
bool SameEntries(const std::vector<Entry>& a, const std::vector<Entry>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i].name != b[i].name || a[i].value != b[i].value)
            return false;
    }
    return true;
}

TEST(ScriptingSmokeClasses, SecondBuildRebuildsEveryRecordWithTheSameClasses)
{
    // Taken while every class is visible, as the reference for the last rebuild.
    const std::vector<Entry> first = AllEntries();

    // A rebuild that cannot see two classes shows it really looked them up
    // again, and says what it missed.
    HideClass("Object");
    HideClass("Collision");
    {
        // The inner scope ends this recorder before the next one starts, so the errors expected
        // here stay out of the final count of zero.
        LogRecorder recorder;
        RunScriptingClassCacheInitializers();
        EXPECT_EQ(nullptr, GetCommonScriptingClasses().object);
        EXPECT_EQ(nullptr, GetPhysicsScriptingClasses().collision);
        // Exactly one entry per hidden class: a second lookup of the same class within one rebuild
        // would fail the test too.
        EXPECT_EQ(1, recorder.CountExact("Unable to find type [KorvaEngine.dll]KorvaEngine.Object", kLogTypeError));
        EXPECT_EQ(1, recorder.CountExact("Unable to find type [KorvaEngine.dll]KorvaEngine.Collision", kLogTypeError));
    }
    // Has to come before the last rebuild, which must replace the nulls left by the hidden
    // classes; later tests use the same records.
    ShowAllClasses();

    LogRecorder recorder;
    RunScriptingClassCacheInitializers();
    EXPECT_TRUE(SameEntries(first, AllEntries()));
    EXPECT_EQ(0u, recorder.Size());
}

TEST(ScriptingSmokeClasses, CoreLibraryTableNamesExistInTheCoreLibrary)
{
    struct Name
    {
        const char* namespaze;
        const char* name;
    };
    const Name classes[] = {
        {"System", "Enum"},
        {"System.Collections", "IEnumerator"},
        {"System", "Object"},
        {"System", "IntPtr"},
        {"System", "UInt16"},
        {"System", "UInt32"},
        {"System", "UInt64"},
        {"System", "Int16"},
        {"System", "Int32"},
        {"System", "Int64"},
        {"System", "Boolean"},
        {"System", "MulticastDelegate"},
        {"System.Collections", "Hashtable"},
        {"System.Collections", "ArrayList"},
        {"System", "DateTime"},
        {"System.Collections", "IDictionary"},
        {"System.Collections", "IList"},
        {"System", "SByte"},
        {"System", "Byte"},
        {"System", "Char"},
        {"System", "String"},
        {"System", "Single"},
        {"System", "Double"},
    };
    for (const Name& name : classes)
        EXPECT_NE(nullptr, scripting_class_from_name(scripting_get_corlib(), name.namespaze, name.name)) << name.name;
    ScriptingClassPtr enumerator = scripting_class_from_name(scripting_get_corlib(), "System.Collections", "IEnumerator");
    // An argument count of -1 accepts any parameter list, so only the name is tested.
    EXPECT_TRUE(scripting_class_get_method_from_name(enumerator, "MoveNext", -1));
    EXPECT_TRUE(scripting_class_get_method_from_name(enumerator, "get_Current", -1));
    // Dispose is looked up on IDisposable because the non-generic IEnumerator does not declare it.
    EXPECT_TRUE(
        scripting_class_get_method_from_name(scripting_class_from_name(scripting_get_corlib(), "System", "IDisposable"), "Dispose", -1));
    EXPECT_NE(nullptr, scripting_array_class_get(scripting_class_from_name(scripting_get_corlib(), "System", "Single"), 1));
}

TEST(ScriptingSmokeClasses, AttributeManagerAsksTheEngineAssemblysHelpers)
{
    CreateManagedAttributeManager();
    ManagedAttributeManager& manager = *GetManagedAttributeManager();
    struct Case
    {
        const char* className;
        const char* disallowing;
    };
    // The expected answer is the class that forbids duplicates, not the class asked about:
    // SingleChild gives its parent Single, Single gives itself, and Plain gives null.
    const Case cases[] = {{"Single", "Single"}, {"SingleChild", "Single"}, {"Plain", nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        EXPECT_EQ(c.disallowing != nullptr ? SmokeClass(c.disallowing) : nullptr,
                  manager.GetParentTypeDisallowingMultipleInclusion(SmokeClass(c.className)));
        EXPECT_EQ(nullptr, manager.GetRequiredComponents(SmokeClass(c.className)));
    }

    LogRecorder recorder;
    EXPECT_EQ(0, manager.GetDefaultExecutionOrderFor(SmokeClass("Plain")));
    // Tells a genuine order of 0 from the 0 returned after an exception, which the next call
    // produces.
    EXPECT_EQ(0u, recorder.Size());
    // Without a class the helper raises: 0, and the exception is logged.
    EXPECT_EQ(0, manager.GetDefaultExecutionOrderFor(nullptr));
    EXPECT_EQ(1, recorder.CountContaining("NullReferenceException", kLogTypeException));
    // The manager reference taken above must not be used from here on.
    DestroyManagedAttributeManager();
    EXPECT_EQ(nullptr, GetManagedAttributeManager());
}
} // namespace
