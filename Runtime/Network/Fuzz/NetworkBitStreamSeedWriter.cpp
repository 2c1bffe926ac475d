// Writes the network stream reader's seeds with our own builders: packer
// states plain and delta-coded, compact view IDs, the engine's messages, kit
// frames and remote calls, each behind its mode byte.

#include <algorithm>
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
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Builds a list of seeds, each a mode byte followed by the bytes of one well-formed message, and
// hands it to the shared seed-writing routine. The mode numbers must match the switch in the fuzz
// entry, or a seed reaches the wrong reader. Packer states come from the same field list the entry
// reads with, so a change to that list changes both sides together.
SeedInput WithMode(uint8_t mode, const RakNet::BitStream& stream)
{
    // The stream's bits are rounded up to whole bytes: 13 bits used give 2 bytes, and with the
    // mode a seed of 3.
    SeedInput seed(1 + stream.GetNumberOfBytesUsed());
    seed[0] = mode;
    std::copy(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed(), seed.begin() + 1);
    return seed;
}

// Writes the field list once, while the fuzz entry reads it twice, so its second round meets the
// end of the seed.
void WriteState(StatePacker& packer)
{
    PackerFuzzFields fields;
    SerializePackerFuzzFields(packer, fields);
}

// Modes 0 to 10 have at least one seed each, and mode 9 has two. A new case in the fuzz entry
// needs its own block here.
SeedCorpus MakeNetworkSeeds()
{
    SeedCorpus seeds;
    {
        RakNet::BitStream stream;
        StatePacker packer(stream, false);
        WriteState(packer);
        seeds.push_back(WithMode(0, stream));
    }
    {
        RakNet::BitStream stream;
        std::vector<uint8_t> collected;
        // Delta coding with no reference yet, as for a first state. The fuzz entry uses the seed's
        // own bytes as the reference instead, so reading need not give back the fields written
        // here.
        StatePacker packer(stream, false, nullptr, 0, &collected);
        WriteState(packer);
        seeds.push_back(WithMode(1, stream));
    }
    {
        RakNet::BitStream stream;
        for (const NetworkViewID& id :
             {NetworkViewID{3, 200, 1}, NetworkViewID{3, 2000, 1}, NetworkViewID{0, 20000, 0}, NetworkViewID{0, 5, 0}})
            WriteCompactViewID(stream, id);
        seeds.push_back(WithMode(2, stream));
    }
    {
        RakNet::BitStream stream;
        WriteServerInit(stream, ServerInit{0, 1, 50, {1, 2}});
        seeds.push_back(WithMode(3, stream));
    }
    {
        RakNet::BitStream stream;
        WriteRemoveCalls(stream, RemoveCalls{-1, {0, 5, 0}, 0xFFFFFFFFu});
        seeds.push_back(WithMode(4, stream));
    }
    {
        RakNet::BitStream stream;
        WriteClientInit(stream);
        seeds.push_back(WithMode(5, stream));
        RakNet::BitStream relayed;
        RakNet::SystemAddress source;
        source.FromString("10.0.0.2|7000");
        // Built by hand in the order mode 6 reads it: the relay byte and source address first,
        // then the inner message. The braces fix each byte's width, and a constant over 255 would
        // not compile.
        relayed.Write(uint8_t{kRelayedMessage});
        relayed.Write(source);
        relayed.Write(uint8_t{kClientInitMessage});
        relayed.Write(uint32_t{1}); // the proxy's version
        relayed.Write(kNetworkProtocolVersion);
        seeds.push_back(WithMode(6, relayed));
    }
    {
        RakNet::BitStream stream;
        stream.Write(uint8_t{kRelayServiceMessage});
        stream.Write(uint32_t{1});
        stream.Write(uint16_t{10746});
        seeds.push_back(WithMode(7, stream));
    }
    {
        // Braces make a single byte of value 8, the mode. Parentheses would make eight zero bytes,
        // and the seed would go to mode 0.
        SeedInput frames{8};
        for (const std::vector<uint8_t>& frame :
             {RakNet::Frames::EncodeHello({RakNet::Frames::Purpose::Connect, 42, "pw"}), RakNet::Frames::EncodeAnswer({14, 43}),
              RakNet::Frames::EncodeData(frames.data(), 8), RakNet::Frames::EncodePong(99), RakNet::Frames::EncodeClose()})
            frames.insert(frames.end(), frame.begin(), frame.end());
        seeds.push_back(frames);
    }
    {
        RakNet::BitStream arguments;
        WriteInstantiateArguments(arguments, InstantiateArguments{1, {1, 2, 3, 4}, 255, Vector3f(1, 2, 3), Quaternionf(), {{3, 200, 1}}});
        // Mode 9 tries its bytes both as a framed call and as bare arguments, so it gets a seed of
        // either form: this one bare, the next one framed.
        seeds.push_back(WithMode(9, arguments));
        // A remote call's message as the kit frames it.
        RakNet::BitStream parameters;
        WriteReceiveViewIDBatchArguments(parameters, 9);
        RakNet::BitStream call;
        const uint64_t time = 5;
        RakNet::WriteRemoteCallMessage(call, kReceiveViewIDBatchCall, &parameters, &time);
        seeds.push_back(WithMode(9, call));
    }
    {
        RakNet::Table table;
        table.columns = {{"NAT", RakNet::Table::NUMERIC}, {"Game name", RakNet::Table::STRING}, {"IP address", RakNet::Table::BINARY}};
        // The row needs one cell for each of the three columns. The first cell is left as
        // constructed, while the other two clear isEmpty and carry a value.
        RakNet::Table::Row row{1, std::vector<RakNet::Table::Cell>(3)};
        row.cells[1].isEmpty = false;
        row.cells[1].c = "korva";
        row.cells[2].isEmpty = false;
        row.cells[2].c = std::string(16, '1');
        table.rows = {row};
        RakNet::BitStream stream;
        RakNet::TableSerializer::SerializeTable(table, stream);
        seeds.push_back(WithMode(10, stream));
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(NetworkBitStreamSeedWriter)(int argc, char** argv)
{
    // The seeds are the same whatever strings the routine passes in, so the lambda leaves its
    // parameter unnamed.
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeNetworkSeeds(); });
}
