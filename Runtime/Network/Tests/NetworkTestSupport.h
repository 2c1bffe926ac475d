#pragma once

// What the network tests share: addresses from their texts and a search of
// the recorded log lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/RakNet/RakNetTypes.h"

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
} // namespace network_testing
