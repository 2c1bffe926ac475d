#pragma once

// What the network tests share: addresses from their texts, a search of the
// recorded log lines and the pumping of managers over loopback.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/RakNet/RakNetTypes.h"
#include "Runtime/Network/NetworkManager.h"

namespace network_testing
{
inline RakNet::SystemAddress Address(const char* text)
{
    RakNet::SystemAddress address;
    EXPECT_TRUE(address.FromString(text));
    return address;
}

inline bool Contains(const std::vector<std::string>& messages, const std::string& text)
{
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}
// Runs the managers' updates until done answers true or the limit passes.
inline void PumpUntil(std::vector<NetworkManager*> managers, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline)
    {
        for (NetworkManager* manager : managers)
            manager->ManagerHook25();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
} // namespace network_testing
