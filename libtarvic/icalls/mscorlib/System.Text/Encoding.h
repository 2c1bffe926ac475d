#pragma once

// The default code page of System.Text.Encoding.

#include <cstdint>

struct System_String;

namespace tarvic::icalls::mscorlib::System::Text
{
struct Encoding
{
    // On entry *codePage says whether a name is wanted; on exit it holds the
    // code of the system character set (-1 when unknown, with 0x10000000 added
    // for a UTF-8 set). The result is the set's name when a name was wanted
    // and the code is unknown, otherwise null.
    static System_String* GetInternalCodePage(int32_t* codePage);
    // The code of a character-set name, as GetInternalCodePage computes it.
    static int32_t CodePageOf(const char* characterSet);
};
} // namespace tarvic::icalls::mscorlib::System::Text
