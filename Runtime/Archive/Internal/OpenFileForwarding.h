#pragma once

#include <cstdint>

#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/IFile.h"

// The I/O operations of a handler whose open entries hold an IFile as their open
// file: each forwards to it, and answers false or 0 when the entry is not open.
namespace OpenFileForwarding
{
inline IFile* Of(FileEntry& entry)
{
    return static_cast<IFile*>(entry.GetOpenFile());
}

inline bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* file = Of(entry);
    return file != nullptr && file->ReadAt(position, size, buffer, bytesRead);
}

inline bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* file = Of(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

inline bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    IFile* file = Of(entry);
    return file != nullptr && file->WriteAt(position, size, data, bytesWritten);
}

inline bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    IFile* file = Of(entry);
    return file != nullptr && file->Write(size, data, bytesWritten);
}

inline bool Seek(FileEntry& entry, int64_t offset, int32_t origin)
{
    IFile* file = Of(entry);
    return file != nullptr && file->Seek(offset, origin);
}

inline uint64_t Position(FileEntry& entry)
{
    IFile* file = Of(entry);
    return file != nullptr ? file->Position() : 0;
}

inline bool SetLength(FileEntry& entry, uint64_t length)
{
    IFile* file = Of(entry);
    return file != nullptr && file->SetLength(length);
}
} // namespace OpenFileForwarding
