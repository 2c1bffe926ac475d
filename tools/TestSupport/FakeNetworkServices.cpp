#include "tools/TestSupport/FakeNetworkServices.h"

#include <chrono>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeerInterface.h"

FakeKitService::FakeKitService(Handler handler) : m_Handler(std::move(handler)), m_Peer(RakNet::RakNetworkFactory::GetRakPeerInterface())
{
    RakNet::SocketDescriptor socket;
    socket.hostAddress = "127.0.0.1";
    m_Peer->SetMaximumIncomingConnections(8);
    if (m_Peer->Startup(8, 0, socket))
        m_Port = m_Peer->GetInternalID().port;
    m_Thread = std::thread(
        [this]
        {
            while (!m_Stop.load())
            {
                RakNet::Packet* packet = m_Peer->ReceiveIgnoreRPC();
                if (packet == nullptr)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                {
                    std::lock_guard<std::mutex> lock(m_Mutex);
                    m_Received.emplace_back(packet->data, packet->data + packet->length);
                }
                if (m_Handler)
                    m_Handler(*m_Peer, *packet);
                m_Peer->DeallocatePacket(packet);
            }
        });
}

FakeKitService::~FakeKitService()
{
    m_Stop.store(true);
    m_Thread.join();
    RakNet::RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
}

RakNet::SystemAddress FakeKitService::GetAddress() const
{
    RakNet::SystemAddress address;
    address.FromString(("127.0.0.1|" + std::to_string(m_Port)).c_str());
    return address;
}

std::vector<std::vector<uint8_t>> FakeKitService::Received() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Received;
}

FakeKitService::Handler FakeConnectionTester(int natType)
{
    return [natType](RakNet::RakPeerInterface& peer, const RakNet::Packet& packet)
    {
        if (packet.length < 1 || packet.data[0] != 253)
            return;
        RakNet::BitStream answer;
        if (natType < 0)
            answer.Write(static_cast<uint8_t>(254));
        else
        {
            answer.Write(static_cast<uint8_t>(108));
            answer.Write(static_cast<uint8_t>(natType));
        }
        peer.Send(&answer, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, packet.systemAddress, false);
    };
}
