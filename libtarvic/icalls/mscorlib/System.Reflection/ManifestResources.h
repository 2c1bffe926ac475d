#pragma once

// The manifest-resource file of an image, "<image>-resources.dat" in the data
// folder's "Resources" folder. Little-endian 32-bit numbers: header size H
// (bytes from offset 4 to the data), count N, N entries {data size, name
// length L, L name bytes}, then the data of each entry in entry order from
// offset 4 + H.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarvic::icalls::mscorlib
{
struct ManifestResourceEntry
{
    std::string name;
    uint32_t offset; // from the file's start
    uint32_t size;
};

// The entries of a file's bytes. The file comes from outside: a header or an
// entry that runs past the end, or data that does, gives false (logged) and
// no entries.
bool ReadManifestResources(const uint8_t* data, size_t size, std::vector<ManifestResourceEntry>& entries);

// The bytes of a well-formed file holding the named resources in order.
std::vector<uint8_t> WriteManifestResources(const std::vector<std::pair<std::string, std::string>>& resources);
} // namespace tarvic::icalls::mscorlib
