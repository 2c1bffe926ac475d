// Download bytes fed to the bundle stream load in pieces a pattern chooses, into
// the disk cache or into memory; a finished load is integrated with the
// compatibility checks off and unloaded. Nothing of the input may stay mounted,
// registered or locked, and the cache's Temp folder must clean up.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "Platform/Foundation/FileManager.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundleStream/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/AssetBundleCache/CachingManager.h"
#include "Runtime/AssetBundleStream/Fuzz/AssetBundleStreamFuzzer.h"
#include "Runtime/AssetBundleLoad/Fuzz/BundleFiles.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
void StartOnce()
{
    static const bool s_Started = []
    {
        SilenceEngineConsole();
        StartBundleClasses();
        RegisterDefaultTypeConverters();
        CreateFileSystem();
        CreateAsyncReadManager();
        CreatePersistentManager();
        FileManager::SetFolderPath(FileManager::Folder::Library, MakeFuzzFolder("AssetBundleStreamFuzzer").c_str());
        GetCachingManager();
        return true;
    }();
    (void)s_Started;
}

// The cache's index thread reads the folder paths and writes the cache's info:
// it must be done before the next input deletes the cache, and before the
// process's statics go at exit.
void WaitForCacheIndex()
{
    const Cache* cache = GetCachingManager().GetCurrentCache();
    for (int i = 0; cache != nullptr && !cache->IsIndexReady(); ++i)
    {
        if (i == 10000)
            abort();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
} // namespace

KORVA_FUZZ_ENTRY(AssetBundleStreamFuzzer)(const uint8_t* data, size_t size)
{
    if (size < kBundleStreamPatternSize)
        return 0;
    StartOnce();
    const unsigned bits = data[0];
    uint32_t state = uint32_t(data[1]) | (uint32_t(data[2]) << 8) | (uint32_t(data[3]) << 16);
    data += kBundleStreamPatternSize;
    size -= kBundleStreamPatternSize;

    // Every input starts from an empty cache.
    DeleteFileOrDirectory(GetCacheRootPath().c_str());
    GetCachingManager().OpenCache("Shared", CachingManager::kUnlimited);
    GetCachingManager().SetCompressCachedBundles((bits & kBundleStreamUncompressed) == 0);

    auto* operation = new AssetBundleLoadFromStreamAsyncOperation("fuzz");
    operation->SetThreadedConversion((bits & kBundleStreamThreaded) != 0);
    if ((bits & kBundleStreamCached) != 0)
        operation->SetCacheFolderName("fuzz-item");
    if ((bits & kBundleStreamWrongCRC) != 0)
        operation->SetExpectedCRC(1);
    operation->DisableCompatibilityChecks();
    bool fed = true;
    for (size_t at = 0; at < size && fed;)
    {
        state = state * 1664525u + 1013904223u;
        const size_t piece = std::min(size - at, size_t(1 + (state >> 8) % 8192));
        fed = operation->FeedData(data + at, piece);
        at += piece;
    }
    if (fed && operation->FinishFeed())
        operation->IntegrateMainThread();
    const InstanceID id = operation->GetBundleInstanceID();
    operation->Release();
    operation->Release();
    if (!UnloadAndCheckNothingLeft(id))
        abort();
    // No writer is left holding its lock: the Temp folder cleans up whole.
    CleanCachingTempDirectory();
    PathSet temp;
    GetFolderContentsAtPath((GetCacheRootPath() + "/Temp").c_str(), temp, kFolderContentsFullPath);
    if (!temp.empty())
        abort();
    WaitForCacheIndex();
    return 0;
}
