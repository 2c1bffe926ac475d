// Building one blob of N small structures, each reached through its own offset
// pointer, against copying the same number of bytes with memcpy in the same run.
// The per-structure cost of building stays flat as N grows: building is linear.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "Runtime/BlobWrite/BlobWriteTransfer.h"

namespace
{
struct Payload
{
    uint32_t m_ID;
    float m_Weight;
    uint16_t m_Flags;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Weight, "m_Weight");
        transfer.Transfer(m_Flags, "m_Flags");
    }
};

// Each entry owns one offset pointer to a single payload, so writing N entries costs N separate
// pushes, whereas the entry array itself is one push.
struct Entry
{
    uint32_t m_Key;
    OffsetPtr<Payload> m_Payload;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Key, "m_Key");
        transfer.Transfer(m_Payload, "m_Payload");
    }
};

struct Table
{
    uint32_t m_Count;
    OffsetPtr<Entry> m_Entries;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Count, "m_Count");
        transfer.TransferBlobArray(m_Entries, m_Count, "m_Entries");
    }
};

struct Source
{
    // Every Set stores a distance from the pointer field's own address, so the table and both
    // arrays must stay where they are while a blob is built from them.
    explicit Source(uint32_t count) : entries(std::make_unique<Entry[]>(count)), payloads(std::make_unique<Payload[]>(count))
    {
        table.m_Count = count;
        table.m_Entries.Set(entries.get());
        for (uint32_t i = 0; i < count; ++i)
        {
            entries[i].m_Key = i;
            // The cast is required because braces reject narrowing; the flags wrap, so i = 65537
            // stores 1.
            payloads[i] = Payload{i, i * 0.5f, static_cast<uint16_t>(i)};
            entries[i].m_Payload.Set(&payloads[i]);
        }
    }

    Table table;
    std::unique_ptr<Entry[]> entries;
    std::unique_ptr<Payload[]> payloads;
};

// Exact, since no structure leaves an alignment gap behind it: with 8-byte pointers this is 16 +
// count * (16 + 12), or 14352 bytes for 512 entries.
size_t BlobBytes(uint32_t count)
{
    return sizeof(Table) + count * (sizeof(Entry) + sizeof(Payload));
}

void BM_BuildBlob(benchmark::State& state)
{
    const uint32_t count = static_cast<uint32_t>(state.range(0));
    Source source(count);
    for (auto _ : state)
    {
        // A fresh array in each iteration puts the repeated growth of the blob into the measured
        // time.
        dynamic_array<uint8_t> blob(MemLabel::Animation);
        BlobWriteTransfer transfer(blob, 0, BlobWriteTransfer::kRunningPlatform);
        transfer.Transfer(source.table, "Base");
        benchmark::DoNotOptimize(blob.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(BlobBytes(count)));
    state.SetComplexityN(count);
}
// The factor of 8 gives the counts 512, 4096, 32768, 262144 and 2097152; the fit to oN is taken
// over these.
BENCHMARK(BM_BuildBlob)->RangeMultiplier(8)->Range(1 << 9, 1 << 21)->Complexity(benchmark::oN);

// The floor: the same bytes copied into a fresh array of the same label.
void BM_MemcpyBaseline(benchmark::State& state)
{
    const uint32_t count = static_cast<uint32_t>(state.range(0));
    const size_t bytes = BlobBytes(count);
    dynamic_array<uint8_t> source(bytes, MemLabel::Animation);
    for (auto _ : state)
    {
        dynamic_array<uint8_t> copy(MemLabel::Animation);
        // The final size is known here, so unlike the build this side pays for no step-by-step
        // growth.
        copy.resize(bytes);
        memcpy(copy.data(), source.data(), bytes);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
    state.SetComplexityN(count);
}
BENCHMARK(BM_MemcpyBaseline)->RangeMultiplier(8)->Range(1 << 9, 1 << 21)->Complexity(benchmark::oN);
} // namespace

BENCHMARK_MAIN();
