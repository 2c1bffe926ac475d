// The liveness walk over the LivenessFixtures assembly on the collector: what
// the walk reaches through fields, structs, arrays and statics, what the filter
// lets it mark and report, cycles and repeated walks, the report batches, the
// growth of its lists, and the marks cleared at the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cmake/TestMain/TestEnvironment.h"
#include "libtarvic/gc/Bdwgc.h"
#include "libtarvic/include/tarvic-api.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Liveness.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/vm/Tests/MiniRuntimeEnvironment.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

// Only the initialiser matters, nothing reads the variable. It points the runtime at the data
// folder of the fixture assembly, so the tests here see those classes and not the Mini program.
[[maybe_unused]] const ::testing::Environment* const s_Environment =
    KORVA_TEST_ENVIRONMENT(new MiniRuntimeEnvironment(std::string(LIVENESS_FIXTURES_DATA_DIR) + "/Managed"));

// The class is initialised before it is handed out, because the callers go on to use its field
// offsets, its collector descriptor and its static block.
TarvicClass* FixtureClass(const char* name)
{
    TarvicClass* klass = Image::ClassFromName(Assembly::GetImage(Assembly::Load("LivenessFixtures")), "LivenessFixtures", name);
    EXPECT_NE(nullptr, klass) << name;
    Class::Init(klass);
    return klass;
}

// No constructor runs. The tests fill in the references they need with SetField, and the other
// fields keep what the allocation gave them.
TarvicObject* NewFixture(const char* className)
{
    return Object::New(FixtureClass(className));
}

// The address of a field named by a path ("Slot.Inner.Deep") from base, the
// object's start or a static block.
uint8_t* FieldAddress(uint8_t* base, TarvicClass* klass, const std::string& path)
{
    uint8_t* address = base;
    // Each turn resolves one name of the path. For "Slot.Inner.Deep" start is 0, then 5, then 11,
    // and the third turn finds no dot and returns.
    for (size_t start = 0;;)
    {
        const size_t dot = path.find('.', start);
        // When no dot is left, dot is npos and dot - start is a very large count, which substr
        // cuts down to the rest of the path.
        TarvicFieldInfo* field = Class::GetFieldFromName(klass, path.substr(start, dot - start).c_str());
        EXPECT_NE(nullptr, field) << path;
        address += field->offset;
        if (dot == std::string::npos)
            return address;
        // Inside a value, offsets still count the object header.
        klass = Class::FromType(field->type);
        // Without this the header would be counted once for each nested value. With a 16-byte
        // header, a struct field at offset 24 whose wanted member has offset 16 lies at 24 + 16 -
        // 16 = 24 from the start of the object.
        address -= sizeof(TarvicObject);
        start = dot + 1;
    }
}

void Store(uint8_t* address, TarvicObject* value)
{
    // A plain pointer copy works for every place the tests write to: object fields, structs inside
    // them, array elements and static blocks. It checks no types, which lets a test put a Target
    // into a string field.
    std::memcpy(address, &value, sizeof(value));
}

void SetField(TarvicObject* object, const std::string& path, TarvicObject* value)
{
    Store(FieldAddress(reinterpret_cast<uint8_t*>(object), Object::GetClass(object), path), value);
}

void SetStatic(const char* className, const std::string& path, TarvicObject* value)
{
    TarvicClass* klass = FixtureClass(className);
    // A static block has no object header, so the offset of the first field counts from the start
    // of the block itself.
    Store(FieldAddress(static_cast<uint8_t*>(Class::GetStaticFieldData(klass)), klass, path), value);
}

TarvicArray* NewArray(const char* elementClass, int32_t length)
{
    return Array::New(FixtureClass(elementClass), length);
}

void SetElement(TarvicArray* array, uint32_t index, TarvicObject* value)
{
    // The stride is one pointer, so this fits only arrays of references. The struct array case
    // below takes its stride from the array's class.
    Store(Array::GetElementAddress(array, sizeof(TarvicObject*), index), value);
}

TarvicArray* ArrayOfTargets(int32_t count)
{
    TarvicArray* array = Array::New(g_CoreClasses.objectClass, count);
    // The array is the only place that keeps these objects. A test that clears an element
    // therefore drops its Target, which the growth test depends on.
    for (int32_t i = 0; i < count; ++i)
        SetElement(array, uint32_t(i), NewFixture("Target"));
    return array;
}

// The walk marks an object by setting the lowest bit of its class pointer, a bit that is zero in
// an aligned address. While an object is marked, its klass must not be followed as it stands.
bool IsMarked(const TarvicObject* object)
{
    return (reinterpret_cast<uintptr_t>(object->klass) & 1) != 0;
}

// What one walk hands its callbacks. The world callbacks take no user data,
// so the recorder of the running walk is a global. Its vectors get their room
// before the walk: nothing may allocate while the world is stopped.
struct LivenessRecord
{
    std::vector<TarvicObject*> reported;
    std::vector<int32_t> batches;
    int stops = 0;
    int starts = 0;
    std::function<void()> onFirstGrowth;

    // The largest test reports 5,000 objects, and at most 64 to a batch that makes 79 batches.
    // Both lists therefore stay within their reserved room and the callbacks never allocate.
    LivenessRecord()
    {
        reported.reserve(20000);
        batches.reserve(1000);
    }
};

// Must point at a live record from before Begin until End has returned, because the world
// callbacks use it without a check.
LivenessRecord* s_LivenessRecord = nullptr;

void RecordReport(TarvicObject** objects, int32_t count, void* userData)
{
    auto* record = static_cast<LivenessRecord*>(userData);
    // The objects are copied out at once, so nothing here depends on the batch array after the
    // callback returns.
    record->reported.insert(record->reported.end(), objects, objects + count);
    record->batches.push_back(count);
}

void RecordWorldStopping()
{
    ++s_LivenessRecord->stops;
}

void RecordWorldStarted()
{
    // The count goes up before it is tested, so the first start sees 1. The hook is emptied as it
    // is taken out and runs at most once. In a walk without a growth the first start is the one
    // from End, so a test that sets the hook must also force a growth.
    ++s_LivenessRecord->starts;
    // The first start before End is a growth's.
    if (s_LivenessRecord->starts == 1 && s_LivenessRecord->onFirstGrowth)
        std::exchange(s_LivenessRecord->onFirstGrowth, nullptr)();
}

LivenessState* BeginRecorded(LivenessRecord& record, TarvicClass* filter, int32_t maxCount = 0)
{
    // Begin itself stops the world and calls back, so the recorder has to be in place before it is
    // called.
    s_LivenessRecord = &record;
    return Liveness::Begin(filter, maxCount, &RecordReport, &record, &RecordWorldStarted, &RecordWorldStopping);
}

// Takes its argument by value, so the caller's list keeps the order in which the objects were
// reported.
std::vector<TarvicObject*> Sorted(std::vector<TarvicObject*> objects)
{
    std::sort(objects.begin(), objects.end());
    return objects;
}

// Each case builds a small graph and walks it with Target as the filter. The report must be
// exactly the listed targets, and the marks must be gone afterwards.
TEST(TarvicLiveness, ReachesTargetsThroughEveryKindOfHolder)
{
    struct Graph
    {
        TarvicObject* root = nullptr;
        // Every object the walk has to report. The root is not among them, as it does not pass the
        // filter.
        std::vector<TarvicObject*> targets;
    };
    const struct
    {
        const char* holder;
        std::function<Graph()> make;
    } cases[] = {
        {"a field of an object with a bitmap descriptor",
         []
         {
             Graph graph{NewFixture("Node"), {NewFixture("Target")}};
             SetField(graph.root, "Second", graph.targets[0]);
             return graph;
         }},
        {"a subclass of the filter and the reference it holds",
         []
         {
             // The first target passes the filter as a subclass and must also be walked through,
             // since the second can be reached only from its Next field.
             Graph graph{NewFixture("Node"), {NewFixture("DerivedTarget"), NewFixture("Target")}};
             SetField(graph.root, "First", graph.targets[0]);
             SetField(graph.targets[0], "Next", graph.targets[1]);
             return graph;
         }},
        {"an element of an object array",
         []
         {
             // Element 0 stays null and element 2 is a Plain outside the filter, so the walk has
             // to step over both kinds and report only element 1.
             TarvicArray* array = Array::New(g_CoreClasses.objectClass, 3);
             Graph graph{reinterpret_cast<TarvicObject*>(array), {NewFixture("Target")}};
             SetElement(array, 1, graph.targets[0]);
             SetElement(array, 2, NewFixture("Plain"));
             return graph;
         }},
        {"a struct field, a struct inside it and a generic struct",
         []
         {
             // Three separate targets show which of the three layouts was missed when the
             // comparison fails.
             Graph graph{NewFixture("SlotHolder"), {NewFixture("Target"), NewFixture("Target"), NewFixture("Target")}};
             SetField(graph.root, "Slot.Item", graph.targets[0]);
             SetField(graph.root, "Slot.Inner.Deep", graph.targets[1]);
             SetField(graph.root, "Carried.Value", graph.targets[2]);
             return graph;
         }},
        {"elements of a struct array",
         []
         {
             // Only the first and the last of the 70 elements hold targets, so a walk that stops
             // early or uses a wrong stride misses the one at index 69.
             TarvicArray* array = NewArray("Slot", 70);
             const uint32_t size = Array::GetElementSize(Object::GetClass(reinterpret_cast<TarvicObject*>(array)));
             TarvicClass* slot = FixtureClass("Slot");
             Graph graph{reinterpret_cast<TarvicObject*>(array), {NewFixture("Target"), NewFixture("Target")}};
             // A struct array element is a value: its field offsets count the header.
             Store(FieldAddress(Array::GetElementAddress(array, size, 0) - sizeof(TarvicObject), slot, "Item"), graph.targets[0]);
             // Taking the header size off the element's address makes up for the header that the
             // first field offset includes. FieldAddress itself corrects only for the nested
             // levels after that.
             Store(FieldAddress(Array::GetElementAddress(array, size, 69) - sizeof(TarvicObject), slot, "Inner.Deep"), graph.targets[1]);
             return graph;
         }},
        {"fields beyond what a descriptor covers",
         []
         {
             Graph graph{NewFixture("Wide"), {NewFixture("Target"), NewFixture("Target"), NewFixture("Target")}};
             SetField(graph.root, "Near", graph.targets[0]);
             SetField(graph.root, "Far", graph.targets[1]);
             SetField(graph.root, "FarSlot.Inner.Deep", graph.targets[2]);
             return graph;
         }},
    };
    // The last case is meant for a class without a descriptor. If Wide had one, the case would
    // pass without testing that path.
    ASSERT_EQ(nullptr, FixtureClass("Wide")->gcDescriptor);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.holder);
        Graph graph = c.make();
        LivenessRecord record;
        LivenessState* state = BeginRecorded(record, FixtureClass("Target"));
        Liveness::FromRoot(graph.root, state);
        Liveness::End(state);
        // Sorting leaves the order of the report open but keeps duplicates, so an object reported
        // twice still fails the comparison.
        EXPECT_EQ(Sorted(graph.targets), Sorted(record.reported));
        EXPECT_FALSE(IsMarked(graph.root));
        for (TarvicObject* target : graph.targets)
            EXPECT_FALSE(IsMarked(target));
    }
}

TEST(TarvicLiveness, TheFilterDecidesWhatIsMarkedAndReported)
{
    // The graph is root to plain and node, and node to target, so target can be reached only
    // through an object that the first filter leaves out.
    TarvicObject* root = NewFixture("Node");
    TarvicObject* plain = NewFixture("Plain");
    TarvicObject* node = NewFixture("Node");
    TarvicObject* target = NewFixture("Target");
    SetField(root, "First", plain);
    SetField(root, "Second", node);
    SetField(node, "First", target);

    const struct
    {
        TarvicClass* filter;
        bool plainMarked;
        std::vector<TarvicObject*> reported;
    } cases[] = {
        // Without references and outside the filter: not even marked. The node
        // is walked through for its target but not reported.
        {FixtureClass("Target"), false, {target}},
        {nullptr, true, {plain, node, target}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.filter != nullptr ? c.filter->name : "no filter");
        LivenessRecord record;
        LivenessState* state = BeginRecorded(record, c.filter);
        Liveness::FromRoot(root, state);
        // The marks exist only until End clears them, so they are read here. They are kept in
        // plain variables and checked after End, because a failing check may allocate and the
        // world is still stopped.
        const bool plainMarked = IsMarked(plain);
        const bool nodeMarked = IsMarked(node);
        const bool targetMarked = IsMarked(target);
        Liveness::End(state);
        EXPECT_EQ(c.plainMarked, plainMarked);
        // The node is marked under both filters: it can hold references, so the walk needs the
        // mark to avoid visiting it again.
        EXPECT_TRUE(nodeMarked);
        EXPECT_TRUE(targetMarked);
        EXPECT_EQ(Sorted(c.reported), Sorted(record.reported));
        for (TarvicObject* object : {root, plain, node, target})
            EXPECT_FALSE(IsMarked(object));
    }
}

TEST(TarvicLiveness, ReportsEachObjectOnceAcrossCyclesAndLaterWalks)
{
    // a and b refer to each other and both to t; c, walked second, to t and u.
    TarvicObject* a = NewFixture("Node");
    TarvicObject* b = NewFixture("Node");
    TarvicObject* c = NewFixture("Node");
    TarvicObject* t = NewFixture("Target");
    TarvicObject* u = NewFixture("Target");
    SetField(a, "First", b);
    SetField(b, "First", a);
    SetField(a, "Second", t);
    SetField(b, "Second", t);
    SetField(c, "First", t);
    SetField(c, "Second", u);

    LivenessRecord record;
    // Both walks share one state, and the marks of the first stay in place until End. That is what
    // keeps t out of the second report.
    LivenessState* state = BeginRecorded(record, nullptr);
    Liveness::FromRoot(a, state);
    // Only the size is taken between the walks. The lists are split after End, when allocating is
    // allowed again.
    const size_t firstWalk = record.reported.size();
    Liveness::FromRoot(c, state);
    Liveness::End(state);

    const std::vector<TarvicObject*> first(record.reported.begin(), record.reported.begin() + firstWalk);
    const std::vector<TarvicObject*> second(record.reported.begin() + firstWalk, record.reported.end());
    // The root is reported only because the cycle leads back to it.
    EXPECT_EQ(Sorted({a, b, t}), Sorted(first));
    // t still carries its mark from the first walk, and nothing refers back to c, so u is the only
    // new object.
    EXPECT_EQ(std::vector<TarvicObject*>{u}, second);
    for (TarvicObject* object : {a, b, c, t, u})
        EXPECT_FALSE(IsMarked(object));
}

TEST(TarvicLiveness, StaticFieldsOutsideTheCoreLibraryAreRoots)
{
    TarvicClass* dbNull = g_CoreClasses.dbNullClass;
    ASSERT_NE(nullptr, dbNull);
    // The static constructor has to run first, since it creates the object that DBNull.Value
    // refers to. Before that the field would be null.
    Runtime::ClassInit(dbNull);
    TarvicObject* dbNullValue = nullptr;
    std::memcpy(&dbNullValue, FieldAddress(static_cast<uint8_t*>(Class::GetStaticFieldData(dbNull)), dbNull, "Value"), sizeof(dbNullValue));
    ASSERT_NE(nullptr, dbNullValue);

    TarvicObject* held = NewFixture("Target");
    TarvicObject* inSlot = NewFixture("Target");
    TarvicObject* deep = NewFixture("Target");
    TarvicObject* text = NewFixture("Target");
    // The last two rows belong together: the same object is left out when only a core library
    // static holds it and reported when a fixture static does. What counts is where the static
    // lives, not the class of the object.
    const struct
    {
        const char* what;
        TarvicClass* filter;
        TarvicObject* held;
        std::vector<TarvicObject*> reported;
    } cases[] = {
        {"references and structs of a fixture class", FixtureClass("Target"), held, {held, inSlot, deep}},
        // DBNull.Value lives in a static of the core library.
        {"the core library's statics", dbNull, nullptr, {}},
        {"a core-library object held by a fixture static", dbNull, dbNullValue, {dbNullValue}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Held differs from row to row and is written each time, so the null in the second row
        // also removes the Target that the first row left there.
        SetStatic("Roots", "Held", c.held);
        SetStatic("Roots", "HeldSlot.Item", inSlot);
        SetStatic("Roots", "HeldSlot.Inner.Deep", deep);
        // A string-typed static is never followed, whatever it holds.
        SetStatic("Roots", "Text", text);
        LivenessRecord record;
        LivenessState* state = BeginRecorded(record, c.filter);
        Liveness::FromStatics(state);
        Liveness::End(state);
        EXPECT_EQ(Sorted(c.reported), Sorted(record.reported));
    }
    // Statics outlive the test, so they are cleared to keep later walks from finding these
    // objects. Text also gets rid of a value that is not a string.
    for (const char* field : {"Held", "HeldSlot.Item", "HeldSlot.Inner.Deep", "Text"})
        SetStatic("Roots", field, nullptr);
    for (TarvicObject* object : {held, inSlot, deep, text, dbNullValue})
        EXPECT_FALSE(IsMarked(object));
}

TEST(TarvicLiveness, ReportsInBatchesOfAtMost64ThroughTheEmbeddingInterface)
{
    // 130 targets give two full batches and a rest of 2, exactly 64 give one batch with no empty
    // one after it, and with no targets the callback is not called at all.
    const struct
    {
        int32_t targets;
        std::vector<int32_t> batches;
    } cases[] = {{130, {64, 64, 2}}, {64, {64}}, {1, {1}}, {0, {}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.targets);
        TarvicArray* array = ArrayOfTargets(c.targets);
        LivenessRecord record;
        // This test calls the embedding interface directly and not BeginRecorded, so it has to set
        // the recorder itself.
        s_LivenessRecord = &record;
        TarvicLivenessState* state =
            tarvic_liveness_begin(FixtureClass("Target"), 0, &RecordReport, &record, &RecordWorldStarted, &RecordWorldStopping);
        tarvic_liveness_from_root(reinterpret_cast<TarvicObject*>(array), state);
        tarvic_liveness_end(state);
        EXPECT_EQ(c.batches, record.batches);
        EXPECT_EQ(size_t(c.targets), record.reported.size());
        // One stop from begin and one start from end: even 130 objects fit into the lists without
        // a growth.
        EXPECT_EQ(1, record.stops);
        EXPECT_EQ(1, record.starts);
    }
}

TEST(TarvicLiveness, ListsSizedFromTheMaximumCountKeepTheWorldStopped)
{
    // With a maximum count of 0 the lists start at room for 4,000 processed
    // objects, so 5,000 need one growth, which restarts the world once.
    const struct
    {
        int32_t maxCount;
        int worldStops;
    } cases[] = {{5000, 1}, {0, 2}};
    // Both rows walk the same array, which works only because End clears every mark. Marks left by
    // the first row would make the second report too little.
    TarvicArray* array = ArrayOfTargets(5000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.maxCount);
        LivenessRecord record;
        LivenessState* state = BeginRecorded(record, nullptr, c.maxCount);
        Liveness::FromRoot(reinterpret_cast<TarvicObject*>(array), state);
        Liveness::End(state);
        EXPECT_EQ(c.worldStops, record.stops);
        EXPECT_EQ(c.worldStops, record.starts);
        std::vector<TarvicObject*> reported = Sorted(record.reported);
        EXPECT_EQ(5000u, reported.size());
        // Equal pointers lie next to each other once sorted, so finding no equal neighbours means
        // that no object was reported twice across the growth.
        EXPECT_EQ(reported.end(), std::adjacent_find(reported.begin(), reported.end()));
        EXPECT_EQ(0, std::count_if(reported.begin(), reported.end(), IsMarked));
    }
}

TEST(TarvicLiveness, ObjectsOnlyTheWalkHoldsSurviveAGrowth)
{
    // While the world runs for the growth, the objects lose every other
    // reference and the collector runs; what it frees it hands out again.
    // The walk's lists must keep them alive, or the walk would mark and report
    // memory that now holds other objects.
    TarvicClass* target = FixtureClass("Target");
    TarvicArray* array = ArrayOfTargets(5000);
    LivenessRecord record;
    // The growth comes at the 4,001st element; the 4,000 before it are walked.
    record.onFirstGrowth = [array]
    {
        // Indices 0 to 3,999 have been walked, so only the walk's own lists still know these
        // objects. The later elements must stay, as the walk has yet to read them from the array.
        for (uint32_t i = 0; i < 4000; ++i)
            SetElement(array, i, nullptr);
        GC_gcollect();
        // 5,000 new objects are more than the 4,000 that lost their element, so memory freed by
        // mistake is likely to be reused and to show up with the class Plain.
        for (int i = 0; i < 5000; ++i)
            NewFixture("Plain");
    };
    LivenessState* state = BeginRecorded(record, nullptr, 0);
    Liveness::FromRoot(reinterpret_cast<TarvicObject*>(array), state);
    Liveness::End(state);
    // The second stop proves that a growth took place and the hook ran. Without it the checks
    // below would pass without testing anything.
    ASSERT_EQ(2, record.stops);
    ASSERT_EQ(5000u, record.reported.size());
    // Comparing class pointers catches reused memory and leftover marks alike, since a set lowest
    // bit also makes klass differ from target.
    EXPECT_EQ(0, std::count_if(record.reported.begin(), record.reported.end(),
                               [target](const TarvicObject* object) { return object->klass != target; }));
}
} // namespace
