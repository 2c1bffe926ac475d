/*
 * Decodes PNG and JPEG bytes into rows the caller supplies, loads them into textures, and encodes
 * images as PNG. A decoder serves one picture: opening it stores the source and reads the header,
 * the caller can then check the size and prepare storage, and Decode writes the rows and frees the
 * library's state. The libraries pull input through callbacks that end in ReadSource, so Decode
 * carries on where the header stopped. ReadHeader and Decode each set their own jump target, since
 * jumping into a frame that has returned is undefined. Texture2D::LoadImage picks the decoder by
 * the first byte.
 */
#include "Runtime/Textures/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

// Library errors long-jump back into the frame that set the jump, so no frame
// between a setjmp and the library call holds an object with a destructor.

const uint8_t kImagePlaceholderPixels[8 * 8 * 3] = {
#define W 255, 255, 255
#define R 255, 0, 0
    W, W, W, R, R, W, W, W, // row 0, the bottom
    W, W, W, R, R, W, W, W, //
    W, W, W, W, W, W, W, W, //
    W, W, W, R, R, W, W, W, //
    W, W, W, W, R, R, W, W, //
    W, R, R, W, W, R, R, W, //
    W, R, R, W, W, R, R, W, //
    W, W, R, R, R, R, W, W, // row 7, the top
#undef R
#undef W
};

void ImageDecoder::Open(void* context, ReadFunction read)
{
    m_ReadContext = context;
    m_Read = read;
    ReadHeader();
}

void ImageDecoder::OpenMemory(const uint8_t* bytes, size_t length)
{
    if (bytes == nullptr)
    {
        MarkFailed();
        return;
    }
    // The bytes are not copied, so they must stay valid until Decode is done. The cursor is a
    // member because the read callback still uses it after this call returns.
    m_Memory.data = bytes;
    m_Memory.remaining = length;
    Open(&m_Memory, &ReadMemory);
}

size_t ImageDecoder::ReadMemory(void* context, void* buffer, size_t count)
{
    auto* source = static_cast<MemorySource*>(context);
    // With 10 bytes left, requests of 8 deliver 8, then 2, then 0.
    const size_t delivered = count < source->remaining ? count : source->remaining;
    std::memcpy(buffer, source->data, delivered);
    source->data += delivered;
    source->remaining -= delivered;
    return delivered;
}

// ---- PNG ----

PngDecoder::~PngDecoder()
{
    Destroy();
}

// Runs after a failure, after a finished decode and again from the destructor, so the pointers are
// cleared once freed and a repeated call finds nothing to do. The row array is a member for the
// same reason: a jump out of png_read_rows would lose a local one.
void PngDecoder::Destroy()
{
    delete[] m_Rows;
    m_Rows = nullptr;
    if (m_Png != nullptr)
    {
        png_structp png = static_cast<png_structp>(m_Png);
        png_infop info = static_cast<png_infop>(m_Info);
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
    m_Png = nullptr;
    m_Info = nullptr;
}

void PngDecoder::ReadCallback(void* png, uint8_t* data, size_t length)
{
    auto* decoder = static_cast<PngDecoder*>(png_get_io_ptr(static_cast<png_structp>(png)));
    // libpng takes a returning callback to have delivered the full length, so a short read must
    // not return. png_error jumps to the setjmp of ReadHeader or Decode, whichever is running.
    if (decoder->ReadSource(data, length) < length)
        png_error(static_cast<png_structp>(png), "Read Error");
}

void PngDecoder::ReadHeader()
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    m_Png = png;
    if (png != nullptr)
        m_Info = png_create_info_struct(png);
    if (png == nullptr || m_Info == nullptr)
    {
        MarkFailed();
        Destroy();
        return;
    }
    // No error functions were given to png_create_read_struct, so libpng's own handler runs and
    // jumps through this buffer. It has to be set before png_read_info, which is the first call to
    // read input.
    if (setjmp(*png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf))))
    {
        MarkFailed();
        Destroy();
        return;
    }
    png_set_read_fn(png, this, reinterpret_cast<png_rw_ptr>(&PngDecoder::ReadCallback));
    png_read_info(png, static_cast<png_infop>(m_Info));
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, static_cast<png_infop>(m_Info), &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    m_Width = width;
    m_Height = height;
}

bool PngDecoder::Decode(uint8_t* destination, int32_t rowBytes, bool flip, int32_t format)
{
    // The state is also gone after a completed decode, so a second call returns false here.
    if (m_Failed || m_Png == nullptr)
        return false;
    png_structp png = static_cast<png_structp>(m_Png);
    png_infop info = static_cast<png_infop>(m_Info);
    if (setjmp(png_jmpbuf(png)))
    {
        MarkFailed();
        Destroy();
        return false;
    }
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // Looks at the colour type alone; transparency kept in a tRNS chunk becomes an alpha channel
    // through png_set_expand below.
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    switch (format)
    {
    case kTexFormatBGRA32:
        png_set_bgr(png);
        if (!hasAlpha)
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        break;
    // Both cases end as A, R, G, B: a picture without alpha gets 0xFF in front, and one with alpha
    // has it moved from last place to first.
    case kTexFormatARGB32:
        if (!hasAlpha)
            png_set_add_alpha(png, 0xFF, PNG_FILLER_BEFORE);
        png_set_swap_alpha(png);
        break;
    case kTexFormatRGBA32:
        if (!hasAlpha)
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        break;
    default:
        MarkFailed();
        Destroy();
        return false;
    }
    // From here the transforms bring the stored form to 8 bits a sample: 16-bit samples are cut
    // down and 1, 2 or 4-bit ones are unpacked to a byte each. They must all be set before
    // png_read_update_info, which settles the row layout.
    png_set_strip_16(png);
    png_set_packing(png);
    // Chunks with a wrong checksum are used without a warning or an error. This covers chunks read
    // from here on; png_read_info has already read those ahead of the pixel data under the default
    // rule.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    // Palette indices become RGB colours.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(png);
    // Without the colour bit the picture is grey; expanding scales its samples to the full range,
    // so a 1-bit 1 becomes 255 and not 1.
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8)
        png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
        png_set_expand(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    double gamma = 0.0;
    // libpng corrects by the product of the two values: a file gamma of 0.5 times 2.0 is 1 and
    // leaves the samples as they are. A picture with no gamma is not corrected.
    if (png_get_gAMA(png, info, &gamma) != 0)
        png_set_gamma(png, 2.0, gamma);
    // Gives 7 passes for an interlaced picture and 1 otherwise. Each pass adds pixels to the rows
    // already written, so the loop below hands libpng the same row array every time.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    m_Rows = new uint8_t*[height];
    // With flip and a height of 4, the file's top row 0 goes to slot 3 and row 3 to slot 0.
    for (png_uint_32 row = 0; row < height; ++row)
        m_Rows[row] = destination + static_cast<size_t>(flip ? height - 1 - row : row) * static_cast<size_t>(rowBytes);
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, m_Rows, nullptr, height);
    // Freed and cleared before png_read_end, which can still jump: Destroy would otherwise free
    // the array twice. An error in the trailing chunks fails the decode even though the pixels are
    // written.
    delete[] m_Rows;
    m_Rows = nullptr;
    png_read_end(png, nullptr);
    Destroy();
    return true;
}

// ---- JPEG ----

namespace
{
// libjpeg passes its error handler only a pointer to its own record, so the jump buffer sits
// behind that record and is reached by a cast.
struct JpegErrorManager
{
    jpeg_error_mgr manager; // first: the library's error pointer is this record's
    jmp_buf jump;
};

struct JpegSourceManager
{
    jpeg_source_mgr manager; // first, as above
    ImageDecoder* decoder;
    JOCTET* buffer;
};
} // namespace

// Keeps libjpeg's state alive between ReadHeader and Decode. The library holds pointers into it,
// such as info.err, so it stays at one heap address until Destroy.
struct JpegDecoder::State
{
    jpeg_decompress_struct info;
    JpegErrorManager error;
    // Set once jpeg_CreateDecompress has returned. An error inside that call jumps out early, and
    // Destroy then skips jpeg_destroy_decompress.
    bool created;
};

namespace
{
// libjpeg requires that error_exit does not return, so after printing the message this jumps to
// the setjmp of ReadHeader or Decode.
void JpegErrorExit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// libjpeg calls init_source and term_source without a null check, so both need a function.
// ReadHeader fills the first buffer itself and there is nothing to close.
void JpegSourceNothing(j_decompress_ptr)
{
}

boolean JpegFillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<JpegSourceManager*>(info->src);
    size_t delivered = source->decoder->ReadSource(source->buffer, JpegDecoder::kInputBufferSize);
    if (delivered < JpegDecoder::kInputBufferSize)
    {
        // A short read ends the picture: the marker lets the library finish
        // what it has instead of waiting for bytes that never come.
        source->buffer[delivered] = 0xFF;
        // With 65535 bytes delivered the marker takes indices 65535 and 65536, which is why the
        // buffer has two extra bytes. Once the source is empty, each further call supplies just
        // these two.
        source->buffer[delivered + 1] = JPEG_EOI;
        delivered += 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = delivered;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    auto* source = reinterpret_cast<JpegSourceManager*>(info->src);
    size_t remaining = static_cast<size_t>(count);
    // Skipping 100 bytes with 30 buffered drops the 30, refills and steps 70 into the new data.
    // Past the source's end a refill still brings 2 bytes, so the loop ends.
    while (remaining > source->manager.bytes_in_buffer)
    {
        remaining -= source->manager.bytes_in_buffer;
        JpegFillInputBuffer(info);
    }
    source->manager.next_input_byte += remaining;
    source->manager.bytes_in_buffer -= remaining;
}
} // namespace

JpegDecoder::~JpegDecoder()
{
    Destroy();
}

void JpegDecoder::Destroy()
{
    if (m_State == nullptr)
        return;
    if (m_State->created)
        jpeg_destroy_decompress(&m_State->info);
    delete m_State;
    m_State = nullptr;
}

void JpegDecoder::ReadHeader()
{
    m_State = new State{};
    jpeg_decompress_struct& info = m_State->info;
    info.err = jpeg_std_error(&m_State->error.manager);
    // The library's default error_exit ends the process, so it is replaced before the first call
    // that can fail.
    m_State->error.manager.error_exit = &JpegErrorExit;
    if (setjmp(m_State->error.jump))
    {
        MarkFailed();
        Destroy();
        return;
    }
    jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    m_State->created = true;
    // Source record and buffer come from libjpeg's permanent pool, so jpeg_destroy_decompress
    // frees them and Destroy has no separate step for them.
    auto* source = static_cast<JpegSourceManager*>(
        (*info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(JpegSourceManager)));
    source->decoder = this;
    source->buffer =
        static_cast<JOCTET*>((*info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, kInputBufferSize + 2));
    source->manager.init_source = &JpegSourceNothing;
    source->manager.fill_input_buffer = &JpegFillInputBuffer;
    source->manager.skip_input_data = &JpegSkipInputData;
    source->manager.resync_to_restart = &jpeg_resync_to_restart;
    source->manager.term_source = &JpegSourceNothing;
    info.src = &source->manager;
    JpegFillInputBuffer(&info);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_height == 0)
    {
        MarkFailed();
        Destroy();
        return;
    }
    m_Width = info.image_width;
    m_Height = info.image_height;
}

bool JpegDecoder::Decode(uint8_t* destination, int32_t rowBytes, bool flip, int32_t format)
{
    if (m_Failed || m_State == nullptr)
        return false;
    jpeg_decompress_struct& info = m_State->info;
    // The output layout is chosen after jpeg_read_header, which sets a default, and before
    // jpeg_start_decompress, which fixes the conversion. The JCS_EXT layouts are libjpeg-turbo's,
    // and it fills their alpha byte with 0xFF.
    switch (format)
    {
    case kTexFormatRGB24:
        info.out_color_space = JCS_RGB;
        break;
    case kTexFormatRGBA32:
        info.out_color_space = JCS_EXT_RGBA;
        break;
    case kTexFormatARGB32:
        info.out_color_space = JCS_EXT_ARGB;
        break;
    case kTexFormatBGR24:
        info.out_color_space = JCS_EXT_BGR;
        break;
    case kTexFormatBGRA32:
        info.out_color_space = JCS_EXT_BGRA;
        break;
    default:
        MarkFailed();
        Destroy();
        return false;
    }
    if (setjmp(m_State->error.jump))
    {
        MarkFailed();
        Destroy();
        return false;
    }
    if (!jpeg_start_decompress(&info))
    {
        MarkFailed();
        Destroy();
        return false;
    }
    const uint32_t height = info.output_height;
    // The library advances output_scanline as it delivers each row. That relies on
    // JpegFillInputBuffer returning TRUE every time, since a suspended source would deliver no
    // row.
    while (info.output_scanline < height)
    {
        const uint32_t row = info.output_scanline;
        JSAMPROW target = destination + static_cast<size_t>(flip ? height - 1 - row : row) * static_cast<size_t>(rowBytes);
        jpeg_read_scanlines(&info, &target, 1);
    }
    jpeg_finish_decompress(&info);
    Destroy();
    return true;
}

// ---- Loading into textures ----

namespace
{
// Decodes into the texture's level 0 in the format; the texture keeps its
// storage when it already has the size and format.
bool LoadDecodedImage(Texture2D& texture, ImageDecoder& decoder, const uint8_t* bytes, size_t length, int32_t format)
{
    decoder.OpenMemory(bytes, length);
    if (decoder.HasFailed())
        return false;
    const uint32_t width = decoder.GetWidth();
    const uint32_t height = decoder.GetHeight();
    if (width > static_cast<uint32_t>(Texture2D::kMaxSize) || height > static_cast<uint32_t>(Texture2D::kMaxSize))
    {
        // InitTexture refuses it with its message.
        texture.InitTexture(Texture2D::kMaxSize + 1, 1, format, 0);
        return false;
    }
    // Read before InitTexture replaces the storage, so a texture that had a mip chain gets one
    // again at the new size.
    const uint32_t mipFlag = texture.CountMipmaps() > 1 ? Texture2D::kMipMaps : 0u;
    const SharedTextureData* data = texture.GetTextureData();
    const bool sameSize = data != nullptr && !data->IsEmpty() && data->GetWidth() == static_cast<int32_t>(width) &&
                          data->GetHeight() == static_cast<int32_t>(height);
    if (!sameSize || data->GetFormat() != format)
    {
        if (!texture.InitTexture(static_cast<int32_t>(width), static_cast<int32_t>(height), format, mipFlag | Texture2D::kDontFillNewMemory,
                                 1, -1, 0))
            return false;
    }
    ImageReference level;
    if (!texture.GetWriteImageReference(level, 0, 0))
        return false;
    // Pictures store the top row first and textures the bottom row first, hence the flip.
    return decoder.Decode(level.data, level.rowBytes, true, format) && !decoder.HasFailed();
}
} // namespace

bool Texture2D::LoadImage(Texture2D& texture, const uint8_t* bytes, size_t length, bool, bool markNonReadable)
{
    texture.UnshareTextureData();
    bool loaded = false;
    // 0xFF opens a JPEG's start marker and 0x89 the PNG signature; the library checks the rest.
    // JPEG has no alpha and goes to RGB24, PNG to ARGB32.
    if (bytes != nullptr && length != 0 && bytes[0] == 0xFF)
    {
        JpegDecoder decoder;
        loaded = LoadDecodedImage(texture, decoder, bytes, length, kTexFormatRGB24);
    }
    else if (bytes != nullptr && length != 0 && bytes[0] == 0x89)
    {
        PngDecoder decoder;
        loaded = LoadDecodedImage(texture, decoder, bytes, length, kTexFormatARGB32);
    }
    // Unknown or broken bytes do not fail the load: the texture becomes the placeholder and the
    // steps below run as for a decoded picture. A true result therefore does not show that the
    // picture was decoded.
    if (!loaded)
    {
        if (!texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1, -1, 0))
            return false;
        std::memcpy(texture.GetTextureData()->GetData(), kImagePlaceholderPixels, sizeof(kImagePlaceholderPixels));
    }
    const int32_t format = texture.GetTextureFormat();
    if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        return false;
    if (markNonReadable)
    {
        texture.SetIsReadable(false);
        texture.SetIsUnreloadable(true);
    }
    return true;
}

bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress, bool markNonReadable)
{
    if (!Texture2D::LoadImage(texture, bytes, length, compress, markNonReadable))
        return false;
    // Reached for the placeholder too, so a broken picture shows up as the question mark.
    texture.UpdateImageData();
    return true;
}

// ---- Encoding ----

namespace
{
void PngAppendToArray(png_structp png, png_bytep data, size_t length)
{
    auto* output = static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png));
    const size_t at = output->size();
    if (at + length > output->capacity())
    {
        // Grows by at least half, so many small writes do not each reallocate: at capacity 4096 a
        // need of 5000 reserves 6144, while a need of 9000 reserves 9000.
        const size_t grown = output->capacity() + output->capacity() / 2;
        output->reserve(at + length > grown ? at + length : grown);
    }
    output->resize_uninitialized(at + length);
    std::memcpy(output->data() + at, data, length);
}

// With a null flush function libpng may fall back to its own, which treats the output pointer as a
// FILE.
void PngFlushNothing(png_structp)
{
}

// The rows of a converted or original image, written last row first.
bool WritePNGRows(const ImageReference& image, bool alpha, dynamic_array<uint8_t>& output)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(*png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf))))
    {
        png_destroy_write_struct(&png, &info);
        // Drops the bytes written before the error, so the caller is not left with part of a PNG.
        output.clear();
        return false;
    }
    png_set_write_fn(png, &output, &PngAppendToArray, &PngFlushNothing);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Stepping by rowBytes passes over any padding at a row's end; libpng reads just the pixels.
    for (int32_t row = image.height - 1; row >= 0; --row)
        png_write_row(png, image.data + static_cast<size_t>(row) * static_cast<size_t>(image.rowBytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool EncodeImageToPNGBytes(const ImageReference& image, dynamic_array<uint8_t>& output)
{
    if (image.data == nullptr || image.width <= 0 || image.height <= 0)
        return false;
    const bool alpha = HasAlphaTextureFormat(image.format);
    const int32_t target = alpha ? kTexFormatRGBA32 : kTexFormatRGB24;
    Image converted;
    // An image already in the target format is written in place, without a copy. The converted
    // image is declared outside the branch because the rows pointer still refers to it during the
    // write.
    const ImageReference* rows = &image;
    if (image.format != target)
    {
        converted.ReformatImage(image.width, image.height, target, true);
        converted.BlitImage(image, ImageBlitMode::Exact);
        rows = &converted;
    }
    output.reserve(4096);
    return WritePNGRows(*rows, alpha, output) && !output.empty();
}

bool EncodeImageToPNG(const ImageReference& image, const char* path)
{
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    // A failed encode stops here, before the file is touched.
    return EncodeImageToPNGBytes(image, bytes) && WriteBytesToFile(bytes.data(), bytes.size(), path);
}
