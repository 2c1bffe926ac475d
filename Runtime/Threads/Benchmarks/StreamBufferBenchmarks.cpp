// Throughput of 64-byte records between two threads through the stream
// buffer's ring, against a plain memcpy of the same records into a ring of the
// same size on one thread.
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <vector>

namespace
{
constexpr uint32_t kRecordSize = 64;
constexpr uint32_t kRecordsPerIteration = 4096;
// Cannot collide with a real sequence number, because the writer masks those to 31 bits.
constexpr uint32_t kEndMarker = 0xFFFFFFFF;

struct Record
{
    uint32_t sequence;
    uint8_t payload[kRecordSize - 4];
};
static_assert(sizeof(Record) == kRecordSize);

// The benchmark thread writes and a second thread reads until the end marker. Both hand records
// over in groups of submitEvery, so a larger value means fewer submit and release calls per
// record.
void RingTwoThreads(benchmark::State& state)
{
    const uint32_t ringSize = static_cast<uint32_t>(state.range(0));
    const uint32_t submitEvery = static_cast<uint32_t>(state.range(1));
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, ringSize);

    // Changed by the reader alone and used here only after the join, so it needs no atomic.
    uint64_t checksum = 0;
    std::thread reader(
        [&]
        {
            uint32_t sinceRelease = 0;
            for (;;)
            {
                const Record* record = static_cast<const Record*>(stream.GetReadDataPointer(kRecordSize, 16));
                if (record->sequence == kEndMarker)
                    break;
                // Reads one payload byte so that the record is really touched; sequence 61 picks
                // byte 1 of the 60.
                checksum += record->payload[record->sequence % sizeof(record->payload)];
                if (++sinceRelease == submitEvery)
                {
                    stream.ReadReleaseData();
                    sinceRelease = 0;
                }
            }
            stream.ReadReleaseData();
        });

    Record source{};
    std::memset(source.payload, 1, sizeof(source.payload));
    uint32_t sequence = 0;
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kRecordsPerIteration; ++i)
        {
            source.sequence = sequence++ & 0x7FFFFFFF;
            std::memcpy(stream.GetWriteDataPointer(kRecordSize, 16), &source, kRecordSize);
            // With groups of 16, i = 15, 31 and so on up to 4095 submit. 4096 is a multiple of the
            // group sizes registered below, so an iteration leaves nothing unsubmitted.
            if (i % submitEvery == submitEvery - 1)
                stream.WriteSubmitData();
        }
    }
    // The marker has to be submitted before the join; otherwise the reader would never leave its
    // loop.
    source.sequence = kEndMarker;
    std::memcpy(stream.GetWriteDataPointer(kRecordSize, 16), &source, kRecordSize);
    stream.WriteSubmitData();
    reader.join();

    benchmark::DoNotOptimize(checksum);
    // 4096 records of 64 bytes make 262144 bytes per iteration; the marker is not counted.
    state.SetBytesProcessed(int64_t(state.iterations()) * kRecordsPerIteration * kRecordSize);
    state.counters["writer_sleep_s"] = stream.GetWriteWaitTime();
}

void MemcpyBaseline(benchmark::State& state)
{
    const uint32_t ringSize = static_cast<uint32_t>(state.range(0));
    std::vector<char> ring(ringSize);
    Record source{};
    std::memset(source.payload, 1, sizeof(source.payload));
    uint32_t position = 0;
    uint32_t sequence = 0;
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kRecordsPerIteration; ++i)
        {
            source.sequence = sequence++;
            // Wraps before a record would cross the end: in a 4096-byte ring the 64th record ends
            // at 4096 and the next starts at 0.
            if (position + kRecordSize > ringSize)
                position = 0;
            std::memcpy(ring.data() + position, &source, kRecordSize);
            position += kRecordSize;
        }
        // Makes the compiler treat the copied bytes as observed, so it cannot drop the copies.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(ring.data());
    state.SetBytesProcessed(int64_t(state.iterations()) * kRecordsPerIteration * kRecordSize);
}
} // namespace

// Arguments: ring size, records per submit and release.
BENCHMARK(RingTwoThreads)->Args({4096, 1})->Args({65536, 1})->Args({65536, 16})->Args({8 << 20, 16})->UseRealTime();
BENCHMARK(MemcpyBaseline)->Arg(4096)->Arg(65536)->Arg(8 << 20)->UseRealTime();

BENCHMARK_MAIN();
