/*
 * Allocates, frees, measures and checks the plain pixel blocks of textures. Sizes are worked out
 * in 64 bits and compared with the stored byte count before a block is trusted with pixels.
 * Freeing also clears the caller's pointer, and a null pointer then means no data.
 */
#include "Runtime/Textures/PlainTextureData.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

uint8_t* AllocatePlainTextureData(size_t bytes)
{
    // At least one byte is requested, so a size of zero still asks for a real block.
    return static_cast<uint8_t*>(KORVA_MALLOC_ALIGNED(MemLabel::Texture, std::max<size_t>(bytes, 1), 32));
}

void FreePlainTextureData(uint8_t*& data)
{
    // The pointer is taken by reference and nulled, so a second call does nothing.
    if (data != nullptr)
        KORVA_FREE(MemLabel::Texture, data);
    data = nullptr;
}

bool ExtractFirstPlainImage(const uint8_t* data, int32_t width, int32_t height, int32_t format, ImageReference& destination,
                            ImageBlitMode mode)
{
    if (data == nullptr)
        return false;
    // The const is cast away only to build the reference; the block serves as the blit's source.
    const ImageReference source(width, height, width * GetBytesPerPixel(format), format, const_cast<uint8_t*>(data));
    destination.BlitImage(source, mode);
    return true;
}

int64_t CalculateVolumeSizeWithMips(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mipCount)
{
    int64_t size = 0;
    const int64_t bytesPerPixel = GetBytesPerPixel(format);
    // 4x2x1 at 4 bytes with 3 levels gives 32 + 8 + 4 = 44.
    for (int32_t level = 0; level < mipCount; ++level)
        size += bytesPerPixel * std::max(1, width >> level) * std::max(1, height >> level) * std::max(1, depth >> level);
    return size;
}

bool CheckStoredPlainByteCount(const char* className, const char* name, int32_t instanceID, int64_t expected, int64_t stored)
{
    if (expected == stored)
        return true;
    // A negative expected size means the caller found the stored fields out of range, so no byte
    // counts are printed.
    if (expected < 0)
    {
        ErrorStringObject(Format("%s '%s' keeps no pixels: its stored sizes, format or mip count are out of range", className, name),
                          instanceID);
        return false;
    }
    ErrorStringObject(Format("%s '%s' keeps no pixels: its image data holds %lld bytes where its sizes give %lld", className, name,
                             static_cast<long long>(stored), static_cast<long long>(expected)),
                      instanceID);
    return false;
}
