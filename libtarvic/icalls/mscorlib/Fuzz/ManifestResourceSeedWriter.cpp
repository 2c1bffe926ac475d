// Writes the manifest-resource entry's seed corpus: files of our writer with
// no, one and several resources (empty ones and names of every length
// included), and cuts of one of them that end inside each field.

#include <string>
#include <utility>
#include <vector>

#include "libtarvic/icalls/mscorlib/System.Reflection/ManifestResources.h"
#include "tools/FuzzSupport/SeedCorpus.h"

KORVA_SEED_WRITER(ManifestResourceSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>&)
                         {
                             using Resources = std::vector<std::pair<std::string, std::string>>;
                             const std::vector<Resources> files = {
                                 {},
                                 {{"text.txt", "hello"}},
                                 {{"a", "abc"}, {"b", "hello"}, {"", ""}, {"Resources/Strings.resources", std::string(300, 'x')}},
                             };
                             SeedCorpus seeds;
                             for (const Resources& resources : files)
                                 seeds.push_back(tarvic::icalls::mscorlib::WriteManifestResources(resources));
                             const SeedInput whole = seeds.back();
                             for (size_t cut = 0; cut < 40 && cut < whole.size(); cut += 3)
                                 seeds.emplace_back(whole.begin(), whole.begin() + long(cut));
                             return seeds;
                         });
}
