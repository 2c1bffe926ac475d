#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Files/IFile.h"

// The in-memory file the archive code reads its tables from and writes them into,
// and the adapter that lets a FileAccessor open it. A stand-in for the memory file
// system's MemoryFile and file adapter until they are part of the build.

// An IFile over bytes: read-only over caller bytes, or readable and writable over
// a growable array it owns. One thread at a time.
class ArchiveMemoryFile : public IFile
{
public:
    ArchiveMemoryFile(const void* bytes, size_t size);
    explicit ArchiveMemoryFile(MemoryLabel label);

    bool IsOpen() override { return true; }
    bool Close() override { return true; }
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) override;
    // Origins 1, 2 and 3; a target beyond the end fails and keeps the position.
    bool Seek(int64_t offset, int32_t origin) override;
    uint64_t Position() override { return m_Position; }
    bool SetLength(uint64_t length) override;
    uint64_t Size() override { return m_Size; }
    bool Flush() override { return true; }

    const uint8_t* Data() const { return m_Bytes; }

private:
    dynamic_array<uint8_t> m_Owned;
    const uint8_t* m_Bytes;
    uint64_t m_Size;
    uint64_t m_Position;
    bool m_Writable;
};

// Serves one IFile through the I/O half of a handler: an entry with an empty path,
// no handler and the adapter as I/O handler. An owning adapter deletes the file
// and itself when the entry's file is closed, so its entry is good for one
// open-close cycle; a borrowing adapter lives on the caller's stack.
class ArchiveFileAdapter : public FileAccessorHandler
{
public:
    ArchiveFileAdapter(IFile* file, MemoryLabel label, bool owning);

    FileEntry MakeEntry();

#define KORVA_FILE_IO_OPERATION(Result, Name, Parameters, Arguments, Neutral) Result Name Parameters override;
#include "Runtime/Files/FileSystemHandlerOperations.inl"

private:
    IFile* m_File;
    MemoryLabel m_Label;
    bool m_Owning;
};

// An adapter entry over a copy-free read-only memory file of the bytes, owning
// both: one open and close through a FileAccessor. The bytes must outlive it.
FileEntry MakeArchiveMemoryEntry(const void* bytes, size_t size);
