// The scripting layer over the Mini program: method and class search, string
// conversion, arrays, engine GC handles, the wrapper bridge and the table of
// attached foreign threads.

#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
using namespace scripting_testing;

ScriptingClassPtr CoreClass(const char* namespaze, const char* name)
{
    ScriptingClassPtr klass = scripting_class_from_name(scripting_get_corlib(), namespaze, name);
    // A failed lookup is recorded with the full name, but the helper still returns null, so a
    // caller that cannot go on with null needs its own check.
    EXPECT_NE(nullptr, klass) << namespaze << "." << name;
    return klass;
}

std::string Describe(ScriptingMethodPtr method)
{
    // Methods are compared as text so that a failing row shows what was found. The class named is
    // the one the method reports as its own, so an inherited hit on ScriptChild reads
    // "ScriptParent::Update/0 instance".
    if (!method)
        return "null";
    return std::string(scripting_class_get_name(scripting_method_get_class(method))) + "::" + scripting_method_get_name(method) + "/" +
           std::to_string(scripting_method_get_param_count(method)) + (scripting_method_is_instance(method) ? " instance" : " static");
}

TEST(ScriptingMethodSearch, NameCountAndFlags)
{
    struct Row
    {
        const char* className;
        const char* name;
        // A count of -1 accepts any number of parameters; 0 or more must match exactly.
        int32_t argumentCount;
        int32_t flags;
        const char* expected;
    };
    // The flags narrow the search together: asking for instance only and static only at once
    // leaves nothing to find. Names are case-sensitive, as "update" shows. Step exists in two
    // forms, so its rows show the count and the flags each picking one.
    const Row rows[] = {
        // Only the parent declares Update.
        {"ScriptChild", "Update", -1, 0, "ScriptParent::Update/0 instance"},
        {"ScriptChild", "Update", -1, kScriptingSearchOnlyThisClass, "null"},
        {"ScriptChild", "Jump", -1, kScriptingSearchOnlyThisClass, "ScriptChild::Jump/0 instance"},
        {"ScriptChild", "update", -1, 0, "null"},
        // Step is an instance method without parameters and a static one with one.
        {"ScriptParent", "Step", -1, kScriptingSearchInstanceOnly | kScriptingSearchStaticOnly, "null"},
        {"ScriptParent", "Step", -1, kScriptingSearchStaticOnly, "ScriptParent::Step/1 static"},
        {"ScriptParent", "Step", -1, kScriptingSearchInstanceOnly, "ScriptParent::Step/0 instance"},
        {"ScriptParent", "Step", 1, kScriptingSearchInstanceOnly, "null"},
        {"ScriptParent", "Step", 1, 0, "ScriptParent::Step/1 static"},
        {"ScriptChild", "Step", 1, kScriptingSearchNoParameters, "null"},
        {"ScriptParent", "Three", -1, kScriptingSearchNoParameters, "null"},
        {"ScriptParent", "Three", 3, 0, "ScriptParent::Three/3 instance"},
        {"ScriptParent", "Three", 2, 0, "null"},
        // A generic method definition is never the answer.
        {"Members", "Pick", -1, 0, "null"},
        {"Util", "Echo", -1, 0, "null"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected,
                  Describe(scripting_class_get_method_from_name_flags(MiniClass(row.className), row.name, row.argumentCount, row.flags)))
            << row.className << "::" << row.name << " count " << row.argumentCount << " flags " << row.flags;
}

TEST(ScriptingMethodSearch, HierarchyAndClassChain)
{
    ScriptingClassPtr parent = MiniClass("ScriptParent");
    ScriptingClassPtr child = MiniClass("ScriptChild");
    // A null class is a valid start and simply finds nothing.
    EXPECT_EQ("null", Describe(FindScriptingMethodInHierarchy(nullptr, "Update", 0)));
    EXPECT_EQ("ScriptParent::Update/0 instance", Describe(FindScriptingMethodInHierarchy(child, "Update", 0)));
    EXPECT_EQ("null", Describe(FindScriptingMethodInHierarchy(child, "Update", kScriptingSearchOnlyThisClass)));
    // The stop class is not searched.
    EXPECT_EQ("null", Describe(FindMethodByNameInClassChain("Update", child, parent)));
    // Without a stop class the walk goes on through the parents, so the inherited Update is
    // reached.
    EXPECT_EQ("ScriptParent::Update/0 instance", Describe(FindMethodByNameInClassChain("Update", child, nullptr)));
    // Jump belongs to the starting class, which is searched before the walk meets the stop class.
    EXPECT_EQ("ScriptChild::Jump/0 instance", Describe(FindMethodByNameInClassChain("Jump", child, parent)));

    // The tag of a method travels through the virtual lookup.
    ScriptingObjectPtr object = scripting_object_new(child);
    const ScriptingMethodPtr update(MiniMethod("ScriptParent", "Update").method, 7);
    // ScriptChild does not override Update, so the virtual lookup ends at the method it started
    // from and the two can be equal.
    EXPECT_EQ(update, scripting_object_get_virtual_method(object, update));

    std::vector<ScriptingMethodPtr> methods;
    GetScriptingClassMethods(child, methods);
    std::vector<std::string> names;
    for (ScriptingMethodPtr method : methods)
        names.push_back(scripting_method_get_name(method));
    // Only the methods of the class itself are listed, so the inherited Update is absent while the
    // constructor is present. The comparison also fixes their order.
    EXPECT_EQ((std::vector<std::string>{"Jump", ".ctor"}), names);
}

TEST(ScriptingClassSearch, NestedPaths)
{
    struct Row
    {
        const char* path;
        const char* expected;
    };
    // Every named part of the path must resolve: "Calc/Nested/Deeper" gives null, not the deepest
    // class that exists. A trailing slash is ignored, so "Calc/" still means Calc.
    const Row rows[] = {
        {"Calc", "Calc"},     {"Calc/Nested", "Nested"},   {"Calc/Missing", nullptr},
        {"Calc/", "Calc"},    {"Missing/Nested", nullptr}, {"Calc/Nested/Deeper", nullptr},
        {"Missing", nullptr}, {"Calc/Nested/", "Nested"},
    };
    for (const Row& row : rows)
    {
        ScriptingClassPtr klass = LookupScriptingClass("Mini", "Mini", row.path);
        // Null is handled before the name is read, so a missing class fails its own row and the
        // loop goes on.
        if (row.expected == nullptr)
            EXPECT_EQ(nullptr, klass) << row.path;
        else if (klass == nullptr)
            ADD_FAILURE() << row.path << " found nothing";
        else
            EXPECT_STREQ(row.expected, scripting_class_get_name(klass)) << row.path;
    }
    // Class search without nested paths.
    EXPECT_EQ(nullptr, GetScriptingClassByName("Mini", "Mini", "Calc/Nested"));
    // An unknown assembly or namespace gives null in the same way as an unknown class.
    EXPECT_EQ(nullptr, GetScriptingClassByName("Unknown", "Mini", "Calc"));
    EXPECT_EQ(GetScriptingClassFullName(LookupScriptingClass("Mini", "Mini", "Calc")), "Mini.Calc");
    // A null class has the empty string as its full name, so the name can be put in a message
    // without a check.
    EXPECT_EQ(GetScriptingClassFullName(nullptr), "");
}

TEST(ScriptingClassSearch, LoggingLookupsNameWhatIsMissing)
{
    LogRecorder log;
    // Of these five lookups three fail, each adding one message, and the two that succeed add
    // none.
    EXPECT_EQ(nullptr, LookupScriptingClassOrError("Mini", "Mini", "Calc/Missing"));
    EXPECT_NE(nullptr, LookupScriptingClassOrError("Mini", "Mini", "Calc/Nested"));
    EXPECT_FALSE(LookupScriptingMethodOrError("Mini", "Mini", "Calc", "Nope"));
    // When the class itself is missing, the method lookup reports once, naming the method and the
    // class, and adds no separate message about the type.
    EXPECT_FALSE(LookupScriptingMethodOrError("Mini", "Mini", "Gone", "Add"));
    EXPECT_TRUE(LookupScriptingMethodOrError("Mini", "Mini", "Calc", "Add"));
    EXPECT_EQ((std::vector<std::string>{"Unable to find type [Mini]Mini.Calc/Missing", "Unable to find method Nope in [Mini]Mini.Calc",
                                        "Unable to find method Add in [Mini]Mini.Gone"}),
              log.Messages());
    EXPECT_FALSE(GetScriptingMethodByName("Mini", "Mini", "Calc", "Nope"));
    EXPECT_TRUE(GetScriptingMethodByName("Mini", "Mini", "Calc", "Boom"));
    // The plain lookup that failed above added nothing, so the count stays at the three messages
    // of the OrError forms.
    EXPECT_EQ(3u, log.Size());
}

TEST(ScriptingStrings, ConvertOnTheStackBelow500Units)
{
    struct Row
    {
        // Length in UTF-16 units, which is how the managed string counts, not in UTF-8 bytes.
        size_t units;
        const char* tail; // the last unit(s) after the 'x' run
        size_t tailUnits;
        int heapBuffers;
    };
    // The rows sit on both sides of the limit: 499 units need no heap buffer, 500 need one. They
    // also show that units count, not bytes, since 498 x and a two-byte é make 500 bytes in 499
    // units and still convert on the stack.
    const Row rows[] = {
        {1, "\xC3\xA9", 1, 0},           // é
        {499, "\xC3\xA9", 1, 0},         // 498 x + é
        {499, "\xF0\x9F\x98\x80", 2, 0}, // 497 x + a surrogate pair
        {500, "\xE2\x82\xAC", 1, 1},     // 499 x + €
        {500, "\xF0\x9F\x98\x80", 2, 1}, // 498 x + a surrogate pair
        {2000, "x", 1, 1},
    };
    for (const Row& row : rows)
    {
        // The run of x is shortened by the units of the tail: for 499 units with a surrogate pair
        // it is 497 long, followed by four bytes that become two units.
        const std::string text = std::string(row.units - row.tailUnits, 'x') + row.tail;
        ScriptingStringPtr string = scripting_string_new_len(text.data(), static_cast<uint32_t>(text.size()));
        // Reset after the managed string exists, so only the conversion itself is counted.
        ResetTempAllocCount();
        const EngineString converted = ScriptingStringToEngineString(string);
        EXPECT_EQ(row.heapBuffers, TempAllocCount()) << row.units << " units";
        // Built from pointer and size, so a wrong length in the result would show as well.
        EXPECT_EQ(text, std::string(converted.c_str(), converted.size())) << row.units << " units";
        EXPECT_EQ(text, ScriptingStringRefToEngineString(ScriptingStringRef{string}).c_str());
    }
    // A null string and a cell holding null both convert to empty text.
    EXPECT_EQ("", ScriptingStringToEngineString(nullptr));
    EXPECT_EQ("", ScriptingStringRefToEngineString(ScriptingStringRef{nullptr}));

    ScriptingStringRef cell{nullptr};
    EXPECT_TRUE(IsScriptingObjectRefNull(cell));
    // The cell is written through the setter, not by plain assignment, as it stands for a
    // reference held by managed code.
    SetScriptingObjectRef(cell, scripting_string_new_wrapper("ab"));
    EXPECT_FALSE(IsScriptingObjectRefNull(cell));
    // The characters are 16-bit units, so index 1 is the second letter and not the second byte.
    EXPECT_EQ(uint16_t('b'), ScriptingStringRefToChars(cell)[1]);
}

TEST(ScriptingArrays, ElementsSitAfterThe32ByteHeader)
{
    ScriptingArrayPtr numbers = scripting_array_new(CoreClass("System", "Int32"), 4, 3);
    ASSERT_NE(nullptr, numbers);
    EXPECT_EQ(3u, GetScriptingArraySize(numbers));
    // A null array counts as empty, so a loop over its size needs no check of its own.
    EXPECT_EQ(0u, GetScriptingArraySize(nullptr));
    // Element 2 of 4-byte numbers sits at 32 + 2 * 4 = 40.
    EXPECT_EQ(reinterpret_cast<char*>(numbers) + 40, GetScriptingArrayElementPtr(numbers, 2, 4));
    const int32_t value = -5;
    std::memcpy(GetScriptingArrayElementPtr(numbers, 1, 4), &value, sizeof(value));
    int32_t read = 0;
    // Written through the accessor and read back by hand at 32 + 1 * 4 = 36, so the accessor is
    // not checked against itself.
    std::memcpy(&read, reinterpret_cast<char*>(numbers) + 36, sizeof(read));
    EXPECT_EQ(value, read);

    ScriptingArrayPtr objects = scripting_array_new(CoreClass("System", "Object"), 8, 2);
    ScriptingObjectPtr element = scripting_object_new(MiniClass("HandleFace"));
    SetScriptingArrayObjectElement(objects, 1, element);
    EXPECT_EQ(element, GetScriptingArrayObjectElement(objects, 1));
    // A new array of references starts out null, and storing element 1 leaves element 0 alone.
    EXPECT_EQ(nullptr, GetScriptingArrayObjectElement(objects, 0));
    EXPECT_EQ(GetScriptingArrayObjectSlot(objects, 1), GetScriptingArrayObjectElementPtr(objects, 1));
    // References take 8 bytes each, so slot 1 lies at 32 + 8 = 40.
    EXPECT_EQ(reinterpret_cast<char*>(objects) + 40, reinterpret_cast<char*>(GetScriptingArrayObjectSlot(objects, 1)));
}

TEST(ScriptingGCHandles, InvalidHandleAndPinnedHandles)
{
    // Null gives a handle with all bits set, which is different from the value for no handle at
    // all. Reading or freeing the invalid handle must be accepted, as the next two lines do.
    EXPECT_EQ(~uint64_t(0), scripting_gchandle_new(nullptr));
    EXPECT_EQ(nullptr, scripting_gchandle_get_target(kInvalidScriptingGCHandle));
    scripting_gchandle_free(kInvalidScriptingGCHandle);

    ScriptingObjectPtr object = scripting_object_new(MiniClass("HandleFace"));
    const ScriptingGCHandle handle = scripting_gchandle_new(object);
    EXPECT_NE(kNoScriptingGCHandle, handle);
    // The handle type is 64 bits wide, but a real handle fits in the lower 32, so it cannot be
    // confused with the invalid one.
    EXPECT_LE(handle, uint64_t(UINT32_MAX));
    // Slot << 3 | (type + 1): engine handles are pinned (type 3).
    EXPECT_EQ(4u, handle & 7);
    EXPECT_EQ(object, scripting_gchandle_get_target(handle));
    scripting_gchandle_free(handle);
}

TEST(ScriptingGCHandles, ObjectKeptInAHandleCell)
{
    ScriptingClassPtr face = MiniClass("HandleFace");
    // Without a cell there is nowhere to keep a handle, so the result is null.
    EXPECT_EQ(nullptr, GetOrCreateScriptingObjectInHandle(nullptr, face));

    ScriptingGCHandle cell = kNoScriptingGCHandle;
    // The empty cell makes this call create the object and store its handle in the cell. The later
    // call finds that handle and returns the same object.
    ScriptingObjectPtr object = GetOrCreateScriptingObjectInHandle(&cell, face);
    ASSERT_NE(nullptr, object);
    EXPECT_NE(kNoScriptingGCHandle, cell);
    EXPECT_EQ(object, scripting_gchandle_get_target(cell));
    // The new object's first field points back at the cell.
    EXPECT_EQ(reinterpret_cast<Object*>(&cell), GetCachedPtrFromScriptingWrapper(object));
    EXPECT_EQ(object, GetOrCreateScriptingObjectInHandle(&cell, face));
    scripting_gchandle_free(cell);
}

TEST(ScriptingWrappers, BridgeHandlesAndCachedPointer)
{
    ScriptingObjectPtr wrapper = scripting_object_new(MiniClass("HandleFace"));
    // An invented address that this test stores and compares but does not read through.
    Object* native = reinterpret_cast<Object*>(uintptr_t(0x1230));
    EXPECT_EQ(nullptr, GetCachedPtrFromScriptingWrapper(nullptr));
    // Writing to a null wrapper is accepted and has no effect, to match the read above that gives
    // null.
    SetCachedPtrInScriptingWrapper(nullptr, native);

    ScriptingBridge& bridge = GetScriptingBridge();
    // The bridge has its own pointer type for managed objects, hence the casts. The value is read
    // back through the free function to show that both use the same field.
    bridge.SetCachedPtrInScriptingWrapper(reinterpret_cast<ScriptingObject*>(wrapper), native);
    EXPECT_EQ(native, GetCachedPtrFromScriptingWrapper(wrapper));
    const ScriptingGCHandle handle = bridge.GCHandleNew(reinterpret_cast<ScriptingObject*>(wrapper));
    EXPECT_EQ(wrapper, scripting_gchandle_get_target(handle));
    bridge.GCHandleFree(handle);
    // An object that never bound a wrapper frees the absent handle.
    bridge.GCHandleFree(kNoScriptingGCHandle);
    // The bridge passes on the invalid handle for null, so its callers see the same two special
    // values as the layer's own.
    EXPECT_EQ(kInvalidScriptingGCHandle, bridge.GCHandleNew(nullptr));
    EXPECT_EQ(nullptr, ScriptingNullObjectOfClass(MiniClass("HandleFace")));
}

TEST(ScriptingConstruction, DefaultConstructorExceptionIsLogged)
{
    ResetLoggedExceptions();
    // Neither a null object nor a constructor that returns normally may leave an entry, so the
    // single one found below belongs to RaisingConstructor.
    RunDefaultConstructorLogged(nullptr);
    RunDefaultConstructorLogged(scripting_object_new(MiniClass("HandleFace")));
    EXPECT_TRUE(LoggedExceptions().empty());

    // The exception ends in the log and does not reach the caller, which gets no sign of it. The
    // entry carries identifier 0 and no prefix.
    RunDefaultConstructorLogged(scripting_object_new(MiniClass("RaisingConstructor")));
    ASSERT_EQ(1u, LoggedExceptions().size());
    EXPECT_EQ(0, LoggedExceptions()[0].instanceID);
    EXPECT_EQ(nullptr, LoggedExceptions()[0].prefix);
    EXPECT_STREQ("InvalidOperationException", scripting_class_get_name(scripting_object_get_class(LoggedExceptions()[0].exception)));
}

TEST(ScriptingSerializationSupport, ListClassesAndFieldTexts)
{
    for (const auto& [flags, expected] :
         std::vector<std::pair<uint32_t, bool>>{{6, true}, {0x16, true}, {7, false}, {1, false}, {0, false}})
        EXPECT_EQ(expected, IsPublicFieldFlags(flags)) << flags;

    // The list class is taken from the type of a field, which gives a concrete instantiation and
    // not the open generic definition.
    ScriptingClassPtr list =
        scripting_class_from_type(scripting_field_get_type(scripting_class_get_field_from_name(MiniClass("Counter"), "Items")));
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(IsGenericListClass(list));
    EXPECT_FALSE(IsGenericDictionaryClass(list));
    EXPECT_FALSE(IsGenericListClass(MiniClass("Counter")));
    EXPECT_FALSE(IsGenericListClass(nullptr));
    ScriptingFieldPtr items = GetGenericListItemsField(list);
    ASSERT_NE(nullptr, items);
    EXPECT_STREQ("_items", scripting_field_get_name(items));
    // A class that is not a generic list gives null and not some field that happens to fit.
    EXPECT_EQ(nullptr, GetGenericListItemsField(MiniClass("Counter")));

    ScriptingFieldPtr shade = scripting_class_get_field_from_name(LookupScriptingClass("Mini", "Mini", "Calc/Nested"), "Shade");
    ASSERT_NE(nullptr, shade);
    // The message names the enum with its namespace but the class by its short name alone, so
    // Nested appears without Calc.
    EXPECT_EQ("Unsupported enum type 'Mini.Color' used for field 'Shade' in class 'Nested'", FormatUnsupportedEnumFieldError(shade));
}

// ---- Foreign threads ---------------------------------------------------------

struct ThreadReport
{
    // Each report is filled in by one worker and read after that thread was joined or had counted
    // down, so it needs no lock.
    bool attached = false;
    bool hadManagedThread = false;
};

TEST(ScriptingForeignThreads, FourEntriesAndAFifthThreadIsRefused)
{
    // Counts down once for each attached worker, so the main thread goes on only when the table is
    // full.
    std::latch holding(kMaxAttachedScriptingThreads);
    std::latch release(1);
    // Sized before any thread starts: each worker writes its own element, and growing the vector
    // later would move the elements under them.
    std::vector<ThreadReport> reports(kMaxAttachedScriptingThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kMaxAttachedScriptingThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                // The attachment lasts until the end of the lambda, and so beyond the wait below.
                // That is what keeps all entries taken at the same time.
                ScopedThreadAttach attach(scripting_domain_get());
                reports[i].attached = attach.IsAttached();
                reports[i].hadManagedThread = scripting_thread_current() != nullptr;
                holding.count_down();
                release.wait();
            });
    holding.wait();

    ThreadReport fifth;
    std::thread(
        [&]
        {
            // With no entry left the call returns null and the thread stays unknown to the
            // runtime. It has nothing to detach either, so the detach below reports false.
            fifth.attached = AttachCurrentThreadToScripting(scripting_domain_get()) != nullptr;
            fifth.hadManagedThread = scripting_thread_current() != nullptr;
            EXPECT_FALSE(DetachCurrentThreadFromScripting());
        })
        .join();
    EXPECT_FALSE(fifth.attached);
    EXPECT_FALSE(fifth.hadManagedThread);

    // The workers wait on this latch, so it must open before the joins or neither side would go
    // on.
    release.count_down();
    for (std::thread& thread : threads)
        thread.join();
    for (const ThreadReport& report : reports)
    {
        EXPECT_TRUE(report.attached);
        EXPECT_TRUE(report.hadManagedThread);
    }

    // Detached to a count of 0, the entries are free again.
    ThreadReport later;
    // Runs after the joins, when every worker has left its scope and given its entry back.
    std::thread(
        [&]
        {
            ScopedThreadAttach attach(scripting_domain_get());
            later.attached = attach.IsAttached();
        })
        .join();
    EXPECT_TRUE(later.attached);
}

TEST(ScriptingForeignThreads, NestedAttachKeepsOneEntry)
{
    // The second thread takes entry 1; once the first frees entry 0, a nested
    // attach of the second must count on its own entry, not claim entry 0.
    std::latch firstAttached(1), secondAttached(1), firstDetached(1);
    // Filled by the second thread alone and read after both joins.
    std::vector<bool> attachedAfter;
    std::thread first(
        [&]
        {
            AttachCurrentThreadToScripting(scripting_domain_get());
            firstAttached.count_down();
            secondAttached.wait();
            EXPECT_TRUE(DetachCurrentThreadFromScripting());
            firstDetached.count_down();
        });
    std::thread second(
        [&]
        {
            firstAttached.wait();
            ASSERT_NE(nullptr, AttachCurrentThreadToScripting(scripting_domain_get()));
            secondAttached.count_down();
            firstDetached.wait();
            // The count on this thread's entry is now 2, so two detaches are needed to leave the
            // runtime.
            ASSERT_NE(nullptr, AttachCurrentThreadToScripting(scripting_domain_get()));
            // Lowers the count from 2 to 1, which succeeds but leaves the thread attached, hence
            // the true recorded next.
            EXPECT_TRUE(DetachCurrentThreadFromScripting());
            attachedAfter.push_back(scripting_thread_current() != nullptr);
            // Takes the count to 0 and really detaches, so the thread has no managed thread
            // afterwards.
            EXPECT_TRUE(DetachCurrentThreadFromScripting());
            attachedAfter.push_back(scripting_thread_current() != nullptr);
            // One detach more than there were attaches finds no entry for this thread and reports
            // false.
            EXPECT_FALSE(DetachCurrentThreadFromScripting());
        });
    first.join();
    second.join();
    EXPECT_EQ((std::vector<bool>{true, false}), attachedAfter);
}
} // namespace
