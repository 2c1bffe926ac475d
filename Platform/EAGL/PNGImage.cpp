/*
 * Turns images into PNG bytes or files and back through libpng, which works on memory buffers
 * through the callbacks here. libpng reports an error by calling PNGOnError, which stores the
 * message and jumps back to the setjmp in EncodePNG or DecodePNG; there the structures are freed
 * and the message becomes the caller's error. Decoding checks the signature, then CheckPNGSizes
 * walks the chunks before libpng parses them, and accepted pixel formats end up as 8-bit RGBA.
 * Results are moved to the caller only on success, and the file functions wrap these two.
 */
#include "Platform/EAGL/PNGImage.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace EAGL
{
namespace
{
struct PNGErrorState
{
    std::string message;
};

// libpng requires that an error handler does not return, so it ends in the jump. The message is
// copied into the state, which lives in the caller's frame and survives the jump.
void PNGOnError(png_structp png, png_const_charp message)
{
    if (auto* state = static_cast<PNGErrorState*>(png_get_error_ptr(png)))
        state->message = message != nullptr ? message : "libpng error";
    png_longjmp(png, 1);
}

// An empty handler drops warnings, which libpng would otherwise print to stderr.
void PNGOnWarning(png_structp, png_const_charp)
{
}

struct PNGWriteSink
{
    std::vector<uint8_t>* out;
};

void PNGWriteBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* sink = static_cast<PNGWriteSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + length);
}

// Nothing is buffered here, but without a flush function libpng would fall back to its own, which
// takes the io pointer for a FILE.
void PNGFlush(png_structp)
{
}

struct PNGReadSource
{
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void PNGReadBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* source = static_cast<PNGReadSource*>(png_get_io_ptr(png));
    // offset never passes size, so the subtraction cannot wrap as offset + length could. png_error
    // does not return, so the copy runs only with enough bytes left.
    if (length > source->size - source->offset)
        png_error(png, "unexpected end of PNG data");
    std::memcpy(data, source->data + source->offset, length);
    source->offset += length;
}
uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// libpng sizes a chunk's buffer from its length, and the image from its header,
// before it reads what follows: a few hundred bytes could make it fill gigabytes
// only to fail on the missing data. Both are held against the bytes there are.
bool CheckPNGSizes(const uint8_t* data, size_t size, std::string& error)
{
    // Deflate's largest ratio: 258 bytes from two one-bit codes.
    constexpr uint64_t kMaxInflateRatio = 1032;
    // Lets small images through whatever their data: 100 by 100 RGBA unpacks to 40,000 bytes,
    // under 65,536, and libpng itself then finds what is lacking.
    constexpr uint64_t kInflateSlack = 65536;
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t bitsPerPixel = 0;
    uint64_t imageData = 0;
    // A chunk's length and type are enough for libpng to size its buffer.
    for (size_t at = 8; size - at >= 8;)
    {
        const uint64_t length = ReadBigEndian32(data + at);
        const uint8_t* type = data + at + 4;
        // The 12 bytes are the length, type and checksum around the payload. Thanks to this test
        // at never passes size, so size - at in the loop cannot wrap; the caller has already made
        // sure of the first 8 bytes.
        if (length + 12 > size - at)
        {
            error = "PNG: a chunk runs past the end of the data";
            return false;
        }
        if (std::memcmp(type, "IHDR", 4) == 0 && length == 13)
        {
            width = ReadBigEndian32(data + at + 8);
            height = ReadBigEndian32(data + at + 12);
            const uint64_t depth = data[at + 16];
            const uint8_t colorType = data[at + 17];
            // Samples per pixel as stored, not as decoded: a palette image counts one, so at depth
            // 4 it takes 4 bits per pixel.
            const uint64_t channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
            bitsPerPixel = depth * channels;
        }
        else if (std::memcmp(type, "IDAT", 4) == 0)
            imageData += length;
        else if (std::memcmp(type, "IEND", 4) == 0)
            break;
        at += 12 + length;
    }
    // Larger sides are libpng's to refuse; within them the product cannot overflow.
    if (width > kPNGMaxSide || height > kPNGMaxSide)
        return true;
    // For 1000 by 1000 RGBA at depth 8 the left side is 4,000,000: 3,813 bytes of image data pass
    // (limit 4,000,552), 3,812 do not (limit 3,999,520).
    if (width * height * bitsPerPixel / 8 > imageData * kMaxInflateRatio + kInflateSlack)
    {
        error = "PNG: too little image data for its size";
        return false;
    }
    return true;
}
} // namespace

bool EncodePNG(const Image& image, const PNGText& text, std::vector<uint8_t>& out, std::string& error)
{
    if (image.width <= 0 || image.height <= 0 || static_cast<uint32_t>(image.width) > kPNGMaxSide ||
        static_cast<uint32_t>(image.height) > kPNGMaxSide ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
    {
        error = "PNG: image size does not match its pixels";
        return false;
    }
    PNGErrorState state;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, PNGOnError, PNGOnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        error = "PNG: out of memory";
        return false;
    }
    // Both vectors change after setjmp. Held on the heap behind a pointer that does not, they keep
    // defined values after the jump, and unique_ptr frees them on the failure return.
    struct Encoded
    {
        std::vector<uint8_t> bytes;
        std::vector<png_text> chunks;
    };
    const std::unique_ptr<Encoded> work = std::make_unique<Encoded>();
    std::vector<uint8_t>& bytes = work->bytes;
    std::vector<png_text>& chunks = work->chunks;
    chunks.resize(text.size());
    PNGWriteSink sink{&bytes};
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        error = "PNG: " + state.message;
        return false;
    }
    png_set_write_fn(png, &sink, PNGWriteBytes, PNGFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The entries only point into text; the casts are there because the fields of png_text are not
    // const.
    for (size_t i = 0; i < text.size(); ++i)
    {
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<char*>(text[i].first.c_str());
        chunks[i].text = const_cast<char*>(text[i].second.c_str());
        chunks[i].text_length = text[i].second.size();
    }
    if (!chunks.empty())
        png_set_text(png, info, chunks.data(), static_cast<int>(chunks.size()));
    png_write_info(png, info);
    // A PNG's rows run from the top; an image still in read-back order is
    // written from its last row, without flipping it first.
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    for (int32_t row = 0; row < image.height; ++row)
    {
        const int32_t from = image.bottomRowFirst ? image.height - 1 - row : row;
        png_write_row(png, const_cast<png_bytep>(image.pixels.data() + rowBytes * static_cast<size_t>(from)));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    out = std::move(bytes);
    return true;
}

bool DecodePNG(const uint8_t* data, size_t size, Image& image, PNGText& text, std::string& error)
{
    // The length test comes first, so neither png_sig_cmp nor the chunk walk, which starts at byte
    // 8, reads past a short or empty input.
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
    {
        error = "PNG: not a PNG file";
        return false;
    }
    if (!CheckPNGSizes(data, size, error))
        return false;
    PNGErrorState state;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PNGOnError, PNGOnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "PNG: out of memory";
        return false;
    }
    PNGReadSource source{data, size, 0};
    // What libpng's error jump may leave behind lives on the heap behind a
    // pointer set before setjmp, so no local changes between the jump's ends.
    struct Decoded
    {
        Image image;
        PNGText chunks;
        std::vector<png_bytep> rows;
    };
    const std::unique_ptr<Decoded> work = std::make_unique<Decoded>();
    Image& decoded = work->image;
    PNGText& chunks = work->chunks;
    std::vector<png_bytep>& rows = work->rows;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "PNG: " + state.message;
        return false;
    }
    png_set_read_fn(png, &source, PNGReadBytes);
    // Sizes come from the file: refuse huge images and unbounded chunks up front.
    png_set_user_limits(png, kPNGMaxSide, kPNGMaxSide);
    png_set_chunk_cache_max(png, 1000);
    // 8u << 20 is 8,388,608 bytes for one chunk. The limits have to be set before png_read_info,
    // which already reads chunks.
    png_set_chunk_malloc_max(png, 8u << 20);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    // Brings palette, low-depth grey and transparency chunks to 8-bit samples; with the steps
    // after it, a 1-bit grey pixel of 1 ends as FF FF FF FF.
    png_set_expand(png);
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the transformations requested above, so it must follow them and precede the row size
    // check.
    png_read_update_info(png, info);
    // The rows below are spaced width * 4 apart, so a longer row would run into the next, and the
    // last one past the buffer.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        png_error(png, "unsupported pixel layout");
    decoded.width = static_cast<int32_t>(width);
    decoded.height = static_cast<int32_t>(height);
    decoded.pixels.resize(static_cast<size_t>(width) * height * 4);
    // The row pointers lead into decoded.pixels, which therefore must not be resized after this.
    rows.resize(height);
    for (png_uint_32 row = 0; row < height; ++row)
        rows[row] = decoded.pixels.data() + static_cast<size_t>(row) * width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, info);
    png_textp found = nullptr;
    const int count = png_get_text(png, info, &found, nullptr);
    // The strings in found belong to info, so they are copied before it is destroyed.
    for (int i = 0; i < count; ++i)
        chunks.emplace_back(found[i].key, std::string(found[i].text != nullptr ? found[i].text : "", found[i].text_length));
    png_destroy_read_struct(&png, &info, nullptr);
    image = std::move(decoded);
    text = std::move(chunks);
    return true;
}

bool WritePNGFile(const std::string& path, const Image& image, const PNGText& text, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!EncodePNG(image, text, bytes, error))
        return false;
    // Written beside the target and renamed, so a failed write keeps the old file.
    const std::string temporary = path + ".tmp";
    {
        // The inner block closes the stream before the rename, so buffered bytes are written out
        // first.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file.good())
        {
            error = "PNG: cannot write " + temporary;
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        error = "PNG: cannot replace " + path;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool ReadPNGFile(const std::string& path, Image& image, PNGText& text, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "PNG: cannot open " + path;
        return false;
    }
    // Stream buffer iterators take the bytes unformatted, whitespace included. An empty file gives
    // no bytes, and DecodePNG refuses it.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return DecodePNG(bytes.data(), bytes.size(), image, text, error);
}
} // namespace EAGL
