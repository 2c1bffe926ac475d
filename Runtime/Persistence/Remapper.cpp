/*
 * Keeps two maps that mirror each other, one from instance identifiers to stored objects and one
 * back, plus at most one arithmetic block that needs no entries. Lookups try the block first and
 * fall back to the maps. New pairs take the next even number after m_HighestInstanceID, which
 * opening a block also raises, so the two sources never hand out the same number.
 */
#include "Runtime/Persistence/Remapper.h"

#include <climits>

#include "Runtime/Objects/Object.h"

Remapper::Remapper() : m_HighestInstanceID(0), m_BlockFirst(0), m_BlockLast(0), m_BlockFileIndex(-1)
{
}

bool Remapper::IsInBlock(const SerializedObjectIdentifier& identifier) const
{
    // Only local identifiers 0..highest of the block's file are arithmetic; the
    // block's size was fixed from that range, so anything else must go through
    // the maps or it would alias another file's identifiers.
    if (m_BlockFileIndex == -1 || identifier.fileIndex != m_BlockFileIndex || identifier.localIdentifierInFile < 0)
        return false;
    const int64_t span = (static_cast<int64_t>(m_BlockLast) - m_BlockFirst) / 2;
    return identifier.localIdentifierInFile <= span;
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& out) const
{
    // The parity test leaves odd numbers to the maps. With a block of 10..16, identifier 14 gives
    // local identifier (14 - 10) / 2 = 2, while 13 is not a block identifier.
    if (m_BlockFileIndex != -1 && instanceID >= m_BlockFirst && instanceID <= m_BlockLast && ((instanceID - m_BlockFirst) & 1) == 0)
    {
        out.fileIndex = m_BlockFileIndex;
        out.localIdentifierInFile = (static_cast<int64_t>(instanceID) - m_BlockFirst) / 2;
        return true;
    }
    InstanceIDMap::const_iterator found = m_InstanceIDToSerialized.find(instanceID);
    if (found == m_InstanceIDToSerialized.end())
    {
        out = SerializedObjectIdentifier();
        return false;
    }
    out = found->second;
    return true;
}

int32_t Remapper::FindInstanceID(const SerializedObjectIdentifier& identifier) const
{
    if (identifier.fileIndex == -1)
        return 0;
    if (IsInBlock(identifier))
        return static_cast<int32_t>(m_BlockFirst + 2 * identifier.localIdentifierInFile);
    SerializedMap::const_iterator found = m_SerializedToInstanceID.find(identifier);
    return found != m_SerializedToInstanceID.end() ? found->second : 0;
}

int32_t Remapper::GetOrGenerateInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.fileIndex == -1)
        return 0;
    // Zero can stand for "unknown" because the first number handed out is 2.
    if (const int32_t known = FindInstanceID(identifier))
        return known;
    // The identifier space is finite; past its end a reference resolves to none
    // rather than wrapping into negative (run-time) identifiers.
    if (m_HighestInstanceID > INT32_MAX - 2)
        return 0;
    m_HighestInstanceID += 2;
    // Both maps must change together, since RemoveInstanceID and RemoveFile each walk one and
    // erase from the other.
    m_SerializedToInstanceID.emplace(identifier, m_HighestInstanceID);
    m_InstanceIDToSerialized.emplace(m_HighestInstanceID, identifier);
    return m_HighestInstanceID;
}

bool Remapper::IsMapped(int32_t instanceID) const
{
    SerializedObjectIdentifier unused;
    return InstanceIDToSerializedObjectIdentifier(instanceID, unused);
}

void Remapper::RemoveInstanceID(int32_t instanceID)
{
    InstanceIDMap::iterator found = m_InstanceIDToSerialized.find(instanceID);
    if (found == m_InstanceIDToSerialized.end())
        return;
    // The pair is the key here and lives in the other map's node, so that node has to be erased
    // last.
    m_SerializedToInstanceID.erase(found->second);
    m_InstanceIDToSerialized.erase(found);
}

void Remapper::RemoveFile(int32_t fileIndex)
{
    SerializedObjectIdentifier first;
    first.fileIndex = fileIndex;
    first.localIdentifierInFile = INT64_MIN;
    // Pairs sort by file index first, so starting at the lowest possible local identifier puts the
    // file's entries in one contiguous run.
    SerializedMap::iterator it = m_SerializedToInstanceID.lower_bound(first);
    while (it != m_SerializedToInstanceID.end() && it->first.fileIndex == fileIndex)
    {
        m_InstanceIDToSerialized.erase(it->second);
        it = m_SerializedToInstanceID.erase(it);
    }
}

bool Remapper::ObjectIsAlive(int32_t instanceID) const
{
    // The pointer is only compared with null under the lock and never leaves it.
    LockObjectCreation();
    const bool alive = Object::IDToPointer(instanceID) != nullptr;
    UnlockObjectCreation();
    return alive;
}

bool Remapper::PreallocateIDs(int32_t fileIndex, int64_t highestLocalID)
{
    if (m_BlockFileIndex != -1 || fileIndex == -1 || highestLocalID < 0)
        return false;
    if (m_HighestInstanceID > INT32_MAX - 2)
        return false;
    const int32_t first = m_HighestInstanceID + 2;
    // Shortened so that first + 2 * span stays a valid positive identifier.
    const int64_t room = (static_cast<int64_t>(INT32_MAX) - first) / 2;
    // With a highest identifier of 6 so far and local identifiers 0..3, first is 8, span is 3 and
    // the block ends at 14; the next single identifier is 16.
    const int64_t span = highestLocalID < room ? highestLocalID : room;
    m_BlockFirst = first;
    m_BlockLast = static_cast<int32_t>(first + 2 * span);
    m_BlockFileIndex = fileIndex;
    m_HighestInstanceID = m_BlockLast;
    return true;
}

void Remapper::ReleasePreallocatedIDs()
{
    // m_HighestInstanceID stays raised, so the block's numbers are not handed out again.
    m_BlockFirst = 0;
    m_BlockLast = 0;
    m_BlockFileIndex = -1;
}
