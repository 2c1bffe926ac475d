/*
 * Converts addresses and GUIDs to and from text and supplies the millisecond clock.
 */
#include "Platform/RakNet/RakNetTypes.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace RakNet
{
std::string SystemAddress::ToString(bool withPort) const
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr address{};
    address.s_addr = binaryAddress;
    inet_ntop(AF_INET, &address, text, sizeof(text));
    std::string result = text;
    if (withPort)
        result += "|" + std::to_string(port);
    return result;
}

bool SystemAddress::FromString(const char* text)
{
    if (text == nullptr)
        return false;
    const char* bar = std::strchr(text, '|');
    const std::string host = bar != nullptr ? std::string(text, bar) : std::string(text);
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) != 1)
        return false;
    // Text without a bar keeps the port the address already had.
    uint16_t newPort = port;
    if (bar != nullptr)
    {
        char* end = nullptr;
        const unsigned long value = std::strtoul(bar + 1, &end, 10);
        // Refuses a bar with no digits, trailing characters and ports above 65535.
        if (end == bar + 1 || *end != '\0' || value > 0xFFFFu)
            return false;
        newPort = static_cast<uint16_t>(value);
    }
    // Both members change after all checks, so a failure leaves them as they were.
    binaryAddress = address.s_addr;
    port = newPort;
    return true;
}

std::string RakNetGUID::ToString() const
{
    return std::to_string(g);
}

uint64_t GetTime()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
} // namespace RakNet
