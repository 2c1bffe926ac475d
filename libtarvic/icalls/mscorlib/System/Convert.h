#pragma once

// Base64 decoding for System.Convert. Failures raise System.FormatException
// with "Invalid character found.", "Invalid length." or "Invalid format.";
// no partial array is ever returned.

#include <cstdint>

struct TarvicArray;
struct System_String;

namespace tarvic::icalls::mscorlib::System
{
struct Convert
{
    static TarvicArray* FromBase64String(System_String* text, bool allowWhitespaceOnly);
    static TarvicArray* Base64ToByteArray(char16_t* chars, int32_t count, bool allowWhitespaceOnly);
};
} // namespace tarvic::icalls::mscorlib::System
