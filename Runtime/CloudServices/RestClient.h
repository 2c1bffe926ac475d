#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "Platform/libSystem/CheckedMutex.h"
#include "Runtime/Services/WebTransport.h"
#include "Runtime/Strings/EngineString.h"

class File;
class WWW;

namespace KorvaEngine::CloudWebService
{
class RestDownloader;

// The endpoint rule of every cloud request: https, or http to a loopback host
// (127.0.0.0/8, "::1", "localhost").
bool IsAllowedCloudEndpoint(const char* url);

// Every REST answer's body is bounded: the events endpoint answers nothing we
// read, and the configuration is small.
constexpr uint64_t kRestMaxBodySize = 16ull << 20;

// Reads a response's header text: the status line(s), the header lines
// (names upper-cased, values without their line's carriage return) and the
// status, which an error text's leading digits set. A "STATUS" line whose
// value begins "HTTP" is the platform's status line. Without an error text
// and a status, 200; with an error text and no status, 0.
void ParseResponseHeaders(const char* text, WWWRestHeaderMap& headers, uint32_t& status, const char* error);

class IRestClient
{
public:
    virtual void SetUrl(const EngineString& url) = 0;
    virtual void SetBody(const char* bytes, size_t length) = 0;
    virtual void Reset() = 0;
    virtual bool Get() = 0;
    virtual bool Post() = 0;
    virtual bool IsDone() = 0;
    virtual void Cancel() = 0;
    virtual bool NeedsPolling() = 0;
    virtual void Poll() = 0;
    virtual uint32_t GetStatusCode() = 0;
    virtual void SetDownloader(RestDownloader* downloader) = 0;
    virtual void SetHeader(const EngineString& name, const EngineString& value) = 0;
    virtual const EngineString* GetRequestHeader(const EngineString& name) = 0;
    virtual const EngineString* GetResponseHeader(const EngineString& name) = 0;
    virtual ~IRestClient() = default;
    virtual const WWWRestHeaderMap& GetRequestHeaders() = 0;
    virtual const WWWRestHeaderMap& GetResponseHeaders() = 0;
};

template <class HeaderMap> class RestClient : public IRestClient
{
public:
    void SetUrl(const EngineString& url) override { m_Url = url; }
    void SetBody(const char* bytes, size_t length) override
    {
        m_Body = bytes;
        m_BodyLength = length;
    }
    bool NeedsPolling() override { return false; }
    void Poll() override {}
    void SetDownloader(RestDownloader* downloader) override { m_Downloader = downloader; }
    void SetHeader(const EngineString& name, const EngineString& value) override
    {
        m_RequestHeaders[std::string(name.c_str(), name.size())] = std::string(value.c_str(), value.size());
    }
    const EngineString* GetRequestHeader(const EngineString& name) override;
    const EngineString* GetResponseHeader(const EngineString& name) override;
    const WWWRestHeaderMap& GetRequestHeaders() override { return m_RequestHeaders; }
    void ReplaceRequestHeaders(const HeaderMap& headers) { m_RequestHeaders = headers; }
    const EngineString& GetUrl() const { return m_Url; }

protected:
    EngineString m_Url;
    const char* m_Body = nullptr;
    size_t m_BodyLength = 0;
    RestDownloader* m_Downloader = nullptr;
    HeaderMap m_RequestHeaders;
    HeaderMap m_ResponseHeaders;
    // The looked-up value, kept until the next lookup.
    EngineString m_LookedUp;
};

// Drives one web request at a time. The request is started on the cloud
// worker (the dispatcher's jobs) and polled on the main thread, so the
// request pointer and the result are guarded.
class WWWRestClient final : public RestClient<WWWRestHeaderMap>
{
public:
    WWWRestClient() = default;
    ~WWWRestClient() override;
    WWWRestClient(const WWWRestClient&) = delete;
    WWWRestClient& operator=(const WWWRestClient&) = delete;

    void Reset() override;
    bool Get() override { return Start(); }
    bool Post() override { return Start(); }
    bool IsDone() override;
    void Cancel() override {}
    bool NeedsPolling() override { return true; }
    void Poll() override;
    uint32_t GetStatusCode() override;
    const EngineString* GetResponseHeader(const EngineString& name) override;
    const WWWRestHeaderMap& GetResponseHeaders() override;

private:
    bool Start();
    // Clears the result; answers the request, which the caller releases
    // after unlocking.
    WWW* ResetLocked();
    // Parses once the request is done; the lock is held.
    void ParseLocked();

    CheckedMutex<std::recursive_mutex> m_Mutex;
    WWW* m_Request = nullptr;
    uint32_t m_StatusCode = 0;
    uint32_t m_Result = 0; // 0 not parsed, 1 success, 2 failure
};

class IRestDownloaderListener
{
public:
    virtual void OnRestDownloaderDone(RestDownloader& downloader) = 0;

protected:
    ~IRestDownloaderListener() = default;
};

// Receives a finished response's body and tells its listener.
class RestDownloader
{
public:
    RestDownloader() = default;
    virtual ~RestDownloader() = default;
    RestDownloader(const RestDownloader&) = delete;
    RestDownloader& operator=(const RestDownloader&) = delete;

    // The bytes taken.
    virtual size_t OnData(const void* /*bytes*/, size_t /*length*/) { return 0; }
    virtual void SetExpectedSize(uint64_t /*size*/) {}
    virtual void OnSuccess();
    virtual void OnFailure();
    bool IsDone() const { return m_Done; }
    bool HasFailed() const { return m_Failed; }
    void Reset() { m_Done = m_Failed = false; }
    void SetListener(IRestDownloaderListener* listener) { m_Listener = listener; }

private:
    bool m_Done = false;
    bool m_Failed = false;
    IRestDownloaderListener* m_Listener = nullptr;
};

// Writes the body into a file: created empty when the path is set, truncated
// and written on the first data.
class RestFileDownloader : public RestDownloader
{
public:
    RestFileDownloader();
    ~RestFileDownloader() override;

    size_t OnData(const void* bytes, size_t length) override;
    void SetExpectedSize(uint64_t size) override { m_ExpectedSize = size; }
    void OnSuccess() override;
    void OnFailure() override;
    virtual bool SetFilePath(const EngineString& path);

    const EngineString& GetPath() const { return m_Path; }
    uint64_t GetBytesWritten() const { return m_BytesWritten; }

private:
    void CloseFile();

    bool m_TargetReady = false;
    bool m_Opened = false;
    bool m_OpenFailed = false;
    EngineString m_Path;
    ::File* m_File;
    uint64_t m_BytesWritten = 0;
    uint64_t m_ExpectedSize = 0;
};

// A file download with its own client and the ETag check.
template <class Client, class HeaderMap> class WebFileDownloader final : public RestFileDownloader
{
public:
    bool SetFilePath(const EngineString& path) override
    {
        m_FileName = path;
        return RestFileDownloader::SetFilePath(path);
    }
    bool Setup(const EngineString& folder, const EngineString& fileName, const EngineString& url);
    // After the request is done: the answer's "ETag", and whether it differs
    // from the "If-None-Match" that was sent.
    void CheckETag();

    Client& GetClient() { return m_Client; }
    const EngineString& GetETag() const { return m_ETag; }
    bool IsChanged() const { return m_Changed; }
    const EngineString& GetFileName() const { return m_FileName; }

private:
    Client m_Client;
    EngineString m_ETag;
    bool m_Changed = false;
    EngineString m_FileName;
};

extern template class RestClient<WWWRestHeaderMap>;
extern template class WebFileDownloader<WWWRestClient, WWWRestHeaderMap>;
} // namespace KorvaEngine::CloudWebService
