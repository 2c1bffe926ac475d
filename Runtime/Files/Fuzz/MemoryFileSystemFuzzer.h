#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The fuzz entry of the memory file system: the bytes are a script of operations
// (create, open in each mode, write, read, seek, set length, close, copy, move,
// delete, enumerate) on "mem:/" paths made of separators, dots, backslashes and
// mixed-case names, run on a fresh mounted instance. After every operation it
// checks that Exists agrees with a recursive enumeration and that every open file
// still holds exactly the bytes it should, and after a copy, done or refused,
// that every file of its source keeps its bytes; a broken check aborts.
int MemoryFileSystemFuzzerEntry(const uint8_t* data, size_t size);

// Scripts that the fuzzer's own encoder writes, one per behaviour worth starting
// from: the seed corpus.
std::vector<std::vector<uint8_t>> MakeMemoryFileSystemSeedCorpus();

// Undoes the start-up the entry did on its first call.
void ShutdownMemoryFileSystemFuzzer();
