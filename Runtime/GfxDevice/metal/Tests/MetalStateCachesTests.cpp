/*
 * Checks how blend, depth, stencil and vertex layout descriptions become cached Metal state
 * objects. Each fixture test starts with a new cache and two functions compiled from a small
 * source. Descriptions are interned first, and the pointers that come back go into pipeline and
 * depth-stencil keys, so equal contents lead to equal keys. Pointer comparisons, the pipeline
 * count and the trace of device calls show whether a lookup made an object or found one. The
 * number tables at the end are tested with no device.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalClasses.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestDevice.h"

namespace
{
// The attribute numbers 0 and 3 have to agree with m_VertexInputs and m_Layout in SetUp and with
// the channel mask in Key.
const char* const kSource = "struct In { float4 position [[attribute(0)]]; float2 uv [[attribute(3)]]; };\n"
                            "struct Out { float4 position [[position]]; };\n"
                            "vertex Out vert(In input [[stage_in]]) { Out o; return o; }\n"
                            "fragment half4 frag(Out input [[stage_in]]) { return half4(1); }\n";

class MetalStateCachesTest : public MetalTestDevice
{
protected:
    void SetUp() override
    {
        MetalTestDevice::SetUp();
        m_Caches = new MetalStateCaches(m_Device, m_Classes);
        // The library and both functions come back owned and are released below. The programs go
        // on using the functions, so SetFunction has to hold a reference of its own.
        MTLLibrary* library = m_Device->newLibraryWithSource_options_error(kSource, nullptr, nullptr);
        MTLFunction* vertex = library->newFunctionWithName("vert");
        MTLFunction* fragment = library->newFunctionWithName("frag");
        m_Vertex.SetFunction(vertex);
        m_Fragment.SetFunction(fragment);
        m_Fragment.label = "Hidden/Frag";
        m_Vertex.m_VertexInputs[0] = 0;
        m_Vertex.m_VertexInputs[3] = 3;
        vertex->release();
        fragment->release();
        library->release();
        // Four floats fill bytes 0 to 15, so uv starts at 16 and its two floats end at 24, the
        // stride that Key gives stream 0.
        m_Layout[0] = {0, 0, 0, 4};  // position: float4
        m_Layout[3] = {0, 16, 0, 2}; // uv: float2
    }
    void TearDown() override
    {
        // The cache and the functions have to go before the base TearDown, which releases the
        // device and compares the live object count with the one from SetUp.
        delete m_Caches;
        m_Vertex.SetFunction(nullptr);
        m_Fragment.SetFunction(nullptr);
        MetalTestDevice::TearDown();
    }

    MetalPipelineKey Key(const GfxBlendState* blend, int32_t samples)
    {
        MetalPipelineKey key = MakeMetalPipelineKey();
        key.vertexProgram = &m_Vertex;
        key.fragmentProgram = &m_Fragment;
        key.channelLayout = m_Layout;
        key.blendState = blend;
        // Bits 0 and 3, for the two channels the vertex function reads.
        key.channelMask = 1u | 8u;
        key.streamStrides[0] = 24;
        key.colorFormats[0] = MTLPixelFormatBGRA8Unorm;
        key.sampleCount = samples;
        key.firstVertexBufferIndex = 1;
        return key;
    }

    // Every target gets the full write mask and source factors of 1, with the rest zero; a
    // pipeline made from this has blending off.
    static GfxBlendState Identity()
    {
        GfxBlendState state = {};
        for (GfxBlendTarget& target : state.targets)
        {
            target.writeMask = 15;
            target.srcColor = 1;
            target.srcAlpha = 1;
        }
        return state;
    }

    MetalStateCaches* m_Caches = nullptr;
    GpuProgramMetal m_Vertex, m_Fragment;
    ChannelInfo m_Layout[kVertexChannelCount] = {};
    const ChannelInfo m_Default = {4, 0, 0, 4};
};

TEST_F(MetalStateCachesTest, EqualDescriptorsInternOnceAndSpareBytesCount)
{
    GfxBlendState blend = Identity();
    const GfxBlendState* first = m_Caches->CreateBlendState(blend);
    EXPECT_EQ(m_Caches->CreateBlendState(blend), first);
    // The spare byte takes part in the comparison, so a description has to be zeroed before it is
    // filled, as Identity does; stray bytes would give a second object for the same state.
    blend.targets[3].spare = 1;
    EXPECT_NE(m_Caches->CreateBlendState(blend), first);
    const GfxDepthState depth = {1, 4};
    EXPECT_EQ(m_Caches->CreateDepthState(depth), m_Caches->CreateDepthState(depth));
}

TEST_F(MetalStateCachesTest, PipelinesFollowBlendingAndSamples)
{
    struct Row
    {
        uint8_t writeMask;
        uint32_t flags;
        int32_t samples;
        bool blending;
        bool alphaToCoverage;
    };
    // Mask 14 turns blending on although the factors are those of the first row. Flag 2 gives
    // alpha to coverage with 4 samples but not with 1.
    const Row rows[] = {{15, 0, 1, false, false}, {14, 0, 1, true, false}, {15, 2, 4, false, true}, {15, 2, 1, false, false}};
    for (const Row& row : rows)
    {
        GfxBlendState blend = Identity();
        blend.targets[0].writeMask = row.writeMask;
        blend.flags = row.flags;
        MTLRenderPipelineState* state = m_Caches->GetRenderPipelineState(Key(m_Caches->CreateBlendState(blend), row.samples), 1, m_Default);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->colorAttachments[0].blendingEnabled, row.blending) << int(row.writeMask);
        EXPECT_EQ(state->colorAttachments[0].writeMask, row.writeMask);
        EXPECT_EQ(state->alphaToCoverageEnabled, row.alphaToCoverage) << row.samples;
        EXPECT_EQ(state->label, "Hidden/Frag");
    }
    // The same key once more makes nothing new.
    const size_t pipelines = m_Caches->PipelineCount();
    // Identity has mask 15 and no flags, so interning returns the first row's blend pointer and,
    // with one sample, the key equals that row's key.
    m_Caches->GetRenderPipelineState(Key(m_Caches->CreateBlendState(Identity()), 1), 1, m_Default);
    EXPECT_EQ(m_Caches->PipelineCount(), pipelines);
    // Each pipeline so far was keyed with m_Fragment, so forgetting that one program empties the
    // cache.
    m_Caches->ForgetProgram(&m_Fragment);
    EXPECT_EQ(m_Caches->PipelineCount(), 0u);
}

TEST_F(MetalStateCachesTest, AFailedKeyIsCachedAndNotRetried)
{
    const AutoreleasePool pool;
    m_Layout[3] = {0, 16, 1, 1}; // a half of dimension 1: invalid
    EXPECT_EQ(MetalVertexFormat(1, 1), 0u);
    const MetalPipelineKey key = Key(nullptr, 1);
    // Drops the calls made by SetUp, so the count below covers just the two lookups.
    TakeMetalTrace();
    EXPECT_EQ(m_Caches->GetRenderPipelineState(key, 1, m_Default), nullptr);
    EXPECT_EQ(m_Caches->GetRenderPipelineState(key, 1, m_Default), nullptr);
    int creations = 0;
    // Each matching line adds 1. Two lookups with one creation show that the null result is kept
    // under its key.
    for (const std::string& line : TakeMetalTrace())
        creations += line.find("newRenderPipelineStateWithDescriptor") != std::string::npos;
    EXPECT_EQ(creations, 1);
}

TEST_F(MetalStateCachesTest, DepthStencilStatesMirrorDepthAndLabelInOrder)
{
    const GfxDepthState* depth = m_Caches->CreateDepthState({1, 4});
    GfxStencilState stencilState = {};
    stencilState.enable = 1;
    stencilState.readMask = 0xFF;
    stencilState.writeMask = 0x0F;
    stencilState.backCompare = 3;
    stencilState.backPass = 2;
    const GfxStencilState* stencil = m_Caches->CreateStencilState(stencilState);

    DepthStencilKey attached = MakeDepthStencilKey();
    attached.depth = depth;
    attached.stencil = stencil;
    attached.hasDepth = 1;
    attached.hasStencil = 1;
    MTLDepthStencilState* first = m_Caches->GetDepthStencilState(attached, true);
    EXPECT_EQ(first->depthCompareFunction, 6u); // greater or equal
    EXPECT_TRUE(first->depthWriteEnabled);
    EXPECT_FALSE(first->hasFrontStencil); // front compare 0, though enabled
    ASSERT_TRUE(first->hasBackStencil);
    EXPECT_EQ(first->back.stencilCompareFunction, 2u);
    EXPECT_EQ(first->back.depthStencilPassOperation, 2u);
    EXPECT_EQ(first->back.writeMask, 0x0Fu);
    EXPECT_EQ(first->label, "DepthState_#0");
    EXPECT_EQ(m_Caches->GetDepthStencilState(attached, true), first);

    // Differs from the first key just in having no depth attached: writes go off although the
    // depth description asks for them. The repeated lookup above took no number, so this state is
    // #1.
    DepthStencilKey noDepth = attached;
    noDepth.hasDepth = 0;
    MTLDepthStencilState* second = m_Caches->GetDepthStencilState(noDepth, true);
    EXPECT_FALSE(second->depthWriteEnabled);
    EXPECT_EQ(second->label, "DepthState_#1");

    // Before 8.1 an inverted projection swaps the faces.
    DepthStencilKey inverted = attached;
    inverted.invertProjection = 1;
    // Only the back compare is set in the description, so the swap shows as a front face present
    // and a back face absent.
    MTLDepthStencilState* swapped = m_Caches->GetDepthStencilState(inverted, false);
    EXPECT_TRUE(swapped->hasFrontStencil);
    EXPECT_FALSE(swapped->hasBackStencil);
}

// Depth compares are mirrored as well as renumbered: 2 (less) becomes 4 (greater) and 4 becomes 6.
// Stencil compares just move down by one, so 3 becomes 2. Both tables give 7 for 0 and for 8.
TEST(MetalStateTables, CompareAndFormatTables)
{
    const uint32_t depth[9] = {7, 0, 4, 2, 6, 1, 5, 3, 7};
    const uint32_t stencil[9] = {7, 0, 1, 2, 3, 4, 5, 6, 7};
    for (uint8_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(MetalDepthCompare(i), depth[i]);
        EXPECT_EQ(MetalStencilCompare(i), stencil[i]);
    }
    EXPECT_EQ(MetalBlendOperation(4), 4u);
    EXPECT_EQ(MetalBlendOperation(35), 0u);
    EXPECT_EQ(MetalBlendFactor(10), 5u);
    EXPECT_EQ(MetalVertexFormat(0, 3), 30u);
    EXPECT_EQ(MetalVertexFormat(1, 4), 27u);
    EXPECT_EQ(MetalVertexFormat(2, 1), 9u);
    EXPECT_EQ(MetalVertexFormat(3, 4), 3u);
    // 0 means that Metal has no vertex format for the pair; a pipeline with such a channel fails,
    // as the half of dimension 1 does above.
    EXPECT_EQ(MetalVertexFormat(3, 1), 0u);
}
} // namespace
