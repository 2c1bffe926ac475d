#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "Runtime/Allocator/STLAllocator.h"

template <class T> class dynamic_array;

// Names one object stored in one serialized file: the file's index in the
// persistent manager's table and the object's local identifier in that file.
struct SerializedObjectIdentifier
{
    int32_t fileIndex = -1;
    int64_t localIdentifierInFile = 0;

    bool operator<(const SerializedObjectIdentifier& other) const
    {
        return fileIndex != other.fileIndex ? fileIndex < other.fileIndex : localIdentifierInFile < other.localIdentifierInFile;
    }
    bool operator==(const SerializedObjectIdentifier& other) const
    {
        return fileIndex == other.fileIndex && localIdentifierInFile == other.localIdentifierInFile;
    }
};

// Translates between instance identifiers and (file, local identifier) pairs.
// Identifiers handed out here are positive and even: 2, 4, 6 ... in order of
// first request. A whole-file load may open one preallocated block, which maps
// the file's local identifiers 0..highest arithmetically without map entries.
//
// Not thread-safe: the persistent manager's manager lock guards it.
class Remapper
{
public:
    Remapper();
    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

    // False, with (-1, 0), when the identifier is neither in the block nor mapped.
    bool InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& out) const;
    // 0 for file index -1, and 0 when the 32-bit identifier space is used up.
    int32_t GetOrGenerateInstanceID(const SerializedObjectIdentifier& identifier);
    // The identifier of a pair that is already known (block or map), else 0.
    int32_t FindInstanceID(const SerializedObjectIdentifier& identifier) const;
    bool IsMapped(int32_t instanceID) const;

    void RemoveInstanceID(int32_t instanceID);
    void RemoveFile(int32_t fileIndex);
    // Appends the mapped identifiers of the file whose objects are alive now.
    // Block identifiers are not seen.
    template <class Set> void CollectLiveInstanceIDs(int32_t fileIndex, Set& out) const;

    // Opens the block for a file whose highest local identifier is given. The
    // block covers local identifiers 0..highest; when that range would leave the
    // 32-bit identifier space it is shortened to what fits. Identifiers outside the
    // block are mapped one by one. False (and no block) when one is already open,
    // the file index is -1 or the highest identifier is negative.
    bool PreallocateIDs(int32_t fileIndex, int64_t highestLocalID);
    void ReleasePreallocatedIDs();
    bool HasPreallocatedBlock() const { return m_BlockFileIndex != -1; }
    int32_t GetBlockFirst() const { return m_BlockFirst; }
    int32_t GetBlockLast() const { return m_BlockLast; }
    int32_t GetBlockFileIndex() const { return m_BlockFileIndex; }
    int32_t GetHighestInstanceID() const { return m_HighestInstanceID; }

    size_t GetMappedCount() const { return m_InstanceIDToSerialized.size(); }

private:
    using InstanceIDMap = std::map<int32_t, SerializedObjectIdentifier, std::less<int32_t>,
                                   stl_allocator<std::pair<const int32_t, SerializedObjectIdentifier>, MemLabel::Serialization>>;
    using SerializedMap = std::map<SerializedObjectIdentifier, int32_t, std::less<SerializedObjectIdentifier>,
                                   stl_allocator<std::pair<const SerializedObjectIdentifier, int32_t>, MemLabel::Serialization>>;

    bool IsInBlock(const SerializedObjectIdentifier& identifier) const;
    bool ObjectIsAlive(int32_t instanceID) const;

    InstanceIDMap m_InstanceIDToSerialized;
    SerializedMap m_SerializedToInstanceID;
    int32_t m_HighestInstanceID;
    int32_t m_BlockFirst;
    int32_t m_BlockLast;
    int32_t m_BlockFileIndex;
};

template <class Set> void Remapper::CollectLiveInstanceIDs(int32_t fileIndex, Set& out) const
{
    SerializedObjectIdentifier first;
    first.fileIndex = fileIndex;
    first.localIdentifierInFile = INT64_MIN;
    for (SerializedMap::const_iterator it = m_SerializedToInstanceID.lower_bound(first);
         it != m_SerializedToInstanceID.end() && it->first.fileIndex == fileIndex; ++it)
    {
        if (ObjectIsAlive(it->second))
            out.insert(it->second);
    }
}
