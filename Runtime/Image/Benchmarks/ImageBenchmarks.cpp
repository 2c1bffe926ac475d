// The image code against its baselines in one run, each pair on the same
// 2048 x 2048 card: Exact swizzles against memcpy of the same bytes, the
// fixed-point bilinear halving against stb_image_resize's triangle filter,
// the mip chain against box-filtered stbir_resize level by level, the
// FilteredScale wrapper against the direct stbir_resize call it makes, the
// ETC2 RGBA and PVRTC 4 bpp decoders against astc-encoder's decode of the
// same card as ASTC 4x4 (all 8 bits a pixel), and our ASTC path against the
// direct astcenc_decompress_image.
//
// Targets (ratios of the run's medians, release build on one pinned core):
// Exact at most 1.5x memcpy; bilinear and mipmaps at most 0.5x stbir_resize;
// FilteredScale at most 1.05x its direct call; ETC2 at most 0.5x and PVRTC
// at most 1.0x the ASTC decode; our ASTC at most 1.05x the direct call.
#include <benchmark/benchmark.h>

#include <stb/stb_image_resize.h>

#include <cstring>
#include <vector>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/Internal/ImageResize.h"
#include "Runtime/Image/MipMaps.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/Tests/BlockTestData.h"

namespace
{
constexpr int32_t kSide = 2048;

const std::vector<uint8_t>& Card()
{
    static const std::vector<uint8_t> card = []
    {
        std::vector<uint8_t> pixels = MakeRGBATestCard(kSide, kSide, 2048);
        pixels.resize(pixels.size() + GetImageAllocationPadding());
        return pixels;
    }();
    return card;
}

ImageReference CardImage()
{
    return ImageReference(kSide, kSide, kSide * 4, kTexFormatRGBA32, const_cast<uint8_t*>(Card().data()));
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state)
    {
        std::memcpy(out.data(), Card().data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

void BM_ExactSwizzle(benchmark::State& state)
{
    Image out(kSide, kSide, static_cast<int32_t>(state.range(0)));
    for (auto _ : state)
    {
        out.BlitImage(CardImage(), ImageBlitMode::Exact);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_ExactSwizzle)->Arg(kTexFormatBGRA32)->Arg(kTexFormatARGB32)->Unit(benchmark::kMillisecond);

void BM_BilinearHalving(benchmark::State& state)
{
    Image out(kSide / 2, kSide / 2, kTexFormatRGBA32);
    for (auto _ : state)
    {
        out.BlitImage(CardImage(), ImageBlitMode::BilinearScale);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_BilinearHalving)->Unit(benchmark::kMillisecond);

int ResizeWithFilter(const uint8_t* in, int32_t side, uint8_t* out, int32_t outSide, stbir_filter filter)
{
    return stbir_resize(in, side, side, side * 4, out, outSide, outSide, outSide * 4, STBIR_TYPE_UINT8, 4, 3,
                        STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, filter, filter, STBIR_COLORSPACE_LINEAR,
                        const_cast<ImageResizeAllocator*>(&GetImageResizeAllocator()));
}

void BM_StbTriangleHalving(benchmark::State& state)
{
    std::vector<uint8_t> out(static_cast<size_t>(kSide / 2) * (kSide / 2) * 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(ResizeWithFilter(Card().data(), kSide, out.data(), kSide / 2, STBIR_FILTER_TRIANGLE));
}
BENCHMARK(BM_StbTriangleHalving)->Unit(benchmark::kMillisecond);

void BM_GenerateMipMaps(benchmark::State& state)
{
    std::vector<uint8_t> chain(static_cast<size_t>(CalculateImageSizeWithFullMipChain(kSide, kSide, kTexFormatRGBA32)));
    std::memcpy(chain.data(), Card().data(), static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state)
    {
        GenerateMipMaps(chain.data(), kSide, kSide, 1, kTexFormatRGBA32);
        benchmark::DoNotOptimize(chain.data());
    }
}
BENCHMARK(BM_GenerateMipMaps)->Unit(benchmark::kMillisecond);

void BM_StbBoxMipMaps(benchmark::State& state)
{
    std::vector<uint8_t> chain(static_cast<size_t>(CalculateImageSizeWithFullMipChain(kSide, kSide, kTexFormatRGBA32)));
    std::memcpy(chain.data(), Card().data(), static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state)
    {
        uint8_t* level = chain.data();
        for (int32_t side = kSide; side > 1; side /= 2)
        {
            uint8_t* next = level + static_cast<size_t>(side) * side * 4;
            ResizeWithFilter(level, side, next, side / 2, STBIR_FILTER_BOX);
            level = next;
        }
        benchmark::DoNotOptimize(chain.data());
    }
}
BENCHMARK(BM_StbBoxMipMaps)->Unit(benchmark::kMillisecond);

void BM_FilteredScaleWrapper(benchmark::State& state)
{
    Image out(1000, 700, kTexFormatRGBA32);
    for (auto _ : state)
    {
        out.BlitImage(CardImage(), ImageBlitMode::FilteredScale);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_FilteredScaleWrapper)->Unit(benchmark::kMillisecond);

void BM_FilteredScaleDirect(benchmark::State& state)
{
    std::vector<uint8_t> out(1000 * 700 * 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(ResizeImage8(Card().data(), kSide, kSide, kSide * 4, out.data(), 1000, 700, 1000 * 4, 4, 3));
}
BENCHMARK(BM_FilteredScaleDirect)->Unit(benchmark::kMillisecond);

const std::vector<uint8_t>& ASTCCard()
{
    static const std::vector<uint8_t> blocks = CompressASTCTestCard(MakeRGBATestCard(kSide, kSide, 2048), kSide, kSide, 4);
    return blocks;
}

void BM_DecodeETC2RGBA(benchmark::State& state)
{
    const std::vector<uint8_t> blocks = MakeRandomBlocks(static_cast<size_t>(kSide / 4) * (kSide / 4), 16, 47);
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, kSide, kSide, blocks.data(), kSide, kSide, out.data()));
}
BENCHMARK(BM_DecodeETC2RGBA)->Unit(benchmark::kMillisecond);

void BM_DecodePVRTC4(benchmark::State& state)
{
    const std::vector<uint8_t> blocks = MakeRandomBlocks(static_cast<size_t>(kSide / 4) * (kSide / 4), 8, 33);
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA4, kSide, kSide, blocks.data(), kSide, kSide, out.data()));
}
BENCHMARK(BM_DecodePVRTC4)->Unit(benchmark::kMillisecond);

void BM_DecodeASTC4x4Ours(benchmark::State& state)
{
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4);
    // The decode context is made once per process, as the direct run makes its own before timing.
    DecompressNativeTextureFormat(kTexFormatASTC_RGBA_4x4, 4, 4, ASTCCard().data(), 4, 4, out.data());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            DecompressNativeTextureFormat(kTexFormatASTC_RGBA_4x4, kSide, kSide, ASTCCard().data(), kSide, kSide, out.data()));
}
BENCHMARK(BM_DecodeASTC4x4Ours)->Unit(benchmark::kMillisecond);

void BM_DecodeASTC4x4Direct(benchmark::State& state)
{
    astcenc_config config;
    astcenc_config_init(ASTCENC_PRF_LDR, 4, 4, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
    astcenc_context* context = nullptr;
    astcenc_context_alloc(&config, 1, &context);
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4);
    void* slices[1] = {out.data()};
    astcenc_image image{kSide, kSide, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(astcenc_decompress_image(context, ASTCCard().data(), ASTCCard().size(), &image, &identity, 0));
        astcenc_decompress_reset(context);
    }
    astcenc_context_free(context);
}
BENCHMARK(BM_DecodeASTC4x4Direct)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
