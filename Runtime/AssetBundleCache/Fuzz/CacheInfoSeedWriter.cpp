// Writes the item info reader entry's seed corpus: info files our writer makes, and
// the cache's index info file.

#include <string>

#include "Platform/Foundation/FileManager.h"
#include "Runtime/AssetBundleCache/CachingManager.h"
#include "Runtime/Files/FileSystem.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"

KORVA_SEED_WRITER(CacheInfoSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>&)
                         {
                             CreateFileSystem();
                             // The returned folder serves two ends: each list's info file is
                             // written straight into it, and later it stands in as the Library
                             // folder.
                             const std::string folder = MakeFuzzFolder("cacheinfo-seeds");
                             SeedCorpus seeds;
                             // One name, several names and none, so the seeds cover a count line
                             // of 1, 3 and 0.
                             const std::vector<std::vector<EngineString>> lists = {{"__data"}, {"__data", "extra", "more"}, {}};
                             for (const std::vector<EngineString>& names : lists)
                             {
                                 std::vector<uint8_t> bytes;
                                 // Every list overwrites the same "__info", so the bytes are read
                                 // back at once. A failed write adds no seed, where reading anyway
                                 // could pick up the file of the list before.
                                 if (WriteCacheInfoFileWithTime(folder.c_str(), names, 1700000000) > 0 &&
                                     ReadWholeFile(folder + "/__info", bytes))
                                     seeds.push_back(bytes);
                             }
                             // The cache folder's own info file, from a cache in a Library folder there.
                             FileManager::SetFolderPath(FileManager::Folder::Library, folder.c_str());
                             {
                                 // The inner block ends the cache's life before the Library folder
                                 // is reset and the file system destroyed.
                                 Cache cache;
                                 cache.ReadIndex("Shared", false);
                                 // With an empty item name the path is that of the cache's own
                                 // folder, where its index info file lies.
                                 const EngineString shared = cache.GetFolderPath("", true);
                                 cache.WriteIndexInfoFile(true);
                                 std::vector<uint8_t> bytes;
                                 if (ReadWholeFile(std::string(shared.c_str()) + "/__info", bytes))
                                     seeds.push_back(bytes);
                             }
                             // Null takes the override back.
                             FileManager::SetFolderPath(FileManager::Folder::Library, nullptr);
                             DestroyFileSystem();
                             return seeds;
                         });
}
