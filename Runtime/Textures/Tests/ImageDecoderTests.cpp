// PNG and JPEG pictures into textures and images out as PNG: the
// placeholder, the colour types libpng reads, storage reuse, row order, and
// encoding read back through libpng. Every picture is written here, with our
// encoder or the libraries' own writers.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include <png.h>

#include "Runtime/Textures/Fuzz/JpegWriter.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"

namespace
{
using texture_testing::TextureTest;

// The comma operator drops the call's result and yields true, so initialising this constant is
// what runs the installation, before main starts the tests.
const bool s_ImageDecoderEnvironment = (InstallTestEnvironmentOnce<texture_testing::TextureClassesEnvironment>(), true);

// Write callback for libpng, which hands over the file in pieces, in order. The io pointer must be
// the std::vector<uint8_t> given to png_set_write_fn, since the cast can't check it.
void AppendPngBytes(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A PNG written by libpng: rows top first, as stored in the file.
struct PngPicture
{
    // The defaults describe 8-bit RGB, so such a picture needs just its size and rows. bitDepth
    // counts bits per channel, or per index for a palette.
    int32_t width = 0, height = 0, colorType = PNG_COLOR_TYPE_RGB, bitDepth = 8;
    // One packed row per unit of height. Write passes bare pointers, so a row must hold all the
    // bytes that width, colorType and bitDepth call for: width 2 with an 8-bit palette takes 2
    // bytes, width 1 with 16-bit grey takes 2.
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_color> palette;
    // Alpha per palette entry, in palette order; entries past its end count as opaque.
    std::vector<uint8_t> transparency;

    // Collects the file in a local vector through AppendPngBytes. An error raised by libpng gives
    // an empty vector instead of a partial file.
    std::vector<uint8_t> Write() const
    {
        std::vector<uint8_t> out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports errors by jumping back here. png and info are set before this point and
        // not changed until they are destroyed, so both still hold their values after the jump.
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_write_struct(&png, &info);
            return {};
        }
        png_set_write_fn(png, &out, &AppendPngBytes, nullptr);
        png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        // The palette and its alpha have to be set before png_write_info, which writes them out
        // ahead of the image data.
        if (!palette.empty())
            png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (!transparency.empty())
            png_set_tRNS(png, info, transparency.data(), static_cast<int>(transparency.size()), nullptr);
        png_write_info(png, info);
        for (const auto& row : rows)
            png_write_row(png, row.data());
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return out;
    }
};

// A JPEG of a flat colour from libjpeg's compressor.
std::vector<uint8_t> FlatJpeg(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b)
{
    // The callback fills one row of width * 3 samples. It ignores the row number because the rows
    // are identical.
    return CompressJpeg(width, height, 3, 100,
                        [&](int32_t, uint8_t* samples)
                        {
                            for (int32_t x = 0; x < width; ++x)
                            {
                                samples[x * 3] = r;
                                samples[x * 3 + 1] = g;
                                samples[x * 3 + 2] = b;
                            }
                        });
}

// The pixels of a PNG through libpng's simplified reader, top row first, RGBA.
std::vector<uint8_t> ReadBackRGBA(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height)
{
    // The simplified reader requires a zeroed structure with its version set. If either read step
    // fails, the result is empty and the caller's width and height stay as they were.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size))
        return {};
    // Setting the format between the two steps makes libpng convert to 8-bit RGBA, with alpha 255
    // where the file has none. PNG_IMAGE_SIZE depends on it, so the buffer is sized afterwards: 2
    // x 2 pixels take 16 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    width = static_cast<int32_t>(image.width);
    height = static_cast<int32_t>(image.height);
    return pixels;
}

// Address of a pixel inside the texture's own storage, with y counted in stored rows, so 0 is the
// bottom one. Nothing is range-checked, and the bytes there follow the texture's format: R, G, B
// for RGB24 but A, R, G, B for ARGB32.
const uint8_t* Pixel(const Texture2D& texture, int32_t x, int32_t y)
{
    const SharedTextureData& data = *texture.GetTextureData();
    return data.GetData() + static_cast<size_t>(y) * GetRowSize(data.GetWidth(), data.GetFormat()) +
           static_cast<size_t>(x) * GetBytesPerPixel(data.GetFormat());
}

TEST_F(TextureTest, UndecodableBytesGiveThePlaceholderAndTrue)
{
    const uint8_t lone[] = {0x42};
    // Starts with the JPEG start marker FF D8, while badPng below holds the first four of the PNG
    // signature's eight bytes. Both look like a known format at first and then fail.
    const uint8_t badJpeg[] = {0xFF, 0xD8, 0x00, 0x01, 0x02};
    const uint8_t badPng[] = {0x89, 'P', 'N', 'G', 0, 0};
    struct Case
    {
        const char* what;
        const uint8_t* bytes;
        size_t length;
    };
    for (const Case& c : {Case{"0x42 alone", lone, 1}, Case{"a JPEG that fails", badJpeg, sizeof(badJpeg)},
                          Case{"a short PNG", badPng, sizeof(badPng)}, Case{"nothing", nullptr, 0}})
    {
        SCOPED_TRACE(c.what);
        // Starts with a size and format unlike the placeholder's, so the checks below can't pass
        // on a texture left untouched.
        Texture2D& texture = MakeFilled(16, 16, kTexFormatRGBA32, false);
        EXPECT_TRUE(Texture2D::LoadImage(texture, c.bytes, c.length, false, false));
        EXPECT_EQ(texture.GetDataWidth(), 8);
        EXPECT_EQ(texture.GetDataHeight(), 8);
        EXPECT_EQ(texture.GetTextureFormat(), kTexFormatRGB24);
        EXPECT_FALSE(texture.HasMipMap());
        EXPECT_EQ(std::memcmp(texture.GetTextureData()->GetData(), kImagePlaceholderPixels, sizeof(kImagePlaceholderPixels)), 0);
    }
    // The top row of the question mark.
    Texture2D& texture = MakeTexture();
    ASSERT_TRUE(Texture2D::LoadImage(texture, lone, 1, false, true));
    // Channel 1 is green, which tells red (0) from white (255). Row 7 is the top because rows are
    // stored bottom first.
    EXPECT_EQ(Pixel(texture, 2, 7)[1], 0) << "red";
    EXPECT_EQ(Pixel(texture, 1, 7)[1], 255) << "white";
    EXPECT_FALSE(texture.IsReadable());
    EXPECT_TRUE(texture.IsUnreloadable());
}

TEST_F(TextureTest, PngColourTypesDecodeIntoARGB32)
{
    PngPicture palette;
    palette.width = 2;
    palette.height = 1;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 0, 0}, {0, 0, 255}};
    // Entry 0, red, gets alpha 0x40 and entry 1, blue, is opaque. The row {0, 1} then shows one
    // pixel of each.
    palette.transparency = {0x40, 0xFF};
    palette.rows = {{0, 1}};
    const std::vector<uint8_t> paletteBytes = palette.Write();

    PngPicture grey;
    grey.width = 1;
    grey.height = 1;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    grey.bitDepth = 16;
    // PNG stores 16-bit samples high byte first, so this is 0x8011. Dropping the low byte gives
    // 0x80, and so does scaling: 32785 / 257 is about 127.6, which rounds to 128.
    grey.rows = {{0x80, 0x11}};
    const std::vector<uint8_t> greyBytes = grey.Write();

    PngPicture rgb;
    rgb.width = 1;
    rgb.height = 1;
    rgb.rows = {{10, 20, 30}};
    const std::vector<uint8_t> rgbBytes = rgb.Write();

    struct Case
    {
        const char* what;
        const std::vector<uint8_t>* bytes;
        int32_t x;
        uint8_t argb[4];
    };
    const Case cases[] = {
        {"palette with transparency", &paletteBytes, 0, {0x40, 255, 0, 0}},
        {"palette, opaque entry", &paletteBytes, 1, {0xFF, 0, 0, 255}},
        {"16-bit grey", &greyBytes, 0, {255, 0x80, 0x80, 0x80}},
        {"RGB without alpha", &rgbBytes, 0, {255, 10, 20, 30}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture2D& texture = MakeTexture();
        ASSERT_TRUE(Texture2D::LoadImage(texture, c.bytes->data(), c.bytes->size(), false, false));
        // Has to hold before Pixel is used: the offset depends on the format, and four bytes are
        // read from it.
        ASSERT_EQ(texture.GetTextureFormat(), kTexFormatARGB32);
        const uint8_t* pixel = Pixel(texture, c.x, 0);
        EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), std::vector<uint8_t>(c.argb, c.argb + 4));
    }
}

TEST_F(TextureTest, LoadingKeepsStorageOfTheSameSizeAndFormatAndRowZeroIsTheBottom)
{
    // Rows of distinct colours, written by our encoder: its last row first.
    Image picture(3, 4, kTexFormatRGBA32);
    // Red carries the row (0 to 180) and green the column (0 to 160), so the values fit a byte and
    // no two pixels match. Rows are stepped by rowBytes, which need not equal width * 4.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 3; ++x)
        {
            uint8_t* pixel = picture.data + y * picture.rowBytes + x * 4;
            pixel[0] = static_cast<uint8_t>(y * 60);
            pixel[1] = static_cast<uint8_t>(x * 80);
            pixel[2] = 7;
            pixel[3] = 200;
        }
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    ASSERT_TRUE(EncodeImageToPNGBytes(picture, bytes));

    Texture2D& texture = MakeTexture();
    ASSERT_TRUE(texture.InitTexture(3, 4, kTexFormatARGB32, Texture2D::kMipMaps));
    // Taken before the load, so that an equal address afterwards shows the pixels were written in
    // place.
    const uint8_t* storage = texture.GetTextureData()->GetData();
    ASSERT_TRUE(Texture2D::LoadImage(texture, bytes.data(), bytes.size(), false, false));
    EXPECT_EQ(texture.GetTextureData()->GetData(), storage) << "same size and format: the storage is reused";
    // Encoder and decoder each turn the rows over, and the two cancel out here. This loop would
    // also pass if neither did; the file's own row order is checked in the ImageEncoding test.
    for (int32_t y = 0; y < 4; ++y)
    {
        const uint8_t* pixel = Pixel(texture, 2, y);
        EXPECT_EQ(pixel[1], y * 60) << "row " << y << " is the image's row " << y;
        EXPECT_EQ(pixel[0], 200);
    }

    Texture2D& other = MakeFilled(8, 8, kTexFormatRGBA32, true);
    ASSERT_TRUE(Texture2D::LoadImage(other, bytes.data(), bytes.size(), false, false));
    EXPECT_EQ(other.GetDataWidth(), 3);
    EXPECT_EQ(other.GetTextureFormat(), kTexFormatARGB32);
    EXPECT_TRUE(other.HasMipMap()) << "a new size keeps the mip map setting";

    // Cleared so that the count below covers this one load and not the earlier ones.
    m_Device->ClearRecords();
    ASSERT_TRUE(LoadImageIntoTexture(other, bytes.data(), bytes.size(), true, false));
    EXPECT_EQ(other.GetTextureFormat(), kTexFormatARGB32) << "no compression";
    EXPECT_EQ(m_Device->uploads.size(), 1u);
}

TEST_F(TextureTest, JpegDecodesIntoRGB24)
{
    const std::vector<uint8_t> jpeg = FlatJpeg(16, 8, 200, 40, 90);
    ASSERT_FALSE(jpeg.empty());
    Texture2D& texture = MakeTexture();
    ASSERT_TRUE(Texture2D::LoadImage(texture, jpeg.data(), jpeg.size(), false, false));
    EXPECT_EQ(texture.GetDataWidth(), 16);
    EXPECT_EQ(texture.GetDataHeight(), 8);
    EXPECT_EQ(texture.GetTextureFormat(), kTexFormatRGB24);
    // JPEG is lossy even for a flat colour, as the conversion to luma and chroma rounds, hence the
    // tolerance of 3. A flat picture says nothing about row order.
    const uint8_t* pixel = Pixel(texture, 5, 3);
    EXPECT_NEAR(pixel[0], 200, 3);
    EXPECT_NEAR(pixel[1], 40, 3);
    EXPECT_NEAR(pixel[2], 90, 3);

    // Cut one byte short of the input buffer: the end marker appended after
    // that read still fits.
    const std::vector<uint8_t> noisy = CompressJpeg(512, 512, 3, 100,
                                                    [](int32_t row, uint8_t* samples)
                                                    {
                                                        // Unsigned arithmetic wraps, which scatters the
                                                        // values. Such noise compresses badly, and that
                                                        // makes the file outgrow the input buffer.
                                                        for (int32_t i = 0; i < 512 * 3; ++i)
                                                            samples[i] = static_cast<uint8_t>((i * 2654435761u + row * 40503u) >> 13);
                                                    });
    // Also keeps the shortened length below inside the vector.
    ASSERT_GT(noisy.size(), JpegDecoder::kInputBufferSize);
    Texture2D& bufferSized = MakeTexture();
    EXPECT_TRUE(Texture2D::LoadImage(bufferSized, noisy.data(), JpegDecoder::kInputBufferSize - 1, false, false));
    // LoadImage returns true for undecodable bytes as well, so the width is the real check: the
    // placeholder would be 8 wide.
    EXPECT_EQ(bufferSized.GetDataWidth(), 512);

    // Cut short: the appended end marker lets the library finish.
    Texture2D& cut = MakeTexture();
    // Three bytes less removes the two-byte end marker and the last byte of the compressed data.
    EXPECT_TRUE(Texture2D::LoadImage(cut, jpeg.data(), jpeg.size() - 3, false, false));
    EXPECT_EQ(cut.GetDataWidth(), 16);
}

TEST(ImageEncoding, FormatsRowOrderAndReadBack)
{
    struct Case
    {
        const char* what;
        int32_t format;
        std::vector<uint8_t> pixel;
        std::vector<uint8_t> expectedRGBA;
        int colorType;
    };
    // The pixel bytes are as stored in memory. For RGB565, {0x00, 0xF8} is the little-endian value
    // 0xF800: the five red bits are set, which widen to 255.
    const Case cases[] = {
        {"Alpha8: RGBA, black colour", kTexFormatAlpha8, {0x70}, {0, 0, 0, 0x70}, PNG_COLOR_TYPE_RGB_ALPHA},
        {"RGB565: RGB", kTexFormatRGB565, {0x00, 0xF8}, {255, 0, 0, 255}, PNG_COLOR_TYPE_RGB},
        {"RGB24", kTexFormatRGB24, {1, 2, 3}, {1, 2, 3, 255}, PNG_COLOR_TYPE_RGB},
        {"RGBA32", kTexFormatRGBA32, {1, 2, 3, 4}, {1, 2, 3, 4}, PNG_COLOR_TYPE_RGB_ALPHA},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Image image(2, 2, c.format);
        const size_t pixelBytes = c.pixel.size();
        // i runs over the 2 x 2 pixels as row i / 2 and column i % 2, so 3 is the last pixel of
        // the last row. They are all alike, which keeps row order out of these cases.
        for (int32_t i = 0; i < 4; ++i)
            std::memcpy(image.data + (i / 2) * image.rowBytes + (i % 2) * pixelBytes, c.pixel.data(), pixelBytes);
        dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
        ASSERT_TRUE(EncodeImageToPNGBytes(image, bytes));
        ASSERT_GT(bytes.size(), 25u);
        // Offset 25 follows the signature (8 bytes), the chunk's length and type (8), width and
        // height (8) and bit depth (1).
        EXPECT_EQ(bytes[25], c.colorType) << "the header's colour type";
        int32_t width = 0, height = 0;
        const std::vector<uint8_t> read = ReadBackRGBA(bytes.data(), bytes.size(), width, height);
        ASSERT_EQ(read.size(), 16u);
        EXPECT_EQ(std::vector<uint8_t>(read.begin(), read.begin() + 4), c.expectedRGBA);
    }

    // Distinct rows: the file lists the image's last row first.
    Image rows(1, 3, kTexFormatRGB24);
    for (int32_t y = 0; y < 3; ++y)
        std::memset(rows.data + y * rows.rowBytes, 10 + y, 3);
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    ASSERT_TRUE(EncodeImageToPNGBytes(rows, bytes));
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> read = ReadBackRGBA(bytes.data(), bytes.size(), width, height);
    // height stays 0 if reading back fails, so this also guards the indexing below.
    ASSERT_EQ(height, 3);
    // Image rows hold 10, 11 and 12 from row 0 up, so the file reads 12, 11, 10. At one pixel per
    // row, a row is 4 bytes of RGBA.
    for (int32_t fileRow = 0; fileRow < 3; ++fileRow)
        EXPECT_EQ(read[static_cast<size_t>(fileRow) * 4], 10 + (2 - fileRow)) << "file row " << fileRow;
}
} // namespace
