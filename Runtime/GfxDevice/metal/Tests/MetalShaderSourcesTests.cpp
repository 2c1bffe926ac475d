/*
 * Reads the embedded blit and clear shader texts with the MSL interface reader and checks the
 * attribute numbers and binding indices found in them, then builds both clear programs from source
 * on the fixture's device. Reading the texts needs no device, so a failure in the first part
 * points at the text, not at program creation.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalShaderReader.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalShaderSources.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestDevice.h"

namespace
{
using MetalShaderSources = MetalTestDevice;

// The embedded blit and clear sources hold the entry points, inputs and
// bindings the final blit and the clear quad use.
TEST_F(MetalShaderSources, BlitAndClearSourcesHoldTheirEntryPoints)
{
    MslInterface blit;
    std::string reason;
    int64_t line = 0;
    ASSERT_TRUE(ReadMslInterface(kMetalBlitSource, blit, reason, line)) << reason << " at " << line;
    ASSERT_NE(blit.FindEntryPoint("vprog"), nullptr);
    EXPECT_EQ(blit.FindEntryPoint("vprog")->attributes, (std::vector<uint32_t>{0}));
    const MslEntryPoint* fshader = blit.FindEntryPoint("fshader");
    ASSERT_NE(fshader, nullptr);
    // An ASSERT, because the lines below index parameters[1]; with fewer parameters the test has
    // to stop here.
    ASSERT_EQ(fshader->parameters.size(), 2u);
    EXPECT_EQ(fshader->parameters[1].attribute, "texture");
    EXPECT_EQ(fshader->parameters[1].index, 0);
    ASSERT_EQ(blit.samplers.size(), 1u);
    EXPECT_EQ(blit.samplers[0].name, "blit_tex_sampler");

    MslInterface clear;
    ASSERT_TRUE(ReadMslInterface(kMetalClearSource, clear, reason, line)) << reason << " at " << line;
    const MslEntryPoint* vertex = clear.FindEntryPoint("mtlClearVertexShader");
    ASSERT_NE(vertex, nullptr);
    // The whole list is compared, so an additional vertex input fails here just as a missing one
    // does.
    EXPECT_EQ(vertex->attributes, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(vertex->parameters[0].type, "constant Globals_Type&");
    EXPECT_EQ(vertex->parameters[0].index, 0);
    ASSERT_NE(clear.FindEntryPoint("mtlClearFragmentShader"), nullptr);
    EXPECT_EQ(clear.FindStruct("Globals_Type")->members[0].name, "glstate_matrix_mvp");

    // Both clear programs come from the whole text.
    const AutoreleasePool pool;
    // Declared after the pool, so both programs are destroyed before it drains, and before
    // TearDown counts live objects.
    GpuProgramMetal vertexProgram, fragmentProgram;
    EXPECT_TRUE(
        vertexProgram.CreateFromSource(*m_Device, m_Classes, 1, kMetalClearSource, std::strlen(kMetalClearSource), "mtlClearVertexShader"));
    EXPECT_TRUE(fragmentProgram.CreateFromSource(*m_Device, m_Classes, 2, kMetalClearSource, std::strlen(kMetalClearSource),
                                                 "mtlClearFragmentShader"));
    // The stage is the number given as the third argument above.
    EXPECT_EQ(fragmentProgram.m_Stage, 2);
}
} // namespace
