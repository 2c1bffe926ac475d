#include "Runtime/Strings/Format.h"

#include <gtest/gtest.h>

TEST(Format, FormatsLikePrintf)
{
    EXPECT_EQ(Format("level%d", 3), "level3");
}
