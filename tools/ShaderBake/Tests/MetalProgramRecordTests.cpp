/*
 * Builds records from small Metal sources and compares them, or the error text, with values worked
 * out by hand. Two tests draw on one shared source and choose an entry point by name; the last
 * composes a source for each table row. A record must be built before its bindings are checked,
 * since the check reads what the build stored. Refusals are matched by a fragment of the message,
 * so rewording an error can fail a test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "tools/ShaderBake/MetalProgramRecord.h"

namespace
{
// The text holds good entry points beside a refused one, so "vert" and "frag" must build although
// "bad" cannot. The indices have gaps (buffers 2 and 5, textures 1 and 4), so a parameter's
// position in its list cannot pass for its bind index.
const char* const kSource =
    "struct Globals { float4x4 mvp; float3 tint; half level; bool flag; float2 scale; short count; };\n"
    "struct In { float4 position [[attribute(0)]]; float2 texcoord0 [[attribute(3)]]; float3 NORMAL0 [[attribute(1)]]; };\n"
    "struct Out { float4 position [[position]]; };\n"
    "vertex Out vert(In input [[stage_in]], constant Globals& globals [[buffer(2)]], device float* data [[buffer(5)]]) "
    "{ Out o; return o; }\n"
    "fragment half4 frag(Out input [[stage_in]], texture2d<half> mainTex [[texture(1)]], "
    "sampler samplermainTex [[sampler(3)]], texturecube<half> sky [[texture(4)]]) { return half4(1); }\n"
    "struct Bad { float4 where [[attribute(0)]]; };\n"
    "vertex float4 bad(Bad input [[stage_in]]) { return input.where; }\n";

TEST(MetalProgramRecord, BlobsLayoutsAndVertexInputs)
{
    MetalProgramRecord record;
    std::string error;
    ASSERT_TRUE(BuildMetalProgramRecord(kSource, "vert", record, error)) << error;
    uint32_t offset;
    std::memcpy(&offset, record.blob.data(), 4);
    // The blob is a 4-byte offset, the zero-terminated entry name, then the source: 4 + 5 bytes
    // for "vert" and its zero = 9.
    EXPECT_EQ(offset, 9u);
    EXPECT_STREQ(reinterpret_cast<const char*>(record.blob.data() + 4), "vert");
    // The source runs to the very end of the blob; a terminating zero after it would make the
    // strings differ.
    EXPECT_EQ(std::string(record.blob.begin() + offset, record.blob.end()), kSource);
    EXPECT_EQ(record.vertexInputs[0], 0);
    EXPECT_EQ(record.vertexInputs[1], 1);
    EXPECT_EQ(record.vertexInputs[3], 3);
    // No input uses attribute 2. An absent input is -1 because 0 is a real attribute, the one
    // position has.
    EXPECT_EQ(record.vertexInputs[2], -1);

    const auto& buffers = record.parameters.GetConstantBuffers();
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_EQ(buffers[0].bindIndex, 2);
    // mvp 0–64, tint 64–80 (a float3 takes 16), level at 80, flag at 82,
    // scale at 88 (8-aligned), count at 96; 16-aligned size 112.
    EXPECT_EQ(buffers[0].size, 112);
    const auto& values = buffers[0].values.params;
    ASSERT_EQ(values.size(), 6u);
    // The mask lets other flag bits be set without failing the test.
    EXPECT_EQ(values[0].flags & GpuProgramParameters::kValueMatrix, GpuProgramParameters::kValueMatrix);
    const int32_t offsets[6] = {0, 64, 80, 82, 88, 96};
    // The type follows the element, not its width: float4x4, float3 and float2 all give 0, while
    // half gives 3, bool 2 and short 4.
    const int32_t types[6] = {0, 0, 3, 2, 0, 4};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(values[i].index, offsets[i]) << i;
        EXPECT_EQ(values[i].type, types[i]) << i;
    }
    // The named layout the bake stores says the same.
    ASSERT_EQ(record.constantBuffers.size(), 1u);
    EXPECT_EQ(record.constantBuffers[0].name, "globals");
    EXPECT_EQ(record.constantBuffers[0].size, 112);
    ASSERT_EQ(record.constantBuffers[0].members.size(), 6u);
    EXPECT_EQ(record.constantBuffers[0].members[0].columns, 4);
    EXPECT_EQ(record.constantBuffers[0].members[4].offset, 88);
    // A device pointer is listed apart from the constant buffers and keeps its own index, 5, in
    // the parameters.
    ASSERT_EQ(record.buffers.size(), 1u);
    EXPECT_EQ(record.buffers[0].name, "data");
    ASSERT_EQ(record.parameters.GetBufferParams().size(), 1u);
    EXPECT_EQ(record.parameters.GetBufferParams()[0].index, 5);

    MetalProgramRecord fragment;
    ASSERT_TRUE(BuildMetalProgramRecord(kSource, "frag", fragment, error)) << error;
    const auto& textures = fragment.parameters.GetTextureParams();
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[0].samplerIndex, 3); // "sampler" + its name
    // No parameter is called "samplersky", so the texture's index 4 stands in for the sampler's.
    EXPECT_EQ(textures[1].samplerIndex, 4); // its own index
    EXPECT_EQ(textures[1].dimension, 4);
    ASSERT_EQ(fragment.textures.size(), 2u);
    EXPECT_EQ(fragment.textures[0].name, "mainTex");
    EXPECT_EQ(fragment.textures[0].samplerIndex, 3);
    // Globals is declared in the same source, but frag takes no such parameter: the layouts follow
    // the entry point's parameters.
    EXPECT_TRUE(fragment.constantBuffers.empty());
}

TEST(MetalProgramRecord, RefusalsSayWhy)
{
    // Both variables are reused, so each search reads the error as the latest call left it. For
    // "missing" just the result is checked.
    MetalProgramRecord record;
    std::string error;
    EXPECT_FALSE(BuildMetalProgramRecord(kSource, "bad", record, error));
    EXPECT_NE(error.find("'where'"), std::string::npos) << error;
    EXPECT_FALSE(BuildMetalProgramRecord(kSource, "missing", record, error));
    EXPECT_FALSE(BuildMetalProgramRecord("vertex float4 v( { }", "v", record, error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
}
} // namespace

// What the bake refuses: matrices the device cannot write, indices it cannot
// bind, and buffer indices that would collide with the vertex streams.
TEST(MetalProgramRecord, BindingChecksRefuseWhatTheDeviceCannotBind)
{
    // H4 has four rows and columns like the accepted matrix and differs in its element type alone,
    // so a check of the shape would not be enough.
    const std::string head = "struct Out { float4 position [[position]]; };\n"
                             "struct G { float4x4 m; float4 c; };\n"
                             "struct M3 { float3x3 m; };\n"
                             "struct H4 { half4x4 m; };\n";
    const struct
    {
        const char* parameters;
        // Null when the bindings are accepted, otherwise a part of the expected message.
        const char* refusal;
    } kCases[] = {
        {"constant G& g [[buffer(0)]]", nullptr},
        {"constant G& g [[buffer(1)]], device float* data [[buffer(0)]]", nullptr},
        {"constant M3& g [[buffer(0)]]", "'m' is a matrix other than float4x4"},
        {"constant H4& g [[buffer(0)]]", "'m' is a matrix other than float4x4"},
        {"constant G& g [[buffer(31)]]", "bind index 31"},
        {"constant G& g [[buffer(1)]]", "'g' has bind index 1 where 0 comes next"},
        {"constant G& g [[buffer(0)]], device float* data [[buffer(2)]]", "'data' has bind index 2 where 1 comes next"},
        {"constant G& a [[buffer(0)]], constant G& b [[buffer(0)]]", "'b' has bind index 0 where 1 comes next"},
        // Textures bind elsewhere: their indices do not count.
        {"constant G& g [[buffer(0)]], texture2d<float> t [[texture(5)]]", nullptr},
    };
    for (const auto& c : kCases)
    {
        const std::string source = head + "vertex Out v(" + c.parameters + ") { Out o; return o; }\n";
        MetalProgramRecord record;
        std::string error;
        // Even the rows to be refused must build, which shows that the refusal comes from the
        // binding check. Constant and device buffers share one run of indices from 0, in any order
        // of declaration: g at 1 with data at 0 passes, g at 1 alone does not. A repeated index
        // breaks the run too, as after a takes 0 the next must be 1.
        ASSERT_TRUE(BuildMetalProgramRecord(source, "v", record, error)) << c.parameters << ": " << error;
        const bool accepted = CheckMetalProgramBindings(record, error);
        EXPECT_EQ(accepted, c.refusal == nullptr) << c.parameters << ": " << error;
        if (c.refusal != nullptr)
        {
            EXPECT_NE(error.find(c.refusal), std::string::npos) << c.parameters << ": " << error;
        }
    }
}
