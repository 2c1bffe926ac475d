/*
 * Announces a running host to a master server and fetches the list of other hosts from it. Host
 * rows travel over the network manager's peer, queries over a separate peer owned here.
 * RegisterHost and QueryHostList send at once when connected; otherwise they start connecting, set
 * a pending flag and return, and ProcessPacket repeats the request when the acceptance arrives.
 * ManagerHook25 is the periodic step: it resends changed host data, shuts down an idle query peer
 * and drains that peer's packets. m_HostCells keeps the last row built, which serves both for
 * sending and for detecting changes.
 */
#include "Runtime/Network/MasterServerInterface.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdarg>
#include <cstring>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeerInterface.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/Reachability.h"
#include "Runtime/Network/WireMessages.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Lifecycle/ObjectQueries.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Strings/Format.h"

namespace
{
// First bytes of the master server's own messages. ProcessPacket switches on them beside RakNet's
// identifiers, so a value equal to one handled there would not compile.
constexpr uint8_t kHostIdentifierMessage = 200;
constexpr uint8_t kRedirectionMessage = 201;
constexpr uint8_t kTextMessage = 202;
// Counted from m_LastUpdate, which periodic updates move as well as registrations.
constexpr double kRegistrationGapSeconds = 2.0;
constexpr double kIdleQuerySeconds = 20.0;
constexpr const char* kResolveFailureText = "Cannot resolve master server address, you must be connected to the internet before using it "
                                            "or set the address to something accessible to you.";

// Indexes m_HostCells, so the order must match kColumns in the constructor. In a reply the same
// cells sit four places later: the port is 6 here and 10 in HostListColumn.
enum HostCell : size_t
{
    kCellNat,
    kCellGameName,
    kCellConnectedPlayers,
    kCellPlayerLimit,
    kCellPasswordProtected,
    kCellIPAddress,
    kCellPort,
    kCellComment,
    kHostCellCount,
};

// The cells a host-list row carries, after the master server's four.
enum HostListColumn : size_t
{
    // Reply rows are read by position, not by column name, so these numbers are part of the wire
    // format.
    kColumnNat = 4,
    kColumnGameName,
    kColumnConnectedPlayers,
    kColumnPlayerLimit,
    kColumnPasswordProtected,
    kColumnIPAddress,
    kColumnPort,
    kColumnComment,
    kColumnGUID,
};

// The client's errors are written at every log level, apart from the two the
// caller logs by the manager's level.
__attribute__((format(printf, 1, 2))) void MasterServerError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const EngineString text = VFormat(format, arguments);
    va_end(arguments);
    ErrorString(text);
}

__attribute__((format(printf, 1, 2))) void MasterServerLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const EngineString text = VFormat(format, arguments);
    va_end(arguments);
    LogString(text);
}

// Judged by whether the peer knows a GUID for the address. EnsureConnected and QueryHostList also
// ask whether the peer is active.
bool IsConnectedTo(const RakNet::RakPeerInterface& peer, const RakNet::SystemAddress& address)
{
    return peer.GetGuidFromSystemAddress(address) != RakNet::UNASSIGNED_RAKNET_GUID;
}

// Gives null both for a row too short to have the column and for an empty cell, so callers need
// one test. The pointer goes into the row and is valid as long as the row is unchanged.
const RakNet::Table::Cell* CellOf(const RakNet::Table::Row& row, size_t column)
{
    return column < row.cells.size() && !row.cells[column].isEmpty ? &row.cells[column] : nullptr;
}

// A missing cell reads as 0, which lets ReceiveHostList treat an absent port and port 0 alike.
double NumberOf(const RakNet::Table::Row& row, size_t column)
{
    const RakNet::Table::Cell* cell = CellOf(row, column);
    return cell != nullptr ? cell->i : 0.0;
}

// Sets the number and leaves the text alone; Text does the reverse. UpdateHostData compares the
// one member that fits the column's type.
RakNet::Table::Cell Numeric(double value)
{
    RakNet::Table::Cell cell;
    cell.isEmpty = false;
    cell.i = value;
    return cell;
}

RakNet::Table::Cell Text(std::string value)
{
    RakNet::Table::Cell cell;
    cell.isEmpty = false;
    cell.c = std::move(value);
    return cell;
}
} // namespace

// Fills in the IPv4 address of a host name and keeps the port. A nonzero binaryAddress counts as
// resolved, so later calls return at once until someone sets it back to 0. After a failed lookup
// it is still 0 and the next call tries again. The lookup is synchronous: the caller waits for it.
void ResolveAddressOnce(RakNet::SystemAddress& address, const std::string& hostName, const char* failureText)
{
    if (address.binaryAddress != 0)
        return;
    // IPv4 alone is asked for, as the result is read as a sockaddr_in below.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (hostName.empty() || getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    {
        MasterServerError("%s", failureText);
        return;
    }
    // Takes the first result, and copies it out as text before freeaddrinfo releases the list it
    // lies in.
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof(text));
    freeaddrinfo(found);
    // The text has no port, so the caller's port is set aside and put back, whatever parsing does
    // to it.
    const uint16_t port = address.port;
    if (!address.FromString(text))
        MasterServerError("%s", failureText);
    address.port = port;
}

KORVA_IMPLEMENT_OBJECT_CLASS(MasterServerInterface)

MasterServerInterface::MasterServerInterface(MemoryLabel label, ObjectCreationMode mode)
    : MasterServerInterfaceBase(label, mode), m_QueryPeer(RakNet::RakNetworkFactory::GetRakPeerInterface())
{
    // Zero marks the address as unresolved; the host name is looked up at first use, not here.
    m_MasterServerAddress.binaryAddress = 0;
    m_MasterServerAddress.port = kDefaultPort;
    m_LastActivity = Now();
    // Names and types are set once, in HostCell order. UpdateHostData later replaces the values
    // alone.
    static const std::pair<const char*, RakNet::Table::ColumnType> kColumns[kHostCellCount] = {
        {"NAT", RakNet::Table::NUMERIC},
        {"Game name", RakNet::Table::STRING},
        {"Connected players", RakNet::Table::NUMERIC},
        {"Player limit", RakNet::Table::NUMERIC},
        {"Password protected", RakNet::Table::NUMERIC},
        {"IP address", RakNet::Table::BINARY},
        {"Port", RakNet::Table::NUMERIC},
        {"Comment", RakNet::Table::STRING},
    };
    for (const auto& [name, type] : kColumns)
    {
        RakNet::DatabaseCellUpdate cell;
        cell.columnName = name;
        cell.columnType = type;
        m_HostCells.push_back(std::move(cell));
    }
}

MasterServerInterface::~MasterServerInterface()
{
    // A null query peer means that the cleanup has already run.
    if (m_QueryPeer != nullptr)
        CleanupBeforeDestroy();
}

void MasterServerInterface::CleanupBeforeDestroy()
{
    if (m_QueryPeer != nullptr)
    {
        // The plugin is a member of this object, so the peer has to let go of it before the peer
        // is destroyed and the pointer cleared. With a null pointer, QueryHostList and
        // ManagerHook25 return early.
        m_QueryPeer->DetachPlugin(&m_QueryPlugin);
        RakNet::RakNetworkFactory::DestroyRakPeerInterface(m_QueryPeer);
        m_QueryPeer = nullptr;
    }
    // The manager's peer is not owned here and can outlive this object. Left attached, it would
    // hold a pointer to a destroyed member.
    if (NetworkManager* manager = GetNetworkManagerPtr(); manager != nullptr && manager->GetPeerPtr() != nullptr)
        manager->GetPeerPtr()->DetachPlugin(&m_RegistrationPlugin);
    Super::CleanupBeforeDestroy();
}

double MasterServerInterface::Now() const
{
    // A clock set in m_Clock replaces the system's. The steady clock is unaffected by changes of
    // the wall time, and its values mean something only as differences between two calls.
    if (m_Clock)
        return m_Clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void MasterServerInterface::SendScriptMessage(const MessageIdentifier& message, int32_t value)
{
    // The hook takes the place of the broadcast: with one set, no game object gets the message.
    if (m_ScriptMessageHook)
    {
        m_ScriptMessageHook(message, value);
        return;
    }
    MessageData data;
    data.SetData(value, &PseudoTypes::Int);
    SendMessageToAllActiveGameObjects(message, data);
}

void MasterServerInterface::ResolveMasterServer()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // Without a manager the host name is empty, which ResolveAddressOnce reports as a failure
    // unless the address is already resolved.
    ResolveAddressOnce(m_MasterServerAddress, manager != nullptr ? manager->GetServiceSettings().masterServerHost : std::string(),
                       kResolveFailureText);
}

// Returns the client to its unregistered, unresolved state. The query peer is shut down but not
// destroyed, so ConnectForQuery can start it again.
void MasterServerInterface::ManagerHook24()
{
    if (m_QueryPeer != nullptr)
        m_QueryPeer->Shutdown(100);
    m_HostList.clear();
    // Forces a new lookup at the next use, which then picks up the host name the settings hold at
    // that time.
    m_MasterServerAddress.binaryAddress = 0;
    m_MasterServerAddress.port = kDefaultPort;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_RegistrationPending = false;
    m_QueryPending = false;
    m_UpdatePending = false;
    // -1 stands for no row at the master server: SendHostUpdate then sends without a row ID.
    m_HostIdentifier = -1;
    m_Registered = false;
    m_UpdateInterval = 10;
    m_DedicatedServer = false;
}

// Runs up to twice for one registration. Without a connection it stores the names, starts
// connecting and returns; when the connection is accepted, ProcessPacket calls it again with the
// stored names and the row goes out. Bad arguments or a host that is not running give an error and
// a script event, and leave the stored names as they were.
void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment)
{
    // Returns without an event. With the last update at 100.0 seconds, a call at 101.5 is dropped
    // and one at 102.0 goes on.
    if (m_RegistrationPending || Now() - m_LastUpdate < kRegistrationGapSeconds)
        return;
    NetworkManager* manager = GetNetworkManagerPtr();
    if (gameType.empty())
    {
        MasterServerError("Empty game type given during host registration, aborting");
        SendScriptMessage(kOnMasterServerEvent, kRegistrationFailedGameType);
        return;
    }
    if (gameName.empty())
    {
        MasterServerError("Empty game name given during host registration, aborting");
        SendScriptMessage(kOnMasterServerEvent, kRegistrationFailedGameName);
        return;
    }
    if (manager == nullptr || manager->GetPort() == 0)
    {
        MasterServerError("It's not possible to register a host until it is running.");
        SendScriptMessage(kOnMasterServerEvent, kRegistrationFailedNoServer);
        return;
    }
    // Stored before the connection check, because the second run after the acceptance takes its
    // arguments from here.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    manager->GetPeer().AttachPlugin(&m_RegistrationPlugin);
    if (!EnsureConnected())
        return;
    // The result is ignored on purpose of the sequence here: a registration sends the row even
    // when nothing in it changed, whereas SendHostUpdate stops in that case.
    UpdateHostData();
    m_LastUpdate = Now();
    // Sent without a row ID; the master server's number comes later, in kHostIdentifierMessage.
    SendDatabaseUpdate(false);
    NetworkLogFull(nullptr, "Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, %s, \"%s\"",
                   manager->IsNatAttached() ? "" : "non-", m_GameName.c_str(), static_cast<int>(m_HostCells[kCellConnectedPlayers].cell.i),
                   static_cast<int>(m_HostCells[kCellPlayerLimit].cell.i),
                   m_HostCells[kCellPasswordProtected].cell.i != 0.0 ? "password protected" : "not password protected", m_Comment.c_str());
    // Turns on the periodic updates in ManagerHook25 and keeps the query peer from being shut down
    // as idle.
    m_Registered = true;
}

// Sends m_HostCells as they stand, so callers run UpdateHostData first.
void MasterServerInterface::SendDatabaseUpdate(bool withRowId)
{
    // On the manager's peer as it is now: a peer released since then is never used.
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr || manager->GetPeerPtr() == nullptr)
        return;
    manager->GetPeerPtr()->AttachPlugin(&m_RegistrationPlugin);
    RakNet::DatabaseUpdate update;
    std::memcpy(update.version, m_Version, sizeof(m_Version));
    update.table = m_GameType;
    update.updateMode = 1;
    update.hasRowId = withRowId;
    // Sends 0 rather than casting the -1 of an unknown row, which would become 4294967295.
    update.rowId = withRowId ? static_cast<uint32_t>(m_HostIdentifier) : 0;
    update.cells = m_HostCells;
    m_RegistrationPlugin.UpdateRow(update, m_MasterServerAddress, false);
}

// True means that the row can be sent now. False means that there is no manager or that a
// connection attempt was just made, so the caller has to stop; the acceptance continues the work
// through m_RegistrationPending.
bool MasterServerInterface::EnsureConnected()
{
    ResolveMasterServer();
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return false;
    if (IsConnectedTo(manager->GetPeer(), m_MasterServerAddress) && manager->GetPeer().IsActive())
        return true;
    ConnectForRegistration();
    return false;
}

// Expects a manager, which EnsureConnected has checked.
void MasterServerInterface::ConnectForRegistration()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    const std::string host = m_MasterServerAddress.ToString(false);
    // Connect just starts the attempt. Its outcome arrives later as a packet identifier handled in
    // ProcessPacket.
    if (!manager->GetPeer().Connect(host.c_str(), m_MasterServerAddress.port, nullptr, 0, 12, 500, 0))
    {
        MasterServerError("Internal error while attempting to connect to master server\n");
        SendScriptMessage(kOnFailedToConnectToMasterServer, -5);
    }
    NetworkLogInfo(nullptr, "Attempting to connect to master server at %s:%d", host.c_str(), m_MasterServerAddress.port);
    // While this is set, RegisterHost ignores new calls and ManagerHook25 sends no updates. The
    // acceptance clears it and registers.
    m_RegistrationPending = true;
}

void MasterServerInterface::SendHostUpdate()
{
    if (m_UpdatePending)
    {
        NetworkLogInfo(nullptr, "Still waiting for a master server reponse to another host update, ignoring this update.");
        return;
    }
    // The order matters: UpdateHostData stores the new values as it compares, so running it
    // without a connection would use up a change that was not sent. When nothing changed,
    // m_LastUpdate stays put, and ManagerHook25 looks again at its next call instead of after
    // another interval.
    if (!EnsureConnected() || !UpdateHostData())
        return;
    m_LastUpdate = Now();
    // Until the master server has sent an identifier the row goes out as a new one; afterwards the
    // identifier names the row to change.
    const bool withRowId = m_HostIdentifier != -1;
    SendDatabaseUpdate(withRowId);
    if (withRowId)
        NetworkLogInfo(nullptr, "Sent host update to master server with identifier %d", m_HostIdentifier);
    else
        NetworkLogInfo(nullptr, "Sent new host update to master server");
    m_Registered = true;
}

// Rebuilds the row from the manager's state and tells whether it differs from the stored one. It
// stores what it compares, so a second call with nothing changed in between returns false, unless
// no interface address was found.
bool MasterServerInterface::UpdateHostData()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return false;
    InterfaceAddressBuffer addresses;
    const int count = GetInterfaceAddresses(addresses);
    if (count == 0)
        MasterServerError("Could not retrieve internal IP address. Host registration failed.");
    // Joins the address slots as they are, padding included: two interfaces give a block of 32
    // bytes. ReceiveHostList cuts such a block at the same slot size.
    const std::string block(&addresses[0][0], static_cast<size_t>(count) * kInterfaceAddressSlotSize);
    // A host that also plays counts itself in both numbers. With 3 connected players and a limit
    // of 8 it reports 4 and 9; a dedicated server reports 3 and 8.
    const int32_t self = m_DedicatedServer ? 0 : 1;
    const double nat = manager->IsNatAttached() ? 1.0 : 0.0;
    const auto players = static_cast<double>(manager->GetPlayers().size() + static_cast<size_t>(self));
    const auto limit = static_cast<double>(manager->GetMaximumConnections() + self);
    const double password = manager->GetPeer().GetIncomingPassword().empty() ? 0.0 : 1.0;
    const auto port = static_cast<double>(manager->GetPort());
    const auto& cells = m_HostCells;
    // Testing one cell for emptiness is enough, as the eight are filled together below. An empty
    // address block counts as a change.
    const bool unchanged = !cells[kCellNat].cell.isEmpty && cells[kCellNat].cell.i == nat && cells[kCellGameName].cell.c == m_GameName &&
                           cells[kCellConnectedPlayers].cell.i == players && cells[kCellPlayerLimit].cell.i == limit &&
                           cells[kCellPasswordProtected].cell.i == password && !block.empty() && cells[kCellIPAddress].cell.c == block &&
                           cells[kCellPort].cell.i == port && cells[kCellComment].cell.c == m_Comment;
    if (unchanged)
        return false;
    m_HostCells[kCellNat].cell = Numeric(nat);
    m_HostCells[kCellGameName].cell = Text(m_GameName);
    m_HostCells[kCellConnectedPlayers].cell = Numeric(players);
    m_HostCells[kCellPlayerLimit].cell = Numeric(limit);
    m_HostCells[kCellPasswordProtected].cell = Numeric(password);
    m_HostCells[kCellIPAddress].cell = Text(block);
    m_HostCells[kCellPort].cell = Numeric(port);
    m_HostCells[kCellComment].cell = Text(m_Comment);
    return true;
}

// Asks for the hosts of one game type. The answer comes later through ProcessPacket, which fills
// m_HostList and sends kHostListReceived.
void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Set before the early returns, so even a call that is dropped restarts the idle countdown of
    // ManagerHook25.
    m_LastActivity = Now();
    if (m_QueryPending || m_QueryPeer == nullptr)
        return;
    if (gameType.empty())
    {
        MasterServerError("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    // Kept for the reply too: ReceiveHostList writes this type into the entries it makes.
    m_GameType = gameType;
    ResolveMasterServer();
    // Connected already, so the query goes out directly and no pending flag is needed.
    if (m_QueryPeer->IsActive() && IsConnectedTo(*m_QueryPeer, m_MasterServerAddress))
    {
        RakNet::DatabaseQuery query;
        std::memcpy(query.version, m_Version, sizeof(m_Version));
        query.table = m_GameType;
        m_QueryPlugin.QueryTable(query, m_MasterServerAddress, false);
        return;
    }
    ConnectForQuery();
}

void MasterServerInterface::ConnectForQuery()
{
    const RakNet::SocketDescriptor socket;
    // An active peer is reused; starting is needed at the first query and after a shutdown.
    if (!m_QueryPeer->IsActive() && !m_QueryPeer->Startup(1, 30, socket))
        SendScriptMessage(kOnFailedToConnectToMasterServer, -2);
    // Attached on each connect because ShutdownQueryPeer detaches it.
    m_QueryPeer->AttachPlugin(&m_QueryPlugin);
    const std::string host = m_MasterServerAddress.ToString(false);
    if (!m_QueryPeer->Connect(host.c_str(), m_MasterServerAddress.port, nullptr, 0, 12, 500, 0))
    {
        if (m_QueryPeer->NumberOfConnections() >= m_QueryPeer->GetMaximumIncomingConnections())
            MasterServerError("Internal error while connecting to master server. Too many connected peers.");
        else
            MasterServerError("Internal error while attempting to connect to master server.");
        // Here -3 marks a connect that could not start and -2 above a failed startup. Failures
        // reported by packet carry the packet's identifier instead.
        SendScriptMessage(kOnFailedToConnectToMasterServer, -3);
    }
    // Makes QueryHostList return early until the connection is settled. On acceptance
    // ProcessPacket clears it and asks for the list again.
    m_QueryPending = true;
}

// Removes the row at the master server if there is a connection, and forgets the registration here
// in any case.
void MasterServerInterface::UnregisterHost()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // A manager without a peer is treated as no manager, which keeps the GetPeer calls below from
    // running without one.
    if (manager != nullptr && manager->GetPeerPtr() == nullptr)
        manager = nullptr;
    if (manager != nullptr && IsConnectedTo(manager->GetPeer(), m_MasterServerAddress))
    {
        manager->GetPeer().AttachPlugin(&m_RegistrationPlugin);
        RakNet::DatabaseRemove remove;
        remove.table = m_GameType;
        remove.rowId = static_cast<uint32_t>(m_HostIdentifier);
        // Has to come before the detaching and the clearing below: the plugin sends through the
        // peer it is attached to, and the request needs the type and the row ID.
        m_RegistrationPlugin.RemoveRow(remove, m_MasterServerAddress, false);
    }
    if (manager != nullptr && manager->GetPeerType() == NetworkManager::kPeerServer)
        manager->GetPeer().DetachPlugin(&m_RegistrationPlugin);
    m_HostIdentifier = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    // Stops the periodic updates, so the removed row is not sent again.
    m_Registered = false;
}

// May block for up to the given time while the peer closes. The peer object stays, ready for
// ConnectForQuery to start again.
void MasterServerInterface::ShutdownQueryPeer(unsigned blockMilliseconds)
{
    if (m_QueryPeer == nullptr)
        return;
    m_QueryPeer->Shutdown(blockMilliseconds);
    m_QueryPeer->DetachPlugin(&m_QueryPlugin);
}

void MasterServerInterface::ManagerHook25()
{
    if (m_QueryPeer == nullptr)
        return;
    const double now = Now();
    // An interval below 1 turns the updates off. With the interval at 10 and the last update at
    // 100.0 seconds, the next one is tried after 110.0, not at it. This comes before the activity
    // test because updates use the manager's peer, not the query peer.
    if (m_UpdateInterval >= 1 && m_Registered && now - m_LastUpdate > m_UpdateInterval && m_GameName.size() >= 2 && !m_RegistrationPending)
        SendHostUpdate();
    if (!m_QueryPeer->IsActive())
        return;
    // Closes the query connection after 20 seconds without a QueryHostList call, as long as no
    // host is registered or being registered.
    if (!m_Registered && !m_RegistrationPending && now - m_LastActivity > kIdleQuerySeconds)
        m_QueryPeer->Shutdown(50, 0, RakNet::LOW_PRIORITY);
    // Tested again on every turn, since handling a packet, a redirection for one, can shut the
    // peer down.
    while (m_QueryPeer->IsActive())
    {
        RakNet::Packet* packet = m_QueryPeer->ReceiveIgnoreRPC();
        if (packet == nullptr)
            break;
        ProcessPacket(*packet);
        // The packet belongs to the peer and goes back after handling, so ProcessPacket must not
        // keep pointers into its data.
        m_QueryPeer->DeallocatePacket(packet);
    }
}

// Handles replies and connection events alike. Connection events move the pending flags, and the
// values sent to scripts for them are the packet identifiers themselves.
void MasterServerInterface::ProcessPacket(const RakNet::Packet& packet)
{
    const uint8_t identifier = PacketIdentifier(packet.data, packet.length);
    const std::string sender = packet.systemAddress.ToString();
    RakNet::BitStream stream(packet.data, packet.length);
    // Steps over the identifier byte, so the handlers below start reading at the message's
    // contents.
    stream.IgnoreBits(8);
    NetworkManager* manager = GetNetworkManagerPtr();
    switch (identifier)
    {
    case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
        NetworkLogInfo(nullptr, "Connected to master server at %s", sender.c_str());
        if (m_RegistrationPending)
        {
            // Cleared before the call, because RegisterHost returns at once while it is set. The
            // query and update flags below follow the same pattern.
            m_RegistrationPending = false;
            // Copies, as RegisterHost takes references and assigns to these same members.
            const std::string gameType = m_GameType, gameName = m_GameName, comment = m_Comment;
            RegisterHost(gameType, gameName, comment);
        }
        if (m_QueryPending)
        {
            m_QueryPending = false;
            RequeryHostList();
        }
        if (m_UpdatePending)
        {
            m_UpdatePending = false;
            SendHostUpdate();
        }
        break;
    case RakNet::ID_CONNECTION_ATTEMPT_FAILED:
        MasterServerError("Failed to connect to master server at %s", sender.c_str());
        SendScriptMessage(kOnFailedToConnectToMasterServer, identifier);
        m_RegistrationPending = false;
        m_UpdatePending = false;
        // Without a registration ManagerHook25 stops sending updates; the host has to register
        // again.
        m_Registered = false;
        break;
    case RakNet::ID_ALREADY_CONNECTED:
        NetworkLogError(nullptr, "Already connected to the master server, the server probably hasn't cleaned up because of an abrupt "
                                 "disconnection.");
        SendScriptMessage(kOnFailedToConnectToMasterServer, identifier);
        m_QueryPending = false;
        break;
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
        NetworkLogInfo(nullptr, "Disconnected from master server");
        SendScriptMessage(kOnDisconnectedFromMasterServer, identifier);
        m_QueryPending = false;
        break;
    case RakNet::ID_CONNECTION_LOST:
        if (manager != nullptr && manager->GetPeerType() == NetworkManager::kPeerServer)
        {
            NetworkLogInfo(nullptr, "Lost connection to master server, reconnecting and resending host info");
            // The flags are cleared first because SendHostUpdate gives up while an update is
            // pending. It then finds no connection and starts a new one, and the acceptance
            // registers the host afresh with its stored names.
            m_RegistrationPending = false;
            m_UpdatePending = false;
            m_Registered = false;
            SendHostUpdate();
        }
        else
        {
            MasterServerError("Connection with master server lost");
            SendScriptMessage(kOnDisconnectedFromMasterServer, identifier);
            m_QueryPending = false;
        }
        break;
    case RakNet::ID_CONNECTION_BANNED:
        MasterServerError("Temporarily banned from the master server");
        SendScriptMessage(kOnFailedToConnectToMasterServer, identifier);
        break;
    case RakNet::ID_DATABASE_QUERY_REPLY:
        ReceiveHostList(stream);
        break;
    case RakNet::ID_DATABASE_UNKNOWN_TABLE:
        MasterServerError("Unkown game type");
        break;
    case RakNet::ID_DATABASE_INCORRECT_PASSWORD:
        MasterServerError("Incorrect master server password");
        break;
    case kHostIdentifierMessage:
    {
        uint32_t host = 0;
        stream.Read(host);
        NetworkLogInfo(nullptr, "Received identifier %u from master server", host);
        SendScriptMessage(kOnMasterServerEvent, kRegistrationSucceeded);
        // From here on, updates carry this number and change the existing row.
        m_HostIdentifier = static_cast<int32_t>(host);
        break;
    }
    case kRedirectionMessage:
        ReceiveRedirection(stream);
        break;
    case kTextMessage:
    {
        uint32_t length = 0;
        stream.Read(length);
        if (length == 0)
            break;
        // The length comes from the wire: only the bytes the packet holds are read.
        const size_t held = stream.GetNumberOfUnreadBits() / 8;
        // The smaller of the two counts wins: a message that announces 5000 bytes and holds 5
        // gives a text of 5.
        std::string text(std::min<size_t>(length, held), '\0');
        stream.ReadBytes(text.data(), text.size());
        MasterServerLog("Message from master server: %.*s", static_cast<int>(text.size()), text.c_str());
        break;
    }
    default:
        NetworkLogError(nullptr, "Unknown message from master server (%s) %d", sender.c_str(), identifier);
        break;
    }
}

void MasterServerInterface::ReceiveHostList(RakNet::BitStream& stream)
{
    NetworkLogInfo(nullptr, "Incoming host list query response from master server.");
    RakNet::Table table;
    RakNet::TableSerializer::DeserializeTable(stream, table);
    // The new list replaces the old one, even when the reply has no usable rows.
    m_HostList.clear();
    for (const RakNet::Table::Row& row : table.rows)
    {
        const RakNet::Table::Cell* name = CellOf(row, kColumnGameName);
        const RakNet::Table::Cell* addresses = CellOf(row, kColumnIPAddress);
        const RakNet::Table::Cell* guid = CellOf(row, kColumnGUID);
        const double port = NumberOf(row, kColumnPort);
        // Name, address block, port and GUID are required, and a row lacking one is skipped while
        // the others are kept. Other missing numbers become 0 and a missing comment stays empty.
        if (name == nullptr || addresses == nullptr || addresses->c.empty() || port == 0.0 || guid == nullptr)
        {
            MasterServerError("Received malformed data in the host list from the master server\n");
            continue;
        }
        HostEntry entry;
        // The numbers arrive as doubles, and casting one outside the range of int32_t is undefined
        // in C++, so they are clamped instead.
        entry.useNat = korva::SaturateToInt32(NumberOf(row, kColumnNat));
        entry.gameType = m_GameType;
        entry.gameName = name->c;
        entry.connectedPlayers = korva::SaturateToInt32(NumberOf(row, kColumnConnectedPlayers));
        entry.playerLimit = korva::SaturateToInt32(NumberOf(row, kColumnPlayerLimit));
        entry.passwordProtected = NumberOf(row, kColumnPasswordProtected) != 0.0;
        entry.port = korva::SaturateToInt32(port);
        if (const RakNet::Table::Cell* comment = CellOf(row, kColumnComment))
            entry.comment = comment->c;
        entry.guid = guid->c;
        const size_t size = addresses->c.size();
        // A block of, say, 20 bytes cannot be cut into 16-byte slots. The host still enters the
        // list, with no addresses.
        if (size % kInterfaceAddressSlotSize != 0)
            MasterServerError("Malformed data inside IP information packet. Size was %f", static_cast<double>(size));
        else
            for (size_t slot = 0; slot < size / kInterfaceAddressSlotSize; ++slot)
            {
                // A slot ends at its NUL or, without one, at its 16th byte.
                const char* start = addresses->c.data() + slot * kInterfaceAddressSlotSize;
                const std::string text(start, strnlen(start, kInterfaceAddressSlotSize));
                // An empty slot ends the addresses: with the second of three slots empty, the
                // first alone is taken.
                if (text.empty())
                    break;
                entry.IP.push_back(text);
            }
        m_HostList.push_back(std::move(entry));
    }
    // Sent after the loop, so a script that reacts to the event finds the finished list.
    SendScriptMessage(kOnMasterServerEvent, kHostListReceived);
}

// Moves the client to another master server and facilitator. A server reconnects to send its host
// data there; any other peer type repeats the host-list query there.
void MasterServerInterface::ReceiveRedirection(RakNet::BitStream& stream)
{
    RakNet::SystemAddress updates;
    RakNet::SystemAddress facilitator;
    stream.Read(updates);
    stream.Read(facilitator);
    NetworkManager* manager = GetNetworkManagerPtr();
    // Saved before m_MasterServerAddress is overwritten, since the connection to close further
    // down is the old one.
    const RakNet::SystemAddress old = m_MasterServerAddress;
    if (manager != nullptr)
    {
        manager->ChangeFacilitator(facilitator);
        manager->SetMasterServerAddress(old);
    }
    m_MasterServerAddress = updates;
    m_RegistrationPending = false;
    m_UpdatePending = false;
    // Cleared with the pending flags because they describe the old server, and a pending update
    // would make SendHostUpdate return early.
    m_Registered = false;
    if (manager != nullptr && manager->GetPeerType() == NetworkManager::kPeerServer)
    {
        manager->GetPeer().CloseConnection(old, true, 0, RakNet::LOW_PRIORITY);
        NetworkLogInfo(nullptr, "Redirecting master server host updates to %s", updates.ToString().c_str());
        NetworkLogInfo(nullptr, "Changing facilitator location to %s", facilitator.ToString().c_str());
        // The address is the new one by now, so EnsureConnected looks for a connection to the new
        // server and opens one if there is none.
        SendHostUpdate();
        return;
    }
    NetworkLogInfo(nullptr, "Redirecting master server host list queries to %s", updates.ToString().c_str());
    NetworkLogInfo(nullptr, "Changing facilitator location to %s", facilitator.ToString().c_str());
    // Drops the connection to the old server before the query is repeated with the new address.
    ShutdownQueryPeer(200);
    RequeryHostList();
}

// Returns null when the table's slot is empty or holds an object of another class; the class test
// is what makes the downcast valid.
MasterServerInterface* GetMasterServerInterfacePtr()
{
    Object* manager = GetManagerByIndex(ManagerContext::kMasterServerInterface);
    if (manager != nullptr && manager->IsDerivedFrom(MasterServerInterface::GetClassRecordStatic()))
        return static_cast<MasterServerInterface*>(manager);
    return nullptr;
}
