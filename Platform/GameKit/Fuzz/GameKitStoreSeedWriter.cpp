// Writes the store reader's seed corpus: the presets as the kit writes them,
// one store with scores, achievements and players, and each cut short.

#include <string>
#include <vector>

#include "Platform/GameKit/GameKit.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedCorpus MakeSeeds()
{
    SeedCorpus seeds;
    // These are the names MakePresetStore knows; for any other it leaves an empty store and
    // returns false.
    for (const char* preset : {"signed-in", "sign-in needed", "failing", "empty"})
    {
        GameKit::Store store;
        GameKit::MakePresetStore(preset, store);
        const std::string text = GameKit::WriteStore(store);
        seeds.emplace_back(text.begin(), text.end());
    }
    GameKit::Store played;
    GameKit::MakePresetStore("signed-in", played);
    played.achievements.push_back(GameKit::Achievement{"achievement_level_8", 100.0, false, 1700000000.0, false});
    played.leaderboards[0].scores.push_back(GameKit::Score{"best_level", "T:1", 3, 1700000000.0, 1});
    // A value past 32 bits, so the corpus holds a score that needs the full int64_t. The ranks
    // given here are not written; ReadStore works them out again.
    played.leaderboards[0].scores.push_back(GameKit::Score{"best_level", "G:2", (int64_t(1) << 32) + 5, 1700000100.0, 2});
    const std::string text = GameKit::WriteStore(played);
    seeds.emplace_back(text.begin(), text.end());
    // Taken before the loop, which appends to the same list: 5 whole stores become 10 seeds, the
    // last 5 cut to half their bytes.
    const size_t whole = seeds.size();
    for (size_t i = 0; i < whole; ++i)
        seeds.emplace_back(seeds[i].begin(), seeds[i].begin() + static_cast<std::ptrdiff_t>(seeds[i].size() / 2));
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(GameKitStoreSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
