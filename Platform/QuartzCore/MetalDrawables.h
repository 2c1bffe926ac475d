#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "Platform/Metal/MetalDevice.h"

struct CAMetalLayer;
class CAMetalDrawablePool;

// A drawable of a Metal layer: a texture of the layer's size and pixel format,
// or none, as the real layer can hand out. Presented through a command buffer, it hands its pixels to the layer's
// present listener when that command buffer completes (on the GPU thread);
// its slot of the pool returns when the last reference goes. One without a
// texture counts as presented but has no pixels to hand.
class CAMetalDrawable : public MTLDrawable
{
public:
    CAMetalDrawable(std::shared_ptr<CAMetalDrawablePool> pool, MTLTexture* texture);
    MTLTexture* texture() const { return m_Texture; }
    void PresentCompleted() override;

protected:
    ~CAMetalDrawable() override;

private:
    std::shared_ptr<CAMetalDrawablePool> m_Pool;
    MTLTexture* m_Texture;
};

// The presented pixels: rows of the drawable's format, top row first.
using CAMetalPresentListener =
    std::function<void(const uint8_t* pixels, uint64_t width, uint64_t height, uint64_t bytesPerRow, uint32_t pixelFormat)>;

// The drawables a layer hands out: at most its count at a time (3 unless
// set). nextDrawable waits up to a second for one to come back, then answers
// nil. Any thread.
class CAMetalDrawablePool : public std::enable_shared_from_this<CAMetalDrawablePool>
{
public:
    void SetDevice(MTLDevice* device) { m_Device = device; }
    void SetDrawableSize(uint64_t width, uint64_t height);
    void SetPixelFormat(uint32_t format) { m_PixelFormat = format; }
    void SetMaximumDrawableCount(int32_t count);
    void SetPresentListener(CAMetalPresentListener listener);
    void SetWaitLimit(std::chrono::milliseconds limit) { m_WaitLimit = limit; }
    uint64_t Width() const { return m_Width; }
    uint64_t Height() const { return m_Height; }
    uint32_t PixelFormat() const { return m_PixelFormat; }
    int32_t DrawablesOut() const;
    int64_t PresentedCount() const;

    // An autoreleased drawable, or nil after the wait.
    CAMetalDrawable* nextDrawable(bool withTexture = true);

    // For drawables.
    void Returned();
    void Presented(CAMetalDrawable& drawable);

private:
    MTLDevice* m_Device = nullptr;
    uint64_t m_Width = 1, m_Height = 1;
    uint32_t m_PixelFormat = MTLPixelFormatBGRA8Unorm;
    std::chrono::milliseconds m_WaitLimit{1000};
    mutable std::mutex m_Mutex;
    std::condition_variable m_Returned;
    int32_t m_Maximum = 3;
    int32_t m_Out = 0;
    int64_t m_Presented = 0;
    CAMetalPresentListener m_Listener;
};
