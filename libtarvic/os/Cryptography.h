#pragma once

#include <cstdint>

namespace tarvic::os
{
// Random bytes from "/dev/urandom", whose descriptor is kept for the process.
class Cryptography
{
public:
    static bool OpenCryptographyProvider();
    // The kept descriptor, or 0 when none is open.
    static void* GetCryptographyProvider();
    static bool FillBufferWithRandomBytes(void* provider, uint32_t count, unsigned char* buffer);
    static void ReleaseCryptographyProvider(void* provider);
};
} // namespace tarvic::os
