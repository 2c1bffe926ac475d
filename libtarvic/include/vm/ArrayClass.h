#pragma once

// The class records of arrays: made on first request by
// Class::GetBoundedArrayClass, cached by element class (and rank for arrays
// that are not vectors), and completed when the class is initialised. All of
// it runs under the class lock.

#include <cstdint>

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
    // System.Array's interface offsets and virtual table, then the methods.
    static void SetupVTable(TarvicClass* klass);
    // ".ctor" (a second one with lower bounds for rank 2 and up), "Set",
    // "Address" and "Get".
    static void SetupMethods(TarvicClass* klass);
    static TarvicMethodInfo* NewArrayMethod(TarvicClass* klass, const char* name, const TarvicType* returnType, uint8_t parameterCount,
                                            const TarvicType* const* parameterTypes);
};
} // namespace tarvic::vm
