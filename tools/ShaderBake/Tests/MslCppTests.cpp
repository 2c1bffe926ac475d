/*
 * Compares C++ text made from Metal source with the expected text; the result is searched, not
 * compiled. RewriteMslForCpp is tested alone for literals and the library include. WriteMslCpp
 * takes pairs of text and name plus a suffix, and gives either one C++ text that registers the
 * entry points or an error. Its output is checked by substrings and counts that are exact to the
 * space, so a change of spacing in the generator can fail them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/ShaderBake/MslCpp.h"

namespace
{
TEST(MslCpp, FloatingLiteralsTakeTheFloatSuffix)
{
    // A point or an exponent makes a literal floating, so 3, 7u and 0x1F stay as they are, the
    // last despite its final F. The h suffix is replaced because C++ has none, and a bare 1.0
    // would be a double there. Digits within names such as half2x2_1 and text in comments are left
    // alone.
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
    // Just the directive goes: its line break and indentation stay, so later lines keep their
    // numbers. Macro bodies are rewritten like other code.
    EXPECT_EQ(RewriteMslForCpp("#include <metal_stdlib>\nusing namespace metal;\n#define K 1.5\n  #  include  <metal_stdlib>\nx = 1.0;\n"),
              "\nusing namespace metal;\n#define K 1.5f\n  \nx = 1.0f;\n");
}
} // namespace

namespace
{
size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    // The search resumes one character on, so overlapping matches count: "aa" is found twice in
    // "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

const char kVariantText[] =
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "struct Globals { float4 _Color; };\n"
    "struct In { float4 position [[attribute(0)]]; };\n"
    "struct Out { float4 position [[position]]; float4 color [[user(COLOR0)]]; };\n"
    "vertex Out vertexMain(In input [[stage_in]], constant Globals& g [[buffer(0)]],\n"
    "                      const device float4* extra [[buffer(1)]]) { Out o; o.position = input.position; o.color = g._Color; "
    "return o; }\n"
    "fragment half4 fragmentMain(Out input [[stage_in]]) { return half4(input.color); }\n";

TEST(MslCpp, TheTextCompilesWithoutAttributesOrQualifiers)
{
    std::string code, error;
    ASSERT_TRUE(WriteMslCpp({{kVariantText, "variant.metal"}}, "t", code, error)) << error;
    EXPECT_EQ(Count(code, "[["), 0u);
    // Removed words leave their surrounding spaces, hence the gap before the comma and the double
    // space where device stood.
    EXPECT_NE(code.find("Out vertexMain(In input , const Globals& g ,\n                      const  float4* extra )"), std::string::npos)
        << code;
    EXPECT_NE(code.find(" half4 fragmentMain(Out input )"), std::string::npos);
    EXPECT_NE(code.find("#line 1 \"variant.metal\"\n\nusing namespace metal;"), std::string::npos);
    // The reference is read whole, the pointer as far as the text indexes it.
    EXPECT_NE(code.find("*static_cast<const Globals*>(invocation.bindings->buffers[0])"), std::string::npos);
    EXPECT_NE(code.find("static_cast<const float4*>(invocation.bindings->buffers[1])"), std::string::npos);
    EXPECT_NE(code.find("kVaryings_vertexMain[] = {\"COLOR0\"}"), std::string::npos);
    // One registration for each entry point, vertexMain and fragmentMain.
    EXPECT_EQ(Count(code, "RegisterMslEntry("), 2u);
    EXPECT_NE(code.find("void KorvaRegisterMsl_t()\n"), std::string::npos);
}

// Each variant is a source of its own bytes, in its own namespace, its
// keywords undefined after it; the same bytes twice are written once.
TEST(MslCpp, TwoVariantsAreTwoSources)
{
    const std::string plain = kVariantText;
    const std::string red = "#define KORVA_TEST_RED 1\n" + plain;
    std::string code, error;
    // The suffix "two" goes into the namespaces and the registering function's name, which keeps
    // the outputs of separate calls apart.
    ASSERT_TRUE(WriteMslCpp({{plain, "a(entry 0)"}, {plain, "a(entry 1)"}, {red, "a(entry 2)"}}, "two", code, error)) << error;
    EXPECT_EQ(Count(code, "\nnamespace korva_msl_two_0\n{"), 1u);
    // Numbers count distinct texts, not inputs: the repeated plain text takes none, so the third
    // input gets 1.
    EXPECT_EQ(Count(code, "\nnamespace korva_msl_two_1\n{"), 1u);
    EXPECT_EQ(Count(code, "\nnamespace korva_msl_two_2\n{"), 0u);
    // Two distinct texts with two entry points each make 4; writing the repeated one again would
    // make 6.
    EXPECT_EQ(Count(code, "RegisterMslEntry("), 4u);
    EXPECT_EQ(Count(code, "#undef KORVA_TEST_RED\n"), 1u);
    EXPECT_LT(code.find("#undef KORVA_TEST_RED"), code.find("void KorvaRegisterMsl_two()"));
}

TEST(MslCpp, EntriesNoThunkCanCallAreRefusedWithTheirLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } kCases[] = {
        {"kernel void k(threadgroup float* shared [[threadgroup(0)]]) {}\n",
         "x.metal:1: entry point 'k': the parameter 'shared' has the attribute 'threadgroup', which the stand-in does not give"},
        {"struct O { float4 p [[position]]; };\n\nfragment float4 f(O input [[stage_in]], uint mask [[sample_mask]]) { return 0; }\n",
         "x.metal:3: entry point 'f': the parameter 'mask' has the attribute 'sample_mask', which the stand-in does not give"},
        {"struct O { float4 c [[color(9)]]; };\nfragment O f() { O o; return o; }\n",
         "x.metal:2: entry point 'f': the output member 'c' has the attribute 'color(9)', which the stand-in does not take"},
        {"vertex float4 v( {\n", "x.metal:1: "},
    };
    for (const auto& c : kCases)
    {
        std::string code, error;
        EXPECT_FALSE(WriteMslCpp({{c.text, "x.metal"}}, "x", code, error)) << c.text;
        // Compares the start of the message, so more text may follow the expected part.
        EXPECT_EQ(error.compare(0, strlen(c.error), c.error), 0) << error;
    }
}
} // namespace
