#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Numbers to text and back, and bytes to hexadecimal text and back. The number
// forms go through a 255-byte buffer, so they are cut at 254 characters.

std::string IntToString(int32_t value);
std::string UnsignedIntToString(uint32_t value);
std::string Int64ToString(int64_t value);
std::string UnsignedInt64ToString(uint64_t value);
// "%f" of the value; float arguments are widened.
std::string FloatToString(double value);

// The system's atol of the text, truncated to 32 bits.
int32_t StringToInt(const char* text);
// strtoll of the text in base 10: leading white space, an optional sign, the
// digits up to the first other byte; 0 without digits, and past the 64-bit range
// the nearest end of it.
int64_t StringToInt64(const char* text);
// strtoull of the text in base 10.
uint64_t StringToUInt64(const char* text);
// An optional sign, digits, and an optional "." with fraction digits; no exponent,
// white space, "inf" or "nan". consumed, when given, receives the bytes read.
float StringToFloatSimple(const char* text, size_t* consumed = nullptr);

// Two characters per output byte, high four bits first; upper and lower case are
// both read. Nothing is validated and no terminator is expected: the caller
// checks that the text holds 2 x byteCount characters first.
void HexStringToBytes(const char* hex, size_t byteCount, void* bytes);
// Two lower-case characters per byte into out; no terminator is written.
void BytesToHex(const void* bytes, size_t byteCount, char* out);
std::string BytesToHexString(const void* bytes, size_t byteCount);
