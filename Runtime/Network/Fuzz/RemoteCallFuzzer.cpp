// Any bytes as what the network-play side reads from outside: a mode byte,
// then (0) a script remote call's stream through the receiving handler and
// through the argument readers of every kind, (1) a master-server reply through
// its client's packet handling, or (2) a connection tester's answer.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeerInterface.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Reachability.h"
#include "Runtime/Network/RemoteCallArguments.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
// One method per argument kind, then the four-argument call and an array of
// every element size.
struct FuzzMethod
{
    std::vector<RPCArgumentKind> kinds;
    uint32_t elementSize = 0;
};
const FuzzMethod kMethods[] = {
    {{RPCArgumentKind::kBool}},
    {{RPCArgumentKind::kInt}},
    {{RPCArgumentKind::kFloat}},
    {{RPCArgumentKind::kString}},
    {{RPCArgumentKind::kPlayer}},
    {{RPCArgumentKind::kViewID}},
    {{RPCArgumentKind::kVector3}},
    {{RPCArgumentKind::kQuaternion}},
    {{RPCArgumentKind::kMessageInfo}},
    {{RPCArgumentKind::kInt, RPCArgumentKind::kString, RPCArgumentKind::kVector3, RPCArgumentKind::kMessageInfo}},
    {{RPCArgumentKind::kArray}, 1},
    {{RPCArgumentKind::kArray}, 4},
    {{RPCArgumentKind::kArray}, 12},
    {{RPCArgumentKind::kArray}, 16},
};

RakNet::Packet PacketOf(std::vector<uint8_t>& bytes)
{
    RakNet::Packet packet;
    packet.systemAddress.FromString("127.0.0.1|23466");
    packet.data = bytes.empty() ? nullptr : bytes.data();
    packet.length = static_cast<uint32_t>(bytes.size());
    packet.bitSize = packet.length * 8;
    return packet;
}

void RemoteCall(const uint8_t* data, size_t size)
{
    NetworkManager* manager = static_cast<NetworkManager*>(
        Object::AllocateAndAssignInstanceID(ProduceObject<NetworkManager>(MemLabel::BaseObject, kCreateObjectDefault)));
    manager->SetScriptMessageHook([](const MessageIdentifier&, const int32_t*) {});
    manager->SetDebugLevel(-1);
    manager->SetPeerTypeForTests(NetworkManager::kPeerServer);
    PlayerRecord record;
    record.playerIndex = 1;
    record.address.FromString("127.0.0.1|4001");
    manager->AddPlayerForTests(record);
    RakNet::BitStream stream;
    stream.WriteBytes(data, size);
    RakNet::RPCParameters call;
    call.input = stream.GetData();
    call.numberOfBitsOfData = static_cast<uint32_t>(stream.GetNumberOfBitsUsed());
    call.sender = record.address;
    call.remoteTimestamp = 1234;
    call.functionName = "Fuzzed";
    call.recipient = &manager->GetPeer();
    NetworkView::ReceiveRPC(&call);
    DestroySingleObject(manager);

    // The same bytes after a head as the arguments of every method.
    for (const FuzzMethod& method : kMethods)
    {
        RakNet::BitStream arguments(data, size);
        StatePacker packer(arguments, true);
        const NetworkMessageInfo info;
        for (RPCArgumentKind kind : method.kinds)
        {
            alignas(8) uint8_t slot[kRPCArgumentSlotSize];
            RPCArgumentValue value;
            if (!ReadRPCArgument(kind, method.elementSize, packer, info, slot, value))
                break;
            KORVA_FUZZ_CHECK(value.arrayBytes.size() <= size, "an array takes no more bytes than the stream holds");
            KORVA_FUZZ_CHECK(value.text.size() <= size, "a text takes no more bytes than the stream holds");
        }
    }
}

void MasterServerReply(const uint8_t* data, size_t size)
{
    auto* master = static_cast<MasterServerInterface*>(
        Object::AllocateAndAssignInstanceID(ProduceObject<MasterServerInterface>(MemLabel::BaseObject, kCreateObjectDefault)));
    master->SetScriptMessageHook([](const MessageIdentifier&, int32_t) {});
    std::vector<uint8_t> bytes(data, data + size);
    master->ProcessPacket(PacketOf(bytes));
    for (const HostEntry& host : master->GetHostList())
        KORVA_FUZZ_CHECK(host.IP.size() * kInterfaceAddressSlotSize <= size, "addresses come only from the reply's bytes");
    DestroySingleObject(master);
}

void TesterAnswer(const uint8_t* data, size_t size)
{
    // One tester for the run: its peer connects once, towards nobody.
    static ConnectionTester* s_Tester = []
    {
        RakNet::SystemAddress nobody;
        nobody.FromString("127.0.0.1|1");
        return new ConnectionTester(nobody, 2);
    }();
    std::vector<uint8_t> bytes(data, data + size);
    if (!bytes.empty())
        s_Tester->ProcessPacket(PacketOf(bytes));
    const int32_t status = s_Tester->GetStatus();
    KORVA_FUZZ_CHECK(status == -2 || (status >= 2 && status <= 8), "the tester's status is one of its values");
}
} // namespace

KORVA_FUZZ_ENTRY(RemoteCallFuzzer)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 3)
    {
    case 0:
        RemoteCall(data + 1, size - 1);
        break;
    case 1:
        MasterServerReply(data + 1, size - 1);
        break;
    default:
        TesterAnswer(data + 1, size - 1);
        break;
    }
    return 0;
}
