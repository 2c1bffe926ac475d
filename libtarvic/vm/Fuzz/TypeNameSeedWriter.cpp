// Writes the type-name entry's seed corpus: names in every form the parser
// reads (nesting, arguments bracketed and bare, pointers, arrays, by-ref,
// assembly properties) and every cut of each, so the replay also ends inside
// each construct.

#include <string>
#include <vector>

#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
std::vector<std::string> MakeNames()
{
    const std::string corlib = "mscorlib, Version=2.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
    std::vector<std::string> names = {
        "System.Int32",
        "  System.Int32[]",
        "System.Int32[,][*]&",
        "System.Int32*[ , ]",
        "N.Outer+Inner`1+Deeper",
        "Odd\\+Name\\[x\\]",
        "System.Collections.Generic.Dictionary`2[System.String,System.Int32]",
        "System.Collections.Generic.List`1[[System.Int32, " + corlib + "]][], Mini",
        "Pair`2[ [A.B, Asm], C.D[] ]",
        "System.Int32, " + corlib + ", PublicKey=null",
        "System.Int32, mscorlib, Version=1.2, Culture=neutral",
        "System.Int32, mscorlib, PublicKeyToken=abc",
    };
    std::string nested = "T";
    for (int depth = 0; depth < 9; ++depth)
        nested = "G`1[[" + nested + ", A]]";
    names.push_back(nested);
    return names;
}
} // namespace

KORVA_SEED_WRITER(TypeNameSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>&)
                         {
                             SeedCorpus seeds;
                             for (const std::string& name : MakeNames())
                             {
                                 for (size_t cut = 1; cut <= name.size(); ++cut)
                                 {
                                     SeedInput seed;
                                     AppendText(seed, name.substr(0, cut));
                                     seeds.push_back(seed);
                                 }
                             }
                             return seeds;
                         });
}
