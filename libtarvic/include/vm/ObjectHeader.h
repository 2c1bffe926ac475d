#pragma once

// The header every managed object begins with, and the array object. Fields of
// an object follow the header at the offsets its class gives.

#include <cstddef>
#include <cstdint>

struct TarvicClass;
struct TarvicMonitorData;

struct TarvicObject
{
    TarvicClass* klass;
    TarvicMonitorData* monitor; // null until the object is first locked
};

struct TarvicArrayBounds
{
    int32_t length;
    int32_t lowerBound;
};

// Elements start 32 bytes from the array's address.
struct TarvicArray
{
    TarvicObject obj;
    TarvicArrayBounds* bounds; // null for a vector
    uintptr_t maxLength;       // low 32 bits: total element count
};

// A string of length n takes 24 + 2 (n + 1) bytes of pointer-free memory.
struct TarvicString
{
    TarvicObject obj;
    int32_t length;    // in UTF-16 code units
    char16_t chars[1]; // length units, then a zero unit
};

static_assert(sizeof(TarvicObject) == 16);
static_assert(offsetof(TarvicString, chars) == 20);
static_assert(sizeof(TarvicArray) == 32);
