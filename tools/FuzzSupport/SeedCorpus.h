#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/FuzzSupport/FuzzEntry.h"

// The seed corpora of the fuzz entries: inputs our own writers make, written
// into a folder that the fuzzer (or the corpus replay) starts from.

using SeedInput = std::vector<uint8_t>;
using SeedCorpus = std::vector<SeedInput>;

// Writes each seed as <folder>/seed-<n>; false, with the reason on standard
// error, when the folder is missing or a file cannot be written.
bool WriteSeedCorpus(const std::string& folder, const SeedCorpus& seeds);

// The body of a seed writer (KORVA_SEED_WRITER, FuzzEntry.h): `writer
// [option...] <folder>`. The maker gets the options; an empty corpus is a
// failure.
int RunSeedWriter(int argc, char** argv, const std::function<SeedCorpus(const std::vector<std::string>& options)>& make);

// Building inputs from parts.
void AppendBytes(SeedInput& input, const void* bytes, size_t size);
void AppendText(SeedInput& input, const std::string& text);

// A command line as one input: the arguments after the program's name, each
// ended by a NUL.
void AppendArguments(SeedInput& input, const std::vector<std::string>& arguments);
