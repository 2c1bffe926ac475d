/*
 * Pins the byte layouts of the network messages and checks that the readers take back what the
 * writers produce. Written streams are compared with byte lists or with streams built field by
 * field; readers get a writer's own stream, hand-made bytes or a damaged copy. Multi-byte numbers
 * are expected with the high byte first. Where single flag bits leave a message off a byte
 * boundary, bit counts are compared too, because the byte view rounds up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Network/WireMessages.h"

namespace
{
using RakNet::BitStream;

// The byte count rounds up, so a partly used last byte is included whole. Streams that differ only
// by zero bits at the end of that byte compare equal here.
std::vector<uint8_t> BytesOf(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

RakNet::SystemAddress Address(const char* text)
{
    RakNet::SystemAddress address;
    // EXPECT, because the ASSERT macros return without a value and so cannot be used in a function
    // that returns an address.
    EXPECT_TRUE(address.FromString(text));
    return address;
}

// The four address bytes are inverted on the wire (192 is 0xC0 and becomes 0x3F), while the port
// stays plain with its high byte first: 25000 is 0x61A8.
const std::vector<uint8_t> kServerAddressBytes{0x3F, 0x57, 0xFF, 0xFE, 0x61, 0xA8}; // 192.168.0.1|25000

TEST(WireMessages, ClientInitCarriesVersionOne)
{
    BitStream stream;
    WriteClientInit(stream);
    EXPECT_EQ(BytesOf(stream), (std::vector<uint8_t>{131, 0, 0, 0, 1}));
}

TEST(WireMessages, RelayedClientInitCarriesThePasswordOnlyWhenSet)
{
    BitStream without;
    WriteRelayedClientInit(without, Address("192.168.0.1|25000"), "", false);
    // 132, uint32 1, the address, bit 0 (no password), bit 0 (no NAT), uint32 1.
    EXPECT_EQ(without.GetNumberOfBitsUsed(), 8u + 32 + 48 + 1 + 1 + 32);
    // Built field by field because the two lone bits shift the last number off the byte boundary:
    // the message has 122 bits, which fill 16 bytes.
    BitStream expected;
    expected.Write(uint8_t{132});
    expected.Write(uint32_t{1});
    expected.WriteBytes(kServerAddressBytes.data(), 6);
    expected.Write0();
    expected.Write0();
    expected.Write(uint32_t{1});
    EXPECT_EQ(BytesOf(without), BytesOf(expected));

    BitStream with;
    WriteRelayedClientInit(with, Address("192.168.0.1|25000"), "ab", true);
    BitStream expectedWith;
    expectedWith.Write(uint8_t{132});
    expectedWith.Write(uint32_t{1});
    expectedWith.WriteBytes(kServerAddressBytes.data(), 6);
    expectedWith.Write1();
    // The password length takes 64 bits and comes before the characters, with no terminator after
    // them.
    expectedWith.Write(uint64_t{2});
    expectedWith.WriteBytes("ab", 2);
    expectedWith.Write1();
    expectedWith.Write(uint32_t{1});
    EXPECT_EQ(with.GetNumberOfBitsUsed(), expectedWith.GetNumberOfBitsUsed());
    EXPECT_EQ(BytesOf(with), BytesOf(expectedWith));
}

TEST(WireMessages, ServerInitRoundTripsWithItsBatchCount)
{
    struct Case
    {
        int32_t minimumFree;
        uint32_t batchSize;
        uint32_t count;
    };
    // The count rounds up: 100 IDs at 50 a batch need 99 / 50 + 1 = 2 batches, and 101 need 100 /
    // 50 + 1 = 3. A batch size of 0 must give 1 instead of dividing by zero.
    for (const Case& c : {Case{100, 50, 2}, Case{101, 50, 3}, Case{1, 50, 1}, Case{100, 0, 1}, Case{100, 100, 1}})
        EXPECT_EQ(ServerInitBatchCount(c.minimumFree, c.batchSize), c.count) << c.minimumFree << "/" << c.batchSize;

    ServerInit message;
    message.serverPlayer = 0;
    message.clientPlayer = 1;
    message.batchSize = 50;
    message.batches = {1, 2};
    BitStream stream;
    WriteServerInit(stream, message);
    // After the identifier come seven 32-bit numbers: version, server player, client player, batch
    // size, batch count and the two batches, 29 bytes in all.
    EXPECT_EQ(BytesOf(stream),
              (std::vector<uint8_t>{129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2}));
    const std::optional<ServerInit> back = ReadServerInit(stream);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->clientPlayer, 1u);
    EXPECT_EQ(back->batchSize, 50u);
    EXPECT_EQ(back->batches, message.batches);

    // A batch count beyond the bytes left is refused, not allocated.
    std::vector<uint8_t> damaged = BytesOf(stream);
    // Byte 20 is the low byte of the batch count, so the count becomes 127. That would need 4064
    // bits, but only the 64 bits of two batches are left.
    damaged[20] = 0x7F;
    BitStream input(damaged.data(), damaged.size());
    EXPECT_FALSE(ReadServerInit(input));
}

TEST(WireMessages, RelayedMessagesFindTheSourceAndItsIdentifier)
{
    // The proxy puts its version after the identifier of the client's 131.
    BitStream plain;
    plain.Write(uint8_t{131});
    plain.Write(uint32_t{2});
    plain.Write(kNetworkProtocolVersion);
    BitStream relayed;
    relayed.Write(uint8_t{135});
    relayed.Write(Address("192.168.0.1|25000"));
    relayed.Write(plain);
    std::vector<uint8_t> bytes = BytesOf(relayed);
    // The relay identifier takes one byte and the source address six, so the inner message starts
    // at byte 7, which is bit 56.
    EXPECT_EQ(bytes[7], 131);
    BitStream input(bytes.data(), bytes.size());
    std::optional<RelayedMessage> message = ReadRelayedMessage(input);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->identifier, 131);
    EXPECT_EQ(message->source, Address("192.168.0.1|25000"));
    EXPECT_EQ(message->messageBitOffset, 56u);
    // Works on the same stream because ReadRelayedMessage sets the read position back to the inner
    // identifier after looking at it.
    const std::optional<RelayedClientInit> init = ReadRelayedClientInit(input);
    ASSERT_TRUE(init);
    EXPECT_EQ(init->proxyVersion, 2u);
    EXPECT_EQ(init->clientProtocolVersion, 1u);

    BitStream stamped;
    stamped.Write(uint8_t{135});
    stamped.Write(Address("10.0.0.2|7000"));
    WriteTimePrefix(stamped, 0x0102030405060708);
    stamped.Write(uint8_t{127});
    bytes = BytesOf(stamped);
    // One relay byte, six address bytes, the time stamp identifier and eight bytes of time put the
    // real identifier at byte 16. It is the last byte, so this is also the shortest stamped
    // message that is looked through.
    EXPECT_EQ(bytes[16], 127);
    BitStream stampedInput(bytes.data(), bytes.size());
    message = ReadRelayedMessage(stampedInput);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->identifier, 127);

    // The identifier matches, but three bytes are too few for the six of an address.
    const uint8_t cut[] = {135, 1, 2, 3};
    BitStream cutInput(cut, sizeof(cut));
    EXPECT_FALSE(ReadRelayedMessage(cutInput));
}

TEST(WireMessages, StateMessagesOfAProxiedClientBeginWith133)
{
    BitStream stream;
    WriteStateMessageHead(stream, true, 0x1122334455667788, false, {3, 200, 1});
    const std::vector<uint8_t> bytes = BytesOf(stream);
    // The relay byte, the time prefix of 1 + 8 bytes, the state identifier and a view ID in its
    // two-byte form.
    ASSERT_EQ(bytes.size(), 1u + 9 + 1 + 2);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 11),
              (std::vector<uint8_t>{133, 27, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 127}));
    // The leading 133 has to be skipped first: PacketIdentifier looks past a time prefix only when
    // the data begins with it.
    EXPECT_EQ(PacketIdentifier(bytes.data() + 1, bytes.size() - 1), 127);

    BitStream direct;
    WriteStateMessageHead(direct, false, 5, true, {0, 20000, 0});
    // Without a proxy the time prefix comes first. View ID 20000 needs the four-byte form, where
    // 200 above fits in two.
    EXPECT_EQ(direct.GetNumberOfBitsUsed(), 9u * 8 + 8 + 32);
    EXPECT_EQ(PacketIdentifier(direct.GetData(), direct.GetNumberOfBytesUsed()), 128);
    // A time prefix shorter than 10 bytes stays 27.
    const uint8_t shortStamp[] = {27, 0, 0};
    EXPECT_EQ(PacketIdentifier(shortStamp, sizeof(shortStamp)), 27);
}

TEST(WireMessages, SmallMessagesHaveTheirLayouts)
{
    BitStream remove;
    WriteRemoveCalls(remove, {-1, {0, 5, 0}, 0x80000001u});
    // Player -1 is sent as four 0xFF bytes, the view ID takes the next two, and the group mask
    // keeps its top bit.
    EXPECT_EQ(BytesOf(remove), (std::vector<uint8_t>{130, 0xFF, 0xFF, 0xFF, 0xFF, 0x41, 0x40, 0x80, 0, 0, 1}));
    std::optional<RemoveCalls> removeBack = ReadRemoveCalls(remove);
    ASSERT_TRUE(removeBack);
    EXPECT_EQ(removeBack->player, -1);
    EXPECT_EQ(removeBack->viewID, (NetworkViewID{0, 5, 0}));
    EXPECT_EQ(removeBack->groupMask, 0x80000001u);

    BitStream request;
    WriteRelayServiceRequest(request);
    EXPECT_EQ(BytesOf(request), (std::vector<uint8_t>{136, 0, 0, 0, 1}));
    // The port is a 16-bit number with its high byte first: 0x1F90 is 8080.
    const uint8_t answerBytes[] = {136, 0, 0, 0, 2, 0x1F, 0x90};
    BitStream answer(answerBytes, sizeof(answerBytes));
    const std::optional<RelayServiceAnswer> relay = ReadRelayServiceAnswer(answer);
    ASSERT_TRUE(relay);
    EXPECT_EQ(relay->proxyVersion, 2u);
    EXPECT_EQ(relay->relayPort, 8080);

    BitStream prefix;
    WriteRelayPrefix(prefix, Address("192.168.0.1|25000"));
    std::vector<uint8_t> expected{134};
    expected.insert(expected.end(), kServerAddressBytes.begin(), kServerAddressBytes.end());
    EXPECT_EQ(BytesOf(prefix), expected);
}

TEST(WireMessages, RemoteCallArgumentsRoundTrip)
{
    InstantiateArguments arguments;
    arguments.group = 3;
    arguments.prefab[0] = 0xDEADBEEF;
    arguments.prefab[3] = 7;
    arguments.componentIndex = 255;
    arguments.position = Vector3f(1, 2, 3);
    arguments.rotation = Quaternionf(0, 0, 0.5f, 1);
    // One ID of each compact size, 32 and 16 bits, so that the reader has to handle both in one
    // list.
    arguments.viewIDs = {{0, 20000, 0}, {3, 200, 1}};
    BitStream stream;
    WriteInstantiateArguments(stream, arguments);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 32u + 128 + 8 + 96 + 128 + 32 + 32 + 16);
    const std::optional<InstantiateArguments> back = ReadInstantiateArguments(stream);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->group, 3);
    EXPECT_EQ(back->prefab[0], 0xDEADBEEFu);
    EXPECT_EQ(back->prefab[3], 7u);
    EXPECT_EQ(back->componentIndex, 255);
    EXPECT_EQ(back->position, arguments.position);
    EXPECT_EQ(back->rotation, arguments.rotation);
    EXPECT_EQ(back->viewIDs, arguments.viewIDs);

    // A view-ID count beyond what is left is refused.
    std::vector<uint8_t> bytes = BytesOf(stream);
    // The fields before the count take 392 bits, so byte 49 is the first byte of the count. The
    // changed count asks for far more than the 48 bits of IDs that follow.
    bytes[49] = 0x10;
    BitStream damaged(bytes.data(), bytes.size());
    EXPECT_FALSE(ReadInstantiateArguments(damaged));

    BitStream batch;
    WriteReceiveViewIDBatchArguments(batch, 9);
    EXPECT_EQ(ReadReceiveViewIDBatchArguments(batch), 9u);
    // The first read used up the only four bytes, so a second one must report failure and not a
    // stale number.
    EXPECT_FALSE(ReadReceiveViewIDBatchArguments(batch));
    BitStream destroy;
    WriteNetworkDestroyArguments(destroy, {3, 2000, 1});
    EXPECT_EQ(destroy.GetNumberOfBitsUsed(), 32u);
    EXPECT_EQ(ReadNetworkDestroyArguments(destroy), (NetworkViewID{3, 2000, 1}));
}
} // namespace
