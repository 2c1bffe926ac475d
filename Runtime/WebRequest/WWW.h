#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Platform/libSystem/CheckedMutex.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Services/WebTransport.h"
#include "Runtime/Strings/EngineString.h"

class Object;

// The stream that builds an asset bundle from a download while it arrives.
// Feed runs on the transfer's thread; IsDone on the main thread.
class WebBundleStream
{
public:
    virtual void Retain() = 0;
    virtual void Release() = 0;
    virtual void Feed(const void* bytes, int32_t length, bool last) = 0;
    virtual bool IsDone() const = 0;
    virtual bool IsFailed() const = 0;
    virtual const EngineString& GetError() const = 0;
    virtual bool IsCached() const = 0;
    virtual uint64_t GetArchiveSize() const = 0;
    virtual void SetPriority(int32_t priority) = 0;
    virtual void WaitForCompletion() = 0;

protected:
    virtual ~WebBundleStream() = default;
};

// One HTTP(S) transfer with its body in memory, reference counted: created
// started with one reference, polled, released from any thread (the last
// release destroys on that thread). The shell's platform request implements
// the transfer (`WebTransportServices::CreateWebRequest`).
class WWW
{
public:
    static constexpr const char* kVersionHeader = "X-Korva-Version";
    static constexpr const char* kEngineVersion = "5.5.1p1";

    // A started request, or null where the shell has no web requests.
    static WWW* Create(const char* url, const uint8_t* body, int32_t bodyLength, const WWWRestHeaderMap& headers, bool cached,
                       uint64_t hashLow, uint64_t hashHigh, uint32_t crc);
    // The headers a request to the URL carries: the caller's, and the
    // engine's version on every "http" URL.
    static WWWRestHeaderMap RequestHeaders(const char* url, const WWWRestHeaderMap& headers);

    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    void Retain() { m_References.fetch_add(1, std::memory_order_seq_cst); }
    void Release();
    int32_t GetReferenceCount() const { return m_References.load(std::memory_order_acquire); }

    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual uint64_t GetSize() = 0;
    virtual uint64_t GetPartialSize() = 0;
    virtual double GetETA() = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    virtual bool IsDone();
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    virtual const char* GetError();
    virtual void SetError(const char* error);
    virtual const char* GetUrl() = 0;
    virtual EngineString GetResponseHeaders();
    virtual bool IsDataComplete() = 0;
    virtual void BlockUntilDone() = 0;
    virtual bool CanBlockUntilDone() = 0;
    virtual WebBundleStream* GetBundleStream() { return m_BundleStream.load(std::memory_order_acquire); }
    virtual bool GetCached();
    virtual int32_t GetThreadPriority() { return m_ThreadPriority.load(std::memory_order_acquire); }
    virtual void SetThreadPriority(int32_t priority);
    virtual void* GetUserData() { return m_UserData; }
    virtual void SetUserData(void* userData) { m_UserData = userData; }
    virtual bool IsDownloadDone() = 0;

    // Called after every arrival of body bytes and once at the body's end.
    void FeedBundleStream(bool complete);
    uint64_t GetBundleExpectedSize();

    // The status code of the answer (or the transport's error code), and
    // the length the answer announced (0 for none).
    virtual int64_t GetStatusCode() = 0;
    virtual uint64_t GetExpectedLength() = 0;

    // Body bytes beyond the limit cancel the transfer and fail the request
    // with "Response body too large"; unlimited by default.
    void SetMaxBodySize(uint64_t bytes) { m_MaxBodySize.store(bytes, std::memory_order_release); }
    uint64_t GetMaxBodySize() const { return m_MaxBodySize.load(std::memory_order_acquire); }

protected:
    WWW(bool cached, uint64_t hashLow, uint64_t hashHigh, uint32_t crc);
    virtual ~WWW();

    uint64_t GetHashLow() const { return m_HashLow; }
    uint64_t GetHashHigh() const { return m_HashHigh; }
    uint32_t GetCrc() const { return m_Crc; }

private:
    std::atomic<WebBundleStream*> m_BundleStream{nullptr};
    bool m_StreamDetectionDone = false;
    int32_t m_BytesFed = 0;
    void* m_UserData = nullptr;
    EngineString m_Error;
    CheckedMutex<std::mutex> m_ErrorMutex;
    bool m_Cached;
    uint64_t m_HashLow;
    uint64_t m_HashHigh;
    uint32_t m_Crc;
    // Set on the caller's thread, read where the stream is made.
    std::atomic<int32_t> m_ThreadPriority{2};
    EngineString m_ResponseHeaderText;
    std::atomic<int32_t> m_References{1};
    std::atomic<uint64_t> m_MaxBodySize{UINT64_MAX};
};

// Bytes of a body needed before deciding whether it is an archive: the
// longest signature with its NUL.
constexpr uint32_t kArchiveDetectionBytes = 13;

// One coroutine waiting for a request; holds one reference on it.
struct WWWWaitRecord
{
    WWW* request;
    DelayedCallback continueFunction;
    Object* object;
    void* userData;
    DelayedCallCleanup cleanupFunction;

    void Finish();
};

// Resumes continueFunction(object, userData) on the first delayed-call pass
// after the request is done. Main thread.
void ScheduleWWWWait(WWW* request, DelayedCallback continueFunction, Object* object, void* userData, DelayedCallCleanup cleanupFunction);
int32_t WWWWaitCallback(Object* object, void* userData);
int32_t WWWWaitMatches(void* userData, void* matchData);
void WWWWaitCleanup(void* userData);
