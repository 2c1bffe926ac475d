#include "Platform/RakNet/StringCompressor.h"

#include <algorithm>
#include <cstdint>

#include "Platform/RakNet/BitStream.h"

namespace RakNet
{
StringCompressor* StringCompressor::Instance()
{
    static StringCompressor s_Compressor;
    return &s_Compressor;
}

void StringCompressor::EncodeString(const std::string& text, size_t maximumCharacters, BitStream& output, int)
{
    maximumCharacters = std::min(maximumCharacters, kMaximumCharacters);
    size_t end = 0;
    for (size_t characters = 0; end < text.size() && characters < maximumCharacters; ++characters)
    {
        // Step over the continuation bytes of one character.
        ++end;
        while (end < text.size() && (static_cast<uint8_t>(text[end]) & 0xC0u) == 0x80u)
            ++end;
    }
    output.Write(static_cast<uint16_t>(end));
    output.WriteBytes(text.data(), end);
}

bool StringCompressor::DecodeString(std::string& text, size_t maximumCharacters, BitStream& input, int)
{
    const size_t start = input.GetReadOffset();
    uint16_t byteCount = 0;
    if (!input.Read(byteCount))
        return false;
    // A character takes at most four bytes.
    if (byteCount > std::min(maximumCharacters, kMaximumCharacters) * 4 || byteCount * size_t{8} > input.GetNumberOfUnreadBits())
    {
        input.SetReadOffset(start);
        return false;
    }
    // The bytes are there: the text is only changed once the read cannot fail.
    text.resize(byteCount);
    input.ReadBytes(text.data(), byteCount);
    return true;
}
} // namespace RakNet
