#pragma once

// Native bodies of System.String's internal calls.

#include <cstdint>

struct TarvicArray;
struct System_String;

namespace tarvic::icalls::mscorlib::System
{
struct String
{
    // The shared empty string for 0, else a string whose units are not set
    // (its terminator is).
    static System_String* AllocateUninitialized(int32_t length);
    // The parts of the string between separators, at most count of them; bit 0
    // of options drops empty parts. The last part keeps the rest of the string.
    static TarvicArray* InternalSplit(System_String* self, TarvicArray* separator, int32_t count, int32_t options);
    // Every constructor is turned into a call of CreateString by the
    // converter; reaching this one is an error.
    static void RedirectToCreateString();
};
} // namespace tarvic::icalls::mscorlib::System
