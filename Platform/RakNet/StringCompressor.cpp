#include "Platform/RakNet/StringCompressor.h"

#include <algorithm>
#include <cstdint>

#include "Platform/RakNet/BitStream.h"

namespace RakNet
{
namespace
{
// The text's byte count, read; false (the position as it was) when the count
// runs past the stream or past the limit's longest UTF-8 form (a character
// takes at most four bytes).
bool ReadTextByteCount(BitStream& input, size_t maximumCharacters, uint16_t& byteCount)
{
    const size_t start = input.GetReadOffset();
    if (!input.Read(byteCount))
        return false;
    if (byteCount > std::min(maximumCharacters, StringCompressor::kMaximumCharacters) * 4 ||
        byteCount * size_t{8} > input.GetNumberOfUnreadBits())
    {
        input.SetReadOffset(start);
        return false;
    }
    return true;
}
} // namespace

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
    uint16_t byteCount = 0;
    if (!ReadTextByteCount(input, maximumCharacters, byteCount))
        return false;
    // The bytes are there: the text is only changed once the read cannot fail.
    text.resize(byteCount);
    input.ReadBytes(text.data(), byteCount);
    return true;
}

bool StringCompressor::DecodeString(std::string_view& text, std::string& buffer, size_t maximumCharacters, BitStream& input)
{
    uint16_t byteCount = 0;
    if (!ReadTextByteCount(input, maximumCharacters, byteCount))
        return false;
    if (input.GetReadOffset() % 8 == 0)
    {
        text = std::string_view(reinterpret_cast<const char*>(input.GetData()) + input.GetReadOffset() / 8, byteCount);
        input.IgnoreBytes(byteCount);
        return true;
    }
    buffer.resize(byteCount);
    input.ReadBytes(buffer.data(), byteCount);
    text = buffer;
    return true;
}
} // namespace RakNet
