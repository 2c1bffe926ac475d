// Writes the player start entry's seed corpus: the bundles the data tool builds
// from the descriptions named on the command line, loose and packed, with the
// metadata of the program in --managed=<Managed folder>.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/Player/Fuzz/PlayerDataFolder.h"
#include "tools/DataTool/DataTool.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"

KORVA_SEED_WRITER(PlayerStartSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>& arguments)
                         {
                             // All or nothing: any description, build or read that fails returns
                             // an empty corpus and drops the seeds already made.
                             SeedCorpus corpus;
                             const std::string folder = MakeFuzzFolder("player-start-seeds");
                             const std::string kManaged = "--managed=";
                             std::string managed;
                             std::vector<std::string> descriptions;
                             for (const std::string& argument : arguments)
                             {
                                 // rfind from position 0 matches only a prefix, so "--managed=/x"
                                 // yields "/x". The last such argument wins, and its place among
                                 // the descriptions does not matter, because building starts after
                                 // this loop. Anything else is taken as a description's path.
                                 if (argument.rfind(kManaged, 0) == 0)
                                     managed = argument.substr(kManaged.size());
                                 else
                                     descriptions.push_back(argument);
                             }
                             for (const std::string& path : descriptions)
                             {
                                 DataDescription description;
                                 std::string error, summary;
                                 if (!ReadDataDescription(path, description, error))
                                 {
                                     std::fprintf(stderr, "%s\n", error.c_str());
                                     return SeedCorpus();
                                 }
                                 // Each description is read once and built twice, loose first, so
                                 // three descriptions give six seeds.
                                 for (const bool pack : {false, true})
                                 {
                                     // The corpus grows by exactly one seed per build, so its size
                                     // gives every bundle a folder of its own: bundle0, bundle1
                                     // and so on. Skipping a push would make the next build reuse
                                     // a folder.
                                     const std::string bundle = folder + "/bundle" + std::to_string(corpus.size());
                                     DataBuildOptions options;
                                     options.pack = pack;
                                     options.managedFolder = managed;
                                     if (!BuildDataBundle(description, bundle, options, summary, error))
                                     {
                                         std::fprintf(stderr, "%s\n", error.c_str());
                                         return SeedCorpus();
                                     }
                                     std::vector<PlayerDataFile> files;
                                     for (const auto& item : std::filesystem::recursive_directory_iterator(bundle))
                                     {
                                         // Directories are not stored; the fuzz entry creates them
                                         // again from the file paths.
                                         if (!item.is_regular_file())
                                             continue;
                                         PlayerDataFile file;
                                         // Relative to the bundle, because IsPlayerDataPath
                                         // refuses a leading slash and the files are later written
                                         // under another folder.
                                         file.first = std::filesystem::relative(item.path(), bundle).string();
                                         if (!ReadWholeFile(item.path().string(), file.second))
                                             return SeedCorpus();
                                         files.push_back(std::move(file));
                                     }
                                     // Directory iteration has no fixed order; sorting by path
                                     // keeps a seed's bytes the same for the same files.
                                     std::sort(files.begin(), files.end());
                                     // The encoder applies no limits, so a bundle of more than 64
                                     // files or 8 MiB would still become a seed, but
                                     // DecodePlayerDataFiles would refuse it and the player would
                                     // never start on it.
                                     corpus.push_back(EncodePlayerDataFiles(files));
                                 }
                             }
                             std::error_code error;
                             // The error_code overload does not throw on a failed removal, and the
                             // result is ignored, so the finished corpus is still returned.
                             std::filesystem::remove_all(folder, error);
                             return corpus;
                         });
}
