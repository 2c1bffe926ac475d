#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The fuzz entry of the archive reader: mounts the bytes through an adapter entry
// over a memory file, then opens, reads and seeks every node and lists the tree.
int ArchiveFuzzerEntry(const uint8_t* data, size_t size);

// Archives our writer and the tools' compressors make, one per layout and codec,
// plus hand-built legacy forms: the seed corpus.
std::vector<std::vector<uint8_t>> MakeArchiveSeedCorpus();
