// Web requests against their peers, in one run: a 64 MiB GET through WWW and
// through libcurl's easy handle writing into memory; 1,000 sequential 1 KiB
// GETs through WWW and through one reused easy handle; the header text parse
// of 20 fields against a hand-written split into a case-folding std::map;
// 1 MiB into the download buffer in 16 KiB chunks against vector inserts.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <strings.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Classes/Korva/iPhoneWWW.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Services/WebTransport.h"
#include "Runtime/WebRequest/WWW.h"
#include "Runtime/WebRequest/WebHeaders.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"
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
        SetWebTransportServices(&GetKorvaWebTransport());
        return server;
    }();
    return *s_Server;
}

size_t CopyInto(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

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

void CurlEasyGet64MiB(benchmark::State& state)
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
BENCHMARK(CurlEasyGet64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void WWWSequential1000(benchmark::State& state)
{
    const std::string url = Server().URL("/small");
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            Fetch(url);
}
BENCHMARK(WWWSequential1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void CurlEasySequential1000(benchmark::State& state)
{
    const std::string url = Server().URL("/small");
    for (auto _ : state)
    {
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CopyInto);
        for (int i = 0; i < 1000; ++i)
        {
            std::string body;
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
            curl_easy_perform(curl);
            benchmark::DoNotOptimize(body.size());
        }
        curl_easy_cleanup(curl);
    }
}
BENCHMARK(CurlEasySequential1000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
        WWWHeaderMap map;
        ParseResponseHeaderText(map, text.c_str());
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(ParseHeaderText20);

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
            if (end == std::string::npos)
                end = text.size();
            const size_t colon = text.find(':', at);
            if (colon < end)
            {
                size_t value = colon + 1;
                while (value < end && text[value] == ' ')
                    ++value;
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
        std::vector<uint8_t> body;
        for (int i = 0; i < 64; ++i)
            body.insert(body.end(), chunk.begin(), chunk.end());
        benchmark::DoNotOptimize(body.size());
    }
}
BENCHMARK(VectorInsert1MiB);
} // namespace
BENCHMARK_MAIN();
