// The output cache against its peers in the same run: loading a 512 x 512
// output from its cache file (ReadCachedOutput: the header checks, the read
// and the LZ4 decode) against computing it through the kit; and the cache
// file's LZ4 decode against a memcpy of the decoded bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Foundation/FileManager.h"
#include "Platform/Substance/Substance.h"
#include "Platform/Substance/Tests/SamplePackage.h"
#include "Runtime/Archive/Compression.h"
#include "Runtime/AssetBundleCache/CachingManager.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/ProceduralTextures/ProceduralMaterial.h"
#include "Runtime/ProceduralTextures/SubstanceSystem.h"
#include "Runtime/Threads/Thread.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
// A single fixture, built on first use, links a sample package, computes its output once and has
// it written as a cache file; the four benchmarks then share its engine handle, file and byte
// buffers. The first two time complete ways to obtain the image, the last two isolate the decode
// and give it a plain copy as the yardstick. The fixture is fetched before each timing loop, so
// its set-up is never measured. This constant sets the package's size, 2 to the power 9 or 512,
// and must agree with the 512 written out where the decoded bytes are copied.
constexpr int kSizeLog2 = 9;

// The kit hands over each finished image here, and the slot becomes its owner. The previous image
// is freed first, so repeated computations hold one image at a time.
void StoreOutput(Substance::EngineHandle*, uint32_t, const SubstanceOutputImage& image, void* user)
{
    SubstanceOutputImage& slot = *static_cast<SubstanceOutputImage*>(user);
    SubstanceSystem::FreeOutput(slot);
    slot = image;
}

// The checker of the sample package at 512 x 512 through the kit, and its
// cache file written by WriteCachedOutput.
struct Fixture
{
    Fixture()
    {
        CreateFileSystem();
        FileManager::SetFolderPath(FileManager::Folder::Library, library.Path().c_str());
        GetCachingManager().OpenCache("Benchmarks", CachingManager::kUnlimited);
        Cache& cache = *GetCachingManager().GetCurrentCache();
        // The wait is bounded: at most 2000 sleeps of 0.005, which add up to 10.
        for (int i = 0; i < 2000 && !cache.IsIndexReady(); ++i)
            Thread::Sleep(0.005);
        Substance::LinkerContext* context = nullptr;
        Substance::LinkerHandle* linker = nullptr;
        Substance::CreateLinkerContext(&context, Substance::kLinkerApiVersion, Substance::kEngineIdentifier);
        Substance::CreateLinkerHandle(&linker, context);
        const std::vector<uint8_t> bytes = SubstanceSamples::MakePackageBytes(kSizeLog2);
        Substance::PushAssembly(linker, bytes.data(), bytes.size());
        Substance::ChannelDescriptor channels[4];
        // Channel c of the new output is taken from channel c of the checker, so the shuffle keeps
        // the channel order and serves to fix the pixel format as RGBA8.
        for (uint32_t c = 0; c < 4; ++c)
            channels[c] = Substance::ChannelDescriptor{SubstanceSamples::kCheckerUID, c, 0.0f, 1.0f};
        // This call fills in uid, the identifier of the shuffled output; the selection below and
        // every later Compute depend on it.
        Substance::ShuffleOutputs(linker, &uid, Substance::kPixelFormatRGBA8, 1, 2, channels, 0);
        Substance::SelectOutputs(linker, Substance::kSelectSelect, uid);
        const uint8_t* blob = nullptr;
        size_t size = 0;
        Substance::Link(linker, &blob, &size);
        // The engine keeps the address of computed as the callback's user data, so the fixture
        // must not move; the function-level static that holds it guarantees that.
        Substance::EngineContext engine{&SubstanceSystem::OnMalloc, &StoreOutput, &computed};
        Substance::CreateEngineHandle(&handle, &engine, blob, size, nullptr);
        // The linked blob came from the linker, so the linker is released only after the engine
        // handle has been created from it.
        Substance::ReleaseLinkerHandle(linker);
        Substance::ReleaseLinkerContext(context);
        // The image has to exist before the cache file can be written from it.
        Compute();
        folder = GetCachingManager().GetCurrentCache()->GetFolderPath("bench", true).c_str();
        info.textureInstanceID = 1;
        // The output's identifier belongs in the upper 32 bits; widening it before the shift keeps
        // it from being shifted out.
        info.substanceTextureUID = uint64_t(SubstanceSamples::kCheckerUID) << 32;
        info.textureFormat = kTexFormatRGBA32;
        std::string path;
        ProceduralMaterial::WriteCachedOutput(data, path, folder, info, computed);
        const std::string file = ReadFileBytes(path);
        // The LZ4 data starts behind a 20-byte header, which is dropped so that the decode
        // benchmark works on the block alone.
        compressed.assign(file.begin() + 20, file.end());
        // One level of 512 x 512 pixels at 4 bytes each, 1,048,576 bytes in all.
        decoded.assign(static_cast<const uint8_t*>(computed.pixels), static_cast<const uint8_t*>(computed.pixels) + (512 * 512 * 4));
    }
    // The folder setting is cleared in the body, before the member that holds the library path is
    // destroyed.
    ~Fixture()
    {
        SubstanceSystem::FreeOutput(computed);
        Substance::ReleaseEngineHandle(handle);
        FileManager::SetFolderPath(FileManager::Folder::Library, nullptr);
    }
    // EndComputation closes the run, and the callers read computed straight after this returns.
    void Compute()
    {
        Substance::PushOutputs(handle, Substance::kOutputsPush, &uid, 1, nullptr);
        Substance::StartComputation(handle, 0);
        Substance::EndComputation(handle);
    }

    TempFolder library;
    Substance::EngineHandle* handle = nullptr;
    uint32_t uid = 0;
    SubstanceOutputImage computed;
    std::string folder;
    ProceduralTextureInfo info;
    ProceduralMaterialData data;
    std::vector<uint8_t> compressed;
    std::vector<uint8_t> decoded;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_ComputeOutputThroughKit(benchmark::State& state)
{
    Fixture& f = GetFixture();
    for (auto _ : state)
    {
        f.Compute();
        benchmark::DoNotOptimize(f.computed.pixels);
    }
}

void BM_LoadOutputFromCache(benchmark::State& state)
{
    Fixture& f = GetFixture();
    GeneratedOutputs outputs;
    std::string path;
    for (auto _ : state)
    {
        // The final false asks for the full read including the decode, not for validation alone.
        // The result is filed under the texture's instance ID, hence the key 1.
        if (!ProceduralMaterial::ReadCachedOutput(f.data, path, outputs, f.folder, f.info, false))
            state.SkipWithError("the cache file did not read");
        benchmark::DoNotOptimize(outputs[1].pixels);
    }
    SubstanceSystem::FreeOutput(outputs[1]);
}

void BM_CacheLz4Decode(benchmark::State& state)
{
    Fixture& f = GetFixture();
    std::vector<uint8_t> out(f.decoded.size());
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4, MemLabel::Substance);
    for (auto _ : state)
    {
        // Both sizes are passed by pointer and can be changed by the call, so they are set afresh
        // for each round.
        size_t in = f.compressed.size(), produced = out.size();
        decompressor->Decompress(f.compressed.data(), &in, out.data(), &produced);
        benchmark::DoNotOptimize(out.data());
    }
    DestroyDecompressor(decompressor, MemLabel::Substance);
    // The rate counts decoded bytes, as the memcpy benchmark does, so the two figures compare
    // directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.decoded.size()));
}

void BM_CacheMemcpy(benchmark::State& state)
{
    Fixture& f = GetFixture();
    std::vector<uint8_t> out(f.decoded.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), f.decoded.data(), f.decoded.size());
        benchmark::DoNotOptimize(out.data());
        // This makes the compiler treat the copied bytes as observed, so it cannot drop the memcpy
        // as a dead store.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.decoded.size()));
}
} // namespace

BENCHMARK(BM_ComputeOutputThroughKit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadOutputFromCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CacheLz4Decode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CacheMemcpy)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
