#pragma once

#include <cstdint>

// 32-bit hash of a zero-terminated string: FNV-1a over the bytes taken as signed
// chars, then an avalanche finish. A null pointer hashes like the empty string.
uint32_t HashCString(const char* text);
