#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Image/ImageReference.h"

// The pixel block of the texture shapes that own plain bytes instead of a
// SharedTextureData (cube-map arrays, 2D arrays, volumes): 32-byte aligned
// under the texture label, never shared, so no copy on write.
uint8_t* AllocatePlainTextureData(size_t bytes);
void FreePlainTextureData(uint8_t*& data);

// Blits level 0 of the block's first image (row bytes = width x bytes per
// pixel) into the destination; false without data.
bool ExtractFirstPlainImage(const uint8_t* data, int32_t width, int32_t height, int32_t format, ImageReference& destination,
                            ImageBlitMode mode);

// The bytes of a volume's chain: each level's bytes per pixel x its three
// sides (each at least 1), in 64 bits.
int64_t CalculateVolumeSizeWithMips(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mipCount);

// One over a texture side, 1 for an empty side.
inline float TexelSizeOf(int32_t size)
{
    return size > 0 ? 1.0f / static_cast<float>(size) : 1.0f;
}

// Reading a stored block: the "image data" count must be the bytes the stored
// fields give, else the texture keeps no data (logged with its name).
bool CheckStoredPlainByteCount(const char* className, const char* name, int32_t instanceID, int64_t expected, int64_t stored);
