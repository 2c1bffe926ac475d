// A 64 MiB download from the loopback server through the transfer functions
// and through WWW against libcurl's own easy handle writing into memory, and
// 100 parallel 1 KiB requests through the web queue against libcurl's multi
// interface. The web request's: 1,000 sequential 1 KiB GETs through WWW
// against one reused easy handle; the header text parse of 20 fields against
// a hand-written split into a case-folding std::map; 1 MiB into the download
// buffer in 16 KiB chunks against vector inserts. Run on two processors
// (`taskset -c N,M`): the sequential rows' hand-offs between the caller, the
// queue thread and the server's threads are what they measure.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <strings.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Classes/Korva/WWWConnection.h"
#include "Classes/Korva/iPhoneWWW.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Services/WebTransport.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/WebRequest/WWW.h"
#include "Runtime/WebRequest/WebHeaders.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"
#include "tools/TestSupport/LoopbackHttpServer.h"

namespace
{
// Measures HTTP transfers, header parsing and body buffering against plain libcurl and standard
// containers, with the bodies served from this process. The first call starts the server, adds a
// large and a small route and installs the web transport that the WWW rows need; later calls
// return the same server, which is never destroyed. Rows over the plain transfer functions install
// s_Copying and set null again afterwards, so that the setting does not leak into the next row.
// Each transfer's body goes to a string passed as user data, which must outlive the transfer.
LoopbackHttpServer& Server()
{
    static LoopbackHttpServer* s_Server = []
    {
        auto* server = new LoopbackHttpServer();
        LoopbackResponse big;
        // 64 shifted left by 20 is 67,108,864 bytes, built once so that no row pays for it.
        big.body.assign(64u << 20, 'k');
        big.writeSize = 1u << 20;
        server->Route("/big", big);
        LoopbackResponse small;
        small.body.assign(1024, 's');
        server->Route("/small", small);
        SetWebTransportServices(&GetKorvaWebTransport());
        return server;
    }();
    return *s_Server;
}

// Copies every chunk, as a download handler does.
class CopyingCallbacks final : public WebConnectionCallbacks
{
public:
    void OnWebConnectionResponse(void*, int64_t, uint64_t, const char*) override {}
    void OnWebConnectionError(void*, int, const char*) override {}
    void OnWebConnectionData(void* udata, const uint8_t* bytes, size_t length, uint32_t) override
    {
        static_cast<std::string*>(udata)->append(reinterpret_cast<const char*>(bytes), length);
    }
    void OnWebConnectionUploadProgress(void*, int64_t, int64_t) override {}
    void OnWebConnectionFinished(void*) override {}
};
CopyingCallbacks s_Copying;

// libcurl's write callback. It must return the full byte count, because any other number makes
// libcurl abort the transfer.
size_t CopyInto(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// One GET through the plain functions, its body copied by the installed
// callbacks; answers the body's size.
size_t TransportGet(const std::string& url)
{
    std::string body;
    KorvaWebConnection connection = KorvaCreateWebConnection(&body, "GET", nullptr, url.c_str());
    KorvaStartWebConnection(connection, nullptr, 0, false);
    // Blocks until the transfer is over. The connection holds the address of the local body, so
    // returning earlier would leave it writing into a dead string.
    KorvaWaitForWebConnection(connection);
    KorvaDestroyWebConnection(connection);
    return body.size();
}

void TransportDownload64MiB(benchmark::State& state)
{
    const std::string url = Server().URL("/big");
    SetWebConnectionCallbacks(&s_Copying);
    for (auto _ : state)
        benchmark::DoNotOptimize(TransportGet(url));
    SetWebConnectionCallbacks(nullptr);
}
// Wall time is the measure because the transfer runs on other threads; the CPU time of the waiting
// caller would miss most of it.
BENCHMARK(TransportDownload64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void CurlEasyDownload64MiB(benchmark::State& state)
{
    const std::string url = Server().URL("/big");
    for (auto _ : state)
    {
        std::string body;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CopyInto);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        // Blocks on the calling thread and delivers the chunks there, so this row has no hand-off
        // between threads on the client side.
        curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        benchmark::DoNotOptimize(body.size());
    }
}
BENCHMARK(CurlEasyDownload64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void TransportParallel100(benchmark::State& state)
{
    const std::string url = Server().URL("/small");
    SetWebConnectionCallbacks(&s_Copying);
    for (auto _ : state)
    {
        // Sized up front: the connections keep pointers to these strings, and a vector that grew
        // would move them during the transfers.
        std::vector<std::string> bodies(100);
        std::vector<KorvaWebConnection> connections;
        for (std::string& body : bodies)
        {
            connections.push_back(KorvaCreateWebConnection(&body, "GET", nullptr, url.c_str()));
            KorvaStartWebConnection(connections.back(), nullptr, 0, false);
        }
        // The waits start only after all 100 requests have been started; waiting in the first loop
        // would run them one by one.
        for (KorvaWebConnection connection : connections)
        {
            KorvaWaitForWebConnection(connection);
            KorvaDestroyWebConnection(connection);
        }
    }
    SetWebConnectionCallbacks(nullptr);
}
BENCHMARK(TransportParallel100)->Unit(benchmark::kMillisecond)->UseRealTime();

void CurlMultiParallel100(benchmark::State& state)
{
    const std::string url = Server().URL("/small");
    for (auto _ : state)
    {
        std::vector<std::string> bodies(100);
        CURLM* multi = curl_multi_init();
        std::vector<CURL*> handles;
        for (std::string& body : bodies)
        {
            CURL* curl = curl_easy_init();
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CopyInto);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
            curl_multi_add_handle(multi, curl);
            handles.push_back(curl);
        }
        int running = 0;
        do
        {
            // Does what it can without blocking and updates the number of unfinished transfers.
            // The poll then sleeps until a socket is ready or 100 ms pass, instead of spinning,
            // and is skipped once nothing is left.
            curl_multi_perform(multi, &running);
            if (running > 0)
                curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        } while (running > 0);
        for (CURL* curl : handles)
        {
            // An easy handle has to leave the multi handle before it is cleaned up, and the multi
            // handle goes last.
            curl_multi_remove_handle(multi, curl);
            curl_easy_cleanup(curl);
        }
        curl_multi_cleanup(multi);
    }
}
BENCHMARK(CurlMultiParallel100)->Unit(benchmark::kMillisecond)->UseRealTime();
// One blocking GET. The size is read before Release gives up this function's reference, after
// which the request must not be touched.
void Fetch(const std::string& url)
{
    WWW* request = WWW::Create(url.c_str(), nullptr, 0, {}, false, 0, 0, 0);
    request->BlockUntilDone();
    benchmark::DoNotOptimize(request->GetSize());
    request->Release();
}

void WWWGet64MiB(benchmark::State& state)
{
    const std::string url = Server().URL("/big");
    for (auto _ : state)
        Fetch(url);
}
BENCHMARK(WWWGet64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void WWWSequential1000(benchmark::State& state)
{
    const std::string url = Server().URL("/small");
    // One iteration is a thousand requests, so the milliseconds reported read directly as
    // microseconds per request: 250 ms means 250 us each.
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            Fetch(url);
}
BENCHMARK(WWWSequential1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same through the transfer functions alone: what of the gap is the
// transfers' and what the request's.
void TransportSequential1000(benchmark::State& state)
{
    const std::string url = Server().URL("/small");
    for (auto _ : state)
    {
        SetWebConnectionCallbacks(&s_Copying);
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(TransportGet(url));
        SetWebConnectionCallbacks(nullptr);
    }
}
BENCHMARK(TransportSequential1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void CurlEasySequential1000(benchmark::State& state)
{
    const std::string url = Server().URL("/small");
    for (auto _ : state)
    {
        // One handle serves all 1,000 requests, so libcurl can keep its connection open between
        // them. Its creation is timed, but only once per thousand.
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CopyInto);
        for (int i = 0; i < 1000; ++i)
        {
            std::string body;
            // Set again for each request, because the body of the previous one has been destroyed.
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
            curl_easy_perform(curl);
            benchmark::DoNotOptimize(body.size());
        }
        curl_easy_cleanup(curl);
    }
}
BENCHMARK(CurlEasySequential1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The status line plus fields 1 to 19 make 20 lines, each ended by a bare newline. Field 2 reads
// "X-Field-2: value number 74".
std::string TwentyFieldHeader()
{
    std::string text = "Status: HTTP/1.1 200 OK\n";
    for (int i = 1; i < 20; ++i)
        text += "X-Field-" + std::to_string(i) + ": value number " + std::to_string(i * 37) + "\n";
    return text;
}

void ParseHeaderText20(benchmark::State& state)
{
    const std::string text = TwentyFieldHeader();
    for (auto _ : state)
    {
        // A new map on each pass, so that all fields are inserted and not overwritten.
        WWWHeaderMap map;
        ParseResponseHeaderText(map, text.c_str());
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(ParseHeaderText20);

// Orders names without regard to case, so "Status" and "status" are one key.
struct CaseFoldLess
{
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

void HandSplitHeaderText20(benchmark::State& state)
{
    const std::string text = TwentyFieldHeader();
    for (auto _ : state)
    {
        std::map<std::string, std::string, CaseFoldLess> map;
        size_t at = 0;
        while (at < text.size())
        {
            size_t end = text.find('\n', at);
            // A last line without a newline ends at the end of the text.
            if (end == std::string::npos)
                end = text.size();
            const size_t colon = text.find(':', at);
            // A line without a colon is skipped: the search then finds one in a later line, or
            // npos, and both are past the end. In the status line the colon is at 6, the value
            // starts at 8 and the line ends at 23.
            if (colon < end)
            {
                size_t value = colon + 1;
                while (value < end && text[value] == ' ')
                    ++value;
                // A repeated name overwrites the earlier value, and a name with nothing after it
                // gets an empty string.
                map[text.substr(at, colon - at)] = text.substr(value, end - value);
            }
            at = end + 1;
        }
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(HandSplitHeaderText20);

void DownloadBufferReceive1MiB(benchmark::State& state)
{
    const std::vector<uint8_t> chunk(16384, 3);
    for (auto _ : state)
    {
        // A new handler on each pass, so the growth of its buffer is part of the time. 64 chunks
        // of 16,384 bytes make 1,048,576.
        auto* buffer = KORVA_NEW(DownloadHandlerBuffer, MemLabel::WebRequest);
        for (int i = 0; i < 64; ++i)
            buffer->ReceiveData(chunk.data(), static_cast<uint32_t>(chunk.size()));
        benchmark::DoNotOptimize(buffer->GetSize());
        buffer->Release();
    }
}
BENCHMARK(DownloadBufferReceive1MiB);

void VectorInsert1MiB(benchmark::State& state)
{
    const std::vector<uint8_t> chunk(16384, 3);
    for (auto _ : state)
    {
        // Nothing is reserved, so the vector also pays for its reallocations as it grows.
        std::vector<uint8_t> body;
        for (int i = 0; i < 64; ++i)
            body.insert(body.end(), chunk.begin(), chunk.end());
        benchmark::DoNotOptimize(body.size());
    }
}
BENCHMARK(VectorInsert1MiB);

// The engine's start-up, after which every request of a game runs: the memory
// manager's label allocators instead of its one start-up allocator, which the
// main and queue threads would contend for.
[[maybe_unused]] const bool s_EngineStarted = []
{
    // Runs during static initialization, on the thread that later enters main, so the right thread
    // is recorded as the main one before its allocators are set up.
    Thread::InitMainThreadID();
    GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    return true;
}();
} // namespace
BENCHMARK_MAIN();
