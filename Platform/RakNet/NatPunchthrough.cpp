/*
 * Asks a facilitator to reach a target peer and rewrites its answers so that they look like
 * notices from the target. OpenNAT remembers the target and facilitator of the latest request, and
 * OnReceive matches incoming packets against them and edits them in place before the application
 * sees them.
 */
#include "Platform/RakNet/NatPunchthrough.h"

#include "Platform/RakNet/BitStream.h"

namespace RakNet
{
void WritePunchthroughRequest(BitStream& out, const RakNetGUID& target)
{
    out.Write(static_cast<uint8_t>(ID_NAT_PUNCHTHROUGH_REQUEST));
    out.Write(target);
}

std::optional<RakNetGUID> ReadPunchthroughRequest(BitStream& in)
{
    uint8_t identifier = 0;
    RakNetGUID target;
    if (!in.Read(identifier) || identifier != ID_NAT_PUNCHTHROUGH_REQUEST || !in.Read(target))
        return std::nullopt;
    return target;
}

void WritePunchthroughSucceeded(BitStream& out, bool initiated, const SystemAddress& other)
{
    out.Write(static_cast<uint8_t>(ID_NAT_PUNCHTHROUGH_SUCCEEDED));
    out.Write(static_cast<uint8_t>(initiated ? 1 : 0));
    out.Write(other);
}

void NatPunchthroughClient::OnDetach(RakPeerInterface* peer)
{
    if (m_Peer == peer)
        m_Peer = nullptr;
}

bool NatPunchthroughClient::OpenNAT(const RakNetGUID& target, const SystemAddress& facilitator)
{
    if (m_Peer == nullptr)
        return false;
    // One attempt is remembered at a time; a second call replaces the first.
    m_Target = target;
    m_Facilitator = facilitator;
    BitStream request;
    WritePunchthroughRequest(request, target);
    return m_Peer->Send(&request, HIGH_PRIORITY, RELIABLE_ORDERED, 0, facilitator, false);
}

void NatPunchthroughClient::OnReceive(Packet& packet)
{
    // Only the facilitator this end asked speaks for the target.
    if (packet.length < 1 || m_Facilitator == UNASSIGNED_SYSTEM_ADDRESS || !(packet.systemAddress == m_Facilitator))
        return;
    if (packet.data[0] == ID_NAT_PUNCHTHROUGH_FAILED)
    {
        packet.guid = m_Target;
        return;
    }
    if (packet.data[0] != ID_NAT_PUNCHTHROUGH_SUCCEEDED)
        return;
    BitStream in(packet.data, packet.length);
    // Skips the identifier and the initiated byte, which WritePunchthroughSucceeded puts before
    // the address.
    in.IgnoreBits(16);
    SystemAddress other;
    if (packet.length < 2 || !in.Read(other))
        return;
    packet.systemAddress = other;
    // The message names no GUID, so it is known just when this end chose the target.
    packet.guid = packet.data[1] != 0 ? m_Target : UNASSIGNED_RAKNET_GUID;
    // Hides the address from the application; the bytes themselves stay.
    packet.length = 2;
    packet.bitSize = 16;
}
} // namespace RakNet
