/*
 * Turns an asset bundle archive that arrives in pieces into an archive file in a folder, and opens
 * that file for the base operation to load. FeedData creates the converter, which calls back
 * HeaderRead to choose a cache or memory folder and start the output, and DirectoryRead to refuse
 * an archive without a serialized file. FinishFeed ends the conversion, checks an expected CRC by
 * reading the file back, moves a cached folder to its final place and opens the data there. Once a
 * result is set or an archive is open, no more data is taken.
 */
#include "Runtime/AssetBundleStream/AssetBundleLoadFromStreamAsyncOperation.h"

#include <vector>

#include "Platform/Foundation/FileManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Archive/Compression.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundleCache/CachingManager.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileTypes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
constexpr const char* kDataFileName = "__data";
constexpr const char* kLockFileName = "__lock";
// Never a name taken from the download: node paths are outside input.
constexpr const char* kMemoryFolderBase = "mem:/KorvaAssetBundle";
constexpr int kTemporaryFolderAttempts = 100;
constexpr uint32_t kOutputChunkSize = 131072;
// Kept out of backups, and marked as a cache folder.
constexpr uint32_t kOutputFolderAttributes = 3;
} // namespace

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(const char* name)
    : AssetBundleLoadFromAsyncOperation(name), m_Converter(nullptr), m_FeedProgress(0.0f), m_ThreadedConversion(0)
{
}

AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    // The converter holds a pointer to this operation for its callbacks, so it goes while the
    // operation's members are still there.
    DestroyConverter();
    // Before the base deletes the folder the lock file is in.
    CloseLockFile();
}

void AssetBundleLoadFromStreamAsyncOperation::DestroyConverter()
{
    if (m_Converter == nullptr)
        return;
    KORVA_DELETE(m_Converter, MemLabel::File);
    m_Converter = nullptr;
}

// Does nothing when the file isn't open, so CommitToCache and the destructor can both call it.
void AssetBundleLoadFromStreamAsyncOperation::CloseLockFile()
{
    if (!m_LockFile.IsOpen())
        return;
    m_LockFile.Lock(kFileLockRelease);
    m_LockFile.Close();
}

bool AssetBundleLoadFromStreamAsyncOperation::FeedData(const void* data, size_t size)
{
    if (GetResult() != kResultNone || GetArchive() != nullptr)
        return false;
    if (m_Converter == nullptr)
    {
        // The threading choice is read only here, so changing it after the first piece has no
        // effect.
        m_Converter = KORVA_NEW(ArchiveStorageConverter, MemLabel::File, this, m_ThreadedConversion != 0);
        m_Converter->SetThreadPriority(GetPriority());
    }
    // An empty piece is accepted: it still creates the converter and returns true.
    if (data != nullptr && size != 0 && m_Converter->FeedData(data, size) < 0)
    {
        // A callback may already have set a more exact result during the call. The first result is
        // kept, so this one counts only when there is none.
        SetResult(kResultDecompressFailed);
        return false;
    }
    // Relaxed is enough, since the value is only a number for GetProgress and guards no other
    // data.
    m_FeedProgress.store(m_Converter->GetProgress(), std::memory_order_relaxed);
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishFeed()
{
    if (GetResult() != kResultNone || GetArchive() != nullptr)
        return false;
    const auto fail = [this]()
    {
        SetResult(kResultDecompressFailed);
        return false;
    };
    if (m_Converter == nullptr)
        return fail();
    // The converter writes its blocks info at the end, where no checksum is kept,
    // and a copy reports none either: the CRC is checked by reading back.
    uint32_t checksum = 0;
    const bool finished = m_Converter->Finish(&checksum);
    // The converter must be done with its output before the file is opened for reading or its
    // folder is moved. The folder is still empty here if the header was never read.
    DestroyConverter();
    if (!finished || m_OutputFolder.empty())
        return fail();

    const EngineString dataPath = AppendPathName(m_OutputFolder, kDataFileName);
    // OpenArchive does the CRC check. The archive is then released, because the folder may be
    // moved next, and the expected CRC is set to 0 so that the second opening doesn't read all the
    // data again.
    if (GetExpectedCRC() != 0)
    {
        if (OpenArchive(dataPath.c_str(), 0) != 0)
            return fail();
        ReleaseArchive();
        SetExpectedCRC(0);
    }
    if (!CommitToCache())
        return fail();
    // The path is built anew because CommitToCache may have changed m_OutputFolder; dataPath can
    // name the folder as it was before the move.
    if (OpenArchive(AppendPathName(m_OutputFolder, kDataFileName).c_str(), 0) != 0)
        return fail();
    m_FeedProgress.store(1.0f, std::memory_order_relaxed);
    return true;
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetExpectedArchiveSize() const
{
    return m_Converter != nullptr ? m_Converter->GetArchiveSize() : 0;
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress()
{
    if (GetBundleInstanceID() != 0)
        return 1.0f;
    // Feeding counts for nine tenths and loading for one. Half fed with no loading gives 0.45;
    // fully fed and half loaded gives 0.95.
    return 0.1f * AssetBundleLoadFromAsyncOperation::GetProgress() + 0.9f * m_FeedProgress.load(std::memory_order_relaxed);
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int32_t priority)
{
    AssetBundleLoadFromAsyncOperation::SetPriority(priority);
    // Without a converter nothing is lost: FeedData passes on the current priority when it creates
    // one.
    if (m_Converter != nullptr)
        m_Converter->SetThreadPriority(priority);
}

// An empty return means that the cache can't be used. It sets no result, only at times a warning,
// because HeaderRead then falls back to a memory folder.
EngineString AssetBundleLoadFromStreamAsyncOperation::PrepareCacheFolder(ArchiveStorageConverter& converter)
{
    Cache* cache = GetCachingManager().GetCurrentCache();
    if (cache == nullptr)
        return EngineString();
    const EngineString finalPath = cache->GetFolderPath(m_CacheFolderName.c_str(), false);
    if (finalPath.empty())
        return EngineString();
    // A loaded bundle still reads from it, or a writer holds it: it must stay.
    if (IsDirectoryCreated(finalPath.c_str()) &&
        (cache->IsFolderInUse(finalPath.c_str()) || IsFileLocked(finalPath.c_str()) || !DeleteFileOrDirectory(finalPath.c_str())))
    {
        WarningString(Format("Couldn't remove existing cached file '%s'.", finalPath.c_str()));
        return EngineString();
    }
    const uint64_t needed = converter.EstimateOutputSize();
    if (cache->GetAvailableSpace() < needed && !cache->FreeSpace(needed))
    {
        WarningString("Not enough space in cache to write file.");
        return EngineString();
    }
    // The data is written to a temporary folder and reaches the final path only in CommitToCache,
    // so an unfinished download never stands there.
    const EngineString temporary = CreateCachingTempDirectory();
    if (temporary.empty() || !CreateDirectory(temporary.c_str()))
    {
        WarningString(Format("Couldn't create temporary cache directory '%s'!", temporary.c_str()));
        return EngineString();
    }
    m_FinalFolder = finalPath;
    return temporary;
}

EngineString AssetBundleLoadFromStreamAsyncOperation::PrepareMemoryFolder()
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr || fileSystem->AcquireMemoryFileSystem() == nullptr)
        return EngineString();
    EngineString folder = CreateTemporaryCacheDirectory(kMemoryFolderBase, kTemporaryFolderAttempts);
    // Gives back the memory file system acquired above; on success it stays held for the folder
    // returned.
    if (folder.empty())
        fileSystem->ReleaseMemoryFileSystem();
    return folder;
}

bool AssetBundleLoadFromStreamAsyncOperation::HeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&)
{
    EngineString folder;
    if (!m_CacheFolderName.empty())
        folder = PrepareCacheFolder(converter);
    const bool cached = !folder.empty();
    if (!cached)
    {
        // An empty name marks the operation as uncached from here on, and CommitToCache then
        // returns without doing anything.
        m_CacheFolderName.clear();
        folder = PrepareMemoryFolder();
    }
    if (folder.empty())
    {
        SetResult(kResultCacheFailed);
        return false;
    }
    // From here the folder is the operation's: released with it unless committed.
    m_OutputFolder = folder;
    SetCachePath(folder.c_str(), cached);
    SetFileAttributes(folder.c_str(), kOutputFolderAttributes, kOutputFolderAttributes);

    if (!m_LockFile.Open(AppendPathName(folder, kLockFileName).c_str(), kFileOpenWrite, File::kRetryOpen))
    {
        SetResult(kResultCacheFailed);
        return false;
    }
    // Held while the conversion writes, until CommitToCache or the destructor closes the file.
    m_LockFile.Lock(kFileLockExclusive);

    const int type = GetCachingManager().GetCompressCachedBundles() ? kCompressionLz4 : kCompressionNone;
    if (!converter.StartConversion(AppendPathName(folder, kDataFileName).c_str(), type, kOutputChunkSize))
    {
        SetResult(kResultDecompressFailed);
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::DirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader&)
{
    // One serialized file is enough; a missing or empty directory is refused like one without any.
    if (const ArchiveNodeList* nodes = converter.GetDirectory())
    {
        for (const ArchiveNode& node : *nodes)
        {
            if ((node.m_Flags & kArchiveNodeFlagSerializedFile) != 0)
                return true;
        }
    }
    SetResult(kResultNotAnAssetBundle);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::CommitToCache()
{
    if (m_CacheFolderName.empty())
        return true;
    const char* name = GetName().c_str();
    const std::vector<EngineString> files = {EngineString(kDataFileName)};
    const uint64_t infoBytes = WriteCacheInfoFile(m_OutputFolder.c_str(), files);
    if (infoBytes == 0)
    {
        SetResult(kResultCacheFailed, Format("Couldn't write cache header file when caching AssetBundle '%s'.", name).c_str());
        return false;
    }
    // Measured before the move, while the file is still under m_OutputFolder.
    const uint64_t dataBytes = GetFileLength(AppendPathName(m_OutputFolder, kDataFileName).c_str());
    // The lock is released and its file deleted first, so that it doesn't move into the cache with
    // the data.
    CloseLockFile();
    DeleteFileOrDirectory(AppendPathName(m_OutputFolder, kLockFileName).c_str());

    Cache* cache = GetCachingManager().GetCurrentCache();
    if (cache == nullptr || cache->GetFolderPath("", true).empty())
    {
        SetResult(kResultCacheFailed,
                  Format("Couldn't create cache folder '%s' when caching AssetBundle '%s'.", m_OutputFolder.c_str(), name).c_str());
        return false;
    }
    // Until this succeeds m_OutputFolder still names the temporary folder, so a failure leaves
    // that one to be released with the operation.
    if (!MoveCacheFolder(m_OutputFolder.c_str(), m_FinalFolder.c_str()))
    {
        SetResult(kResultCacheFailed, Format("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.",
                                             m_OutputFolder.c_str(), m_FinalFolder.c_str(), name)
                                          .c_str());
        return false;
    }
    FileManager::SetExcludedFromBackup(AppendPathName(m_FinalFolder, kDataFileName).c_str(), true);
    // The bundle hands the folder back when it is unloaded.
    SetAssetBundleCacheFolderRelease(&ReleaseCachedBundleFolder);
    // PrepareCacheFolder won't delete a folder marked as in use, so a later download of the same
    // bundle can't remove the data under a loaded one.
    cache->AddFolderInUse(m_FinalFolder.c_str());
    cache->MarkFolderUsed(m_FinalFolder.c_str(), int64_t(infoBytes + dataBytes));
    // Both paths switch to the final folder, so that FinishFeed opens the data where it now is.
    m_OutputFolder = m_FinalFolder;
    SetCachePath(m_FinalFolder.c_str(), true);
    return true;
}
