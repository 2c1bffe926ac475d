#include "libtarvic/include/vm/ArrayClass.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/MetadataAlloc.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Type.h"
#include "libtarvic/os/FastMutex.h"
#include "Runtime/Logging/Assert.h"
#include "libtarvic/vm/Internal/TaggedKey.h"

namespace tarvic::vm
{
namespace
{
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

// One implementation source of the array interface methods: a System.Array
// method named "InternalArray__..." and the interface method it serves.
struct InternalArrayEntry
{
    std::string fullName;
    const TarvicMethodInfo* arrayMethod = nullptr;
    const TarvicMethodInfo* interfaceMethod = nullptr;
};

// Under the class lock; built once, on the first array class set up.
std::vector<InternalArrayEntry>& InternalArrayMethodTable()
{
    static std::vector<InternalArrayEntry>* s_Table = new std::vector<InternalArrayEntry>();
    return *s_Table;
}

constexpr char kInternalArrayPrefix[] = "InternalArray__";
constexpr char kCollectionPrefix[] = "InternalArray__ICollection_";
constexpr char kEnumerablePrefix[] = "InternalArray__IEnumerable_";

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The last method of the interface's generic definition with that name.
const TarvicMethodInfo* LastMethodNamed(TarvicClass* interface, const char* name)
{
    Class::Init(interface);
    const TarvicMethodInfo** methods = LoadPublished(interface->methods);
    const TarvicMethodInfo* found = nullptr;
    for (uint16_t i = 0; methods != nullptr && i < interface->methodCount; ++i)
        if (std::strcmp(methods[i]->name, name) == 0)
            found = methods[i];
    return found;
}

void BuildInternalArrayMethodTable()
{
    std::vector<InternalArrayEntry>& table = InternalArrayMethodTable();
    if (!table.empty())
        return;
    table.reserve(13);
    TarvicClass* arrayClass = g_CoreClasses.arrayClass;
    Class::Init(arrayClass);
    const TarvicMethodInfo** methods = LoadPublished(arrayClass->methods);
    for (uint16_t i = 0; methods != nullptr && i < arrayClass->methodCount; ++i)
    {
        const TarvicMethodInfo* method = methods[i];
        if (!StartsWith(method->name, kInternalArrayPrefix))
            continue;
        TarvicClass* interface = nullptr;
        const char* shortName = nullptr;
        const char* interfaceName = nullptr;
        if (StartsWith(method->name, kCollectionPrefix))
        {
            interface = g_CoreClasses.genericICollectionClass;
            shortName = method->name + std::strlen(kCollectionPrefix);
            interfaceName = "System.Collections.Generic.ICollection`1.";
        }
        else if (StartsWith(method->name, kEnumerablePrefix))
        {
            interface = g_CoreClasses.genericIEnumerableClass;
            shortName = method->name + std::strlen(kEnumerablePrefix);
            interfaceName = "System.Collections.Generic.IEnumerable`1.";
        }
        else
        {
            interface = g_CoreClasses.genericIListClass;
            shortName = method->name + std::strlen(kInternalArrayPrefix);
            interfaceName = "System.Collections.Generic.IList`1.";
        }
        if (interface == nullptr)
            continue;
        const TarvicMethodInfo* interfaceMethod = LastMethodNamed(interface, shortName);
        if (interfaceMethod == nullptr)
            continue;
        table.push_back({std::string(interfaceName) + shortName, method, interfaceMethod});
    }
}

bool IsVector(const TarvicClass* klass)
{
    return klass->byvalType->type == TarvicTypeEnum::SzArray;
}

// The generic interfaces an array of the element implements, one per
// argument: IList<T>, ICollection<T> and IEnumerable<T> in this order.
TarvicClass* const* ArrayInterfaceDefinitions()
{
    static TarvicClass* s_Definitions[3];
    s_Definitions[0] = g_CoreClasses.genericIListClass;
    s_Definitions[1] = g_CoreClasses.genericICollectionClass;
    s_Definitions[2] = g_CoreClasses.genericIEnumerableClass;
    return s_Definitions;
}

// The method counts of the three interfaces together: the vtable room one
// class of the array interface list takes.
uint32_t ArrayInterfaceMethodCount()
{
    uint32_t count = 0;
    for (int i = 0; i < 3; ++i)
        if (ArrayInterfaceDefinitions()[i] != nullptr)
            count += ArrayInterfaceDefinitions()[i]->methodCount;
    return count;
}

TarvicClass* InterfaceInstance(TarvicClass* definition, const TarvicType* argument)
{
    const TarvicGenericInst* inst = MetadataCache::GetGenericInst(&argument, 1);
    return GenericClass::GetClass(Generics::GetGenericClass(definition, inst));
}

// The interface-method implementation of an array class: the System.Array
// method, instantiated for the interface's argument when it is generic, under
// the interface method's full name. The slot gets the entry that takes the
// array as void*.
const TarvicMethodInfo* NewInterfaceImplementation(TarvicClass* klass, const InternalArrayEntry& entry, const TarvicType* argument,
                                                   TarvicMethodPointer* slotCode)
{
    const TarvicMethodInfo* source = entry.arrayMethod;
    auto* method = static_cast<TarvicMethodInfo*>(MetadataCalloc(1, sizeof(TarvicMethodInfo)));
    auto* name = static_cast<char*>(MetadataCalloc(entry.fullName.size() + 1, 1));
    std::memcpy(name, entry.fullName.c_str(), entry.fullName.size());
    method->name = name;
    method->klass = klass;
    if (source->isGeneric)
    {
        const TarvicGenericInst* methodInst = MetadataCache::GetGenericInst(&argument, 1);
        const TarvicGenericMethod* genericInstance = MetadataCache::GetGenericMethod(source, nullptr, methodInst);
        const TarvicMethodInfo* instance = Generics::MethodFromGenericMethod(genericInstance);
        method->isInflated = 1;
        method->genericMethod = genericInstance;
        method->rgctxData = instance->rgctxData;
        source = instance;
    }
    method->methodPointer = source->methodPointer;
    *slotCode = MetadataCache::GetObjectEntry(source);
    method->invoker = source->invoker;
    method->returnType = source->returnType;
    method->parametersCount = source->parametersCount;
    method->parameters = source->parameters;
    method->slot = source->slot;
    // An instance converted code never asked for: the call raises the
    // missing-code error instead of jumping to null.
    if (method->methodPointer == nullptr)
        *slotCode = method->methodPointer = MetadataCache::GetUnresolvedCallStub(method);
    return method;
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
    uint32_t interfaceClassCount = 0;
    if (vector)
    {
        std::vector<TarvicClass*> interfaceClasses;
        ArrayClass::CollectArrayInterfaces(elementClass, interfaceClasses);
        interfaceClassCount = uint32_t(interfaceClasses.size());
    }
    // Sized once here: the set-up never moves the class.
    const uint32_t vtableRoom = arrayClass->vtableCount + interfaceClassCount * ArrayInterfaceMethodCount();
    KORVA_ASSERT(vtableRoom <= UINT16_MAX);
    const uint16_t vtableCount = uint16_t(vtableRoom);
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
    klass->interfacesCount = vector ? 3 : 0;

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

void ArrayClass::CollectArrayInterfaces(TarvicClass* elementClass, std::vector<TarvicClass*>& out)
{
    for (TarvicClass* klass = elementClass; klass != nullptr; klass = klass->parent)
    {
        if (klass != elementClass &&
            (HasClassFlag(klass, ClassFlag::ValueType) || klass == g_CoreClasses.valueTypeClass || klass == g_CoreClasses.enumClass))
            break;
        out.push_back(klass);
        void* iterator = nullptr;
        while (TarvicClass* interface = Class::GetInterfaces(klass, &iterator))
            out.push_back(interface);
    }
}

void ArrayClass::SetupInterfaces(TarvicClass* klass)
{
    if (!IsVector(klass) || klass->interfacesCount == 0 || LoadPublished(klass->implementedInterfaces) != nullptr)
        return;
    const TarvicType* argument = klass->elementClass->byvalType;
    auto** interfaces = static_cast<TarvicClass**>(MetadataCalloc(3, sizeof(TarvicClass*)));
    for (int i = 0; i < 3; ++i)
        interfaces[i] = InterfaceInstance(ArrayInterfaceDefinitions()[i], argument);
    Publish(klass->implementedInterfaces, interfaces);
}

void ArrayClass::SetupVTable(TarvicClass* klass)
{
    SetupCastClass(klass);
    const TarvicClass* arrayClass = klass->parent;
    if (klass->interfaceOffsets == nullptr)
    {
        std::vector<TarvicClass*> interfaceClasses;
        if (IsVector(klass))
            CollectArrayInterfaces(klass->elementClass, interfaceClasses);
        const uint32_t count = arrayClass->interfaceOffsetsCount + 3 * uint32_t(interfaceClasses.size());
        if (count != 0)
        {
            auto* offsets = static_cast<TarvicRuntimeInterfaceOffsetPair*>(MetadataCalloc(count, sizeof(TarvicRuntimeInterfaceOffsetPair)));
            std::copy(arrayClass->interfaceOffsets, arrayClass->interfaceOffsets + arrayClass->interfaceOffsetsCount, offsets);
            uint32_t next = arrayClass->interfaceOffsetsCount;
            int32_t slot = arrayClass->vtableCount;
            for (TarvicClass* interfaceClass : interfaceClasses)
            {
                for (int i = 0; i < 3; ++i)
                {
                    TarvicClass* definition = ArrayInterfaceDefinitions()[i];
                    offsets[next].interfaceType = InterfaceInstance(definition, interfaceClass->byvalType);
                    offsets[next].offset = slot;
                    ++next;
                    slot += definition->methodCount;
                }
            }
            KORVA_ASSERT(count <= UINT16_MAX && slot <= klass->vtableCount);
            klass->interfaceOffsetsCount = uint16_t(count);
            Publish(klass->interfaceOffsets, offsets);
        }
    }
    const uint16_t inherited = std::min(klass->vtableCount, arrayClass->vtableCount);
    std::copy(VTableOf(arrayClass), VTableOf(arrayClass) + inherited, VTableOf(klass));
    SetupMethods(klass);
}

void ArrayClass::SetupMethods(TarvicClass* klass)
{
    if (LoadPublished(klass->methods) != nullptr)
        return;
    BuildInternalArrayMethodTable();
    const std::vector<InternalArrayEntry>& table = InternalArrayMethodTable();
    const uint32_t rank = klass->rank;

    // Which table entries serve which interface offset; counted before the
    // method array is sized, so that generic interfaces System.Array itself
    // may have also find room.
    struct Implementation
    {
        const TarvicRuntimeInterfaceOffsetPair* offset;
        const InternalArrayEntry* entry;
    };
    std::vector<Implementation> implementations;
    const TarvicRuntimeInterfaceOffsetPair* offsets = LoadPublished(klass->interfaceOffsets);
    for (uint16_t i = 0; offsets != nullptr && i < klass->interfaceOffsetsCount; ++i)
    {
        const TarvicGenericClass* genericClass = offsets[i].interfaceType->genericClass;
        if (genericClass == nullptr)
            continue;
        const TarvicClass* definition = GenericClass::GetTypeDefinition(genericClass);
        for (const InternalArrayEntry& entry : table)
            if (entry.interfaceMethod->klass == definition)
                implementations.push_back({&offsets[i], &entry});
    }

    const uint32_t count = (rank > 1 ? 5 : 4) + uint32_t(implementations.size());
    KORVA_ASSERT(count <= UINT16_MAX);
    auto** methods = static_cast<const TarvicMethodInfo**>(MetadataCalloc(count, sizeof(TarvicMethodInfo*)));
    const TarvicType* int32Type = g_CoreClasses.int32Class->byvalType;
    const TarvicType* voidType = g_CoreClasses.voidClass->byvalType;
    const TarvicType* elementType = klass->elementClass->byvalType;

    // Indices first, then lower bounds and lengths, or the stored value.
    const TarvicType* parameters[2 * 255];
    std::fill(parameters, parameters + 2 * rank, int32Type);
    uint32_t next = 0;
    methods[next++] = NewArrayMethod(klass, ".ctor", voidType, uint8_t(rank), parameters);
    if (rank > 1)
        methods[next++] = NewArrayMethod(klass, ".ctor", voidType, uint8_t(2 * rank), parameters);
    parameters[rank] = elementType;
    methods[next++] = NewArrayMethod(klass, "Set", voidType, uint8_t(rank + 1), parameters);
    methods[next++] = NewArrayMethod(klass, "Address", klass->elementClass->thisType, uint8_t(rank), parameters);
    methods[next++] = NewArrayMethod(klass, "Get", elementType, uint8_t(rank), parameters);

    for (const Implementation& implementation : implementations)
    {
        const TarvicGenericInst* arguments = implementation.offset->interfaceType->genericClass->context.classInst;
        TarvicMethodPointer code = nullptr;
        const TarvicMethodInfo* method = NewInterfaceImplementation(klass, *implementation.entry, arguments->typeArgv[0], &code);
        methods[next++] = method;
        const uint32_t slot = uint32_t(implementation.offset->offset) + implementation.entry->interfaceMethod->slot;
        if (slot < klass->vtableCount)
        {
            TarvicVirtualInvokeData& entry = VTableOf(klass)[slot];
            entry.methodPtr = code;
            entry.method = method;
        }
    }
    klass->methodCount = uint16_t(count);
    Publish(klass->methods, methods);
}

TarvicMethodInfo* ArrayClass::NewArrayMethod(TarvicClass* klass, const char* name, const TarvicType* returnType, uint8_t parameterCount,
                                             const TarvicType* const* parameterTypes)
{
    auto* method = static_cast<TarvicMethodInfo*>(MetadataCalloc(1, sizeof(TarvicMethodInfo)));
    method->name = name;
    method->klass = klass;
    method->flags = kMemberAccessPublic;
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
