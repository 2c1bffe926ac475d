#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What a fuzz program gives the replay main (FuzzReplayMain.cpp), which
// korva_add_fuzzer links when the program is not built with libFuzzer: the entry
// LLVMFuzzerTestOneInput, the seed corpus our own writers make, and the entry's
// clean-up.
struct FuzzReplayEntry
{
    // Seed files are written as "seed<N>" followed by this.
    const char* seedSuffix;
    std::vector<std::vector<uint8_t>> (*makeSeeds)();
    // Undoes the start-up the entry did on its first call; null when none.
    void (*shutdown)();
};

// Defined once by each fuzz program built with the replay main.
extern const FuzzReplayEntry kFuzzReplayEntry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
