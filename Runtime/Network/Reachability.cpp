/*
 * Provides three independent network probes: a client that asks an outside tester how reachable
 * this host is, an ICMP ping worker, and a lookup of the local IPv4 address. A tester connects on
 * construction, and Update then drains the peer's packets into ProcessPacket until one of them
 * ends the test through Finish. A ping runs to its end inside PingWorker and hands its result to
 * other threads through the locked, reference-counted PingTime. The address lookup prefers the
 * address the system would send from and falls back on the interface list.
 */
#include "Runtime/Network/Reachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/WireMessages.h"

namespace
{
// 253 goes out to the tester; 254 and 108 are the answers that come back.
constexpr uint8_t kTestRequestMessage = 253;
constexpr uint8_t kTestAnswerMessage = 254;
constexpr uint8_t kNatTypeMessage = 108;
constexpr size_t kEchoSize = 64;
constexpr int kReceiveBufferBytes = 61440;

double SteadySeconds()
{
    // The steady clock never jumps when the system time is changed, so differences between two
    // readings stay valid for the timeout.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::function<double()>& TesterClock()
{
    // A function-local static is built on first use, so the clock is ready even for a caller that
    // runs during static initialization.
    static std::function<double()> s_Clock = SteadySeconds;
    return s_Clock;
}

void LogSystemError(const char* text)
{
    // Reads errno, so it has to run straight after the failing call, before a close or another
    // library call can overwrite it.
    NetworkLogError(nullptr, "%s: %s", text, std::strerror(errno));
}

// The status of a reported NAT type; -2 for a type the tester does not send.
int32_t StatusOfNatType(uint8_t type)
{
    // Indexed by the reported type: 0 gives 2, 1 gives 7, 3 gives 5, and 5 or more falls through
    // to kError.
    static constexpr int32_t kStatuses[] = {2, 7, 8, 5, 6};
    return type < 5 ? kStatuses[type] : ConnectionTester::kError;
}
} // namespace

// ---- Connection tester ----

void ConnectionTester::SetClockForTests(std::function<double()> clock)
{
    // An empty function restores the steady clock. The constructor takes its start time from this
    // clock, so set it before creating a tester; otherwise the elapsed time mixes two clocks.
    TesterClock() = clock ? std::move(clock) : std::function<double()>(SteadySeconds);
}

// Only begins the connection. Its outcome arrives later as a packet, so nothing progresses until
// Update is called.
ConnectionTester::ConnectionTester(const RakNet::SystemAddress& tester, int32_t mode)
    : m_Mode(mode), m_Peer(RakNet::RakNetworkFactory::GetRakPeerInterface()), m_TesterAddress(tester), m_StartTime(TesterClock()())
{
    RakNet::SocketDescriptor socket;
    if (m_Peer->Startup(1, 30, socket))
    {
        // The host text leaves out the port, which Connect takes as its own argument.
        const std::string host = tester.ToString(false);
        m_Peer->Connect(host.c_str(), tester.port, nullptr, 0, 12, 500, 0);
    }
}

ConnectionTester::~ConnectionTester()
{
    RakNet::RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
}

// Stores the result before the peer goes down. Mode 0 marks the test as over: from then on Update
// returns the stored status without touching the peer.
void ConnectionTester::Finish(int32_t status)
{
    m_Status = status;
    m_Mode = 0;
    m_Peer->Shutdown(200, 0, RakNet::LOW_PRIORITY);
}

int32_t ConnectionTester::Update()
{
    // Checked before any packet is read, so an answer still queued after more than 60 seconds no
    // longer counts; at exactly 60.0 the test goes on.
    if (m_Mode > 0 && TesterClock()() - m_StartTime > kTimeoutSeconds)
    {
        NetworkLogError(nullptr, "Timeout during connection test");
        m_Mode = 0;
        // m_Status still holds its initial kError here, because only Finish changes it and Finish
        // also clears the mode. Later calls therefore return the same value.
        return kError;
    }
    if (!m_Peer->IsActive() || m_Mode <= 0)
        return m_Status;
    while (RakNet::Packet* packet = m_Peer->ReceiveIgnoreRPC())
    {
        ProcessPacket(*packet);
        // The packet is given back before the mode is looked at, so the one that ended the test is
        // released too.
        m_Peer->DeallocatePacket(packet);
        // Finish has shut the peer down by now, so no further packet may be taken from it.
        if (m_Mode <= 0)
            break;
    }
    return m_Status;
}

void ConnectionTester::ProcessPacket(const RakNet::Packet& packet)
{
    const uint8_t identifier = PacketIdentifier(packet.data, packet.length);
    const std::string sender = packet.systemAddress.ToString();
    switch (identifier)
    {
    // Being connected is the signal to ask for the test; the connection failures below all end it
    // with kError, while an unknown message is logged and leaves it running.
    case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
        RequestTest();
        break;
    case RakNet::ID_ALREADY_CONNECTED:
        NetworkLogInfo(nullptr, "Already connected to connection tester, attempting to trigger new test.");
        RequestTest();
        break;
    case RakNet::ID_CONNECTION_ATTEMPT_FAILED:
        NetworkLogInfo(nullptr, "Failed to connect to connection tester at %s", sender.c_str());
        Finish(kError);
        break;
    case RakNet::ID_NO_FREE_INCOMING_CONNECTIONS:
        NetworkLogError(nullptr, "The connection tester is not accepting new connections, test finished.");
        Finish(kError);
        break;
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
        NetworkLogInfo(nullptr, "Disconnected from connection tester.");
        Finish(kError);
        break;
    case RakNet::ID_CONNECTION_LOST:
        NetworkLogError(nullptr, "Lost connection to connection tester.");
        Finish(kError);
        break;
    case RakNet::ID_CONNECTION_BANNED:
        NetworkLogInfo(nullptr, "The connection tester has banned this connection.");
        Finish(kError);
        break;
    case kNatTypeMessage:
    {
        RakNet::BitStream stream(packet.data, packet.length);
        // Skips the identifier byte to reach the type byte behind it.
        stream.IgnoreBits(8);
        // 255 lies outside the status table, so a type that was never filled in maps to kError.
        uint8_t type = 255;
        stream.Read(type);
        const int32_t status = StatusOfNatType(type);
        if (status == kError)
            NetworkLogError(nullptr, "Connection Tester returned invalid NAT type.");
        Finish(status);
        break;
    }
    case kTestAnswerMessage:
        Finish(kTesterAnswered);
        break;
    default:
        NetworkLogInfo(nullptr, "Received invalid message type %d from connection tester at %s", identifier, sender.c_str());
        break;
    }
}

void ConnectionTester::RequestTest()
{
    if (m_Mode == 1)
    {
        // The kit here has no NAT-type detection plug-in: the tester's answer
        // 108 arrives on the connection all the same.
        NetworkLogInfo(nullptr, "Starting NAT connection test.");
        return;
    }
    NetworkManager* manager = GetNetworkManagerPtr();
    // Without a network manager the request carries port 0.
    const uint32_t port = manager != nullptr ? manager->GetPort() : 0;
    RakNet::BitStream request;
    request.Write(kTestRequestMessage);
    request.Write(port);
    m_Peer->Send(&request, RakNet::HIGH_PRIORITY, RakNet::RELIABLE, 0, m_TesterAddress, false);
    NetworkLogInfo(nullptr, "Connection Tester requesting test on external IP and port %d", static_cast<int>(port));
}

void ConnectionTester::TesterConnected()
{
    // Ends the test from outside the packet loop, with the tester's own incoming connection as the
    // proof of reachability.
    Finish(kTesterConnected);
}

// ---- Ping ----

PingTime::PingTime(std::string address) : m_IP(std::move(address))
{
}

void PingTime::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last holder. The
    // destructor is private, which leaves this as the way to free a request; a caller must not
    // touch it after its own release.
    if (m_References.fetch_sub(1) == 1)
        delete this;
}

std::string PingTime::GetIP() const
{
    // The text is copied while the lock is held, so the caller's string does not depend on the
    // request afterwards.
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_IP;
}

int32_t PingTime::GetTime() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Time;
}

bool PingTime::IsDone() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Done;
}

void PingTime::SetTime(int32_t milliseconds)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Time = milliseconds;
}

void PingTime::SetDone(bool done)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Done = done;
}

// Adds the 16-bit words, folds the carries back in and inverts the result. The checksum field
// inside the bytes must be zero when this is called.
uint16_t IcmpChecksum(const uint8_t* bytes, size_t length)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < length; i += 2)
    {
        uint16_t word = 0;
        std::memcpy(&word, bytes + i, 2);
        sum += word;
    }
    if (i < length)
    {
        uint16_t word = 0;
        // An odd last byte is paired with a zero byte that follows it in memory.
        std::memcpy(&word, bytes + i, 1);
        sum += word;
    }
    // One fold can carry again, hence the loop: 0x1FFFF becomes 0xFFFF + 1 = 0x10000, then 0x0001,
    // and the result is 0xFFFE.
    while ((sum >> 16) != 0)
        sum = (sum & 0xFFFFu) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

// Blocks its thread for up to about a second while waiting for the reply. Every way out gives up
// the worker's reference, so the request must not be used after any Release here.
void PingWorker(PingTime* request)
{
    request->SetTime(-1);
    request->SetDone(false);
    const std::string address = request->GetIP();
    if (address.empty())
    {
        NetworkLogError(nullptr, "No IP present in PingTime structure.");
        request->Release();
        return;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    // Accepts numeric addresses only, so no name lookup can delay the worker.
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    {
        NetworkLogError(nullptr, "Incorrectly formatted IP address.");
        request->Release();
        return;
    }
    const int family = found->ai_family;
    if (family == AF_INET6 && IN6_IS_ADDR_V4MAPPED(&reinterpret_cast<const sockaddr_in6*>(found->ai_addr)->sin6_addr))
    {
        NetworkLogError(nullptr, "Ping address is IPv4 mapped to IPv6, but we do not handle mapped addresses.");
        freeaddrinfo(found);
        request->Release();
        return;
    }
    // A datagram ICMP socket lets the system handle the IP header and, where permitted, needs no
    // raw-socket privilege.
    const int descriptor =
        socket(family, SOCK_DGRAM, family == AF_INET6 ? static_cast<int>(IPPROTO_ICMPV6) : static_cast<int>(IPPROTO_ICMP));
    if (descriptor < 0)
    {
        NetworkLogError(nullptr, "Cannot open socket");
        freeaddrinfo(found);
        request->Release();
        return;
    }
    const auto fail = [&](const char* text)
    {
        // Logged first, since close could replace the errno being reported.
        LogSystemError(text);
        close(descriptor);
        freeaddrinfo(found);
        request->Release();
    };
    const int bufferBytes = kReceiveBufferBytes;
    setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof(bufferBytes));
    timeval timeout{1, 0};
    // This option has to succeed: without the one-second limit, a lost reply would leave recv
    // blocked forever.
    if (setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
    {
        NetworkLogError(nullptr, "Ping: Error setting socket options");
        close(descriptor);
        freeaddrinfo(found);
        request->Release();
        return;
    }
    // On a datagram socket this fixes the peer, so send needs no address and recv takes datagrams
    // from that host only.
    if (connect(descriptor, found->ai_addr, found->ai_addrlen) != 0)
    {
        fail("Ping: Error during connect");
        return;
    }
    uint8_t echo[kEchoSize] = {};
    // The echo request type is 128 in ICMPv6 and 8 in ICMP.
    echo[0] = family == AF_INET6 ? 128 : 8;
    // Fills bytes 8 to 62 behind the 8-byte header; byte 63 stays zero.
    std::memset(echo + 8, 'X', 55);
    // Computed last, over the finished message. For ICMPv6 the system fills the checksum in,
    // because it also covers the IP addresses.
    if (family == AF_INET)
    {
        const uint16_t checksum = IcmpChecksum(echo, sizeof(echo));
        std::memcpy(echo + 2, &checksum, 2);
    }
    const uint64_t sent = RakNet::GetTime();
    // The size is cast to signed because a -1 from send, compared as unsigned, would look larger
    // than 64.
    if (send(descriptor, echo, sizeof(echo), 0) < static_cast<ssize_t>(sizeof(echo)))
    {
        fail("Ping: Error sending ICMP packet");
        return;
    }
    uint8_t answer[kEchoSize];
    const ssize_t received = recv(descriptor, answer, sizeof(answer), 0);
    // Stays -1 when recv fails or times out, and that is then published as the finished result.
    int32_t time = -1;
    if (received < 0)
        LogSystemError("Ping: Error receiving ICMP packet response. Possibly a timeout.");
    else if (received == 0)
    {
        NetworkLogInfo(nullptr, "Ping: Nothing to receive");
        close(descriptor);
        freeaddrinfo(found);
        request->Release();
        return;
    }
    else
        time = static_cast<int32_t>(RakNet::GetTime() - sent);
    if (close(descriptor) != 0)
        LogSystemError("Ping: Error closing socket");
    freeaddrinfo(found);
    // The time is stored before the done flag, so a reader that sees IsDone return true gets the
    // final time from GetTime.
    request->SetTime(time);
    request->SetDone(true);
    request->Release();
}

// ---- Local addresses ----

int GetInterfaceAddresses(InterfaceAddressBuffer& buffer, const std::vector<InterfaceAddress>& interfaces)
{
    std::memset(buffer, 0, sizeof(InterfaceAddressBuffer));
    size_t kept = 0;
    for (const InterfaceAddress& entry : interfaces)
    {
        if (kept == kInterfaceAddressSlots)
            break;
        if (!entry.up || !entry.ipv4)
            continue;
        in_addr address{};
        address.s_addr = entry.address;
        if (inet_ntop(AF_INET, &address, buffer[kept], kInterfaceAddressSlotSize) == nullptr)
        {
            NetworkLogError(nullptr, "%s: inet_ntop failed!\n", entry.name.c_str());
            continue;
        }
        if (std::strcmp(buffer[kept], "127.0.0.1") == 0)
        {
            // Clears the rejected text, so slots beyond the returned count stay empty even if no
            // later entry reuses this one.
            std::memset(buffer[kept], 0, kInterfaceAddressSlotSize);
            continue;
        }
        ++kept;
    }
    return static_cast<int>(kept);
}

int GetInterfaceAddresses(InterfaceAddressBuffer& buffer)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        std::memset(buffer, 0, sizeof(InterfaceAddressBuffer));
        LogSystemError("Error getting interface addresses");
        return 0;
    }
    std::vector<InterfaceAddress> interfaces;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        InterfaceAddress item;
        item.name = entry->ifa_name != nullptr ? entry->ifa_name : "";
        item.up = (entry->ifa_flags & IFF_UP) != 0;
        // An interface may have no address at all, so the pointer is tested before its family is
        // read.
        item.ipv4 = entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET;
        if (item.ipv4)
            item.address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
        interfaces.push_back(std::move(item));
    }
    // The names and addresses have been copied into the vector, so the system's list can go before
    // they are used.
    freeifaddrs(list);
    return GetInterfaceAddresses(buffer, interfaces);
}

namespace
{
std::string FirstInterfaceAddress(const std::vector<InterfaceAddress>* interfaces)
{
    InterfaceAddressBuffer buffer;
    // A null list means the system's interfaces are queried; otherwise the caller's own list is
    // used.
    const int count = interfaces != nullptr ? GetInterfaceAddresses(buffer, *interfaces) : GetInterfaceAddresses(buffer);
    return count > 0 ? std::string(buffer[0], strnlen(buffer[0], kInterfaceAddressSlotSize)) : std::string("0.0.0.0");
}

std::string LocalIPTowards(const std::string& outsideAddress, const std::vector<InterfaceAddress>* interfaces)
{
    // No outside address set: nothing is connected towards the internet.
    if (outsideAddress.empty())
        return FirstInterfaceAddress(interfaces);
    // Connecting a UDP socket sends nothing; it makes the system choose a route and with it a
    // source address, which getsockname then reads back.
    const int descriptor = socket(AF_INET, SOCK_DGRAM, 0);
    if (descriptor < 0)
    {
        LogSystemError("GetLocalIP: Error setting socket");
        return "0.0.0.0";
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(80);
    // Only dotted IPv4 text parses. A host name or an IPv6 address skips the connect and takes the
    // interface fallback, as does a host with no route.
    if (inet_pton(AF_INET, outsideAddress.c_str(), &target.sin_addr) != 1 ||
        connect(descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0)
    {
        NetworkLogError(nullptr, "GetLocalIP: Error during connect");
        close(descriptor);
        return FirstInterfaceAddress(interfaces);
    }
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length) != 0)
    {
        LogSystemError("GetLocalIP: Error using getsockname");
        close(descriptor);
        return FirstInterfaceAddress(interfaces);
    }
    close(descriptor);
    char text[INET_ADDRSTRLEN] = "0.0.0.0";
    inet_ntop(AF_INET, &local.sin_addr, text, sizeof(text));
    return text;
}
} // namespace

std::string GetLocalIP(const std::string& outsideAddress)
{
    return LocalIPTowards(outsideAddress, nullptr);
}

std::string GetLocalIP(const std::string& outsideAddress, const std::vector<InterfaceAddress>& interfaces)
{
    return LocalIPTowards(outsideAddress, &interfaces);
}
