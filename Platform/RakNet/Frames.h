#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The stand-in's framing over one stream connection (README.md): a big-endian
// uint32 length, then that many bytes, the first of them the frame kind.
namespace RakNet::Frames
{
// "KRVN" and version 1: a peer of another framing is refused at the hello.
inline constexpr uint32_t kProtocolWord = 0x4B52564Eu;
inline constexpr uint8_t kProtocolVersion = 1;
// The longest frame a peer accepts: a 64 KiB message with room to spare.
inline constexpr uint32_t kMaximumFrame = 1u << 20;
inline constexpr size_t kMaximumPassword = 256;

enum class Kind : uint8_t
{
    Hello = 1,  // client: protocol word, version, purpose, GUID, password
    Answer = 2, // server: result notice, GUID
    Data = 3,   // a message: bit count, bytes
    Close = 4,  // the sender closes; no payload
    Pong = 5,   // answer to a ping hello: the server's time
};

enum class Purpose : uint8_t
{
    Connect = 0,
    Ping = 1,
    PingIfAccepting = 2, // a full host stays silent
};

struct Hello
{
    Purpose purpose = Purpose::Connect;
    uint64_t guid = 0;
    std::string password;
};

struct Answer
{
    uint8_t result = 0;
    uint64_t guid = 0;
};

struct DataMessage
{
    uint32_t bitCount = 0;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> EncodeHello(const Hello& hello);
std::vector<uint8_t> EncodeAnswer(const Answer& answer);
std::vector<uint8_t> EncodeData(const uint8_t* bytes, uint32_t bitCount);
// A data frame's length, kind and bit count, for sending the message's bytes
// after it without copying them into a frame.
inline constexpr size_t kDataHeaderSize = 9;
void WriteDataHeader(uint8_t (&header)[kDataHeaderSize], uint32_t bitCount);
std::vector<uint8_t> EncodeClose();
std::vector<uint8_t> EncodePong(uint64_t time);

// Payload readers (the bytes after the kind); each refuses a short, long or
// inconsistent payload.
std::optional<Hello> DecodeHello(const uint8_t* payload, size_t size);
std::optional<Answer> DecodeAnswer(const uint8_t* payload, size_t size);
std::optional<DataMessage> DecodeData(const uint8_t* payload, size_t size);
// The data payload's bit count when it is consistent; the bytes follow it.
std::optional<uint32_t> DecodeDataBitCount(const uint8_t* payload, size_t size);
std::optional<uint64_t> DecodePong(const uint8_t* payload, size_t size);

// Cuts frames out of the bytes received so far.
class FrameDecoder
{
public:
    void Append(const uint8_t* bytes, size_t size);
    // The next whole frame (kind first); nothing while incomplete. A length of 0
    // or over kMaximumFrame is a broken stream: Failed() stays true after.
    std::optional<std::vector<uint8_t>> Next();
    // The same frame in place: valid until the next Append.
    std::optional<std::span<const uint8_t>> NextView();
    bool Failed() const { return m_Failed; }

private:
    std::vector<uint8_t> m_Buffer;
    size_t m_Start = 0;
    bool m_Failed = false;
};
} // namespace RakNet::Frames
