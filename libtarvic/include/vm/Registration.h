#pragma once

// The registration records that converted code builds and hands to the metadata
// cache at start-up: the code registration (native entries), the metadata
// registration (runtime type records, generic instances, layouts, usage slots)
// and the options record. Each is a list of (32-bit count, array) pairs.

#include <cstdint>

#include "libtarvic/gc/ComInterfaces.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/TypeRecords.h"

struct TarvicObject;

// One attribute object per class of the attribute range; the generator runs
// the constructors and sets the named fields and properties.
struct TarvicCustomAttributesCache
{
    int32_t count;
    TarvicObject** attributes;
};

using TarvicCustomAttributesCacheGenerator = void (*)(TarvicCustomAttributesCache* cache);

struct TarvicCodeRegistration
{
    uint32_t methodPointersCount;
    const TarvicMethodPointer* methodPointers;
    uint32_t reversePInvokeWrapperCount;
    const TarvicMethodPointer* reversePInvokeWrappers;
    uint32_t delegateWrappersFromManagedToNativeCount;
    const TarvicMethodPointer* delegateWrappersFromManagedToNative;
    uint32_t buildId; // the pair the runtime does not read: the metadata file's build id, no array
    const void* unused;
    uint32_t ccwMarshalingFunctionsCount;
    const TarvicMethodPointer* ccwMarshalingFunctions;
    uint32_t genericMethodPointersCount;
    const TarvicMethodPointer* genericMethodPointers;
    uint32_t invokerPointersCount;
    const TarvicInvokerMethod* invokerPointers;
    uint32_t customAttributeCount;
    const TarvicCustomAttributesCacheGenerator* customAttributeGenerators;
    uint32_t guidCount;
    const TarvicGuid* const* guids;
    uint32_t unresolvedCallCount;
    const TarvicMethodPointer* unresolvedCallPointers;
    // Beside the method pointers and the generic method pointers: the entry of
    // a value type's virtual method that takes the box, null for the others.
    uint32_t unboxingPointersCount;
    const TarvicMethodPointer* unboxingPointers;
    uint32_t genericUnboxingPointersCount;
    const TarvicMethodPointer* genericUnboxingPointers;
    // Beside the invokers: the kind of method each suits (MakeInvokerKind).
    uint32_t invokerKindsCount;
    const uint32_t* invokerKinds;
};

struct TarvicGenericMethodIndices
{
    int32_t methodIndex;  // into the generic method pointers
    int32_t invokerIndex; // into the invokers
};

// An entry of the generic method table.
struct TarvicGenericMethodFunctionsDefinitions
{
    int32_t genericMethodIndex; // generic-method instance
    TarvicGenericMethodIndices indices;
};

// A generic-method instance.
struct TarvicMethodSpec
{
    int32_t methodDefinitionIndex;
    int32_t classIndexIndex;  // generic instance of the class arguments, -1 none
    int32_t methodIndexIndex; // generic instance of the method arguments, -1 none
};

struct TarvicTypeDefinitionSizes
{
    uint32_t instanceSize;
    int32_t nativeSize;
    uint32_t staticFieldsSize;
    uint32_t threadStaticFieldsSize;
};

struct TarvicMetadataRegistration
{
    int32_t genericClassesCount;
    TarvicGenericClass* const* genericClasses;
    int32_t genericInstsCount;
    const TarvicGenericInst* const* genericInsts;
    int32_t genericMethodTableCount;
    const TarvicGenericMethodFunctionsDefinitions* genericMethodTable;
    int32_t typesCount;
    const TarvicType* const* types;
    int32_t methodSpecsCount;
    const TarvicMethodSpec* methodSpecs;
    int32_t fieldOffsetsCount;
    const int32_t* const* fieldOffsets;
    int32_t typeDefinitionsSizesCount;
    const TarvicTypeDefinitionSizes* const* typeDefinitionsSizes;
    int32_t metadataUsagesCount;
    void** const* metadataUsages;
};

// First byte non-zero: value-type sharing of generic method code.
struct TarvicCodeGenOptions
{
    uint8_t enablePrimitiveValueTypeGenericSharing;
};

static_assert(sizeof(TarvicMethodSpec) == 12);
static_assert(sizeof(TarvicGenericMethodFunctionsDefinitions) == 12);
