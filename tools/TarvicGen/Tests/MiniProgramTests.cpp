// The generated Mini program across its boundary with the runtime: its headers
// compile, its registration records agree with its metadata file and its layout
// listing, its invokers and stubs call what they should, and its bodies read the
// usage slots their usage lists fill. The runtime calls converted code makes
// are stood in for below, filling usages straight from the metadata file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "InternalCallBodies.h"
#include "libtarvic/include/vm/MetadataFile.h"
#include "libtarvic/include/vm/MetadataLoader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/vm/Tests/MetadataLookups.h"
#include "tarvic-program.h"

void RegisterAllInternalCalls();

// The class record of the stand-in runtime: enough for New and Box.
struct TarvicClass
{
    int32_t typeIndex;
    uint32_t instanceSize;
    std::string name;
};

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

struct Raised
{
    TarvicObject* exception;
};

struct StandIn
{
    std::vector<tarvic::utils::RuntimeInitializeCallback> callbacks;
    const TarvicCodeRegistration* code = nullptr;
    const TarvicMetadataRegistration* metadata = nullptr;
    MetadataFile file;
    std::map<int32_t, TarvicClass*> classes;
    std::map<uint32_t, TarvicMethodInfo*> methods;
    std::map<uint32_t, int> initialised;
    std::map<std::string, TarvicMethodPointer> internalCalls;
    std::vector<std::string> resolved;
    std::vector<TarvicClass*> classInits;
    std::vector<std::pair<std::string, const void*>> registered;
    std::vector<void*> blocks;
};

StandIn& Stand()
{
    static StandIn s_Runtime;
    return s_Runtime;
}

void* Allocate(size_t size)
{
    void* block = std::calloc(1, size);
    Stand().blocks.push_back(block);
    return block;
}

TarvicClass* ClassOfType(int32_t typeIndex)
{
    StandIn& r = Stand();
    auto it = r.classes.find(typeIndex);
    if (it != r.classes.end())
        return it->second;
    const TarvicType* type = r.metadata->types[typeIndex];
    auto* klass = new (Allocate(sizeof(TarvicClass))) TarvicClass{typeIndex, 16, ""};
    if (type->type != TarvicTypeEnum::GenericInst && type->type != TarvicTypeEnum::SzArray && type->type != TarvicTypeEnum::Array &&
        type->type != TarvicTypeEnum::Ptr && type->type != TarvicTypeEnum::Var && type->type != TarvicTypeEnum::MVar)
    {
        klass->instanceSize = r.metadata->typeDefinitionsSizes[type->data.klassIndex]->instanceSize;
        klass->name = r.file.String(r.file.TypeDefinition(type->data.klassIndex)->nameIndex);
    }
    r.classes.emplace(typeIndex, klass);
    return klass;
}

TarvicMethodInfo* MethodOfDefinition(uint32_t index)
{
    StandIn& r = Stand();
    auto it = r.methods.find(index);
    if (it != r.methods.end())
        return it->second;
    const TarvicMethodDefinition* definition = r.file.Method(int32_t(index));
    auto* method = static_cast<TarvicMethodInfo*>(Allocate(sizeof(TarvicMethodInfo)));
    method->methodPointer = definition->methodIndex >= 0 ? r.code->methodPointers[definition->methodIndex] : nullptr;
    method->invoker = definition->invokerIndex >= 0 ? r.code->invokerPointers[definition->invokerIndex] : nullptr;
    method->name = r.file.String(definition->nameIndex);
    method->returnType = r.metadata->types[definition->returnType];
    method->flags = definition->flags;
    method->parametersCount = uint8_t(definition->parameterCount);
    r.methods.emplace(index, method);
    return method;
}

System_String* MakeString(const char* utf8, uint32_t length)
{
    auto* string = static_cast<System_String*>(Allocate(24 + 2 * (length + 1)));
    string->m_stringLength = int32_t(length);
    char16_t* units = &string->m_firstChar;
    for (uint32_t i = 0; i < length; ++i)
        units[i] = char16_t(uint8_t(utf8[i]));
    return string;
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

// Starts the stand-in runtime once: runs the start callbacks and maps the file.
StandIn& Started()
{
    StandIn& r = Stand();
    if (r.code == nullptr)
    {
        for (auto callback : r.callbacks)
            callback();
        r.file = MetadataFile(MetadataLoader::LoadMetadataFileAt(Path("global-metadata.dat")));
    }
    return r;
}

TarvicMethodInfo MethodRecord(const StandIn& r, int32_t index)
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

// The runtime entry points converted code calls ---------------------------------

namespace tarvic::utils
{
RegisterRuntimeInitializeCallback::RegisterRuntimeInitializeCallback(RuntimeInitializeCallback function)
{
    Stand().callbacks.push_back(function);
}
} // namespace tarvic::utils

namespace tarvic::vm
{
void MetadataCache::Register(const TarvicCodeRegistration* code, const TarvicMetadataRegistration* metadata, const TarvicCodeGenOptions*)
{
    Stand().code = code;
    Stand().metadata = metadata;
}

void MetadataCache::InitializeMethodMetadata(uint32_t usageListIndex)
{
    StandIn& r = Stand();
    ++r.initialised[usageListIndex];
    const TarvicUsageList* list = r.file.UsageList(int32_t(usageListIndex));
    for (uint32_t i = 0; i < list->count; ++i)
    {
        const TarvicUsagePair* pair = r.file.UsagePair(list->start + int32_t(i));
        void** slot = r.metadata->metadataUsages[pair->destinationIndex];
        const uint32_t index = GetUsageIndex(pair->token);
        switch (GetUsageKind(pair->token))
        {
        case MetadataUsageKind::Class:
            *slot = ClassOfType(int32_t(index));
            break;
        case MetadataUsageKind::Type:
            *slot = const_cast<TarvicType*>(r.metadata->types[index]);
            break;
        case MetadataUsageKind::MethodDef:
            *slot = MethodOfDefinition(index);
            break;
        case MetadataUsageKind::StringLiteral:
        {
            const TarvicStringLiteral* literal = r.file.StringLiteral(int32_t(index));
            *slot = MakeString(r.file.StringLiteralData(literal), literal->length);
            break;
        }
        default:
            *slot = Allocate(64);
            break;
        }
    }
}

TarvicObject* Object::New(TarvicClass* klass)
{
    auto* object = static_cast<TarvicObject*>(::Allocate(klass->instanceSize));
    object->klass = klass;
    return object;
}

TarvicObject* Object::Box(TarvicClass* klass, void* value)
{
    TarvicObject* object = New(klass);
    std::memcpy(reinterpret_cast<uint8_t*>(object) + 16, value, klass->instanceSize - 16);
    return object;
}

TarvicClass* Class::FromType(const TarvicType* type)
{
    const TarvicMetadataRegistration* metadata = Stand().metadata;
    for (int32_t i = 0; i < metadata->typesCount; ++i)
        if (metadata->types[i] == type)
            return ClassOfType(i);
    return nullptr;
}

void* Class::GetStaticFieldData(TarvicClass* klass)
{
    static std::map<TarvicClass*, void*> s_Blocks;
    void*& block = s_Blocks[klass];
    if (block == nullptr)
        block = Allocate(256);
    return block;
}

void Exception::Raise(TarvicObject* exception)
{
    throw Raised{exception};
}

TarvicObject* Exception::GetMissingMethodException(const char* message)
{
    auto* exception = static_cast<System_MissingMethodException*>(Allocate(sizeof(System_MissingMethodException)));
    exception->message = MakeString(message, uint32_t(std::strlen(message)));
    return reinterpret_cast<TarvicObject*>(exception);
}

TarvicMethodPointer InternalCalls::Resolve(const char* name)
{
    StandIn& r = Stand();
    r.resolved.push_back(name);
    std::string key = name;
    auto it = r.internalCalls.find(key);
    if (it == r.internalCalls.end() && key.find('(') != std::string::npos)
        it = r.internalCalls.find(key.substr(0, key.find('(')));
    return it == r.internalCalls.end() ? nullptr : it->second;
}

void Runtime::ClassInit(TarvicClass* klass)
{
    Stand().classInits.push_back(klass);
}

void Runtime::RaiseMissingAotCode(const TarvicMethodInfo*)
{
    throw Raised{nullptr};
}

TarvicObject* ThreadPool::BeginInvoke(TarvicObject*, void**, TarvicObject*, TarvicObject*)
{
    std::abort();
}

TarvicObject* ThreadPool::EndInvoke(TarvicObject*, void**)
{
    std::abort();
}

TarvicObject* Reflection::GetTypeObject(const TarvicType*)
{
    return nullptr;
}
} // namespace tarvic::vm

void scripting_add_internal_call(const char* name, const void* function)
{
    Stand().registered.emplace_back(name, function);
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
    StandIn& r = Started();
    ASSERT_EQ(1u, r.callbacks.size());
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
    StandIn& r = Started();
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
    StandIn& r = Started();
    const int32_t calc = FindType(r.file, "Mini", "Calc");
    TarvicMethodInfo add = MethodRecord(r, FindMethod(r.file, calc, "Add"));
    int32_t a = 2, b = 3;
    void* args[] = {&a, &b};
    auto* boxed = static_cast<uint8_t*>(add.invoker(&add, nullptr, args));
    ASSERT_NE(nullptr, boxed);
    int32_t sum = 0;
    std::memcpy(&sum, boxed + 16, 4);
    EXPECT_EQ(5, sum);
    EXPECT_EQ("Int32", reinterpret_cast<TarvicObject*>(boxed)->klass->name);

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
    auto* object = reinterpret_cast<System_Exception*>(Allocate(sizeof(System_Exception)));
    EXPECT_EQ(nullptr, ctor.invoker(&ctor, object, nullptr));
}

TEST(MiniProgram, BodiesReadTheSlotsTheirUsageListsFill)
{
    StandIn& r = Started();
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            Mini_Calc_Boom(nullptr);
            FAIL() << "Boom returned";
        }
        catch (const Raised& raised)
        {
            ASSERT_NE(nullptr, raised.exception);
            EXPECT_EQ("InvalidOperationException", raised.exception->klass->name);
            EXPECT_EQ("boom", ToUtf8(reinterpret_cast<System_Exception*>(raised.exception)->message));
        }
    }
    EXPECT_EQ(1, r.initialised[Mini_Calc_Boom_TvUsageList]) << "a method fills its usages once";
}

TEST(MiniProgram, EngineInternalCallsResolveOnceByFullSignature)
{
    StandIn& r = Started();
    r.resolved.clear();
    try
    {
        Mini_Calc_Now(nullptr);
        FAIL() << "an unregistered internal call returned";
    }
    catch (const Raised& raised)
    {
        EXPECT_EQ("Mini.Calc::Now()", ToUtf8(reinterpret_cast<System_Exception*>(raised.exception)->message));
    }
    r.internalCalls["Mini.Calc::Now"] = reinterpret_cast<TarvicMethodPointer>(&korva::icalls::Mini::Calc::Now);
    EXPECT_EQ(2.5f, Mini_Calc_Now(nullptr));
    EXPECT_EQ(2.5f, Mini_Calc_Now(nullptr));
    EXPECT_EQ((std::vector<std::string>{"Mini.Calc::Now()", "Mini.Calc::Now()"}), r.resolved);

    r.internalCalls["Mini.Calc::Within"] = reinterpret_cast<TarvicMethodPointer>(&korva::icalls::Mini::Calc::Within);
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

int32_t AddSide(Mini_Square* square, int32_t value, const TarvicMethodInfo*)
{
    return square->Side + value;
}

TEST(MiniProgram, StubsOfPropertiesDelegatesAndAttributes)
{
    StandIn& r = Started();
    auto* square = static_cast<Mini_Square*>(Allocate(sizeof(Mini_Square)));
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
    EXPECT_EQ("TagAttribute", attribute->klass->name);
}

TEST(MiniProgram, GenericInstancesPlatformCallsAndProperties)
{
    StandIn& r = Started();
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
    EXPECT_EQ("Counter", r.classInits[0]->name);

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
