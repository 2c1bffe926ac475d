#include <gtest/gtest.h>

#include <string>

#include "tools/ShaderBake/MslCpp.h"

namespace
{
TEST(MslCpp, FloatingLiteralsTakeTheFloatSuffix)
{
    const struct
    {
        const char* msl;
        const char* cpp;
    } kCases[] = {
        {"x = 1.0;", "x = 1.0f;"},
        {"x = 1.0f + 2.5F;", "x = 1.0f + 2.5F;"},
        {"h = half4(1.0h, 0.5H, .25, 3.);", "h = half4(1.0f, 0.5f, .25f, 3.f);"},
        {"e = 1e5 + 2.5e-3 + 1E+2f;", "e = 1e5f + 2.5e-3f + 1E+2f;"},
        {"i = 3 + 0x1F + 7u;", "i = 3 + 0x1F + 7u;"},
        {"float4 x1 = half2x2_1 + v.x * 0.5;", "float4 x1 = half2x2_1 + v.x * 0.5f;"},
        {"a = b-1.5;", "a = b-1.5f;"},
        {"// 1.0 stays\nc = 2.0; /* 0.5 too */", "// 1.0 stays\nc = 2.0f; /* 0.5 too */"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(RewriteMslForCpp(c.msl), c.cpp) << c.msl;
}

TEST(MslCpp, TheLibraryIncludeBecomesAnEmptyLine)
{
    EXPECT_EQ(RewriteMslForCpp("#include <metal_stdlib>\nusing namespace metal;\n#define K 1.5\n  #  include  <metal_stdlib>\nx = 1.0;\n"),
              "\nusing namespace metal;\n#define K 1.5f\n  \nx = 1.0f;\n");
}
} // namespace
