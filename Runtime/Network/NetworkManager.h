#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/NatPunchthrough.h"
#include "Platform/RakNet/RakNetTypes.h"
#include "Runtime/Network/Reachability.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/ViewIDPool.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Strings/GUID.h"

namespace RakNet
{
class RakPeerInterface;
struct RPCParameters;
} // namespace RakNet
struct MessageIdentifier;
class GameObject;
class NetworkView;
class Transform;

using NetworkManagerBase = ObjectStandIns::GlobalGameManager;

// One connected player as this process knows it.
struct PlayerRecord
{
    int32_t playerIndex = -1;
    int32_t scopeIndex = 0;
    RakNet::SystemAddress address;
    // Groups whose state and instantiations from this player are accepted.
    uint32_t receiveGroups = ~0u;
    // Groups whose remote calls and state go to this player.
    uint32_t sendGroups = ~0u;
    bool disconnected = false;
    bool proxied = false;
    std::string guid;
};

// A remote call kept for players who join later: its arguments as received.
struct BufferedCall
{
    std::string name;
    NetworkViewID viewID;
    int32_t sender = -1;
    int32_t group = 0;
    std::vector<uint8_t> arguments;
    size_t bitCount = 0;
};

struct GUIDLess
{
    bool operator()(const GUID& a, const GUID& b) const
    {
        return std::lexicographical_compare(std::begin(a.data), std::end(a.data), std::begin(b.data), std::end(b.data));
    }
};

// The host names of the outside services and the outside address the local
// address is probed towards; all empty by default, so that nothing reaches out
// of this host unless told to.
struct NetworkServiceSettings
{
    std::string masterServerHost;
    std::string facilitatorHost;
    std::string testerHost;
    std::string proxyHost;
    std::string outsideAddress;
};

// The legacy network manager (class 149, manager slot 13): one peer of the kit,
// this process's role, the connected players, the buffered remote calls and the
// view-ID pool. Incoming packets are drained and dispatched once a frame.
// Main thread; the kit's own thread is behind the peer.
class NetworkManager : public NetworkManagerBase
{
    KORVA_DECLARE_OBJECT_CLASS(NetworkManager, NetworkManagerBase)

public:
    static constexpr int32_t kClassID = 149;
    static constexpr int32_t kManagerTableIndex = 13;
    static const char* GetTypeString() { return "NetworkManager"; }

    enum PeerType : int32_t
    {
        kPeerNone = 0,
        kPeerServer = 1,
        kPeerClient = 2,
    };
    // The player index that names this server itself behind the proxy.
    static constexpr int32_t kProxiedServerPlayer = -2;
    static constexpr int32_t kNoResponseFromNatTarget = -5;

    NetworkManager(MemoryLabel label, ObjectCreationMode mode);
    ~NetworkManager() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void ResetToDefaults() override;
    bool IgnoreInDependencyTracking() const override { return true; }

    // The reset hook: only while one of the two flags of the manager in slot 1 is set.
    void ManagerHook24();
    // The per-frame update: drains and dispatches the peer's packets.
    void ManagerHook25();

    int32_t Connect(const std::string& host, uint16_t port, const std::string& password);
    // A client connection to a server known by its GUID: the NAT plug-in is
    // attached, the peer connects to the facilitator and, once accepted, opens the
    // NAT towards the target; the facilitator's 74 then connects to the target.
    // Nothing in the engine calls it; tests do.
    int32_t ConnectThroughNat(const RakNet::RakNetGUID& target, const std::string& password);
    void Disconnect(unsigned timeoutMilliseconds, bool reset);
    void ProcessPacket(uint8_t identifier);

    int32_t PlayerIndexForAddress(const RakNet::SystemAddress& address) const;
    PlayerRecord* FindPlayerRecord(const RakNet::SystemAddress& address);
    PlayerRecord* FindPlayerRecordByIndex(int32_t player);
    bool MaySendToPlayer(const RakNet::SystemAddress& address, int32_t group);
    int32_t AllocateInitIndex();
    uint16_t GetPort() const;

    // Remote calls: mode bits 0-1 give the receivers (0 server, 1 others, 2
    // all), bit 2 asks for buffering.
    void RelayCall(const std::string& name, int32_t mode, const NetworkViewID& viewID, int32_t group, uint64_t timestamp,
                   const RakNet::SystemAddress& sender, const RakNet::BitStream& arguments);
    void BroadcastCall(const std::string& name, const RakNet::BitStream& arguments, RakNet::PacketPriority priority,
                       const RakNet::SystemAddress& excluded, const uint64_t* timestamp, int32_t group);
    void SendCallToPlayer(const std::string& name, const RakNet::BitStream& arguments, int32_t player);
    // The sending side of a script remote call, which no script of this system
    // uses (the player's test option and the tests do): the head for the view,
    // the mode (bits 0-1 the receivers, 3 one target; bit 2 buffering) and the
    // target, then the arguments. A client sends it to the server, which runs
    // and relays it as it arrives; a server sends it to the target or to every
    // player in the view's group. False with the failure logged.
    bool SendRemoteCall(const std::string& name, const NetworkView& view, int32_t mode, int32_t target, const RakNet::BitStream& arguments);
    void BufferCall(const std::string& name, int32_t sender, const NetworkViewID& viewID, int32_t group,
                    const RakNet::BitStream& arguments);
    void SendBufferedCalls(const PlayerRecord& player);
    void RemoveCalls(int32_t player, const NetworkViewID& viewID, uint32_t groupMask);
    void ReceiveRemoveCalls();
    // Clones the registered prefab the arguments name; the clone, or null with
    // the failure logged.
    Object* Instantiate(RakNet::BitStream& stream, const RakNet::SystemAddress& sender, uint64_t timestamp);
    // The sending side: clones a registered prefab here with newly allocated
    // view IDs and sends the instantiation, which a server relays to every
    // player and buffers for those who join later, and a client sends to the
    // server. Nothing in the engine calls it; the player's test option and the
    // tests do. The clone, or null with the failure logged.
    Object* InstantiateAndSend(GameObject& prefab, const Vector3f& position, const Quaternionf& rotation, int32_t group);
    // The next free view ID of this process; a server opens a batch of its own
    // when its ranges run out. False with the failure logged.
    bool AllocateViewID(NetworkViewID& viewID);

    // The script-facing answers of KorvaEngine.NetworkPlayer and NetworkViewID.
    EngineString NetworkPlayerGetIPAddress(int32_t player) const;
    int32_t NetworkPlayerGetPort(int32_t player) const;
    EngineString NetworkPlayerGetExternalIP() const;
    int32_t NetworkPlayerGetExternalPort() const;
    EngineString NetworkPlayerGetGUID(int32_t player) const;
    EngineString NetworkPlayerGetLocalGUID() const;
    bool NetworkViewIDIsMine(const NetworkViewID& viewID) const { return m_ViewIDPool.FindOwner(viewID) == m_OwnPlayerIndex; }
    int32_t NetworkViewIDGetOwner(const NetworkViewID& viewID) const { return m_ViewIDPool.FindOwner(viewID); }

    // Starts listening as a server: peer type 1, own player index 0, the
    // maximum connections and every send group. Nothing in the engine calls
    // it; the player's test options and the tests do.
    bool StartServer(uint16_t port, uint16_t maximumConnections, const std::string& password = {});

    int32_t GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int32_t level) { m_DebugLevel = level; }
    float GetSendrate() const { return m_Sendrate; }
    int32_t GetPeerType() const { return m_PeerType; }
    int32_t GetOwnPlayerIndex() const { return m_OwnPlayerIndex; }
    uint32_t GetSendGroups() const { return m_SendGroups; }
    bool IsProcessing() const { return m_Processing; }
    const std::vector<PlayerRecord>& GetPlayers() const { return m_Players; }
    const std::vector<BufferedCall>& GetBufferedCalls() const { return m_BufferedCalls; }
    const ViewIDPool& GetViewIDPool() const { return m_ViewIDPool; }
    const std::vector<bool>& GetScopeSlots() const { return m_ScopeSlots; }
    RakNet::RakPeerInterface& GetPeer() { return *m_Peer; }
    // Null once the manager has been cleaned up.
    RakNet::RakPeerInterface* GetPeerPtr() { return m_Peer; }
    const RakNet::SystemAddress& GetServerAddress() const { return m_ServerAddress; }
    std::map<GUID, PPtr<GameObject>, GUIDLess>& GetAssetToPrefab() { return m_AssetToPrefab; }
    const std::map<int32_t, GUID>& GetPrefabToGUID() const { return m_PrefabToGUID; }

    // ---- Reachability ----

    // The peer leaves the current facilitator for the new one; false when the
    // connection to it is refused.
    bool ChangeFacilitator(const RakNet::SystemAddress& address);
    // Starts a connection test towards the tester (mode 1 NAT type, else the
    // address). Nothing in the engine calls it; tests do.
    void StartConnectionTest(const RakNet::SystemAddress& tester, int32_t mode);
    ConnectionTester* GetConnectionTester() { return m_ConnectionTester.get(); }
    int32_t GetTestResult() const { return m_TestResult; }
    // Queues a ping; the manager holds one reference until the worker takes it.
    void QueuePing(PingTime* request);
    // Waits for the running ping worker, if any.
    void JoinPingWorker();
    std::string GetLocalIPAddress() const { return GetLocalIP(m_Settings.outsideAddress); }
    NetworkServiceSettings& GetServiceSettings() { return m_Settings; }
    const RakNet::SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    const RakNet::SystemAddress& GetPreviousFacilitator() const { return m_PreviousFacilitator; }
    const RakNet::SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
    void SetMasterServerAddress(const RakNet::SystemAddress& address) { m_MasterServerAddress = address; }
    bool IsNatAttached() const { return m_NatAttached; }
    int32_t GetMaximumConnections() const { return m_MaximumConnections; }

    // ---- State synchronization ----

    // Sends the synchronized views' state once per 1 / m_Sendrate seconds of
    // real time, while some player is connected.
    void StateTick();
    // Checks and applies a received 127 or 128 at the work stream's position.
    void ReceiveState(const RakNet::SystemAddress& sender);
    void SetSendrate(float rate) { m_Sendrate = rate; }
    double GetLastStateSend() const { return m_LastStateSend; }
    // The real time since start-up in seconds; the steady clock by default.
    using RealTimeSource = std::function<double()>;
    void SetRealTimeSource(RealTimeSource source) { m_RealTime = std::move(source); }
    const RakNet::SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }

    // ---- Network views ----

    // At the front of the synchronized or unsynchronized views, by its mode.
    void LinkSynchronization(NetworkView& view);
    void UnlinkSynchronization(NetworkView& view);
    // At the front of all views.
    void LinkView(NetworkView& view);
    void UnlinkView(NetworkView& view);
    NetworkView* FindView(const NetworkViewID& viewID) const;
    // The ID when it is a scene view ID that no other view holds, else the next one.
    NetworkViewID ValidateSceneViewID(const NetworkView* view, const NetworkViewID& viewID) const;
    NetworkViewID NextSceneViewID() const;
    const std::vector<NetworkView*>& GetAllViews() const { return m_AllViews; }
    const std::vector<NetworkView*>& GetSynchronizedViews() const { return m_SynchronizedViews; }
    const std::vector<NetworkView*>& GetUnsynchronizedViews() const { return m_UnsynchronizedViews; }
    bool IsUsingProxy() const { return m_UseProxy; }

    // ---- Seams for tests and the fuzz entry ----

    // Dispatches one packet as the update does: its identifier after a time
    // prefix, the master server's packets to its client.
    void DispatchPacket(RakNet::Packet& packet);
    // Told of each state a view sends (the packed message, its reliability,
    // initial or update) and each state a view takes in; none by default.
    using StateSentHook = std::function<void(const NetworkView&, const RakNet::BitStream&, RakNet::PacketReliability, bool initial)>;
    using StateReceivedHook = std::function<void(const NetworkView&, bool initial)>;
    void SetStateHooks(StateSentHook sent, StateReceivedHook received)
    {
        m_StateSentHook = std::move(sent);
        m_StateReceivedHook = std::move(received);
    }
    const StateSentHook& GetStateSentHook() const { return m_StateSentHook; }
    // What the script messages go to; by default every active game object.
    using ScriptMessageHook = std::function<void(const MessageIdentifier&, const int32_t* value)>;
    void SetScriptMessageHook(ScriptMessageHook hook) { m_ScriptMessageHook = std::move(hook); }
    // The master-server client's address and its packet hand-off, until that
    // client exists.
    void SetMasterServerClient(const RakNet::SystemAddress& address, std::function<void(RakNet::Packet&)> handOff);
    void SetAddressesForTests(const RakNet::SystemAddress& tester, const RakNet::SystemAddress& masterServer,
                              const RakNet::SystemAddress& previousFacilitator, const RakNet::SystemAddress& facilitator,
                              const RakNet::SystemAddress& proxy);
    void SetPeerTypeForTests(int32_t type) { m_PeerType = type; }
    void SetSendGroupsForTests(uint32_t groups) { m_SendGroups = groups; }
    void SetServerAddressForTests(const RakNet::SystemAddress& address) { m_ServerAddress = address; }
    void SetUseProxyForTests(bool use) { m_UseProxy = use; }
    void SetNatPingForTests(double startSeconds);
    void SetNatAttachedForTests(bool attached) { m_NatAttached = attached; }
    void AddPlayerForTests(const PlayerRecord& record) { m_Players.push_back(record); }
    // Stands for the two flag bytes of the manager in slot 1 that no code sets.
    static void SetResetHookFlagsForTests(bool set);
    // The manager whose peer it is; null for a stranger.
    static NetworkManager* FromPeer(const RakNet::RakPeerInterface* peer);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    // The facilitator, tester and proxy settings and the connection limit.
    void ResetServiceSettings();
    void SendScriptMessage(const MessageIdentifier& message, const int32_t* value);
    void SendScriptMessage(const MessageIdentifier& message, int32_t value) { SendScriptMessage(message, &value); }
    void ConnectionAccepted(const RakNet::SystemAddress& sender);
    void AcceptClient(const RakNet::SystemAddress& relayedClient);
    void ReceiveServerInit();
    void ReceiveRelayedMessage();
    void HandleDisconnection(uint8_t identifier, const RakNet::SystemAddress& sender);
    void ServerDisconnected(uint8_t identifier);
    void ClientDisconnected(const RakNet::SystemAddress& address);
    bool SendCall(const std::string& name, const RakNet::BitStream& arguments, RakNet::PacketPriority priority, const PlayerRecord& player,
                  const uint64_t* timestamp);
    void LoadWorkStreamFromPacket();
    bool StartClientPeer(uint16_t connections);
    void DetachNat();
    // Tells the clone's scripts of their instantiation.
    void SendNetworkInstantiate(Transform* root, int32_t sender, uint64_t timestamp);
    Object* InstantiateFromPlayer(RakNet::BitStream& stream, int32_t sender, uint64_t timestamp);

    static void RPCNetworkInstantiate(RakNet::RPCParameters* call);
    static void RPCReceiveViewIDBatch(RakNet::RPCParameters* call);
    static void RPCRequestViewIDBatch(RakNet::RPCParameters* call);
    static void RPCNetworkDestroy(RakNet::RPCParameters* call);

    bool m_Processing = true;
    float m_Sendrate = 15.0f;
    double m_LastStateSend = -1.0;
    int32_t m_PeerType = kPeerNone;
    int32_t m_OwnPlayerIndex = -1;
    int32_t m_LastPlayerIndex = 0;
    int32_t m_MinimumFreeViewIDs = 100;
    RakNet::RakPeerInterface* m_Peer = nullptr;
    RakNet::Packet* m_CurrentPacket = nullptr;
    RakNet::BitStream m_WorkStream;
    RakNet::SystemAddress m_ServerAddress;
    std::string m_ConnectionPassword;
    RakNet::RakNetGUID m_NatTarget;
    std::vector<BufferedCall> m_BufferedCalls;
    std::vector<NetworkView*> m_SynchronizedViews;
    std::vector<NetworkView*> m_UnsynchronizedViews;
    std::vector<NetworkView*> m_AllViews;
    std::vector<PlayerRecord> m_Players;
    int32_t m_DebugLevel = 0;
    ViewIDPool m_ViewIDPool;
    uint32_t m_SendGroups = 0;
    bool m_NatAttached = false;
    RakNet::NatPunchthroughClient m_NatPlugin;
    RakNet::SystemAddress m_FacilitatorAddress;
    bool m_NatPingPending = false;
    double m_NatPingStart = 0.0;
    RakNet::SystemAddress m_MasterServerAddress;
    RakNet::SystemAddress m_PreviousFacilitator;
    std::vector<bool> m_ScopeSlots;
    int32_t m_TestResult = -1;
    RakNet::SystemAddress m_TesterAddress;
    int32_t m_MaximumConnections = 0;
    RakNet::SystemAddress m_ProxyAddress;
    bool m_UseProxy = false;
    std::string m_ProxyPassword;
    uint16_t m_RelayPort = 0;
    std::map<GUID, PPtr<GameObject>, GUIDLess> m_AssetToPrefab;
    std::map<int32_t, GUID> m_PrefabToGUID;

    ScriptMessageHook m_ScriptMessageHook;
    StateSentHook m_StateSentHook;
    StateReceivedHook m_StateReceivedHook;
    RealTimeSource m_RealTime;
    NetworkServiceSettings m_Settings;
    std::unique_ptr<ConnectionTester> m_ConnectionTester;
    std::deque<PingTime*> m_PingQueue;
    std::thread m_PingThread;
    std::atomic<bool> m_PingRunning{false};
    RakNet::SystemAddress m_MasterServerClientAddress;
    std::function<void(RakNet::Packet&)> m_MasterServerHandOff;
};

// The manager in slot 13; null before it is loaded or when it is a stand-in.
NetworkManager* GetNetworkManagerPtr();

// Logged by the manager's debug level: errors at 0 and up, information at 1 and
// up, the full trace at 2 and up. The object (or none) is the entry's context.
void NetworkLogError(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkLogInfo(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkLogFull(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));

template <class TransferFunction> void NetworkManager::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab");
}
