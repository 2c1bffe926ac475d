/*
 * Checks that compiled C++ bodies of Metal shader entry points are found by a hash of their exact
 * source bytes and compute what the shader text asks for. Registration has to come before a
 * lookup, so the lookup helper and the tests that go through a device call it first. Some tests
 * call a body directly with hand-built bindings; others go from device to library, function,
 * pipeline and encoder, then read the buffer back or search the trace. The rest work on text:
 * kernels that must be refused at library creation, and shipped sources whose entry points need
 * bodies.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalShaderReader.h"
#include "Platform/Metal/MslEntry.h"

// KORVA_MSL_FIXTURES and KORVA_MSL_SHIPPED_TEXTS, written by the build.
#include "MslTestPaths.h"

// Called many times in one process, since each FixtureEntry call repeats it, so registering again
// must leave earlier lookups valid.
void KorvaRegisterMsl_metal_tests();

namespace
{
// A file that cannot be opened gives an empty string rather than an error; callers that care have
// to check for it.
std::string ReadText(const std::string& path)
{
    // Binary mode keeps line endings as they are on disk. A translated newline would change the
    // hash and no body would be found.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Registers first, then hashes the fixture afresh, so a test needs no setup of its own. The result
// is null when the text has no entry of that name.
const MslEntryBody* FixtureEntry(const char* name)
{
    KorvaRegisterMsl_metal_tests();
    return FindMslEntry(MslSourceHash(ReadText(KORVA_MSL_FIXTURES "/prelude.metal")), name);
}

// A texture whose texel at (u, v) is (u, v, filter, address mode of s), so a
// test sees what was sampled with which sampler.
class CoordinateTexture : public MslTextureSource
{
public:
    void Sample(const MslSamplerDesc& sampler, const float* coord, float, float* out) const override
    {
        // With magFilter 1 and address mode 4, sampling at (0.25, 0.75) yields (0.25, 0.75, 1, 4).
        out[0] = coord[0], out[1] = coord[1], out[2] = sampler.magFilter, out[3] = sampler.addressModes[0];
    }
    float SampleCompare(const MslSamplerDesc&, const float*, float) const override { return 0.0f; }
    void Read(uint32_t, uint32_t, uint32_t, float* out) const override { out[0] = out[1] = out[2] = out[3] = 0.0f; }
    uint32_t Width(uint32_t) const override { return 4; }
    uint32_t Height(uint32_t) const override { return 4; }
};

// The fixture's constant buffer as MSL lays it out: float3 takes 16 bytes.
struct GlobalsBytes
{
    float mvp[16];
    float scale;
    // Moves tint from byte 68 to byte 80, a multiple of 16 as a float4 needs.
    float pad0[3];
    float tint[4];
    float offset[3];
    // Fills the last 4 of the 16 bytes offset takes, so pair starts at byte 112.
    float pad1;
    float pair[2];
    // Rounds the struct up to 128 bytes, a multiple of its 16-byte alignment; the buffer sizes
    // reported by the entries are compared with this sizeof.
    float pad2[2];
};

TEST(MslPrelude, EntriesRegisterUnderTheirSourceWithTheirInterface)
{
    const MslEntryBody* vertex = FixtureEntry("vertexMain");
    const MslEntryBody* fragment = FixtureEntry("fragmentMain");
    const MslEntryBody* kernel = FixtureEntry("kernelMain");
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(fragment, nullptr);
    ASSERT_NE(kernel, nullptr);
    EXPECT_EQ(FixtureEntry("missing"), nullptr);
    // One byte more is another source.
    EXPECT_EQ(FindMslEntry(MslSourceHash(ReadText(KORVA_MSL_FIXTURES "/prelude.metal") + " "), "vertexMain"), nullptr);
    // Kinds are 0 for vertex, 1 for fragment and 2 for kernel.
    EXPECT_EQ(vertex->kind, 0u);
    EXPECT_EQ(fragment->kind, 1u);
    EXPECT_EQ(kernel->kind, 2u);
    ASSERT_EQ(vertex->varyingCount, 2u);
    ASSERT_EQ(fragment->varyingCount, 2u);
    // Varyings pass between the stages by position in a flat float array, so both stages must list
    // the same names in the same order.
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_STREQ(vertex->varyings[i], fragment->varyings[i]);
    EXPECT_STREQ(vertex->varyings[0], "COLOR0");
    EXPECT_STREQ(vertex->varyings[1], "uv");
    // One bit per colour output: 3 is binary 11, outputs 0 and 1.
    EXPECT_EQ(fragment->colorMask, 3u);
    EXPECT_TRUE(fragment->writesDepth);
    EXPECT_FALSE(vertex->writesDepth);
    EXPECT_EQ(vertex->bufferMask, 1u);
    EXPECT_EQ(vertex->bufferSizes[0], sizeof(GlobalsBytes));
    // Bits 0 and 1 again, here for buffer slots. Slot 0 is the word array the kernel writes by
    // index and reports size 0; slot 1 holds the constants.
    EXPECT_EQ(kernel->bufferMask, 3u);
    EXPECT_EQ(kernel->bufferSizes[0], 0u);
    EXPECT_EQ(kernel->bufferSizes[1], sizeof(GlobalsBytes));
}

// Calls the bodies directly, with no device or encoder between. The inputs are small binary
// fractions, so the float results can be compared exactly.
TEST(MslPrelude, EntriesRunAsWritten)
{
    const MslEntryBody* vertex = FixtureEntry("vertexMain");
    const MslEntryBody* fragment = FixtureEntry("fragmentMain");
    const MslEntryBody* kernel = FixtureEntry("kernelMain");
    ASSERT_TRUE(vertex != nullptr && fragment != nullptr && kernel != nullptr);
    GlobalsBytes globals = {};
    // Elements 0, 5, 10 and 15 are the diagonal. The matrix is stored by columns, which makes
    // element 12 the x of the last column: position (1, 2, 3, 1) becomes x = 2 * 1 + 1 * 1 = 3.
    for (int i = 0; i < 4; ++i)
        globals.mvp[i * 5] = 2.0f;
    globals.mvp[12] = 1.0f; // x += w
    globals.scale = 3.0f;
    const float tint[4] = {0.5f, 1.0f, 0.25f, 1.0f};
    std::memcpy(globals.tint, tint, sizeof(tint));
    globals.offset[0] = 1.0f, globals.offset[1] = 2.0f, globals.offset[2] = 4.0f;
    globals.pair[0] = 0.25f, globals.pair[1] = 1.0f;
    MslBindings bindings;
    bindings.buffers[0] = &globals;

    // One row of four floats per attribute index. The fixture's inputs sit at 0, 2 and 3; the rows
    // between and after stay zero.
    float attributes[31][4] = {};
    const float position[4] = {1.0f, 2.0f, 3.0f, 1.0f};
    const float color[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    const float uv[4] = {0.25f, 0.75f, 0.0f, 0.0f};
    std::memcpy(attributes[0], position, sizeof(position));
    std::memcpy(attributes[2], color, sizeof(color));
    std::memcpy(attributes[3], uv, sizeof(uv));
    float varyings[8] = {};
    MslVertexInvocation v;
    v.bindings = &bindings;
    v.attributes = attributes;
    v.vertexId = 2;
    v.varyings = varyings;
    vertex->vertex(v);
    // xyz of (3, 4, 6, 2) halved; w kept.
    const float expectedPosition[4] = {1.5f, 2.0f, 3.0f, 2.0f};
    // Four floats per varying. The colour is (1, 1, 1, 0.5) times tint, (0.5, 1, 0.25, 0.5); uv
    // starts at element 4 and its two unused floats are zero.
    const float expectedVaryings[8] = {0.5f, 1.0f, 0.25f, 0.5f, 2.75f, 4.25f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v.position[i], expectedPosition[i]) << i;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(varyings[i], expectedVaryings[i]) << i;

    const CoordinateTexture texture;
    bindings.textures[0] = &texture;
    // Both values differ from those of the sampler written in the shader, so mixing up the two
    // samplers would show in the third and fourth components.
    bindings.samplers[0].magFilter = 1;
    bindings.samplers[0].addressModes[0] = 4;
    const float fragmentVaryings[8] = {1.0f, 1.0f, 1.0f, 1.0f, 0.25f, 0.75f, 0.0f, 0.0f};
    MslFragmentInvocation f;
    f.bindings = &bindings;
    f.varyings = fragmentVaryings;
    f.position[2] = 0.625f;
    fragment->fragment(f);
    EXPECT_FALSE(f.discarded);
    // The bound sampler at uv plus twice the constexpr one (nearest, repeat) at uv.yx.
    const float expectedColor[4] = {0.25f + 1.5f, 0.75f + 0.5f, 1.0f + 0.0f, 4.0f + 4.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.colors[0][i], expectedColor[i]) << i;
    // inside = (uv < 0.5, uv < pair) = (1, 0, 0, 1); yzw - xyz clamped = (0, 0, 1).
    const float expectedSecond[4] = {0.0f, 0.0f, 1.0f, 7.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.colors[1][i], expectedSecond[i]) << i;
    EXPECT_EQ(f.depth, 0.625f);
    // Same uv with a colour alpha of 0, which the fixture discards.
    const float transparent[8] = {1.0f, 1.0f, 1.0f, 0.0f, 0.25f, 0.75f, 0.0f, 0.0f};
    f.varyings = transparent;
    fragment->fragment(f);
    EXPECT_TRUE(f.discarded);
    // The invocation is reused on purpose: discarded is still true from the last call, so the body
    // must clear it for an opaque fragment.
    f.varyings = fragmentVaryings;
    fragment->fragment(f);
    EXPECT_FALSE(f.discarded);

    uint32_t values[16] = {};
    // Slot 0 changes from the constants to the output words, because the kernel expects its
    // constants in slot 1.
    bindings.buffers[0] = values;
    bindings.buffers[1] = &globals;
    MslKernelInvocation k;
    k.bindings = &bindings;
    // The row stride is the group width: thread (5, 1) writes word 1 * 8 + 5 = 13, with value x +
    // 100 * y + scale = 5 + 100 + 3.
    k.threadsPerGroup[0] = 8;
    k.threadInGrid[0] = 5, k.threadInGrid[1] = 1;
    kernel->kernel(k);
    EXPECT_EQ(values[13], 5u + 100u + 3u);
}

// A library attaches the bodies compiled from its exact bytes; a source
// without any still has its functions, bodiless.
TEST(MslPrelude, LibrariesAttachTheBodiesOfTheirSource)
{
    KorvaRegisterMsl_metal_tests();
    const AutoreleasePool pool;
    MTLDevice* device = new MTLDevice();
    const std::string source = ReadText(KORVA_MSL_FIXTURES "/prelude.metal");
    // The added newline changes nothing in the shader's meaning but gives another hash, so the
    // second library must have functions with no body.
    for (const std::string& text : {source, source + "\n"})
    {
        NSError* error = nullptr;
        MTLLibrary* library = device->newLibraryWithSource_options_error(text.c_str(), nullptr, &error);
        ASSERT_NE(library, nullptr);
        for (const char* name : {"vertexMain", "fragmentMain", "kernelMain"})
        {
            MTLFunction* function = library->newFunctionWithName(name);
            ASSERT_NE(function, nullptr) << name;
            EXPECT_EQ(function->Body(), text == source ? FindMslEntry(MslSourceHash(source), name) : nullptr) << name;
            // Without this, the line above would also pass if the lookup for the original text
            // returned null.
            EXPECT_EQ(function->Body() != nullptr, text == source) << name;
            function->release();
        }
        library->release();
    }
    device->release();
}

// Every thread of every group runs in order (groups, then threads, x first),
// so where threads write the same word the last in that order wins; a kernel
// without a compiled body is traced, not run.
TEST(MslPrelude, DispatchesRunEveryThreadInOrder)
{
    KorvaRegisterMsl_metal_tests();
    // The trace and the error count read below should come from this test's own calls.
    ResetMetalStandInForTests();
    const AutoreleasePool pool;
    MTLDevice* device = new MTLDevice();
    MTLCommandQueue* queue = device->newCommandQueue();
    const std::string source = ReadText(KORVA_MSL_FIXTURES "/prelude.metal");
    for (const std::string& text : {source, source + "\n"})
    {
        NSError* error = nullptr;
        MTLLibrary* library = device->newLibraryWithSource_options_error(text.c_str(), nullptr, &error);
        MTLFunction* kernel = library->newFunctionWithName("kernelMain");
        auto* descriptor = static_cast<MTLComputePipelineDescriptor*>(
            static_cast<const MTLClassHandle*>(MetalStandInBundle()->ClassNamed("MTLComputePipelineDescriptor"))->New());
        // The descriptor, function and library are released before the pipeline is used, so the
        // pipeline must keep what it needs of them.
        descriptor->setComputeFunction(kernel);
        MTLComputePipelineState* pipeline = device->newComputePipelineStateWithDescriptor_error(descriptor, &error);
        descriptor->release();
        kernel->release();
        library->release();
        ASSERT_NE(pipeline, nullptr);
        GlobalsBytes globals = {};
        // A nonzero scale makes the smallest value the kernel writes 7, so a word of 0 means no
        // thread wrote it.
        globals.scale = 7.0f;
        MTLBuffer* values = device->newBufferWithLength_options(16 * 4, 0);
        MTLBuffer* constants = device->newBufferWithBytes_length_options(&globals, sizeof(globals), 0);
        MTLCommandBuffer* commandBuffer = queue->commandBuffer();
        MTLComputeCommandEncoder* encoder = commandBuffer->computeCommandEncoder();
        encoder->setComputePipelineState(pipeline);
        encoder->setBuffer_offset_atIndex(values, 0, 0);
        encoder->setBuffer_offset_atIndex(constants, 0, 1);
        // Sixteen threads write twelve words. Word 5 first gets 5 + 7 = 12 from thread (5, 0) of
        // group (1, 0), then 1 + 100 + 7 = 108 from thread (1, 1) of group (0, 1). Words 12 to 15
        // stay untouched.
        encoder->dispatchThreadgroups_threadsPerThreadgroup(MTLSize{2, 2, 1}, MTLSize{4, 1, 1});
        encoder->endEncoding();
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
        uint32_t words[16];
        std::memcpy(words, values->Storage(), sizeof(words));
        if (text == source)
        {
            // index y * 4 + x: the second row of groups overwrites 4 to 7.
            for (uint32_t i = 0; i < 12; ++i)
                EXPECT_EQ(words[i], i < 4 ? i + 7 : (i - 4) + 100 + 7) << i;
            EXPECT_EQ(words[12], 0u);
        }
        else
        {
            EXPECT_EQ(words[0], 0u);
            bool traced = false;
            for (const std::string& line : TakeMetalTrace())
                traced = traced || line.find("dispatch not run: function kernelMain has no compiled body") != std::string::npos;
            EXPECT_TRUE(traced);
        }
        values->release();
        constants->release();
        pipeline->release();
    }
    queue->release();
    device->release();
    // Holds for both texts: a dispatch without a body leaves a trace line but must not count as a
    // validation error.
    EXPECT_EQ(MetalValidationErrorCount(), 0);
}

// Threads of a group run one after another: a kernel that shares memory or
// waits at a barrier is refused at library creation, with its line.
TEST(MslPrelude, KernelsSharingThreadgroupMemoryAreRefused)
{
    const AutoreleasePool pool;
    MTLDevice* device = new MTLDevice();
    const struct
    {
        const char* source;
        // Null means the source must be accepted. The second case starts with an empty line to
        // show that the reported line follows the kernel.
        const char* error;
    } kCases[] = {
        {"kernel void k(threadgroup float* shared [[threadgroup(0)]], uint i [[thread_position_in_grid]]) { shared[i] = 0; }\n",
         "program_source:1: error: kernel 'k' uses threadgroup memory or barriers, which the stand-in GPU does not run"},
        {"\nkernel void k(device float* out [[buffer(0)]]) { threadgroup_barrier(mem_flags::mem_threadgroup); out[0] = 1; }\n",
         "program_source:2: error: kernel 'k' uses threadgroup memory or barriers, which the stand-in GPU does not run"},
        {"kernel void k(device float* out [[buffer(0)]]) { out[0] = 1; }\n", nullptr},
    };
    for (const auto& c : kCases)
    {
        NSError* error = nullptr;
        MTLLibrary* library = device->newLibraryWithSource_options_error(c.source, nullptr, &error);
        EXPECT_EQ(library == nullptr, c.error != nullptr) << c.source;
        // The error is checked for null first, so a missing one does not crash the test.
        if (c.error != nullptr && error != nullptr)
        {
            EXPECT_EQ(error->localizedDescription(), c.error);
        }
        MTLRelease(library);
    }
    device->release();
}

// Every entry point of the texts that ship has a compiled body.
TEST(MslPrelude, EveryShippedTextRunsCompiled)
{
    KorvaRegisterMsl_metal_tests();
    const char* const kTexts[] = {KORVA_MSL_SHIPPED_TEXTS};
    for (const char* path : kTexts)
    {
        const std::string source = ReadText(path);
        // Stops on a path that could not be read, which ReadText would otherwise turn into an
        // empty source.
        ASSERT_FALSE(source.empty()) << path;
        MslInterface shader;
        std::string reason;
        int64_t line = 0;
        ASSERT_TRUE(ReadMslInterface(source, shader, reason, line)) << path << ":" << line << ": " << reason;
        // With no entry points the loop below would have nothing to check and the text would pass
        // unnoticed.
        EXPECT_FALSE(shader.entryPoints.empty()) << path;
        // Names come from the text itself and the hash from the same bytes, so an edited shader
        // whose bodies were not compiled again fails here.
        for (const MslEntryPoint& entry : shader.entryPoints)
            EXPECT_NE(FindMslEntry(MslSourceHash(source), entry.name), nullptr) << path << ": " << entry.name;
    }
}
} // namespace
