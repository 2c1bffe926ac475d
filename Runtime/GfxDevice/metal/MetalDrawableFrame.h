#pragma once

class CAMetalDrawable;
class CAMetalDrawablePool;
struct RenderSurfaceMetal;

// A shell's drawable for one frame: taken from the layer's pool at the frame's
// start and wrapped by the display's colour surface, presented on the Metal
// device's current command buffer at its end, before the commit. The thread
// that owns the device.
class MetalDrawableFrame
{
public:
    MetalDrawableFrame() = default;
    MetalDrawableFrame(const MetalDrawableFrame&) = delete;
    MetalDrawableFrame& operator=(const MetalDrawableFrame&) = delete;
    ~MetalDrawableFrame() { Drop(); }

    // Takes the next drawable (none while one is held, nil after the pool's
    // wait) and points the surface at its texture.
    void Start(CAMetalDrawablePool& drawables, RenderSurfaceMetal& color);
    // Presents the held drawable, then drops it and the surface's texture.
    void End(RenderSurfaceMetal& color);
    void Drop();

private:
    CAMetalDrawable* m_Drawable = nullptr;
};
