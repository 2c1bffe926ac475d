// The network manager with packets injected as the peer would hand them over,
// and two managers talking over loopback.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Network/ViewIDPool.h"
#include "Runtime/Network/WireMessages.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
using network_testing::PumpUntil;

// Parses "ip|port". The constants below call it during static initialization. A text that fails to
// parse is recorded as a failure, and the address is returned all the same.
RakNet::SystemAddress Address(const char* text)
{
    RakNet::SystemAddress address;
    EXPECT_TRUE(address.FromString(text));
    return address;
}

// One script message as the hook received it. hasValue keeps a message without a value apart from
// one whose value is 0: OnConnectedToServer comes with none, OnServerInitialized with 0.
struct Event
{
    std::string name;
    bool hasValue = false;
    int32_t value = 0;
    // Compares all three members, so a message without a value has to be recorded with value 0 to
    // match an expected one.
    friend bool operator==(const Event&, const Event&) = default;
};

// gtest finds this overload by argument lookup and prints events as text, not bytes, when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const Event& event)
{
    return out << event.name << (event.hasValue ? " " + std::to_string(event.value) : "");
}

// A manager that records its script messages.
class ManagerFixture
{
public:
    // The hook captures this, so the fixture has to stay at its address for as long as the manager
    // lives; the deleted copy operations see to that.
    ManagerFixture()
    {
        m_Manager = static_cast<NetworkManager*>(
            Object::AllocateAndAssignInstanceID(ProduceObject<NetworkManager>(MemLabel::BaseObject, kCreateObjectDefault)));
        m_Manager->SetScriptMessageHook(
            [this](const MessageIdentifier& message, const int32_t* value)
            {
                // The hook gets a null pointer for a message without a value. The event is
                // recorded before m_OnEvent runs, so a callback finds its own message already in
                // m_Events.
                m_Events.push_back(Event{message.name, value != nullptr, value != nullptr ? *value : 0});
                if (m_OnEvent)
                    m_OnEvent(message);
            });
    }
    // The destructor body runs before the members go, so a message sent while the manager is
    // destroyed still finds m_Events and m_OnEvent alive.
    ~ManagerFixture() { DestroySingleObject(m_Manager); }
    ManagerFixture(const ManagerFixture&) = delete;
    ManagerFixture& operator=(const ManagerFixture&) = delete;

    NetworkManager& operator*() { return *m_Manager; }
    NetworkManager* operator->() { return m_Manager; }

    // Builds the packet on the stack and dispatches it at once on this thread. The packet points
    // into the by-value vector, so nothing may keep its data after the call. The default guid 77
    // is what the player test reads back as "77".
    void Inject(std::vector<uint8_t> bytes, const RakNet::SystemAddress& sender, uint64_t guid = 77)
    {
        RakNet::Packet packet;
        packet.systemAddress = sender;
        packet.guid.g = guid;
        packet.length = static_cast<uint32_t>(bytes.size());
        packet.bitSize = packet.length * 8;
        packet.data = bytes.data();
        m_Manager->DispatchPacket(packet);
    }
    // Copies the used bytes out of the stream and leaves it unread, so one stream can be injected
    // several times.
    void Inject(const RakNet::BitStream& stream, const RakNet::SystemAddress& sender)
    {
        Inject(std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed()), sender);
    }

    std::vector<Event> m_Events;
    // Called from inside the hook, while the manager is still handling the packet, so a test can
    // look at the state the scripts would see.
    std::function<void(const MessageIdentifier&)> m_OnEvent;

private:
    NetworkManager* m_Manager = nullptr;
};

// Matches a whole message, not a part of one. Expected texts therefore need the trailing newline
// where the logged message has one.
bool Contains(const std::vector<std::string>& messages, const std::string& text)
{
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

// The two clients share an IP address and differ in the port, so a lookup by IP address alone
// could not tell them apart.
const RakNet::SystemAddress kClientA = Address("127.0.0.1|4001");
const RakNet::SystemAddress kClientB = Address("127.0.0.1|4002");
const RakNet::SystemAddress kTester = Address("10.1.1.1|10737");
const RakNet::SystemAddress kMaster = Address("10.1.1.2|23466");
const RakNet::SystemAddress kPreviousFacilitator = Address("10.1.1.3|50005");
const RakNet::SystemAddress kFacilitator = Address("10.1.1.4|50005");
const RakNet::SystemAddress kProxy = Address("10.1.1.5|10746");

// Five parameters of one type: the compiler would accept them in a different order, and the
// dispatch would then take one service for another.
void UseTestAddresses(NetworkManager& manager)
{
    manager.SetAddressesForTests(kTester, kMaster, kPreviousFacilitator, kFacilitator, kProxy);
}

TEST(NetworkManager, ConstructionLeavesNoRoleAndTheDefaults)
{
    ManagerFixture manager;
    EXPECT_EQ(manager->GetPeerType(), NetworkManager::kPeerNone);
    EXPECT_EQ(manager->GetOwnPlayerIndex(), -1);
    EXPECT_EQ(manager->GetSendGroups(), 0u);
    EXPECT_TRUE(manager->IsProcessing());
    EXPECT_EQ(manager->GetSendrate(), 15.0f);
    EXPECT_TRUE(manager->IgnoreInDependencyTracking());
    EXPECT_EQ(manager->GetViewIDPool().GetBatchSize(), 50);
    EXPECT_TRUE(manager->GetPeer().GetOccasionalPing());
    EXPECT_EQ(manager->GetPort(), 0);
    // The level is moved off its default first, so the 0 afterwards can only come from
    // ResetToDefaults.
    manager->SetDebugLevel(2);
    manager->ResetToDefaults();
    EXPECT_EQ(manager->GetDebugLevel(), 0);
}

// Kit notices and engine messages each with their text and script message.
TEST(NetworkManager, DispatchTable)
{
    struct Row
    {
        const char* what;
        std::vector<uint8_t> bytes;
        RakNet::SystemAddress sender;
        int32_t peerType;
        std::string text; // empty: no text expected
        // Compared for each row, so an empty list means that no script message may be sent.
        std::vector<Event> events;
    };
    const std::vector<Row> rows = {
        {"short time prefix", {27, 1, 2, 3}, kClientA, 0, "Unhandled message 27 from 127.0.0.1|4001", {}},
        {"time prefix then 200", {27, 0, 0, 0, 0, 0, 0, 0, 5, 200}, kClientA, 0, "Unhandled message 27 from 127.0.0.1|4001", {}},
        {"15",
         {15},
         kClientA,
         0,
         "The connection request to 127.0.0.1|4001 failed. Are you sure the server can be connected to?",
         {{"OnFailedToConnect", true, 15}}},
        {"16",
         {16},
         kClientA,
         0,
         "Failed to connect to 127.0.0.1|4001 because this system is already connected. This can occur when the network connection is "
         "disconnected too quickly for the remote system to receive the disconnect notification, for example when using "
         "Network.Disconnect(0).",
         {{"OnFailedToConnect", true, 16}}},
        {"18",
         {18},
         kClientA,
         0,
         "The system we attempted to connect to is not accepting new connections.",
         {{"OnFailedToConnect", true, 18}}},
        {"21",
         {21},
         kClientA,
         0,
         "We preset an RSA public key which does not match what the system we connected to is using.",
         {{"OnFailedToConnect", true, 21}}},
        {"22", {22}, kClientA, 0, "We are banned from the system we attempted to connect to.", {{"OnFailedToConnect", true, 22}}},
        {"23",
         {23},
         kClientA,
         0,
         "The remote system is using a password and has refused our connection because we did not set the correct password.",
         {{"OnFailedToConnect", true, 23}}},
        {"23 from the proxy",
         {23},
         kProxy,
         0,
         "The proxy server is using a password and has refused our connection because we did not set it correctly.",
         {{"OnFailedToConnect", true, 23}}},
        {"17 on a client", {17}, kClientA, 2, "New incoming connection but not a server.", {}},
        {"17 from the tester", {17}, kTester, 2, "", {}},
        {"26", {26}, kClientA, 0, "A packet has been tampered with in transit.", {}},
        {"136 port 0",
         {136, 0, 0, 0, 1, 0, 0},
         kProxy,
         1,
         "Failed to initialize relay service from proxy server. No available ports reported.",
         {{"OnServerInitialized", true, -1}}},
        {"136 port 7000",
         {136, 0, 0, 0, 1, 0x1B, 0x58},
         kProxy,
         1,
         "Successfully initialized relay service from proxy server. Using port 7000.",
         {{"OnServerInitialized", true, -2}}},
        {"74 initiated", {74, 1}, Address("127.0.0.1|1"), 0, "Successfully performed NAT punchthrough to 127.0.0.1|1\n", {}},
        {"74 accepted", {74, 0}, kClientA, 0, "Successfully accepted NAT punchthrough connection from 127.0.0.1|4001\n", {}},
        {"69",
         {69, 0, 0, 0, 0, 0, 0, 0, 9},
         kFacilitator,
         0,
         "NAT target 9 not connected to NAT facilitator 10.1.1.4|50005\n",
         {{"OnFailedToConnect", true, 69}}},
        {"135 unknown inner", {135, 0x80, 0xFE, 0xFF, 0xFE, 0, 1, 99}, kProxy, 1, "Unhandled relayed message 99 from 127.1.0.1|1", {}},
        {"empty 0", {0}, kClientA, 0, "Unhandled message 0 from 127.0.0.1|4001", {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A new manager for each row, so role, addresses and events of one row cannot reach the
        // next.
        ManagerFixture manager;
        manager->SetDebugLevel(2);
        UseTestAddresses(*manager);
        manager->SetPeerTypeForTests(row.peerType);
        // Created after the setup, so that the check for an empty log is about the dispatch alone.
        LogRecorder log;
        manager.Inject(row.bytes, row.sender);
        if (!row.text.empty())
            EXPECT_TRUE(Contains(log.Messages(), row.text)) << (log.Messages().empty() ? "" : log.Messages().back());
        else
            EXPECT_TRUE(log.Messages().empty());
        EXPECT_EQ(manager.m_Events, row.events);
    }
}

TEST(NetworkManager, DisconnectNoticesIgnoredFromServiceAddresses)
{
    struct Row
    {
        RakNet::SystemAddress sender;
        int32_t peerType;
        // The tester's notices are ignored in each of the three roles, those of the master server
        // and the previous facilitator with peer type 1 but not with 2.
        bool ignored;
    };
    const Row rows[] = {
        {kTester, 1, true},
        {kTester, 2, true},
        {kTester, 0, true},
        {kMaster, 1, true},
        {kMaster, 2, false},
        {kPreviousFacilitator, 1, true},
        {kPreviousFacilitator, 2, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.sender.ToString() + " as " + std::to_string(row.peerType));
        ManagerFixture manager;
        UseTestAddresses(*manager);
        manager->SetPeerTypeForTests(row.peerType);
        LogRecorder log;
        manager.Inject({19}, row.sender);
        // Ignored means neither an event nor a log text. For the other rows one of the two is
        // enough.
        EXPECT_EQ(manager.m_Events.empty() && log.Messages().empty(), row.ignored);
    }
}

TEST(NetworkManager, NatPingOlderThanSixSecondsFails)
{
    ManagerFixture manager;
    LogRecorder log;
    // Sets the age of the pending ping in seconds. 6.5 is past the limit of 6, so the next frame
    // gives up and reports -5; the 1.0 below is within it and reports nothing.
    manager->SetNatPingForTests(6.5);
    manager->ManagerHook25();
    EXPECT_TRUE(Contains(log.Messages(), "Unable to connect internally to NAT target(s), no response."));
    EXPECT_EQ(manager.m_Events, (std::vector<Event>{{"OnFailedToConnect", true, -5}}));
    manager.m_Events.clear();
    manager->SetNatPingForTests(1.0);
    manager->ManagerHook25();
    EXPECT_TRUE(manager.m_Events.empty());
}

TEST(NetworkManager, PlayersFromClientInitialisations)
{
    ManagerFixture manager;
    manager->SetPeerTypeForTests(NetworkManager::kPeerServer);
    manager->SetDebugLevel(1);
    LogRecorder log;
    RakNet::BitStream init;
    WriteClientInit(init);
    manager.Inject(init, kClientA);
    manager.Inject(init, kClientA); // a second 131 from a known address
    manager.Inject(init, kClientB);
    // Three records from two addresses: players 1 and 2 both belong to kClientA, as the repeated
    // message is not merged, and player 3 belongs to kClientB.
    ASSERT_EQ(manager->GetPlayers().size(), 3u);
    EXPECT_EQ(manager->GetPlayers()[0].playerIndex, 1);
    EXPECT_EQ(manager->GetPlayers()[1].playerIndex, 2);
    // Scope slots count from 0 and players from 1, so player 2 holds slot 1.
    EXPECT_EQ(manager->GetPlayers()[1].scopeIndex, 1);
    // Two records match this address; the lookup gives the first.
    EXPECT_EQ(manager->PlayerIndexForAddress(kClientA), 1);
    EXPECT_EQ(manager->NetworkPlayerGetGUID(2), "77");
    // An unknown player gives a text and no failure, "0" for the guid but an empty one for the IP
    // address.
    EXPECT_EQ(manager->NetworkPlayerGetGUID(9), "0");
    EXPECT_EQ(manager->NetworkPlayerGetIPAddress(9), "");
    EXPECT_EQ(manager->NetworkPlayerGetIPAddress(3), "127.0.0.1");
    EXPECT_EQ(manager->NetworkPlayerGetPort(3), 4002);
    EXPECT_EQ(manager.m_Events,
              (std::vector<Event>{{"OnPlayerConnected", true, 1}, {"OnPlayerConnected", true, 2}, {"OnPlayerConnected", true, 3}}));
    // Two batches of 50 for each player's 100 free IDs.
    EXPECT_EQ(manager->GetViewIDPool().GetBatchOwners(), (std::vector<int32_t>{1, 1, 2, 2, 3, 3}));
    // The peer is not running: the send fails and says so.
    EXPECT_TRUE(Contains(log.Messages(), "Failed to send initialization message to new client"));

    // An address without a player record is refused with a log text, even though the port is all
    // that differs from a known one.
    EXPECT_FALSE(manager->MaySendToPlayer(Address("127.0.0.1|9"), 3));
    EXPECT_TRUE(Contains(log.Messages(), "NetworkPlayer instance not found for address 127.0.0.1|9, probably not connected"));
    EXPECT_TRUE(manager->MaySendToPlayer(kClientB, 35));

    // The scripts see the record marked; the first of its address goes.
    manager.m_Events.clear();
    bool sawMarked = false;
    // The lookup is dereferenced unchecked, so it relies on the record still being in the list
    // when the message goes out. The manager marks it, tells the scripts and only then removes it.
    manager.m_OnEvent = [&](const MessageIdentifier&) { sawMarked = manager->FindPlayerRecordByIndex(3)->disconnected; };
    manager.Inject({19}, kClientB);
    EXPECT_TRUE(sawMarked);
    EXPECT_EQ(manager.m_Events, (std::vector<Event>{{"OnPlayerDisconnected", true, 3}}));
    EXPECT_EQ(manager->GetPlayers().size(), 2u);
    // Player 3 held slot 2. The slot is cleared but the list keeps its length.
    EXPECT_EQ(manager->GetScopeSlots(), (std::vector<bool>{true, true, false}));
    // The lowest clear slot is reused, then the slots grow by one.
    EXPECT_EQ(manager->AllocateInitIndex(), 2);
    EXPECT_EQ(manager->AllocateInitIndex(), 3);
    // The record went with the first notice, so a second one from the same address finds no
    // player.
    manager.Inject({19}, kClientB);
    EXPECT_TRUE(Contains(log.Messages(), "A client which was not in the connected player list disconnected. ???"));
}

TEST(NetworkManager, ServerInitialisationTakesTheBatchesThatArrive)
{
    struct Row
    {
        const char* what;
        // The number of batches the message claims, which may differ from the number written after
        // it.
        uint32_t count;
        std::vector<uint32_t> batches;
        std::vector<int32_t> expected;
    };
    const Row rows[] = {
        {"two batches", 2, {3, 4}, {3, 4}},
        {"a huge count in a short packet", 4000000000u, {}, {}},
        {"a count beyond the batches sent", 3, {7}, {7}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ManagerFixture manager;
        RakNet::BitStream stream;
        stream.Write(static_cast<uint8_t>(kServerInitMessage));
        // Five 32-bit words come before the batches. The third becomes the client's own player
        // index, 5, and the last is the claimed count.
        for (uint32_t word : {1u, 0u, 5u, 50u, row.count})
            stream.Write(word);
        for (uint32_t batch : row.batches)
            stream.Write(batch);
        manager.Inject(stream, kClientA);
        EXPECT_EQ(manager->GetPeerType(), NetworkManager::kPeerClient);
        EXPECT_EQ(manager->GetOwnPlayerIndex(), 5);
        // A new manager sends to no group; this message opens all 32.
        EXPECT_EQ(manager->GetSendGroups(), ~0u);
        EXPECT_EQ(manager->GetViewIDPool().GetOwnBatches(), row.expected);
        ASSERT_EQ(manager->GetPlayers().size(), 1u);
        // The client's list has one record, the server at index 0, with the address the packet
        // came from. Its guid reads as empty.
        EXPECT_EQ(manager->GetPlayers()[0].address, kClientA);
        EXPECT_EQ(manager->NetworkPlayerGetGUID(0), "");
        EXPECT_EQ(manager.m_Events, (std::vector<Event>{{"OnConnectedToServer", false, 0}}));
    }
}

TEST(ViewIDPool, OwnersByBatch)
{
    ViewIDPool pool;
    // Batches of 50 IDs, with 7 as the pool's own player. An ID's batch is the ID divided by 50:
    // 120 falls in batch 2, owned by 9, and 150 in batch 3, which nobody has been given.
    pool.Reset(50, 100, 0, 7);
    EXPECT_EQ(pool.AssignBatch(0), 0);
    EXPECT_EQ(pool.AssignBatch(4), 1);
    EXPECT_EQ(pool.AssignBatch(9), 2);
    EXPECT_EQ(pool.FindOwner(NetworkViewID{0, 120, 0}), 9);
    EXPECT_EQ(pool.FindOwner(NetworkViewID{0, 150, 0}), -1);
    // The same ID as above with its third field set: the batches are not consulted and the owner
    // is 0.
    EXPECT_EQ(pool.FindOwner(NetworkViewID{0, 150, 1}), 0);
    // A client owning batches 1 and 3: ID 120 is in batch 2, the server's.
    pool.Reset(50, 100, 0, 7);
    pool.AddBatch(1);
    pool.AddBatch(3);
    EXPECT_EQ(pool.FindOwner(NetworkViewID{0, 120, 0}), 0);
    EXPECT_EQ(pool.FindOwner(NetworkViewID{0, 170, 0}), 7);
    // Each pair is a first ID and a count: batch 1 starts at 50 and batch 3 at 150.
    EXPECT_EQ(pool.GetFreeRanges(), (std::vector<std::pair<uint32_t, uint32_t>>{{50, 50}, {150, 50}}));
    // With a batch size of 0 there is nothing to divide by. The pool still has to answer, and
    // gives the owner of the one batch assigned.
    pool.Reset(0, 100, 0, 7);
    pool.AssignBatch(3);
    EXPECT_EQ(pool.FindOwner(NetworkViewID{0, 999, 0}), 3);
}

TEST(ViewIDPool, ViewIDTexts)
{
    // The fields are level prefix, ID and scene flag. The prefix shows in the text of a scene ID
    // alone.
    EXPECT_EQ(NetworkViewIDToString(NetworkViewID{2, 9, 1}), "SceneID: 9 Level Prefix: 2");
    EXPECT_EQ(NetworkViewIDToString(NetworkViewID{2, 9, 0}), "AllocatedID: 9");
    // The ID prints as unsigned, so -1 becomes 2 to the power of 32 less one.
    EXPECT_EQ(NetworkViewIDToString(NetworkViewID{0, -1, 0}), "AllocatedID: 4294967295");
}

TEST(NetworkManager, RelayModesBufferAndRelay)
{
    struct Row
    {
        int32_t mode;
        bool buffered;
    };
    // The buffered modes are the first three with 4 added: 5 is 4 + 1, and the bit of 4 is what
    // puts the call in the buffer.
    const Row rows[] = {{0, false}, {1, false}, {2, false}, {4, true}, {5, true}, {6, true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mode);
        ManagerFixture manager;
        manager->SetPeerTypeForTests(NetworkManager::kPeerServer);
        RakNet::BitStream arguments;
        arguments.Write(uint32_t{42});
        manager->RelayCall("TestCall", row.mode, NetworkViewID{0, 3, 0}, 1, 0, kClientA, arguments);
        EXPECT_EQ(manager->GetBufferedCalls().size(), row.buffered ? 1u : 0u);
    }
    // A client neither relays nor buffers.
    ManagerFixture client;
    RakNet::BitStream arguments;
    // Mode 6 leaves a buffered call on a server, as the last row shows, so the empty list here
    // comes from the role and not from the mode.
    client->RelayCall("TestCall", 6, NetworkViewID{}, 0, 0, kClientA, arguments);
    EXPECT_TRUE(client->GetBufferedCalls().empty());
}

TEST(NetworkManager, RemoveCallsByPlayerViewAndGroup)
{
    struct Row
    {
        const char* what;
        int32_t player;
        NetworkViewID viewID;
        uint32_t mask;
        std::vector<std::string> left;
    };
    const NetworkViewID viewA{0, 3, 0};
    const NetworkViewID viewB{0, 4, 0};
    // A call goes when player, view and group all match; -1 and a default view ID match any. "a"
    // is view A in group 1, so a mask without bit 1 keeps it although the view fits, and a mask of
    // bit 1 alone removes it. Player 2 made only "c".
    const Row rows[] = {
        {"everything", -1, NetworkViewID{}, ~0u, {}},
        {"group bit clear", -1, viewA, ~0u & ~(1u << 1), {"a", "b", "c"}},
        {"view A in group 1", -1, viewA, 1u << 1, {"b", "c"}},
        {"player 2 only", 2, NetworkViewID{}, ~0u, {"a", "b"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ManagerFixture manager;
        manager->SetPeerTypeForTests(NetworkManager::kPeerServer);
        RakNet::BitStream arguments;
        manager->BufferCall("a", 1, viewA, 1, arguments);
        manager->BufferCall("b", 1, viewB, 1, arguments);
        manager->BufferCall("c", 2, viewB, 2, arguments);
        RakNet::BitStream message;
        // The request goes through the packet dispatch, as one from a client would, and not
        // through a direct call.
        WriteRemoveCalls(message, RemoveCalls{row.player, row.viewID, row.mask});
        manager.Inject(message, kClientA);
        std::vector<std::string> left;
        for (const BufferedCall& call : manager->GetBufferedCalls())
            left.push_back(call.name);
        // Compared as a list, so the calls that stay also have to keep their order, in which a
        // late joiner gets them.
        EXPECT_EQ(left, row.left);
    }
}

TEST(NetworkManager, ResetHookOnlyWithItsFlags)
{
    ManagerFixture manager;
    manager->SetPeerTypeForTests(NetworkManager::kPeerServer);
    manager->ManagerHook24();
    EXPECT_EQ(manager->GetPeerType(), NetworkManager::kPeerServer);
    // The flags are static and shared by every manager, so they are cleared again right after the
    // one call that needs them, before the checks.
    NetworkManager::SetResetHookFlagsForTests(true);
    manager->ManagerHook24();
    NetworkManager::SetResetHookFlagsForTests(false);
    EXPECT_EQ(manager->GetPeerType(), NetworkManager::kPeerNone);
    EXPECT_EQ(manager.m_Events, (std::vector<Event>{{"OnDisconnectedFromServer", true, 19}}));
}

// A server and clients over loopback: connection, the buffered call for a late
// joiner, its removal and the disconnections.
TEST(NetworkManager, LoopbackSessionWithBufferedCalls)
{
    ManagerFixture server;
    // Port 0 lets the system choose a free port, so test runs side by side do not collide. The
    // clients need the number GetPort then reports.
    ASSERT_TRUE(server->StartServer(0, 8));
    const uint16_t port = server->GetPort();
    ASSERT_NE(port, 0);

    ManagerFixture first;
    // Connect only starts the attempt. The client role comes later, with the server's
    // initialization message, while both managers are pumped.
    ASSERT_EQ(first->Connect("127.0.0.1", port, ""), 0);
    PumpUntil({&*server, &*first}, [&] { return first->GetPeerType() == NetworkManager::kPeerClient; });
    ASSERT_EQ(first->GetOwnPlayerIndex(), 1);
    EXPECT_EQ(first.m_Events, (std::vector<Event>{{"OnConnectedToServer", false, 0}}));
    EXPECT_EQ(first->NetworkPlayerGetIPAddress(0), "127.0.0.1");
    EXPECT_EQ(first->NetworkPlayerGetPort(0), port);
    // The client gets batches 1 and 2. With 50 IDs to a batch, ID 60 lies in batch 1 and is
    // therefore this client's own.
    EXPECT_EQ(first->GetViewIDPool().GetOwnBatches(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(first->NetworkViewIDGetOwner(NetworkViewID{0, 60, 0}), 1);
    EXPECT_TRUE(first->NetworkViewIDIsMine(NetworkViewID{0, 60, 0}));
    PumpUntil({&*server}, [&] { return server.m_Events.size() >= 2; });
    EXPECT_EQ(server.m_Events, (std::vector<Event>{{"OnServerInitialized", true, 0}, {"OnPlayerConnected", true, 1}}));

    // A buffered test call reaches a second client on joining.
    int received = 0;
    // RPCFunction is a plain function pointer, so the lambda cannot capture. It reaches the local
    // counter through this static pointer, which has to be set before a call arrives.
    static int* s_Received = nullptr;
    s_Received = &received;
    RakNet::RPCFunction onCall = [](RakNet::RPCParameters*) { ++*s_Received; };
    RakNet::BitStream arguments;
    arguments.Write(uint32_t{5});
    // Puts the call in the server's buffer. The first client is already connected and has no
    // function registered for it; the call is meant for those who join later.
    server->BufferCall("TestCall", 1, NetworkViewID{0, 60, 0}, 0, arguments);

    ManagerFixture second;
    // Registered before connecting, because the buffered call comes with the join and needs its
    // function by then.
    second->GetPeer().RegisterAsRemoteProcedureCall("TestCall", onCall);
    ASSERT_EQ(second->Connect("127.0.0.1", port, ""), 0);
    PumpUntil({&*server, &*second}, [&] { return received == 1; });
    EXPECT_EQ(received, 1);
    EXPECT_EQ(second->GetOwnPlayerIndex(), 2);

    // The first client asks the server to drop every buffered call.
    first->RemoveCalls(-1, NetworkViewID{}, ~0u);
    // The removal is a message to the server, so the list empties only after both sides have run
    // some frames.
    PumpUntil({&*server, &*first}, [&] { return server->GetBufferedCalls().empty(); });
    EXPECT_TRUE(server->GetBufferedCalls().empty());

    ManagerFixture third;
    third->GetPeer().RegisterAsRemoteProcedureCall("TestCall", onCall);
    ASSERT_EQ(third->Connect("127.0.0.1", port, ""), 0);
    PumpUntil({&*server, &*third}, [&] { return third->GetPeerType() == NetworkManager::kPeerClient; });
    // The condition never holds, so this runs for the full 300 ms. A call sent by mistake gets
    // that time to arrive before the count is checked.
    PumpUntil(
        {&*server, &*third}, [&] { return false; }, std::chrono::milliseconds(300)); // nothing more comes
    EXPECT_EQ(received, 1);

    first->Disconnect(200, true);
    // Three clients had joined; the second and third remain.
    PumpUntil({&*server}, [&] { return server->GetPlayers().size() == 2; });
    EXPECT_EQ(server.m_Events.back(), (Event{"OnPlayerDisconnected", true, 1}));

    // The list still holds the connection event, and the pump below would end at once if it were
    // left there.
    second.m_Events.clear();
    server->Disconnect(200, true);
    PumpUntil({&*second}, [&] { return !second.m_Events.empty(); });
    // A server that closes gives its clients the same value, 19, as a connection closed in the
    // ordinary way, and the client falls back to no role.
    EXPECT_EQ(second.m_Events, (std::vector<Event>{{"OnDisconnectedFromServer", true, 19}}));
    EXPECT_EQ(second->GetPeerType(), NetworkManager::kPeerNone);
}
} // namespace
