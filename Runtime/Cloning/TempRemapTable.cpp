/*
 * Collects identifier pairs in the order they are added, sorts them by source and bisects them, so
 * Find needs Sort to have run after the last Add.
 */
#include "Runtime/Cloning/TempRemapTable.h"

#include <algorithm>

TempRemapTable::TempRemapTable() : m_Pairs(MemLabel::TempAlloc)
{
    m_Pairs.reserve(kInitialReserve);
}

bool TempRemapTable::Add(InstanceID source, InstanceID copy)
{
    return m_Pairs.emplace_back(Pair{source, copy}) != nullptr;
}

void TempRemapTable::Truncate(size_t count)
{
    while (m_Pairs.size() > count)
        m_Pairs.pop_back();
}

void TempRemapTable::Sort()
{
    std::sort(m_Pairs.begin(), m_Pairs.end(), [](const Pair& a, const Pair& b) { return a.source < b.source; });
}

InstanceID TempRemapTable::Find(InstanceID source) const
{
    // The bisection gives the first source not below the wanted one; for a missing source that is
    // a neighbour or the end, hence both tests.
    const Pair* found =
        std::lower_bound(m_Pairs.begin(), m_Pairs.end(), source, [](const Pair& pair, InstanceID value) { return pair.source < value; });
    return found != m_Pairs.end() && found->source == source ? found->copy : 0;
}

int32_t RemapFunctorTempRemapTable::GenerateInstanceID(int32_t instanceID, uint32_t)
{
    const InstanceID copy = m_Table.Find(instanceID);
    return copy != 0 ? copy : instanceID;
}
