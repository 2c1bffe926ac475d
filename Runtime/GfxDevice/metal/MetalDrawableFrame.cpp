#include "Runtime/GfxDevice/metal/MetalDrawableFrame.h"

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/QuartzCore/MetalDrawables.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

void MetalDrawableFrame::Start(CAMetalDrawablePool& drawables, RenderSurfaceMetal& color)
{
    if (m_Drawable != nullptr)
        return;
    {
        // Our own reference; the pool's goes now, not when some outer pool
        // drains (a direct device's frame may have none).
        const AutoreleasePool pool;
        m_Drawable = drawables.nextDrawable();
        if (m_Drawable != nullptr)
            m_Drawable->retain();
    }
    // The colour surface is the size of the system buffer: it wraps the
    // drawable's texture as it is.
    color.texture = m_Drawable != nullptr ? m_Drawable->texture() : nullptr;
}

void MetalDrawableFrame::End(RenderSurfaceMetal& color)
{
    if (m_Drawable != nullptr)
    {
        if (MTLCommandBuffer* commandBuffer = GetCurrentCommandBufferMetal())
            commandBuffer->presentDrawable(m_Drawable);
    }
    Drop();
    color.texture = nullptr;
}

void MetalDrawableFrame::Drop()
{
    if (m_Drawable != nullptr)
        m_Drawable->release();
    m_Drawable = nullptr;
}
