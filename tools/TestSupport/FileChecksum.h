#pragma once

// The checksum goldens record of the files that made them (font files, say).

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

// FNV-1a of a file's bytes, as hexadecimal.
inline std::string FileChecksum(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    uint64_t hash = 1469598103934665603ull;
    for (std::istreambuf_iterator<char> it(file), end; it != end; ++it)
        hash = (hash ^ static_cast<unsigned char>(*it)) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return text;
}
