// Class initialisation and its set-up steps, all under the recursive class
// lock, and the sequential field layout.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "libtarvic/include/utils/Memory.h"
#include "libtarvic/include/vm/ArrayClass.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/FieldLayout.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/MetadataAlloc.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MetadataFile.h"
#include "libtarvic/include/vm/Thread.h"
#include "libtarvic/include/vm/Type.h"
#include "libtarvic/os/FastMutex.h"
#include "Runtime/Threads/LockRank.h"
#include "libtarvic/vm/Internal/ClassInternals.h"
#include "libtarvic/vm/Internal/FatalError.h"
#include "gc/GarbageCollector.h"

namespace tarvic::vm
{
namespace
{
// Re-entries into Init beyond this leave a generic instance without runtime
// generic data (deeply recursive generic definitions).
constexpr uint8_t kMaximumRecursionForGenericData = 6;
// A reference bitmap up to this many bytes lives on the stack.
constexpr size_t kMaximumStackBitmapBytes = 1024;

// The slot comes from the object class's own table and stays -1 until that class is initialised.
// RecordFinalizerSlot stores it with release order and FinalizerSlot loads it with acquire order,
// so it can be read without the class lock.
std::atomic<int32_t> s_FinalizerSlot{-1};

// Under the class lock.
std::vector<TarvicClass*>& StaticClassList()
{
    // Allocated once and never deleted, so no destructor runs at process exit and the list stays
    // usable by code that runs late in shutdown.
    static std::vector<TarvicClass*>* s_List = new std::vector<TarvicClass*>();
    return *s_List;
}

bool IsGenericInstance(const TarvicClass* klass)
{
    return klass->genericClass != nullptr;
}

bool IsArrayClass(const TarvicClass* klass)
{
    return klass->rank != 0;
}

TarvicTypeEnum TypeCode(const TarvicClass* klass)
{
    return klass->byvalType->type;
}

// Two lookups: interfacesStart plus the position picks an entry of the file's interface table, and
// that entry is itself a type index. It reads typeDefinition, so a generic instance must pass its
// definition here, not itself.
const TarvicType* InterfaceTypeOf(const TarvicClass* definition, int32_t position)
{
    const MetadataFile& file = MetadataCache::File();
    return MetadataCache::TypeFromIndex(file.Interface(definition->typeDefinition->interfacesStart + position));
}

void InitLocked(TarvicClass* klass);
void SetupVTableLocked(TarvicClass* klass);

void BuildNestedTypes(TarvicClass* klass)
{
    // A generic instance builds no list of its own. For other classes the published pointer marks
    // the work as done, so a repeated call does nothing.
    if (IsGenericInstance(klass) || klass->nestedTypeCount == 0 || LoadPublished(klass->nestedTypes) != nullptr)
        return;
    const MetadataFile& file = MetadataCache::File();
    auto** nested = static_cast<TarvicClass**>(MetadataCalloc(klass->nestedTypeCount, sizeof(TarvicClass*)));
    for (uint16_t i = 0; i < klass->nestedTypeCount; ++i)
        nested[i] = MetadataCache::ClassFromTypeDefinitionIndex(file.NestedType(klass->typeDefinition->nestedTypesStart + i));
    Publish(klass->nestedTypes, nested);
}

// Fills one record for a method as it is declared, so isInflated is 0. Whether it is generic
// follows from its having a generic container, not from a flag in the metadata.
void FillMethod(TarvicClass* klass, int32_t definitionIndex, TarvicMethodInfo& method)
{
    const MetadataFile& file = MetadataCache::File();
    const TarvicMethodDefinition* definition = file.Method(definitionIndex);
    method.name = file.String(definition->nameIndex);
    method.methodPointer = MetadataCache::GetMethodPointer(definition->methodIndex);
    method.invoker = MetadataCache::GetInvoker(definition->invokerIndex);
    method.klass = klass;
    method.returnType = MetadataCache::TypeFromIndex(definition->returnType);
    if (definition->parameterCount != 0)
    {
        auto* parameters = static_cast<TarvicParameterInfo*>(MetadataCalloc(definition->parameterCount, sizeof(TarvicParameterInfo)));
        for (uint16_t p = 0; p < definition->parameterCount; ++p)
        {
            const TarvicParameterDefinition* parameter = file.Parameter(definition->parameterStart + p);
            parameters[p].name = file.String(parameter->nameIndex);
            parameters[p].position = p;
            parameters[p].token = parameter->token;
            parameters[p].customAttributeIndex = parameter->customAttributeIndex;
            parameters[p].parameterType = MetadataCache::TypeFromIndex(parameter->typeIndex);
        }
        method.parameters = parameters;
    }
    method.customAttributeIndex = definition->customAttributeIndex;
    method.token = definition->token;
    method.methodDefinition = definition;
    method.genericContainer = MetadataCache::GenericContainerFromIndex(definition->genericContainerIndex);
    method.isGeneric = method.genericContainer != nullptr ? 1 : 0;
    method.isInflated = 0;
    method.flags = definition->flags;
    method.iflags = definition->iflags;
    method.slot = definition->slot;
    method.parametersCount = uint8_t(definition->parameterCount);
}

void SetupMethodsLocked(TarvicClass* klass)
{
    // A class with a rank goes on even when its method count is 0, because its methods only come
    // into being further down, together with its virtual table.
    if (LoadPublished(klass->methods) != nullptr || (klass->methodCount == 0 && klass->rank == 0))
        return;
    if (IsGenericInstance(klass))
    {
        // The definition is initialised first, with its own method records among the rest, before
        // the instance's methods are set up from it.
        InitLocked(GenericClass::GetTypeDefinition(klass->genericClass));
        GenericClass::SetupMethods(klass);
        return;
    }
    if (IsArrayClass(klass))
    {
        // Array classes fill their methods with their virtual table.
        if (klass->elementClass != nullptr && !HasClassFlag(klass->elementClass, ClassFlag::Initialized))
            InitLocked(klass->elementClass);
        SetupVTableLocked(klass);
        return;
    }
    if (klass->methodCount == 0)
        return;
    const uint16_t count = klass->methodCount;
    auto** methods = static_cast<const TarvicMethodInfo**>(MetadataCalloc(count, sizeof(TarvicMethodInfo*)));
    // All records of a class sit in one block and the pointer array refers into it, so a record's
    // address must stay fixed once it has been handed out.
    auto* records = static_cast<TarvicMethodInfo*>(MetadataCalloc(count, sizeof(TarvicMethodInfo)));
    for (uint16_t i = 0; i < count; ++i)
    {
        // Record i belongs to definition methodStart + i. This order must hold, because the
        // accessors of events and properties are stored as positions relative to methodStart and
        // are looked up in this array by MethodAtRelativeIndex.
        FillMethod(klass, klass->typeDefinition->methodStart + i, records[i]);
        methods[i] = &records[i];
    }
    // Published only after every record is filled: Class::SetupMethods tests this pointer without
    // the lock and takes a non-null value to mean that the methods are ready.
    Publish(klass->methods, methods);
}

void SetupInterfacesLocked(TarvicClass* klass)
{
    if (LoadPublished(klass->implementedInterfaces) != nullptr || klass->interfacesCount == 0)
        return;
    if (IsArrayClass(klass))
    {
        ArrayClass::SetupInterfaces(klass);
        return;
    }
    auto** interfaces = static_cast<TarvicClass**>(MetadataCalloc(klass->interfacesCount, sizeof(TarvicClass*)));
    if (IsGenericInstance(klass))
    {
        // An instance takes its interfaces from its definition and puts its own type arguments
        // into them. If the definition List<T> implements IList<T>, the instance List<int> gets
        // the class of IList<int>.
        const TarvicClass* definition = GenericClass::GetTypeDefinition(klass->genericClass);
        for (uint16_t i = 0; i < klass->interfacesCount; ++i)
            interfaces[i] = Class::FromType(Generics::InflateType(InterfaceTypeOf(definition, i), &klass->genericClass->context));
    }
    else
    {
        for (uint16_t i = 0; i < klass->interfacesCount; ++i)
            interfaces[i] = Class::FromType(InterfaceTypeOf(klass, i));
    }
    Publish(klass->implementedInterfaces, interfaces);
}

// Builds the chain from the root down to the class itself, so a class of depth d sits at index d -
// 1 in its own array and in that of each descendant. For C : B : Object the depth is 3 and the
// array is Object, B, C. An ancestor test can thus be a single indexed comparison instead of a
// walk up the parents.
void SetupTypeHierarchyLocked(TarvicClass* klass)
{
    if (LoadPublished(klass->typeHierarchy) != nullptr)
        return;
    TarvicClass* parent = klass->parent;
    // The parent's array must exist first, since it is copied below as the start of this one.
    if (parent != nullptr)
        SetupTypeHierarchyLocked(parent);
    const uint8_t depth = parent != nullptr ? uint8_t(parent->typeHierarchyDepth + 1) : 1;
    auto** hierarchy = static_cast<TarvicClass**>(MetadataCalloc(depth, sizeof(TarvicClass*)));
    if (parent != nullptr)
        std::copy(parent->typeHierarchy, parent->typeHierarchy + parent->typeHierarchyDepth, hierarchy);
    hierarchy[depth - 1] = klass;
    // The depth is written before the array is published, so that whoever finds the array through
    // the published pointer also finds its length.
    klass->typeHierarchyDepth = depth;
    Publish(klass->typeHierarchy, hierarchy);
}

void StoreSlot(TarvicClass* klass, uint16_t slot, const TarvicMethodInfo* method, TarvicMethodPointer code)
{
    // A slot is called with the object and every pointer as void*: a method's
    // code takes its own types (a value type's the value), so the slot holds
    // the entry that takes them erased. A stub standing in for missing code
    // takes them so already.
    if (method != nullptr && code != nullptr && code == method->methodPointer)
        code = MetadataCache::GetObjectEntry(method);
    TarvicVirtualInvokeData& entry = VTableOf(klass)[slot];
    entry.method = method;
    entry.methodPtr = code;
}

// Builds the table from the definition's metadata: the definition supplies the slot count, the
// interface offsets and the method tokens, and each interface type and generic method is then
// resolved with the instance's type arguments. Slot numbers are therefore the same in the
// definition and in all its instances.
void SetupGenericInstanceVTable(TarvicClass* klass)
{
    const MetadataFile& file = MetadataCache::File();
    TarvicClass* definition = GenericClass::GetTypeDefinition(klass->genericClass);
    const TarvicTypeDefinition* metadata = definition->typeDefinition;
    const TarvicGenericContext* context = &klass->genericClass->context;
    if (definition->interfaceOffsetsCount != 0 && klass->interfaceOffsets == nullptr)
    {
        auto* offsets = static_cast<TarvicRuntimeInterfaceOffsetPair*>(
            MetadataCalloc(definition->interfaceOffsetsCount, sizeof(TarvicRuntimeInterfaceOffsetPair)));
        for (uint16_t i = 0; i < definition->interfaceOffsetsCount; ++i)
        {
            const TarvicInterfaceOffsetPair* pair = file.InterfaceOffset(metadata->interfaceOffsetsStart + i);
            offsets[i].interfaceType =
                Class::FromType(Generics::InflateType(MetadataCache::TypeFromIndex(pair->interfaceTypeIndex), context));
            offsets[i].offset = pair->offset;
        }
        // The count goes in before the pointer is published, so a reader that sees the offsets
        // also knows how many there are.
        klass->interfaceOffsetsCount = definition->interfaceOffsetsCount;
        Publish(klass->interfaceOffsets, offsets);
    }
    klass->vtableCount = definition->vtableCount;
    for (uint16_t slot = 0; slot < definition->vtableCount; ++slot)
    {
        const uint32_t token = file.VTableMethod(metadata->vtableStart + slot);
        const TarvicMethodInfo* method = nullptr;
        // A token names either a generic method, which is inflated with this instance's context,
        // or a plain method definition. A generic method reference with index 0 stands for an
        // empty slot.
        if (GetUsageKind(token) == MetadataUsageKind::MethodRef)
        {
            if (GetUsageIndex(token) != 0)
                method = Generics::MethodFromGenericMethod(
                    Generics::InflateGenericMethod(MetadataCache::GenericMethodFromIndex(int32_t(GetUsageIndex(token))), context));
        }
        else
        {
            method = MetadataCache::MethodFromEncodedIndex(token);
            // A token for a method declared on a generic definition still names the open method.
            // It is bound to the instance's class arguments here, with no method arguments; a
            // method of an ordinary class, such as one inherited from a non-generic parent, is
            // used as it is.
            if (method != nullptr && HasClassFlag(method->klass, ClassFlag::GenericTypeDefinition))
                method = Generics::MethodFromGenericMethod(MetadataCache::GetGenericMethod(method, context->classInst, nullptr));
        }
        if (method == nullptr)
        {
            // An empty slot is written explicitly, so the table has an entry for each slot up to
            // vtableCount.
            StoreSlot(klass, slot, nullptr, nullptr);
            continue;
        }
        TarvicMethodPointer code = method->methodPointer;
        // A method of a generic instance that was never converted: the stub
        // raises the missing-code error when it is called.
        if (code == nullptr && method->isInflated && !method->isGeneric && method->genericMethod->context.methodInst == nullptr)
            code = MetadataCache::GetUnresolvedCallStub(method);
        // A stub chosen above differs from the method's own null pointer, so StoreSlot keeps it as
        // given; a real code pointer equals methodPointer and is exchanged for the object entry.
        StoreSlot(klass, slot, method, code);
    }
}

// Fills the table once, guarded by a flag and not by a pointer, by one of three ways: from the
// definition for a generic instance, through ArrayClass for an array, and straight from the
// metadata otherwise.
void SetupVTableLocked(TarvicClass* klass)
{
    if (HasClassFlag(klass, ClassFlag::VTableInitialized))
        return;
    if (IsGenericInstance(klass))
    {
        SetupGenericInstanceVTable(klass);
    }
    else if (IsArrayClass(klass))
    {
        // The element class comes first, as in SetupMethodsLocked, because this function can also
        // be reached directly through Class::SetupVTable without InitLocked having run.
        if (klass->elementClass != nullptr && !HasClassFlag(klass->elementClass, ClassFlag::Initialized))
            InitLocked(klass->elementClass);
        ArrayClass::SetupVTable(klass);
    }
    else
    {
        const MetadataFile& file = MetadataCache::File();
        const TarvicTypeDefinition* metadata = klass->typeDefinition;
        if (klass->interfaceOffsetsCount != 0 && klass->interfaceOffsets == nullptr)
        {
            auto* offsets = static_cast<TarvicRuntimeInterfaceOffsetPair*>(
                MetadataCalloc(klass->interfaceOffsetsCount, sizeof(TarvicRuntimeInterfaceOffsetPair)));
            for (uint16_t i = 0; i < klass->interfaceOffsetsCount; ++i)
            {
                const TarvicInterfaceOffsetPair* pair = file.InterfaceOffset(metadata->interfaceOffsetsStart + i);
                offsets[i].interfaceType = Class::FromType(MetadataCache::TypeFromIndex(pair->interfaceTypeIndex));
                offsets[i].offset = pair->offset;
            }
            Publish(klass->interfaceOffsets, offsets);
        }
        for (uint16_t slot = 0; slot < klass->vtableCount; ++slot)
        {
            // A token that resolves to no method gives a slot with neither method nor code.
            const TarvicMethodInfo* method = MetadataCache::MethodFromEncodedIndex(file.VTableMethod(metadata->vtableStart + slot));
            StoreSlot(klass, slot, method, method != nullptr ? method->methodPointer : nullptr);
        }
    }
    SetClassFlag(klass, ClassFlag::VTableInitialized);
}

// True for generic instances whose layout is not explicit: their field offsets are computed at run
// time by LayoutFields. An explicit layout keeps the offsets its field records came with.
bool HasRuntimeLayoutOffsets(const TarvicClass* klass)
{
    return IsGenericInstance(klass) && (klass->flags & kTypeAttributeExplicitLayout) == 0;
}

[[noreturn]] void RaiseNotGenerated(const TarvicFieldInfo& field, const TarvicClass* klass)
{
    const std::string message = std::string("The field '") + field.name + "' in type '" + klass->name +
                                "' has a type which was not generated by tarvic.exe. Consider using a generic type which is not nested so "
                                "deeply.";
    Exception::Raise(Exception::GetExecutionEngineException(message.c_str()));
}

// Sets up the field records, then the sizes, and last the static storage. Sizes build on the
// parent's, and on those of each value type held in an instance field, so those classes are
// handled first. SizeInited is set on the way out and keeps the static block from being allocated
// twice.
void SetupFieldsLocked(TarvicClass* klass)
{
    if (HasClassFlag(klass, ClassFlag::SizeInited))
        return;
    TarvicClass* parent = klass->parent;
    // The parent's instanceSize, actualSize and alignment are the starting values of this class's
    // layout, so they have to be final before it begins.
    if (parent != nullptr && !HasClassFlag(parent, ClassFlag::SizeInited))
        SetupFieldsLocked(parent);

    // Field records.
    if (IsGenericInstance(klass))
    {
        InitLocked(GenericClass::GetTypeDefinition(klass->genericClass));
        GenericClass::SetupFields(klass);
    }
    else if (klass->fieldCount != 0 && LoadPublished(klass->fields) == nullptr)
    {
        const MetadataFile& file = MetadataCache::File();
        const int32_t typeIndex = MetadataCache::TypeDefinitionIndexOf(klass);
        auto* fields = static_cast<TarvicFieldInfo*>(MetadataCalloc(klass->fieldCount, sizeof(TarvicFieldInfo)));
        for (uint16_t i = 0; i < klass->fieldCount; ++i)
        {
            const TarvicFieldDefinition* definition = file.Field(klass->typeDefinition->fieldStart + i);
            fields[i].name = file.String(definition->nameIndex);
            fields[i].type = MetadataCache::TypeFromIndex(definition->typeIndex);
            fields[i].parent = klass;
            // The offset is looked up by type index and position within the type. The value -1
            // marks a static field as thread-static, which the sorting loop below relies on.
            fields[i].offset = MetadataCache::FieldOffset(typeIndex, i);
            fields[i].customAttributeIndex = definition->customAttributeIndex;
            fields[i].token = definition->token;
        }
        Publish(klass->fields, fields);
    }

    // A generic definition gets field records but no sizes, since the size of a field of type T is
    // unknown until T is. It is still marked as done, so that its instances can use the records
    // and nobody lays it out again.
    if (HasClassFlag(klass, ClassFlag::GenericTypeDefinition))
    {
        SetClassFlag(klass, ClassFlag::SizeInited);
        return;
    }

    // Starting values.
    bool hasReferences = false;
    // Without a parent, a layout starts behind the first 16 bytes of an instance. Field offsets
    // count from the start of the object, so these 16 bytes are part of every instance offset
    // computed from here.
    uint32_t baseSize = 16;
    uint32_t baseActualSize = 16;
    uint8_t minimumAlignment = 8;
    if (parent != nullptr)
    {
        hasReferences = HasClassFlag(parent, ClassFlag::HasReferences);
        baseSize = parent->instanceSize;
        baseActualSize = parent->actualSize;
        // A value type starts at alignment 1 and not at its parent's, so that its fields alone
        // decide. A struct of two bytes then places them at 16 and 17 and ends at 18, without
        // being padded to a multiple of 8.
        minimumAlignment = HasClassFlag(klass, ClassFlag::ValueType) ? 1 : parent->minimumAlignment;
    }

    TarvicFieldInfo* fields = LoadPublished(klass->fields);
    std::vector<const TarvicType*> instanceTypes, staticTypes, threadStaticTypes;
    std::vector<TarvicFieldInfo*> instanceFields, staticFields;
    for (uint16_t i = 0; fields != nullptr && i < klass->fieldCount; ++i)
    {
        TarvicFieldInfo& field = fields[i];
        const TarvicType* type = ReduceEnumType(field.type);
        // The attributes are read from the field's own type, not from the reduced one: for an
        // enum, ReduceEnumType returns the type object of the underlying class, which knows
        // nothing of this field's static or literal bits.
        if ((field.type->attrs & kFieldAttributeStatic) == 0)
        {
            // An instance field whose generic type was never generated has no size to lay out, so
            // the class is given up here with an error that names the field.
            if (type->type == TarvicTypeEnum::GenericInst && type->data.genericClass->typeDefinitionIndex == -1)
                RaiseNotGenerated(field, klass);
            if (Type::IsReference(type))
            {
                hasReferences = true;
            }
            else if ((type->type == TarvicTypeEnum::ValueType || type->type == TarvicTypeEnum::TypedByRef ||
                      type->type == TarvicTypeEnum::GenericInst) &&
                     !type->byref)
            {
                TarvicClass* fieldClass = Class::FromType(type);
                if (fieldClass != nullptr)
                {
                    // The field's class is still being initialised further up the call chain, so
                    // its own flag may not be final. Assuming references is the cautious answer:
                    // at worst ScanReferences looks into the type and finds none, whereas a wrong
                    // no would hide references from the collector.
                    if (HasClassFlag(fieldClass, ClassFlag::InitPending))
                        hasReferences = true;
                    else
                    {
                        // Initialising the field's class makes both its HasReferences flag and its
                        // size available; the size is needed by LayoutFields below.
                        InitLocked(fieldClass);
                        hasReferences = hasReferences || HasClassFlag(fieldClass, ClassFlag::HasReferences);
                    }
                }
            }
            // The two lists grow together, so entry i of the computed offsets belongs to entry i
            // of instanceFields. The static lists are paired in the same way.
            instanceTypes.push_back(type);
            instanceFields.push_back(&field);
        }
        else if ((field.type->attrs & kFieldAttributeLiteral) == 0)
        {
            // Literal fields were left out above because constants take no storage. Of the rest,
            // only fields in the ordinary static block need their offsets written back, so
            // thread-static ones add to the size alone.
            if (field.offset != -1)
            {
                staticTypes.push_back(type);
                staticFields.push_back(&field);
            }
            else
                threadStaticTypes.push_back(type);
        }
    }
    SetClassFlag(klass, ClassFlag::HasReferences, hasReferences);

    FieldLayout::LayoutData instanceLayout, staticLayout, threadStaticLayout;
    FieldLayout::LayoutFields(baseSize, baseActualSize, minimumAlignment, instanceTypes, instanceLayout);
    // Statics live in blocks of their own with no object in front, so their layout starts at
    // offset 0 with alignment 1.
    FieldLayout::LayoutFields(0, 0, 1, staticTypes, staticLayout);
    FieldLayout::LayoutFields(0, 0, 1, threadStaticTypes, threadStaticLayout);

    const bool valueType = HasClassFlag(klass, ClassFlag::ValueType);
    // Only a generic instance takes its instance and static sizes from this layout; other classes
    // keep the sizes they already carry. The minimum alignment and actual size further down are
    // taken from it for both kinds.
    if (IsGenericInstance(klass))
    {
        uint32_t instanceSize = instanceLayout.classSize;
        if (fields == nullptr)
            instanceSize = parent != nullptr ? parent->instanceSize : 16;
        // A struct without instance fields still occupies one byte, in the
        // generic-instance form too.
        if (valueType && instanceTypes.empty())
            instanceSize = 17;
        klass->instanceSize = instanceSize;
        if (HasRuntimeLayoutOffsets(klass))
        {
            for (size_t i = 0; i < instanceFields.size(); ++i)
                instanceFields[i]->offset = int32_t(instanceLayout.fieldOffsets[i]);
            for (size_t i = 0; i < staticFields.size(); ++i)
                staticFields[i]->offset = int32_t(staticLayout.fieldOffsets[i]);
            // Thread-static fields were told apart by their offset of -1, which they keep.
        }
        klass->staticFieldsSize = staticLayout.classSize;
        klass->threadStaticFieldsSize = threadStaticLayout.classSize;
    }
    klass->minimumAlignment = instanceLayout.minimumAlignment;
    klass->actualSize = instanceLayout.actualClassSize;

    if (klass->staticFieldsSize != 0)
    {
        // The block has to come from the collector's fixed memory, as static fields can hold
        // references. The class is then entered in the static class list, once, since SizeInited
        // stops a second pass.
        void* block = gc::GarbageCollector::AllocateFixed(klass->staticFieldsSize, 0);
        Publish(klass->staticFields, block);
        StaticClassList().push_back(klass);
    }
    if (klass->threadStaticFieldsSize != 0)
        klass->threadStaticFieldsOffset = Thread::RegisterThreadStatic(int32_t(klass->threadStaticFieldsSize));
    // Set last, because Class::SetupFields tests this flag without the lock and returns at once
    // when it is there.
    SetClassFlag(klass, ClassFlag::SizeInited);
}

// An event's or property's accessor: an index into the class's own methods.
const TarvicMethodInfo* MethodAtRelativeIndex(const TarvicClass* klass, int32_t index)
{
    // Both an index of -1, for an accessor the member does not have, and a class without method
    // records give null. Otherwise the index is used as it comes from the metadata, without a
    // range check.
    const TarvicMethodInfo** methods = LoadPublished(klass->methods);
    return index == -1 || methods == nullptr ? nullptr : methods[index];
}

void SetupEventsLocked(TarvicClass* klass)
{
    if (IsArrayClass(klass) || klass->eventCount == 0 || LoadPublished(klass->events) != nullptr)
        return;
    if (IsGenericInstance(klass))
    {
        InitLocked(GenericClass::GetTypeDefinition(klass->genericClass));
        GenericClass::SetupEvents(klass);
        return;
    }
    // The accessors are looked up in the class's method array, so that array must be filled first;
    // without it each of them would come out as null.
    SetupMethodsLocked(klass);
    const MetadataFile& file = MetadataCache::File();
    auto* events = static_cast<TarvicEventInfo*>(MetadataCalloc(klass->eventCount, sizeof(TarvicEventInfo)));
    for (uint16_t i = 0; i < klass->eventCount; ++i)
    {
        const TarvicEventDefinition* definition = file.Event(klass->typeDefinition->eventStart + i);
        events[i].name = file.String(definition->nameIndex);
        events[i].eventType = MetadataCache::TypeFromIndex(definition->typeIndex);
        events[i].parent = klass;
        events[i].add = MethodAtRelativeIndex(klass, definition->add);
        events[i].remove = MethodAtRelativeIndex(klass, definition->remove);
        events[i].raise = MethodAtRelativeIndex(klass, definition->raise);
        events[i].customAttributeIndex = definition->customAttributeIndex;
        events[i].token = definition->token;
    }
    Publish<const TarvicEventInfo*>(klass->events, events);
}

void SetupPropertiesLocked(TarvicClass* klass)
{
    if (klass->propertyCount == 0 || LoadPublished(klass->properties) != nullptr)
        return;
    if (IsGenericInstance(klass))
    {
        InitLocked(GenericClass::GetTypeDefinition(klass->genericClass));
        GenericClass::SetupProperties(klass);
        return;
    }
    // As with events, the getter and setter are positions in the method array, which must exist by
    // now.
    SetupMethodsLocked(klass);
    const MetadataFile& file = MetadataCache::File();
    auto* properties = static_cast<TarvicPropertyInfo*>(MetadataCalloc(klass->propertyCount, sizeof(TarvicPropertyInfo)));
    for (uint16_t i = 0; i < klass->propertyCount; ++i)
    {
        const TarvicPropertyDefinition* definition = file.Property(klass->typeDefinition->propertyStart + i);
        properties[i].parent = klass;
        properties[i].name = file.String(definition->nameIndex);
        properties[i].get = MethodAtRelativeIndex(klass, definition->get);
        properties[i].set = MethodAtRelativeIndex(klass, definition->set);
        properties[i].attrs = definition->attrs;
        properties[i].customAttributeIndex = definition->customAttributeIndex;
        properties[i].token = definition->token;
    }
    Publish<const TarvicPropertyInfo*>(klass->properties, properties);
}

// Sets the bits of the reference words of a class's instance fields, its
// parents' included, with the instance placed at base.
void ScanReferences(TarvicClass* klass, uint32_t base, uint64_t* bitmap, size_t bitmapBits, size_t& highestBit)
{
    // A field is recorded on the class that declares it, so the walk goes up through the parents
    // to find the inherited ones.
    for (TarvicClass* current = klass; current != nullptr; current = current->parent)
    {
        SetupFieldsLocked(current);
        const TarvicFieldInfo* fields = LoadPublished(current->fields);
        for (uint16_t i = 0; fields != nullptr && i < current->fieldCount; ++i)
        {
            const TarvicFieldInfo& field = fields[i];
            // Static fields and fields backed by data in the image take no room in an instance, so
            // they must not set a bit.
            if ((field.type->attrs & (kFieldAttributeStatic | kFieldAttributeHasFieldRva)) != 0)
                continue;
            const TarvicType* type = ReduceEnumType(field.type);
            if (uint8_t(type->type) > uint8_t(TarvicTypeEnum::MVar))
                continue;
            // One bit stands for one 8-byte word. With base 0, a reference at offset 24 is word 3
            // and sets bit 3 of the first bitmap element.
            const size_t word = (size_t(base) + uint32_t(field.offset)) / 8;
            if (Type::IsReference(type) || type->type == TarvicTypeEnum::Var || type->type == TarvicTypeEnum::MVar)
            {
                if (word >= bitmapBits)
                    continue; // offsets come from the registration; never write past the bitmap
                bitmap[word / 64] |= uint64_t(1) << (word % 64);
                // A maximum is needed because offsets do not arrive in rising order: parents come
                // after their children, and an explicit layout may place fields freely.
                highestBit = std::max(highestBit, word);
            }
            else if (type->type == TarvicTypeEnum::ValueType || type->type == TarvicTypeEnum::GenericInst)
            {
                TarvicClass* fieldClass = Class::FromType(type);
                if (fieldClass == nullptr)
                    continue;
                // HasReferences is only meaningful once the field's class is initialised, so that
                // is done before the flag is read.
                InitLocked(fieldClass);
                if (HasClassFlag(fieldClass, ClassFlag::HasReferences))
                    ScanReferences(fieldClass, base + uint32_t(field.offset) - 16, bitmap, bitmapBits, highestBit);
            }
        }
    }
}

// Tells the collector which words of an instance hold references. It reads instanceSize, so the
// fields must be set up before. Strings and arrays have descriptors of their own kind; for other
// classes a bitmap is built and handed over.
void SetupGCDescriptorLocked(TarvicClass* klass)
{
    const size_t words = klass->instanceSize / 64 + 1;
    const size_t bytes = words * sizeof(uint64_t);
    uint64_t stackBitmap[kMaximumStackBitmapBytes / sizeof(uint64_t)];
    uint64_t* bitmap = stackBitmap;
    // The stack buffer holds 128 elements, enough for an instanceSize of up to 8191 (8191 / 64 + 1
    // = 128). From 8192 on, the bitmap comes from the heap and is freed at the end.
    if (bytes > kMaximumStackBitmapBytes)
        bitmap = static_cast<uint64_t*>(utils::Memory::Calloc(words, sizeof(uint64_t)));
    else
        std::memset(stackBitmap, 0, bytes);

    gc::GCDescriptor descriptor = 0;
    if (klass == g_CoreClasses.stringClass)
        descriptor = gc::GarbageCollector::MakeDescriptorForString();
    else if (IsArrayClass(klass))
        descriptor = gc::GarbageCollector::MakeDescriptorForArray();
    else if (bitmap != nullptr)
    {
        size_t highestBit = 0;
        ScanReferences(klass, 0, bitmap, words * 64, highestBit);
        // The length is the highest set bit plus one, so a class without references still passes a
        // length of 1, with an empty bitmap.
        descriptor = gc::GarbageCollector::MakeDescriptorForObject(bitmap, highestBit + 1);
    }
    if (bitmap != stackBitmap)
        utils::Memory::Free(bitmap);
    klass->gcDescriptor = reinterpret_cast<void*>(descriptor);
}

void RecordFinalizerSlot(TarvicClass* klass)
{
    const TarvicVirtualInvokeData* vtable = VTableOf(klass);
    // The first slot whose method is called Finalize wins. Derived classes keep inherited slots at
    // the same position, so the number found on the object class serves for them as well.
    for (uint16_t slot = 0; slot < klass->vtableCount; ++slot)
        if (vtable[slot].method != nullptr && std::strcmp(vtable[slot].method->name, "Finalize") == 0)
        {
            s_FinalizerSlot.store(slot, std::memory_order_release);
            return;
        }
}

// Runs each set-up step in the order of its needs: definition, element class, interfaces and
// parent first, then methods, hierarchy, virtual table and fields, and then what reads those. It
// can be entered again for the same class while it is pending; the steps then see from their
// pointers and flags what has been done.
void InitLocked(TarvicClass* klass)
{
    if (HasClassFlag(klass, ClassFlag::Initialized))
        return;
    SetClassFlag(klass, ClassFlag::InitPending);
    // The count stops at 255 instead of wrapping to 0, since a wrapped count would fall below the
    // limit for generic data again.
    if (klass->recursionCount != UINT8_MAX)
        ++klass->recursionCount;

    if (IsGenericInstance(klass))
        InitLocked(GenericClass::GetTypeDefinition(klass->genericClass));
    const TarvicTypeEnum code = TypeCode(klass);
    if ((code == TarvicTypeEnum::SzArray || code == TarvicTypeEnum::Array) && klass->elementClass != nullptr &&
        !HasClassFlag(klass->elementClass, ClassFlag::Initialized))
        InitLocked(klass->elementClass);
    SetupInterfacesLocked(klass);
    if (klass->parent != nullptr && !HasClassFlag(klass->parent, ClassFlag::Initialized))
    {
        // The start-up check refuses a parent chain that loops; one through a
        // core class it cannot see ends here rather than in a stack overflow.
        if (HasClassFlag(klass->parent, ClassFlag::InitPending))
            FatalError((std::string("the class ") + klass->name + " is its own ancestor").c_str());
        // The parent must be complete before this class copies its hierarchy and builds on its
        // sizes.
        InitLocked(klass->parent);
    }
    SetupMethodsLocked(klass);
    SetupTypeHierarchyLocked(klass);
    SetupVTableLocked(klass);
    if (!HasClassFlag(klass, ClassFlag::SizeInited))
        SetupFieldsLocked(klass);
    SetupEventsLocked(klass);
    SetupPropertiesLocked(klass);
    BuildNestedTypes(klass);
    if (klass == g_CoreClasses.objectClass)
        RecordFinalizerSlot(klass);
    // A generic definition has no sizes and no instances, so there is nothing to describe.
    if (!HasClassFlag(klass, ClassFlag::GenericTypeDefinition))
        SetupGCDescriptorLocked(klass);
    // The first entry makes the count 1, so up to six entries still get runtime generic data and a
    // seventh does not. This ends the chain in definitions whose data keeps asking for ever deeper
    // instances.
    if (IsGenericInstance(klass) && klass->recursionCount <= kMaximumRecursionForGenericData)
    {
        const TarvicClass* definition = GenericClass::GetTypeDefinition(klass->genericClass);
        const TarvicTypeDefinition* metadata = definition->typeDefinition;
        Publish(klass->rgctxData,
                Generics::BuildRuntimeGenericData(metadata->rgctxStartIndex, metadata->rgctxCount, &klass->genericClass->context));
    }
    SetClassFlag(klass, ClassFlag::InitPending, false);
    // Initialized is the last thing written, because Class::Init returns on this flag alone,
    // without the lock; everything set up above has to be in place by then.
    SetClassFlag(klass, ClassFlag::Initialized);
}

// Kept out of line so that Class::Init stays a single flag test at its callers. InitLocked tests
// the flag once more, since another thread may have finished the class while this one waited for
// the lock.
[[gnu::noinline]] bool InitSlow(TarvicClass* klass)
{
    os::FastAutoLock lock(&ClassLock());
    InitLocked(klass);
    return true;
}
} // namespace

// Gives the underlying integer type for an enum, and the same pointer back for anything else, so a
// caller can tell by comparing pointers whether a reduction took place. A by-reference enum is
// left alone, because it is an address and not an integer.
const TarvicType* ReduceEnumType(const TarvicType* type)
{
    if (type->byref)
        return type;
    if (type->type == TarvicTypeEnum::ValueType)
    {
        const TarvicClass* klass = Class::FromType(type);
        if (klass != nullptr && HasClassFlag(klass, ClassFlag::Enum) && klass->elementClass != nullptr)
            return klass->elementClass->byvalType;
    }
    else if (type->type == TarvicTypeEnum::GenericInst && GenericClass::IsEnum(type->data.genericClass))
    {
        const TarvicClass* definition = GenericClass::GetTypeDefinition(type->data.genericClass);
        // An enum nested in a generic type appears as a generic instance; its underlying type is
        // the same for all arguments and is read from the definition. A definition that is its own
        // element class has no separate underlying type to give.
        if (definition->elementClass != nullptr && definition->elementClass != definition)
            return definition->elementClass->byvalType;
    }
    return type;
}

int32_t FinalizerSlot()
{
    return s_FinalizerSlot.load(std::memory_order_acquire);
}

os::FastMutex& ClassLock()
{
    // Created on first use and never destroyed, so class set-up can still take the lock during
    // shutdown.
    static os::FastMutex* s_Lock = new os::FastMutex(LockRank::kClass);
    return *s_Lock;
}

// The result is true on both paths; failure does not show in it but as a raised exception or a
// fatal error.
bool Class::Init(TarvicClass* klass)
{
    if (HasClassFlag(klass, ClassFlag::Initialized)) [[likely]]
        return true;
    return InitSlow(klass);
}

void Class::SetupInterfaces(TarvicClass* klass)
{
    if (klass->interfacesCount == 0 || LoadPublished(klass->implementedInterfaces) != nullptr)
        return;
    os::FastAutoLock lock(&ClassLock());
    SetupInterfacesLocked(klass);
}

void Class::SetupMethods(TarvicClass* klass)
{
    if (LoadPublished(klass->methods) != nullptr)
        return;
    os::FastAutoLock lock(&ClassLock());
    SetupMethodsLocked(klass);
}

void Class::SetupTypeHierarchy(TarvicClass* klass)
{
    if (LoadPublished(klass->typeHierarchy) != nullptr)
        return;
    os::FastAutoLock lock(&ClassLock());
    SetupTypeHierarchyLocked(klass);
}

// Takes the lock without a test beforehand; SetupVTableLocked returns straight away if the table
// is already there.
void Class::SetupVTable(TarvicClass* klass)
{
    os::FastAutoLock lock(&ClassLock());
    SetupVTableLocked(klass);
}

void Class::SetupFields(TarvicClass* klass)
{
    if (HasClassFlag(klass, ClassFlag::SizeInited))
        return;
    os::FastAutoLock lock(&ClassLock());
    SetupFieldsLocked(klass);
}

void Class::SetupEvents(TarvicClass* klass)
{
    os::FastAutoLock lock(&ClassLock());
    SetupEventsLocked(klass);
}

void Class::SetupProperties(TarvicClass* klass)
{
    os::FastAutoLock lock(&ClassLock());
    SetupPropertiesLocked(klass);
}

void Class::SetupNestedTypes(TarvicClass* klass)
{
    os::FastAutoLock lock(&ClassLock());
    BuildNestedTypes(klass);
}

// Unlike the other set-up steps this one has no done mark, so each call computes the descriptor
// anew.
void Class::SetupGCDescriptor(TarvicClass* klass)
{
    os::FastAutoLock lock(&ClassLock());
    SetupGCDescriptorLocked(klass);
}

const std::vector<TarvicClass*>& Class::GetStaticClassList()
{
    return StaticClassList();
}

void* Class::GetStaticFieldData(TarvicClass* klass)
{
    // Needs only the field layout, not a full Init. A class whose statics take no room gets no
    // block, so callers must be ready for a null result.
    SetupFields(klass);
    return LoadPublished(klass->staticFields);
}

// The sequential layout ----------------------------------------------------------

void FieldLayout::LayoutFields(uint32_t baseSize, uint32_t baseActualSize, uint8_t alignment,
                               const std::vector<const TarvicType*>& fieldTypes, LayoutData& data)
{
    // A multiple of 0 or 1 returns the value unchanged, which also avoids a division by zero for
    // types of alignment 0. Otherwise it rounds up: 21 with a multiple of 8 gives 28 / 8 * 8 = 24.
    auto roundUp = [](uint32_t value, uint32_t multiple) { return multiple <= 1 ? value : (value + multiple - 1) / multiple * multiple; };
    // Fields start at the parent's unpadded end, so a child can use its parent's tail padding. If
    // the parent ends at 25 and is padded to 32, a byte field of the child goes to 25 and the
    // class still takes 32.
    uint32_t runningSize = baseActualSize;
    data.fieldOffsets.clear();
    data.fieldOffsets.reserve(fieldTypes.size());
    data.classSize = baseSize;
    for (const TarvicType* type : fieldTypes)
    {
        const SizeAndAlignment field = GetTypeSizeAndAlignment(type);
        const uint32_t offset = roundUp(runningSize, field.alignment);
        data.fieldOffsets.push_back(offset);
        runningSize = offset + field.size;
        alignment = std::max(alignment, field.alignment);
    }
    // Two ends are kept: the unpadded one for a derived class to continue from, and the padded one
    // as the size. A byte, an int and a byte from 16 on get offsets 16, 20 and 24, an actual size
    // of 25 and, at alignment 8, a class size of 32.
    data.actualClassSize = runningSize;
    data.classSize = roundUp(runningSize, alignment);
    data.minimumAlignment = alignment;
}

// Gives the room a value of this type takes as a field, not the size of the object it may refer
// to. A by-reference type is an address and takes 8 bytes whatever it points at.
FieldLayout::SizeAndAlignment FieldLayout::GetTypeSizeAndAlignment(const TarvicType* type)
{
    if (type->byref)
        return {8, 8};
    switch (type->type)
    {
    case TarvicTypeEnum::Boolean:
    case TarvicTypeEnum::I1:
    case TarvicTypeEnum::U1:
        return {1, 1};
    case TarvicTypeEnum::Char:
    case TarvicTypeEnum::I2:
    case TarvicTypeEnum::U2:
        return {2, 2};
    case TarvicTypeEnum::I4:
    case TarvicTypeEnum::U4:
    case TarvicTypeEnum::R4:
        return {4, 4};
    case TarvicTypeEnum::ValueType:
    case TarvicTypeEnum::GenericInst:
    {
        // An enum is measured as its underlying integer. The pointer comparison ends the
        // recursion, since a type that is not an enum comes back unchanged.
        const TarvicType* reduced = ReduceEnumType(type);
        if (reduced != type)
            return GetTypeSizeAndAlignment(reduced);
        // A generic class, unlike a generic struct, is held by reference, so the field is one
        // pointer wide and the class itself need not be measured.
        if (type->type == TarvicTypeEnum::GenericInst && !GenericClass::IsValueType(type->data.genericClass))
            return {8, 8};
        TarvicClass* klass = Class::FromType(type);
        if (klass == nullptr)
            return {0, 0};
        uint32_t alignment = 0;
        // The value size leaves out the 16 bytes in front of a boxed instance, since a struct
        // stored in a field does not have them.
        const int32_t size = Class::GetValueSize(klass, &alignment);
        return {uint32_t(size), uint8_t(alignment)};
    }
    case TarvicTypeEnum::End:
    case TarvicTypeEnum::Void:
    case TarvicTypeEnum::ByRef:
    case TarvicTypeEnum::TypedByRef:
        return {0, 0};
    default:
        // These codes take no room, so the next field may get the same offset. Codes that reach
        // the last return take one 8-byte word.
        if (uint8_t(type->type) == 0x17 || uint8_t(type->type) == 0x1a || uint8_t(type->type) > uint8_t(TarvicTypeEnum::MVar))
            return {0, 0};
        return {8, 8};
    }
}
} // namespace tarvic::vm
