// Object, string, value-type and runtime-service calls over the converted
// Corlib assembly: string splitting, field-wise equality and hashing of boxed
// values, the formatter tables, array initialisation, GC handles, raw memory,
// the remoting answers and the texts of the unsupported calls.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "cmake/TestMain/TestEnvironment.h"
#include "libtarvic/icalls/mscorlib/Tests/CorlibRuntime.h"
#include "libtarvic/gc/GCHandle.h"
#include "libtarvic/icalls/mscorlib/System.Reflection.Emit/Emit.h"
#include "libtarvic/icalls/mscorlib/System.Reflection/UnsupportedReflection.h"
#include "libtarvic/icalls/mscorlib/System.Runtime.CompilerServices/RuntimeHelpers.h"
#include "libtarvic/icalls/mscorlib/System.Runtime.InteropServices/InteropServices.h"
#include "libtarvic/icalls/mscorlib/System.Runtime.Remoting.Activation/ActivationServices.h"
#include "libtarvic/icalls/mscorlib/System.Runtime.Remoting.Proxies/RealProxy.h"
#include "libtarvic/icalls/mscorlib/System.Runtime.Remoting/RemotingServices.h"
#include "libtarvic/icalls/mscorlib/System/NumberFormatter.h"
#include "libtarvic/icalls/mscorlib/System/Object.h"
#include "libtarvic/icalls/mscorlib/System/String.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/TypeRecords.h"

namespace
{
namespace icalls = tarvic::icalls::mscorlib::System;
using namespace tarvic::vm;

// The runtime started once over the Corlib assembly, stopped after the last test.
class CorlibEnvironment : public ::testing::Environment
{
public:
    // Runs before the first test, which matters because the tests look up classes and allocate
    // objects as soon as they begin.
    void SetUp() override { tarvic::icalls::testing::StartCorlibRuntime(); }
    void TearDown() override { tarvic::icalls::testing::StopCorlibRuntime(); }
};

// Nothing reads this pointer. It exists so that its initialiser registers the environment during
// static initialisation, before the tests run, and maybe_unused keeps the compiler quiet about it.
[[maybe_unused]] const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new CorlibEnvironment);

// Looks a class up by simple name in the "Corlib" namespace of the "Corlib" assembly. A miss is
// recorded as a non-fatal failure carrying the name, and null is still returned, so the calling
// test runs on with a null class.
TarvicClass* CorlibClass(const char* name)
{
    const TarvicAssemblyDefinition* assembly = Assembly::Load("Corlib");
    TarvicClass* klass = assembly != nullptr ? Image::ClassFromName(Assembly::GetImage(assembly), "Corlib", name) : nullptr;
    EXPECT_NE(nullptr, klass) << name;
    return klass;
}

// Narrows each 16-bit unit to one char without any encoding step, so the result is faithful for
// ASCII text, which is what these tests use. A null string gives "", so a missing text and an
// empty one look the same to the caller.
std::string Utf8(const TarvicString* string)
{
    std::string text;
    for (int32_t i = 0; string != nullptr && i < string->length; ++i)
        text += char(string->chars[i]);
    return text;
}

// What an operation threw, or a null exception when it returned normally. The accessors accept
// that null: ClassName gives "(none)" and the texts give "", so a test can compare them without
// checking first.
struct Raised
{
    TarvicObject* exception = nullptr;

    // Gives the class name without its namespace, which is why expectations read
    // "ArgumentException" and not "System.ArgumentException".
    std::string ClassName() const { return exception != nullptr ? exception->klass->name : "(none)"; }
    // The offsets 32 and 96 are byte positions inside the managed exception object, counted from
    // its start with the header included. They are tied to the field layout of that class and have
    // to change with it.
    std::string Message() const { return Utf8(StringAt(32)); }
    // Meaningful for the argument exceptions, which carry a parameter name at this position. Do
    // not ask it of an exception class without that field, because StringAt does not check the
    // object's size.
    std::string ParameterName() const { return Utf8(StringAt(96)); }

private:
    // Reads a string reference straight out of the object's memory. Copying the pointer's bytes
    // avoids pretending that a typed object lives at the offset.
    const TarvicString* StringAt(size_t offset) const
    {
        const TarvicString* string = nullptr;
        if (exception != nullptr)
            std::memcpy(&string, reinterpret_cast<const uint8_t*>(exception) + offset, sizeof(string));
        return string;
    }
};

// Turns a managed exception into a value that a test can inspect. Only TarvicExceptionWrapper is
// caught, so a different C++ exception travels on to the test framework.
Raised RaisedBy(const std::function<void()>& operation)
{
    try
    {
        operation();
    }
    catch (const TarvicExceptionWrapper& raised)
    {
        return Raised{raised.exception};
    }
    return Raised{};
}

// Builds a runtime string and changes just its static type: the icalls take System_String* while
// the vm functions take TarvicString*, and both name the same object. The identity checks below
// rely on this.
System_String* Managed(const char* text)
{
    return reinterpret_cast<System_String*>(String::New(text));
}

System_Object* AsManaged(TarvicObject* object)
{
    return reinterpret_cast<System_Object*>(object);
}

// Views the array's storage as T. Nothing checks T against the element class, so the caller must
// pick a type of the same size, such as char16_t for charClass.
template <typename T> T* ElementsOf(TarvicArray* array)
{
    return reinterpret_cast<T*>(Array::GetFirstElementAddress(array));
}

// ---- String splitting ----------------------------------------------------------

std::vector<std::string> Split(const char* text, const char* separators, int32_t count, bool removeEmpty)
{
    // The separators come from a C string, one character each, so "" means an empty separator
    // array and a NUL cannot be used as a separator.
    const size_t n = std::strlen(separators);
    TarvicArray* separatorArray = Array::New(g_CoreClasses.charClass, int32_t(n));
    for (size_t i = 0; i < n; ++i)
        ElementsOf<char16_t>(separatorArray)[i] = char16_t(separators[i]);
    // The last argument is the options value: 1 drops empty parts, 0 keeps them.
    TarvicArray* parts = icalls::String::InternalSplit(Managed(text), separatorArray, count, removeEmpty ? 1 : 0);
    std::vector<std::string> out;
    // The parts are copied into std::string so that a whole result can be compared with a row in
    // one step and printed on failure.
    for (uint32_t i = 0; i < Array::GetLength(parts); ++i)
        out.push_back(Utf8(ElementsOf<TarvicString*>(parts)[i]));
    return out;
}

TEST(InternalSplitTest, PartsFollowTheCountAndTheRemoveEmptyOption)
{
    // A count too large to limit any row, used where the number of parts should depend on the text
    // alone.
    constexpr int32_t kMany = std::numeric_limits<int32_t>::max();
    struct Row
    {
        const char* text;
        const char* separators;
        int32_t count;
        bool removeEmpty;
        std::vector<std::string> parts;
    };
    // Count caps the number of parts and the last part keeps the rest unsplit. With remove-empty,
    // "a,,b,,d," and count 2 gives "a", skips the empty part, then returns "b,,d," whole. Count 1
    // returns the text untouched, outer separators included, while count 0 strips them from both
    // ends: ",,a,b,," becomes "a,b". With count 3, "a,,b,," yields two parts because nothing is
    // left after "b". An empty separator set does not split.
    const Row rows[] = {
        {"a,b,", ",", kMany, false, {"a", "b", ""}},
        {"a,b,", ",", kMany, true, {"a", "b"}},
        {",a,,b,", ",", kMany, true, {"a", "b"}},
        {"a,,b,,d,", ",", 2, true, {"a", "b,,d,"}},
        {"a,b,,c", ",", kMany, false, {"a", "b", "", "c"}},
        {"a,b,c", ",", 2, false, {"a", "b,c"}},
        {"a,b", ",", 1, false, {"a,b"}},
        {",a,b,", ",", 1, true, {",a,b,"}},
        {"", ",", 2, true, {}},
        {"", ",", 2, false, {""}},
        {",,a,b,,", ",", 0, true, {"a,b"}},
        {",,,", ",", 0, true, {""}},
        {",,,", ",", kMany, true, {}},
        {",,a,,", ",", kMany, true, {"a"}},
        {"a b;c", " ;", kMany, false, {"a", "b", "c"}},
        {"a,b", "", kMany, false, {"a,b"}},
        {"a,,b,,", ",", 3, true, {"a", "b"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.parts, Split(row.text, row.separators, row.count, row.removeEmpty))
            << '"' << row.text << "\" count " << row.count << (row.removeEmpty ? " remove-empty" : "");
}

TEST(InternalSplitTest, ASingleWholeResultIsTheReceiverItself)
{
    System_String* text = Managed("a,b");
    TarvicArray* separators = Array::New(g_CoreClasses.charClass, 1);
    ElementsOf<char16_t>(separators)[0] = u',';
    // Three ways to get one part that equals the input. "a,b" has no separators at its ends, so
    // even the strip done for count 0 leaves the whole text, and the same object is expected back,
    // not a copy.
    for (const auto& [count, options] : {std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 0}})
    {
        TarvicArray* parts = icalls::String::InternalSplit(text, separators, count, options);
        // Fatal on purpose: the next line indexes element 0, which has to exist.
        ASSERT_EQ(1u, Array::GetLength(parts));
        EXPECT_EQ(reinterpret_cast<TarvicString*>(text), ElementsOf<TarvicString*>(parts)[0]) << count << " " << options;
    }
    // An empty receiver without remove-empty is itself too; with it, the
    // strip that leaves nothing gives the shared empty string.
    System_String* empty = reinterpret_cast<System_String*>(String::NewSize(0));
    EXPECT_EQ(reinterpret_cast<TarvicString*>(empty), ElementsOf<TarvicString*>(icalls::String::InternalSplit(empty, separators, 5, 0))[0]);
}

TEST(StringCallsTest, AllocationAndTheOffsetOfTheCharacters)
{
    // The characters begin 20 bytes into a string object, header and length field included.
    // Managed code that takes a pointer to a string's text adds this to the object's address, so
    // the value must match the real layout of TarvicString.
    EXPECT_EQ(20, tarvic::icalls::mscorlib::System::Runtime::CompilerServices::RuntimeHelpers::GetOffsetToStringData());
    auto* empty = reinterpret_cast<TarvicString*>(icalls::String::AllocateUninitialized(0));
    // Two separate requests for length 0 give the same pointer, so the empty string is shared and
    // must not be written to.
    EXPECT_EQ(String::NewSize(0), empty);
    auto* three = reinterpret_cast<TarvicString*>(icalls::String::AllocateUninitialized(3));
    EXPECT_EQ(3, three->length);
    // Index 3 is one past the last character of a length-3 string: room for a terminator is
    // allocated beyond the stated length and set to zero.
    EXPECT_EQ(u'\0', three->chars[3]);
    // A negative length is reported as out of memory, not as a bad argument. The "System." is put
    // in front by hand because ClassName leaves the namespace out.
    EXPECT_EQ("System.OutOfMemoryException",
              std::string("System.") + RaisedBy([] { icalls::String::AllocateUninitialized(-1); }).ClassName());
}

// ---- Objects ---------------------------------------------------------------

TEST(ObjectCallsTest, TypeCloneAndIdentityHash)
{
    TarvicClass* pairClass = CorlibClass("IntPair");
    // Box reads raw memory laid out like the class, so two adjacent 32-bit integers can stand for
    // an IntPair.
    int32_t values[2] = {3, 4};
    TarvicObject* boxed = Object::Box(pairClass, values);
    // Compared by pointer: asking twice for the type object of one type has to give the same
    // managed object.
    EXPECT_EQ(reinterpret_cast<System_Type*>(Reflection::GetTypeObject(pairClass->byvalType)), icalls::Object::GetType(AsManaged(boxed)));

    TarvicObject* clone = reinterpret_cast<TarvicObject*>(icalls::Object::MemberwiseClone(AsManaged(boxed)));
    // Without a separate object the content and hash comparisons below would hold or fail for the
    // wrong reason, so the test stops here.
    ASSERT_NE(boxed, clone);
    EXPECT_EQ(pairClass, clone->klass);
    EXPECT_EQ(0, std::memcmp(Object::Unbox(boxed), Object::Unbox(clone), sizeof(values)));

    // The hash belongs to the object and not to its contents. It stays the same when asked for
    // again, and the clone, though equal byte for byte, has another one.
    const int32_t hash = icalls::Object::InternalGetHashCode(AsManaged(boxed));
    EXPECT_EQ(int32_t(Object::GetHash(boxed)), hash);
    EXPECT_EQ(hash, icalls::Object::InternalGetHashCode(AsManaged(boxed)));
    EXPECT_NE(hash, icalls::Object::InternalGetHashCode(AsManaged(clone)));
}

// ---- Value-type equality and hash -------------------------------------------

struct Outcome
{
    // Final only when fields is null. With a non-null array, false means "not decided yet": the
    // values in the array still have to be compared by managed code.
    bool result;
    TarvicArray* fields;
};

Outcome Equals(TarvicObject* a, TarvicObject* b)
{
    // Address 1 is neither null nor a usable array, so finding null afterwards proves that the
    // icall stored it.
    TarvicArray* fields = reinterpret_cast<TarvicArray*>(uintptr_t(1)); // must be overwritten or left as is
    const bool equal = icalls::ValueType::InternalEquals(AsManaged(a), AsManaged(b), &fields);
    return {equal, fields};
}

// Boxes a native value as the named class. T must match the class's instance layout in size, order
// and padding, since Box is handed just an address. Passing by value gives the const test data a
// modifiable copy to point at.
template <typename T> TarvicObject* Boxed(const char* className, T value)
{
    return Object::Box(CorlibClass(className), &value);
}

struct IntPair
{
    // This struct and the next three mirror managed value types of the same names. Their field
    // order and types must be kept in step with the managed declarations, or the boxed bytes will
    // land in the wrong fields.
    int32_t a;
    int32_t b;
};
struct WithLong
{
    // The 64-bit field after this one is aligned to 8, which leaves four bytes of padding between
    // them.
    int32_t a;
    int64_t b;
};
struct WithObject
{
    int32_t a;
    TarvicObject* b;
};
struct WithString
{
    TarvicString* s;
    int32_t n;
};

TEST(ValueTypeEqualsTest, NativeFieldsDecideAndTheRestGoesToManagedCode)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TarvicObject* nanBox = Boxed("WithSingle", nan);
    // The second box is made from the first one's own bytes, so the two values are bit-identical
    // and a false result can come only from comparing them as floating-point numbers.
    Outcome same = Equals(nanBox, Object::Box(nanBox->klass, Object::Unbox(nanBox)));
    EXPECT_FALSE(same.result) << "NaN equals NaN";
    EXPECT_EQ(nullptr, same.fields);
    // The opposite case: 0.0 and -0.0 differ in the sign bit yet count as equal. Together with the
    // NaN case this rules out a plain memory comparison.
    EXPECT_TRUE(Equals(Boxed("WithDouble", 0.0), Boxed("WithDouble", -0.0)).result);

    const IntPair pair{1, 2};
    const IntPair other{1, 3};
    Outcome equalPairs = Equals(Boxed("IntPair", pair), Boxed("IntPair", pair));
    EXPECT_TRUE(equalPairs.result);
    EXPECT_EQ(nullptr, equalPairs.fields);
    // The first fields match and the second differ, so the comparison has to go on past the first
    // field.
    EXPECT_FALSE(Equals(Boxed("IntPair", pair), Boxed("IntPair", other)).result);
    // Different classes of the same bytes.
    EXPECT_FALSE(Equals(Boxed("IntPair", pair), Boxed("WithLong", WithLong{1, 2})).result);

    // Strings by content; a null against a string differs.
    const WithString hello{String::New("hello"), 1};
    // A second string with the same text, made separately so that equality does not rest on both
    // boxes holding one reference.
    const WithString hello2{String::New("hello"), 1};
    EXPECT_TRUE(Equals(Boxed("WithString", hello), Boxed("WithString", hello2)).result);
    EXPECT_FALSE(Equals(Boxed("WithString", hello), Boxed("WithString", WithString{nullptr, 1})).result);
    EXPECT_FALSE(Equals(Boxed("WithString", hello), Boxed("WithString", WithString{String::New("hellO"), 1})).result);

    // Enums: 32-bit ones by value, others by their first instance field.
    EXPECT_TRUE(Equals(Boxed("Colour", int32_t(2)), Boxed("Colour", int32_t(2))).result);
    EXPECT_FALSE(Equals(Boxed("Colour", int32_t(2)), Boxed("Colour", int32_t(1))).result);
    // The boxed type follows the enum's underlying type: int64_t for Shade, int32_t for Colour.
    EXPECT_TRUE(Equals(Boxed("Shade", int64_t(2)), Boxed("Shade", int64_t(2))).result);

    // An object field leaves a pair to compare: this's value, then that's.
    TarvicObject* left = Object::Box(g_CoreClasses.int32Class, const_cast<int32_t*>(&pair.a));
    // Box takes a non-const pointer, hence the cast. The two boxes hold 1 and 2, taken from the
    // fields of pair.
    TarvicObject* right = Object::Box(g_CoreClasses.int32Class, const_cast<int32_t*>(&pair.b));
    // The integer fields are both 7, so they settle nothing and the object references are all that
    // remains. The icall does not call their Equals itself; it hands them out, and its false
    // result must not be read as "unequal".
    Outcome pairs = Equals(Boxed("WithObject", WithObject{7, left}), Boxed("WithObject", WithObject{7, right}));
    EXPECT_FALSE(pairs.result);
    ASSERT_NE(nullptr, pairs.fields);
    // One undecided field gives two elements, laid out as left value then right value. With more
    // such fields a reader of the array has to step by two.
    ASSERT_EQ(2u, Array::GetLength(pairs.fields));
    EXPECT_EQ(left, ElementsOf<TarvicObject*>(pairs.fields)[0]);
    EXPECT_EQ(right, ElementsOf<TarvicObject*>(pairs.fields)[1]);
    // A native difference ends the call before any pair is handed out.
    Outcome early = Equals(Boxed("WithObject", WithObject{7, left}), Boxed("WithObject", WithObject{8, right}));
    // Here 7 against 8 already decides the answer, so the array is null although the object fields
    // differ as well.
    EXPECT_FALSE(early.result);
    EXPECT_EQ(nullptr, early.fields);

    // The null is the argument, not the receiver. It raises instead of comparing as unequal, and
    // the exception names the parameter "that".
    const Raised raised = RaisedBy([&] { Equals(nanBox, nullptr); });
    EXPECT_EQ("ArgumentNullException", raised.ClassName());
    EXPECT_EQ("that", raised.ParameterName());
}

TEST(ValueTypeHashTest, IntegersAndStringsMixNativelyOthersGoOut)
{
    struct Row
    {
        const char* what;
        TarvicObject* value;
        int32_t hash;
        uint32_t outCount; // boxed values handed out; 0 means a null array
    };
    // The two values overlap in some bits, so the expected 0x0F0F ^ 0x00FF = 0x0FF0 differs from
    // what adding or OR-ing them would give.
    const IntPair pair{0x0F0F, 0x00FF};
    // Kept in a variable because the same string supplies both the boxed field and the expected
    // hash.
    TarvicString* text = String::New("hash me");
    // The native part is an XOR over 32-bit integers and string hashes, and a null string adds 0,
    // so null with 5 gives 5. Other field types add nothing and are boxed into the out array:
    // WithLong{9, 1} returns 9 and hands out one value. WithStatic returns 0 and hands out its
    // 16-bit instance field, while its static field appears in neither place.
    const Row rows[] = {
        {"two ints", Boxed("IntPair", pair), 0x0F0F ^ 0x00FF, 0},
        {"string and int", Boxed("WithString", WithString{text, 5}), String::GetHash(text) ^ 5, 0},
        {"null string", Boxed("WithString", WithString{nullptr, 5}), 5, 0},
        {"long", Boxed("WithLong", WithLong{9, 1}), 9, 1},
        {"static skipped", Boxed("WithStatic", int16_t(4)), 0, 1},
    };
    for (const Row& row : rows)
    {
        // Set again for every row, so that an expected null must have been written by this very
        // call.
        TarvicArray* fields = reinterpret_cast<TarvicArray*>(uintptr_t(1));
        EXPECT_EQ(row.hash, icalls::ValueType::InternalGetHashCode(AsManaged(row.value), &fields)) << row.what;
        if (row.outCount == 0)
            EXPECT_EQ(nullptr, fields) << row.what;
        else
            EXPECT_TRUE(fields != nullptr && Array::GetLength(fields) == row.outCount) << row.what;
    }
    // The boxed 64-bit value itself is what goes out.
    TarvicArray* fields = nullptr;
    // The value needs more than 32 bits, so a box that kept just the low half would fail the
    // comparison below.
    icalls::ValueType::InternalGetHashCode(AsManaged(Boxed("WithLong", WithLong{9, 0x1234567890})), &fields);
    ASSERT_NE(nullptr, fields);
    TarvicObject* boxedLong = ElementsOf<TarvicObject*>(fields)[0];
    EXPECT_EQ(int64_t(0x1234567890), *static_cast<int64_t*>(Object::Unbox(boxedLong)));

    // Without fields the identity hash, and the out array untouched.
    TarvicObject* empty = Object::New(CorlibClass("Empty"));
    // Unlike the rows above, this case expects the marker to survive: a class without instance
    // fields leaves the out argument alone. A caller therefore has to initialise its variable
    // before the call.
    TarvicArray* untouched = reinterpret_cast<TarvicArray*>(uintptr_t(1));
    EXPECT_EQ(int32_t(Object::GetHash(empty)), icalls::ValueType::InternalGetHashCode(AsManaged(empty), &untouched));
    EXPECT_EQ(reinterpret_cast<TarvicArray*>(uintptr_t(1)), untouched);
}

// ---- Formatter tables ------------------------------------------------------

TEST(NumberFormatterTest, TablesHoldTheirRows)
{
    uint64_t* mantissas = nullptr;
    int32_t* exponents = nullptr;
    char16_t* lower = nullptr;
    char16_t* upper = nullptr;
    int64_t* tenPowers = nullptr;
    int32_t* decHex = nullptr;
    // Fills six pointers with the addresses of the runtime's tables. The caller gets no copies and
    // has nothing to release.
    icalls::NumberFormatter::GetFormatterTables(&mantissas, &exponents, &lower, &upper, &tenPowers, &decHex);

    struct Row
    {
        int entry;
        uint64_t mantissa;
        int32_t exponent;
    };
    // The rows fit mantissa * 10^exponent = 2^(entry - 1011), with the mantissa cut to an integer.
    // Entry 1074 is 2^63 exactly, with exponent 0. Entry 1075 is 2^64 = 18446744073709551616,
    // stored as 1844674407370955161 with exponent 1, so the last digit is dropped. Entry 1023 is
    // 2^12 = 4096, stored as 4096000000000000000 with exponent -15.
    const Row rows[] = {
        {0, 4556951262222748432ull, -323},   {2, 1822780504889099373ull, -322}, {5, 14582244039112794984ull, -322},
        {1023, 4096000000000000000ull, -15}, {1074, 9223372036854775808ull, 0}, {1075, 1844674407370955161ull, 1},
        {2047, 7363351080396045958ull, 293},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.mantissa, mantissas[row.entry]) << row.entry;
        EXPECT_EQ(row.exponent, exponents[row.entry]) << row.entry;
    }
    // Counts mantissas of at least 10^19, which have twenty digits and need the full unsigned
    // 64-bit range. The total covers the whole table, so a wrongly scaled entry outside the
    // sampled rows can show up here.
    int twentyDigits = 0;
    for (int e = 0; e < icalls::NumberFormatter::kMantissaCount; ++e)
        twentyDigits += mantissas[e] >= 10000000000000000000ull ? 1 : 0;
    EXPECT_EQ(528, twentyDigits);

    // The length 16 is passed explicitly, so the digit tables need no terminator.
    EXPECT_EQ(std::u16string(u"0123456789abcdef"), std::u16string(lower, 16));
    EXPECT_EQ(std::u16string(u"0123456789ABCDEF"), std::u16string(upper, 16));
    EXPECT_EQ(1, tenPowers[0]);
    // Entry 18 is the largest power of ten that a signed 64-bit integer can hold, since 10^19
    // would overflow.
    EXPECT_EQ(1000000000000000000ll, tenPowers[18]);
    // Each decimal digit takes four bits: 99 is stored as 0x99 and 10 as 0x10, which is 16 and not
    // 10. Printing the entry in hexadecimal gives the decimal digits.
    EXPECT_EQ(0x99, decHex[99]);
    EXPECT_EQ(0x10, decHex[10]);
}

// ---- Array initialisation --------------------------------------------------

namespace RuntimeHelpers = tarvic::icalls::mscorlib::System::Runtime::CompilerServices;

// The generator writes no field data blocks, so a constant's record marked as
// having one stands in: its value is the data.
class FieldWithData
{
public:
    // Looks the field up through the running runtime, so create the object inside a test and not
    // at namespace scope.
    FieldWithData() : m_Field(Class::GetFieldFromName(CorlibClass("InitialData"), "Bytes"))
    {
        // The original type pointer is kept for the destructor. The flag goes onto a private copy
        // of the type record, so whatever else uses the original record does not see it.
        m_Original = m_Field->type;
        m_Marked = *m_Original;
        m_Marked.attrs |= kFieldAttributeHasFieldRva;
        m_Field->type = &m_Marked;
    }
    // Must run before m_Marked goes away, otherwise the runtime's field would keep pointing into a
    // destroyed object. For the same reason this object has to outlive every use of Get().
    ~FieldWithData() { m_Field->type = m_Original; }
    TarvicFieldInfo* Get() const { return m_Field; }

private:
    TarvicFieldInfo* m_Field;
    const TarvicType* m_Original = nullptr;
    TarvicType m_Marked{};
};

TEST(InitializeArrayTest, CopiesTheFieldDataOrRefuses)
{
    FieldWithData field;
    // Eight elements of one byte, the same size as the data behind the field, whose bytes are 1 to
    // 8.
    TarvicArray* bytes = Array::New(g_CoreClasses.byteClass, 8);
    RuntimeHelpers::RuntimeHelpers::InitializeArray(reinterpret_cast<System_Array*>(bytes), field.Get());
    for (uint8_t i = 0; i < 8; ++i)
        EXPECT_EQ(i + 1, ElementsOf<uint8_t>(bytes)[i]);

    // An enum array takes its underlying type's bytes.
    TarvicArray* colours = Array::New(CorlibClass("Colour"), 2);
    RuntimeHelpers::RuntimeHelpers::InitializeArray(reinterpret_cast<System_Array*>(colours), field.Get());
    // The same eight bytes seen as two 32-bit integers. Bytes 01 02 03 04 read in little-endian
    // order give 0x04030201, so the data is copied as it is stored.
    EXPECT_EQ(0x04030201, ElementsOf<int32_t>(colours)[0]);
    EXPECT_EQ(0x08070605, ElementsOf<int32_t>(colours)[1]);

    struct Row
    {
        const char* what;
        TarvicArray* array;
        const TarvicFieldInfo* field;
        const char* parameter;
        const char* message;
    };
    // An ordinary constant that has not been given the field-data flag, which makes it the input
    // for the "no field data" refusal.
    const TarvicFieldInfo* constant = Class::GetFieldFromName(g_CoreClasses.int32Class, "MaxValue");
    // Each row spoils one thing only. The first two pass the marked field, so their refusal must
    // come from the element type, whether it is a reference itself or a struct that contains one.
    // The third passes a valid integer array with an unmarked field.
    const Row rows[] = {
        {"strings", Array::New(g_CoreClasses.stringClass, 1), field.Get(), "array", "Cannot initialize array containing references"},
        {"structs with references", Array::New(CorlibClass("WithObject"), 1), field.Get(), "array",
         "Cannot initialize array containing references"},
        {"no field data", Array::New(g_CoreClasses.int32Class, 1), constant, "field_handle", "Field doesn't have an RVA"},
    };
    for (const Row& row : rows)
    {
        const Raised raised = RaisedBy(
            [&] {
                RuntimeHelpers::RuntimeHelpers::InitializeArray(reinterpret_cast<System_Array*>(row.array),
                                                                const_cast<TarvicFieldInfo*>(row.field));
            });
        EXPECT_EQ("ArgumentException", raised.ClassName()) << row.what;
        EXPECT_EQ(row.parameter, raised.ParameterName()) << row.what;
        EXPECT_EQ(row.message, raised.Message()) << row.what;
    }
    // Null arguments are refused by name.
    EXPECT_EQ("array", RaisedBy([&] { RuntimeHelpers::RuntimeHelpers::InitializeArray(nullptr, field.Get()); }).ParameterName());
    auto* ints = reinterpret_cast<System_Array*>(Array::New(g_CoreClasses.int32Class, 1));
    EXPECT_EQ("field_handle", RaisedBy([&] { RuntimeHelpers::RuntimeHelpers::InitializeArray(ints, nullptr); }).ParameterName());
}

// ---- GC handles and raw memory ----------------------------------------------

namespace Interop = tarvic::icalls::mscorlib::System::Runtime::InteropServices;

TEST(GCHandleTest, PinningChecksBlittabilityOnlyForPinnedNonNullTargets)
{
    // The handle kinds as the icall receives them. Only kPinned brings in the check of the
    // target's contents.
    constexpr int32_t kNormal = 2, kPinned = 3;
    bool yes = true;
    struct Row
    {
        const char* what;
        TarvicObject* target;
        int32_t type;
        bool refused;
    };
    // A boxed bool may be pinned but a bool array may not, so the array rule is stricter than the
    // one for a single object. Strings pass, as do arrays of IntPair. The same Holder class is
    // refused with kPinned and accepted with kNormal, so the handle kind alone makes the
    // difference. A null target passes even when pinned.
    const Row rows[] = {
        {"string", reinterpret_cast<TarvicObject*>(String::New("pin me")), kPinned, false},
        {"int array", reinterpret_cast<TarvicObject*>(Array::New(g_CoreClasses.int32Class, 4)), kPinned, false},
        {"boxed bool", Object::Box(g_CoreClasses.booleanClass, &yes), kPinned, false},
        {"bool array", reinterpret_cast<TarvicObject*>(Array::New(g_CoreClasses.booleanClass, 4)), kPinned, true},
        {"struct array", reinterpret_cast<TarvicObject*>(Array::New(CorlibClass("IntPair"), 2)), kPinned, false},
        {"plain class", Object::New(CorlibClass("PlainData")), kPinned, false},
        {"boxed int", Object::Box(g_CoreClasses.int32Class, const_cast<int32_t*>(&kNormal)), kPinned, false},
        {"object array", reinterpret_cast<TarvicObject*>(Array::New(g_CoreClasses.objectClass, 1)), kPinned, true},
        {"class with a reference", Object::New(CorlibClass("Holder")), kPinned, true},
        {"holder array", reinterpret_cast<TarvicObject*>(Array::New(CorlibClass("Holder"), 1)), kPinned, true},
        {"not pinned", Object::New(CorlibClass("Holder")), kNormal, false},
        {"null", nullptr, kPinned, false},
    };
    for (const Row& row : rows)
    {
        // Reset for each row, so a handle left from the row before cannot satisfy the non-zero
        // check.
        int32_t handle = 0;
        // The 0 passed as the second argument names no existing handle, and the call answers with
        // a new one.
        const Raised raised = RaisedBy([&] { handle = Interop::GCHandle::GetTargetHandle(AsManaged(row.target), 0, row.type); });
        if (row.refused)
        {
            EXPECT_EQ("ArgumentException", raised.ClassName()) << row.what;
            EXPECT_EQ("Object contains non-primitive or non-blittable data.", raised.Message()) << row.what;
            // ParameterName gives "" for a null reference too, so this accepts an exception that
            // has no parameter name at all.
            EXPECT_EQ("", raised.ParameterName()) << row.what;
            // A refused call returned no handle, so there is nothing to look up or free.
            continue;
        }
        ASSERT_EQ(nullptr, raised.exception) << row.what << ": " << raised.ClassName();
        ASSERT_NE(0, handle) << row.what;
        // For the null row this shows that a handle to nothing is still a real, non-zero handle
        // whose target reads back as null.
        EXPECT_EQ(row.target, reinterpret_cast<TarvicObject*>(Interop::GCHandle::GetTarget(handle))) << row.what;
        Interop::GCHandle::FreeHandle(handle);
        // Looking up a freed handle is expected to give null and not to raise. The row with a null
        // target would pass this either way.
        EXPECT_EQ(nullptr, Interop::GCHandle::GetTarget(handle)) << row.what;
    }
}

TEST(MarshalTest, CopiesIntoTheArrayOrRefusesWithoutWriting)
{
    const int32_t source[3] = {7, 8, 9};
    TarvicArray* ints = Array::New(g_CoreClasses.int32Class, 4);
    // The arguments are source, first index in the array, array, and number of elements, not
    // bytes. Three integers go to indexes 1 to 3, and element 0 keeps its initial zero.
    Interop::Marshal::CopyToManagedArray(const_cast<int32_t*>(source), 1, reinterpret_cast<System_Array*>(ints), 3);
    EXPECT_EQ((std::vector<int32_t>{0, 7, 8, 9}), std::vector<int32_t>(ElementsOf<int32_t>(ints), ElementsOf<int32_t>(ints) + 4));

    struct Row
    {
        int32_t start;
        int32_t count;
        const char* parameter;
    };
    // For an array of 4, start 2 with count 3 would end at 5, so the length is blamed. Start 5 is
    // refused even with count 0, whereas start 4 with count 0 is accepted below. In the last row 1
    // + 0x7FFFFFFF does not fit in 32 signed bits, so the range check must not depend on a sum
    // that wraps to a negative number.
    const Row rows[] = {{2, 3, "length"}, {-1, 1, "startIndex"}, {5, 0, "startIndex"}, {0, -1, "length"}, {1, 0x7FFFFFFF, "length"}};
    for (const Row& row : rows)
    {
        // A fresh zeroed array for each row, so four zeros afterwards prove that the refusal came
        // before any element was written.
        TarvicArray* target = Array::New(g_CoreClasses.int32Class, 4);
        const Raised raised = RaisedBy(
            [&] {
                Interop::Marshal::CopyToManagedArray(const_cast<int32_t*>(source), row.start, reinterpret_cast<System_Array*>(target),
                                                     row.count);
            });
        EXPECT_EQ("ArgumentOutOfRangeException", raised.ClassName()) << row.start << "+" << row.count;
        EXPECT_EQ(row.parameter, raised.ParameterName()) << row.start << "+" << row.count;
        EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0}), std::vector<int32_t>(ElementsOf<int32_t>(target), ElementsOf<int32_t>(target) + 4));
    }
    // The whole array and an empty copy at its end are in range.
    Interop::Marshal::CopyToManagedArray(const_cast<int32_t*>(source), 4, reinterpret_cast<System_Array*>(ints), 0);

    uint8_t memory[4] = {1, 2, 3, 4};
    // The second argument is a byte offset from the pointer: offset 2 holds the 3, and the write
    // below changes offset 1.
    EXPECT_EQ(3, Interop::Marshal::ReadByte(memory, 2));
    Interop::Marshal::WriteByte(memory, 1, 0xAB);
    EXPECT_EQ(0xAB, memory[1]);
}

// ---- Remoting ----------------------------------------------------------------

TEST(RemotingTest, NoProxiesAndUninitialisedObjects)
{
    namespace Remoting = tarvic::icalls::mscorlib::System::Runtime::Remoting;
    TarvicObject* holder = Object::New(CorlibClass("Holder"));
    EXPECT_FALSE(Remoting::RemotingServices::IsProxy(AsManaged(holder)));
    // A null object is an ordinary "no" and does not raise.
    EXPECT_FALSE(Remoting::RemotingServices::IsProxy(nullptr));

    // The icall takes the managed type object and not the class, so the class's type has to be
    // wrapped first.
    auto* type = reinterpret_cast<System_Type*>(Reflection::GetTypeObject(CorlibClass("PlainData")->byvalType));
    auto* made = reinterpret_cast<TarvicObject*>(Remoting::Activation::ActivationServices::AllocateUninitialized(type));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(CorlibClass("PlainData"), made->klass);
    // A null type gives a null object back instead of an exception, unlike the null arguments
    // refused by InitializeArray.
    EXPECT_EQ(nullptr, Remoting::Activation::ActivationServices::AllocateUninitialized(nullptr));
}

// ---- Unsupported calls -------------------------------------------------------

TEST(UnsupportedCallTest, EachRaisesNotSupportedNamingItsPlace)
{
    namespace Emit = icalls::Reflection::Emit;
    namespace Remoting = tarvic::icalls::mscorlib::System::Runtime::Remoting;
    // The closing reason depends on the group a call belongs to: the Emit calls, the remoting
    // calls, or those that the runtime itself does not support.
    const std::string emit = " - System.Reflection.Emit is not supported.";
    const std::string remoting = " - System.Runtime.Remoting is not supported.";
    const std::string byRuntime = " - \"This icall is not supported by tarvic.\"";
    const std::string prefix = "libtarvic/icalls/mscorlib/";
    struct Row
    {
        // Wrapping each call in a std::function<void()> lets icalls with different parameters and
        // return types share one table.
        std::function<void()> call;
        std::string message;
    };
    // The arguments are mostly null, because these calls are expected to raise before making use
    // of them. The number in parentheses is part of the text and is compared literally, so it
    // differs between calls of one class and must be updated here whenever the message changes.
    const Row rows[] = {
        {[] { icalls::String::RedirectToCreateString(); },
         "libtarvic/icalls/mscorlib/System/String(23) : Unsupported internal call for TARVIC:String::RedirectToCreateString - \"All String "
         "constructors should be redirected to String.CreateString.\""},
        {[] { icalls::Reflection::MonoGenericCMethod::get_ReflectedType(nullptr); },
         prefix + "System.Reflection/MonoGenericCMethod(20) : Unsupported internal call for TARVIC:MonoGenericCMethod::get_ReflectedType" +
             byRuntime},
        {[] { icalls::Reflection::MonoGenericMethod::get_ReflectedType(nullptr); },
         prefix + "System.Reflection/MonoGenericMethod(20) : Unsupported internal call for TARVIC:MonoGenericMethod::get_ReflectedType" +
             byRuntime},
        {[] { icalls::Reflection::MonoPropertyInfo::GetTypeModifiers(nullptr, true); },
         prefix + "System.Reflection/MonoPropertyInfo(57) : Unsupported internal call for TARVIC:MonoPropertyInfo::GetTypeModifiers" +
             byRuntime},
        {[] { Emit::AssemblyBuilder::basic_init(nullptr, nullptr); },
         prefix + "System.Reflection.Emit/AssemblyBuilder(21) : Unsupported internal call for TARVIC:AssemblyBuilder::basic_init" + emit},
        {[] { Emit::DerivedType::create_unmanaged_type(nullptr); },
         prefix + "System.Reflection.Emit/DerivedType(20) : Unsupported internal call for TARVIC:DerivedType::create_unmanaged_type" +
             emit},
        {[] { Emit::DynamicMethod::create_dynamic_method(nullptr, nullptr); },
         prefix + "System.Reflection.Emit/DynamicMethod(20) : Unsupported internal call for TARVIC:DynamicMethod::create_dynamic_method" +
             emit},
        {[] { Emit::DynamicMethod::destroy_dynamic_method(nullptr); },
         prefix + "System.Reflection.Emit/DynamicMethod(25) : Unsupported internal call for TARVIC:DynamicMethod::destroy_dynamic_method" +
             emit},
        {[] { Emit::MethodBuilder::MakeGenericMethod(nullptr, nullptr); },
         prefix + "System.Reflection.Emit/MethodBuilder(20) : Unsupported internal call for TARVIC:MethodBuilder::MakeGenericMethod" +
             emit},
        {[] { Emit::ModuleBuilder::basic_init(nullptr); },
         prefix + "System.Reflection.Emit/ModuleBuilder(20) : Unsupported internal call for TARVIC:ModuleBuilder::basic_init" + emit},
        {[] { Emit::ModuleBuilder::RegisterToken(nullptr, nullptr, 0); },
         prefix + "System.Reflection.Emit/ModuleBuilder(25) : Unsupported internal call for TARVIC:ModuleBuilder::RegisterToken" + emit},
        {[] { Emit::ModuleBuilder::set_wrappers_type(nullptr, nullptr); },
         prefix + "System.Reflection.Emit/ModuleBuilder(30) : Unsupported internal call for TARVIC:ModuleBuilder::set_wrappers_type" +
             emit},
        {[] { Emit::ModuleBuilder::create_modified_type(nullptr, nullptr); },
         prefix + "System.Reflection.Emit/ModuleBuilder(35) : Unsupported internal call for TARVIC:ModuleBuilder::create_modified_type" +
             emit},
        {[] { Emit::ModuleBuilder::getUSIndex(nullptr, nullptr); },
         prefix + "System.Reflection.Emit/ModuleBuilder(41) : Unsupported internal call for TARVIC:ModuleBuilder::getUSIndex" + emit},
        {[] { Emit::ModuleBuilder::getToken(nullptr, nullptr); },
         prefix + "System.Reflection.Emit/ModuleBuilder(47) : Unsupported internal call for TARVIC:ModuleBuilder::getToken" + emit},
        {[] { Emit::ModuleBuilder::getMethodToken(nullptr, nullptr, nullptr); },
         prefix + "System.Reflection.Emit/ModuleBuilder(53) : Unsupported internal call for TARVIC:ModuleBuilder::getMethodToken" + emit},
        {[] { Emit::TypeBuilder::create_generic_class(nullptr); },
         prefix + "System.Reflection.Emit/TypeBuilder(20) : Unsupported internal call for TARVIC:TypeBuilder::create_generic_class" + emit},
        {[] { Emit::TypeBuilder::create_runtime_class(nullptr, nullptr); },
         prefix + "System.Reflection.Emit/TypeBuilder(25) : Unsupported internal call for TARVIC:TypeBuilder::create_runtime_class" + emit},
        {[] { Emit::TypeBuilder::get_IsGenericParameter(nullptr); },
         prefix + "System.Reflection.Emit/TypeBuilder(37) : Unsupported internal call for TARVIC:TypeBuilder::get_IsGenericParameter" +
             emit},
        {[] { Emit::TypeBuilder::setup_internal_class(nullptr, nullptr); },
         prefix + "System.Reflection.Emit/TypeBuilder(43) : Unsupported internal call for TARVIC:TypeBuilder::setup_internal_class" + emit},
        {[] { Remoting::RemotingServices::GetVirtualMethod(nullptr, nullptr); },
         prefix + "System.Runtime.Remoting/RemotingServices(20) : Unsupported internal call for TARVIC:RemotingServices::GetVirtualMethod" +
             remoting},
        {[] { Remoting::Activation::ActivationServices::EnableProxyActivation(nullptr, true); },
         prefix +
             "System.Runtime.Remoting.Activation/ActivationServices(28) : Unsupported internal call for "
             "TARVIC:ActivationServices::EnableProxyActivation" +
             remoting},
        {[] { Remoting::Proxies::RealProxy::InternalGetTransparentProxy(nullptr, nullptr); },
         prefix +
             "System.Runtime.Remoting.Proxies/RealProxy(22) : Unsupported internal call for TARVIC:RealProxy::InternalGetTransparentProxy" +
             remoting},
        {[] { Remoting::Proxies::RealProxy::InternalGetProxyType(nullptr); },
         prefix + "System.Runtime.Remoting.Proxies/RealProxy(28) : Unsupported internal call for TARVIC:RealProxy::InternalGetProxyType" +
             remoting},
    };
    for (const Row& row : rows)
    {
        // A call that returns normally shows up as "(none)" against "NotSupportedException". The
        // checks are non-fatal, so one failing row does not hide the ones after it.
        const Raised raised = RaisedBy(row.call);
        EXPECT_EQ("NotSupportedException", raised.ClassName()) << row.message;
        EXPECT_EQ(row.message, raised.Message());
    }
}
} // namespace
