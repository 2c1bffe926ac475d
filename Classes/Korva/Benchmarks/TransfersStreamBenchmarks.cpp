// A 32 MiB bundle (the prefab bundle and an incompressible 32 MiB file, packed
// by the archive tool in LZ4 chunks) fed in 64 KiB chunks through the download
// stream and completed by the frame step, against the same chunks fed to the
// stream load operation directly. Both load the bundle and unload it; neither
// uses the disk cache, so the difference is the stream's own work.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Classes/Korva/WWWAssetBundleStream.h"
#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"
#include "Runtime/AssetBundleLoad/Fuzz/BundleFiles.h"
#include "Runtime/AssetBundleLoad/Tests/BundleTestSupport.h"
#include "Runtime/AssetBundleStream/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/Tests/LoadingTestSupport.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "tools/ArchiveTool/ArchiveTool.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
constexpr size_t kChunk = 64 * 1024;

// The engine's loading state and the packed archive, made once for the run.
const std::string& Archive()
{
    static const std::string* s_Archive = []
    {
        static FileSystemScope s_FileSystem;
        static TempFolder s_Folder;
        StartBundleClasses();
        RegisterDefaultTypeConverters();
        CreateAsyncReadManager();
        CreatePersistentManager();
        GetPreloadManager();
        PrefabBundles prefabs;
        auto* archive = new std::string();
        if (!MakePrefabBundles(prefabs))
            return archive;
        const std::string folder = s_Folder.Path() + "/in";
        MakeFolder(folder);
        for (const BundleNode& node : prefabs.b0)
            WriteWholeFile(folder + "/" + node.path, node.bytes);
        Bytes blob(32u << 20);
        std::mt19937 random(102);
        for (uint8_t& byte : blob)
            byte = static_cast<uint8_t>(random());
        WriteWholeFile(folder + "/blob.bin", blob);
        std::string summary, error;
        if (PackFolder(folder, folder + ".korva", ArchivePackMode::kLz4Chunks, 1, summary, error))
        {
            Bytes packed = ReadWholeFile(folder + ".korva");
            archive->assign(packed.begin(), packed.end());
        }
        return archive;
    }();
    return *s_Archive;
}

// Loads what the operation read, then unloads it so the next pass starts clean.
bool LoadAndUnload(AssetBundleLoadFromStreamAsyncOperation& operation)
{
    RunPreloadFrames(operation);
    RunPreloadFramesUntilIdle();
    auto* bundle = dynamic_cast<AssetBundle*>(Object::IDToPointer(operation.GetBundleInstanceID()));
    if (bundle == nullptr)
        return false;
    UnloadAssetBundle(bundle, true);
    return true;
}

void StreamFeed32MiB(benchmark::State& state)
{
    const std::string& archive = Archive();
    for (auto _ : state)
    {
        auto* stream = new WWWAssetBundleStream("http://127.0.0.1/big.bundle", 0, 0, 0, false);
        stream->Retain();
        for (size_t at = 0; at < archive.size(); at += kChunk)
            stream->Feed(archive.data() + at, static_cast<int32_t>(std::min(kChunk, archive.size() - at)), false);
        stream->Feed(nullptr, 0, true);
        CompleteFinishedAssetBundleStreams();
        if (stream->IsFailed() || !LoadAndUnload(*stream->GetOperation()))
            state.SkipWithError(stream->GetError().c_str());
        stream->Release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * archive.size()));
}
BENCHMARK(StreamFeed32MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void OperationFeed32MiB(benchmark::State& state)
{
    const std::string& archive = Archive();
    for (auto _ : state)
    {
        auto* operation = new AssetBundleLoadFromStreamAsyncOperation("http://127.0.0.1/big.bundle");
        operation->SetThreadedConversion(true);
        bool fed = true;
        for (size_t at = 0; at < archive.size() && fed; at += kChunk)
            fed = operation->FeedData(archive.data() + at, std::min(kChunk, archive.size() - at));
        if (fed && operation->FinishFeed())
        {
            GetPreloadManager().AddToQueue(operation);
            if (!LoadAndUnload(*operation))
                state.SkipWithError("the bundle did not load");
        }
        else
            state.SkipWithError(operation->GetErrorMessage().c_str());
        // The two references the operation holds after its construction.
        operation->Release();
        operation->Release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * archive.size()));
}
BENCHMARK(OperationFeed32MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
BENCHMARK_MAIN();
