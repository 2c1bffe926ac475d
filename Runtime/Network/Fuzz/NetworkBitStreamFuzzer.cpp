// Any bytes as the legacy networking's input: the first byte picks the reader,
// the rest is the stream: every packer read (plain, and delta against a
// reference made from the same bytes), the compact view ID, the readers of
// 129, 130, 131 (relayed), 135 and 136 and the remote-call arguments, or frames
// into the kit's frame decoder and remote-call parser, or a database table.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/Frames.h"
#include "Platform/RakNet/RakPeerInterface.h"
#include "Platform/RakNet/TableSerializer.h"
#include "Runtime/Network/Fuzz/PackerFuzzFields.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Network/WireMessages.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
// Feeds one input to one reader: the entry function takes the mode from the first byte, wraps the
// remaining bytes in a stream and switches on the mode. Most cases ignore what the reader returns,
// since the run itself is the test; the explicit checks cover read positions, call data and frame
// sizes. The packer modes go through the field list of PackerFuzzFields twice, the second round
// starting where the first stopped, often at the end of the data. The same function also drives a
// writing packer, whose stream has had nothing read from it.
void ReadEveryValue(StatePacker& packer)
{
    PackerFuzzFields fields;
    for (int round = 0; round < 2; ++round)
        SerializePackerFuzzFields(packer, fields);
    KORVA_FUZZ_CHECK(packer.GetStream().GetReadOffset() <= packer.GetStream().GetNumberOfBitsUsed(), "reads stay inside the stream");
}

void RecordFuzzCall(RakNet::RPCParameters* call)
{
    // Null data is accepted for a call without arguments, where the bit count is 0.
    KORVA_FUZZ_CHECK(call->input != nullptr || call->numberOfBitsOfData == 0, "a call's bits are there");
}
} // namespace

KORVA_FUZZ_ENTRY(NetworkBitStreamFuzzer)(const uint8_t* data, size_t size)
{
    // Without a first byte there is no mode to pick, and data + 1 below would lie past the end.
    if (size == 0)
        return 0;
    // Must equal the number of cases below. Bytes over 10 wrap around: 11 picks case 0 and 255
    // picks case 2.
    const uint8_t mode = data[0] % 11;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    RakNet::BitStream stream(bytes.data(), bytes.size());
    switch (mode)
    {
    case 0:
    {
        StatePacker packer(stream, true);
        ReadEveryValue(packer);
        break;
    }
    case 1:
    {
        std::vector<uint8_t> collected;
        // The same bytes are both the stream and the reference, so an input of any length comes
        // with a reference, down to an empty one.
        StatePacker packer(stream, true, bytes.data(), static_cast<int32_t>(bytes.size()), &collected);
        ReadEveryValue(packer);
        // And the writing side over the same record.
        RakNet::BitStream out;
        std::vector<uint8_t> next;
        // The record collected while reading becomes the writer's reference. The fields written
        // are freshly made ones, not those just read, so they may or may not match it.
        StatePacker writer(out, false, collected.data(), static_cast<int32_t>(collected.size()), &next);
        ReadEveryValue(writer);
        break;
    }
    case 2:
    {
        NetworkViewID viewID;
        while (ReadCompactViewID(stream, viewID))
        {
        }
        break;
    }
    case 3:
        ReadServerInit(stream);
        break;
    case 4:
        ReadRemoveCalls(stream);
        break;
    case 5:
        ReadRelayedClientInit(stream);
        break;
    case 6:
        // The relay head is read first and leaves the stream at the inner message; if it is
        // refused, the inner message is not read.
        if (ReadRelayedMessage(stream))
            ReadRelayedClientInit(stream);
        break;
    case 7:
        ReadRelayServiceAnswer(stream);
        break;
    case 8:
    {
        RakNet::Frames::FrameDecoder decoder;
        // In two pieces, as a stream arrives.
        decoder.Append(bytes.data(), bytes.size() / 2);
        // The second piece takes the odd byte: 7 bytes arrive as 3 and 4, and a frame may be cut
        // anywhere.
        decoder.Append(bytes.data() + bytes.size() / 2, bytes.size() - bytes.size() / 2);
        while (std::optional<std::vector<uint8_t>> frame = decoder.Next())
        {
            // Comes before the decoders because an empty frame would make size() - 1 wrap to a
            // huge length. All four decoders then see the frame, whatever its kind byte says.
            KORVA_FUZZ_CHECK(!frame->empty(), "a frame holds its kind");
            RakNet::Frames::DecodeHello(frame->data() + 1, frame->size() - 1);
            RakNet::Frames::DecodeAnswer(frame->data() + 1, frame->size() - 1);
            RakNet::Frames::DecodeData(frame->data() + 1, frame->size() - 1);
            RakNet::Frames::DecodePong(frame->data() + 1, frame->size() - 1);
        }
        break;
    }
    case 9:
    {
        // Built by the first input that gets here and shared by later ones, so the calls are
        // registered once.
        static RakNet::RakPeerInterface* s_Peer = []
        {
            RakNet::RakPeerInterface* peer = RakNet::RakNetworkFactory::GetRakPeerInterface();
            for (const char* name : {kInstantiateCall, kRequestViewIDBatchCall, kReceiveViewIDBatchCall, kNetworkDestroyCall})
                peer->RegisterAsRemoteProcedureCall(name, RecordFuzzCall);
            return peer;
        }();
        s_Peer->HandleRPCPacket(bytes.data(), static_cast<uint32_t>(bytes.size()), RakNet::UNASSIGNED_SYSTEM_ADDRESS);
        ReadInstantiateArguments(stream);
        // The argument readers all start from the first bit of the same bytes, so the position is
        // reset between them.
        stream.ResetReadPointer();
        ReadReceiveViewIDBatchArguments(stream);
        stream.ResetReadPointer();
        ReadNetworkDestroyArguments(stream);
        break;
    }
    case 10:
    {
        RakNet::Table table;
        RakNet::TableSerializer::DeserializeTable(stream, table);
        break;
    }
    default:
        break;
    }
    return 0;
}
