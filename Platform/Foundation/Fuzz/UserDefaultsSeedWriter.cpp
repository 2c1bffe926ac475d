// Writes the user-defaults entry's seed corpus: store files that the store itself
// writes (keys and strings with every escaped byte, integers of every kind,
// floats, dates), the same files in version 1's form (its header and its three
// codes, for the values it has), and each one cut inside its last line.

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
        const char kinds[] = "cCsSiIlLqQ";
        for (const char* kind = kinds; *kind != '\0'; ++kind)
            store.SetInteger(std::string("kind@") + *kind, *kind == 'Q' ? -1 : 1, *kind);
        store.SetDate("when", 0.0);
        seeds.push_back(ReadFile(path));
    }
    // Version 1 held strings, 64-bit integers and doubles only.
    for (size_t i = 0, written = seeds.size(); i < written; ++i)
    {
        std::string text(seeds[i].begin(), seeds[i].end());
        if (text.find("\nD ") != std::string::npos || text.find("\nc ") != std::string::npos)
            continue;
        text.replace(0, 20, "KorvaUserDefaults 1\n");
        for (const auto& [from, to] : {std::pair<const char*, const char*>{"\n* ", "\ns "}, {"\nq ", "\ni "}, {"\nd ", "\nf "}})
        {
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
                text.replace(at, 3, to);
        }
        seeds.emplace_back(text.begin(), text.end());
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

KORVA_SEED_WRITER(UserDefaultsSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
