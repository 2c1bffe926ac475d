#pragma once

#include <cstddef>

#include "Runtime/Strings/EngineString.h"

// 40 lower-case hexadecimal characters of the SHA-1 digest of the bytes; an
// empty string, with an error logged, when the digest cannot be computed.
EngineString ComputeSHA1Hex(const void* data, size_t length);
