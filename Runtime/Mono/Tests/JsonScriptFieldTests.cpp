// Script fields through the JSON kinds, over the Test classes of the fixture
// assembly: the module's hooks and the cache's entries, the probe's fixed text
// and its read back, a round trip per field kind with its member text, and the
// edge rows of the read and write commands.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Runtime/Services/IMGUI.h"
#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Curves/Gradient.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/JSON/JsonReadTransfer.h"
#include "Runtime/JSON/JsonWriteTransfer.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Mono/JsonScriptFieldCommands.h"
#include "Runtime/Mono/JsonSerializationModule.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptTransferCommands.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/PlatformQueries/PlatformQueriesModule.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using behaviour_testing::FixtureClass;
using behaviour_testing::TakeJournal;

// Looks the class up in the fixture's Test namespace. A wrong name fails the test at once but does
// not stop it: gtest's ASSERT macros need a void function, so this uses EXPECT and hands the null
// on to the caller.
ScriptingClassPtr TestClass(const char* name)
{
    ScriptingClassPtr klass = FixtureClass("Test", name);
    EXPECT_NE(klass, nullptr) << name;
    return klass;
}

// No constructor is called here, so a test sets each field it relies on through SetField,
// SetArrayField or FieldObject. Fields that are left alone are the null and zero cases of many
// rows below.
ScriptingObjectPtr NewObject(const char* className)
{
    ScriptingObjectPtr object = scripting_object_new(TestClass(className));
    EXPECT_NE(object, nullptr);
    return object;
}

// The search starts at the object's runtime class, so the caller needs no class at hand. A
// misspelt name records a failure with that name and returns null, which the offset lookups of
// SetField and GetField then receive.
ScriptingFieldPtr FieldOf(ScriptingObjectPtr object, const char* name)
{
    ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    EXPECT_NE(field, nullptr) << name;
    return field;
}

// Copies the raw bytes of the value over the field, counting the offset from the object pointer.
// Nothing checks that sizeof(T) fits the field, so callers spell the type out:
// SetField<uint8_t>(o, "flag", 1) writes one byte, where a deduced int would write four and run
// into the neighbouring field.
template <class T> void SetField(ScriptingObjectPtr object, const char* name, const T& value)
{
    std::memcpy(reinterpret_cast<char*>(object) + scripting_field_get_offset(FieldOf(object, name)), &value, sizeof(T));
}

// The mirror of SetField, with the same demand on the size of T. For a reference field T is a
// pointer type, so comparing two results tests whether they are the same object and not whether
// their contents are equal.
template <class T> T GetField(ScriptingObjectPtr object, const char* name)
{
    T value;
    std::memcpy(&value, reinterpret_cast<char*>(object) + scripting_field_get_offset(FieldOf(object, name)), sizeof(T));
    return value;
}

// The element classes of the array rows come from here. Unlike TestClass it does not check the
// result, so a wrong name only shows up when the array is made.
ScriptingClassPtr CoreClass(const char* name)
{
    return scripting_class_from_name(scripting_get_corlib(), "System", name);
}

// Casts the managed string to an object pointer so that it fits SetField and ObjectArray alike.
// The text carries no length and so ends at its first NUL; the test of an embedded NUL makes its
// string by length instead.
ScriptingObjectPtr Text(const char* text)
{
    return reinterpret_cast<ScriptingObjectPtr>(scripting_string_new_wrapper(text));
}

// Gives null its own marker, because the tests must tell a null string from an empty one: a null
// is written as "" and comes back as an empty string. The result also ends at the first NUL, since
// it is built from a C string.
std::string TextOf(ScriptingObjectPtr text)
{
    return text != nullptr ? std::string(ScriptingStringToEngineString(reinterpret_cast<ScriptingStringPtr>(text)).c_str()) : "<null>";
}

// For elements held by value only. T must have the managed element's size, as it sets both the
// array's stride and the bytes copied: Boolean goes with uint8_t, Char with uint16_t, an enum such
// as Mode with int32_t. References go through ObjectArray.
template <class T> ScriptingArrayPtr ArrayOf(ScriptingClassPtr elementClass, const std::vector<T>& values)
{
    ScriptingArrayPtr array = scripting_array_new(elementClass, sizeof(T), static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        std::memcpy(GetScriptingArrayElementPtr(array, static_cast<int32_t>(i), sizeof(T)), &values[i], sizeof(T));
    return array;
}

// Stores references through the array's own element setter rather than by a byte copy. Null
// entries are allowed, and several rows use them to see what a null string, curve or object is
// written as.
ScriptingArrayPtr ObjectArray(ScriptingClassPtr elementClass, const std::vector<ScriptingObjectPtr>& values)
{
    ScriptingArrayPtr array = scripting_array_new(elementClass, sizeof(void*), static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        SetScriptingArrayObjectElement(array, static_cast<int32_t>(i), values[i]);
    return array;
}

// Stores the array (for a list field: as its items, with the count).
void SetArrayField(ScriptingObjectPtr object, const char* name, ScriptingArrayPtr array, int32_t count)
{
    ScriptingArrayOrListField accessor(ScriptFieldOwner{true, object, scripting_object_get_class(object), -1}, FieldOf(object, name));
    // The count matters for lists, where it may be smaller than the array. The numberList row
    // stores eight slots with count 3 and expects [4,5,6], so the spare slots must not be written.
    accessor.SetArray(ScriptingArrayWithCount{array, count});
}

// For a list this returns the items array together with the used count, and the two lengths need
// not agree. A test that cares about spare slots has to check both, as the list reuse test does.
ScriptingArrayWithCount GetArrayField(ScriptingObjectPtr object, const char* name)
{
    ScriptingArrayOrListField accessor(ScriptFieldOwner{true, object, scripting_object_get_class(object), -1}, FieldOf(object, name));
    return accessor.GetArray();
}

// The object of a class field, made and stored when it is null.
ScriptingObjectPtr FieldObject(ScriptingObjectPtr object, const char* name)
{
    // The object returned is the one the owner now holds, so a SetField on it changes what the
    // owner writes. NewProbe fills nested.speed this way.
    return static_cast<ScriptingObjectPtr>(
        GetOrCreateFieldObject(FieldOf(object, name), ScriptFieldOwner{true, object, scripting_object_get_class(object), -1}, true).data);
}

// A managed wrapper of the engine class whose first field points at the record.
template <class Record> ScriptingObjectPtr Wrapper(ScriptingClassPtr klass, Record* record)
{
    ScriptingObjectPtr wrapper = scripting_object_new(klass);
    // The first field lies 16 bytes into the object. Only the record's address is stored there, so
    // the wrapper does not own the record: the record has to outlive each transfer through the
    // wrapper, and a read fills the test's own variable directly.
    std::memcpy(reinterpret_cast<char*>(wrapper) + 16, &record, sizeof(record));
    return wrapper;
}

// Finds the class by name among the engine's classes. The style test calls Wrapper itself, because
// its style class is one of the Test classes.
template <class Record> ScriptingObjectPtr EngineWrapper(const char* engineClass, Record* record)
{
    return Wrapper(behaviour_testing::EngineClass(engineClass), record);
}

// Gives compact text of the object's fields. Writing is not free of side effects: a null field of
// a serializable class, or a null element of such a class in an array, is replaced by a new
// instance that stays in the object. The cache is optional, and one test checks that both routes
// give the same text.
std::string WriteJson(ScriptingObjectPtr object, MonoScriptCache* cache = nullptr, uint32_t flags = 0)
{
    JsonWriteTransfer transfer(flags);
    TransferScriptObject(transfer, object, scripting_object_get_class(object), cache);
    std::string text;
    transfer.OutputToString(text, false);
    return text;
}

// Reads into an existing object, in place. Whatever the JSON leaves out is decided per kind: a
// reference, a string or a wrapped record stays as it was, while a number array becomes empty.
void ReadJson(ScriptingObjectPtr object, const std::string& text, uint32_t flags = 0)
{
    JsonReadTransfer transfer(text.c_str(), flags, MemLabel::TempAlloc, false);
    TransferScriptObject(transfer, object, scripting_object_get_class(object), nullptr);
}

// The compact text of one member of a JSON object text; "<absent>" without it.
std::string MemberText(const std::string& json, const char* name)
{
    rapidjson::Document document;
    document.Parse(json.c_str());
    // Text that does not parse leaves the document null, so it lands here too and reads as absent
    // rather than crashing the lookup below.
    if (!document.IsObject() || !document.HasMember(name))
        return "<absent>";
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // Writing the member out again puts it in rapidjson's own form, so expected texts must use
    // that form: whole floats end in .0 and a large double appears as 1e300.
    document[name].Accept(writer);
    return buffer.GetString();
}

// The compact text of a native value written as one member.
template <class Native> std::string NativeText(Native& value)
{
    // Goes through the same writer as a script field but starts from the native object. Rows for
    // curves, gradients and styles compare with this text, so they demand that a script field is
    // written just as the engine type is, without spelling out its members.
    JsonWriteTransfer transfer(0);
    transfer.Transfer(value, "m");
    std::string text;
    transfer.OutputToString(text, false);
    return MemberText(text, "m");
}

// Keeps only the first count entries, in their order, so that a whole cache can be compared with a
// list of kinds in one expectation.
std::vector<int16_t> KindsOf(const ScriptTransferCache& cache)
{
    std::vector<int16_t> kinds;
    for (int32_t i = 0; i < cache.count; ++i)
        kinds.push_back(cache.entries[i].kind);
    return kinds;
}

// The GUI module as far as the serialization asks: its style class.
class FakeIMGUI final : public IIMGUI
{
public:
    // The instance installs itself as the global module for its own lifetime, and its destructor
    // sets the global to null rather than to what was there before. So only one should live at a
    // time, and it must be in scope around each read or write of a style.
    explicit FakeIMGUI(ScriptingClassPtr styleClass) : m_StyleClass(styleClass) { SetIIMGUI(this); }
    ~FakeIMGUI() override { SetIIMGUI(nullptr); }
    // Whatever class the test passes in counts as the style class, which lets FakeStyle stand
    // where the GUI module's class would.
    TarvicClass* GetGUIStyleClass() override { return m_StyleClass; }

private:
    ScriptingClassPtr m_StyleClass;
};

// ---- The module and the cache ------------------------------------------------------------

TEST(JsonScriptFieldModuleTest, TheModuleCallbacksAddTheTwoJsonEntriesToEveryCacheBuiltBetweenThem)
{
    ScriptingClassPtr klass = TestClass("JsonProbe");
    // The kinds expected while the JSON hooks are not registered. Their order matters, because the
    // later check compares them with the first five entries of the longer cache.
    const std::vector<int16_t> streamKinds = {1, 3, 6, 263, 5};
    ScriptTransferBuildState state;
    ScriptTransferCache* without = BuildScriptTransferCommands(klass, state);
    EXPECT_EQ(KindsOf(*without), streamKinds);
    FreeScriptTransferCommands(without);

    // The module's line registers its start and shutdown on the module callbacks.
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    // Other modules may have callbacks registered already, so the test remembers the counts and
    // expects each to grow by exactly one.
    const uint32_t initializeBefore = callbacks.initialize.GetCount();
    const uint32_t cleanupBefore = callbacks.cleanup.GetCount();
    RegisterPlatformQueriesModule();
    ASSERT_EQ(callbacks.initialize.GetCount(), initializeBefore + 1);
    ASSERT_EQ(callbacks.cleanup.GetCount(), cleanupBefore + 1);
    // This runs each callback on the initialize list, not just the one added above. From here
    // until the cleanup call, cache builds include the JSON entries.
    callbacks.initialize.Invoke();

    ScriptTransferCache* with = BuildScriptTransferCommands(klass, state);
    std::vector<int16_t> kinds = KindsOf(*with);
    // Five stream kinds and two JSON kinds make seven. The size is asserted before the line below
    // takes the first five elements, which would otherwise run past the end of a shorter list.
    ASSERT_EQ(kinds.size(), 7u);
    EXPECT_EQ(std::vector<int16_t>(kinds.begin(), kinds.begin() + 5), streamKinds);
    // The hooks run in the order of their addresses: the last two are looked up by kind.
    const ScriptFieldCommandList* read = ScriptTransferCache::FindCommands(*with, kScriptTransferJsonRead);
    const ScriptFieldCommandList* write = ScriptTransferCache::FindCommands(*with, kScriptTransferJsonWrite);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(write, nullptr);
    // 13 fields, the nested class's one child after its command.
    EXPECT_EQ(read->size(), 14u);
    EXPECT_EQ(write->size(), 14u);
    FreeScriptTransferCommands(with);

    // The builder can also be called by hand on a cache of its own, without the module's hooks. It
    // appends its entry even when there is nothing to put in it, so the count is 1 and the command
    // list is empty.
    ScriptTransferCache empty;
    AddJsonWriteCommands(TestClass("Empty"), empty, state);
    ASSERT_EQ(empty.count, 1);
    EXPECT_TRUE(empty.entries[0].commands.empty()) << "a class without fields gets an empty entry";

    // After cleanup a fresh build must be back to the five stream kinds. Caches built earlier are
    // unaffected by this, which is why the test builds a new one.
    callbacks.cleanup.Invoke();
    ScriptTransferCache* after = BuildScriptTransferCommands(klass, state);
    EXPECT_EQ(KindsOf(*after), streamKinds);
    FreeScriptTransferCommands(after);
    // The callback lists are shared by the whole process. Taking both functions off again leaves
    // them as they were found, so that a later test which invokes them does not start the module
    // by surprise.
    callbacks.initialize.Unregister(&JsonSerializationModule::Initialize);
    callbacks.cleanup.Unregister(&JsonSerializationModule::Cleanup);
}

// ---- The probe's text ---------------------------------------------------------------------

constexpr const char* kProbeText =
    "{\"on\":true,\"letter\":65,\"n\":-5,\"id\":-1,\"f\":0.10000000149011612,\"s\":\"\",\"v\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},"
    "\"r\":{\"serializedVersion\":\"2\",\"x\":0.0,\"y\":0.0,\"width\":2.0,\"height\":1.0},\"mask\":{\"serializedVersion\":\"2\",\"m_"
    "Bits\":5},\"arr\":[1,2,3],\"names\":[\"x\"],\"nested\":{\"speed\":2.5},\"target\":{\"m_FileID\":0,\"m_PathID\":0}}";

// Builds the object whose text is kProbeText, so the two must be changed together. The fields s
// and target are left null on purpose: the text shows them as "" and as a reference with both
// numbers 0.
ScriptingObjectPtr NewProbe()
{
    ScriptingObjectPtr probe = NewObject("JsonProbe");
    SetField<uint8_t>(probe, "on", 1);
    // A managed char is a 16-bit code unit and is written as its number, so 'A' appears as 65 in
    // the text.
    SetField<uint16_t>(probe, "letter", 'A');
    SetField<int32_t>(probe, "n", -5);
    SetField<int64_t>(probe, "id", -1);
    // The float is written with the digits of its double value, hence 0.10000000149011612 in the
    // text. Narrowing that back gives the same float, which is why the read test can compare with
    // 0.1f exactly.
    SetField<float>(probe, "f", 0.1f);
    SetField(probe, "v", Vector3f(1, 2, 3));
    SetField(probe, "r", Rectf(0, 0, 2, 1));
    SetField<uint32_t>(probe, "mask", 5);
    SetArrayField(probe, "arr", ArrayOf<int32_t>(CoreClass("Int32"), {1, 2, 3}), 3);
    SetArrayField(probe, "names", ObjectArray(CoreClass("String"), {Text("x")}), 1);
    SetField<float>(FieldObject(probe, "nested"), "speed", 2.5f);
    return probe;
}

TEST(JsonScriptFieldProbeTest, TheWriteEntryGivesTheProbesTextAndTheReadEntryRestoresEveryChangedField)
{
    ScriptingObjectPtr probe = NewProbe();
    EXPECT_EQ(WriteJson(probe), kProbeText);
    EXPECT_EQ(GetField<ScriptingObjectPtr>(probe, "s"), nullptr) << "a null string is written as \"\" and stays null";

    GameObject* gameObject = CreateGameObjectWithName("Probe target");
    // Each field of this second probe starts with a value that differs from the text, so a field
    // the read skipped would still show its old value afterwards.
    ScriptingObjectPtr changed = NewObject("JsonProbe");
    SetField<uint8_t>(changed, "on", 0);
    SetField<uint16_t>(changed, "letter", 'B');
    SetField<int32_t>(changed, "n", 7);
    SetField<int64_t>(changed, "id", 9);
    SetField<float>(changed, "f", 3.0f);
    SetField(changed, "s", Text("other"));
    SetField(changed, "v", Vector3f(9, 9, 9));
    SetField(changed, "r", Rectf(1, 1, 1, 1));
    SetField<uint32_t>(changed, "mask", 0);
    // The array has three elements, as many as the text's arr. The equal length is what makes the
    // read keep this very array, which is checked below by its pointer.
    ScriptingArrayPtr kept = ArrayOf<int32_t>(CoreClass("Int32"), {7, 8, 9});
    SetArrayField(changed, "arr", kept, 3);
    SetArrayField(changed, "names", ObjectArray(CoreClass("String"), {Text("a"), Text("b")}), 2);
    SetField<float>(FieldObject(changed, "nested"), "speed", 0.0f);
    SetField(changed, "target", ScriptingWrapperFor(gameObject));

    ReadJson(changed, kProbeText);
    EXPECT_EQ(GetField<uint8_t>(changed, "on"), 1);
    EXPECT_EQ(GetField<uint16_t>(changed, "letter"), 'A');
    EXPECT_EQ(GetField<int32_t>(changed, "n"), -5);
    EXPECT_EQ(GetField<int64_t>(changed, "id"), -1);
    EXPECT_EQ(GetField<float>(changed, "f"), 0.1f);
    // The source string was null, but its text is "", so the read stores an empty string over
    // "other". A null string therefore does not survive a round trip as null, although both are
    // written the same.
    EXPECT_EQ(TextOf(GetField<ScriptingObjectPtr>(changed, "s")), "");
    EXPECT_EQ(GetField<Vector3f>(changed, "v").y, 2.0f);
    EXPECT_EQ(GetField<Rectf>(changed, "r").width, 2.0f);
    EXPECT_EQ(GetField<uint32_t>(changed, "mask"), 5u);
    EXPECT_EQ(GetField<ScriptingArrayPtr>(changed, "arr"), kept) << "an array of the same length is reused";
    // A file ID of 0 in a member that is present clears the reference. That differs from a missing
    // member, which leaves the reference alone.
    EXPECT_EQ(GetField<ScriptingObjectPtr>(changed, "target"), nullptr);
    EXPECT_EQ(GetArrayField(changed, "names").count, 1);
    // Writing the result again covers what has no expectation of its own above, such as the one
    // name and the nested speed.
    EXPECT_EQ(WriteJson(changed), kProbeText);
}

TEST(JsonScriptFieldProbeTest, TheCachedListsAndTheTemporaryOnesWriteTheSame)
{
    // The hooks have to be in place before the script cache is built, because that build fixes
    // which entries its command cache holds. Built earlier, it would lack the two JSON entries and
    // the count below would be five, not seven.
    JsonSerializationModule::Initialize();
    ScriptingObjectPtr probe = NewProbe();
    MonoScriptCache* cache = BuildMonoScriptCache(TestClass("JsonProbe"), nullptr, 0);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(WriteJson(probe, cache), kProbeText);
    ASSERT_NE(cache->transferCommands, nullptr);
    EXPECT_EQ(cache->transferCommands->count, 7);
    // The hooks only matter while a cache is being built, so they can be withdrawn before this
    // cache is released. Leaving them registered would change the entry counts seen by other
    // tests.
    JsonSerializationModule::Cleanup();
    ReleaseMonoScriptCache(*cache);
}

// ---- A round trip per kind ---------------------------------------------------------------

std::string MatrixText(int setIndex, float value)
{
    std::string text = "{";
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            // The text lists the cells row by row, while the floats are stored column by column.
            // Index 12 is 3 * 4 + 0, so it is row 0, column 3, and appears as e03.
            const int index = column * 4 + row;
            // The text starts as a single brace, so a length above 1 means that a cell has already
            // been written and a comma is due.
            text += std::string(text.size() > 1 ? "," : "") + "\"e" + std::to_string(row) + std::to_string(column) + "\":";
            // The value goes through an int and gets .0 appended, so the helper is right for whole
            // numbers only: 5.0f becomes 5.0, but 2.5f would become 2.0.
            text += index == setIndex ? std::to_string(static_cast<int>(value)) + ".0" : "0.0";
        }
    }
    return text + "}";
}

// The managed layout of Test.JsonCell.
struct Cell
{
    // The fields must match the managed struct byte for byte, because arrays of cells are filled
    // by raw copy. In the JSON, x and y do not stand beside a but inside the nested member at.
    int32_t a;
    float x;
    float y;
};

class JsonScriptFieldRoundTripTest : public ::testing::Test
{
protected:
    // Taking the journal also empties it, so calls recorded by an earlier test do not carry over.
    void SetUp() override { TakeJournal(); }
};

TEST_F(JsonScriptFieldRoundTripTest, EveryFieldKindWritesItsMemberTextAndReadsBackToTheSameText)
{
    using Setter = std::function<void(ScriptingObjectPtr)>;
    ScriptingClassPtr item = TestClass("JsonItem");
    ScriptingClassPtr cell = TestClass("JsonCell");
    GameObject* gameObject = CreateGameObjectWithName("Kinds target");
    // The instance ID is only known at run time, so the expected text of a reference is put
    // together here. The reference moves as that ID in the file ID member, with the path ID at 0.
    const std::string targetText = "{\"m_FileID\":" + std::to_string(gameObject->GetInstanceID()) + ",\"m_PathID\":0}";

    // These natives are declared ahead of the table because its lambdas capture them by reference
    // and the wrappers hold their addresses. They must stay alive until the loop over the rows has
    // finished.
    AnimationCurve curve;
    curve.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f));
    curve.AddKey(AnimationCurve::Keyframe(1.0f, 3.0f));
    AnimationCurve curveCopy;
    Gradient gradient;
    const GradientColorKey colorKeys[3] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 1, 0, 1), 0.5f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    gradient.SetColorKeys(colorKeys, 3);
    Gradient gradientCopy;
    RectOffsetRecord offset{1, 2, 3, 4};
    RectOffsetRecord offsetCopy;
    // The default-constructed values give the expected text for a null wrapper field, which is
    // written as if it held a default record.
    AnimationCurve defaultCurve;
    Gradient defaultGradient;
    RectOffsetRecord defaultOffset;

    struct Row
    {
        const char* field;
        // A row without a setter leaves the field as NewObject made it, and so tests how a null or
        // empty field is written.
        Setter set;
        std::string member;
        // Gives the read's instance the wrappers whose records it fills.
        Setter prepare;
    };
    const Row rows[] = {
        {"flag", [](ScriptingObjectPtr o) { SetField<uint8_t>(o, "flag", 1); }, "true", nullptr},
        {"letter", [](ScriptingObjectPtr o) { SetField<uint16_t>(o, "letter", 'A'); }, "65", nullptr},
        {"tiny", [](ScriptingObjectPtr o) { SetField<int8_t>(o, "tiny", -3); }, "-3", nullptr},
        {"octet", [](ScriptingObjectPtr o) { SetField<uint8_t>(o, "octet", 200); }, "200", nullptr},
        {"shortValue", [](ScriptingObjectPtr o) { SetField<int16_t>(o, "shortValue", -300); }, "-300", nullptr},
        {"ushortValue", [](ScriptingObjectPtr o) { SetField<uint16_t>(o, "ushortValue", 60000); }, "60000", nullptr},
        {"number", [](ScriptingObjectPtr o) { SetField<int32_t>(o, "number", -5); }, "-5", nullptr},
        {"unsignedNumber", [](ScriptingObjectPtr o) { SetField<uint32_t>(o, "unsignedNumber", 4000000000u); }, "4000000000", nullptr},
        {"big", [](ScriptingObjectPtr o) { SetField<int64_t>(o, "big", -(int64_t{1} << 40)); }, "-1099511627776", nullptr},
        {"unsignedBig", [](ScriptingObjectPtr o) { SetField<uint64_t>(o, "unsignedBig", UINT64_MAX); }, "18446744073709551615", nullptr},
        {"ratio", [](ScriptingObjectPtr o) { SetField<float>(o, "ratio", 0.5f); }, "0.5", nullptr},
        {"precise", [](ScriptingObjectPtr o) { SetField<double>(o, "precise", 0.1); }, "0.1", nullptr},
        {"title", [](ScriptingObjectPtr o) { SetField(o, "title", Text("h\xc3\xa9llo")); }, "\"h\xc3\xa9llo\"", nullptr},
        {"title", nullptr, "\"\"", nullptr},
        {"v2", [](ScriptingObjectPtr o) { SetField(o, "v2", Vector2f(1, 2)); }, "{\"x\":1.0,\"y\":2.0}", nullptr},
        {"v3", [](ScriptingObjectPtr o) { SetField(o, "v3", Vector3f(1, 2, 3)); }, "{\"x\":1.0,\"y\":2.0,\"z\":3.0}", nullptr},
        {"v4", [](ScriptingObjectPtr o) { SetField(o, "v4", Vector4f(1, 2, 3, 4)); }, "{\"x\":1.0,\"y\":2.0,\"z\":3.0,\"w\":4.0}", nullptr},
        {"rotation", [](ScriptingObjectPtr o) { SetField(o, "rotation", Quaternionf(0, 0, 0, 1)); },
         "{\"x\":0.0,\"y\":0.0,\"z\":0.0,\"w\":1.0}", nullptr},
        {"area", [](ScriptingObjectPtr o) { SetField(o, "area", Rectf(1, 2, 3, 4)); },
         "{\"serializedVersion\":\"2\",\"x\":1.0,\"y\":2.0,\"width\":3.0,\"height\":4.0}", nullptr},
        {"matrix",
         [](ScriptingObjectPtr o)
         {
             // Only one float is set, and off the diagonal, so a swap of rows and columns would
             // show: index 12 must come out as e03, not as e30.
             float m[16] = {};
             m[12] = 5.0f;
             SetField(o, "matrix", m);
         },
         MatrixText(12, 5.0f), nullptr},
        {"box",
         [](ScriptingObjectPtr o)
         {
             // The six floats are the centre followed by the extent, three each. All differ, so a
             // mix-up of the two halves or of their axes would change the text.
             const float box[6] = {1, 2, 3, 4, 5, 6};
             SetField(o, "box", box);
         },
         "{\"m_Center\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},\"m_Extent\":{\"x\":4.0,\"y\":5.0,\"z\":6.0}}", nullptr},
        {"tint", [](ScriptingObjectPtr o) { SetField(o, "tint", ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f)); },
         "{\"r\":0.5,\"g\":0.25,\"b\":1.0,\"a\":1.0}", nullptr},
        {"tint32", [](ScriptingObjectPtr o) { SetField(o, "tint32", ColorRGBA32(1, 2, 3, 4)); }, "{\"r\":1,\"g\":2,\"b\":3,\"a\":4}",
         nullptr},
        {"mask", [](ScriptingObjectPtr o) { SetField<uint32_t>(o, "mask", 0x80000001u); },
         "{\"serializedVersion\":\"2\",\"m_Bits\":2147483649}", nullptr},
        {"mode", [](ScriptingObjectPtr o) { SetField<int32_t>(o, "mode", 2); }, "2", nullptr},
        {"curve", [&](ScriptingObjectPtr o) { SetField(o, "curve", EngineWrapper("AnimationCurve", &curve)); }, NativeText(curve),
         [&](ScriptingObjectPtr o) { SetField(o, "curve", EngineWrapper("AnimationCurve", &curveCopy)); }},
        {"curve", nullptr, NativeText(defaultCurve), nullptr},
        {"gradient", [&](ScriptingObjectPtr o) { SetField(o, "gradient", EngineWrapper("Gradient", &gradient)); }, NativeText(gradient),
         [&](ScriptingObjectPtr o) { SetField(o, "gradient", EngineWrapper("Gradient", &gradientCopy)); }},
        {"gradient", nullptr, NativeText(defaultGradient), nullptr},
        {"offset", [&](ScriptingObjectPtr o) { SetField(o, "offset", EngineWrapper("RectOffset", &offset)); },
         "{\"m_Left\":1,\"m_Right\":2,\"m_Top\":3,\"m_Bottom\":4}",
         [&](ScriptingObjectPtr o) { SetField(o, "offset", EngineWrapper("RectOffset", &offsetCopy)); }},
        {"offset", nullptr, NativeText(defaultOffset), nullptr},
        {"target", [&](ScriptingObjectPtr o) { SetField(o, "target", ScriptingWrapperFor(gameObject)); }, targetText, nullptr},
        {"target", nullptr, "{\"m_FileID\":0,\"m_PathID\":0}", nullptr},
        {"cell", [](ScriptingObjectPtr o) { SetField<int32_t>(o, "cell", 3); }, "{\"a\":3,\"at\":{\"x\":0.0,\"y\":0.0}}", nullptr},
        {"item", nullptr, "{\"label\":\"\",\"count\":0}", nullptr},
        {"flags",
         [](ScriptingObjectPtr o) {
             SetArrayField(o, "flags", ArrayOf<uint8_t>(CoreClass("Boolean"), {1, 0}), 2);
         },
         "[true,false]", nullptr},
        {"letters", [](ScriptingObjectPtr o) { SetArrayField(o, "letters", ArrayOf<uint16_t>(CoreClass("Char"), {'A'}), 1); }, "[65]",
         nullptr},
        {"tinies",
         [](ScriptingObjectPtr o) {
             SetArrayField(o, "tinies", ArrayOf<int8_t>(CoreClass("SByte"), {-1, 2}), 2);
         },
         "[-1,2]", nullptr},
        {"octets", [](ScriptingObjectPtr o) { SetArrayField(o, "octets", ArrayOf<uint8_t>(CoreClass("Byte"), {255}), 1); }, "[255]",
         nullptr},
        {"shorts", [](ScriptingObjectPtr o) { SetArrayField(o, "shorts", ArrayOf<int16_t>(CoreClass("Int16"), {-2}), 1); }, "[-2]",
         nullptr},
        {"ushorts", [](ScriptingObjectPtr o) { SetArrayField(o, "ushorts", ArrayOf<uint16_t>(CoreClass("UInt16"), {65535}), 1); },
         "[65535]", nullptr},
        {"numbers",
         [](ScriptingObjectPtr o) {
             SetArrayField(o, "numbers", ArrayOf<int32_t>(CoreClass("Int32"), {1, 2, 3}), 3);
         },
         "[1,2,3]", nullptr},
        {"numbers", nullptr, "[]", nullptr},
        {"unsignedNumbers",
         [](ScriptingObjectPtr o) { SetArrayField(o, "unsignedNumbers", ArrayOf<uint32_t>(CoreClass("UInt32"), {4294967295u}), 1); },
         "[4294967295]", nullptr},
        {"bigs", [](ScriptingObjectPtr o) { SetArrayField(o, "bigs", ArrayOf<int64_t>(CoreClass("Int64"), {INT64_MIN}), 1); },
         "[-9223372036854775808]", nullptr},
        {"unsignedBigs", [](ScriptingObjectPtr o) { SetArrayField(o, "unsignedBigs", ArrayOf<uint64_t>(CoreClass("UInt64"), {7}), 1); },
         "[7]", nullptr},
        {"ratios", [](ScriptingObjectPtr o) { SetArrayField(o, "ratios", ArrayOf<float>(CoreClass("Single"), {0.25f}), 1); }, "[0.25]",
         nullptr},
        {"precises", [](ScriptingObjectPtr o) { SetArrayField(o, "precises", ArrayOf<double>(CoreClass("Double"), {1e300}), 1); },
         "[1e300]", nullptr},
        {"titles",
         [](ScriptingObjectPtr o) {
             // A null element is written as "". After the read the copy holds an empty string
             // there, which gives the same text again.
             SetArrayField(o, "titles", ObjectArray(CoreClass("String"), {Text("a"), nullptr}), 2);
         },
         "[\"a\",\"\"]", nullptr},
        {"numberList",
         [](ScriptingObjectPtr o) {
             // Eight slots with a count of 3: the five zeros after the count are spare room and
             // must not reach the text.
             SetArrayField(o, "numberList", ArrayOf<int32_t>(CoreClass("Int32"), {4, 5, 6, 0, 0, 0, 0, 0}), 3);
         },
         "[4,5,6]", nullptr},
        {"titleList", [](ScriptingObjectPtr o) { SetArrayField(o, "titleList", ObjectArray(CoreClass("String"), {Text("z")}), 1); },
         "[\"z\"]", nullptr},
        {"v2s",
         [](ScriptingObjectPtr o) {
             SetArrayField(o, "v2s", ArrayOf(behaviour_testing::EngineClass("Vector2"), std::vector<Vector2f>{{1, 2}}), 1);
         },
         "[{\"x\":1.0,\"y\":2.0}]", nullptr},
        {"v3s",
         [](ScriptingObjectPtr o) {
             SetArrayField(o, "v3s", ArrayOf(behaviour_testing::EngineClass("Vector3"), std::vector<Vector3f>{{1, 2, 3}}), 1);
         },
         "[{\"x\":1.0,\"y\":2.0,\"z\":3.0}]", nullptr},
        {"v3s", nullptr, "[]", nullptr},
        {"tint32s",
         [](ScriptingObjectPtr o) {
             SetArrayField(o, "tint32s", ArrayOf(behaviour_testing::EngineClass("Color32"), std::vector<ColorRGBA32>{{9, 8, 7, 6}}), 1);
         },
         "[{\"r\":9,\"g\":8,\"b\":7,\"a\":6}]", nullptr},
        {"masks",
         [](ScriptingObjectPtr o)
         { SetArrayField(o, "masks", ArrayOf(behaviour_testing::EngineClass("LayerMask"), std::vector<uint32_t>{32}), 1); },
         "[{\"serializedVersion\":\"2\",\"m_Bits\":32}]", nullptr},
        {"modes",
         [](ScriptingObjectPtr o) {
             SetArrayField(o, "modes", ArrayOf(TestClass("Mode"), std::vector<int32_t>{1, 2}), 2);
         },
         "[1,2]", nullptr},
        {"curves",
         [&](ScriptingObjectPtr o)
         {
             // The second element is null and is expected as the text of a default curve, just
             // like a null single field.
             SetArrayField(
                 o, "curves",
                 ObjectArray(behaviour_testing::EngineClass("AnimationCurve"), {EngineWrapper("AnimationCurve", &curve), nullptr}), 2);
         },
         "[" + NativeText(curve) + "," + NativeText(defaultCurve) + "]",
         [&](ScriptingObjectPtr o)
         {
             // The copy's array has two elements, as many as the text, so its elements are kept
             // and the first curve is read into curveCopy. With another length the array would be
             // replaced and curveCopy would never be filled.
             SetArrayField(
                 o, "curves",
                 ObjectArray(behaviour_testing::EngineClass("AnimationCurve"), {EngineWrapper("AnimationCurve", &curveCopy), nullptr}), 2);
         }},
        {"gradients",
         [&](ScriptingObjectPtr o) {
             SetArrayField(o, "gradients", ObjectArray(behaviour_testing::EngineClass("Gradient"), {EngineWrapper("Gradient", &gradient)}),
                           1);
         },
         "[" + NativeText(gradient) + "]",
         [&](ScriptingObjectPtr o) {
             SetArrayField(o, "gradients",
                           ObjectArray(behaviour_testing::EngineClass("Gradient"), {EngineWrapper("Gradient", &gradientCopy)}), 1);
         }},
        {"offsets",
         [&](ScriptingObjectPtr o) {
             SetArrayField(o, "offsets", ObjectArray(behaviour_testing::EngineClass("RectOffset"), {EngineWrapper("RectOffset", &offset)}),
                           1);
         },
         "[{\"m_Left\":1,\"m_Right\":2,\"m_Top\":3,\"m_Bottom\":4}]",
         [&](ScriptingObjectPtr o) {
             SetArrayField(o, "offsets",
                           ObjectArray(behaviour_testing::EngineClass("RectOffset"), {EngineWrapper("RectOffset", &offsetCopy)}), 1);
         }},
        {"targets",
         [&](ScriptingObjectPtr o) {
             SetArrayField(o, "targets",
                           ObjectArray(behaviour_testing::EngineClass("GameObject"), {ScriptingWrapperFor(gameObject), nullptr}), 2);
         },
         "[" + targetText + ",{\"m_FileID\":0,\"m_PathID\":0}]", nullptr},
        {"cells",
         [&](ScriptingObjectPtr o) {
             SetArrayField(o, "cells", ArrayOf(cell, std::vector<Cell>{{7, 0.0f, 0.0f}}), 1);
         },
         "[{\"a\":7,\"at\":{\"x\":0.0,\"y\":0.0}}]", nullptr},
        {"items", [&](ScriptingObjectPtr o) { SetArrayField(o, "items", ObjectArray(item, {nullptr}), 1); },
         "[{\"label\":\"\",\"count\":0}]", nullptr},
        {"itemList",
         [&](ScriptingObjectPtr o) {
             // Two slots but a count of 1, and the one used slot is null. The text therefore holds
             // a single item with default members, which the write makes for that slot.
             SetArrayField(o, "itemList", ObjectArray(item, {nullptr, nullptr}), 1);
         },
         "[{\"label\":\"\",\"count\":0}]", nullptr},
    };
    for (const Row& row : rows)
    {
        // The parentheses make the inner sum a std::string first. Without them the expression
        // would try to add two character pointers, which does not compile.
        SCOPED_TRACE(row.field + (" " + row.member));
        // Each row gets fresh objects, so a row sees only its own field set and all other fields
        // at their starting state.
        ScriptingObjectPtr source = NewObject("JsonKinds");
        if (row.set)
            row.set(source);
        const std::string text = WriteJson(source);
        EXPECT_EQ(MemberText(text, row.field), row.member) << text;
        ScriptingObjectPtr copy = NewObject("JsonKinds");
        if (row.prepare)
            row.prepare(copy);
        ReadJson(copy, text);
        // The comparison covers the whole object and not only the row's field, so a read that
        // damaged a neighbouring field would be caught as well. It compares texts, so differences
        // that are written alike, such as null and an empty string, pass.
        EXPECT_EQ(WriteJson(copy), text);
    }
    // The texts alone would also match if the read had put new wrappers in place. These two checks
    // show that the values reached the records supplied by the prepare steps: two keys in the
    // curve and 4 as the last offset.
    EXPECT_EQ(curveCopy.GetKeyCount(), 2);
    EXPECT_EQ(offsetCopy.bottom, 4);
}

// ---- Edge rows ------------------------------------------------------------------------------

TEST(JsonScriptFieldArrayTest, AnArrayOfTheSameLengthIsReusedAndAListTakesANewItemArrayOfTheJsonsLength)
{
    ScriptingObjectPtr array = NewObject("OneIntArray");
    ScriptingArrayPtr kept = ArrayOf<int32_t>(CoreClass("Int32"), {7, 8, 9});
    SetField(array, "v", kept);
    ReadJson(array, "{\"v\":[1,2,3]}");
    ASSERT_EQ(GetField<ScriptingArrayPtr>(array, "v"), kept);
    // Element 2, with a stride of 4 bytes, held 9 before the read and must now hold 3: the array
    // was kept but its contents were overwritten.
    EXPECT_EQ(*static_cast<int32_t*>(GetScriptingArrayElementPtr(kept, 2, 4)), 3);

    ScriptingObjectPtr list = NewObject("OneIntList");
    ScriptingArrayPtr items = ArrayOf<int32_t>(CoreClass("Int32"), {1, 1, 1, 1, 1});
    // The list starts with five items and the JSON has three. Instead of keeping the longer array
    // and lowering the count, the read stores a new array of exactly three, so both the count and
    // the array size are checked.
    SetArrayField(list, "v", items, 5);
    ReadJson(list, "{\"v\":[1,2,3]}");
    const ScriptingArrayWithCount read = GetArrayField(list, "v");
    EXPECT_NE(read.array, items);
    EXPECT_EQ(read.count, 3);
    EXPECT_EQ(GetScriptingArraySize(read.array), 3u);
}

TEST(JsonScriptFieldArrayTest, AMissingMemberLeavesNumbersAnEmptyArrayAndStringsUnchanged)
{
    struct Case
    {
        const char* name;
        const char* json;
    };
    // For a number array the three inputs must act alike: a missing member, a null and a value
    // that is no array are each read as an empty array.
    const Case cases[] = {{"missing", "{}"}, {"null", "{\"v\":null}"}, {"not an array", "{\"v\":5}"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptingObjectPtr numbers = NewObject("OneIntArray");
        ReadJson(numbers, c.json);
        ScriptingArrayPtr made = GetField<ScriptingArrayPtr>(numbers, "v");
        ASSERT_NE(made, nullptr) << "a null field gets an empty array";
        EXPECT_EQ(GetScriptingArraySize(made), 0u);
        // The second read finds an array that is already empty and must not allocate another one,
        // hence the comparison by pointer.
        ReadJson(numbers, c.json);
        EXPECT_EQ(GetField<ScriptingArrayPtr>(numbers, "v"), made) << "an empty array is kept";
        // A field that holds data does not survive such input either: the single element is
        // dropped and the length becomes 0.
        SetField(numbers, "v", ArrayOf<int32_t>(CoreClass("Int32"), {1}));
        ReadJson(numbers, c.json);
        EXPECT_EQ(GetScriptingArraySize(GetField<ScriptingArrayPtr>(numbers, "v")), 0u);
    }
    // String arrays follow another rule than number arrays. A missing member leaves the field
    // untouched, whether it is null or holds an array, so the two halves of this test must not be
    // merged.
    ScriptingObjectPtr strings = NewObject("OneStringArray");
    ReadJson(strings, "{}");
    EXPECT_EQ(GetField<ScriptingArrayPtr>(strings, "v"), nullptr);
    ScriptingArrayPtr kept = ObjectArray(CoreClass("String"), {Text("a")});
    SetField(strings, "v", kept);
    ReadJson(strings, "{}");
    EXPECT_EQ(GetField<ScriptingArrayPtr>(strings, "v"), kept);
    // Elements that are not strings are taken as their text, so 7 becomes "7" and true becomes
    // "true". The length goes from one to three, so the array is read again from the field below.
    ReadJson(strings, "{\"v\":[\"b\",7,true]}");
    ScriptingArrayPtr read = GetField<ScriptingArrayPtr>(strings, "v");
    ASSERT_EQ(GetScriptingArraySize(read), 3u);
    EXPECT_EQ(TextOf(GetScriptingArrayObjectElement(read, 1)), "7");
    EXPECT_EQ(TextOf(GetScriptingArrayObjectElement(read, 2)), "true");
}

TEST(JsonScriptFieldArrayTest, ElementsConvertAsTheirKindSaysAndNewValueTypeElementsStartAtZero)
{
    ScriptingObjectPtr bools = NewObject("OneBoolArray");
    // In an array, true and false are understood, and so are the number 1 and the string "0",
    // giving the bytes 1, 0, 1, 0.
    ReadJson(bools, "{\"v\":[true,false,1,\"0\"]}");
    ScriptingArrayPtr flags = GetField<ScriptingArrayPtr>(bools, "v");
    ASSERT_EQ(GetScriptingArraySize(flags), 4u);
    const uint8_t* bytes = static_cast<const uint8_t*>(GetScriptingArrayElementPtr(flags, 0, 1));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{1, 0, 1, 0}));

    ScriptingObjectPtr chars = NewObject("OneCharArray");
    ReadJson(chars, "{\"v\":[65]}");
    EXPECT_EQ(*static_cast<uint16_t*>(GetScriptingArrayElementPtr(GetField<ScriptingArrayPtr>(chars, "v"), 0, 2)), u'A');

    ScriptingObjectPtr points = NewObject("OneVector3Array");
    // The second vector has only y. Its x must be 0 because the elements of a newly made array
    // start zeroed, and nothing carries over from the first element.
    ReadJson(points, "{\"v\":[{\"x\":1,\"y\":2,\"z\":3},{\"y\":4}]}");
    ScriptingArrayPtr vectors = GetField<ScriptingArrayPtr>(points, "v");
    ASSERT_EQ(GetScriptingArraySize(vectors), 2u);
    const Vector3f* read = static_cast<const Vector3f*>(GetScriptingArrayElementPtr(vectors, 0, sizeof(Vector3f)));
    EXPECT_EQ(read[0].z, 3.0f);
    EXPECT_EQ(read[1].x, 0.0f);
    EXPECT_EQ(read[1].y, 4.0f);

    ScriptingObjectPtr matrices = NewObject("OneMatrixArray");
    // The member e03 lands at float 12. The other fifteen stay 0, the diagonal included, so a
    // missing member is not filled in from an identity matrix.
    ReadJson(matrices, "{\"v\":[{\"e03\":5}]}");
    const float* matrix = static_cast<const float*>(GetScriptingArrayElementPtr(GetField<ScriptingArrayPtr>(matrices, "v"), 0, 64));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix[i], i == 12 ? 5.0f : 0.0f) << "float " << i << "; a quaternion's or matrix's own default is not used";
}

TEST(JsonScriptFieldArrayTest, ALayerMaskArrayTakesTheVersionOfItsFirstElement)
{
    struct Case
    {
        const char* json;
        uint32_t expected;
    };
    // Without a version the value 32 is read as 4294901792, which is 32 plus 4294901760, so the
    // upper sixteen bits are set as well. With version 2 it stays 32. Both rows mix the two forms,
    // and the first element decides for both elements in each.
    const Case cases[] = {
        {"{\"v\":[{\"m_Bits\":32},{\"serializedVersion\":\"2\",\"m_Bits\":32}]}", 4294901792u},
        {"{\"v\":[{\"serializedVersion\":\"2\",\"m_Bits\":32},{\"m_Bits\":32}]}", 32u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        ScriptingObjectPtr masks = NewObject("OneLayerMaskArray");
        ReadJson(masks, c.json);
        ScriptingArrayPtr read = GetField<ScriptingArrayPtr>(masks, "v");
        ASSERT_EQ(GetScriptingArraySize(read), 2u);
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(*static_cast<uint32_t*>(GetScriptingArrayElementPtr(read, i, 4)), c.expected) << i;
    }
}

TEST(JsonScriptFieldArrayTest, AWrappedArrayMemberThatIsNoArrayLogsAndEmptiesTheArray)
{
    LogCapture log;
    ScriptingObjectPtr gradients = NewObject("OneGradientArray");
    // An empty JSON array is valid input: the null field gets an empty array and nothing is
    // logged, which the count of exactly one message further down confirms.
    ReadJson(gradients, "{\"v\":[]}");
    ASSERT_NE(GetField<ScriptingArrayPtr>(gradients, "v"), nullptr);
    EXPECT_EQ(GetScriptingArraySize(GetField<ScriptingArrayPtr>(gradients, "v")), 0u);
    // The field gets one element so that the next read has something to remove. The value 5 is no
    // array, so it logs one message and leaves the array empty, unlike number arrays, whose test
    // expects no message.
    Gradient kept;
    SetField(gradients, "v", ObjectArray(behaviour_testing::EngineClass("Gradient"), {EngineWrapper("Gradient", &kept)}));
    ReadJson(gradients, "{\"v\":5}");
    EXPECT_EQ(LogCapture::Count("Unexpected node type."), 1);
    EXPECT_EQ(GetScriptingArraySize(GetField<ScriptingArrayPtr>(gradients, "v")), 0u);
}

TEST(JsonScriptFieldArrayTest, AKeptElementObjectKeepsTheFieldsItsJsonLacksAndANewLengthMakesNewObjects)
{
    ScriptingClassPtr item = TestClass("JsonItem");
    ScriptingObjectPtr holder = NewObject("OneItemArray");
    ScriptingObjectPtr element = scripting_object_new(item);
    SetField(element, "label", Text("keep"));
    SetField<int32_t>(element, "count", 3);
    SetField(holder, "v", ObjectArray(item, {element}));
    // One element in the JSON and one in the field: both the array and its object are kept. Only
    // count is present, so the label stays "keep" while count goes from 3 to 5.
    ReadJson(holder, "{\"v\":[{\"count\":5}]}");
    ScriptingArrayPtr read = GetField<ScriptingArrayPtr>(holder, "v");
    ASSERT_EQ(GetScriptingArrayObjectElement(read, 0), element);
    EXPECT_EQ(TextOf(GetField<ScriptingObjectPtr>(element, "label")), "keep");
    EXPECT_EQ(GetField<int32_t>(element, "count"), 5);

    // The length changes from one to two, so the elements are new objects. The old label is not
    // carried over: element 0 names no label and ends up with a null string, although the object
    // it replaced had one.
    ReadJson(holder, "{\"v\":[{\"count\":5},{\"label\":\"b\"}]}");
    read = GetField<ScriptingArrayPtr>(holder, "v");
    ASSERT_EQ(GetScriptingArraySize(read), 2u);
    EXPECT_NE(GetScriptingArrayObjectElement(read, 0), element);
    EXPECT_EQ(TextOf(GetField<ScriptingObjectPtr>(GetScriptingArrayObjectElement(read, 0), "label")), "<null>");
    EXPECT_EQ(TextOf(GetField<ScriptingObjectPtr>(GetScriptingArrayObjectElement(read, 1), "label")), "b");
    // An array of class objects treats null as a number array does and becomes empty.
    ReadJson(holder, "{\"v\":null}");
    EXPECT_EQ(GetScriptingArraySize(GetField<ScriptingArrayPtr>(holder, "v")), 0u);
}

TEST(JsonScriptFieldSingleTest, SingleValuesConvertAsTheirKindsReadersDo)
{
    struct Case
    {
        const char* className;
        const char* json;
        // Each case starts from a fresh object and brings its own check, because the field type
        // differs from class to class.
        std::function<void(ScriptingObjectPtr)> check;
    };
    // The conversions are less obvious than they look. A fraction in an integer field gives 0, not
    // the truncated -3. A bool parses a string as an integer, so "true" gives 0 and "1" gives 1. A
    // double given as a string passes through float and loses digits.
    const Case cases[] = {
        {"OneSByte", "{\"v\":-3.5}", [](ScriptingObjectPtr o) { EXPECT_EQ(GetField<int8_t>(o, "v"), 0); }},
        {"OneSByte", "{\"v\":-3}", [](ScriptingObjectPtr o) { EXPECT_EQ(GetField<int8_t>(o, "v"), -3); }},
        {"OneBool", "{\"a\":\"true\"}", [](ScriptingObjectPtr o) { EXPECT_EQ(GetField<uint8_t>(o, "a"), 0) << "an integer parse"; }},
        {"OneBool", "{\"a\":\"1\"}", [](ScriptingObjectPtr o) { EXPECT_EQ(GetField<uint8_t>(o, "a"), 1); }},
        {"OneBool", "{\"a\":1}", [](ScriptingObjectPtr o) { EXPECT_EQ(GetField<uint8_t>(o, "a"), 1); }},
        {"OneDouble", "{\"v\":\"0.1\"}", [](ScriptingObjectPtr o) { EXPECT_EQ(GetField<double>(o, "v"), static_cast<double>(0.1f)); }},
        {"OneFloat", "{\"v\":1e03}", [](ScriptingObjectPtr o) { EXPECT_EQ(GetField<float>(o, "v"), 1000.0f); }},
        {"OneString", "{\"s\":\"x\\u0000y\"}", [](ScriptingObjectPtr o) { EXPECT_EQ(TextOf(GetField<ScriptingObjectPtr>(o, "s")), "x"); }},
        {"OneString", "{\"s\":12}", [](ScriptingObjectPtr o) { EXPECT_EQ(TextOf(GetField<ScriptingObjectPtr>(o, "s")), "12"); }},
        {"OneString", "{}", [](ScriptingObjectPtr o) { EXPECT_EQ(GetField<ScriptingObjectPtr>(o, "s"), nullptr); }},
        {"OneReference", "{\"target\":{}}", [](ScriptingObjectPtr o) { EXPECT_EQ(GetField<ScriptingObjectPtr>(o, "target"), nullptr); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.className) + " " + c.json);
        ScriptingObjectPtr object = NewObject(c.className);
        ReadJson(object, c.json);
        c.check(object);
    }
}

TEST(JsonScriptFieldSingleTest, AReferenceMovesAsItsInstanceIDAndAnotherClassOrAMissingMemberIsNotStored)
{
    GameObject* gameObject = CreateGameObjectWithName("Referenced");
    ScriptingObjectPtr source = NewObject("OneReference");
    SetField(source, "target", ScriptingWrapperFor(gameObject));
    const std::string text = WriteJson(source);
    EXPECT_EQ(text, "{\"target\":{\"m_FileID\":" + std::to_string(gameObject->GetInstanceID()) + ",\"m_PathID\":0}}");
    ScriptingObjectPtr copy = NewObject("OneReference");
    ReadJson(copy, text);
    // The same instance ID leads back to the same managed wrapper, so comparing pointers is enough
    // here.
    EXPECT_EQ(GetField<ScriptingObjectPtr>(copy, "target"), ScriptingWrapperFor(gameObject));
    ReadJson(copy, "{}");
    EXPECT_EQ(GetField<ScriptingObjectPtr>(copy, "target"), ScriptingWrapperFor(gameObject)) << "a missing member leaves it";
    // The ID belongs to a live object, the transform of the same game object, but its wrapper does
    // not fit the field's class. The read then stores null instead of keeping the old reference,
    // unlike a missing member.
    ReadJson(copy, "{\"target\":{\"m_FileID\":" + std::to_string(gameObject->GetTransform().GetInstanceID()) + "}}");
    EXPECT_EQ(GetField<ScriptingObjectPtr>(copy, "target"), nullptr) << "a wrapper of another class stores null";
}

TEST(JsonScriptFieldSingleTest, AStringIsWrittenUpToItsFirstNul)
{
    ScriptingObjectPtr object = NewObject("OneString");
    // The string is made with an explicit length of 3 so that the NUL and the b after it really
    // are in the managed string. Only then does the text "a" prove that the writer stops at the
    // NUL.
    SetField(object, "s", scripting_string_new_len("a\0b", 3));
    EXPECT_EQ(WriteJson(object), "{\"s\":\"a\"}");
}

TEST(JsonScriptFieldSingleTest, AWrappedKindReadsAbsentInnerMembersAsItsDefaultAndAMissingMemberLeavesIt)
{
    AnimationCurve record;
    // The curve is moved away from its defaults in each respect checked below: it gets one key,
    // another infinity mode and rotation order 0. Otherwise a member that falls back to its
    // default could not be told from one left alone.
    record.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f));
    record.SetPreInfinity(kWrapPingPong);
    record.SetRotationOrder(0);
    ScriptingObjectPtr object = NewObject("OneCurve");
    ScriptingObjectPtr wrapper = EngineWrapper("AnimationCurve", &record);
    SetField(object, "curve", wrapper);
    ReadJson(object, "{}");
    EXPECT_EQ(record.GetKeyCount(), 1) << "a missing member leaves the curve";
    // Once the member is present, the whole record is rewritten: the one inner value is taken and
    // the absent ones become defaults, so the key is gone and the rotation order is 4. The wrapper
    // stays the same, so the change happens in the record it points at.
    ReadJson(object, "{\"curve\":{\"m_PostInfinity\":1}}");
    EXPECT_EQ(GetField<ScriptingObjectPtr>(object, "curve"), wrapper);
    EXPECT_EQ(record.GetKeyCount(), 0);
    EXPECT_EQ(record.GetPreInfinity(), kWrapClamp);
    EXPECT_EQ(record.GetPostInfinity(), kWrapRepeat);
    EXPECT_EQ(record.GetRotationOrder(), 4);
}

TEST(JsonScriptFieldSingleTest, AStyleReadRunsItsAfterReadCallOnceWithTheDefaultsOfAbsentMembers)
{
    TakeJournal();
    // It has to exist before the first transfer, since the serialization asks the module for the
    // style class when it meets the style fields.
    FakeIMGUI module(TestClass("FakeStyle"));
    ScriptingClassPtr styleClass = TestClass("FakeStyle");
    GUIStyleRecord record;
    // The starting values differ from the defaults, so the first read shows that an absent style
    // is untouched, and the second that the absent members of a present style are reset: richText
    // and stretchWidth to 1, fontSize to 0.
    record.richText = 0;
    record.stretchWidth = 0;
    record.fontSize = 9;
    ScriptingObjectPtr object = NewObject("JsonStyles");
    SetField(object, "style", Wrapper(styleClass, &record));
    ReadJson(object, "{}");
    EXPECT_EQ(TakeJournal(), "") << "absent: untouched, nothing runs";
    EXPECT_EQ(record.fontSize, 9);

    ReadJson(object, "{\"style\":{\"m_Name\":\"b\",\"m_WordWrap\":\"TRUE\"}}");
    EXPECT_EQ(TakeJournal(), "FakeStyle InternalOnAfterDeserialize\n");
    EXPECT_EQ(record.name, "b");
    EXPECT_EQ(record.richText, 1);
    EXPECT_EQ(record.stretchWidth, 1);
    EXPECT_EQ(record.wordWrap, 1) << "the style's flags take \"true\" in any case";
    EXPECT_EQ(record.fontSize, 0);

    GUIStyleRecord first;
    GUIStyleRecord second;
    first.name = "one";
    second.name = "two";
    SetField(object, "styles", ObjectArray(styleClass, {Wrapper(styleClass, &first), Wrapper(styleClass, &second)}));
    const std::string text = WriteJson(object);
    EXPECT_EQ(MemberText(text, "style"), NativeText(record));
    GUIStyleRecord firstCopy;
    GUIStyleRecord secondCopy;
    ScriptingObjectPtr copy = NewObject("JsonStyles");
    SetField(copy, "style", Wrapper(styleClass, &record));
    SetField(copy, "styles", ObjectArray(styleClass, {Wrapper(styleClass, &firstCopy), Wrapper(styleClass, &secondCopy)}));
    // The journal is emptied again so that calls from before this point cannot count towards the
    // expectation below. It allows exactly three: one for the single style and one for each of the
    // two array elements.
    TakeJournal();
    ReadJson(copy, text);
    EXPECT_EQ(TakeJournal(),
              "FakeStyle InternalOnAfterDeserialize\nFakeStyle InternalOnAfterDeserialize\nFakeStyle InternalOnAfterDeserialize\n");
    EXPECT_EQ(secondCopy.name, "two");
    EXPECT_EQ(WriteJson(copy), text);
}

TEST(JsonScriptFieldSingleTest, AWriteLeavesNullWrappedAndArrayFieldsNullAndStoresTheNestedObjectsItMakes)
{
    ScriptingObjectPtr object = NewObject("JsonKinds");
    // The text is of no interest here, only what writing does to the object itself.
    WriteJson(object);
    // These fields are written as defaults, "" or [] without anything being stored back, so they
    // must still be null afterwards. The item field is the exception, checked next.
    for (const char* name : {"curve", "gradient", "offset", "title", "v3s", "numberList", "titles", "items"})
        EXPECT_EQ(GetField<ScriptingObjectPtr>(object, name), nullptr) << name;
    EXPECT_NE(GetField<ScriptingObjectPtr>(object, "item"), nullptr) << "a null field of a serializable class is filled";
    // The same filling happens inside an array: its null slot holds a real object after the write.
    SetField(object, "items", ObjectArray(TestClass("JsonItem"), {nullptr}));
    WriteJson(object);
    EXPECT_NE(GetScriptingArrayObjectElement(GetField<ScriptingArrayPtr>(object, "items"), 0), nullptr)
        << "a null element is replaced by the instance written";
}

TEST(JsonScriptFieldBuildTest, A64BitEnumLogsItsErrorOncePerBuildAndIsNeitherWrittenNorRead)
{
    LogCapture log;
    for (int build = 0; build < 2; ++build)
    {
        LogCapture::Clear();
        // Cache and build state are new in each round and the log is cleared first, so the error
        // is expected once in each build. It must not be silenced because an earlier build already
        // reported it.
        ScriptTransferCache cache;
        ScriptTransferBuildState state;
        AddJsonWriteCommands(TestClass("OneWide"), cache, state);
        EXPECT_EQ(LogCapture::Count("Unsupported enum type"), 1) << "build " << build;
        ASSERT_EQ(cache.count, 1);
        // The class has two fields, but only the one named after gets a command. The wide enum is
        // left out of the list altogether, which is why it has no member in the text below.
        EXPECT_EQ(cache.entries[0].commands.size(), 1u);
    }
    ScriptingObjectPtr object = NewObject("OneWide");
    SetField<int64_t>(object, "wide", 1);
    EXPECT_EQ(WriteJson(object), "{\"after\":0}");
    // The JSON holds a value for wide that differs from the field. The field must keep its 1,
    // while the member behind it is still read, so skipping a field does not upset the rest.
    ReadJson(object, "{\"wide\":0,\"after\":2}");
    EXPECT_EQ(GetField<int64_t>(object, "wide"), 1);
    EXPECT_EQ(GetField<int32_t>(object, "after"), 2);
}

TEST(JsonScriptFieldBuildTest, CallbacksRunOncePerPassAroundTheFieldsAndNestedObjectsAreMadeOnWrite)
{
    LogCapture log;
    TakeJournal();
    ScriptingObjectPtr source = NewObject("Everything");
    const std::string text = WriteJson(source);
    // On a write the outer object is called before its nested one, so the owner can still prepare
    // its fields. On the read below the order is reversed: the nested object is complete before
    // its owner is told.
    EXPECT_EQ(TakeJournal(), "Everything OnBeforeSerialize\nStats OnBeforeSerialize\n");
    EXPECT_NE(GetField<ScriptingObjectPtr>(source, "stats"), nullptr) << "a null nested object is made and kept";
    EXPECT_EQ(MemberText(text, "stats"), "{\"speed\":0.0,\"tags\":[]}");
    EXPECT_EQ(MemberText(text, "wide"), "<absent>");
    EXPECT_EQ(MemberText(text, "plain"), "<absent>");
    ScriptingObjectPtr copy = NewObject("Everything");
    ReadJson(copy, text);
    EXPECT_EQ(TakeJournal(), "Stats OnAfterDeserialize\nEverything OnAfterDeserialize\n");
    EXPECT_EQ(WriteJson(copy), text);
}

TEST(JsonScriptFieldBuildTest, ATopLevelMemberIsNotFoundUnderAnOldName)
{
    // The rename makes old an earlier name of v for this class. Renames are looked up by the name
    // of the type being read, and at the top level there is none, so the member old is ignored and
    // v stays 0 instead of becoming 4.
    RegisterFieldRename("OneSByte", "old", "v");
    ScriptingObjectPtr object = NewObject("OneSByte");
    ReadJson(object, "{\"old\":4}");
    EXPECT_EQ(GetField<int8_t>(object, "v"), 0) << "the current type name is none at the top";
}
} // namespace
