// Bundle loading against its peers on the same bytes in the same run: the CRC
// pass of a 64 MiB LZ4 bundle (open and CheckCRC) against zlib's crc32 of the
// uncompressed bytes in memory, and 10k objects read from a bundle against the
// same serialized file loose on disk.

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundleLoad/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/AssetBundleLoad/Fuzz/BundleFiles.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/GameObjectTestSupport.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
// The 64 MiB fit zlib's 32-bit length, so one crc32 call covers them; both CRC benchmarks report
// this uncompressed size, which makes their rates comparable.
constexpr size_t kCRCBundleSize = size_t(64) << 20;
// Chunk size of both archives: the 64 MiB of CRC data make 512 chunks of 128 KiB.
constexpr uint64_t kChunk = 131072;
// Two objects (a game object and its transform) per asset.
constexpr int kAssetCount = 5000;

// Filled once by main before the benchmarks run and only read by them, so the peers work on the
// same bytes.
struct Fixture
{
    TempFolder folder;
    std::vector<uint8_t> crcData;
    uint32_t crc = 0;
    std::string crcBundle;
    std::string manyBundle;
    std::string manyLoose;
};
Fixture* s_Fixture = nullptr;

// Text-like bytes with a noisy stretch now and then, as game data is.
std::vector<uint8_t> MakeData(size_t size)
{
    // The seed is fixed, so each run gets the same bytes. Every eighth 64 KiB stretch is noise,
    // the first from offset 458752 to 524287; elsewhere a byte is 'a' plus 0 to 15 plus 0 to 6, so
    // between 'a' and 'v'.
    std::vector<uint8_t> out(size);
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1103515245u + 12345u;
        const bool noise = (i >> 16) % 8 == 7;
        out[i] = noise ? static_cast<uint8_t>(state >> 24) : static_cast<uint8_t>('a' + (state >> 28) + (i % 7));
    }
    return out;
}

void DestroyAlive()
{
    dynamic_array<Object*> alive(MemLabel::BaseObject);
    Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
    DestroyTellingGameObjectsFirst(alive);
}

void BM_CheckCRCLz4Bundle(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto* operation = new AssetBundleLoadFromAsyncOperation("crc");
        operation->SetExpectedCRC(s_Fixture->crc);
        // With an expected CRC set, 0 means that the data was also verified, so a mismatch ends in
        // the error too.
        if (operation->OpenArchive(s_Fixture->crcBundle.c_str(), 0) != 0)
            state.SkipWithError("CRC pass failed");
        // No managed request takes its reference here, so the benchmark gives up both.
        operation->Release();
        operation->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCRCBundleSize));
}
BENCHMARK(BM_CheckCRCLz4Bundle)->Unit(benchmark::kMillisecond);

void BM_ZlibCRC32InMemory(benchmark::State& state)
{
    for (auto _ : state)
    {
        // DoNotOptimize below keeps the otherwise unused result, and with it the call, from being
        // removed.
        const uLong crc = crc32(0L, s_Fixture->crcData.data(), static_cast<uInt>(s_Fixture->crcData.size()));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCRCBundleSize));
}
BENCHMARK(BM_ZlibCRC32InMemory)->Unit(benchmark::kMillisecond);

void BM_Load10kObjectsFromBundle(benchmark::State& state)
{
    PersistentManager& manager = GetPersistentManager();
    for (auto _ : state)
    {
        auto* operation = new AssetBundleLoadFromAsyncOperation("many");
        operation->DisableCompatibilityChecks();
        // Integrated directly rather than queued, so no preload manager scheduling is in the time.
        if (operation->OpenArchive(s_Fixture->manyBundle.c_str(), 0) != 0 || !operation->IntegrateArchive())
            state.SkipWithError("bundle load failed");
        // Read before the releases, after which the operation may no longer be touched.
        const InstanceID bundle = operation->GetBundleInstanceID();
        operation->Release();
        operation->Release();
        // The path is the mounted archive's folder followed by the node's name, so it has to match
        // the "CAB-many" node of MakeManyObjectsBundle.
        manager.LoadFileCompletelyByPath("archive:/CAB-many/CAB-many");
        state.PauseTiming();
        // Untimed, but needed in every iteration: the next one mounts the same bundle again.
        UnloadAssetBundle(dynamic_cast<AssetBundle*>(Object::IDToPointer(bundle)), true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Load10kObjectsFromBundle)->Unit(benchmark::kMillisecond);

void BM_Load10kObjectsLoose(benchmark::State& state)
{
    PersistentManager& manager = GetPersistentManager();
    for (auto _ : state)
    {
        manager.LoadFileCompletelyByPath(s_Fixture->manyLoose.c_str());
        state.PauseTiming();
        // There is no bundle to unload here, so the objects are found and destroyed directly, then
        // the stream is dropped so that the next iteration reads the file anew.
        DestroyAlive();
        manager.UnloadStream(s_Fixture->manyLoose.c_str(), true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Load10kObjectsLoose)->Unit(benchmark::kMillisecond);

bool MakeFixture(Fixture& fixture)
{
    fixture.crcData = MakeData(kCRCBundleSize);
    // Taken over the uncompressed bytes, the same ones that are stored as the bundle's only node.
    fixture.crc = static_cast<uint32_t>(crc32(0L, fixture.crcData.data(), static_cast<uInt>(fixture.crcData.size())));
    fixture.crcBundle = fixture.folder / "crc.bundle";
    if (!WriteBundleArchive(fixture.crcBundle, {BundleNode{"CAB-crc", 0, fixture.crcData}}, kCompressionLz4, false, kChunk))
        return false;
    std::vector<BundleNode> many;
    if (!MakeManyObjectsBundle(kAssetCount, many))
        return false;
    fixture.manyBundle = fixture.folder / "many.bundle";
    fixture.manyLoose = fixture.folder / "many.assets";
    // The loose file is the bundle's only node byte for byte, so it holds the AssetBundle object
    // as well: 10001 objects with 5000 assets.
    return WriteBundleArchive(fixture.manyBundle, many, kCompressionLz4, false, kChunk) &&
           WriteSerializedFileToDisk(fixture.manyLoose.c_str(), many[0].bytes);
}
} // namespace

int main(int argc, char** argv)
{
    // The fixture creates engine objects and serializes them, so the classes and managers have to
    // be up before MakeFixture.
    StartBundleClasses();
    CreateFileSystem();
    CreateAsyncReadManager();
    CreatePersistentManager();
    s_Fixture = new Fixture();
    if (!MakeFixture(*s_Fixture))
    {
        std::fprintf(stderr, "could not write the benchmark bundles\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Objects go before the managers and classes that they were made with.
    DestroyAlive();
    delete s_Fixture;
    DestroyPersistentManager();
    DestroyFileSystem();
    StopBundleClasses();
    return 0;
}
