// Generic instantiation over the Mini program on the collector: inflation of
// types by a context, the interned generic-class records, inflated generic
// methods, the nesting limit and the hashes and equalities the caches use.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "cmake/TestMain/TestEnvironment.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/vm/Tests/RacingThreads.h"
#include "libtarvic/vm/Tests/MiniRuntimeEnvironment.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

constexpr uint64_t K = kHashMultiplier;

[[maybe_unused]] const ::testing::Environment* const s_Environment =
    KORVA_TEST_ENVIRONMENT(new MiniRuntimeEnvironment(std::string(MINI_DATA_DIR) + "/Managed"));

TarvicClass* MiniClass(const char* name)
{
    TarvicClass* klass = Image::ClassFromName(Assembly::GetImage(Assembly::Load("Mini")), "Mini", name);
    EXPECT_NE(nullptr, klass) << name;
    return klass;
}

TarvicClass* ListDefinition()
{
    return Image::ClassFromName(Image::GetCorlib(), "System.Collections.Generic", "List`1");
}

const TarvicType* Int32Type()
{
    return g_CoreClasses.int32Class->byvalType;
}

// Type records of the tests live as long as the interned lists that point to
// them: the program's, held here.
std::deque<TarvicType>& TestTypes()
{
    static std::deque<TarvicType> s_Types;
    return s_Types;
}

const TarvicType* MakeType(TarvicTypeEnum code, const void* data, bool byref = false, uint16_t attrs = 0)
{
    TarvicType* type = &TestTypes().emplace_back();
    type->data.dummy = data;
    type->type = code;
    type->byref = byref ? 1 : 0;
    type->attrs = attrs;
    return type;
}

const TarvicType* ArrayOf(const TarvicType* element, uint8_t rank)
{
    static std::deque<TarvicArrayType> s_Arrays;
    const TarvicArrayType* array = &s_Arrays.emplace_back(TarvicArrayType{element, rank, 0, 0, nullptr, nullptr});
    return MakeType(TarvicTypeEnum::Array, array);
}

const TarvicGenericInst* InstOf(std::initializer_list<const TarvicType*> types)
{
    const std::vector<const TarvicType*> list(types);
    return MetadataCache::GetGenericInst(list.data(), uint32_t(list.size()));
}

const TarvicType* InstanceType(TarvicClass* definition, const TarvicGenericInst* arguments)
{
    return MakeType(TarvicTypeEnum::GenericInst, Generics::GetGenericClass(definition, arguments));
}

// List<List<...<int>...>> with the given number of List levels.
const TarvicType* NestedLists(int depth)
{
    const TarvicType* type = Int32Type();
    for (int i = 0; i < depth; ++i)
        type = InstanceType(ListDefinition(), InstOf({type}));
    return type;
}

// T of Box<T>, the return type of Box<T>::Get.
const TarvicType* ClassParameter()
{
    return Class::GetMethodFromName(MiniClass("Box`1"), "Get", 0)->returnType;
}

const TarvicMethodInfo* EchoDefinition()
{
    return Class::GetMethodFromName(MiniClass("Util"), "Echo", 1);
}

TEST(Generics, InflatedInstancesAreTheInternedRecordsOfTheirArguments)
{
    const TarvicType* t = ClassParameter();
    ASSERT_EQ(TarvicTypeEnum::Var, t->type);
    const TarvicGenericContext ofInt{InstOf({Int32Type()}), nullptr};

    // List<T> with <int>, and List<int> as the program's own field type.
    const TarvicType* inflated = Generics::InflateType(InstanceType(ListDefinition(), InstOf({t})), &ofInt);
    ASSERT_EQ(TarvicTypeEnum::GenericInst, inflated->type);
    TarvicGenericClass* listOfInt = Generics::GetGenericClass(ListDefinition(), InstOf({Int32Type()}));
    EXPECT_EQ(listOfInt, inflated->data.genericClass);
    const TarvicFieldInfo* items = Class::GetFieldFromName(MiniClass("Counter"), "Items");
    ASSERT_NE(nullptr, items);
    EXPECT_EQ(listOfInt, items->type->data.genericClass) << "the registered record is the interned one";
    EXPECT_EQ(GenericClass::GetClass(listOfInt), Class::FromType(inflated));
    EXPECT_EQ(listOfInt, Generics::GetGenericClassByIndex(listOfInt->typeDefinitionIndex, InstOf({Int32Type()})));
    EXPECT_NE(listOfInt, Generics::GetGenericClass(ListDefinition(), InstOf({g_CoreClasses.stringClass->byvalType})));

    // Two threads asking for a new instance get one record.
    ExpectOneResultFromRacingThreads([] { return Generics::GetGenericClass(MiniClass("Box`1"), InstOf({MiniClass("Large")->byvalType})); });

    // Threads asking for a new instance's class get one class, filled in,
    // whether they take the lock or read the built class without it.
    ExpectOneResultFromRacingThreads(
        []
        {
            TarvicGenericClass* boxOfCounter = Generics::GetGenericClass(MiniClass("Box`1"), InstOf({MiniClass("Counter")->byvalType}));
            const TarvicClass* first = GenericClass::GetClass(boxOfCounter);
            const TarvicClass* again = GenericClass::GetClass(boxOfCounter);
            const bool filled = first == again && first->genericClass == boxOfCounter && first->byvalType != nullptr &&
                                first->byvalType->data.genericClass == boxOfCounter;
            return filled ? first : nullptr;
        });
}

TEST(Generics, TypesInflateByTheirCode)
{
    const TarvicType* t = ClassParameter();
    const TarvicType* u = EchoDefinition()->returnType;
    ASSERT_EQ(TarvicTypeEnum::MVar, u->type);
    const TarvicType* string = g_CoreClasses.stringClass->byvalType;
    const TarvicGenericContext classOnly{InstOf({Int32Type()}), nullptr};
    const TarvicGenericContext both{InstOf({Int32Type()}), InstOf({string})};
    const TarvicGenericContext methodOnly{nullptr, InstOf({string})};

    // ref T with <int>: a by-ref Int32 that keeps the parameter's attributes.
    TarvicType byRefT = *t;
    byRefT.byref = 1;
    byRefT.attrs = 0x0002;
    const TarvicType* refInt = Generics::InflateType(&byRefT, &classOnly);
    EXPECT_EQ(TarvicTypeEnum::I4, refInt->type);
    EXPECT_EQ(1u, refInt->byref);
    EXPECT_EQ(0x0002u, refInt->attrs);
    EXPECT_EQ(0u, Int32Type()->byref) << "the argument itself is not changed";

    EXPECT_EQ(u, Generics::InflateType(u, &classOnly)) << "MVAR without a method instantiation is kept";
    EXPECT_EQ(TarvicTypeEnum::String, Generics::InflateType(u, &both)->type);
    EXPECT_EQ(t, Generics::InflateType(t, &methodOnly)) << "VAR without a class instantiation is kept";
    EXPECT_EQ(Int32Type(), Generics::InflateType(Int32Type(), &both)) << "other codes are not copied";

    // Arrays are copied even when nothing in them changes.
    const TarvicType* ints = MakeType(TarvicTypeEnum::SzArray, Int32Type());
    const TarvicType* sameInts = Generics::InflateType(ints, &both);
    EXPECT_NE(ints, sameInts);
    EXPECT_TRUE(TypeEquals(ints, sameInts));
    const TarvicType* grid = ArrayOf(t, 2);
    const TarvicType* intGrid = Generics::InflateType(grid, &classOnly);
    ASSERT_EQ(TarvicTypeEnum::Array, intGrid->type);
    EXPECT_NE(grid->data.array, intGrid->data.array);
    EXPECT_EQ(2u, intGrid->data.array->rank);
    EXPECT_EQ(TarvicTypeEnum::I4, intGrid->data.array->etype->type);
    EXPECT_EQ(TarvicTypeEnum::Var, grid->data.array->etype->type);

    // Parameters: name, position and token kept, the type inflated, no attributes.
    const TarvicMethodInfo* set = Class::GetMethodFromName(MiniClass("Box`1"), "Set", 1);
    const TarvicParameterInfo* parameters = Generics::InflateParameters(set->parameters, 1, &classOnly);
    EXPECT_STREQ(set->parameters[0].name, parameters[0].name);
    EXPECT_EQ(set->parameters[0].position, parameters[0].position);
    EXPECT_EQ(set->parameters[0].token, parameters[0].token);
    EXPECT_EQ(0, parameters[0].customAttributeIndex);
    EXPECT_EQ(TarvicTypeEnum::I4, parameters[0].parameterType->type);
}

TEST(Generics, HashesAndEqualitiesFollowTheirFormulas)
{
    const TarvicType* ints = MakeType(TarvicTypeEnum::SzArray, Int32Type());
    const TarvicType* refInt = MakeType(TarvicTypeEnum::I4, nullptr, true);
    const TarvicType* rank2 = ArrayOf(Int32Type(), 2);
    const TarvicType* rank3 = ArrayOf(Int32Type(), 3);
    const TarvicType* fnptr = MakeType(TarvicTypeEnum::FnPtr, nullptr);
    const TarvicType* large = MiniClass("Large")->byvalType;
    const uint64_t intHash = uint64_t(TarvicTypeEnum::I4) * K;

    EXPECT_EQ(intHash, TypeHash(Int32Type()));
    EXPECT_EQ(intHash + 1, TypeHash(refInt));
    EXPECT_EQ((uint64_t(TarvicTypeEnum::SzArray) * K) * K + intHash, TypeHash(ints));
    EXPECT_EQ((uint64_t(TarvicTypeEnum::Class) * K) * K + uint64_t(int64_t(large->data.klassIndex)), TypeHash(large));
    // Ranks are not hashed, only compared.
    EXPECT_EQ(TypeHash(rank2), TypeHash(rank3));
    EXPECT_EQ(uint64_t(TarvicTypeEnum::Array) * K, TypeHash(rank2));
    EXPECT_FALSE(TypeEquals(rank2, rank3));
    EXPECT_TRUE(TypeEquals(rank2, ArrayOf(Int32Type(), 2)));
    EXPECT_FALSE(TypeEquals(Int32Type(), refInt));
    EXPECT_FALSE(TypeEquals(fnptr, fnptr)) << "function pointers never compare equal";

    const TarvicGenericInst* ofInt = InstOf({Int32Type()});
    const TarvicGenericInst* ofTwo = InstOf({Int32Type(), large});
    const TarvicType* two[] = {Int32Type(), large};
    EXPECT_EQ(1 * K + intHash, GenericInstHash(ofInt));
    EXPECT_EQ(intHash * K + TypeHash(large), TypeListHash(two, 2));
    EXPECT_TRUE(TypeListEquals(two, 2, ofTwo->typeArgv, ofTwo->typeArgc));
    EXPECT_FALSE(GenericInstEquals(ofInt, ofTwo));

    const TarvicGenericContext classOnly{ofInt, nullptr};
    const TarvicGenericContext both{ofInt, ofTwo};
    const TarvicGenericContext methodOnly{nullptr, ofInt};
    EXPECT_EQ(GenericInstHash(ofInt) * K, GenericContextHash(classOnly));
    EXPECT_EQ(GenericInstHash(ofInt) * K + GenericInstHash(ofTwo), GenericContextHash(both));
    EXPECT_EQ(GenericInstHash(ofInt), GenericContextHash(methodOnly));
    EXPECT_FALSE(GenericContextEquals(classOnly, methodOnly));
    EXPECT_TRUE(GenericContextEquals(both, TarvicGenericContext{InstOf({Int32Type()}), InstOf({Int32Type(), large})}));

    TarvicGenericClass* listOfInt = Generics::GetGenericClass(ListDefinition(), ofInt);
    EXPECT_EQ(uint64_t(int64_t(listOfInt->typeDefinitionIndex)) * K + GenericContextHash(classOnly), GenericClassHash(listOfInt));
    const TarvicType* listType = InstanceType(ListDefinition(), ofInt);
    EXPECT_EQ(((uint64_t(TarvicTypeEnum::GenericInst) * K) * K + uint64_t(int64_t(listOfInt->typeDefinitionIndex))) * K + intHash,
              TypeHash(listType));
    EXPECT_TRUE(TypeEquals(listType, InstanceType(ListDefinition(), ofInt)));
    EXPECT_FALSE(TypeEquals(listType, InstanceType(ListDefinition(), InstOf({large}))));

    const TarvicMethodInfo* echo = EchoDefinition();
    const TarvicGenericMethod* echoOfInt = MetadataCache::GetGenericMethod(echo, nullptr, ofInt);
    EXPECT_EQ(uint64_t(echo->token) * K + GenericContextHash(methodOnly), GenericMethodHash(echoOfInt));
    const TarvicGenericMethod sameByValue{echo, methodOnly};
    EXPECT_TRUE(GenericMethodEquals(echoOfInt, &sameByValue));
    const TarvicGenericMethod otherMethod{Class::GetMethodFromName(MiniClass("Box`1"), "Set", 1), methodOnly};
    EXPECT_FALSE(GenericMethodEquals(echoOfInt, &otherMethod));
}

TEST(Generics, NestingDeeperThanSevenGivesNoMethod)
{
    struct Row
    {
        std::vector<const TarvicType*> arguments;
        uint32_t measure;
    };
    const Row rows[] = {
        {{Int32Type()}, 0},    {{NestedLists(1)}, 1}, {{NestedLists(1), NestedLists(1)}, 2},
        {{NestedLists(2)}, 2}, {{NestedLists(7)}, 7}, {{NestedLists(8)}, 8},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.measure,
                  Generics::MeasureGenericNesting(MetadataCache::GetGenericInst(row.arguments.data(), uint32_t(row.arguments.size()))));
    EXPECT_EQ(0u, Generics::MeasureGenericNesting(nullptr));

    const TarvicMethodInfo* echo = EchoDefinition();
    const TarvicGenericContext none{nullptr, nullptr};
    const TarvicGenericMethod* seven = MetadataCache::GetGenericMethod(echo, nullptr, InstOf({NestedLists(7)}));
    const TarvicGenericMethod* eight = MetadataCache::GetGenericMethod(echo, nullptr, InstOf({NestedLists(8)}));
    EXPECT_EQ(seven, Generics::InflateGenericMethod(seven, &none));
    EXPECT_EQ(nullptr, Generics::InflateGenericMethod(eight, &none));

    // The limit applies to what inflation makes: U of Echo<U> with <List^7<int>> nests 8.
    const TarvicGenericMethod* echoOfListOfU =
        MetadataCache::GetGenericMethod(echo, nullptr, InstOf({InstanceType(ListDefinition(), InstOf({echo->returnType}))}));
    const TarvicGenericContext deep{nullptr, InstOf({NestedLists(7)})};
    EXPECT_EQ(nullptr, Generics::InflateGenericMethod(echoOfListOfU, &deep));
    const TarvicGenericContext shallow{nullptr, InstOf({NestedLists(6)})};
    EXPECT_EQ(seven, Generics::InflateGenericMethod(echoOfListOfU, &shallow));

    EXPECT_EQ(nullptr, Generics::MethodFromGenericMethod(Generics::InflateGenericMethod(eight, &none)));
    EXPECT_EQ(nullptr, Generics::BuildRuntimeGenericData(-1, 3, &none));
}

TEST(Generics, GenericMethodsAreInflatedOnceWithTheirContext)
{
    const TarvicMethodInfo* echo = EchoDefinition();
    const TarvicGenericInst* ofString = InstOf({g_CoreClasses.stringClass->byvalType});
    const TarvicGenericMethod* echoOfString = MetadataCache::GetGenericMethod(echo, nullptr, ofString);
    const TarvicMethodInfo* method = Generics::MethodFromGenericMethod(echoOfString);
    ASSERT_NE(nullptr, method);
    EXPECT_EQ(method, Generics::MethodFromGenericMethod(echoOfString));
    EXPECT_EQ(method, Generics::InflateMethod(echo, nullptr, &echoOfString->context));
    EXPECT_STREQ("Echo", method->name);
    EXPECT_EQ(echo->klass, method->klass);
    EXPECT_EQ(echo->token, method->token);
    EXPECT_EQ(1u, method->isInflated);
    EXPECT_EQ(0u, method->isGeneric);
    EXPECT_EQ(echoOfString, method->genericMethod);
    EXPECT_EQ(TarvicTypeEnum::String, method->returnType->type);
    EXPECT_EQ(TarvicTypeEnum::String, method->parameters[0].parameterType->type);
    EXPECT_NE(nullptr, method->methodPointer) << "converted for String";

    // A method of a generic class: declared by the instance, still generic
    // only when its definition is.
    const TarvicGenericContext ofInt{InstOf({Int32Type()}), nullptr};
    const TarvicMethodInfo* get = Generics::InflateMethod(Class::GetMethodFromName(MiniClass("Box`1"), "Get", 0), nullptr, &ofInt);
    ASSERT_NE(nullptr, get);
    EXPECT_EQ(GenericClass::GetClass(Generics::GetGenericClass(MiniClass("Box`1"), ofInt.classInst)), get->klass);
    EXPECT_EQ(TarvicTypeEnum::I4, get->returnType->type);
    EXPECT_EQ(0u, get->isGeneric);

    // Threads racing for a new instance get one record.
    const TarvicGenericMethod* echoOfLarge = MetadataCache::GetGenericMethod(echo, nullptr, InstOf({MiniClass("Large")->byvalType}));
    ExpectOneResultFromRacingThreads([echoOfLarge] { return Generics::MethodFromGenericMethod(echoOfLarge); });
}
} // namespace
