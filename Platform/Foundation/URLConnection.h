#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/libSystem/CheckedMutex.h"

// Stand-in for the platform's URL loading over libcurl easy handles: a
// connection runs one request on the calling thread (the thread's loop is the
// transfer) and reports to its delegate; operation queues bound how many run.

using URLHeaderFields = std::vector<std::pair<std::string, std::string>>;

// Error codes the connection reports, the platform's URL error domain's.
enum URLErrorCode : int
{
    kURLErrorUnknown = -1,
    kURLErrorCancelled = -999,
    kURLErrorBadURL = -1000,
    kURLErrorTimedOut = -1001,
    kURLErrorUnsupportedURL = -1002,
    kURLErrorCannotFindHost = -1003,
    kURLErrorCannotConnectToHost = -1004,
    kURLErrorNetworkConnectionLost = -1005,
    kURLErrorHTTPTooManyRedirects = -1007,
    kURLErrorUserCancelledAuthentication = -1012,
    kURLErrorFileDoesNotExist = -1100,
    kURLErrorServerCertificateUntrusted = -1202,
};

// The parts of a URL as the platform's URL object gives them (user and
// password percent-decoded); `valid` false for text that is no URL.
struct URLParts
{
    bool valid = false;
    std::string scheme, user, password, host, port, path, query, fragment;
    bool hasUser = false;
};
URLParts ParseURL(const std::string& text);
// As ParseURL, but of a URL without user information only `valid` and
// `scheme`, the rest left empty: what a request's start needs, at a fraction
// of the cost of reading every part.
URLParts ParseURLSchemeAndUser(const std::string& text);

struct URLRequest
{
    std::string url;
    std::string method = "GET";
    URLHeaderFields headers;
    std::vector<uint8_t> body;
    // The seconds without progress (connecting, waiting for the head or
    // between body bytes) after which the transfer fails timed out; the
    // platform's default unless a caller sets its own.
    long timeoutSeconds = kDefaultTimeoutSeconds;
    static constexpr long kDefaultTimeoutSeconds = 60;

    // Replaces the field of that name (compared ignoring case) or adds it.
    void SetHeader(const std::string& name, const std::string& value);
    bool IsFileURL() const;
};

// One response: an HTTP one (status and fields in arrival order, fields of
// the same name joined with ", ") or, for a file URL, a plain one.
struct URLResponse
{
    bool isHTTP = false;
    std::string url;
    int64_t statusCode = 0;
    URLHeaderFields headerFields;
    // -1 when the response gives no length.
    int64_t expectedContentLength = -1;

    const std::string* FindHeader(const std::string& name) const;
};

// Adds one line of a response head as received (with its line end): a status
// line starts a new response; true when the blank line ends a final head.
bool AddResponseHeadLine(URLResponse& response, const std::string& line);

struct URLError
{
    int code = kURLErrorUnknown;
    std::string description;
};

// The HTTP reason phrase of a status ("Not Found"); "unknown" for others.
const char* LocalizedStringForStatusCode(int64_t status);

enum class AuthenticationMethod
{
    ServerTrust,
    HTTPBasic,
};

// A challenge the delegate must answer once, with one of the three calls.
class AuthenticationChallenge
{
public:
    explicit AuthenticationChallenge(AuthenticationMethod method) : m_Method(method) {}
    AuthenticationMethod GetMethod() const { return m_Method; }
    void UseCredential(std::string user, std::string password);
    void Cancel() { m_Answer = Answer::Cancel; }
    void PerformDefaultHandling() { m_Answer = Answer::Default; }

    enum class Answer
    {
        None,
        Credential,
        Cancel,
        Default,
    };
    Answer GetAnswer() const { return m_Answer; }
    const std::string& GetUser() const { return m_User; }
    const std::string& GetPassword() const { return m_Password; }

private:
    AuthenticationMethod m_Method;
    Answer m_Answer = Answer::None;
    std::string m_User;
    std::string m_Password;
};

class URLConnection;

// Messages arrive on the thread that runs the connection; none after Cancel.
class URLConnectionDelegate
{
public:
    virtual ~URLConnectionDelegate() = default;
    // Before a redirect (to the proposed URL): false ends the transfer with no
    // further message.
    virtual bool WillSendRequest(URLConnection& connection, const std::string& proposedURL, const URLResponse& redirectResponse) = 0;
    virtual void DidReceiveResponse(URLConnection& connection, const URLResponse& response) = 0;
    virtual void DidReceiveData(URLConnection& connection, const uint8_t* bytes, size_t length) = 0;
    virtual void DidSendBodyData(URLConnection& connection, int64_t bytesWritten, int64_t totalBytesWritten,
                                 int64_t totalBytesExpected) = 0;
    virtual void DidFailWithError(URLConnection& connection, const URLError& error) = 0;
    virtual void DidFinishLoading(URLConnection& connection) = 0;
    virtual void WillSendRequestForAuthenticationChallenge(URLConnection& connection, AuthenticationChallenge& challenge) = 0;
};

class URLConnection
{
public:
    URLConnection(URLRequest request, URLConnectionDelegate* delegate);
    URLConnection(const URLConnection&) = delete;
    URLConnection& operator=(const URLConnection&) = delete;

    // Runs the transfer to its end on the calling thread.
    void Run();
    // From any thread: stops the transfer; once it returns no message follows
    // (a message running on the transfer's thread finishes first).
    void Cancel();
    bool IsCancelled() const { return m_Cancelled.load(std::memory_order_acquire); }

private:
    struct Attempt;
    friend struct URLConnectionCallbacks;

    URLRequest m_Request;
    URLConnectionDelegate* m_Delegate;
    std::atomic<bool> m_Cancelled{false};
    // Held around every delegate message and by Cancel.
    CheckedMutex<std::recursive_mutex> m_DelegateMutex;
};

// Tests until the test holds or the budget has run out, and answers the last
// test: a hand-off due within a short budget is caught awake, cheaper than a
// sleep and a wake-up. Between rounds of tests the thread yields, so on a
// busy machine the thread it waits for can have its processor.
template <class Test> bool SpinBriefly(Test&& test, std::chrono::microseconds budget)
{
    const auto end = std::chrono::steady_clock::now() + budget;
    for (;;)
    {
        for (int i = 0; i < 64; ++i)
        {
            if (test())
                return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        if (std::chrono::steady_clock::now() >= end)
            return test();
        std::this_thread::yield();
    }
}

// Runs operations on up to a bound of threads, made as needed and kept. A
// thread out of work stays awake a moment for the next operation, and a new
// operation goes to a thread that is awake before one is woken; of the
// sleeping threads the last to sleep is woken, so a sequence of operations
// keeps to one thread and its processor.
class OperationQueue
{
public:
    OperationQueue(std::string name, int maxConcurrentOperations);
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void AddOperation(std::function<void()> operation);
    int GetMaxConcurrentOperationCount() const { return m_MaxConcurrent; }
    const std::string& GetName() const { return m_Name; }

    // Called by an operation on its queue thread once its work is done and
    // nothing it runs afterwards waits for another operation (its waiters are
    // about to be woken): the thread counts as awake for the next operation
    // from here on, so the next one a woken waiter adds is not handed to
    // another thread. Does nothing on other threads.
    static void CurrentOperationEnding();

private:
    struct Worker
    {
        std::condition_variable wake;
        // Set by the thread that wakes it, under the queue's lock.
        bool woken = false;
        // Counted in `m_Available`.
        bool available = false;
    };
    void Work(Worker& worker);
    void MarkAvailable(Worker& worker);

    std::string m_Name;
    int m_MaxConcurrent;
    std::mutex m_Mutex;
    std::deque<std::function<void()>> m_Pending;
    // m_Pending's size, read unlocked by threads staying awake.
    std::atomic<size_t> m_PendingCount{0};
    std::vector<std::thread> m_Threads;
    std::vector<std::unique_ptr<Worker>> m_Workers;
    // Sleeping threads, the last to sleep at the back.
    std::vector<Worker*> m_Sleeping;
    // Threads that will take a pending operation without a wake-up: awake
    // between operations, ending one, just woken or just made.
    int m_Available = 0;
    bool m_Stopping = false;
    std::atomic<bool> m_StoppingFlag{false};
};

// The processors this process may run on.
int ActiveProcessorCount();
