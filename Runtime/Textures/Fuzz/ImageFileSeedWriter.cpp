// Writes the image-file entry's seeds: PNGs from our encoder in RGB and RGBA,
// PNGs of every colour type libpng writes (grey, grey with alpha, palette
// with transparency, 16 bits, interlaced), JPEGs from libjpeg's compressor,
// and bytes that are no picture.

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <png.h>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/Fuzz/JpegWriter.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// libpng calls this for each piece of output; the io pointer is the SeedInput given to
// png_set_write_fn, which therefore has to live until png_write_end returns.
void AppendSeedPngBytes(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<SeedInput*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

SeedInput LibpngPicture(int32_t width, int32_t height, int colorType, int bitDepth, bool interlaced)
{
    SeedInput out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, where setjmp then returns nonzero; the seed
    // comes back empty.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, &AppendSeedPngBytes, nullptr);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    // Covers the first two palette entries only: red is fully transparent, green about half, and
    // the entries without a value stay opaque.
    png_byte transparency[2] = {0, 128};
    if (colorType == PNG_COLOR_TYPE_PALETTE)
    {
        // Both have to be set before png_write_info, which writes the chunks that precede the
        // pixels.
        png_set_PLTE(png, info, palette, 4);
        png_set_tRNS(png, info, transparency, 2, nullptr);
    }
    png_set_gAMA(png, info, 0.45455);
    png_write_info(png, info);
    const int channels = colorType == PNG_COLOR_TYPE_RGB          ? 3
                         : colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                  : 1;
    // Rounds up to whole bytes: 9 grey pixels of 1 bit take 2 bytes, 5 RGB pixels of 16 bits take
    // 30.
    const size_t rowBytes = (static_cast<size_t>(width) * channels * bitDepth + 7) / 8;
    std::vector<png_byte> row(rowBytes);
    // Gives 7 passes for Adam7 and 1 otherwise. Each pass is handed all the full rows and libpng
    // picks out its pixels, so a row must come out the same every time; the pattern depends only
    // on i and y.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int32_t y = 0; y < height; ++y)
        {
            // The mask keeps both 4-bit indices of a byte within the four palette entries: i = 1,
            // y = 1 gives 48 (0x30), indices 3 and 0.
            for (size_t i = 0; i < rowBytes; ++i)
                row[i] = static_cast<png_byte>((i * 31 + y * 17) & (colorType == PNG_COLOR_TYPE_PALETTE ? 0x33 : 0xFF));
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

SeedInput CompressedJpeg(int32_t width, int32_t height, bool grey)
{
    const int components = grey ? 1 : 3;
    return CompressJpeg(width, height, components, 80,
                        [&](int32_t row, uint8_t* samples)
                        {
                            // Runs over samples, not pixels, and wraps at 256.
                            for (int32_t i = 0; i < width * components; ++i)
                                samples[i] = static_cast<uint8_t>(i * 5 + row * 3);
                        });
}

SeedInput EncodedPicture(int32_t width, int32_t height, int32_t format)
{
    Image image(width, height, format);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < image.rowBytes; ++x)
            image.data[y * image.rowBytes + x] = static_cast<uint8_t>(x * 7 + y * 11);
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    EncodeImageToPNGBytes(image, bytes);
    // Copied out because the temporary array ends with this function.
    return SeedInput(bytes.begin(), bytes.end());
}

SeedCorpus MakeImageFileSeeds()
{
    SeedCorpus seeds;
    seeds.push_back(EncodedPicture(16, 16, kTexFormatRGBA32));
    seeds.push_back(EncodedPicture(13, 7, kTexFormatRGB24));
    seeds.push_back(LibpngPicture(9, 5, PNG_COLOR_TYPE_GRAY, 1, false));
    seeds.push_back(LibpngPicture(9, 5, PNG_COLOR_TYPE_GRAY, 16, false));
    seeds.push_back(LibpngPicture(6, 6, PNG_COLOR_TYPE_GRAY_ALPHA, 8, true));
    seeds.push_back(LibpngPicture(8, 3, PNG_COLOR_TYPE_PALETTE, 4, false));
    // With 4 rows the third Adam7 pass, which starts at row 4, is empty; the 6x6 picture above has
    // pixels in all seven.
    seeds.push_back(LibpngPicture(5, 4, PNG_COLOR_TYPE_RGB, 16, true));
    seeds.push_back(LibpngPicture(4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 16, false));
    seeds.push_back(CompressedJpeg(16, 16, false));
    seeds.push_back(CompressedJpeg(17, 9, true));
    SeedInput cut = CompressedJpeg(32, 8, false);
    // Keeps the start of the file and drops the last third, so the decoder runs out of data.
    cut.resize(cut.size() * 2 / 3);
    seeds.push_back(cut);
    // Neither 0xFF nor 0x89, so the fuzz entry's size check lets it through without opening a
    // decoder.
    seeds.push_back(SeedInput{0x42});
    // The first byte selects the JPEG decoder, but no header follows. The odd last byte also makes
    // the fuzz entry load into a texture that already has storage.
    seeds.push_back(SeedInput{0xFF, 0xD8, 0xFF});
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(ImageFileSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeImageFileSeeds(); });
}
