#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Files/IFile.h"
#include "Runtime/Threads/LockOrder.h"

class ArchiveStorageReader;

// Shows the nodes of one or more archive readers as read-only files under a mount
// point. The node map's key is a reader's mount folder followed directly by a node
// path; keys are ordered byte-wise and a later reader's node overwrites an earlier
// one of the same key.
//
// Threads: the recursive mutex guards the readers, the mounted paths and the node
// map for every operation that looks up nodes; open files read through their
// reader without it.
class ArchiveFileSystem : public FileSystemHandler
{
public:
    // A trailing "/" of the mount point is dropped.
    explicit ArchiveFileSystem(const char* mountPoint);
    ~ArchiveFileSystem() override;

    // Opens the archive at the path and shows its nodes under the mount folder (null
    // counts as ""). False when it cannot be read or the path is mounted already.
    bool MountArchive(const char* archivePath, const char* mountFolder);
    // Shows a reader's nodes without taking a reference; always true.
    bool AddArchive(ArchiveStorageReader* reader);
    // Forgets the keys that still map to the reader, and the reader; always true.
    bool RemoveArchive(ArchiveStorageReader* reader);
    bool HasArchives();

    const char* StripMountPoint(const char* path) const;
    const EngineString& GetMountPoint() const { return m_MountPoint; }

#include "Runtime/Files/FileSystemHandlerOverrides.inl"

private:
    struct NodeRef
    {
        ArchiveStorageReader* reader;
        const ArchiveNode* node;
    };
    using NodeMap = std::map<EngineString, NodeRef, std::less<>, stl_allocator<std::pair<const EngineString, NodeRef>, MemLabel::File>>;

    // Under the mutex.
    const NodeRef* FindNode(const char* path) const;

    EngineString m_MountPoint;
    dynamic_array<ArchiveStorageReader*> m_Readers;
    // The readers this file system opened itself, one reference each.
    std::map<EngineString, ArchiveStorageReader*, std::less<>,
             stl_allocator<std::pair<const EngineString, ArchiveStorageReader*>, MemLabel::File>>
        m_MountedPaths;
    mutable OrderedMutex m_Mutex{LockRank::kArchiveFileSystem};
    NodeMap m_NodeMap;
};

// An open node of an archive: holds one reference and one file use of its reader.
class ArchiveReadFile : public IFile
{
public:
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode& node);
    ~ArchiveReadFile() override;

    bool IsOpen() override { return m_Reader != nullptr; }
    bool Close() override;
    // Fails past the node's end and when fewer than min(size, node size - position)
    // bytes come back, so a damaged archive never serves a shorter file.
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) override { return false; }
    // Origins 1 (and unknown ones), 2 and 3 (node size - offset); a target at or past
    // the node's size fails.
    bool Seek(int64_t offset, int32_t origin) override;
    uint64_t Position() override { return m_Position; }
    bool SetLength(uint64_t) override { return false; }
    uint64_t Size() override { return m_Node.m_Size; }
    bool Flush() override { return true; }

private:
    ArchiveStorageReader* m_Reader;
    ArchiveNode m_Node;
    uint64_t m_Position;
};
