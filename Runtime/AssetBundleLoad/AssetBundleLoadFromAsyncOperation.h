#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Loading/PreloadManagerOperation.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Threads/LockOrder.h"

class ArchiveStorageReader;

// Turns an opened asset-bundle archive into a loaded AssetBundle: the archive is
// opened and its CRC checked before the operation is queued (OpenArchive, off the
// main thread); the preload manager's main-thread integration mounts it, opens its
// serialized files as streams, checks their types against the build settings,
// finds or makes the bundle object, hands it the archive and registers it. Every
// failure ends in one result code with a fixed message; the first one wins.
//
// Threads: SetResult and the result on any thread (the code is published with a
// full barrier, the message under the mutex); IntegrateArchive on the main thread.
class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    enum Result : uint32_t
    {
        kResultNone = 0,
        kResultCancelled = 1,
        kResultInvalidCRC = 2,
        kResultCacheFailed = 3,
        kResultNotAnAssetBundle = 4,
        kResultNoSerializedData = 5,
        kResultIncompatible = 6,
        kResultFilesAlreadyLoaded = 7,
        kResultReadFailed = 8,
        kResultDecompressFailed = 9,
    };

    // The name is what messages call the bundle (the path or address it was
    // asked for under). A new operation holds two references: its creator's
    // and the one the managed request releases.
    explicit AssetBundleLoadFromAsyncOperation(const char* name);
    ~AssetBundleLoadFromAsyncOperation() override;

    bool IsDone() override { return GetResult() != kResultNone || PreloadManagerOperation::IsDone(); }
    void IntegrateMainThread() override;

    // 0: open (and verified when an expected CRC is set); 1: the directory is not
    // known or a block is both compressed and streamed; -1: it cannot be opened or
    // its CRC is wrong.
    int OpenArchive(const char* path, uint64_t startOffset);
    bool CheckCRC();
    // Main thread.
    bool IntegrateArchive();

    // The first non-zero code wins; a null message takes the code's own.
    void SetResult(uint32_t code, const char* message = nullptr);
    uint32_t GetResult() const { return m_Result.load(std::memory_order_seq_cst); }
    EngineString GetResultMessage(uint32_t code) const;
    EngineString GetErrorMessage();

    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }
    void DisableCompatibilityChecks() { m_CompatibilityChecks = false; }
    // The folder that holds the archive's data, handed to the bundle with it.
    void SetCachePath(const char* path, bool isCacheFolder);
    // The loaded bundle once the operation is done; 0 after a failure.
    InstanceID GetBundleInstanceID() const { return m_BundleInstanceID.load(std::memory_order_seq_cst); }
    const EngineString& GetName() const { return m_Name; }
    ArchiveStorageReader* GetArchive() const { return m_Archive; }

protected:
    void ReleaseArchive();

private:
    bool CheckNodePaths();
    bool FindOrCreateBundle(const std::vector<EngineString>& files);

    EngineString m_CachePath;
    uint8_t m_CachePathIsCacheFolder = 0;
    ArchiveStorageReader* m_Archive = nullptr;
    std::atomic<InstanceID> m_BundleInstanceID{0};
    uint32_t m_ExpectedCRC = 0;
    std::atomic<uint32_t> m_Result{kResultNone};
    EngineString m_ResultMessage;
    OrderedMutex m_Mutex{LockRank::kAssetBundleLoadResult};
    EngineString m_Name;
    bool m_CompatibilityChecks = true;
};
