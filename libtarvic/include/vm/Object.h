#pragma once

// Managed objects: allocation by the class's memory kind, boxing, cloning,
// the identity hash and the type tests converted code calls.

#include <cstddef>
#include <cstdint>

#include "libtarvic/include/vm/ClassRecords.h"

struct TarvicClass;
struct TarvicObject;
struct TarvicMethodInfo;
struct TarvicParameterInfo;

namespace tarvic::vm
{
// The identity hash of an object, shared by every operation that hashes an
// object by its address.
inline uint32_t IdentityHash(const void* address)
{
    return uint32_t(reinterpret_cast<uintptr_t>(address) >> 3) * 0x9E3779B1u;
}

class Object
{
public:
    // Never null; the class is initialised and its static constructor run.
    static TarvicObject* New(TarvicClass* klass);
    static TarvicObject* NewAllocSpecific(TarvicClass* klass);

    // Raw allocations for arrays and strings, class word set: plain (zeroed),
    // pointer-free (monitor word cleared, the rest as allocated), typed.
    static TarvicObject* Allocate(size_t size, TarvicClass* klass);
    static TarvicObject* AllocatePtrFree(size_t size, TarvicClass* klass);
    static TarvicObject* AllocateSpec(size_t size, TarvicClass* klass);

    static TarvicObject* Box(TarvicClass* klass, void* value);
    static void* Unbox(TarvicObject* object);
    static void UnboxNullable(TarvicObject* object, TarvicClass* nullableClass, void* destination);
    static TarvicObject* Clone(TarvicObject* object);

    static TarvicClass* GetClass(const TarvicObject* object);
    static uint32_t GetHash(const TarvicObject* object);
    static const TarvicMethodInfo* GetVirtualMethod(TarvicObject* object, const TarvicMethodInfo* method);
    // The slot's code and method for the object's class: for a value type's
    // own methods the code is the entry that takes the box.
    static TarvicVirtualInvokeData GetVirtualInvokeData(TarvicObject* object, const TarvicMethodInfo* method);
    static TarvicObject* IsInst(TarvicObject* object, TarvicClass* klass);
};

class Parameter
{
public:
    // The parameter's default value as an object (value types boxed), or null
    // when it has none; isNull as Method::GetParameterDefaultValue sets it.
    static TarvicObject* GetDefaultValue(const TarvicMethodInfo* method, const TarvicParameterInfo* parameter, bool* isNull);
};
} // namespace tarvic::vm
