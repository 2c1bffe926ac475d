// Any bytes as what the network-play side reads from outside: a mode byte,
// then (0) a byte choosing a method of the fixture receiver and a script remote
// call's stream (head and arguments) through the receiving handler to the
// method's invocation, and the same bytes through the argument readers of every
// kind; (1) a master-server reply through its client's packet handling; or (2)
// a connection tester's answer. The managed runtime starts once, on the
// EngineScripts program (KORVA_REMOTE_CALL_FUZZ_DATA).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeerInterface.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Network/Fuzz/RemoteCallFuzzMethods.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Reachability.h"
#include "Runtime/Network/RemoteCallArguments.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
// The readers' kinds one by one, the four-argument call, and arrays of every
// element size (those of 1, 12 and 16 bytes no fixture method declares).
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

MonoManager* s_Scripts = nullptr;

// The engine and fixture assemblies, loaded once for the run.
void StartScripts()
{
    if (s_Scripts != nullptr)
        return;
    SilenceEngineConsole();
    InitializeEngineClasses();
    static const char* const kArguments[] = {"RemoteCallFuzzer"};
    if (!InitializeScriptingRuntime(KORVA_REMOTE_CALL_FUZZ_DATA "/Managed", KORVA_REMOTE_CALL_FUZZ_DATA "/Managed", 1, kArguments))
        abort();
    s_Scripts = static_cast<MonoManager*>(
        CreateObjectFromClassRecord(&MonoManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    s_Scripts->SetAssemblyNames({"KorvaEngine.dll", "BehaviourFixtures.dll"});
    s_Scripts->AwakeAfterLoad(kDidLoadFromDisk);
}

// The fixture methods write a journal line per call: emptied after each input.
void ClearJournal()
{
    ScriptingInvocation clear(s_Scripts->GetScriptingClass("BehaviourFixtures.dll", "Fixtures", "Journal"), "Clear");
    ScriptingExceptionPtr exception = nullptr;
    clear.Invoke(&exception);
}

void RemoteCall(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    StartScripts();
    // A server with the sender's record, and the view the seeds call on with
    // a fixture receiver, made afresh so that no buffered call outlives the input.
    auto* manager = static_cast<NetworkManager*>(
        CreateObjectFromClassRecord(FindClassByClassID(NetworkManager::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
    manager->SetScriptMessageHook([](const MessageIdentifier&, const int32_t*) {});
    manager->SetDebugLevel(-1);
    SetGameManagerInTable(NetworkManager::kManagerTableIndex, manager);
    manager->SetPeerTypeForTests(NetworkManager::kPeerServer);
    PlayerRecord record;
    record.playerIndex = 1;
    record.address.FromString("127.0.0.1|4001");
    manager->AddPlayerForTests(record);
    GameObject* object = CreateGameObjectWithComponents("Receiver", "Transform", "NetworkView", nullptr);
    static_cast<NetworkView*>(object->QueryComponentByType(NetworkView::GetClassRecordStatic()))->SetViewID(kRemoteCallFuzzViewID);
    EngineString message;
    if (AddComponentWithRequirements(
            *object, MonoBehaviour::kClassID,
            reinterpret_cast<ScriptingClass*>(s_Scripts->GetScriptingClass("BehaviourFixtures.dll", "Fixtures.Networking", "Receiver")),
            &message) == nullptr)
        abort();

    RakNet::BitStream stream;
    stream.WriteBytes(data + 1, size - 1);
    RakNet::RPCParameters call;
    call.input = stream.GetData();
    call.numberOfBitsOfData = static_cast<uint32_t>(stream.GetNumberOfBitsUsed());
    call.sender = record.address;
    call.remoteTimestamp = 1234;
    call.functionName = kRemoteCallFuzzMethods[data[0] % std::size(kRemoteCallFuzzMethods)];
    call.recipient = &manager->GetPeer();
    NetworkView::ReceiveRPC(&call);
    ClearJournal();
    DestroyObjectHighLevel(object, true);
    SetGameManagerInTable(NetworkManager::kManagerTableIndex, nullptr);
    DestroySingleObject(manager);
    ++data;
    --size;

    // The call's bytes, head and all, straight through the readers as well.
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
