#include "Platform/Foundation/URLConnection.h"

#include <curl/curl.h>

#include <sched.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
bool URLConnectionNamesEqual(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// The bytes [begin, end) of the text without the white space at either end.
std::string URLConnectionTrim(const std::string& text, size_t begin, size_t end)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (begin < end && space(text[begin]))
        ++begin;
    while (end > begin && space(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

void URLConnectionGlobalInit()
{
    static const bool s_Initialized = []
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)s_Initialized;
}

// Resolves a Location value against the URL it came from.
std::string URLConnectionResolve(const std::string& base, const std::string& location)
{
    CURLU* url = curl_url();
    std::string result = location;
    if (curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK)
    {
        char* text = nullptr;
        if (curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK)
            result = text;
        curl_free(text);
    }
    curl_url_cleanup(url);
    return result;
}

URLError URLConnectionErrorFor(CURLcode code, const char* detail)
{
    URLError error;
    switch (code)
    {
    case CURLE_OPERATION_TIMEDOUT:
        error.code = kURLErrorTimedOut;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        error.code = kURLErrorCannotFindHost;
        break;
    case CURLE_COULDNT_CONNECT:
        error.code = kURLErrorCannotConnectToHost;
        break;
    case CURLE_URL_MALFORMAT:
        error.code = kURLErrorBadURL;
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        error.code = kURLErrorUnsupportedURL;
        break;
    case CURLE_FILE_COULDNT_READ_FILE:
        error.code = kURLErrorFileDoesNotExist;
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
        error.code = kURLErrorServerCertificateUntrusted;
        break;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        error.code = kURLErrorNetworkConnectionLost;
        break;
    default:
        error.code = kURLErrorUnknown;
        break;
    }
    error.description = (detail != nullptr && detail[0] != '\0') ? detail : curl_easy_strerror(code);
    return error;
}
} // namespace

namespace
{
// `all` false: the other parts only of a URL with user information.
URLParts URLConnectionParse(const std::string& text, bool all)
{
    URLConnectionGlobalInit();
    URLParts parts;
    CURLU* url = curl_url();
    if (curl_url_set(url, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK)
    {
        parts.valid = true;
        auto get = [url](CURLUPart part, unsigned flags, std::string& out)
        {
            char* value = nullptr;
            bool present = curl_url_get(url, part, &value, flags) == CURLUE_OK && value != nullptr;
            if (present)
                out = value;
            curl_free(value);
            return present;
        };
        get(CURLUPART_SCHEME, 0, parts.scheme);
        parts.hasUser = get(CURLUPART_USER, CURLU_URLDECODE, parts.user);
        if (all || parts.hasUser)
        {
            get(CURLUPART_PASSWORD, CURLU_URLDECODE, parts.password);
            get(CURLUPART_HOST, 0, parts.host);
            get(CURLUPART_PORT, 0, parts.port);
            get(CURLUPART_PATH, 0, parts.path);
            get(CURLUPART_QUERY, 0, parts.query);
            get(CURLUPART_FRAGMENT, 0, parts.fragment);
        }
    }
    curl_url_cleanup(url);
    return parts;
}
} // namespace

URLParts ParseURL(const std::string& text)
{
    return URLConnectionParse(text, true);
}

URLParts ParseURLSchemeAndUser(const std::string& text)
{
    // A run of requests mostly names one URL again and again: the answer for
    // the thread's last text without user information (nothing secret is
    // kept) stands in for a parse, which costs more than the rest of a
    // request's start together.
    struct LastParse
    {
        char text[256];
        size_t length = 0;
        char scheme[16];
        size_t schemeLength = 0;
        bool valid = false;
        bool set = false;
    };
    thread_local LastParse t_Last;
    if (t_Last.set && text.size() == t_Last.length && std::memcmp(text.data(), t_Last.text, text.size()) == 0)
    {
        URLParts parts;
        parts.valid = t_Last.valid;
        parts.scheme.assign(t_Last.scheme, t_Last.schemeLength);
        return parts;
    }
    URLParts parts = URLConnectionParse(text, false);
    t_Last.set = !parts.hasUser && text.size() <= sizeof(t_Last.text) && parts.scheme.size() <= sizeof(t_Last.scheme);
    if (t_Last.set)
    {
        std::memcpy(t_Last.text, text.data(), text.size());
        t_Last.length = text.size();
        std::memcpy(t_Last.scheme, parts.scheme.data(), parts.scheme.size());
        t_Last.schemeLength = parts.scheme.size();
        t_Last.valid = parts.valid;
    }
    return parts;
}

bool AddResponseHeadLine(URLResponse& response, const std::string& line)
{
    if (line.compare(0, 5, "HTTP/") == 0)
    {
        response = URLResponse();
        response.isHTTP = true;
        // Room for a usual head's fields at once rather than growing for each.
        response.headerFields.reserve(8);
        size_t space = line.find(' ');
        response.statusCode = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
        return false;
    }
    if (!response.isHTTP)
        return false;
    if (line == "\r\n" || line == "\n")
    {
        // An interim response (100 Continue) is followed by the real one.
        if (response.statusCode >= 100 && response.statusCode < 200)
            return false;
        if (const std::string* length = response.FindHeader("Content-Length"))
        {
            char* end = nullptr;
            long long value = std::strtoll(length->c_str(), &end, 10);
            response.expectedContentLength = (end != length->c_str() && value >= 0) ? value : -1;
        }
        return true;
    }
    // A field holding a NUL byte is dropped: fields travel on as C texts, which
    // it would cut short.
    if (line.find('\0') != std::string::npos)
        return false;
    size_t colon = line.find(':');
    if (colon == std::string::npos)
        return false;
    std::string name = URLConnectionTrim(line, 0, colon);
    std::string value = URLConnectionTrim(line, colon + 1, line.size());
    for (auto& field : response.headerFields)
    {
        if (URLConnectionNamesEqual(field.first, name))
        {
            field.second += ", " + value;
            return false;
        }
    }
    response.headerFields.emplace_back(std::move(name), std::move(value));
    return false;
}

void URLRequest::SetHeader(const std::string& name, const std::string& value)
{
    for (auto& field : headers)
    {
        if (URLConnectionNamesEqual(field.first, name))
        {
            field.second = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

bool URLRequest::IsFileURL() const
{
    return url.size() >= 5 && strncasecmp(url.c_str(), "file:", 5) == 0;
}

const std::string* URLResponse::FindHeader(const std::string& name) const
{
    for (const auto& field : headerFields)
        if (URLConnectionNamesEqual(field.first, name))
            return &field.second;
    return nullptr;
}

const char* LocalizedStringForStatusCode(int64_t status)
{
    switch (status)
    {
    case 100:
        return "Continue";
    case 101:
        return "Switching Protocols";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 203:
        return "Non-Authoritative Information";
    case 204:
        return "No Content";
    case 205:
        return "Reset Content";
    case 206:
        return "Partial Content";
    case 300:
        return "Multiple Choices";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 305:
        return "Use Proxy";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 402:
        return "Payment Required";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 407:
        return "Proxy Authentication Required";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 411:
        return "Length Required";
    case 412:
        return "Precondition Failed";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 417:
        return "Expectation Failed";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "unknown";
    }
}

void AuthenticationChallenge::UseCredential(std::string user, std::string password)
{
    m_Answer = Answer::Credential;
    m_User = std::move(user);
    m_Password = std::move(password);
}

// What one easy-handle perform saw: the last response's head and what was
// decided at its end.
struct URLConnection::Attempt
{
    enum class Next
    {
        Deliver,  // the response went to the delegate, the body follows
        Redirect, // follow `redirectURL`, swallowing this body
        Retry,    // send again with `user`/`password`
        Stop,     // end without further messages
    };

    URLConnection* connection = nullptr;
    const std::string* url = nullptr;
    URLResponse response;
    bool headComplete = false;
    bool delivered = false;
    Next next = Next::Deliver;
    std::string redirectURL;
    std::string user;
    std::string password;
    int challenges = 0;
    curl_off_t lastUploaded = 0;
    URLError failure;
    bool failed = false;
    int64_t received = 0;
    // The finish went out as the body's last byte arrived.
    bool finished = false;
    // The head line being read, its storage kept for the next.
    std::string line;
};

struct URLConnectionCallbacks
{
    using Attempt = URLConnection::Attempt;

    static bool Live(Attempt& attempt)
    {
        return !attempt.connection->IsCancelled() && attempt.next != Attempt::Next::Stop && !attempt.finished;
    }

    static void Deliver(Attempt& attempt)
    {
        attempt.delivered = true;
        std::lock_guard<std::recursive_mutex> lock(attempt.connection->m_DelegateMutex);
        if (!attempt.connection->IsCancelled())
            attempt.connection->m_Delegate->DidReceiveResponse(*attempt.connection, attempt.response);
    }

    // The head of an HTTP response is complete: deliver it, follow it or
    // answer its challenge.
    static void HeadComplete(Attempt& attempt)
    {
        attempt.headComplete = true;
        URLResponse& response = attempt.response;
        const std::string* location = response.FindHeader("Location");
        int64_t status = response.statusCode;
        if (location != nullptr && (status == 301 || status == 302 || status == 303 || status == 307 || status == 308))
        {
            attempt.redirectURL = URLConnectionResolve(*attempt.url, *location);
            std::lock_guard<std::recursive_mutex> lock(attempt.connection->m_DelegateMutex);
            if (attempt.connection->IsCancelled() ||
                !attempt.connection->m_Delegate->WillSendRequest(*attempt.connection, attempt.redirectURL, response))
                attempt.next = Attempt::Next::Stop;
            else
                attempt.next = Attempt::Next::Redirect;
            return;
        }
        if (status == 401 || status == 407)
        {
            AuthenticationChallenge challenge(AuthenticationMethod::HTTPBasic);
            {
                std::lock_guard<std::recursive_mutex> lock(attempt.connection->m_DelegateMutex);
                if (attempt.connection->IsCancelled())
                {
                    attempt.next = Attempt::Next::Stop;
                    return;
                }
                attempt.connection->m_Delegate->WillSendRequestForAuthenticationChallenge(*attempt.connection, challenge);
            }
            attempt.challenges++;
            switch (challenge.GetAnswer())
            {
            case AuthenticationChallenge::Answer::Credential:
                attempt.user = challenge.GetUser();
                attempt.password = challenge.GetPassword();
                attempt.next = Attempt::Next::Retry;
                return;
            case AuthenticationChallenge::Answer::Default:
                break;
            case AuthenticationChallenge::Answer::None:
            case AuthenticationChallenge::Answer::Cancel:
                attempt.failed = true;
                attempt.failure = {kURLErrorUserCancelledAuthentication, "The operation couldn't be completed. (authentication cancelled)"};
                attempt.next = Attempt::Next::Stop;
                return;
            }
        }
        attempt.next = Attempt::Next::Deliver;
        Deliver(attempt);
    }

    static size_t Header(char* data, size_t size, size_t count, void* user)
    {
        Attempt& attempt = *static_cast<Attempt*>(user);
        size_t length = size * count;
        if (!Live(attempt))
            return attempt.next == Attempt::Next::Stop ? 0 : length;
        if (attempt.response.isHTTP == false && attempt.url->compare(0, 4, "http") != 0)
            return length; // file URLs: no head
        std::string& line = attempt.line;
        line.assign(data, length);
        // A status line starts a new response (its URL is set once the head
        // is complete).
        if (line.compare(0, 5, "HTTP/") == 0)
            attempt.headComplete = false;
        else if (!attempt.response.isHTTP || attempt.headComplete)
            return length;
        if (AddResponseHeadLine(attempt.response, line))
        {
            attempt.response.url = *attempt.url;
            HeadComplete(attempt);
            return attempt.next == Attempt::Next::Stop ? 0 : length;
        }
        return length;
    }

    static size_t Write(char* data, size_t size, size_t count, void* user)
    {
        Attempt& attempt = *static_cast<Attempt*>(user);
        size_t length = size * count;
        if (!Live(attempt))
            return 0;
        if (attempt.next != Attempt::Next::Deliver)
            return length; // a redirect's or challenge's body
        if (!attempt.delivered)
            Deliver(attempt);
        std::lock_guard<std::recursive_mutex> lock(attempt.connection->m_DelegateMutex);
        if (attempt.connection->IsCancelled())
            return 0;
        attempt.connection->m_Delegate->DidReceiveData(*attempt.connection, reinterpret_cast<const uint8_t*>(data), length);
        attempt.received += static_cast<int64_t>(length);
        // The announced body is whole: the finish goes out now rather than
        // after the transport's teardown (closing the connection), which the
        // waiting caller need not wait for.
        const int64_t expected = attempt.response.expectedContentLength;
        if (attempt.response.isHTTP && expected > 0 && attempt.received >= expected && !attempt.connection->IsCancelled())
        {
            attempt.finished = true;
            attempt.connection->m_Delegate->DidFinishLoading(*attempt.connection);
        }
        return length;
    }

    static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
    {
        Attempt& attempt = *static_cast<Attempt*>(user);
        if (attempt.connection->IsCancelled())
            return 1;
        if (attempt.finished)
            return 0;
        if (uploaded > attempt.lastUploaded)
        {
            curl_off_t written = uploaded - attempt.lastUploaded;
            attempt.lastUploaded = uploaded;
            std::lock_guard<std::recursive_mutex> lock(attempt.connection->m_DelegateMutex);
            if (attempt.connection->IsCancelled())
                return 1;
            attempt.connection->m_Delegate->DidSendBodyData(*attempt.connection, written, uploaded, uploadTotal);
        }
        return 0;
    }
};

namespace
{
// The options every transfer sets to the same values.
void URLConnectionSetSharedOptions(CURL* curl)
{
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &URLConnectionCallbacks::Header);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &URLConnectionCallbacks::Write);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &URLConnectionCallbacks::Progress);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, nullptr);
}

// One transfer handle kept per thread between transfers: making a handle for
// each costs its setup and drops the name and connection caches. The shared
// options stay set on it; a handle that carried any other (credentials, a
// body, a method) is reset first, which costs more than the transfer's own
// options. A transfer takes the handle out while it runs, so a nested one
// makes its own.
class URLConnectionHandleCache
{
public:
    ~URLConnectionHandleCache()
    {
        if (m_Handle != nullptr)
            curl_easy_cleanup(m_Handle);
    }
    CURL* Take()
    {
        CURL* handle = m_Handle;
        m_Handle = nullptr;
        if (handle == nullptr)
            handle = curl_easy_init();
        else if (m_Plain)
            return handle;
        else
            curl_easy_reset(handle);
        if (handle != nullptr)
            URLConnectionSetSharedOptions(handle);
        return handle;
    }
    // `plain`: the transfer set nothing besides the shared options and the
    // ones every transfer sets for itself.
    void Give(CURL* handle, bool plain)
    {
        if (m_Handle == nullptr)
        {
            m_Handle = handle;
            m_Plain = plain;
        }
        else
            curl_easy_cleanup(handle);
    }

private:
    CURL* m_Handle = nullptr;
    bool m_Plain = false;
};

URLConnectionHandleCache& ThreadHandleCache()
{
    thread_local URLConnectionHandleCache s_Cache;
    return s_Cache;
}

} // namespace

URLConnection::URLConnection(URLRequest request, URLConnectionDelegate* delegate) : m_Request(std::move(request)), m_Delegate(delegate)
{
    URLConnectionGlobalInit();
}

void URLConnection::Cancel()
{
    std::lock_guard<std::recursive_mutex> lock(m_DelegateMutex);
    m_Cancelled.store(true, std::memory_order_release);
}

void URLConnection::Run()
{
    constexpr int kMaxRedirects = 16;
    // The request is the connection's own: a redirect changes it in place,
    // so that a transfer copies none of its fields.
    std::string& url = m_Request.url;
    std::string& method = m_Request.method;
    std::vector<uint8_t>& body = m_Request.body;
    URLHeaderFields& headers = m_Request.headers;
    std::string user;
    std::string password;
    int redirects = 0;
    int challenges = 0;

    auto fail = [this](const URLError& error)
    {
        std::lock_guard<std::recursive_mutex> lock(m_DelegateMutex);
        if (!IsCancelled())
            m_Delegate->DidFailWithError(*this, error);
    };

    if (url.size() >= 6 && strncasecmp(url.c_str(), "https:", 6) == 0)
    {
        // Server trust: the default handling is the platform's evaluation
        // against the system's store, which stays on whatever the answer.
        AuthenticationChallenge trust(AuthenticationMethod::ServerTrust);
        {
            std::lock_guard<std::recursive_mutex> lock(m_DelegateMutex);
            if (IsCancelled())
                return;
            m_Delegate->WillSendRequestForAuthenticationChallenge(*this, trust);
        }
        if (trust.GetAnswer() == AuthenticationChallenge::Answer::Cancel)
        {
            fail({kURLErrorCancelled, "cancelled"});
            return;
        }
    }

    for (;;)
    {
        if (IsCancelled())
            return;
        CURL* curl = ThreadHandleCache().Take();
        if (curl == nullptr)
        {
            fail({kURLErrorUnknown, "could not make a transfer handle"});
            return;
        }
        Attempt attempt;
        attempt.connection = this;
        attempt.url = &url;
        attempt.challenges = challenges;
        char errorText[CURL_ERROR_SIZE] = {};
        curl_slist* headerList = nullptr;
        std::string line;
        for (const auto& field : headers)
        {
            line.assign(field.first).append(": ").append(field.second);
            headerList = curl_slist_append(headerList, line.c_str());
        }
        // A request carries only its own fields besides the framing: the
        // transport's own are left out where it would add them (an
        // expectation and a content type only with a body), and the platform
        // sends a body without waiting for a 100 Continue.
        auto leaveOut = [&](const char* field)
        {
            if (std::none_of(headers.begin(), headers.end(),
                             [field](const auto& own) { return URLConnectionNamesEqual(own.first, field); }))
                headerList = curl_slist_append(headerList, line.assign(field).append(":").c_str());
        };
        leaveOut("Accept");
        if (!body.empty())
        {
            headerList = curl_slist_append(headerList, "Expect:");
            leaveOut("Content-Type");
        }

        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &attempt);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &attempt);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &attempt);
        const long timeout = std::max(1L, m_Request.timeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
        const bool plain = user.empty() && method == "GET" && body.empty();
        if (!user.empty())
        {
            curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
            curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
        }
        if (method == "HEAD")
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        else if (!body.empty())
        {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            if (method != "POST")
                curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        else if (method != "GET")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());

        CURLcode result = curl_easy_perform(curl);
        // Options pointing into this attempt are cleared before the next use.
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        curl_slist_free_all(headerList);
        ThreadHandleCache().Give(curl, plain);
        challenges = attempt.challenges;

        if (IsCancelled() || attempt.finished)
            return;
        if (attempt.failed)
        {
            fail(attempt.failure);
            return;
        }
        if (attempt.next == Attempt::Next::Stop)
            return;
        if (attempt.next == Attempt::Next::Redirect && (result == CURLE_OK || result == CURLE_WRITE_ERROR))
        {
            if (++redirects > kMaxRedirects)
            {
                fail({kURLErrorHTTPTooManyRedirects, "too many HTTP redirects"});
                return;
            }
            int64_t status = attempt.response.statusCode;
            if ((status == 301 || status == 302 || status == 303) && method != "GET" && method != "HEAD")
            {
                method = "GET";
                body.clear();
                headers.erase(std::remove_if(headers.begin(), headers.end(),
                                             [](const auto& field) { return URLConnectionNamesEqual(field.first, "Content-Length"); }),
                              headers.end());
            }
            url = std::move(attempt.redirectURL);
            continue;
        }
        if (attempt.next == Attempt::Next::Retry && result == CURLE_OK)
        {
            user = attempt.user;
            password = attempt.password;
            continue;
        }
        if (result != CURLE_OK)
        {
            fail(URLConnectionErrorFor(result, errorText));
            return;
        }
        if (!attempt.delivered)
        {
            if (!attempt.response.isHTTP)
                attempt.response.url = url;
            URLConnectionCallbacks::Deliver(attempt);
        }
        std::lock_guard<std::recursive_mutex> lock(m_DelegateMutex);
        if (!IsCancelled())
            m_Delegate->DidFinishLoading(*this);
        return;
    }
}

namespace
{
// How long a queue thread out of work stays awake: a caller's next request
// after a finished one (a sequence of small requests) comes within it.
constexpr std::chrono::microseconds kOperationQueueAwakeTime{100};

// The queue and worker of the calling thread, when it is a queue thread.
thread_local OperationQueue* t_OperationQueue = nullptr;
thread_local void* t_OperationWorker = nullptr;
} // namespace

OperationQueue::OperationQueue(std::string name, int maxConcurrentOperations)
    : m_Name(std::move(name)), m_MaxConcurrent(std::max(1, maxConcurrentOperations))
{
}

OperationQueue::~OperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
        m_StoppingFlag.store(true, std::memory_order_release);
    }
    for (auto& worker : m_Workers)
        worker->wake.notify_all();
    for (auto& thread : m_Threads)
        thread.join();
}

void OperationQueue::AddOperation(std::function<void()> operation)
{
    Worker* wake = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Pending.push_back(std::move(operation));
        m_PendingCount.store(m_Pending.size(), std::memory_order_release);
        // A thread that looks at the queue before it sleeps takes the
        // operation without a wake-up; else the last to sleep is woken, else
        // a thread is added.
        if (m_Available < static_cast<int>(m_Pending.size()))
        {
            if (!m_Sleeping.empty())
            {
                wake = m_Sleeping.back();
                m_Sleeping.pop_back();
                wake->woken = true;
                m_Available++;
            }
            else if (static_cast<int>(m_Threads.size()) < m_MaxConcurrent)
            {
                m_Workers.push_back(std::make_unique<Worker>());
                Worker* worker = m_Workers.back().get();
                m_Threads.emplace_back([this, worker] { Work(*worker); });
                m_Available++;
            }
        }
    }
    // After the lock is let go, so the woken thread does not meet it held.
    if (wake != nullptr)
        wake->wake.notify_one();
}

void OperationQueue::CurrentOperationEnding()
{
    OperationQueue* queue = t_OperationQueue;
    if (queue == nullptr)
        return;
    std::lock_guard<std::mutex> lock(queue->m_Mutex);
    queue->MarkAvailable(*static_cast<Worker*>(t_OperationWorker));
}

void OperationQueue::MarkAvailable(Worker& worker)
{
    if (!worker.available)
    {
        worker.available = true;
        m_Available++;
    }
}

void OperationQueue::Work(Worker& worker)
{
    t_OperationQueue = this;
    t_OperationWorker = &worker;
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Counted as available by the operation that made this thread.
    worker.available = true;
    bool stayedAwake = false;
    for (;;)
    {
        if (!m_Pending.empty())
        {
            std::function<void()> operation = std::move(m_Pending.front());
            m_Pending.pop_front();
            m_PendingCount.store(m_Pending.size(), std::memory_order_release);
            worker.available = false;
            m_Available--;
            lock.unlock();
            operation();
            operation = nullptr;
            lock.lock();
            MarkAvailable(worker);
            stayedAwake = false;
            continue;
        }
        if (m_Stopping)
            break;
        if (!stayedAwake)
        {
            stayedAwake = true;
            lock.unlock();
            SpinBriefly([this]
                        { return m_PendingCount.load(std::memory_order_acquire) != 0 || m_StoppingFlag.load(std::memory_order_acquire); },
                        kOperationQueueAwakeTime);
            lock.lock();
            continue;
        }
        worker.available = false;
        m_Available--;
        worker.woken = false;
        m_Sleeping.push_back(&worker);
        worker.wake.wait(lock, [this, &worker] { return worker.woken || m_Stopping; });
        if (!worker.woken)
        {
            m_Sleeping.erase(std::find(m_Sleeping.begin(), m_Sleeping.end(), &worker));
            MarkAvailable(worker);
        }
        else
            worker.available = true;
    }
    if (worker.available)
        m_Available--;
    worker.available = false;
}

int ActiveProcessorCount()
{
    // The processors this process may run on, which a container or an
    // affinity mask may keep below the machine's count.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}
