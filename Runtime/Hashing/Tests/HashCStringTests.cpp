#include "Runtime/Hashing/HashCString.h"

#include <gtest/gtest.h>

namespace
{
// The avalanche finish that follows the FNV-1a loop.
uint32_t Finish(uint32_t h)
{
    h += h << 13;
    h ^= h >> 7;
    h += h << 3;
    h ^= h >> 17;
    h += h << 5;
    return h;
}
} // namespace

TEST(HashCString, FinishesThePublishedFnv1aValues)
{
    // Published 32-bit FNV-1a results of ASCII texts.
    const struct
    {
        const char* text;
        uint32_t fnv1a;
    } kCases[] = {
        {"", 0x811C9DC5u},
        {"a", 0xE40C292Cu},
        {"foobar", 0xBF9CF968u},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(HashCString(c.text), Finish(c.fnv1a)) << '"' << c.text << '"';
    EXPECT_EQ(HashCString(nullptr), HashCString(""));
}

TEST(HashCString, HighBytesAreSignExtended)
{
    // 0xE9 enters the state as 0xFFFFFFE9.
    const uint32_t signExtended = Finish((0x811C9DC5u ^ 0xFFFFFFE9u) * 16777619u);
    const uint32_t zeroExtended = Finish((0x811C9DC5u ^ 0x000000E9u) * 16777619u);
    EXPECT_EQ(HashCString("\xE9"), signExtended);
    EXPECT_NE(HashCString("\xE9"), zeroExtended);

    // The text stops at its terminator.
    EXPECT_EQ(HashCString("ab\0cd"), HashCString("ab"));
}
