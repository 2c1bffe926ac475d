#pragma once

#include <cstdint>

#include "Runtime/Strings/EngineString.h"
#include "Runtime/WebRequest/WWW.h"

class AssetBundleLoadFromStreamAsyncOperation;

// Joins one streamed download to the bundle load that reads it: the bytes are
// fed as they arrive (into the disk cache with the cache flag), and a frame
// step completes finished streams on the main thread.
//
// Threads: Feed and its flags on the thread that delivers the download; IsDone
// and the completion step on the main thread. The list, its links and every
// reference count change only under the list's recursive mutex.
class WWWAssetBundleStream : public WebBundleStream
{
public:
    // One reference for the list, linked at its tail; the creator takes its
    // own with Retain.
    WWWAssetBundleStream(const char* url, uint64_t hashLow, uint64_t hashHigh, uint32_t crc, bool useCache);
    WWWAssetBundleStream(const WWWAssetBundleStream&) = delete;
    WWWAssetBundleStream& operator=(const WWWAssetBundleStream&) = delete;

    void Retain() override;
    // The last reference unlinks and destroys the stream. A failed stream also
    // leaves the list when a caller other than the list releases it.
    void Release() override;

    void Feed(const void* bytes, int32_t length, bool last) override;
    bool IsDone() const override;
    bool IsCached() const override { return m_Cached != 0; }
    bool IsFailed() const override { return m_Failed != 0; }
    const EngineString& GetError() const override { return m_Error; }
    uint64_t GetArchiveSize() const override;
    void SetPriority(int32_t priority) override;
    void WaitForCompletion() override;
    AssetBundleLoadFromStreamAsyncOperation* GetOperation() const { return m_Operation; }
    bool IsLinked() const;

    // Whether downloaded bytes start an archive (and so make a stream).
    static bool StartsArchive(const void* bytes, size_t length);

    void Complete();

private:
    friend void CompleteFinishedAssetBundleStreams();
    friend void ShutdownAssetBundleStreams();
    friend int CountAssetBundleStreams();
    ~WWWAssetBundleStream() override;
    void Unlink();

    WWWAssetBundleStream* m_Previous = nullptr;
    WWWAssetBundleStream* m_Next = nullptr;
    int32_t m_References = 0;
    volatile uint8_t m_Completed = 0;
    volatile uint8_t m_FeedFinished = 0;
    volatile uint8_t m_Failed = 0;
    volatile uint8_t m_Cached = 0;
    EngineString m_Error;
    AssetBundleLoadFromStreamAsyncOperation* m_Operation = nullptr;

    WWWAssetBundleStream(); // the list's sentinel
    static WWWAssetBundleStream& Sentinel();
};

// Frame step 17: completes every stream whose feed has finished.
void CompleteFinishedAssetBundleStreams();
// At process exit: releases the streams still listed.
void ShutdownAssetBundleStreams();
// Streams in the list (tests).
int CountAssetBundleStreams();
