// Key codes and their names: the table, both conversions and the name map.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Runtime/Input/KeyCodes.h"

namespace
{
TEST(KeyCodes, NamesAndCodes)
{
    struct Case
    {
        const char* name;
        int32_t code;
    };
    // The cases sit mostly at the edges of each block of codes. Numbered joysticks have 20 buttons
    // each from 350 on, so button 19 of joystick 11 is 350 + 10 * 20 + 19 = 569.
    const Case cases[] = {
        {"backspace", 8},
        {"space", 32},
        {"!", 33},
        {"0", 48},
        {"@", 64},
        {"[", 91},
        {"`", 96},
        {"a", 97},
        {"z", 122},
        {"delete", 127},
        {"world 0", 160},
        {"world 95", 255},
        {"[0]", 256},
        {"[+]", 270},
        {"enter", 271},
        {"equals", 272},
        {"left", 276},
        {"page down", 281},
        {"f1", 282},
        {"f15", 296},
        {"numlock", 300},
        {"left ctrl", 306},
        {"left cmd", 310},
        {"alt gr", 313},
        {"undo", 322},
        {"mouse 0", 323},
        {"mouse 6", 329},
        {"joystick button 0", 330},
        {"joystick button 19", 349},
        {"joystick 1 button 0", 350},
        {"joystick 2 button 0", 370},
        {"joystick 11 button 19", 569},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(KeyNameToCode(c.name), c.code) << c.name;
        EXPECT_STREQ(KeyCodeToName(c.code), c.name) << c.code;
    }
}

// Names must match exactly, with no trimming and no folding of case. 0 means no such name, and a
// code without a name gives an empty string, never null.
TEST(KeyCodes, UnknownNamesAndCodes)
{
    for (const char* name : {"Space", "SPACE", "space ", " space", "", "%", "A", "mouse 7", "joystick 12 button 0", "f16"})
        EXPECT_EQ(KeyNameToCode(name), 0) << '"' << name << '"';
    for (int32_t code : {0, 37, 65, 90, 123, 159, 297, 299, 570, -1, 100000})
        EXPECT_STREQ(KeyCodeToName(code), "") << code;
}

TEST(KeyCodes, EveryNamedCodeHasAUniqueLowerCaseName)
{
    std::set<int32_t> unnamed;
    for (int32_t code : {10, 11, 37})
        unnamed.insert(code);
    for (auto [first, last] : {std::pair{0, 7}, {14, 18}, {20, 26}, {28, 31}, {65, 90}, {123, 126}, {128, 159}, {297, 299}})
    {
        for (int32_t code = first; code <= last; ++code)
            unnamed.insert(code);
    }
    // Guards the lists above against a slip: 3 single codes and 89 from the ranges.
    ASSERT_EQ(unnamed.size(), 92u);

    std::set<std::string> names;
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
    {
        const std::string name = KeyCodeToName(code);
        if (unnamed.count(code) != 0)
        {
            EXPECT_TRUE(name.empty()) << code;
            // The unnamed codes share the empty string, which would fail the check for duplicates
            // below.
            continue;
        }
        ASSERT_FALSE(name.empty()) << code;
        EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
        EXPECT_EQ(name.find("  "), std::string::npos) << name;
        for (char c : name)
            EXPECT_FALSE(c >= 'A' && c <= 'Z') << name;
        // The way back must give the same code, so a name shared by two codes can't pass.
        EXPECT_EQ(KeyNameToCode(name), code) << name;
    }
    // 570 codes less the 92 unnamed ones.
    EXPECT_EQ(names.size(), 478u);
}

// The map is shared by the whole program, so this test must leave it built.
TEST(KeyCodes, TheMapIsBuiltOnceAndFreed)
{
    // The input manager's class initialisation built it for this program.
    ASSERT_EQ(KeyNameToCode("space"), 32);
    // A second build without a free in between must leave the lookups working.
    BuildKeyNameMap();
    EXPECT_EQ(KeyNameToCode("space"), 32);
    FreeKeyNameMap();
    EXPECT_EQ(KeyNameToCode("space"), 0) << "no map, no codes";
    EXPECT_STREQ(KeyCodeToName(32), "space") << "names need no map";
    // Restores the map for tests that run later, and shows that it can be built again after being
    // freed.
    BuildKeyNameMap();
    EXPECT_EQ(KeyNameToCode("joystick 11 button 19"), 569);
}
} // namespace
