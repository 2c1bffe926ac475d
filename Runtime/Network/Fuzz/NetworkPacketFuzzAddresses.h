#pragma once

#include <vector>

#include "Platform/RakNet/RakNetTypes.h"

// The senders the packet fuzz entry and its seeds pick by index: two clients,
// the connection tester, the master server, the previous facilitator, the
// facilitator and the proxy.
inline std::vector<RakNet::SystemAddress> NetworkPacketFuzzAddresses()
{
    std::vector<RakNet::SystemAddress> addresses;
    for (const char* text : {"127.0.0.1|4001", "127.0.0.1|4002", "127.0.0.3|10737", "127.0.0.4|23466", "127.0.0.5|50005", "127.0.0.6|50005",
                             "127.0.0.7|10746"})
    {
        RakNet::SystemAddress address;
        address.FromString(text);
        addresses.push_back(address);
    }
    return addresses;
}
