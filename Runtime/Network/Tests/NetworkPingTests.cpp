// The ping worker's refusals and its echo to 127.0.0.1, and the Internet
// checksum against RFC 1071's worked example.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/Reachability.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
using network_testing::Contains;
TEST(NetworkPing, IcmpChecksumOfEvenAndOddLengths)
{
    // RFC 1071 section 3: the words 0001 f203 f4f5 f6f7 sum to ddf2, whose
    // complement 220d is stored in network order.
    const uint8_t even[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    const uint16_t evenSum = IcmpChecksum(even, sizeof(even));
    uint8_t stored[2];
    std::memcpy(stored, &evenSum, 2);
    EXPECT_EQ(stored[0], 0x22);
    EXPECT_EQ(stored[1], 0x0d);
    // Without the last byte, f6 is added alone: 0001 + f203 + f4f5 + f600 = dcfb.
    const uint16_t oddSum = IcmpChecksum(even, 7);
    std::memcpy(stored, &oddSum, 2);
    EXPECT_EQ(stored[0], 0x23);
    EXPECT_EQ(stored[1], 0x04);
    // A block with its checksum in place sums to zero.
    uint8_t echo[64] = {8};
    std::memset(echo + 8, 'X', 55);
    const uint16_t checksum = IcmpChecksum(echo, sizeof(echo));
    std::memcpy(echo + 2, &checksum, 2);
    EXPECT_EQ(IcmpChecksum(echo, sizeof(echo)), 0);
}

TEST(NetworkPing, RefusedAddressesEndWithTheirText)
{
    struct Row
    {
        const char* address;
        const char* text;
    };
    const Row rows[] = {
        {"", "No IP present in PingTime structure."},
        {"not an address", "Incorrectly formatted IP address."},
        {"::ffff:127.0.0.1", "Ping address is IPv4 mapped to IPv6, but we do not handle mapped addresses."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.address);
        auto* request = new PingTime(row.address);
        request->Retain();
        LogRecorder log;
        PingWorker(request);
        EXPECT_TRUE(Contains(log.Messages(), row.text)) << (log.Messages().empty() ? "" : log.Messages().back());
        EXPECT_EQ(request->GetTime(), -1);
        EXPECT_FALSE(request->IsDone());
        request->Release();
    }
}

TEST(NetworkPing, LoopbackAnswersOrTheSocketIsRefused)
{
    auto* request = new PingTime("127.0.0.1");
    request->Retain();
    LogRecorder log;
    PingWorker(request);
    if (Contains(log.Messages(), "Cannot open socket"))
    {
        // Datagram ICMP sockets are refused for this group (net.ipv4.ping_group_range).
        EXPECT_EQ(request->GetTime(), -1);
        EXPECT_FALSE(request->IsDone());
    }
    else
    {
        EXPECT_TRUE(request->IsDone());
        EXPECT_GE(request->GetTime(), 0);
    }
    request->Release();
}
TEST(NetworkPing, TheManagerRunsQueuedRequestsOnItsPingThread)
{
    auto* manager = static_cast<NetworkManager*>(
        Object::AllocateAndAssignInstanceID(ProduceObject<NetworkManager>(MemLabel::BaseObject, kCreateObjectDefault)));
    manager->SetScriptMessageHook([](const MessageIdentifier&, const int32_t*) {});
    auto* first = new PingTime("::ffff:10.0.0.1");
    auto* second = new PingTime("");
    first->Retain();
    second->Retain();
    manager->QueuePing(first);
    manager->QueuePing(second);
    LogRecorder log;
    // One request per update while the thread is idle.
    for (int i = 0; i < 200 && !(Contains(log.Messages(), "No IP present in PingTime structure.")); ++i)
    {
        manager->ManagerHook25();
        manager->JoinPingWorker();
    }
    EXPECT_TRUE(Contains(log.Messages(), "Ping address is IPv4 mapped to IPv6, but we do not handle mapped addresses."));
    EXPECT_TRUE(Contains(log.Messages(), "No IP present in PingTime structure."));
    first->Release();
    second->Release();
    // A request still queued is released with the manager.
    manager->QueuePing(new PingTime("127.0.0.1"));
    DestroySingleObject(manager);
}
} // namespace
