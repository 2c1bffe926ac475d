#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalShaderReader.h"

namespace
{
// Every test starts with a fresh book and ends with no validation error and
// nothing of its own alive.
class MetalStandIn : public ::testing::Test
{
protected:
    // The live count is taken after the reset and before the device and queue exist, so both must
    // be gone again when TearDown compares.
    void SetUp() override
    {
        ResetMetalStandInForTests();
        m_Live = MetalLiveObjectsTotal();
        m_Device = new MTLDevice();
        m_Queue = m_Device->newCommandQueue();
    }
    void TearDown() override
    {
        // Work still in flight could keep objects alive or add validation errors, so the device is
        // drained before the references go and the counts are compared.
        m_Device->WaitUntilIdle();
        m_Queue->release();
        m_Device->release();
        EXPECT_EQ(MetalLiveObjectsTotal(), m_Live);
        // The streamed message is evaluated only when the comparison fails, so a passing test
        // takes no errors here.
        EXPECT_EQ(MetalValidationErrorCount(), m_ExpectedValidation) << (TakeMetalValidationErrors().empty() ? "" : "errors");
    }

    // The caller owns the returned texture and must release it, or the live count in TearDown is
    // off. More than one sample switches the type to multisample; the level count is passed on as
    // given and is not derived from the size.
    MTLTexture* NewTexture(uint32_t format, uint64_t width, uint64_t height, uint64_t samples = 1, uint64_t levels = 1)
    {
        auto* descriptor = static_cast<MTLTextureDescriptor*>(ClassNamed("MTLTextureDescriptor")->New());
        descriptor->pixelFormat = format;
        descriptor->width = width;
        descriptor->height = height;
        descriptor->sampleCount = samples;
        descriptor->mipmapLevelCount = levels;
        descriptor->textureType = samples > 1 ? MTLTextureType2DMultisample : MTLTextureType2D;
        MTLTexture* texture = m_Device->newTextureWithDescriptor(descriptor);
        descriptor->release();
        return texture;
    }

    // An unknown name gives null, as the MTLHeap lookup below expects, so New() may be chained
    // only onto names the bundle has.
    static const MTLClassHandle* ClassNamed(const char* name)
    {
        return static_cast<const MTLClassHandle*>(MetalStandInBundle()->ClassNamed(name));
    }

    // Commits and waits.
    static void Finish(MTLCommandBuffer* commandBuffer)
    {
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
    }

    // Live objects before this test made its own; TearDown compares against it instead of against
    // zero.
    int64_t m_Live = 0;
    // Validation errors that may remain untaken at teardown. It stays 0, so a test that provokes
    // errors has to take them itself.
    int64_t m_ExpectedValidation = 0;
    MTLDevice* m_Device = nullptr;
    MTLCommandQueue* m_Queue = nullptr;
};

TEST_F(MetalStandIn, ObjectsAreCountedAndAutoreleasedByThePoolOfTheirThread)
{
    {
        const AutoreleasePool outer;
        MTLCommandBuffer* kept = nullptr;
        {
            const AutoreleasePool inner;
            MTLCommandBuffer* commandBuffer = m_Queue->commandBuffer();
            // The pool owns one reference and this retain adds a second, so closing the inner pool
            // lowers the count from 2 to 1 instead of destroying the buffer.
            kept = static_cast<MTLCommandBuffer*>(commandBuffer->retain());
            // Nobody retains this second buffer; only the inner pool keeps it alive, so it is the
            // one that disappears at the closing brace.
            m_Queue->commandBuffer();
            EXPECT_EQ(MetalLiveObjects("MTLCommandBuffer"), 2);
        }
        EXPECT_EQ(MetalLiveObjects("MTLCommandBuffer"), 1);
        EXPECT_EQ(kept->retainCount(), 1);
        // Hands the last reference to the outer pool, which is the innermost one open now. The
        // buffer therefore lives until that pool closes, and the count then reaches 0 without an
        // explicit release.
        kept->autorelease();
        EXPECT_EQ(AutoreleasePool::Depth(), 1u);
    }
    EXPECT_EQ(MetalLiveObjects("MTLCommandBuffer"), 0);
    EXPECT_EQ(AutoreleasePool::PendingCount(), 0u);
}

TEST_F(MetalStandIn, DeviceAnswersAreSettable)
{
    EXPECT_EQ(m_Device->name(), "Korva stand-in GPU");
    EXPECT_TRUE(m_Device->supportsFeatureSet(1));
    EXPECT_TRUE(m_Device->supportsFeatureSet(4));
    EXPECT_TRUE(m_Device->supportsTextureSampleCount(2));
    EXPECT_TRUE(m_Device->supportsTextureSampleCount(4));
    EXPECT_FALSE(m_Device->supportsTextureSampleCount(8));
    EXPECT_TRUE(m_Device->respondsToSelector("supportsTextureSampleCount:"));
    EXPECT_EQ(m_Device->maxTotalThreadsPerThreadgroup(), 1024u);
    // From here the answers are changed and asked again. With the sample count query switched off,
    // the device denies having the selector at all, which is what a caller that probes before
    // calling would see.
    m_Device->SetFeatureSet(1, false);
    m_Device->SetAnswersSampleCountQuery(false);
    m_Device->SetName("Other");
    EXPECT_FALSE(m_Device->supportsFeatureSet(1));
    EXPECT_FALSE(m_Device->respondsToSelector("supportsTextureSampleCount:"));
    EXPECT_EQ(m_Device->name(), "Other");
}

TEST_F(MetalStandIn, DescriptorClassesAreFoundByName)
{
    for (const char* name :
         {"MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor", "MTLComputePipelineDescriptor",
          "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor", "MTLRenderPassAttachmentDescriptor",
          "MTLRenderPassColorAttachmentDescriptor", "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor",
          "MTLSamplerDescriptor", "MTLVertexDescriptor", "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor",
          "MTLTextureDescriptor", "MTLCompileOptions"})
        EXPECT_NE(ClassNamed(name), nullptr) << name;
    // A name outside the list gives null instead of a generic object.
    EXPECT_EQ(ClassNamed("MTLHeap"), nullptr);
    MTLObject* pass = ClassNamed("MTLRenderPassDescriptor")->New();
    EXPECT_STREQ(pass->ClassName(), "MTLRenderPassDescriptor");
    pass->release();
}

TEST_F(MetalStandIn, BuffersAndTexturesMoveRealBytes)
{
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    MTLBuffer* buffer = m_Device->newBufferWithBytes_length_options(bytes, sizeof(bytes), 0);
    EXPECT_EQ(std::memcmp(buffer->contents(), bytes, sizeof(bytes)), 0);
    buffer->release();
    // The checks read the trace from its end: the contents call is the last entry and the buffer's
    // creation the one before it, so releasing the buffer must not add an entry. Another traced
    // call between creation and this line would shift both positions.
    const std::vector<std::string> trace = TakeMetalTrace();
    EXPECT_NE(trace.back().find("contents cpu-only"), std::string::npos) << trace.back();
    EXPECT_NE(trace[trace.size() - 2].find("newBufferWithBytes:bytes(8:"), std::string::npos) << trace[trace.size() - 2];

    // A 2 × 2 region of a 4 × 4 level 1 of an 8 × 8 texture, and an ETC2 block.
    MTLTexture* texture = NewTexture(MTLPixelFormatRGBA8Unorm, 8, 8, 1, 4);
    // 2 × 2 texels of 4 bytes are 16 bytes, numbered from 1 so that no written byte equals the
    // zeros around them.
    std::vector<uint8_t> pixels(16);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i + 1);
    texture->replaceRegion_mipmapLevel_withBytes_bytesPerRow(MTLRegionMake2D(2, 2, 2, 2), 1, pixels.data(), 8);
    // Larger than needed: level 1 is 4 × 4 texels, so the read fills 4 rows of 16 bytes.
    std::vector<uint8_t> back(16 * 16, 0);
    texture->getBytes_bytesPerRow_fromRegion_mipmapLevel(back.data(), 16, MTLRegionMake2D(0, 0, 4, 4), 1);
    // Texel (2, 2) starts at row 2 × 16 bytes plus 2 texels × 4 bytes, which is byte 40. The
    // second source row lands one destination row further on, at byte 56.
    EXPECT_EQ(std::memcmp(back.data() + 2 * 16 + 8, pixels.data(), 8), 0);
    EXPECT_EQ(std::memcmp(back.data() + 3 * 16 + 8, pixels.data() + 8, 8), 0);
    EXPECT_EQ(back[0], 0);
    texture->release();

    // 8 × 4 texels are two 4 × 4 blocks side by side, 8 bytes each. The 16 bytes per row thus span
    // one row of blocks, not of texels, and the 9s and 7s tell the two blocks apart.
    MTLTexture* compressed = NewTexture(180, 8, 4);
    const uint8_t block[16] = {9, 9, 9, 9, 9, 9, 9, 9, 7, 7, 7, 7, 7, 7, 7, 7};
    compressed->replaceRegion_mipmapLevel_withBytes_bytesPerRow(MTLRegionMake2D(0, 0, 8, 4), 0, block, 16);
    uint8_t blockBack[16] = {};
    compressed->getBytes_bytesPerRow_fromRegion_mipmapLevel(blockBack, 16, MTLRegionMake2D(0, 0, 8, 4), 0);
    EXPECT_EQ(std::memcmp(block, blockBack, 16), 0);
    compressed->release();
}

// One render pass of each load and store action over a 2 × 1 texture.
TEST_F(MetalStandIn, LoadAndStoreActionsRunOnTheGpuThread)
{
    struct Row
    {
        uint32_t load;
        uint32_t store;
        uint8_t expected;
    };
    // A load action of 2 clears: 0.2 × 255 = 51. A load action of 1 keeps the uploaded 7, and 0
    // leaves the marker byte in place of the old contents. In the last row the clear does run, but
    // a store action of 0 discards its result, so the marker shows again.
    const Row rows[] = {{2, 1, 51}, {1, 1, 7}, {0, 1, kMetalMarkerByte}, {2, 0, kMetalMarkerByte}};
    for (const Row& row : rows)
    {
        // A pool for each row, so that the autoreleased command buffer of one row is gone before
        // the next begins.
        const AutoreleasePool pool;
        MTLTexture* texture = NewTexture(MTLPixelFormatRGBA8Unorm, 2, 1);
        const std::vector<uint8_t> seven(8, 7);
        texture->replaceRegion_mipmapLevel_withBytes_bytesPerRow(MTLRegionMake2D(0, 0, 2, 1), 0, seven.data(), 8);
        auto* pass = static_cast<MTLRenderPassDescriptor*>(ClassNamed("MTLRenderPassDescriptor")->New());
        pass->colorAttachments[0]->setTexture(texture);
        pass->colorAttachments[0]->loadAction = row.load;
        pass->colorAttachments[0]->storeAction = row.store;
        pass->colorAttachments[0]->clearRed = 0.2;
        MTLCommandBuffer* commandBuffer = m_Queue->commandBuffer();
        // The encoder is ended without a draw, so what changes in the texture comes from the load
        // and store actions alone.
        commandBuffer->renderCommandEncoderWithDescriptor(pass)->endEncoding();
        // The pass is released before the command buffer is committed, so the recorded work must
        // not rely on the descriptor still being there.
        pass->release();
        Finish(commandBuffer);
        uint8_t out[8];
        texture->getBytes_bytesPerRow_fromRegion_mipmapLevel(out, 8, MTLRegionMake2D(0, 0, 2, 1), 0);
        // Byte 4 is the red channel of the second texel. Red is the channel the test sets a clear
        // value for, and the second texel shows that the action went past the first.
        EXPECT_EQ(out[4], row.expected) << row.load << " " << row.store;
        texture->release();
    }
}

TEST_F(MetalStandIn, ResolveAveragesTheSamplesAndMipmapsAreBoxFiltered)
{
    const AutoreleasePool pool;
    MTLTexture* multisampled = NewTexture(MTLPixelFormatRGBA8Unorm, 4, 4, 4);
    MTLTexture* resolved = NewTexture(MTLPixelFormatRGBA8Unorm, 4, 4);
    // Samples 10, 20, 30 and 41 average to 25.25 → 25.
    std::vector<uint8_t>& storage = multisampled->Storage(0, 0);
    // The samples of a pixel lie next to each other: sample s of pixel p starts at (p × 4 + s) × 4
    // bytes. Pixel 1, sample 2 is at byte 24 and gets 30 in its four channels.
    for (size_t pixel = 0; pixel < 16; ++pixel)
        for (size_t sample = 0; sample < 4; ++sample)
            std::memset(storage.data() + (pixel * 4 + sample) * 4, sample == 3 ? 41 : static_cast<int>(10 * (sample + 1)), 4);
    auto* pass = static_cast<MTLRenderPassDescriptor*>(ClassNamed("MTLRenderPassDescriptor")->New());
    pass->colorAttachments[0]->setTexture(multisampled);
    pass->colorAttachments[0]->setResolveTexture(resolved);
    // Load action 1 keeps the samples written above; a clear would overwrite them before the
    // resolve. Store action 2 resolves without storing the multisampled texture, which is why its
    // first byte is the marker afterwards.
    pass->colorAttachments[0]->loadAction = 1;
    pass->colorAttachments[0]->storeAction = 2;
    MTLCommandBuffer* commandBuffer = m_Queue->commandBuffer();
    commandBuffer->renderCommandEncoderWithDescriptor(pass)->endEncoding();
    pass->release();
    Finish(commandBuffer);
    EXPECT_EQ(resolved->Storage(0, 0)[0], 25);
    EXPECT_EQ(multisampled->Storage(0, 0)[0], kMetalMarkerByte);

    // Two levels, so level 1 is a single texel: the average of all four, (0 + 1 + 1 + 1) / 4 =
    // 0.75. Cutting off the fraction would give 0, so this value tells rounding from truncation.
    MTLTexture* mipmapped = NewTexture(MTLPixelFormatR8Unorm, 2, 2, 1, 2);
    const uint8_t texels[4] = {0, 1, 1, 1};
    mipmapped->replaceRegion_mipmapLevel_withBytes_bytesPerRow(MTLRegionMake2D(0, 0, 2, 2), 0, texels, 2);
    // The variable can be reused without a release because the pool owns the first command buffer.
    commandBuffer = m_Queue->commandBuffer();
    MTLBlitCommandEncoder* blit = commandBuffer->blitCommandEncoder();
    blit->generateMipmapsForTexture(mipmapped);
    blit->endEncoding();
    Finish(commandBuffer);
    EXPECT_EQ(mipmapped->Storage(0, 1)[0], 1); // 0.75 rounds to 1
    multisampled->release();
    resolved->release();
    mipmapped->release();
}

// The resolve against the average the test computes per pixel: rows whose
// samples are all one texel, equal samples beside unequal ones, a NaN (which
// the average turns into the canonical one) and a negative zero (which it
// makes positive), a depth and a stencil format.
TEST_F(MetalStandIn, ResolveGivesEachPixelTheAverageOfItsSamples)
{
    struct Row
    {
        const char* name;
        uint32_t format;
        // Per pixel of a 3 × 2 target, sample 0 and sample 1 as 16-bit words.
        uint16_t samples[6][2];
        // The resolved pixel as a bit pattern, so that NaN payloads and the sign of zero are
        // compared too.
        uint16_t expected[6];
    };
    // The first three pixels form the upper row of the target, where all samples are equal; the
    // lower row mixes cases. For unorm8, 10 and 21 average to 15.5 and round up to 16. For half,
    // 0.5 (0x3800) and 1.0 (0x3C00) give 0.75 (0x3A00). NaN 0x7D01 becomes 0x7E00 and 0xFD01
    // becomes 0xFE00, so the sign survives, while the smallest subnormal, 0x0001, must not be
    // flushed to zero.
    const Row rows[] = {
        {"unorm8", MTLPixelFormatR8Unorm, {{200, 200}, {200, 200}, {200, 200}, {90, 90}, {10, 21}, {7, 7}}, {200, 200, 200, 90, 16, 7}},
        {"half",
         MTLPixelFormatR16Float,
         {{0x3C00, 0x3C00}, {0x3C00, 0x3C00}, {0x3C00, 0x3C00}, {0x7D01, 0x7D01}, {0x3800, 0x3C00}, {0x8000, 0x8000}},
         {0x3C00, 0x3C00, 0x3C00, 0x7E00, 0x3A00, 0x0000}},
        {"half NaN row",
         MTLPixelFormatR16Float,
         {{0xFD01, 0xFD01}, {0xFD01, 0xFD01}, {0xFD01, 0xFD01}, {0x0001, 0x0001}, {0x0001, 0x0001}, {0x0001, 0x0001}},
         {0xFE00, 0xFE00, 0xFE00, 0x0001, 0x0001, 0x0001}},
    };
    for (const Row& row : rows)
    {
        const AutoreleasePool pool;
        MTLTexture* multisampled = NewTexture(row.format, 3, 2, 2);
        MTLTexture* resolved = NewTexture(row.format, 3, 2);
        // One byte for R8 and two for R16Float. The copies below take that many bytes from the
        // start of a 16-bit word, so for R8 they rely on the low byte coming first, as on a
        // little-endian machine.
        const size_t bytes = MTLGetPixelFormatInfo(row.format).blockBytes;
        std::vector<uint8_t>& storage = multisampled->Storage(0, 0);
        for (size_t pixel = 0; pixel < 6; ++pixel)
            for (size_t sample = 0; sample < 2; ++sample)
                std::memcpy(storage.data() + (pixel * 2 + sample) * bytes, &row.samples[pixel][sample], bytes);
        // Called directly, without queue or command buffer, so the result can be read on the next
        // line without waiting.
        MetalResolveTexture(*multisampled, 0, 0, *resolved, 0, 0);
        for (size_t pixel = 0; pixel < 6; ++pixel)
        {
            // Starts at zero because an R8 pixel fills only one of its two bytes.
            uint16_t value = 0;
            std::memcpy(&value, resolved->Storage(0, 0).data() + pixel * bytes, bytes);
            EXPECT_EQ(value, row.expected[pixel]) << row.name << " pixel " << pixel;
        }
        multisampled->release();
        resolved->release();
    }

    // Depth is averaged as a float; the stencil takes sample 0.
    const AutoreleasePool pool;
    MTLTexture* depth = NewTexture(MTLPixelFormatDepth32Float, 3, 1, 2);
    MTLTexture* depthResolved = NewTexture(MTLPixelFormatDepth32Float, 3, 1);
    // Two neighbouring values make one pixel: 0.25 with 0.25, 0.25 with 0.75, and two negative
    // zeros.
    const float depths[6] = {0.25f, 0.25f, 0.25f, 0.75f, -0.0f, -0.0f};
    std::memcpy(depth->Storage(0, 0).data(), depths, sizeof(depths));
    MetalResolveTexture(*depth, 0, 0, *depthResolved, 0, 0);
    // Read back as integers, because a float comparison would take -0.0 and 0.0 as equal and miss
    // the sign.
    uint32_t depthOut[3];
    std::memcpy(depthOut, depthResolved->Storage(0, 0).data(), sizeof(depthOut));
    EXPECT_EQ(depthOut[0], 0x3E800000u); // 0.25
    EXPECT_EQ(depthOut[1], 0x3F000000u); // 0.5
    EXPECT_EQ(depthOut[2], 0u);
    MTLTexture* stencil = NewTexture(MTLPixelFormatStencil8, 2, 1, 2);
    MTLTexture* stencilResolved = NewTexture(MTLPixelFormatStencil8, 2, 1);
    // Pixel 0 has the samples 3 and 9. An average would be 6, so the expected 3 shows that sample
    // 0 is taken.
    const uint8_t stencils[4] = {3, 9, 4, 4};
    std::memcpy(stencil->Storage(0, 0).data(), stencils, sizeof(stencils));
    MetalResolveTexture(*stencil, 0, 0, *stencilResolved, 0, 0);
    EXPECT_EQ(stencilResolved->Storage(0, 0)[0], 3);
    EXPECT_EQ(stencilResolved->Storage(0, 0)[1], 4);
    for (MTLTexture* texture : {depth, depthResolved, stencil, stencilResolved})
        texture->release();
}

// Clears over every texel of odd-sized targets, each aspect of a combined
// format alone keeping the other's bytes and the padding after the stencil.
TEST_F(MetalStandIn, ClearsWriteEveryTexelAndOnlyTheirAspects)
{
    const AutoreleasePool pool;
    MTLTexture* color = NewTexture(MTLPixelFormatRGBA16Float, 5, 3);
    // The 2.0 has to arrive as 0x4000: a float format is not clamped to 1 as a unorm format would
    // be.
    MetalClearTexture(*color, 0, 0, {1.0, 0.5, 0.0, 2.0});
    const uint16_t halves[4] = {0x3C00, 0x3800, 0x0000, 0x4000};
    for (size_t texel = 0; texel < 15; ++texel)
        EXPECT_EQ(std::memcmp(color->Storage(0, 0).data() + texel * 8, halves, 8), 0) << texel;
    color->release();

    struct Row
    {
        uint32_t format;
        bool clearDepth, clearStencil;
        // Entries beyond the listed bytes are zero and are not compared, since the check stops at
        // the size of the format's texel.
        uint8_t expected[8]; // one texel, the texture first filled with 0xAB
    };
    const uint8_t ab = 0xAB;
    // Bytes are in memory order, lowest first. In the 24-bit format the depth fills bytes 0 to 2
    // and the stencil byte 3; in the 32-bit combined format the depth fills bytes 0 to 3, the
    // stencil byte 4, and bytes 5 to 7 are padding that must keep 0xAB. Rows that ask only for an
    // aspect the format lacks expect an untouched texel.
    const Row rows[] = {
        {MTLPixelFormatDepth16Unorm, true, true, {0x00, 0x80}}, // 0.5 → 32768
        {MTLPixelFormatDepth16Unorm, false, true, {ab, ab}},
        {MTLPixelFormatDepth32Float, true, false, {0x00, 0x00, 0x00, 0x3F}}, // 0.5
        {MTLPixelFormatStencil8, true, true, {0x5A}},
        {MTLPixelFormatStencil8, true, false, {ab}},
        {MTLPixelFormatDepth24Unorm_Stencil8, true, true, {0x00, 0x00, 0x80, 0x5A}}, // 0.5 → 0x800000
        {MTLPixelFormatDepth24Unorm_Stencil8, true, false, {0x00, 0x00, 0x80, ab}},
        {MTLPixelFormatDepth24Unorm_Stencil8, false, true, {ab, ab, ab, 0x5A}},
        {MTLPixelFormatDepth32Float_Stencil8, true, true, {0x00, 0x00, 0x00, 0x3F, 0x5A, ab, ab, ab}},
        {MTLPixelFormatDepth32Float_Stencil8, true, false, {0x00, 0x00, 0x00, 0x3F, ab, ab, ab, ab}},
        {MTLPixelFormatDepth32Float_Stencil8, false, true, {ab, ab, ab, ab, 0x5A, ab, ab, ab}},
    };
    for (const Row& row : rows)
    {
        MTLTexture* texture = NewTexture(row.format, 3, 3);
        std::vector<uint8_t>& storage = texture->Storage(0, 0);
        // 0xAB occurs in no cleared value, so a byte that was written by mistake differs from one
        // left alone.
        std::fill(storage.begin(), storage.end(), ab);
        MetalClearDepthStencil(*texture, 0, 0, 0.5, row.clearDepth, 0x5A, row.clearStencil);
        const size_t bytes = MTLGetPixelFormatInfo(row.format).blockBytes;
        // Nine texels with no padding between rows. This is an ASSERT because the loop below
        // indexes the storage by that layout and would read past its end if it were smaller.
        ASSERT_EQ(storage.size(), 9 * bytes);
        for (size_t texel = 0; texel < 9; ++texel)
            EXPECT_EQ(std::memcmp(storage.data() + texel * bytes, row.expected, bytes), 0)
                << row.format << " " << row.clearDepth << row.clearStencil << " texel " << texel;
        texture->release();
    }
}

TEST_F(MetalStandIn, CompletionsRunInOrderAndCanBeHeld)
{
    // Has to be set before the first commit; otherwise a buffer could complete before the check
    // that none has.
    m_Device->SetHoldCompletions(true);
    std::atomic<int> completed{0};
    std::vector<int> order;
    std::mutex orderMutex;
    {
        const AutoreleasePool pool;
        MTLCommandBuffer* buffers[3];
        for (int i = 0; i < 3; ++i)
        {
            buffers[i] = m_Queue->commandBuffer();
            // Enqueueing fixes the place in the queue before anything is committed, so the later
            // commit order 2, 0, 1 does not matter.
            buffers[i]->enqueue();
        }
        // Committed out of order; they complete in the enqueued order.
        for (int i : {2, 0, 1})
        {
            // The index is captured by value because the loop variable moves on before the handler
            // runs. The counter, the vector and the mutex are captured by reference, so the
            // handlers must have finished before the test returns.
            buffers[i]->addCompletedHandler(
                [&, i](MTLCommandBuffer*)
                {
                    const std::lock_guard<std::mutex> lock(orderMutex);
                    order.push_back(i);
                    ++completed;
                });
            buffers[i]->commit();
        }
        EXPECT_EQ(completed.load(), 0);
        EXPECT_EQ(m_Device->PendingCommandBuffers(), 3);
        // One completion is let through. Buffer 2 was committed first, yet it is buffer 0 that
        // must finish, so waiting on it would hang if commit order decided.
        m_Device->ReleaseCompletions(1);
        buffers[0]->waitUntilCompleted();
        // Lets buffers 1 and 2 through. Waiting on 2 is enough, as 1 comes before it in the queue.
        m_Device->ReleaseCompletions(2);
        buffers[2]->waitUntilCompleted();
    }
    // After this no handler is left to run, so the order can be read without taking the mutex.
    m_Device->WaitUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(MetalStandIn, ValidationRefusalsAreCounted)
{
    const AutoreleasePool pool;
    auto* pass = static_cast<MTLRenderPassDescriptor*>(ClassNamed("MTLRenderPassDescriptor")->New());
    MTLTexture* texture = NewTexture(MTLPixelFormatRGBA8Unorm, 2, 2);
    MTLTexture* multisampled = NewTexture(MTLPixelFormatRGBA8Unorm, 2, 2, 4);
    pass->colorAttachments[0]->setTexture(texture);
    MTLCommandBuffer* commandBuffer = m_Queue->commandBuffer();
    MTLRenderCommandEncoder* encoder = commandBuffer->renderCommandEncoderWithDescriptor(pass);
    // The refused request returns null and leaves the first encoder open, and the calls below
    // still use that encoder.
    EXPECT_EQ(commandBuffer->blitCommandEncoder(), nullptr);                   // a second open encoder
    encoder->drawPrimitives_vertexStart_vertexCount_instanceCount(3, 0, 3, 1); // no pipeline
    encoder->setVertexBuffer_offset_atIndex(nullptr, 0, 31);                   // buffer index above 30
    encoder->setFragmentTexture_atIndex(nullptr, 32);                          // texture index above 31
    // This commit is refused, not carried out, which is why Finish can commit the same buffer once
    // the encoder has ended.
    commandBuffer->commit();                                                   // render encoder open
    encoder->endEncoding();
    encoder->setViewport(0, 0, 1, 1, 0, 1); // after endEncoding
    // Two rows of 32 bytes, enough for 2 pixels × 4 samples × 4 bytes a row, so the buffer would
    // hold the data even if the read were not refused.
    uint8_t out[64];
    multisampled->getBytes_bytesPerRow_fromRegion_mipmapLevel(out, 32, MTLRegionMake2D(0, 0, 2, 2), 0); // multisampled
    Finish(commandBuffer);
    // The second encoder, the draw, the two indices, the early commit, the late viewport and the
    // multisampled read make seven. The final commit adds none. Taking the errors here also
    // matters for TearDown, which expects none left.
    EXPECT_EQ(TakeMetalValidationErrors().size(), 7u);
    pass->release();
    texture->release();
    multisampled->release();
}

TEST_F(MetalStandIn, PipelineCreationRefusesWhatThePlatformWould)
{
    const AutoreleasePool pool;
    NSError* error = nullptr;
    // The attribute indices 0 and 3 leave a gap on purpose of the checks below: the reported list
    // must hold the declared indices, not positions 0 and 1.
    const char* source =
        "#include <metal_stdlib>\n"
        "using namespace metal;\n"
        "struct In { float4 position [[attribute(0)]]; float2 uv [[attribute(3)]]; };\n"
        "struct Out { float4 position [[position]]; };\n"
        "vertex Out vert(In input [[stage_in]], constant float4x4& mvp [[buffer(1)]]) { Out o; o.position = input.position; return o; }\n"
        "fragment half4 frag(Out input [[stage_in]]) { return half4(1); }\n";
    MTLLibrary* library = m_Device->newLibraryWithSource_options_error(source, nullptr, &error);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(error, nullptr);
    MTLFunction* vertex = library->newFunctionWithName("vert");
    MTLFunction* fragment = library->newFunctionWithName("frag");
    EXPECT_EQ(library->newFunctionWithName("missing"), nullptr);
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->StageInputAttributes(), (std::vector<uint32_t>{0, 3}));

    struct Row
    {
        bool vertexFunction;
        uint32_t uvFormat;
        uint32_t color;
        uint64_t samples;
        bool made;
    };
    // The first row is the one that must succeed, and each other row changes a single field of it,
    // so a refusal can be put down to that field: no vertex function, two attribute formats that
    // are not accepted, the compressed format used above as a colour target, and 8 samples, a
    // count the device reports as unsupported.
    const Row rows[] = {
        {true, 29, MTLPixelFormatBGRA8Unorm, 1, true},
        {false, 29, MTLPixelFormatBGRA8Unorm, 1, false},
        {true, 0, MTLPixelFormatBGRA8Unorm, 1, false},
        {true, 99, MTLPixelFormatBGRA8Unorm, 1, false},
        {true, 29, 180, 1, false},
        {true, 29, MTLPixelFormatBGRA8Unorm, 8, false},
    };
    for (const Row& row : rows)
    {
        auto* descriptor = static_cast<MTLRenderPipelineDescriptor*>(ClassNamed("MTLRenderPipelineDescriptor")->New());
        auto* vertexDescriptor = static_cast<MTLVertexDescriptor*>(ClassNamed("MTLVertexDescriptor")->New());
        vertexDescriptor->attributes[0].format = 31;
        vertexDescriptor->attributes[3].format = row.uvFormat;
        descriptor->setVertexDescriptor(vertexDescriptor);
        // The test's own reference goes before the pipeline is made, so the pipeline descriptor
        // has to keep the vertex descriptor alive itself.
        vertexDescriptor->release();
        if (row.vertexFunction)
            descriptor->setVertexFunction(vertex);
        descriptor->setFragmentFunction(fragment);
        descriptor->colorAttachments[0].pixelFormat = row.color;
        descriptor->sampleCount = row.samples;
        MTLRenderPipelineState* state = m_Device->newRenderPipelineStateWithDescriptor_error(descriptor, &error);
        EXPECT_EQ(state != nullptr, row.made) << row.uvFormat << " " << row.color << " " << row.samples;
        // In five of the six rows the state is null, so this call must accept null.
        MTLRelease(state);
        descriptor->release();
    }
    vertex->release();
    fragment->release();
    library->release();
}

TEST(MslInterfaceReader, ReadsStructsEntryPointsSamplersAndConditionals)
{
    // Each part tests one thing: SLOT has to be expanded inside an attribute, the comment spans
    // lines, the #else branch has to be skipped, and the nested braces in fogged must not end its
    // body early.
    const char* source = "#define HAS_FOG\n"
                         "#define SLOT 2\n"
                         "/* a comment\n over lines */\n"
                         "struct Globals { float4x4 mvp; float4 tint; };\n"
                         "constexpr sampler linearClamp(filter::linear, address::clamp_to_edge);\n"
                         "#ifdef HAS_FOG\n"
                         "fragment half4 fogged(texture2d<half> tex [[texture(SLOT)]], sampler samplertex [[sampler(0)]],\n"
                         "                      constant Globals& globals [[buffer(0)]]) { if (true) { return half4(0); } }\n"
                         "#else\n"
                         "fragment half4 plain() { return half4(1); }\n"
                         "#endif\n"
                         "kernel void work(device float* data [[buffer(0)]], uint id [[thread_position_in_grid]]) {}\n";
    MslInterface shaderInterface;
    std::string reason;
    int64_t line = 0;
    ASSERT_TRUE(ReadMslInterface(source, shaderInterface, reason, line)) << reason << " at " << line;
    // fogged and work. HAS_FOG is defined, so plain sits in the branch not taken and must not be
    // listed.
    ASSERT_EQ(shaderInterface.entryPoints.size(), 2u);
    const MslEntryPoint* fogged = shaderInterface.FindEntryPoint("fogged");
    ASSERT_NE(fogged, nullptr);
    EXPECT_EQ(fogged->kind, 1u);
    ASSERT_EQ(fogged->parameters.size(), 3u);
    EXPECT_EQ(fogged->parameters[0].attribute, "texture");
    // The source says SLOT here, so 2 shows that the macro was replaced before the index was read.
    EXPECT_EQ(fogged->parameters[0].index, 2);
    // The type keeps its address space and the reference sign; only the name is split off.
    EXPECT_EQ(fogged->parameters[2].type, "constant Globals&");
    EXPECT_EQ(fogged->parameters[2].name, "globals");
    EXPECT_EQ(shaderInterface.FindEntryPoint("work")->kind, 2u);
    // Only the constexpr sampler at file scope counts; the sampler parameter of fogged belongs to
    // that function's parameters.
    ASSERT_EQ(shaderInterface.samplers.size(), 1u);
    EXPECT_EQ(shaderInterface.samplers[0].name, "linearClamp");
    ASSERT_NE(shaderInterface.FindStruct("Globals"), nullptr);
    EXPECT_EQ(shaderInterface.FindStruct("Globals")->members[1].name, "tint");
}

// A macro's name inside its own expansion is left as it is, so a macro
// that names itself ten times expands once, to ten tokens (expanded again at
// each of eight levels it would pass the reader's limit).
TEST(MslInterfaceReader, AMacroIsNotExpandedInsideItself)
{
    MslInterface shaderInterface;
    std::string reason;
    int64_t line = 0;
    EXPECT_TRUE(
        ReadMslInterface("#define A A A A A A A A A A A\nfragment half4 f() { A; return half4(0); }\n", shaderInterface, reason, line))
        << reason << " at " << line;
}

TEST(MslInterfaceReader, ErrorsNameTheirLine)
{
    struct Row
    {
        const char* source;
        int64_t line;
    };
    const Row rows[] = {
        {"struct A { float4 x; };\nvertex float4 v(B b [[stage_in]]) { return 0; }\n", 2},
        {"#ifdef X\nstruct A {};\n", 1},
        {"\n\n#endif\n", 3},
        {"fragment half4 f() { return half4(0);\n", 1},
        {"/* open\n", 1},
        {"#error stop\n", 1},
        // Ten tokens a step through eight distinct macros: 10^8 tokens.
        {"#define A B B B B B B B B B B\n#define B C C C C C C C C C C\n#define C D D D D D D D D D D\n"
         "#define D E E E E E E E E E E\n#define E F F F F F F F F F F\n#define F G G G G G G G G G G\n"
         "#define G H H H H H H H H H H\n#define H x x x x x x x x x x\nA\n",
         9},
    };
    for (const Row& row : rows)
    {
        // Fresh outputs for each row, so neither a line nor a reason from the previous row can
        // satisfy the checks.
        MslInterface shaderInterface;
        std::string reason;
        int64_t line = 0;
        EXPECT_FALSE(ReadMslInterface(row.source, shaderInterface, reason, line)) << row.source;
        EXPECT_EQ(line, row.line) << row.source << ": " << reason;
        EXPECT_FALSE(reason.empty());
    }
}
} // namespace
