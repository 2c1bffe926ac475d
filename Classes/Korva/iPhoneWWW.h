#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Classes/Korva/WWWConnection.h"
#include "Platform/libSystem/CheckedMutex.h"
#include "Runtime/Services/WebTransport.h"
#include "Runtime/WebRequest/WWW.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"

// The platform web request: a WWW over the shell's URL transfers. The
// transfer's entry points run on the web queue's threads; the creator polls
// from its own thread.

class iPhoneWWW;

// The request's side of one transfer. The flags and the handler pointer are
// shared with the transfer's thread through atomics.
class iPhoneWWWConnection
{
public:
    static constexpr int32_t kStartFailed = 17;

    ~iPhoneWWWConnection();

    // 0, or 17 when aborted before or the body could not be read.
    int32_t Start(const char* url, int64_t contentLength, int32_t methodIndex, const char* customMethod, const WWWHeaderMap* headers,
                  UploadHandler* upload, DownloadHandler* download, StatusHelper* status, bool blocking);
    void Abort();
    bool IsDone();
    void Wait();
    void WaitAndCancel();
    bool IsAborted() const { return m_Aborted.load(std::memory_order_acquire); }
    // Fails the transfer with the text and the status, then cancels it.
    void Fail(const char* text, int64_t status);

    void OnResponse(int64_t status, uint64_t expectedLength, const char* headerText);
    void OnData(const uint8_t* bytes, size_t length, uint32_t expectedLength);
    void OnError(int64_t code, const char* message);
    void OnFinished();
    void OnUploadProgress(int64_t totalBytesSent);

    // The last error, empty for none; guarded for readers on other threads.
    bool CopyError(EngineString& text);

private:
    UploadHandler* m_Upload = nullptr;
    std::atomic<DownloadHandler*> m_Download{nullptr};
    StatusHelper* m_Status = nullptr;
    CheckedMutex<std::mutex> m_ErrorMutex;
    EngineString m_ErrorText;
    std::atomic<KorvaWebConnection> m_Connection{nullptr};
    std::atomic<bool> m_Aborted{false};
    std::atomic<bool> m_FinishPending{false};
};

class iPhoneWWWUploadHandler : public UploadHandlerRaw
{
public:
    iPhoneWWWUploadHandler(const void* data, uint64_t size, iPhoneWWW* owner) : UploadHandlerRaw(data, size), m_Owner(owner) {}
    void OnBytesSent(int64_t bytes) override;

private:
    iPhoneWWW* m_Owner;
};

class iPhoneWWWDownloadBuffer : public DownloadHandlerBuffer
{
public:
    explicit iPhoneWWWDownloadBuffer(iPhoneWWW* owner) : m_Owner(owner) {}
    uint32_t ReceiveData(const void* bytes, uint32_t length) override;
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override;
    // In the place of the capacity: the announced length.
    uint64_t GetCapacity() override { return GetExpectedLength(); }
    uint64_t GetExpectedLength() const { return GetAnnouncedLength(); }

private:
    iPhoneWWW* m_Owner;
};

class iPhoneWWW : public WWW
{
public:
    iPhoneWWW(const char* url, const uint8_t* body, int32_t bodyLength, const WWWRestHeaderMap& headers, bool cached, uint64_t hashLow,
              uint64_t hashHigh, uint32_t crc);

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override;
    uint64_t GetSize() override;
    uint64_t GetPartialSize() override;
    double GetETA() override;
    void LockPartialData() override;
    void UnlockPartialData() override;
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override;
    const char* GetError() override;
    const char* GetUrl() override { return m_URL.c_str(); }
    EngineString GetResponseHeaders() override;
    bool IsDataComplete() override;
    void BlockUntilDone() override;
    bool CanBlockUntilDone() override { return true; }
    bool IsDownloadDone() override;
    int64_t GetStatusCode() override { return m_Status.GetStatusCode(); }
    virtual void FeedBundleStream(bool complete) { WWW::FeedBundleStream(complete); }
    uint64_t GetExpectedLength() override;

    // The download buffer's calls on the transfer's thread.
    void NoteDataReceived(uint64_t size);
    void SetUploadProgress(double progress) { m_UploadProgress.store(progress, std::memory_order_release); }
    iPhoneWWWConnection& GetConnection() { return m_Connection; }
    iPhoneWWWDownloadBuffer& GetDownloadBuffer() { return *m_Download; }

protected:
    ~iPhoneWWW() override;

private:
    void EndBundleStreamFeed();

    iPhoneWWWUploadHandler* m_Upload = nullptr;
    iPhoneWWWDownloadBuffer* m_Download = nullptr;
    StatusHelper m_Status;
    EngineString m_URL;
    iPhoneWWWConnection m_Connection;
    double m_StartTime = 0.0;
    std::atomic<double> m_ETA{0.0};
    std::atomic<double> m_UploadProgress{0.0};
    std::atomic<bool> m_DataReceived{false};
    std::atomic<bool> m_StreamFeedEnded{false};
    EngineString m_ErrorCopy;
};

// A platform dictionary of the map's fields in map order; fields whose name
// or value holds CR or LF are left out, so that each stays one line.
KorvaHeaderDictionary* MakeHeaderDictionary(const WWWHeaderMap& map);
// Seconds left at the rate since the start (at least 0.1 s elapsed); 0 while
// nothing has arrived.
double EstimateRemainingSeconds(int64_t received, int64_t expected, double startTime, double now);

void OnWebConnectionResponse(void* record, int64_t status, uint64_t expectedLength, const char* headerText);
void OnWebConnectionData(void* record, const uint8_t* bytes, size_t length, uint32_t expectedLength);
void OnWebConnectionError(void* record, int code, const char* message);
void OnWebConnectionFinished(void* record);
void OnWebConnectionUploadProgress(void* record, int64_t totalBytesSent);

// The shell's web requests and bundle streams, for InstallEngineModules.
WebTransportServices& GetKorvaWebTransport();
