#pragma once

// Managed strings as the class model makes them (string literals).

#include <cstdint>

struct TarvicString;

namespace tarvic::vm
{
class String
{
public:
    // A string of the UTF-8 bytes; length 0 gives the shared empty string.
    static TarvicString* NewLen(const char* utf8, uint32_t length);
};
} // namespace tarvic::vm
