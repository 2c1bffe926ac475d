#pragma once

// The runtime's class record and the member records hung off it, the image
// record and the generic-method instance. Records are made zero-filled
// from metadata memory and never freed; a few fields are valid from creation,
// the rest are filled by the set-up steps under the class lock and, once set,
// never change (see Class.h). Converted code sees TarvicClass only as an
// opaque pointer.

#include <atomic>
#include <cstdint>

#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/TypeRecords.h"

struct TarvicClass;
struct TarvicObject;
namespace tarvic::vm
{
struct TarvicTypeDefinition;
}

// One per image record of the metadata file, made by the metadata cache.
struct TarvicImage
{
    const char* name;
    int32_t assemblyIndex;
    int32_t typeStart;
    uint32_t typeCount;
    void* nameToClassIndex; // built on the first lookup by name (Image.cpp)
    uint32_t token;
};

struct TarvicFieldInfo
{
    const char* name;
    const TarvicType* type; // its attributes are the field's flags
    TarvicClass* parent;
    int32_t offset; // instance: from the object's start, header included; static: in the static block; -1 thread-static
    int32_t customAttributeIndex;
    uint32_t token;
};

struct TarvicEventInfo
{
    const char* name;
    const TarvicType* eventType;
    TarvicClass* parent;
    const TarvicMethodInfo* add;
    const TarvicMethodInfo* remove;
    const TarvicMethodInfo* raise;
    int32_t customAttributeIndex;
    uint32_t token;
};

struct TarvicPropertyInfo
{
    TarvicClass* parent;
    const char* name;
    const TarvicMethodInfo* get;
    const TarvicMethodInfo* set;
    uint32_t attrs;
    int32_t customAttributeIndex;
    uint32_t token;
};

struct TarvicRuntimeInterfaceOffsetPair
{
    TarvicClass* interfaceType;
    int32_t offset; // virtual-table slot of the interface's first method
};

struct TarvicVirtualInvokeData
{
    TarvicMethodPointer methodPtr;
    const TarvicMethodInfo* method;
};

// An entry of runtime generic data: a type, a class or a method by its kind,
// or the erased entry of the method just before it (filled on first use).
struct TarvicRgctxData
{
    union
    {
        const void* any;
        const TarvicType* type;
        TarvicClass* klass;
        const TarvicMethodInfo* method;
        TarvicMethodPointer entry;
    };
};

// A generic method instance: the definition and the context it is
// instantiated with. Interned by the metadata cache (24 bytes).
struct TarvicGenericMethod
{
    const TarvicMethodInfo* methodDefinition;
    TarvicGenericContext context;
};

// Flag bits of the class record, in two bytes; bit 0 is the lowest bit of the
// first byte.
enum class ClassFlag : uint8_t
{
    ValueType = 0,
    Initialized = 1,
    Enum = 2,
    GenericTypeDefinition = 3,
    HasReferences = 4,
    InitPending = 5,
    SizeInited = 6,
    HasFinalizer = 7,
    HasCctor = 8,
    Blittable = 9,
    ComImportOrWindowsRuntime = 10,
    VTableInitialized = 11,
};

// The class record, followed directly by vtableCount TarvicVirtualInvokeData.
// Fields marked "set-up" are written under the class lock and read without
// it once published; they are accessed through ClassFields below.
struct TarvicClass
{
    const TarvicImage* image;
    void* gcDescriptor; // second word: the collector's typed allocation reads it here
    const char* name;
    const char* namespaze;
    const TarvicType* byvalType;
    const TarvicType* thisType;
    TarvicClass* elementClass;
    TarvicClass* castClass;
    TarvicClass* declaringType;
    TarvicClass* parent;
    TarvicGenericClass* genericClass;
    const tarvic::vm::TarvicTypeDefinition* typeDefinition;
    TarvicFieldInfo* fields;                            // set-up
    const TarvicEventInfo* events;                      // set-up
    const TarvicPropertyInfo* properties;               // set-up
    const TarvicMethodInfo** methods;                   // set-up
    TarvicClass** nestedTypes;                          // set-up
    TarvicClass** implementedInterfaces;                // set-up
    TarvicRuntimeInterfaceOffsetPair* interfaceOffsets; // set-up
    void* staticFields;                                 // set-up, fixed collector memory
    const TarvicRgctxData* rgctxData;                   // set-up
    TarvicClass** typeHierarchy;                        // set-up
    TarvicObject* typeObject;                           // published once made: the byval type's reflection object
    uint32_t cctorStarted;
    uint32_t cctorFinished;
    uint64_t cctorThread;
    int32_t genericContainerIndex;
    int32_t customAttributeIndex;
    uint32_t instanceSize;
    uint32_t actualSize;
    uint32_t elementSize;
    int32_t nativeSize;
    uint32_t staticFieldsSize;
    uint32_t threadStaticFieldsSize;
    int32_t threadStaticFieldsOffset;
    uint32_t flags; // ECMA-335 TypeAttributes
    uint32_t token;
    uint16_t methodCount;
    uint16_t propertyCount;
    uint16_t fieldCount;
    uint16_t eventCount;
    uint16_t nestedTypeCount;
    uint16_t vtableCount;
    uint16_t interfacesCount;
    uint16_t interfaceOffsetsCount;
    uint8_t typeHierarchyDepth;
    uint8_t recursionCount;
    uint8_t rank;
    uint8_t minimumAlignment;
    uint8_t packingSize;
    uint8_t bitFlags[2];
};

static_assert(sizeof(TarvicClass) % alignof(TarvicVirtualInvokeData) == 0);

namespace tarvic::vm
{
// Type attribute bits the runtime reads.
constexpr uint32_t kTypeAttributeVisibilityMask = 0x07;
constexpr uint32_t kTypeAttributeExplicitLayout = 0x10;
constexpr uint32_t kTypeAttributeInterface = 0x20;
constexpr uint32_t kTypeAttributeAbstract = 0x80;

// Field attribute bits the runtime reads.
constexpr uint16_t kFieldAttributeStatic = 0x10;
constexpr uint16_t kFieldAttributeLiteral = 0x40;
constexpr uint16_t kFieldAttributeHasFieldRva = 0x100;
constexpr uint16_t kFieldAttributeHasDefault = 0x8000;

// Member access (fields and methods alike) in the low three bits.
constexpr uint16_t kMemberAccessMask = 0x7;
constexpr uint16_t kMemberAccessPrivate = 1;
constexpr uint16_t kMemberAccessPublic = 6;

constexpr uint16_t kMethodAttributeStatic = 0x10;
constexpr uint16_t kMethodAttributeVirtual = 0x40;
constexpr uint16_t kMethodAttributeNewSlot = 0x100;
constexpr uint16_t kMethodAttributeSpecialName = 0x0800;
constexpr uint16_t kMethodAttributeRuntimeSpecialName = 0x1000;

// The flag bits and the set-up fields are read without the class lock by
// threads other than the one that set them, so they go through atomics: a
// reader that sees a bit or an array set also sees what was written before.
inline bool HasClassFlag(const TarvicClass* klass, ClassFlag flag)
{
    const uint8_t bit = uint8_t(flag);
    const uint8_t byte = std::atomic_ref<const uint8_t>(klass->bitFlags[bit >> 3]).load(std::memory_order_acquire);
    return (byte >> (bit & 7)) & 1;
}

inline void SetClassFlag(TarvicClass* klass, ClassFlag flag, bool value = true)
{
    const uint8_t bit = uint8_t(flag);
    std::atomic_ref<uint8_t> byte(klass->bitFlags[bit >> 3]);
    const uint8_t mask = uint8_t(1u << (bit & 7));
    if (value)
        byte.fetch_or(mask, std::memory_order_release);
    else
        byte.fetch_and(uint8_t(~mask), std::memory_order_release);
}

template <typename T> inline T LoadPublished(T const& field)
{
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_acquire);
}

template <typename T> inline void Publish(T& field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_release);
}

inline TarvicVirtualInvokeData* VTableOf(TarvicClass* klass)
{
    return reinterpret_cast<TarvicVirtualInvokeData*>(klass + 1);
}

inline const TarvicVirtualInvokeData* VTableOf(const TarvicClass* klass)
{
    return reinterpret_cast<const TarvicVirtualInvokeData*>(klass + 1);
}
} // namespace tarvic::vm
