// The manager's remote calls: relayed by the server, buffered for players who
// join later, removed on request, and the engine's four internal calls.

#include <algorithm>

#include "Platform/RakNet/RakPeerInterface.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Network/WireMessages.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Strings/Format.h"

namespace
{
// The low two bits of a call's mode choose the receivers and the next bit asks for buffering, so
// mode 6 splits into receivers 2 and the buffer bit.
constexpr int32_t kReceiversMask = 3;
constexpr int32_t kBufferedBit = 4;
// 4 + 2: the buffer bit with receivers 2. RelayCall treats receivers 1 and 2 alike, as the sender
// is left out in both cases.
constexpr int32_t kRelayedToOthersAndBuffered = 6;
} // namespace

// Passes a received call on to the other players and, if asked, keeps it for later ones. The two
// steps are independent: mode 5 does both, mode 1 only relays, and mode 4 only buffers. On
// anything but a server it just writes the trace entry.
void NetworkManager::RelayCall(const std::string& name, int32_t mode, const NetworkViewID& viewID, int32_t group, uint64_t timestamp,
                               const RakNet::SystemAddress& sender, const RakNet::BitStream& arguments)
{
    const int32_t receivers = mode & kReceiversMask;
    NetworkLogFull(nullptr, "Relay RPC - name: %s - mode %d - sender %s", name.c_str(), receivers, sender.ToString().c_str());
    if (m_PeerType != kPeerServer)
        return;
    if (receivers == 1 || receivers == 2)
        BroadcastCall(name, arguments, RakNet::HIGH_PRIORITY, sender, &timestamp, group);
    // The buffer keeps the sender's player index and not its address, since RemoveCalls selects by
    // index.
    if ((mode & kBufferedBit) != 0)
        BufferCall(name, PlayerIndexForAddress(sender), viewID, group, arguments);
}

// Chooses the route for one player: a proxied player is reached through the proxy, which is given
// the player's address, others directly. Both routes are reliable and ordered on channel 0, so
// calls to a player keep their order. It logs nothing; a false result is for the caller to report.
bool NetworkManager::SendCall(const std::string& name, const RakNet::BitStream& arguments, RakNet::PacketPriority priority,
                              const PlayerRecord& player, const uint64_t* timestamp)
{
    if (player.proxied)
        return m_Peer->RPCThroughProxy(name.c_str(), &arguments, priority, RakNet::RELIABLE_ORDERED, 0, m_ProxyAddress, player.address,
                                       timestamp);
    return m_Peer->RPC(name.c_str(), &arguments, priority, RakNet::RELIABLE_ORDERED, 0, player.address, false, timestamp);
}

// Sends to each player that is not excluded, not marked disconnected and has the group enabled in
// its send mask. A null timestamp sends the call without one.
void NetworkManager::BroadcastCall(const std::string& name, const RakNet::BitStream& arguments, RakNet::PacketPriority priority,
                                   const RakNet::SystemAddress& excluded, const uint64_t* timestamp, int32_t group)
{
    // The mask has 32 bits, so group numbers wrap: group 33 shares bit 1 with group 1. The
    // remainder also keeps the shift below 32, beyond which it would be undefined, and the
    // unsigned cast keeps a negative group from giving a negative shift.
    const uint32_t groupBit = 1u << (static_cast<uint32_t>(group) % 32);
    for (const PlayerRecord& player : m_Players)
    {
        if (player.address == excluded || (player.sendGroups & groupBit) == 0 || player.disconnected)
            continue;
        // A failed send is logged and the loop goes on, so one unreachable player does not keep
        // the call from the rest.
        if (!SendCall(name, arguments, priority, player, timestamp))
        {
            if (player.proxied)
                NetworkLogError(nullptr, "Couldn't send RPC function '%s' through proxy\n", name.c_str());
            else
                NetworkLogError(nullptr, "Couldn't send RPC function '%s'\n", name.c_str());
        }
    }
}

// Sends to one player by index. The group masks are not consulted here, and failures are only
// logged, as nothing is returned.
void NetworkManager::SendCallToPlayer(const std::string& name, const RakNet::BitStream& arguments, int32_t player)
{
    const PlayerRecord* record = FindPlayerRecordByIndex(player);
    if (record == nullptr)
    {
        NetworkLogError(nullptr, "Couldn't relay RPC call '%s' because the player %d is not connected", name.c_str(), player);
        return;
    }
    if (record->proxied)
        NetworkLogFull(nullptr, "Server sending proxied relay specific target RPC '%s' to %s", name.c_str(),
                       record->address.ToString().c_str());
    const uint64_t now = RakNet::GetTime();
    if (!SendCall(name, arguments, RakNet::HIGH_PRIORITY, *record, &now))
        NetworkLogError(nullptr, "Couldn't relay RPC call '%s'", name.c_str());
}

bool NetworkManager::SendRemoteCall(const std::string& name, const NetworkView& view, int32_t mode, int32_t target,
                                    const RakNet::BitStream& arguments)
{
    const int32_t receivers = mode & kReceiversMask;
    // This pointer also tells the roles apart below: once the next check has passed, null means
    // that this process is the server, and non-null means a client with a record of its server.
    const PlayerRecord* server = m_PeerType == kPeerClient ? FindPlayerRecord(m_ServerAddress) : nullptr;
    if (m_PeerType == kPeerNone || (m_PeerType == kPeerClient && server == nullptr))
    {
        NetworkLogError(&view, "Couldn't send RPC function '%s' because no connection is open", name.c_str());
        return false;
    }
    RemoteCallHead head;
    head.viewID = view.GetViewID();
    // Keeps the two receiver bits and the buffer bit and drops anything above them.
    head.mode = static_cast<uint8_t>(mode & 7);
    // A server reaches the target itself: its call carries no target on.
    head.hasTarget = receivers == kReceiversTarget && server != nullptr;
    head.target = static_cast<uint32_t>(target);
    RakNet::BitStream stream;
    WriteRemoteCallHead(stream, head);
    // The false says that the bits of a last partial byte sit at its high end, as a BitStream
    // stores them. With 11 bits, the last 3 are the top bits of the second byte; the default
    // alignment would take the low ones.
    stream.WriteBits(arguments.GetData(), arguments.GetNumberOfBitsUsed(), false);
    const uint64_t now = RakNet::GetTime();
    if (server == nullptr)
    {
        // Receivers 0 names the server, which is this process, so nothing is sent. The unassigned
        // address as the excluded one means that no connected player is left out.
        if (receivers == kReceiversTarget)
            SendCallToPlayer(name, stream, target);
        else if (receivers != 0)
            BroadcastCall(name, stream, RakNet::HIGH_PRIORITY, RakNet::UNASSIGNED_SYSTEM_ADDRESS, &now, view.GetGroup());
        return true;
    }
    // A client sends to the server whatever the receivers are; the mode in the head tells the
    // server whom to relay to.
    if (!SendCall(name, stream, RakNet::HIGH_PRIORITY, *server, &now))
    {
        NetworkLogError(&view, "Couldn't send RPC function '%s'\n", name.c_str());
        return false;
    }
    return true;
}

// Appends a copy of the arguments, so the caller's stream may be reused afterwards. Both sizes
// matter: 11 bits take 2 bytes, and the exact bit count lets SendBufferedCalls replay the call
// without padding. Equal calls are not merged.
void NetworkManager::BufferCall(const std::string& name, int32_t sender, const NetworkViewID& viewID, int32_t group,
                                const RakNet::BitStream& arguments)
{
    BufferedCall call;
    call.name = name;
    call.viewID = viewID;
    call.sender = sender;
    call.group = group;
    call.bitCount = arguments.GetNumberOfBitsUsed();
    call.arguments.assign(arguments.GetData(), arguments.GetData() + arguments.GetNumberOfBytesUsed());
    m_BufferedCalls.push_back(std::move(call));
    // Uses the parameter because the record has just been moved from.
    NetworkLogInfo(nullptr, "Added RPC '%s' to buffer.", name.c_str());
}

// Replays the buffer to one player in the order in which the calls were added, so an instantiation
// goes out before later calls on its view. All carry the time of this replay, as the buffer stores
// no timestamps.
void NetworkManager::SendBufferedCalls(const PlayerRecord& player)
{
    const uint64_t started = RakNet::GetTime();
    RakNet::BitStream arguments;
    for (const BufferedCall& call : m_BufferedCalls)
    {
        // The stream is shared by all rounds; without the reset each call would carry the
        // arguments of those before it.
        arguments.Reset();
        arguments.WriteBits(call.arguments.data(), call.bitCount, false);
        if (!SendCall(call.name, arguments, RakNet::HIGH_PRIORITY, player, &started))
        {
            if (player.proxied)
                NetworkLogError(nullptr, "Couldn't send buffered RPCs to proxied client");
            else
                NetworkLogError(nullptr, "Couldn't send buffered RPCs to client");
        }
    }
}

// Removes the buffered calls that match the player, the view and the group mask together. A client
// does not filter its own buffer but asks the server to. For example, player 3 with a default view
// ID and a mask of all ones removes everything that player 3 sent.
void NetworkManager::RemoveCalls(int32_t player, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (m_PeerType == kPeerClient)
    {
        m_WorkStream.Reset();
        // Inside this method the plain name finds the method itself, so the message type needs
        // both the struct keyword and the leading ::.
        const struct ::RemoveCalls message
        {
            player, viewID, groupMask
        };
        WriteRemoveCalls(m_WorkStream, message);
        if (SendNetworkMessage(*m_Peer, m_WorkStream, m_ServerAddress))
            NetworkLogInfo(nullptr, "Sent remove RPCs player command to server");
        else
            NetworkLogError(nullptr, "Failed to send remove RPCs command to network");
        return;
    }
    // A default view ID stands for any view, just as player -1 stands for any sender. The mask has
    // no such special value: 0 matches no group.
    const bool anyView = viewID == NetworkViewID{};
    int removed = 0;
    // The predicate also counts and logs, which works because it runs exactly once per element.
    // The calls that stay keep their order.
    std::erase_if(m_BufferedCalls,
                  [&](const BufferedCall& call)
                  {
                      const bool inGroup = (groupMask & (1u << (static_cast<uint32_t>(call.group) % 32))) != 0;
                      if (!inGroup || !(anyView || call.viewID == viewID) || !(player == -1 || player == call.sender))
                          return false;
                      NetworkLogInfo(nullptr, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", call.name.c_str(),
                                     NetworkViewIDToString(call.viewID).c_str(), call.sender, call.group);
                      ++removed;
                      return true;
                  });
    NetworkLogInfo(nullptr, "%d RPC function were removed with RemoveRPC", removed);
}

// The fields must be read in the order of the message: player, view ID, mask. All three are in
// locals before RemoveCalls runs, because on a client that method resets this same work stream.
void NetworkManager::ReceiveRemoveCalls()
{
    int32_t player = -1;
    uint32_t groupMask = 0;
    m_WorkStream.Read(player);
    NetworkViewID viewID;
    ReadCompactViewID(m_WorkStream, viewID);
    m_WorkStream.Read(groupMask);
    RemoveCalls(player, viewID, groupMask);
}

// Gives the calling player a new batch of view IDs and sends back its number, which
// RPCReceiveViewIDBatch takes in. The handler is static, so it finds its manager through the peer
// that received the call.
void NetworkManager::RPCRequestViewIDBatch(RakNet::RPCParameters* call)
{
    NetworkManager* manager = FromPeer(call->recipient);
    if (manager == nullptr)
        return;
    const int32_t player = manager->PlayerIndexForAddress(call->sender);
    // Batches are assigned by player index, so a sender without a record gets none.
    if (player == -1)
    {
        NetworkLogError(nullptr, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    const int32_t batch = manager->m_ViewIDPool.AssignBatch(player);
    RakNet::BitStream arguments;
    WriteReceiveViewIDBatchArguments(arguments, static_cast<uint32_t>(batch));
    if (manager->m_Peer->RPC(kReceiveViewIDBatchCall, &arguments, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, call->sender, false))
        NetworkLogFull(nullptr, "Sent batch %d of size %d to %d\n", batch, manager->m_ViewIDPool.GetBatchSize(), player);
    else
        NetworkLogError(nullptr, "Failed to send RPC batch to client!");
}

void NetworkManager::RPCReceiveViewIDBatch(RakNet::RPCParameters* call)
{
    NetworkManager* manager = FromPeer(call->recipient);
    if (manager == nullptr)
        return;
    RakNet::BitStream arguments = CallArguments(*call);
    const std::optional<uint32_t> batch = ReadReceiveViewIDBatchArguments(arguments);
    // Only the server hands out batches. A malformed message or another sender leaves the pool and
    // the count of open requests as they were.
    if (!batch || !(call->sender == manager->m_ServerAddress))
    {
        NetworkLogError(nullptr, "Failed receiving RPC batch index");
        return;
    }
    manager->m_ViewIDPool.AddBatch(*batch);
    // Each accepted batch settles one request, so 2 outstanding requests become 1.
    manager->m_ViewIDPool.SetOutstandingRequests(manager->m_ViewIDPool.GetOutstandingRequests() - 1);
}

// Destroys the game object that holds the named view and, on a server, passes the call on to the
// other players.
void NetworkManager::RPCNetworkDestroy(RakNet::RPCParameters* call)
{
    NetworkManager* manager = FromPeer(call->recipient);
    if (manager == nullptr)
        return;
    RakNet::BitStream arguments = CallArguments(*call);
    NetworkViewID viewID;
    ReadCompactViewID(arguments, viewID);
    const EngineString text = NetworkViewIDToString(viewID);
    NetworkLogFull(nullptr, "Network destroying view ID '%s'", text.c_str());
    int32_t group = 0;
    if (NetworkView* view = NetworkView::Find(viewID))
    {
        // Read before the destruction, since the view belongs to the object about to be destroyed
        // and the relay below still needs the group.
        group = view->GetGroup();
        if (GameObject* gameObject = view->GetGameObjectPtr())
            DestroyObjectFromScript(gameObject->GetInstanceID(), -1.0f);
    }
    else
        NetworkLogError(nullptr, "Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                        text.c_str());
    // The relay also happens when the view was not found here; the call then goes out under group
    // 0.
    if (manager->m_PeerType == kPeerServer)
    {
        arguments.ResetReadPointer();
        manager->BroadcastCall(kNetworkDestroyCall, arguments, RakNet::HIGH_PRIORITY, call->sender, nullptr, group);
    }
}

// Checks the sender's right to the group before anything is cloned. A refused call is neither
// relayed nor buffered, so players who join later do not see it either.
void NetworkManager::RPCNetworkInstantiate(RakNet::RPCParameters* call)
{
    NetworkManager* manager = FromPeer(call->recipient);
    if (manager == nullptr)
        return;
    RakNet::BitStream arguments = CallArguments(*call);
    uint32_t group = 0;
    arguments.Read(group);
    const PlayerRecord* sender = manager->FindPlayerRecord(call->sender);
    // An unknown sender is treated like a disabled group. Group numbers wrap at 32 as in
    // BroadcastCall.
    if (sender == nullptr || (sender->receiveGroups & (1u << (group % 32))) == 0)
    {
        NetworkLogInfo(nullptr, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    // The group was only peeked at; Instantiate reads the arguments from their start.
    arguments.ResetReadPointer();
    manager->Instantiate(arguments, call->sender, call->remoteTimestamp);
    arguments.ResetReadPointer();
    // Called in every role, as RelayCall sends nothing unless this is a server. The entry is
    // buffered with a default view ID, so RemoveCalls for one particular view leaves it in place;
    // it goes by player or group when any view is accepted.
    manager->RelayCall(kInstantiateCall, kRelayedToOthersAndBuffered, NetworkViewID{}, static_cast<int32_t>(group), call->remoteTimestamp,
                       call->sender, arguments);
}
