#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/RakNet/RakNetTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Services/Networking.h"

namespace RakNet
{
class BitStream;
class RakPeerInterface;
struct RPCParameters;
} // namespace RakNet

// The engine's own messages on the kit's connections: their identifiers, the
// builders of what this system sends and the readers of what it accepts.
enum NetworkMessage : uint8_t
{
    kStateUpdateMessage = 127,
    kInitialStateMessage = 128,
    kServerInitMessage = 129,
    kRemoveCallsMessage = 130,
    kClientInitMessage = 131,
    kRelayedClientInitMessage = 132,
    kRelayToServerMessage = 133,
    kRelayPrefixMessage = 134,
    kRelayedMessage = 135,
    kRelayServiceMessage = 136,
};

constexpr uint32_t kNetworkProtocolVersion = 1;

// The packet's identifier: its first byte, or after a time prefix (27 and eight
// time bytes) the byte at offset 9 when there is one.
uint8_t PacketIdentifier(const uint8_t* data, size_t length);

// [27] [uint64 time].
void WriteTimePrefix(RakNet::BitStream& stream, uint64_t time);

// The head of a state message, before the body the observed component writes:
// [133 when the sender is a client through the proxy] [27, time] [127 or 128]
// [the view ID, compact].
void WriteStateMessageHead(RakNet::BitStream& stream, bool clientThroughProxy, uint64_t time, bool initialState,
                           const NetworkViewID& viewID);

struct ServerInit
{
    uint32_t serverPlayer = 0;
    uint32_t clientPlayer = 0;
    uint32_t batchSize = 0;
    std::vector<uint32_t> batches;
};
// How many view-ID batches a new client gets: enough for the minimum free IDs,
// 1 when the batch size is 0.
uint32_t ServerInitBatchCount(int32_t minimumFreeViewIDs, uint32_t batchSize);
void WriteServerInit(RakNet::BitStream& stream, const ServerInit& message);
// From the identifier on; nothing when a field or a batch is missing.
std::optional<ServerInit> ReadServerInit(RakNet::BitStream& stream);

struct RemoveCalls
{
    int32_t player = -1; // -1 for every player
    NetworkViewID viewID;
    uint32_t groupMask = 0;
};
void WriteRemoveCalls(RakNet::BitStream& stream, const RemoveCalls& message);
std::optional<RemoveCalls> ReadRemoveCalls(RakNet::BitStream& stream);

void WriteClientInit(RakNet::BitStream& stream);

// [132] [uint32 1] [server address] [password bit, length, bytes] [NAT bit] [uint32 1].
// The password travels only here and in the kit's handshake.
void WriteRelayedClientInit(RakNet::BitStream& stream, const RakNet::SystemAddress& server, const std::string& password, bool natAttached);

// [134] [the final receiver].
void WriteRelayPrefix(RakNet::BitStream& stream, const RakNet::SystemAddress& receiver);

struct RelayedMessage
{
    RakNet::SystemAddress source;
    // The source's message identifier: byte 7, or byte 16 after a time prefix.
    uint8_t identifier = 0;
    // Where the source's message starts in the packet, in bits.
    size_t messageBitOffset = 0;
};
// Reads a 135 from its identifier on; the stream is left at the source's message.
std::optional<RelayedMessage> ReadRelayedMessage(RakNet::BitStream& stream);

struct RelayedClientInit
{
    uint32_t proxyVersion = 0;
    uint32_t clientProtocolVersion = 0;
};
// The relayed 131: [131] [uint32 proxy version] [uint32 the client's version].
std::optional<RelayedClientInit> ReadRelayedClientInit(RakNet::BitStream& stream);

void WriteRelayServiceRequest(RakNet::BitStream& stream);
struct RelayServiceAnswer
{
    uint32_t proxyVersion = 0;
    uint16_t relayPort = 0;
};
std::optional<RelayServiceAnswer> ReadRelayServiceAnswer(RakNet::BitStream& stream);

// The engine's four internal remote calls.
inline constexpr const char* kInstantiateCall = "__RPCNetworkInstantiate";
inline constexpr const char* kRequestViewIDBatchCall = "__RPCRequestViewIDBatch";
inline constexpr const char* kReceiveViewIDBatchCall = "__RPCReceiveViewIDBatch";
inline constexpr const char* kNetworkDestroyCall = "__RPCNetworkDestroy";

// The arguments of a received call as a stream of their own, bit for bit.
RakNet::BitStream CallArguments(const RakNet::RPCParameters& call);

// The head of a script remote call: the view ID, 3 mode bits (bits 0-1 the
// receivers, 3 for one target), then for one target a bit and, when set, the
// target's player index.
struct RemoteCallHead
{
    NetworkViewID viewID;
    uint8_t mode = 0;
    bool hasTarget = false;
    uint32_t target = 0;
};
inline constexpr uint8_t kReceiversTarget = 3;
void WriteRemoteCallHead(RakNet::BitStream& stream, const RemoteCallHead& head);
// False when the stream ends inside the head.
bool ReadRemoteCallHead(RakNet::BitStream& stream, RemoteCallHead& head);

struct InstantiateArguments
{
    int32_t group = 0;
    uint32_t prefab[4] = {};
    uint8_t componentIndex = 255; // 255: the prefab's game object
    Vector3f position;
    Quaternionf rotation;
    std::vector<NetworkViewID> viewIDs;
};
void WriteInstantiateArguments(RakNet::BitStream& stream, const InstantiateArguments& arguments);
// Nothing when a field is missing or the view-ID count cannot fit the bits left.
std::optional<InstantiateArguments> ReadInstantiateArguments(RakNet::BitStream& stream);
// As a receiver takes them: missing fields stay as initialised, a negative
// count reads no IDs and the IDs stop at the first that is missing; count is
// the number the sender gave.
InstantiateArguments ReadReceivedInstantiateArguments(RakNet::BitStream& stream, int32_t& count);
void WriteReceiveViewIDBatchArguments(RakNet::BitStream& stream, uint32_t batch);
std::optional<uint32_t> ReadReceiveViewIDBatchArguments(RakNet::BitStream& stream);
void WriteNetworkDestroyArguments(RakNet::BitStream& stream, const NetworkViewID& viewID);
std::optional<NetworkViewID> ReadNetworkDestroyArguments(RakNet::BitStream& stream);

// High priority, channel 0, one address, reliable ordered unless told otherwise.
bool SendNetworkMessage(RakNet::RakPeerInterface& peer, const RakNet::BitStream& stream, const RakNet::SystemAddress& target,
                        RakNet::PacketReliability reliability = RakNet::RELIABLE_ORDERED);
// The message behind the relay prefix for the receiver, sent to the proxy.
bool RelayNetworkMessage(RakNet::RakPeerInterface& peer, const RakNet::BitStream& message, const RakNet::SystemAddress& proxy,
                         const RakNet::SystemAddress& receiver, RakNet::PacketReliability reliability = RakNet::RELIABLE_ORDERED);
