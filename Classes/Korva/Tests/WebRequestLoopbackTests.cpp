// Web requests through WWW::Create against the loopback server, polled from
// the test's thread: GET and POST with their headers, redirects, error
// statuses, cancels and releases, slow, dropped, oversized and over-limit
// answers. A concurrency test: the transfer's callbacks run on the web
// queue's threads against these polls and releases.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Korva/iPhoneWWW.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Services/WebTransport.h"
#include "Runtime/WebRequest/WWW.h"
#include "Runtime/WebRequest/WWWAudioDownload.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"
#include "tools/TestSupport/LoopbackHttpServer.h"

namespace
{
using Clock = std::chrono::steady_clock;

// Generous: only a broken request comes near it.
constexpr auto kDoneTimeout = std::chrono::seconds(60);

// gtest builds a new fixture for each test, so routes, recorded requests and the cut-short count
// start afresh. The server is a member and therefore outlives TearDown.
class WebRequestLoopback : public ::testing::Test
{
protected:
    void SetUp() override { SetWebTransportServices(&GetKorvaWebTransport()); }
    void TearDown() override { SetWebTransportServices(nullptr); }

    // Returns a reference that the test gives back with Release(). The check is an EXPECT because
    // gtest's ASSERT macros cannot be used in a function that returns a value, so a null request
    // still reaches the caller.
    WWW* Get(const std::string& path, const WWWRestHeaderMap& headers = {})
    {
        WWW* request = WWW::Create(server.URL(path).c_str(), nullptr, 0, headers, false, 0, 0, 0);
        EXPECT_NE(request, nullptr);
        return request;
    }

    // Polls until done; every poll must return promptly.
    static bool WaitDone(WWW& request, const std::function<void()>& eachPoll = {})
    {
        const auto deadline = Clock::now() + kDoneTimeout;
        while (Clock::now() < deadline)
        {
            const auto before = Clock::now();
            // The state is read before eachPoll runs, so the last callback sees a finished request
            // and at least one sample is taken even if the first poll finds it done.
            const bool done = request.IsDone();
            EXPECT_LT(Clock::now() - before, std::chrono::seconds(5)) << "a poll blocked";
            if (eachPoll)
                eachPoll();
            if (done)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // For conditions other than a finished request, such as a first byte received. It gives false
    // after the timeout, so callers wrap it in an assertion.
    static bool WaitFor(const std::function<bool()>& condition)
    {
        const auto deadline = Clock::now() + kDoneTimeout;
        while (Clock::now() < deadline)
        {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Copies the bytes received so far under the request's lock, because the transfer may be
    // adding to the buffer on another thread. The copy stays usable after the unlock.
    static std::string Body(WWW& request)
    {
        request.LockPartialData();
        std::string body(reinterpret_cast<const char*>(request.GetPartialData()), request.GetPartialSize());
        request.UnlockPartialData();
        return body;
    }

    // Header names are compared without case, as HTTP does, and repeats are counted, so a field
    // sent twice under two spellings gives 2.
    static int CountFields(const LoopbackRequest& request, const std::string& name)
    {
        return static_cast<int>(std::count_if(request.headers.begin(), request.headers.end(),
                                              [&](const auto& field) { return strcasecmp(field.first.c_str(), name.c_str()) == 0; }));
    }

    LoopbackHttpServer server;
};

// Makes text that reveals lost or swapped chunks. It starts a, h, o, and the i / 251 term moves
// the sequence on by one letter every 251 bytes, so it repeats only after 251 * 26 = 6526 bytes,
// which does not divide a 65536-byte chunk.
std::string Pattern(size_t size)
{
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return body;
}

TEST_F(WebRequestLoopback, GetsABodyInChunksWithRisingProgressAndTheEngineVersion)
{
    LoopbackResponse response;
    response.body = Pattern(1 << 20);
    // 1 MiB in writes of 64 KiB makes 16 chunks, with pauses that let polls fall between them.
    response.writeSize = 65536;
    response.pauseMilliseconds = 1;
    response.headers = {{"X-Answer", "yes"}};
    server.Route("/big", response);
    WWW* request = Get("/big");
    std::vector<float> progress;
    ASSERT_TRUE(WaitDone(*request, [&] { progress.push_back(request->GetProgress()); }));
    // Equal neighbours pass, since several polls may see the same chunk; only a step backwards
    // fails.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(request->GetProgress(), 1.0f);
    EXPECT_EQ(Body(*request), response.body);
    EXPECT_EQ(request->GetSize(), response.body.size());
    EXPECT_EQ(request->GetError(), nullptr);
    EXPECT_EQ(request->GetStatusCode(), 200);
    EXPECT_EQ(request->GetETA(), 0.0);
    const std::string headers = request->GetResponseHeaders().c_str();
    // The response headers come back as one text with a CRLF after each field, and the status line
    // is stored in it as a field named Status.
    EXPECT_NE(headers.find("Content-Length: 1048576\r\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("X-Answer: yes\r\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("Status: HTTP/1.1 200 OK\r\n"), std::string::npos) << headers;
    const std::vector<LoopbackRequest> seen = server.GetRequests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].Header("X-Korva-Version"), "5.5.1p1");
    EXPECT_EQ(CountFields(seen[0], "Content-Length"), 0);
    request->Release();
}

TEST_F(WebRequestLoopback, TheEngineVersionGoesOnHttpUrlsOnly)
{
    struct Row
    {
        const char* url;
        bool versioned;
    };
    const Row rows[] = {{"https://example.invalid/", true}, {"http://x/", true}, {"HTTP://x/", false},
                        {"file:///tmp/x", false},           {"htt", false},      {"", false}};
    for (const Row& row : rows)
    {
        const WWWRestHeaderMap headers = WWW::RequestHeaders(row.url, {{"A", "1"}});
        EXPECT_EQ(headers.count("X-Korva-Version") == 1, row.versioned) << row.url;
        EXPECT_EQ(headers.at("A"), "1");
    }
    // The caller's spelling in capitals is replaced; one in lower case stays
    // beside the engine's in the copy, and the engine's goes out.
    const WWWRestHeaderMap copy = WWW::RequestHeaders("http://x/", {{"X-Korva-Version", "0"}, {"x-korva-version", "mine"}});
    // The map's keys are case-sensitive, so both spellings can sit in it side by side.
    EXPECT_EQ(copy.at("X-Korva-Version"), "5.5.1p1");
    EXPECT_EQ(copy.at("x-korva-version"), "mine");

    server.Route("/v", LoopbackResponse{});
    WWW* request = Get("/v", {{"x-korva-version", "mine"}});
    ASSERT_TRUE(WaitDone(*request));
    const std::vector<LoopbackRequest> seen = server.GetRequests();
    ASSERT_EQ(seen.size(), 1u);
    // On the wire the two spellings are the same field. CountFields ignores case, so a count of 1
    // shows that the caller's value was dropped and not sent as a second field.
    EXPECT_EQ(CountFields(seen[0], "X-Korva-Version"), 1);
    EXPECT_EQ(seen[0].Header("X-Korva-Version"), "5.5.1p1");
    request->Release();
}

TEST_F(WebRequestLoopback, PostsTheBodyWithItsHeadersOnce)
{
    LoopbackResponse response;
    response.body = "thanks";
    server.Route("/post", response);
    const std::string body = Pattern(200000);
    // The X-Bad value holds a line break. Written out as it stands, it would end that field and
    // start another one named Injected.
    const WWWRestHeaderMap headers = {{"Content-Type", "application/json"}, {"event_count", "3"}, {"X-Bad", "a\r\nInjected: 1"}};
    WWW* request = WWW::Create(server.URL("/post").c_str(), reinterpret_cast<const uint8_t*>(body.data()),
                               static_cast<int32_t>(body.size()), headers, false, 0, 0, 0);
    ASSERT_NE(request, nullptr);
    std::vector<float> upload;
    ASSERT_TRUE(WaitDone(*request, [&] { upload.push_back(request->GetUploadProgress()); }));
    EXPECT_TRUE(std::is_sorted(upload.begin(), upload.end()));
    // front() needs a sample, and WaitDone gives one even for a request that is done at the first
    // poll.
    EXPECT_GE(upload.front(), 0.0f);
    EXPECT_EQ(request->GetUploadProgress(), 1.0f);
    EXPECT_EQ(Body(*request), "thanks");
    const std::vector<LoopbackRequest> seen = server.GetRequests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, body);
    EXPECT_EQ(seen[0].Header("Content-Length"), std::to_string(body.size()));
    // Each of these five names occurs once, so the total of five below leaves no room for another
    // field.
    for (const char* name : {"Content-Length", "Content-Type", "event_count", "X-Korva-Version", "Host"})
        EXPECT_EQ(CountFields(seen[0], name), 1) << name;
    // Exactly the map's fields and the framing: nothing added, the field
    // with a line break left out.
    EXPECT_EQ(seen[0].headers.size(), 5u);
    EXPECT_EQ(CountFields(seen[0], "X-Bad"), 0);
    EXPECT_EQ(CountFields(seen[0], "Injected"), 0);
    EXPECT_EQ(CountFields(seen[0], "Expect"), 0);
    request->Release();
}

TEST_F(WebRequestLoopback, NoBodyAndAnEmptyBodyGoAsGet)
{
    server.Route("/get", LoopbackResponse{});
    const uint8_t byte = 0;
    // Both a null pointer and a valid pointer with length 0 count as no body: the length alone
    // must be enough to choose GET.
    for (const uint8_t* body : {static_cast<const uint8_t*>(nullptr), &byte})
    {
        // Without this the second pass would find two recorded requests and the size check would
        // fail.
        server.ClearRequests();
        WWW* request = WWW::Create(server.URL("/get").c_str(), body, 0, {}, false, 0, 0, 0);
        ASSERT_TRUE(WaitDone(*request));
        const std::vector<LoopbackRequest> seen = server.GetRequests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, "GET");
        EXPECT_EQ(CountFields(seen[0], "Content-Length"), 0);
        request->Release();
    }
}

TEST_F(WebRequestLoopback, RedirectsAreFollowedAndErrorStatusesKeepTheirBodies)
{
    LoopbackResponse redirect;
    redirect.status = 302;
    // The location is a path without a host, so it has to be resolved against the first URL.
    redirect.headers = {{"Location", "/final"}};
    redirect.body = "redirect body";
    server.Route("/moved", redirect);
    LoopbackResponse final;
    final.body = "final body";
    server.Route("/final", final);
    WWW* moved = Get("/moved");
    ASSERT_TRUE(WaitDone(*moved));
    // Only the last answer shows: the 302, its body and its status leave no trace in the request.
    EXPECT_EQ(Body(*moved), "final body");
    EXPECT_EQ(moved->GetStatusCode(), 200);
    EXPECT_EQ(moved->GetError(), nullptr);
    moved->Release();

    struct Row
    {
        int status;
        const char* error;
    };
    for (const Row& row : {Row{404, "Not Found"}, Row{500, "Internal Server Error"}})
    {
        LoopbackResponse failing;
        failing.status = row.status;
        failing.body = "the error page";
        // The second pass routes the same path again, and the 500 has to take the place of the
        // 404.
        server.Route("/failing", failing);
        WWW* request = Get("/failing");
        ASSERT_TRUE(WaitDone(*request));
        ASSERT_NE(request->GetError(), nullptr);
        EXPECT_STREQ(request->GetError(), row.error);
        EXPECT_EQ(request->GetStatusCode(), row.status);
        EXPECT_EQ(Body(*request), "the error page");
        // An error status is still a complete answer: the error text is set, yet the whole page
        // was received and can be read.
        EXPECT_TRUE(request->IsDataComplete());
        request->Release();
    }
}

TEST_F(WebRequestLoopback, CancelInTheMiddleIsDoneAtOnceWithoutErrorOrLaterData)
{
    LoopbackResponse slow;
    slow.body = Pattern(256 * 1024);
    slow.writeSize = 1024;
    slow.pauseMilliseconds = 20;
    server.Route("/slow", slow);
    WWW* request = Get("/slow");
    // Waiting for the first bytes puts the cancel inside the body: 256 writes with 20 ms pauses
    // take about 5 s.
    ASSERT_TRUE(WaitFor([&] { return request->GetPartialSize() > 0; }));
    request->Cancel();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetError(), nullptr);
    const uint64_t size = request->GetSize();
    // 200 ms is time for about ten more writes, so data still being accepted after the cancel
    // would change the size.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(request->GetSize(), size);
    EXPECT_LT(size, slow.body.size());
    request->Release();
}

TEST_F(WebRequestLoopback, ReleasingARequestToASlowServerDoesNotWaitForTheBody)
{
    LoopbackResponse slow;
    slow.body = Pattern(300);
    slow.writeSize = 1;
    slow.pauseMilliseconds = 100;
    server.Route("/trickle", slow);
    WWW* request = Get("/trickle");
    ASSERT_TRUE(WaitFor([&] { return request->GetPartialSize() >= 3; }));
    // Shows that the release below meets a running transfer and not a finished one.
    EXPECT_FALSE(request->IsDone());
    const auto before = Clock::now();
    // This gives up the test's only reference, so the request must not be touched from here on.
    request->Release();
    // The body would take 30 s more.
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(10));
    // The server runs on its own and may notice the closed connection later than Release()
    // returns, so its count is polled.
    EXPECT_TRUE(WaitFor([&] { return server.GetAnswersCutShort() == 1; }));
}

TEST_F(WebRequestLoopback, ADroppedConnectionGivesTheTransportsError)
{
    LoopbackResponse dropped;
    dropped.body = Pattern(1000);
    // The server's own length is switched off so that the header below can announce 100000 bytes.
    // Only 1000 arrive before the answer ends, leaving the client 99000 short.
    dropped.withLength = false;
    dropped.headers = {{"Content-Length", "100000"}};
    server.Route("/dropped", dropped);
    WWW* request = Get("/dropped");
    ASSERT_TRUE(WaitDone(*request));
    ASSERT_NE(request->GetError(), nullptr);
    EXPECT_STRNE(request->GetError(), "");
    // A negative code keeps transport failures apart from HTTP statuses, which are positive.
    EXPECT_LT(request->GetStatusCode(), 0);
    request->Release();
}

TEST_F(WebRequestLoopback, AHugeAnnouncedLengthReservesLittleAndFails)
{
    LoopbackResponse liar;
    liar.body = Pattern(100);
    liar.withLength = false;
    // This is 2^32, which becomes 0 if it is cut to 32 bits.
    liar.headers = {{"Content-Length", "4294967296"}};
    server.Route("/liar", liar);
    ResetWebRequestBodyBytesPeak();
    // The byte counters are not tied to one request, so the test measures the peak's rise above
    // this starting value.
    const uint64_t before = GetWebRequestBodyBytes();
    WWW* request = Get("/liar");
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_NE(request->GetError(), nullptr);
    EXPECT_LT(GetWebRequestBodyBytesPeak() - before, 2u << 20);
    // The failure does not discard what came in: the 100 bytes stay readable.
    EXPECT_EQ(Body(*request), liar.body);
    request->Release();
}

TEST_F(WebRequestLoopback, ABodyBeyondTheLimitFailsTheRequest)
{
    // Three sizes are in play: 300 MiB announced, 20 MiB really sent and 16 MiB allowed. The real
    // body is over the limit too, so the request cannot finish within it.
    constexpr uint64_t kLimit = 16u << 20;
    LoopbackResponse big;
    big.body = Pattern(20u << 20);
    big.writeSize = 1 << 20;
    big.withLength = false;
    big.headers = {{"Content-Length", std::to_string(300u << 20)}};
    server.Route("/big", big);
    ResetWebRequestBodyBytesPeak();
    const uint64_t before = GetWebRequestBodyBytes();
    WWW* request = Get("/big");
    // The limit is set after Create() has returned the request, so it has to take hold on a
    // request that already exists.
    request->SetMaxBodySize(kLimit);
    ASSERT_TRUE(WaitDone(*request));
    ASSERT_NE(request->GetError(), nullptr);
    EXPECT_STREQ(request->GetError(), "Response body too large");
    // Neither an HTTP status nor a negative transport code: here the request was ended by its own
    // limit.
    EXPECT_EQ(request->GetStatusCode(), 0);
    EXPECT_LE(request->GetSize(), kLimit);
    // At most 18 MiB: the limit plus 2 MiB of slack for buffering, far below the announced size.
    EXPECT_LE(GetWebRequestBodyBytesPeak() - before, kLimit + (2u << 20));
    request->Release();
}

// A WAV of 100 16-bit mono samples, as a clip would download it.
std::string SmallWav()
{
    // Writes the low bytes of a value, lowest first, whatever the machine's byte order: word(300,
    // 2) gives 2C 01.
    auto word = [](uint32_t value, int bytes)
    {
        std::string text;
        for (int i = 0; i < bytes; ++i)
            text += static_cast<char>((value >> (8 * i)) & 0xFF);
        return text;
    };
    std::string samples;
    // The largest sample is 99 * 300 = 29700, which still fits a signed 16-bit value.
    for (int i = 0; i < 100; ++i)
        samples += word(static_cast<uint32_t>(i * 300), 2);
    // The sizes must agree with each other: 100 samples make 200 data bytes, the RIFF size is 36 +
    // 200 = 236 and the whole file is 244 bytes. The byte rate is 22050 * 2 = 44100.
    return "RIFF" + word(36 + static_cast<uint32_t>(samples.size()), 4) + "WAVEfmt " + word(16, 4) + word(1, 2) + word(1, 2) +
           word(22050, 4) + word(44100, 4) + word(2, 2) + word(16, 2) + "data" + word(static_cast<uint32_t>(samples.size()), 4) + samples;
}

TEST_F(WebRequestLoopback, AnAudioClipsDownloadReadsTheRequestThroughTheKitsFileCallbacks)
{
    LoopbackResponse clip;
    clip.body = SmallWav();
    clip.writeSize = 64;
    server.Route("/clip.wav", clip);
    WWW* request = Get("/clip.wav");
    auto* download = new WWWAudioDownload(*request);
    // The download holds a reference of its own beside the test's.
    EXPECT_EQ(request->GetReferenceCount(), 2);
    ASSERT_TRUE(WaitFor([&] { return download->IsDone(); }));
    // The file callbacks take a name, and here the name is really the object's address. The cast
    // to the base comes first because a base can lie at another address than the derived object,
    // and a reinterpret_cast alone would not adjust for that.
    const char* name = reinterpret_cast<const char*>(static_cast<AudioDownload*>(download));
    unsigned int size = 0;
    void* handle = nullptr;
    void* position = nullptr;
    ASSERT_EQ(AudioDownloadOpen(name, 0, &size, &handle, &position), FMOD_OK);
    EXPECT_EQ(size, clip.body.size());
    std::string read(clip.body.size(), '\0');
    unsigned int count = 0;
    EXPECT_EQ(AudioDownloadRead(handle, read.data(), size, &count, position), FMOD_OK);
    // One read asks for the full size and must deliver all of it, though the clip came in four
    // writes (64, 64, 64 and 52 bytes).
    EXPECT_EQ(count, size);
    EXPECT_EQ(read, clip.body);
    EXPECT_EQ(AudioDownloadClose(handle, position), FMOD_OK);
    // Deleting the download gives its reference back, so it goes before the test's own Release().
    delete download;
    EXPECT_EQ(request->GetReferenceCount(), 1);
    request->Release();
}
TEST_F(WebRequestLoopback, StartAnswers17WithoutABodyOrWhenAbortedAndTheEstimateHasAFloor)
{
    server.Route("/unused", LoopbackResponse{});
    const std::string url = server.URL("/unused");
    {
        iPhoneWWWConnection connection;
        auto* none = KORVA_NEW(UploadHandlerRaw, MemLabel::WebRequest, nullptr, 0);
        // The upload handler exists but holds a null body of length 0, and that is refused just
        // like having nothing to send.
        EXPECT_EQ(connection.Start(url.c_str(), -1, 1, "", nullptr, none, nullptr, nullptr, false), 17);
        none->Release();
        // The connection made but never started is aborted: a start refuses.
        connection.Abort();
        EXPECT_TRUE(connection.IsAborted());
        EXPECT_EQ(connection.Start(url.c_str(), -1, 0, "", nullptr, nullptr, nullptr, nullptr, false), 17);
    }
    // Both starts were refused before anything reached the server.
    EXPECT_TRUE(server.GetRequests().empty());

    struct Row
    {
        // 64-bit counts are needed for the last row, where 3 * 2^31 bytes have been received.
        int64_t received, expected;
        double elapsed, seconds;
    };
    // The estimate is the bytes left divided by the average rate so far. In the second row 250
    // bytes in 1 s leave 750, so 3 s. Receiving as much as expected or more gives 0, never a
    // negative time. In the last row a quarter is left after three quarters took 2 s, so 2/3 s.
    const Row rows[] = {
        {250, 1000, 0.05, 0.3}, // 750 / (250 / 0.1): the floor of 0.1 s
        {250, 1000, 1.0, 3.0},
        {1000, 1000, 1.0, 0.0},
        {2000, 1000, 1.0, 0.0},
        {0, 1000, 1.0, 0.0}, // nothing received yet: no rate to divide by
        {int64_t(3) << 31, int64_t(4) << 31, 2.0, 0.66666666666666663},
    };
    // The clock starts at 10.0 and not at 0, so an estimate that used the current time in place of
    // the elapsed time would fail.
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(EstimateRemainingSeconds(row.received, row.expected, 10.0, 10.0 + row.elapsed), row.seconds) << row.received;
}
} // namespace
