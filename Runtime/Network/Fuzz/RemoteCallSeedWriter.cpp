// Writes the remote-call fuzz entry's seeds with our own builders: script
// calls to the fixture receiver's methods, with a head and the arguments each
// declares, master-server replies (a host list, an identifier, a redirection,
// a text) and the tester's answers.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/LightweightDatabase.h"
#include "Platform/RakNet/StringCompressor.h"
#include "Platform/RakNet/TableSerializer.h"
#include "Runtime/Network/Fuzz/RemoteCallFuzzMethods.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Network/WireMessages.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// The first byte chooses the entry's path by its remainder modulo 3: 0 runs a remote call, 1 a
// master-server reply and 2 a tester's answer.
SeedInput Seed(uint8_t mode, const RakNet::BitStream& stream)
{
    SeedInput seed(1 + stream.GetNumberOfBytesUsed());
    seed[0] = mode;
    std::copy(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed(), seed.begin() + 1);
    return seed;
}

// A call in the entry's remote-call mode: the method's index, then the stream.
SeedInput CallSeed(const char* method, const RakNet::BitStream& call)
{
    // Compares by text, since equal literals need not share an address. The name must be in the
    // table: an unlisted one would give the index 18, which the entry's modulo turns into 0,
    // TakeBool.
    const auto found = std::find_if(std::begin(kRemoteCallFuzzMethods), std::end(kRemoteCallFuzzMethods),
                                    [method](const char* name) { return std::strcmp(name, method) == 0; });
    SeedInput seed = Seed(0, call);
    // Goes between the mode byte and the stream. A call to Move starts with the bytes 0 and 14,
    // followed by the head.
    seed.insert(seed.begin() + 1, static_cast<uint8_t>(found - std::begin(kRemoteCallFuzzMethods)));
    return seed;
}

RakNet::BitStream CallHead(uint8_t mode)
{
    RakNet::BitStream call;
    RemoteCallHead head;
    // Has to be the ID the entry gives its receiver's view, or the call would not reach the
    // fixture.
    head.viewID = kRemoteCallFuzzViewID;
    head.mode = mode;
    // Mode 3 is the one that marks the head as having a target; the number 1 equals the
    // playerIndex of the entry's single player record.
    head.hasTarget = mode == 3;
    head.target = 1;
    WriteRemoteCallHead(call, head);
    return call;
}

void WriteText(RakNet::BitStream& stream, const char* text)
{
    // Goes through the string compressor, unlike the master server's text further down, which is a
    // length and raw bytes.
    RakNet::StringCompressor::Instance()->EncodeString(text, RakNet::StringCompressor::kMaximumCharacters, stream);
}

SeedCorpus MakeRemoteCallSeeds()
{
    SeedCorpus seeds;
    for (uint8_t mode : {0, 1, 2, 3, 4, 6})
    {
        RakNet::BitStream call = CallHead(mode);
        // Move's arguments in order: an int, a text and the three floats of a vector. Nothing is
        // written for the message info that ends the entry's four-argument kind list.
        call.Write(int32_t{42});
        WriteText(call, "hello");
        for (float value : {1.5f, -2.0f, 0.25f})
            call.Write(value);
        seeds.push_back(CallSeed("Move", call));
    }
    {
        RakNet::BitStream call = CallHead(0);
        call.Write(true);
        seeds.push_back(CallSeed("TakeBool", call));
    }
    // Both get the same four bytes, though the engine does not decode a double argument.
    for (const char* method : {"TakeFloat", "TakeDouble"})
    {
        RakNet::BitStream call = CallHead(0);
        call.Write(0.5f);
        seeds.push_back(CallSeed(method, call));
    }
    {
        RakNet::BitStream call = CallHead(0);
        for (float value : {0.0f, 0.0f, 0.0f, 1.0f})
            call.Write(value);
        seeds.push_back(CallSeed("TakeQuaternion", call));
    }
    for (const char* method : {"TakePlayer", "Plain", "Missing"})
    {
        RakNet::BitStream call = CallHead(0);
        // For TakePlayer this is the index of the entry's player. Plain and Missing reuse the
        // bytes, as those calls differ by the method chosen, not by the argument.
        call.Write(int32_t{1});
        seeds.push_back(CallSeed(method, call));
    }
    {
        RakNet::BitStream call = CallHead(0);
        WriteCompactViewID(call, NetworkViewID{0, 9, 0});
        seeds.push_back(CallSeed("TakeViewID", call));
    }
    {
        RakNet::BitStream call = CallHead(0);
        // An array is its element count, then the elements' raw bytes: here 4 bytes of count and 8
        // of data.
        call.Write(int32_t{2});
        const int32_t values[2] = {5, -6};
        call.WriteBytes(values, sizeof(values));
        seeds.push_back(CallSeed("TakeInts", call));
    }
    {
        RakNet::BitStream call = CallHead(0);
        WriteText(call, "text");
        seeds.push_back(CallSeed("TakeString", call));
    }
    for (const char* method : {"TakeVector3", "TakeInfo"})
    {
        RakNet::BitStream call = CallHead(0);
        for (float value : {1.0f, 2.0f, -3.0f})
            call.Write(value);
        seeds.push_back(CallSeed(method, call));
    }
    {
        RakNet::BitStream call = CallHead(0);
        call.Write(int32_t{-7});
        seeds.push_back(CallSeed("TakeInt", call));
    }
    for (const auto& [method, elementSize] : {std::pair{"TakeBools", 1}, std::pair{"TakeVectors", 12}, std::pair{"TakeRotations", 16}})
    {
        RakNet::BitStream call = CallHead(0);
        call.Write(int32_t{2});
        // Two elements of the given size, so 2, 24 or 32 bytes, all set to 1, which is also a
        // valid bool.
        const std::vector<uint8_t> elements(2 * static_cast<size_t>(elementSize), uint8_t{1});
        call.WriteBytes(elements.data(), elements.size());
        seeds.push_back(CallSeed(method, call));
    }
    {
        RakNet::BitStream call = CallHead(0);
        // Has a count as the other arrays do, but its elements are compressed texts with no fixed
        // size.
        call.Write(int32_t{2});
        WriteText(call, "one");
        WriteText(call, "two");
        seeds.push_back(CallSeed("TakeStrings", call));
    }
    {
        RakNet::Table table;
        RakNet::Table::Row row;
        const char* names[] = {
            "a",          "b",    "c",       "d",   "NAT", "Game name", "Connected players", "Player limit", "Password protected",
            "IP address", "Port", "Comment", "GUID"};
        const RakNet::Table::ColumnType types[] = {
            RakNet::Table::NUMERIC, RakNet::Table::NUMERIC, RakNet::Table::NUMERIC, RakNet::Table::NUMERIC, RakNet::Table::NUMERIC,
            RakNet::Table::STRING,  RakNet::Table::NUMERIC, RakNet::Table::NUMERIC, RakNet::Table::NUMERIC, RakNet::Table::BINARY,
            RakNet::Table::NUMERIC, RakNet::Table::STRING,  RakNet::Table::STRING};
        // The columns follow the positions ReceiveHostList reads: four of the master server's own,
        // then NAT at 4 up to GUID at 12.
        for (size_t i = 0; i < 13; ++i)
        {
            table.columns.push_back({names[i], types[i]});
            RakNet::Table::Cell cell;
            cell.isEmpty = false;
            // Every cell gets the number, so the port is not 0 and the row is not dropped as
            // malformed.
            cell.i = 4500;
            // The explicit length keeps the NULs: 8 characters and 8 NULs fill one 16-byte address
            // slot.
            cell.c = types[i] == RakNet::Table::BINARY ? std::string("10.0.0.1\0\0\0\0\0\0\0\0", 16) : "Game";
            row.cells.push_back(cell);
        }
        table.rows.push_back(row);
        RakNet::BitStream reply;
        reply.Write(static_cast<uint8_t>(RakNet::ID_DATABASE_QUERY_REPLY));
        RakNet::TableSerializer::SerializeTable(table, reply);
        seeds.push_back(Seed(1, reply));
    }
    {
        RakNet::BitStream identifier;
        identifier.Write(static_cast<uint8_t>(200));
        identifier.Write(uint32_t{7});
        seeds.push_back(Seed(1, identifier));
        RakNet::BitStream redirection;
        RakNet::SystemAddress address;
        address.FromString("127.0.0.2|23467");
        redirection.Write(static_cast<uint8_t>(201));
        // The first address is for host updates, the second for the facilitator.
        redirection.Write(address);
        redirection.Write(address);
        seeds.push_back(Seed(1, redirection));
        RakNet::BitStream text;
        text.Write(static_cast<uint8_t>(202));
        text.Write(uint32_t{5});
        text.WriteBytes("hello", 5);
        seeds.push_back(Seed(1, text));
    }
    for (uint8_t type : {0, 1, 2, 3, 4, 9})
    {
        RakNet::BitStream answer;
        answer.Write(static_cast<uint8_t>(108));
        answer.Write(type);
        seeds.push_back(Seed(2, answer));
    }
    {
        RakNet::BitStream answer;
        // An answer with no bytes after its identifier.
        answer.Write(static_cast<uint8_t>(254));
        seeds.push_back(Seed(2, answer));
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(RemoteCallSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeRemoteCallSeeds(); });
}
