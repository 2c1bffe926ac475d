/*
 * Builds the class record of a generic instance from its definition and type arguments, and fills
 * the instance's member arrays on request. GetClass first probes a table of finished classes
 * without a lock; on a miss it takes the class lock, builds the record if none is cached, and adds
 * it to the table once no build is in progress. The Setup methods then read arrays the definition
 * has already published, inflate the entries with the instance's context and publish the result.
 * Table writes, the build depth and cachedClass are all handled under the class lock.
 */
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/MetadataAlloc.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/os/FastMutex.h"

namespace tarvic::vm
{
namespace
{
const char kMissingDefinitionMessage[] =
    "TARVIC encountered a managed type which it cannot convert ahead-of-time. The type uses generic or array types which are nested "
    "beyond the maximum depth which can be converted.";

// Makes a fresh record on each call. The by-value and by-reference forms of an instance need
// separate records, because byref is part of a type's hash and equality.
TarvicType* NewGenericInstanceType(TarvicGenericClass* genericClass, bool byref)
{
    auto* type = static_cast<TarvicType*>(MetadataCalloc(1, sizeof(TarvicType)));
    type->data.genericClass = genericClass;
    type->type = TarvicTypeEnum::GenericInst;
    type->byref = byref ? 1 : 0;
    return type;
}

// Built instance classes by the address of their generic-class record, read
// without the class lock. A record's cached class is stored before it is
// filled (its parent may lead back to it), so an entry is added only by a
// locked lookup while no instance is being built: everything the class holds
// then was written before the key's release store. A full table only sends
// lookups to the locked path, and so does a table of an earlier start of the
// runtime, whose records were freed with its metadata.
constexpr size_t kBuiltSlots = 4096;
// Stopping at 3072 of 4096 entries keeps at least 1024 keys null, so the probe loop in AddBuilt,
// which has no bound of its own, ends at a free slot.
constexpr size_t kBuiltLimit = kBuiltSlots / 4 * 3;

struct BuiltSlot
{
    // A null key marks a free slot and ends a probe. Clearing a single entry would therefore hide
    // entries that were placed beyond it; keys are cleared together or not at all.
    std::atomic<const TarvicGenericClass*> key{nullptr};
    std::atomic<TarvicClass*> klass{nullptr};
};

BuiltSlot s_Built[kBuiltSlots];
std::atomic<uint32_t> s_BuiltGeneration{0};
size_t s_BuiltCount = 0; // under the class lock
// The thread that holds the lock can enter GetClass again through a parent or declaring type, so
// this is a depth and not a flag.
int s_BuildDepth = 0;    // under the class lock

size_t BuiltHome(const TarvicGenericClass* genericClass)
{
    const auto bits = reinterpret_cast<uintptr_t>(genericClass);
    // The multiplication comes before the last shift, which keeps the top 64 - 52 = 12 bits: 0 to
    // 4095, one value for each slot. A larger kBuiltSlots needs a smaller shift, or the added
    // slots are never a home slot.
    return static_cast<size_t>((uint64_t(bits) >> 4) * 0x9E3779B97F4A7C15ull >> 52) & (kBuiltSlots - 1);
}

TarvicClass* FindBuilt(const TarvicGenericClass* genericClass)
{
    // Pairs with the release store in AddBuilt: a reader that sees the current generation also
    // sees that the keys of the earlier one were cleared.
    if (s_BuiltGeneration.load(std::memory_order_acquire) != MetadataGeneration())
        return nullptr;
    // Linear probing that wraps from slot 4095 to slot 0, the same walk AddBuilt uses to place an
    // entry.
    for (size_t i = BuiltHome(genericClass), probes = 0; probes < kBuiltSlots; i = (i + 1) & (kBuiltSlots - 1), ++probes)
    {
        // Once this acquire load sees the key, the relaxed load of klass is enough, since the
        // class pointer was stored before the key was released.
        const TarvicGenericClass* key = s_Built[i].key.load(std::memory_order_acquire);
        if (key == genericClass)
            return s_Built[i].klass.load(std::memory_order_relaxed);
        if (key == nullptr)
            return nullptr;
    }
    return nullptr;
}

// Under the class lock, with no instance being built.
void AddBuilt(const TarvicGenericClass* genericClass, TarvicClass* klass)
{
    const uint32_t generation = MetadataGeneration();
    // The first add after a restart empties the table. The keys are cleared before the new
    // generation is released; the other way round, a reader could accept the generation and still
    // match a freed record's address.
    if (s_BuiltGeneration.load(std::memory_order_relaxed) != generation)
    {
        for (BuiltSlot& slot : s_Built)
            slot.key.store(nullptr, std::memory_order_relaxed);
        s_BuiltCount = 0;
        s_BuiltGeneration.store(generation, std::memory_order_release);
    }
    if (s_BuiltCount >= kBuiltLimit)
        return;
    for (size_t i = BuiltHome(genericClass);; i = (i + 1) & (kBuiltSlots - 1))
    {
        const TarvicGenericClass* key = s_Built[i].key.load(std::memory_order_relaxed);
        // Two threads can both miss in FindBuilt and queue for the lock. The second one finds the
        // key here and must not add it twice.
        if (key == genericClass)
            return;
        if (key == nullptr)
        {
            // The class goes in before the key. With the order reversed, a reader could match the
            // key and still load a null class.
            s_Built[i].klass.store(klass, std::memory_order_relaxed);
            s_Built[i].key.store(genericClass, std::memory_order_release);
            ++s_BuiltCount;
            return;
        }
    }
}

// Counts the builds in progress on the lock's holder, an exception too.
struct BuildScope
{
    BuildScope() { ++s_BuildDepth; }
    ~BuildScope() { --s_BuildDepth; }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

// The definition's member arrays are filled by its own Init, which the
// callers have run.
TarvicClass* Definition(TarvicClass* klass)
{
    return GenericClass::GetTypeDefinition(klass->genericClass);
}
} // namespace

TarvicClass* GenericClass::GetTypeDefinition(const TarvicGenericClass* genericClass)
{
    return MetadataCache::ClassFromTypeDefinitionIndex(genericClass->typeDefinitionIndex);
}

// Answered from the definition, so the instance class need not be built first. A definition that
// cannot be found gives false.
bool GenericClass::IsValueType(const TarvicGenericClass* genericClass)
{
    const TarvicClass* definition = GetTypeDefinition(genericClass);
    return definition != nullptr && HasClassFlag(definition, ClassFlag::ValueType);
}

bool GenericClass::IsEnum(const TarvicGenericClass* genericClass)
{
    const TarvicClass* definition = GetTypeDefinition(genericClass);
    return definition != nullptr && HasClassFlag(definition, ClassFlag::ValueType) && HasClassFlag(definition, ClassFlag::Enum);
}

namespace
{
// Under the class lock.
TarvicClass* BuildInstanceClass(TarvicGenericClass* genericClass, TarvicClass* definition)
{
    // Space for the virtual call entries follows the record in the same block, so it is sized here
    // from the definition's vtableCount and cannot grow later.
    auto* klass =
        static_cast<TarvicClass*>(MetadataCalloc(1, sizeof(TarvicClass) + definition->vtableCount * sizeof(TarvicVirtualInvokeData)));
    // Stored before it is filled: the parent or declaring type may lead back here.
    genericClass->cachedClass = klass;

    const TarvicGenericContext* context = &genericClass->context;
    klass->name = definition->name;
    klass->namespaze = definition->namespaze;
    klass->image = definition->image;
    klass->flags = definition->flags;
    klass->genericClass = genericClass;
    klass->genericContainerIndex = -1;
    // For a definition Derived<T> whose parent is Base<T>, the context of Derived<int> turns the
    // parent into Base<int>. This can enter GetClass again and raise the build depth.
    if (definition->parent != nullptr)
        klass->parent = Class::FromType(Generics::InflateType(definition->parent->byvalType, context));
    if (definition->declaringType != nullptr)
        klass->declaringType = Class::FromType(Generics::InflateType(definition->declaringType->byvalType, context));
    klass->byvalType = NewGenericInstanceType(genericClass, false);
    klass->thisType = NewGenericInstanceType(genericClass, true);
    klass->eventCount = definition->eventCount;
    klass->fieldCount = definition->fieldCount;
    klass->interfacesCount = definition->interfacesCount;
    klass->methodCount = definition->methodCount;
    klass->propertyCount = definition->propertyCount;
    // The flags are carried over one by one. Initialized is not among them, so the instance still
    // goes through its own Init even when the definition has finished.
    SetClassFlag(klass, ClassFlag::Enum, HasClassFlag(definition, ClassFlag::Enum));
    SetClassFlag(klass, ClassFlag::ValueType, HasClassFlag(definition, ClassFlag::ValueType));
    SetClassFlag(klass, ClassFlag::HasCctor, HasClassFlag(definition, ClassFlag::HasCctor));
    SetClassFlag(klass, ClassFlag::HasFinalizer, HasClassFlag(definition, ClassFlag::HasFinalizer));
    klass->elementClass = klass;
    klass->castClass = klass;
    // Runs after the class has been made its own element and cast class, and overrides both. For
    // Nullable<int> they become int.
    if (Class::IsNullable(klass))
    {
        TarvicClass* argument = Class::GetNullableArgument(klass);
        klass->elementClass = argument;
        klass->castClass = argument;
    }
    else if (HasClassFlag(definition, ClassFlag::Enum))
    {
        // An enum nested in a generic type is itself a generic instance. Its underlying type
        // cannot depend on the arguments, so the definition's element class is used as it stands.
        klass->elementClass = definition->elementClass;
        klass->castClass = definition->elementClass;
    }
    klass->threadStaticFieldsOffset = -1;
    klass->nativeSize = -1;
    klass->customAttributeIndex = definition->customAttributeIndex;
    klass->token = definition->token;
    return klass;
}
} // namespace

TarvicClass* GenericClass::GetClass(TarvicGenericClass* genericClass)
{
    if (TarvicClass* built = FindBuilt(genericClass))
        return built;
    os::FastAutoLock lock(&ClassLock());
    TarvicClass* definition = GetTypeDefinition(genericClass);
    if (definition == nullptr)
        Exception::Raise(Exception::GetNotSupportedException(kMissingDefinitionMessage));
    // May be a class that is still being filled further up this thread's stack. Such a caller can
    // keep the pointer but cannot count on the fields yet.
    TarvicClass* klass = genericClass->cachedClass;
    if (klass == nullptr)
    {
        // The scope closes before the depth is tested below, so an outermost build is back at 0 by
        // then and its class is added at once.
        const BuildScope building;
        klass = BuildInstanceClass(genericClass, definition);
    }
    // While Derived<int> builds its parent Base<int>, the depth is still 1 after the inner build,
    // so Base<int> is not added. A later lookup at depth 0 finds its cached class and adds it.
    if (s_BuildDepth == 0)
        AddBuilt(genericClass, klass);
    return klass;
}

void GenericClass::SetupMethods(TarvicClass* klass)
{
    TarvicClass* definition = Definition(klass);
    if (definition->methodCount == 0)
        return;
    const TarvicMethodInfo** definitionMethods = LoadPublished(definition->methods);
    auto** methods = static_cast<const TarvicMethodInfo**>(MetadataCalloc(definition->methodCount, sizeof(TarvicMethodInfo*)));
    // The records come from the cache in MethodFromGenericMethod, so the accessors that
    // SetupProperties and SetupEvents inflate with the same context are the same records as in
    // this array.
    for (uint16_t i = 0; i < definition->methodCount; ++i)
        methods[i] = Generics::InflateMethod(definitionMethods[i], klass, &klass->genericClass->context);
    // Published only when every element is set, so a reader that loads the pointer never meets a
    // half-filled array.
    Publish(klass->methods, methods);
}

void GenericClass::SetupFields(TarvicClass* klass)
{
    TarvicClass* definition = Definition(klass);
    if (definition->fieldCount == 0)
        return;
    const TarvicFieldInfo* definitionFields = LoadPublished(definition->fields);
    auto* fields = static_cast<TarvicFieldInfo*>(MetadataCalloc(definition->fieldCount, sizeof(TarvicFieldInfo)));
    for (uint16_t i = 0; i < definition->fieldCount; ++i)
    {
        // Copies the whole record first, then replaces what depends on the instance: a field of
        // type T in Box<int> gets type int, and its parent becomes the instance class.
        fields[i] = definitionFields[i];
        fields[i].type = Generics::InflateType(definitionFields[i].type, &klass->genericClass->context);
        fields[i].parent = klass;
    }
    Publish(klass->fields, fields);
}

void GenericClass::SetupProperties(TarvicClass* klass)
{
    TarvicClass* definition = Definition(klass);
    if (definition->propertyCount == 0)
        return;
    const TarvicGenericContext* context = &klass->genericClass->context;
    const TarvicPropertyInfo* definitionProperties = LoadPublished(definition->properties);
    auto* properties = static_cast<TarvicPropertyInfo*>(MetadataCalloc(definition->propertyCount, sizeof(TarvicPropertyInfo)));
    for (uint16_t i = 0; i < definition->propertyCount; ++i)
    {
        const TarvicPropertyInfo& source = definitionProperties[i];
        TarvicPropertyInfo& property = properties[i];
        property.parent = klass;
        property.name = source.name;
        property.attrs = source.attrs;
        property.customAttributeIndex = source.customAttributeIndex;
        property.token = source.token;
        // A read-only or write-only property has no record for the other accessor. The test keeps
        // InflateMethod from being given null, and the zeroed field stays null.
        if (source.get != nullptr)
            property.get = Generics::InflateMethod(source.get, klass, context);
        if (source.set != nullptr)
            property.set = Generics::InflateMethod(source.set, klass, context);
    }
    Publish<const TarvicPropertyInfo*>(klass->properties, properties);
}

void GenericClass::SetupEvents(TarvicClass* klass)
{
    TarvicClass* definition = Definition(klass);
    if (definition->eventCount == 0)
        return;
    const TarvicGenericContext* context = &klass->genericClass->context;
    const TarvicEventInfo* definitionEvents = LoadPublished(definition->events);
    auto* events = static_cast<TarvicEventInfo*>(MetadataCalloc(definition->eventCount, sizeof(TarvicEventInfo)));
    for (uint16_t i = 0; i < definition->eventCount; ++i)
    {
        const TarvicEventInfo& source = definitionEvents[i];
        TarvicEventInfo& event = events[i];
        event.name = source.name;
        event.eventType = Generics::InflateType(source.eventType, context);
        event.parent = klass;
        if (source.add != nullptr)
            event.add = Generics::InflateMethod(source.add, klass, context);
        if (source.remove != nullptr)
            event.remove = Generics::InflateMethod(source.remove, klass, context);
        if (source.raise != nullptr)
            event.raise = Generics::InflateMethod(source.raise, klass, context);
        event.customAttributeIndex = source.customAttributeIndex;
        event.token = source.token;
    }
    Publish<const TarvicEventInfo*>(klass->events, events);
}

TarvicClass* GenericContainer::GetDeclaringType(const TarvicGenericContainer* container)
{
    // ownerIndex has two meanings: a method index when isMethod is set, otherwise a type
    // definition index. For a method's container the result is the class that declares the method.
    if (container->isMethod != 0)
    {
        const TarvicMethodInfo* method = MetadataCache::MethodFromDefinitionIndex(container->ownerIndex);
        return method != nullptr ? method->klass : nullptr;
    }
    return MetadataCache::ClassFromTypeDefinitionIndex(container->ownerIndex);
}

const TarvicGenericParameter* GenericContainer::GetGenericParameter(const TarvicGenericContainer* container, int32_t index)
{
    // The index counts from the container's first parameter: start 40 and index 1 give parameter
    // 41. It must stay within the container, as the sum is passed on as it is.
    return MetadataCache::GenericParameterFromIndex(container->genericParameterStart + index);
}
} // namespace tarvic::vm
