#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Small services of the fuzz entries and their seed writers.

// Hostile input is expected to be reported: the engine's console output stays
// quiet while an entry runs (log callbacks still see every entry).
void SilenceEngineConsole();
void RestoreEngineConsole();

// A new private folder for files an entry writes, in memory-backed storage where
// the machine has it; aborts when none can be made.
std::string MakeFuzzFolder(const char* name);

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
bool WriteWholeFile(const std::string& path, const void* data, size_t size);

// An input read as a command line: the program's name, then the arguments the
// NUL bytes separate (a last one without its NUL included).
std::vector<std::string> SplitCommandLine(const char* program, const uint8_t* data, size_t size);
