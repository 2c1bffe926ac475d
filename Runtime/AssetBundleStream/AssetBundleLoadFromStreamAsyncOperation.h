#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Archive/ArchiveStorageConverter.h"
#include "Runtime/AssetBundleLoad/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/FileUtilities/File.h"
#include "Runtime/Strings/EngineString.h"

// Loads a bundle whose bytes arrive piece by piece (a download): the converter
// writes a randomly readable archive, "__data", into a folder of its own. With a
// cache folder name that is a new folder of the disk cache's "Temp" folder, moved
// into place once the archive is complete and checked; without one, or when the
// cache cannot take it, a new folder under "mem:/KorvaAssetBundle" that goes with
// the bundle. While it is written the folder's "__lock" is held locked, so the
// cache neither evicts nor cleans it.
//
// Threads: FeedData and FinishFeed on the thread that delivers the bytes; with
// threaded conversion the converter calls HeaderRead and DirectoryRead on its own
// worker, else on the feeding thread. Whoever calls FinishFeed queues the
// operation in the preload manager after a true result; the main thread reads
// what feeding wrote only after that.
class AssetBundleLoadFromStreamAsyncOperation final : public AssetBundleLoadFromAsyncOperation, public IArchiveStorageConverterListener
{
public:
    explicit AssetBundleLoadFromStreamAsyncOperation(const char* name);
    ~AssetBundleLoadFromStreamAsyncOperation() override;

    // Set by the creator before the first feed.
    void SetCacheFolderName(const char* name) { m_CacheFolderName = name != nullptr ? name : ""; }
    void SetThreadedConversion(bool threaded) { m_ThreadedConversion = threaded ? 1 : 0; }
    // Empty once the bundle is not (or not any more) to be cached.
    const EngineString& GetCacheFolderName() const { return m_CacheFolderName; }
    // The folder the archive is written to, then the one it is read from.
    const EngineString& GetOutputFolder() const { return m_OutputFolder; }

    // False once a result is set or the archive is open; the caller stops feeding
    // and reports GetErrorMessage.
    bool FeedData(const void* data, size_t size);
    bool FinishFeed();
    uint64_t GetExpectedArchiveSize() const;

    float GetProgress() override;
    void SetPriority(int32_t priority) override;

    bool HeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) override;
    bool DirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) override;

private:
    // The cache folder of the bundle in Temp, ready to be written; "" when the
    // cache cannot take it (each reason is warned about).
    EngineString PrepareCacheFolder(ArchiveStorageConverter& converter);
    EngineString PrepareMemoryFolder();
    bool CommitToCache();
    void DestroyConverter();
    void CloseLockFile();

    ArchiveStorageConverter* m_Converter;
    std::atomic<float> m_FeedProgress;
    File m_LockFile;
    EngineString m_CacheFolderName;
    uint8_t m_ThreadedConversion;
    EngineString m_OutputFolder;
    EngineString m_FinalFolder;
};
