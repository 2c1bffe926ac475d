#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"

// The stream read against a plain copy of the same bytes: 100k small objects read
// one after the other, and one bulk array of floats.
namespace
{
constexpr int kObjectCount = 100000;
constexpr size_t kArrayElements = 1 << 20;

struct SmallObject
{
    static const char* GetTypeString() { return "SmallObject"; }
    int32_t m_Id = 0;
    float m_Weight = 0;
    bool m_Active = false;
    int16_t m_Layer = 0;
    uint64_t m_Mask = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_Id);
        KORVA_TRANSFER(m_Weight);
        KORVA_TRANSFER(m_Active);
        transfer.Align();
        KORVA_TRANSFER(m_Layer);
        transfer.Align();
        KORVA_TRANSFER(m_Mask);
    }
};

struct BulkArray
{
    static const char* GetTypeString() { return "BulkArray"; }
    std::vector<float> m_Values;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { KORVA_TRANSFER(m_Values); }
};

// The written bytes of a sequence of values, kept in the writer's blocks.
struct Written
{
    BlockMemoryCacheWriter memory{MemLabel::Serialization};
    uint64_t size = 0;
};

template <class Fill> void WriteAll(Written& written, Fill fill)
{
    StreamWriteTransfer transfer;
    transfer.GetCachedWriter().InitWrite(written.memory);
    fill(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    written.size = written.memory.GetFileLength();
}

Written& SmallObjects()
{
    static Written* s_Written = []
    {
        Written* written = new Written;
        WriteAll(*written,
                 [](StreamWriteTransfer& transfer)
                 {
                     for (int i = 0; i < kObjectCount; ++i)
                     {
                         SmallObject object{i, i * 0.5f, (i & 1) != 0, int16_t(i & 31), uint64_t(i) * 977};
                         object.Transfer(transfer);
                     }
                 });
        return written;
    }();
    return *s_Written;
}

Written& Bulk()
{
    static Written* s_Written = []
    {
        Written* written = new Written;
        BulkArray array;
        array.m_Values.resize(kArrayElements);
        for (size_t i = 0; i < kArrayElements; ++i)
            array.m_Values[i] = float(i);
        WriteAll(*written, [&array](StreamWriteTransfer& transfer) { array.Transfer(transfer); });
        return written;
    }();
    return *s_Written;
}

// The baseline: the same bytes copied block by block out of the writer's blocks.
void CopyBlocks(Written& written, std::vector<uint8_t>& out)
{
    uint8_t** blocks = written.memory.GetCacheBlocks();
    const uint64_t blockSize = written.memory.GetCacheSize();
    for (uint64_t at = 0, block = 0; at < written.size; at += blockSize, ++block)
        memcpy(out.data() + at, blocks[block], std::min(blockSize, written.size - at));
}

void BM_StreamReadSmallObjects(benchmark::State& state)
{
    Written& written = SmallObjects();
    MemoryCacherReadBlocks source(written.memory.GetCacheBlocks(), written.size, written.memory.GetCacheSize());
    std::vector<SmallObject> objects(kObjectCount);
    for (auto _ : state)
    {
        StreamReadTransfer transfer;
        transfer.GetCachedReader().InitRead(source, 0, written.size);
        for (SmallObject& object : objects)
            object.Transfer(transfer);
        transfer.GetCachedReader().End();
        benchmark::DoNotOptimize(objects.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(written.size));
}
BENCHMARK(BM_StreamReadSmallObjects);

void BM_MemcpySmallObjects(benchmark::State& state)
{
    Written& written = SmallObjects();
    std::vector<uint8_t> out(written.size);
    for (auto _ : state)
    {
        CopyBlocks(written, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(written.size));
}
BENCHMARK(BM_MemcpySmallObjects);

void BM_StreamReadBulkArray(benchmark::State& state)
{
    Written& written = Bulk();
    MemoryCacherReadBlocks source(written.memory.GetCacheBlocks(), written.size, written.memory.GetCacheSize());
    BulkArray array;
    array.m_Values.resize(kArrayElements);
    for (auto _ : state)
    {
        StreamReadTransfer transfer;
        transfer.GetCachedReader().InitRead(source, 0, written.size);
        array.Transfer(transfer);
        transfer.GetCachedReader().End();
        benchmark::DoNotOptimize(array.m_Values.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(written.size));
}
BENCHMARK(BM_StreamReadBulkArray);

void BM_MemcpyBulkArray(benchmark::State& state)
{
    Written& written = Bulk();
    std::vector<uint8_t> out(written.size);
    for (auto _ : state)
    {
        CopyBlocks(written, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(written.size));
}
BENCHMARK(BM_MemcpyBulkArray);
} // namespace

BENCHMARK_MAIN();
