#pragma once

#include <cstdint>

#include "Runtime/Utilities/ThreadSharedObject.h"

// The references a run of nodes takes to one shared record, added in one step
// when the record changes and when the run ends: renderers of one sprite or
// mesh would otherwise have every worker's node increment the same count.
// The owners (sprites, meshes) keep their records alive meanwhile. One
// preparation pass, one thread.
template <class T> class PendingReferences
{
public:
    PendingReferences() = default;
    PendingReferences(const PendingReferences&) = delete;
    PendingReferences& operator=(const PendingReferences&) = delete;
    ~PendingReferences() { Flush(); }
    T* Take(T* shared)
    {
        if (shared != m_Shared)
        {
            Flush();
            m_Shared = shared;
        }
        if (shared != nullptr)
            ++m_Count;
        return shared;
    }

private:
    void Flush()
    {
        if (m_Shared != nullptr && m_Count != 0)
            static_cast<ThreadSharedObject*>(m_Shared)->AddRef(m_Count);
        m_Count = 0;
    }
    T* m_Shared = nullptr;
    int32_t m_Count = 0;
};
