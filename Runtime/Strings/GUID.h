#pragma once

#include <cstdint>
#include <string>

// A 128-bit identity of assets and caches: four words, filled in memory order
// from the 16 bytes of a UUID.
struct GUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    bool operator==(const GUID& other) const = default;
};

// A new random GUID from the platform's UUID creation.
void NewGUID(GUID& guid);

// 32 lower-case hexadecimal characters: each word, first to last, from its least
// significant four bits to its most significant, so 0x12345678 reads "87654321".
// Temporary cache folders and the cloud services name things with this form.
std::string GUIDToString(const GUID& guid);
