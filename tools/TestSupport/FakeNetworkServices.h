#pragma once

// Small fakes of the outside services of legacy networking on 127.0.0.1, over
// the kit's stand-in peers: each listens on a port of its own and answers what
// it receives from its own thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/RakNet/RakNetTypes.h"

namespace RakNet
{
class RakPeerInterface;
} // namespace RakNet

class FakeKitService
{
public:
    // The answer to one received packet, on the service's thread.
    using Handler = std::function<void(RakNet::RakPeerInterface& peer, const RakNet::Packet& packet)>;
    explicit FakeKitService(Handler handler);
    ~FakeKitService();
    FakeKitService(const FakeKitService&) = delete;
    FakeKitService& operator=(const FakeKitService&) = delete;

    uint16_t GetPort() const { return m_Port; }
    RakNet::SystemAddress GetAddress() const;
    RakNet::RakNetGUID GetGuid() const;
    // The bytes of every packet received so far, notices included.
    std::vector<std::vector<uint8_t>> Received() const;

private:
    Handler m_Handler;
    RakNet::RakPeerInterface* m_Peer = nullptr;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Stop{false};
    mutable std::mutex m_Mutex;
    std::vector<std::vector<uint8_t>> m_Received;
    std::thread m_Thread;
};

// A connection tester: a request 253 is answered 108 with the NAT type, or 254
// when the type is negative.
FakeKitService::Handler FakeConnectionTester(int natType);

// A master server: a database update is stored as the one row of its table and
// answered 200 with the row identifier 7; a query of that table is answered 78
// with four system cells, the stored eight and a GUID cell "1234".
FakeKitService::Handler FakeMasterServer();

// A NAT facilitator that knows its targets from the start: a punchthrough
// request for a GUID it does not know is answered 69 with the GUID; for a known
// one with the target's answer: 74 (initiated, with the target's address), 73
// (initiated) or 71 with the GUID.
struct FacilitatorTarget
{
    RakNet::RakNetGUID guid;
    RakNet::SystemAddress address;
    uint8_t answer = 74;
};
FakeKitService::Handler FakeNatFacilitator(std::vector<FacilitatorTarget> targets);
