/*
 * Decodes PVRTC, ETC and ASTC levels to four bytes a texel on the CPU, and decides when that is
 * needed. DecompressNativeTextureFormat checks its arguments and passes the work to the decoder of
 * the format's family. ASTC goes through astc-encoder contexts shared by all threads: one mutex
 * guards their creation, and each context's own lock guards its use. Formats without a decoder
 * here return false.
 */
#include "Runtime/Image/TextureDecompression.h"

#include <astcenc.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/Image/Internal/BlockDecoders.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
// One decompress-only context per block side, made on first use and kept for
// the process; each decode holds its context's lock, as a context serves one
// image at a time.
struct AstcDecodeContext
{
    astcenc_context* context = nullptr;
    std::mutex lock;
    // Remembers a failed setup, so later decodes of this block side return at once and don't try
    // again.
    bool failed = false;
};

// Guards the creation of contexts in all slots. It is null until AstcCodecInitOnce has run.
std::mutex* s_AstcInitMutex = nullptr;
AstcDecodeContext s_AstcContexts[6];

// Maps the sides 4, 5, 6, 8, 10 and 12 to slots 0 to 5. Any other side would land in slot 5 and
// share the context of 12.
int AstcSideIndex(int32_t side)
{
    switch (side)
    {
    case 4:
        return 0;
    case 5:
        return 1;
    case 6:
        return 2;
    case 8:
        return 3;
    case 10:
        return 4;
    default:
        return 5;
    }
}

astcenc_context* GetAstcContext(int32_t side)
{
    // Must come before the lock below, which dereferences the mutex made here.
    AstcCodecInitOnce();
    AstcDecodeContext& slot = s_AstcContexts[AstcSideIndex(side)];
    // Held only while the slot is looked up or filled, so a running decode doesn't hold up threads
    // that fetch a context.
    std::lock_guard<std::mutex> guard(*s_AstcInitMutex);
    if (slot.context == nullptr && !slot.failed)
    {
        astcenc_config config;
        astcenc_error status = astcenc_config_init(ASTCENC_PRF_LDR, static_cast<unsigned>(side), static_cast<unsigned>(side), 1,
                                                   ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
        // One status carries both steps: the context is allocated only if the configuration
        // succeeded. The 1 is the thread count, so a single caller decodes the whole image.
        if (status == ASTCENC_SUCCESS)
            status = astcenc_context_alloc(&config, 1, &slot.context);
        if (status != ASTCENC_SUCCESS)
        {
            ReportAstcInternalError(__FILE__, __LINE__);
            slot.context = nullptr;
            slot.failed = true;
        }
    }
    return slot.context;
}
} // namespace

void AstcCodecInitOnce()
{
    // Threads that arrive together wait until the mutex exists. It is never deleted, so it
    // outlives the static objects torn down at exit.
    static std::once_flag once;
    std::call_once(once, [] { s_AstcInitMutex = new std::mutex(); });
}

void ReportAstcInternalError(const char* file, int line)
{
    PrintConsole("ASTCenc: Internal error: File=%s Line=%d\n", file, line);
}

bool DecodeASTCImage(int32_t blockSide, int32_t width, int32_t height, const uint8_t* source, int32_t destinationWidth,
                     int32_t destinationHeight, uint8_t* destination)
{
    if (width <= 0 || height <= 0)
        return false;
    // The context stays in its slot for later calls, so it must not be freed here.
    astcenc_context* context = GetAstcContext(blockSide);
    if (context == nullptr)
        return false;
    // Partial blocks count as whole ones: 13x7 with side 6 is 3 x 2 = 6 blocks, so the library is
    // told of 96 source bytes.
    const size_t blocks =
        static_cast<size_t>((width + blockSide - 1) / blockSide) * static_cast<size_t>((height + blockSide - 1) / blockSide);
    // A destination of exactly the level's rows takes the library's output
    // directly; any other goes through an image of the level's size.
    const bool direct = destinationWidth == width && destinationHeight >= height;
    std::vector<uint8_t> pixels(direct ? 0 : static_cast<size_t>(width) * height * 4);
    // The library takes one pointer per depth slice, and a flat image has one.
    void* slices[1] = {direct ? destination : pixels.data()};
    astcenc_image image;
    image.dim_x = static_cast<unsigned>(width);
    image.dim_y = static_cast<unsigned>(height);
    image.dim_z = 1;
    image.data_type = ASTCENC_TYPE_U8;
    image.data = slices;
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    astcenc_error status;
    {
        AstcDecodeContext& slot = s_AstcContexts[AstcSideIndex(blockSide)];
        // The lock covers the decode and the reset, so no other thread can start an image on this
        // context between them.
        std::lock_guard<std::mutex> guard(slot.lock);
        status = astcenc_decompress_image(context, source, blocks * 16, &image, &identity, 0);
        astcenc_decompress_reset(context);
    }
    if (status != ASTCENC_SUCCESS)
    {
        ReportAstcInternalError(__FILE__, __LINE__);
        return false;
    }
    if (direct)
        return true;
    // Only the part common to both sizes is copied. A 6x6 level into a 4x8 destination copies 6
    // rows of 16 bytes and leaves the last 2 rows as they were.
    const int32_t rows = std::min(height, destinationHeight);
    const size_t rowBytes = static_cast<size_t>(std::min(width, destinationWidth)) * 4;
    // Each side steps by its own width: the destination by destinationWidth, the temporary image
    // by width.
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(destination + static_cast<size_t>(y) * destinationWidth * 4, pixels.data() + static_cast<size_t>(y) * width * 4,
                    rowBytes);
    return true;
}

bool NeedsSoftwareDecompression(int32_t format)
{
    // Uncompressed formats never need decoding, whatever the device reports.
    if (!IsCompressedTextureFormat(format))
        return false;
    const GraphicsCaps* caps = GetGraphicsCaps();
    // Without a capabilities record no format counts as supported, so the CPU decodes.
    return caps == nullptr || !caps->supportsTextureFormat[format];
}

void PrintSoftwareDecompressionWarning(int32_t format)
{
    // Stays null for a compressed format outside the ranges below, which is then reported by its
    // number.
    const char* family = nullptr;
    if (format >= 10 && format <= 12)
        family = "DXT";
    else if (format >= 30 && format <= 33)
        family = "PVRTC";
    else if (format == 34)
        family = "ETC";
    else if (format == 35 || format == 36)
        family = "ATC";
    else if (format >= 41 && format <= 44)
        family = "EAC";
    else if (format >= 45 && format <= 47)
        family = "ETC2";
    else if (format >= 48 && format <= 59)
        family = "ASTC";
    else if (format == 24 || format == 25)
        family = "BC6H/BC7";
    else if (format == 26 || format == 27)
        family = "BC4/BC5";
    else if (format == 28 || format == 29)
        family = "Crunch";
    if (family != nullptr)
        PrintConsole("WARNING: %s texture format is not supported, decompressing texture\n", family);
    else
        PrintConsole("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n", format);
}

bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, const uint8_t* source, int32_t destinationWidth,
                                   int32_t destinationHeight, uint8_t* destination)
{
    // The PVRTC and ETC decoders report no result, so bad arguments have to be refused before the
    // switch.
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0)
        return false;
    switch (format)
    {
    // The first argument tells the decoder whether the blocks are the 2-bit kind; the RGB and RGBA
    // variants share one path.
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        DecodePVRTCImage(true, width, height, source, destinationWidth, destinationHeight, destination);
        return true;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        DecodePVRTCImage(false, width, height, source, destinationWidth, destinationHeight, destination);
        return true;
    case kTexFormatETC_RGB4:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
    case kTexFormatETC2_RGBA8:
        DecodeETCImage(format, width, height, source, destinationWidth, destinationHeight, destination);
        return true;
    default:
        break;
    }
    // ASTC formats are told apart only by block side, and this is the one path whose decoder can
    // itself fail.
    if (IsASTCTextureFormat(format))
        return DecodeASTCImage(GetASTCBlockSide(format), width, height, source, destinationWidth, destinationHeight, destination);
    // Formats such as DXT end here with the destination untouched, so callers must check the
    // result.
    return false;
}

bool DecompressNativeTextureFormatForUpload(int32_t format, int32_t width, int32_t height, const uint8_t* source, int32_t destinationWidth,
                                            int32_t destinationHeight, uint8_t* destination)
{
    // Passes everything on unchanged, so it has the same refusals and results as the general call.
    return DecompressNativeTextureFormat(format, width, height, source, destinationWidth, destinationHeight, destination);
}
