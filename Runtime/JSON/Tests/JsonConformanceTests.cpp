#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Strings/EngineString.h"

#include "Runtime/JSON/JsonReadTransfer.h"
#include "Runtime/JSON/Tests/Common/JsonConformanceCases.h"
#include "tools/TestSupport/LogRecorder.h"

TEST(JsonConformance, RefusedTextsReadNothingAndAcceptedOnesReadTheirValue)
{
    for (const JsonConformanceCase& c : JsonConformanceCases())
    {
        SCOPED_TRACE(c.name);
        for (const bool inPlace : {false, true})
        {
            std::vector<char> text(c.text.begin(), c.text.end());
            text.push_back('\0');
            LogRecorder log;
            const uint64_t refusedBefore = GetJsonRefusedTextCount();
            JsonReadTransfer transfer(text.data(), 0, MemLabel::TempAlloc, inPlace);
            EngineString value = "unchanged";
            transfer.TransferString(value, "v");
            int32_t number = 77;
            transfer.TransferSInt32(number, "v");
            if (c.expected == nullptr)
            {
                EXPECT_TRUE(transfer.GetRoot().IsNull());
                EXPECT_FALSE(transfer.DidReadLastProperty());
                EXPECT_EQ(value, "unchanged");
                EXPECT_EQ(number, 77);
                EXPECT_EQ(GetJsonRefusedTextCount(), refusedBefore + 1);
            }
            else
            {
                EXPECT_TRUE(transfer.GetRoot().IsObject());
                EXPECT_TRUE(transfer.DidReadLastProperty());
                EXPECT_EQ(value, c.expected);
                EXPECT_EQ(GetJsonRefusedTextCount(), refusedBefore);
            }
            EXPECT_EQ(log.Size(), 0u);
        }
    }
}

TEST(JsonConformance, NestingIsLimitedForBareArraysToo)
{
    for (const int levels : {512, 513})
    {
        const std::string text = std::string(levels, '[') + std::string(levels, ']');
        JsonReadTransfer transfer(text.c_str(), 0, MemLabel::TempAlloc, false);
        EXPECT_EQ(transfer.GetRoot().IsArray(), levels == 512) << levels;
    }
}
