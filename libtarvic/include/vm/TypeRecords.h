#pragma once

// The runtime type record and the generic records that the converted code's
// registration hands over and the runtime builds on. Converted code initialises
// them statically, so they stay plain aggregates.

#include <cstdint>

struct TarvicClass;
struct TarvicType;

// Element type codes of ECMA-335 that the runtime tells apart.
enum class TarvicTypeEnum : uint8_t
{
    End = 0x00,
    Void = 0x01,
    Boolean = 0x02,
    Char = 0x03,
    I1 = 0x04,
    U1 = 0x05,
    I2 = 0x06,
    U2 = 0x07,
    I4 = 0x08,
    U4 = 0x09,
    I8 = 0x0a,
    U8 = 0x0b,
    R4 = 0x0c,
    R8 = 0x0d,
    String = 0x0e,
    Ptr = 0x0f,
    ByRef = 0x10,
    ValueType = 0x11,
    Class = 0x12,
    Var = 0x13,
    Array = 0x14,
    GenericInst = 0x15,
    TypedByRef = 0x16,
    I = 0x18,
    U = 0x19,
    FnPtr = 0x1b,
    Object = 0x1c,
    SzArray = 0x1d,
    MVar = 0x1e,
};

struct TarvicArrayType
{
    const TarvicType* etype;
    uint8_t rank;
    uint8_t numsizes;
    uint8_t numlobounds;
    int32_t* sizes;
    int32_t* lobounds;
};

// A type-argument list; lists made through the metadata cache are interned.
struct TarvicGenericInst
{
    uint32_t typeArgc;
    const TarvicType* const* typeArgv;
};

struct TarvicGenericContext
{
    const TarvicGenericInst* classInst;
    const TarvicGenericInst* methodInst;
};

// Names a generic type definition with its arguments; the runtime fills the
// cached class the first time the instance is needed.
struct TarvicGenericClass
{
    int32_t typeDefinitionIndex;
    TarvicGenericContext context;
    TarvicClass* cachedClass;
};

// Data word, then attributes (field or parameter flags for member types), the
// type code, the modifier count, the by-reference and pinned bits.
struct TarvicType
{
    union
    {
        const void* dummy;
        int32_t klassIndex;               // ValueType, Class and the primitive codes
        const TarvicType* type;           // Ptr, SzArray
        const TarvicArrayType* array;     // Array
        int32_t genericParameterIndex;    // Var, MVar
        TarvicGenericClass* genericClass; // GenericInst
    } data;
    uint32_t attrs : 16;
    TarvicTypeEnum type : 8;
    uint32_t numMods : 6;
    uint32_t byref : 1;
    uint32_t pinned : 1;
};

static_assert(sizeof(TarvicType) == 16);
