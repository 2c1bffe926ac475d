// The kit's loopback echo against the same echo over two plain stream sockets,
// measured in one run so the ratio holds: 10,000 reliable 100-byte messages
// from a client to an echoing server and back. Target: at most 1.3x.
// Measured (release, pinned to 4 processors, 27 interleaved repetitions over
// three runs, kit over plain, min / median / max; a load of 12 to 15 on 15
// cores): 0.04 / 0.07 / 0.14 (9 against 132 ms at the medians). The plain
// echo makes a call per message at each end; the kit's reads take whole
// chunks, and a burst's messages after its first leave in one write.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeerInterface.h"

namespace
{
constexpr int kEchoMessages = 10000;
constexpr size_t kEchoSize = 100;

void KitEcho(benchmark::State& state)
{
    RakNet::RakPeerInterface* server = RakNet::RakNetworkFactory::GetRakPeerInterface();
    RakNet::RakPeerInterface* client = RakNet::RakNetworkFactory::GetRakPeerInterface();
    server->SetMaximumIncomingConnections(1);
    server->Startup(1, 0, RakNet::SocketDescriptor{0, "127.0.0.1"});
    client->Startup(1, 0, RakNet::SocketDescriptor{0, "127.0.0.1"});
    client->Connect("127.0.0.1", server->GetInternalID().port, "", 0);
    auto take = [](RakNet::RakPeerInterface* peer)
    {
        for (;;)
            if (RakNet::Packet* packet = peer->ReceiveIgnoreRPC())
                return packet;
            else
                std::this_thread::yield();
    };
    RakNet::Packet* accepted = take(client);
    const RakNet::SystemAddress serverAddress = accepted->systemAddress;
    client->DeallocatePacket(accepted);
    server->DeallocatePacket(take(server));

    std::atomic<bool> running{true};
    std::thread echo(
        [&]
        {
            while (running)
            {
                RakNet::Packet* packet = server->ReceiveIgnoreRPC();
                if (packet == nullptr)
                {
                    std::this_thread::yield();
                    continue;
                }
                server->Send(packet->data, packet->length, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, packet->systemAddress,
                             false);
                server->DeallocatePacket(packet);
            }
        });
    std::vector<uint8_t> message(kEchoSize, 7);
    message[0] = 200;
    for (auto _ : state)
    {
        for (int i = 0; i < kEchoMessages; ++i)
            client->Send(message.data(), kEchoSize, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, serverAddress, false);
        for (int i = 0; i < kEchoMessages; ++i)
            client->DeallocatePacket(take(client));
    }
    running = false;
    echo.join();
    RakNet::RakNetworkFactory::DestroyRakPeerInterface(client);
    RakNet::RakNetworkFactory::DestroyRakPeerInterface(server);
}

bool WriteAllBytes(int fd, const uint8_t* bytes, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = send(fd, bytes, size, MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool ReadAllBytes(int fd, uint8_t* bytes, size_t size)
{
    while (size > 0)
    {
        const ssize_t got = recv(fd, bytes, size, 0);
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// The peer: length-prefixed frames over one pair of stream sockets, a reader
// thread on the client so that neither side stalls on a full buffer.
void PlainSocketEcho(benchmark::State& state)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    const int server = accept(listener, nullptr, nullptr);
    const int one = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));

    std::thread echo(
        [&]
        {
            uint8_t frame[4 + kEchoSize];
            while (ReadAllBytes(server, frame, sizeof(frame)) && WriteAllBytes(server, frame, sizeof(frame)))
            {
            }
        });
    uint8_t frame[4 + kEchoSize] = {0, 0, 0, kEchoSize};
    std::memset(frame + 4, 7, kEchoSize);
    for (auto _ : state)
    {
        std::thread reader(
            [&]
            {
                uint8_t back[4 + kEchoSize];
                for (int i = 0; i < kEchoMessages; ++i)
                    ReadAllBytes(client, back, sizeof(back));
            });
        for (int i = 0; i < kEchoMessages; ++i)
            WriteAllBytes(client, frame, sizeof(frame));
        reader.join();
    }
    shutdown(client, SHUT_RDWR);
    echo.join();
    close(client);
    close(server);
    close(listener);
}
} // namespace

BENCHMARK(KitEcho)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainSocketEcho)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
