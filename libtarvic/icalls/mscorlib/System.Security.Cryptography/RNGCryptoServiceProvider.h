#pragma once

// The random generator of the class library's cryptographic provider, over
// the runtime's "/dev/urandom" descriptor. A seed never influences it.

#include <cstdint>

struct TarvicArray;

namespace tarvic::icalls::mscorlib::System::Security::Cryptography
{
struct RNGCryptoServiceProvider
{
    static bool RngOpen();
    // The provider, or null when the device is not open.
    static intptr_t RngInitialize(TarvicArray* seed);
    // The whole array filled; a failing provider is replaced once, and null
    // comes back when the fresh one fails too.
    static intptr_t RngGetBytes(intptr_t handle, TarvicArray* data);
    static void RngClose(intptr_t handle);
};
} // namespace tarvic::icalls::mscorlib::System::Security::Cryptography
