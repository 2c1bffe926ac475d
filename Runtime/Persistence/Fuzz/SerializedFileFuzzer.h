#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The fuzz entry of the serialized-file reader: opens the bytes as a serialized
// file held in memory and, when it opens, reads every listed object.
int SerializedFileFuzzerEntry(const uint8_t* data, size_t size);

// Files that the tool writer makes, one per layout the reader knows: the seed
// corpus of the fuzzer.
std::vector<std::vector<uint8_t>> MakeSerializedFileSeedCorpus();

// Undoes the start-up the entry did on its first call.
void ShutdownSerializedFileFuzzer();
