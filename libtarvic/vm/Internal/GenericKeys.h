#pragma once

// The hash and equality functors of the dense maps keyed by generic records,
// by pointer (compared by what they point to) or by value.

#include <cstdint>

#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/Generics.h"

namespace tarvic::vm
{
struct GenericInstKeyHash
{
    uint64_t operator()(const TarvicGenericInst* inst) const { return GenericInstHash(inst); }
};

struct GenericInstKeyEqual
{
    bool operator()(const TarvicGenericInst* a, const TarvicGenericInst* b) const { return GenericInstEquals(a, b); }
};

struct GenericClassKeyHash
{
    uint64_t operator()(const TarvicGenericClass* genericClass) const { return GenericClassHash(genericClass); }
};

struct GenericClassKeyEqual
{
    bool operator()(const TarvicGenericClass* a, const TarvicGenericClass* b) const { return GenericClassEquals(a, b); }
};

struct GenericMethodKeyHash
{
    uint64_t operator()(const TarvicGenericMethod& method) const { return GenericMethodHash(&method); }
    uint64_t operator()(const TarvicGenericMethod* method) const { return GenericMethodHash(method); }
};

struct GenericMethodKeyEqual
{
    bool operator()(const TarvicGenericMethod& a, const TarvicGenericMethod& b) const { return GenericMethodEquals(&a, &b); }
    bool operator()(const TarvicGenericMethod* a, const TarvicGenericMethod* b) const { return GenericMethodEquals(a, b); }
};
} // namespace tarvic::vm
