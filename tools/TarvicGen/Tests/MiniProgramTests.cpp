// The generated Mini program across its boundary with the runtime: its headers
// compile, its registration records agree with its metadata file and its layout
// listing, its invokers and stubs call what they should, and its bodies read the
// usage slots their usage lists fill. It runs on the real runtime, started and
// stopped through the embedding interface; the entry points whose calls the
// tests count are observed on their way in (the test links with --wrap for
// each of them).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "InternalCallBodies.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "libtarvic/include/tarvic-api.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/InternalCalls.h"
#include "libtarvic/include/vm/MetadataFile.h"
#include "libtarvic/include/vm/MetadataLoader.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/vm/Tests/MetadataLookups.h"
#include "tarvic-program.h"

void RegisterAllInternalCalls();

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

// What the observed entry points saw.
struct Observed
{
    int callbacks = 0;
    int registrations = 0;
    const TarvicCodeRegistration* code = nullptr;
    const TarvicMetadataRegistration* metadata = nullptr;
    MetadataFile file;
    std::map<uint32_t, int> initialised;
    std::vector<std::string> resolved;
    std::vector<TarvicClass*> classInits;
    std::vector<std::pair<std::string, const void*>> registered;
    std::vector<void*> blocks;
};

Observed& Seen()
{
    static Observed* s_Observed = new Observed();
    return *s_Observed;
}

// Zero-filled memory of the test's own, for values the runtime never holds.
void* Allocate(size_t size)
{
    void* block = std::calloc(1, size);
    Seen().blocks.push_back(block);
    return block;
}

TarvicClass* ClassOfType(int32_t typeIndex)
{
    return MetadataCache::ClassFromTypeIndex(typeIndex);
}

System_String* MakeString(const char* utf8, uint32_t length)
{
    return reinterpret_cast<System_String*>(String::NewLen(utf8, length));
}

std::string ToUtf8(const System_String* string)
{
    std::string out;
    for (int32_t i = 0; i < string->m_stringLength; ++i)
        out += char((&string->m_firstChar)[i]);
    return out;
}

std::string Path(const char* file)
{
    return std::string(MINI_DATA_DIR) + "/Managed/Metadata/" + file;
}

class MiniProgramEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        tarvic_set_data_dir(MINI_DATA_DIR "/Managed");
        tarvic_init("TARVIC Root Domain");
        Seen().file = MetadataFile(MetadataLoader::LoadMetadataFileAt(Path("global-metadata.dat")));
    }
    void TearDown() override { tarvic_shutdown(); }
};

[[maybe_unused]] const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new MiniProgramEnvironment());

Observed& Started()
{
    return Seen();
}

TarvicMethodInfo MethodRecord(const Observed& r, int32_t index)
{
    const TarvicMethodDefinition* definition = r.file.Method(index);
    TarvicMethodInfo method{};
    method.methodPointer = r.code->methodPointers[definition->methodIndex];
    method.invoker = r.code->invokerPointers[definition->invokerIndex];
    method.returnType = r.metadata->types[definition->returnType];
    method.flags = definition->flags;
    return method;
}
// "<type> instance=N ..." and "  <field> instance offset=N" lines.
std::map<std::string, std::map<std::string, int>> ReadLayoutListing()
{
    std::map<std::string, std::map<std::string, int>> layouts;
    std::ifstream in(MINI_LAYOUT_LISTING);
    std::string line, current;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string first, second, third;
        words >> first >> second >> third;
        if (line[0] != ' ')
        {
            current = first;
            layouts[current]["<instance>"] = std::stoi(second.substr(9));
        }
        else if (second == "instance")
            layouts[current][first] = std::stoi(third.substr(7));
    }
    return layouts;
}
} // namespace

// The observed entry points: each records its call and passes it on.

extern "C"
{
    void __real__ZN6tarvic5utils33RegisterRuntimeInitializeCallbackC1EPFvvE(tarvic::utils::RegisterRuntimeInitializeCallback* self,
                                                                            tarvic::utils::RuntimeInitializeCallback function);
    void __real__ZN6tarvic2vm13MetadataCache8RegisterEPK22TarvicCodeRegistrationPK26TarvicMetadataRegistrationPK20TarvicCodeGenOptions(
        const TarvicCodeRegistration* code, const TarvicMetadataRegistration* metadata, const TarvicCodeGenOptions* options);
    void __real__ZN6tarvic2vm13MetadataCache24InitializeMethodMetadataEj(uint32_t usageListIndex);
    TarvicMethodPointer __real__ZN6tarvic2vm13InternalCalls7ResolveEPKc(const char* name);
    void __real__ZN6tarvic2vm7Runtime9ClassInitEP11TarvicClass(TarvicClass* klass);

    void __wrap__ZN6tarvic5utils33RegisterRuntimeInitializeCallbackC1EPFvvE(tarvic::utils::RegisterRuntimeInitializeCallback* self,
                                                                            tarvic::utils::RuntimeInitializeCallback function)
    {
        ++Seen().callbacks;
        __real__ZN6tarvic5utils33RegisterRuntimeInitializeCallbackC1EPFvvE(self, function);
    }

    void __wrap__ZN6tarvic2vm13MetadataCache8RegisterEPK22TarvicCodeRegistrationPK26TarvicMetadataRegistrationPK20TarvicCodeGenOptions(
        const TarvicCodeRegistration* code, const TarvicMetadataRegistration* metadata, const TarvicCodeGenOptions* options)
    {
        ++Seen().registrations;
        Seen().code = code;
        Seen().metadata = metadata;
        __real__ZN6tarvic2vm13MetadataCache8RegisterEPK22TarvicCodeRegistrationPK26TarvicMetadataRegistrationPK20TarvicCodeGenOptions(
            code, metadata, options);
    }

    void __wrap__ZN6tarvic2vm13MetadataCache24InitializeMethodMetadataEj(uint32_t usageListIndex)
    {
        ++Seen().initialised[usageListIndex];
        __real__ZN6tarvic2vm13MetadataCache24InitializeMethodMetadataEj(usageListIndex);
    }

    TarvicMethodPointer __wrap__ZN6tarvic2vm13InternalCalls7ResolveEPKc(const char* name)
    {
        Seen().resolved.push_back(name);
        return __real__ZN6tarvic2vm13InternalCalls7ResolveEPKc(name);
    }

    void __wrap__ZN6tarvic2vm7Runtime9ClassInitEP11TarvicClass(TarvicClass* klass)
    {
        Seen().classInits.push_back(klass);
        __real__ZN6tarvic2vm7Runtime9ClassInitEP11TarvicClass(klass);
    }
}

void scripting_add_internal_call(const char* name, void (*function)())
{
    Seen().registered.emplace_back(name, reinterpret_cast<const void*>(function));
}

namespace korva::icalls::Mini::Calc
{
float Now()
{
    return 2.5f;
}

// Engine bodies take value types by address and Booleans as 32-bit integers.
int32_t Within(Mini_Point* point, int32_t inclusive)
{
    return point->X + point->Y <= (inclusive != 0 ? 3 : 2) ? 1 : 0;
}
} // namespace korva::icalls::Mini::Calc

namespace
{
TEST(MiniProgram, RegistersOnceWithRecordsThatMatchItsMetadataFile)
{
    Observed& r = Started();
    ASSERT_EQ(1, r.callbacks);
    ASSERT_EQ(1, r.registrations);
    ASSERT_NE(nullptr, r.code);
    EXPECT_EQ(r.file.Header().buildId, r.code->buildId);
    EXPECT_EQ(0, std::memcmp(r.file.Header().magic, "TVMD", 4));

    const uint32_t types = r.file.Count(MetadataTable::TypeDefinitions);
    ASSERT_EQ(int32_t(types), r.metadata->typeDefinitionsSizesCount);
    ASSERT_EQ(int32_t(types), r.metadata->fieldOffsetsCount);
    EXPECT_EQ(r.file.Count(MetadataTable::AttributeTypeRanges), r.code->customAttributeCount);
    for (uint32_t i = 0; i < types; ++i)
    {
        const TarvicTypeDefinition* definition = r.file.TypeDefinition(int32_t(i));
        ASSERT_LT(definition->byvalTypeIndex, r.metadata->typesCount);
        const TarvicType* byval = r.metadata->types[definition->byvalTypeIndex];
        const TarvicType* byref = r.metadata->types[definition->byrefTypeIndex];
        EXPECT_EQ(int32_t(i), byval->data.klassIndex) << r.file.String(definition->nameIndex);
        EXPECT_EQ(0u, byval->byref);
        EXPECT_EQ(1u, byref->byref);
        const bool valueType = (definition->bitfield & kTypeBitValueType) != 0;
        if (byval->type == TarvicTypeEnum::Class || byval->type == TarvicTypeEnum::ValueType)
        {
            EXPECT_EQ(valueType, byval->type == TarvicTypeEnum::ValueType) << r.file.String(definition->nameIndex);
        }
    }

    // The code of a [NoCode] method is null; a body's is not.
    const int32_t calc = FindType(r.file, "Mini", "Calc");
    ASSERT_GE(calc, 0);
    const TarvicMethodDefinition* noCode = r.file.Method(FindMethod(r.file, calc, "NoCode"));
    const TarvicMethodDefinition* add = r.file.Method(FindMethod(r.file, calc, "Add"));
    EXPECT_EQ(nullptr, r.code->methodPointers[noCode->methodIndex]);
    EXPECT_EQ(reinterpret_cast<TarvicMethodPointer>(&Mini_Calc_Add), r.code->methodPointers[add->methodIndex]);
}

TEST(MiniProgram, FieldOffsetsAndSizesFollowTheLayoutListing)
{
    Observed& r = Started();
    const auto layouts = ReadLayoutListing();
    ASSERT_FALSE(layouts.empty());
    int checked = 0;
    for (uint32_t i = 0; i < r.file.Count(MetadataTable::TypeDefinitions); ++i)
    {
        const TarvicTypeDefinition* definition = r.file.TypeDefinition(int32_t(i));
        if (definition->genericContainerIndex != -1)
            continue;
        std::string name = r.file.String(definition->nameIndex);
        for (int32_t outer = definition->declaringTypeIndex; outer != -1;)
        {
            const TarvicTypeDefinition* parent = r.file.TypeDefinition(r.metadata->types[outer]->data.klassIndex);
            name = std::string(r.file.String(parent->nameIndex)) + "+" + name;
            outer = parent->declaringTypeIndex;
            if (outer == -1)
                name = std::string(r.file.String(parent->namespaceIndex)) + "." + name;
        }
        if (definition->declaringTypeIndex == -1 && *r.file.String(definition->namespaceIndex) != '\0')
            name = std::string(r.file.String(definition->namespaceIndex)) + "." + name;
        const auto it = layouts.find(name);
        ASSERT_NE(layouts.end(), it) << name;
        EXPECT_EQ(uint32_t(it->second.at("<instance>")), r.metadata->typeDefinitionsSizes[i]->instanceSize) << name;
        for (int32_t f = 0; f < definition->fieldCount; ++f)
        {
            const std::string field = r.file.String(r.file.Field(definition->fieldStart + f)->nameIndex);
            const auto offset = it->second.find(field);
            if (offset == it->second.end())
                continue; // static or literal
            EXPECT_EQ(offset->second, r.metadata->fieldOffsets[i][f]) << name << "::" << field;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
    // The derived class's int follows the parent's last byte: 20, not 24.
    const int32_t afterByte = FindType(r.file, "Mini", "AfterByte");
    EXPECT_EQ(20, r.metadata->fieldOffsets[afterByte][0]);
    EXPECT_EQ(20u, offsetof(Mini_AfterByte, Count));
}

TEST(MiniProgram, InvokersCallTheCodeAndBoxTheResult)
{
    Observed& r = Started();
    const int32_t calc = FindType(r.file, "Mini", "Calc");
    TarvicMethodInfo add = MethodRecord(r, FindMethod(r.file, calc, "Add"));
    int32_t a = 2, b = 3;
    void* args[] = {&a, &b};
    auto* boxed = static_cast<uint8_t*>(add.invoker(&add, nullptr, args));
    ASSERT_NE(nullptr, boxed);
    int32_t sum = 0;
    std::memcpy(&sum, boxed + 16, 4);
    EXPECT_EQ(5, sum);
    EXPECT_STREQ("Int32", reinterpret_cast<TarvicObject*>(boxed)->klass->name);

    // A value type's instance method: the invoker moves the target to the value.
    const int32_t point = FindType(r.file, "Mini", "Point");
    TarvicMethodInfo lengthSquared = MethodRecord(r, FindMethod(r.file, point, "LengthSquared"));
    uint8_t boxedPoint[24] = {};
    const Mini_Point value{3, 4};
    std::memcpy(boxedPoint + 16, &value, sizeof(value));
    auto* result = static_cast<uint8_t*>(lengthSquared.invoker(&lengthSquared, boxedPoint, nullptr));
    int32_t squared = 0;
    std::memcpy(&squared, result + 16, 4);
    EXPECT_EQ(25, squared);

    // A method without a result gives null.
    const int32_t exception = FindType(r.file, "System", "Exception");
    TarvicMethodInfo ctor = MethodRecord(r, r.file.TypeDefinition(exception)->methodStart);
    TarvicObject* object = Object::New(ClassOfType(r.file.TypeDefinition(exception)->byvalTypeIndex));
    EXPECT_EQ(nullptr, ctor.invoker(&ctor, object, nullptr));
}

TEST(MiniProgram, BodiesReadTheSlotsTheirUsageListsFill)
{
    Observed& r = Started();
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            Mini_Calc_Boom(nullptr);
            FAIL() << "Boom returned";
        }
        catch (const TarvicExceptionWrapper& raised)
        {
            ASSERT_NE(nullptr, raised.exception);
            EXPECT_STREQ("InvalidOperationException", raised.exception->klass->name);
            EXPECT_EQ("boom", ToUtf8(reinterpret_cast<System_Exception*>(raised.exception)->message));
        }
    }
    EXPECT_EQ(1, r.initialised[Mini_Calc_Boom_TvUsageList]) << "a method fills its usages once";
}

TEST(MiniProgram, EngineInternalCallsResolveOnceByFullSignature)
{
    Observed& r = Started();
    r.resolved.clear();
    try
    {
        Mini_Calc_Now(nullptr);
        FAIL() << "an unregistered internal call returned";
    }
    catch (const TarvicExceptionWrapper& raised)
    {
        EXPECT_EQ("Mini.Calc::Now()", ToUtf8(reinterpret_cast<System_Exception*>(raised.exception)->message));
    }
    InternalCalls::Add("Mini.Calc::Now", reinterpret_cast<TarvicMethodPointer>(&korva::icalls::Mini::Calc::Now));
    EXPECT_EQ(2.5f, Mini_Calc_Now(nullptr));
    EXPECT_EQ(2.5f, Mini_Calc_Now(nullptr));
    EXPECT_EQ((std::vector<std::string>{"Mini.Calc::Now()", "Mini.Calc::Now()"}), r.resolved);

    InternalCalls::Add("Mini.Calc::Within", reinterpret_cast<TarvicMethodPointer>(&korva::icalls::Mini::Calc::Within));
    EXPECT_TRUE(Mini_Calc_Within(Mini_Point{1, 2}, true, nullptr));
    EXPECT_FALSE(Mini_Calc_Within(Mini_Point{1, 2}, false, nullptr));
    EXPECT_EQ("Mini.Calc::Within(Mini.Point,System.Boolean)", r.resolved.back());

    RegisterAllInternalCalls();
    ASSERT_EQ(2u, r.registered.size());
    EXPECT_EQ("Mini.Calc::Now", r.registered[0].first);
    EXPECT_EQ(reinterpret_cast<const void*>(&korva::icalls::Mini::Calc::Now), r.registered[0].second);
    EXPECT_EQ("Mini.Calc::Within", r.registered[1].first);
}

int32_t Triple(int32_t value, const TarvicMethodInfo*)
{
    return 3 * value;
}

// A delegate bound to an object calls its code with the target as void*.
int32_t AddSide(void* square, int32_t value, const TarvicMethodInfo*)
{
    return static_cast<Mini_Square*>(square)->Side + value;
}

TEST(MiniProgram, StubsOfPropertiesDelegatesAndAttributes)
{
    Observed& r = Started();
    auto* square =
        reinterpret_cast<Mini_Square*>(Object::New(ClassOfType(r.file.TypeDefinition(FindType(r.file, "Mini", "Square"))->byvalTypeIndex)));
    System_String* name = MakeString("sq", 2);
    Mini_Square_set_Name(square, name, nullptr);
    EXPECT_EQ(name, Mini_Square_get_Name(square, nullptr));
    square->Side = 4;
    EXPECT_EQ(16, Mini_Square_Area(square, nullptr));

    // A delegate over a static method, then over an instance method.
    TarvicMethodInfo staticTarget{};
    staticTarget.methodPointer = reinterpret_cast<TarvicMethodPointer>(&Triple);
    staticTarget.flags = 0x16;
    auto* transform = static_cast<Mini_Transform*>(Allocate(sizeof(Mini_Transform)));
    Mini_Transform_ctor(transform, nullptr, reinterpret_cast<intptr_t>(&staticTarget), nullptr);
    EXPECT_EQ(reinterpret_cast<intptr_t>(&Triple), transform->method_ptr);
    EXPECT_EQ(15, Mini_Transform_Invoke(transform, 5, nullptr));
    TarvicMethodInfo instanceTarget{};
    instanceTarget.methodPointer = reinterpret_cast<TarvicMethodPointer>(&AddSide);
    instanceTarget.flags = 0x6;
    Mini_Transform_ctor(transform, reinterpret_cast<System_Object*>(square), reinterpret_cast<intptr_t>(&instanceTarget), nullptr);
    EXPECT_EQ(9, Mini_Transform_Invoke(transform, 5, nullptr));

    // The attribute on Mini.Square: the constructor runs, the named field is set.
    const int32_t squareType = FindType(r.file, "Mini", "Square");
    const int32_t index = r.file.TypeDefinition(squareType)->customAttributeIndex;
    ASSERT_GT(index, 0);
    const TarvicAttributeTypeRange* range = r.file.AttributeTypeRange(index);
    ASSERT_EQ(1, range->count);
    TarvicObject* attribute = Object::New(ClassOfType(r.file.AttributeType(range->start)));
    TarvicCustomAttributesCache cache{1, &attribute};
    r.code->customAttributeGenerators[index](&cache);
    EXPECT_EQ(3, reinterpret_cast<Mini_TagAttribute*>(attribute)->Weight);
    EXPECT_STREQ("TagAttribute", attribute->klass->name);
}

TEST(MiniProgram, GenericInstancesPlatformCallsAndProperties)
{
    Observed& r = Started();
    // Box<Int32>'s methods are reached through the generic method table.
    const int32_t box = FindType(r.file, "Mini", "Box`1");
    const int32_t get = FindMethod(r.file, box, "Get");
    const TarvicGenericMethodFunctionsDefinitions* found = nullptr;
    for (int32_t i = 0; i < r.metadata->genericMethodTableCount; ++i)
    {
        const TarvicGenericMethodFunctionsDefinitions& entry = r.metadata->genericMethodTable[i];
        const TarvicMethodSpec& methodSpec = r.metadata->methodSpecs[entry.genericMethodIndex];
        if (methodSpec.methodDefinitionIndex == get)
        {
            found = &entry;
            const TarvicGenericInst* classInst = r.metadata->genericInsts[methodSpec.classIndexIndex];
            ASSERT_EQ(1u, classInst->typeArgc);
            EXPECT_EQ(TarvicTypeEnum::I4, classInst->typeArgv[0]->type);
            EXPECT_EQ(-1, methodSpec.methodIndexIndex);
        }
    }
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(reinterpret_cast<TarvicMethodPointer>(&Mini_Box_System_Int32_Get), r.code->genericMethodPointers[found->indices.methodIndex]);
    TarvicMethodInfo method{};
    method.methodPointer = r.code->genericMethodPointers[found->indices.methodIndex];
    // An inflated method's return type: Int32 for T.
    method.returnType = r.metadata->types[r.file.TypeDefinition(FindType(r.file, "System", "Int32"))->byvalTypeIndex];
    auto* object = static_cast<Mini_Box_System_Int32*>(Allocate(sizeof(Mini_Box_System_Int32)));
    Mini_Box_System_Int32_Set(object, 7, nullptr);
    auto* boxed = static_cast<uint8_t*>(r.code->invokerPointers[found->indices.invokerIndex](&method, object, nullptr));
    int32_t value = 0;
    std::memcpy(&value, boxed + 16, 4);
    EXPECT_EQ(7, value);

    System_String* text = MakeString("echo", 4);
    EXPECT_EQ(text, Mini_Util_Echo_String(text, nullptr));
    EXPECT_EQ(42, Mini_Counter_Twice(21, nullptr));

    // A static auto-property runs the class's type initialiser first.
    r.classInits.clear();
    Mini_Counter_set_Total(5, nullptr);
    EXPECT_EQ(5, Mini_Counter_get_Total(nullptr));
    ASSERT_EQ(2u, r.classInits.size());
    EXPECT_STREQ("Counter", r.classInits[0]->name);

    auto* counter = static_cast<Mini_Counter*>(Allocate(sizeof(Mini_Counter)));
    EXPECT_EQ(-1, Mini_Counter_get_Value(counter, nullptr));
    Mini_Counter_set_Value(counter, 7, nullptr);
    EXPECT_EQ(7, Mini_Counter_get_Value(counter, nullptr));
    const Mini_Point moved = Mini_Counter_op_Addition(counter, Mini_Point{1, 2}, nullptr);
    EXPECT_EQ(8, moved.X);
    EXPECT_EQ(9, moved.Y);
    EXPECT_EQ(-1, r.metadata->fieldOffsets[FindType(r.file, "Mini", "Counter")][0]) << "thread statics have no offset";
}
} // namespace
