#pragma once

#include <string>
#include <string_view>

namespace RakNet
{
class BitStream;

// Texts on the wire: a uint16 byte count and the UTF-8 bytes, cut after at most
// 4096 characters on a character boundary.
class StringCompressor
{
public:
    static constexpr size_t kMaximumCharacters = 4096;

    static StringCompressor* Instance();

    // The language selects a frequency table in other kits; this one has none,
    // so every language codes the same.
    void EncodeString(const std::string& text, size_t maximumCharacters, BitStream& output, int language = 0);
    // False (the text as it was) when the count runs past the stream or past
    // the limit's longest UTF-8 form.
    bool DecodeString(std::string& text, size_t maximumCharacters, BitStream& input, int language = 0);
    // The same, leaving the text in the stream's own bytes where they start on
    // a byte boundary (the view lasts while the stream's content does), else
    // copied into the buffer.
    bool DecodeString(std::string_view& text, std::string& buffer, size_t maximumCharacters, BitStream& input);
};
} // namespace RakNet
