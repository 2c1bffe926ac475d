#include "Classes/Korva/WWWConnection.h"
#include "Platform/Foundation/URLConnection.h"
#include "tools/TestSupport/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Records every callback per request, body chunks folded into one line with
// their total so the order reads as the web request code sees it.
class RecordingCallbacks final : public WebConnectionCallbacks
{
public:
    void OnWebConnectionResponse(void* udata, int64_t status, uint64_t expectedLength, const char* headerText) override
    {
        Add(udata, "response " + std::to_string(status) + " " + std::to_string(expectedLength) + " " +
                       (headerText != nullptr ? std::string(headerText) : std::string("(null)")));
    }
    void OnWebConnectionError(void* udata, int code, const char* message) override
    {
        Add(udata, "error " + std::to_string(code) + " " + message);
    }
    void OnWebConnectionData(void* udata, const uint8_t* bytes, size_t length, uint32_t expectedLength) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Record& record = m_Records[udata];
        record.body.append(reinterpret_cast<const char*>(bytes), length);
        record.chunks++;
        std::string line = "data expected " + std::to_string(expectedLength);
        if (record.events.empty() || record.events.back() != line)
            record.events.push_back(line);
    }
    void OnWebConnectionUploadProgress(void* udata, int64_t written, int64_t expected) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Record& record = m_Records[udata];
        if (record.events.empty() || record.events.back().compare(0, 7, "upload ") != 0)
            record.events.push_back("");
        record.events.back() = "upload " + std::to_string(written) + "/" + std::to_string(expected);
    }
    void OnWebConnectionFinished(void* udata) override { Add(udata, "finished"); }

    std::vector<std::string> Events(void* udata)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Records[udata].events;
    }
    std::string Body(void* udata)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Records[udata].body;
    }
    int Chunks(void* udata)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Records[udata].chunks;
    }

private:
    struct Record
    {
        std::vector<std::string> events;
        std::string body;
        int chunks = 0;
    };
    void Add(void* udata, std::string line)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Records[udata].events.push_back(std::move(line));
    }
    std::mutex m_Mutex;
    std::map<void*, Record> m_Records;
};

std::string Pattern(size_t size)
{
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return body;
}

class TransfersLoopbackTests : public testing::Test
{
protected:
    void SetUp() override { SetWebConnectionCallbacks(&m_Recorder); }
    void TearDown() override { SetWebConnectionCallbacks(nullptr); }

    // Runs one transfer to its end; gives its callbacks.
    std::vector<std::string> Run(const std::string& method, const std::string& url, const std::string& body = std::string(),
                                 bool manualRedirect = false, const KorvaHeaderDictionary* headers = nullptr)
    {
        void* udata = &m_Tokens[m_Next++ % 256];
        KorvaWebConnection connection = KorvaCreateWebConnection(udata, method.c_str(), headers, url.c_str());
        KorvaStartWebConnection(connection, body.empty() ? nullptr : body.data(), static_cast<uint32_t>(body.size()), manualRedirect);
        KorvaWaitForWebConnection(connection);
        EXPECT_TRUE(KorvaIsWebConnectionDone(connection));
        KorvaDestroyWebConnection(connection);
        m_Last = udata;
        return m_Recorder.Events(udata);
    }

    LoopbackHttpServer m_Server;
    RecordingCallbacks m_Recorder;
    char m_Tokens[256] = {};
    int m_Next = 0;
    void* m_Last = nullptr;
};

std::vector<std::string> Lines(std::initializer_list<std::string> lines)
{
    return std::vector<std::string>(lines);
}

TEST_F(TransfersLoopbackTests, ResponsesReachTheCallbacksInOrder)
{
    const std::string big = Pattern(1 << 20);
    LoopbackResponse chunks;
    chunks.body = big;
    chunks.writeSize = 64 * 1024;
    m_Server.Route("/big", chunks);
    LoopbackResponse echo;
    m_Server.Route("/echo",
                   [](const LoopbackRequest& request)
                   {
                       LoopbackResponse response;
                       response.body = request.method + " " + request.target + " " + request.Header("Content-Length") + " " + request.body;
                       return response;
                   });
    LoopbackResponse notModified;
    notModified.status = 304;
    notModified.headers = {{"Content-Length", "99"}};
    notModified.withLength = false;
    m_Server.Route("/304", notModified);
    LoopbackResponse missing;
    missing.status = 404;
    missing.headers = {{"X-Reason", "gone"}};
    missing.body = "nope";
    m_Server.Route("/404", missing);
    LoopbackResponse failing;
    failing.status = 500;
    failing.body = "";
    m_Server.Route("/500", failing);
    LoopbackResponse chunked;
    chunked.chunked = true;
    chunked.body = "chunked body";
    chunked.writeSize = 4;
    m_Server.Route("/chunked", chunked);
    LoopbackResponse redirect;
    redirect.status = 302;
    redirect.headers = {{"Location", "/echo"}};
    m_Server.Route("/302", redirect);

    const std::string ok = "Status: HTTP/1.1 200 OK\n";
    struct Row
    {
        const char* name;
        std::string method, url, body;
        bool manual;
        std::vector<std::string> expected;
        std::string expectedBody;
    };
    const Row rows[] = {
        {"GET 1 MiB", "GET", m_Server.URL("/big"), "", false,
         Lines({"response 200 1048576 " + ok + "Content-Length: 1048576\nConnection: close\n", "data expected 1048576", "finished"}), big},
        {"POST", "POST", m_Server.URL("/echo"), "payload", false,
         Lines({"upload 7/7", "response 200 20 " + ok + "Content-Length: 20\nConnection: close\n", "data expected 20", "finished"}),
         "POST /echo 7 payload"},
        {"PUT", "PUT", m_Server.URL("/echo"), "xy", false,
         Lines({"upload 2/2", "response 200 14 " + ok + "Content-Length: 14\nConnection: close\n", "data expected 14", "finished"}),
         "PUT /echo 2 xy"},
        {"HEAD", "HEAD", m_Server.URL("/big"), "", false,
         Lines({"response 200 1048576 " + ok + "Content-Length: 1048576\nConnection: close\n", "finished"}), ""},
        {"302 followed", "GET", m_Server.URL("/302"), "", false,
         Lines({"response 200 11 " + ok + "Content-Length: 11\nConnection: close\n", "data expected 11", "finished"}), "GET /echo  "},
        {"302 by hand", "GET", m_Server.URL("/302"), "", true,
         Lines({"response 302 0 Status: HTTP/1.1 302 Found\nLocation: " + m_Server.URL("/echo") +
                "\nContent-Length: 0\nConnection: close\n"}),
         ""},
        {"304 with a length", "GET", m_Server.URL("/304"), "", false,
         Lines({"response 304 0 Status: HTTP/1.1 304 Not Modified\nContent-Length: 99\nConnection: close\n", "finished"}), ""},
        {"404", "GET", m_Server.URL("/404"), "", false,
         Lines({"error 404 Not Found",
                "response 404 4 Status: HTTP/1.1 404 Not Found\nX-Reason: gone\nContent-Length: 4\nConnection: close\n", "data expected 4",
                "finished"}),
         "nope"},
        {"500", "GET", m_Server.URL("/500"), "", false,
         Lines({"error 500 Internal Server Error",
                "response 500 0 Status: HTTP/1.1 500 Internal Server Error\nContent-Length: 0\nConnection: close\n", "finished"}),
         ""},
        {"query kept", "GET", m_Server.URL("/echo?a=1&b=2"), "", false,
         Lines({"response 200 19 " + ok + "Content-Length: 19\nConnection: close\n", "data expected 19", "finished"}),
         "GET /echo?a=1&b=2  "},
        {"chunked, no length", "GET", m_Server.URL("/chunked"), "", false,
         Lines({"response 200 0 " + ok + "Transfer-Encoding: chunked\nConnection: close\n", "data expected 0", "finished"}),
         "chunked body"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Run(row.method, row.url, row.body, row.manual), row.expected);
        EXPECT_EQ(m_Recorder.Body(m_Last), row.expectedBody);
    }
    // The 1 MiB body came in more than one chunk, nothing buffered.
    EXPECT_GT(m_Recorder.Chunks(&m_Tokens[0]), 1);
}

TEST_F(TransfersLoopbackTests, URLCredentialsAnswerOneChallenge)
{
    const std::string expected = LoopbackHttpServer::BasicAuthorization("user", "pa ss");
    m_Server.Route("/auth",
                   [expected](const LoopbackRequest& request)
                   {
                       LoopbackResponse response;
                       if (request.Header("Authorization") != expected)
                       {
                           response.status = 401;
                           response.headers = {{"WWW-Authenticate", "Basic realm=\"test\""}};
                           response.body = "denied";
                           return response;
                       }
                       response.body = "welcome " + request.target;
                       return response;
                   });
    m_Server.Route("/never",
                   [](const LoopbackRequest&)
                   {
                       LoopbackResponse response;
                       response.status = 401;
                       response.headers = {{"WWW-Authenticate", "Basic realm=\"test\""}};
                       return response;
                   });
    const std::string host = "127.0.0.1:" + std::to_string(m_Server.GetPort());
    const std::string cancelled = "error " + std::to_string(kURLErrorUserCancelledAuthentication);

    // Answered once: the sent URL has no user information, keeps its query.
    EXPECT_EQ(Run("GET", "http://user:pa%20ss@" + host + "/auth?k=v"),
              Lines({"response 200 17 Status: HTTP/1.1 200 OK\nContent-Length: 17\nConnection: close\n", "data expected 17", "finished"}));
    EXPECT_EQ(m_Recorder.Body(m_Last), "welcome /auth?k=v");
    std::vector<LoopbackRequest> requests = m_Server.GetRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("Authorization"), "");
    EXPECT_EQ(requests[1].Header("Authorization"), expected);

    // The transfer handle a queue thread keeps for its next transfers carries
    // no credentials into them: each is refused without a retry.
    m_Server.ClearRequests();
    for (int i = 0; i < 4; ++i)
    {
        Run("GET", "http://user:pa%20ss@" + host + "/auth");
        std::vector<std::string> plain = Run("GET", "http://" + host + "/auth");
        ASSERT_FALSE(plain.empty());
        EXPECT_EQ(plain[0].compare(0, cancelled.size(), cancelled), 0) << plain[0];
    }
    requests = m_Server.GetRequests();
    ASSERT_EQ(requests.size(), 12u);
    for (size_t i = 2; i < requests.size(); i += 3)
        EXPECT_EQ(requests[i].Header("Authorization"), "") << i;

    // A second challenge is cancelled: the transfer fails.
    m_Server.ClearRequests();
    std::vector<std::string> second = Run("GET", "http://user:pa%20ss@" + host + "/never");
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].compare(0, cancelled.size(), cancelled), 0) << second[0];
    EXPECT_EQ(second[1], "finished");
    EXPECT_EQ(m_Server.GetRequests().size(), 2u);

    // A user without a password: the first challenge is cancelled.
    m_Server.ClearRequests();
    std::vector<std::string> noPassword = Run("GET", "http://user@" + host + "/auth");
    ASSERT_EQ(noPassword.size(), 2u);
    EXPECT_EQ(noPassword[0].compare(0, cancelled.size(), cancelled), 0) << noPassword[0];
    EXPECT_EQ(m_Server.GetRequests().size(), 1u);

    EXPECT_EQ(URLWithoutUserInfo("https://u:secret@example.invalid:8443/p/a?q=1#f"), "https://example.invalid:8443/p/a?q=1#f");
    EXPECT_EQ(URLWithoutUserInfo("https://example.invalid/p"), "https://example.invalid/p");
}

TEST_F(TransfersLoopbackTests, FileURLsRunOnTheFileQueue)
{
    char folder[] = "/tmp/korva-transfers-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/file.bin";
    std::ofstream(path, std::ios::binary) << "file bytes";
    EXPECT_EQ(Run("GET", "file://" + path), Lines({"response 200 0 (null)", "data expected 0", "finished"}));
    EXPECT_EQ(m_Recorder.Body(m_Last), "file bytes");
    std::remove(path.c_str());
    rmdir(folder);
    EXPECT_EQ(GetFileOperationQueue().GetMaxConcurrentOperationCount(), ActiveProcessorCount());
    EXPECT_EQ(GetWebOperationQueue().GetMaxConcurrentOperationCount(), 5 * ActiveProcessorCount());
}

TEST_F(TransfersLoopbackTests, CancelsAndWaits)
{
    LoopbackResponse slow;
    slow.body = Pattern(64 * 1024);
    slow.writeSize = 1024;
    slow.pauseMilliseconds = 20;
    m_Server.Route("/slow", slow);

    // Cancelled before the start: no callback, no request.
    void* before = &m_Tokens[200];
    KorvaWebConnection connection = KorvaCreateWebConnection(before, "GET", nullptr, m_Server.URL("/slow").c_str());
    KorvaCancelWebConnection(connection);
    EXPECT_TRUE(KorvaIsWebConnectionDone(connection));
    KorvaStartWebConnection(connection, nullptr, 0, false);
    KorvaWaitForWebConnection(connection);
    KorvaDestroyWebConnection(connection);

    // Cancelled in the middle of a body: nothing after the cancel.
    void* middle = &m_Tokens[201];
    connection = KorvaCreateWebConnection(middle, "GET", nullptr, m_Server.URL("/slow").c_str());
    KorvaStartWebConnection(connection, nullptr, 0, false);
    while (m_Recorder.Body(middle).empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    KorvaCancelWebConnection(connection);
    std::vector<std::string> atCancel = m_Recorder.Events(middle);
    std::string bodyAtCancel = m_Recorder.Body(middle);
    KorvaWaitForWebConnection(connection);
    KorvaDestroyWebConnection(connection);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(m_Recorder.Events(middle), atCancel);
    EXPECT_EQ(m_Recorder.Body(middle), bodyAtCancel);
    EXPECT_LT(bodyAtCancel.size(), slow.body.size());
    EXPECT_EQ(atCancel.front().compare(0, 13, "response 200 "), 0);

    // A wait before the start returns once another thread cancels.
    void* waited = &m_Tokens[202];
    connection = KorvaCreateWebConnection(waited, "GET", nullptr, m_Server.URL("/slow").c_str());
    std::thread canceller(
        [connection]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            KorvaCancelWebConnection(connection);
        });
    KorvaWaitForWebConnection(connection);
    canceller.join();
    EXPECT_TRUE(KorvaIsWebConnectionDone(connection));
    KorvaDestroyWebConnection(connection);

    EXPECT_TRUE(m_Recorder.Events(before).empty());
    EXPECT_TRUE(m_Recorder.Events(waited).empty());
    EXPECT_EQ(m_Server.GetRequests().size(), 1u);
}

TEST_F(TransfersLoopbackTests, ParallelTransfersStayWithinTheWebQueue)
{
    LoopbackResponse held;
    held.body = "k";
    held.holdMilliseconds = 30;
    m_Server.Route("/held", held);
    constexpr int kCount = 200;
    std::vector<KorvaWebConnection> connections;
    static char tokens[kCount];
    for (int i = 0; i < kCount; ++i)
    {
        connections.push_back(KorvaCreateWebConnection(&tokens[i], "GET", nullptr, m_Server.URL("/held").c_str()));
        KorvaStartWebConnection(connections.back(), nullptr, 0, false);
    }
    for (KorvaWebConnection connection : connections)
    {
        KorvaWaitForWebConnection(connection);
        KorvaDestroyWebConnection(connection);
    }
    EXPECT_EQ(m_Server.GetRequests().size(), static_cast<size_t>(kCount));
    EXPECT_LE(m_Server.GetPeakConcurrent(), 5 * ActiveProcessorCount());
    EXPECT_GT(m_Server.GetPeakConcurrent(), 1);
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(m_Recorder.Events(&tokens[i]).back(), "finished");
}

// The failure, the body and whether a response came, for a request run on
// its own.
class FailureRecorder final : public URLConnectionDelegate
{
public:
    bool WillSendRequest(URLConnection&, const std::string&, const URLResponse&) override { return true; }
    void DidReceiveResponse(URLConnection&, const URLResponse&) override { responded = true; }
    void DidReceiveData(URLConnection&, const uint8_t* bytes, size_t length) override
    {
        body.append(reinterpret_cast<const char*>(bytes), length);
    }
    void DidSendBodyData(URLConnection&, int64_t, int64_t, int64_t) override {}
    void DidFailWithError(URLConnection&, const URLError& error) override { code = error.code; }
    void DidFinishLoading(URLConnection&) override { finished = true; }
    void WillSendRequestForAuthenticationChallenge(URLConnection&, AuthenticationChallenge& challenge) override
    {
        challenge.PerformDefaultHandling();
    }

    bool responded = false;
    bool finished = false;
    int code = 0;
    std::string body;
};

// A transfer that makes no progress fails timed out: waiting for the head and
// stalled inside a body. The default is the platform's 60 s; these requests
// set 1 s so the test does not wait a minute. The transport checks progress
// about once a second, so a timed-out transfer ends between 1 and 2 s (later
// on a loaded machine): the server keeps still for 5 s, well past that.
TEST_F(TransfersLoopbackTests, NoProgressForTheTimeoutFailsTimedOut)
{
    EXPECT_EQ(URLRequest().timeoutSeconds, 60);
    LoopbackResponse silent;
    silent.holdMilliseconds = 5000;
    m_Server.Route("/silent", silent);
    LoopbackResponse stalled;
    stalled.body = Pattern(1024);
    stalled.pauseMilliseconds = 5000; // after the head, before the only write
    m_Server.Route("/stalled", stalled);

    const struct
    {
        const char* path;
        bool responded;
    } cases[] = {{"/silent", false}, {"/stalled", true}};
    FailureRecorder recorders[2];
    std::vector<std::thread> runs;
    for (int i = 0; i < 2; ++i)
    {
        runs.emplace_back(
            [this, &cases, &recorders, i]
            {
                URLRequest request;
                request.url = m_Server.URL(cases[i].path);
                request.timeoutSeconds = 1;
                URLConnection connection(request, &recorders[i]);
                connection.Run();
            });
    }
    for (std::thread& run : runs)
        run.join();
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(cases[i].path);
        EXPECT_EQ(recorders[i].code, kURLErrorTimedOut);
        EXPECT_EQ(recorders[i].responded, cases[i].responded);
        EXPECT_FALSE(recorders[i].finished);
    }
}

// A thread keeps its transfer handle between transfers with the options all
// of them share: what one request set (a body, a method, no body for a HEAD)
// does not reach the plain GET after it on the same thread.
TEST_F(TransfersLoopbackTests, APlainGetAfterOtherRequestsOnOneThreadSendsOnlyItself)
{
    m_Server.RouteOthers(
        [](const LoopbackRequest& request)
        {
            LoopbackResponse response;
            response.body = request.method + " " + request.path;
            return response;
        });
    const struct
    {
        const char* method;
        const char* body;
    } cases[] = {{"POST", "posted"}, {"PUT", "put body"}, {"DELETE", ""}, {"HEAD", ""}, {"GET", ""}};
    for (const auto& before : cases)
    {
        SCOPED_TRACE(before.method);
        m_Server.ClearRequests();
        URLRequest first;
        first.url = m_Server.URL("/first");
        first.method = before.method;
        first.body.assign(before.body, before.body + std::strlen(before.body));
        FailureRecorder firstRecorder;
        URLConnection(first, &firstRecorder).Run();
        EXPECT_TRUE(firstRecorder.finished);

        URLRequest plain;
        plain.url = m_Server.URL("/plain");
        FailureRecorder plainRecorder;
        URLConnection(plain, &plainRecorder).Run();
        EXPECT_TRUE(plainRecorder.finished);
        EXPECT_EQ(plainRecorder.body, "GET /plain");

        std::vector<LoopbackRequest> requests = m_Server.GetRequests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].method, before.method);
        EXPECT_EQ(requests[0].body, before.body);
        EXPECT_EQ(requests[1].method, "GET");
        EXPECT_EQ(requests[1].body, "");
        EXPECT_EQ(requests[1].Header("Content-Length"), "");
        EXPECT_EQ(requests[1].Header("Content-Type"), "");
    }
}

// Which thread each transfer's end ran on.
class ThreadRecorder final : public WebConnectionCallbacks
{
public:
    void OnWebConnectionResponse(void*, int64_t, uint64_t, const char*) override {}
    void OnWebConnectionError(void*, int, const char*) override {}
    void OnWebConnectionData(void*, const uint8_t*, size_t, uint32_t) override {}
    void OnWebConnectionUploadProgress(void*, int64_t, int64_t) override {}
    void OnWebConnectionFinished(void*) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Threads;
    }

private:
    std::mutex m_Mutex;
    std::vector<std::thread::id> m_Threads;
};

// One request after another keeps to one queue thread, however long the
// caller takes between them: the thread that ran the last transfer takes the
// next, awake or as the last to sleep, even with other threads of the queue
// asleep.
TEST_F(TransfersLoopbackTests, SequentialTransfersKeepToOneQueueThread)
{
    LoopbackResponse small;
    small.body = "s";
    m_Server.Route("/small", small);
    // Several queue threads, all asleep afterwards.
    std::vector<KorvaWebConnection> parallel;
    static char tokens[8];
    LoopbackResponse held;
    held.body = "h";
    held.holdMilliseconds = 20;
    m_Server.Route("/held", held);
    for (char& token : tokens)
    {
        parallel.push_back(KorvaCreateWebConnection(&token, "GET", nullptr, m_Server.URL("/held").c_str()));
        KorvaStartWebConnection(parallel.back(), nullptr, 0, false);
    }
    for (KorvaWebConnection connection : parallel)
    {
        KorvaWaitForWebConnection(connection);
        KorvaDestroyWebConnection(connection);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

    ThreadRecorder recorder;
    SetWebConnectionCallbacks(&recorder);
    static char token;
    for (int i = 0; i < 60; ++i)
    {
        KorvaWebConnection connection = KorvaCreateWebConnection(&token, "GET", nullptr, m_Server.URL("/small").c_str());
        KorvaStartWebConnection(connection, nullptr, 0, false);
        KorvaWaitForWebConnection(connection);
        KorvaDestroyWebConnection(connection);
        // Every third gap outlasts the thread's moment awake.
        if (i % 3 == 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    SetWebConnectionCallbacks(&m_Recorder);
    const std::vector<std::thread::id> threads = recorder.Threads();
    ASSERT_EQ(threads.size(), 60u);
    for (size_t i = 1; i < threads.size(); ++i)
        EXPECT_EQ(threads[i], threads[0]) << i;
}

TEST_F(TransfersLoopbackTests, HeaderDictionaryAndHeaderText)
{
    m_Server.Route("/h", LoopbackResponse());
    KorvaHeaderDictionary* headers = CreateHeaderDictionary(2);
    AddHeaderToDictionary(headers, "X-One", "1");
    AddHeaderToDictionary(headers, "X-Two", "2");
    Run("GET", m_Server.URL("/h"), "", false, headers);
    DestroyHeaderDictionary(headers);
    std::vector<LoopbackRequest> requests = m_Server.GetRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("X-One"), "1");
    EXPECT_EQ(requests[0].Header("X-Two"), "2");

    URLResponse response;
    response.isHTTP = true;
    response.statusCode = 404;
    response.headerFields = {{"A", "x\r\ny"}, {"B", "z"}, {"\rC\n", "\n\r"}};
    EXPECT_EQ(BuildResponseHeaderText(response), "Status: HTTP/1.1 404 Not Found\nA: xy\nB: z\nC: \n");

    // A field holding a NUL byte is dropped as it arrives (found by fuzzing:
    // the header text lost the field's line).
    URLResponse received;
    EXPECT_FALSE(AddResponseHeadLine(received, "HTTP/1.1 500 Broken\r\n"));
    EXPECT_FALSE(AddResponseHeadLine(received, std::string("Co\0x: 1\r\n", 9)));
    EXPECT_FALSE(AddResponseHeadLine(received, "Connection: close\r\n"));
    EXPECT_FALSE(AddResponseHeadLine(received, " \tX-Pad \t: \t v w \t\r\n"));
    EXPECT_FALSE(AddResponseHeadLine(received, "X-Empty:  \r\n"));
    EXPECT_TRUE(AddResponseHeadLine(received, "\r\n"));
    ASSERT_EQ(received.headerFields.size(), 3u);
    EXPECT_EQ(BuildResponseHeaderText(received), "Status: HTTP/1.1 500 Internal Server Error\nConnection: close\nX-Pad: v w\nX-Empty: \n");
}

// A request's start reuses the parse of the thread's last URL text: texts in
// turn, repeated and not, answer as a full parse of each does.
TEST(TransfersURLParseTest, RepeatedTextsAnswerAsAFullParse)
{
    const char* const texts[] = {"http://127.0.0.1:8080/a",
                                 "http://127.0.0.1:8080/a",
                                 "http://127.0.0.1:8080/ab",
                                 "HTTPS://host/x",
                                 "not a url",
                                 "not a url",
                                 "http://u:p%40@host/x?q",
                                 "http://u:p%40@host/x?q",
                                 "ftp://host/",
                                 "http://127.0.0.1:8080/a"};
    for (const char* text : texts)
    {
        const URLParts expected = ParseURL(text);
        const URLParts parts = ParseURLSchemeAndUser(text);
        EXPECT_EQ(parts.valid, expected.valid) << text;
        EXPECT_EQ(parts.scheme, expected.scheme) << text;
        EXPECT_EQ(parts.hasUser, expected.hasUser) << text;
        if (expected.hasUser)
        {
            EXPECT_EQ(parts.user, "u");
            EXPECT_EQ(parts.password, "p@");
            EXPECT_EQ(parts.host, "host");
            EXPECT_EQ(parts.query, "q");
        }
    }
}

TEST(TransfersDelegateClassesTest, WrongClassesEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ObjCRegisterClass("NotADelegate", "NSObject");
            g_KorvaWWWConnectionDelegateClassName = "NotADelegate";
            KorvaCreateWebConnection(nullptr, "GET", nullptr, "https://example.invalid/");
        },
        "You MUST subclass KorvaWWWConnectionDelegate");
    EXPECT_DEATH(
        {
            g_KorvaWWWRequestProviderClassName = "KorvaWWWConnectionDelegate";
            KorvaCreateWebConnection(nullptr, "GET", nullptr, "https://example.invalid/");
        },
        "You MUST implement KorvaWWWRequestProvider protocol");
    // The self-signed delegate is a valid choice and behaves as its base.
    g_KorvaWWWConnectionDelegateClassName = "KorvaWWWConnectionSelfSignedCertDelegate";
    KorvaWebConnection connection = KorvaCreateWebConnection(nullptr, "GET", nullptr, "https://example.invalid/");
    EXPECT_NE(dynamic_cast<KorvaWWWConnectionSelfSignedCertDelegate*>(connection), nullptr);
    KorvaDestroyWebConnection(connection);
    g_KorvaWWWConnectionDelegateClassName = "KorvaWWWConnectionDelegate";
}
} // namespace
