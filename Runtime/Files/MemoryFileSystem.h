#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Threads/LockOrder.h"

class MemoryFileData;

// One file or directory of a memory file system.
struct MemoryFileNode
{
    enum State : uint32_t
    {
        kOpenedForReading = 1,
        kOpenedForWriting = 2,
        kClosed = 8,
    };

    // One reference held; null for a directory.
    MemoryFileData* m_Content = nullptr;
    // Zero at creation and never changed.
    DateTime m_LastModified;
    uint32_t m_State = kClosed;
    uint32_t m_Attributes = 0;
    // The content is shared with another node: whichever is opened for writing
    // first takes its own copy.
    bool m_CopyOnWrite = false;
    // The path after the prefix in the letter case it was first given; empty when
    // that equals the key.
    FileString m_DisplayName;
};

// Files and directories kept in memory under a path prefix ("mem:/" for the file
// system's own instance). A path's key is its part after the first occurrence of
// the prefix, without trailing "/", with ASCII letters lowered, so paths that
// differ in letter case name one node; the root has the empty key. Open files are
// MemoryFile objects over the nodes' reference-counted content: a copy shares the
// content until either side is written, a reader keeps the bytes it opened even
// when the node is written, moved or deleted, and one writer at a time holds a
// node (state 2), which blocks every other open, copy and move of it.
//
// Node names never hold a "." or ".." component or a backslash (after the prefix),
// because memory trees are copied onto the device: creating such a node fails
// with error code 14.
//
// Threads: every operation takes m_Mutex over the map and the nodes; content is
// read and written outside it under the content's own lock. Lock order:
// m_Mutex, then a content store's mutex.
class MemoryFileSystem : public FileSystemHandler
{
public:
    // The prefix is kept without one trailing "/".
    explicit MemoryFileSystem(const char* prefix);
    ~MemoryFileSystem() override;

    // The node of the path's key when there is one (whatever its kind), else a new
    // closed node: a directory, or a file with new empty content. Null when the
    // name is refused. The node lives until it is deleted or moved; callers other
    // than the handler hold no lock on it.
    MemoryFileNode* CreateNode(const char* path, bool asDirectory);

#include "Runtime/Files/FileSystemHandlerOverrides.inl"

    const FileString& GetPrefix() const
    {
        return m_Prefix;
    }

private:
    using NodeMap = std::map<FileString, MemoryFileNode*, std::less<FileString>,
                             stl_allocator<std::pair<const FileString, MemoryFileNode*>, MemLabel::File>>;

    // The path's part after the prefix (the whole path without the prefix).
    const char* AfterPrefix(const char* path) const;
    FileString KeyOf(const char* path) const;
    MemoryFileNode* FindNode(const char* path);
    // Whether a node may be created under that name; false sets error code 14.
    bool MayCreate(const char* path, FileEntry& entry);
    void EraseNode(NodeMap::iterator it, bool releaseContent);
    bool EnumerateLocked(const char* path, FileEntryInfoList& list, bool recursive, uint32_t filter);

    NodeMap m_Nodes;
    OrderedMutex m_Mutex{LockRank::kMemoryFileSystem};
    FileString m_Prefix;
};
