// 100 baked shaders read by the stream read with the running platform's part
// decompressed, against reading the same bytes through the same cursor
// without parsing them, in one run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/ShaderBake/ShaderBake.h"

namespace
{
constexpr int kShaderCount = 100;
constexpr uint64_t kBlockSize = 4096;

// The example's bytes 100 times, each object at its own start.
struct BakedBytes
{
    // The start-up steps come before the bake, and the name registry and the keyword map are each
    // started only when they are not yet running, so this constructor also works in a process that
    // has already set them up.
    BakedBytes()
    {
        InitCleanupRegistry::InitializeAll();
        RegisterDefaultTypeConverters();
        if (!FastPropertyName::IsRegistryInitialized())
            FastPropertyName::InitializeRegistry();
        if (!ShaderKeywordMap::IsInitialized())
            InitializeQuenlar();
        if (NullGfxDevice* device = InitializeNullGfxDevice())
            device->SetRenderer(11);
        std::vector<BakedShader> shaders;
        std::string error;
        std::vector<std::string> warnings;
        // A failed bake ends the process here. There would be nothing to measure, and shaders[0]
        // below needs at least one baked shader.
        if (!BakeShaderDescription(std::string(KORVA_SHADERBAKE_EXAMPLES) + "/two-pass.txt", shaders, error, warnings))
            abort();
        std::vector<uint8_t> one;
        // Only the first shader of the description is measured. Its length becomes the stride at
        // which both benchmarks find the copies.
        WriteObjectBytes(shaders[0].record, one);
        objectSize = one.size();
        for (int i = 0; i < kShaderCount; ++i)
            bytes.insert(bytes.end(), one.begin(), one.end());
        // The block pointers are taken only once bytes has its final length, because an insert can
        // move the storage and leave them dangling. The last block may be short: with objects of
        // 1000 bytes, 100000 bytes make 25 blocks and the last holds 1696. The readers are
        // therefore given the total size as well.
        for (size_t at = 0; at < bytes.size(); at += kBlockSize)
            blocks.push_back(bytes.data() + at);
    }
    std::vector<uint8_t> bytes;
    std::vector<uint8_t*> blocks;
    uint64_t objectSize = 0;
};

// Built on the first call and shared by both benchmarks. Each fetches it before its timed loop, so
// the baking is never part of a measurement.
BakedBytes& Baked()
{
    static BakedBytes s_Baked;
    return s_Baked;
}

void BM_ReadBakedShadersDecompressed(benchmark::State& state)
{
    BakedBytes& baked = Baked();
    MemoryCacherReadBlocks source(baked.blocks.data(), baked.bytes.size(), kBlockSize);
    for (auto _ : state)
    {
        for (int i = 0; i < kShaderCount; ++i)
        {
            // The record and the transfer are made anew for each object, so their construction and
            // destruction count towards the time.
            BakedShaderRecord record;
            StreamReadTransfer transfer;
            // Objects are packed without padding, so one can straddle two blocks: with 1000-byte
            // objects, number 4 covers bytes 4000 to 4999 and crosses the boundary at 4096.
            transfer.GetCachedReader().InitRead(source, uint64_t(i) * baked.objectSize, baked.objectSize);
            record.Transfer(transfer);
            transfer.GetCachedReader().End();
            benchmark::DoNotOptimize(record.programBlob.data());
        }
    }
    // Counts the stored bytes and not the decompressed ones. The other benchmark counts the same,
    // so the two rates can be compared directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(baked.bytes.size()));
}
BENCHMARK(BM_ReadBakedShadersDecompressed);

void BM_ReadBakedShaderBytes(benchmark::State& state)
{
    BakedBytes& baked = Baked();
    MemoryCacherReadBlocks source(baked.blocks.data(), baked.bytes.size(), kBlockSize);
    // Allocated once outside the loop, so that the baseline holds the cursor's work and the
    // copying but no allocation per object.
    std::vector<uint8_t> copy(baked.objectSize);
    for (auto _ : state)
    {
        for (int i = 0; i < kShaderCount; ++i)
        {
            CachedReader reader;
            reader.InitRead(source, uint64_t(i) * baked.objectSize, baked.objectSize);
            reader.Read(copy.data(), baked.objectSize);
            reader.End();
            benchmark::DoNotOptimize(copy.data());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(baked.bytes.size()));
}
BENCHMARK(BM_ReadBakedShaderBytes);
} // namespace
BENCHMARK_MAIN();
