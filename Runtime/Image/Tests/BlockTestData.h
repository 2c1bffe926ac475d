#pragma once

#include <astcenc.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"

// Block data our own writers make for the decoder tests, the fuzz seeds and
// the benchmarks: seeded random ETC blocks (every pattern is valid), ASTC
// test cards compressed with astc-encoder's compressor, and hand-built PVRTC
// blocks.

inline std::vector<uint8_t> MakeRandomBlocks(size_t blocks, size_t blockBytes, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> data(blocks * blockBytes);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(random());
    return data;
}

// A seeded RGBA32 test card: smooth gradients with noise and an alpha ramp.
inline std::vector<uint8_t> MakeRGBATestCard(int32_t width, int32_t height, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            const uint32_t noise = random();
            p[0] = static_cast<uint8_t>(x * 255 / std::max(width - 1, 1) ^ (noise & 15));
            p[1] = static_cast<uint8_t>(y * 255 / std::max(height - 1, 1) ^ ((noise >> 4) & 15));
            p[2] = static_cast<uint8_t>(((x / 8 + y / 8) & 1) != 0 ? 220 : 30);
            p[3] = static_cast<uint8_t>(255 - (x + y) * 2 % 256);
        }
    return pixels;
}

// ASTC blocks of the card; empty when the compressor refuses.
inline std::vector<uint8_t> CompressASTCTestCard(const std::vector<uint8_t>& rgba, int32_t width, int32_t height, int32_t side)
{
    astcenc_config config;
    if (astcenc_config_init(ASTCENC_PRF_LDR, static_cast<unsigned>(side), static_cast<unsigned>(side), 1, ASTCENC_PRE_FASTEST, 0,
                            &config) != ASTCENC_SUCCESS)
        return {};
    astcenc_context* context = nullptr;
    if (astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
        return {};
    const size_t blocks = static_cast<size_t>((width + side - 1) / side) * static_cast<size_t>((height + side - 1) / side);
    std::vector<uint8_t> out(blocks * 16);
    void* slices[1] = {const_cast<uint8_t*>(rgba.data())};
    astcenc_image image{static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    const astcenc_error status = astcenc_compress_image(context, &image, &identity, out.data(), out.size(), 0);
    astcenc_context_free(context);
    return status == ASTCENC_SUCCESS ? out : std::vector<uint8_t>();
}

// A direct astc-encoder decode of the blocks into RGBA32 rows of width pixels.
inline std::vector<uint8_t> DecodeASTCDirectly(const std::vector<uint8_t>& blocks, int32_t width, int32_t height, int32_t side)
{
    astcenc_config config;
    astcenc_config_init(ASTCENC_PRF_LDR, static_cast<unsigned>(side), static_cast<unsigned>(side), 1, ASTCENC_PRE_FASTEST,
                        ASTCENC_FLG_DECOMPRESS_ONLY, &config);
    astcenc_context* context = nullptr;
    if (astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
        return {};
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    void* slices[1] = {out.data()};
    astcenc_image image{static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    const astcenc_error status = astcenc_decompress_image(context, blocks.data(), blocks.size(), &image, &identity, 0);
    astcenc_context_free(context);
    return status == ASTCENC_SUCCESS ? out : std::vector<uint8_t>();
}

// PVRTC colour words: opaque A (5:5:4) in bits 1-15 with the mode bit 0, and
// opaque B (5:5:5) in bits 16-31; channel values are 5-bit (A's blue is
// taken to 4 bits).
inline uint32_t PVRTCOpaqueColors(uint32_t ar, uint32_t ag, uint32_t ab, uint32_t br, uint32_t bg, uint32_t bb, bool modeBit)
{
    const uint32_t a = 0x8000u | (ar << 10) | (ag << 5) | ((ab >> 1) << 1);
    const uint32_t b = 0x8000u | (br << 10) | (bg << 5) | bb;
    return a | (b << 16) | (modeBit ? 1u : 0u);
}

// Morton order of a square power-of-two block grid: y in the low bit.
inline uint32_t PVRTCTestMorton(uint32_t x, uint32_t y)
{
    uint32_t out = 0;
    for (uint32_t bit = 0; bit < 16; ++bit)
        out |= ((y >> bit) & 1u) << (2 * bit) | ((x >> bit) & 1u) << (2 * bit + 1);
    return out;
}

// Square grid of blocks, each given its modulation and colour words.
template <class BlockWords> std::vector<uint8_t> MakePVRTCBlocks(uint32_t blocksPerSide, BlockWords words)
{
    std::vector<uint8_t> data(static_cast<size_t>(blocksPerSide) * blocksPerSide * 8);
    for (uint32_t by = 0; by < blocksPerSide; ++by)
        for (uint32_t bx = 0; bx < blocksPerSide; ++bx)
        {
            uint32_t modulation = 0, colors = 0;
            words(bx, by, modulation, colors);
            uint8_t* b = &data[PVRTCTestMorton(bx, by) * 8];
            for (int i = 0; i < 4; ++i)
            {
                b[i] = static_cast<uint8_t>(modulation >> (8 * i));
                b[4 + i] = static_cast<uint8_t>(colors >> (8 * i));
            }
        }
    return data;
}

// One ASTC format's test card: its blocks, our decode and the library's.
struct ASTCTestCardDecode
{
    std::vector<uint8_t> blocks;
    std::vector<uint8_t> ours;
    std::vector<uint8_t> direct;
    bool decoded = false;
};
inline ASTCTestCardDecode DecodeASTCTestCard(const std::vector<uint8_t>& card, int32_t width, int32_t height, int32_t format)
{
    ASTCTestCardDecode result;
    const int32_t side = GetASTCBlockSide(format);
    result.blocks = CompressASTCTestCard(card, width, height, side);
    if (result.blocks.empty())
        return result;
    result.direct = DecodeASTCDirectly(result.blocks, width, height, side);
    result.ours.resize(static_cast<size_t>(width) * height * 4);
    result.decoded = DecompressNativeTextureFormat(format, width, height, result.blocks.data(), width, height, result.ours.data());
    return result;
}
