/*
 * Maps paths to archive nodes and serves reads from them. Mounting or adding a reader enters its
 * nodes in a shared, mutex-guarded map; path queries such as Exists, IsDirectory and Enumerate are
 * answered from that map. Open looks a path up and attaches a new ArchiveReadFile to the entry,
 * which then reads through its reader without the map until Close destroys it. Readers are
 * reference counted: a mounted path holds one reference, an open file another, and a reader passed
 * to AddArchive must be kept alive by its caller.
 */
#include "Runtime/Archive/ArchiveFileSystem.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/Internal/OpenFileForwarding.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
ArchiveReadFile* OpenFileOf(FileEntry& entry)
{
    // The unchecked downcast relies on Open, which stores an ArchiveReadFile as the entry's open
    // file.
    return static_cast<ArchiveReadFile*>(OpenFileForwarding::Of(entry));
}
} // namespace

ArchiveFileSystem::ArchiveFileSystem(const char* mountPoint)
    : m_MountPoint(mountPoint != nullptr ? mountPoint : ""), m_Readers(MemLabel::File)
{
    if (!m_MountPoint.empty() && m_MountPoint.back() == '/')
        m_MountPoint.pop_back();
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    // Only readers created by MountArchive are released; those handed to AddArchive were never
    // referenced here.
    for (auto& mounted : m_MountedPaths)
        mounted.second->Release();
}

bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* mountFolder)
{
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    if (reader->Initialize(archivePath, 0) != kArchiveReadOK)
    {
        reader->Release();
        return false;
    }
    reader->SetMountFolder(mountFolder);
    {
        // Registering the path and adding the nodes share one lock, so no other thread sees a
        // mounted path without its nodes. AddArchive locks again, which needs the mutex to be
        // recursive.
        OrderedMutex::AutoLock lock(m_Mutex);
        // emplace keeps an existing entry, so on a duplicate the new reader has no owner and is
        // released here. Paths are compared as plain strings: two spellings of one archive count
        // as two mounts.
        if (!m_MountedPaths.emplace(EngineString(archivePath), reader).second)
        {
            reader->ReleaseFile();
            reader->Release();
            return false;
        }
        AddArchive(reader);
    }
    reader->ReleaseFile();
    return true;
}

bool ArchiveFileSystem::AddArchive(ArchiveStorageReader* reader)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    m_Readers.push_back(reader);
    // The map stores the address of each node, so the reader and its node list must stay alive and
    // unmoved until RemoveArchive. Folder and path are joined without a separator: "data/" and
    // "a.txt" give "data/a.txt".
    for (const ArchiveNode& node : reader->GetNodes())
        m_NodeMap[reader->GetMountFolder() + node.m_Path] = NodeRef{reader, &node};
    return true;
}

// Leaves the mounted paths alone, so a reader from MountArchive keeps its reference until the
// destructor runs. An unknown reader is not an error.
bool ArchiveFileSystem::RemoveArchive(ArchiveStorageReader* reader)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    auto it = std::find(m_Readers.begin(), m_Readers.end(), reader);
    if (it == m_Readers.end())
        return true;
    // A key that a later reader took over stays with that reader.
    for (const ArchiveNode& node : reader->GetNodes())
    {
        auto found = m_NodeMap.find(reader->GetMountFolder() + node.m_Path);
        if (found != m_NodeMap.end() && found->second.reader == reader)
            m_NodeMap.erase(found);
    }
    // Shifts the later readers down by one, which keeps them in the order they were added.
    for (auto next = it + 1; next != m_Readers.end(); ++next)
        *(next - 1) = *next;
    m_Readers.pop_back();
    return true;
}

bool ArchiveFileSystem::HasArchives()
{
    OrderedMutex::AutoLock lock(m_Mutex);
    return !m_Readers.empty();
}

// Returns a pointer into the argument, valid only as long as that string. With mount point
// "archive:", the path "archive:/data/a.txt" becomes "data/a.txt", the form of the map's keys; a
// path without the mount point loses at most one leading slash.
const char* ArchiveFileSystem::StripMountPoint(const char* path) const
{
    if (strncmp(path, m_MountPoint.c_str(), m_MountPoint.size()) == 0)
        path += m_MountPoint.size();
    if (*path == '/')
        ++path;
    return path;
}

// The result points into the map, so use it only while the mutex is held. The transparent
// comparator allows a lookup by string_view without building a key string.
const ArchiveFileSystem::NodeRef* ArchiveFileSystem::FindNode(const char* path) const
{
    auto it = m_NodeMap.find(std::string_view(StripMountPoint(path)));
    return it != m_NodeMap.end() ? &it->second : nullptr;
}

bool ArchiveFileSystem::Open(FileEntry& entry, uint32_t mode, uint32_t)
{
    if (mode != kFileOpenRead)
        return false;
    ArchiveReadFile* file = nullptr;
    ArchiveStorageReader* reader = nullptr;
    {
        OrderedMutex::AutoLock lock(m_Mutex);
        const NodeRef* found = FindNode(entry.Path());
        if (found == nullptr)
            return false;
        reader = found->reader;
        // Created under the lock because its constructor takes a reference, which keeps the reader
        // alive once the lock is gone.
        file = KORVA_NEW(ArchiveReadFile, MemLabel::File, reader, *found->node);
    }
    if (!reader->OpenFile())
    {
        // The archive cannot be reopened: no file is served, and its use and
        // reference are given back.
        KORVA_DELETE(file, MemLabel::File);
        entry.SetErrorCode(kFileErrorOther);
        return false;
    }
    entry.SetHandler(this);
    entry.SetIOHandler(this);
    entry.SetOpenFile(static_cast<IFile*>(file));
    return true;
}

bool ArchiveFileSystem::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return OpenFileForwarding::ReadAt(entry, position, size, buffer, bytesRead);
}

bool ArchiveFileSystem::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return OpenFileForwarding::Read(entry, size, buffer, bytesRead);
}

bool ArchiveFileSystem::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return OpenFileForwarding::WriteAt(entry, position, size, data, bytesWritten);
}

bool ArchiveFileSystem::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return OpenFileForwarding::Write(entry, size, data, bytesWritten);
}

bool ArchiveFileSystem::Close(FileEntry& entry)
{
    ArchiveReadFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return false;
    // The destructor gives the file use and the reference back to the reader; clearing the open
    // file afterwards keeps later calls away from the deleted object.
    KORVA_DELETE(file, MemLabel::File);
    entry.SetErrorCode(kFileErrorNone);
    entry.SetOpenFile(nullptr);
    return true;
}

bool ArchiveFileSystem::Seek(FileEntry& entry, int64_t offset, int32_t origin)
{
    return OpenFileForwarding::Seek(entry, offset, origin);
}

uint64_t ArchiveFileSystem::Position(FileEntry& entry)
{
    return OpenFileForwarding::Position(entry);
}

bool ArchiveFileSystem::SetLength(FileEntry&, uint64_t)
{
    return false;
}

uint64_t ArchiveFileSystem::Size(FileEntry& entry)
{
    // An open file answers from its own copy of the node, without the mutex. Otherwise the path is
    // looked up, and an unknown one gives 0.
    if (ArchiveReadFile* file = OpenFileOf(entry))
        return file->Size();
    OrderedMutex::AutoLock lock(m_Mutex);
    const NodeRef* found = FindNode(entry.Path());
    return found != nullptr ? found->node->m_Size : 0;
}

bool ArchiveFileSystem::AcceptsPath(const char* path)
{
    return strstr(path, m_MountPoint.c_str()) != nullptr;
}

FileString ArchiveFileSystem::ToAbsolutePath(const char* path)
{
    const EngineString joined = AppendPathName(m_MountPoint, path);
    return FileString(joined.c_str(), joined.size());
}

bool ArchiveFileSystem::IsAbsolutePath(const char* path)
{
    return strncmp(path, m_MountPoint.c_str(), m_MountPoint.size()) == 0;
}

// Sets only the handlers: the path is not checked and no file is opened.
void ArchiveFileSystem::Bind(FileEntry& entry)
{
    entry.SetHandler(this);
    entry.SetIOHandler(this);
}

void ArchiveFileSystem::Unbind(FileEntry&)
{
}

const char* ArchiveFileSystem::Name()
{
    return "Archive";
}

// The parent string is filled in even when the result is false. True needs a node for the parent
// itself; a folder is not inferred from the keys below it.
bool ArchiveFileSystem::ParentPath(const char* path, FileString& parent)
{
    const EngineString text = DeleteLastPathNameComponent(path);
    parent.assign(text.c_str(), text.size());
    OrderedMutex::AutoLock lock(m_Mutex);
    return FindNode(parent.c_str()) != nullptr;
}

const char* ArchiveFileSystem::LastPathComponent(const char* path)
{
    return path;
}

bool ArchiveFileSystem::IsDirectory(FileEntry& entry)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    const NodeRef* found = FindNode(entry.Path());
    return found != nullptr && (found->node->m_Flags & kArchiveNodeFlagDirectory) != 0;
}

bool ArchiveFileSystem::IsMarked(FileEntry&)
{
    return false;
}
bool ArchiveFileSystem::IsSymLink(FileEntry&)
{
    return false;
}
DateTime ArchiveFileSystem::LastModified(FileEntry&)
{
    return DateTime();
}
bool ArchiveFileSystem::IsLocked(FileEntry&)
{
    return false;
}
bool ArchiveFileSystem::ReservedTest(FileEntry&, uint32_t)
{
    return false;
}
// The refusals from here to Copy return false without setting an error code on the entry.
bool ArchiveFileSystem::SetFlags(FileEntry&, uint32_t, uint32_t)
{
    return false;
}
bool ArchiveFileSystem::CreateAsFile(FileEntry&)
{
    return false;
}
bool ArchiveFileSystem::CreateAsDirectory(FileEntry&)
{
    return false;
}
bool ArchiveFileSystem::Delete(FileEntry&, bool)
{
    return false;
}
bool ArchiveFileSystem::DeleteRecursive(FileEntry&)
{
    return false;
}
bool ArchiveFileSystem::Canonicalize(FileEntry&, FileEntry&)
{
    return false;
}
bool ArchiveFileSystem::Lock(FileEntry&, uint32_t)
{
    return false;
}
bool ArchiveFileSystem::Copy(FileEntry&, FileEntry&)
{
    return false;
}

bool ArchiveFileSystem::Move(FileEntry& source, FileEntry&)
{
    source.SetErrorCode(kFileErrorNotSupported);
    return false;
}

FileReservedValue ArchiveFileSystem::ReservedValue(FileEntry&)
{
    return FileReservedValue();
}
bool ArchiveFileSystem::IsAccessible(FileEntry&, uint32_t)
{
    return false;
}
bool ArchiveFileSystem::Touch(FileEntry&)
{
    return false;
}

bool ArchiveFileSystem::Exists(FileEntry& entry)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    return FindNode(entry.Path()) != nullptr;
}

// Appends to the list without clearing it. A path that names a node without children succeeds and
// adds nothing, while an unknown path, or the root of an empty map, fails.
bool ArchiveFileSystem::Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, uint32_t*, uint32_t filter)
{
    EngineString prefix = StripMountPoint(entry.Path());
    while (!prefix.empty() && prefix.back() == '/')
        prefix.pop_back();
    // Results take the form of the request: a path starting with the mount point yields full
    // paths, another one yields bare keys.
    const bool absolute = IsAbsolutePath(entry.Path());

    OrderedMutex::AutoLock lock(m_Mutex);
    NodeMap::const_iterator it;
    size_t childStart = 0;
    if (!prefix.empty())
    {
        if (m_NodeMap.find(prefix) == m_NodeMap.end())
            return false;
        // Children are the keys below "prefix/": a sibling such as "prefix-x" is not one.
        prefix.push_back('/');
        it = m_NodeMap.lower_bound(prefix);
        childStart = prefix.size();
    }
    else
    {
        if (m_NodeMap.empty())
            return false;
        it = m_NodeMap.begin();
    }
    // Keys are sorted, so those sharing the prefix are contiguous and the first mismatch ends the
    // walk. An empty prefix matches every key.
    for (; it != m_NodeMap.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
    {
        const EngineString& key = it->first;
        // For "data/" the search starts at index 5: "data/a.txt" has no further slash and is
        // listed, "data/sub/b.txt" has one at index 8 and is skipped.
        if (!recursive && key.find('/', childStart) != EngineString::npos)
            continue;
        const EngineString path = absolute ? m_MountPoint + "/" + key : key;
        if (path.size() > kMaxFilePathLength)
        {
            // A cut path would name another file: the element is left out.
            ErrorString(Format("Archive path is too long to enumerate (%zu characters): %.64s...", path.size(), path.c_str()));
            continue;
        }
        const bool isDirectory = (it->second.node->m_Flags & kArchiveNodeFlagDirectory) != 0;
        if (filter != 0)
        {
            // The filter gets the last component only: "data/sub/b.txt" is tested as "b.txt", and
            // a key without a slash is tested whole.
            const size_t slash = key.rfind('/');
            if (FilterDrops(filter, isDirectory, false, key.c_str() + (slash == EngineString::npos ? 0 : slash + 1)))
                continue;
        }
        FileEntryInfo info;
        // Copies the terminating zero too, so the buffer must hold kMaxFilePathLength + 1 bytes.
        memcpy(info.m_Path, path.c_str(), path.size() + 1);
        info.m_LastModified = DateTime();
        info.m_IsDirectory = isDirectory ? 1 : 0;
        info.m_IsSymLink = 0;
        info.m_IsHidden = 0;
        list.push_back(info);
    }
    return true;
}

// Takes the reference but not the file use: whoever creates the object must also call OpenFile on
// the reader, as Close gives back both.
ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode& node) : m_Reader(reader), m_Node(node), m_Position(0)
{
    m_Reader->AddRef();
}

ArchiveReadFile::~ArchiveReadFile()
{
    Close();
}

bool ArchiveReadFile::Close()
{
    // Makes a repeated call harmless, which matters because the destructor calls Close again after
    // an explicit one.
    if (m_Reader == nullptr)
        return true;
    // The file use goes first, since dropping the reference may destroy the reader.
    m_Reader->ReleaseFile();
    m_Reader->Release();
    m_Reader = nullptr;
    return true;
}

bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (m_Reader == nullptr || m_Node.m_Size < position)
        return false;
    // Subtracting after the bounds check cannot wrap, whereas position + size could. With a node
    // of 100 bytes, position 90 and size 20 ask for 10 bytes; position 100 asks for 0.
    const uint64_t wanted = std::min(size, m_Node.m_Size - position);
    uint64_t got = 0;
    if (!m_Reader->Read(m_Node.m_Offset + position, wanted, buffer, &got) || got != wanted)
        return false;
    // Positioned reads move the file position as well, so a following Read continues behind them.
    // A failed read leaves it unchanged.
    m_Position = position + got;
    if (bytesRead != nullptr)
        *bytesRead = got;
    return true;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool ArchiveReadFile::Seek(int64_t offset, int32_t origin)
{
    uint64_t target;
    if (origin == 2)
        target = m_Position + uint64_t(offset);
    else if (origin == 3)
        target = m_Node.m_Size - uint64_t(offset);
    else
        target = uint64_t(offset);
    // Unsigned arithmetic lets this one test catch both ends. From position 50, origin 2 with
    // offset -10 gives 40, while -60 wraps to a huge value and is refused. In an empty node even a
    // seek to 0 fails; a refused seek keeps the old position.
    if (target >= m_Node.m_Size)
        return false;
    m_Position = target;
    return true;
}
