/*
 * Replaces type parameters with arguments in types, parameter lists, methods and runtime generic
 * data, and keeps one record for each distinct generic class and inflated method. InflateType does
 * the substitution and calls GetGenericClassByIndex for nested instances, which has its own mutex;
 * MethodFromGenericMethod works under the class lock and can lead back to itself through
 * BuildRuntimeGenericData. The hash and equality functions decide what counts as the same
 * instantiation, so each pair has to change together.
 */
#include "libtarvic/include/vm/Generics.h"

#include <algorithm>
#include <vector>

#include "Runtime/Threads/LockRank.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/MetadataAlloc.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MetadataFile.h"
#include "libtarvic/os/FastMutex.h"
#include "libtarvic/vm/Internal/GenericKeys.h"
#include "libtarvic/vm/Internal/TaggedKey.h"

namespace tarvic::vm
{
namespace
{
// Stops endless growth. If M<T> calls M<List<T>>, the data of M<int> asks for M<List<int>>, whose
// data asks for M<List<List<int>>>, and so on. A measure of 7 is still accepted; 8 ends the chain
// with null.
constexpr uint32_t kMaximumGenericNesting = 7;

// Widens through int64_t so that a negative index keeps its sign: -1 becomes 64 one bits, not
// 0x00000000FFFFFFFF.
uint64_t SignExtended(int32_t value)
{
    return uint64_t(int64_t(value));
}

using GenericClassSet = TaggedDenseSet<TarvicGenericClass*, GenericClassKeyHash, GenericClassKeyEqual>;
using InflatedMethodMap = TaggedDenseMap<TarvicGenericMethod, TarvicMethodInfo*, GenericMethodKeyHash, GenericMethodKeyEqual>;

// Made on first use and held by pointer, so no destructor runs at exit while other threads may
// still look things up. The container is prepared before anyone can get hold of it.
GenericClassSet& GenericClasses()
{
    static GenericClassSet* s_Set = []
    {
        auto* set = new GenericClassSet();
        PrepareTaggedContainer(*set);
        return set;
    }();
    return *s_Set;
}

// MethodFromGenericMethod takes this mutex while it holds the class lock, so code that holds this
// one must not wait for the class lock.
os::FastMutex& GenericClassCacheMutex()
{
    static os::FastMutex s_Lock(LockRank::kGenericClassCache);
    return s_Lock;
}

// Under the class lock.
InflatedMethodMap& InflatedMethods()
{
    static InflatedMethodMap* s_Map = []
    {
        auto* map = new InflatedMethodMap();
        PrepareTaggedContainer(*map);
        return map;
    }();
    return *s_Map;
}

// A shallow copy: whatever data points to is still shared with the source, so callers replace the
// pointer and do not write through it.
TarvicType* CopyType(const TarvicType* type)
{
    auto* copy = static_cast<TarvicType*>(MetadataCalloc(1, sizeof(TarvicType)));
    *copy = *type;
    return copy;
}

// Argument n of an instantiation; the parameter itself when the instantiation
// is missing or too short, so nothing is read outside it.
const TarvicType* InflateParameter(const TarvicType* type, const TarvicGenericInst* inst)
{
    const TarvicGenericParameter* parameter = MetadataCache::GenericParameterFromIndex(type->data.genericParameterIndex);
    if (inst == nullptr || parameter == nullptr || parameter->num >= inst->typeArgc)
        return type;
    // The argument supplies the type, the place of use supplies byref and attrs. For a parameter
    // "ref T" with T = int the result is int with byref set, and the shared argument record is
    // left unchanged.
    TarvicType* inflated = CopyType(inst->typeArgv[parameter->num]);
    inflated->byref = type->byref;
    inflated->attrs = type->attrs;
    return inflated;
}

// A null list means there are no arguments at this level and stays null. Otherwise the arguments
// are inflated first and the finished list is exchanged for the one MetadataCache returns.
const TarvicGenericInst* InflateInst(const TarvicGenericInst* inst, const TarvicGenericContext* context)
{
    if (inst == nullptr)
        return nullptr;
    std::vector<const TarvicType*> arguments(inst->typeArgc);
    for (uint32_t i = 0; i < inst->typeArgc; ++i)
        arguments[i] = Generics::InflateType(inst->typeArgv[i], context);
    return MetadataCache::GetGenericInst(arguments.data(), inst->typeArgc);
}
} // namespace

// Hashing and equality -------------------------------------------------------

uint64_t TypeHash(const TarvicType* type)
{
    // Covers kind and byref but not attrs, in step with TypeEquals, so the same type used with
    // different attributes shares one hash.
    const uint64_t h0 = uint64_t(type->type) * kHashMultiplier + type->byref;
    switch (type->type)
    {
    case TarvicTypeEnum::ValueType:
    case TarvicTypeEnum::Class:
        return h0 * kHashMultiplier + SignExtended(type->data.klassIndex);
    case TarvicTypeEnum::Ptr:
    case TarvicTypeEnum::SzArray:
        return h0 * kHashMultiplier + TypeHash(type->data.type);
    case TarvicTypeEnum::GenericInst:
    {
        const TarvicGenericClass* genericClass = type->data.genericClass;
        // Uses the definition index and the arguments, not the record's address, so two separate
        // records for List<int> hash alike.
        uint64_t h = h0 * kHashMultiplier + SignExtended(genericClass->typeDefinitionIndex);
        const TarvicGenericInst* inst = genericClass->context.classInst;
        for (uint32_t i = 0; inst != nullptr && i < inst->typeArgc; ++i)
            h = h * kHashMultiplier + TypeHash(inst->typeArgv[i]);
        return h;
    }
    default:
        // Enough for int or string, where the kind says it all. Var, MVar and Array land here too
        // and collide with others of their kind; TypeEquals then separates them by parameter
        // index, or by rank and element type.
        return h0;
    }
}

// Compares by structure, since equal types can live in different records. A kind that the switch
// does not list is never equal here, even to itself.
bool TypeEquals(const TarvicType* a, const TarvicType* b)
{
    if (a->type != b->type || a->byref != b->byref)
        return false;
    switch (a->type)
    {
    case TarvicTypeEnum::Void:
    case TarvicTypeEnum::Boolean:
    case TarvicTypeEnum::Char:
    case TarvicTypeEnum::I1:
    case TarvicTypeEnum::U1:
    case TarvicTypeEnum::I2:
    case TarvicTypeEnum::U2:
    case TarvicTypeEnum::I4:
    case TarvicTypeEnum::U4:
    case TarvicTypeEnum::I8:
    case TarvicTypeEnum::U8:
    case TarvicTypeEnum::R4:
    case TarvicTypeEnum::R8:
    case TarvicTypeEnum::String:
    case TarvicTypeEnum::TypedByRef:
    case TarvicTypeEnum::I:
    case TarvicTypeEnum::U:
    case TarvicTypeEnum::Object:
        return true;
    case TarvicTypeEnum::Ptr:
    case TarvicTypeEnum::SzArray:
        return TypeEquals(a->data.type, b->data.type);
    case TarvicTypeEnum::ValueType:
    case TarvicTypeEnum::Class:
        return a->data.klassIndex == b->data.klassIndex;
    // Parameters are matched by index, not by position, so the first parameters of two different
    // definitions remain different types.
    case TarvicTypeEnum::Var:
    case TarvicTypeEnum::MVar:
        return a->data.genericParameterIndex == b->data.genericParameterIndex;
    case TarvicTypeEnum::Array:
        // The rank separates int[,] from int[,,], which have the same element type.
        return a->data.array->rank == b->data.array->rank && TypeEquals(a->data.array->etype, b->data.array->etype);
    case TarvicTypeEnum::GenericInst:
    {
        const TarvicGenericClass* x = b->data.genericClass;
        const TarvicGenericClass* y = a->data.genericClass;
        return x->typeDefinitionIndex == y->typeDefinitionIndex && GenericInstEquals(x->context.classInst, y->context.classInst);
    }
    default:
        return false;
    }
}

// Starts from the argument count, while TypeListHash starts from 0, so the two give different
// values for the same arguments: with one argument of hash H, this gives kHashMultiplier + H and
// TypeListHash gives H. They cannot stand in for each other in one table.
uint64_t GenericInstHash(const TarvicGenericInst* inst)
{
    if (inst == nullptr)
        return 0;
    uint64_t h = inst->typeArgc;
    for (uint32_t i = 0; i < inst->typeArgc; ++i)
        h = h * kHashMultiplier + TypeHash(inst->typeArgv[i]);
    return h;
}

bool GenericInstEquals(const TarvicGenericInst* a, const TarvicGenericInst* b)
{
    if (a == b)
        return true;
    // Reached only when the pointers differ, so a null here means that one side has no argument
    // list. That is not the same as an empty list.
    if (a == nullptr || b == nullptr)
        return false;
    return TypeListEquals(a->typeArgv, a->typeArgc, b->typeArgv, b->typeArgc);
}

// Accepts null elements, which count as 0; TypeListEquals takes two nulls in the same position as
// equal, so the pair agrees.
uint64_t TypeListHash(const TarvicType* const* types, uint32_t count)
{
    uint64_t h = 0;
    for (uint32_t i = 0; i < count; ++i)
        h = h * kHashMultiplier + (types[i] != nullptr ? TypeHash(types[i]) : 0);
    return h;
}

bool TypeListEquals(const TarvicType* const* a, uint32_t countA, const TarvicType* const* b, uint32_t countB)
{
    if (countA != countB)
        return false;
    for (uint32_t i = 0; i < countA; ++i)
    {
        // Saves a deep comparison for shared records. It also makes a type of a kind unknown to
        // TypeEquals equal to itself.
        if (a[i] == b[i])
            continue;
        if (a[i] == nullptr || b[i] == nullptr || !TypeEquals(a[i], b[i]))
            return false;
    }
    return true;
}

uint64_t GenericContextHash(const TarvicGenericContext& context)
{
    // Only the class part is multiplied, so the two positions are told apart: a list with hash H
    // gives H * kHashMultiplier as class arguments and H as method arguments.
    return (context.classInst != nullptr ? GenericInstHash(context.classInst) * kHashMultiplier : 0) +
           (context.methodInst != nullptr ? GenericInstHash(context.methodInst) : 0);
}

bool GenericContextEquals(const TarvicGenericContext& a, const TarvicGenericContext& b)
{
    return GenericInstEquals(a.classInst, b.classInst) && GenericInstEquals(a.methodInst, b.methodInst);
}

uint64_t GenericClassHash(const TarvicGenericClass* genericClass)
{
    // The context hash also takes in methodInst, which GenericClassEquals does not compare. Equal
    // records hash alike as long as methodInst is null, as it is in those made by
    // GetGenericClassByIndex.
    return SignExtended(genericClass->typeDefinitionIndex) * kHashMultiplier + GenericContextHash(genericClass->context);
}

bool GenericClassEquals(const TarvicGenericClass* a, const TarvicGenericClass* b)
{
    return a->typeDefinitionIndex == b->typeDefinitionIndex && GenericInstEquals(a->context.classInst, b->context.classInst);
}

uint64_t GenericMethodHash(const TarvicGenericMethod* method)
{
    // The token only spreads the entries. Tokens can repeat between images, so equality goes by
    // the address of the definition.
    return uint64_t(method->methodDefinition->token) * kHashMultiplier + GenericContextHash(method->context);
}

bool GenericMethodEquals(const TarvicGenericMethod* a, const TarvicGenericMethod* b)
{
    return a->methodDefinition == b->methodDefinition && GenericContextEquals(a->context, b->context);
}

// Inflation --------------------------------------------------------------------

const TarvicType* Generics::InflateType(const TarvicType* type, const TarvicGenericContext* context, bool inflateMethodVars)
{
    // With no context the input itself comes back, as it does for types that have nothing to
    // replace. Callers therefore cannot assume that the result is a new record or write to it.
    if (context == nullptr)
        return type;
    switch (type->type)
    {
    case TarvicTypeEnum::Var:
        return InflateParameter(type, context->classInst);
    case TarvicTypeEnum::MVar:
        // Without method arguments the parameter stays open. Inflating "U Map<U>(T value)" for
        // Box<int> turns T into int and leaves U as it is.
        return context->methodInst == nullptr ? type : InflateParameter(type, context->methodInst);
    case TarvicTypeEnum::SzArray:
    {
        // The copy keeps the array's own byref and attrs while the element type changes, so "ref
        // T[]" becomes "ref int[]".
        TarvicType* inflated = CopyType(type);
        inflated->data.type = InflateType(type->data.type, context, inflateMethodVars);
        return inflated;
    }
    case TarvicTypeEnum::Array:
    {
        TarvicType* inflated = CopyType(type);
        // CopyType shares the array record with the source, so a second record is needed before
        // etype is set. Writing through the shared one would change the definition's type for
        // everyone.
        auto* array = static_cast<TarvicArrayType*>(MetadataCalloc(1, sizeof(TarvicArrayType)));
        *array = *type->data.array;
        array->etype = InflateType(type->data.array->etype, context, inflateMethodVars);
        inflated->data.array = array;
        return inflated;
    }
    case TarvicTypeEnum::GenericInst:
    {
        const TarvicGenericClass* genericClass = type->data.genericClass;
        TarvicType* inflated = CopyType(type);
        // The arguments are inflated before the call, so nested instances have taken and released
        // the cache mutex by the time this lookup takes it. Dictionary<string, T> with T = int
        // asks for the shared record of Dictionary<string, int>.
        inflated->data.genericClass =
            GetGenericClassByIndex(genericClass->typeDefinitionIndex, InflateInst(genericClass->context.classInst, context));
        return inflated;
    }
    default:
        return type;
    }
}

const TarvicParameterInfo* Generics::InflateParameters(const TarvicParameterInfo* parameters, uint8_t count,
                                                       const TarvicGenericContext* context, bool inflateMethodVars)
{
    // An empty list is null, so readers must go by the count before they touch the array.
    if (count == 0)
        return nullptr;
    auto* inflated = static_cast<TarvicParameterInfo*>(MetadataCalloc(count, sizeof(TarvicParameterInfo)));
    for (uint8_t i = 0; i < count; ++i)
    {
        inflated[i].name = parameters[i].name;
        inflated[i].position = parameters[i].position;
        inflated[i].token = parameters[i].token;
        inflated[i].parameterType = InflateType(parameters[i].parameterType, context, inflateMethodVars);
    }
    return inflated;
}

// Generic classes ----------------------------------------------------------------

TarvicGenericClass* Generics::GetGenericClass(const TarvicClass* definition, const TarvicGenericInst* classInst)
{
    return GetGenericClassByIndex(MetadataCache::TypeDefinitionIndexOf(definition), classInst);
}

TarvicGenericClass* Generics::GetGenericClassByIndex(int32_t typeDefinitionIndex, const TarvicGenericInst* classInst)
{
    // A search key on the stack. The record made from it holds the classInst pointer itself, so
    // the argument list must live as long as the record does.
    TarvicGenericClass candidate{typeDefinitionIndex, {classInst, nullptr}, nullptr};
    os::FastAutoLock lock(&GenericClassCacheMutex());
    GenericClassSet& set = GenericClasses();
    auto it = set.find(GenericClassSet::key_type::Of(&candidate));
    if (it != set.end())
        return it->value;
    auto* genericClass = static_cast<TarvicGenericClass*>(MetadataAllocGenericClass());
    *genericClass = candidate;
    // The key must point to the allocated record and not to the candidate, which is gone when this
    // call returns.
    set.insert(GenericClassSet::key_type::Of(genericClass));
    return genericClass;
}

// Puts an existing record in the set, so a later lookup with the same definition index and equal
// arguments returns that record and does not allocate another.
void Generics::RegisterGenericClass(TarvicGenericClass* genericClass)
{
    GenericClasses().insert(GenericClassSet::key_type::Of(genericClass));
}

// Methods ----------------------------------------------------------------------

const TarvicMethodInfo* Generics::MethodFromGenericMethod(const TarvicGenericMethod* genericMethod)
{
    // InflateGenericMethod gives null for arguments nested too deeply, and its result is passed
    // straight in here.
    if (genericMethod == nullptr)
        return nullptr;
    // Held over the whole build. The record enters the cache half-filled, so other threads have to
    // wait here until it is complete; only a nested call on this thread can see it earlier.
    os::FastAutoLock lock(&ClassLock());
    InflatedMethodMap& cache = InflatedMethods();
    auto it = cache.find(InflatedMethodMap::key_type::Of(*genericMethod));
    if (it != cache.end())
        return it->second;

    const TarvicMethodInfo* definition = genericMethod->methodDefinition;
    TarvicClass* declaringClass = definition->klass;
    // With class arguments the method belongs to the instance class, such as Box<int>. With method
    // arguments alone it stays on the class that declares the definition.
    if (genericMethod->context.classInst != nullptr)
        declaringClass = GenericClass::GetClass(GetGenericClass(definition->klass, genericMethod->context.classInst));

    // In the cache before it is filled: a nested request for the same
    // generic method gets this record.
    auto* method = static_cast<TarvicMethodInfo*>(MetadataCalloc(1, sizeof(TarvicMethodInfo)));
    cache.insert(std::make_pair(InflatedMethodMap::key_type::Of(*genericMethod), method));

    method->name = definition->name;
    method->klass = declaringClass;
    method->customAttributeIndex = definition->customAttributeIndex;
    method->token = definition->token;
    method->flags = definition->flags;
    method->iflags = definition->iflags;
    method->slot = definition->slot;
    method->parametersCount = definition->parametersCount;
    method->isInflated = 1;
    method->isGeneric = 0;
    method->returnType = InflateType(definition->returnType, &genericMethod->context);
    method->parameters = InflateParameters(definition->parameters, definition->parametersCount, &genericMethod->context);
    // The pointer is kept, so the generic method passed in must outlive this record.
    // GenericMethodDataClass tests it before it reads rgctxData.
    method->genericMethod = genericMethod;

    // With method arguments the record gets its own runtime data. Without them it may still be
    // open, as Map<U> is on Box<int>, so it takes the definition's metadata and its isGeneric
    // value.
    if (genericMethod->context.methodInst != nullptr)
    {
        const TarvicMethodDefinition* metadata = definition->methodDefinition;
        method->rgctxData = metadata != nullptr
                                ? BuildRuntimeGenericData(metadata->rgctxStartIndex, metadata->rgctxCount, &genericMethod->context)
                                : nullptr;
    }
    else
    {
        method->methodDefinition = definition->methodDefinition;
        method->isGeneric = definition->isGeneric;
        if (declaringClass != nullptr && declaringClass->genericClass == nullptr)
            method->genericContainer = definition->genericContainer;
    }

    // Entry point and invoker are set last, after the runtime data. A nested request made while
    // that data was built could store this record's address but not yet call through it.
    method->methodPointer =
        MetadataCache::GetGenericMethodPointer(definition, genericMethod->context.classInst, genericMethod->context.methodInst);
    method->invoker =
        MetadataCache::GetGenericMethodInvoker(definition, genericMethod->context.classInst, genericMethod->context.methodInst);
    return method;
}

// The class argument is ignored; the declaring class follows from context->classInst. The context
// must not be null, as both of its lists are read here.
const TarvicMethodInfo* Generics::InflateMethod(const TarvicMethodInfo* definition, TarvicClass*, const TarvicGenericContext* context)
{
    return MethodFromGenericMethod(MetadataCache::GetGenericMethod(definition, context->classInst, context->methodInst));
}

const TarvicGenericMethod* Generics::InflateGenericMethod(const TarvicGenericMethod* genericMethod, const TarvicGenericContext* context)
{
    if (genericMethod == nullptr)
        return nullptr;
    // The limit applies to the lists after substitution: List<T> measures 1 as written, but 3 once
    // T is List<List<int>>.
    const TarvicGenericInst* classInst = InflateInst(genericMethod->context.classInst, context);
    const TarvicGenericInst* methodInst = InflateInst(genericMethod->context.methodInst, context);
    if (MeasureGenericNesting(classInst) > kMaximumGenericNesting || MeasureGenericNesting(methodInst) > kMaximumGenericNesting)
        return nullptr;
    // The definition stays the same; only the two argument lists have changed.
    return MetadataCache::GetGenericMethod(genericMethod->methodDefinition, classInst, methodInst);
}

// Adds up over the arguments and takes the larger of the two lists only inside one argument. Width
// therefore counts like depth: the list <List<int>, List<int>> measures 1 + 1 = 2, the same as
// <List<List<int>>>.
uint32_t Generics::MeasureGenericNesting(const TarvicGenericInst* inst)
{
    if (inst == nullptr)
        return 0;
    uint32_t measure = 0;
    for (uint32_t i = 0; i < inst->typeArgc; ++i)
    {
        const TarvicType* argument = inst->typeArgv[i];
        // Only generic instances count. An int adds 0, and so does an array, whatever its element
        // type is.
        if (argument->type != TarvicTypeEnum::GenericInst)
            continue;
        const TarvicGenericContext& context = argument->data.genericClass->context;
        measure += 1 + std::max(MeasureGenericNesting(context.classInst), MeasureGenericNesting(context.methodInst));
    }
    return measure;
}

const TarvicRgctxData* Generics::BuildRuntimeGenericData(int32_t firstIndex, int32_t count, const TarvicGenericContext* context)
{
    // -1 stands for no data at all, unlike a count of 0, which still returns a non-null block with
    // one zeroed entry.
    if (firstIndex == -1)
        return nullptr;
    auto* data = static_cast<TarvicRgctxData*>(MetadataCalloc(size_t(count > 0 ? count : 1), sizeof(TarvicRgctxData)));
    const MetadataFile& file = MetadataCache::File();
    for (int32_t i = 0; i < count; ++i)
    {
        // Entry firstIndex + i always fills slot i, even when nothing is stored, because generated
        // code addresses the slots by that fixed position.
        const TarvicRgctxDefinition* entry = file.RgctxEntry(firstIndex + i);
        switch (entry->type)
        {
        case 1:
            data[i].type = InflateType(MetadataCache::TypeFromIndex(entry->data), context);
            break;
        case 2:
            // Creates the class if needed, which can lead to further generic instances being built
            // before this array is finished.
            data[i].klass = Class::FromType(InflateType(MetadataCache::TypeFromIndex(entry->data), context));
            break;
        case 3:
            // May come back to the method whose data is being built; the cache then returns that
            // unfinished record and the recursion ends. The slot stays null when the nesting limit
            // is passed, and GenericDataMethodSlow raises an exception on it.
            data[i].method = MethodFromGenericMethod(InflateGenericMethod(MetadataCache::GenericMethodFromIndex(entry->data), context));
            break;
        // GenericDataMethodSlow fills this slot on first use. It looks one place after the callee,
        // so with a method in slot 5 the entry belongs in slot 6, and the two must stay next to
        // each other.
        case 4:
            // Left null: finding an entry may intern the shared form of the
            // arguments, which waits for locks this build may hold.
            break;
        default:
            break;
        }
    }
    return data;
}
} // namespace tarvic::vm
