#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/NatPunchthrough.h"
#include "Platform/RakNet/RakPeerInterface.h"

namespace
{
using namespace RakNet;

// Generous: on two busy cores a loopback answer takes milliseconds; this only
// bounds a failure.
constexpr auto kLoopbackPatience = std::chrono::seconds(30);

// Peers are made by RakNetworkFactory and have to go back to it, so the unique_ptr needs its own
// deleter instead of a plain delete.
struct PeerDeleter
{
    void operator()(RakPeerInterface* peer) const { RakNetworkFactory::DestroyRakPeerInterface(peer); }
};
using Peer = std::unique_ptr<RakPeerInterface, PeerDeleter>;

// An owned copy of a packet, so the packet itself can go back to its peer before the test looks at
// the contents. Empty bytes mean that nothing came in time.
struct Received
{
    std::vector<uint8_t> bytes;
    SystemAddress sender;
    RakNetGUID guid;
};

// Port 0 in the descriptor lets the system choose a free port, so tests running side by side do
// not fight over one. A maximumIncoming of 0 makes a peer that can connect out but takes nobody
// in.
Peer StartPeer(uint16_t maximumIncoming, const char* password = "")
{
    Peer peer(RakNetworkFactory::GetRakPeerInterface());
    peer->SetMaximumIncomingConnections(maximumIncoming);
    // strlen leaves out the terminating zero, so "secret" is set with length 6, the same length
    // the tests pass to Connect.
    peer->SetIncomingPassword(password, static_cast<int>(std::strlen(password)));
    // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns void.
    EXPECT_TRUE(peer->Startup(8, 0, SocketDescriptor{0, "127.0.0.1"}));
    return peer;
}

// Valid after Startup; before it GetInternalID gives UNASSIGNED_SYSTEM_ADDRESS.
uint16_t PortOf(const Peer& peer)
{
    return peer->GetInternalID().port;
}

// The next packet, skipping none; an empty record when none came in time.
Received Next(const Peer& peer)
{
    // A steady clock, so a change of the system time can neither cut the wait short nor stretch
    // it.
    const auto deadline = std::chrono::steady_clock::now() + kLoopbackPatience;
    while (std::chrono::steady_clock::now() < deadline)
    {
        // ReceiveIgnoreRPC hands remote calls back as plain packets, which lets a test look at the
        // raw bytes of a call before it is dispatched.
        if (Packet* packet = peer->ReceiveIgnoreRPC())
        {
            // The bytes, sender and GUID are copied here because the packet may not be touched
            // after DeallocatePacket.
            Received received{std::vector<uint8_t>(packet->data, packet->data + packet->length), packet->systemAddress, packet->guid};
            peer->DeallocatePacket(packet);
            return received;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Records the failure without leaving the test. The caller gets an empty record, so check
    // bytes before indexing into them.
    ADD_FAILURE() << "no packet within the patience";
    return {};
}

// Takes the whole packet off the queue and keeps its first byte. Use Next instead when the sender,
// the GUID or the payload matter.
uint8_t NextId(const Peer& peer)
{
    const Received received = Next(peer);
    return received.bytes.empty() ? 0 : received.bytes[0];
}

// A client connected to the server, both notices taken.
void ConnectPair(const Peer& server, const Peer& client, const char* password = "")
{
    // The ASSERT macros return from the function they stand in, so this helper must stay void.
    ASSERT_TRUE(client->Connect("127.0.0.1", PortOf(server), password, static_cast<int>(std::strlen(password))));
    // Each peer has a queue of its own. With both notices taken here, the next packet on either
    // side belongs to the test.
    ASSERT_EQ(NextId(client), ID_CONNECTION_REQUEST_ACCEPTED);
    ASSERT_EQ(NextId(server), ID_NEW_INCOMING_CONNECTION);
}

SystemAddress ServerAddress(const Peer& server)
{
    SystemAddress address;
    address.FromString(("127.0.0.1|" + std::to_string(PortOf(server))).c_str());
    return address;
}

TEST(NetworkKitLoopback, ConnectsWithTheRightPasswordOnly)
{
    // Room for a single incoming connection, which the later refusal of the extra peer depends on.
    const Peer server = StartPeer(1, "secret");
    const Peer client = StartPeer(0);
    const Peer wrong = StartPeer(0);
    const Peer late = StartPeer(0);

    // Same length as the real password and different in the case of one letter, so a comparison of
    // lengths or one that ignores case would let it in.
    ASSERT_TRUE(wrong->Connect("127.0.0.1", PortOf(server), "secreT", 6));
    EXPECT_EQ(NextId(wrong), ID_INVALID_PASSWORD);
    // The refused attempt must not hold the server's single slot, or the right client could not
    // connect next.
    EXPECT_EQ(server->NumberOfConnections(), 0u);

    ASSERT_TRUE(client->Connect("127.0.0.1", PortOf(server), "secret", 6));
    // Next instead of NextId, since the GUID and the sender of the notice are checked too.
    const Received accepted = Next(client);
    ASSERT_FALSE(accepted.bytes.empty());
    EXPECT_EQ(accepted.bytes[0], ID_CONNECTION_REQUEST_ACCEPTED);
    EXPECT_EQ(accepted.guid, server->GetMyGUID());
    EXPECT_EQ(accepted.sender, ServerAddress(server));
    const Received incoming = Next(server);
    ASSERT_FALSE(incoming.bytes.empty());
    EXPECT_EQ(incoming.bytes[0], ID_NEW_INCOMING_CONNECTION);
    EXPECT_EQ(incoming.guid, client->GetMyGUID());

    // The GUID lookups both ways, on both sides.
    EXPECT_EQ(server->GetGuidFromSystemAddress(incoming.sender), client->GetMyGUID());
    EXPECT_EQ(server->GetSystemAddressFromGuid(client->GetMyGUID()), incoming.sender);
    // Asking for the GUID of the unassigned address gives the peer's own.
    EXPECT_EQ(client->GetGuidFromSystemAddress(UNASSIGNED_SYSTEM_ADDRESS), client->GetMyGUID());
    EXPECT_EQ(client->GetSystemAddressFromGuid(server->GetMyGUID()), ServerAddress(server));
    // Given a remote address, GetInternalID returns this peer's address as used towards that
    // remote, so it must match the sender the server saw.
    EXPECT_EQ(client->GetInternalID(ServerAddress(server)), incoming.sender);
    EXPECT_EQ(server->NumberOfConnections(), 1u);
    EXPECT_EQ(server->GetIncomingPassword(), "secret");

    // One incoming connection allowed, and it is taken.
    ASSERT_TRUE(late->Connect("127.0.0.1", PortOf(server), "secret", 6));
    EXPECT_EQ(NextId(late), ID_NO_FREE_INCOMING_CONNECTIONS);

    // A banned address is refused before its password is looked at.
    const Peer banned = StartPeer(0);
    // The server is still full at this point, so the banned notice also shows that the ban is
    // looked at before the free slots. The connected client shares the banned address and stays
    // connected, which the last check of this test relies on.
    server->AddToBanList("127.0.0.1");
    ASSERT_TRUE(banned->Connect("127.0.0.1", PortOf(server), "secret", 6));
    EXPECT_EQ(NextId(banned), ID_CONNECTION_BANNED);

    // A second connect to a connected address is the already-connected notice.
    ASSERT_TRUE(client->Connect("127.0.0.1", PortOf(server), "secret", 6));
    EXPECT_EQ(NextId(client), ID_ALREADY_CONNECTED);
}

TEST(NetworkKitLoopback, NoListenerFailsAfterItsAttempts)
{
    // Starting a peer and destroying it yields a port number that was free a moment ago and has no
    // listener now.
    uint16_t closedPort = 0;
    {
        const Peer gone = StartPeer(0);
        closedPort = PortOf(gone);
    }
    const Peer client = StartPeer(0);
    // Connect returns true because the attempt has begun; that nobody answers is learned later,
    // from a packet.
    ASSERT_TRUE(client->Connect("127.0.0.1", closedPort, "", 0, 2, 20));
    EXPECT_EQ(NextId(client), ID_CONNECTION_ATTEMPT_FAILED);
    // A host name that cannot be resolved fails inside Connect itself, with no notice to wait for.
    // Names under .invalid are reserved and do not resolve.
    EXPECT_FALSE(client->Connect("no such host.invalid", 1, "", 0));
}

TEST(NetworkKitLoopback, MessagesArriveInOrderBothWays)
{
    const Peer server = StartPeer(4);
    const Peer client = StartPeer(0);
    ConnectPair(server, client);
    const SystemAddress clientAddress = server->GetSystemAddressFromGuid(client->GetMyGUID());

    std::vector<size_t> sizes;
    for (size_t size = 1; size <= 65536; size *= 4)
        sizes.push_back(size);
    // The loop gives 1, 4, 16 and so on up to 65536, which is 4 to the 8th. Adding 65536 again
    // puts two of the largest messages back to back.
    sizes.push_back(65536);
    // Byte i is seed + 7i modulo 256, so a shifted or swapped piece shows up in the comparison.
    // With seed 1 the message starts 200, 8, 15. The size must be at least 1, since byte 0 is
    // overwritten.
    auto message = [](size_t size, uint8_t seed)
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(seed + i * 7);
        bytes[0] = 200; // above the kit's notices
        return bytes;
    };
    for (size_t size : sizes)
    {
        const std::vector<uint8_t> up = message(size, 1);
        const std::vector<uint8_t> down = message(size, 2);
        // Both directions are sent in full before anything is received, so the messages pile up in
        // the queues and their order is put to the test.
        ASSERT_TRUE(
            client->Send(up.data(), static_cast<uint32_t>(up.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, ServerAddress(server), false));
        ASSERT_TRUE(
            server->Send(down.data(), static_cast<uint32_t>(down.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, clientAddress, false));
    }
    for (size_t size : sizes)
    {
        // Names the size in any failure below, as the loop would otherwise not tell which message
        // was wrong.
        SCOPED_TRACE(size);
        EXPECT_EQ(Next(server).bytes, message(size, 1));
        EXPECT_EQ(Next(client).bytes, message(size, 2));
    }

    // A bit stream keeps its bit count; the packet's bytes round it up.
    BitStream bits;
    bits.Write(uint8_t{201});
    bits.Write1();
    ASSERT_TRUE(client->Send(&bits, HIGH_PRIORITY, RELIABLE_ORDERED, 0, ServerAddress(server), false));
    // Eight bits and one more make 9, and (9 + 7) / 8 gives 2 bytes. Bits fill a byte from the
    // top, so the single set bit reads as 0x80.
    EXPECT_EQ(Next(server).bytes, (std::vector<uint8_t>{201, 0x80}));

    // A time-stamped message: 27, the kit's time, then the identifier.
    const uint64_t before = GetTime();
    BitStream stamped;
    stamped.Write(uint8_t{ID_TIMESTAMP});
    stamped.Write(GetTime());
    stamped.Write(uint8_t{127});
    ASSERT_TRUE(server->Send(&stamped, HIGH_PRIORITY, RELIABLE_ORDERED, 0, clientAddress, false));
    const Received received = Next(client);
    // One byte for the marker, eight for the time and one for the identifier.
    ASSERT_EQ(received.bytes.size(), 10u);
    BitStream reader(received.bytes.data(), received.bytes.size());
    uint8_t first = 0;
    uint64_t time = 0;
    uint8_t identifier = 0;
    ASSERT_TRUE(reader.Read(first) && reader.Read(time) && reader.Read(identifier));
    EXPECT_EQ(first, ID_TIMESTAMP);
    // The stamp was taken between the two clock readings, so it has to lie between them after the
    // trip as well.
    EXPECT_GE(time, before);
    EXPECT_LE(time, GetTime());
    EXPECT_EQ(identifier, 127);

    // A message longer than a frame may carry is refused at the sender, not
    // left to break the receiver's stream.
    const std::vector<uint8_t> huge((1u << 20) + 1, 200);
    // The message is 1048577 bytes, one more than 1 MiB, and Send reports the refusal by returning
    // false.
    EXPECT_FALSE(
        client->Send(huge.data(), static_cast<uint32_t>(huge.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, ServerAddress(server), false));

    // Nobody at the address: nothing is sent.
    EXPECT_FALSE(server->Send(&bits, HIGH_PRIORITY, RELIABLE_ORDERED, 0, UNASSIGNED_SYSTEM_ADDRESS, false));
}

// Holds what a remote call was given, copied so that the test can check it after HandleRPCPacket
// has returned.
struct CallRecord
{
    std::string name;
    std::vector<uint8_t> bits;
    uint32_t bitCount = 0;
    uint64_t timestamp = 0;
    SystemAddress sender;
};
// The handler gets nothing but the call's parameters, so it has no other way to pass its record
// back to the test.
CallRecord s_LastCall;

void RecordCall(RPCParameters* call)
{
    s_LastCall.name = call->functionName;
    s_LastCall.bitCount = call->numberOfBitsOfData;
    // The length arrives in bits and is rounded up to bytes: 33 bits give (33 + 7) / 8 = 5.
    s_LastCall.bits.assign(call->input, call->input + (call->numberOfBitsOfData + 7) / 8);
    s_LastCall.timestamp = call->remoteTimestamp;
    s_LastCall.sender = call->sender;
}

TEST(NetworkKitLoopback, RemoteCallsArriveByName)
{
    const Peer server = StartPeer(4);
    const Peer client = StartPeer(0);
    ConnectPair(server, client);
    // Registered on the server, because the receiver of a call is the one that looks its name up.
    server->RegisterAsRemoteProcedureCall("__RPCReceiveViewIDBatch", RecordCall);

    BitStream arguments;
    // 32 bits and one more make the 33 that are checked below. The number is laid out high byte
    // first, as 0, 0, 0, 7.
    arguments.Write(uint32_t{7});
    arguments.Write1();
    const uint64_t stamp = 123456789;
    ASSERT_TRUE(
        client->RPC("__RPCReceiveViewIDBatch", &arguments, HIGH_PRIORITY, RELIABLE_ORDERED, 0, ServerAddress(server), false, &stamp));
    const Received call = Next(server);
    ASSERT_FALSE(call.bytes.empty());
    EXPECT_EQ(call.bytes[0], ID_RPC);
    // Cleared so that a handler that does not run cannot pass on values left from before.
    s_LastCall = {};
    // A null result means the call was run; a refusal returns a text instead.
    EXPECT_EQ(server->HandleRPCPacket(call.bytes.data(), static_cast<uint32_t>(call.bytes.size()), call.sender), nullptr);
    EXPECT_EQ(s_LastCall.name, "__RPCReceiveViewIDBatch");
    EXPECT_EQ(s_LastCall.bitCount, 33u);
    EXPECT_EQ(s_LastCall.bits, (std::vector<uint8_t>{0, 0, 0, 7, 0x80}));
    EXPECT_EQ(s_LastCall.timestamp, stamp);
    EXPECT_EQ(s_LastCall.sender, call.sender);

    // Unknown names, cut messages and a relay prefix are refused with a text.
    ASSERT_TRUE(client->RPC("__RPCNetworkDestroy", &arguments, HIGH_PRIORITY, RELIABLE_ORDERED, 0, ServerAddress(server), false));
    const Received unknown = Next(server);
    EXPECT_NE(server->HandleRPCPacket(unknown.bytes.data(), static_cast<uint32_t>(unknown.bytes.size()), unknown.sender), nullptr);
    // The call that was accepted above, now one byte short, so the missing byte is the reason it
    // is refused.
    EXPECT_NE(server->HandleRPCPacket(call.bytes.data(), static_cast<uint32_t>(call.bytes.size() - 1), call.sender), nullptr);

    // Through the proxy: 134 and the final receiver in front of the call.
    SystemAddress receiver;
    ASSERT_TRUE(receiver.FromString("192.168.0.1|25000"));
    ASSERT_TRUE(client->RPCThroughProxy("__RPCReceiveViewIDBatch", &arguments, HIGH_PRIORITY, RELIABLE_ORDERED, 0, ServerAddress(server),
                                        receiver, &stamp));
    const Received relayed = Next(server);
    // The comparison below takes 8 bytes from the front, so there must be more than 7.
    ASSERT_GT(relayed.bytes.size(), 7u);
    EXPECT_EQ(std::vector<uint8_t>(relayed.bytes.begin(), relayed.bytes.begin() + 8),
              (std::vector<uint8_t>{134, 0x3F, 0x57, 0xFF, 0xFE, 0x61, 0xA8, ID_RPC}));
    s_LastCall = {};
    // Past the 7 bytes of prefix the message is an ordinary call and dispatches like one.
    EXPECT_EQ(server->HandleRPCPacket(relayed.bytes.data() + 7, static_cast<uint32_t>(relayed.bytes.size() - 7), relayed.sender), nullptr);
    EXPECT_EQ(s_LastCall.bits, (std::vector<uint8_t>{0, 0, 0, 7, 0x80}));
}

TEST(NetworkKitLoopback, ClosesGiveTheirNotices)
{
    // One server lives through all four cases, so each case has to take its own notices or the
    // next one would read them.
    const Peer server = StartPeer(4);
    {
        const Peer client = StartPeer(0);
        ConnectPair(server, client);
        client->CloseConnection(ServerAddress(server), true);
        EXPECT_EQ(NextId(server), ID_DISCONNECTION_NOTIFICATION);
    }
    {
        const Peer client = StartPeer(0);
        ConnectPair(server, client);
        // Shutdown also tells the other side, and leaves the peer inactive while the object still
        // exists.
        client->Shutdown(5000);
        EXPECT_EQ(NextId(server), ID_DISCONNECTION_NOTIFICATION);
        EXPECT_FALSE(client->IsActive());
    }
    {
        // Killed: the sockets close without a word.
        Peer client = StartPeer(0);
        ConnectPair(server, client);
        // Destroying the peer without CloseConnection or Shutdown sends no farewell, so the server
        // reports a lost connection instead of a disconnection.
        client.reset();
        EXPECT_EQ(NextId(server), ID_CONNECTION_LOST);
    }
    {
        const Peer client = StartPeer(0);
        ConnectPair(server, client);
        const SystemAddress clientAddress = server->GetSystemAddressFromGuid(client->GetMyGUID());
        // With false no notice is sent, and the client sees the same as if the server had
        // vanished.
        server->CloseConnection(clientAddress, false);
        EXPECT_EQ(NextId(client), ID_CONNECTION_LOST);
    }
    EXPECT_EQ(server->NumberOfConnections(), 0u);
}

// Messages sent back to back from both ends at once, small ones between ones
// that fill the sockets' buffers, arrive whole and in order; a close with
// notice right after a burst comes after all of it.
TEST(NetworkKitLoopback, BurstsArriveWholeAndBeforeTheClose)
{
    const Peer server = StartPeer(4);
    const Peer client = StartPeer(0);
    ConnectPair(server, client);
    const SystemAddress clientAddress = server->GetSystemAddressFromGuid(client->GetMyGUID());
    // Message i: 200, i in two bytes, then bytes of i; every 64th is 64 KiB.
    auto message = [](int i)
    {
        // Sizes run from 3 to 202 bytes, so the three header bytes fit. Message 300 has 3 + 100 =
        // 103 bytes, starts 200, 1, 44 and is filled with 300 * 13 modulo 256 = 60.
        std::vector<uint8_t> bytes(i % 64 == 63 ? 65536 : 3 + i % 200, static_cast<uint8_t>(i * 13));
        bytes[0] = 200;
        bytes[1] = static_cast<uint8_t>(i >> 8);
        bytes[2] = static_cast<uint8_t>(i);
        return bytes;
    };
    auto burst = [&](const Peer& from, const SystemAddress& to, int count)
    {
        // Refusals are counted and returned, which keeps the assertions out of the second thread
        // that runs this as well.
        int refused = 0;
        for (int i = 0; i < count; ++i)
        {
            const std::vector<uint8_t> bytes = message(i);
            refused += from->Send(bytes.data(), static_cast<uint32_t>(bytes.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, to, false) ? 0 : 1;
        }
        return refused;
    };
    // The index of the first message out of place, or count when all came.
    auto firstWrong = [&](const Peer& at, int count)
    {
        // A wait that ran out gives empty bytes, which match no message, so a lost message ends
        // the loop too.
        for (int i = 0; i < count; ++i)
            if (Next(at).bytes != message(i))
                return i;
        return count;
    };

    // Pairs answered at once, back and forth (the second of a pair queues
    // behind the first): none waits for the network thread's poll time-out
    // (a second) to go out. A lost wake stalls until that poll ends, so the
    // bound sits just under it, far above a loaded machine's loopback turn.
    auto take = [](const Peer& peer)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
        while (std::chrono::steady_clock::now() < deadline)
        {
            // The packet is passed on without a copy, so the caller has to deallocate it.
            if (Packet* packet = peer->ReceiveIgnoreRPC())
                return packet;
            std::this_thread::yield();
        }
        return static_cast<Packet*>(nullptr);
    };
    // Takes two packets and sends both back to where they came from. The result is true when both
    // came and both were sent.
    auto answer = [&](const Peer& peer)
    {
        Packet* pair[2] = {take(peer), nullptr};
        pair[1] = pair[0] != nullptr ? take(peer) : nullptr;
        bool sent = pair[1] != nullptr;
        for (Packet* packet : pair)
        {
            // Send stands on the left of the && so that it runs even when sent is already false.
            if (packet != nullptr)
                sent = peer->Send(packet->data, packet->length, HIGH_PRIORITY, RELIABLE_ORDERED, 0, packet->systemAddress, false) && sent;
            peer->DeallocatePacket(packet);
        }
        return sent;
    };
    constexpr int kTurns = 50;
    std::thread echo(
        [&]
        {
            // The work is in the loop's condition. A pair that does not come ends the loop, so the
            // join below cannot hang.
            for (int i = 0; i < kTurns && answer(server); ++i)
            {
            }
        });
    const std::vector<uint8_t> question = message(0);
    int answered = 0;
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(client->Send(question.data(), static_cast<uint32_t>(question.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                                 ServerAddress(server), false));
    }
    // The client sends the first pair itself and answers 49 times, which makes the 50 pairs the
    // server echoes. The last echoed pair stays queued and is taken below.
    while (answered < kTurns - 1 && answer(client))
        ++answered;
    // Joined ahead of the ASSERT, because leaving the test with a thread still joinable would end
    // the process.
    echo.join();
    ASSERT_EQ(answered, kTurns - 1);
    EXPECT_EQ(Next(client).bytes, question);
    EXPECT_EQ(Next(client).bytes, question);

    constexpr int kBurst = 2000;
    int refusedDown = 0;
    // Neither side receives until both bursts are sent. Of 2000 messages 31 are 64 KiB, about 2 MB
    // in each direction.
    std::thread down([&] { refusedDown = burst(server, clientAddress, kBurst); });
    EXPECT_EQ(burst(client, ServerAddress(server), kBurst), 0);
    down.join();
    // Written by the other thread, so it may be read after the join and not before.
    EXPECT_EQ(refusedDown, 0);
    EXPECT_EQ(firstWrong(server, kBurst), kBurst);
    EXPECT_EQ(firstWrong(client, kBurst), kBurst);

    // Large enough that the last of it is usually still queued at the close.
    const std::vector<uint8_t> large(8192, 200);
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_TRUE(client->Send(large.data(), static_cast<uint32_t>(large.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                                 ServerAddress(server), false));
    }
    client->CloseConnection(ServerAddress(server), true);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Next(server).bytes, large) << i;
    EXPECT_EQ(NextId(server), ID_DISCONNECTION_NOTIFICATION);
}

TEST(NetworkKitLoopback, PingsAnswerWithAPong)
{
    const Peer server = StartPeer(1);
    const Peer client = StartPeer(0);
    const uint64_t before = GetTime();
    client->Ping("127.0.0.1", PortOf(server), false);
    const Received pong = Next(client);
    // One byte for the notice and eight for the time.
    ASSERT_EQ(pong.bytes.size(), 9u);
    EXPECT_EQ(pong.bytes[0], ID_PONG);
    BitStream reader(pong.bytes.data(), pong.bytes.size());
    reader.IgnoreBits(8);
    uint64_t time = 0;
    ASSERT_TRUE(reader.Read(time));
    EXPECT_GE(time, before);
    EXPECT_EQ(pong.sender, ServerAddress(server));
    // A ping is no connection.
    EXPECT_EQ(server->NumberOfConnections(), 0u);
    // Unlike a connection, a ping leaves no packet in the server's queue.
    EXPECT_EQ(server->ReceiveIgnoreRPC(), nullptr);
}

// Counts up on attach and down on detach, so a doubled attach shows as 2 and a missed detach as 1.
struct CountingPlugin : PluginInterface
{
    int attached = 0;
    void OnAttach(RakPeerInterface*) override { ++attached; }
    void OnDetach(RakPeerInterface*) override { --attached; }
};

TEST(NetworkKitLoopback, OptionsAndPluginsAreKept)
{
    // Made directly instead of through StartPeer, because the first checks need a peer that has
    // not been started.
    Peer peer(RakNetworkFactory::GetRakPeerInterface());
    EXPECT_FALSE(peer->IsActive());
    EXPECT_EQ(peer->GetInternalID(), UNASSIGNED_SYSTEM_ADDRESS);
    peer->SetOccasionalPing(true);
    EXPECT_TRUE(peer->GetOccasionalPing());
    peer->InitializeSecurity(nullptr, nullptr, nullptr, nullptr);
    peer->DisableSecurity();
    CountingPlugin plugin;
    peer->AttachPlugin(&plugin);
    // Attaching the same plugin again must not call OnAttach a second time.
    peer->AttachPlugin(&plugin);
    EXPECT_EQ(plugin.attached, 1);
    peer->DetachPlugin(&plugin);
    EXPECT_EQ(plugin.attached, 0);
    EXPECT_FALSE(peer->Connect("127.0.0.1", 1, "", 0));
    ASSERT_TRUE(peer->Startup(2, 30, SocketDescriptor{}));
    EXPECT_TRUE(peer->IsActive());
    EXPECT_NE(peer->GetInternalID().port, 0);
    // A peer that is already running refuses another Startup.
    EXPECT_FALSE(peer->Startup(2, 30, SocketDescriptor{}));
}

TEST(NetworkKitLoopback, OnlyTheAskedFacilitatorSpeaksForTheTarget)
{
    Peer facilitator = StartPeer(4);
    Peer stranger = StartPeer(4);
    Peer client = StartPeer(0);
    ConnectPair(facilitator, client);
    ConnectPair(stranger, client);
    NatPunchthroughClient plugin;
    client->AttachPlugin(&plugin);
    const RakNetGUID target{99};
    // The plugin ties the target to the facilitator asked here, and the rows below depend on that
    // pairing.
    ASSERT_TRUE(plugin.OpenNAT(target, ServerAddress(facilitator)));
    const Received request = Next(facilitator);
    BitStream in(request.bytes.data(), request.bytes.size());
    EXPECT_EQ(ReadPunchthroughRequest(in), target);

    SystemAddress listening;
    listening.FromString("127.0.0.1|4321");
    BitStream succeeded;
    WritePunchthroughSucceeded(succeeded, true, listening);
    // A message and the peer that sends it, followed by the bytes, sender and GUID the client
    // should be handed. The peer is held by reference since a unique_ptr cannot be copied.
    struct Row
    {
        const char* what;
        const Peer& from;
        std::vector<uint8_t> bytes;
        SystemAddress sender;
        std::vector<uint8_t> handed;
        RakNetGUID guid;
    };
    const std::vector<uint8_t> success(succeeded.GetData(), succeeded.GetData() + succeeded.GetNumberOfBytesUsed());
    // Row one is rewritten: the address moves from the bytes to the sender, and the GUID becomes
    // the target's. Rows two and three pass unchanged, as the stranger was not asked and the short
    // message holds no address. In the last row the GUID alone changes.
    const Row rows[] = {
        {"74 from the facilitator", facilitator, success, listening, {74, 1}, target},
        {"74 from another peer", stranger, success, ServerAddress(stranger), success, stranger->GetMyGUID()},
        {"74 without the address", facilitator, {74, 1}, ServerAddress(facilitator), {74, 1}, facilitator->GetMyGUID()},
        {"73 from the facilitator", facilitator, {73, 0x80}, ServerAddress(facilitator), {73, 0x80}, target},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Looked up on the sending peer, as the address belongs to that peer's own connection with
        // the client.
        const SystemAddress clientAddress = row.from->GetSystemAddressFromGuid(client->GetMyGUID());
        ASSERT_TRUE(row.from->Send(row.bytes.data(), static_cast<uint32_t>(row.bytes.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                                   clientAddress, false));
        const Received received = Next(client);
        EXPECT_EQ(received.bytes, row.handed);
        EXPECT_EQ(received.sender, row.sender);
        EXPECT_EQ(received.guid, row.guid);
    }
    // The plugin is declared after the client and is destroyed before it, so it has to be detached
    // first.
    client->DetachPlugin(&plugin);
}
} // namespace
