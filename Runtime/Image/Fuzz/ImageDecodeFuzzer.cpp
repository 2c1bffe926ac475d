// Block and pixel bytes of any format and size through the decoders, the
// region and pixel readers, the blits of every mode into RGBA32 and the mip
// chain. The level's bytes sit in a buffer of exactly the size the readers
// read, so the sanitizer stops any read past them.

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Image/Fuzz/ImageDecodeFuzzInput.h"
#include "Runtime/Image/ImagePixels.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/MipMaps.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(ImageDecodeFuzzer)(const uint8_t* data, size_t size)
{
    if (size < kImageDecodeFuzzHeader)
        return 0;
    const std::vector<int32_t>& formats = ImageDecodeFuzzFormats();
    const int32_t format = formats[data[0] % formats.size()];
    const int32_t width = data[1] + 1, height = data[2] + 1;
    const int32_t x = static_cast<int8_t>(data[3]), y = static_cast<int8_t>(data[4]);
    const int32_t readWidth = static_cast<int8_t>(data[5]), readHeight = static_cast<int8_t>(data[6]);
    const float u = (data[7] >> 4) * (1.5f / 16.0f) - 0.25f, v = (data[7] & 15) * (1.5f / 16.0f) - 0.25f;
    std::vector<uint8_t> level(ImageDecodeFuzzLevelBytes(format, width, height));
    std::memcpy(level.data(), data + kImageDecodeFuzzHeader, std::min(level.size(), size - kImageDecodeFuzzHeader));

    // Decoders write whole blocks into a destination of whole blocks.
    const int32_t paddedWidth = (width + 3) / 4 * 4, paddedHeight = (height + 3) / 4 * 4;
    std::vector<uint8_t> decoded(static_cast<size_t>(paddedWidth) * paddedHeight * 4, 0xA5);
    const bool wasDecoded = DecompressNativeTextureFormat(format, width, height, level.data(), paddedWidth, paddedHeight, decoded.data());
    KORVA_FUZZ_CHECK(wasDecoded || std::all_of(decoded.begin(), decoded.end(), [](uint8_t b) { return b == 0xA5; }),
                     "a format without a decoder writes nothing");

    const DecodedRegion region = DecodeCompressedRegion(level.data(), width, height, format, x, y, readWidth, readHeight);
    KORVA_FUZZ_CHECK(!region.decoded || (region.regionWidth % region.blockSize == 0 || IsPVRTCTextureFormat(format)),
                     "a region covers whole blocks");
    std::vector<ColorRGBA32> colors(static_cast<size_t>(std::max(readWidth, 0)) * std::max(readHeight, 0) + 1);
    GetImagePixels32(level.data(), width, height, format, x, y, readWidth, readHeight, colors.data());
    GetImagePixelBilinear(level.data(), width, height, format, (data[7] & 0x88) != 0, u, v);

    if (!IsCPUImageFormat(format))
        return 0;
    const int32_t bytes = GetImageBytesPerPixel(format);
    const ImageReference source(width, height, width * bytes, format, level.data());
    const int32_t targetWidth = std::clamp(readWidth, 1, 64), targetHeight = std::clamp(readHeight, 1, 64);
    // The filtered resize costs its source's pixels times its taps: a 256 x 256
    // float level into 64 x 64 took over a second instrumented. It reads at most
    // the level's first 64 x 64 pixels, which still scale down and up.
    const ImageReference filteredSource = source.ClipImage(0, 0, std::min(width, 64), std::min(height, 64));
    for (ImageBlitMode mode : {ImageBlitMode::Exact, ImageBlitMode::PointScale, ImageBlitMode::BilinearScale, ImageBlitMode::FilteredScale})
    {
        Image target(targetWidth, targetHeight, kTexFormatRGBA32);
        target.BlitImage(mode == ImageBlitMode::FilteredScale ? filteredSource : source, mode);
    }
    std::vector<uint8_t> chain(static_cast<size_t>(CalculateImageSizeWithFullMipChain(width, height, format)));
    std::memcpy(chain.data(), level.data(), std::min(chain.size(), level.size()));
    GenerateMipMaps(chain.data(), width, height, 1, format);
    return 0;
}
