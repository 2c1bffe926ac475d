#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystemHandler.h"

class IFile;

// Serves one IFile as the I/O handler of an entry that has no path and no handler,
// so any reader of files can open it without mounting anything. The adapter (and
// the file, when it owns it) lives until that entry's file is closed: the close
// destroys both and leaves the closing entry without I/O handler. An adapter entry
// is therefore good for one open-close cycle, and the entry it was copied from must
// not be used after the close. One entry, one thread.
class IFileAdapter : public FileAccessorHandler
{
public:
    IFileAdapter(IFile* file, MemoryLabel label, bool ownsFile);

#define KORVA_FILE_IO_OPERATION(Result, Name, Parameters, Arguments, Neutral) Result Name Parameters override;
#include "Runtime/Files/FileSystemHandlerOperations.inl"

private:
    IFile* m_File;
    MemoryLabel m_Label;
    bool m_OwnsFile;
};

// An adapter entry for the file; the adapter is allocated under the label, and an
// owned file must have been allocated under it too.
FileEntry MakeAdapterFileEntry(MemoryLabel label, IFile* file, bool ownsFile);

// An adapter entry over a MemoryFile in the mode over the bytes (a single-block
// store: SingleBlockMemoryFileData::Create decides what is copied and owned). The
// entry owns the file, so the bytes written through it are gone after the close.
FileEntry MakeMemoryFileEntry(MemoryLabel label, uint32_t mode, void* bytes, uint64_t size, bool takeOwnership);
