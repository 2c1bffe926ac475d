#pragma once

#include <cstdint>

// What the engine core needs of the managed runtime's strings. The runtime
// installs its two calls at start-up; until it does, managed strings cannot
// be read and callers treat them as empty.
struct TarvicString;

using UTF16Char = uint16_t;

struct ManagedStringCalls
{
    // Length in UTF-16 code units.
    int32_t (*tarvic_string_length)(TarvicString* string);
    // The UTF-16 characters, valid while the string lives.
    UTF16Char* (*tarvic_string_chars)(TarvicString* string);
};

// The calls stay the caller's; null uninstalls them.
void SetManagedStringCalls(const ManagedStringCalls* calls);
const ManagedStringCalls* GetManagedStringCalls();
