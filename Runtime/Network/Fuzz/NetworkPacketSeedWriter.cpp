// Writes the packet fuzz entry's seeds with our own builders: the engine's
// messages, the kit's notices and the internal remote calls, each behind a
// role byte and a sender byte.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeerInterface.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Network/WireMessages.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Lays out one input as the entry reads it: byte 0 is the role, byte 1 the sender, and the packet
// starts at offset 2. The role's bit 0 picks the client, bit 1 turns the proxy on and bit 2 marks
// the second player as proxied.
SeedInput Seed(uint8_t role, uint8_t sender, const RakNet::BitStream& stream)
{
    SeedInput seed(2 + stream.GetNumberOfBytesUsed());
    seed[0] = role;
    seed[1] = sender;
    std::copy(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed(), seed.begin() + 2);
    return seed;
}

RakNet::BitStream Call(const char* name, const RakNet::BitStream& arguments)
{
    RakNet::BitStream message;
    // A constant, not a clock reading, so writing the seeds again gives the same bytes.
    const uint64_t time = 1234;
    WriteRemoteCallMessage(message, name, &arguments, &time);
    return message;
}

SeedCorpus MakePacketSeeds()
{
    constexpr uint8_t kServer = 0;
    constexpr uint8_t kClient = 1;
    SeedCorpus seeds;
    {
        RakNet::BitStream stream;
        WriteClientInit(stream);
        seeds.push_back(Seed(kServer, 0, stream));
    }
    {
        RakNet::BitStream stream;
        WriteServerInit(stream, ServerInit{0, 1, 50, {1, 2}});
        seeds.push_back(Seed(kClient, 0, stream));
    }
    {
        RakNet::BitStream stream;
        WriteRemoveCalls(stream, RemoveCalls{-1, NetworkViewID{}, ~0u});
        seeds.push_back(Seed(kServer, 1, stream));
    }
    {
        // A client initialisation relayed by the proxy.
        RakNet::BitStream stream;
        // The relayed form nests one message in another: the relay byte and the source address
        // come first, then a whole message with its own identifier byte.
        stream.Write(static_cast<uint8_t>(kRelayedMessage));
        RakNet::SystemAddress source;
        source.FromString("127.0.0.9|5000");
        stream.Write(source);
        stream.Write(static_cast<uint8_t>(kClientInitMessage));
        stream.Write(uint32_t{1});
        stream.Write(kNetworkProtocolVersion);
        // Role 2 is a server with the proxy on. Sender 6 is the last of the addresses the entry
        // hands to SetAddressesForTests, not one of the two players'.
        seeds.push_back(Seed(kServer | 2, 6, stream));
    }
    {
        RakNet::BitStream stream;
        stream.Write(static_cast<uint8_t>(kRelayServiceMessage));
        stream.Write(uint32_t{1});
        stream.Write(uint16_t{7000});
        seeds.push_back(Seed(kServer | 2, 6, stream));
    }
    // The remainder spreads the notices over senders 0 to 6: 14 comes from sender 0, 20 from 6 and
    // 74 from 4. Both roles get the same bytes.
    for (uint8_t notice : {14, 15, 17, 19, 20, 23, 28, 69, 73, 74})
    {
        RakNet::BitStream stream;
        stream.Write(notice);
        stream.Write(uint64_t{42});
        seeds.push_back(Seed(kServer, notice % 7, stream));
        seeds.push_back(Seed(kClient, notice % 7, stream));
    }
    {
        RakNet::BitStream arguments;
        InstantiateArguments instantiate;
        instantiate.viewIDs = {NetworkViewID{0, 60, 0}, NetworkViewID{0, 61, 0}};
        WriteInstantiateArguments(arguments, instantiate);
        seeds.push_back(Seed(kServer, 0, Call(kInstantiateCall, arguments)));
        // Role 5 is a client whose second player is proxied, and sender 1 is that player.
        seeds.push_back(Seed(kClient | 4, 1, Call(kInstantiateCall, arguments)));
    }
    {
        RakNet::BitStream arguments;
        WriteReceiveViewIDBatchArguments(arguments, 4);
        seeds.push_back(Seed(kClient, 0, Call(kReceiveViewIDBatchCall, arguments)));
        RakNet::BitStream none;
        seeds.push_back(Seed(kServer, 1, Call(kRequestViewIDBatchCall, none)));
        RakNet::BitStream destroy;
        // Names the first view ID of the instantiate seeds, but the entry makes a new manager for
        // each input, so no manager state carries over from them.
        WriteNetworkDestroyArguments(destroy, NetworkViewID{0, 60, 0});
        seeds.push_back(Seed(kServer, 0, Call(kNetworkDestroyCall, destroy)));
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(NetworkPacketSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakePacketSeeds(); });
}
