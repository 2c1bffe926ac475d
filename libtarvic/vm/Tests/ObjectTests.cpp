// Objects, boxing and strings over the converted Mini program on the
// collector: the memory kind each class gets, Nullable boxing, cloning, the
// identity and string hashes, type tests, virtual and interface dispatch, and
// the string sizes that must raise rather than wrap.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "cmake/TestMain/TestEnvironment.h"
#include "gc/GarbageCollector.h"
#include "libtarvic/gc/Bdwgc.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Method.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/vm/Tests/MiniRuntimeEnvironment.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

[[maybe_unused]] const ::testing::Environment* const s_Environment =
    KORVA_TEST_ENVIRONMENT(new MiniRuntimeEnvironment(std::string(MINI_DATA_DIR) + "/Managed"));

// Reaches the Nullable<Int32> instance through the declared type of a field that uses it.
TarvicClass* NullableIntClass()
{
    return Class::FromType(Class::GetFieldFromName(MiniClass("Counter"), "Maybe")->type);
}

// Looks for a method without parameters. EXPECT is used because gtest's ASSERT macros need a
// function returning void; a missing method is recorded as a failure and null still goes back to
// the caller.
const TarvicMethodInfo* MethodNamed(TarvicClass* klass, const char* name)
{
    const TarvicMethodInfo* method = Class::GetMethodFromName(klass, name, 0);
    EXPECT_NE(nullptr, method) << name;
    return method;
}

// Byte view for checks by offset. The class pointer and the monitor fill the first 16 bytes, and
// the fields follow.
uint8_t* Bytes(TarvicObject* object)
{
    return reinterpret_cast<uint8_t*>(object);
}

// The collector's own kinds of pointer-free and conservatively scanned memory.
constexpr int kPointerFreeKind = 0;
constexpr int kNormalKind = 1;

// Only the kind is wanted, so no place for the size is passed.
int CollectorKind(const void* object)
{
    return GC_get_kind_and_size(object, nullptr);
}

// ---- Allocation --------------------------------------------------------------

TEST(TarvicObjectsAllocation, MemoryKindFollowsTheClassFlags)
{
    // Point holds no references; Square holds its name (a bitmap descriptor);
    // Large's references lie beyond what a descriptor covers.
    TarvicObject* point = Object::New(MiniClass("Point"));
    TarvicObject* square = Object::New(MiniClass("Square"));
    TarvicObject* large = Object::New(MiniClass("Large"));
    EXPECT_EQ(kPointerFreeKind, CollectorKind(point));
    EXPECT_NE(nullptr, MiniClass("Square")->gcDescriptor);
    // Square is in neither of the two kinds above: it has a descriptor, and objects with one get a
    // kind of their own. Large has references but no descriptor, so it falls back to conservative
    // scanning.
    EXPECT_NE(kPointerFreeKind, CollectorKind(square));
    EXPECT_NE(kNormalKind, CollectorKind(square));
    EXPECT_EQ(nullptr, MiniClass("Large")->gcDescriptor);
    EXPECT_EQ(kNormalKind, CollectorKind(large));
    for (TarvicObject* object : {point, square, large})
    {
        EXPECT_EQ(nullptr, object->monitor);
        EXPECT_NE(nullptr, object->klass);
    }
    EXPECT_EQ(MiniClass("Square"), square->klass);
}

TEST(TarvicObjectsAllocation, PointerFreePayloadIsClearedInWholeWords)
{
    // Int32's instance is 20 bytes: its payload is cleared up to 24. Dirty
    // pointer-free blocks are freed first so the allocation may reuse one.
    TarvicClass* int32 = g_CoreClasses.int32Class;
    // 16 bytes of header and 4 of value make 20, rounded up to whole 8-byte words 24. The test
    // rests on this size, so it stops here if it differs.
    ASSERT_EQ(20u, int32->instanceSize);
    for (int i = 0; i < 64; ++i)
    {
        // The collector does not clear pointer-free memory, so the 0xAB bytes can survive into a
        // later allocation of the same size, and the runtime has to clear them itself.
        void* dirty = tarvic::gc::GarbageCollector::AllocatePtrFree(24);
        std::memset(dirty, 0xAB, 24);
        GC_free(dirty);
    }
    for (int i = 0; i < 64; ++i)
    {
        TarvicObject* boxed = Object::New(int32);
        ASSERT_EQ(int32, boxed->klass);
        ASSERT_EQ(nullptr, boxed->monitor);
        // Covers the value at 16 to 19 and also the padding at 20 to 23, which lies past the
        // instance size.
        for (int b = 16; b < 24; ++b)
            ASSERT_EQ(0, Bytes(boxed)[b]) << b;
    }
}

// A boxed Nullable does not exist as an object of its own: asking for one gives an Int32 object.
TEST(TarvicObjectsAllocation, NullableClassAllocatesItsArgument)
{
    EXPECT_EQ(g_CoreClasses.int32Class, Object::New(NullableIntClass())->klass);
}

// ---- Boxing ------------------------------------------------------------------

TEST(TarvicObjectsBoxing, ValuesNullablesAndReferences)
{
    // Point's payload is two 32-bit integers, copied as 8 raw bytes to just behind the header.
    int32_t point[2] = {3, -4};
    TarvicObject* boxed = Object::Box(MiniClass("Point"), point);
    EXPECT_EQ(MiniClass("Point"), boxed->klass);
    EXPECT_EQ(0, std::memcmp(point, Object::Unbox(boxed), sizeof(point)));
    EXPECT_EQ(Bytes(boxed) + 16, Object::Unbox(boxed));

    // Nullable<Int32>: the value, then the has-value byte at 4.
    uint8_t nullable[8] = {};
    const int32_t seven = 7;
    std::memcpy(nullable, &seven, 4);
    // The flag byte is still 0, so the result is null although the value bytes already hold 7.
    EXPECT_EQ(nullptr, Object::Box(NullableIntClass(), nullable));
    nullable[4] = 1;
    TarvicObject* boxedSeven = Object::Box(NullableIntClass(), nullable);
    ASSERT_NE(nullptr, boxedSeven);
    EXPECT_EQ(g_CoreClasses.int32Class, boxedSeven->klass);
    EXPECT_EQ(7, *static_cast<int32_t*>(Object::Unbox(boxedSeven)));

    // A reference class: the stored reference itself.
    TarvicObject* square = Object::New(MiniClass("Square"));
    // Box takes the address of the value, here of the variable holding the reference. For a
    // reference class it reads that variable and returns the same object without a new one around
    // it.
    EXPECT_EQ(square, Object::Box(MiniClass("Square"), &square));
}

TEST(TarvicObjectsBoxing, UnboxNullable)
{
    uint8_t destination[8];
    // A pattern other than zero tells bytes left alone from bytes cleared.
    std::memset(destination, 0x5A, sizeof(destination));
    // A null object becomes a Nullable without a value: the flag at 4 is cleared, and neither the
    // value nor the padding at 5 is written.
    Object::UnboxNullable(nullptr, NullableIntClass(), destination);
    EXPECT_EQ(0, destination[4]);
    for (int b : {0, 1, 2, 3, 5})
        EXPECT_EQ(0x5A, destination[b]) << "value bytes are left untouched";

    int32_t value = -9;
    // The same buffer is used again, so the flag has to go from 0 to 1 and the pattern in the
    // value bytes has to give way to -9.
    Object::UnboxNullable(Object::Box(g_CoreClasses.int32Class, &value), NullableIntClass(), destination);
    int32_t copied = 0;
    std::memcpy(&copied, destination, 4);
    EXPECT_EQ(-9, copied);
    EXPECT_EQ(1, destination[4]);
}

TEST(TarvicObjectsBoxing, CloneCopiesFieldsButNotTheLock)
{
    TarvicClass* square = MiniClass("Square");
    TarvicObject* original = Object::New(square);
    const int32_t side = 12;
    std::memcpy(Bytes(original) + Class::GetFieldFromName(square, "Side")->offset, &side, 4);
    // A word no object lies at, so the collector passes over it.
    std::memset(Bytes(original) + 24, 0x11, square->instanceSize - 24);
    // A made-up address that is never followed. It makes a copied monitor word visible, and is
    // taken out right after the clone so that nothing treats it as a record.
    original->monitor = reinterpret_cast<TarvicMonitorData*>(uintptr_t(0x1000));

    TarvicObject* copy = Object::Clone(original);
    original->monitor = nullptr;
    ASSERT_NE(original, copy);
    EXPECT_EQ(square, copy->klass);
    EXPECT_EQ(nullptr, copy->monitor);
    // Compares from 16 on, behind the header: the class is equal and the monitor differs on
    // purpose, and both were checked above.
    EXPECT_EQ(0, std::memcmp(Bytes(original) + 16, Bytes(copy) + 16, square->instanceSize - 16));
}

// ---- Hashes ------------------------------------------------------------------

TEST(TarvicObjectsHash, IdentityHashOfTheAddress)
{
    TarvicObject* object = Object::New(MiniClass("Square"));
    // The low three bits of an 8-byte aligned address are zero, so they are shifted out before the
    // 32-bit multiplication, which may wrap. Address 8 gives 1 after the shift, hence the bare
    // multiplier below.
    const uint32_t expected = uint32_t(reinterpret_cast<uintptr_t>(object) >> 3) * 0x9E3779B1u;
    EXPECT_EQ(expected, Object::GetHash(object));
    EXPECT_EQ(expected, IdentityHash(object));
    EXPECT_EQ(0x9E3779B1u, IdentityHash(reinterpret_cast<void*>(uintptr_t(8))));
}

// Each step is hash * 31 + unit: "ab" is 97 * 31 + 98 = 3105, and "abc" is 3105 * 31 + 99 = 96354.
// The accented letter counts once as 233: 104 * 31 + 233 = 3457.
TEST(TarvicObjectsHash, StringHashes)
{
    const struct
    {
        const char* text;
        int32_t hash;
    } cases[] = {
        {"", 0},
        {"a", 97},
        {"ab", 3105},
        {"abc", 96354},
        {"h\xC3\xA9", 3457},                // by UTF-16 units, not bytes
        {"hello world, hashed", 684900197}, // wraps around
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.hash, String::GetHash(String::New(c.text))) << c.text;
}

// ---- Type tests and dispatch ---------------------------------------------------

TEST(TarvicObjectsTypes, IsInst)
{
    // Tile derives from Square, and Square implements IShape. A successful test returns the object
    // itself, a failed one null; a null object gives null and raises nothing.
    TarvicClass* shape = MiniClass("IShape");
    TarvicObject* tile = Object::New(MiniClass("Tile"));
    TarvicObject* point = Object::New(MiniClass("Point"));
    EXPECT_EQ(tile, Object::IsInst(tile, shape)) << "implemented through the parent";
    EXPECT_EQ(tile, Object::IsInst(tile, MiniClass("Square")));
    EXPECT_EQ(tile, Object::IsInst(tile, g_CoreClasses.objectClass));
    EXPECT_EQ(nullptr, Object::IsInst(nullptr, shape));
    EXPECT_EQ(nullptr, Object::IsInst(point, shape));
    // The relation runs one way: a parent's instance is not an instance of the derived class.
    EXPECT_EQ(nullptr, Object::IsInst(Object::New(MiniClass("Square")), MiniClass("Tile")));
}

TEST(TarvicObjectsTypes, GetVirtualMethod)
{
    TarvicObject* tile = Object::New(MiniClass("Tile"));
    const TarvicMethodInfo* area = MethodNamed(MiniClass("IShape"), "Area");
    const TarvicMethodInfo* implementation = Object::GetVirtualMethod(tile, area);
    ASSERT_NE(nullptr, implementation);
    EXPECT_STREQ("Area", implementation->name);
    // Tile inherits Area without overriding it, so the lookup from the interface method ends at
    // the one Square declares.
    EXPECT_EQ(MiniClass("Square"), implementation->klass);

    // Non-virtual methods come back unchanged.
    const TarvicMethodInfo* lengthSquared = MethodNamed(MiniClass("Point"), "LengthSquared");
    EXPECT_EQ(lengthSquared, Object::GetVirtualMethod(Object::New(MiniClass("Point")), lengthSquared));
}

TEST(TarvicObjectsTypes, InterfaceTheClassLacksRaises)
{
    // ByteTail does not implement IShape, so there is no slot to dispatch through. The lookup
    // raises instead of returning null.
    TarvicObject* exception = Raised(
        []
        {
            TarvicObject* byteTail = Object::New(MiniClass("ByteTail"));
            Object::GetVirtualMethod(byteTail, MethodNamed(MiniClass("IShape"), "Area"));
        });
    ASSERT_NE(nullptr, exception);
    EXPECT_STREQ("ExecutionEngineException", exception->klass->name);
    EXPECT_EQ("Attempting to use interface 'Mini.IShape' on type 'Mini.ByteTail' for which no ahead-of-time code was generated. "
              "This requires just-in-time execution, which is not supported by TARVIC.",
              ExceptionMessage(exception));
}

TEST(TarvicObjectsTypes, ParameterDefaultValues)
{
    const TarvicMethodInfo* scale = Class::GetMethodFromName(MiniClass("Calc"), "Scale", 2);
    ASSERT_NE(nullptr, scale);
    // Starts as true, so the check below proves that the call wrote it.
    bool isNull = true;
    // The second parameter's default, 2, comes back boxed in the parameter's own class. The first
    // has no default, which shows as a null result.
    TarvicObject* factor = Parameter::GetDefaultValue(scale, &scale->parameters[1], &isNull);
    ASSERT_NE(nullptr, factor);
    EXPECT_FALSE(isNull);
    EXPECT_EQ(g_CoreClasses.int32Class, factor->klass);
    EXPECT_EQ(2, *static_cast<int32_t*>(Object::Unbox(factor)));
    EXPECT_EQ(nullptr, Parameter::GetDefaultValue(scale, &scale->parameters[0], &isNull)) << "no default";
}

// ---- Strings -----------------------------------------------------------------

TEST(TarvicObjectsStrings, TextLayoutAndTheSharedEmptyString)
{
    TarvicString* empty = String::NewSize(0);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(g_CoreClasses.stringClass, empty->obj.klass);
    EXPECT_EQ(0, String::GetLength(empty));
    EXPECT_EQ(0, String::GetChars(empty)[0]);
    // The length decides, not the text: with 0 the bytes are ignored and the one shared empty
    // string comes back.
    EXPECT_EQ(empty, String::NewLen("ignored", 0));
    EXPECT_EQ(empty, String::New(""));

    // Bytes that are not UTF-8: overlong, surrogate, cut short, stray
    // continuation, above U+10FFFF.
    for (const char* invalid : {"\xC0\xAF", "\xED\xA0\x80", "a\xE2\x82", "\x80", "\xF4\x90\x80\x80"})
        EXPECT_EQ(empty, String::NewLen(invalid, uint32_t(std::strlen(invalid)))) << invalid;

    // Eleven UTF-8 bytes become 8 UTF-16 units: six for the letters and the space, and a surrogate
    // pair for the character above U+FFFF.
    TarvicString* text = String::New("h\xC3\xA9llo \xF0\x9F\x98\x80");
    ASSERT_EQ(8, String::GetLength(text));
    // The characters start at 20: 16 bytes of header, then the 4-byte length.
    EXPECT_EQ(reinterpret_cast<char16_t*>(Bytes(&text->obj) + 20), String::GetChars(text));
    EXPECT_EQ(u"h\u00E9llo \U0001F600", std::u16string(String::GetChars(text), 8));
    EXPECT_EQ(0, String::GetChars(text)[8]);
    EXPECT_EQ(kPointerFreeKind, CollectorKind(text));
    // Nine units are 8 of text and the terminating zero, so the block must have at least 24 + 18 =
    // 42 bytes.
    EXPECT_GE(GC_size(text), size_t(24 + 2 * 9));
    EXPECT_EQ(nullptr, text->obj.monitor);

    TarvicString* sized = String::NewSize(3);
    EXPECT_EQ(3, String::GetLength(sized));
    // The terminator is there even though no text was copied in.
    EXPECT_EQ(0, String::GetChars(sized)[3]);
}

TEST(TarvicObjectsStrings, SizesBeyondTheLimitRaiseOutOfMemory)
{
    // The limit fits a size of 24 + 2 * (length + 1) bytes. At 1073741810 that is 2147483646,
    // still within INT32_MAX; one more character gives 2147483648, which is not.
    EXPECT_EQ((INT32_MAX - 26) / 2, String::kMaxLength);
    // -1, one past the limit, and lengths whose 32-bit size would wrap.
    for (int32_t length : {-1, INT32_MIN, String::kMaxLength + 1, INT32_MAX / 2 + 1, INT32_MAX})
    {
        // In 32 bits, 26 + 2 * INT32_MAX wraps to 24 and 26 + 2 * INT32_MIN to 26. Both look like
        // small valid sizes, so the length has to be refused before the size is computed.
        TarvicObject* exception = Raised([length] { String::NewSize(length); });
        ASSERT_NE(nullptr, exception) << length;
        EXPECT_STREQ("OutOfMemoryException", exception->klass->name) << length;
    }
}

TEST(TarvicObjectsStrings, ReleasedAndRemadeEmptyString)
{
    String::ReleaseEmpty();
    // The tests of this program share one started runtime, so the empty string must be made again
    // before anything else asks for it.
    String::Empty(g_CoreClasses.stringClass);
    TarvicString* after = String::NewSize(0);
    ASSERT_NE(nullptr, after);
    EXPECT_EQ(0, String::GetLength(after));
    EXPECT_EQ(g_CoreClasses.stringClass, after->obj.klass);
}

// ---- The collector keeps up ----------------------------------------------------

TEST(TarvicObjectsCollector, TenMillionSmallObjectsStayInABoundedHeap)
{
    TarvicClass* objectClass = g_CoreClasses.objectClass;
    for (int i = 0; i < 10'000'000; ++i)
    {
        // The reference is dropped after each round. Ten million objects of 64 bytes are 640
        // million bytes in all, so the heap can stay under 64 MiB only if the collector reclaims
        // them along the way.
        TarvicObject* object = Object::Allocate(64, objectClass);
        ASSERT_EQ(objectClass, object->klass);
    }
    EXPECT_LT(GC_get_heap_size(), size_t(64) << 20);
}
} // namespace
