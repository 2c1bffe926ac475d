/*
 * Serves bytes held in memory as an IFile, and lets a FileEntry reach such a file through the
 * handler interface. The adapter puts its IFile into the entry on opening; reads, writes and seeks
 * then go through OpenFileForwarding to that file, which keeps one position shared by the
 * positioned and sequential calls. Closing takes the file out of the entry again, and an owning
 * adapter then ends its own life, so neither it nor the entry's handler may be used afterwards.
 */
#include "Runtime/Archive/Internal/ArchiveMemoryFile.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Archive/Internal/OpenFileForwarding.h"

ArchiveMemoryFile::ArchiveMemoryFile(const void* bytes, size_t size)
    : m_Bytes(static_cast<const uint8_t*>(bytes)), m_Size(size), m_Position(0), m_Writable(false)
{
}

ArchiveMemoryFile::ArchiveMemoryFile(MemoryLabel label) : m_Owned(label), m_Bytes(nullptr), m_Size(0), m_Position(0), m_Writable(true)
{
}

bool ArchiveMemoryFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    // Comparing with the bytes left avoids adding position and size, which could wrap. With 10
    // bytes held, reading 5 at 8 gives 2.
    const uint64_t count = position < m_Size ? (size < m_Size - position ? size : m_Size - position) : 0;
    if (count > 0)
        memcpy(buffer, m_Bytes + position, count);
    if (bytesRead != nullptr)
        *bytesRead = count;
    m_Position = position + count;
    // Reading exactly at the end succeeds with 0 bytes; starting beyond it fails, though the
    // position has moved there.
    return position <= m_Size;
}

bool ArchiveMemoryFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool ArchiveMemoryFile::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    // A write may start at the end, which appends, but not beyond it, so no unwritten gap arises.
    if (!m_Writable || position > m_Size)
        return false;
    if (position + size > m_Size)
    {
        m_Owned.resize(size_t(position + size));
        // The size shows whether the array really grew; on failure m_Size and the position stay as
        // they were.
        if (m_Owned.size() != position + size)
            return false;
        m_Size = position + size;
    }
    if (size > 0)
        memcpy(m_Owned.data() + position, data, size);
    // Growing may have moved the array, so the read pointer is taken anew.
    m_Bytes = m_Owned.data();
    m_Position = position + size;
    if (bytesWritten != nullptr)
        *bytesWritten = size;
    return true;
}

bool ArchiveMemoryFile::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return WriteAt(m_Position, size, data, bytesWritten);
}

bool ArchiveMemoryFile::Seek(int64_t offset, int32_t origin)
{
    int64_t base = 0;
    if (origin == 2)
        base = int64_t(m_Position);
    else if (origin == 3)
        base = int64_t(m_Size);
    // At position 40, origin 2 with offset -50 gives -10, which is refused.
    const int64_t target = base + offset;
    if (target < 0 || uint64_t(target) > m_Size)
        return false;
    m_Position = uint64_t(target);
    return true;
}

bool ArchiveMemoryFile::SetLength(uint64_t length)
{
    if (!m_Writable)
        return false;
    m_Owned.resize(size_t(length));
    if (m_Owned.size() != length)
        return false;
    m_Size = length;
    m_Bytes = m_Owned.data();
    if (m_Position > m_Size)
        m_Position = m_Size;
    return true;
}

ArchiveFileAdapter::ArchiveFileAdapter(IFile* file, MemoryLabel label, bool owning) : m_File(file), m_Label(label), m_Owning(owning)
{
}

FileEntry ArchiveFileAdapter::MakeEntry()
{
    FileEntry entry;
    entry.SetIOHandler(this);
    return entry;
}

bool ArchiveFileAdapter::Open(FileEntry& entry, uint32_t, uint32_t)
{
    // Every open hands out the same file, with its position where the last use left it.
    entry.SetOpenFile(m_File);
    return true;
}

bool ArchiveFileAdapter::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return OpenFileForwarding::ReadAt(entry, position, size, buffer, bytesRead);
}

bool ArchiveFileAdapter::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return OpenFileForwarding::Read(entry, size, buffer, bytesRead);
}

bool ArchiveFileAdapter::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return OpenFileForwarding::WriteAt(entry, position, size, data, bytesWritten);
}

bool ArchiveFileAdapter::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return OpenFileForwarding::Write(entry, size, data, bytesWritten);
}

bool ArchiveFileAdapter::Close(FileEntry& entry)
{
    // An entry that is not open has nothing to release, so an owning adapter survives this call.
    if (OpenFileForwarding::Of(entry) == nullptr)
        return true;
    entry.SetOpenFile(nullptr);
    if (!m_Owning)
        return true;
    const bool closed = m_File->Close();
    KORVA_DELETE(m_File, m_Label);
    // The entry must drop its handler before the adapter deletes itself; the result waits in a
    // local.
    entry.SetIOHandler(nullptr);
    KORVA_DELETE(this, m_Label);
    return closed;
}

bool ArchiveFileAdapter::Seek(FileEntry& entry, int64_t offset, int32_t origin)
{
    return OpenFileForwarding::Seek(entry, offset, origin);
}

uint64_t ArchiveFileAdapter::Position(FileEntry& entry)
{
    return OpenFileForwarding::Position(entry);
}

bool ArchiveFileAdapter::SetLength(FileEntry& entry, uint64_t length)
{
    return OpenFileForwarding::SetLength(entry, length);
}

uint64_t ArchiveFileAdapter::Size(FileEntry& entry)
{
    IFile* file = OpenFileForwarding::Of(entry);
    // Before opening, the size comes from the adapter's own file.
    return file != nullptr ? file->Size() : (m_File != nullptr ? m_File->Size() : 0);
}

FileEntry MakeArchiveMemoryEntry(const void* bytes, size_t size)
{
    ArchiveMemoryFile* file = KORVA_NEW(ArchiveMemoryFile, MemLabel::File, bytes, size);
    ArchiveFileAdapter* adapter = KORVA_NEW(ArchiveFileAdapter, MemLabel::File, file, MemLabel::File, true);
    return adapter->MakeEntry();
}
