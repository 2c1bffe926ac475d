/*
 * Presents catalog assets as files by cutting an asset name out of the path, asking the platform
 * for that asset and reading its bytes. Open keeps the asset in a heap record hung on the entry,
 * and Read, ReadAt, Seek, Position and Close work on that record. Exists, and Size on an unopened
 * entry, make an asset just to answer the question and release it again. The handler itself stores
 * only the prefix, so the state of an open file lives with its entry.
 */
#include "Runtime/Files/AssetCatalogFileSystemHandler.h"

#include <algorithm>
#include <cstring>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/UIKit/DataAsset.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/Internal/FilesInternal.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The open file of an opened data asset.
struct DataAssetFile
{
    // One reference, held from Open until Close or until a later Open replaces the record.
    DataAsset* m_Asset;
    uint64_t m_Length;
    // May lie beyond m_Length after a seek or a read past the end.
    uint64_t m_Position;
};

// Null when the entry has nothing open. The cast is unchecked, so the entry's open file must have
// been set by this handler's Open.
DataAssetFile* Record(const FileEntry& entry)
{
    return static_cast<DataAssetFile*>(entry.GetOpenFile());
}

// The asset of that name, or null; a platform without data assets says so on the
// console each time.
DataAsset* LookUp(const char* name)
{
    if (!DataAsset::IsClassAvailable())
    {
        PrintConsole("Asset catalog file system is since iOS9 (path: \"%s\")", name);
        return nullptr;
    }
    return DataAsset::Create(name);
}

// Returns false so that a caller can set the code and give its answer in one statement.
bool NotSupported(FileEntry& entry)
{
    entry.SetErrorCode(kFileErrorNotSupported);
    return false;
}
} // namespace

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* prefix) : m_Prefix(prefix)
{
}

// The result points into the path and lives only as long as it does. With the prefix "res:",
// "res:/ui/logo" matches 4 characters, then the "/" is skipped, giving "ui/logo"; later slashes
// stay in the name.
const char* AssetCatalogFileSystemHandler::AssetName(const char* path) const
{
    size_t common = 0;
    while (common < m_Prefix.size() && path[common] != '\0' && path[common] == m_Prefix[common])
        ++common;
    const char* name = path + common;
    while (*name == '/')
        ++name;
    return name;
}

bool AssetCatalogFileSystemHandler::Open(FileEntry& entry, uint32_t mode, uint32_t)
{
    // The mode must equal the read mode exactly; a refusal here leaves the entry's error code as
    // it was.
    if (mode != kFileOpenRead)
        return false;
    AutoreleasePool pool;
    DataAsset* asset = LookUp(AssetName(entry.Path()));
    if (asset == nullptr)
        return false;
    // Reopening replaces the old record. This comes after the lookup, so a failed open leaves the
    // earlier file open and usable.
    if (DataAssetFile* previous = Record(entry))
    {
        previous->m_Asset->Release();
        KORVA_DELETE(previous, MemLabel::File);
    }
    // The length is taken once here and bounds every later read and seek through this record.
    DataAssetFile* file = KORVA_NEW(DataAssetFile, MemLabel::File, DataAssetFile{asset, asset->Length(), 0});
    entry.SetHandler(this);
    entry.SetIOHandler(this);
    entry.SetOpenFile(file);
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    DataAssetFile* file = Record(entry);
    if (file == nullptr)
        return false;
    AutoreleasePool pool;
    uint64_t count = 0;
    // Without this test the unsigned subtraction below would wrap for a position past the end.
    // With length 100, a read of 20 at 90 gives 10 bytes; a read at 120 gives 0 and still answers
    // true, so callers detect the end by the count.
    if (position <= file->m_Length)
    {
        count = std::min(size, file->m_Length - position);
        file->m_Asset->GetBytes(buffer, position, count);
    }
    if (bytesRead != nullptr)
        *bytesRead = count;
    // A positioned read moves the shared position too, which is how Read advances: it only passes
    // the current position to ReadAt.
    file->m_Position = position + count;
    return true;
}

bool AssetCatalogFileSystemHandler::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    DataAssetFile* file = Record(entry);
    return file != nullptr && ReadAt(entry, file->m_Position, size, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Write(FileEntry&, uint64_t, const void*, uint64_t*)
{
    return false;
}

// Answers false when nothing is open. The entry keeps its handlers, so it can be opened again.
bool AssetCatalogFileSystemHandler::Close(FileEntry& entry)
{
    DataAssetFile* file = Record(entry);
    if (file == nullptr)
        return false;
    AutoreleasePool pool;
    file->m_Asset->Release();
    KORVA_DELETE(file, MemLabel::File);
    entry.SetErrorCode(kFileErrorNone);
    entry.SetOpenFile(nullptr);
    return true;
}

// Origin 3 counts back from the end; an unknown origin rewinds. The position takes
// the target even past the end, where reads give nothing.
bool AssetCatalogFileSystemHandler::Seek(FileEntry& entry, int64_t offset, int32_t origin)
{
    DataAssetFile* file = Record(entry);
    if (file == nullptr)
        return false;
    uint64_t target;
    switch (origin)
    {
    case kFileSeekBegin:
        target = static_cast<uint64_t>(offset);
        break;
    case kFileSeekCurrent:
        // A negative offset works through unsigned wrap-around: position 10 with offset -4 gives
        // 6.
        target = file->m_Position + static_cast<uint64_t>(offset);
        break;
    case kFileSeekEnd:
        // The offset is a distance back from the end: with length 100, 10 gives 90, while -10
        // gives 110.
        target = file->m_Length - static_cast<uint64_t>(offset);
        break;
    default:
        file->m_Position = 0;
        return true;
    }
    // Stored before the range is judged, so a false answer does not mean that the position stayed
    // where it was.
    file->m_Position = target;
    return target <= file->m_Length;
}

uint64_t AssetCatalogFileSystemHandler::Position(FileEntry& entry)
{
    DataAssetFile* file = Record(entry);
    return file != nullptr ? file->m_Position : 0;
}

bool AssetCatalogFileSystemHandler::SetLength(FileEntry&, uint64_t)
{
    return false;
}

// A missing asset and an empty one both give 0; Exists tells them apart.
uint64_t AssetCatalogFileSystemHandler::Size(FileEntry& entry)
{
    if (DataAssetFile* file = Record(entry))
        return file->m_Length;
    AutoreleasePool pool;
    DataAsset* asset = LookUp(AssetName(entry.Path()));
    if (asset == nullptr)
        return 0;
    uint64_t length = asset->Length();
    asset->Release();
    return length;
}

// Case counts here, and only the prefix is tested, not whether an asset of that name exists.
bool AssetCatalogFileSystemHandler::AcceptsPath(const char* path)
{
    return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

FileString AssetCatalogFileSystemHandler::ToAbsolutePath(const char* path)
{
    return FilesInternal::JoinPath(m_Prefix.c_str(), path);
}

bool AssetCatalogFileSystemHandler::IsAbsolutePath(const char* path)
{
    return AcceptsPath(path);
}

void AssetCatalogFileSystemHandler::Bind(FileEntry& entry)
{
    entry.SetHandler(this);
    entry.SetIOHandler(this);
}

void AssetCatalogFileSystemHandler::Unbind(FileEntry&)
{
}

const char* AssetCatalogFileSystemHandler::Name()
{
    return "AssetCatalog";
}

bool AssetCatalogFileSystemHandler::ParentPath(const char*, FileString&)
{
    return false;
}

const char* AssetCatalogFileSystemHandler::LastPathComponent(const char*)
{
    return nullptr;
}

// CopyFileOrDirectory therefore treats an asset as a single file and does not try to enumerate it.
bool AssetCatalogFileSystemHandler::IsDirectory(FileEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::IsMarked(FileEntry& entry)
{
    return NotSupported(entry);
}

bool AssetCatalogFileSystemHandler::IsSymLink(FileEntry& entry)
{
    return NotSupported(entry);
}

// The returned time is all zero, which stands for no time.
DateTime AssetCatalogFileSystemHandler::LastModified(FileEntry& entry)
{
    NotSupported(entry);
    return DateTime();
}

bool AssetCatalogFileSystemHandler::IsLocked(FileEntry& entry)
{
    return NotSupported(entry);
}

bool AssetCatalogFileSystemHandler::ReservedTest(FileEntry&, uint32_t)
{
    return false;
}

bool AssetCatalogFileSystemHandler::SetFlags(FileEntry&, uint32_t, uint32_t)
{
    return false;
}

bool AssetCatalogFileSystemHandler::CreateAsFile(FileEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::CreateAsDirectory(FileEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Delete(FileEntry&, bool)
{
    return false;
}

// Nothing is ever deleted from the catalog, so nothing may answer that it was.
bool AssetCatalogFileSystemHandler::DeleteRecursive(FileEntry& entry)
{
    Delete(entry, true);
    return NotSupported(entry);
}

// On this false answer ComparedPathOf falls back to the path as written and compares it with
// letter case folded.
bool AssetCatalogFileSystemHandler::Canonicalize(FileEntry& entry, FileEntry&)
{
    return NotSupported(entry);
}

bool AssetCatalogFileSystemHandler::Lock(FileEntry&, uint32_t)
{
    return true;
}

bool AssetCatalogFileSystemHandler::Copy(FileEntry& source, FileEntry&)
{
    return NotSupported(source);
}

// The code must land on the source: MoveFileOrDirectory reads it there and goes on to copy and
// delete only for "not supported" or "other handler".
bool AssetCatalogFileSystemHandler::Move(FileEntry& source, FileEntry&)
{
    return NotSupported(source);
}

FileReservedValue AssetCatalogFileSystemHandler::ReservedValue(FileEntry&)
{
    return FileReservedValue();
}

bool AssetCatalogFileSystemHandler::IsAccessible(FileEntry& entry, uint32_t)
{
    return NotSupported(entry);
}

bool AssetCatalogFileSystemHandler::Enumerate(FileEntry&, FileEntryInfoList&, bool, uint32_t*, uint32_t)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Touch(FileEntry& entry)
{
    return NotSupported(entry);
}

// Looks the asset up afresh even when the entry already has it open.
bool AssetCatalogFileSystemHandler::Exists(FileEntry& entry)
{
    AutoreleasePool pool;
    DataAsset* asset = LookUp(AssetName(entry.Path()));
    if (asset == nullptr)
        return false;
    asset->Release();
    return true;
}
