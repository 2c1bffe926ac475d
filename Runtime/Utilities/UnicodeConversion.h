#pragma once

#include <cstddef>
#include <cstdint>

// Conversion between UTF-8 bytes and UTF-16 code units (uint16_t, the engine's
// UTF16Char). Re-entrant, no state.

// Decodes UTF-8 into at most byteCount units, which the caller provides. Characters
// above U+FFFF become surrogate pairs (a four-byte sequence gives two units, so the
// room always suffices). An incomplete but so far legal sequence at the very end is
// dropped and the call succeeds. Any illegal sequence (a stray continuation byte,
// an overlong or surrogate form, a value above U+10FFFF, a lead byte 0xC0, 0xC1 or
// above 0xF4, a sequence broken off before its end) fails the whole conversion:
// false with unitCount 0.
bool ConvertUTF8ToUTF16(const char* utf8, size_t byteCount, uint16_t* output, size_t& unitCount);

// Encodes UTF-16 into at most 4 x unitCount bytes, which the caller provides. A high
// surrogate followed by a low one is one character; an unpaired surrogate is encoded
// as it is (three bytes), so nothing of the text is lost. True with the byte count;
// false with 0 only for a missing buffer.
bool ConvertUTF16ToUTF8(const uint16_t* utf16, size_t unitCount, char* output, size_t& byteCount);
