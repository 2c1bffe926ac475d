#include "libtarvic/include/vm/ArrayClass.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/MetadataAlloc.h"
#include "libtarvic/include/vm/Type.h"
#include "libtarvic/os/FastMutex.h"
#include "libtarvic/vm/Internal/TaggedKey.h"

namespace tarvic::vm
{
namespace
{
constexpr uint16_t kMethodAttributePublic = 0x0006;
constexpr uint16_t kMethodAttributeRuntimeSpecialName = 0x1000;
constexpr uint16_t kMethodImplAttributeRuntime = 0x0003;
constexpr uint16_t kMethodImplAttributeInternalCall = 0x1000;
constexpr uint16_t kNoSlot = 0xffff;

struct ElementTypeHash
{
    uint64_t operator()(const TarvicType* type) const { return TypeHash(type); }
};

struct ElementTypeEqual
{
    bool operator()(const TarvicType* a, const TarvicType* b) const { return TypeEquals(a, b); }
};

struct RankedElement
{
    const TarvicType* element = nullptr;
    uint32_t rank = 0;
};

struct RankedElementHash
{
    uint64_t operator()(const RankedElement& key) const { return TypeHash(key.element) * key.rank; }
};

struct RankedElementEqual
{
    bool operator()(const RankedElement& a, const RankedElement& b) const { return a.rank == b.rank && TypeEquals(a.element, b.element); }
};

using VectorClassMap = TaggedDenseMap<const TarvicType*, TarvicClass*, ElementTypeHash, ElementTypeEqual>;
using MultiDimensionalClassMap = TaggedDenseMap<RankedElement, TarvicClass*, RankedElementHash, RankedElementEqual>;

// Both under the class lock.
VectorClassMap& VectorClasses()
{
    static VectorClassMap* s_Map = []
    {
        auto* map = new VectorClassMap();
        PrepareTaggedContainer(*map);
        return map;
    }();
    return *s_Map;
}

MultiDimensionalClassMap& MultiDimensionalClasses()
{
    static MultiDimensionalClassMap* s_Map = []
    {
        auto* map = new MultiDimensionalClassMap();
        PrepareTaggedContainer(*map);
        return map;
    }();
    return *s_Map;
}

// "Int32[]", "Int32[,]", "Int32[*]", in metadata memory.
const char* ArrayClassName(const char* elementName, uint32_t rank, bool bounded)
{
    std::string name = elementName;
    name += '[';
    name.append(rank > 1 ? rank - 1 : 0, ',');
    if (rank == 1 && bounded)
        name += '*';
    name += ']';
    auto* copy = static_cast<char*>(MetadataCalloc(name.size() + 1, 1));
    std::memcpy(copy, name.c_str(), name.size());
    return copy;
}

bool ElementHasReferences(const TarvicClass* element)
{
    return Type::IsReference(element->byvalType) || HasClassFlag(element, ClassFlag::HasReferences);
}

TarvicClass* SignedCastClass(TarvicClass* klass)
{
    if (klass == g_CoreClasses.sbyteClass)
        return g_CoreClasses.byteClass;
    if (klass == g_CoreClasses.uint16Class)
        return g_CoreClasses.int16Class;
    if (klass == g_CoreClasses.uint32Class)
        return g_CoreClasses.int32Class;
    if (klass == g_CoreClasses.uint64Class || klass == g_CoreClasses.intPtrClass || klass == g_CoreClasses.uintPtrClass)
        return g_CoreClasses.int64Class;
    return klass;
}
} // namespace

TarvicClass* Class::GetBoundedArrayClass(TarvicClass* elementClass, uint32_t rank, bool bounded)
{
    os::FastAutoLock lock(&ClassLock());
    const bool vector = rank < 2 && !bounded;
    // A vector is one-dimensional whatever rank it was asked for.
    if (vector)
        rank = 1;
    const TarvicType* elementType = elementClass->byvalType;
    if (vector)
    {
        auto it = VectorClasses().find(VectorClassMap::key_type::Of(elementType));
        if (it != VectorClasses().end())
            return it->second;
    }
    else
    {
        auto it = MultiDimensionalClasses().find(MultiDimensionalClassMap::key_type::Of(RankedElement{elementType, rank}));
        if (it != MultiDimensionalClasses().end())
            return it->second;
    }

    TarvicClass* arrayClass = g_CoreClasses.arrayClass;
    Init(arrayClass);
    const uint16_t vtableCount = arrayClass->vtableCount;
    auto* klass = static_cast<TarvicClass*>(MetadataCalloc(1, sizeof(TarvicClass) + vtableCount * sizeof(TarvicVirtualInvokeData)));
    klass->image = elementClass->image;
    klass->namespaze = elementClass->namespaze;
    klass->name = ArrayClassName(elementClass->name, rank, bounded);
    klass->parent = arrayClass;
    klass->flags = ArrayClass::kTypeAttributes;
    klass->rank = uint8_t(rank);
    klass->instanceSize = arrayClass->instanceSize;
    klass->actualSize = arrayClass->actualSize;
    klass->minimumAlignment = arrayClass->minimumAlignment;
    SetupFields(elementClass);
    klass->elementSize = uint32_t(GetArrayElementSize(elementClass));
    klass->nativeSize = -1;
    klass->threadStaticFieldsOffset = -1;
    klass->genericContainerIndex = -1;
    SetClassFlag(klass, ClassFlag::HasReferences, ElementHasReferences(elementClass));
    // Its sizes are final here: the field layout would take the parent's
    // has-references bit over the element's.
    SetClassFlag(klass, ClassFlag::SizeInited);
    klass->elementClass = elementClass;

    auto* byval = static_cast<TarvicType*>(MetadataCalloc(1, sizeof(TarvicType)));
    if (vector)
    {
        byval->type = TarvicTypeEnum::SzArray;
        byval->data.type = elementType;
    }
    else
    {
        auto* arrayType = static_cast<TarvicArrayType*>(MetadataCalloc(1, sizeof(TarvicArrayType)));
        arrayType->etype = elementType;
        arrayType->rank = uint8_t(rank);
        byval->type = TarvicTypeEnum::Array;
        byval->data.array = arrayType;
    }
    auto* byref = static_cast<TarvicType*>(MetadataCalloc(1, sizeof(TarvicType)));
    *byref = *byval;
    byref->byref = 1;
    klass->byvalType = byval;
    klass->thisType = byref;
    klass->vtableCount = vtableCount;

    if (vector)
        VectorClasses().insert(std::make_pair(VectorClassMap::key_type::Of(elementType), klass));
    else
        MultiDimensionalClasses().insert(std::make_pair(MultiDimensionalClassMap::key_type::Of(RankedElement{elementType, rank}), klass));
    return klass;
}

void ArrayClass::SetupCastClass(TarvicClass* klass)
{
    TarvicClass* element = klass->elementClass;
    TarvicClass* cast = element;
    if (HasClassFlag(element, ClassFlag::Enum) && element->elementClass != nullptr)
        cast = element->elementClass;
    klass->castClass = SignedCastClass(cast);
    SetClassFlag(klass, ClassFlag::HasReferences, ElementHasReferences(element));
}

void ArrayClass::SetupVTable(TarvicClass* klass)
{
    SetupCastClass(klass);
    const TarvicClass* arrayClass = klass->parent;
    if (arrayClass->interfaceOffsetsCount != 0 && klass->interfaceOffsets == nullptr)
    {
        auto* offsets = static_cast<TarvicRuntimeInterfaceOffsetPair*>(
            MetadataCalloc(arrayClass->interfaceOffsetsCount, sizeof(TarvicRuntimeInterfaceOffsetPair)));
        std::copy(arrayClass->interfaceOffsets, arrayClass->interfaceOffsets + arrayClass->interfaceOffsetsCount, offsets);
        klass->interfaceOffsetsCount = arrayClass->interfaceOffsetsCount;
        Publish(klass->interfaceOffsets, offsets);
    }
    const uint16_t inherited = std::min(klass->vtableCount, arrayClass->vtableCount);
    std::copy(VTableOf(arrayClass), VTableOf(arrayClass) + inherited, VTableOf(klass));
    SetupMethods(klass);
}

void ArrayClass::SetupMethods(TarvicClass* klass)
{
    if (LoadPublished(klass->methods) != nullptr)
        return;
    const uint32_t rank = klass->rank;
    const uint16_t count = uint16_t(rank > 1 ? 5 : 4);
    auto** methods = static_cast<const TarvicMethodInfo**>(MetadataCalloc(count, sizeof(TarvicMethodInfo*)));
    const TarvicType* int32Type = g_CoreClasses.int32Class->byvalType;
    const TarvicType* voidType = g_CoreClasses.voidClass->byvalType;
    const TarvicType* elementType = klass->elementClass->byvalType;

    // Indices first, then lower bounds and lengths, or the stored value.
    const TarvicType* parameters[2 * 255];
    std::fill(parameters, parameters + 2 * rank, int32Type);
    uint16_t next = 0;
    methods[next++] = NewArrayMethod(klass, ".ctor", voidType, uint8_t(rank), parameters);
    if (rank > 1)
        methods[next++] = NewArrayMethod(klass, ".ctor", voidType, uint8_t(2 * rank), parameters);
    parameters[rank] = elementType;
    methods[next++] = NewArrayMethod(klass, "Set", voidType, uint8_t(rank + 1), parameters);
    methods[next++] = NewArrayMethod(klass, "Address", klass->elementClass->thisType, uint8_t(rank), parameters);
    methods[next++] = NewArrayMethod(klass, "Get", elementType, uint8_t(rank), parameters);
    klass->methodCount = count;
    Publish(klass->methods, methods);
}

TarvicMethodInfo* ArrayClass::NewArrayMethod(TarvicClass* klass, const char* name, const TarvicType* returnType, uint8_t parameterCount,
                                             const TarvicType* const* parameterTypes)
{
    auto* method = static_cast<TarvicMethodInfo*>(MetadataCalloc(1, sizeof(TarvicMethodInfo)));
    method->name = name;
    method->klass = klass;
    method->flags = kMethodAttributePublic;
    method->iflags = kMethodImplAttributeInternalCall;
    method->slot = kNoSlot;
    method->returnType = returnType;
    method->parametersCount = parameterCount;
    if (parameterCount != 0)
    {
        auto* parameters = static_cast<TarvicParameterInfo*>(MetadataCalloc(parameterCount, sizeof(TarvicParameterInfo)));
        for (uint8_t i = 0; i < parameterCount; ++i)
        {
            parameters[i].position = i;
            parameters[i].parameterType = parameterTypes[i];
        }
        method->parameters = parameters;
    }
    if (std::strcmp(name, ".ctor") == 0)
        method->flags |= kMethodAttributeSpecialName | kMethodAttributeRuntimeSpecialName;
    else
        method->iflags |= kMethodImplAttributeRuntime;
    return method;
}
} // namespace tarvic::vm
