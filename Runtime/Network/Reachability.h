#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/RakNet/RakNetTypes.h"

namespace RakNet
{
class RakPeerInterface;
} // namespace RakNet

// The network manager's reachability services: the connection tester client,
// the ICMP ping worker and the local-address probes.

// Asks an outside tester what kind of address and NAT this host has. Main thread.
class ConnectionTester
{
public:
    enum Status : int32_t
    {
        kError = -2,
        kTesterConnected = 2,
        kTesterAnswered = 3,
    };
    static constexpr double kTimeoutSeconds = 60.0;

    // Mode 1 tests the NAT type, any other positive mode the address; the peer
    // is started and connected towards the tester.
    ConnectionTester(const RakNet::SystemAddress& tester, int32_t mode);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    // Once per frame: the status after the tester's packets so far.
    int32_t Update();
    void RequestTest();
    // One packet from the tester's peer, as the update takes them.
    void ProcessPacket(const RakNet::Packet& packet);
    // The tester connected to this host itself (17 from its address).
    void TesterConnected();

    int32_t GetStatus() const { return m_Status; }
    int32_t GetMode() const { return m_Mode; }
    const RakNet::SystemAddress& GetTesterAddress() const { return m_TesterAddress; }
    RakNet::RakPeerInterface& GetPeer() { return *m_Peer; }
    // The wall clock in seconds; the steady clock by default.
    static void SetClockForTests(std::function<double()> clock);

private:
    void Finish(int32_t status);

    int32_t m_Status = kError;
    int32_t m_Mode = 0;
    RakNet::RakPeerInterface* m_Peer = nullptr;
    RakNet::SystemAddress m_TesterAddress;
    double m_StartTime = 0.0;
};

// One ping request, shared by the worker and its other holders: every field
// behind the lock, the count changed atomically; the last release frees it.
class PingTime
{
public:
    explicit PingTime(std::string address);
    PingTime(const PingTime&) = delete;
    PingTime& operator=(const PingTime&) = delete;

    void Retain() { m_References.fetch_add(1); }
    void Release();
    std::string GetIP() const;
    int32_t GetTime() const;
    bool IsDone() const;
    void SetTime(int32_t milliseconds);
    void SetDone(bool done);

private:
    ~PingTime() = default;

    int32_t m_Time = -1;
    bool m_Done = false;
    std::string m_IP;
    std::atomic<int32_t> m_References{1};
    mutable std::mutex m_Lock;
};

// The thread body of one request: an ICMP echo of 64 bytes over a datagram
// socket; takes over one reference of the request.
void PingWorker(PingTime* request);

// The Internet checksum over the bytes, 16-bit words in memory order.
uint16_t IcmpChecksum(const uint8_t* bytes, size_t length);

inline constexpr size_t kInterfaceAddressSlots = 10;
inline constexpr size_t kInterfaceAddressSlotSize = 16;
using InterfaceAddressBuffer = char[kInterfaceAddressSlots][kInterfaceAddressSlotSize];

// One interface as the list gives it, for callers that bring their own list.
struct InterfaceAddress
{
    std::string name;
    bool up = false;
    bool ipv4 = false;
    uint32_t address = 0; // network order
};
// The dotted IPv4 texts of the interfaces that are up, 127.0.0.1 left out, at
// most 10; the number kept.
int GetInterfaceAddresses(InterfaceAddressBuffer& buffer);
int GetInterfaceAddresses(InterfaceAddressBuffer& buffer, const std::vector<InterfaceAddress>& interfaces);

// The local IPv4 address: the socket's own address towards the outside address
// when one is set; else the first interface address, or "0.0.0.0".
std::string GetLocalIP(const std::string& outsideAddress);
std::string GetLocalIP(const std::string& outsideAddress, const std::vector<InterfaceAddress>& interfaces);
