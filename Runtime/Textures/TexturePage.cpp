#include "Runtime/Textures/TexturePage.h"

#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
Texture2D* AsDataTexture(Object& texture)
{
    return dynamic_cast<Texture2D*>(&texture);
}
} // namespace

Object* DataTexturePage::ConstructTexture2D(MemoryLabel label, ObjectCreationMode mode)
{
    return ProduceObject<Texture2D>(label, mode);
}

int32_t DataTexturePage::TextureGetDataWidth(Object& texture)
{
    Texture2D* data = AsDataTexture(texture);
    return data != nullptr ? data->GetDataWidth() : 0;
}

int32_t DataTexturePage::TextureGetDataHeight(Object& texture)
{
    Texture2D* data = AsDataTexture(texture);
    return data != nullptr ? data->GetDataHeight() : 0;
}

Vector2f DataTexturePage::TextureGetTexelSize(Object& texture)
{
    Texture2D* data = AsDataTexture(texture);
    return data != nullptr ? data->GetTexelSize() : Vector2f();
}

// One image and no native texture are all a data texture can hold.
bool DataTexturePage::TextureInitTexture(Object& texture, int32_t width, int32_t height, int32_t format, bool mipmap, int32_t imageCount,
                                         int32_t /*mipCount*/, intptr_t nativeTexture)
{
    Texture2D* data = AsDataTexture(texture);
    if (data == nullptr || imageCount != 1 || nativeTexture != 0)
        return false;
    return data->InitTexture(width, height, format, mipmap);
}

DataTexturePage& GetDataTexturePage()
{
    static DataTexturePage page;
    return page;
}
