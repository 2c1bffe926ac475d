// The metadata file of the Mini program (written by tvgen at build time) read
// through the loader and the record accessors; the verifier's answer to each
// kind of damage; and the fuzz entry over the seeds and their mutations.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "libtarvic/include/vm/MetadataFile.h"
#include "libtarvic/include/vm/MetadataLoader.h"
#include "libtarvic/include/vm/MetadataVerifier.h"
#include "libtarvic/vm/Tests/MetadataLookups.h"
#include "libtarvic/vm/Fuzz/MetadataFileFuzzer.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

// Looks at the Mini metadata in two ways: as a loaded MetadataFile, shared through Mini(), and as
// raw bytes that tests copy and damage. The accessor tests walk from a type's record to its
// fields, methods, parameters and constants by index. The verifier test finds the bytes to patch
// from the original header and the indices Mini() gives, so both views must come from the same
// file. The bounds test overwrites header entries directly, and the fuzz test feeds truncated and
// mutated copies to the fuzzer's entry.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    // Binary mode keeps the bytes unchanged on platforms that translate line ends. A path that
    // cannot be opened yields an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Loaded on first use and kept until the program ends, so record pointers taken from it stay valid
// across tests.
const MetadataFile& Mini()
{
    static const MetadataFile s_File(MetadataLoader::LoadMetadataFileAt(MINI_METADATA_FILE));
    return s_File;
}

// Copies with memcpy because a constant's bytes need not be aligned for T; T must be trivially
// copyable.
template <typename T> T Read(const uint8_t* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

TEST(MetadataFile, AccessorsReadTheMiniProgram)
{
    const MetadataFile& file = Mini();
    // String index 0 is the empty string, while an absent string, such as the culture below, is
    // -1.
    EXPECT_STREQ("", file.String(0));
    ASSERT_EQ(2u, file.Count(MetadataTable::Images));
    EXPECT_STREQ("mscorlib.dll", file.String(file.Image(0)->nameIndex));
    EXPECT_STREQ("Mini.dll", file.String(file.Image(1)->nameIndex));
    EXPECT_STREQ("Mini", file.String(file.Assembly(1)->aname.nameIndex));
    EXPECT_EQ(-1, file.Assembly(1)->aname.cultureIndex);

    const int32_t calc = FindType(file, "Mini", "Calc");
    ASSERT_GE(calc, 0);
    EXPECT_EQ(1, file.ImageOfTypeDefinition(calc));
    EXPECT_EQ(0, file.ImageOfTypeDefinition(FindType(file, "System", "Object")));
    // The count is one past the last valid index, so this asks for the image of a type that does
    // not exist and must get -1.
    EXPECT_EQ(-1, file.ImageOfTypeDefinition(int32_t(file.Count(MetadataTable::TypeDefinitions))));
    // Goes from index to record and back, so the two accessors must agree on the table's start and
    // record size.
    EXPECT_EQ(calc, file.TypeDefinitionIndex(file.TypeDefinition(calc)));

    // Constants: an int, a string (32-bit length, then UTF-8), enum members as bytes.
    const TarvicFieldDefaultValue* answer = file.FindFieldDefaultValue(FindField(file, calc, "Answer"));
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(42, Read<int32_t>(file.DefaultValueData(answer->dataIndex)));
    const TarvicFieldDefaultValue* greeting = file.FindFieldDefaultValue(FindField(file, calc, "Greeting"));
    ASSERT_NE(nullptr, greeting);
    const uint8_t* blob = file.DefaultValueData(greeting->dataIndex);
    ASSERT_EQ(5, Read<int32_t>(blob));
    // The text starts after the 4-byte length, and the length is passed explicitly, so the check
    // does not depend on a terminator.
    EXPECT_EQ("hello", std::string(reinterpret_cast<const char*>(blob) + 4, 5));
    const int32_t color = FindType(file, "Mini", "Color");
    // Each member's constant takes a single byte here, so it is read directly and not through
    // Read<int32_t>.
    const uint8_t expected[] = {0, 5, 6};
    const char* members[] = {"Red", "Green", "Blue"};
    for (int i = 0; i < 3; ++i)
    {
        const TarvicFieldDefaultValue* value = file.FindFieldDefaultValue(FindField(file, color, members[i]));
        ASSERT_NE(nullptr, value) << members[i];
        EXPECT_EQ(expected[i], *file.DefaultValueData(value->dataIndex)) << members[i];
    }
    EXPECT_NE(0u, file.TypeDefinition(color)->bitfield & kTypeBitEnum);
    // A field without a constant has no record, and the lookup answers null.
    EXPECT_EQ(nullptr, file.FindFieldDefaultValue(FindField(file, FindType(file, "Mini", "Point"), "X")));

    // The optional parameter of Scale(int value, int factor = 2).
    const TarvicTypeDefinition* calcType = file.TypeDefinition(calc);
    // Without this flag, a program lacking Scale would skip the checks in the loop and still pass.
    bool scaleFound = false;
    for (int32_t m = 0; m < calcType->methodCount; ++m)
    {
        // A type's methods lie next to each other in the table: methodStart is the first and
        // methodCount bounds the walk.
        const TarvicMethodDefinition* method = file.Method(calcType->methodStart + m);
        if (std::strcmp(file.String(method->nameIndex), "Scale") != 0)
            continue;
        scaleFound = true;
        // The parameter at parameterStart is value, which has no default, so null is right; the
        // next index is factor, whose default is 2.
        EXPECT_EQ(nullptr, file.FindParameterDefaultValue(method->parameterStart));
        const TarvicParameterDefaultValue* factor = file.FindParameterDefaultValue(method->parameterStart + 1);
        ASSERT_NE(nullptr, factor);
        EXPECT_EQ(2, Read<int32_t>(file.DefaultValueData(factor->dataIndex)));
    }
    EXPECT_TRUE(scaleFound);

    // The literal a body uses.
    bool boom = false;
    for (uint32_t i = 0; i < file.Count(MetadataTable::StringLiterals); ++i)
    {
        const TarvicStringLiteral* literal = file.StringLiteral(int32_t(i));
        // The literal's length comes from its record, so the string is built from pointer and
        // length, not up to a NUL.
        boom |= std::string(file.StringLiteralData(literal), literal->length) == "boom";
    }
    EXPECT_TRUE(boom);

    // List`1: one generic parameter T, its item array the field at position 1.
    const int32_t list = FindType(file, "System.Collections.Generic", "List`1");
    ASSERT_GE(list, 0);
    const TarvicTypeDefinition* listType = file.TypeDefinition(list);
    const TarvicGenericContainer* container = file.GenericContainer(listType->genericContainerIndex);
    // The container and its type refer to each other: the type holds the container's index, and
    // ownerIndex leads back to the type because isMethod is 0.
    EXPECT_EQ(1, container->typeArgc);
    EXPECT_EQ(0, container->isMethod);
    EXPECT_EQ(list, container->ownerIndex);
    const TarvicGenericParameter* t = file.GenericParameter(container->genericParameterStart);
    EXPECT_STREQ("T", file.String(t->nameIndex));
    EXPECT_EQ(container->genericParameterStart, file.GenericParameterIndex(t));
    EXPECT_STREQ("_items", file.String(file.Field(listType->fieldStart + 1)->nameIndex));
}

// The 67 classes the runtime binds at start-up by namespace and name.
TEST(MetadataFile, TheCoreLibraryDeclaresEveryCoreClass)
{
    const char* const kSystem = "System";
    const std::pair<const char*, const char*> kCoreClasses[] = {
        {kSystem, "Object"},
        {kSystem, "Byte"},
        {kSystem, "Void"},
        {kSystem, "Boolean"},
        {kSystem, "SByte"},
        {kSystem, "Int16"},
        {kSystem, "UInt16"},
        {kSystem, "Int32"},
        {kSystem, "UInt32"},
        {kSystem, "IntPtr"},
        {kSystem, "UIntPtr"},
        {kSystem, "Int64"},
        {kSystem, "UInt64"},
        {kSystem, "Single"},
        {kSystem, "Double"},
        {kSystem, "Char"},
        {kSystem, "String"},
        {kSystem, "Enum"},
        {kSystem, "Array"},
        {kSystem, "Delegate"},
        {kSystem, "MulticastDelegate"},
        {"System.Runtime.Remoting.Messaging", "AsyncResult"},
        {"System.Threading", "ManualResetEvent"},
        {kSystem, "Type"},
        {kSystem, "MonoType"},
        {kSystem, "Exception"},
        {"System.Threading", "Thread"},
        {kSystem, "AppDomain"},
        {kSystem, "AppDomainSetup"},
        {"System.Reflection", "FieldInfo"},
        {"System.Reflection", "MethodInfo"},
        {"System.Reflection", "PropertyInfo"},
        {"System.Reflection", "EventInfo"},
        {"System.Reflection", "MonoEventInfo"},
        {"System.Text", "StringBuilder"},
        {"System.Diagnostics", "StackFrame"},
        {"System.Diagnostics", "StackTrace"},
        {"System.Reflection.Emit", "UnmanagedMarshal"},
        {kSystem, "TypedReference"},
        {kSystem, "MarshalByRefObject"},
        {"System.Collections.Generic", "IList`1"},
        {"System.Collections.Generic", "ICollection`1"},
        {"System.Collections.Generic", "IEnumerable`1"},
        {kSystem, "Nullable`1"},
        {kSystem, "__TarvicComObject"},
        {"System.Reflection", "CustomAttributeData"},
        {kSystem, "Version"},
        {"System.Globalization", "CultureInfo"},
        {kSystem, "MonoAsyncCall"},
        {"System.Reflection", "Assembly"},
        {"System.Reflection", "AssemblyName"},
        {kSystem, "MonoEnumInfo"},
        {"System.Reflection", "MonoField"},
        {"System.Reflection", "MonoMethod"},
        {"System.Reflection", "MonoMethodInfo"},
        {"System.Reflection", "MonoPropertyInfo"},
        {"System.Reflection", "ParameterInfo"},
        {"System.Reflection", "Module"},
        {"System.Reflection", "Pointer"},
        {kSystem, "SystemException"},
        {kSystem, "ArgumentException"},
        {"System.Runtime.InteropServices", "SafeHandle"},
        {"System.Globalization", "SortKey"},
        {kSystem, "DBNull"},
        {"System.Runtime.InteropServices", "ErrorWrapper"},
        {"System.Reflection", "Missing"},
        {kSystem, "ValueType"},
    };
    // The array's size is deduced from its rows, so adding or dropping a class stops the build
    // until this number is changed as well.
    static_assert(sizeof(kCoreClasses) / sizeof(kCoreClasses[0]) == 67);
    for (const auto& [ns, name] : kCoreClasses)
    {
        const int32_t index = FindType(Mini(), ns, name);
        EXPECT_GE(index, 0) << ns << "." << name;
        // A missing class is reported and the loop goes on, so one run names them all; the guard
        // keeps the negative index out of the image lookup.
        if (index >= 0)
        {
            // Image 0 is mscorlib.dll, so a class of the same name in Mini.dll would not satisfy
            // this.
            EXPECT_EQ(0, Mini().ImageOfTypeDefinition(index)) << ns << "." << name;
        }
    }
}

TEST(MetadataFile, TokensAndPackingCodes)
{
    // A token packs kind and index into one 32-bit value, with the kind in the high bits:
    // 0xC0000000 begins with binary 110 and reads as MethodRef, 0xE0000005 begins with 111 and
    // reads as Invalid7.
    const uint32_t token = MakeUsageToken(MetadataUsageKind::Field, 7);
    EXPECT_EQ(MetadataUsageKind::Field, GetUsageKind(token));
    EXPECT_EQ(7u, GetUsageIndex(token));
    EXPECT_EQ(MetadataUsageKind::MethodRef, GetUsageKind(0xC0000000u));
    EXPECT_EQ(0u, GetUsageIndex(0xC0000000u));
    EXPECT_EQ(MetadataUsageKind::Invalid7, GetUsageKind(0xE0000005u));
    // Codes 1 to 8 stand for powers of two, 1 << (code - 1): code 4 gives 8 bytes and code 8 gives
    // 128. Code 0 and the codes from 9 up give 0.
    const std::pair<uint32_t, uint32_t> packing[] = {{0, 0}, {1, 1}, {4, 8}, {8, 128}, {9, 0}, {10, 0}, {15, 0}};
    for (const auto& [code, bytes] : packing)
        EXPECT_EQ(bytes, PackingSizeFromCode(code)) << code;
}

// Damage to a copy of the Mini file, build id made to match again, and the
// verifier's first complaint.
struct Damage
{
    const char* name;
    // Receives the bytes to change and the header of the undamaged file, so offsets stay right
    // even when the damage hits the header itself.
    std::function<void(std::vector<uint8_t>&, const TarvicGlobalMetadataHeader&)> apply;
    // A part of the expected complaint, not the whole text.
    const char* message;
};

// Does no bounds check: at + sizeof(T) must lie within the vector. The position may be unaligned.
template <typename T> void Write(std::vector<uint8_t>& bytes, size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// Gives the byte position of a record: the table's offset plus index times the record size.
// Callers add the offset of a field within the record; the index is not checked against the table.
size_t RecordAt(const TarvicGlobalMetadataHeader& header, MetadataTable table, uint32_t index)
{
    return header.tables[uint32_t(table)].offset + size_t(index) * kMetadataRecordSizes[uint32_t(table)];
}

TEST(MetadataVerifier, AcceptsTvgenOutputAndNamesEachDamage)
{
    const std::vector<uint8_t> original = ReadBytes(MINI_METADATA_FILE);
    // The untouched file has to pass first; otherwise a complaint below could not be put down to
    // the damage.
    ASSERT_EQ("", VerifyMetadata(original.data(), original.size()));
    TarvicGlobalMetadataHeader header;
    std::memcpy(&header, original.data(), sizeof(header));
    const int32_t calc = FindType(Mini(), "Mini", "Calc");
    const int32_t square = FindType(Mini(), "Mini", "Square");
    // Each row breaks one rule and leaves the rest of the file alone. Table entries in the header
    // are 8 bytes each, offset then size, and start at byte 8, which is why the misalignment case
    // writes at 8 + 8 * table. Adding 2 to a 4-byte aligned offset is enough to break its
    // alignment.
    const Damage damages[] = {
        {"magic", [](auto& b, auto&) { b[0] = 'X'; }, "does not begin with \"TVMD\""},
        {"vtable entry of method 0",
         [&](auto& b, auto& h)
         {
             // The entry to patch is found through Calc's vtableStart, so Calc must own at least
             // one vtable entry.
             Write<uint32_t>(b, RecordAt(h, MetadataTable::VTableMethods, Mini().TypeDefinition(calc)->vtableStart),
                             MakeUsageToken(MetadataUsageKind::MethodDef, 0));
         },
         "vtable refers to no method: method index 0"},
        {"usage of method 0",
         [](auto& b, auto& h)
         { Write<uint32_t>(b, RecordAt(h, MetadataTable::UsagePairs, 0) + 4, MakeUsageToken(MetadataUsageKind::MethodDef, 0)); },
         "refers to no method: method index 0"},
        {"attribute range 0 in use", [](auto& b, auto& h) { Write<int32_t>(b, RecordAt(h, MetadataTable::AttributeTypeRanges, 0) + 4, 1); },
         "attribute range 0 is not empty"},
        {"method moved to another type",
         [&](auto& b, auto& h)
         { Write<int32_t>(b, RecordAt(h, MetadataTable::Methods, uint32_t(Mini().TypeDefinition(square)->methodStart)) + 4, calc); },
         "lies outside its declaring type's methods"},
        {"name past the strings",
         [&](auto& b, auto& h)
         {
             // The table's size is the first index past its end, as valid ones run from 0 to size
             // - 1; this is the smallest value that must be refused.
             Write<int32_t>(b, RecordAt(h, MetadataTable::TypeDefinitions, uint32_t(calc)),
                            int32_t(h.tables[uint32_t(MetadataTable::Strings)].size));
         },
         "has a name outside the string table"},
        {"gap between images", [](auto& b, auto& h) { Write<int32_t>(b, RecordAt(h, MetadataTable::Images, 1) + 8, 1); }, "do not follow"},
        {"strings without a final NUL",
         [](auto& b, auto& h)
         { b[h.tables[uint32_t(MetadataTable::Strings)].offset + h.tables[uint32_t(MetadataTable::Strings)].size - 1] = 'x'; },
         "does not end with a NUL"},
        {"misaligned methods",
         [](auto& b, auto& h)
         { Write<uint32_t>(b, 8 + 8 * uint32_t(MetadataTable::Methods), h.tables[uint32_t(MetadataTable::Methods)].offset + 2); },
         "is not aligned to 4 bytes"},
        {"nesting backwards",
         [&](auto& b, auto& h)
         { Write<int32_t>(b, RecordAt(h, MetadataTable::NestedTypes, uint32_t(Mini().TypeDefinition(calc)->nestedTypesStart)), calc); },
         "nests a type definition out of range"},
        {"literal past its data", [](auto& b, auto& h) { Write<uint32_t>(b, RecordAt(h, MetadataTable::StringLiterals, 0), 1000000u); },
         "lies outside the literal data"},
    };
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.name);
        // A fresh copy for each case, so damages do not add up and the first complaint belongs to
        // this one.
        std::vector<uint8_t> bytes = original;
        damage.apply(bytes, header);
        // Computed after the damage and stored behind the 4-byte magic. With the old id left in
        // place, a mismatch of the id could hide the complaint the case is about.
        const uint32_t id = ComputeMetadataBuildId(bytes.data(), bytes.size());
        std::memcpy(bytes.data() + 4, &id, 4);
        const std::string problem = VerifyMetadata(bytes.data(), bytes.size());
        EXPECT_NE(std::string::npos, problem.find(damage.message)) << problem;
    }

    // Counts of the registration records bound the indices into them.
    MetadataRegistrationCounts counts;
    // A count of 1 leaves 0 as the sole valid invoker index. The same bytes passed above without
    // counts, so the complaint comes from this limit.
    counts.invokers = 1;
    EXPECT_NE(std::string::npos, VerifyMetadata(original.data(), original.size(), counts).find("refers to no invoker"));
}

TEST(MetadataLoader, BoundsNameTheShortHeaderAndTheFirstTableOutside)
{
    const std::vector<uint8_t> original = ReadBytes(MINI_METADATA_FILE);
    EXPECT_EQ("shorter than its 256-byte header", MetadataLoader::CheckBounds(original.data(), 100));
    // Size 0 has to be answered before the header is read, as there is no memory behind the
    // pointer.
    EXPECT_EQ("shorter than its 256-byte header", MetadataLoader::CheckBounds(nullptr, 0));
    std::vector<uint8_t> bytes = original;
    // The entry's size word follows its offset word, hence the + 4. A size equal to the whole
    // file, counted from an offset behind the header, must end past the file.
    Write<uint32_t>(bytes, 160 + 4, uint32_t(bytes.size()));
    EXPECT_EQ("table at header offset 160 lies outside the file", MetadataLoader::CheckBounds(bytes.data(), bytes.size()));
    // Offset and size are added in 64 bits: no wrap-around brings them back inside.
    bytes = original;
    // 0xFFFFFFF0 + 0x20 is 0x100000010; cut to 32 bits it would be 0x10, which looks like a
    // position inside the file.
    Write<uint32_t>(bytes, 8, 0xFFFFFFF0u);
    Write<uint32_t>(bytes, 12, 0x20u);
    EXPECT_EQ("table at header offset 8 lies outside the file", MetadataLoader::CheckBounds(bytes.data(), bytes.size()));
    EXPECT_EQ("", MetadataLoader::CheckBounds(original.data(), original.size()));
}

TEST(MetadataFuzzCorpus, SeedsAndTheirMutationsRunThroughTheEntry)
{
    const std::vector<uint8_t> seed = ReadBytes(MINI_METADATA_FILE);
    ASSERT_FALSE(seed.empty());
    EXPECT_EQ(0, MetadataFileFuzzerEntry(seed.data(), seed.size()));
    // The step is always more than a 32nd of the size, so there are at most 32 cuts, the first of
    // them empty. The added 1 keeps the loop moving for a seed under 32 bytes.
    for (size_t cut = 0; cut < seed.size(); cut += 1 + seed.size() / 32)
        MetadataFileFuzzerEntry(seed.data(), cut);
    // A fixed start value makes each run produce the same mutations, so a failing round can be
    // repeated.
    uint32_t state = 24681;
    const auto next = [&state]()
    {
        // The unsigned arithmetic wraps modulo 2^32 by design. The shift drops the lowest bits,
        // which repeat with short periods in a generator of this kind.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int round = 0; round < 400; ++round)
    {
        std::vector<uint8_t> mutated = seed;
        // Makes one to three changes per round, drawn once when the loop starts.
        for (int flips = 1 + int(next() % 3); flips > 0; --flips)
        {
            // The modulo needs a non-empty seed, which the assertion at the top ensures. About
            // half of the changes then flip one bit; the others store 0xFF or a value from 0 to 3.
            const size_t at = next() % mutated.size();
            // Small values and sign flips reach the index checks more often than bit flips.
            if (next() % 2 == 0)
                mutated[at] ^= uint8_t(1u << (next() % 8));
            else
                mutated[at] = uint8_t(next() % 2 == 0 ? 0xFF : next() % 4);
        }
        // The return value is not compared: a round passes when the entry comes back without
        // bringing the process down.
        MetadataFileFuzzerEntry(mutated.data(), mutated.size());
    }
}
} // namespace
