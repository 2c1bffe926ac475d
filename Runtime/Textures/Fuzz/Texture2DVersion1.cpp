/*
 * One struct lists the fields of an older Texture2D layout, and its single Transfer function
 * serves both outputs: BuildStoredFormTree walks it to make the type tree, WriteStoredFormBytes to
 * make the bytes. Because both take the same calls, tree and bytes agree on field order, names and
 * alignment, so a change to Transfer moves both together.
 */
#include "Runtime/Textures/Fuzz/Texture2DVersion1.h"

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Serialize/StoredFormBytes.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
struct StoredTexture2DVersion1
{
    EngineString name{"Older"};
    int32_t width = 0, height = 0, imageSize = 0, format = 0;
    bool mipMap = false;
    bool readable = true;
    int32_t imageCount = 1, dimension = 2;
    GLTextureSettings settings;
    int32_t usageMode = 0, colorSpace = 0;
    std::vector<uint8_t> pixels;
    StreamingInfo stream;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(width, "m_Width", 16);
        transfer.Transfer(height, "m_Height", 16);
        transfer.Transfer(imageSize, "m_CompleteImageSize", 16);
        transfer.Transfer(format, "m_TextureFormat", kMetaFlagHidden);
        transfer.Transfer(mipMap, "m_MipMap");
        transfer.Transfer(readable, "m_IsReadable");
        // Two bools come just before, so the stream is padded here for the int32 that follows.
        transfer.Align();
        transfer.Transfer(imageCount, "m_ImageCount", 16);
        transfer.Transfer(dimension, "m_TextureDimension", kMetaFlagHidden);
        transfer.Transfer(settings, "m_TextureSettings");
        transfer.Transfer(usageMode, "m_LightmapFormat");
        transfer.Transfer(colorSpace, "m_ColorSpace");
        // The count goes out ahead of the bytes, so a reader knows how much pixel data follows.
        int32_t count = static_cast<int32_t>(pixels.size());
        transfer.TransferTypeless(&count, "image data", kMetaFlagHidden);
        transfer.TransferTypelessData(static_cast<uint32_t>(count), pixels.data());
        transfer.Transfer(stream, "m_StreamData");
    }
};
} // namespace

void MakeTexture2DVersion1Tree(TypeTree& tree)
{
    StoredTexture2DVersion1 stored;
    BuildStoredFormTree(stored, Texture2D::GetTypeString(), tree);
}

std::vector<uint8_t> WriteTexture2DVersion1(int32_t width, int32_t height, int32_t format, bool mipMap)
{
    StoredTexture2DVersion1 stored;
    stored.width = width;
    stored.height = height;
    stored.format = format;
    stored.mipMap = mipMap;
    // With mipMap a 4 x 4 picture of 4-byte pixels takes 64 + 16 + 4 = 84 bytes, without it 64.
    stored.imageSize = static_cast<int32_t>(mipMap ? CalculateImageSizeWithFullMipChain(width, height, format)
                                                   : CalculateImageSize(width, height, format));
    stored.pixels.resize(static_cast<size_t>(stored.imageSize));
    // A repeatable pattern 1, 4, 7 and so on, cut to a byte: index 85 gives 256, stored as 0.
    for (size_t i = 0; i < stored.pixels.size(); ++i)
        stored.pixels[i] = static_cast<uint8_t>(i * 3 + 1);
    return WriteStoredFormBytes(stored);
}
