// Writes the user-defaults entry's seed corpus: store files that the store itself
// writes (keys and strings with every escaped byte, integers, floats), and each
// one cut inside its last line.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Platform/Foundation/UserDefaults.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedInput ReadFile(const std::string& path)
{
    SeedInput contents;
    ReadWholeFile(path, contents);
    return contents;
}

SeedCorpus MakeSeeds()
{
    const std::string folder = MakeFuzzFolder("userdefaults-seeds");
    const std::string path = folder + "/UserDefaults.prefs";
    SeedCorpus seeds;
    {
        UserDefaults store(path);
        store.SetString("name", "Player One");
        seeds.push_back(ReadFile(path));
        store.SetInteger("highscore", -9223372036854775807LL - 1);
        store.SetFloat("volume", 0.75);
        store.SetString(std::string("tab\tnew\nline\\back\0zero", 23), std::string("\r\n\t\\\0", 5));
        seeds.push_back(ReadFile(path));
        store.SetFloat("tiny", 4.9406564584124654e-324);
        store.SetInteger("count", 42);
        store.Remove("name");
        seeds.push_back(ReadFile(path));
    }
    const size_t whole = seeds.size();
    for (size_t i = 0; i < whole; ++i)
    {
        if (seeds[i].size() > 2)
            seeds.emplace_back(seeds[i].begin(), seeds[i].end() - 2);
    }
    unlink(path.c_str());
    rmdir(folder.c_str());
    return seeds;
}
} // namespace

int main(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
