#pragma once

// A player bundle's files as one fuzz input, and back: each file is a 16-bit
// path length, the path (relative, under the bundle), a 32-bit size and the
// bytes, little-endian. The reader keeps to safe paths and bounded sizes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using PlayerDataFile = std::pair<std::string, std::vector<uint8_t>>;

// False for a path the reader would not write: empty, absolute, with "." or
// ".." parts, or characters outside letters, digits, ' ', '.', '_', '-', '/'.
bool IsPlayerDataPath(const std::string& path);

std::vector<uint8_t> EncodePlayerDataFiles(const std::vector<PlayerDataFile>& files);

// At most 64 files of 8 MiB in all; false for input it cannot read whole.
bool DecodePlayerDataFiles(const uint8_t* data, size_t size, std::vector<PlayerDataFile>& files);
