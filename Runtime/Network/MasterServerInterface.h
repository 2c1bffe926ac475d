#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/RakNet/LightweightDatabase.h"
#include "Platform/RakNet/RakNetTypes.h"
#include "Runtime/Objects/StandInClasses.h"

namespace RakNet
{
class RakPeerInterface;
} // namespace RakNet
struct MessageIdentifier;

using MasterServerInterfaceBase = ObjectStandIns::GlobalGameManager;

// One host of the last host-list query.
struct HostEntry
{
    int32_t useNat = 0;
    std::string gameType;
    std::string gameName;
    int32_t connectedPlayers = 0;
    int32_t playerLimit = 0;
    std::vector<std::string> IP;
    int32_t port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

// Resolves the host name into the address when its IPv4 part is 0 (the port is
// kept); the failure text is logged when the name does not resolve.
void ResolveAddressOnce(RakNet::SystemAddress& address, const std::string& hostName, const char* failureText);

// The master-server client (class 155, manager slot 14): registers this host
// in the table of its game type through the network manager's peer, queries
// the host list over a peer of its own, and reads the master server's own
// messages 200 to 202. Main thread.
class MasterServerInterface : public MasterServerInterfaceBase
{
    KORVA_DECLARE_OBJECT_CLASS(MasterServerInterface, MasterServerInterfaceBase)

public:
    static constexpr int32_t kClassID = 155;
    static constexpr int32_t kManagerTableIndex = 14;
    static constexpr uint16_t kDefaultPort = 23466;
    static const char* GetTypeString() { return "MasterServerInterface"; }

    enum Event : int32_t
    {
        kRegistrationFailedGameType = 0,
        kRegistrationFailedGameName = 1,
        kRegistrationFailedNoServer = 2,
        kRegistrationSucceeded = 3,
        kHostListReceived = 4,
    };

    MasterServerInterface(MemoryLabel label, ObjectCreationMode mode);
    ~MasterServerInterface() override;

    void CleanupBeforeDestroy() override;
    bool IgnoreInDependencyTracking() const override { return true; }
    // The reset hook.
    void ManagerHook24();
    // The per-frame update.
    void ManagerHook25();

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void SendHostUpdate();
    // The host cells from the current state; true when any of them changed.
    bool UpdateHostData();
    void QueryHostList(const std::string& gameType);
    void RequeryHostList() { QueryHostList(m_GameType); }
    void UnregisterHost();
    bool EnsureConnected();
    void ProcessPacket(const RakNet::Packet& packet);
    // The query peer shut down and its plug-in detached (the network
    // manager's disconnect).
    void ShutdownQueryPeer(unsigned blockMilliseconds);

    const std::vector<HostEntry>& GetHostList() const { return m_HostList; }
    const RakNet::SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
    void SetMasterServerAddress(const RakNet::SystemAddress& address) { m_MasterServerAddress = address; }
    int32_t GetHostIdentifier() const { return m_HostIdentifier; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegistrationPending() const { return m_RegistrationPending; }
    bool IsQueryPending() const { return m_QueryPending; }
    double GetLastActivity() const { return m_LastActivity; }
    double GetLastUpdate() const { return m_LastUpdate; }
    int32_t GetUpdateInterval() const { return m_UpdateInterval; }
    void SetUpdateInterval(int32_t seconds) { m_UpdateInterval = seconds; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    void SetUpdatePending(bool pending) { m_UpdatePending = pending; }
    const std::vector<RakNet::DatabaseCellUpdate>& GetHostCells() const { return m_HostCells; }
    RakNet::RakPeerInterface& GetQueryPeer() { return *m_QueryPeer; }

    // ---- Seams for tests ----

    using ScriptMessageHook = std::function<void(const MessageIdentifier&, int32_t value)>;
    void SetScriptMessageHook(ScriptMessageHook hook) { m_ScriptMessageHook = std::move(hook); }
    // The wall clock in seconds; the steady clock by default.
    void SetClock(std::function<double()> clock) { m_Clock = std::move(clock); }

    template <class TransferFunction> void Transfer(TransferFunction&) {}

private:
    double Now() const;
    void SendScriptMessage(const MessageIdentifier& message, int32_t value);
    void ConnectForRegistration();
    void ConnectForQuery();
    void SendDatabaseUpdate(bool withRowId);
    void ReceiveHostList(RakNet::BitStream& stream);
    void ReceiveRedirection(RakNet::BitStream& stream);
    void ResolveMasterServer();

    RakNet::RakPeerInterface* m_QueryPeer = nullptr;
    RakNet::LightweightDatabaseClient m_QueryPlugin;
    RakNet::LightweightDatabaseClient m_RegistrationPlugin;
    bool m_RegistrationPending = false;
    bool m_QueryPending = false;
    bool m_UpdatePending = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostEntry> m_HostList;
    int32_t m_HostIdentifier = -1;
    bool m_Registered = false;
    double m_LastUpdate = 0.0;
    RakNet::SystemAddress m_MasterServerAddress;
    uint8_t m_Version[3] = {2, 0, 0};
    int32_t m_UpdateInterval = 10;
    std::vector<RakNet::DatabaseCellUpdate> m_HostCells;
    bool m_DedicatedServer = false;
    double m_LastActivity = 0.0;

    ScriptMessageHook m_ScriptMessageHook;
    std::function<double()> m_Clock;
};

// The client in slot 14; null when it is missing or a stand-in.
MasterServerInterface* GetMasterServerInterfacePtr();
