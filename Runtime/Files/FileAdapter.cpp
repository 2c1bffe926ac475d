/*
 * Forwards an entry's I/O calls to a single IFile. Open places the file in the entry, the calls
 * that follow fetch it from there, and Close ends the arrangement by deleting the adapter itself.
 * The two functions at the end build such entries, the second over a block of memory.
 */
#include "Runtime/Files/FileAdapter.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Files/IFile.h"
#include "Runtime/Files/MemoryFile.h"
#include "Runtime/Files/MemoryFileData.h"

namespace
{
// Open stores an IFile pointer, so the cast back must name that same type.
IFile* OpenFile(const FileEntry& entry)
{
    return static_cast<IFile*>(entry.GetOpenFile());
}
} // namespace

IFileAdapter::IFileAdapter(IFile* file, MemoryLabel label, bool ownsFile) : m_File(file), m_Label(label), m_OwnsFile(ownsFile)
{
}

// The mode is ignored and the position is not rewound: the file is used in the state its creator
// left it.
bool IFileAdapter::Open(FileEntry& entry, uint32_t, uint32_t)
{
    entry.SetOpenFile(m_File);
    return true;
}

// Only an entry that opened the adapter reaches its file.
bool IFileAdapter::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* file = OpenFile(entry);
    return file != nullptr && file->ReadAt(position, size, buffer, bytesRead);
}

bool IFileAdapter::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* file = OpenFile(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool IFileAdapter::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    IFile* file = OpenFile(entry);
    return file != nullptr && file->WriteAt(position, size, data, bytesWritten);
}

bool IFileAdapter::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    IFile* file = OpenFile(entry);
    return file != nullptr && file->Write(size, data, bytesWritten);
}

bool IFileAdapter::Close(FileEntry& entry)
{
    // With no open file nothing is destroyed, and the answer is still true.
    if (OpenFile(entry) == nullptr)
        return true;
    bool result = true;
    if (m_OwnsFile)
    {
        // The result is saved because the file is deleted next, even when its own close fails. A
        // file that is not owned is neither closed nor deleted.
        result = m_File->Close();
        KORVA_DELETE(m_File, m_Label);
    }
    // The entry is cleared first, so it keeps no pointer to the deleted adapter. After the delete
    // only the local result may be used, no member.
    entry.SetOpenFile(nullptr);
    entry.SetIOHandler(nullptr);
    KORVA_DELETE(this, m_Label);
    return result;
}

bool IFileAdapter::Seek(FileEntry& entry, int64_t offset, int32_t origin)
{
    IFile* file = OpenFile(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t IFileAdapter::Position(FileEntry& entry)
{
    IFile* file = OpenFile(entry);
    return file != nullptr ? file->Position() : 0;
}

bool IFileAdapter::SetLength(FileEntry& entry, uint64_t length)
{
    IFile* file = OpenFile(entry);
    return file != nullptr && file->SetLength(length);
}

uint64_t IFileAdapter::Size(FileEntry& entry)
{
    IFile* file = OpenFile(entry);
    return file != nullptr ? file->Size() : 0;
}

FileEntry MakeAdapterFileEntry(MemoryLabel label, IFile* file, bool ownsFile)
{
    FileEntry entry;
    // The label goes in twice: once to allocate the adapter, once to be kept for the deletes in
    // Close.
    entry.SetIOHandler(KORVA_NEW(IFileAdapter, label, file, label, ownsFile));
    return entry;
}

FileEntry MakeMemoryFileEntry(MemoryLabel label, uint32_t mode, void* bytes, uint64_t size, bool takeOwnership)
{
    SingleBlockMemoryFileData* store = SingleBlockMemoryFileData::Create(label, bytes, size, takeOwnership);
    MemoryFile* file = MemoryFile::Create(label, store, mode);
    // Gives up this function's own reference, which must wait until the file has been created over
    // the store.
    store->Release();
    return MakeAdapterFileEntry(label, file, true);
}
