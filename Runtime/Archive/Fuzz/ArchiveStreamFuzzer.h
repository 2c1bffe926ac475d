#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The stream converter's fuzz entry: a four-byte pattern (threaded or not, and the
// seed of the piece sizes), then the archive bytes to feed.
int ArchiveStreamFuzzerEntry(const uint8_t* data, size_t size);

constexpr size_t kArchiveStreamPatternSize = 4;

// Archives of every layout and codec from our writers, each behind patterns for
// both ways of running: the seed corpus.
std::vector<std::vector<uint8_t>> MakeArchiveStreamSeedCorpus();
