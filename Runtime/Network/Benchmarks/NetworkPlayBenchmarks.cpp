// Network play against the same work done by hand, each pair in one run:
// - a received call's InvokeRPC with four arguments (int, string, Vector3,
//   NetworkMessageInfo) against a direct invocation of the same method with
//   the same values (target: at most 1.5x);
// - one state tick of 100 synchronized transforms to two players over
//   loopback against packing the same values into a kit stream by hand and
//   sending it to both (target: at most 1.5x).
// Measured (release, one pinned processor, 9 repetitions alternating with the
// build before the per-method argument plans, min / median / max of the wall
// times): InvokeRPC over the direct call 1.16 / 1.26 / 1.48 against that
// build's 1.84 / 2.03 / 2.68. The received call took 92 / 100 / 130 ns against
// 129 / 136 / 199; the direct call, unchanged code placed elsewhere, measured
// 75 / 78 / 88 ns against 66 / 69 / 83, so over the earlier build's direct
// call of the same repetition the received call is 1.25 / 1.44 / 1.98. The
// state tick over packing by hand 1.01 / 1.15 / 1.29.

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeerInterface.h"
#include "Platform/RakNet/StringCompressor.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Network/WireMessages.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Runs two pairs of benchmarks on one scripting runtime and one network manager, which main
// creates and stores in these two pointers before any benchmark starts. The sessions behind Call()
// and Tick() are built when a benchmark first asks for them and read the pointers in their
// constructors, so main's order must stay. DirectInvocation and InvokeRPC call the same method on
// the same behaviour. PackedByHand and StateTickOf100Views move the same transforms and send to
// the same two clients, with moving and draining kept outside the timed part.
MonoManager* s_Scripts = nullptr;
NetworkManager* s_Manager = nullptr;

// ---- Remote-call invocation ----

struct CallSession
{
    CallSession()
    {
        gameObject = CreateGameObjectWithComponents("Receiver", "Transform", "NetworkView", nullptr);
        EngineString message;
        behaviour = static_cast<MonoBehaviour*>(AddComponentWithRequirements(
            *gameObject, MonoBehaviour::kClassID,
            reinterpret_cast<ScriptingClass*>(s_Scripts->GetScriptingClass("BehaviourFixtures.dll", "Fixtures.Networking", "Receiver")),
            &message));
        method = behaviour->FindMethodByName("Quiet");
        // Written in the order of the method's parameters: the integer, the string, then the
        // vector as three floats. The NetworkMessageInfo is not in the stream; InvokeRPC gets the
        // sender, view ID and time for it as separate arguments. The values must match those
        // DirectInvocation adds, or the two benchmarks stop doing the same work.
        stream.Write(int32_t{42});
        RakNet::StringCompressor::Instance()->EncodeString("hello", RakNet::StringCompressor::kMaximumCharacters, stream);
        for (float value : {1.5f, -2.0f, 0.25f})
            stream.Write(value);
    }
    GameObject* gameObject = nullptr;
    MonoBehaviour* behaviour = nullptr;
    ScriptingMethodPtr method;
    RakNet::BitStream stream;
};

CallSession& Call()
{
    // The benchmark library may enter a benchmark function several times while it settles the
    // iteration count. The static keeps the receiver and its stream across those entries, so the
    // setup runs once.
    static CallSession s_Session;
    return s_Session;
}

void DirectInvocation(benchmark::State& state)
{
    CallSession& session = Call();
    Vector3f position(1.5f, -2.0f, 0.25f);
    NetworkMessageInfo info;
    // The same moment as the 2500 passed to InvokeRPC, here in seconds and there in milliseconds.
    info.timeStamp = 2.5;
    for (auto _ : state)
    {
        ScriptingInvocation invocation(session.behaviour->GetInstance(), session.method);
        invocation.AddInt(42);
        // The string object is made inside the timed loop because the received call has to make
        // one from its stream in each round as well.
        invocation.AddStringObject(scripting_string_new_len("hello", 5));
        // The structs are passed by address, so position and info are declared outside the loop
        // and outlive the call.
        invocation.AddStruct(&position);
        invocation.AddStruct(&info);
        ScriptingExceptionPtr exception = nullptr;
        benchmark::DoNotOptimize(invocation.Invoke(&exception));
    }
}

void InvokeRPC(benchmark::State& state)
{
    CallSession& session = Call();
    const RakNet::SystemAddress sender;
    for (auto _ : state)
    {
        // Puts the reader back at the integer; otherwise the second round would find the arguments
        // already consumed.
        session.stream.ResetReadPointer();
        benchmark::DoNotOptimize(
            NetworkView::InvokeRPC(*session.behaviour, session.method, session.stream, sender, NetworkViewID{}, 2500, nullptr));
    }
}

// ---- State tick ----

constexpr int kViews = 100;

struct TickSession
{
    TickSession()
    {
        // The manager takes its time from now, which Tick() advances by 1.0, so the time between
        // ticks does not depend on how fast the loop runs. The lambda holds this: a copied or
        // moved session would leave the manager reading the old object's clock.
        s_Manager->SetRealTimeSource([this] { return now; });
        s_Manager->StartServer(0, 4);
        for (RakNet::RakPeerInterface& client : clients)
        {
            client.Startup(1, 0, RakNet::SocketDescriptor{0, "127.0.0.1"});
            client.Connect("127.0.0.1", s_Manager->GetPort(), nullptr, 0);
        }
        int32_t index = 1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Ends once both clients are known or five seconds have passed. The first connection
        // notice gives index 1, the second index 2, and index 3 ends the loop. Other packets are
        // handed back without counting. After a timeout players simply holds fewer entries.
        while (index <= 2 && std::chrono::steady_clock::now() < deadline)
        {
            RakNet::Packet* notice = s_Manager->GetPeer().ReceiveIgnoreRPC();
            if (notice == nullptr)
            {
                // Sleeps when nothing was waiting, so packets that arrive together are taken
                // without a pause between them.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (notice->data[0] == RakNet::ID_NEW_INCOMING_CONNECTION)
            {
                PlayerRecord record;
                record.playerIndex = index;
                record.scopeIndex = index;
                record.address = notice->systemAddress;
                // The same record goes to the manager and into players, so the state tick and the
                // hand-packed sends reach the same addresses.
                s_Manager->AddPlayerForTests(record);
                players.push_back(record);
                ++index;
            }
            s_Manager->GetPeer().DeallocatePacket(notice);
        }
        for (int k = 0; k < kViews; ++k)
        {
            GameObject* object = CreateGameObjectWithComponents("Synchronized", "Transform", "NetworkView", nullptr);
            auto* view = static_cast<NetworkView*>(object->QueryComponentByType(NetworkView::GetClassRecordStatic()));
            view->ResetToDefaults();
            // The views take the IDs 100 to 199, a distinct one for each.
            view->SetViewID(NetworkViewID{0, 100 + k, 0});
            view->ClearOwnerAddress();
            transforms.push_back(object->QueryTransform());
            views.push_back(view);
        }
        // The initial states go out once, outside the measured ticks.
        Tick();
        // Clears what the first tick has delivered so far, so less of it is left for the first
        // measured iteration to drain.
        Drain();
    }
    // The first call sets (1, 0.5, 0), the second (2, 1, 0). Two of a transform's ten values
    // therefore change before each measured round, by far more than the packing tolerance, while
    // z, rotation and scale stay as they were.
    void Move()
    {
        step += 1.0f;
        for (Transform* transform : transforms)
            transform->SetLocalPosition(Vector3f(step, 0.5f * step, 0.0f));
    }
    void Tick()
    {
        now += 1.0;
        s_Manager->StateTick();
    }
    void Drain()
    {
        for (RakNet::RakPeerInterface& client : clients)
            while (RakNet::Packet* packet = client.ReceiveIgnoreRPC())
                client.DeallocatePacket(packet);
    }

    double now = 10.0;
    float step = 0.0f;
    RakNet::RakPeerInterface clients[2];
    std::vector<PlayerRecord> players;
    std::vector<Transform*> transforms;
    std::vector<NetworkView*> views;
    // The values last packed by hand for each view, at the same index as in views and transforms.
    // The records start empty, so the first pass has no reference to code against. They stay
    // between runs, and PackedByHand alone uses them.
    std::vector<std::vector<uint8_t>> records = std::vector<std::vector<uint8_t>>(kViews);
};

// Inside TickSession the name Tick finds the member function, which hides this one; the
// constructor's own call therefore does not come back here while the static is being built.
TickSession& Tick()
{
    static TickSession s_Session;
    return s_Session;
}

void StateTickOf100Views(benchmark::State& state)
{
    TickSession& session = Tick();
    for (auto _ : state)
    {
        state.PauseTiming();
        session.Move();
        state.ResumeTiming();
        session.Tick();
        state.PauseTiming();
        session.Drain();
        state.ResumeTiming();
    }
}

void PackedByHand(benchmark::State& state)
{
    TickSession& session = Tick();
    RakNet::BitStream stream;
    for (auto _ : state)
    {
        state.PauseTiming();
        session.Move();
        state.ResumeTiming();
        for (int k = 0; k < kViews; ++k)
        {
            Transform& transform = *session.transforms[static_cast<size_t>(k)];
            std::vector<uint8_t>& record = session.records[static_cast<size_t>(k)];
            std::vector<uint8_t> collected;
            stream.Reset();
            // The head goes in before the packer writes any value, and carries the view ID that
            // says whose state follows.
            WriteStateMessageHead(stream, false, RakNet::GetTime(), false, session.views[static_cast<size_t>(k)]->GetViewID());
            // The packer is given a pointer into record, so record must stay untouched until the
            // last value is packed. That is why the new values gather in collected and replace the
            // record afterwards. With three, four and three floats at 4 bytes, a full record is 40
            // bytes.
            StatePacker packer(stream, false, record.data(), static_cast<int32_t>(record.size()), &collected);
            Vector3f position = transform.GetLocalPosition();
            Quaternionf rotation = transform.GetLocalRotation();
            Vector3f scale = transform.GetLocalScale();
            BitStreamSerializev(packer, position, 0.00001f);
            BitStreamSerializeq(packer, rotation, 0.0001f);
            BitStreamSerializev(packer, scale, 0.00001f);
            record = std::move(collected);
            // Packed once and sent to both players, so one reference record per view is enough
            // here.
            for (const PlayerRecord& player : session.players)
                SendNetworkMessage(s_Manager->GetPeer(), stream, player.address);
        }
        state.PauseTiming();
        session.Drain();
        state.ResumeTiming();
    }
}

BENCHMARK(DirectInvocation);
BENCHMARK(InvokeRPC);
BENCHMARK(PackedByHand);
BENCHMARK(StateTickOf100Views);
} // namespace

// A main of its own instead of the library's, because the scripting runtime and the manager must
// exist before a benchmark builds its session. Unrecognized arguments end the program before any
// of that is loaded.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Lives until main returns, past the last benchmark; s_Scripts points to the manager it hands
    // out.
    const BenchmarkScripting scripting(BEHAVIOURS_DATA_DIR "/Managed", {"KorvaEngine.dll", "BehaviourFixtures.dll"}, argv);
    s_Scripts = &scripting.Manager();
    s_Manager = static_cast<NetworkManager*>(
        CreateObjectFromClassRecord(FindClassByClassID(NetworkManager::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
    s_Manager->SetScriptMessageHook([](const MessageIdentifier&, const int32_t*) {});
    SetGameManagerInTable(NetworkManager::kManagerTableIndex, s_Manager);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
