// The class model over the converted Mini program: the metadata cache filled
// in start-up order, every type definition found, initialised and laid out as
// tvgen's layout listing says, the type tests, member lookup and iterators,
// the usage kinds, generic code with its shared fallback, the caches that
// publish by compare-and-swap, images, assemblies, names and the domain.
//
// The program runs on a copy of its metadata file in which two usage pairs of
// Mini.Calc::Untouched carry the kinds 0 and 7.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "cmake/TestMain/TestEnvironment.h"
#include "gc/GarbageCollector.h"
#include "libtarvic/gc/Tests/GCTestSupport.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Domain.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/FieldLayout.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MetadataFile.h"
#include "libtarvic/include/vm/MetadataVerifier.h"
#include "libtarvic/include/vm/Method.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/Thread.h"
#include "libtarvic/vm/Internal/GenericSharing.h"
#include "libtarvic/vm/Tests/MetadataLookups.h"
#include "libtarvic/vm/Tests/MetadataMutants.h"
#include "libtarvic/vm/Tests/RacingThreads.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"
#include "tarvic-program.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

// ---- The fixture ---------------------------------------------------------------

std::string PatchedDataDirectory()
{
    // The process id keeps test runs going on at the same time from overwriting each other's
    // patched file. The environment's SetUp and TearDown each call this again instead of storing
    // the path, so it has to give the same answer throughout one process.
    return (std::filesystem::temp_directory_path() / ("tarvic-class-model-" + std::to_string(::getpid()))).string();
}

// Copies Mini's metadata file and gives the first two usage pairs of
// Mini.Calc::Untouched the kinds 0 and 7, keeping their indices.
void WritePatchedMetadataFile(const std::string& directory)
{
    std::ifstream in(std::string(MINI_DATA_DIR) + "/Managed/Metadata/global-metadata.dat", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that can't be opened reads as zero bytes. Stopping here keeps MetadataFile from being
    // built over an empty buffer, whose header and tables it would go on to read.
    ASSERT_FALSE(bytes.empty());
    // The view works directly on the vector's memory, and the pointers it hands out below point
    // into it. The vector must therefore not grow, shrink or move until the edits are done.
    const MetadataFile file(bytes.data());
    const TarvicUsageList* list = file.UsageList(Mini_Calc_Untouched_TvUsageList);
    // Exactly three pairs are expected: two to be patched and one left valid.
    // UsageKindsZeroAndSevenLeaveTheirSlotUntouched relies on the third to show that filling goes
    // on after the two odd ones.
    ASSERT_EQ(3u, list->count);
    const MetadataUsageKind kinds[] = {MetadataUsageKind::Invalid, MetadataUsageKind::Invalid7};
    for (int i = 0; i < 2; ++i)
    {
        // The view only gives out const records, but the bytes behind them belong to the writable
        // vector above. Writing through the cast changes the buffer itself, which is what gets
        // written out at the end.
        auto* pair = const_cast<TarvicUsagePair*>(file.UsagePair(list->start + i));
        // The token packs kind and index together, so it is taken apart and rebuilt: GetUsageIndex
        // keeps the old index while the kind is replaced. The destination index of the pair isn't
        // touched, so the test can still find the slot.
        pair->token = MakeUsageToken(kinds[i], GetUsageIndex(pair->token));
    }
    // The id follows the changed contents; the runtime is told to expect it.
    const uint32_t id = ComputeMetadataBuildId(bytes.data(), bytes.size());
    // The id sits four bytes into the header. It has to be computed after the loop above, since an
    // id taken from the unpatched tokens would not belong to the contents written out.
    std::memcpy(bytes.data() + 4, &id, sizeof(id));
    // The program's registration still carries the build id of the unpatched file, as
    // StartCheckAcceptsTheProgramsFileAndNamesEachDamage confirms for its own copy. This has to be
    // set before StartClassModel loads the patched one.
    MetadataCache::SetExpectedBuildIdForTesting(id);
    // An output stream doesn't create missing directories, so the Metadata folder has to exist
    // before the file is opened. The stream closes when the function returns, which flushes the
    // file before SetUp starts the class model on it.
    std::filesystem::create_directories(directory + "/Metadata");
    std::ofstream out(directory + "/Metadata/global-metadata.dat", std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Starts one class model for the whole test program and stops it after the last test. Every test
// shares that model: classes initialised, literals made and slots filled by one test stay so for
// the tests after it. A test that needs a class in its untouched state therefore has to stand
// before those that use the class.
class ClassModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The file must be complete before the class model starts, because the model is started on
        // that directory. TearDown goes the other way round: it stops the model first and only
        // then deletes the directory.
        WritePatchedMetadataFile(PatchedDataDirectory());
        StartClassModel(PatchedDataDirectory());
    }
    void TearDown() override
    {
        StopClassModel();
        std::filesystem::remove_all(PatchedDataDirectory());
    }
};

// Nothing reads this variable. It exists for its initialiser, which runs during static
// initialisation and so hands the environment over before the tests are run; maybe_unused silences
// the warning about it.
[[maybe_unused]] const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new ClassModelEnvironment());

// Gives null when no assembly goes by the name. Assembly::Load also takes image names such as
// "Mini.dll", so both spellings lead to the same image here.
const TarvicImage* ImageNamed(const char* name)
{
    const TarvicAssemblyDefinition* assembly = Assembly::Load(name);
    return assembly != nullptr ? Assembly::GetImage(assembly) : nullptr;
}

// Finds top-level types of the Mini namespace only. Nested types are not in the image's name index
// and need NestedClass, and generic definitions need their arity suffix, as in "Box`1". A failed
// lookup is recorded with EXPECT, since ASSERT can't be used in a function that returns a value,
// and null is returned.
TarvicClass* MiniClass(const char* name)
{
    TarvicClass* klass = Image::ClassFromName(ImageNamed("Mini"), "Mini", name);
    EXPECT_NE(nullptr, klass) << name;
    return klass;
}

TarvicClass* CoreClass(const char* namespaze, const char* name)
{
    TarvicClass* klass = Image::ClassFromName(Image::GetCorlib(), namespaze, name);
    EXPECT_NE(nullptr, klass) << namespaze << "." << name;
    return klass;
}

// Compares the short name only, without namespace or outer class, and looks one level deep. The
// iterator must start as null; each call moves it on until null marks the end. Null is returned
// when nothing matches.
TarvicClass* NestedClass(TarvicClass* outer, const char* name)
{
    void* iterator = nullptr;
    while (TarvicClass* nested = Class::GetNestedTypes(outer, &iterator))
        if (std::strcmp(nested->name, name) == 0)
            return nested;
    return nullptr;
}

// The lookup goes on to the parents, so the field returned may belong to another class: asking
// AfterByte for "Flag" gives ByteTail's record. An unknown name gives null.
TarvicFieldInfo* FieldNamed(TarvicClass* klass, const char* name)
{
    return Class::GetFieldFromName(klass, name);
}

// The name the layout listing gives a class: namespace, outer classes joined
// by '+', generic arguments in angle brackets.
std::string DisplayName(const TarvicClass* klass)
{
    // Instances are handled first, and the name is built from their definition. For a List over
    // Int32, the definition's "System.Collections.Generic.List`1" is cut at the backtick and
    // "<System.Int32>" is added. The arguments go through this function too, so an instance used
    // as an argument is spelled out in full.
    if (klass->genericClass != nullptr)
    {
        std::string name = DisplayName(GenericClass::GetTypeDefinition(klass->genericClass));
        name = name.substr(0, name.find('`'));
        const TarvicGenericInst* arguments = klass->genericClass->context.classInst;
        name += "<";
        // The arguments are joined by a bare comma. LayoutListing reads a type's name as one word
        // that ends at white space, so a blank after the comma would keep the names from matching.
        for (uint32_t i = 0; i < arguments->typeArgc; ++i)
            name += (i == 0 ? "" : ",") + DisplayName(Class::FromType(arguments->typeArgv[i]));
        return name + ">";
    }
    // The outer class supplies the namespace, so a nested type's own namespace field isn't
    // consulted. The class Nested inside Calc comes out as "Mini.Calc+Nested", and deeper nesting
    // repeats the step.
    if (klass->declaringType != nullptr)
        return DisplayName(klass->declaringType) + "+" + klass->name;
    // A type in no namespace gets its bare name, without a leading dot.
    return *klass->namespaze != '\0' ? std::string(klass->namespaze) + "." + klass->name : std::string(klass->name);
}

// One field line of the listing. For literals the offset stays 0 and means nothing, since they
// take no storage. For thread statics an offset is read but not compared, because the runtime
// marks such fields with -1.
struct ListedField
{
    std::string kind; // instance, static, threadstatic, literal
    int offset = 0;
};

// The sizes are kept under the word before the equals sign. ExpectLaidOutAsListed reads them with
// at(), so a column missing from the listing ends the test with an exception instead of passing as
// zero.
struct ListedType
{
    std::map<std::string, int> sizes; // instance, actual, align, value (-1 for none), static, threadstatic
    std::map<std::string, ListedField> fields;
};

// tvgen's --print-layout listing, written at build time.
const std::map<std::string, ListedType>& LayoutListing()
{
    // The lambda runs once, on the first call, and later calls return the same map. If the listing
    // can't be opened the map is empty, which the layout test rules out with an assertion before
    // it compares anything.
    static const std::map<std::string, ListedType> s_Listing = []
    {
        std::map<std::string, ListedType> listing;
        std::ifstream in(MINI_LAYOUT_LISTING);
        std::string line;
        ListedType* current = nullptr;
        while (std::getline(in, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream words(line);
            std::string first, word;
            words >> first;
            // A line that starts in the first column opens a type, and an indented line is a field
            // of the type opened last. A field line must therefore never come before the first
            // type line, while current is still null.
            if (line[0] != ' ')
            {
                // The pointer stays valid while more types are added, because std::map never moves
                // its elements.
                current = &listing[first];
                while (words >> word)
                {
                    // Each word is split at the equals sign. For example, "instance=24" stores 24
                    // under "instance", and "value=-" stores -1 under "value", the mark of a type
                    // that has no value size.
                    const size_t equals = word.find('=');
                    const std::string value = word.substr(equals + 1);
                    current->sizes[word.substr(0, equals)] = value == "-" ? -1 : std::stoi(value);
                }
                continue;
            }
            ListedField field;
            words >> field.kind >> word;
            // Literal lines are left out here because their last word need not be a number, and
            // std::stoi throws on text it can't convert. For the other kinds the number after the
            // equals sign is the offset.
            if (field.kind != "literal")
                field.offset = std::stoi(word.substr(word.find('=') + 1));
            current->fields[first] = field;
        }
        return listing;
    }();
    return s_Listing;
}

// Compares one run-time class with its listing entry. Both callers run Class::Init first, since
// the checks read the static block and the thread-static slot as well as the sizes. An ASSERT that
// fails here leaves only this helper; the calling test goes on with the next class.
void ExpectLaidOutAsListed(TarvicClass* klass, const ListedType& listed)
{
    const std::string name = DisplayName(klass);
    EXPECT_EQ(uint32_t(listed.sizes.at("instance")), klass->instanceSize) << name;
    EXPECT_EQ(uint32_t(listed.sizes.at("actual")), klass->actualSize) << name;
    EXPECT_EQ(listed.sizes.at("align"), klass->minimumAlignment) << name;
    // Only value types have a comparable value size. The listing holds -1 for the others, while
    // GetValueSize still gives a number for them, 16 for Square for instance, so an unconditional
    // comparison would fail.
    if (Class::IsValuetype(klass))
    {
        EXPECT_EQ(listed.sizes.at("value"), Class::GetValueSize(klass)) << name;
    }
    EXPECT_EQ(uint32_t(listed.sizes.at("static")), klass->staticFieldsSize) << name;
    EXPECT_EQ(uint32_t(listed.sizes.at("threadstatic")), klass->threadStaticFieldsSize) << name;
    // A static block must exist exactly when the class has static bytes to put in it: a class
    // without statics keeps a null pointer, and one with statics must have got its memory during
    // initialisation.
    EXPECT_EQ(klass->staticFieldsSize != 0, klass->staticFields != nullptr) << name;

    size_t fields = 0;
    void* iterator = nullptr;
    while (TarvicFieldInfo* field = Class::GetFields(klass, &iterator))
    {
        ++fields;
        // The run-time field is looked up in the listing by name, so the two may list fields in
        // different orders. The check on the parent makes sure that the iterator returns the
        // class's own fields and not inherited ones.
        const auto it = listed.fields.find(field->name);
        ASSERT_NE(listed.fields.end(), it) << name << "::" << field->name;
        EXPECT_EQ(klass, field->parent);
        const ListedField& expected = it->second;
        if (expected.kind == "instance" || expected.kind == "static")
        {
            EXPECT_EQ(expected.offset, field->offset) << name << "::" << field->name;
        }
        else if (expected.kind == "threadstatic")
        {
            // A thread static has no place in the shared static block, so its offset is -1. The
            // class instead holds the number of a registered slot, and the size recorded for that
            // slot must be the size the class asks for.
            EXPECT_EQ(-1, field->offset) << name << "::" << field->name;
            ASSERT_GE(klass->threadStaticFieldsOffset, 0) << name;
            EXPECT_EQ(int32_t(klass->threadStaticFieldsSize), Thread::GetThreadStaticSize(klass->threadStaticFieldsOffset));
        }
        else
        {
            EXPECT_NE(0, field->type->attrs & kFieldAttributeLiteral) << name << "::" << field->name;
        }
    }
    // The loop shows that every run-time field is listed. Equal counts then show the reverse, that
    // no listed field is missing at run time.
    EXPECT_EQ(listed.fields.size(), fields) << name;
}

// Searches the literals one after another and returns -1 if the text isn't among them. The string
// is built with the recorded length instead of relying on a terminator, so literals that follow
// one another in the data can't run together.
int32_t LiteralIndex(const std::string& text)
{
    const MetadataFile& file = MetadataCache::File();
    for (uint32_t i = 0; i < file.Count(MetadataTable::StringLiterals); ++i)
    {
        const TarvicStringLiteral* literal = file.StringLiteral(int32_t(i));
        if (std::string(file.StringLiteralData(literal), literal->length) == text)
            return int32_t(i);
    }
    return -1;
}

// ---- Start-up and the metadata cache ---------------------------------------------

TEST(ClassModel, StartUpRegistersTheProgramAssembliesImagesAndCoreClasses)
{
    ASSERT_NE(nullptr, MetadataCache::GetCodeRegistration());
    const auto& assemblies = Assembly::GetAllAssemblies();
    // The order matters beyond this test: other tests take the core library from position 0 and
    // Mini from position 1.
    ASSERT_EQ(2u, assemblies.size());
    EXPECT_STREQ("mscorlib", MetadataCache::StringFromIndex(assemblies[0]->aname.nameIndex));
    EXPECT_STREQ("Mini", MetadataCache::StringFromIndex(assemblies[1]->aname.nameIndex));
    EXPECT_STREQ("mscorlib.dll", Image::GetName(Image::GetCorlib()));
    EXPECT_EQ(Assembly::GetImage(assemblies[0]), Image::GetCorlib());

    // The primitive type codes map to the bound core classes.
    const struct
    {
        TarvicTypeEnum code;
        const char* name;
    } primitives[] = {{TarvicTypeEnum::Void, "Void"}, {TarvicTypeEnum::Boolean, "Boolean"}, {TarvicTypeEnum::Char, "Char"},
                      {TarvicTypeEnum::I1, "SByte"},  {TarvicTypeEnum::U1, "Byte"},         {TarvicTypeEnum::I2, "Int16"},
                      {TarvicTypeEnum::U2, "UInt16"}, {TarvicTypeEnum::I4, "Int32"},        {TarvicTypeEnum::U4, "UInt32"},
                      {TarvicTypeEnum::I8, "Int64"},  {TarvicTypeEnum::U8, "UInt64"},       {TarvicTypeEnum::R4, "Single"},
                      {TarvicTypeEnum::R8, "Double"}, {TarvicTypeEnum::String, "String"},   {TarvicTypeEnum::I, "IntPtr"},
                      {TarvicTypeEnum::U, "UIntPtr"}, {TarvicTypeEnum::Object, "Object"},   {TarvicTypeEnum::TypedByRef, "TypedReference"}};
    for (const auto& row : primitives)
    {
        // Only the type code is set and the rest is zero, which shows that these types are
        // resolved by the code alone. A type that needed its data pointer or index would not
        // resolve from such a record.
        TarvicType type{};
        type.type = row.code;
        TarvicClass* klass = Class::FromType(&type);
        ASSERT_NE(nullptr, klass) << row.name;
        EXPECT_STREQ(row.name, klass->name);
        EXPECT_STREQ("System", klass->namespaze);
    }
    TarvicType byref{};
    byref.type = TarvicTypeEnum::ByRef;
    // By-reference has no class of its own, so null is the expected answer here and not a failed
    // lookup.
    EXPECT_EQ(nullptr, Class::FromType(&byref));
    EXPECT_TRUE(HasClassFlag(g_CoreClasses.stringClass, ClassFlag::Initialized));
}

// Before any other test touches Counter: threads that race to make and
// initialise it share one record, one static block and one thread-static slot.
// The start-up check over the program's own file and its damaged copies,
// against the program's registration, as every host's start runs it.
TEST(ClassModel, StartCheckAcceptsTheProgramsFileAndNamesEachDamage)
{
    const auto read = [](const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // This reads the program's original file, not the patched copy that the class model runs on.
    // Only the original has the build id held in the registration, which the ASSERT on
    // HeaderBuildId checks before anything else is compared.
    const std::string path = std::string(MINI_DATA_DIR) + "/Managed/Metadata/global-metadata.dat";
    const std::vector<uint8_t> own = read(path);
    const std::vector<uint8_t> other = read(OTHER_METADATA_FILE);
    ASSERT_FALSE(own.empty());
    ASSERT_FALSE(other.empty());
    const TarvicCodeRegistration& code = *MetadataCache::GetCodeRegistration();
    const TarvicMetadataRegistration& metadata = *MetadataCache::GetMetadataRegistration();
    ASSERT_EQ(code.buildId, HeaderBuildId(own));
    // An empty string means that the file was accepted. Any other result is the line that start-up
    // would print, so the mutants below are compared with their full expected text and not just
    // with a failure flag.
    EXPECT_EQ("", CheckProgramMetadata(path, own.data(), own.size(), code, metadata, code.buildId));
    for (const MetadataMutant& mutant : MakeMetadataMutants(own, other, path))
    {
        // All mutants go through the same comparison, so the trace adds the mutant's name to a
        // failure message; without it the failing line would not tell them apart.
        SCOPED_TRACE(mutant.name);
        EXPECT_EQ(ExpectedStartLine(mutant, path),
                  CheckProgramMetadata(path, mutant.bytes.data(), mutant.bytes.size(), code, metadata, code.buildId));
    }
    // Each registration count bounds the file's indices.
    TarvicCodeRegistration fewerInvokers = code;
    // The counts are lowered in a local copy, so the registration the running class model uses
    // stays as it is. The file is intact; it is refused because a method refers to an invoker
    // beyond the one now registered.
    fewerInvokers.invokerPointersCount = 1;
    fewerInvokers.invokerKindsCount = 1;
    EXPECT_NE(std::string::npos,
              CheckProgramMetadata(path, own.data(), own.size(), fewerInvokers, metadata, code.buildId).find("refers to no invoker"));
    TarvicMetadataRegistration fewerTypes = metadata;
    fewerTypes.typeDefinitionsSizesCount = 3;
    EXPECT_NE(std::string::npos,
              CheckProgramMetadata(path, own.data(), own.size(), code, fewerTypes, code.buildId).find("type definitions, the program 3"));
    // Only the stated length changes: the buffer is whole, but the check is told of 100 bytes.
    // That is less than the 256 bytes of the header, so the length alone has to decide the result.
    EXPECT_NE(std::string::npos,
              CheckProgramMetadata(path, own.data(), 100, code, metadata, code.buildId).find("shorter than its 256-byte header"));
}

TEST(ClassModel, ThreadsRacingToInitialiseAClassShareOneRecord)
{
    const int32_t index = FindType(MetadataCache::File(), "Mini", "Counter");
    // Looking the class up and initialising it both happen inside the racing function, so the
    // threads compete over both steps. This is a real race only while Counter is untouched, so the
    // tests that use Counter stand further down; GoogleTest runs tests in the order of definition
    // unless told to shuffle.
    ExpectOneResultFromRacingThreads(
        [index]
        {
            TarvicClass* klass = MetadataCache::ClassFromTypeDefinitionIndex(index);
            Class::Init(klass);
            return klass;
        });
    TarvicClass* counter = MetadataCache::ClassFromTypeDefinitionIndex(index);
    EXPECT_TRUE(HasClassFlag(counter, ClassFlag::Initialized));
    const auto& statics = Class::GetStaticClassList();
    // The list gets an entry when a class with statics is initialised, so two entries for Counter
    // would mean that its initialisation ran twice, even if the threads all saw the same record.
    EXPECT_EQ(1, std::count(statics.begin(), statics.end(), counter));
    EXPECT_NE(nullptr, counter->staticFields);
    EXPECT_GE(counter->threadStaticFieldsOffset, 0);
}

TEST(ClassModel, MethodAddressTableIsSortedMaskedAndNamesTheMethods)
{
    size_t count = 0;
    const MethodAddressEntry* table = MetadataCache::GetMethodAddressTable(&count);
    ASSERT_GT(count, 10u);
    for (size_t i = 0; i < count; ++i)
    {
        // The table keeps addresses with the two lowest bits cleared, so whoever looks up an
        // address must clear them as well. The order is checked on these masked values; equal
        // neighbours are accepted, because two entries may have the same address.
        EXPECT_EQ(0u, table[i].address & 3);
        if (i > 0)
        {
            EXPECT_LE(table[i - 1].address, table[i].address);
        }
    }
    const MetadataFile& file = MetadataCache::File();
    const int32_t add = FindMethod(file, FindType(file, "Mini", "Calc"), "Add");
    // The function's address is masked the same way as the table's entries; the raw address might
    // otherwise not match. The loop compares address and method index together, so an entry with
    // the right address but another method doesn't count.
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(&Mini_Calc_Add)) & ~uint64_t(3);
    bool found = false;
    for (size_t i = 0; i < count; ++i)
        found = found || (table[i].address == address && table[i].methodDefinitionIndex == add);
    EXPECT_TRUE(found);
}

TEST(ClassModel, InitializeMethodMetadataFillsEveryUsageKind)
{
    // Running the converted method is what fills its usage slots. The TV_ macros below only read
    // those slots, so the call has to come first.
    Mini_Calc_Usages(nullptr);
    TarvicClass* square = MiniClass("Square");
    EXPECT_EQ(square, TV_CLASS(Mini.Square));
    EXPECT_TRUE(HasClassFlag(square, ClassFlag::Initialized));
    EXPECT_EQ(NestedClass(MiniClass("Calc"), "Nested"), TV_CLASS(Mini.Calc + Nested));

    EXPECT_EQ("usage", ToUtf8(reinterpret_cast<TarvicString*>(TV_STR("usage"))));
    // Compares the pointers, not the text: the empty literal must be the very object that
    // String::NewLen gives for length 0.
    EXPECT_EQ(String::NewLen("", 0), reinterpret_cast<TarvicString*>(TV_STR(""))) << "the shared empty string";

    const TarvicFieldInfo* side = reinterpret_cast<const TarvicFieldInfo*>(TV_FIELD(Mini.Square::Side));
    ASSERT_NE(nullptr, side);
    EXPECT_STREQ("Side", side->name);
    EXPECT_EQ(square, side->parent);
    // The usage slot and the lookup by name must give the same record. Code that compares field
    // pointers would otherwise treat one field as two.
    EXPECT_EQ(FieldNamed(square, "Side"), side);
    EXPECT_STREQ("Shade", reinterpret_cast<const TarvicFieldInfo*>(TV_FIELD(Mini.Calc + Nested::Shade))->name);

    const TarvicMethodInfo* add = TV_METHOD(Mini.Calc::Add(System.Int32, System.Int32));
    ASSERT_NE(nullptr, add);
    EXPECT_STREQ("Add", add->name);
    EXPECT_EQ(MiniClass("Calc"), add->klass);
    EXPECT_EQ(reinterpret_cast<TarvicMethodPointer>(&Mini_Calc_Add), add->methodPointer);
    EXPECT_EQ(2, Method::GetParamCount(add));

    // A generic method instance: inflated, with its converted code.
    const TarvicMethodInfo* echo = TV_METHOD(Mini.Util::Echo<System.String>(System.String));
    ASSERT_NE(nullptr, echo);
    // The instance counts as inflated but no longer as generic, since its type parameter has been
    // replaced by String in the return type and in the parameter. Asking for parameter 1 gives
    // null because Echo takes a single parameter, at index 0.
    EXPECT_TRUE(Method::IsInflated(echo));
    EXPECT_FALSE(Method::IsGeneric(echo));
    EXPECT_EQ(reinterpret_cast<TarvicMethodPointer>(&Mini_Util_Echo_String), echo->methodPointer);
    EXPECT_EQ(TarvicTypeEnum::String, Method::GetReturnType(echo)->type);
    EXPECT_EQ(TarvicTypeEnum::String, Method::GetParam(echo, 0)->type);
    EXPECT_EQ(nullptr, Method::GetParam(echo, 1));
}

// Slots and delegates hold entries taking every pointer as void*, so code of a
// class of its own and code shared for System.Object have one function type;
// each entry passes its arguments on to the method's code.
TEST(ClassModel, EntriesTakePointersAsVoidAndReachTheCode)
{
    TarvicString* text = String::New("echo");
    const TarvicMethodInfo* echo = TV_METHOD(Mini.Util::Echo<System.String>(System.String));
    const TarvicMethodPointer echoEntry = MetadataCache::GetObjectEntry(echo);
    ASSERT_NE(nullptr, echoEntry);
    EXPECT_NE(echo->methodPointer, echoEntry) << "a static method's entry";
    // Echo is static, so the delegate's entry is asked for with false; get_Name further down is an
    // instance method and is asked for with true. In both cases the delegate gets the same entry
    // as a slot does.
    EXPECT_EQ(echoEntry, MetadataCache::GetDelegateEntry(echo, false));
    // The call goes through a function type that names only void pointers, followed by the method
    // record as the last argument. Echo returns what it is given, so getting the same pointer back
    // shows that the argument passed through unchanged.
    EXPECT_EQ(static_cast<void*>(text), reinterpret_cast<void* (*)(void*, const TarvicMethodInfo*)>(echoEntry)(text, echo));

    TarvicClass* squareClass = MiniClass("Square");
    auto* square = reinterpret_cast<Mini_Square*>(Object::New(squareClass));
    const TarvicMethodInfo* setName = Class::GetMethodFromName(squareClass, "set_Name", 1);
    const TarvicMethodInfo* getName = Class::GetMethodFromName(squareClass, "get_Name", 0);
    ASSERT_TRUE(setName != nullptr && getName != nullptr);
    EXPECT_NE(getName->methodPointer, MetadataCache::GetObjectEntry(getName)) << "a class's instance method's entry";
    EXPECT_EQ(MetadataCache::GetObjectEntry(getName), MetadataCache::GetDelegateEntry(getName, true));
    // The setter and the getter are both called through their entries. Reading back the same
    // string pointer shows that the object, the argument and the result each arrive in the right
    // place.
    CallEntry<void>(MetadataCache::GetObjectEntry(setName), square, setName, reinterpret_cast<System_String*>(text));
    EXPECT_EQ(reinterpret_cast<System_String*>(text), CallEntry<System_String*>(MetadataCache::GetObjectEntry(getName), square, getName));
}

TEST(ClassModel, UsageKindsZeroAndSevenLeaveTheirSlotUntouched)
{
    const MetadataFile& file = MetadataCache::File();
    const TarvicUsageList* list = file.UsageList(Mini_Calc_Untouched_TvUsageList);
    ASSERT_EQ(3u, list->count);
    // A value that is neither null nor a real record tells the outcomes apart: a slot that was
    // cleared and a slot that was filled would both differ from it.
    void* const sentinel = reinterpret_cast<void*>(uintptr_t(0x5eed));
    void** slots[3];
    for (int i = 0; i < 3; ++i)
    {
        // The slot is found through the pair's destination index, not its position in the list,
        // because a usage list can name slots anywhere in the table.
        slots[i] = MetadataCache::GetMetadataRegistration()->metadataUsages[file.UsagePair(list->start + i)->destinationIndex];
        *slots[i] = sentinel;
    }
    EXPECT_EQ(MetadataUsageKind::Invalid, GetUsageKind(file.UsagePair(list->start)->token));
    EXPECT_EQ(MetadataUsageKind::Invalid7, GetUsageKind(file.UsagePair(list->start + 1)->token));
    MetadataCache::InitializeMethodMetadata(Mini_Calc_Untouched_TvUsageList);
    EXPECT_EQ(sentinel, *slots[0]);
    EXPECT_EQ(sentinel, *slots[1]);
    const auto* boom = static_cast<const TarvicMethodInfo*>(*slots[2]);
    // The third pair still has its real kind, so its slot must be filled although two pairs before
    // it were skipped. The ASSERT comes before the name is read, since the sentinel can't be
    // followed as a pointer.
    ASSERT_NE(sentinel, *slots[2]);
    EXPECT_STREQ("Boom", boom->name);
}

TEST(ClassModel, EncodedMethodIndexZeroIsNoMethodForEveryKind)
{
    // Index 0 stands for no method in an encoded token, whichever kind it carries. The plain
    // definition index uses -1 for the same purpose, as the last two checks show, so the two
    // numberings must not be mixed up.
    EXPECT_EQ(nullptr, MetadataCache::MethodFromEncodedIndex(MakeUsageToken(MetadataUsageKind::MethodDef, 0)));
    EXPECT_EQ(nullptr, MetadataCache::MethodFromEncodedIndex(MakeUsageToken(MetadataUsageKind::MethodRef, 0)));
    const MetadataFile& file = MetadataCache::File();
    const int32_t boom = FindMethod(file, FindType(file, "Mini", "Calc"), "Boom");
    const TarvicMethodInfo* method = MetadataCache::MethodFromEncodedIndex(MakeUsageToken(MetadataUsageKind::MethodDef, uint32_t(boom)));
    ASSERT_NE(nullptr, method);
    // The encoded token and the plain definition index must lead to one and the same record, as
    // method records are compared by pointer.
    EXPECT_EQ(method, MetadataCache::MethodFromDefinitionIndex(boom));
    EXPECT_STREQ("Boom", method->name);
    EXPECT_EQ(nullptr, MetadataCache::MethodFromDefinitionIndex(-1));
    EXPECT_EQ(nullptr, MetadataCache::ClassFromTypeDefinitionIndex(-1));
}

// ---- Generic code ------------------------------------------------------------------

const TarvicMethodInfo* EchoDefinition()
{
    TarvicClass* util = MiniClass("Util");
    return Class::GetMethodFromName(util, "Echo", 1);
}

// Turns classes into an interned argument list: equal lists give the same pointer, which
// SharedFormsOfArgumentListsFollowTheOptionsByte checks. Callers may therefore compare lists by
// pointer.
const TarvicGenericInst* InstOf(std::initializer_list<const TarvicClass*> classes)
{
    std::vector<const TarvicType*> types;
    for (const TarvicClass* klass : classes)
        types.push_back(klass->byvalType);
    return MetadataCache::GetGenericInst(types.data(), uint32_t(types.size()));
}

TEST(ClassModel, GenericMethodCodeFallsBackToTheSharedInstance)
{
    const TarvicMethodInfo* echo = EchoDefinition();
    ASSERT_NE(nullptr, echo);
    EXPECT_TRUE(Method::IsGeneric(echo));
    const auto exact = reinterpret_cast<TarvicMethodPointer>(&Mini_Util_Echo_String);
    const auto shared = reinterpret_cast<TarvicMethodPointer>(&Mini_Util_Echo_Object);
    // Code converted for exactly these arguments comes first. String could also run the code
    // shared for Object, so getting the exact pointer shows that the fallback is tried only after
    // the exact lookup.
    EXPECT_EQ(exact, MetadataCache::GetGenericMethodPointer(echo, nullptr, InstOf({g_CoreClasses.stringClass})));
    // Square has no code of its own: the reference-type instance over Object serves it.
    EXPECT_EQ(shared, MetadataCache::GetGenericMethodPointer(echo, nullptr, InstOf({MiniClass("Square")})));
    EXPECT_NE(nullptr, MetadataCache::GetGenericMethodInvoker(echo, nullptr, InstOf({MiniClass("Square")})));
    // A value type shares nothing without value-type sharing.
    EXPECT_EQ(nullptr, MetadataCache::GetGenericMethodPointer(echo, nullptr, InstOf({g_CoreClasses.int32Class})));

    // The address of one type pointer with a count of 1 serves as the argument list. The method
    // made from it runs the shared code but keeps Square as its return type, so what a caller
    // learns from the record isn't widened to Object.
    const TarvicMethodInfo* forSquare = MetadataCache::GetGenericMethodForTypes(echo, &MiniClass("Square")->byvalType, 1);
    ASSERT_NE(nullptr, forSquare);
    EXPECT_EQ(shared, forSquare->methodPointer);
    EXPECT_EQ(MiniClass("Square"), Class::FromType(forSquare->returnType)) << "the instance's own types";
    EXPECT_EQ(forSquare, MetadataCache::GetGenericMethodForTypes(echo, &MiniClass("Square")->byvalType, 1)) << "made once";
}

TEST(ClassModel, SharedFormsOfArgumentListsFollowTheOptionsByte)
{
    TarvicClass* color = MiniClass("Color");
    const struct
    {
        const TarvicClass* argument;
        bool valueTypeSharing;
        const TarvicClass* shared;
    } rows[] = {
        {g_CoreClasses.stringClass, false, g_CoreClasses.objectClass},
        {MiniClass("Square"), false, g_CoreClasses.objectClass},
        {g_CoreClasses.booleanClass, false, g_CoreClasses.booleanClass},
        {g_CoreClasses.booleanClass, true, g_CoreClasses.byteClass},
        {g_CoreClasses.charClass, true, g_CoreClasses.uint16Class},
        {color, false, color},
        {color, true, g_CoreClasses.byteClass},
        {g_CoreClasses.int32Class, true, g_CoreClasses.int32Class},
    };
    for (const auto& row : rows)
    {
        const TarvicGenericInst* inst = SharedGenericInst(InstOf({row.argument}), row.valueTypeSharing);
        ASSERT_EQ(1u, inst->typeArgc);
        EXPECT_EQ(row.shared, Class::FromType(inst->typeArgv[0])) << row.argument->name << " sharing " << row.valueTypeSharing;
        EXPECT_EQ(InstOf({row.shared}), inst) << "interned";
    }
}

TEST(ClassModel, TheRegisteredOptionsByteSharesValueTypeCode)
{
    // The program converts Echo for Byte and UInt16 only (Sharing.tvd); what
    // tvgen registers turns value-type sharing on.
    const TarvicMethodInfo* echo = EchoDefinition();
    const auto byteCode = reinterpret_cast<TarvicMethodPointer>(&Mini_Util_Echo_Byte);
    const auto uint16Code = reinterpret_cast<TarvicMethodPointer>(&Mini_Util_Echo_UInt16);
    const struct
    {
        const TarvicClass* argument;
        TarvicMethodPointer code;
    } rows[] = {
        {g_CoreClasses.byteClass, byteCode},
        {g_CoreClasses.booleanClass, byteCode},
        {MiniClass("Color"), byteCode}, // an enum of Byte
        {g_CoreClasses.uint16Class, uint16Code},
        {g_CoreClasses.charClass, uint16Code},
        // Signed types and other sizes share nothing.
        {g_CoreClasses.sbyteClass, nullptr},
        {g_CoreClasses.int16Class, nullptr},
        {MiniClass("Mode"), nullptr}, // an enum of Int32, which has no code
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.code, MetadataCache::GetGenericMethodPointer(echo, nullptr, InstOf({row.argument}))) << row.argument->name;

    // Boolean's instance runs Byte's code with its own types.
    const TarvicMethodInfo* forBoolean = MetadataCache::GetGenericMethodForTypes(echo, &g_CoreClasses.booleanClass->byvalType, 1);
    ASSERT_NE(nullptr, forBoolean);
    EXPECT_EQ(g_CoreClasses.booleanClass, Class::FromType(forBoolean->returnType));
    bool value = true;
    // The argument array holds the address of each value-type argument, not the value. The boxed
    // result has to be a Boolean although Byte's code ran, because the box is made from the
    // instance's own return type.
    void* arguments[] = {&value};
    TarvicObject* exception = nullptr;
    TarvicObject* boxed = Runtime::Invoke(forBoolean, nullptr, arguments, &exception);
    // The exception is checked before the result, since a result that is missing because the call
    // threw would otherwise fail with a less useful message.
    ASSERT_EQ(nullptr, exception);
    ASSERT_NE(nullptr, boxed);
    EXPECT_EQ(g_CoreClasses.booleanClass, boxed->klass);
    EXPECT_TRUE(*static_cast<bool*>(Object::Unbox(boxed)));
}

TEST(ClassModel, UnresolvedCallStubsMatchNormalisedSignatures)
{
    // The program has stubs for the signatures of its instances' virtual slots:
    // Object's Equals, Finalize, GetHashCode and ToString.
    TarvicClass* object = g_CoreClasses.objectClass;
    TarvicMethodPointer equals = MetadataCache::GetUnresolvedCallStub(Class::GetMethodFromName(object, "Equals", 1));
    TarvicMethodPointer hash = MetadataCache::GetUnresolvedCallStub(Class::GetMethodFromName(object, "GetHashCode", 0));
    TarvicMethodPointer text = MetadataCache::GetUnresolvedCallStub(Class::GetMethodFromName(object, "ToString", 0));
    ASSERT_NE(nullptr, equals);
    ASSERT_NE(nullptr, hash);
    ASSERT_NE(nullptr, text);
    // The three methods have different signatures, so their stubs must differ. Square's Area and
    // get_Name belong to another class but get the same stubs as GetHashCode and ToString, which
    // shows that the lookup goes by signature and not by method.
    EXPECT_NE(equals, hash);
    EXPECT_NE(hash, text);
    // int() and string() normalise to the same lists as GetHashCode and ToString.
    EXPECT_EQ(hash, MetadataCache::GetUnresolvedCallStub(Class::GetMethodFromName(MiniClass("Square"), "Area", 0)));
    EXPECT_EQ(text, MetadataCache::GetUnresolvedCallStub(Class::GetMethodFromName(MiniClass("Square"), "get_Name", 0)));
    // Comparison<int>'s Invoke takes two ints to an int, so Add's signature has a stub too.
    EXPECT_NE(nullptr, MetadataCache::GetUnresolvedCallStub(Class::GetMethodFromName(MiniClass("Calc"), "Add", 2)));
}

// ---- Class records --------------------------------------------------------------------

TEST(ClassModel, EveryTypeDefinitionIsFoundInitialisedAndLaidOutAsTheListingSays)
{
    const auto& listing = LayoutListing();
    ASSERT_FALSE(listing.empty());
    size_t compared = 0;
    for (uint32_t i = 0; i < MetadataCache::TypeDefinitionCount(); ++i)
    {
        TarvicClass* klass = MetadataCache::ClassFromTypeDefinitionIndex(int32_t(i));
        ASSERT_NE(nullptr, klass);
        const std::string name = DisplayName(klass);
        if (klass->declaringType == nullptr)
        {
            // Looking the class up by its names has to return the very record that came from the
            // index. Nested types are the exception: they are reached only through their outer
            // class, and asking the image for their name must give null.
            EXPECT_EQ(klass, Image::ClassFromName(klass->image, klass->namespaze, klass->name)) << name;
        }
        else
        {
            EXPECT_EQ(klass, NestedClass(klass->declaringType, klass->name)) << name;
            EXPECT_EQ(nullptr, Image::ClassFromName(klass->image, klass->namespaze, klass->name))
                << name << ": nested names are not indexed";
        }
        EXPECT_TRUE(Class::Init(klass));
        EXPECT_TRUE(HasClassFlag(klass, ClassFlag::Initialized)) << name;
        EXPECT_FALSE(HasClassFlag(klass, ClassFlag::InitPending)) << name;
        // An open generic definition has no layout of its own until its parameters are known, so
        // the listing has no entry to compare it with. Its closed instances are checked further
        // down.
        if (Class::IsGeneric(klass))
            continue;
        const auto it = listing.find(name);
        ASSERT_NE(listing.end(), it) << name;
        ExpectLaidOutAsListed(klass, it->second);
        ++compared;
    }
    // The listing's closed instances: the core library's List, ListEnumerator,
    // ArrayEnumerator, Predicate, Comparison, Nullable, dictionary, hash set and
    // comparer instances and Mini's own.
    const size_t closedListed =
        size_t(std::count_if(listing.begin(), listing.end(), [](const auto& entry) { return entry.first.find('<') != std::string::npos; }));
    // The loops below name 2 + 6 + 4 + 2 + 12 + 2 + 6 = 34 instances. A change in the instances
    // that the program or the core library has converted calls for this number and the loops to
    // change together.
    EXPECT_EQ(34u, closedListed);
    // Every definition compared had a listing entry, so equal counts show that the listing has no
    // plain type that the runtime doesn't know.
    EXPECT_EQ(listing.size() - closedListed, compared) << "all but the closed instances";

    // The closed generic instances the program converted, laid out at run time:
    // those its types refer to, and Box<Int32>, Unit<Int32> and the core
    // library's lists, stacks, array enumerators, predicates, comparisons and the Nullable instances its
    // listing declares (Int32, Boolean), which only code names. A struct
    // instance without fields takes one byte, as its definition would.
    std::set<TarvicClass*> closed;
    const TarvicMetadataRegistration* registration = MetadataCache::GetMetadataRegistration();
    for (int32_t i = 0; i < registration->genericClassesCount; ++i)
        closed.insert(GenericClass::GetClass(registration->genericClasses[i]));
    for (const char* definition : {"Box`1", "Unit`1"})
        closed.insert(GenericClass::GetClass(Generics::GetGenericClass(MiniClass(definition), InstOf({g_CoreClasses.int32Class}))));
    for (const char* definition : {"List`1", "ListEnumerator`1", "Stack`1"})
        for (TarvicClass* argument : {g_CoreClasses.int32Class, g_CoreClasses.objectClass})
            closed.insert(GenericClass::GetClass(Generics::GetGenericClass(
                Image::ClassFromName(Image::GetCorlib(), "System.Collections.Generic", definition), InstOf({argument}))));
    for (const char* definition : {"EqualityComparer`1", "DefaultEqualityComparer`1"})
        for (TarvicClass* argument : {g_CoreClasses.int32Class, g_CoreClasses.objectClass})
            closed.insert(GenericClass::GetClass(Generics::GetGenericClass(
                Image::ClassFromName(Image::GetCorlib(), "System.Collections.Generic", definition), InstOf({argument}))));
    TarvicClass* object = g_CoreClasses.objectClass;
    TarvicClass* int32 = g_CoreClasses.int32Class;
    for (const char* definition : {"HashSet`1", "HashSetEnumerator`1"})
        closed.insert(GenericClass::GetClass(Generics::GetGenericClass(
            Image::ClassFromName(Image::GetCorlib(), "System.Collections.Generic", definition), InstOf({object}))));
    // Four definitions with three argument pairs each make twelve instances. Object to Object,
    // Object to Int32 and Int32 to Object are separate instances, with fields that can differ in
    // size and offset.
    for (const char* definition : {"Dictionary`2", "DictionaryEnumerator`2", "KeyValuePair`2", "DictionarySlot`2"})
        for (const auto& arguments : {std::make_pair(object, object), std::make_pair(object, int32), std::make_pair(int32, object)})
            closed.insert(GenericClass::GetClass(
                Generics::GetGenericClass(Image::ClassFromName(Image::GetCorlib(), "System.Collections.Generic", definition),
                                          InstOf({arguments.first, arguments.second}))));
    for (TarvicClass* argument : {g_CoreClasses.int32Class, g_CoreClasses.booleanClass})
        closed.insert(GenericClass::GetClass(
            Generics::GetGenericClass(Image::ClassFromName(Image::GetCorlib(), "System", "Nullable`1"), InstOf({argument}))));
    for (const char* definition : {"ArrayEnumerator`1", "Predicate`1", "Comparison`1"})
        for (TarvicClass* argument : {g_CoreClasses.int32Class, g_CoreClasses.objectClass})
            closed.insert(GenericClass::GetClass(
                Generics::GetGenericClass(Image::ClassFromName(Image::GetCorlib(), "System", definition), InstOf({argument}))));
    size_t instances = 0;
    for (TarvicClass* klass : closed)
    {
        Class::Init(klass);
        const auto it = listing.find(DisplayName(klass));
        // A registered class may be missing from the listing and is then passed over. The count
        // after the loop covers the opposite case: a listed instance that none of the loops
        // reached makes it fall short.
        if (it == listing.end())
            continue;
        ExpectLaidOutAsListed(klass, it->second);
        ++instances;
    }
    EXPECT_EQ(closedListed, instances);
}

TEST(ClassModel, DerivedFieldStartsAfterTheParentsLastByte)
{
    TarvicClass* afterByte = MiniClass("AfterByte");
    Class::Init(afterByte);
    // The parent's fields end at byte 17, but its size is rounded up to 24. Count needs four-byte
    // alignment, so it goes to 20, the next multiple of 4 after 17, inside the parent's padding.
    // Starting from the rounded size would put it at 24 and disagree with the converted code's
    // struct.
    EXPECT_EQ(17u, afterByte->parent->actualSize);
    EXPECT_EQ(24u, afterByte->parent->instanceSize);
    EXPECT_EQ(20, FieldNamed(afterByte, "Count")->offset);

    FieldLayout::LayoutData layout;
    // The same case put straight to the layout function: 17 rounds up to 20, the Int32 ends at 24,
    // and 24 needs no further rounding, so the actual and the rounded size are equal.
    FieldLayout::LayoutFields(afterByte->parent->instanceSize, afterByte->parent->actualSize, afterByte->parent->minimumAlignment,
                              {g_CoreClasses.int32Class->byvalType}, layout);
    ASSERT_EQ(1u, layout.fieldOffsets.size());
    EXPECT_EQ(20u, layout.fieldOffsets[0]);
    EXPECT_EQ(24u, layout.actualClassSize);
    EXPECT_EQ(24u, layout.classSize);
}

TEST(ClassModel, ReferenceBitmapsOfLargeClassesLiveOnTheHeap)
{
    TarvicClass* large = MiniClass("Large");
    Class::Init(large);
    // The test means something only for a class of this size, so a Large that shrank stops it here
    // instead of letting it check the ordinary case by mistake.
    ASSERT_GE(large->instanceSize, 8192u);
    Class::SetupGCDescriptor(large);
    // The record holds the latest descriptor request only, so it has to be read before
    // SetupGCDescriptor runs for another class.
    const DescriptorCall call = LastDescriptorCall();
    EXPECT_FALSE(call.bitmapOnStack);
    // The bitmap has one bit for each eight-byte word of the object, header included, so a field's
    // bit is its offset divided by 8. The map ends with the last reference, which makes its length
    // Tail's bit plus one.
    const uint32_t tail = uint32_t(FieldNamed(large, "Tail")->offset / 8);
    EXPECT_EQ(tail + 1u, call.bitCount);
    std::set<uint32_t> bits;
    // Bits are packed 64 to a word: bit 70, for example, is bit 6 of word 1. Gathering the set
    // bits first makes a failure show the positions instead of raw words.
    for (uint32_t i = 0; i < call.bitCount; ++i)
        if ((call.bits[i / 64] >> (i % 64)) & 1)
            bits.insert(i);
    EXPECT_EQ((std::set<uint32_t>{2, 3, tail}), bits) << "Head, Name and Tail; the blocks hold no references";
    // Rounds up to whole 64-bit words and adds one to spare. A tail at bit 1030 gives 1094 / 64 +
    // 1 = 18 words, and the bit itself falls in word 16.
    std::vector<uint64_t> expected((tail + 64) / 64 + 1);
    for (uint32_t bit : bits)
        expected[bit / 64] |= uint64_t(1) << (bit % 64);
    EXPECT_EQ(tarvic::gc::GarbageCollector::MakeDescriptorForObject(expected.data(), tail + 1),
              reinterpret_cast<tarvic::gc::GCDescriptor>(large->gcDescriptor));

    // An ordinary class keeps its bitmap on the stack.
    TarvicClass* square = MiniClass("Square");
    Class::SetupGCDescriptor(square);
    const DescriptorCall small = LastDescriptorCall();
    EXPECT_TRUE(small.bitmapOnStack);
    // Bit 3 stands for offset 24. It is the only bit set, so Side, which lies before it, isn't
    // treated as a reference.
    EXPECT_EQ(uint64_t(1) << 3, small.bits[0]) << "the auto-property's string after Side";
    EXPECT_TRUE(HasClassFlag(square, ClassFlag::HasReferences));
    EXPECT_FALSE(HasClassFlag(MiniClass("Point"), ClassFlag::HasReferences));
}

TEST(ClassModel, AssignabilityFollowsHierarchiesAndInterfaces)
{
    TarvicClass* square = MiniClass("Square");
    TarvicClass* tile = MiniClass("Tile");
    TarvicClass* shape = MiniClass("IShape");
    TarvicClass* point = MiniClass("Point");
    TarvicClass* enumerable = CoreClass("System.Collections", "IEnumerable");
    TarvicClass* collection = CoreClass("System.Collections", "ICollection");
    // The Nullable instance is taken from the type of a Counter field, so the test uses the record
    // the program itself refers to.
    TarvicClass* nullableInt = Class::FromType(FieldNamed(MiniClass("Counter"), "Maybe")->type);
    ASSERT_NE(nullptr, nullableInt);
    const struct
    {
        TarvicClass* target;
        TarvicClass* source;
        bool assignable;
    } rows[] = {
        {square, square, true},
        {g_CoreClasses.objectClass, square, true},
        {g_CoreClasses.objectClass, point, true},
        {square, tile, true},
        {tile, square, false},
        {shape, square, true},
        {shape, tile, true}, // through the parent's interfaces
        {shape, point, false},
        {shape, nullptr, false},
        {enumerable, collection, true},
        {collection, enumerable, false},
        {g_CoreClasses.valueTypeClass, point, true},
        {g_CoreClasses.enumClass, MiniClass("Color"), true},
        {g_CoreClasses.exceptionClass, CoreClass("System", "ArgumentNullException"), true},
        {CoreClass("System", "ArgumentException"), CoreClass("System", "InvalidOperationException"), false},
        {square, g_CoreClasses.objectClass, false},
        {nullableInt, g_CoreClasses.int32Class, true},
        {nullableInt, g_CoreClasses.int64Class, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.assignable, Class::IsAssignableFrom(row.target, row.source))
            << row.target->name << " <- " << (row.source != nullptr ? row.source->name : "null");

    const struct
    {
        TarvicClass* klass;
        TarvicClass* base;
        bool checkInterfaces;
        bool subclass;
    } subclassRows[] = {
        {square, square, false, true},
        {shape, g_CoreClasses.objectClass, false, true},
        {point, g_CoreClasses.objectClass, false, true},
        {tile, square, false, true},
        {square, tile, false, false},
        {tile, shape, true, true},
        {tile, shape, false, false},
        {collection, enumerable, true, true},
        {collection, enumerable, false, false},
        // Declared only through the interface that derives from it.
        {CoreClass("System.Collections", "Stack"), enumerable, true, true},
        {CoreClass("System.Collections", "IList"), enumerable, true, true},
        {CoreClass("System.Collections", "IList"), enumerable, false, false},
    };
    for (const auto& row : subclassRows)
        EXPECT_EQ(row.subclass, Class::IsSubclassOf(row.klass, row.base, row.checkInterfaces))
            << row.klass->name << " of " << row.base->name << (row.checkInterfaces ? " with interfaces" : "");
    EXPECT_TRUE(Class::HasParent(tile, square));
    EXPECT_FALSE(Class::HasParent(square, tile));
}

TEST(ClassModel, MembersAreFoundInTheClassBeforeItsParents)
{
    TarvicClass* calc = MiniClass("Calc");
    // A parameter count of -1 accepts any number of parameters. A real count has to match exactly,
    // which is why asking for three below finds nothing.
    const TarvicMethodInfo* scale = Class::GetMethodFromName(calc, "Scale", -1);
    ASSERT_NE(nullptr, scale);
    EXPECT_EQ(2, scale->parametersCount);
    EXPECT_EQ(nullptr, Class::GetMethodFromName(calc, "Scale", 3));
    // An inherited method gives the parent's own record, not a copy made for the derived class, so
    // the two lookups can be compared by pointer.
    EXPECT_EQ(Class::GetMethodFromName(MiniClass("Square"), "Area", 0), Class::GetMethodFromName(MiniClass("Tile"), "Area", 0));
    EXPECT_EQ(nullptr, Class::GetMethodFromNameFlags(calc, "Add", 2, 0x40)) << "Add is not virtual";
    EXPECT_NE(nullptr, Class::GetMethodFromNameFlags(calc, "Add", 2, kMethodAttributeStatic));
    EXPECT_EQ(FieldNamed(MiniClass("ByteTail"), "Flag"), FieldNamed(MiniClass("AfterByte"), "Flag"));
    EXPECT_EQ(nullptr, FieldNamed(calc, "Missing"));

    // The default-value record of Scale's second parameter: 2.
    const TarvicType* type = nullptr;
    bool isNull = true;
    // The value comes back as raw bytes in the metadata file along with its type, and is copied
    // out with memcpy because those bytes need not be aligned for an int. A null pointer with
    // isNull false means that the parameter has no default at all, which differs from a default
    // that is null.
    const uint8_t* value = Method::GetParameterDefaultValue(scale, 1, &type, &isNull);
    ASSERT_NE(nullptr, value);
    EXPECT_FALSE(isNull);
    EXPECT_EQ(TarvicTypeEnum::I4, type->type);
    int32_t factor = 0;
    std::memcpy(&factor, value, sizeof(factor));
    EXPECT_EQ(2, factor);
    EXPECT_EQ(nullptr, Method::GetParameterDefaultValue(scale, 0, &type, &isNull));
    EXPECT_FALSE(isNull);

    // Object's Finalize is the finalizer slot; Object has a body for it.
    const TarvicMethodInfo* finalize = Class::GetMethodFromName(g_CoreClasses.objectClass, "Finalize", 0);
    ASSERT_NE(nullptr, finalize);
    EXPECT_EQ(finalize, VTableOf(g_CoreClasses.objectClass)[finalize->slot].method);
    // Square doesn't override Finalize, so its table holds Object's method in the same slot. A
    // class with a finalizer of its own would hold a different method there.
    EXPECT_EQ(VTableOf(g_CoreClasses.objectClass)[finalize->slot].method, VTableOf(MiniClass("Square"))[finalize->slot].method);
}

TEST(ClassModel, IteratorsWalkEachMemberArrayOnce)
{
    TarvicClass* counter = MiniClass("Counter");
    std::vector<std::string> names;
    // Each walk starts with a null iterator, and it has to be reset before it is used for another
    // class or another kind of member, because it keeps the position in the array it was walking.
    void* iterator = nullptr;
    while (TarvicFieldInfo* field = Class::GetFields(counter, &iterator))
        names.push_back(field->name);
    EXPECT_EQ(counter->fieldCount, names.size());
    EXPECT_EQ("PerThread", names.front());

    iterator = nullptr;
    const TarvicEventInfo* changed = Class::GetEvents(counter, &iterator);
    ASSERT_NE(nullptr, changed);
    EXPECT_STREQ("Changed", changed->name);
    EXPECT_EQ(counter, changed->parent);
    ASSERT_NE(nullptr, changed->add);
    EXPECT_STREQ("add_Changed", changed->add->name);
    EXPECT_EQ(nullptr, Class::GetEvents(counter, &iterator));

    TarvicClass* square = MiniClass("Square");
    iterator = nullptr;
    const TarvicPropertyInfo* property = Class::GetProperties(square, &iterator);
    ASSERT_NE(nullptr, property);
    EXPECT_STREQ("Name", property->name);
    EXPECT_STREQ("get_Name", property->get->name);
    EXPECT_STREQ("set_Name", property->set->name);
    EXPECT_TRUE(Method::IsSamePropertySignature(property, property));

    iterator = nullptr;
    EXPECT_EQ(MiniClass("IShape"), Class::GetInterfaces(square, &iterator));
    EXPECT_EQ(nullptr, Class::GetInterfaces(square, &iterator));
    iterator = nullptr;
    // Only interfaces that the class itself declares are listed. Tile still counts as an IShape in
    // the assignability test, so code that wants all interfaces can't rely on this iterator alone.
    EXPECT_EQ(nullptr, Class::GetInterfaces(MiniClass("Tile"), &iterator)) << "inherited interfaces are not declared";

    size_t methods = 0;
    iterator = nullptr;
    while (const TarvicMethodInfo* method = Class::GetMethods(square, &iterator))
    {
        // The walk covers the class's own methods. Inherited ones are found by name lookup, which
        // goes on to the parents.
        EXPECT_EQ(square, method->klass);
        ++methods;
    }
    EXPECT_EQ(square->methodCount, methods);

    iterator = nullptr;
    EXPECT_EQ(NestedClass(MiniClass("Calc"), "Nested"), Class::GetNestedTypes(MiniClass("Calc"), &iterator));
    EXPECT_EQ(nullptr, Class::GetNestedTypes(MiniClass("Calc"), &iterator));
}

TEST(ClassModel, PointerAndGenericParameterClassesAreMadeOnce)
{
    TarvicClass* int32 = g_CoreClasses.int32Class;
    TarvicClass* pointer = Class::GetPtrClass(int32);
    ASSERT_NE(nullptr, pointer);
    EXPECT_EQ(pointer, Class::GetPtrClass(int32));
    EXPECT_STREQ("Int32*", pointer->name);
    EXPECT_STREQ("System", pointer->namespaze);
    // A pointer's size is that of the bare address, with no object header added. It has no parent
    // class either, so walking up its hierarchy ends at once.
    EXPECT_EQ(8u, pointer->instanceSize);
    EXPECT_EQ(int32, pointer->elementClass);
    EXPECT_EQ(int32, pointer->castClass);
    EXPECT_EQ(nullptr, pointer->parent);
    EXPECT_EQ(TarvicTypeEnum::Ptr, pointer->byvalType->type);
    EXPECT_EQ(int32->byvalType, pointer->byvalType->data.type);
    EXPECT_TRUE(HasClassFlag(pointer, ClassFlag::Initialized));
    // IntPtr's value is a void*: FromType of that pointer type.
    EXPECT_STREQ("Void*", Class::FromType(FieldNamed(g_CoreClasses.intPtrClass, "m_value")->type)->name);

    TarvicClass* box = MiniClass("Box`1");
    const TarvicType* t = FieldNamed(box, "Value")->type;
    // In the open definition the field's type is the parameter itself and not yet a real type.
    // Resolving it twice must give one record, which takes its image from the generic class that
    // declares it.
    ASSERT_EQ(TarvicTypeEnum::Var, t->type);
    TarvicClass* parameter = Class::FromType(t);
    ASSERT_NE(nullptr, parameter);
    EXPECT_EQ(parameter, Class::FromType(t));
    EXPECT_STREQ("T", parameter->name);
    EXPECT_STREQ("", parameter->namespaze);
    EXPECT_EQ(box->image, parameter->image);
    EXPECT_EQ(g_CoreClasses.objectClass, parameter->parent);
    EXPECT_EQ(-1, parameter->nativeSize);
    // A parameter's class counts as an interface and has Object as its parent, yet nothing
    // concrete can be assigned to it: Square is refused because the actual argument isn't known.
    EXPECT_TRUE(Class::IsInterface(parameter));
    EXPECT_TRUE(Class::IsSubclassOf(parameter, g_CoreClasses.objectClass, false));
    EXPECT_FALSE(Class::IsAssignableFrom(parameter, MiniClass("Square")));
}

TEST(ClassModel, ValueAndElementSizesFollowTheTypeCode)
{
    const struct
    {
        TarvicClass* klass;
        int32_t valueSize;
        int32_t elementSize;
    } rows[] = {
        {g_CoreClasses.int64Class, 8, 8}, {g_CoreClasses.booleanClass, 1, 1}, {MiniClass("Color"), 1, 1},
        {MiniClass("Point"), 8, 8},       {g_CoreClasses.charClass, 2, 2},    {g_CoreClasses.voidClass, 1, 0},
        {MiniClass("Square"), 16, 8},     {g_CoreClasses.doubleClass, 8, 8},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.valueSize, Class::GetValueSize(row.klass)) << row.klass->name;
        EXPECT_EQ(row.elementSize, Class::GetArrayElementSize(row.klass)) << row.klass->name;
    }
    EXPECT_EQ(g_CoreClasses.byteClass->byvalType, Class::GetEnumBaseType(MiniClass("Color")));
    EXPECT_EQ(nullptr, Class::GetEnumBaseType(MiniClass("Point")));
}

// ---- Caches published by compare-and-swap ------------------------------------------------

TEST(ClassModel, CustomAttributesAreMadeOnceAndRunTheirGenerator)
{
    // Index 0 means that a member has no attributes. Square's index must therefore be above 0, or
    // the race below would compare nothing but null results.
    EXPECT_EQ(nullptr, MetadataCache::GetCustomAttributes(0));
    EXPECT_EQ(nullptr, MetadataCache::GetCustomAttributeTypes(0));
    const int32_t index = MiniClass("Square")->customAttributeIndex;
    ASSERT_GT(index, 0);
    ExpectOneResultFromRacingThreads([index] { return MetadataCache::GetCustomAttributes(index); });
    TarvicCustomAttributesCache* attributes = MetadataCache::GetCustomAttributes(index);
    ASSERT_EQ(1, attributes->count);
    EXPECT_EQ(MiniClass("TagAttribute"), attributes->attributes[0]->klass);
    // Weight is set by the generated code and not by allocating the object, so a 3 here shows that
    // the generator ran on the new attribute.
    EXPECT_EQ(3, reinterpret_cast<Mini_TagAttribute*>(attributes->attributes[0])->Weight);
    const TarvicCustomAttributeTypeCache* types = MetadataCache::GetCustomAttributeTypes(index);
    ASSERT_EQ(1, types->count);
    EXPECT_EQ(MiniClass("TagAttribute"), types->attributeTypes[0]);
}

TEST(ClassModel, StringLiteralsAndGenericMethodsAreOneObjectPerKey)
{
    const int32_t literal = LiteralIndex("untouched");
    ASSERT_GE(literal, 0);
    ExpectOneResultFromRacingThreads([literal] { return MetadataCache::StringLiteralFromIndex(literal); });
    EXPECT_EQ("untouched", ToUtf8(MetadataCache::StringLiteralFromIndex(literal)));

    const TarvicMetadataRegistration* registration = MetadataCache::GetMetadataRegistration();
    ASSERT_GT(registration->methodSpecsCount, 0);
    const int32_t last = registration->methodSpecsCount - 1;
    ExpectOneResultFromRacingThreads([last] { return MetadataCache::GenericMethodFromIndex(last); });
    const TarvicGenericMethod* genericMethod = MetadataCache::GenericMethodFromIndex(last);
    // Looking the method up by its definition and argument lists must find the object already made
    // from the registration index. Both ways go through one cache, so a generic method can be
    // compared by pointer however it was reached.
    EXPECT_EQ(genericMethod, MetadataCache::GetGenericMethod(genericMethod->methodDefinition, genericMethod->context.classInst,
                                                             genericMethod->context.methodInst));
}

// What the class model keeps lives in fixed memory: a weak link to each object
// shows whether a collection found it reachable. The objects are made and
// linked in helpers that leave no word of them on the test's stack.
void** LinkTo(TarvicObject* object)
{
    // The cell comes from calloc, which the collector doesn't scan, so holding a link doesn't
    // itself keep the object alive. The caller owns the cell and must remove the weak link before
    // freeing it.
    auto** link = static_cast<void**>(std::calloc(1, sizeof(void*)));
    tarvic::gc::GarbageCollector::AddWeakLink(link, object, false);
    return link;
}

TARVIC_TEST_NOIPA void** LinkToObjectStoredIn(void** holder)
{
    // The caller's holder decides whether the object survives: the test passes a slot in a class's
    // static block in one case and a plain calloc cell in the other.
    TarvicObject* object = Object::New(MiniClass("Square"));
    *holder = object;
    return LinkTo(object);
}

TARVIC_TEST_NOIPA void** LinkToLiteral(int32_t index)
{
    return LinkTo(reinterpret_cast<TarvicObject*>(MetadataCache::StringLiteralFromIndex(index)));
}

TARVIC_TEST_NOIPA void** LinkToAttribute(int32_t index)
{
    return LinkTo(MetadataCache::GetCustomAttributes(index)->attributes[0]);
}

// The weak link hands out an ordinary pointer, which would keep the object alive if it stayed on
// the test's stack. Turning it into a bool inside this separate function keeps it out of the
// test's frame.
TARVIC_TEST_NOIPA bool Alive(void** link)
{
    return tarvic::gc::GarbageCollector::GetWeakLink(link) != nullptr;
}

TEST(ClassModel, StaticBlocksLiteralsAttributesAndTheDomainKeepTheirObjects)
{
    using namespace tarvic::gc::testing;
    TarvicClass* culture = CoreClass("System.Globalization", "CultureInfo");
    // The static block exists only once the class is initialised, so this has to come before its
    // address is taken. The slot is that address plus the field's offset in the block.
    Class::Init(culture);
    const int32_t offset = FieldNamed(culture, "invariant_culture_info")->offset;
    auto* staticSlot = reinterpret_cast<void**>(static_cast<uint8_t*>(Class::GetStaticFieldData(culture)) + offset);
    ASSERT_NE(-1, LiteralIndex("usage"));
    void** unscanned = static_cast<void**>(std::calloc(1, sizeof(void*)));

    void** inStaticBlock = InDeepFrame(&LinkToObjectStoredIn, staticSlot);
    void** inNativeMemory = InDeepFrame(&LinkToObjectStoredIn, unscanned);
    void** toLiteral = InDeepFrame(&LinkToLiteral, LiteralIndex("usage"));
    void** toAttribute = InDeepFrame(&LinkToAttribute, MiniClass("Square")->customAttributeIndex);
    // The context is linked directly, without a deep frame: the domain is expected to hold it
    // anyway, so a stray copy on the stack couldn't hide a wrong result that matters here as much
    // as it would for a fresh object.
    void** toContext = LinkTo(Domain::GetCurrent()->defaultContext);

    CollectUnreachable();
    EXPECT_TRUE(InDeepFrame(&Alive, inStaticBlock));
    EXPECT_TRUE(InDeepFrame(&Alive, toLiteral));
    EXPECT_TRUE(InDeepFrame(&Alive, toAttribute));
    EXPECT_TRUE(InDeepFrame(&Alive, toContext));
    // This is the control: the object was made and linked like the one in the static block and
    // differs only in where its pointer is kept. If it survived too, the checks above would prove
    // nothing about what keeps the others alive.
    EXPECT_FALSE(InDeepFrame(&Alive, inNativeMemory)) << "memory the collector does not scan keeps nothing alive";
    *staticSlot = nullptr;
    for (void** link : {inStaticBlock, inNativeMemory, toLiteral, toAttribute, toContext})
    {
        // The link is taken off before its cell is freed; the collector would otherwise still
        // write to that memory when the object dies.
        tarvic::gc::GarbageCollector::RemoveWeakLink(link);
        std::free(link);
    }
    std::free(unscanned);
}

// ---- Images, assemblies, names and the domain -----------------------------------------------

TEST(ClassModel, AssembliesLoadByAssemblyNameThenImageNameThenWithSuffixes)
{
    const auto& assemblies = Assembly::GetAllAssemblies();
    const struct
    {
        const char* name;
        const TarvicAssemblyDefinition* expected;
    } rows[] = {
        {"mscorlib", assemblies[0]}, {"mscorlib.dll", assemblies[0]},
        {"Mini", assemblies[1]},     {"Mini.dll", assemblies[1]},
        {"Absent.dll", nullptr},     {"Absent", nullptr},
        {"Mini.DLL", nullptr},       {"Mini.exe", nullptr},
        {"mini", nullptr},           {"", nullptr},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, Assembly::Load(row.name)) << '"' << row.name << '"';
    EXPECT_EQ(assemblies[1], Assembly::GetLoadedAssembly("Mini"));
    // GetLoadedAssembly knows assembly names only. It doesn't fall back to image names as Load
    // does, so the two can't be exchanged.
    EXPECT_EQ(nullptr, Assembly::GetLoadedAssembly("Mini.dll"));
}

TEST(ClassModel, AssemblyNamesPrintVersionCultureTokenAndRetargetable)
{
    const TarvicAssemblyNameDefinition& mini = Assembly::GetAllAssemblies()[1]->aname;
    const TarvicAssemblyNameDefinition& corlib = Assembly::GetAllAssemblies()[0]->aname;
    EXPECT_EQ("mscorlib, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null", AssemblyName::AssemblyNameToString(corlib));

    // Works on a copy, because the original belongs to the loaded assembly and other tests read
    // its name.
    TarvicAssemblyNameDefinition name = mini;
    name.major = 1;
    name.minor = 2;
    // The version parts are printed as signed numbers without any clamping: -1 stays -1, and
    // 40000, which wouldn't fit in a signed 16-bit number, comes out whole.
    name.build = -1;
    name.revision = 40000;
    const uint8_t token[8] = {0xb7, 0x7a, 0x5c, 0x56, 0x19, 0x34, 0xe0, 0x89};
    std::memcpy(name.publicKeyToken, token, sizeof(token));
    name.flags = 0x100;
    EXPECT_EQ("Mini, Version=1.2.-1.40000, Culture=neutral, PublicKeyToken=b77a5c561934e089, Retargetable=Yes",
              AssemblyName::AssemblyNameToString(name));
    name.flags = 0x1;
    // Any string that isn't empty will do as a culture here, and the core library's name is one
    // whose index is already at hand.
    name.cultureIndex = corlib.nameIndex;
    // The first byte alone decides whether there is a token: with it zero the text says null,
    // although the other seven bytes are still set.
    name.publicKeyToken[0] = 0;
    EXPECT_EQ("Mini, Version=1.2.-1.40000, Culture=mscorlib, PublicKeyToken=null", AssemblyName::AssemblyNameToString(name));
}

TEST(ClassModel, ImagesListTheirTypesInIndexOrder)
{
    const TarvicImage* image = ImageNamed("Mini");
    std::vector<TarvicClass*> types;
    Image::GetTypes(image, types);
    ASSERT_EQ(image->typeCount, types.size());
    // An image's types form one unbroken run of definition indices that begins at typeStart, so
    // position i in the list must be definition typeStart + i.
    for (size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(MetadataCache::ClassFromTypeDefinitionIndex(image->typeStart + int32_t(i)), types[i]);
    EXPECT_EQ(nullptr, Image::ClassFromName(image, "Mini", "Nested")) << "a nested type's own name";
    EXPECT_EQ(nullptr, Image::ClassFromName(image, "mini", "Square")) << "names are exact";
    EXPECT_EQ(nullptr, Image::ClassFromName(image, "System", "Object")) << "one image's types only";

    // The index's hash, computed the slow way: characters at even positions
    // feed one value and those at odd positions the other, bytes signed.
    auto text = [](const std::string& value)
    {
        // For "Mini" the first value takes M and n, the second takes the two i's. Bytes of 0x80
        // and above are sign-extended before the exclusive or, so 0xc3 also changes the upper
        // bits; the accented name in the list below covers that. All arithmetic is meant to wrap
        // at 64 bits.
        uint64_t running[2] = {5381, 5381};
        for (size_t i = 0; i < value.size(); ++i)
            running[i % 2] = (running[i % 2] * 33) ^ uint64_t(int64_t(static_cast<signed char>(value[i])));
        return running[0] + running[1] * 1566083941u;
    };
    const char* const names[][2] = {{"", ""}, {"Mini", "Square"}, {"System", "Int32"}, {"A.B", "C`1"}, {"\xc3\xa9t\xc3\xa9", "x"}};
    // The namespace's hash is multiplied before the name's is added, so swapping the two strings
    // gives another value.
    for (const auto& name : names)
        EXPECT_EQ(text(name[0]) * 486187739u + text(name[1]), ImageNameHash(name[0], name[1])) << name[0] << "." << name[1];
}

TEST(ClassModel, ResourceCachesKeepDataUntilCleared)
{
    const TarvicImage* image = ImageNamed("Mini");
    int data = 0, other = 0;
    // The key is made of the image, the name and a number, so 7 and 8 make two records. The lookup
    // takes only the image and the name and returns the one stored first.
    Image::CacheResourceData(ResourceDataKey{image, "icon.png", 7}, &data);
    Image::CacheResourceData(ResourceDataKey{image, "icon.png", 8}, &other);
    EXPECT_EQ(&data, Image::GetCachedResourceData(image, "icon.png")) << "the first record with the name";
    EXPECT_EQ(nullptr, Image::GetCachedResourceData(image, "icon.PNG"));
    EXPECT_EQ(nullptr, Image::GetCachedResourceData(Image::GetCorlib(), "icon.png"));

    const int key = 0;
    // A record that holds null can't be told apart from a missing one through the getter, since
    // both come back as null.
    Image::CacheMemoryMappedResourceFile(&key, nullptr);
    EXPECT_EQ(nullptr, Image::GetCachedMemoryMappedResourceFile(&key));
    // The cached pointers lead to this test's local variables, so the cache has to be emptied
    // before the test returns and they go out of scope.
    Image::ClearCachedResourceData();
    EXPECT_EQ(nullptr, Image::GetCachedResourceData(image, "icon.png"));
}

TEST(ClassModel, TheDomainHoldsItsDefaultContextAndTheThreadItsCurrentOne)
{
    TarvicDomain* domain = Domain::GetCurrent();
    ASSERT_NE(nullptr, domain);
    EXPECT_EQ(domain, Domain::GetRoot());
    ASSERT_NE(nullptr, domain->defaultContext);
    EXPECT_EQ(CoreClass("System.Runtime.Remoting.Contexts", "Context"), domain->defaultContext->klass);
    auto* context = reinterpret_cast<TarvicAppContext*>(domain->defaultContext);
    EXPECT_EQ(1, context->domainId);
    EXPECT_EQ(0, context->contextId);
    EXPECT_EQ(context, Domain::ContextGet());
    // Native code reads these managed objects through C++ structs, so every field must sit where
    // the class's layout puts it. A field added or moved on one side only would make the runtime
    // read the wrong bytes.
    EXPECT_EQ(int32_t(offsetof(TarvicAppContext, domainId)), FieldNamed(context->obj.klass, "domain_id")->offset);
    EXPECT_EQ(int32_t(offsetof(TarvicAppContext, contextId)), FieldNamed(context->obj.klass, "context_id")->offset);
    EXPECT_EQ(int32_t(offsetof(TarvicThread, currentAppContext)), FieldNamed(g_CoreClasses.threadClass, "current_appcontext")->offset);
    EXPECT_EQ(sizeof(TarvicThread), g_CoreClasses.threadClass->instanceSize);
}

// The table is filled in a child process: the block past the last slot ends
// that process with one fatal line (on the console's standard output, sent
// where the death test reads) and status 1.
TEST(ClassModel, ThreadStaticRegistrationStopsAtTheTableSize)
{
    // Counter's slot is taken here, in the parent, so the child starts with a table that already
    // has at least one entry and fills what remains. The slots used up by the child don't count in
    // the parent, where later registrations still find room.
    Class::Init(MiniClass("Counter"));
    // Registration hands out slot numbers up to the last one, 2047. The child then checks that
    // this slot has its 8 bytes and that the number after it reads as 0, and asks for one block
    // too many. Status 1 is the expected fatal end, 2 means that the table was wrong, and 3 that
    // the extra request came back.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            int32_t last = 0;
            while ((last = Thread::RegisterThreadStatic(8)) < Thread::kMaxThreadStaticSlots - 1)
                ;
            if (Thread::GetThreadStaticSize(Thread::kMaxThreadStaticSlots - 1) != 8 ||
                Thread::GetThreadStaticSize(Thread::kMaxThreadStaticSlots) != 0)
                std::exit(2);
            Thread::RegisterThreadStatic(8);
            std::exit(3);
        },
        ::testing::ExitedWithCode(1),
        "Fatal error in the managed runtime: no thread-static block of 8 bytes can be registered: all 2048 slots are taken");
}
} // namespace
