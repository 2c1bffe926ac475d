/*
 * Ties a path to the handler that serves it and passes file operations on to that handler. Setting
 * a path looks the handler up in the file system and gives it the entry to bind; path queries then
 * go through m_Handler and stream operations through m_IOHandler. Set and Assign release the old
 * binding while its handler pointers are still in place, and only then overwrite the fields. An
 * accessor works on its own copy of an entry, so the caller's entry may change or go away while
 * the file is open.
 */
#include "Runtime/Files/FileEntry.h"

#include <cstring>

#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Files/Internal/FilesInternal.h"

FileEntry::FileEntry() : m_Handler(nullptr), m_IOHandler(nullptr), m_HandlerData(0), m_OpenFile(nullptr), m_ErrorCode(kFileErrorNone)
{
    m_Path[0] = '\0';
}

// Delegating first gives Set null handler pointers; its Release would otherwise read uninitialised
// ones.
FileEntry::FileEntry(const char* path) : FileEntry()
{
    Set(path);
}

FileEntry::FileEntry(const FileEntry& other)
    : m_Handler(other.m_Handler), m_IOHandler(other.m_IOHandler), m_HandlerData(0), m_OpenFile(nullptr), m_ErrorCode(kFileErrorNone)
{
    memcpy(m_Path, other.m_Path, kFilePathCapacity);
    if (m_Handler != nullptr)
        m_Handler->Bind(*this);
}

FileEntry& FileEntry::operator=(const FileEntry& other)
{
    Assign(other);
    return *this;
}

FileEntry::~FileEntry()
{
    Release();
}

void FileEntry::CloseOpenFile()
{
    // The pointer is dropped whatever Close returns, so a second call does nothing.
    if (m_OpenFile != nullptr && m_IOHandler != nullptr)
        m_IOHandler->Close(*this);
    m_OpenFile = nullptr;
}

void FileEntry::Release()
{
    // The stream is closed before Unbind, while the entry is still bound. The handler pointers are
    // not reset here, so a caller that keeps the entry must overwrite them or the next Release
    // would unbind again.
    CloseOpenFile();
    if (m_Handler != nullptr)
        m_Handler->Unbind(*this);
}

void FileEntry::Assign(const FileEntry& other)
{
    // Without this test, self-assignment would close the entry's own stream.
    if (&other == this)
        return;
    Release();
    memcpy(m_Path, other.m_Path, kFilePathCapacity);
    m_Handler = other.m_Handler;
    m_IOHandler = other.m_IOHandler;
    m_HandlerData = 0;
    m_OpenFile = nullptr;
    m_ErrorCode = kFileErrorNone;
    // Bind comes last, so the handler receives the new path with no data, stream or error left
    // from the old binding.
    if (m_Handler != nullptr)
        m_Handler->Bind(*this);
}

void FileEntry::Set(const char* path)
{
    // The path may be this entry's own, which the release empties.
    FileString ownPath;
    // The pointer may also lie inside the path: for "a/b.txt", Set(LastPathComponent()) passes
    // m_Path + 2, and the copy keeps "b.txt".
    if (path >= m_Path && path < m_Path + kFilePathCapacity)
    {
        ownPath = path;
        path = ownPath.c_str();
    }
    Release();
    Clear();
    // Null ends like a path that is too long. The error is stored after Clear, which would reset
    // it.
    if (path == nullptr || !FilesInternal::CopyPathInto(m_Path, path))
    {
        m_ErrorCode = kFileErrorOther;
        return;
    }
    // Converted before the lookup, so handlers are asked about "a/b" even when the caller wrote
    // "a\b".
    for (char* c = m_Path; *c != '\0'; ++c)
    {
        if (*c == '\\')
            *c = '/';
    }
    FileSystem* fileSystem = GetFileSystem();
    // With no file system the entry keeps its path but stays unbound, and its error code stays
    // kFileErrorNone.
    FileSystemHandler* handler = fileSystem != nullptr ? fileSystem->FindHandler(m_Path) : nullptr;
    if (handler != nullptr)
        handler->Bind(*this);
}

void FileEntry::Clear()
{
    m_Path[0] = '\0';
    m_Handler = nullptr;
    m_IOHandler = nullptr;
    m_HandlerData = 0;
    m_OpenFile = nullptr;
    m_ErrorCode = kFileErrorNone;
}

// The result points into m_Path and changes with it. A path ending in a separator, such as "a/b/",
// gives an empty string.
const char* FileEntry::LastPathComponent() const
{
    const char* separator = strrchr(m_Path, '/');
    if (separator == nullptr)
        separator = strrchr(m_Path, '\\');
    return separator != nullptr ? separator + 1 : m_Path;
}

// The queries are const for their callers; a handler may still leave an error code.
#define KORVA_ENTRY_QUERY(call) (m_Handler != nullptr && m_Handler->call)

bool FileEntry::Exists() const
{
    return KORVA_ENTRY_QUERY(Exists(const_cast<FileEntry&>(*this)));
}
bool FileEntry::IsDirectory() const
{
    return KORVA_ENTRY_QUERY(IsDirectory(const_cast<FileEntry&>(*this)));
}
bool FileEntry::IsExistingDirectory() const
{
    return IsDirectory() && Exists();
}
bool FileEntry::IsLocked() const
{
    return KORVA_ENTRY_QUERY(IsLocked(const_cast<FileEntry&>(*this)));
}
bool FileEntry::CreateAsFile()
{
    return KORVA_ENTRY_QUERY(CreateAsFile(*this));
}
bool FileEntry::CreateAsDirectory()
{
    return KORVA_ENTRY_QUERY(CreateAsDirectory(*this));
}
bool FileEntry::Delete(bool recursive)
{
    return KORVA_ENTRY_QUERY(Delete(*this, recursive));
}
bool FileEntry::SetFlags(uint32_t mask, uint32_t value)
{
    return KORVA_ENTRY_QUERY(SetFlags(*this, mask, value));
}

#undef KORVA_ENTRY_QUERY

uint64_t FileEntry::Size() const
{
    return m_IOHandler != nullptr ? m_IOHandler->Size(const_cast<FileEntry&>(*this)) : 0;
}

bool FileEntry::Lock(uint32_t mode, FileAccessor* accessor)
{
    if (m_Handler == nullptr || !m_Handler->Lock(*this, mode))
        return false;
    if (accessor != nullptr && &accessor->GetEntry() != this)
    {
        FileEntry& target = accessor->GetEntry();
        // Assign closes what the accessor's entry held and nulls its open file, so the stream can
        // only be handed over afterwards.
        target.Assign(*this);
        // One owner per stream: two entries closing it would close it twice.
        target.m_OpenFile = m_OpenFile;
        m_OpenFile = nullptr;
    }
    return true;
}

FileAccessor::FileAccessor() : m_IsOpen(false)
{
}

FileAccessor::~FileAccessor()
{
    // This body runs before m_Entry is destroyed, so the entry still has its handlers for the
    // close.
    if (m_IsOpen && m_Entry.GetIOHandler() != nullptr)
        m_Entry.GetIOHandler()->Close(m_Entry);
}

bool FileAccessor::Open(const FileEntry& entry, uint32_t mode, uint32_t flags)
{
    // Reopening an accessor closes what it had open instead of dropping the stream.
    if (m_Entry.GetOpenFile() != nullptr && m_Entry.GetIOHandler() != nullptr)
        m_Entry.GetIOHandler()->Close(m_Entry);
    m_Entry.Assign(entry);
    m_Entry.SetOpenFile(nullptr);
    // Set before the attempt, so IsOpen does not tell whether the open succeeded; the return value
    // does.
    m_IsOpen = true;
    FileAccessorHandler* handler = m_Entry.GetIOHandler();
    return handler != nullptr && handler->Open(m_Entry, mode, flags);
}

bool FileAccessor::Open(const char* path, uint32_t mode, uint32_t flags)
{
    FileEntry entry(path);
    return Open(entry, mode, flags);
}

bool FileAccessor::Close()
{
    if (!m_IsOpen)
        return true;
    FileAccessorHandler* handler = m_Entry.GetIOHandler();
    return handler != nullptr && handler->Close(m_Entry);
}

// Without an I/O handler the fallback is returned and nothing is written to bytesRead or
// bytesWritten, so check the result before using the count.
#define KORVA_ACCESSOR_CALL(call, fallback) (m_Entry.GetIOHandler() != nullptr ? m_Entry.GetIOHandler()->call : (fallback))

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return KORVA_ACCESSOR_CALL(Read(m_Entry, size, buffer, bytesRead), false);
}
bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return KORVA_ACCESSOR_CALL(ReadAt(m_Entry, position, size, buffer, bytesRead), false);
}
bool FileAccessor::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return KORVA_ACCESSOR_CALL(Write(m_Entry, size, data, bytesWritten), false);
}
bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return KORVA_ACCESSOR_CALL(WriteAt(m_Entry, position, size, data, bytesWritten), false);
}
bool FileAccessor::Seek(int64_t offset, int32_t origin)
{
    return KORVA_ACCESSOR_CALL(Seek(m_Entry, offset, origin), false);
}
uint64_t FileAccessor::Position()
{
    return KORVA_ACCESSOR_CALL(Position(m_Entry), 0);
}
bool FileAccessor::SetLength(uint64_t length)
{
    return KORVA_ACCESSOR_CALL(SetLength(m_Entry, length), false);
}
uint64_t FileAccessor::Size()
{
    return KORVA_ACCESSOR_CALL(Size(m_Entry), 0);
}

#undef KORVA_ACCESSOR_CALL
