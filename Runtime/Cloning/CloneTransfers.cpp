/*
 * Keeps the registered transfers in one unsorted array and searches it linearly, once for each
 * class on the way up the base chain. Only the first s_EntryCount slots are live, and registering
 * and unregistering keep those free of gaps.
 */
#include "Runtime/Cloning/CloneTransfers.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/ClassRecord.h"

namespace
{
struct Entry
{
    int32_t classID;
    CloneTransferFunctions functions;
};

// A fixed table: a handful of classes register, and static storage needs no
// allocator at start-up or at exit.
constexpr int kMaxEntries = 256;
Entry s_Entries[kMaxEntries];
int s_EntryCount = 0;

Entry* FindEntry(int32_t classID)
{
    for (int i = 0; i < s_EntryCount; ++i)
    {
        if (s_Entries[i].classID == classID)
            return &s_Entries[i];
    }
    return nullptr;
}
} // namespace

void RegisterCloneTransferFunctions(int32_t classID, const CloneTransferFunctions& functions)
{
    // Replacing in place keeps one entry per class and still works when the table is full.
    if (Entry* existing = FindEntry(classID))
    {
        existing->functions = functions;
        return;
    }
    if (s_EntryCount == kMaxEntries)
    {
        ErrorString("The table of cloning transfers is full; the class is cloned without its fields.");
        return;
    }
    s_Entries[s_EntryCount++] = Entry{classID, functions};
}

void UnregisterCloneTransferFunctions(int32_t classID)
{
    Entry* entry = FindEntry(classID);
    // The last entry moves into the gap, so order is lost and a pointer from an earlier lookup may
    // then show another class's functions.
    if (entry == nullptr)
        return;
    *entry = s_Entries[--s_EntryCount];
}

const CloneTransferFunctions* FindCloneTransferFunctions(const ClassRecord& record)
{
    for (const ClassRecord* type = &record; type != nullptr; type = type->base)
    {
        if (const Entry* entry = FindEntry(type->classID))
            return &entry->functions;
    }
    return nullptr;
}
