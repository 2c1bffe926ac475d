/*
 * Turns handshake, data, close and pong messages into length-prefixed byte frames and back again.
 * The encoders return a whole frame, while WriteDataHeader yields just the front of a data frame
 * for a sender that keeps the message bytes elsewhere. On the receiving side FrameDecoder collects
 * stream bytes and cuts frames out of them; a frame's first byte tells the caller which Decode
 * function takes the rest. Encoder and decoder of one kind rely on the same byte offsets, so they
 * have to change together.
 */
#include "Platform/RakNet/Frames.h"

#include <cstring>

namespace RakNet::Frames
{
namespace
{
void PutUInt(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    // Highest byte first: 258 in 4 bytes becomes 0, 0, 1, 2. Bits above the given width are
    // dropped.
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

uint64_t GetUInt(const uint8_t* in, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | in[i];
    return value;
}

std::vector<uint8_t> StartFrame(Kind kind, size_t payloadSize)
{
    std::vector<uint8_t> frame;
    frame.reserve(5 + payloadSize);
    // The length counts the kind byte but not itself, so a pong with 8 payload bytes carries 9.
    PutUInt(frame, payloadSize + 1, 4);
    frame.push_back(static_cast<uint8_t>(kind));
    return frame;
}
} // namespace

std::vector<uint8_t> EncodeHello(const Hello& hello)
{
    // The 16 fixed bytes are the word (4), version (1), purpose (1), GUID (8) and password length
    // (2); DecodeHello reads them at offsets 0, 4, 5, 6 and 14.
    std::vector<uint8_t> frame = StartFrame(Kind::Hello, 16 + hello.password.size());
    PutUInt(frame, kProtocolWord, 4);
    frame.push_back(kProtocolVersion);
    frame.push_back(static_cast<uint8_t>(hello.purpose));
    PutUInt(frame, hello.guid, 8);
    PutUInt(frame, hello.password.size(), 2);
    frame.insert(frame.end(), hello.password.begin(), hello.password.end());
    return frame;
}

std::vector<uint8_t> EncodeAnswer(const Answer& answer)
{
    std::vector<uint8_t> frame = StartFrame(Kind::Answer, 9);
    frame.push_back(answer.result);
    PutUInt(frame, answer.guid, 8);
    return frame;
}

void WriteDataHeader(uint8_t (&header)[kDataHeaderSize], uint32_t bitCount)
{
    // Twelve bits round up to 2 bytes, which gives a length of 1 + 4 + 2 = 7.
    const auto length = static_cast<uint32_t>(1 + 4 + (size_t{bitCount} + 7) / 8);
    for (int i = 0; i < 4; ++i)
    {
        header[i] = static_cast<uint8_t>(length >> (24 - 8 * i));
        header[5 + i] = static_cast<uint8_t>(bitCount >> (24 - 8 * i));
    }
    header[4] = static_cast<uint8_t>(Kind::Data);
}

std::vector<uint8_t> EncodeData(const uint8_t* bytes, uint32_t bitCount)
{
    uint8_t header[kDataHeaderSize];
    WriteDataHeader(header, bitCount);
    const size_t byteCount = (size_t{bitCount} + 7) / 8;
    std::vector<uint8_t> frame(kDataHeaderSize + byteCount);
    std::memcpy(frame.data(), header, kDataHeaderSize);
    if (byteCount > 0)
        std::memcpy(frame.data() + kDataHeaderSize, bytes, byteCount);
    return frame;
}

std::vector<uint8_t> EncodeClose()
{
    return StartFrame(Kind::Close, 0);
}

std::vector<uint8_t> EncodePong(uint64_t time)
{
    std::vector<uint8_t> frame = StartFrame(Kind::Pong, 8);
    PutUInt(frame, time, 8);
    return frame;
}

std::optional<Hello> DecodeHello(const uint8_t* payload, size_t size)
{
    if (size < 16 || GetUInt(payload, 4) != kProtocolWord || payload[4] != kProtocolVersion || payload[5] > 2)
        return std::nullopt;
    const size_t passwordSize = static_cast<size_t>(GetUInt(payload + 14, 2));
    // The size has to match exactly, so trailing bytes are refused just as missing ones are.
    if (passwordSize > kMaximumPassword || size != 16 + passwordSize)
        return std::nullopt;
    Hello hello;
    hello.purpose = static_cast<Purpose>(payload[5]);
    hello.guid = GetUInt(payload + 6, 8);
    hello.password.assign(reinterpret_cast<const char*>(payload + 16), passwordSize);
    return hello;
}

std::optional<Answer> DecodeAnswer(const uint8_t* payload, size_t size)
{
    if (size != 9)
        return std::nullopt;
    return Answer{payload[0], GetUInt(payload + 1, 8)};
}

std::optional<uint32_t> DecodeDataBitCount(const uint8_t* payload, size_t size)
{
    if (size < 4)
        return std::nullopt;
    const auto bitCount = static_cast<uint32_t>(GetUInt(payload, 4));
    // Twelve bits need a payload of 4 + 2 bytes. An empty message is refused here, although
    // EncodeData can build one.
    if ((size_t{bitCount} + 7) / 8 != size - 4 || bitCount == 0)
        return std::nullopt;
    return bitCount;
}

std::optional<DataMessage> DecodeData(const uint8_t* payload, size_t size)
{
    const std::optional<uint32_t> bitCount = DecodeDataBitCount(payload, size);
    if (!bitCount)
        return std::nullopt;
    return DataMessage{*bitCount, std::vector<uint8_t>(payload + 4, payload + size)};
}

std::optional<uint64_t> DecodePong(const uint8_t* payload, size_t size)
{
    if (size != 8)
        return std::nullopt;
    return GetUInt(payload, 8);
}

void FrameDecoder::Append(const uint8_t* bytes, size_t size)
{
    if (m_Start > 0 && m_Start == m_Buffer.size())
    {
        m_Buffer.clear();
        m_Start = 0;
    }
    // Drop consumed bytes once they dominate, so a long connection stays small.
    else if (m_Start > 65536 && m_Start * 2 > m_Buffer.size())
    {
        // Fewer bytes are moved than dropped: with 70000 of 100000 consumed, 30000 move to the
        // front.
        m_Buffer.erase(m_Buffer.begin(), m_Buffer.begin() + static_cast<std::ptrdiff_t>(m_Start));
        m_Start = 0;
    }
    m_Buffer.insert(m_Buffer.end(), bytes, bytes + size);
}

std::optional<std::span<const uint8_t>> FrameDecoder::NextView()
{
    if (m_Failed || m_Buffer.size() - m_Start < 4)
        return std::nullopt;
    const uint64_t length = GetUInt(m_Buffer.data() + m_Start, 4);
    // Refusing 0 guarantees that a returned frame holds its kind byte, which callers read without
    // a check.
    if (length == 0 || length > kMaximumFrame)
    {
        m_Failed = true;
        return std::nullopt;
    }
    // Nothing is consumed for a partial frame, so the same length is read again after the next
    // Append.
    if (m_Buffer.size() - m_Start - 4 < length)
        return std::nullopt;
    const std::span<const uint8_t> frame(m_Buffer.data() + m_Start + 4, static_cast<size_t>(length));
    m_Start += 4 + static_cast<size_t>(length);
    return frame;
}

std::optional<std::vector<uint8_t>> FrameDecoder::Next()
{
    const std::optional<std::span<const uint8_t>> frame = NextView();
    if (!frame)
        return std::nullopt;
    return std::vector<uint8_t>(frame->begin(), frame->end());
}
} // namespace RakNet::Frames
