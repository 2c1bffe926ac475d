// Script fields through the stream write and read, over the Test classes of
// the fixture assembly: the byte rows of each field kind, round trips of every
// kind with nested objects, arrays and references, the commands a class gets,
// the depth limit and its warning, hostile stored counts and the wrapped
// engine values.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldStreamCommands.h"
#include "Runtime/Mono/ScriptTransferCommands.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
using behaviour_testing::FixtureClass;
using behaviour_testing::TakeJournal;

// A class that isn't found is recorded as a test failure but still returned as null, so the test
// carries on; the streamed name tells which lookup failed.
ScriptingClassPtr TestClass(const char* name)
{
    ScriptingClassPtr klass = FixtureClass("Test", name);
    EXPECT_NE(klass, nullptr) << name;
    return klass;
}

ScriptingFieldPtr FieldOf(ScriptingClassPtr klass, const char* name)
{
    ScriptingFieldPtr field = scripting_class_get_field_from_name(klass, name);
    EXPECT_NE(field, nullptr) << name;
    return field;
}

// Copies raw bytes to the field's offset, counted from the start of the object, without any check
// or conversion. T must therefore have the field's exact size: uint8_t for a bool, uint16_t for a
// char, the underlying integer for an enum. An array argument keeps its array type, so a float[3]
// copies all 12 bytes instead of a pointer.
template <class T> void SetField(ScriptingObjectPtr object, const char* name, const T& value)
{
    std::memcpy(reinterpret_cast<char*>(object) + scripting_field_get_offset(FieldOf(scripting_object_get_class(object), name)), &value,
                sizeof(T));
}

// The counterpart of SetField, with the same duty on the caller to choose a T as wide as the
// field. For a reference field T is a pointer type, and the result is the reference itself, which
// lets tests compare identity.
template <class T> T GetField(ScriptingObjectPtr object, const char* name)
{
    T value;
    std::memcpy(&value, reinterpret_cast<char*>(object) + scripting_field_get_offset(FieldOf(scripting_object_get_class(object), name)),
                sizeof(T));
    return value;
}

ScriptingClassPtr CoreClass(const char* name)
{
    return scripting_class_from_name(scripting_get_corlib(), "System", name);
}

// The element size comes from T while the class comes from the name, so the two must agree, as in
// "Single" with float or "Byte" with uint8_t. A mismatch would shift the elements after the first.
template <class T> ScriptingArrayPtr ArrayOf(const char* elementClass, const std::vector<T>& values)
{
    ScriptingArrayPtr array = scripting_array_new(CoreClass(elementClass), sizeof(T), static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        std::memcpy(GetScriptingArrayElementPtr(array, static_cast<int32_t>(i), sizeof(T)), &values[i], sizeof(T));
    return array;
}

// The cast to an object pointer makes SetField store the reference to the string in the field.
ScriptingObjectPtr Text(const char* text)
{
    return reinterpret_cast<ScriptingObjectPtr>(scripting_string_new_wrapper(text));
}

// The script fields of one object, as a transfer visits them; a null cache
// collects a temporary list.
struct ScriptFields
{
    ScriptingObjectPtr instance;
    MonoScriptCache* cache = nullptr;

    // One template serves both directions: the transfer passed in decides whether the fields are
    // written or read. The class is taken from the instance, not from the caller.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferScriptObject(transfer, instance, scripting_object_get_class(instance), cache);
    }
};

// Bytes written as they are, to read back as stored data.
struct RawBytes
{
    std::string bytes;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // No length or padding goes in front of or behind the bytes, so a test can store counts
        // and truncated data that a regular write would not produce.
        transfer.GetCachedWriter().Write(bytes.data(), bytes.size());
    }
};

// A write can change the object as well as read it: it runs the serialization callbacks, which add
// to the journal, and replaces null nested objects with new ones. Each call uses its own stream,
// so results can be compared whole.
std::string WriteFields(ScriptingObjectPtr object, uint32_t flags = 0)
{
    MemoryStream stream;
    ScriptFields fields{object};
    stream.Write(fields, flags);
    return stream.Bytes();
}

// Reads the bytes into the object; the position reached.
uint64_t ReadFields(ScriptingObjectPtr object, const std::string& bytes, uint32_t flags = 0)
{
    // The raw bytes are first written to a stream and then read from that same stream through the
    // object's fields. Comparing the returned position with the byte count shows whether the read
    // consumed everything.
    MemoryStream stream;
    RawBytes raw{bytes};
    stream.Write(raw);
    ScriptFields fields{object};
    return stream.Read(fields, flags);
}

std::string Bytes(std::initializer_list<uint8_t> values)
{
    // Built from a range, not from a C string, so zero bytes in the middle stay part of the value.
    return std::string(values.begin(), values.end());
}

// The bytes are in the machine's own order; the explicit length of 4 keeps the zero bytes that a
// null-terminated constructor would stop at.
std::string Int32Bytes(int32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

ScriptingObjectPtr NewObject(const char* className)
{
    ScriptingObjectPtr object = scripting_object_new(TestClass(className));
    EXPECT_NE(object, nullptr);
    return object;
}

// ---- Byte rows ----------------------------------------------------------------------

TEST(ScriptFieldStreamWriteTest, EachFieldKindWritesItsByteRow)
{
    struct Case
    {
        const char* name;
        const char* className;
        // A plain function pointer, so the lambdas in the table cannot capture anything; what they
        // need comes through the object argument.
        void (*fill)(ScriptingObjectPtr);
        std::string expected;
    };
    // The rows follow from 4-byte alignment after small data. "abc" is a count of 4 bytes plus 3
    // characters, 7 in all, so one zero brings it to 8. The byte array takes 4 + 5 = 9 and is
    // filled up to 12, while five ints end at 24 and need nothing. Bools are aligned one by one,
    // which is why two of them take 8 bytes, not 4. A null string or array looks the same as an
    // empty one: a zero count.
    const Case cases[] = {
        {"bool true", "OneBool", [](ScriptingObjectPtr o) { SetField<uint8_t>(o, "a", 1); }, Bytes({1, 0, 0, 0})},
        {"two bools take 8 bytes", "TwoBools",
         [](ScriptingObjectPtr o)
         {
             SetField<uint8_t>(o, "a", 1);
             SetField<uint8_t>(o, "b", 1);
         },
         Bytes({1, 0, 0, 0, 1, 0, 0, 0})},
        {"null string", "OneString", [](ScriptingObjectPtr) {}, Bytes({0, 0, 0, 0})},
        {"string abc", "OneString", [](ScriptingObjectPtr o) { SetField(o, "s", Text("abc")); }, Bytes({3, 0, 0, 0, 'a', 'b', 'c', 0})},
        {"null array", "OneIntArray", [](ScriptingObjectPtr) {}, Bytes({0, 0, 0, 0})},
        {"byte[5] with 3 alignment bytes", "OneByteArray",
         [](ScriptingObjectPtr o) {
             SetField(o, "v", ArrayOf<uint8_t>("Byte", {1, 2, 3, 4, 5}));
         },
         Bytes({5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0})},
        {"int[5] without alignment", "OneIntArray",
         [](ScriptingObjectPtr o) {
             SetField(o, "v", ArrayOf<int32_t>("Int32", {1, 2, 3, 4, 5}));
         },
         Int32Bytes(5) + Int32Bytes(1) + Int32Bytes(2) + Int32Bytes(3) + Int32Bytes(4) + Int32Bytes(5)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new object for each row keeps fields set by one case out of the next; the null rows
        // rely on the field being null from the start.
        ScriptingObjectPtr object = NewObject(c.className);
        c.fill(object);
        EXPECT_EQ(WriteFields(object), c.expected);
    }
}

TEST(ScriptFieldStreamWriteTest, AMatrixIsWrittenInRowOrderFromItsColumnStorage)
{
    ScriptingObjectPtr object = NewObject("OneMatrix");
    // The fifth float of the storage is row 0, column 1.
    float storage[16] = {};
    storage[4] = 7.0f;
    SetField(object, "m", storage);
    const std::string bytes = WriteFields(object);
    // Stops the test here if the size is wrong, because the copy below reads 64 bytes from the
    // string.
    ASSERT_EQ(bytes.size(), 64u);
    float written[16];
    std::memcpy(written, bytes.data(), sizeof(written));
    // Storage index 4 is column 1 * 4 + row 0. In row order the same element has index row 0 * 4 +
    // column 1 = 1, so a plain copy of the storage would leave the 7 at index 4 and fail.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(written[i], i == 1 ? 7.0f : 0.0f) << i;
}

TEST(ScriptFieldStreamWriteTest, AListWritesItsSizeNotItsItemArrayAndANullListIsEmpty)
{
    ScriptingObjectPtr object = NewObject("OneIntList");
    EXPECT_EQ(WriteFields(object), Int32Bytes(0));
    // Lists differ here from nested serializable objects, which a write does create when they are
    // null. The check has to follow the write to show this.
    EXPECT_EQ(GetField<ScriptingObjectPtr>(object, "v"), nullptr) << "the write stores no list";

    // A read gives a list of three; its item array may be longer.
    ReadFields(object, Int32Bytes(3) + Int32Bytes(4) + Int32Bytes(5) + Int32Bytes(6));
    ASSERT_NE(GetField<ScriptingObjectPtr>(object, "v"), nullptr);
    EXPECT_EQ(WriteFields(object), Int32Bytes(3) + Int32Bytes(4) + Int32Bytes(5) + Int32Bytes(6));
}

// ---- Round trips ---------------------------------------------------------------------

class ScriptFieldRoundTripTest : public ::testing::Test
{
protected:
    // Discards callback lines left by earlier tests, since the tests below compare the journal's
    // whole text.
    void SetUp() override { TakeJournal(); }
};

TEST_F(ScriptFieldRoundTripTest, EveryKindReadsBackWhatWasWrittenWithNestedObjectsMadeAndCallbacksInOrder)
{
    GameObject* gameObject = CreateGameObjectWithName("Crate");
    ScriptingObjectPtr source = NewObject("Everything");
    SetField<int32_t>(source, "baseValue", 11);
    SetField<uint8_t>(source, "flag", 1);
    SetField<int8_t>(source, "tiny", -3);
    SetField<uint16_t>(source, "letter", 'Z');
    SetField<int32_t>(source, "number", 7);
    SetField<int64_t>(source, "big", int64_t{1} << 40);
    SetField<double>(source, "precise", 0.125);
    SetField(source, "title", Text("Ada"));
    const float v3[3] = {1, 2, 3};
    SetField(source, "v3", v3);
    SetField<int32_t>(source, "mode", 2);
    // The values given to wide, hidden and unsaved are nonzero on purpose: the copy must show 0
    // for them, which proves that they did not travel through the stream.
    SetField<int64_t>(source, "wide", 1);
    SetField<int32_t>(source, "kept", 5);
    SetField<int32_t>(source, "hidden", 6);
    SetField<int32_t>(source, "unsaved", 99);
    // With the source array null, the empty array found in the copy later can only come from the
    // stored zero count.
    SetField(source, "names", static_cast<ScriptingObjectPtr>(nullptr));
    SetField(source, "target", ScriptingWrapperFor(gameObject));
    // Pair.inner.where.y: a struct in a struct, in place.
    const int32_t pairFirst = 8;
    // A struct field lies inside its owner, so this copies just the 4 bytes at the start of pair
    // and leaves the rest of the struct as it was.
    SetField(source, "pair", pairFirst);

    const std::string written = WriteFields(source);
    // The journal is taken right after the write, before anything is read, so that the
    // before-callbacks are not mixed with the after-callbacks checked below.
    EXPECT_EQ(TakeJournal(), "Everything OnBeforeSerialize\nStats OnBeforeSerialize\n")
        << "the owner's before-callback first, the nested object's as it is reached";
    ASSERT_NE(GetField<ScriptingObjectPtr>(source, "stats"), nullptr) << "a null nested object is made and kept";

    ScriptingObjectPtr copy = NewObject("Everything");
    // Ending exactly at the last byte shows that the read and write commands agree on the layout;
    // a field that took too few or too many bytes would move the end.
    EXPECT_EQ(ReadFields(copy, written), written.size());
    EXPECT_EQ(TakeJournal(), "Stats OnAfterDeserialize\nEverything OnAfterDeserialize\n") << "the nested object's after-callback first";
    EXPECT_EQ(GetField<int32_t>(copy, "baseValue"), 11);
    EXPECT_EQ(GetField<uint8_t>(copy, "flag"), 1);
    EXPECT_EQ(GetField<int8_t>(copy, "tiny"), -3);
    EXPECT_EQ(GetField<uint16_t>(copy, "letter"), 'Z');
    EXPECT_EQ(GetField<int64_t>(copy, "big"), int64_t{1} << 40);
    EXPECT_EQ(GetField<double>(copy, "precise"), 0.125);
    EXPECT_EQ(behaviour_testing::TextOf(GetField<ScriptingStringPtr>(copy, "title")), "Ada");
    EXPECT_EQ(GetField<int32_t>(copy, "mode"), 2);
    EXPECT_EQ(GetField<int32_t>(copy, "kept"), 5);
    EXPECT_EQ(GetField<int32_t>(copy, "hidden"), 0) << "a private field is not stored";
    EXPECT_EQ(GetField<int32_t>(copy, "unsaved"), 0) << "a non-serialized field is not stored";
    EXPECT_EQ(GetField<int64_t>(copy, "wide"), 0) << "a 64-bit enum is not stored";
    EXPECT_EQ(GetField<int32_t>(copy, "pair"), 8);
    // The same wrapper pointer is expected, not an equal one: the stream holds an identifier, and
    // the read resolves it to the live object's existing wrapper.
    EXPECT_EQ(GetField<ScriptingObjectPtr>(copy, "target"), ScriptingWrapperFor(gameObject));
    ScriptingArrayPtr names = GetField<ScriptingArrayPtr>(copy, "names");
    ASSERT_NE(names, nullptr) << "a stored empty array gives an empty array, not null";
    EXPECT_EQ(scripting_array_length(names), 0u);
    // The copy's title is already "Ada", so a separate object is needed to see what a zero string
    // count gives.
    ScriptingObjectPtr emptyTitle = NewObject("OneString");
    ReadFields(emptyTitle, Int32Bytes(0));
    ASSERT_NE(GetField<ScriptingStringPtr>(emptyTitle, "s"), nullptr) << "an empty stored string gives an empty string";

    // Writing the copy gives the same bytes.
    EXPECT_EQ(WriteFields(copy), written);
    TakeJournal();
    DestroyObjectHighLevel(gameObject, true);
}

TEST_F(ScriptFieldRoundTripTest, ArraysOfEveryElementKindAndNestedElementsReadBack)
{
    ScriptingObjectPtr source = NewObject("Everything");
    SetField(source, "weights", ArrayOf<float>("Single", {0.5f, 1.5f}));
    std::vector<EngineString> names = {"a", "b"};
    SetField(source, "names", reinterpret_cast<ScriptingObjectPtr>(VectorToScriptingStringArray(names)));
    // Two slots, both null. The write fills them in this very array, which is why the local
    // pointer can be checked afterwards.
    ScriptingArrayPtr stats = scripting_array_new(TestClass("Stats"), sizeof(void*), 2);
    SetField(source, "statsArray", stats);
    const std::string written = WriteFields(source);
    EXPECT_NE(GetScriptingArrayObjectElement(stats, 0), nullptr) << "a null element of a nested array is made and stored";
    TakeJournal();

    ScriptingObjectPtr copy = NewObject("Everything");
    ReadFields(copy, written);
    std::vector<EngineString> readNames;
    ScriptingStringArrayToVector(GetField<ScriptingArrayPtr>(copy, "names"), readNames);
    EXPECT_EQ(readNames, names);
    ScriptingArrayPtr weights = GetField<ScriptingArrayPtr>(copy, "weights");
    // The size is asserted first because the element access below uses index 1.
    ASSERT_EQ(GetScriptingArraySize(weights), 2u);
    EXPECT_EQ(*static_cast<float*>(GetScriptingArrayElementPtr(weights, 1, 4)), 1.5f);
    ScriptingArrayPtr readStats = GetField<ScriptingArrayPtr>(copy, "statsArray");
    ASSERT_EQ(GetScriptingArraySize(readStats), 2u);
    EXPECT_NE(GetScriptingArrayObjectElement(readStats, 1), nullptr);
    EXPECT_EQ(WriteFields(copy), written);
    TakeJournal();
}

TEST_F(ScriptFieldRoundTripTest, AStoredArrayOfTheSameLengthIsReadIntoTheSameArrayAndAnotherLengthGetsANewOne)
{
    ScriptingObjectPtr object = NewObject("OneIntArray");
    // A count of three followed by the three values; the same bytes are read twice, once into an
    // array of matching length and once into a longer one.
    const std::string three = Int32Bytes(3) + Int32Bytes(7) + Int32Bytes(8) + Int32Bytes(9);
    ScriptingArrayPtr same = ArrayOf<int32_t>("Int32", {0, 0, 0});
    SetField(object, "v", same);
    ReadFields(object, three);
    // Pointer equality shows that the array was filled in place, so other holders of the same
    // array see the new values too. The next line reads through the old pointer for the same
    // reason.
    EXPECT_EQ(GetField<ScriptingArrayPtr>(object, "v"), same);
    EXPECT_EQ(*static_cast<int32_t*>(GetScriptingArrayElementPtr(same, 2, 4)), 9);

    ScriptingArrayPtr four = ArrayOf<int32_t>("Int32", {0, 0, 0, 0});
    SetField(object, "v", four);
    ReadFields(object, three);
    EXPECT_NE(GetField<ScriptingArrayPtr>(object, "v"), four);
    EXPECT_EQ(GetScriptingArraySize(GetField<ScriptingArrayPtr>(object, "v")), 3u);
}

TEST_F(ScriptFieldRoundTripTest, ABoolByteIsStoredAsReadAndAReferenceToAnotherClassIsStoredAsNull)
{
    ScriptingObjectPtr flag = NewObject("OneBool");
    // The value 2 must come back as 2: the byte is copied, not reduced to 0 or 1. The three zeros
    // are the alignment that follows a bool.
    ReadFields(flag, Bytes({2, 0, 0, 0}));
    EXPECT_EQ(GetField<uint8_t>(flag, "a"), 2);

    GameObject* gameObject = CreateGameObjectWithName("Holder");
    ScriptingObjectPtr reference = NewObject("OneReference");
    struct Case
    {
        const char* name;
        InstanceID stored;
        ScriptingObjectPtr expected;
    };
    // Only an identifier whose object exists and fits the field's class gives a wrapper. The
    // transform does exist, so its null result comes from the class check and not from a failed
    // lookup.
    const Case cases[] = {
        {"a game object", gameObject->GetInstanceID(), ScriptingWrapperFor(gameObject)},
        {"its transform, of another class", gameObject->GetTransform().GetInstanceID(), nullptr},
        {"instance ID 0", 0, nullptr},
        {"no such object", 0x7ffffff0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Puts a live reference back before each read, so that a null result shows the read
        // cleared the field and is not left over from the case before.
        SetField(reference, "target", ScriptingWrapperFor(gameObject));
        const int64_t pathID = 0;
        // A stored reference takes 12 bytes: the 4-byte instance ID, then an 8-byte path ID, which
        // is zero here.
        ReadFields(reference, Int32Bytes(c.stored) + std::string(reinterpret_cast<const char*>(&pathID), 8));
        EXPECT_EQ(GetField<ScriptingObjectPtr>(reference, "target"), c.expected);
    }
    DestroyObjectHighLevel(gameObject, true);
}

// ---- Hostile counts ------------------------------------------------------------------

TEST(ScriptFieldStreamReadTest, ACountThatCannotBeStoredIsCorruptionAndLeavesAnEmptyArray)
{
    struct Case
    {
        const char* name;
        const char* className;
        std::string bytes;
    };
    // INT32_MIN has the bit pattern of 2^31 when taken as unsigned. In the third row a count of 3
    // needs 12 bytes but only 4 follow. Elements without any data cannot be checked against the
    // bytes that remain, so they have a fixed limit, and 65,537 is the first count above it.
    const Case cases[] = {
        {"2^31 ints", "OneIntArray", Int32Bytes(INT32_MIN)},
        {"-1 ints", "OneIntArray", Int32Bytes(-1)},
        {"more ints than bytes", "OneIntArray", Int32Bytes(3) + Int32Bytes(1)},
        {"65,537 empty elements", "EmptyList", Int32Bytes(65537)},
        {"2^31 strings", "OneString", Int32Bytes(INT32_MIN)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Created inside the loop so that the single expected message belongs to the current case.
        LogCapture log;
        ScriptingObjectPtr object = NewObject(c.className);
        ReadFields(object, c.bytes);
        EXPECT_EQ(LogCapture::Count("[Position out of bounds!]"), 1);
        // The string case has no array to look at. For the others the field is called "items" in
        // EmptyList and "v" in OneIntArray.
        if (std::strcmp(c.className, "OneString") != 0)
        {
            ScriptingArrayPtr array = GetField<ScriptingArrayPtr>(object, std::strcmp(c.className, "EmptyList") == 0 ? "items" : "v");
            // A refused count still leaves an array object, so code using the field finds length 0
            // instead of null.
            ASSERT_NE(array, nullptr);
            EXPECT_EQ(GetScriptingArraySize(array), 0u);
        }
    }
    // Elements without bytes are accepted up to 65,536.
    ScriptingObjectPtr empty = NewObject("EmptyList");
    // The count is the whole input: three elements are made although no bytes follow it.
    ReadFields(empty, Int32Bytes(3));
    EXPECT_EQ(GetScriptingArraySize(GetField<ScriptingArrayPtr>(empty, "items")), 3u);
}

// ---- Commands ------------------------------------------------------------------------------

std::vector<std::string> TopLevelFieldNames(const ScriptFieldCommandList& list)
{
    std::vector<std::string> names;
    // The list is flat, with the commands of nested fields placed directly after their parent.
    // Skipping childCount entries reaches the next field of the same level: a parent at index 0
    // with a childCount of 2 is followed by index 3. Commands without a field are the callbacks,
    // named by whether they run before or after.
    for (size_t i = 0; i < list.size(); i += 1 + static_cast<size_t>(list[i].childCount))
        names.push_back(list[i].field != nullptr ? list[i].fieldName : list[i].isBefore != 0 ? "<before>" : "<after>");
    return names;
}

TEST(ScriptFieldCommandsTest, TheCacheHoldsFiveKindsWithTheSerializedFieldsBaseFirstAndCallbacksAround)
{
    LogCapture log;
    ScriptTransferBuildState state;
    ScriptTransferCache* cache = BuildScriptTransferCommands(TestClass("Everything"), state);
    // Asserted because the loop below indexes five entries.
    ASSERT_EQ(cache->count, 5);
    const int16_t kinds[] = {kScriptTransferStreamRead, kScriptTransferStreamWrite, kScriptTransferTypeTreeBuild, kScriptTransferRemapPPtrs,
                             kScriptTransferConvertingRead};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(cache->entries[i].kind, kinds[i]);
    EXPECT_TRUE(state.hasCallbacks);
    // The enum warning counts every list that is built, the references-only one included, although
    // wide is not a reference.
    EXPECT_EQ(LogCapture::Count("Unsupported enum type 'Test.Wide' used for field 'wide' in class 'Everything'"), 5)
        << "once per list of each kind";

    // The order is part of the stored format, so a change here means that data written earlier is
    // read into the wrong fields. The fields wide, hidden and unsaved are absent because they get
    // no command.
    const std::vector<std::string> expected = {
        "<before>", "baseValue",   "flag",       "tiny",    "octet",  "shortValue", "ushortValue", "letter", "number",   "unsignedNumber",
        "big",      "unsignedBig", "ratio",      "precise", "title",  "v2",         "v3",          "v4",     "rotation", "area",
        "matrix",   "box",         "tint",       "tint32",  "mask",   "mode",       "path",        "names",  "weights",  "points",
        "stats",    "pair",        "statsArray", "pairs",   "target", "targets",    "kept",        "<after>"};
    // Four kinds must share one list, or what one writes another could not read. The reference
    // remapping is checked on its own, since it leaves out plain values.
    for (int16_t kind :
         {kScriptTransferStreamRead, kScriptTransferStreamWrite, kScriptTransferTypeTreeBuild, kScriptTransferConvertingRead})
        EXPECT_EQ(TopLevelFieldNames(*ScriptTransferCache::FindCommands(*cache, kind)), expected) << kind;
    // References only: the nested classes whose lists hold something (Stats its callbacks).
    EXPECT_EQ(TopLevelFieldNames(*ScriptTransferCache::FindCommands(*cache, kScriptTransferRemapPPtrs)),
              (std::vector<std::string>{"<before>", "stats", "statsArray", "target", "targets", "<after>"}));

    const ScriptFieldCommandList& write = *ScriptTransferCache::FindCommands(*cache, kScriptTransferStreamWrite);
    // Index 2 is flag because <before> and baseValue precede it, and index 7 is letter; none of
    // the entries up to there has children, so list index and top-level position agree. Adding a
    // field ahead of them moves both numbers.
    EXPECT_EQ(write[2].metaFlags, kScriptFieldMetaBoolAsByte) << "flag";
    EXPECT_EQ(write[7].metaFlags, kScriptFieldMetaCharAsUInt16) << "letter";
    // The caller owns the built cache. The write list is a reference into it, so it must not be
    // used after this line.
    FreeScriptTransferCommands(cache);

    ScriptTransferBuildState privateState;
    ScriptTransferCache* kept = BuildScriptTransferCommands(TestClass("PrivateKept"), privateState);
    EXPECT_EQ(TopLevelFieldNames(*ScriptTransferCache::FindCommands(*kept, kScriptTransferStreamWrite)),
              std::vector<std::string>{"secret"});
    // Without callbacks in the class there are no <before> and <after> commands, and the flag in
    // the state stays false.
    EXPECT_FALSE(privateState.hasCallbacks);
    FreeScriptTransferCommands(kept);
}

TEST(ScriptFieldCommandsTest, ACycleIsCutAtTheDepthLimitWithOneWarningPerBuild)
{
    LogCapture log;
    // The second build starts with a new state and has to warn again, which shows that the report
    // is limited per build and not once for the whole program.
    for (int build = 0; build < 2; ++build)
    {
        LogCapture::Clear();
        ScriptTransferBuildState state;
        // The cache is freed at once, as only the state and the log matter here.
        FreeScriptTransferCommands(BuildScriptTransferCommands(TestClass("Host"), state));
        EXPECT_TRUE(state.depthLimitReported);
        const std::vector<std::string> messages = LogCapture::Messages();
        int warnings = 0;
        for (const std::string& message : messages)
        {
            if (message.find("Serialization depth limit") == std::string::npos)
                continue;
            ++warnings;
            // A search from the back that may only start at position 0 succeeds just when the
            // message begins with this text.
            EXPECT_EQ(
                message.rfind("Serialization depth limit 7 exceeded at 'Test::CycleB.a'. There may be an object composition cycle in one "
                              "or more of your serialized classes.\n\nSerialization hierarchy:\n",
                              0),
                0u);
            // The chain is listed deepest first. Host.a is level 0, and the two cycle classes then
            // alternate up to level 8, the first one past the limit of 7 and the field named at
            // the start of the message.
            EXPECT_NE(message.find("\n8: Test::CycleB.a\n7: Test::CycleA.b\n6: Test::CycleB.a\n5: Test::CycleA.b\n4: Test::CycleB.a\n3: "
                                   "Test::CycleA.b\n2: Test::CycleB.a\n1: Test::CycleA.b\n0: Test::Host.a\n"),
                      std::string::npos)
                << message;
        }
        EXPECT_EQ(warnings, 1) << "build " << build;
    }
}

// Runs as a hook after the build has placed its own five entries. Kinds 20 to 23 take the sixth to
// ninth places, and kind 24 gets null because the cache is full.
void AddFiveEntries(ScriptingClassPtr klass, ScriptTransferCache& cache, ScriptTransferBuildState&)
{
    for (int16_t kind = 20; kind < 25; ++kind)
    {
        ScriptFieldCommandList* list = ScriptTransferCache::AddEntry(cache, kind, klass);
        if (kind < 24)
            EXPECT_NE(list, nullptr) << kind;
        else
            EXPECT_EQ(list, nullptr) << "a tenth entry is refused";
    }
}

TEST(ScriptFieldCommandsTest, AHookThatWouldAddATenthEntryIsRefusedWithAnErrorNamingTheClass)
{
    LogCapture log;
    RegisterScriptTransferCommandsHook(&AddFiveEntries);
    ScriptTransferBuildState state;
    ScriptTransferCache* cache = BuildScriptTransferCommands(TestClass("OneBool"), state);
    // The registration is global, so it is taken back right after the build; otherwise builds in
    // later tests would get these entries as well.
    UnregisterScriptTransferCommandsHook(&AddFiveEntries);
    EXPECT_EQ(cache->count, ScriptTransferCache::kMaxEntries);
    EXPECT_NE(ScriptTransferCache::FindCommands(*cache, 23), nullptr);
    // The refused kind leaves no trace in the cache, while the nine accepted entries remain
    // usable.
    EXPECT_EQ(ScriptTransferCache::FindCommands(*cache, 24), nullptr);
    EXPECT_EQ(LogCapture::Count("The script field command cache of class 'Test.OneBool' is full"), 1);
    FreeScriptTransferCommands(cache);
}

// ---- Wrapped values ------------------------------------------------------------------------

// The GUI module as far as the serialization asks: its GUIStyle class.
class FakeIMGUI final : public IIMGUI
{
public:
    TarvicClass* GetGUIStyleClass() override { return behaviour_testing::EngineClass("GUIStyle"); }
};

// A managed wrapper of the class whose first field points at the record.
template <class Record> ScriptingObjectPtr Wrapper(const char* engineClass, Record* record)
{
    ScriptingObjectPtr wrapper = scripting_object_new(behaviour_testing::EngineClass(engineClass));
    // Copies the pointer itself, not the record, to offset 16, where the first field begins. The
    // wrapper does not own the record, which must stay alive as long as the wrapper is used; the
    // tests pass local variables.
    std::memcpy(reinterpret_cast<char*>(wrapper) + 16, &record, sizeof(record));
    return wrapper;
}

TEST(ScriptFieldWrappedTest, ACurveMovesThroughTheNativeValueItsWrapperHolds)
{
    ScriptingObjectPtr object = NewObject("OneCurve");
    // A null curve writes a default curve: no keys, the wrap modes, the order.
    EXPECT_EQ(WriteFields(object).size(), 16u);

    AnimationCurve written;
    written.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f));
    written.AddKey(AnimationCurve::Keyframe(1.0f, 3.0f));
    SetField(object, "curve", Wrapper("AnimationCurve", &written));
    const std::string bytes = WriteFields(object);
    // Two keys of 16 bytes each come between the count and the trailing 12 bytes, 48 in total.
    EXPECT_EQ(bytes.size(), 4u + 2u * 16u + 12u);

    AnimationCurve read;
    ScriptingObjectPtr copy = NewObject("OneCurve");
    SetField(copy, "curve", Wrapper("AnimationCurve", &read));
    // The read fills the native curve that the wrapper already points at, so the result can be
    // checked in the local variable without going through the managed object.
    ReadFields(copy, bytes);
    ASSERT_EQ(read.GetKeyCount(), 2);
    EXPECT_EQ(read.GetKey(1).value, 3.0f);
}

TEST(ScriptFieldWrappedTest, AGUIStyleHasCommandsOnlyWithTheGUIModuleAndMovesItsRecord)
{
    ScriptingObjectPtr object = NewObject("OneStyle");
    // The fields are collected anew for each write because WriteFields passes no cache. The same
    // object can therefore give nothing here and a full record once the module is set.
    EXPECT_EQ(WriteFields(object), "") << "no GUI module, no command";

    FakeIMGUI module;
    SetIIMGUI(&module);
    GUIStyleRecord written;
    written.name = "button";
    written.fontSize = 14;
    written.rectOffsets[2].top = 3;
    written.wordWrap = 1;
    SetField(object, "style", Wrapper("GUIStyle", &written));
    const std::string bytes = WriteFields(object);
    // The name comes first in the record: 4 bytes of length and 6 characters make 10, aligned to
    // 12.
    EXPECT_EQ(bytes.substr(0, 12), StoredStringBytes("button"));

    GUIStyleRecord read;
    ScriptingObjectPtr copy = NewObject("OneStyle");
    SetField(copy, "style", Wrapper("GUIStyle", &read));
    EXPECT_EQ(ReadFields(copy, bytes), bytes.size());
    // The module is a local object behind a global pointer, so the pointer is cleared before the
    // function ends. The checks that follow only look at the native record and no longer need it.
    SetIIMGUI(nullptr);
    EXPECT_EQ(read.name, "button");
    EXPECT_EQ(read.fontSize, 14);
    EXPECT_EQ(read.rectOffsets[2].top, 3);
    EXPECT_EQ(read.wordWrap, 1);
}
} // namespace
