#pragma once

#include <cstdint>
#include <string>

namespace RakNet
{
// An IPv4 peer: the address as stored (network byte order in memory), the port
// and the kit's index of the connection (0xFFFF when it names no connection).
struct SystemAddress
{
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFFu;
    uint16_t systemIndex = 0xFFFFu;

    // "a.b.c.d" or "a.b.c.d|port".
    std::string ToString(bool withPort = true) const;
    // Reads dotted text and an optional "|port"; false leaves the address as it was.
    bool FromString(const char* text);
    void SetPort(uint16_t value) { port = value; }

    // The index takes no part in identity.
    friend bool operator==(const SystemAddress& a, const SystemAddress& b)
    {
        return a.binaryAddress == b.binaryAddress && a.port == b.port;
    }
};

// The address of nobody.
inline constexpr SystemAddress UNASSIGNED_SYSTEM_ADDRESS{};

// A peer's identity for its lifetime, chosen at random when the peer is made.
struct RakNetGUID
{
    uint64_t g = ~uint64_t{0};

    // The number in decimal.
    std::string ToString() const;
    friend bool operator==(const RakNetGUID&, const RakNetGUID&) = default;
};

inline constexpr RakNetGUID UNASSIGNED_RAKNET_GUID{};

// One received message: its sender and its bytes. Owned by the peer; give it back
// with RakPeerInterface::DeallocatePacket.
struct Packet
{
    SystemAddress systemAddress;
    RakNetGUID guid;
    uint32_t length = 0;
    uint32_t bitSize = 0;
    uint8_t* data = nullptr;
};

enum PacketPriority
{
    SYSTEM_PRIORITY,
    HIGH_PRIORITY,
    MEDIUM_PRIORITY,
    LOW_PRIORITY
};

// Every mode is delivered reliably and in order over the stand-in's stream
// connections; the values are kept so that callers say what they mean.
enum PacketReliability
{
    UNRELIABLE,
    UNRELIABLE_SEQUENCED,
    RELIABLE,
    RELIABLE_ORDERED,
    RELIABLE_SEQUENCED
};

// The first byte of a packet: the kit's notices and prefixes. Numbers not named
// here are the engine's own (127 and up) or unused.
enum DefaultMessageIDTypes : uint8_t
{
    ID_RPC = 11,
    ID_CONNECTION_REQUEST_ACCEPTED = 14,
    ID_CONNECTION_ATTEMPT_FAILED = 15,
    ID_ALREADY_CONNECTED = 16,
    ID_NEW_INCOMING_CONNECTION = 17,
    ID_NO_FREE_INCOMING_CONNECTIONS = 18,
    ID_DISCONNECTION_NOTIFICATION = 19,
    ID_CONNECTION_LOST = 20,
    ID_RSA_PUBLIC_KEY_MISMATCH = 21,
    ID_CONNECTION_BANNED = 22,
    ID_INVALID_PASSWORD = 23,
    ID_MODIFIED_PACKET = 26,
    ID_TIMESTAMP = 27,
    ID_PONG = 28,
};

// The kit's clock in milliseconds: the host's monotonic clock, the same for every
// peer of one host.
uint64_t GetTime();
} // namespace RakNet
