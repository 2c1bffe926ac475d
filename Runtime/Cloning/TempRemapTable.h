#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"

using InstanceID = int32_t;

// The pairs (source, copy) of one cloning operation. Filled while the copies are
// made, then sorted by source identifier and searched by bisection. Lives on the
// caller's stack for one operation; its memory comes from "TempAlloc".
class TempRemapTable
{
public:
    struct Pair
    {
        InstanceID source;
        InstanceID copy;
    };

    static constexpr size_t kInitialReserve = 64;

    TempRemapTable();
    TempRemapTable(const TempRemapTable&) = delete;
    TempRemapTable& operator=(const TempRemapTable&) = delete;

    void Reserve(size_t count) { m_Pairs.reserve(count); }
    // False when the memory could not be had (already reported).
    bool Add(InstanceID source, InstanceID copy);
    // Drops the pairs from index count on.
    void Truncate(size_t count);
    void Sort();
    // The copy of a source once sorted; 0 when the source is not in the table.
    InstanceID Find(InstanceID source) const;

    size_t size() const { return m_Pairs.size(); }
    bool empty() const { return m_Pairs.empty(); }
    const Pair& operator[](size_t index) const { return m_Pairs[index]; }
    const Pair* begin() const { return m_Pairs.begin(); }
    const Pair* end() const { return m_Pairs.end(); }

private:
    dynamic_array<Pair> m_Pairs;
};

// The reference remapping of cloning: a reference to a source of the table names
// its copy, any other reference stays. Meta flags are ignored.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    const TempRemapTable& m_Table;
};
