// The connection tester client: every answer the tester may send, the 60-second
// time-out, a fake tester on loopback answering the request, and the tester
// connecting to this host.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Platform/RakNet/RakPeerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/Reachability.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "tools/TestSupport/FakeNetworkServices.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
using network_testing::Address;
using network_testing::Contains;
NetworkManager* NewManager()
{
    auto* manager = static_cast<NetworkManager*>(
        Object::AllocateAndAssignInstanceID(ProduceObject<NetworkManager>(MemLabel::BaseObject, kCreateObjectDefault)));
    manager->SetScriptMessageHook([](const MessageIdentifier&, const int32_t*) {});
    return manager;
}

// No tester listens here: the tester's own connection fails in the background.
const RakNet::SystemAddress kNobody = Address("127.0.0.1|1");

TEST(ConnectionTester, EveryAnswerEndsTheTestWithItsStatusAndText)
{
    struct Row
    {
        std::vector<uint8_t> packet;
        int32_t status;
        int32_t mode;
        const char* text;
    };
    const std::vector<Row> rows = {
        {{15}, -2, 0, "Failed to connect to connection tester at 127.0.0.1|1"},
        {{18}, -2, 0, "The connection tester is not accepting new connections, test finished."},
        {{19}, -2, 0, "Disconnected from connection tester."},
        {{20}, -2, 0, "Lost connection to connection tester."},
        {{22}, -2, 0, "The connection tester has banned this connection."},
        {{108, 0}, 2, 0, nullptr},
        {{108, 1}, 7, 0, nullptr},
        {{108, 2}, 8, 0, nullptr},
        {{108, 3}, 5, 0, nullptr},
        {{108, 4}, 6, 0, nullptr},
        {{108, 9}, -2, 0, "Connection Tester returned invalid NAT type."},
        {{108}, -2, 0, "Connection Tester returned invalid NAT type."},
        {{254}, 3, 0, nullptr},
        {{99}, -2, 2, "Received invalid message type 99 from connection tester at 127.0.0.1|1"},
    };
    // The information texts need the manager's debug level 1.
    auto* manager = NewManager();
    manager->SetDebugLevel(1);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(static_cast<int>(row.packet[0]));
        ConnectionTester tester(kNobody, 2);
        std::vector<uint8_t> bytes = row.packet;
        RakNet::Packet packet;
        packet.systemAddress = kNobody;
        packet.data = bytes.data();
        packet.length = static_cast<uint32_t>(bytes.size());
        LogRecorder log;
        tester.ProcessPacket(packet);
        EXPECT_EQ(tester.GetStatus(), row.status);
        EXPECT_EQ(tester.GetMode(), row.mode);
        if (row.text != nullptr)
        {
            EXPECT_TRUE(Contains(log.Messages(), row.text)) << (log.Messages().empty() ? "" : log.Messages().back());
        }
    }
    DestroySingleObject(manager);
}

TEST(ConnectionTester, ATestRunningPastSixtySecondsEndsWithMinusTwo)
{
    double now = 1000.0;
    ConnectionTester::SetClockForTests([&now] { return now; });
    {
        ConnectionTester tester(kNobody, 2);
        now += 59.0;
        EXPECT_EQ(tester.GetMode(), 2);
        tester.Update();
        EXPECT_EQ(tester.GetMode(), 2);
        now += 2.0;
        LogRecorder log;
        EXPECT_EQ(tester.Update(), -2);
        EXPECT_EQ(tester.GetMode(), 0);
        EXPECT_TRUE(Contains(log.Messages(), "Timeout during connection test"));
    }
    ConnectionTester::SetClockForTests({});
}

int32_t RunUntilFinished(NetworkManager& manager)
{
    for (int i = 0; i < 2000 && manager.GetConnectionTester()->GetMode() > 0; ++i)
    {
        manager.ManagerHook25();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return manager.GetTestResult();
}

TEST(ConnectionTester, AFakeTesterOnLoopbackAnswersTheRequest)
{
    struct Row
    {
        int natType;
        int32_t result;
    };
    for (const Row row : {Row{1, 7}, Row{-1, 3}, Row{9, -2}})
    {
        SCOPED_TRACE(row.natType);
        FakeKitService fake(FakeConnectionTester(row.natType));
        ASSERT_NE(fake.GetPort(), 0);
        auto* manager = NewManager();
        manager->SetScriptMessageHook([](const MessageIdentifier&, const int32_t*) {});
        EXPECT_EQ(manager->GetTestResult(), -1);
        manager->StartConnectionTest(fake.GetAddress(), 2);
        EXPECT_EQ(RunUntilFinished(*manager), row.result);
        // The request carried this host's port.
        const auto received = fake.Received();
        EXPECT_TRUE(std::any_of(received.begin(), received.end(),
                                [](const std::vector<uint8_t>& bytes) { return bytes.size() == 5 && bytes[0] == 253; }));
        DestroySingleObject(manager);
    }
}

TEST(ConnectionTester, TheTesterConnectingToThisHostGivesStatusTwo)
{
    auto* manager = NewManager();
    manager->SetScriptMessageHook([](const MessageIdentifier&, const int32_t*) {});
    manager->StartConnectionTest(kNobody, 2);
    std::vector<uint8_t> bytes = {17};
    RakNet::Packet packet;
    packet.systemAddress = kNobody;
    packet.data = bytes.data();
    packet.length = 1;
    manager->DispatchPacket(packet);
    EXPECT_EQ(manager->GetTestResult(), 2);
    EXPECT_EQ(manager->GetConnectionTester()->GetStatus(), 2);
    EXPECT_EQ(manager->GetConnectionTester()->GetMode(), 0);
    DestroySingleObject(manager);
}
TEST(NatPunchthrough, AnInitiatedPunchthroughConnectsToTheTarget)
{
    // The target answers nothing itself; its peer sees the connection arrive.
    FakeKitService target(nullptr);
    ASSERT_NE(target.GetPort(), 0);
    NetworkManager* manager = NewManager();
    manager->SetPeerTypeForTests(NetworkManager::kPeerClient);
    RakNet::SocketDescriptor socket;
    socket.hostAddress = "127.0.0.1";
    ASSERT_TRUE(manager->GetPeer().Startup(2, 0, socket));
    std::vector<uint8_t> bytes = {74, 1};
    RakNet::Packet packet;
    packet.systemAddress = target.GetAddress();
    packet.data = bytes.data();
    packet.length = 2;
    manager->DispatchPacket(packet);
    EXPECT_EQ(manager->GetServerAddress(), target.GetAddress());
    bool connected = false;
    for (int i = 0; i < 2000 && !connected; ++i)
    {
        for (const std::vector<uint8_t>& received : target.Received())
            connected = connected || (!received.empty() && received[0] == RakNet::ID_NEW_INCOMING_CONNECTION);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(connected);
    DestroySingleObject(manager);
}

TEST(NatPunchthrough, AConnectionByGuidGoesThroughTheFakeFacilitator)
{
    // The target answers nothing itself; its peer sees the connection arrive.
    FakeKitService target(nullptr);
    ASSERT_NE(target.GetPort(), 0);
    const RakNet::RakNetGUID failing{11};
    const RakNet::RakNetGUID lost{12};
    const RakNet::RakNetGUID unknown{13};
    FakeKitService facilitator(FakeNatFacilitator(
        {{target.GetGuid(), target.GetAddress(), 74}, {failing, target.GetAddress(), 73}, {lost, target.GetAddress(), 71}}));
    ASSERT_NE(facilitator.GetPort(), 0);
    const std::string facilitatorText = facilitator.GetAddress().ToString();
    struct Row
    {
        RakNet::RakNetGUID guid;
        int32_t failure;
        std::string text;
    };
    const Row rows[] = {
        {target.GetGuid(), 0, "Successfully performed NAT punchthrough to " + target.GetAddress().ToString() + "\n"},
        {failing, 73, "Initiating NAT punchthrough attempt to target " + failing.ToString() + " failed\n"},
        {lost, 71, "Connection to target " + lost.ToString() + " lost\n"},
        {unknown, 69, "NAT target " + unknown.ToString() + " not connected to NAT facilitator " + facilitatorText + "\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        NetworkManager* manager = NewManager();
        manager->SetDebugLevel(1);
        int32_t failure = 0;
        manager->SetScriptMessageHook(
            [&failure](const MessageIdentifier& message, const int32_t* value)
            {
                if (std::string(message.name) == "OnFailedToConnect" && value != nullptr)
                    failure = *value;
            });
        // Pointed at the fake as a master server's redirection would.
        manager->ChangeFacilitator(facilitator.GetAddress());
        LogRecorder log;
        ASSERT_EQ(manager->ConnectThroughNat(row.guid, ""), 0);
        const auto connected = [&target]
        {
            const auto received = target.Received();
            return std::any_of(received.begin(), received.end(),
                               [](const std::vector<uint8_t>& bytes)
                               { return !bytes.empty() && bytes[0] == RakNet::ID_NEW_INCOMING_CONNECTION; });
        };
        network_testing::PumpUntil({manager}, [&] { return row.failure == 0 ? connected() : failure != 0; });
        EXPECT_EQ(failure, row.failure);
        EXPECT_TRUE(Contains(log.Messages(), row.text));
        if (row.failure == 0)
        {
            EXPECT_TRUE(connected());
            EXPECT_EQ(manager->GetServerAddress(), target.GetAddress());
        }
        DestroySingleObject(manager);
    }
}

TEST(NatPunchthrough, NoFacilitatorHostConnectsNowhere)
{
    // The default: an empty host name leaves the facilitator unresolved.
    NetworkManager* manager = NewManager();
    LogRecorder log;
    EXPECT_EQ(manager->ConnectThroughNat(RakNet::RakNetGUID{11}, ""), -3);
    EXPECT_TRUE(Contains(log.Messages(), "Failed to connect to NAT facilitator at 0.0.0.0|50005\n"));
    EXPECT_FALSE(manager->IsNatAttached());
    DestroySingleObject(manager);
}
} // namespace
