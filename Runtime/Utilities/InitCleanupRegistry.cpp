#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Constant-initialised, so registrations from any module's static
// initialisers find it ready whatever the link order.
constinit InitCleanupRegistry::Table s_Table;
} // namespace

void InitCleanupRegistry::Table::Register(Function init, Function cleanup, int32_t order, void* userData)
{
    // This runs before main, where nothing can be reported yet.
    if (m_Count >= kMaxEntries)
        std::_Exit(-1);
    Entry& entry = m_Entries[m_Count++];
    entry.order = order;
    entry.userData = userData;
    entry.init = init;
    entry.cleanup = cleanup;
    entry.done = false;
}

void InitCleanupRegistry::Table::InitializeAll()
{
    std::sort(m_Entries, m_Entries + m_Count, [](const Entry& a, const Entry& b) { return a.order < b.order; });

    // The count is re-read after every call: an init may register more.
    for (uint32_t i = 0; i < m_Count; ++i)
    {
        Entry& entry = m_Entries[i];
        if (entry.done)
            continue;
        // Mark first, so an entry counts as initialised even when its init
        // has nothing to run (an object created at once).
        entry.done = true;
        if (entry.init != nullptr)
            entry.init(entry.userData);
    }
}

void InitCleanupRegistry::Table::CleanupAll()
{
    // Only what was initialised is torn down, and only once.
    for (uint32_t i = m_Count; i-- > 0;)
    {
        Entry& entry = m_Entries[i];
        if (!entry.done)
            continue;
        entry.done = false;
        if (entry.cleanup != nullptr)
            entry.cleanup(entry.userData);
    }
}

void InitCleanupRegistry::Register(Function init, Function cleanup, int32_t order, void* userData)
{
    s_Table.Register(init, cleanup, order, userData);
}

void InitCleanupRegistry::InitializeAll()
{
    s_Table.InitializeAll();
}

void InitCleanupRegistry::CleanupAll()
{
    s_Table.CleanupAll();
}

InitCleanupRegistry::Table& InitCleanupRegistry::GetTable()
{
    return s_Table;
}
