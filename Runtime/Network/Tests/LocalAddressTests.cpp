// Interface addresses from given lists and the local address with and
// without the outside address set.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Network/Reachability.h"

namespace
{
InterfaceAddress Interface(const char* name, const char* dotted, bool up = true, bool ipv4 = true)
{
    InterfaceAddress entry;
    entry.name = name;
    entry.up = up;
    entry.ipv4 = ipv4;
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    entry.address = address.s_addr;
    return entry;
}

std::vector<std::string> Slots(const InterfaceAddressBuffer& buffer, int count)
{
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.emplace_back(buffer[i], strnlen(buffer[i], kInterfaceAddressSlotSize));
    return texts;
}

TEST(LocalAddress, InterfaceListsKeepUpIPv4AddressesButLoopbackAtMostTen)
{
    std::vector<InterfaceAddress> eleven;
    eleven.push_back(Interface("lo", "127.0.0.1"));
    for (int i = 1; i <= 11; ++i)
        eleven.push_back(Interface("eth", ("10.0.0." + std::to_string(i)).c_str()));
    InterfaceAddressBuffer buffer;
    ASSERT_EQ(GetInterfaceAddresses(buffer, eleven), 10);
    const std::vector<std::string> texts = Slots(buffer, 10);
    EXPECT_EQ(texts.front(), "10.0.0.1");
    EXPECT_EQ(texts.back(), "10.0.0.10");

    const std::vector<InterfaceAddress> mixed = {Interface("down", "10.1.1.1", false), Interface("six", "10.1.1.2", true, false),
                                                 Interface("lo", "127.0.0.1"), Interface("eth0", "192.168.1.20")};
    ASSERT_EQ(GetInterfaceAddresses(buffer, mixed), 1);
    EXPECT_EQ(Slots(buffer, 1), std::vector<std::string>{"192.168.1.20"});
    EXPECT_EQ(buffer[1][0], 0);

    const std::vector<InterfaceAddress> loopbackOnly = {Interface("lo", "127.0.0.1")};
    EXPECT_EQ(GetInterfaceAddresses(buffer, loopbackOnly), 0);
    EXPECT_EQ(GetLocalIP("", loopbackOnly), "0.0.0.0");
    EXPECT_EQ(GetLocalIP("", mixed), "192.168.1.20");
}

TEST(LocalAddress, AnOutsideAddressGivesTheSocketsOwnAddress)
{
    // Connecting a datagram socket sends nothing; towards loopback the own
    // address is loopback's.
    EXPECT_EQ(GetLocalIP("127.0.0.1", {}), "127.0.0.1");
    // Not an address: the connect step fails and the interface list answers.
    EXPECT_EQ(GetLocalIP("no address", {Interface("eth0", "10.2.2.2")}), "10.2.2.2");
    // The machine's own list answers something without a setting.
    EXPECT_FALSE(GetLocalIP("").empty());
}
} // namespace
