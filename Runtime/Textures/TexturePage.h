#pragma once

#include "Runtime/Services/Textures.h"

// The texture services before the device path exists: 2D textures made as
// data (Texture2D), their sizes and texel sizes answered from it; everything
// else keeps the default answers. Objects that are not such textures answer
// as the default does. Main thread.
class DataTexturePage : public TextureServices
{
public:
    Object* ConstructTexture2D(MemoryLabel label, ObjectCreationMode mode) override;
    int32_t TextureGetDataWidth(Object& texture) override;
    int32_t TextureGetDataHeight(Object& texture) override;
    Vector2f TextureGetTexelSize(Object& texture) override;
    bool TextureInitTexture(Object& texture, int32_t width, int32_t height, int32_t format, bool mipmap, int32_t imageCount,
                            int32_t mipCount, intptr_t nativeTexture) override;
};

// The page RegisterTexturesModule installs.
DataTexturePage& GetDataTexturePage();
