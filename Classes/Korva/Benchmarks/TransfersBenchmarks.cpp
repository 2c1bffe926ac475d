// A 64 MiB download from the loopback server through the transfer functions
// against libcurl's own easy handle writing into memory, and 100 parallel
// 1 KiB requests through the web queue against libcurl's multi interface.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <string>
#include <vector>

#include "Classes/Korva/WWWConnection.h"
#include "tools/TestSupport/LoopbackHttpServer.h"

namespace
{
LoopbackHttpServer& Server()
{
    static LoopbackHttpServer* s_Server = []
    {
        auto* server = new LoopbackHttpServer();
        LoopbackResponse big;
        big.body.assign(64u << 20, 'k');
        big.writeSize = 1u << 20;
        server->Route("/big", big);
        LoopbackResponse small;
        small.body.assign(1024, 's');
        server->Route("/small", small);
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

size_t CopyInto(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void TransportDownload64MiB(benchmark::State& state)
{
    const std::string url = Server().URL("/big");
    SetWebConnectionCallbacks(&s_Copying);
    for (auto _ : state)
    {
        std::string body;
        KorvaWebConnection connection = KorvaCreateWebConnection(&body, "GET", nullptr, url.c_str());
        KorvaStartWebConnection(connection, nullptr, 0, false);
        KorvaWaitForWebConnection(connection);
        KorvaDestroyWebConnection(connection);
        benchmark::DoNotOptimize(body.size());
    }
    SetWebConnectionCallbacks(nullptr);
}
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
        std::vector<std::string> bodies(100);
        std::vector<KorvaWebConnection> connections;
        for (std::string& body : bodies)
        {
            connections.push_back(KorvaCreateWebConnection(&body, "GET", nullptr, url.c_str()));
            KorvaStartWebConnection(connections.back(), nullptr, 0, false);
        }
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
            curl_multi_perform(multi, &running);
            if (running > 0)
                curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        } while (running > 0);
        for (CURL* curl : handles)
        {
            curl_multi_remove_handle(multi, curl);
            curl_easy_cleanup(curl);
        }
        curl_multi_cleanup(multi);
    }
}
BENCHMARK(CurlMultiParallel100)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
BENCHMARK_MAIN();
