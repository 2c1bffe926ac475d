#pragma once

#include "Platform/Foundation/ObjCRuntime.h"
#include "Platform/Foundation/URLConnection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// The engine's URL transfers: one delegate per web request, run on the web or
// file operation queue, reporting to the web request code's callbacks on the
// transfer's thread.

// What the web request code implements; every call has the request's record
// (`udata`) first and runs on the transfer's thread.
class WebConnectionCallbacks
{
public:
    virtual ~WebConnectionCallbacks() = default;
    virtual void OnWebConnectionResponse(void* udata, int64_t status, uint64_t expectedLength, const char* headerText) = 0;
    virtual void OnWebConnectionError(void* udata, int code, const char* message) = 0;
    virtual void OnWebConnectionData(void* udata, const uint8_t* bytes, size_t length, uint32_t expectedLength) = 0;
    virtual void OnWebConnectionUploadProgress(void* udata, int64_t totalBytesWritten, int64_t totalBytesExpected) = 0;
    virtual void OnWebConnectionFinished(void* udata) = 0;
};
void SetWebConnectionCallbacks(WebConnectionCallbacks* callbacks);

// The class names resolved at every creation.
extern const char* g_KorvaWWWConnectionDelegateClassName;
extern const char* g_KorvaWWWRequestProviderClassName;

// The request's header fields, in the order they were added.
using KorvaHeaderDictionary = URLHeaderFields;

class KorvaWWWRequestProvider
{
public:
    virtual ~KorvaWWWRequestProvider() = default;
    virtual std::unique_ptr<URLRequest> AllocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                                  const KorvaHeaderDictionary& headers) = 0;
};

class KorvaWWWRequestDefaultProvider : public ObjCObject, public KorvaWWWRequestProvider
{
public:
    using ObjCObject::ObjCObject;
    std::unique_ptr<URLRequest> AllocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                          const KorvaHeaderDictionary& headers) override;
};

class KorvaWWWConnectionDelegate : public ObjCObject, public URLConnectionDelegate
{
public:
    explicit KorvaWWWConnectionDelegate(ObjCClass* cls) : ObjCObject(cls) {}

    // New instance (one reference) of the configured class; the assertion
    // handler ends the process when that class is no subclass.
    static KorvaWWWConnectionDelegate* NewDelegateWithURL(std::string url, void* udata);
    static std::unique_ptr<URLRequest> NewRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                               const KorvaHeaderDictionary& headers);

    // Takes the text over as the connection's URL unless it names a user.
    void InitWithURL(std::string url, void* udata);
    // Sets user and password; the URL without them, its query kept.
    std::string ExtractUserPassFromUrl(const URLParts& parts);

    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    void Start(const void* body, uint32_t length, bool manualRedirect);
    bool IsDone() const;
    void Wait() const;
    void Cancel();
    void Cleanup();
    void Abort();

    // Hook for subclasses: true when the challenge was handled.
    virtual bool HandleAuthenticationChallenge(URLConnection& connection, AuthenticationChallenge& challenge);

    // URLConnectionDelegate
    bool WillSendRequest(URLConnection& connection, const std::string& proposedURL, const URLResponse& redirectResponse) override;
    void DidReceiveResponse(URLConnection& connection, const URLResponse& response) override;
    void DidReceiveData(URLConnection& connection, const uint8_t* bytes, size_t length) override;
    void DidSendBodyData(URLConnection& connection, int64_t bytesWritten, int64_t totalBytesWritten, int64_t totalBytesExpected) override;
    void DidFailWithError(URLConnection& connection, const URLError& error) override;
    void DidFinishLoading(URLConnection& connection) override;
    void WillSendRequestForAuthenticationChallenge(URLConnection& connection, AuthenticationChallenge& challenge) override;

    void HandleResponse(const URLResponse& response);

    const std::string& GetURL() const { return m_URL; }
    const std::string& GetUser() const { return m_User; }
    int GetRetryCount() const { return m_RetryCount; }
    int64_t GetStatus() const { return m_Status; }
    uint64_t GetEstimatedLength() const { return m_EstimatedLength; }
    const std::string& GetResponseHeader() const { return m_ResponseHeader; }
    bool GetManuallyHandleRedirect() const { return m_ManuallyHandleRedirect; }
    void SetRequest(std::unique_ptr<URLRequest> request);

private:
    // `transferEnded`: called by the transfer after its last message, so a
    // cancel has no message left to stop and need not wait for the
    // transfer's thread to leave it.
    void MarkFinished(bool transferEnded);
    void NotifyWaiters();

    std::atomic<int> m_References{1};
    void* m_UData = nullptr;
    // `m_Request` and `m_Connection` are shared with waiting, polling and
    // cancelling threads under `m_StateMutex`.
    mutable CheckedMutex<std::mutex> m_StateMutex;
    std::unique_ptr<URLRequest> m_Request;
    std::shared_ptr<URLConnection> m_Connection;
    // Set once `m_Connection` has sent its last message.
    bool m_TransferEnded = false;
    // Whether `m_Request` is set, written with it: pollers and waiters read it
    // without the lock the transfer's thread takes, and waiters sleep on it.
    std::atomic<bool> m_Live{false};
    // The rest is written before the start or on the transfer's thread.
    std::string m_URL;
    std::string m_User;
    std::string m_Password;
    bool m_HasResponseHeader = false;
    std::string m_ResponseHeader;
    int64_t m_Status = 200;
    uint64_t m_EstimatedLength = 0;
    int m_RetryCount = 0;
    bool m_ManuallyHandleRedirect = false;
};

// Behaves as its base; an alternative value of the delegate class setting.
class KorvaWWWConnectionSelfSignedCertDelegate : public KorvaWWWConnectionDelegate
{
public:
    using KorvaWWWConnectionDelegate::KorvaWWWConnectionDelegate;
    bool HandleAuthenticationChallenge(URLConnection& connection, AuthenticationChallenge& challenge) override;
};

// The text the engine gets as the response's header: "Status: HTTP/1.1 <code>
// <text>\n" and one "<name>: <value>\n" per field; CR and LF inside a name or
// value are dropped so that each field keeps one line.
std::string BuildResponseHeaderText(const URLResponse& response);
// The URL text with its user name and password removed (for error texts).
std::string URLWithoutUserInfo(const std::string& url);

// The queues' limits: 5 per processor for web transfers, 1 for file ones.
OperationQueue& GetWebOperationQueue();
OperationQueue& GetFileOperationQueue();

using KorvaWebConnection = KorvaWWWConnectionDelegate*;
KorvaWebConnection KorvaCreateWebConnection(void* udata, const char* method, const KorvaHeaderDictionary* headers, const char* url);
void KorvaStartWebConnection(KorvaWebConnection connection, const void* body, uint32_t bodyLength, bool manualRedirect);
bool KorvaIsWebConnectionDone(KorvaWebConnection connection);
void KorvaWaitForWebConnection(KorvaWebConnection connection);
void KorvaCancelWebConnection(KorvaWebConnection connection);
void KorvaDestroyWebConnection(KorvaWebConnection connection);
KorvaHeaderDictionary* CreateHeaderDictionary(unsigned capacity);
void AddHeaderToDictionary(KorvaHeaderDictionary* dictionary, const char* name, const char* value);
void DestroyHeaderDictionary(KorvaHeaderDictionary* dictionary);
