/*
 * Lends out a limited number of drawables and reports their pixels once presented. nextDrawable
 * takes a slot, waiting if none is free, and the drawable's destructor gives it back through
 * Returned, which wakes the waiters. Presented only counts and calls the listener, so a presented
 * drawable keeps its slot until its last reference goes. The mutex guards the slot counts, the
 * present count and the listener.
 */
#include "Platform/QuartzCore/MetalDrawables.h"

#include <vector>

CAMetalDrawable::CAMetalDrawable(std::shared_ptr<CAMetalDrawablePool> pool, MTLTexture* texture)
    : MTLDrawable("CAMetalDrawable"), m_Pool(std::move(pool)), m_Texture(texture)
{
}

CAMetalDrawable::~CAMetalDrawable()
{
    if (m_Texture != nullptr)
        m_Texture->release();
    // The drawable's shared pointer keeps the pool alive up to this call, even if the layer has
    // gone.
    m_Pool->Returned();
}

void CAMetalDrawable::PresentCompleted()
{
    m_Pool->Presented(*this);
}

void CAMetalDrawablePool::SetDrawableSize(uint64_t width, uint64_t height)
{
    m_Width = width != 0 ? width : 1;
    m_Height = height != 0 ? height : 1;
}

void CAMetalDrawablePool::SetMaximumDrawableCount(int32_t count)
{
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        // Lowering the limit takes nothing back: with 3 out and a limit of 1, callers wait until
        // all three have returned.
        m_Maximum = count > 0 ? count : 1;
    }
    m_Returned.notify_all();
}

void CAMetalDrawablePool::SetPresentListener(CAMetalPresentListener listener)
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    m_Listener = std::move(listener);
}

int32_t CAMetalDrawablePool::DrawablesOut() const
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Out;
}

int64_t CAMetalDrawablePool::PresentedCount() const
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Presented;
}

CAMetalDrawable* CAMetalDrawablePool::nextDrawable(bool withTexture)
{
    if (m_Device == nullptr)
    {
        MetalTrace("CAMetalLayer nextDrawable = nil (no device)");
        return nullptr;
    }
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The wait gives up the lock while it sleeps, so Returned can get in, and tests the
        // condition again on each wake.
        if (!m_Returned.wait_for(lock, m_WaitLimit, [this] { return m_Out < m_Maximum; }))
        {
            MetalTrace("CAMetalLayer nextDrawable = nil (timed out)");
            return nullptr;
        }
        // The slot is taken before the texture is made, so two threads cannot both pass on the
        // last one.
        ++m_Out;
    }
    if (!withTexture)
    {
        auto* drawable = new CAMetalDrawable(shared_from_this(), nullptr);
        MetalTrace("CAMetalLayer nextDrawable = " + drawable->TraceName() + " texture nil");
        drawable->autorelease();
        return drawable;
    }
    MTLTextureDescriptor* descriptor = new MTLTextureDescriptor();
    descriptor->pixelFormat = m_PixelFormat;
    descriptor->width = m_Width;
    descriptor->height = m_Height;
    descriptor->usage = 4; // render target
    MTLTexture* texture = m_Device->newTextureWithDescriptor(descriptor);
    descriptor->release();
    if (texture == nullptr)
    {
        // No drawable exists to give the slot back in its destructor, so it is returned here.
        Returned();
        return nullptr;
    }
    auto* drawable = new CAMetalDrawable(shared_from_this(), texture);
    MetalTrace("CAMetalLayer nextDrawable = " + drawable->TraceName() + " texture " + texture->TraceName());
    drawable->autorelease();
    return drawable;
}

void CAMetalDrawablePool::Returned()
{
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        --m_Out;
    }
    m_Returned.notify_all();
}

void CAMetalDrawablePool::Presented(CAMetalDrawable& drawable)
{
    CAMetalPresentListener listener;
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Presented;
        // The listener is called on a copy, outside the lock, so it may call the pool's locking
        // methods without deadlock.
        listener = m_Listener;
    }
    if (!listener || drawable.texture() == nullptr)
        return;
    MTLTexture& texture = *drawable.texture();
    const std::vector<uint8_t>& pixels = texture.Storage(0, 0);
    listener(pixels.data(), texture.width(), texture.height(), texture.RowBytes(0), texture.pixelFormat());
}
