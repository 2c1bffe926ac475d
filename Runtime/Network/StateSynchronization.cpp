// State synchronization: the tick at the send rate, the checks on a received
// state, and a view's state to the players that qualify.

#include <chrono>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Network/WireMessages.h"

namespace
{
double SteadySecondsSinceStart()
{
    static const auto s_Start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s_Start).count();
}

// The packed state to each record: through the proxy for a proxied one.
void SendStateToRecords(RakNet::RakPeerInterface& peer, const RakNet::BitStream& packed, const std::vector<PlayerRecord>& records,
                        const RakNet::SystemAddress& proxy, RakNet::PacketReliability reliability, bool initial)
{
    for (const PlayerRecord& record : records)
    {
        if (record.proxied)
        {
            NetworkLogFull(nullptr,
                           initial ? "Sending initial state relay message through proxy, destination is %s"
                                   : "Sending state update relay message through proxy, destination is %s",
                           record.address.ToString().c_str());
            if (!RelayNetworkMessage(peer, packed, proxy, record.address, reliability))
                NetworkLogError(nullptr, "%s", initial ? "Failed to send relayed initial update" : "Failed to send relayed state update");
        }
        else if (!SendNetworkMessage(peer, packed, record.address, reliability))
            NetworkLogError(nullptr, "%s", initial ? "Failed to send initial update" : "Failed to send state update");
    }
}
} // namespace

void NetworkManager::StateTick()
{
    const auto now = static_cast<float>(m_RealTime ? m_RealTime() : SteadySecondsSinceStart());
    if (!(static_cast<double>(now) > m_LastStateSend + 1.0 / static_cast<double>(m_Sendrate)) || m_Players.empty())
        return;
    const RakNet::SystemAddress own = m_Peer->GetInternalID();
    // Sending may not change the list, but a copy keeps the walk safe anyway.
    const std::vector<NetworkView*> views = m_SynchronizedViews;
    for (NetworkView* view : views)
    {
        if ((m_SendGroups & (1u << (static_cast<uint32_t>(view->GetGroup()) % 32))) == 0)
            continue;
        if (m_PeerType == kPeerServer)
            view->SendState(view->GetOwnerAddress(), true);
        else if (view->GetOwnerAddress() == own)
            view->SendState(m_ServerAddress, false);
    }
    m_LastStateSend = static_cast<double>(now);
}

void NetworkManager::ReceiveState(const RakNet::SystemAddress& sender)
{
    uint8_t identifier = 0;
    m_WorkStream.Read(identifier);
    NetworkMessageInfo info;
    info.timeStamp = -1.0;
    if (identifier == RakNet::ID_TIMESTAMP)
    {
        uint64_t time = 0;
        m_WorkStream.Read(time);
        info.timeStamp = static_cast<double>(time) / 1000.0;
        m_WorkStream.Read(identifier);
    }
    ReadCompactViewID(m_WorkStream, info.viewID);
    info.sender = PlayerIndexForAddress(sender);
    const EngineString viewText = NetworkViewIDToString(info.viewID);
    NetworkView* view = FindView(info.viewID);
    if (view == nullptr)
    {
        NetworkLogError(nullptr, "Received state update for view id' %s' but the NetworkView doesn't exist", viewText.c_str());
        return;
    }
    const PlayerRecord* record = FindPlayerRecord(sender);
    if (record == nullptr || (record->receiveGroups & (1u << (static_cast<uint32_t>(view->GetGroup()) % 32))) == 0)
    {
        NetworkLogInfo(view, "Received state update for view '%s' and ignored it because the channel %d is disabled.\n", viewText.c_str(),
                       view->GetGroup());
        return;
    }
    if (m_PeerType == kPeerClient)
    {
        if (view->GetOwnerAddress().binaryAddress != 0)
        {
            NetworkLogError(view, "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        const RakNet::SystemAddress& server = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
        if (!(sender == server))
        {
            NetworkLogError(view, "State update was received from someone else than the server. Packet was ignored. Sender was %s",
                            sender.ToString().c_str());
            return;
        }
    }
    view->UnpackState(m_WorkStream, info, identifier);
    if (m_StateReceivedHook)
        m_StateReceivedHook(*view, identifier == kInitialStateMessage);
}

void NetworkView::SendState(const RakNet::SystemAddress& address, bool broadcast)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    const bool client = manager->GetPeerType() == NetworkManager::kPeerClient;
    const std::vector<PlayerRecord> records = manager->GetPlayers();
    std::vector<PlayerRecord> updates;
    std::vector<PlayerRecord> initials;
    updates.reserve(records.size());
    for (const PlayerRecord& record : records)
    {
        const bool addressed = broadcast ? !(record.address == address) : record.address == address;
        if (!((manager->MaySendToPlayer(record.address, m_Group) && addressed) || client))
            continue;
        if (!IsInScope(record.scopeIndex))
            continue;
        const auto index = static_cast<size_t>(record.scopeIndex);
        if (index < m_InitialStateSent.size() && m_InitialStateSent[index])
            updates.push_back(record);
        else
        {
            initials.push_back(record);
            SetInitialStateSent(record.scopeIndex, true);
        }
    }
    const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    RakNet::RakPeerInterface& peer = manager->GetPeer();
    const char* broadcastText = broadcast ? "on" : "off";
    RakNet::BitStream packed;
    if (!updates.empty())
    {
        std::vector<uint8_t> collected;
        collected.reserve(m_LastSentState.size());
        const bool changed =
            delta ? PackState(packed, m_LastSentState.data(), static_cast<int32_t>(m_LastSentState.size()), &collected, false)
                  : PackState(packed, nullptr, 0, nullptr, false);
        if (changed)
        {
            const RakNet::PacketReliability reliability = delta ? RakNet::RELIABLE_ORDERED : RakNet::UNRELIABLE_SEQUENCED;
            SendStateToRecords(peer, packed, updates, manager->GetProxyAddress(), reliability, false);
            if (manager->GetStateSentHook())
                manager->GetStateSentHook()(*this, packed, reliability, false);
            NetworkLogFull(this, "Sending generic state update, broadcast %s, view ID '%s'\n", broadcastText,
                           NetworkViewIDToString(m_ViewID).c_str());
            if (delta)
                m_LastSentState = std::move(collected);
        }
    }
    if (!initials.empty())
    {
        std::vector<uint8_t> collected;
        if (delta)
            PackState(packed, nullptr, 0, &collected, true);
        else
            PackState(packed, nullptr, 0, nullptr, true);
        SendStateToRecords(peer, packed, initials, manager->GetProxyAddress(), RakNet::RELIABLE_ORDERED, true);
        if (manager->GetStateSentHook())
            manager->GetStateSentHook()(*this, packed, RakNet::RELIABLE_ORDERED, true);
        NetworkLogFull(this, "Sending generic initial state update, broadcast %s, view ID '%s'\n", broadcastText,
                       NetworkViewIDToString(m_ViewID).c_str());
        if (delta)
            m_LastSentState = std::move(collected);
    }
}
