#pragma once

// The class records of arrays: made on first request by
// Class::GetBoundedArrayClass, cached by element class (and rank for arrays
// that are not vectors), and completed when the class is initialised. All of
// it runs under the class lock.

#include <cstdint>
#include <vector>

struct TarvicClass;
struct TarvicType;
struct TarvicMethodInfo;

namespace tarvic::vm
{
class ArrayClass
{
public:
    // Array type attributes: public, sealed, serializable.
    static constexpr uint32_t kTypeAttributes = 0x2101;

    // The cast class (the element class, an enum's underlying class, and the
    // signed form of unsigned and pointer-sized integers) and the
    // has-references bit.
    static void SetupCastClass(TarvicClass* klass);
    // A vector's three interfaces: IList<T>, ICollection<T> and
    // IEnumerable<T> of its element type. Other arrays have none of their own.
    static void SetupInterfaces(TarvicClass* klass);
    // System.Array's interface offsets and virtual table, then for a vector
    // the three generic interfaces of every class of its element's array
    // interface list, then the methods.
    static void SetupVTable(TarvicClass* klass);
    // ".ctor" (a second one with lower bounds for rank 2 and up), "Set",
    // "Address" and "Get"; then one implementation of every generic
    // collection-interface method the vtable has room for, made from
    // System.Array's "InternalArray__" methods, stored in its slot.
    static void SetupMethods(TarvicClass* klass);
    // The classes whose generic collection interfaces a vector of the element
    // implements: the element and its interfaces, then each parent and its
    // interfaces, stopping before System.ValueType, System.Enum or a value
    // type (so a value type lists itself and its interfaces only). A class
    // met twice is listed twice.
    static void CollectArrayInterfaces(TarvicClass* elementClass, std::vector<TarvicClass*>& out);
    static TarvicMethodInfo* NewArrayMethod(TarvicClass* klass, const char* name, const TarvicType* returnType, uint8_t parameterCount,
                                            const TarvicType* const* parameterTypes);
};
} // namespace tarvic::vm
