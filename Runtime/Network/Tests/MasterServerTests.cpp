// The master-server client: a host registered with and listed by a fake master
// server on loopback, the replies it reads itself (host lists, identifiers,
// redirection, texts) and its timing rules on a stepped clock.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/LightweightDatabase.h"
#include "Platform/RakNet/RakPeerInterface.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/FakeNetworkServices.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
using network_testing::Address;
using network_testing::Contains;
// A namespace-scope constant, so the environment is handed over during static initialization,
// before a test body looks up a class record.
const ::testing::Environment* const s_MasterServerEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

// Looks up the class record by T::kClassID and creates the object from it. The static_cast checks
// nothing at run time, so kClassID has to be the ID of T itself. The caller owns the result; the
// fixture gives its two back through DestroySingleObject.
template <class T> T* NewManager()
{
    return static_cast<T*>(CreateObjectFromClassRecord(FindClassByClassID(T::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
}

const RakNet::SystemAddress kMaster = Address("127.0.0.1|23466");

// A master server that takes connections in the kernel's backlog and never
// answers them, so a query stays pending for as long as a test needs.
class SilentMaster
{
public:
    // The port is left at zero, so the kernel picks a free one and getsockname reads it back. The
    // chain stops at the first step that fails. ADD_FAILURE is used because the fatal gtest
    // assertions return from the function and cannot be used in a constructor; the test goes on
    // with the failure recorded.
    SilentMaster()
    {
        m_Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (m_Fd < 0 || bind(m_Fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(m_Fd, 4) != 0 ||
            getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ADD_FAILURE() << "no listening socket on loopback";
        // getsockname has overwritten the address with the bound one, its port in network byte
        // order.
        m_Port = ntohs(address.sin_port);
    }
    // The descriptor is still negative when socket() failed, and then there is nothing to close.
    ~SilentMaster()
    {
        if (m_Fd >= 0)
            close(m_Fd);
    }
    // A copy would close the same descriptor a second time.
    SilentMaster(const SilentMaster&) = delete;
    SilentMaster& operator=(const SilentMaster&) = delete;
    RakNet::SystemAddress GetAddress() const { return Address(("127.0.0.1|" + std::to_string(m_Port)).c_str()); }

private:
    int m_Fd = -1;
    uint16_t m_Port = 0;
};

// Owns one network manager and one master-server interface per test. Packets reach the interface
// either by Inject, straight into ProcessPacket, or by Pump, over real loopback sockets. Its
// script messages end up in m_Events and its time comes from m_Now.
class MasterServer : public ::testing::Test
{
protected:
    // The network manager enters the table before the interface is created and leaves it after the
    // interface is destroyed, so the table holds a manager for as long as the interface exists.
    void SetUp() override
    {
        m_Manager = NewManager<NetworkManager>();
        // The manager's own script messages are dropped here, which leaves m_Events with those of
        // the interface alone.
        m_Manager->SetScriptMessageHook([](const MessageIdentifier&, const int32_t*) {});
        m_Manager->SetDebugLevel(1);
        SetGameManagerInTable(NetworkManager::kManagerTableIndex, m_Manager);
        m_Master = NewManager<MasterServerInterface>();
        // Each message becomes one text of name and value, such as "OnMasterServerEvent 3", so
        // that a test can compare the whole sequence at once.
        m_Master->SetScriptMessageHook([this](const MessageIdentifier& message, int32_t value)
                                       { m_Events.push_back(std::string(message.name) + " " + std::to_string(value)); });
        // The clock reads m_Now through the fixture at each call, so adding to m_Now moves the
        // time without waiting.
        m_Master->SetClock([this] { return m_Now; });
        SetGameManagerInTable(MasterServerInterface::kManagerTableIndex, m_Master);
    }
    // Reverse order of SetUp. Each table entry is cleared before its object is destroyed, so the
    // table never points at a dead manager.
    void TearDown() override
    {
        SetGameManagerInTable(MasterServerInterface::kManagerTableIndex, nullptr);
        DestroySingleObject(m_Master);
        SetGameManagerInTable(NetworkManager::kManagerTableIndex, nullptr);
        DestroySingleObject(m_Manager);
    }
    // The vector is taken by value and the packet points into it, so the data lives only until
    // ProcessPacket returns. No peer is involved: the reply is handled on the calling thread
    // before Inject returns.
    void Inject(std::vector<uint8_t> bytes, const RakNet::SystemAddress& sender = kMaster)
    {
        RakNet::Packet packet;
        packet.systemAddress = sender;
        packet.data = bytes.data();
        packet.length = static_cast<uint32_t>(bytes.size());
        m_Master->ProcessPacket(packet);
    }
    void Inject(const RakNet::BitStream& stream)
    {
        Inject(std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed()));
    }
    // A host-list reply with one row: the address cell, the player count and
    // the port as given.
    RakNet::BitStream HostList(const std::string& addresses, double players = 2, double port = 4500)
    {
        RakNet::Table table;
        RakNet::Table::Row row;
        // Adds the column and its cell together, which keeps the two lists parallel; a cell
        // belongs to the column of the same index. Passing false for present marks the cell empty,
        // as the Comment cell below does.
        const auto add = [&](const char* name, RakNet::Table::ColumnType type, double number, std::string text, bool present = true)
        {
            table.columns.push_back({name, type});
            RakNet::Table::Cell cell;
            cell.isEmpty = !present;
            cell.i = number;
            cell.c = std::move(text);
            row.cells.push_back(cell);
        };
        // Four numeric columns come ahead of the host's own, so NAT is the fifth column of the
        // reply.
        for (const char* system : {"a", "b", "c", "d"})
            add(system, RakNet::Table::NUMERIC, 0, "");
        add("NAT", RakNet::Table::NUMERIC, 1, "");
        add("Game name", RakNet::Table::STRING, 0, "Game");
        add("Connected players", RakNet::Table::NUMERIC, players, "");
        add("Player limit", RakNet::Table::NUMERIC, 8, "");
        add("Password protected", RakNet::Table::NUMERIC, 1, "");
        add("IP address", RakNet::Table::BINARY, 0, addresses);
        add("Port", RakNet::Table::NUMERIC, port, "");
        add("Comment", RakNet::Table::STRING, 0, "", false);
        add("GUID", RakNet::Table::STRING, 0, "99");
        table.rows.push_back(row);
        RakNet::BitStream stream;
        // The message identifier goes first, then the table, since the dispatch reads the first
        // byte.
        stream.Write(static_cast<uint8_t>(RakNet::ID_DATABASE_QUERY_REPLY));
        RakNet::TableSerializer::SerializeTable(table, stream);
        return stream;
    }
    // Frames of both until the condition holds. The bound is wall time, not a
    // frame count: under a sanitizer on a loaded machine the kit's threads can
    // take seconds to answer on loopback.
    template <class Condition> bool Pump(Condition done)
    {
        // Steady time, independent of m_Now: the interface's clock stands still while this loop
        // runs. The condition is asked once more after the loop, so a result from the last frame
        // before the deadline still counts.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline)
        {
            m_Manager->ManagerHook25();
            m_Master->ManagerHook25();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    // In seconds. It changes only where a test adds to it.
    double m_Now = 1000.0;
    NetworkManager* m_Manager = nullptr;
    MasterServerInterface* m_Master = nullptr;
    std::vector<std::string> m_Events;
};

TEST_F(MasterServer, AHostRegistersItsEightCellsAndIsListed)
{
    FakeKitService fake(FakeMasterServer());
    // Port 0 leaves the choice to the system, so the checks below compare with GetPort() instead
    // of a fixed number.
    ASSERT_TRUE(m_Manager->StartServer(0, 4));
    m_Master->SetMasterServerAddress(fake.GetAddress());
    m_Master->RegisterHost("Korva Test", "Game", "hello");
    EXPECT_TRUE(m_Master->IsRegistrationPending());
    // The fake's reply carries identifier 7. Its arrival, not the sending of the row, is what
    // completes the registration.
    ASSERT_TRUE(Pump([&] { return m_Master->GetHostIdentifier() == 7; }));
    EXPECT_TRUE(m_Master->IsRegistered());

    // Later update rows overwrite earlier ones, so the checks below see the last row received. The
    // optional stays empty if none came, and the assertion then stops the test before it is
    // dereferenced.
    std::optional<RakNet::DatabaseUpdate> update;
    for (const std::vector<uint8_t>& bytes : fake.Received())
        if (!bytes.empty() && bytes[0] == RakNet::ID_DATABASE_UPDATE_ROW)
        {
            RakNet::BitStream in(bytes.data(), bytes.size());
            update = RakNet::ReadDatabaseUpdate(in);
        }
    ASSERT_TRUE(update.has_value());
    EXPECT_EQ(update->table, "Korva Test");
    EXPECT_EQ(update->updateMode, 1);
    // The host has no row of its own on the master server yet, so the update names none.
    EXPECT_FALSE(update->hasRowId);
    EXPECT_EQ(update->version[0], 2);
    std::vector<std::string> names;
    for (const RakNet::DatabaseCellUpdate& cell : update->cells)
        names.push_back(cell.columnName);
    EXPECT_EQ(names, (std::vector<std::string>{"NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address",
                                               "Port", "Comment"}));
    EXPECT_EQ(update->cells[1].cell.c, "Game");
    // The host counts itself: with nobody connected the row says 1 player, and the 4 connections
    // allowed in StartServer become a limit of 5.
    EXPECT_EQ(update->cells[2].cell.i, 1.0);
    EXPECT_EQ(update->cells[3].cell.i, 5.0);
    EXPECT_EQ(update->cells[6].cell.i, static_cast<double>(m_Manager->GetPort()));
    EXPECT_EQ(update->cells[7].cell.c, "hello");

    m_Master->QueryHostList("Korva Test");
    EXPECT_TRUE(m_Master->IsQueryPending());
    ASSERT_TRUE(Pump([&] { return !m_Master->GetHostList().empty(); }));
    const HostEntry& host = m_Master->GetHostList().front();
    EXPECT_EQ(host.gameType, "Korva Test");
    EXPECT_EQ(host.gameName, "Game");
    EXPECT_EQ(host.port, m_Manager->GetPort());
    EXPECT_EQ(host.comment, "hello");
    EXPECT_EQ(host.guid, "1234");
    // 3 came with the identifier and 4 with the host list, in that order.
    EXPECT_EQ(m_Events, (std::vector<std::string>{"OnMasterServerEvent 3", "OnMasterServerEvent 4"}));
}

TEST_F(MasterServer, RegistrationRefusalsAndTiming)
{
    LogRecorder log;
    // No server runs during these three calls, yet the first two report 0 and 1. The type and name
    // are therefore checked before the running state, which only the third call reaches.
    m_Master->RegisterHost("", "Game", "");
    m_Master->RegisterHost("Type", "", "");
    m_Master->RegisterHost("Type", "Game", "");
    EXPECT_EQ(m_Events, (std::vector<std::string>{"OnMasterServerEvent 0", "OnMasterServerEvent 1", "OnMasterServerEvent 2"}));
    EXPECT_TRUE(Contains(log.Messages(), "It's not possible to register a host until it is running."));

    FakeKitService fake(FakeMasterServer());
    ASSERT_TRUE(m_Manager->StartServer(0, 4));
    m_Master->SetMasterServerAddress(fake.GetAddress());
    // A one-character name registers but the periodic update leaves it.
    m_Master->RegisterHost("Type", "G", "");
    ASSERT_TRUE(Pump([&] { return m_Master->IsRegistered(); }));
    const double registered = m_Master->GetLastUpdate();
    EXPECT_EQ(registered, m_Now);
    // Within 2 s a second registration does nothing.
    m_Now += 1.0;
    m_Master->RegisterHost("Type", "Other", "");
    EXPECT_EQ(m_Master->GetLastUpdate(), registered);
    // Now 31 s after the registration. The frame would move the last update if it sent one; with
    // the name "G" it stays at the old time.
    m_Now += 30.0;
    m_Master->ManagerHook25();
    EXPECT_EQ(m_Master->GetLastUpdate(), registered);
}

TEST_F(MasterServer, AnIdleQueryPeerShutsDownAndAPendingQueryOnlyRefreshesTheActivity)
{
    // A master that answered would requery on the accept and refresh the
    // activity whenever its reply beat the test's frames.
    SilentMaster master;
    m_Master->SetMasterServerAddress(master.GetAddress());
    m_Master->QueryHostList("Type");
    EXPECT_TRUE(m_Master->IsQueryPending());
    EXPECT_TRUE(m_Master->GetQueryPeer().IsActive());
    // The clock stands at 1005. The second query does not replace the pending one but moves the
    // last activity from 1000 to 1005.
    m_Now += 5.0;
    m_Master->QueryHostList("Other");
    EXPECT_EQ(m_Master->GetLastActivity(), m_Now);
    // At 1024 the first query is 24 s old but the last activity only 19 s, so the peer stays up.
    // At 1026 the activity is 21 s old and the next frame shuts it down.
    m_Now += 19.0;
    m_Master->ManagerHook25();
    EXPECT_TRUE(m_Master->GetQueryPeer().IsActive());
    m_Now += 2.0;
    m_Master->ManagerHook25();
    EXPECT_FALSE(m_Master->GetQueryPeer().IsActive());
}

TEST_F(MasterServer, HostListAddressCells)
{
    struct Row
    {
        const char* what;
        std::string cell;
        std::vector<std::string> addresses;
        const char* text;
    };
    // An address cell is a run of 16-byte slots. This one has two: the first holds 8 characters
    // padded with NULs, the second starts with a NUL and gives no address.
    std::string two(32, '\0');
    std::memcpy(two.data(), "10.0.0.1", 8);
    // Fills a slot to its last byte, so the reader has to stop at the slot's end and not at a NUL.
    std::string sixteen = "1234567890123456";
    // 20 is no multiple of 16, so that cell gives a log text and no addresses, but its host is
    // still listed.
    const std::vector<Row> rows = {
        {"20 bytes", std::string(20, 'x'), {}, "Malformed data inside IP information packet. Size was 20.000000"},
        {"second slot empty", two, {"10.0.0.1"}, nullptr},
        {"16 bytes without NUL", sixteen + std::string(16, '\0'), {sixteen}, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        LogRecorder log;
        Inject(HostList(row.cell));
        // One entry after each reply: a new list replaces the former one and is not appended to
        // it.
        ASSERT_EQ(m_Master->GetHostList().size(), 1u);
        EXPECT_EQ(m_Master->GetHostList()[0].IP, row.addresses);
        EXPECT_EQ(m_Master->GetHostList()[0].comment, "");
        if (row.text != nullptr)
        {
            EXPECT_TRUE(Contains(log.Messages(), row.text));
        }
    }
    // Numbers beyond an int saturate, as the engine's conversions do.
    Inject(HostList("10.0.0.1", -6e157, 1e300));
    ASSERT_EQ(m_Master->GetHostList().size(), 1u);
    EXPECT_EQ(m_Master->GetHostList()[0].connectedPlayers, INT32_MIN);
    EXPECT_EQ(m_Master->GetHostList()[0].port, INT32_MAX);
    // A row without an address is skipped.
    LogRecorder log;
    // Unlike the 20-byte cell, an empty one drops the whole row, which leaves the new list empty.
    Inject(HostList(""));
    EXPECT_TRUE(m_Master->GetHostList().empty());
    EXPECT_TRUE(Contains(log.Messages(), "Received malformed data in the host list from the master server\n"));
}

TEST_F(MasterServer, TheMasterServersOwnMessagesAndNotices)
{
    struct Row
    {
        std::vector<uint8_t> packet;
        const char* text;
        const char* event;
    };
    // The first byte is the message identifier. For 202 a big-endian 32-bit length follows: 5
    // takes "hello" and leaves the trailing X out. For 200 the same four bytes are the identifier,
    // here 9.
    const std::vector<Row> rows = {
        {{202, 0, 0, 0, 5, 'h', 'e', 'l', 'l', 'o', 'X'}, "Message from master server: hello", nullptr},
        // A length of 4 GiB in a 9-byte packet: the 4 bytes there.
        {{202, 0xff, 0xff, 0xff, 0xff, 'a', 'b', 'c', 'd'}, "Message from master server: abcd", nullptr},
        {{200, 0, 0, 0, 9}, "Received identifier 9 from master server", "OnMasterServerEvent 3"},
        {{15}, "Failed to connect to master server at 127.0.0.1|23466", "OnFailedToConnectToMasterServer 15"},
        {{16},
         "Already connected to the master server, the server probably hasn't cleaned up because of an abrupt disconnection.",
         "OnFailedToConnectToMasterServer 16"},
        {{19}, "Disconnected from master server", "OnDisconnectedFromMasterServer 19"},
        {{20}, "Connection with master server lost", "OnDisconnectedFromMasterServer 20"},
        {{22}, "Temporarily banned from the master server", "OnFailedToConnectToMasterServer 22"},
        {{79}, "Unkown game type", nullptr},
        {{80}, "Incorrect master server password", nullptr},
        {{99}, "Unknown message from master server (127.0.0.1|23466) 99", nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        // The same interface serves all rows, so events of the row before have to go first.
        m_Events.clear();
        LogRecorder log;
        Inject(row.packet);
        EXPECT_TRUE(Contains(log.Messages(), row.text)) << (log.Messages().empty() ? "" : log.Messages().back());
        // A row with a null event checks the log text alone.
        if (row.event != nullptr)
        {
            EXPECT_EQ(m_Events, std::vector<std::string>{row.event});
        }
    }
    // The identifier from the 200 row outlasts the failure and disconnect notices that follow it.
    EXPECT_EQ(m_Master->GetHostIdentifier(), 9);
}

TEST_F(MasterServer, ARedirectionMovesUpdatesAndTheFacilitator)
{
    ASSERT_TRUE(m_Manager->StartServer(0, 4));
    m_Master->SetMasterServerAddress(kMaster);
    const RakNet::SystemAddress updates = Address("127.0.0.2|23467");
    const RakNet::SystemAddress facilitator = Address("127.0.0.3|50006");
    // Identifier 201, then the address for updates, then the facilitator's. Both have the same
    // type, so swapping the writes would swap the meanings.
    RakNet::BitStream stream;
    stream.Write(static_cast<uint8_t>(201));
    stream.Write(updates);
    stream.Write(facilitator);
    LogRecorder log;
    Inject(stream);
    EXPECT_EQ(m_Master->GetMasterServerAddress(), updates);
    // Only the interface moves to the new address; the network manager still has the one set
    // before the redirection.
    EXPECT_EQ(m_Manager->GetMasterServerAddress(), kMaster);
    EXPECT_EQ(m_Manager->GetFacilitatorAddress(), facilitator);
    EXPECT_TRUE(Contains(log.Messages(), "Redirecting master server host updates to 127.0.0.2|23467"));
    EXPECT_TRUE(Contains(log.Messages(), "Changing facilitator location to 127.0.0.3|50006"));
}
} // namespace
