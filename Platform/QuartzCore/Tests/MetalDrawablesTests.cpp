/*
 * Runs a pool through its whole cycle: it takes every slot, sees the next request fail, clears and
 * presents one drawable, then checks the pixels and that everything came back. The inner scope
 * matters, because the drawables are autoreleased and hold their slots until its autorelease pool
 * ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/QuartzCore/MetalDrawables.h"

namespace
{
TEST(MetalDrawables, PoolLimitsDrawablesAndPresentsTheirPixels)
{
    // Taken before anything is made, so the same count at the end shows that no Metal object was
    // left over.
    const int64_t live = MetalLiveObjectsTotal();
    MTLDevice* device = new MTLDevice();
    MTLCommandQueue* queue = device->newCommandQueue();
    auto pool = std::make_shared<CAMetalDrawablePool>();
    pool->SetDevice(device);
    pool->SetDrawableSize(4, 2);
    // Keeps the request that must time out from waiting the default second.
    pool->SetWaitLimit(std::chrono::milliseconds(20));
    std::vector<uint8_t> presented;
    pool->SetPresentListener(
        [&](const uint8_t* pixels, uint64_t width, uint64_t height, uint64_t bytesPerRow, uint32_t format)
        {
            EXPECT_EQ(format, static_cast<uint32_t>(MTLPixelFormatBGRA8Unorm));
            // Copied, since the pointer leads into the texture's own storage, which goes with the
            // drawable.
            presented.assign(pixels, pixels + bytesPerRow * height);
            EXPECT_EQ(width, 4u);
        });
    {
        const AutoreleasePool autoreleasePool;
        CAMetalDrawable* drawables[3];
        for (CAMetalDrawable*& drawable : drawables)
            ASSERT_NE(drawable = pool->nextDrawable(), nullptr);
        // The default limit is three, so the fourth request waits 20 ms and gets nil.
        EXPECT_EQ(pool->nextDrawable(), nullptr);
        EXPECT_EQ(pool->DrawablesOut(), 3);

        auto* pass = new MTLRenderPassDescriptor();
        pass->colorAttachments[0]->setTexture(drawables[0]->texture());
        pass->colorAttachments[0]->loadAction = 2;
        pass->colorAttachments[0]->storeAction = 1;
        pass->colorAttachments[0]->clearRed = 1.0;
        pass->colorAttachments[0]->clearBlue = 0.2;
        MTLCommandBuffer* commandBuffer = queue->commandBuffer();
        commandBuffer->renderCommandEncoderWithDescriptor(pass)->endEncoding();
        pass->release();
        commandBuffer->presentDrawable(drawables[0]);
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
    }
    // Presents complete on the GPU thread, so the counts and pixels are read only after it is
    // idle.
    device->WaitUntilIdle();
    EXPECT_EQ(pool->PresentedCount(), 1);
    EXPECT_EQ(pool->DrawablesOut(), 0);
    // 4 pixels of 4 bytes make a 16-byte row, and 2 rows make 32.
    ASSERT_EQ(presented.size(), 32u);
    // BGRA: blue 0.2 → 51, red 1 → 255.
    EXPECT_EQ(presented[0], 51);
    EXPECT_EQ(presented[2], 255);
    EXPECT_EQ(presented[3], 255); // clear alpha defaults to 1
    queue->release();
    device->release();
    EXPECT_EQ(MetalLiveObjectsTotal(), live);
    EXPECT_EQ(MetalValidationErrorCount(), 0);
}
} // namespace
