/*
 * Turns network messages into RakNet bit streams and back. The fields carry no tags, so a writer
 * and its reader must keep the same order and widths. Readers of whole messages first consume and
 * check the identifier byte, then return an empty optional when it differs or the data runs out.
 * Remote call heads and arguments have no identifier byte. Counts taken from the wire are held
 * against the data left before memory is sized by them, or the items are read one by one until the
 * data ends.
 */
#include "Runtime/Network/WireMessages.h"

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeerInterface.h"
#include "Runtime/Network/StatePacker.h"

namespace
{
// The byte is consumed even when it does not match, so a caller that wants to try another reader
// must first set the read position back.
bool ExpectIdentifier(RakNet::BitStream& stream, uint8_t expected)
{
    uint8_t identifier = 0;
    return stream.Read(identifier) && identifier == expected;
}
} // namespace

// Looks past a time prefix, which is one identifier byte and eight bytes of time, so the real
// identifier is byte 9 and at least 10 bytes are needed. A shorter stamped packet reports the time
// stamp identifier itself, and null or empty data gives 0.
uint8_t PacketIdentifier(const uint8_t* data, size_t length)
{
    if (data == nullptr || length == 0)
        return 0;
    if (data[0] == RakNet::ID_TIMESTAMP && length >= 10)
        return data[9];
    return data[0];
}

void WriteTimePrefix(RakNet::BitStream& stream, uint64_t time)
{
    stream.Write(static_cast<uint8_t>(RakNet::ID_TIMESTAMP));
    stream.Write(time);
}

void WriteStateMessageHead(RakNet::BitStream& stream, bool clientThroughProxy, uint64_t time, bool initialState,
                           const NetworkViewID& viewID)
{
    // The relay byte must come before the time prefix. A receiver has to strip it before
    // PacketIdentifier can find the state identifier behind the time.
    if (clientThroughProxy)
        stream.Write(static_cast<uint8_t>(kRelayToServerMessage));
    WriteTimePrefix(stream, time);
    stream.Write(static_cast<uint8_t>(initialState ? kInitialStateMessage : kStateUpdateMessage));
    WriteCompactViewID(stream, viewID);
}

// Rounds up by taking one off before the division and adding one after it. The 64-bit type keeps
// the subtraction from overflowing and the division signed: a minimum of 0 with batches of 50
// gives -1 / 50 = 0, and so one batch.
uint32_t ServerInitBatchCount(int32_t minimumFreeViewIDs, uint32_t batchSize)
{
    if (batchSize == 0)
        return 1;
    return static_cast<uint32_t>((static_cast<int64_t>(minimumFreeViewIDs) - 1) / batchSize + 1);
}

void WriteServerInit(RakNet::BitStream& stream, const ServerInit& message)
{
    stream.Write(static_cast<uint8_t>(kServerInitMessage));
    stream.Write(kNetworkProtocolVersion);
    stream.Write(message.serverPlayer);
    stream.Write(message.clientPlayer);
    stream.Write(message.batchSize);
    stream.Write(static_cast<uint32_t>(message.batches.size()));
    for (uint32_t batch : message.batches)
        stream.Write(batch);
}

std::optional<ServerInit> ReadServerInit(RakNet::BitStream& stream)
{
    ServerInit message;
    // Takes the protocol version only to step over it; the value is not compared here.
    uint32_t leading = 0;
    uint32_t count = 0;
    // The order matters: the count must have been read before it is held against the bits left.
    // Widening it to size_t before multiplying keeps the product from wrapping at 32 bits on
    // 64-bit platforms.
    if (!ExpectIdentifier(stream, kServerInitMessage) || !stream.Read(leading) || !stream.Read(message.serverPlayer) ||
        !stream.Read(message.clientPlayer) || !stream.Read(message.batchSize) || !stream.Read(count) ||
        size_t{count} * 32 > stream.GetNumberOfUnreadBits())
        return std::nullopt;
    message.batches.resize(count);
    // These reads need no check of their own, since 32 bits for each batch were found to be there.
    for (uint32_t& batch : message.batches)
        stream.Read(batch);
    return message;
}

void WriteRemoveCalls(RakNet::BitStream& stream, const RemoveCalls& message)
{
    stream.Write(static_cast<uint8_t>(kRemoveCallsMessage));
    stream.Write(message.player);
    WriteCompactViewID(stream, message.viewID);
    stream.Write(message.groupMask);
}

std::optional<RemoveCalls> ReadRemoveCalls(RakNet::BitStream& stream)
{
    RemoveCalls message;
    if (!ExpectIdentifier(stream, kRemoveCallsMessage) || !stream.Read(message.player) || !ReadCompactViewID(stream, message.viewID) ||
        !stream.Read(message.groupMask))
        return std::nullopt;
    return message;
}

void WriteClientInit(RakNet::BitStream& stream)
{
    stream.Write(static_cast<uint8_t>(kClientInitMessage));
    stream.Write(kNetworkProtocolVersion);
}

void WriteRelayedClientInit(RakNet::BitStream& stream, const RakNet::SystemAddress& server, const std::string& password, bool natAttached)
{
    stream.Write(static_cast<uint8_t>(kRelayedClientInitMessage));
    stream.Write(uint32_t{1});
    stream.Write(server);
    // One bit tells whether a length and the password bytes follow. From here on the fields are
    // off the byte boundary, so the message can only be taken apart bit by bit.
    stream.Write(!password.empty());
    if (!password.empty())
    {
        stream.Write(static_cast<uint64_t>(password.size()));
        stream.WriteBytes(password.data(), password.size());
    }
    stream.Write(natAttached);
    stream.Write(uint32_t{1});
}

void WriteRelayPrefix(RakNet::BitStream& stream, const RakNet::SystemAddress& receiver)
{
    stream.Write(static_cast<uint8_t>(kRelayPrefixMessage));
    stream.Write(receiver);
}

std::optional<RelayedMessage> ReadRelayedMessage(RakNet::BitStream& stream)
{
    RelayedMessage message;
    if (!ExpectIdentifier(stream, kRelayedMessage) || !stream.Read(message.source))
        return std::nullopt;
    // Kept so that the look at the identifier below can be undone.
    message.messageBitOffset = stream.GetReadOffset();
    uint8_t first = 0;
    if (!stream.Read(first))
        return std::nullopt;
    message.identifier = first;
    // The stamp identifier has been read already, so 64 bits of time and 8 of identifier must
    // remain. This is the same limit as the 10 bytes in PacketIdentifier, and a shorter message
    // likewise keeps the time stamp identifier.
    if (first == RakNet::ID_TIMESTAMP && stream.GetNumberOfUnreadBits() >= 72)
    {
        stream.IgnoreBits(64);
        stream.Read(message.identifier);
    }
    // Leaves the stream at the inner message's first byte, where the reader for that message
    // expects its identifier.
    stream.SetReadOffset(message.messageBitOffset);
    return message;
}

// Reads the form with the proxy's version between the identifier and the client's version, nine
// bytes in all. The five bytes of WriteClientInit alone would run out at the second number.
std::optional<RelayedClientInit> ReadRelayedClientInit(RakNet::BitStream& stream)
{
    RelayedClientInit message;
    if (!ExpectIdentifier(stream, kClientInitMessage) || !stream.Read(message.proxyVersion) || !stream.Read(message.clientProtocolVersion))
        return std::nullopt;
    return message;
}

void WriteRelayServiceRequest(RakNet::BitStream& stream)
{
    stream.Write(static_cast<uint8_t>(kRelayServiceMessage));
    stream.Write(uint32_t{1});
}

std::optional<RelayServiceAnswer> ReadRelayServiceAnswer(RakNet::BitStream& stream)
{
    RelayServiceAnswer answer;
    if (!ExpectIdentifier(stream, kRelayServiceMessage) || !stream.Read(answer.proxyVersion) || !stream.Read(answer.relayPort))
        return std::nullopt;
    return answer;
}

namespace
{
// Both directions walk the same fields through a packer without records.
void SerializeInstantiate(StatePacker& packer, InstantiateArguments& arguments, int32_t& count)
{
    BitStreamSerializei(packer, arguments.group);
    for (uint32_t& word : arguments.prefab)
    {
        // The packer works on signed integers. The casts keep the bits, so 0xDEADBEEF survives
        // both ways, and when writing the word just gets its own value back.
        auto value = static_cast<int32_t>(word);
        BitStreamSerializei(packer, value);
        word = static_cast<uint32_t>(value);
    }
    BitStreamSerializec(packer, arguments.componentIndex);
    BitStreamSerializev(packer, arguments.position, 0.0f);
    BitStreamSerializeq(packer, arguments.rotation, 0.0f);
    // Only the count goes through here, not the IDs, because a reader has to check it before it
    // makes room for them.
    BitStreamSerializei(packer, count);
}
} // namespace

void WriteInstantiateArguments(RakNet::BitStream& stream, const InstantiateArguments& arguments)
{
    StatePacker packer(stream, false);
    // The packer functions take references they can also read into, so a const argument needs a
    // copy.
    InstantiateArguments copy = arguments;
    auto count = static_cast<int32_t>(copy.viewIDs.size());
    SerializeInstantiate(packer, copy, count);
    for (NetworkViewID& viewID : copy.viewIDs)
        BitStreamSerializen(packer, viewID);
}

std::optional<InstantiateArguments> ReadInstantiateArguments(RakNet::BitStream& stream)
{
    StatePacker packer(stream, true);
    InstantiateArguments arguments;
    int32_t count = 0;
    SerializeInstantiate(packer, arguments, count);
    // Each compact ID takes 16 bits at least: a count beyond that is damage.
    if (!packer.IsOk() || count < 0 || size_t(count) * 16 > stream.GetNumberOfUnreadBits())
        return std::nullopt;
    // The check above limits the room made here to one ID for every two bytes left.
    arguments.viewIDs.resize(static_cast<size_t>(count));
    for (NetworkViewID& viewID : arguments.viewIDs)
        BitStreamSerializen(packer, viewID);
    // An ID may take 32 bits instead of 16, so a count that passed the first check can still run
    // out of data.
    if (!packer.IsOk())
        return std::nullopt;
    return arguments;
}

// Unlike ReadInstantiateArguments, this keeps what could be read instead of refusing the message.
// The count is handed back as it came, so it may be larger than the number of IDs returned, or
// negative, in which case no ID is read.
InstantiateArguments ReadReceivedInstantiateArguments(RakNet::BitStream& stream, int32_t& count)
{
    StatePacker packer(stream, true);
    InstantiateArguments arguments;
    count = 0;
    SerializeInstantiate(packer, arguments, count);
    // The count comes from the wire: IDs are read while they are there.
    for (int32_t k = 0; k < count; ++k)
    {
        NetworkViewID viewID;
        BitStreamSerializen(packer, viewID);
        if (!packer.IsOk())
            break;
        // The list grows only by IDs that were really read, so a huge count costs no memory.
        arguments.viewIDs.push_back(viewID);
    }
    return arguments;
}

// The bare batch number, without an identifier byte in front.
void WriteReceiveViewIDBatchArguments(RakNet::BitStream& stream, uint32_t batch)
{
    stream.Write(batch);
}

std::optional<uint32_t> ReadReceiveViewIDBatchArguments(RakNet::BitStream& stream)
{
    uint32_t batch = 0;
    if (!stream.Read(batch))
        return std::nullopt;
    return batch;
}

void WriteNetworkDestroyArguments(RakNet::BitStream& stream, const NetworkViewID& viewID)
{
    WriteCompactViewID(stream, viewID);
}

std::optional<NetworkViewID> ReadNetworkDestroyArguments(RakNet::BitStream& stream)
{
    NetworkViewID viewID;
    if (!ReadCompactViewID(stream, viewID))
        return std::nullopt;
    return viewID;
}

bool SendNetworkMessage(RakNet::RakPeerInterface& peer, const RakNet::BitStream& stream, const RakNet::SystemAddress& target,
                        RakNet::PacketReliability reliability)
{
    // The 0 is the ordering channel, shared by everything sent through here, so ordered messages
    // keep one common order. The false sends to the target alone instead of broadcasting.
    return peer.Send(&stream, RakNet::HIGH_PRIORITY, reliability, 0, target, false);
}

// The packet goes to the proxy, and the prefix names the final receiver. The prefix is seven whole
// bytes, so the message behind it starts on a byte boundary and can be copied as bytes; up to
// seven padding bits may follow its end.
bool RelayNetworkMessage(RakNet::RakPeerInterface& peer, const RakNet::BitStream& message, const RakNet::SystemAddress& proxy,
                         const RakNet::SystemAddress& receiver, RakNet::PacketReliability reliability)
{
    RakNet::BitStream relayed;
    WriteRelayPrefix(relayed, receiver);
    // Whole bytes, rounded up from the message's bit length.
    relayed.WriteBytes(message.GetData(), message.GetNumberOfBytesUsed());
    return SendNetworkMessage(peer, relayed, proxy, reliability);
}

// Gives an empty stream for a call without input. The false says that the bits of a partly filled
// last byte sit at its top, as they do in a packed stream.
RakNet::BitStream CallArguments(const RakNet::RPCParameters& call)
{
    RakNet::BitStream arguments;
    if (call.input != nullptr)
        arguments.WriteBits(call.input, call.numberOfBitsOfData, false);
    return arguments;
}

void WriteRemoteCallHead(RakNet::BitStream& stream, const RemoteCallHead& head)
{
    WriteCompactViewID(stream, head.viewID);
    // Only three bits travel. They sit at the low end of the byte, which is why the write below
    // passes true for right alignment.
    const uint8_t mode = head.mode & 7u;
    stream.WriteBits(&mode, 3, true);
    // The low two bits alone decide whether target fields follow. The third is sent but does not
    // change the layout, so modes 2 and 6 are laid out alike.
    if ((mode & 3u) != kReceiversTarget)
        return;
    stream.Write(head.hasTarget);
    if (head.hasTarget)
        stream.Write(head.target);
}

bool ReadRemoteCallHead(RakNet::BitStream& stream, RemoteCallHead& head)
{
    if (!ReadCompactViewID(stream, head.viewID))
        return false;
    head.mode = 0;
    if (!stream.ReadBits(&head.mode, 3, true))
        return false;
    // Cleared before the early return, so a head object used for an earlier call does not keep its
    // old flag.
    head.hasTarget = false;
    if ((head.mode & 3u) != kReceiversTarget)
        return true;
    if (!stream.Read(head.hasTarget))
        return false;
    // A head without a target is complete at this point, and head.target then keeps whatever it
    // held before.
    return !head.hasTarget || stream.Read(head.target);
}
