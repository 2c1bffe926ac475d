/*
 * Defines the format list that the fuzz entry and its seed writer both index, and the number of
 * bytes a level of a given format and size needs.
 */
#include "Runtime/Image/Fuzz/ImageDecodeFuzzInput.h"

#include <algorithm>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/Internal/BlockDecoders.h"
#include "Runtime/Image/TextureFormat.h"

const std::vector<int32_t>& ImageDecodeFuzzFormats()
{
    // Built once, on the first call. An input's first byte is an index into this list, so
    // reordering it changes which format existing inputs select.
    static const std::vector<int32_t> formats = []
    {
        std::vector<int32_t> list;
        for (int32_t format = 0; format < kTexFormatTableCount; ++format)
            if (IsCompressedTextureFormat(format) || IsCPUImageFormat(format) || format == 60 || format == 61)
                list.push_back(format);
        list.push_back(kTexFormatABGR32);
        return list;
    }();
    return formats;
}

size_t ImageDecodeFuzzLevelBytes(int32_t format, int32_t width, int32_t height)
{
    if (IsPVRTCTextureFormat(format))
        return static_cast<size_t>(
            std::max<int64_t>(CalculateImageSize(width, height, format), PVRTCLevelBytes(format <= kTexFormatPVRTC_RGBA2, width, height)));
    if (IsCompressedTextureFormat(format))
    {
        // Partial blocks count as whole ones: 5 x 5 texels with 4 x 4 blocks of 8 bytes need 2 x 2
        // blocks, 32 bytes.
        const int32_t side = IsASTCTextureFormat(format) ? GetASTCBlockSide(format) : 4;
        const size_t blocks = static_cast<size_t>((width + side - 1) / side) * static_cast<size_t>((height + side - 1) / side);
        const bool wide = IsASTCTextureFormat(format) || format == 11 || format == 12 || format == 24 || format == 25 || format == 27 ||
                          format == 36 || format == 43 || format == 44 || format == kTexFormatETC2_RGBA8;
        return blocks * (wide ? 16 : 8);
    }
    // A negative size would become a huge size_t, so it is raised to 0 first.
    return static_cast<size_t>(std::max<int64_t>(CalculateImageSize(width, height, format), 0));
}
