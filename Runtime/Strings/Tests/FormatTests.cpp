/*
 * Checks printf-style formatting into strings and into a caller's buffer, and the text made for
 * byte counts. Lengths and unit limits are tried on both sides of their boundaries.
 */
#include "Runtime/Strings/Format.h"

#include <string>

#include <gtest/gtest.h>

TEST(Format, FormatsLikePrintf)
{
    EXPECT_EQ(Format("level%d", 3), "level3");
}

TEST(Format, LongResultsAreCutTo10239Characters)
{
    const std::string longText(12000, 'q');
    struct Case
    {
        size_t length;
        size_t expected;
    };
    // The middle rows straddle the cut: 10239 characters stay whole, 10240 lose one.
    const Case cases[] = {{0, 0}, {10238, 10238}, {10239, 10239}, {10240, 10239}, {12000, 10239}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        const std::string text = longText.substr(0, c.length);
        const EngineString formatted = Format("%s", text.c_str());
        EXPECT_EQ(formatted.size(), c.expected);
        EXPECT_EQ(std::string(formatted.c_str()), text.substr(0, c.expected));
        const TempAllocString temp = FormatEngineString("%s", text.c_str());
        EXPECT_EQ(std::string(temp.c_str()), text.substr(0, c.expected));
    }
}

TEST(FormatBuffer, ReturnsTheWholeLengthAndNeverOverrunsTheBuffer)
{
    char buffer[8];
    memset(buffer, '#', sizeof(buffer));
    // The buffer has 8 bytes but only 4 are offered, so three characters and the terminator fit
    // and buffer[4] keeps its mark. The result counts the full "12-abcdef", which is 9.
    EXPECT_EQ(FormatBuffer(buffer, 4, "%d-%s", 12, "abcdef"), 9);
    EXPECT_STREQ(buffer, "12-");
    EXPECT_EQ(buffer[4], '#');
    // With no buffer the call only measures.
    EXPECT_EQ(FormatBuffer(nullptr, 0, "%s", "four"), 4);
}

TEST(FormatBytes, PicksTheUnitFromHalfAUnitOn)
{
    struct Case
    {
        int64_t count;
        const char* expected;
    };
    // 512 is half of 1024 and already moves to KB, while 524287 stays in KB although it rounds to
    // 512.0. GB is the last unit, so larger counts just grow.
    const Case cases[] = {
        {-1, "Unknown"},         {0, "0 B"},
        {511, "511 B"},          {512, "0.5 KB"},
        {1536, "1.5 KB"},        {524287, "512.0 KB"},
        {524288, "0.5 MB"},      {1048575, "1.0 MB"},
        {536870911, "512.0 MB"}, {536870912, "0.50 GB"},
        {1073741824, "1.00 GB"}, {int64_t(5) << 40, "5120.00 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(FormatBytes(c.count).c_str()), c.expected) << c.count;
}
