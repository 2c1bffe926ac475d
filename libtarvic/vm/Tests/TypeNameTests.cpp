// Type names in their four formats over the Mini program, the type-name
// parser, qualifying names with an assembly, the type queries and the filling
// of delegates.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/Type.h"
#include "libtarvic/include/vm/TypeNameParser.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

// The qualified formats put this display name after a type name, so the tests read it from the
// loaded assembly instead of spelling it out, and the expected strings follow whatever identity
// that assembly carries.
std::string DisplayName(const char* assembly)
{
    return AssemblyName::AssemblyNameToString(Assembly::Load(assembly)->aname);
}

// Gives the type exactly as a field of the Mini program declares it. That is how the tests reach
// generic instances the program itself uses, such as Counter.Items. The class and field must
// exist, because the field's record is read straight away.
const TarvicType* FieldType(const char* className, const char* field)
{
    return Class::GetFieldFromName(MiniClass(className), field)->type;
}

// Each row pairs a type with its expected text in the four formats. The rows cover a plain class,
// by-reference, pointer and array forms, a closed generic and its open definition; nested classes
// follow separately, since they need a search first.
TEST(TarvicObjectsTypeNames, FourFormats)
{
    const std::string corlib = DisplayName("mscorlib");
    const std::string mini = DisplayName("Mini");
    TarvicClass* int32 = g_CoreClasses.int32Class;
    // Counter.Items is declared as a list of System.Int32, so the closed instance comes from a
    // field and the open List`1 is then reached through its generic class.
    TarvicClass* list = Class::FromType(FieldType("Counter", "Items"));
    ASSERT_NE(nullptr, list);
    TarvicClass* listDefinition = GenericClass::GetTypeDefinition(list->genericClass);
    const struct
    {
        const TarvicType* type;
        // A null entry stands for listFull, whose text depends on the corlib display name and so
        // can't be a literal. The closed list row uses null for both FullName and
        // AssemblyQualified.
        const char* names[4]; // IlDisplay, Reflection, FullName; AssemblyQualified without its suffix
        std::string suffix;
    } cases[] = {
        {int32->byvalType, {"System.Int32", "System.Int32", "System.Int32", "System.Int32"}, corlib},
        {int32->thisType, {"System.Int32&", "System.Int32&", "System.Int32&", "System.Int32&"}, corlib},
        {Class::GetPtrClass(int32)->byvalType, {"System.Int32*", "System.Int32*", "System.Int32*", "System.Int32*"}, corlib},
        {Class::GetArrayClass(int32, 1)->byvalType, {"System.Int32[]", "System.Int32[]", "System.Int32[]", "System.Int32[]"}, corlib},
        {Class::GetArrayClass(int32, 2)->byvalType, {"System.Int32[,]", "System.Int32[,]", "System.Int32[,]", "System.Int32[,]"}, corlib},
        {Class::GetBoundedArrayClass(int32, 1, true)->byvalType,
         {"System.Int32[*]", "System.Int32[*]", "System.Int32[*]", "System.Int32[*]"},
         corlib},
        {Class::GetArrayClass(MiniClass("Point"), 1)->thisType, {"Mini.Point[]&", "Mini.Point[]&", "Mini.Point[]&", "Mini.Point[]&"}, mini},
        {list->byvalType,
         {"System.Collections.Generic.List<System.Int32>", "System.Collections.Generic.List`1[System.Int32]", nullptr, nullptr},
         corlib},
        {listDefinition->byvalType,
         {"System.Collections.Generic.List<T>", "System.Collections.Generic.List`1[T]", "System.Collections.Generic.List`1",
          "System.Collections.Generic.List`1"},
         corlib},
    };
    // FullName qualifies the arguments but not the outer type. Hence the double brackets: the
    // outer pair holds the argument list, and the inner pair keeps the commas of one argument's
    // assembly name apart from the commas between arguments.
    const std::string listFull = "System.Collections.Generic.List`1[[System.Int32, " + corlib + "]]";
    for (const auto& c : cases)
    {
        const std::string full = c.names[2] != nullptr ? c.names[2] : listFull;
        // For the closed list the corlib name therefore appears twice: once inside the inner
        // brackets for System.Int32, and once more after "]]" for List`1 itself. For Point[]& the
        // suffix is Mini's, because an array takes the assembly of its element.
        const std::string qualified = (c.names[3] != nullptr ? c.names[3] : listFull) + ", " + c.suffix;
        EXPECT_EQ(c.names[0], Type::GetName(c.type, TypeNameFormat::IlDisplay));
        EXPECT_EQ(c.names[1], Type::GetName(c.type, TypeNameFormat::Reflection));
        EXPECT_EQ(full, Type::GetName(c.type, TypeNameFormat::FullName));
        EXPECT_EQ(qualified, Type::GetName(c.type, TypeNameFormat::AssemblyQualified));
    }

    // Nested classes: "+" but "." in the display format, no suffix for the declaring type.
    const TarvicType* nestedType = nullptr;
    // GetNestedTypes keeps its place in the iterator, which has to start as null; the loop ends
    // when it returns null. If no class is called "Nested", nestedType stays null and the
    // assertion below stops the test before the type is used.
    void* iterator = nullptr;
    while (TarvicClass* inner = Class::GetNestedTypes(MiniClass("Calc"), &iterator))
        if (std::strcmp(inner->name, "Nested") == 0)
            nestedType = inner->byvalType;
    ASSERT_NE(nullptr, nestedType);
    EXPECT_EQ("Mini.Calc.Nested", Type::GetName(nestedType, TypeNameFormat::IlDisplay));
    EXPECT_EQ("Mini.Calc+Nested", Type::GetName(nestedType, TypeNameFormat::Reflection));
    EXPECT_EQ("Mini.Calc+Nested", Type::GetName(nestedType, TypeNameFormat::FullName));
    EXPECT_EQ("Mini.Calc+Nested, " + mini, Type::GetName(nestedType, TypeNameFormat::AssemblyQualified));
}

// Closes a one-parameter generic definition over the given argument: the argument list is turned
// into a generic instance record, this and the definition into a generic class, and that into the
// runtime class. It fits only definitions with one type parameter, since the count passed is 1.
TarvicClass* Instance(TarvicClass* definition, const TarvicType* argument)
{
    return GenericClass::GetClass(Generics::GetGenericClass(definition, MetadataCache::GetGenericInst(&argument, 1)));
}

// Builds instances the Mini program need not contain and checks how the parts of a name combine:
// whose assembly goes inside the brackets, whose goes at the end, and where "&" and "[]" stand
// relative to both.
TEST(TarvicObjectsTypeNames, GenericInstanceNames)
{
    const std::string c = DisplayName("mscorlib");
    const std::string m = DisplayName("Mini");
    TarvicClass* int32 = g_CoreClasses.int32Class;
    // The list definition is taken from a field's closed type and then closed again over other
    // arguments, so the rows share one definition.
    TarvicClass* listDefinition = GenericClass::GetTypeDefinition(Class::FromType(FieldType("Counter", "Items"))->genericClass);
    TarvicClass* list = Instance(listDefinition, int32->byvalType);
    TarvicClass* box = MiniClass("Box`1");
    TarvicClass* boxOfString = Instance(box, g_CoreClasses.stringClass->byvalType);
    // T of List<T>, from its item array's element type.
    const TarvicType* listParameter = Class::GetFieldFromName(listDefinition, "_items")->type->data.type;
    // The item array's type holds its element type in data.type. Unless that element is a class
    // type parameter (Var), the last row would test an ordinary argument instead of T, so the test
    // stops here.
    ASSERT_EQ(TarvicTypeEnum::Var, listParameter->type);
    const struct
    {
        const TarvicType* type;
        // Strings instead of literals, because most rows splice in the display names c and m. In
        // Box<Point> both places hold m, while in Unit<int> the argument carries c and the outer
        // type m.
        std::string names[4]; // IlDisplay, Reflection, FullName, AssemblyQualified
    } rows[] = {
        // Arguments of another assembly carry theirs in the two qualified formats.
        {Instance(box, MiniClass("Point")->byvalType)->byvalType,
         {"Mini.Box<Mini.Point>", "Mini.Box`1[Mini.Point]", "Mini.Box`1[[Mini.Point, " + m + "]]",
          "Mini.Box`1[[Mini.Point, " + m + "]], " + m}},
        // A value-type instance.
        {Instance(MiniClass("Unit`1"), int32->byvalType)->byvalType,
         {"Mini.Unit<System.Int32>", "Mini.Unit`1[System.Int32]", "Mini.Unit`1[[System.Int32, " + c + "]]",
          "Mini.Unit`1[[System.Int32, " + c + "]], " + m}},
        // Nested instances: the inner one fully qualified inside its brackets.
        {Instance(listDefinition, boxOfString->byvalType)->byvalType,
         {"System.Collections.Generic.List<Mini.Box<System.String>>", "System.Collections.Generic.List`1[Mini.Box`1[System.String]]",
          "System.Collections.Generic.List`1[[Mini.Box`1[[System.String, " + c + "]], " + m + "]]",
          "System.Collections.Generic.List`1[[Mini.Box`1[[System.String, " + c + "]], " + m + "]], " + c}},
        // By reference: "&" before the assembly suffix.
        {list->thisType,
         {"System.Collections.Generic.List<System.Int32>&", "System.Collections.Generic.List`1[System.Int32]&",
          "System.Collections.Generic.List`1[[System.Int32, " + c + "]]&",
          "System.Collections.Generic.List`1[[System.Int32, " + c + "]]&, " + c}},
        // An array of an instance: the element in the full format, one suffix.
        {Class::GetArrayClass(list, 1)->byvalType,
         {"System.Collections.Generic.List<System.Int32>[]", "System.Collections.Generic.List`1[System.Int32][]",
          "System.Collections.Generic.List`1[[System.Int32, " + c + "]][]",
          "System.Collections.Generic.List`1[[System.Int32, " + c + "]][], " + c}},
        // A generic parameter as argument: its name alone, never bracketed or qualified.
        {Instance(g_CoreClasses.genericIListClass, listParameter)->byvalType,
         {"System.Collections.Generic.IList<T>", "System.Collections.Generic.IList`1[T]", "System.Collections.Generic.IList`1[T]",
          "System.Collections.Generic.IList`1[T], " + c}},
    };
    // The order must match the columns of names, since the loop below uses one index for both. The
    // format number in the failure message is that index, so "format 2" means FullName.
    const TypeNameFormat formats[] = {TypeNameFormat::IlDisplay, TypeNameFormat::Reflection, TypeNameFormat::FullName,
                                      TypeNameFormat::AssemblyQualified};
    for (const auto& row : rows)
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(row.names[f], Type::GetName(row.type, formats[f])) << "format " << f;
}

// One text the parser must accept, with the parts it should yield. Modifiers are listed in reading
// order, the nested names from the outside in, and the type arguments are only counted here; their
// contents are checked in ParsedArgumentsAndProperties.
struct ParseCase
{
    const char* text;
    const char* namespaze;
    const char* name;
    // As the table shows, a positive number is an array rank, -1 a pointer and 0 a by-reference
    // mark, while -2 before a rank marks a bounded array. "System.Int32[]&" gives {1, 0} and
    // "System.Int32[*]" gives {-2, 1}.
    std::vector<int32_t> modifiers;
    std::vector<std::string> nested;
    size_t typeArguments;
    const char* assembly;
};

// Checks the grammar from both sides. The accepted texts are compared part by part, and the
// rejected ones only have to fail, whatever the parser has written into the result by then.
TEST(TarvicObjectsTypeNames, Parser)
{
    // Points worth noting in the table: the last dot splits namespace from name, so "A.B.C" gives
    // "A.B" and "C"; an escaped comma stays in the name with its backslash; and
    // "N.Outer`1+Inner`1[A,B]" takes two arguments, one for each arity along the nesting.
    const ParseCase cases[] = {
        {"System.Int32", "System", "Int32", {}, {}, 0, ""},
        {"  \tSystem.Int32", "System", "Int32", {}, {}, 0, ""},
        {"Int32", "", "Int32", {}, {}, 0, ""},
        {"A.B.C", "A.B", "C", {}, {}, 0, ""},
        {"Pair`2[System.String,System.Int32]", "", "Pair`2", {}, {}, 2, ""},
        {"Box`1[[System.Int32, mscorlib]]", "", "Box`1", {}, {}, 1, ""},
        {"Box`1[[System.Int32, mscorlib]][]", "", "Box`1", {1}, {}, 1, ""},
        {"Box`1[ [System.Int32, mscorlib] ], Mini", "", "Box`1", {}, {}, 1, "Mini"},
        {"System.Int32[]", "System", "Int32", {1}, {}, 0, ""},
        {"System.Int32[,]", "System", "Int32", {2}, {}, 0, ""},
        {"System.Int32[ , ,]", "System", "Int32", {3}, {}, 0, ""},
        {"System.Int32[*]", "System", "Int32", {-2, 1}, {}, 0, ""},
        {"System.Int32*[]", "System", "Int32", {-1, 1}, {}, 0, ""},
        {"System.Int32**", "System", "Int32", {-1, -1}, {}, 0, ""},
        {"System.Int32[]&", "System", "Int32", {1, 0}, {}, 0, ""},
        {"System.Int32[][,]", "System", "Int32", {1, 2}, {}, 0, ""},
        {"N.Outer+Inner", "N", "Outer", {}, {"Inner"}, 0, ""},
        {"N.Outer`1+Inner`1[A,B]", "N", "Outer`1", {}, {"Inner`1"}, 2, ""},
        {"N.Outer+Inner+Deeper", "N", "Outer", {}, {"Inner", "Deeper"}, 0, ""},
        {"Odd\\,Name", "", "Odd\\,Name", {}, {}, 0, ""},
        {"System.Int32, mscorlib", "System", "Int32", {}, {}, 0, "mscorlib"},
        {"System.Int32, my lib.dll", "System", "Int32", {}, {}, 0, "my lib.dll"},
        {"System.Int32, mscorlib, PublicKeyToken=abc", "System", "Int32", {}, {}, 0, "mscorlib"},
        {"System.Int32, mscorlib, Version=1.2", "System", "Int32", {}, {}, 0, "mscorlib"},
        {"System.Int32, mscorlib, Flavour=sweet", "System", "Int32", {}, {}, 0, "mscorlib"},
    };
    for (const ParseCase& c : cases)
    {
        // A fresh result for each text, so modifiers, nested names and arguments of one case can't
        // show up in the next.
        TypeNameParseInfo info;
        if (!TypeNameParser(c.text, info, false).Parse())
        {
            // A text that fails to parse is reported and skipped. Comparing its half-filled result
            // would add misleading failures, and stopping would hide the remaining cases.
            ADD_FAILURE() << "'" << c.text << "' does not parse";
            continue;
        }
        EXPECT_EQ(c.namespaze, info.namespaze) << c.text;
        EXPECT_EQ(c.name, info.name) << c.text;
        EXPECT_EQ(c.modifiers, info.modifiers) << c.text;
        EXPECT_EQ(c.nested, info.nested) << c.text;
        EXPECT_EQ(c.typeArguments, info.typeArguments.size()) << c.text;
        EXPECT_EQ(c.assembly, info.assemblyName.name) << c.text;
    }
    // The first two texts give `2 one argument and then three, so the count has to match the
    // arity. "&" may appear once, and "[]*" fails although "*[]" parses. The three property texts
    // show that a malformed value which passes as the last property fails once another property
    // follows it.
    const char* const invalid[] = {
        "Pair`2[System.String]",
        "Pair`2[System.String,System.Int32,System.Int32]",
        "Box`1[[System.Int32, mscorlib]",
        "Box`1[",
        "System.Int32&&",
        "System.Int32[]*",
        "System.Int32[x]",
        "System.Int32[,",
        "N.Outer+Inner.X",
        "N.Outer+",
        "N.Outer+Inner`",
        "System.",
        "System.Int32`",
        "System.Int32`x",
        "System.Int32,",
        "System.Int32, mscorlib, PublicKeyToken=abc, Culture=neutral",
        "System.Int32, mscorlib, Version=1.2, Culture=neutral",
        "System.Int32, mscorlib, Flavour=sweet, Culture=neutral",
        "System.Int32, mscorlib, Culture",
        "",
        "   ",
    };
    for (const char* text : invalid)
    {
        TypeNameParseInfo info;
        EXPECT_FALSE(TypeNameParser(text, info, false).Parse()) << "'" << text << "'";
    }
}

// Looks inside the results where the table above only counts: what each type argument carries, how
// the assembly properties are converted, and what the two flags and the depth limit change.
TEST(TarvicObjectsTypeNames, ParsedArgumentsAndProperties)
{
    TypeNameParseInfo info;
    // The first argument stands in its own brackets, so its commas belong to its assembly name.
    // The second is bare and ends at the outer closing bracket; its own "[]" is read as an array
    // modifier.
    ASSERT_TRUE(TypeNameParser("Pair`2[[System.Int32, mscorlib, Version=2.0.0.0],N.Item[]]", info, false).Parse());
    ASSERT_EQ(2u, info.typeArguments.size());
    EXPECT_EQ("Int32", info.typeArguments[0].name);
    EXPECT_EQ("mscorlib", info.typeArguments[0].assemblyName.name);
    EXPECT_EQ(2, info.typeArguments[0].assemblyName.major);
    EXPECT_EQ("N", info.typeArguments[1].namespaze);
    EXPECT_EQ("", info.typeArguments[1].assemblyName.name) << "a bare argument names no assembly";
    EXPECT_EQ(std::vector<int32_t>{1}, info.typeArguments[1].modifiers);

    TypeNameParseInfo full;
    // The text holds all four properties, so it also shows that the odd version does not end the
    // parse: Culture and the two keys after "4x" are still read.
    ASSERT_TRUE(TypeNameParser("System.Int32, mscorlib, Version=2.1.65537.4x, Culture=neutral, PublicKeyToken=b77a5c561934e089, "
                               "PublicKey=00ff",
                               full, false)
                    .Parse());
    const TypeNameParseInfo::AssemblyName& assembly = full.assemblyName;
    EXPECT_EQ(2, assembly.major);
    EXPECT_EQ(1, assembly.minor);
    // 65537 is 65536 + 1, so the low 16 bits leave 1.
    EXPECT_EQ(1, assembly.build) << "kept in 16 bits";
    EXPECT_EQ(4, assembly.revision) << "leading digits only";
    EXPECT_EQ("neutral", assembly.culture);
    EXPECT_STREQ("b77a5c561934e089", assembly.publicKeyToken);
    EXPECT_EQ("00ff", assembly.publicKey);

    TypeNameParseInfo nulls;
    // The word "null" stands for no key: both fields end up empty instead of holding the four
    // letters.
    ASSERT_TRUE(TypeNameParser("T, A, PublicKeyToken=null, PublicKey=null", nulls, false).Parse());
    EXPECT_STREQ("", nulls.assemblyName.publicKeyToken);
    EXPECT_EQ("", nulls.assemblyName.publicKey);

    TypeNameParseInfo shortToken;
    // The parse succeeds although the token is too short, because it is the last property. A
    // caller has to look at the stored token, not at the result of Parse, to learn whether one was
    // given.
    ASSERT_TRUE(TypeNameParser("System.Int32, mscorlib, PublicKeyToken=abc", shortToken, false).Parse());
    EXPECT_STREQ("", shortToken.assemblyName.publicKeyToken) << "a bad token is not stored";

    TypeNameParseInfo shortVersion;
    // A version with two parts is not accepted whole: the major number is kept, but minor stays 0
    // rather than becoming 2.
    ASSERT_TRUE(TypeNameParser("System.Int32, mscorlib, Version=1.2", shortVersion, false).Parse());
    EXPECT_EQ(1, shortVersion.assemblyName.major);
    EXPECT_EQ(0, shortVersion.assemblyName.minor);

    // Without the assembly flag a "," is left over; allow-trailing accepts it.
    TypeNameParseInfo trailing;
    // Parse(false) reads only the type name, so ", A" remains. The constructor's last argument
    // decides whether that remainder is an error, and in the accepted case the assembly name still
    // stays empty.
    EXPECT_FALSE(TypeNameParser("N.T, A", trailing, false).Parse(false));
    TypeNameParseInfo allowed;
    EXPECT_TRUE(TypeNameParser("N.T, A", allowed, true).Parse(false));
    EXPECT_EQ("", allowed.assemblyName.name);

    TypeNameParseInfo assemblyOnly;
    // ParseAssembly reads text that has no type name in front. Blank text fails, while a leading
    // space before a name is skipped. The failed first call must leave nothing behind that
    // disturbs the second, since both write to the same result.
    EXPECT_FALSE(TypeNameParser("  ", assemblyOnly, false).ParseAssembly());
    EXPECT_TRUE(TypeNameParser(" Mini, Version=1.0.0.0", assemblyOnly, false).ParseAssembly());
    EXPECT_EQ("Mini", assemblyOnly.assemblyName.name);
    EXPECT_EQ(1, assemblyOnly.assemblyName.major);

    // Arguments nest only so deep; deeper text fails instead of exhausting the stack.
    std::string nestedText;
    // Each level adds five characters in front and two behind, so this text is about 700,000
    // characters long with correctly balanced brackets. Only the depth can make it fail, not a
    // missing bracket.
    for (int i = 0; i < 100000; ++i)
        nestedText += "G`1[[";
    nestedText += "T";
    for (int i = 0; i < 100000; ++i)
        nestedText += "]]";
    TypeNameParseInfo tooDeep;
    EXPECT_FALSE(TypeNameParser(nestedText, tooDeep, false).Parse());
    std::string shallow;
    // The same shape with eight levels must still parse, so the limit can't be lowered below what
    // this text needs.
    for (int i = 0; i < 8; ++i)
        shallow += "G`1[[";
    shallow += "T";
    for (int i = 0; i < 8; ++i)
        shallow += "]]";
    TypeNameParseInfo fine;
    EXPECT_TRUE(TypeNameParser(shallow, fine, false).Parse());
}

// Managed strings are turned into UTF-8 so that they compare with, and print like, the literals in
// the tests.
std::string Text(const TarvicString* string)
{
    return ToUtf8(string);
}

// The assembly is appended only to a plain, non-empty type name. In the other cases the very same
// object must come back, so the test compares pointers and not just text.
TEST(TarvicObjectsTypeNames, AppendAssemblyNameIfNecessary)
{
    EXPECT_EQ(nullptr, Type::AppendAssemblyNameIfNecessary(nullptr, "Bar"));
    TarvicString* bare = String::New("N.Foo");
    TarvicString* qualified = Type::AppendAssemblyNameIfNecessary(bare, "Bar");
    EXPECT_NE(bare, qualified);
    EXPECT_EQ("N.Foo, Bar", Text(qualified));
    // These are kept for different reasons to look at: the first already has a comma and an
    // assembly, the second contains a bracket, and the third is empty.
    for (const char* kept : {"N.Foo, Baz", "N.Foo[", ""})
    {
        TarvicString* input = String::New(kept);
        EXPECT_EQ(input, Type::AppendAssemblyNameIfNecessary(input, "Bar")) << kept;
    }
}

// The first table asks the three classification questions of each type; the lines after it check
// the queries that lead from one type to another.
TEST(TarvicObjectsTypeNames, TypeQueries)
{
    TarvicClass* color = MiniClass("Color");
    TarvicClass* point = MiniClass("Point");
    const TarvicType* list = FieldType("Counter", "Items");
    const TarvicType* maybe = FieldType("Counter", "Maybe");
    // At most one column is true in a row, and two rows have none: a primitive such as
    // System.Int32 is not counted as a struct, and a by-reference Point is neither a reference
    // type nor a struct, although Point itself is one. Enums are likewise kept apart from structs.
    const struct
    {
        const TarvicType* type;
        bool reference;
        bool isStruct;
        bool isEnum;
    } cases[] = {
        {g_CoreClasses.stringClass->byvalType, true, false, false},
        {g_CoreClasses.objectClass->byvalType, true, false, false},
        {MiniClass("Square")->byvalType, true, false, false},
        {Class::GetArrayClass(g_CoreClasses.int32Class, 1)->byvalType, true, false, false},
        {Class::GetArrayClass(g_CoreClasses.int32Class, 2)->byvalType, true, false, false},
        {list, true, false, false},
        {maybe, false, true, false},
        {point->byvalType, false, true, false},
        {point->thisType, false, false, false},
        {color->byvalType, false, false, true},
        {g_CoreClasses.int32Class->byvalType, false, false, false},
        {g_CoreClasses.typedReferenceClass->byvalType, false, true, false},
    };
    for (const auto& c : cases)
    {
        const std::string name = Type::GetName(c.type, TypeNameFormat::FullName);
        EXPECT_EQ(c.reference, Type::IsReference(c.type)) << name;
        EXPECT_EQ(c.isStruct, Type::IsStruct(c.type)) << name;
        EXPECT_EQ(c.isEnum, Type::IsEnum(c.type)) << name;
    }
    EXPECT_FALSE(Type::IsReference(nullptr));
    // Both fields are generic instances, but Items closes a class and Maybe a value type. The kind
    // of an instance has to come from its definition, which is why IsReference and IsStruct differ
    // for them in the table.
    EXPECT_TRUE(Type::IsGenericInstance(list));
    EXPECT_FALSE(Type::GenericInstIsValueType(list));
    EXPECT_TRUE(Type::GenericInstIsValueType(maybe));
    EXPECT_FALSE(Type::IsEmptyType(list));
    EXPECT_EQ(0x15, Type::GetTypeCode(list));
    // Color is an enum stored as a byte, so its underlying type is System.Byte. A type that is not
    // an enum, such as Point two lines below, is returned unchanged.
    EXPECT_EQ(g_CoreClasses.byteClass->byvalType, Type::GetUnderlyingType(color->byvalType));
    EXPECT_EQ(color->thisType, Type::GetUnderlyingType(color->thisType)) << "by-reference types stay";
    EXPECT_EQ(point->byvalType, Type::GetUnderlyingType(point->byvalType));
    EXPECT_EQ(point, Type::GetDefinitionClass(point->byvalType));
    // The element class is found for a rank of 1 as well as for a rank of 3, whose array types are
    // different kinds.
    EXPECT_EQ(point, Type::GetClassOrElementClass(Class::GetArrayClass(point, 1)->byvalType));
    EXPECT_EQ(point, Type::GetClassOrElementClass(Class::GetArrayClass(point, 3)->byvalType));
    EXPECT_TRUE(Type::IsSystemDBNull(g_CoreClasses.dbNullClass->byvalType));
    EXPECT_FALSE(Type::IsSystemDBNull(point->byvalType));
    EXPECT_FALSE(Type::IsSystemDecimal(g_CoreClasses.int32Class->byvalType));
    EXPECT_EQ(nullptr, Type::GetDeclaringType(point->thisType));
}

// Fills a delegate object twice and reads the raw fields back. The invoker is not passed in; it
// has to come from the method record.
TEST(TarvicObjectsTypeNames, ConstructDelegate)
{
    // A view of the start of a delegate object in memory. The order and the sizes of these fields
    // must agree with the runtime's delegate layout, or the checks below would read the wrong
    // words.
    struct DelegateFields
    {
        TarvicObject header;
        TarvicMethodPointer code;
        TarvicInvokerMethod invoker;
        TarvicObject* target;
        const TarvicMethodInfo* method;
    };
    const TarvicMethodInfo* add = Class::GetMethodFromName(MiniClass("Calc"), "Add", 2);
    ASSERT_NE(nullptr, add);
    TarvicObject* target = Object::New(MiniClass("Square"));

    TarvicObject* bound = Object::New(MiniClass("Transform"));
    Type::ConstructDelegate(bound, target, add->methodPointer, add);
    // The view points at the object itself and is not a copy, so after the second
    // ConstructDelegate call the same pointer shows the new contents.
    const auto* fields = reinterpret_cast<const DelegateFields*>(bound);
    EXPECT_EQ(add->methodPointer, fields->code);
    EXPECT_EQ(add->invoker, fields->invoker);
    EXPECT_EQ(target, fields->target);
    EXPECT_EQ(add, fields->method);

    // A null target leaves what the field held.
    Type::ConstructDelegate(bound, nullptr, nullptr, add);
    // The code pointer is overwritten even with null, unlike the target, so the two null arguments
    // of this call have different effects.
    EXPECT_EQ(nullptr, fields->code);
    EXPECT_EQ(target, fields->target);
}
} // namespace
