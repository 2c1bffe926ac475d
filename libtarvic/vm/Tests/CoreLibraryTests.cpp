// The core library's hand-written bodies over the Play program (the engine
// assembly and the play fixtures' scripts give it enums, delegates, value types and
// attributes): formatting, strings, dictionaries, lists, enums, parsing,
// delegates, reflection, decimals and time zones, each a table of cases.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "cmake/TestMain/TestEnvironment.h"
#include "gc/GCHandle.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"
#include "Converted/mscorlib/NumberText.h"
#include "tarvic-program.h"

namespace
{
using namespace tarvic::vm;

// GoogleTest runs a registered environment's SetUp before the first test, so the class model is
// already started when a test body looks up its classes. No test starts it again.
class CoreLibraryEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { tarvic::vm::testing::StartClassModel(std::string(PLAY_DATA_DIR) + "/Managed"); }
};

// Nothing reads this pointer. It exists for its initializer, which registers the environment while
// the program's statics are set up, and maybe_unused keeps the compiler quiet about it.
[[maybe_unused]] const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new CoreLibraryEnvironment());

// Finds a class in the core library image and initializes it before handing it out, so callers can
// go straight to its methods and instances. Generic definitions carry their arity in the name, as
// in "Dictionary`2", and come back open; Instance closes them over type arguments.
TarvicClass* CoreClass(const char* ns, const char* name)
{
    TarvicClass* klass = Class::FromName(Image::GetCorlib(), ns, name);
    EXPECT_NE(nullptr, klass) << name;
    Class::Init(klass);
    return klass;
}

// Finds a class of the "Test" namespace without knowing which assembly holds it.
TarvicClass* GameClass(const char* name)
{
    // The first assembly that has the name wins. A miss in one assembly is ordinary, so a failure
    // is recorded only after the whole walk comes up empty.
    for (const TarvicAssemblyDefinition* assembly : Assembly::GetAllAssemblies())
        if (TarvicClass* klass = Class::FromName(Assembly::GetImage(assembly), "Test", name))
        {
            Class::Init(klass);
            return klass;
        }
    ADD_FAILURE() << name;
    return nullptr;
}

// Closes an open generic definition over the given arguments: their by-value types form an
// instantiation, the definition and that instantiation name a generic class, and the runtime class
// for it is initialized. With "Dictionary`2" and {string, object} it yields the class of
// Dictionary<string, object>. Arguments go in the order of the definition's type parameters.
TarvicClass* Instance(TarvicClass* generic, std::initializer_list<TarvicClass*> arguments)
{
    std::vector<const TarvicType*> types;
    for (TarvicClass* argument : arguments)
        types.push_back(argument->byvalType);
    TarvicClass* klass =
        GenericClass::GetClass(Generics::GetGenericClass(generic, MetadataCache::GetGenericInst(types.data(), uint32_t(types.size()))));
    Class::Init(klass);
    return klass;
}

// The lookup key is the name and the number of parameters, never their types, so it can't tell
// apart two overloads of equal length. The tests pick the overload by calling the converted body
// by name, and hand this record over as that body's last argument.
const TarvicMethodInfo* MethodOf(TarvicClass* klass, const char* name, int32_t parameters)
{
    const TarvicMethodInfo* method = Class::GetMethodFromName(klass, name, parameters);
    EXPECT_NE(nullptr, method) << name;
    return method;
}

// Makes a new managed string from UTF-8 on each call. The runtime's TarvicString and the converted
// code's System_String are two views of the same object, hence the cast; Utf8 goes the other way.
System_String* Text(const char* utf8)
{
    return reinterpret_cast<System_String*>(String::New(utf8));
}

std::string Utf8(System_String* text)
{
    return String::ToUtf8(reinterpret_cast<TarvicString*>(text));
}

// Box reads the value through the pointer, so the address of the parameter is enough.
System_Object* BoxInt(int32_t value)
{
    return reinterpret_cast<System_Object*>(Object::Box(g_CoreClasses.int32Class, &value));
}

// Gives the managed Type object for a class, which is the form the reflection entry points take
// instead of a TarvicClass.
System_Type* TypeOf(TarvicClass* klass)
{
    return reinterpret_cast<System_Type*>(Reflection::GetTypeObject(Class::GetType(klass)));
}

// The name of the managed exception the call raises; "" when it returns.
std::string Raised(const std::function<void()>& call)
{
    // Only the wrapper that carries a managed exception is caught; another C++ exception goes on
    // to GoogleTest and fails the test. The name has no namespace and is that of the exact class,
    // so an expected "ArgumentException" is not met by the derived ArgumentNullException.
    try
    {
        call();
    }
    catch (const TarvicExceptionWrapper& thrown)
    {
        return thrown.exception->klass->name;
    }
    return "";
}

// Builds a managed array and fills its storage directly. T must have the size and layout of the
// element class as stored in an array: char16_t for Char, an object pointer for a reference type.
// Nothing here checks that the two agree. An empty list gives an array of length 0, which the
// constructor lookup in the reflection test uses.
template <typename T> TarvicArray* ArrayOf(TarvicClass* element, std::initializer_list<T> items)
{
    TarvicArray* array = Array::New(element, int32_t(items.size()));
    T* at = reinterpret_cast<T*>(Array::GetFirstElementAddress(array));
    for (const T& item : items)
        *at++ = item;
    return array;
}

// Composite formatting -------------------------------------------------------------

TEST(CoreLibraryFormat, CompositeItemsAndTheirErrors)
{
    const TarvicMethodInfo* format = MethodOf(g_CoreClasses.stringClass, "Format", 2);
    // A positive width pads on the left and a negative one on the right, so 7 becomes "   7" for 4
    // and "7   " for -4. 48879 is 0xBEEF in hexadecimal, and N0 writes it with a group separator.
    // "{{{0}}}" reads as an escaped brace, item 0 and another escaped brace, giving "{1}". A null
    // argument formats as nothing.
    const struct
    {
        const char* format;
        std::vector<System_Object*> arguments;
        const char* expected; // null: FormatException
    } cases[] = {
        {"[{0}]", {nullptr}, "[]"},
        {"{0,4}|{0,-4}|", {BoxInt(7)}, "   7|7   |"},
        {"{0:X4} {0:D5} {0:N0}", {BoxInt(48879)}, "BEEF 48879 48,879"},
        {"{{{0}}}", {BoxInt(1)}, "{1}"},
        {"{0", {BoxInt(1)}, nullptr},
        {"{1}", {BoxInt(1)}, nullptr},
        {"{0,x}", {BoxInt(1)}, nullptr},
        {"{0:Q}", {BoxInt(1)}, nullptr},
        {"}", {}, nullptr},
        {"{-1}", {BoxInt(1)}, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        // The object array is as long as the row's argument list. That length decides whether an
        // index is valid: "{1}" with a single argument must fail, because only index 0 exists.
        TarvicArray* arguments = Array::New(g_CoreClasses.objectClass, int32_t(c.arguments.size()));
        for (size_t i = 0; i < c.arguments.size(); ++i)
            reinterpret_cast<System_Object**>(Array::GetFirstElementAddress(arguments))[i] = c.arguments[i];
        System_String* result = nullptr;
        // The lambda writes to result by reference. When the call raises, result stays null, which
        // is why it is read only on the branch that expects text.
        const std::string raised = Raised([&] { result = System_String_Format_String_ObjectArray(Text(c.format), arguments, format); });
        if (c.expected == nullptr)
            EXPECT_EQ("FormatException", raised);
        else
        {
            EXPECT_EQ("", raised);
            EXPECT_EQ(c.expected, Utf8(result));
        }
    }
}

TEST(CoreLibraryFormat, NumbersInvariantly)
{
    // The default form drops the sign of negative zero and turns to an exponent for 1E+20, with
    // two exponent digits, while E2 writes three. R goes beyond the 15 digits passed: one third
    // comes out with the 16 that it needs to be read back as the same double.
    const struct
    {
        // A float case is widened to double here: 0.1f becomes about 0.100000001490116, and only
        // the 7 digits passed with it bring the text back to "0.1".
        double value;
        int digits;
        const char16_t* format;
        const char* expected;
    } reals[] = {
        {2.5, 7, u"F2", "2.50"},
        {0.1f, 7, u"", "0.1"},
        {0.1, 15, u"", "0.1"},
        {1e20, 15, u"", "1E+20"},
        {-0.0, 15, u"", "0"},
        {std::nan(""), 15, u"", "NaN"},
        {-INFINITY, 7, u"", "-Infinity"},
        {1234.5, 15, u"N1", "1,234.5"},
        {0.25, 15, u"P0", "25 %"},
        {12345.678, 15, u"E2", "1.23E+004"},
        {1.0 / 3.0, 15, u"R", "0.3333333333333333"},
    };
    for (const auto& c : reals)
    {
        SCOPED_TRACE(c.expected);
        const std::optional<std::u16string> text = corelib::FormatReal(c.value, c.digits, c.format);
        // This has to be an ASSERT, since the next line dereferences the optional. An empty
        // optional is how the formatter refuses a format.
        ASSERT_TRUE(text.has_value());
        // Copying char16_t to char one by one keeps the text intact only because the expected
        // outputs are plain ASCII.
        EXPECT_EQ(c.expected, std::string(text->begin(), text->end()));
    }
    // Both an unknown format letter and a precision of 100 are refused by an empty result, not by
    // an exception. It is the "{0:Q}" row above that sees a refused format surface as
    // FormatException.
    EXPECT_FALSE(corelib::FormatInteger(1, 32, u"Z").has_value());
    EXPECT_FALSE(corelib::FormatInteger(1, 32, u"D100").has_value());
    // The 32 is the width in bits, so -1 prints as its two's complement in eight hexadecimal
    // digits.
    EXPECT_EQ(u"FFFFFFFF", corelib::FormatInteger(-1, 32, u"X").value());
    // The precision of D counts digits without the sign: -7 with D3 is a minus and three digits.
    EXPECT_EQ(u"-007", corelib::FormatInteger(-7, 32, u"D3").value());
}

// Strings ---------------------------------------------------------------------------

TEST(CoreLibraryStrings, SplitTrimReplaceAndRanges)
{
    TarvicClass* string = g_CoreClasses.stringClass;
    // The separator set is a char array with one element, shared by all the split cases.
    TarvicArray* comma = ArrayOf<char16_t>(g_CoreClasses.charClass, {u','});
    const TarvicMethodInfo* split = MethodOf(string, "Split", 1);
    // With no option to drop empty parts, n separators always give n + 1 parts: the three commas
    // of "a,b,,c" give four parts, one of them empty, and a text without a comma gives itself as
    // the only part.
    const struct
    {
        const char* text;
        std::vector<std::string> parts;
    } splits[] = {{"a,b,,c", {"a", "b", "", "c"}}, {"", {""}}, {",", {"", ""}}, {"abc", {"abc"}}};
    for (const auto& c : splits)
    {
        TarvicArray* parts = System_String_Split(Text(c.text), comma, split);
        // The lengths are asserted first, because the loop indexes the managed array's raw storage
        // by the expected count.
        ASSERT_EQ(c.parts.size(), Array::GetLength(parts)) << c.text;
        for (size_t i = 0; i < c.parts.size(); ++i)
            EXPECT_EQ(c.parts[i], Utf8(reinterpret_cast<System_String**>(Array::GetFirstElementAddress(parts))[i])) << c.text;
    }
    // Space, tab and newline go from both ends, while the space between the letters stays.
    EXPECT_EQ("a b", Utf8(System_String_Trim_0(Text(" \t a b \n"), MethodOf(string, "Trim", 0))));
    EXPECT_EQ("xbxb", Utf8(System_String_Replace_String_String(Text("abab"), Text("a"), Text("x"), MethodOf(string, "Replace", 2))));

    const TarvicMethodInfo* substring = Class::GetMethodFromName(string, "Substring", 2);
    // On a text of length 3 a range is valid when start and length are not negative and their sum
    // is at most 3. Start 3 with length 0 is therefore the empty text at the end, {2, 2} reaches 4
    // and fails, and {4, 0} fails although it would read no character.
    const struct
    {
        int32_t start;
        int32_t length;
        const char* expected; // null: ArgumentOutOfRangeException
    } ranges[] = {{0, 3, "abc"}, {1, 1, "b"}, {3, 0, ""}, {-1, 1, nullptr}, {2, 2, nullptr}, {4, 0, nullptr}, {0, -1, nullptr}};
    for (const auto& c : ranges)
    {
        System_String* result = nullptr;
        const std::string raised = Raised([&] { result = System_String_Substring_Int32_Int32(Text("abc"), c.start, c.length, substring); });
        if (c.expected == nullptr)
            EXPECT_EQ("ArgumentOutOfRangeException", raised) << c.start << "," << c.length;
        else
            EXPECT_EQ(c.expected, Utf8(result)) << c.start << "," << c.length;
    }
}

TEST(CoreLibraryStrings, IgnoreCaseComparerFoldsAndHashesAlike)
{
    System_StringComparer* comparer =
        System_StringComparer_get_OrdinalIgnoreCase(MethodOf(CoreClass("System", "StringComparer"), "get_OrdinalIgnoreCase", 0));
    auto* ordinal = reinterpret_cast<System_OrdinalComparer*>(comparer);
    // The getter is typed as the base StringComparer, so the class is read from the object itself.
    // That way the Equals and GetHashCode records belong to the comparer that really comes back.
    TarvicClass* klass = reinterpret_cast<TarvicObject*>(comparer)->klass;
    const TarvicMethodInfo* equals = MethodOf(klass, "Equals", 2);
    const TarvicMethodInfo* hash = MethodOf(klass, "GetHashCode", 1);
    // The pair written as bytes is one accented letter in lower and upper case, encoded in UTF-8;
    // it shows that folding reaches beyond ASCII. The last pair differs only in length.
    const struct
    {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {{"I", "i", true}, {"hp", "HP", true}, {"\xC3\xA9", "\xC3\x89", true}, {"a", "b", false}, {"ab", "a", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        EXPECT_EQ(c.same, System_OrdinalComparer_Equals(ordinal, Text(c.a), Text(c.b), equals));
        // Equal strings must hash alike, or a hashed collection would look in the wrong bucket.
        // The reverse isn't a rule, as unequal strings may share a hash, so the unequal pairs
        // aren't compared by hash.
        if (c.same)
        {
            EXPECT_EQ(System_OrdinalComparer_GetHashCode(ordinal, Text(c.a), hash),
                      System_OrdinalComparer_GetHashCode(ordinal, Text(c.b), hash));
        }
    }
}

// Dictionaries ----------------------------------------------------------------------

using ObjectMap = System_Collections_Generic_Dictionary_System_Object_System_Object;

// A Dictionary<string, object> driven through the bodies shared by reference types. Those take
// keys and values as plain object pointers, so every call also passes the method record of the
// closed class.
struct Map
{
    // This member must stay declared before self: default member initializers run in declaration
    // order, and self is allocated from klass.
    TarvicClass* klass =
        Instance(CoreClass("System.Collections.Generic", "Dictionary`2"), {g_CoreClasses.stringClass, g_CoreClasses.objectClass});
    ObjectMap* self = reinterpret_cast<ObjectMap*>(Object::New(klass));

    // Object::New only makes the instance, so the managed constructor is called by hand before
    // anything else touches the map.
    Map() { System_Collections_Generic_Dictionary_Shared_Shared_ctor_0(self, MethodOf(klass, ".ctor", 0)); }
    // Goes through the indexer, which adds a missing key and replaces the value of a present one;
    // a duplicate is refused only by Add.
    void Set(System_String* key, System_Object* value)
    {
        System_Collections_Generic_Dictionary_Shared_Shared_set_Item(self, reinterpret_cast<System_Object*>(key), value,
                                                                     MethodOf(klass, "set_Item", 2));
    }
    // A missing key raises KeyNotFoundException here instead of giving null.
    System_Object* Get(System_String* key)
    {
        return System_Collections_Generic_Dictionary_Shared_Shared_get_Item(self, reinterpret_cast<System_Object*>(key),
                                                                            MethodOf(klass, "get_Item", 1));
    }
    bool Remove(System_String* key)
    {
        return System_Collections_Generic_Dictionary_Shared_Shared_Remove(self, reinterpret_cast<System_Object*>(key),
                                                                          MethodOf(klass, "Remove", 1));
    }
    int32_t Count() { return System_Collections_Generic_Dictionary_Shared_Shared_get_Count(self, MethodOf(klass, "get_Count", 0)); }
};

TEST(CoreLibraryDictionary, RefusedKeysAndChangesDuringEnumeration)
{
    Map map;
    map.Set(Text("one"), BoxInt(1));
    // The cases run in order on one shared map. "one" is already in it, which makes the Add a
    // duplicate, and "two" is never set. The calls are stored as functions so that nothing runs
    // before Raised is there to catch the exception.
    const struct
    {
        const char* name;
        std::function<void()> call;
        const char* raised;
    } cases[] = {
        {"null key set", [&] { map.Set(nullptr, nullptr); }, "ArgumentNullException"},
        {"null key get", [&] { map.Get(nullptr); }, "ArgumentNullException"},
        {"missing key", [&] { map.Get(Text("two")); }, "KeyNotFoundException"},
        {"duplicate add",
         [&]
         {
             // The key is a new string object with the same text as the stored one, so the refusal
             // shows that keys are matched by value and not by reference.
             System_Collections_Generic_Dictionary_Shared_Shared_Add(map.self, reinterpret_cast<System_Object*>(Text("one")), nullptr,
                                                                     MethodOf(map.klass, "Add", 2));
         },
         "ArgumentException"},
        {"change during enumeration",
         [&]
         {
             // The dictionary's enumerator is a value, held in this local, so MoveNext gets its
             // address and advances it in place.
             auto enumerator =
                 System_Collections_Generic_Dictionary_Shared_Shared_GetEnumerator(map.self, MethodOf(map.klass, "GetEnumerator", 0));
             TarvicClass* enumeratorClass = Instance(CoreClass("System.Collections.Generic", "DictionaryEnumerator`2"),
                                                     {g_CoreClasses.stringClass, g_CoreClasses.objectClass});
             const TarvicMethodInfo* moveNext = MethodOf(enumeratorClass, "MoveNext", 0);
             System_Collections_Generic_DictionaryEnumerator_Shared_Shared_MoveNext(&enumerator, moveNext);
             // Storing a new key between the two steps changes the map, and the second step has to
             // raise. The first step comes before the change and succeeds.
             map.Set(Text("three"), nullptr);
             System_Collections_Generic_DictionaryEnumerator_Shared_Shared_MoveNext(&enumerator, moveNext);
         },
         "InvalidOperationException"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.raised, Raised(c.call)) << c.name;
}

// Sets ------------------------------------------------------------------------------

using ObjectSet = System_Collections_Generic_HashSet_System_Object;

// Distinct by value, a removed slot reused, the walk seeing each live item
// once and refusing a change under it, null refused.
TEST(CoreLibraryHashSet, AddsOnceRemovesAndWalksTheLiveItems)
{
    TarvicClass* klass = Instance(CoreClass("System.Collections.Generic", "HashSet`1"), {g_CoreClasses.stringClass});
    auto* set = reinterpret_cast<ObjectSet*>(Object::New(klass));
    System_Collections_Generic_HashSet_Shared_ctor_0(set, MethodOf(klass, ".ctor", 0));
    const TarvicMethodInfo* add = MethodOf(klass, "Add", 1);
    const TarvicMethodInfo* remove = MethodOf(klass, "Remove", 1);
    const TarvicMethodInfo* contains = MethodOf(klass, "Contains", 1);
    const TarvicMethodInfo* count = MethodOf(klass, "get_Count", 0);
    // Each call makes a fresh string, so no lookup below can succeed by comparing references.
    const auto item = [](const char* text) { return reinterpret_cast<System_Object*>(Text(text)); };
    EXPECT_TRUE(System_Collections_Generic_HashSet_Shared_Add(set, item("a"), add));
    EXPECT_FALSE(System_Collections_Generic_HashSet_Shared_Add(set, item("a"), add)) << "an equal string in another object";
    EXPECT_TRUE(System_Collections_Generic_HashSet_Shared_Add(set, item("b"), add));
    EXPECT_TRUE(System_Collections_Generic_HashSet_Shared_Add(set, item("c"), add));
    EXPECT_TRUE(System_Collections_Generic_HashSet_Shared_Remove(set, item("b"), remove));
    // The second removal finds nothing and reports it by returning false; it is not an error.
    EXPECT_FALSE(System_Collections_Generic_HashSet_Shared_Remove(set, item("b"), remove));
    EXPECT_FALSE(System_Collections_Generic_HashSet_Shared_Contains(set, item("b"), contains));
    EXPECT_TRUE(System_Collections_Generic_HashSet_Shared_Contains(set, item("c"), contains));
    // Three distinct items went in and one came out; the refused second "a" didn't count.
    EXPECT_EQ(System_Collections_Generic_HashSet_Shared_get_Count(set, count), 2);

    TarvicClass* enumeratorClass = Instance(CoreClass("System.Collections.Generic", "HashSetEnumerator`1"), {g_CoreClasses.stringClass});
    const TarvicMethodInfo* moveNext = MethodOf(enumeratorClass, "MoveNext", 0);
    // This enumerator is a value too, so the steps take its address and the loop reads its current
    // field directly.
    auto walk = System_Collections_Generic_HashSet_Shared_GetEnumerator(set, MethodOf(klass, "GetEnumerator", 0));
    std::string seen;
    while (System_Collections_Generic_HashSetEnumerator_Shared_MoveNext(&walk, moveNext))
        seen += String::ToUtf8(reinterpret_cast<TarvicString*>(walk.current));
    // The walk has to pass over the slot that "b" left. The expected text also fixes the order,
    // with "a" ahead of "c".
    EXPECT_EQ(seen, "ac");

    EXPECT_EQ("ArgumentNullException", Raised([&] { System_Collections_Generic_HashSet_Shared_Add(set, nullptr, add); }));
    EXPECT_EQ("InvalidOperationException",
              Raised(
                  [&]
                  {
                      // A new enumerator is needed, since the one above has already run to its
                      // end. "d" isn't in the set yet, so adding it is a real change, and the step
                      // after it raises.
                      auto changed = System_Collections_Generic_HashSet_Shared_GetEnumerator(set, MethodOf(klass, "GetEnumerator", 0));
                      System_Collections_Generic_HashSetEnumerator_Shared_MoveNext(&changed, moveNext);
                      System_Collections_Generic_HashSet_Shared_Add(set, item("d"), add);
                      System_Collections_Generic_HashSetEnumerator_Shared_MoveNext(&changed, moveNext);
                  }));
    // The set holds "a", "c" and "d" at this point: the Add above took effect before the
    // enumerator raised.
    System_Collections_Generic_HashSet_Shared_Clear(set, MethodOf(klass, "Clear", 0));
    EXPECT_EQ(System_Collections_Generic_HashSet_Shared_get_Count(set, count), 0);
}

// The non-generic list: indices, insertion and removal, equality by Equals,
// the enumerator's walk and its failures, and the out-of-range errors.
TEST(CoreLibraryArrayList, AddsInsertsRemovesAndWalksItsItems)
{
    TarvicClass* klass = CoreClass("System.Collections", "ArrayList");
    auto* list = reinterpret_cast<System_Collections_ArrayList*>(Object::New(klass));
    System_Collections_ArrayList_ctor_0(list, MethodOf(klass, ".ctor", 0));
    const TarvicMethodInfo* add = MethodOf(klass, "Add", 1);
    const auto item = [](const char* text) { return reinterpret_cast<System_Object*>(Text(text)); };
    // Walks the whole list through a new enumerator and joins the items into one text, with "-"
    // for a null item, so a single comparison checks content, order and length. Here the
    // enumerator is a managed object and not a value, hence the casts.
    const auto joined = [&]
    {
        std::string seen;
        System_Object* walk = System_Collections_ArrayList_GetEnumerator(list, MethodOf(klass, "GetEnumerator", 0));
        auto* enumerator = reinterpret_cast<System_Collections_ArrayListEnumerator*>(walk);
        while (System_Collections_ArrayListEnumerator_MoveNext(enumerator, nullptr))
        {
            System_Object* current = System_Collections_ArrayListEnumerator_get_Current(enumerator, nullptr);
            seen += current == nullptr ? "-" : Utf8(reinterpret_cast<System_String*>(current));
        }
        return seen;
    };
    // Add returns the index of the new item, which equals i as long as the list began empty. The
    // temporary string lives until the end of the full expression, so its c_str is valid while the
    // managed string is made.
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(System_Collections_ArrayList_Add(list, item(std::string(1, char('a' + i)).c_str()), add), i) << "past the first capacity";
    System_Collections_ArrayList_Add(list, nullptr, add);
    EXPECT_EQ(joined(), "abcdef-");
    // Starting from "abcdef-": the insert gives "zabcdef-", RemoveAt(3) takes out "c", Remove
    // drops "e", the missing item changes nothing, and index 1 becomes "A". The result is
    // "zAbdf-", which has six items counting the null at the end.
    System_Collections_ArrayList_Insert(list, 0, item("z"), MethodOf(klass, "Insert", 2));
    System_Collections_ArrayList_RemoveAt(list, 3, MethodOf(klass, "RemoveAt", 1));
    System_Collections_ArrayList_Remove(list, item("e"), MethodOf(klass, "Remove", 1));
    System_Collections_ArrayList_Remove(list, item("missing"), MethodOf(klass, "Remove", 1));
    System_Collections_ArrayList_set_Item(list, 1, item("A"), MethodOf(klass, "set_Item", 2));
    EXPECT_EQ(joined(), "zAbdf-");
    EXPECT_EQ(System_Collections_ArrayList_get_Count(list, MethodOf(klass, "get_Count", 0)), 6);
    EXPECT_EQ(Utf8(reinterpret_cast<System_String*>(System_Collections_ArrayList_get_Item(list, 4, MethodOf(klass, "get_Item", 1)))), "f");
    EXPECT_EQ(System_Collections_ArrayList_IndexOf(list, item("d"), MethodOf(klass, "IndexOf", 1)), 3)
        << "an equal string in another object";
    // Null is an ordinary item of this list and can be searched for; it sits at index 5.
    EXPECT_TRUE(System_Collections_ArrayList_Contains(list, nullptr, MethodOf(klass, "Contains", 1)));
    // The array has the length of the count and not of the list's storage, which has grown past
    // six by now.
    EXPECT_EQ(Array::GetLength(System_Collections_ArrayList_ToArray(list, MethodOf(klass, "ToArray", 0))), 6u);

    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* raised;
    };
    // The list holds six items, so 6 is the first bad index to read, while an insert at 6 would
    // append and only 7 lies outside. The last case adds an item and so would upset these bounds
    // for any case put after it.
    const Case cases[] = {
        {"get_Item past the end", [&] { System_Collections_ArrayList_get_Item(list, 6, nullptr); }, "ArgumentOutOfRangeException"},
        {"get_Item below 0", [&] { System_Collections_ArrayList_get_Item(list, -1, nullptr); }, "ArgumentOutOfRangeException"},
        {"Insert past the end", [&] { System_Collections_ArrayList_Insert(list, 7, nullptr, MethodOf(klass, "Insert", 2)); },
         "ArgumentOutOfRangeException"},
        {"a negative capacity",
         [&]
         {
             // This needs an instance of its own, as the constructor under test must not run over
             // the shared list.
             auto* other = reinterpret_cast<System_Collections_ArrayList*>(Object::New(klass));
             System_Collections_ArrayList_ctor_Int32(other, -1, MethodOf(klass, ".ctor", 1));
         },
         "ArgumentOutOfRangeException"},
        {"Current before the first step",
         [&]
         {
             auto* walk = reinterpret_cast<System_Collections_ArrayListEnumerator*>(
                 System_Collections_ArrayList_GetEnumerator(list, MethodOf(klass, "GetEnumerator", 0)));
             // A new enumerator stands before the first item, so there is no current item until
             // MoveNext has returned true.
             System_Collections_ArrayListEnumerator_get_Current(walk, nullptr);
         },
         "InvalidOperationException"},
        {"a step after a change",
         [&]
         {
             auto* walk = reinterpret_cast<System_Collections_ArrayListEnumerator*>(
                 System_Collections_ArrayList_GetEnumerator(list, MethodOf(klass, "GetEnumerator", 0)));
             // The enumerator takes one good step first, so the exception can only be put down to
             // the Add that follows it.
             System_Collections_ArrayListEnumerator_MoveNext(walk, nullptr);
             System_Collections_ArrayList_Add(list, item("g"), add);
             System_Collections_ArrayListEnumerator_MoveNext(walk, nullptr);
         },
         "InvalidOperationException"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.raised, Raised(c.call)) << c.name;
    // The list has seven items by now, with the "g" that the last case added.
    System_Collections_ArrayList_Clear(list, MethodOf(klass, "Clear", 0));
    EXPECT_EQ(joined(), "");
}

// The non-generic table: keys by Equals and GetHashCode, a missing key
// reading null, the indexer replacing where Add refuses, the entry walk in
// slot order with a removed slot reused, and its failures.
TEST(CoreLibraryHashtable, AddsReplacesRemovesAndWalksItsEntries)
{
    TarvicClass* klass = CoreClass("System.Collections", "Hashtable");
    auto* table = reinterpret_cast<System_Collections_Hashtable*>(Object::New(klass));
    System_Collections_Hashtable_ctor_0(table, MethodOf(klass, ".ctor", 0));
    const TarvicMethodInfo* add = MethodOf(klass, "Add", 2);
    const TarvicMethodInfo* setItem = MethodOf(klass, "set_Item", 2);
    const auto item = [](const char* text) { return reinterpret_cast<System_Object*>(Text(text)); };
    // Walks the table and writes each entry as "key=value " in walk order. On the way it checks
    // that the enumerator's three views agree: the entry's key and value are the same objects as
    // Key and Value, and Current gives the entry boxed as a DictionaryEntry.
    const auto walked = [&]
    {
        std::string seen;
        auto* walk = reinterpret_cast<System_Collections_HashtableEnumerator*>(
            System_Collections_Hashtable_GetEnumerator(table, MethodOf(klass, "GetEnumerator", 0)));
        while (System_Collections_HashtableEnumerator_MoveNext(walk, nullptr))
        {
            const System_Collections_DictionaryEntry entry = System_Collections_HashtableEnumerator_get_Entry(walk, nullptr);
            EXPECT_EQ(entry.key, System_Collections_HashtableEnumerator_get_Key(walk, nullptr));
            EXPECT_EQ(entry.value, System_Collections_HashtableEnumerator_get_Value(walk, nullptr));
            System_Object* boxed = System_Collections_HashtableEnumerator_get_Current(
                walk, MethodOf(CoreClass("System.Collections", "HashtableEnumerator"), "get_Current", 0));
            EXPECT_EQ(reinterpret_cast<TarvicObject*>(boxed)->klass, CoreClass("System.Collections", "DictionaryEntry"));
            seen += Utf8(reinterpret_cast<System_String*>(entry.key)) + "=";
            // Unbox gives the address of the value inside the box, read here as an int32. The
            // helper therefore works only for tables whose values are null or made by BoxInt.
            seen += entry.value == nullptr
                        ? "null"
                        : std::to_string(*reinterpret_cast<int32_t*>(Object::Unbox(reinterpret_cast<TarvicObject*>(entry.value))));
            seen += " ";
        }
        return seen;
    };
    // The five keys fill the first five slots with the values 0 to 4, and "n" takes the sixth. The
    // steps after it depend on that layout.
    for (int32_t i = 0; i < 5; ++i)
        System_Collections_Hashtable_Add(table, item(std::string(1, char('a' + i)).c_str()), BoxInt(i), add);
    System_Collections_Hashtable_Add(table, item("n"), nullptr, add);
    // Replacing the value keeps the key in its slot, so "b" stays second in the walk.
    System_Collections_Hashtable_set_Item(table, item("b"), BoxInt(20), setItem);
    System_Collections_Hashtable_Remove(table, item("c"), MethodOf(klass, "Remove", 1));
    System_Collections_Hashtable_Remove(table, item("missing"), MethodOf(klass, "Remove", 1));
    // "f" is a new key and goes into the slot that "c" left, which is why the walk shows it
    // between "b" and "d" and not at the end. The count is 5 + 1 - 1 + 1 = 6.
    System_Collections_Hashtable_set_Item(table, item("f"), BoxInt(5), setItem);
    EXPECT_EQ(walked(), "a=0 b=20 f=5 d=3 e=4 n=null ") << "the removed slot reused";
    EXPECT_EQ(System_Collections_Hashtable_get_Count(table, MethodOf(klass, "get_Count", 0)), 6);
    // Reading a missing key gives null, just as reading "n" would, so only ContainsKey can tell a
    // stored null from an absent key.
    EXPECT_EQ(System_Collections_Hashtable_get_Item(table, item("missing"), MethodOf(klass, "get_Item", 1)), nullptr);
    EXPECT_TRUE(System_Collections_Hashtable_ContainsKey(table, item("n"), MethodOf(klass, "ContainsKey", 1)));
    EXPECT_FALSE(System_Collections_Hashtable_Contains(table, item("c"), MethodOf(klass, "Contains", 1)));

    std::string message;
    // Raised returns only the class name, so this call is caught by hand to read the message. If
    // nothing were raised, message would stay empty and the comparison below would fail.
    try
    {
        System_Collections_Hashtable_Add(table, item("a"), BoxInt(9), add);
    }
    catch (const TarvicExceptionWrapper& thrown)
    {
        message = Utf8(reinterpret_cast<System_Exception*>(thrown.exception)->message);
    }
    // The text names the key already stored and then the one being added, with two spaces between
    // the two parts.
    EXPECT_EQ(message, "Item has already been added. Key in dictionary: 'a'  Key being added: 'a'");
    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* raised;
    };
    const Case cases[] = {
        {"a null key added", [&] { System_Collections_Hashtable_Add(table, nullptr, nullptr, add); }, "ArgumentNullException"},
        {"a null key read", [&] { System_Collections_Hashtable_get_Item(table, nullptr, nullptr); }, "ArgumentNullException"},
        {"Key before the first step",
         [&]
         {
             auto* walk = reinterpret_cast<System_Collections_HashtableEnumerator*>(
                 System_Collections_Hashtable_GetEnumerator(table, MethodOf(klass, "GetEnumerator", 0)));
             System_Collections_HashtableEnumerator_get_Key(walk, nullptr);
         },
         "InvalidOperationException"},
        {"a step after a change",
         [&]
         {
             auto* walk = reinterpret_cast<System_Collections_HashtableEnumerator*>(
                 System_Collections_Hashtable_GetEnumerator(table, MethodOf(klass, "GetEnumerator", 0)));
             System_Collections_HashtableEnumerator_MoveNext(walk, nullptr);
             // "g" isn't in the table, so the indexer adds an entry, and that counts as a change
             // for the enumerator. The null value makes no difference.
             System_Collections_Hashtable_set_Item(table, item("g"), nullptr, setItem);
             System_Collections_HashtableEnumerator_MoveNext(walk, nullptr);
         },
         "InvalidOperationException"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.raised, Raised(c.call)) << c.name;
    System_Collections_Hashtable_Clear(table, MethodOf(klass, "Clear", 0));
    EXPECT_EQ(walked(), "");
}

// Keys made of "Aa" and "BB" blocks share one hash: 2^14 of them.
TEST(CoreLibraryDictionary, TenThousandCollidingHashesStayDistinct)
{
    Map map;
    // The keys live in a managed array behind a handle, where the collector sees them.
    TarvicArray* keyArray = Array::New(g_CoreClasses.stringClass, 10000);
    // The handle keeps the array alive, and the array keeps its strings alive, until Free at the
    // end of the test. The raw keys pointer below is good for just as long.
    const uint32_t handle = tarvic::gc::GCHandle::New(reinterpret_cast<TarvicObject*>(keyArray), false);
    System_String** keys = reinterpret_cast<System_String**>(Array::GetFirstElementAddress(keyArray));
    for (int i = 0; i < 10000; ++i)
    {
        std::string key;
        // Bit b of i picks block b, so i = 5 starts "BBAaBBAa". Fourteen bits tell 16384 keys
        // apart, more than the 10000 used, and all have 28 characters. The blocks collide under a
        // hash that multiplies by 31 and adds the next character: 65 * 31 + 97 and 66 * 31 + 66
        // are both 2112.
        for (int bit = 0; bit < 14; ++bit)
            key += (i >> bit & 1) != 0 ? "BB" : "Aa";
        keys[i] = Text(key.c_str());
    }
    const TarvicMethodInfo* hash = MethodOf(g_CoreClasses.stringClass, "GetHashCode", 0);
    // The test stands on this precondition: if the hashes differed, the keys would spread over
    // buckets and the rest would pass without trying a long chain. It is therefore asserted before
    // the map is filled.
    ASSERT_EQ(System_String_GetHashCode(keys[0], hash), System_String_GetHashCode(keys[9999], hash));
    for (int i = 0; i < 10000; ++i)
        map.Set(keys[i], BoxInt(i));
    EXPECT_EQ(10000, map.Count());
    // Taking out every second key unlinks entries all along the one chain, which has to stay
    // connected for the odd keys read back below.
    for (int i = 0; i < 10000; i += 2)
        EXPECT_TRUE(map.Remove(keys[i]));
    EXPECT_EQ(5000, map.Count());
    // Each surviving key must still give the number it was stored with, so a mix-up between
    // colliding keys would show as a wrong value and not only as a wrong count.
    for (int i = 1; i < 10000; i += 2)
        ASSERT_EQ(i, *static_cast<int32_t*>(Object::Unbox(reinterpret_cast<TarvicObject*>(map.Get(keys[i])))));
    EXPECT_EQ("KeyNotFoundException", Raised([&] { map.Get(keys[0]); }));
    tarvic::gc::GCHandle::Free(handle);
}

// Lists -----------------------------------------------------------------------------

TEST(CoreLibraryList, RemoveAllOfAllAndNone)
{
    TarvicClass* klass = Instance(CoreClass("System.Collections.Generic", "List`1"), {g_CoreClasses.int32Class});
    TarvicClass* predicateClass = Instance(CoreClass("System", "Predicate`1"), {g_CoreClasses.int32Class});
    using IntList = System_Collections_Generic_List_System_Int32;
    const struct
    {
        // The predicates are lambdas without captures, so they convert to plain function pointers.
        // The trailing method parameter follows the signature of converted code, and the
        // predicates ignore it.
        bool (*match)(int32_t, const TarvicMethodInfo*);
        int32_t removed;
        int32_t left;
    } cases[] = {
        {[](int32_t, const TarvicMethodInfo*) { return true; }, 5, 0},
        {[](int32_t, const TarvicMethodInfo*) { return false; }, 0, 5},
        {[](int32_t value, const TarvicMethodInfo*) { return value % 2 == 0; }, 3, 2},
    };
    for (const auto& c : cases)
    {
        // Every case gets its own list of 0 to 4, because RemoveAll changes it. The even predicate
        // matches 0, 2 and 4, so three go and two stay.
        auto* list = reinterpret_cast<IntList*>(Object::New(klass));
        System_Collections_Generic_List_System_Int32_ctor_0(list, MethodOf(klass, ".ctor", 0));
        for (int32_t i = 0; i < 5; ++i)
            System_Collections_Generic_List_System_Int32_Add(list, i, MethodOf(klass, "Add", 1));
        // RemoveAll wants a managed Predicate<int>, so the native function is wrapped in a
        // delegate of that closed class.
        auto* match = reinterpret_cast<System_Predicate_System_Int32*>(
            tarvic::vm::testing::NativeBoundDelegate(predicateClass, reinterpret_cast<void*>(c.match)));
        EXPECT_EQ(c.removed, System_Collections_Generic_List_System_Int32_RemoveAll(list, match, MethodOf(klass, "RemoveAll", 1)));
        // The size field is read directly, so the check doesn't depend on another converted
        // method.
        EXPECT_EQ(c.left, list->size);
    }
}

// Enums and parsing -----------------------------------------------------------------

TEST(CoreLibraryEnums, FlagsNamesAndNumbers)
{
    TarvicClass* dirs = GameClass("Dirs");
    // ToString is looked up on System.Enum and not on Dirs; the enum's own type comes from the
    // class of the box.
    const TarvicMethodInfo* toString = MethodOf(CoreClass("System", "Enum"), "ToString", 0);
    // A value made up wholly of named bits becomes their names in ascending order: 1 | 4 is "Left,
    // Up". One unnamed bit is enough to turn the whole value into a number, so 1 | 16 is "17" and
    // not "Left, 16". Zero has a name of its own.
    const struct
    {
        int32_t value;
        const char* expected;
    } cases[] = {{0, "None"}, {1, "Left"}, {1 | 4, "Left, Up"}, {15, "Left, Right, Up, Down"}, {16, "16"}, {1 | 16, "17"}};
    for (const auto& c : cases)
    {
        int32_t value = c.value;
        // Boxing with the Dirs class is what ties the plain int32 to its member names.
        auto* boxed = reinterpret_cast<System_Enum*>(Object::Box(dirs, &value));
        EXPECT_EQ(c.expected, Utf8(System_Enum_ToString_0(boxed, toString))) << c.value;
    }
}

TEST(CoreLibraryParse, Int32TextAndItsFailures)
{
    const TarvicMethodInfo* parse = MethodOf(g_CoreClasses.int32Class, "Parse", 1);
    // Blanks around the number and a leading sign are accepted, a blank inside is not. Both ends
    // of the range are tried one step outside, and INT32_MIN itself must parse although its
    // magnitude doesn't fit an int32. "99999999999x" is too large as well as malformed, and the
    // malformed text decides which exception is raised.
    const struct
    {
        const char* text; // null: a null string
        int32_t value;
        const char* raised;
    } cases[] = {
        {" 12 ", 12, ""},
        {"-2147483648", INT32_MIN, ""},
        {"+7", 7, ""},
        {"2147483648", 0, "OverflowException"},
        {"-2147483649", 0, "OverflowException"},
        {"99999999999x", 0, "FormatException"},
        {"", 0, "FormatException"},
        {"  ", 0, "FormatException"},
        {"1 2", 0, "FormatException"},
        {nullptr, 0, "ArgumentNullException"},
    };
    for (const auto& c : cases)
    {
        // Starts at 0 for each case and stays 0 when Parse raises, which is why the failing rows
        // expect 0.
        int32_t value = 0;
        EXPECT_EQ(c.raised, Raised([&] { value = System_Int32_Parse(c.text != nullptr ? Text(c.text) : nullptr, parse); }))
            << (c.text != nullptr ? c.text : "null");
        EXPECT_EQ(c.value, value);
    }
}

// Delegates -------------------------------------------------------------------------

TEST(CoreLibraryDelegates, CombineRemoveAndAThrowingMember)
{
    TarvicClass* step = GameClass("Step");
    TarvicClass* journalClass = GameClass("Journal");
    TarvicClass* delegate = CoreClass("System", "Delegate");
    auto* journal = reinterpret_cast<Test_Journal*>(Object::New(journalClass));
    Test_Journal_ctor(journal, MethodOf(journalClass, ".ctor", 0));
    // Builds a Step delegate from a target object and a method record, which the constructor takes
    // as an integer. The result is typed as the base Delegate because Combine and Remove work on
    // that.
    auto bind = [&](System_Object* target, const TarvicMethodInfo* method)
    {
        auto* made = reinterpret_cast<Test_Step*>(Object::New(step));
        Test_Step_ctor(made, target, reinterpret_cast<intptr_t>(method), MethodOf(step, ".ctor", 2));
        return reinterpret_cast<System_Delegate*>(made);
    };
    System_Delegate* a = bind(reinterpret_cast<System_Object*>(journal), MethodOf(journalClass, "AppendA", 0));
    System_Delegate* b = bind(reinterpret_cast<System_Object*>(journal), MethodOf(journalClass, "AppendB", 0));
    // Boom is bound without a target, so the null here isn't what makes it raise; its own body
    // raises the InvalidOperationException seen below.
    System_Delegate* boom = bind(nullptr, MethodOf(GameClass("LibraryTour"), "Boom", 0));
    const TarvicMethodInfo* combine = MethodOf(delegate, "Combine", 2);
    const TarvicMethodInfo* remove = MethodOf(delegate, "Remove", 2);
    const TarvicMethodInfo* invoke = MethodOf(step, "Invoke", 0);
    // Invokes a delegate and reports both outcomes as "exception:journal". ":aba" means that
    // nothing was raised and that the members ran in the order a, b, a.
    auto run = [&](System_Delegate* d)
    {
        // All the bound members write to the same journal, so it is emptied before each run to
        // keep the cases independent.
        journal->Text = Text("");
        const std::string raised = Raised([&] { Test_Step_Invoke(reinterpret_cast<Test_Step*>(d), invoke); });
        return raised + ":" + Utf8(journal->Text);
    };
    System_Delegate* ab = System_Delegate_Combine(a, b, combine);
    // Combine and Remove return a delegate and leave their operands as they were, so a, b and ab
    // can be used again from row to row. Taking ab out of abab removes a whole run of two members.
    // When the first member raises, the journal stays empty because the later one never runs.
    const struct
    {
        const char* name;
        System_Delegate* d;
        const char* expected;
    } cases[] = {
        {"combined in order", System_Delegate_Combine(ab, a, combine), ":aba"},
        {"combine with null", System_Delegate_Combine(nullptr, b, combine), ":b"},
        {"null with combine", System_Delegate_Combine(a, nullptr, combine), ":a"},
        {"remove an absent member", System_Delegate_Remove(a, b, remove), ":a"},
        {"remove the last run", System_Delegate_Remove(System_Delegate_Combine(ab, ab, combine), ab, remove), ":ab"},
        {"a throwing first member stops the rest", System_Delegate_Combine(boom, a, combine), "InvalidOperationException:"},
        {"a null delegate", nullptr, "NullReferenceException:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, run(c.d)) << c.name;
    // Removing the only member leaves null and not an empty delegate.
    EXPECT_EQ(nullptr, System_Delegate_Remove(a, a, remove));
    // Both operands must have the same delegate type; a Step can't be combined with a Predicate.
    EXPECT_EQ(
        "ArgumentException",
        Raised(
            [&]
            { System_Delegate_Combine(a, reinterpret_cast<System_Delegate*>(Object::New(CoreClass("System", "Predicate`1"))), combine); }));
}

TEST(CoreLibraryDelegates, CreateDelegateBindsOnlyFittingMethods)
{
    TarvicClass* tour = GameClass("LibraryTour");
    const TarvicMethodInfo* create = MethodOf(CoreClass("System", "Delegate"), "CreateDelegate", 3);
    // Wraps a method record of LibraryTour in the managed MethodInfo that CreateDelegate expects.
    auto info = [&](const char* name, int parameters)
    { return reinterpret_cast<System_Reflection_MethodInfo*>(Reflection::GetMethodObject(MethodOf(tour, name, parameters), nullptr)); };
    // Step's Invoke takes no parameters, so Boom fits. Twice and FarOnX take one each and are
    // refused, with the exception raised at binding and not at the first invocation.
    EXPECT_EQ("", Raised([&] { System_Delegate_CreateDelegate(TypeOf(GameClass("Step")), nullptr, info("Boom", 0), create); }));
    EXPECT_EQ("ArgumentException",
              Raised([&] { System_Delegate_CreateDelegate(TypeOf(GameClass("Step")), nullptr, info("Twice", 1), create); }));
    EXPECT_EQ("ArgumentException",
              Raised([&] { System_Delegate_CreateDelegate(TypeOf(GameClass("Step")), nullptr, info("FarOnX", 1), create); }));
}

// Reflection ------------------------------------------------------------------------

TEST(CoreLibraryReflection, TypeNamesPlainAndAssemblyQualified)
{
    TarvicClass* typeClass = CoreClass("System", "Type");
    // The second parameter is passed as false below, which asks for null instead of an exception
    // when no type is found.
    const TarvicMethodInfo* getType = MethodOf(typeClass, "GetType", 2);
    const TarvicMethodInfo* name = MethodOf(typeClass, "get_Name", 0);
    // The text may be a bare full name, a name with its assembly, or one with version details. The
    // arguments of a generic type stand in double brackets, each with its own assembly, and the
    // resulting name keeps the arity but not the arguments.
    const struct
    {
        const char* text;
        const char* name; // null: no type
    } cases[] = {
        {"System.String", "String"},
        {"System.String, mscorlib", "String"},
        {"System.Int32, mscorlib, Version=2.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089", "Int32"},
        {"System.Collections.Generic.List`1[[System.Int32, mscorlib]], mscorlib", "List`1"},
        {"System.Int32[]", "Int32[]"},
        // Without its assembly only the core library is searched.
        {"Test.LibraryTour", nullptr},
        {"Test.LibraryTour, PlayFixtures", "LibraryTour"},
        {"No.Such", nullptr},
        {"System.String, No.Such.Assembly", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases)
    {
        System_Type* type = nullptr;
        // A failed lookup must stay silent, so the absence of an exception is checked for the rows
        // without a type too.
        EXPECT_EQ("", Raised([&] { type = System_Type_GetType_String_Boolean(Text(c.text), false, getType); })) << c.text;
        if (c.name == nullptr)
            EXPECT_EQ(nullptr, type) << c.text;
        else
        {
            ASSERT_NE(nullptr, type) << c.text;
            EXPECT_EQ(c.name, Utf8(System_Type_get_Name(type, name))) << c.text;
        }
    }
}

TEST(CoreLibraryReflection, OverloadsAttributesAndGenericConstruction)
{
    TarvicClass* typeClass = CoreClass("System", "Type");
    const TarvicMethodInfo* getMethod = MethodOf(typeClass, "GetMethod", 5);
    System_Type* string = TypeOf(g_CoreClasses.stringClass);
    // Both overloads share the name IndexOf and have one parameter, so nothing but the type array
    // can choose between them.
    const struct
    {
        TarvicClass* parameter;
        const char* parameterType;
    } overloads[] = {{g_CoreClasses.stringClass, "String"}, {g_CoreClasses.charClass, "Char"}};
    for (const auto& c : overloads)
    {
        TarvicArray* types = ArrayOf<System_Type*>(typeClass, {TypeOf(c.parameter)});
        auto* found = System_Type_GetMethod_String_BindingFlags_Binder_TypeArray_ParameterModifierArray(string, Text("IndexOf"), 16 | 4,
                                                                                                        nullptr, types, nullptr, getMethod);
        ASSERT_NE(nullptr, found) << c.parameterType;
        // The managed method object keeps the runtime's method record in mhandle. Reading the
        // parameter type from there shows which overload was really found.
        const auto* record = reinterpret_cast<const TarvicMethodInfo*>(reinterpret_cast<System_Reflection_MonoMethod*>(found)->mhandle);
        // Asserted before parameters[0] is read below.
        ASSERT_EQ(1, record->parametersCount);
        EXPECT_STREQ(c.parameterType, Class::FromType(record->parameters[0].parameterType)->name);
    }
    // No IndexOf takes a double, and the lookup must answer null; it neither falls back on another
    // overload nor raises.
    TarvicArray* none = ArrayOf<System_Type*>(typeClass, {TypeOf(g_CoreClasses.doubleClass)});
    EXPECT_EQ(nullptr, System_Type_GetMethod_String_BindingFlags_Binder_TypeArray_ParameterModifierArray(
                           string, Text("IndexOf"), 16 | 4, nullptr, none, nullptr, getMethod));

    // The mark sits on the base class only, so MarkedDerived has it when inherited attributes are
    // asked for and has none otherwise.
    const struct
    {
        const char* type;
        bool inherit;
        size_t count;
    } attributes[] = {{"MarkedBase", false, 1}, {"MarkedDerived", false, 0}, {"MarkedDerived", true, 1}};
    for (const auto& c : attributes)
    {
        TarvicArray* all =
            System_Type_GetCustomAttributes_Boolean(TypeOf(GameClass(c.type)), c.inherit, MethodOf(typeClass, "GetCustomAttributes", 1));
        // The same query narrowed to MarkAttribute. As both counts must match, the single
        // attribute found without the filter has to be the mark.
        TarvicArray* marks = System_Type_GetCustomAttributes_Type_Boolean(TypeOf(GameClass(c.type)), TypeOf(GameClass("MarkAttribute")),
                                                                          c.inherit, MethodOf(typeClass, "GetCustomAttributes", 2));
        EXPECT_EQ(c.count, Array::GetLength(all)) << c.type << c.inherit;
        EXPECT_EQ(c.count, Array::GetLength(marks)) << c.type << c.inherit;
    }

    // typeof(List<>).MakeGenericType(typeof(int)).GetConstructor(Type.EmptyTypes).Invoke(null)
    System_Type* open = TypeOf(CoreClass("System.Collections.Generic", "List`1"));
    System_Type* closed = System_Type_MakeGenericType(open, ArrayOf<System_Type*>(typeClass, {TypeOf(g_CoreClasses.int32Class)}),
                                                      MethodOf(typeClass, "MakeGenericType", 1));
    ASSERT_NE(nullptr, closed);
    // The empty type array asks for the constructor without parameters, which is also why Invoke
    // below can get null for its arguments.
    auto* constructor = System_Type_GetConstructor(closed, ArrayOf<System_Type*>(typeClass, {}), MethodOf(typeClass, "GetConstructor", 1));
    ASSERT_NE(nullptr, constructor);
    System_Object* made = System_Reflection_ConstructorInfo_Invoke(
        constructor, nullptr, MethodOf(CoreClass("System.Reflection", "ConstructorInfo"), "Invoke", 1));
    ASSERT_NE(nullptr, made);
    // The class is compared by pointer: building List<int> through reflection has to end at the
    // very class that Instance obtains from the runtime, not at a second copy of it.
    EXPECT_EQ(Instance(CoreClass("System.Collections.Generic", "List`1"), {g_CoreClasses.int32Class}),
              reinterpret_cast<TarvicObject*>(made)->klass);
    // A size of 0 fits a list whose constructor has run and to which nothing has been added.
    EXPECT_EQ(0, reinterpret_cast<System_Collections_Generic_List_System_Int32*>(made)->size);
}

// Decimals and time -----------------------------------------------------------------

TEST(CoreLibraryDecimal, FromFloatAndItsOverflows)
{
    TarvicClass* decimalClass = CoreClass("System", "Decimal");
    // Decimal has several constructors with one parameter, and this lookup sees only the count.
    // The call below chooses the float version by the name of its body.
    const TarvicMethodInfo* fromFloat = Class::GetMethodFromName(decimalClass, ".ctor", 1);
    // The conversion keeps seven significant digits, so 123456789 comes out as 123456800, and
    // small values are written without an exponent. The last row is stored as the float 2^96, one
    // more than the largest decimal, 2^96 - 1. NaN and infinity have no decimal form and raise the
    // same exception.
    const struct
    {
        float value;
        const char* text; // null: OverflowException
    } cases[] = {
        {0.1f, "0.1"},
        {-2.5f, "-2.5"},
        {1.0e-7f, "0.0000001"},
        {123456789.0f, "123456800"},
        {0.0f, "0"},
        {std::numeric_limits<float>::quiet_NaN(), nullptr},
        {std::numeric_limits<float>::infinity(), nullptr},
        {7.9228163e28f, nullptr},
    };
    for (const auto& c : cases)
    {
        // Decimal is a value type, so the constructor fills this local through its address and no
        // object is allocated.
        System_Decimal value{};
        const std::string raised = Raised([&] { System_Decimal_ctor_Single(&value, c.value, fromFloat); });
        if (c.text == nullptr)
            EXPECT_EQ("OverflowException", raised) << c.value;
        else
            EXPECT_EQ(c.text, Utf8(System_Decimal_ToString(&value, MethodOf(decimalClass, "ToString", 0)))) << c.value;
    }
}

// POSIX writes the offset as the amount added to local time to get UTC, so "XST-2" lies east of
// it. The variable has to be set, and tzset called, before the current zone is asked for. It
// belongs to the whole process, so the end of the test removes it and calls tzset again for the
// tests that follow.
TEST(CoreLibraryTime, ToUniversalTimeTwoHoursEastOfUtc)
{
    // A fixed zone two hours ahead of UTC, without daylight saving.
    ::setenv("TZ", "XST-2", 1);
    ::tzset();
    TarvicClass* zoneClass = CoreClass("System", "TimeZone");
    System_TimeZone* zone = System_TimeZone_get_CurrentTimeZone(MethodOf(zoneClass, "get_CurrentTimeZone", 0));
    // The property is typed as the base TimeZone; the method record comes from the class of the
    // object it returned.
    TarvicClass* current = reinterpret_cast<TarvicObject*>(zone)->klass;
    System_DateTime noon{};
    System_DateTime_ctor_Int32_Int32_Int32(&noon, 2001, 6, 1, MethodOf(CoreClass("System", "DateTime"), ".ctor", 3));
    // The constructor gives midnight. One hour is 36000000000 ticks of 100 nanoseconds, so twelve
    // of them make it noon.
    noon.ticks += 12 * 36000000000ll;
    const System_DateTime utc = System_CurrentSystemTimeZone_ToUniversalTime(reinterpret_cast<System_CurrentSystemTimeZone*>(zone), noon,
                                                                             MethodOf(current, "ToUniversalTime", 1));
    // Noon in a zone two hours ahead is 10:00 in UTC, so two hours of ticks must be gone.
    EXPECT_EQ(noon.ticks - 2 * 36000000000ll, utc.ticks);
    ::unsetenv("TZ");
    ::tzset();
}
} // namespace
