// Any bytes as a packet the network manager receives: a role byte (server or
// client), a sender byte picking one of the known addresses, then the packet
// through the manager's dispatch, the relayed messages and, for remote-call
// messages, the internal calls' handlers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/RakNet/RakNetTypes.h"
#include "Runtime/Network/Fuzz/NetworkPacketFuzzAddresses.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(NetworkPacketFuzzer)(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    NetworkManager* manager = static_cast<NetworkManager*>(
        Object::AllocateAndAssignInstanceID(ProduceObject<NetworkManager>(MemLabel::BaseObject, kCreateObjectDefault)));
    manager->SetScriptMessageHook([](const MessageIdentifier&, const int32_t*) {});
    manager->SetDebugLevel(-1); // the texts are tested elsewhere; keep the run quiet
    const std::vector<RakNet::SystemAddress> addresses = NetworkPacketFuzzAddresses();
    manager->SetAddressesForTests(addresses[2], addresses[3], addresses[4], addresses[5], addresses[6]);
    const bool server = (data[0] & 1) == 0;
    manager->SetPeerTypeForTests(server ? NetworkManager::kPeerServer : NetworkManager::kPeerClient);
    manager->SetUseProxyForTests((data[0] & 2) != 0);
    for (size_t k = 0; k < 2; ++k)
    {
        PlayerRecord record;
        record.playerIndex = static_cast<int32_t>(k + 1);
        record.scopeIndex = manager->AllocateInitIndex();
        record.address = addresses[k];
        record.proxied = (data[0] & 4) != 0 && k == 1;
        manager->AddPlayerForTests(record);
    }

    std::vector<uint8_t> bytes(data + 2, data + size);
    RakNet::Packet packet;
    packet.systemAddress = addresses[data[1] % addresses.size()];
    packet.guid.g = 5;
    packet.length = static_cast<uint32_t>(bytes.size());
    packet.bitSize = packet.length * 8;
    packet.data = bytes.empty() ? nullptr : bytes.data();
    if (!bytes.empty())
        manager->DispatchPacket(packet);
    KORVA_FUZZ_CHECK(manager->GetScopeSlots().size() <= manager->GetPlayers().size() + 2, "each player takes one scope slot at most");
    KORVA_FUZZ_CHECK(manager->GetViewIDPool().GetOwnBatches().size() <= bytes.size() / 4 + 1, "batches come only from the packet's bits");
    DestroySingleObject(manager);
    return 0;
}
