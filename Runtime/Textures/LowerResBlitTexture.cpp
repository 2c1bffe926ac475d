/*
 * Creates the texture object that stands for a display surface and records the size reported for
 * it; no pixels pass through here.
 */
#include "Runtime/Textures/LowerResBlitTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/ObjectFactory.h"

LowerResBlitTexture::LowerResBlitTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
}

LowerResBlitTexture* LowerResBlitTexture::Create(AwakeFromLoadMode mode, MemoryLabel label)
{
    auto* texture = static_cast<LowerResBlitTexture*>(ProduceObject<LowerResBlitTexture>(label, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    // The ID is assigned first, so the reset and awake steps run on an object that already has
    // one.
    Object::AllocateAndAssignInstanceID(texture);
    texture->ResetToDefaults();
    texture->AwakeAfterLoad(mode);
    return texture;
}

void LowerResBlitTexture::CleanupBeforeDestroy()
{
    // Keyed by m_TexID, the ID the surface was entered under.
    EraseNativeTexture(m_TexID);
}

void LowerResBlitTexture::SetSurfaceSize(int32_t width, int32_t height, float texelSizeX, float texelSizeY)
{
    m_Width = width;
    m_Height = height;
    m_TexelSizeX = texelSizeX;
    m_TexelSizeY = texelSizeY;
}
