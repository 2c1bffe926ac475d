#pragma once

#include <cstdint>
#include <optional>

#include "Platform/RakNet/RakNetTypes.h"
#include "Platform/RakNet/RakPeerInterface.h"

namespace RakNet
{
class BitStream;

// Punchthrough through a facilitator. The stand-in's connections are direct, so
// the facilitator only tells where a target listens. A request 67 carries the
// target's GUID; the answers are 69 and 71 with that GUID, 73 with one bit (set:
// the attempt was this end's) and 74 with a byte (1: this end initiated) and the
// other end's address.
enum NatPunchthroughMessage : uint8_t
{
    ID_NAT_PUNCHTHROUGH_REQUEST = 67,
    ID_NAT_TARGET_NOT_CONNECTED = 69,
    ID_NAT_TARGET_CONNECTION_LOST = 71,
    ID_NAT_PUNCHTHROUGH_FAILED = 73,
    ID_NAT_PUNCHTHROUGH_SUCCEEDED = 74,
};

void WritePunchthroughRequest(BitStream& out, const RakNetGUID& target);
// The facilitator's reader; nothing for a cut or foreign request.
std::optional<RakNetGUID> ReadPunchthroughRequest(BitStream& in);
void WritePunchthroughSucceeded(BitStream& out, bool initiated, const SystemAddress& other);

// The client plug-in: sends the request on the peer it is attached to and hands
// the facilitator's 74 on as the other end's own notice (sender the address it
// carries, two bytes), its 73 with the target's GUID.
class NatPunchthroughClient : public PluginInterface
{
public:
    void OnAttach(RakPeerInterface* peer) override { m_Peer = peer; }
    void OnDetach(RakPeerInterface* peer) override;
    void OnReceive(Packet& packet) override;
    bool IsAttached() const { return m_Peer != nullptr; }

    bool OpenNAT(const RakNetGUID& target, const SystemAddress& facilitator);

private:
    RakPeerInterface* m_Peer = nullptr;
    RakNetGUID m_Target;
    SystemAddress m_Facilitator;
};
} // namespace RakNet
