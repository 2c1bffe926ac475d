#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Logging/LogAssert.h"

bool Texture2D::InitTexture(int32_t width, int32_t height, int32_t format, bool mipmap)
{
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (format <= 0)
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_MipMap = mipmap;
    m_TexelSize = Vector2f(1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
    return true;
}
