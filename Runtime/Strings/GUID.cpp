/*
 * Makes 128-bit GUIDs and writes them as hexadecimal text. NewGUID takes 16 random bytes from the
 * platform or, when that fails, logs an error and mixes them from the clock, the process id and a
 * counter. The bytes are copied unchanged into the four words, so the text form depends on the
 * machine's byte order.
 */
#include "Runtime/Strings/GUID.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "Platform/CoreFoundation/UUID.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Advances the caller's state and scrambles a copy of it, so repeated calls on one state give a
// sequence.
uint64_t SplitMix64(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Used only when the kernel gives no random bytes: distinct within the process and
// unlikely to repeat across processes, so callers that retry on a clash still progress.
void FillFallbackBytes(uint8_t bytes[16])
{
    static std::atomic<uint64_t> s_Counter{0};
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t state = static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
    state ^= static_cast<uint64_t>(getpid()) << 40;
    // Separates calls that see the same clock reading; the atomic counter gives each thread's call
    // its own number.
    state += s_Counter.fetch_add(1, std::memory_order_relaxed) * 0xD1B54A32D192ED03ull;
    uint64_t words[2] = {SplitMix64(state), SplitMix64(state)};
    memcpy(bytes, words, 16);
}
} // namespace

void NewGUID(GUID& guid)
{
    uint8_t bytes[16];
    if (!CreateRandomUUIDBytes(bytes))
    {
        ErrorString("NewGUID: the system gave no random bytes; the GUID is made from the clock instead.");
        FillFallbackBytes(bytes);
    }
    memcpy(guid.data, bytes, sizeof(guid.data));
}

std::string GUIDToString(const GUID& guid)
{
    static const char kHexDigits[] = "0123456789abcdef";
    std::string result(32, '0');
    for (int word = 0; word < 4; ++word)
    {
        uint32_t value = guid.data[word];
        for (int digit = 0; digit < 8; ++digit)
        {
            result[word * 8 + digit] = kHexDigits[value & 0xF];
            value >>= 4;
        }
    }
    return result;
}
