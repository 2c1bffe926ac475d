#pragma once

#include <cstdint>

#include "Runtime/Textures/Texture.h"

// The texture that stands for the display's lower-resolution surface: it owns
// no pixels and is never uploaded; the display code writes its size and texel
// size and enters the surface's native texture under its ID in the device's
// native-texture table. Its class record is Texture's. Main thread.
class LowerResBlitTexture : public Texture
{
public:
    LowerResBlitTexture(MemoryLabel label, ObjectCreationMode mode);

    // Made under the label with an instance ID, reset and awoken with the mode.
    static LowerResBlitTexture* Create(AwakeFromLoadMode mode, MemoryLabel label);

    // Erases only its native-texture entry: its ID was never in the texture ID
    // map and is not freed.
    void CleanupBeforeDestroy() override;
    void ApplySettings() override {}
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetDimension() const override { return 2; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageReference&, ImageBlitMode, int32_t) const override { return false; }

    // What the display code writes when it binds a surface; the texel height
    // is negative on Metal.
    void SetSurfaceSize(int32_t width, int32_t height, float texelSizeX, float texelSizeY);

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
