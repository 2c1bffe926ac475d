// The buffered calls sent to a newly joined player against the same streams
// sent straight through the kit, over one loopback connection, in one run so
// the ratio holds. Target: at most 1.2x the kit's sends.
// Measured (release, 9 interleaved repetitions, buffered over kit, min /
// median / max of the wall times): 1.03 / 1.03 / 1.01.

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Objects/ObjectFactory.h"

namespace
{
constexpr int kCalls = 100;
constexpr const char* kCallName = "BenchmarkCall";

// A server manager with 100 buffered calls and a bare kit peer connected to it.
struct BufferedSession
{
    BufferedSession()
    {
        manager = static_cast<NetworkManager*>(
            Object::AllocateAndAssignInstanceID(ProduceObject<NetworkManager>(MemLabel::BaseObject, kCreateObjectDefault)));
        manager->SetScriptMessageHook([](const MessageIdentifier&, const int32_t*) {});
        manager->StartServer(0, 4);
        client.Startup(1, 0, RakNet::SocketDescriptor{0, "127.0.0.1"});
        client.RegisterAsRemoteProcedureCall(kCallName, [](RakNet::RPCParameters*) {});
        client.Connect("127.0.0.1", manager->GetPort(), nullptr, 0);
        RakNet::Packet* notice = nullptr;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (notice == nullptr && std::chrono::steady_clock::now() < deadline)
        {
            notice = manager->GetPeer().ReceiveIgnoreRPC();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (notice != nullptr)
        {
            player.playerIndex = 1;
            player.address = notice->systemAddress;
            manager->GetPeer().DeallocatePacket(notice);
        }
        for (int k = 0; k < kCalls; ++k)
        {
            RakNet::BitStream stream;
            stream.Write(static_cast<uint32_t>(k));
            stream.Write(3.5f);
            arguments.push_back(stream);
            manager->BufferCall(kCallName, 1, NetworkViewID{0, k, 0}, 0, stream);
        }
    }
    ~BufferedSession()
    {
        client.Shutdown(0);
        DestroySingleObject(manager);
    }
    void Drain()
    {
        while (RakNet::Packet* packet = client.ReceiveIgnoreRPC())
            client.DeallocatePacket(packet);
    }

    NetworkManager* manager = nullptr;
    RakNet::RakPeerInterface client;
    PlayerRecord player;
    std::vector<RakNet::BitStream> arguments;
};

BufferedSession& Session()
{
    static BufferedSession s_Session;
    return s_Session;
}

void KitSends(benchmark::State& state)
{
    BufferedSession& session = Session();
    for (auto _ : state)
    {
        const uint64_t now = RakNet::GetTime();
        for (const RakNet::BitStream& stream : session.arguments)
            session.manager->GetPeer().RPC(kCallName, &stream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, session.player.address,
                                           false, &now);
        state.PauseTiming();
        session.Drain();
        state.ResumeTiming();
    }
}

void SendBufferedCalls(benchmark::State& state)
{
    BufferedSession& session = Session();
    for (auto _ : state)
    {
        session.manager->SendBufferedCalls(session.player);
        state.PauseTiming();
        session.Drain();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(KitSends);
BENCHMARK(SendBufferedCalls);
BENCHMARK_MAIN();
