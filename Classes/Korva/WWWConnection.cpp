/*
 * Runs URL transfers on operation queues and passes their messages to one registered callback
 * object. Creating a connection builds a delegate and its request from classes looked up by name;
 * starting it queues an operation that turns the request into a URLConnection and runs it, and the
 * connection's messages come back to the delegate. The request doubles as the sign of an
 * unfinished transfer, mirrored in the atomic m_Live that pollers and waiters read. The free
 * functions at the end wrap this for callers, in the order create, start, wait or poll, destroy.
 */
#include "Classes/Korva/WWWConnection.h"

#include "Classes/Korva/ObjCRuntime.h"

#include <strings.h>

#include <cstdio>
#include <string>
#include <utility>

const char* g_KorvaWWWConnectionDelegateClassName = "KorvaWWWConnectionDelegate";
const char* g_KorvaWWWRequestProviderClassName = "KorvaWWWRequestDefaultProvider";

namespace
{
const char kWWWConnectionSource[] = "Classes/Korva/WWWConnection";
std::atomic<WebConnectionCallbacks*> s_WebConnectionCallbacks{nullptr};

// The acquire pairs with the release store in SetWebConnectionCallbacks, so a transfer's thread
// sees a fully built object. On null the callers drop the message and the transfer goes on.
WebConnectionCallbacks* WWWCallbacks()
{
    return s_WebConnectionCallbacks.load(std::memory_order_acquire);
}

// The classes join the object runtime on first use.
void RegisterWWWConnectionClasses()
{
    static const bool s_Registered = []
    {
        ObjCRegisterClass("KorvaWWWConnectionDelegate", "NSObject",
                          [](ObjCClass& cls) -> ObjCObject* { return new KorvaWWWConnectionDelegate(&cls); });
        ObjCRegisterClass("KorvaWWWConnectionSelfSignedCertDelegate", "KorvaWWWConnectionDelegate",
                          [](ObjCClass& cls) -> ObjCObject* { return new KorvaWWWConnectionSelfSignedCertDelegate(&cls); });
        ObjCRegisterClass("KorvaWWWRequestDefaultProvider", "NSObject",
                          [](ObjCClass& cls) -> ObjCObject* { return new KorvaWWWRequestDefaultProvider(&cls); });
        return true;
    }();
    (void)s_Registered;
}

// The transfer the calling queue thread runs as its operation.
thread_local const KorvaWWWConnectionDelegate* t_QueuedTransfer = nullptr;

// The transfer's last message has run: its queue thread takes the next
// operation, which a woken waiter may add at once, without a wake-up.
void EndQueuedTransfer(const KorvaWWWConnectionDelegate* delegate)
{
    if (t_QueuedTransfer == delegate)
        OperationQueue::CurrentOperationEnding();
}

void AppendOneLine(std::string& text, const std::string& part)
{
    // Appended in runs between the breaks rather than a byte at a time.
    size_t run = 0;
    // For "a\r\nb" the runs are "a", an empty one and "b", giving "ab". After a trailing break run
    // equals part.size(), which append accepts as an empty rest.
    for (size_t i = 0; i < part.size(); ++i)
    {
        if (part[i] == '\r' || part[i] == '\n')
        {
            text.append(part, run, i - run);
            run = i + 1;
        }
    }
    text.append(part, run, std::string::npos);
}
} // namespace

void SetWebConnectionCallbacks(WebConnectionCallbacks* callbacks)
{
    s_WebConnectionCallbacks.store(callbacks, std::memory_order_release);
}

std::unique_ptr<URLRequest> KorvaWWWRequestDefaultProvider::AllocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                                                      const KorvaHeaderDictionary& headers)
{
    auto request = std::make_unique<URLRequest>();
    request->url = url;
    request->method = method;
    for (const auto& field : headers)
        request->SetHeader(field.first, field.second);
    return request;
}

KorvaWWWConnectionDelegate* KorvaWWWConnectionDelegate::NewDelegateWithURL(std::string url, void* udata)
{
    RegisterWWWConnectionClasses();
    ObjCClass* base = ObjCGetClass("KorvaWWWConnectionDelegate");
    ObjCClass* cls = ObjCGetClass(g_KorvaWWWConnectionDelegateClassName != nullptr ? g_KorvaWWWConnectionDelegateClassName : "");
    // A failed lookup or a class outside the base delegate's family leaves a null object, which
    // dynamic_cast passes on as null, so each misconfiguration reaches the check below.
    ObjCObject* object = (cls != nullptr && base != nullptr && cls->IsSubclassOf(*base)) ? cls->CreateInstance() : nullptr;
    auto* delegate = dynamic_cast<KorvaWWWConnectionDelegate*>(object);
    if (delegate == nullptr)
    {
        delete object;
        KorvaAssertionFailure("You MUST subclass KorvaWWWConnectionDelegate", kWWWConnectionSource);
    }
    delegate->InitWithURL(std::move(url), udata);
    return delegate;
}

std::unique_ptr<URLRequest> KorvaWWWConnectionDelegate::NewRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                                                const KorvaHeaderDictionary& headers)
{
    RegisterWWWConnectionClasses();
    ObjCClass* cls = ObjCGetClass(g_KorvaWWWRequestProviderClassName != nullptr ? g_KorvaWWWRequestProviderClassName : "");
    std::unique_ptr<ObjCObject> object(cls != nullptr ? cls->CreateInstance() : nullptr);
    auto* provider = dynamic_cast<KorvaWWWRequestProvider*>(object.get());
    if (provider == nullptr)
        KorvaAssertionFailure("You MUST implement KorvaWWWRequestProvider protocol", kWWWConnectionSource);
    return provider->AllocRequestForHTTPMethod(method, url, headers);
}

void KorvaWWWConnectionDelegate::InitWithURL(std::string url, void* udata)
{
    m_RetryCount = 0;
    URLParts parts = ParseURLSchemeAndUser(url);
    // The text is moved only when no user was found. Otherwise the credentials go into m_User and
    // m_Password and the URL is rebuilt without them, so a request made from GetURL does not carry
    // them.
    m_URL = (parts.valid && parts.hasUser) ? ExtractUserPassFromUrl(parts) : std::move(url);
    m_UData = udata;
    if (parts.valid && strcasecmp(parts.scheme.c_str(), "http") == 0)
    {
        std::printf("You are using download over http. Currently korva adds NSAllowsArbitraryLoads to Info.plist to simplify "
                    "transition, but it will be removed soon. Please consider updating to https.\n");
        std::fflush(stdout);
    }
}

// Joins the parts again with their separators: host h, port 8080, path /a and query b=1 give
// h:8080/a?b=1 after the scheme. The stored user and password are overwritten as a side effect.
std::string KorvaWWWConnectionDelegate::ExtractUserPassFromUrl(const URLParts& parts)
{
    m_User = parts.user;
    m_Password = parts.password;
    // The query stays: without it the request would ask for something else.
    std::string url = parts.scheme + "://" + parts.host;
    if (!parts.port.empty())
        url += ":" + parts.port;
    url += parts.path;
    if (!parts.query.empty())
        url += "?" + parts.query;
    if (!parts.fragment.empty())
        url += "#" + parts.fragment;
    return url;
}

std::string URLWithoutUserInfo(const std::string& url)
{
    URLParts parts = ParseURL(url);
    if (!parts.valid || !parts.hasUser)
        return url;
    KorvaWWWConnectionDelegate scratch(nullptr);
    return scratch.ExtractUserPassFromUrl(parts);
}

// Makes the connection live. The request and its mark change under one lock so that they agree; a
// null request leaves the connection finished.
void KorvaWWWConnectionDelegate::SetRequest(std::unique_ptr<URLRequest> request)
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    m_Request = std::move(request);
    m_Live.store(m_Request != nullptr, std::memory_order_release);
}

void KorvaWWWConnectionDelegate::Release()
{
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// Waiters sleep on the live mark itself, cleared before this: one wake-up
// each, with no lock for a woken waiter to hand back to its waker. The caller
// holds a reference, so the mark outlives the call.
void KorvaWWWConnectionDelegate::NotifyWaiters()
{
    m_Live.notify_all();
}

void KorvaWWWConnectionDelegate::MarkFinished(bool transferEnded)
{
    std::unique_ptr<URLRequest> request;
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        request = std::move(m_Request);
        m_Live.store(false, std::memory_order_release);
        if (transferEnded)
            m_TransferEnded = true;
    }
    NotifyWaiters();
    // Freed after the wake-up, which the waiter is waiting for.
    request.reset();
}

bool KorvaWWWConnectionDelegate::IsDone() const
{
    return !m_Live.load(std::memory_order_acquire);
}

void KorvaWWWConnectionDelegate::Wait() const
{
    while (m_Live.load(std::memory_order_acquire))
        m_Live.wait(true, std::memory_order_acquire);
}

void KorvaWWWConnectionDelegate::Start(const void* body, uint32_t length, bool manualRedirect)
{
    bool isFile = false;
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        if (m_Request == nullptr)
            return;
        if (body != nullptr && length != 0)
        {
            const auto* bytes = static_cast<const uint8_t*>(body);
            // Copied, so the caller's buffer is no longer needed once Start returns.
            m_Request->body.assign(bytes, bytes + length);
            // Unsigned: "%d" would write lengths of 2 GiB and more negative.
            m_Request->SetHeader("Content-Length", std::to_string(length));
        }
        isFile = m_Request->IsFileURL();
    }
    // Set before the operation is queued, since the queue's thread reads it without a lock.
    if (manualRedirect)
        m_ManuallyHandleRedirect = true;
    OperationQueue& queue = isFile ? GetFileOperationQueue() : GetWebOperationQueue();
    // This reference belongs to the queued operation, which captures only a raw pointer. It keeps
    // the delegate alive if the owner destroys the connection before or during the run, and is
    // given back at the end of the lambda.
    Retain();
    queue.AddOperation(
        [this]
        {
            std::shared_ptr<URLConnection> connection;
            {
                // A transfer finished before its turn starts nothing.
                std::lock_guard<std::mutex> lock(m_StateMutex);
                if (m_Request != nullptr)
                {
                    // Its fields are the connection's from here on; the
                    // record stays as the transfer's live mark.
                    connection = std::make_shared<URLConnection>(std::move(*m_Request), this);
                    // Shared so that Cancel can reach the connection from another thread, while
                    // the local copy keeps it alive through Run even after Cleanup has emptied
                    // m_Connection.
                    m_Connection = connection;
                    m_TransferEnded = false;
                }
            }
            if (connection != nullptr)
            {
                const KorvaWWWConnectionDelegate* outer = t_QueuedTransfer;
                t_QueuedTransfer = this;
                connection->Run();
                t_QueuedTransfer = outer;
            }
            // May delete the delegate, so no member may be used after this.
            Release();
        });
    // Manual redirects make the call synchronous: it returns when a redirect, the last message or
    // a cancel clears the live mark.
    if (manualRedirect)
        Wait();
}

void KorvaWWWConnectionDelegate::Cancel()
{
    // The connection is picked up under the lock but cancelled outside it: a cancel may wait for
    // the transfer's thread, which itself needs m_StateMutex in MarkFinished.
    std::shared_ptr<URLConnection> connection;
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        if (!m_TransferEnded)
            connection = m_Connection;
        // Finished under the same lock the start checks, so the start either
        // has made the connection cancelled here or makes none.
        m_Request.reset();
        m_Live.store(false, std::memory_order_release);
    }
    if (connection != nullptr)
        connection->Cancel();
    MarkFinished(false);
}

void KorvaWWWConnectionDelegate::Abort()
{
    // Waiters are released first here, in contrast to Cancel, which notifies them after the
    // connection has been cancelled.
    MarkFinished(false);
    std::shared_ptr<URLConnection> connection;
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        connection = m_Connection;
    }
    if (connection != nullptr)
        connection->Cancel();
}

void KorvaWWWConnectionDelegate::Cleanup()
{
    std::shared_ptr<URLConnection> connection;
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        // Emptied, so a later Cancel or Abort finds no connection. One that has sent its last
        // message is just dropped, without a cancel.
        connection = std::move(m_Connection);
        if (m_TransferEnded)
            connection.reset();
        m_Request.reset();
        m_Live.store(false, std::memory_order_release);
    }
    if (connection != nullptr)
        connection->Cancel();
    NotifyWaiters();
}

std::string BuildResponseHeaderText(const URLResponse& response)
{
    std::string text;
    text.reserve(1024);
    text.append("Status: HTTP/1.1 ").append(std::to_string(response.statusCode)).append(" ");
    text.append(LocalizedStringForStatusCode(response.statusCode)).append("\n");
    for (const auto& field : response.headerFields)
    {
        AppendOneLine(text, field.first);
        text.append(": ");
        AppendOneLine(text, field.second);
        text += '\n';
    }
    return text;
}

void KorvaWWWConnectionDelegate::HandleResponse(const URLResponse& response)
{
    // Stands for responses that are not HTTP, which bring no status or header text here.
    m_Status = 200;
    if (response.isHTTP)
    {
        m_Status = response.statusCode;
        m_ResponseHeader = BuildResponseHeaderText(response);
        m_HasResponseHeader = true;
        // Zero means no usable length. A 200 with 5000 expected bytes gives 5000; a 302 with the
        // same length gives 0, and so does a negative length.
        m_EstimatedLength = (response.expectedContentLength >= 1 && !(m_Status >= 300 && m_Status <= 399))
                                ? static_cast<uint64_t>(response.expectedContentLength)
                                : 0;
        // The error goes out ahead of the response callback and does not stop the transfer here,
        // so the body of an error page can still follow.
        if (m_Status >= 400)
            if (WebConnectionCallbacks* callbacks = WWWCallbacks())
                callbacks->OnWebConnectionError(m_UData, static_cast<int>(m_Status), LocalizedStringForStatusCode(m_Status));
    }
    if (WebConnectionCallbacks* callbacks = WWWCallbacks())
        callbacks->OnWebConnectionResponse(m_UData, m_Status, m_EstimatedLength, m_HasResponseHeader ? m_ResponseHeader.c_str() : nullptr);
}

bool KorvaWWWConnectionDelegate::WillSendRequest(URLConnection& connection, const std::string& proposedURL,
                                                 const URLResponse& redirectResponse)
{
    if (!m_ManuallyHandleRedirect)
        return true;
    if (redirectResponse.isHTTP)
    {
        // Copied because the response is read-only. Each Location field, whatever the case of its
        // name, gets the proposed URL, and one is added if there was none, so the header text
        // names the redirect's target.
        URLResponse copy = redirectResponse;
        bool replaced = false;
        for (auto& field : copy.headerFields)
        {
            if (strcasecmp(field.first.c_str(), "Location") == 0)
            {
                field.second = proposedURL;
                replaced = true;
            }
        }
        if (!replaced)
            copy.headerFields.emplace_back("Location", proposedURL);
        HandleResponse(copy);
    }
    else
        HandleResponse(redirectResponse);
    // The response is delivered before the mark is cleared, so a thread waiting in Start finds
    // status and header in place. False is passed because the transfer has not sent its last
    // message.
    MarkFinished(false);
    connection.Cancel();
    return false;
}

void KorvaWWWConnectionDelegate::DidReceiveResponse(URLConnection&, const URLResponse& response)
{
    HandleResponse(response);
}

void KorvaWWWConnectionDelegate::DidReceiveData(URLConnection&, const uint8_t* bytes, size_t length)
{
    if (WebConnectionCallbacks* callbacks = WWWCallbacks())
        callbacks->OnWebConnectionData(m_UData, bytes, length, static_cast<uint32_t>(m_EstimatedLength));
}

void KorvaWWWConnectionDelegate::DidSendBodyData(URLConnection&, int64_t, int64_t totalBytesWritten, int64_t totalBytesExpected)
{
    if (WebConnectionCallbacks* callbacks = WWWCallbacks())
        callbacks->OnWebConnectionUploadProgress(m_UData, totalBytesWritten, totalBytesExpected);
}

void KorvaWWWConnectionDelegate::DidFailWithError(URLConnection&, const URLError& error)
{
    if (WebConnectionCallbacks* callbacks = WWWCallbacks())
    {
        callbacks->OnWebConnectionError(m_UData, error.code, error.description.c_str());
        callbacks->OnWebConnectionFinished(m_UData);
    }
    // Has to come before MarkFinished, whose wake-up lets a waiter queue new work at once.
    // MarkFinished comes last so that waiters it wakes return after the callbacks have run.
    EndQueuedTransfer(this);
    MarkFinished(true);
}

void KorvaWWWConnectionDelegate::DidFinishLoading(URLConnection&)
{
    // Sent after a status of 400 or more too, so this message alone does not mean success.
    if (WebConnectionCallbacks* callbacks = WWWCallbacks())
        callbacks->OnWebConnectionFinished(m_UData);
    EndQueuedTransfer(this);
    MarkFinished(true);
}

bool KorvaWWWConnectionDelegate::HandleAuthenticationChallenge(URLConnection&, AuthenticationChallenge&)
{
    return false;
}

bool KorvaWWWConnectionSelfSignedCertDelegate::HandleAuthenticationChallenge(URLConnection& connection, AuthenticationChallenge& challenge)
{
    return KorvaWWWConnectionDelegate::HandleAuthenticationChallenge(connection, challenge);
}

void KorvaWWWConnectionDelegate::WillSendRequestForAuthenticationChallenge(URLConnection& connection, AuthenticationChallenge& challenge)
{
    // Server trust gets the default handling before the hook is reached, so overrides of
    // HandleAuthenticationChallenge are not asked about it.
    if (challenge.GetMethod() == AuthenticationMethod::ServerTrust)
    {
        challenge.PerformDefaultHandling();
        return;
    }
    // Challenges the hook leaves open count in m_RetryCount. The first finds 0 and gets the
    // credentials if both are non-empty; the second finds 1 and is cancelled, so a refused
    // password is not sent in a loop.
    if (HandleAuthenticationChallenge(connection, challenge))
        return;
    // One attempt with the URL's credentials, never stored nor logged.
    if (m_RetryCount++ == 0 && !m_User.empty() && !m_Password.empty())
        challenge.UseCredential(m_User, m_Password);
    else
        challenge.Cancel();
}

// Built on first use, with the limit computed then: 8 processors allow 40 web transfers. File
// transfers have a queue of their own, so slow downloads do not take their places.
OperationQueue& GetWebOperationQueue()
{
    static OperationQueue s_Queue("com.korva.WebOperationQueue", 5 * ActiveProcessorCount());
    return s_Queue;
}

OperationQueue& GetFileOperationQueue()
{
    static OperationQueue s_Queue("com.korva.FileOperationQueue", ActiveProcessorCount());
    return s_Queue;
}

KorvaWebConnection KorvaCreateWebConnection(void* udata, const char* method, const KorvaHeaderDictionary* headers, const char* url)
{
    KorvaWWWConnectionDelegate* delegate = KorvaWWWConnectionDelegate::NewDelegateWithURL(url != nullptr ? url : "", udata);
    static const KorvaHeaderDictionary s_NoHeaders;
    // Uses the delegate's URL rather than the caller's, as user name and password have been taken
    // out of it. From here on the connection counts as unfinished, so a Wait before Start blocks
    // until another thread runs or cancels the transfer.
    delegate->SetRequest(KorvaWWWConnectionDelegate::NewRequestForHTTPMethod(method != nullptr ? method : "GET", delegate->GetURL(),
                                                                             headers != nullptr ? *headers : s_NoHeaders));
    return delegate;
}

void KorvaStartWebConnection(KorvaWebConnection connection, const void* body, uint32_t bodyLength, bool manualRedirect)
{
    connection->Start(body, bodyLength, manualRedirect);
}

bool KorvaIsWebConnectionDone(KorvaWebConnection connection)
{
    return connection->IsDone();
}

void KorvaWaitForWebConnection(KorvaWebConnection connection)
{
    connection->Wait();
}

void KorvaCancelWebConnection(KorvaWebConnection connection)
{
    connection->Cancel();
}

void KorvaDestroyWebConnection(KorvaWebConnection connection)
{
    // Cleanup ends the transfer first, then Release gives up the creator's reference. A queued
    // operation may hold the delegate a little longer, but the caller must not use the handle
    // again.
    connection->Cleanup();
    connection->Release();
}

KorvaHeaderDictionary* CreateHeaderDictionary(unsigned capacity)
{
    auto* dictionary = new KorvaHeaderDictionary();
    dictionary->reserve(capacity);
    return dictionary;
}

void AddHeaderToDictionary(KorvaHeaderDictionary* dictionary, const char* name, const char* value)
{
    if (dictionary == nullptr || name == nullptr)
        return;
    std::string key = name;
    for (auto& field : *dictionary)
    {
        // Names are compared exactly. A repeated name takes the new value and keeps its place in
        // the order; a null value is stored as empty text.
        if (field.first == key)
        {
            field.second = value != nullptr ? value : "";
            return;
        }
    }
    dictionary->emplace_back(std::move(key), value != nullptr ? value : "");
}

void DestroyHeaderDictionary(KorvaHeaderDictionary* dictionary)
{
    delete dictionary;
}
