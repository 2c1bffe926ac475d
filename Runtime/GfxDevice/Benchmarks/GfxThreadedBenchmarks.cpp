// The threaded client's costs against their plain peers, in one run:
// - a stream of 2000 draws (a world matrix and a DrawBuffers each) written by
//   the client into its ring, and read and replayed by the worker on the null
//   device, against the same calls made on the null device directly and
//   against memcpy of the stream's bytes (ns per command);
// - a 32 MiB texture upload through the 8 MiB ring to the render thread, in
//   4 KiB chunks, against memcpy of 32 MiB (bytes per second).
// Run on two processors (taskset -c N,M) so that the render thread has its own.
// Measured on two processors of a busy 15-processor machine, 10 repetitions,
// medians: writer 14 ns and replay 19 ns a command against 5.9 ns direct and
// 2.2 ns of memcpy; the upload moves 0.5 GB/s against memcpy's 8.5 GB/s (the
// render thread's 32 MiB scratch is made again for every upload and pays its
// page faults; kept between uploads it reaches about a third of memcpy).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
constexpr int32_t kDraws = 2000;
// A world matrix and a draw for each.
constexpr int64_t kCommands = 2 * kDraws;
constexpr size_t kUploadBytes = 32u << 20;

const DrawBuffersRange kBenchRange = {kPrimitiveTriangles, 0, 36, 0, 0, 24, 1};

bool ThreadedBenchQuiet(LogType, const char*, va_list)
{
    return false;
}

// A threaded client without a render thread: the benchmark reads its ring
// itself, so that writer and reader are timed apart. It lives until the
// process ends (its destruction would wait for a render thread).
struct StreamBench
{
    NullGfxDevice device;
    GfxDeviceClient* client = nullptr;
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    std::vector<Matrix4x4f> worlds;
    size_t streamBytes = 0;
};

StreamBench& Stream()
{
    static StreamBench* bench = []
    {
        auto* made = new StreamBench();
        made->client = new GfxDeviceClient(true, kGfxCreateThreaded);
        made->client->AttachRealDevice(&made->device);
        made->client->GetWorker()->SetRealDevice(&made->device);
        made->vertices = made->device.CreateVertexBuffer();
        made->indices = made->device.CreateIndexBuffer();
        VertexChannelLayout layout = {};
        layout.channels[0] = {0, 0, 0, 3};
        made->declaration = made->device.GetVertexDeclaration(layout);
        for (int32_t i = 0; i < kDraws; ++i)
        {
            Matrix4x4f world;
            world.SetIdentity();
            world.Get(0, 3) = static_cast<float>(i);
            made->worlds.push_back(world);
        }
        return made;
    }();
    return *bench;
}

// The draws as a render loop issues them.
void IssueDraws(GfxDevice& device, GfxBuffer* vertices, GfxBuffer* indices, VertexDeclaration* declaration,
                const std::vector<Matrix4x4f>& worlds)
{
    const VertexStreamSource stream = {vertices, 12};
    for (int32_t i = 0; i < kDraws; ++i)
    {
        device.SetWorldMatrix(worlds[static_cast<size_t>(i)]);
        device.DrawBuffers(indices, &stream, 1, &kBenchRange, 1, declaration, 1);
    }
}

// The proxies of the client for the same objects, made once through its ring.
struct ClientObjects
{
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
};
ClientObjects& StreamObjects()
{
    static ClientObjects objects = []
    {
        StreamBench& bench = Stream();
        ClientObjects made;
        made.vertices = bench.client->CreateVertexBuffer();
        made.indices = bench.client->CreateIndexBuffer();
        VertexChannelLayout layout = {};
        layout.channels[0] = {0, 0, 0, 3};
        made.declaration = bench.client->GetVertexDeclaration(layout);
        for (int32_t i = 0; i < 2; ++i)
            bench.client->GetWorker()->RunCommand(bench.client->GetCurrentStream());
        bench.client->GetCurrentStream().ReadReleaseData();
        return made;
    }();
    return objects;
}

void ReplayCommands(StreamBench& bench, int64_t commands)
{
    ThreadedStreamBuffer& ring = bench.client->GetCurrentStream();
    for (int64_t i = 0; i < commands; ++i)
        bench.client->GetWorker()->RunCommand(ring);
    ring.ReadReleaseData();
}

void BM_StreamWriterThroughClient(benchmark::State& state)
{
    StreamBench& bench = Stream();
    ClientObjects& objects = StreamObjects();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        IssueDraws(*bench.client, objects.vertices, objects.indices, objects.declaration, bench.worlds);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ReplayCommands(bench, kCommands);
    }
    state.counters["ns_per_command"] =
        benchmark::Counter(static_cast<double>(kCommands), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StreamWriterThroughClient)->UseManualTime();

void BM_StreamReplayOnNullDevice(benchmark::State& state)
{
    StreamBench& bench = Stream();
    ClientObjects& objects = StreamObjects();
    for (auto _ : state)
    {
        IssueDraws(*bench.client, objects.vertices, objects.indices, objects.declaration, bench.worlds);
        const auto start = std::chrono::steady_clock::now();
        ReplayCommands(bench, kCommands);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    benchmark::DoNotOptimize(bench.device.GetFrameStats().drawCalls);
    state.counters["ns_per_command"] =
        benchmark::Counter(static_cast<double>(kCommands), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StreamReplayOnNullDevice)->UseManualTime();

void BM_StreamDirectOnNullDevice(benchmark::State& state)
{
    StreamBench& bench = Stream();
    for (auto _ : state)
        IssueDraws(bench.device, bench.vertices, bench.indices, bench.declaration, bench.worlds);
    benchmark::DoNotOptimize(bench.device.GetFrameStats().drawCalls);
    state.counters["ns_per_command"] =
        benchmark::Counter(static_cast<double>(kCommands), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StreamDirectOnNullDevice);

// The bytes of one stream of 2000 draws: the units the client writes, from
// the same list, into a growable stream.
size_t StreamBytes()
{
    StreamBench& bench = Stream();
    if (bench.streamBytes == 0)
    {
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0);
        for (int32_t i = 0; i < kDraws; ++i)
        {
            WriteGfxCommand<kGfxCommandSetWorldMatrix>(stream, bench.worlds[static_cast<size_t>(i)]);
            WriteGfxCommand<kGfxCommandDrawBuffers>(stream, GfxCmdDrawBuffers{nullptr, 1, 1, nullptr, 1, 0});
            ReserveGfxArray(stream, sizeof(VertexStreamSource), 8);
            ReserveGfxArray(stream, sizeof(DrawBuffersRange), 4);
        }
        bench.streamBytes = stream.GetCurrentSize();
    }
    return bench.streamBytes;
}

void BM_StreamBytesMemcpy(benchmark::State& state)
{
    const size_t bytes = StreamBytes();
    std::vector<uint8_t> source(bytes, 0x5A);
    std::vector<uint8_t> destination(bytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_command"] =
        benchmark::Counter(static_cast<double>(kCommands), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["stream_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StreamBytesMemcpy);

// A threaded client with its render thread, over the null device.
GfxDeviceClient& UploadClient()
{
    static GfxDeviceClient* client = []
    {
        SetConsolePrintHook(&ThreadedBenchQuiet);
        SetGfxDeviceFactoryOverride(&CreateNullGfxDevice);
        auto* made = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererNull, kGfxCreateThreaded));
        SetGfxDeviceFactoryOverride(nullptr);
        SetConsolePrintHook(nullptr);
        return made;
    }();
    return *client;
}

void BM_UploadThroughRing(benchmark::State& state)
{
    GfxDeviceClient& client = UploadClient();
    std::vector<uint8_t> texels(kUploadBytes, 0x3C);
    const TextureID texture = client.CreateTextureID();
    for (auto _ : state)
    {
        client.UploadTexture2D(texture, 2, texels.data(), texels.size(), 4096, 2048, 4, 1, 0, 0, 0);
        client.Finish();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kUploadBytes));
}
BENCHMARK(BM_UploadThroughRing)->UseRealTime();

void BM_UploadMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> source(kUploadBytes, 0x3C);
    std::vector<uint8_t> destination(kUploadBytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), kUploadBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kUploadBytes));
}
BENCHMARK(BM_UploadMemcpy)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
