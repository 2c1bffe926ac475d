#pragma once

// Class records: lookup, type tests, member lookup, iterators, accessors and
// initialisation. Converted code calls FromType, Init and GetStaticFieldData;
// the rest serves the runtime and the embedding interface.
//
// Init and the Setup steps run under the one recursive class lock (ClassLock).
// A class's arrays and flag bits are written only under it and never change
// once set, so readers that see them set use them without the lock.

#include <cstdint>
#include <vector>

struct TarvicClass;
struct TarvicType;
struct TarvicImage;
struct TarvicFieldInfo;
struct TarvicMethodInfo;
struct TarvicEventInfo;
struct TarvicPropertyInfo;
struct TarvicObject;

namespace tarvic::os
{
class FastMutex;
}

namespace tarvic::vm
{
struct TarvicGenericParameter;
struct TarvicGenericContainer;

// The global class lock: class set-up, generic-instance classes, pointer and
// generic-parameter classes, inflated methods.
os::FastMutex& ClassLock();

class Class
{
public:
    // Creation and lookup.
    static TarvicClass* FromType(const TarvicType* type);
    static TarvicClass* FromName(const TarvicImage* image, const char* namespaze, const char* name);
    static TarvicClass* FromSystemType(const TarvicObject* systemType);
    static TarvicClass* GetArrayClass(TarvicClass* elementClass, uint32_t rank);
    static TarvicClass* GetBoundedArrayClass(TarvicClass* elementClass, uint32_t rank, bool bounded);
    static TarvicClass* GetPtrClass(TarvicClass* elementClass);
    static TarvicClass* FromGenericParameter(const TarvicGenericParameter* parameter);

    // Initialisation: true always. Set bit: returns at once without a lock.
    static bool Init(TarvicClass* klass);
    static void SetupInterfaces(TarvicClass* klass);
    static void SetupMethods(TarvicClass* klass);
    static void SetupTypeHierarchy(TarvicClass* klass);
    static void SetupVTable(TarvicClass* klass);
    static void SetupFields(TarvicClass* klass);
    static void SetupEvents(TarvicClass* klass);
    static void SetupProperties(TarvicClass* klass);
    static void SetupNestedTypes(TarvicClass* klass);
    static void SetupGCDescriptor(TarvicClass* klass);

    // Type tests; each sets up what it reads.
    static bool IsAssignableFrom(TarvicClass* target, TarvicClass* source);
    static bool IsSubclassOf(TarvicClass* klass, TarvicClass* base, bool checkInterfaces);
    static bool HasParent(TarvicClass* klass, TarvicClass* parent);
    static bool IsInterface(const TarvicClass* klass);
    static bool IsNullable(const TarvicClass* klass);
    static TarvicClass* GetNullableArgument(const TarvicClass* klass);

    // Member lookup: the class first, then its parents.
    static const TarvicMethodInfo* GetMethodFromName(TarvicClass* klass, const char* name, int32_t parameterCount);
    static const TarvicMethodInfo* GetMethodFromNameFlags(TarvicClass* klass, const char* name, int32_t parameterCount, int32_t flags);
    static const TarvicMethodInfo* GetCCtor(TarvicClass* klass);
    static TarvicFieldInfo* GetFieldFromName(TarvicClass* klass, const char* name);
    static const TarvicMethodInfo* GetFinalizer(TarvicClass* klass);

    // Iterators: the caller sets *iterator to null before the first call; null
    // at the end.
    static TarvicFieldInfo* GetFields(TarvicClass* klass, void** iterator);
    static const TarvicMethodInfo* GetMethods(TarvicClass* klass, void** iterator);
    static const TarvicEventInfo* GetEvents(TarvicClass* klass, void** iterator);
    static const TarvicPropertyInfo* GetProperties(TarvicClass* klass, void** iterator);
    static TarvicClass* GetNestedTypes(TarvicClass* klass, void** iterator);
    static TarvicClass* GetInterfaces(TarvicClass* klass, void** iterator);

    // Accessors.
    static const char* GetName(const TarvicClass* klass);
    static const char* GetNamespace(const TarvicClass* klass);
    static const TarvicImage* GetImage(const TarvicClass* klass);
    static TarvicClass* GetParent(const TarvicClass* klass);
    static TarvicClass* GetDeclaringType(const TarvicClass* klass);
    static TarvicClass* GetElementClass(const TarvicClass* klass);
    static uint32_t GetFlags(const TarvicClass* klass);
    static const TarvicType* GetType(const TarvicClass* klass);
    static uint16_t GetNumFields(const TarvicClass* klass);
    static const char* GetAssemblyName(const TarvicClass* klass);
    static uint32_t GetInstanceSize(const TarvicClass* klass);
    static int32_t GetValueSize(TarvicClass* klass, uint32_t* alignment = nullptr);
    static int32_t GetArrayElementSize(const TarvicClass* klass);
    static const TarvicType* GetEnumBaseType(const TarvicClass* klass);
    static bool IsGeneric(const TarvicClass* klass);
    static bool IsInflated(const TarvicClass* klass);
    static bool IsValuetype(const TarvicClass* klass);
    static bool IsEnum(const TarvicClass* klass);
    static bool IsAbstract(const TarvicClass* klass);
    static const TarvicGenericContainer* GetGenericContainer(const TarvicClass* klass);
    // The classes that own a static block, in the order the blocks were made.
    static const std::vector<TarvicClass*>& GetStaticClassList();

    // The default-value data of a field and its type: null with a null type
    // when the field has no default-value record; null data for a null constant.
    static const uint8_t* GetFieldDefaultValue(const TarvicFieldInfo* field, const TarvicType** type);

    // The class's block of normal static fields (after its set-up).
    static void* GetStaticFieldData(TarvicClass* klass);
};
} // namespace tarvic::vm
