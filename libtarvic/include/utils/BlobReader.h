#pragma once

#include <cstdint>

struct TarvicString;

namespace tarvic::utils
{
// Makes the managed string of UTF-8 bytes; the runtime core installs it at
// start-up. Until it does, string constants cannot be read.
using BlobStringFactory = TarvicString* (*)(const char* utf8, uint32_t byteCount);
void SetBlobStringFactory(BlobStringFactory factory);

// Reads a metadata constant of the given element type (ECMA-335 codes) into
// output: 0 on success, -1 for a type it does not read (output untouched).
// Numbers are copied as stored (little-endian); a string constant is a signed
// 32-bit byte length and that many UTF-8 bytes; class, generic-instance, object
// and array constants are null references.
int ReadBlobConstant(int elementType, const char* blob, void* output);
} // namespace tarvic::utils
