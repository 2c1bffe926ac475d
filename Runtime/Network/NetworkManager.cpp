/*
 * Runs one network peer for a game, as server or client: each frame it drains the peer's packets,
 * routes them by sender address and identifier, and then runs the state tick. A client becomes
 * connected in stages, from the connect request over the accepted connection to the server's init
 * message, which brings its player index and view ID batches. The player list, the scope slots and
 * the view lists are shared by nearly all handlers, and scripts called in between may change them.
 * The work stream is a single shared buffer too, so a handler must finish reading a packet before
 * it writes a reply. Disconnect brings the session state back to its start and serves the
 * constructor as well.
 */
#include "Runtime/Network/NetworkManager.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <thread>

#include "Platform/RakNet/RakPeerInterface.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/ObjectQueries.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Network/WireMessages.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Strings/Format.h"

namespace
{
constexpr uint16_t kFacilitatorPort = 50005;
constexpr uint16_t kTesterPort = 10737;
constexpr uint16_t kProxyPort = 10746;
// Equal to the time a connect request may take with the values below: 12 attempts, 500
// milliseconds apart, make 6 seconds.
constexpr double kNatPingTimeoutSeconds = 6.0;
constexpr unsigned kConnectAttempts = 12;
constexpr unsigned kConnectIntervalMilliseconds = 500;
constexpr const char* kConnectRefusedText =
    "Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.";

// Keeps ManagerHook24 without effect until it is set.
bool s_ResetHookFlags = false;
// Leads from a peer back to its manager through FromPeer. An entry lasts from the constructor to
// CleanupBeforeDestroy.
std::vector<std::pair<const RakNet::RakPeerInterface*, NetworkManager*>> s_ManagersByPeer;

double WallClockSeconds()
{
    // The steady clock has no fixed epoch but doesn't jump when the system time is changed, so the
    // values are good for differences such as the NAT ping's age.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

RakNet::SystemAddress AnyAddressWithPort(uint16_t port)
{
    // An address part of 0 means "not resolved yet": ResolveAddressOnce fills it in from a host
    // name and keeps the port.
    RakNet::SystemAddress address;
    address.binaryAddress = 0;
    address.port = port;
    return address;
}

std::string AddressText(const RakNet::SystemAddress& address)
{
    return address.ToString();
}

bool IsAssigned(const RakNet::SystemAddress& address)
{
    // Unset addresses compare equal to each other, so an address that may be unset is tested with
    // this before it is compared with a sender.
    return !(address == RakNet::UNASSIGNED_SYSTEM_ADDRESS);
}

void NetworkLogV(int32_t level, uint32_t mode, const Object* context, const char* format, va_list arguments)
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    const int32_t debugLevel = manager != nullptr ? manager->GetDebugLevel() : 0;
    // A message passes when its level is at most the manager's debug level: at level 1 errors (0)
    // and infos (1) are written and full details (2) are dropped. Without a manager the level is
    // 0, so errors still appear.
    if (debugLevel < level)
        return;
    const EngineString text = VFormat(format, arguments);
    LogMessage(text, 0, "", 0, mode, context != nullptr ? context->GetInstanceID() : 0);
}

// The plain entries the dispatch writes at every level.
void NetworkLogAlways(const EngineString& text)
{
    LogString(text);
}

// The managers alive now; the one the log levels come from is the last made
// when none is installed in slot 13, so that tests of one manager log by it.
NetworkManager* s_LastManager = nullptr;
} // namespace

void NetworkLogError(const Object* context, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    NetworkLogV(0, kLogError, context, format, arguments);
    va_end(arguments);
}

void NetworkLogInfo(const Object* context, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    NetworkLogV(1, kLogLog, context, format, arguments);
    va_end(arguments);
}

void NetworkLogFull(const Object* context, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    NetworkLogV(2, kLogLog, context, format, arguments);
    va_end(arguments);
}

NetworkManager* GetNetworkManagerPtr()
{
    Object* manager = GetManagerByIndex(ManagerContext::kNetworkManager);
    if (manager != nullptr && manager->IsDerivedFrom(NetworkManager::GetClassRecordStatic()))
        return static_cast<NetworkManager*>(manager);
    // Reached when slot 13 is empty or holds an object of another class. The result can be null,
    // once the last made manager has been destroyed.
    return s_LastManager;
}

KORVA_IMPLEMENT_OBJECT_CLASS(NetworkManager)

NetworkManager::NetworkManager(MemoryLabel label, ObjectCreationMode mode) : NetworkManagerBase(label, mode)
{
    // The arguments are batch size, minimum of free IDs, server index and own index; -1 says that
    // this peer has no player index yet.
    m_ViewIDPool.Reset(50, 100, 0, -1);
    m_Peer = RakNet::RakNetworkFactory::GetRakPeerInterface();
    // The peer and both lookups are set before Disconnect runs below, because it uses the peer and
    // its logging looks for a manager.
    s_ManagersByPeer.emplace_back(m_Peer, this);
    s_LastManager = this;
    // Disconnect tells scripts about a lost server when the type is server or client. Setting it
    // to none first keeps construction silent.
    m_PeerType = kPeerNone;
    m_Processing = true;
    // The peer calls these by name. The names must be the same on both ends of a connection, since
    // they are what SendCall and BroadcastCall put on the wire.
    m_Peer->RegisterAsRemoteProcedureCall(kInstantiateCall, &NetworkManager::RPCNetworkInstantiate);
    m_Peer->RegisterAsRemoteProcedureCall(kReceiveViewIDBatchCall, &NetworkManager::RPCReceiveViewIDBatch);
    m_Peer->RegisterAsRemoteProcedureCall(kRequestViewIDBatchCall, &NetworkManager::RPCRequestViewIDBatch);
    m_Peer->RegisterAsRemoteProcedureCall(kNetworkDestroyCall, &NetworkManager::RPCNetworkDestroy);
    NetworkView::RegisterRPCNamesOn(*m_Peer);
    // The kit's occasional ping keeps idle connections' round-trip times known.
    m_Peer->SetOccasionalPing(true);
    m_NatAttached = false;
    m_MinimumFreeViewIDs = 100;
    Disconnect(0, true);
    m_ServerAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    m_ConnectionPassword.clear();
    ResetServiceSettings();
}

// Puts facilitator, tester and proxy back to unresolved addresses with their default ports and
// turns the proxy off. The constructor and ManagerHook24 share it; Disconnect leaves these
// settings alone, so they outlast a session.
void NetworkManager::ResetServiceSettings()
{
    m_FacilitatorAddress = AnyAddressWithPort(kFacilitatorPort);
    m_TesterAddress = AnyAddressWithPort(kTesterPort);
    m_TestResult = -1;
    m_MaximumConnections = 0;
    m_ProxyAddress = AnyAddressWithPort(kProxyPort);
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

NetworkManager::~NetworkManager()
{
    // A null peer shows that CleanupBeforeDestroy has already run, so its work isn't done twice.
    if (m_Peer != nullptr)
        CleanupBeforeDestroy();
    if (s_LastManager == this)
        s_LastManager = nullptr;
}

void NetworkManager::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<NetworkManager>::Get());
}

void NetworkManager::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void NetworkManager::CleanupBeforeDestroy()
{
    // The worker thread holds this object's pointer, so it must have ended before any member is
    // torn down. The join blocks until the running ping is over.
    JoinPingWorker();
    // Requests still in the queue never reached the worker, so the reference held for each is
    // given up here.
    for (PingTime* request : m_PingQueue)
        request->Release();
    m_PingQueue.clear();
    m_ConnectionTester.reset();
    if (m_Peer != nullptr)
    {
        // The lookup entry goes before the peer does, so FromPeer can't return this manager for a
        // destroyed peer or for a new one at the same address.
        std::erase_if(s_ManagersByPeer, [this](const auto& entry) { return entry.second == this; });
        RakNet::RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
        m_Peer = nullptr;
    }
    m_SynchronizedViews.clear();
    m_UnsynchronizedViews.clear();
    m_AllViews.clear();
    Super::CleanupBeforeDestroy();
}

void NetworkManager::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    // The reverse map, which InstantiateAndSend needs to name a prefab on the wire, is rebuilt
    // from the loaded one. If two GUIDs lead to the same prefab, the one visited last stays.
    m_PrefabToGUID.clear();
    for (const auto& [guid, prefab] : m_AssetToPrefab)
        m_PrefabToGUID[prefab.GetInstanceID()] = guid;
}

void NetworkManager::ResetToDefaults()
{
    m_DebugLevel = 0;
    m_Sendrate = 15.0f;
    m_AssetToPrefab.clear();
}

void NetworkManager::SetResetHookFlagsForTests(bool set)
{
    s_ResetHookFlags = set;
}

NetworkManager* NetworkManager::FromPeer(const RakNet::RakPeerInterface* peer)
{
    for (const auto& [owner, manager] : s_ManagersByPeer)
        if (owner == peer)
            return manager;
    return nullptr;
}

void NetworkManager::ManagerHook24()
{
    if (!s_ResetHookFlags)
        return;
    // The session ends first, with up to 100 milliseconds for the shutdown, and the service
    // addresses are reset after it, while nothing is connected through them any more.
    Disconnect(100, true);
    m_ConnectionTester.reset();
    m_MinimumFreeViewIDs = 100;
    DetachNat();
    ResetServiceSettings();
}

// Moves to another NAT facilitator. The old address is remembered because its disconnect notice
// arrives later, and HandleDisconnection on a server must not take it for a player's.
bool NetworkManager::ChangeFacilitator(const RakNet::SystemAddress& address)
{
    m_Peer->CloseConnection(m_FacilitatorAddress, true, 0, RakNet::LOW_PRIORITY);
    m_PreviousFacilitator = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    // Without a GUID for the old address there was no connection to move. The new address is just
    // stored, for the next connect that needs it.
    if (m_Peer->GetGuidFromSystemAddress(m_PreviousFacilitator) == RakNet::UNASSIGNED_RAKNET_GUID)
        return true;
    const std::string host = address.ToString(false);
    // A true result means that the request was started; whether the facilitator accepts shows in a
    // later packet.
    if (!m_Peer->Connect(host.c_str(), address.port, nullptr, 0, 12, 500, 0))
    {
        NetworkLogError(nullptr, "Internal problem connecting to new facilitator address");
        return false;
    }
    return true;
}

void NetworkManager::StartConnectionTest(const RakNet::SystemAddress& tester, int32_t mode)
{
    // ProcessPacket recognises the tester's incoming connection by this address, so it has to
    // match the one the test uses. A test still running is replaced.
    m_TesterAddress = tester;
    m_ConnectionTester = std::make_unique<ConnectionTester>(tester, mode);
}

void NetworkManager::QueuePing(PingTime* request)
{
    // Pings run one at a time, oldest first; ManagerHook25 starts the next one when the worker is
    // idle.
    m_PingQueue.push_back(request);
}

void NetworkManager::JoinPingWorker()
{
    // A thread that was never started or has been joined already isn't joinable, so repeated calls
    // do nothing.
    if (m_PingThread.joinable())
        m_PingThread.join();
}

void NetworkManager::SetMasterServerClient(const RakNet::SystemAddress& address, std::function<void(RakNet::Packet&)> handOff)
{
    // DispatchPacket uses this pair when the sender isn't the master server of the installed
    // MasterServerInterface. Both the address and the function must be set for it to take effect.
    m_MasterServerClientAddress = address;
    m_MasterServerHandOff = std::move(handOff);
}

void NetworkManager::SetAddressesForTests(const RakNet::SystemAddress& tester, const RakNet::SystemAddress& masterServer,
                                          const RakNet::SystemAddress& previousFacilitator, const RakNet::SystemAddress& facilitator,
                                          const RakNet::SystemAddress& proxy)
{
    m_TesterAddress = tester;
    m_MasterServerAddress = masterServer;
    m_PreviousFacilitator = previousFacilitator;
    m_FacilitatorAddress = facilitator;
    m_ProxyAddress = proxy;
}

void NetworkManager::SetNatPingForTests(double startSeconds)
{
    m_NatPingPending = true;
    // The argument is the age of the ping, not a point in time: 7 puts the start 7 seconds back,
    // so the next ManagerHook25 reports the 6 second timeout.
    m_NatPingStart = WallClockSeconds() - startSeconds;
}

void NetworkManager::SendScriptMessage(const MessageIdentifier& message, const int32_t* value)
{
    // An installed hook takes the place of the broadcast, so the game objects don't get the
    // message as well.
    if (m_ScriptMessageHook)
    {
        m_ScriptMessageHook(message, value);
        return;
    }
    MessageData data;
    // A null value sends the message without a parameter, which differs from sending 0.
    if (value != nullptr)
        data.SetData(*value, &PseudoTypes::Int);
    SendMessageToAllActiveGameObjects(message, data);
}

// The frame update: it first checks the NAT ping's timeout, the connection test and the ping
// queue, then handles all waiting packets and last sends state. State therefore goes out after the
// frame's connects and disconnects are known.
void NetworkManager::ManagerHook25()
{
    m_CurrentPacket = nullptr;
    if (m_NatPingPending && WallClockSeconds() - m_NatPingStart >= kNatPingTimeoutSeconds)
    {
        // Cleared before the scripts are told, so the failure is reported once and a script may
        // start a new attempt from the message.
        m_NatPingPending = false;
        NetworkLogError(nullptr, "Unable to connect internally to NAT target(s), no response.");
        SendScriptMessage(kOnFailedToConnect, kNoResponseFromNatTarget);
    }
    if (m_ConnectionTester)
        m_TestResult = m_ConnectionTester->Update();
    if (!m_PingQueue.empty() && !m_PingRunning.load())
    {
        // The last worker has finished its ping but its thread object is still joinable, and
        // assigning a new thread over a joinable one ends the program.
        JoinPingWorker();
        PingTime* request = m_PingQueue.front();
        m_PingQueue.pop_front();
        // Set here and not inside the thread: the next frame could otherwise find it false before
        // the thread has begun and start a second worker.
        m_PingRunning.store(true);
        m_PingThread = std::thread(
            [this, request]
            {
                PingWorker(request);
                m_PingRunning.store(false);
            });
    }
    // The conditions are tested again before each packet, so a handler that clears m_Processing
    // leaves the rest of the queue for a later frame.
    while (m_Processing && m_Peer != nullptr)
    {
        // Remote calls come back as ordinary packets here, so they take the same route as the rest
        // and reach HandleRPCPacket in their turn.
        RakNet::Packet* packet = m_Peer->ReceiveIgnoreRPC();
        if (packet == nullptr)
            break;
        DispatchPacket(*packet);
        m_Peer->DeallocatePacket(packet);
    }
    m_CurrentPacket = nullptr;
    if (m_Peer == nullptr || !m_Peer->IsActive())
        return;
    StateTick();
    std::this_thread::yield();
}

// Chooses the receiver by the sender's address before looking at the identifier: the master
// server's client first, then the registered hand-off, then this manager. The master server's
// packets therefore never reach ProcessPacket, even with an identifier that it knows.
void NetworkManager::DispatchPacket(RakNet::Packet& packet)
{
    m_CurrentPacket = &packet;
    const uint8_t identifier = PacketIdentifier(packet.data, packet.length);
    MasterServerInterface* masterServer = GetMasterServerInterfacePtr();
    if (masterServer != nullptr && IsAssigned(masterServer->GetMasterServerAddress()) &&
        packet.systemAddress == masterServer->GetMasterServerAddress())
        masterServer->ProcessPacket(packet);
    else if (m_MasterServerHandOff && IsAssigned(m_MasterServerClientAddress) && packet.systemAddress == m_MasterServerClientAddress)
        m_MasterServerHandOff(packet);
    else
        ProcessPacket(identifier);
    // The caller frees the packet right after this, so the pointer must not outlive the call.
    m_CurrentPacket = nullptr;
}

void NetworkManager::LoadWorkStreamFromPacket()
{
    // The stream starts at the identifier byte, which is why readers skip 8 bits first. Whatever
    // the shared stream held before is replaced.
    m_WorkStream.SetData(m_CurrentPacket->data, m_CurrentPacket->length);
}

// Handles one packet by its identifier. It relies on m_CurrentPacket, which DispatchPacket sets,
// and so do the handlers it calls for the sender and the data.
void NetworkManager::ProcessPacket(uint8_t identifier)
{
    if (m_CurrentPacket == nullptr)
        return;
    RakNet::Packet& packet = *m_CurrentPacket;
    const RakNet::SystemAddress sender = packet.systemAddress;
    const std::string senderText = AddressText(sender);
    switch (identifier)
    {
    case 1:
        break;
    case RakNet::ID_RPC:
        if (const char* error = m_Peer->HandleRPCPacket(packet.data, packet.length, sender))
            NetworkLogError(nullptr, "%s", error);
        break;
    case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
        ConnectionAccepted(sender);
        break;
    case RakNet::ID_CONNECTION_ATTEMPT_FAILED:
        NetworkLogError(nullptr, "The connection request to %s failed. Are you sure the server can be connected to?", senderText.c_str());
        SendScriptMessage(kOnFailedToConnect, identifier);
        break;
    case RakNet::ID_ALREADY_CONNECTED:
        NetworkLogError(nullptr,
                        "Failed to connect to %s because this system is already connected. This can occur when the network connection "
                        "is disconnected too quickly for the remote system to receive the disconnect notification, for example when "
                        "using Network.Disconnect(0).",
                        senderText.c_str());
        SendScriptMessage(kOnFailedToConnect, identifier);
        break;
    case RakNet::ID_NEW_INCOMING_CONNECTION:
        // The tester connects to this host as part of the address test, also when no server runs,
        // so it is sorted out before the check that refuses connections to a non-server.
        if (sender == m_TesterAddress)
        {
            // The tester reached this host: the address test has its answer.
            if (m_ConnectionTester)
            {
                m_ConnectionTester->TesterConnected();
                m_TestResult = ConnectionTester::kTesterConnected;
            }
            break;
        }
        if (m_PeerType != kPeerServer)
        {
            m_Peer->CloseConnection(sender, true, 0, RakNet::LOW_PRIORITY);
            NetworkLogError(nullptr, "New incoming connection but not a server.");
        }
        else
            NetworkLogInfo(nullptr, "New connection established (%s)", senderText.c_str());
        break;
    case RakNet::ID_NO_FREE_INCOMING_CONNECTIONS:
        NetworkLogError(nullptr, "The system we attempted to connect to is not accepting new connections.");
        SendScriptMessage(kOnFailedToConnect, identifier);
        break;
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
    case RakNet::ID_CONNECTION_LOST:
        HandleDisconnection(identifier, sender);
        break;
    case RakNet::ID_RSA_PUBLIC_KEY_MISMATCH:
        NetworkLogError(nullptr, "We preset an RSA public key which does not match what the system we connected to is using.");
        SendScriptMessage(kOnFailedToConnect, identifier);
        break;
    case RakNet::ID_CONNECTION_BANNED:
        NetworkLogError(nullptr, "We are banned from the system we attempted to connect to.");
        SendScriptMessage(kOnFailedToConnect, identifier);
        break;
    case RakNet::ID_INVALID_PASSWORD:
        if (sender == m_ProxyAddress)
            NetworkLogError(nullptr,
                            "The proxy server is using a password and has refused our connection because we did not set it correctly.");
        else
            NetworkLogError(nullptr,
                            "The remote system is using a password and has refused our connection because we did not set the correct "
                            "password.");
        SendScriptMessage(kOnFailedToConnect, identifier);
        break;
    case RakNet::ID_MODIFIED_PACKET:
        NetworkLogError(nullptr, "A packet has been tampered with in transit.");
        break;
    case RakNet::ID_PONG:
        NetworkLogAlways(Format("Received pong from %s", senderText.c_str()));
        // The first target to answer wins: the flag is cleared before connecting, so further pongs
        // are just logged.
        if (m_NatPingPending)
        {
            m_NatPingPending = false;
            Connect(sender.ToString(false), sender.port, m_ConnectionPassword);
        }
        break;
    case 69:
    case 71:
    {
        LoadWorkStreamFromPacket();
        m_WorkStream.IgnoreBits(8);
        RakNet::RakNetGUID target;
        m_WorkStream.Read(target);
        // Both messages carry the target's GUID after the identifier and differ in the text alone:
        // 69 means the target isn't known to the facilitator, 71 that the connection to it was
        // lost.
        if (identifier == 69)
            NetworkLogError(nullptr, "NAT target %s not connected to NAT facilitator %s\n", target.ToString().c_str(), senderText.c_str());
        else
            NetworkLogError(nullptr, "Connection to target %s lost\n", target.ToString().c_str());
        SendScriptMessage(kOnFailedToConnect, identifier);
        break;
    }
    case 73:
    {
        LoadWorkStreamFromPacket();
        m_WorkStream.IgnoreBits(8);
        bool initiated = false;
        m_WorkStream.Read(initiated);
        // Scripts hear of the failure on the side that began the attempt. The other side had no
        // connect call waiting for an answer, so it just logs.
        if (initiated)
        {
            NetworkLogError(nullptr, "Initiating NAT punchthrough attempt to target %s failed\n", packet.guid.ToString().c_str());
            SendScriptMessage(kOnFailedToConnect, identifier);
        }
        else
            NetworkLogError(nullptr, "Receiving NAT punchthrough attempt from target %s failed\n", packet.guid.ToString().c_str());
        break;
    }
    case 74:
        // A nonzero second byte marks the side that began the punchthrough, and that side now
        // connects to the opened address. The other side waits for the incoming connection. The
        // length is tested first because the byte may be absent.
        if (packet.length > 1 && packet.data[1] != 0)
        {
            NetworkLogInfo(nullptr, "Successfully performed NAT punchthrough to %s\n", senderText.c_str());
            m_ServerAddress = sender;
            const std::string host = sender.ToString(false);
            if (!m_Peer->Connect(host.c_str(), sender.port, m_ConnectionPassword.c_str(), static_cast<int>(m_ConnectionPassword.size()),
                                 kConnectAttempts, kConnectIntervalMilliseconds, 0))
                NetworkLogError(nullptr, "%s", kConnectRefusedText);
        }
        else
            NetworkLogInfo(nullptr, "Successfully accepted NAT punchthrough connection from %s\n", senderText.c_str());
        break;
    case kStateUpdateMessage:
    case kInitialStateMessage:
        LoadWorkStreamFromPacket();
        // The stream is passed on with the identifier still unread, as ReceiveRelayedMessage also
        // does for the inner message.
        ReceiveState(m_CurrentPacket->systemAddress);
        break;
    case kServerInitMessage:
        ReceiveServerInit();
        break;
    case kRemoveCallsMessage:
        LoadWorkStreamFromPacket();
        m_WorkStream.IgnoreBits(8);
        ReceiveRemoveCalls();
        break;
    case kClientInitMessage:
        LoadWorkStreamFromPacket();
        m_WorkStream.IgnoreBits(8);
        // The unassigned address says that the client is connected directly, so its address is
        // taken from the packet.
        AcceptClient(RakNet::UNASSIGNED_SYSTEM_ADDRESS);
        break;
    case kRelayedMessage:
        ReceiveRelayedMessage();
        break;
    case kRelayServiceMessage:
    {
        LoadWorkStreamFromPacket();
        m_WorkStream.IgnoreBits(8);
        uint32_t version = 0;
        uint16_t port = 0;
        m_WorkStream.Read(version);
        m_WorkStream.Read(port);
        NetworkLogFull(nullptr, "Proxy version %d", static_cast<int>(version));
        // Port 0 is the proxy's way to say that it has none free. Scripts get the same message in
        // both cases and tell them apart by the value, which is -1 on failure.
        if (port != 0)
        {
            m_RelayPort = port;
            NetworkLogFull(nullptr, "Successfully initialized relay service from proxy server. Using port %u.", port);
            SendScriptMessage(kOnServerInitialized, kProxiedServerPlayer);
        }
        else
        {
            NetworkLogFull(nullptr, "Failed to initialize relay service from proxy server. No available ports reported.");
            SendScriptMessage(kOnServerInitialized, -1);
        }
        break;
    }
    default:
        NetworkLogError(nullptr, "Unhandled message %d from %s", packet.length > 0 ? packet.data[0] : 0, senderText.c_str());
        break;
    }
}

// The peer reports each accepted connection in the same way, so the sender's address and this
// peer's role decide what comes next: a punchthrough by way of the facilitator, a relay request to
// the proxy, or the client init to a server.
void NetworkManager::ConnectionAccepted(const RakNet::SystemAddress& sender)
{
    const bool fromFacilitator = sender == m_FacilitatorAddress;
    const bool fromProxy = sender == m_ProxyAddress;
    if (m_NatAttached && fromFacilitator && m_PeerType != kPeerServer)
    {
        NetworkLogInfo(nullptr, "Connected to facilitator at %s\n", AddressText(sender).c_str());
        NetworkLogInfo(nullptr, "Doing NAT punch through to %s using %s\n", m_NatTarget.ToString().c_str(),
                       AddressText(m_FacilitatorAddress).c_str());
        // The connection to the facilitator is just a step on the way. The client init follows
        // when the punched connection to the target is accepted, which comes through this method
        // again.
        m_NatPlugin.OpenNAT(m_NatTarget, m_FacilitatorAddress);
        return;
    }
    if (fromFacilitator && m_PeerType == kPeerServer)
    {
        NetworkLogInfo(nullptr, "Connected to facilitator at %s\n", AddressText(sender).c_str());
        return;
    }
    if (fromProxy && m_PeerType == kPeerServer)
    {
        if (!m_UseProxy)
        {
            NetworkLogError(nullptr, "Connected to proxy server but proxy support not enabled.");
            return;
        }
        m_WorkStream.Reset();
        WriteRelayServiceRequest(m_WorkStream);
        if (!SendNetworkMessage(*m_Peer, m_WorkStream, m_ProxyAddress))
        {
            NetworkLogError(nullptr, "Failed to send server init to proxy server.");
            return;
        }
        NetworkLogInfo(nullptr, "Sending init req. to proxy server at %s", AddressText(m_ProxyAddress).c_str());
        return;
    }
    m_WorkStream.Reset();
    bool sent = false;
    if (m_UseProxy)
    {
        // Written with the real server's address, which Connect stored, while the packet itself
        // goes to the proxy. m_ServerAddress must not be overwritten with the sender on this path.
        WriteRelayedClientInit(m_WorkStream, m_ServerAddress, m_ConnectionPassword, m_NatAttached);
        NetworkLogInfo(nullptr, "Sending init req. to %s, relayed through proxy", AddressText(m_ServerAddress).c_str());
        sent = SendNetworkMessage(*m_Peer, m_WorkStream, m_ProxyAddress);
    }
    else
    {
        WriteClientInit(m_WorkStream);
        m_ServerAddress = sender;
        sent = SendNetworkMessage(*m_Peer, m_WorkStream, sender);
    }
    if (!sent)
        NetworkLogError(nullptr, "Failed to send client init to server.");
    NetworkLogInfo(nullptr, "Connected to %s\n", AddressText(sender).c_str());
}

// Registers a new client and answers with its player index and its first view ID batches. The
// stream must stand at the client's version; an assigned argument means that the client comes
// through the proxy.
void NetworkManager::AcceptClient(const RakNet::SystemAddress& relayedClient)
{
    uint32_t version = 0;
    m_WorkStream.Read(version);
    NetworkLogFull(nullptr, "Network protocol version %d connected", static_cast<int>(version));
    // The version has been read, so the same stream can now take the reply. Anything still unread
    // is lost here.
    m_WorkStream.Reset();

    PlayerRecord record;
    // Counted up before use: the server is player 0, so the first client becomes 1. Indices of
    // players who left aren't given out again in the same session, unlike scope indices.
    record.playerIndex = ++m_LastPlayerIndex;
    record.scopeIndex = AllocateInitIndex();
    record.guid = m_CurrentPacket->guid.ToString();
    if (IsAssigned(relayedClient))
    {
        record.address = relayedClient;
        record.proxied = true;
        NetworkLogInfo(nullptr, "Registering new proxied client %s", AddressText(relayedClient).c_str());
        // The prefix has to come before the init message, so that the proxy finds the client's
        // address in front.
        WriteRelayPrefix(m_WorkStream, relayedClient);
    }
    else
        record.address = m_CurrentPacket->systemAddress;
    m_Players.push_back(record);

    ServerInit message;
    message.serverPlayer = static_cast<uint32_t>(m_OwnPlayerIndex);
    message.clientPlayer = static_cast<uint32_t>(record.playerIndex);
    message.batchSize = static_cast<uint32_t>(m_ViewIDPool.GetBatchSize());
    const uint32_t count = ServerInitBatchCount(m_MinimumFreeViewIDs, message.batchSize);
    // The batches are assigned in the client's name and just their numbers are sent. The server
    // adds none of these IDs to its own free ones.
    for (uint32_t k = 0; k < count; ++k)
        message.batches.push_back(static_cast<uint32_t>(m_ViewIDPool.AssignBatch(record.playerIndex)));
    WriteServerInit(m_WorkStream, message);
    NetworkLogFull(nullptr, "Allocated %d batches of size %d for player %d", static_cast<int>(count), m_ViewIDPool.GetBatchSize(),
                   record.playerIndex);
    // For a proxied client the packet's address is the proxy's, which passes the reply on by its
    // prefix.
    if (SendNetworkMessage(*m_Peer, m_WorkStream, m_CurrentPacket->systemAddress))
        NetworkLogInfo(nullptr, "Sent initalization to player %d", record.playerIndex);
    else
        NetworkLogError(nullptr, "Failed to send initialization message to new client");

    // Buffered calls follow the init message, since they build on the player index and server
    // record that it sets up. Scripts are told last, when the record is complete.
    SendBufferedCalls(record);
    SendScriptMessage(kOnPlayerConnected, record.playerIndex);
}

// Completes the connection on a client. The fields are read in the order in which they stand on
// the wire, and the first one is read just to step over it.
void NetworkManager::ReceiveServerInit()
{
    LoadWorkStreamFromPacket();
    m_WorkStream.IgnoreBits(8);
    uint32_t leading = 0, serverIndex = 0, ownIndex = 0, batchSize = 0, count = 0;
    m_WorkStream.Read(leading);
    m_WorkStream.Read(serverIndex);
    m_WorkStream.Read(ownIndex);
    m_WorkStream.Read(batchSize);
    m_WorkStream.Read(count);
    m_OwnPlayerIndex = static_cast<int32_t>(ownIndex);
    // The pool is reset before the batches are added, since a reset afterwards would drop them.
    m_ViewIDPool.Reset(static_cast<int32_t>(batchSize), m_MinimumFreeViewIDs, static_cast<int32_t>(serverIndex), m_OwnPlayerIndex);
    // The count comes from the wire: stop at the first batch number missing.
    for (uint32_t k = 0; k < count; ++k)
    {
        uint32_t batch = 0;
        if (!m_WorkStream.Read(batch))
            break;
        m_ViewIDPool.AddBatch(batch);
    }
    PlayerRecord server;
    server.playerIndex = static_cast<int32_t>(serverIndex);
    server.scopeIndex = 0;
    server.address = m_CurrentPacket->systemAddress;
    m_Players.push_back(server);
    m_PeerType = kPeerClient;
    m_SendGroups = ~0u;
    // The server's record above carries the address of the packet, which is the proxy's on this
    // path. m_ServerAddress has to match it, or InstantiateAndSend wouldn't find the server among
    // the players.
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    // Sent after the peer type, own index and server record are set, so scripts can make network
    // calls from this message.
    SendScriptMessage(kOnConnectedToServer, nullptr);
    NetworkLogInfo(nullptr, "Set player ID to %d\n", m_OwnPlayerIndex);
}

// Unwraps a message that the proxy passes on for a client and handles it as if it had come from
// that client's own address.
void NetworkManager::ReceiveRelayedMessage()
{
    LoadWorkStreamFromPacket();
    m_WorkStream.IgnoreBits(8);
    RakNet::SystemAddress source;
    m_WorkStream.Read(source);
    RakNet::Packet& packet = *m_CurrentPacket;
    // The wrapper takes 7 bytes: the identifier and 6 bytes of address, 4 for the IPv4 part and 2
    // for the port. A packet of 20 bytes holds an inner message of 13; one of 7 bytes or fewer
    // holds none, and the length is tested so that the subtraction can't wrap.
    const uint8_t inner = PacketIdentifier(packet.length > 7 ? packet.data + 7 : nullptr, packet.length > 7 ? packet.length - 7 : 0);
    const std::string sourceText = AddressText(source);
    switch (inner)
    {
    case RakNet::ID_RPC:
        if (const char* error = m_Peer->HandleRPCPacket(packet.data + 7, packet.length - 7, source))
            NetworkLogError(nullptr, "Error receiving proxy RPC: %s", error);
        break;
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
        NetworkLogInfo(nullptr, "A proxied client has disconnected from this server. Player ID %d, IP %s", PlayerIndexForAddress(source),
                       sourceText.c_str());
        ClientDisconnected(source);
        break;
    case kStateUpdateMessage:
    case kInitialStateMessage:
        NetworkLogFull(nullptr, "State update from client %s, through proxy", sourceText.c_str());
        ReceiveState(source);
        break;
    case kClientInitMessage:
    {
        // Skips the inner identifier and then reads the proxy's version, which leaves the stream
        // at the client's version, where AcceptClient begins.
        m_WorkStream.IgnoreBits(8);
        uint32_t proxyVersion = 0;
        m_WorkStream.Read(proxyVersion);
        NetworkLogFull(nullptr, "Proxy version %d", static_cast<int>(proxyVersion));
        AcceptClient(source);
        break;
    }
    default:
        NetworkLogError(nullptr, "Unhandled relayed message %d from %s", inner, sourceText.c_str());
        break;
    }
}

// Sorts out the service connections before it treats the sender as a player or as the server,
// because the tester, master server, facilitator and proxy have no player records.
void NetworkManager::HandleDisconnection(uint8_t identifier, const RakNet::SystemAddress& sender)
{
    const bool server = m_PeerType == kPeerServer;
    if (sender == m_TesterAddress || (server && (sender == m_MasterServerAddress || sender == m_PreviousFacilitator)))
        return;
    // A server needs its facilitator for as long as it runs, so that new clients can be punched
    // through to it; a lost connection is therefore requested again at once.
    if (server && sender == m_FacilitatorAddress)
    {
        const std::string host = m_FacilitatorAddress.ToString(false);
        if (!m_Peer->Connect(host.c_str(), m_FacilitatorAddress.port, nullptr, 0, kConnectAttempts, kConnectIntervalMilliseconds, 0))
            NetworkLogError(nullptr, "Failed to reconnect to NAT facilitator at %s\n", AddressText(m_FacilitatorAddress).c_str());
        else
            NetworkLogAlways("Connection lost to NAT facilitator, reconnecting.\n");
        return;
    }
    if (sender == m_ProxyAddress)
    {
        NetworkLogFull(nullptr, "Lost connection to proxy server at %s", AddressText(sender).c_str());
        if (m_PeerType == kPeerClient)
            SendScriptMessage(kOnDisconnectedFromServer, identifier);
        return;
    }
    if (!server)
    {
        NetworkLogAlways("The server has disconnected from the client. Most likely the server has shut down.");
        ServerDisconnected(identifier);
        return;
    }
    NetworkLogInfo(nullptr, "A client has disconnected from this server. Player ID %d, IP %s", PlayerIndexForAddress(sender),
                   AddressText(sender).c_str());
    ClientDisconnected(sender);
}

void NetworkManager::ServerDisconnected(uint8_t identifier)
{
    // The message goes out while the peer type and players still describe the old session, so
    // scripts can read them a last time.
    SendScriptMessage(kOnDisconnectedFromServer, identifier);
    m_PeerType = kPeerNone;
    m_Players.clear();
}

void NetworkManager::ClientDisconnected(const RakNet::SystemAddress& address)
{
    PlayerRecord* record = FindPlayerRecord(address);
    if (record == nullptr)
    {
        NetworkLogError(nullptr, "A client which was not in the connected player list disconnected. ???");
        return;
    }
    // Marks the record while the script message runs, during which it is still in the list.
    record->disconnected = true;
    SendScriptMessage(kOnPlayerDisconnected, record->playerIndex);
    // The scripts may have changed the list: look the record up again.
    const auto it = std::find_if(m_Players.begin(), m_Players.end(), [&](const PlayerRecord& p) { return p.address == address; });
    if (it == m_Players.end())
        return;
    const int32_t scope = it->scopeIndex;
    m_Players.erase(it);
    // Frees the slot for the next player. The bounds are tested because a script may have called
    // Disconnect, which empties the slots.
    if (scope >= 0 && static_cast<size_t>(scope) < m_ScopeSlots.size())
        m_ScopeSlots[static_cast<size_t>(scope)] = false;
}

// Makes sure that the peer runs before a connect. If it runs already, the wanted number of
// connections has no effect and the earlier start stands.
bool NetworkManager::StartClientPeer(uint16_t connections)
{
    // The kit connects only from a running peer: a client's takes any port.
    if (m_Peer->IsActive())
        return true;
    RakNet::SocketDescriptor socket;
    socket.hostAddress = "127.0.0.1";
    if (m_Peer->Startup(connections, 0, socket))
        return true;
    NetworkLogError(nullptr, "%s", kConnectRefusedText);
    return false;
}

void NetworkManager::DetachNat()
{
    // The flag makes the call repeatable: the plug-in is detached just when it was attached.
    if (m_NatAttached)
        m_Peer->DetachPlugin(&m_NatPlugin);
    m_NatAttached = false;
}

// Begins a connect by way of the facilitator and returns 0 once the request is out, -3 on failure.
// The rest happens in ProcessPacket: the facilitator accepts, OpenNAT runs, and message 74 leads
// to the connect to the target.
int32_t NetworkManager::ConnectThroughNat(const RakNet::RakNetGUID& target, const std::string& password)
{
    DetachNat();
    ResolveAddressOnce(m_FacilitatorAddress, m_Settings.facilitatorHost, "Unable to resolve the NAT facilitator's host name.");
    // The facilitator and then the target take two connections at once.
    const std::string host = m_FacilitatorAddress.ToString(false);
    // The tests run from left to right, so a host name that didn't resolve ends the attempt before
    // the peer is started.
    if (m_FacilitatorAddress.binaryAddress == 0 || !StartClientPeer(2) ||
        !m_Peer->Connect(host.c_str(), m_FacilitatorAddress.port, nullptr, 0, kConnectAttempts, kConnectIntervalMilliseconds, 0))
    {
        NetworkLogError(nullptr, "Failed to connect to NAT facilitator at %s\n", AddressText(m_FacilitatorAddress).c_str());
        return -3;
    }
    m_Peer->AttachPlugin(&m_NatPlugin);
    m_NatAttached = true;
    m_NatTarget = target;
    // Kept for the later connect to the target; the facilitator itself gets no password.
    m_ConnectionPassword = password;
    return 0;
}

// Sends a connect request to the server or, with the proxy on, to the proxy. Result 0 means that
// the request is out, -2 that the proxy couldn't be asked, -3 that the peer or the direct request
// failed. The peer type stays unchanged until ReceiveServerInit.
int32_t NetworkManager::Connect(const std::string& host, uint16_t port, const std::string& password)
{
    DetachNat();
    if (!StartClientPeer(1))
        return -3;
    if (m_UseProxy)
    {
        const std::string proxyHost = m_ProxyAddress.ToString(false);
        if (!m_Peer->Connect(proxyHost.c_str(), m_ProxyAddress.port, m_ProxyPassword.c_str(), static_cast<int>(m_ProxyPassword.size()),
                             kConnectAttempts, kConnectIntervalMilliseconds, 0))
        {
            NetworkLogError(nullptr, "Failed to connect to proxy server at %s\n", AddressText(m_ProxyAddress).c_str());
            return -2;
        }
        NetworkLogInfo(nullptr, "Sent connect request to proxy at %s\n", AddressText(m_ProxyAddress).c_str());
        RakNet::SystemAddress server;
        // The relayed client init names the server by this address. A host that doesn't parse as
        // an address leaves the earlier m_ServerAddress in place.
        if (server.FromString(host.c_str()))
        {
            server.port = port;
            m_ServerAddress = server;
        }
        // An empty password keeps the one stored before. On the direct path the password goes to
        // the peer and isn't stored.
        if (!password.empty())
            m_ConnectionPassword = password;
    }
    else if (!m_Peer->Connect(host.c_str(), port, password.c_str(), static_cast<int>(password.size()), kConnectAttempts,
                              kConnectIntervalMilliseconds, 0))
    {
        NetworkLogError(nullptr, "%s", kConnectRefusedText);
        return -3;
    }
    NetworkLogInfo(nullptr, "Running as client. No player ID set yet.");
    return 0;
}

// Ends the session in any role and resets what belongs to it. With reset it also clears the peer's
// security and incoming password, which otherwise stay for the next start.
void NetworkManager::Disconnect(unsigned timeoutMilliseconds, bool reset)
{
    DetachNat();
    if (MasterServerInterface* masterServer = GetMasterServerInterfacePtr())
    {
        // The host's registration runs over this manager's peer, so it must be withdrawn before
        // that peer shuts down.
        masterServer->UnregisterHost();
        masterServer->ShutdownQueryPeer(200);
    }
    m_Peer->Shutdown(timeoutMilliseconds, 0, RakNet::LOW_PRIORITY);
    // Tested before the type is cleared below, so just a running server or a connected client
    // reports a disconnect.
    if (m_PeerType == kPeerServer || m_PeerType == kPeerClient)
        SendScriptMessage(kOnDisconnectedFromServer, RakNet::ID_DISCONNECTION_NOTIFICATION);
    if (reset)
    {
        m_Peer->DisableSecurity();
        m_Peer->SetIncomingPassword("", 0);
    }
    m_Players.clear();
    m_PeerType = kPeerNone;
    m_Processing = true;
    m_SendGroups = 0;
    m_BufferedCalls.clear();
    m_ServerAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    m_ConnectionPassword.clear();
    m_OwnPlayerIndex = -1;
    m_LastPlayerIndex = 0;
    m_LastStateSend = -1.0;
    m_NatPingPending = false;
    m_ScopeSlots.clear();
    // The views keep bits for each scope slot and the address of their owner. Both refer to
    // players who are gone, and slot numbers start again at 0 with the next session.
    for (NetworkView* view : m_AllViews)
    {
        view->ReleaseInitialStateBits();
        view->ClearOwnerAddress();
    }
}

// Opens the port, makes this peer player 0 and gives it a first batch of view IDs. If the peer
// can't start, the role and the indices stay as they were.
bool NetworkManager::StartServer(uint16_t port, uint16_t maximumConnections, const std::string& password)
{
    RakNet::SocketDescriptor socket;
    socket.port = port;
    socket.hostAddress = "127.0.0.1";
    if (!m_Peer->Startup(maximumConnections, 0, socket))
    {
        NetworkLogError(nullptr, "Failed to initialize network interface. Is the listen port already in use?");
        return false;
    }
    m_Peer->SetMaximumIncomingConnections(maximumConnections);
    // An empty password changes nothing on the peer, so one set earlier stays in force unless
    // Disconnect cleared it with reset.
    if (!password.empty())
        m_Peer->SetIncomingPassword(password.c_str(), static_cast<int>(password.size()));
    m_MaximumConnections = maximumConnections;
    m_PeerType = kPeerServer;
    m_OwnPlayerIndex = 0;
    m_LastPlayerIndex = 0;
    m_SendGroups = ~0u;
    // Starts batch numbering afresh but keeps the batch size. It has to come before the batch
    // below is assigned.
    m_ViewIDPool.Reset(m_ViewIDPool.GetBatchSize(), m_MinimumFreeViewIDs, 0, 0);
    // The server owns batch 0 for its own views.
    const int32_t batch = m_ViewIDPool.AssignBatch(0);
    const auto size = static_cast<uint32_t>(m_ViewIDPool.GetBatchSize());
    m_ViewIDPool.AddFreeRange(static_cast<uint32_t>(batch) * size, size);
    SendScriptMessage(kOnServerInitialized, 0);
    return true;
}

int32_t NetworkManager::PlayerIndexForAddress(const RakNet::SystemAddress& address) const
{
    for (const PlayerRecord& record : m_Players)
        if (record.address == address)
            return record.playerIndex;
    // Also the answer for the server's own address, since a server has no record of itself in the
    // list.
    return -1;
}

// The pointer leads into the vector and becomes invalid when a player is added or removed, as a
// script message may cause. Look the record up again after such a call.
PlayerRecord* NetworkManager::FindPlayerRecord(const RakNet::SystemAddress& address)
{
    for (PlayerRecord& record : m_Players)
        if (record.address == address)
            return &record;
    return nullptr;
}

PlayerRecord* NetworkManager::FindPlayerRecordByIndex(int32_t player)
{
    for (PlayerRecord& record : m_Players)
        if (record.playerIndex == player)
            return &record;
    return nullptr;
}

bool NetworkManager::MaySendToPlayer(const RakNet::SystemAddress& address, int32_t group)
{
    const PlayerRecord* record = FindPlayerRecord(address);
    if (record == nullptr)
    {
        NetworkLogInfo(nullptr, "NetworkPlayer instance not found for address %s, probably not connected", AddressText(address).c_str());
        return false;
    }
    // Each of the 32 bits allows one group and higher groups wrap round: group 33 uses bit 1, as
    // group 1 does.
    return (record->sendGroups & (1u << (static_cast<uint32_t>(group) % 32))) != 0;
}

// Gives a new player the lowest free slot, which is his index into the per-player bits of each
// view. With slots taken, free, taken the result is 1; with none free the list grows by one.
int32_t NetworkManager::AllocateInitIndex()
{
    const auto free = std::find(m_ScopeSlots.begin(), m_ScopeSlots.end(), false);
    if (free != m_ScopeSlots.end())
    {
        *free = true;
        const auto index = static_cast<int32_t>(free - m_ScopeSlots.begin());
        for (NetworkView* view : m_AllViews)
        {
            // The slot belonged to a player who left, and its bit may still say that the initial
            // state was sent. Without clearing it the new player would be passed over.
            view->SetInitialStateSent(index, false);
            view->SetScope(index, true);
        }
        return index;
    }
    m_ScopeSlots.push_back(true);
    const auto index = static_cast<int32_t>(m_ScopeSlots.size() - 1);
    // A new view is in scope for a player until something takes it out, so the bit starts as set.
    for (NetworkView* view : m_AllViews)
        view->SetScope(index, true);
    return index;
}

uint16_t NetworkManager::GetPort() const
{
    // The port is known once the peer runs; 0 stands for none.
    if (m_Peer == nullptr || !m_Peer->IsActive())
        return 0;
    return m_Peer->GetInternalID().port;
}

EngineString NetworkManager::NetworkPlayerGetIPAddress(int32_t player) const
{
    // This index has no record in the player list: it stands for the server as seen through the
    // proxy, so the proxy's address is the one others can reach.
    if (player == kProxiedServerPlayer && m_PeerType == kPeerServer && m_UseProxy)
    {
        const std::string text = m_ProxyAddress.ToString(false);
        return EngineString(text.c_str());
    }
    for (const PlayerRecord& record : m_Players)
        if (record.playerIndex == player)
        {
            if (!IsAssigned(record.address))
                return {};
            const std::string text = record.address.ToString(false);
            return EngineString(text.c_str());
        }
    return {};
}

int32_t NetworkManager::NetworkPlayerGetPort(int32_t player) const
{
    // The port that the proxy assigned for the relay, not the one on which the proxy itself
    // listens.
    if (player == kProxiedServerPlayer && m_PeerType == kPeerServer && m_UseProxy)
        return m_RelayPort;
    for (const PlayerRecord& record : m_Players)
        if (record.playerIndex == player)
            return IsAssigned(record.address) ? record.address.port : 0;
    return 0;
}

EngineString NetworkManager::NetworkPlayerGetExternalIP() const
{
    const std::string text = m_Peer->GetExternalID(RakNet::UNASSIGNED_SYSTEM_ADDRESS).ToString(false);
    return EngineString(text.c_str());
}

int32_t NetworkManager::NetworkPlayerGetExternalPort() const
{
    return m_Peer->GetExternalID(RakNet::UNASSIGNED_SYSTEM_ADDRESS).port;
}

EngineString NetworkManager::NetworkPlayerGetGUID(int32_t player) const
{
    if (player == kProxiedServerPlayer && m_PeerType == kPeerServer && m_UseProxy)
    {
        const std::string text = m_Peer->GetGuidFromSystemAddress(m_ProxyAddress).ToString();
        return EngineString(text.c_str());
    }
    for (const PlayerRecord& record : m_Players)
        if (record.playerIndex == player)
            return EngineString(record.guid.c_str());
    // An unknown player gives the text "0", not an empty string as in NetworkPlayerGetIPAddress.
    return EngineString("0");
}

EngineString NetworkManager::NetworkPlayerGetLocalGUID() const
{
    const std::string text = m_Peer->GetGuidFromSystemAddress(RakNet::UNASSIGNED_SYSTEM_ADDRESS).ToString();
    return EngineString(text.c_str());
}

namespace
{
void Unlink(std::vector<NetworkView*>& views, const NetworkView& view)
{
    // Compares pointers, not contents, and does nothing when the view isn't in the list.
    std::erase(views, &view);
}
} // namespace

void NetworkManager::LinkSynchronization(NetworkView& view)
{
    // Taken out of both lists first, so a view stands in one at most. Calling this again after the
    // synchronization mode changed moves the view to the right list.
    UnlinkSynchronization(view);
    auto& views = view.GetStateSynchronization() != NetworkView::kSynchronizationOff ? m_SynchronizedViews : m_UnsynchronizedViews;
    // New views go to the front, so a walk meets the newest first. The insertion invalidates
    // iterators, so don't link views while walking these lists.
    views.insert(views.begin(), &view);
}

void NetworkManager::UnlinkSynchronization(NetworkView& view)
{
    Unlink(m_SynchronizedViews, view);
    Unlink(m_UnsynchronizedViews, view);
}

void NetworkManager::LinkView(NetworkView& view)
{
    Unlink(m_AllViews, view);
    m_AllViews.insert(m_AllViews.begin(), &view);
}

void NetworkManager::UnlinkView(NetworkView& view)
{
    Unlink(m_AllViews, view);
}

NetworkView* NetworkManager::FindView(const NetworkViewID& viewID) const
{
    // Searches the two synchronization lists and not m_AllViews: a view that is linked by LinkView
    // alone isn't found. Synchronized views come first if an ID occurs twice.
    for (const auto* views : {&m_SynchronizedViews, &m_UnsynchronizedViews})
        for (NetworkView* view : *views)
            if (view->GetViewID() == viewID)
                return view;
    return nullptr;
}

// Keeps the ID if it is nonzero, of the scene kind and not used by another view; otherwise it
// returns a new one. The view itself is left out of the comparison, so it may keep its own ID.
// Nothing is stored here, so the caller has to set the result.
NetworkViewID NetworkManager::ValidateSceneViewID(const NetworkView* view, const NetworkViewID& viewID) const
{
    bool taken = false;
    for (const auto* views : {&m_SynchronizedViews, &m_UnsynchronizedViews})
        for (const NetworkView* other : *views)
            taken = taken || (other != view && other->GetViewID() == viewID);
    if (viewID.identifier != 0 && viewID.kind == kSceneViewID && !taken)
        return viewID;
    NetworkLogAlways(Format("Fixing invalid scene view ID %s", NetworkViewIDToString(viewID).c_str()));
    return NextSceneViewID();
}

NetworkViewID NetworkManager::NextSceneViewID() const
{
    // One above the highest scene ID in use: 3 and 7 give 8, and the gaps stay unused. Without
    // scene views the result is 1, so 0 remains free to mean "no ID".
    uint32_t highest = 0;
    for (const NetworkView* view : m_AllViews)
        if (view->GetViewID().kind == kSceneViewID)
            highest = std::max(highest, static_cast<uint32_t>(view->GetViewID().identifier));
    return NetworkViewID{0, static_cast<int32_t>(highest + 1), kSceneViewID};
}
