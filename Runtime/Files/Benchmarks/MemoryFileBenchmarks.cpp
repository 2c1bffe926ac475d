#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Files/MemoryFileData.h"
#include "Runtime/Threads/Thread.h"

// Each memory store against its peer in the same run: a new block store written
// in 4 KiB pieces against the same pieces appended (one memcpy each) to a
// std::vector whose capacity was reserved before the timing; and the bounded ring
// (four 32 KiB blocks) between a writer thread and the benchmark's thread against
// a pipe(2) between the same pair of threads, both in 64 KiB pieces.
namespace
{
constexpr uint64_t kStoreBytes = 64ull << 20;
constexpr uint64_t kStorePiece = 4096;
constexpr uint64_t kStreamBytes = 256ull << 20;
constexpr uint64_t kStreamPiece = 65536;

const std::vector<uint8_t>& Source(size_t size)
{
    static std::vector<uint8_t> bytes;
    if (bytes.size() < size)
    {
        bytes.resize(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(i * 131 + 7);
    }
    return bytes;
}

void WriteStore(const uint8_t* piece)
{
    MultiBlocksMemoryFileData* store = new MultiBlocksMemoryFileData(MemLabel::File, 8192);
    for (uint64_t at = 0; at < kStoreBytes; at += kStorePiece)
        store->Write(at, kStorePiece, piece);
    benchmark::DoNotOptimize(store);
    store->Release();
}

void BM_MultiBlocksWrite64MiB(benchmark::State& state)
{
    const uint8_t* piece = Source(kStorePiece).data();
    // One store before the timing: the heap's first touches of fresh pages are not
    // the store's cost, as they are not the vector's.
    WriteStore(piece);
    for (auto _ : state)
        WriteStore(piece);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStoreBytes));
}

void BM_ReservedVectorMemcpy64MiB(benchmark::State& state)
{
    const uint8_t* piece = Source(kStorePiece).data();
    // Reserved and touched once: the peer is the copy alone, without growth or the
    // first touches of fresh pages (the block store reuses warm heap memory too).
    std::vector<uint8_t> bytes;
    bytes.reserve(kStoreBytes);
    bytes.resize(kStoreBytes);
    for (auto _ : state)
    {
        bytes.clear();
        for (uint64_t at = 0; at < kStoreBytes; at += kStorePiece)
            bytes.insert(bytes.end(), piece, piece + kStorePiece);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStoreBytes));
}

void BM_RingBuffer256MiB(benchmark::State& state)
{
    const uint8_t* source = Source(kStreamPiece).data();
    std::vector<uint8_t> buffer(kStreamPiece);
    for (auto _ : state)
    {
        RingBufferMemoryFileData* ring = new RingBufferMemoryFileData(MemLabel::File);
        ring->SetUnbounded(false);
        std::thread writer(
            [&]
            {
                for (uint64_t at = 0; at < kStreamBytes; at += kStreamPiece)
                    ring->Write(0, kStreamPiece, source);
                ring->FinishWriting();
            });
        uint64_t read = 0;
        for (;;)
        {
            const uint64_t count = ring->Read(read, kStreamPiece, buffer.data());
            read += count;
            ring->DiscardBefore(read);
            if (count < kStreamPiece)
                break;
        }
        writer.join();
        ring->Release();
        if (read != kStreamBytes)
            state.SkipWithError("the ring lost bytes");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStreamBytes));
}

void BM_Pipe256MiB(benchmark::State& state)
{
    const uint8_t* source = Source(kStreamPiece).data();
    std::vector<uint8_t> buffer(kStreamPiece);
    for (auto _ : state)
    {
        int ends[2];
        if (pipe(ends) != 0)
        {
            state.SkipWithError("pipe failed");
            break;
        }
        std::thread writer(
            [&]
            {
                for (uint64_t at = 0; at < kStreamBytes;)
                {
                    const uint64_t wanted = std::min(kStreamPiece, kStreamBytes - at);
                    const ssize_t wrote = write(ends[1], source, static_cast<size_t>(wanted));
                    if (wrote <= 0)
                        break;
                    at += static_cast<uint64_t>(wrote);
                }
                close(ends[1]);
            });
        uint64_t read = 0;
        for (;;)
        {
            const ssize_t count = ::read(ends[0], buffer.data(), buffer.size());
            if (count <= 0)
                break;
            read += static_cast<uint64_t>(count);
        }
        writer.join();
        close(ends[0]);
        if (read != kStreamBytes)
            state.SkipWithError("the pipe lost bytes");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStreamBytes));
}

BENCHMARK(BM_MultiBlocksWrite64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReservedVectorMemcpy64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RingBuffer256MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pipe256MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    // The engine's start-up: the memory manager creates its allocators.
    Thread::InitMainThreadID();
    GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
