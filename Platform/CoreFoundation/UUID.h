#pragma once

#include <cstdint>

// The platform's UUID creation: 16 random bytes from the kernel's random source,
// laid out as a version-4 UUID. False when the kernel gives no random bytes.
bool CreateRandomUUIDBytes(uint8_t bytes[16]);
