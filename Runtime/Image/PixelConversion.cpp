/*
 * Supplies functions that convert one row of pixels between formats, chosen at run time by format
 * number. A caller can ask for a direct converter for a pair, and where there is none, chain two
 * converters through a common layout: ARGB32 bytes, or four floats when both ends are half or
 * float formats. The getters return null for a pair or format they do not cover, so each result
 * needs a check. The per-format templates read their channel layout from the pixel format
 * descriptor, once per row or per pixel. No state is kept between calls.
 */
#include "Runtime/Image/Internal/PixelConversion.h"

#include <bit>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// An n-bit channel to 8 bits by repeating its top bits.
uint32_t ExpandChannel(uint32_t word, const PixelFormatChannel& channel, uint32_t missing)
{
    // The caller picks the fill for an absent channel: the integer path passes 255 for alpha and 0
    // for colours.
    if (channel.bits == 0)
        return missing;
    const uint32_t v = (word & channel.mask) >> channel.shift;
    const uint32_t n = channel.bits;
    // Valid for 4 to 8 bits: below 4 the unsigned 2 * n - 8 would wrap to a huge shift. Five-bit
    // 16 gives 128 | 4 = 132, and an 8-bit value passes through unchanged.
    return ((v << (8 - n)) | (v >> (2 * n - 8))) & 0xFF;
}

// Keeps the top bits without rounding, so 0x7F in four bits is 7. Those bits are exactly what
// ExpandChannel put on top, so expanding and reducing returns the original value.
uint32_t ReduceChannel(uint32_t value8, const PixelFormatChannel& channel)
{
    return channel.bits == 0 ? 0 : (value8 >> (8 - channel.bits)) << channel.shift;
}

// Format is a template argument so that each format gets its own function with the plain
// PixelRowConverter signature, which has no room for a format parameter.
template <int32_t Format> void IntegerToARGB32(uint8_t* destination, const uint8_t* source, int32_t count)
{
    const PixelFormatDescriptor& d = GetPixelFormatDescriptor(Format);
    const int32_t bytes = static_cast<int32_t>(d.bytesPerPixel);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t word = LoadPixelWord(source + i * bytes, bytes);
        uint8_t* out = destination + 4 * i;
        out[0] = static_cast<uint8_t>(ExpandChannel(word, d.alpha, 255));
        out[1] = static_cast<uint8_t>(ExpandChannel(word, d.red, 0));
        out[2] = static_cast<uint8_t>(ExpandChannel(word, d.green, 0));
        out[3] = static_cast<uint8_t>(ExpandChannel(word, d.blue, 0));
    }
}

// Absent channels add zero to the word, so their ARGB32 values are dropped.
template <int32_t Format> void IntegerFromARGB32(uint8_t* destination, const uint8_t* source, int32_t count)
{
    const PixelFormatDescriptor& d = GetPixelFormatDescriptor(Format);
    const int32_t bytes = static_cast<int32_t>(d.bytesPerPixel);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t* in = source + 4 * i;
        const uint32_t word =
            ReduceChannel(in[0], d.alpha) | ReduceChannel(in[1], d.red) | ReduceChannel(in[2], d.green) | ReduceChannel(in[3], d.blue);
        StorePixelWord(destination + i * bytes, bytes, word);
    }
}

template <int32_t Format> void LoadFloatingPixel(const uint8_t* pixel, float rgba[4], float missing)
{
    LoadFloatingPixelRGBA(pixel, Format, rgba, missing);
}

// For these formats the descriptor's shift is a component position, not a bit count. Absent
// channels are skipped, and nothing is written for them.
template <int32_t Format> void StoreFloatingPixel(uint8_t* pixel, const float rgba[4])
{
    const PixelFormatDescriptor& d = GetPixelFormatDescriptor(Format);
    const PixelFormatChannel* channels[4] = {&d.red, &d.green, &d.blue, &d.alpha};
    for (int c = 0; c < 4; ++c)
    {
        const PixelFormatChannel& channel = *channels[c];
        if (channel.bits == 0)
            continue;
        if (d.isHalf)
            StoreHalfBits(pixel, static_cast<int32_t>(channel.shift), FloatToHalf(rgba[c]));
        else
            StoreFloatComponent(pixel, static_cast<int32_t>(channel.shift), rgba[c]);
    }
}

// Absent channels load as 1.0 and become 255, colours included, unlike the integer path where
// absent colours are 0. A lone red of 0.5 gives A, R, G, B = 255, 128, 255, 255.
template <int32_t Format> void FloatingToARGB32(uint8_t* destination, const uint8_t* source, int32_t count)
{
    const int32_t bytes = GetBytesPerPixel(Format);
    for (int32_t i = 0; i < count; ++i)
    {
        float rgba[4];
        LoadFloatingPixel<Format>(source + i * bytes, rgba, 1.0f);
        uint8_t* out = destination + 4 * i;
        out[0] = FloatToByte(rgba[3]);
        out[1] = FloatToByte(rgba[0]);
        out[2] = FloatToByte(rgba[1]);
        out[3] = FloatToByte(rgba[2]);
    }
}

// Alpha comes first in ARGB32 but last in the float array, so the indices are rotated here.
template <int32_t Format> void FloatingFromARGB32(uint8_t* destination, const uint8_t* source, int32_t count)
{
    const int32_t bytes = GetBytesPerPixel(Format);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t* in = source + 4 * i;
        const float rgba[4] = {ByteToFloat(in[1]), ByteToFloat(in[2]), ByteToFloat(in[3]), ByteToFloat(in[0])};
        StoreFloatingPixel<Format>(destination + i * bytes, rgba);
    }
}

// Values are neither clamped nor reduced to 8 bits, which is why pairs of floating formats should
// meet here and not in ARGB32. The copy goes through memcpy because the row is a byte pointer with
// no promised float alignment.
template <int32_t Format> void FloatingToRGBAFloat(uint8_t* destination, const uint8_t* source, int32_t count)
{
    const int32_t bytes = GetBytesPerPixel(Format);
    for (int32_t i = 0; i < count; ++i)
    {
        float rgba[4];
        LoadFloatingPixel<Format>(source + i * bytes, rgba, 1.0f);
        std::memcpy(destination + 16 * i, rgba, sizeof(rgba));
    }
}

// Halves are stored through FloatToHalf, not through FloatToHalfTruncated.
template <int32_t Format> void FloatingFromRGBAFloat(uint8_t* destination, const uint8_t* source, int32_t count)
{
    const int32_t bytes = GetBytesPerPixel(Format);
    for (int32_t i = 0; i < count; ++i)
    {
        float rgba[4];
        std::memcpy(rgba, source + 16 * i, sizeof(rgba));
        StoreFloatingPixel<Format>(destination + i * bytes, rgba);
    }
}

// Byte moves: each output byte i of a pixel takes input byte Order[i].
template <int InBytes, int OutBytes, int... Order> void MoveBytesRow(uint8_t* destination, const uint8_t* source, int32_t count)
{
    constexpr int kOrder[OutBytes] = {Order...};
    // Bytes are written while others of the same pixel are still to be read, so the two rows must
    // not overlap: reversing in place would lose the first byte before it is moved to the end.
    for (int32_t i = 0; i < count; ++i)
        for (int b = 0; b < OutBytes; ++b)
            destination[i * OutBytes + b] = source[i * InBytes + kOrder[b]];
}

// Four-byte pixels rotated as 32-bit words (RGBA32 and ARGB32 differ by one
// byte's rotation): a plain loop the compiler vectorises.
template <int LeftBits> void RotateWordsRow(uint8_t* destination, const uint8_t* source, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        uint32_t v;
        std::memcpy(&v, source + 4 * i, 4);
        // On a little-endian host the bytes R, G, B, A load with A on top; rotating left by 8
        // brings A to the lowest byte, giving A, R, G, B. A negative LeftBits rotates right and
        // undoes it.
        v = std::rotl(v, LeftBits);
        std::memcpy(destination + 4 * i, &v, 4);
    }
}

void SwapRedBlueRow(uint8_t* destination, const uint8_t* source, int32_t count)
{
    int32_t i = 0;
#if defined(__SSE2__)
    // On little-endian words this mask holds bytes 1 and 3, green and alpha, which stay put while
    // bytes 0 and 2 trade places.
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i low = _mm_set1_epi32(0x000000FF);
    // Four pixels per step, with unaligned loads and stores since rows may start anywhere.
    for (; i + 4 <= count; i += 4)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * i));
        const __m128i swapped = _mm_or_si128(
            _mm_and_si128(v, keep), _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low), _mm_slli_epi32(_mm_and_si128(v, low), 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 4 * i), swapped);
    }
#endif
    // Finishes the last zero to three pixels; 37 pixels leave one. Without SSE2, i is still 0 and
    // this does the whole row. Both paths must use the same masks to agree.
    SwapRedBlueRowScalar(destination + 4 * i, source + 4 * i, count - i);
}

// The memmove lets source and destination overlap.
template <int Bytes> void CopyPixelsRow(uint8_t* destination, const uint8_t* source, int32_t count)
{
    std::memmove(destination, source, static_cast<size_t>(count) * Bytes);
}
} // namespace

// The format must be a half or float one, because shift is read as a component position. Missing
// fills absent channels, so the result has four defined values.
void LoadFloatingPixelRGBA(const uint8_t* pixel, int32_t format, float rgba[4], float missing)
{
    const PixelFormatDescriptor& d = GetPixelFormatDescriptor(format);
    const PixelFormatChannel* channels[4] = {&d.red, &d.green, &d.blue, &d.alpha};
    for (int c = 0; c < 4; ++c)
    {
        const PixelFormatChannel& channel = *channels[c];
        if (channel.bits == 0)
            rgba[c] = missing;
        else
            rgba[c] = d.isHalf ? LoadHalfComponent(pixel, static_cast<int32_t>(channel.shift))
                               : LoadFloatComponent(pixel, static_cast<int32_t>(channel.shift));
    }
}

void SwapRedBlueRowScalar(uint8_t* destination, const uint8_t* source, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        uint32_t v;
        std::memcpy(&v, source + 4 * i, 4);
        // Red and blue trade bytes 0 and 2: 0x44332211 becomes 0x44112233.
        v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        std::memcpy(destination + 4 * i, &v, 4);
    }
}

// Drops the mantissa bits a half cannot hold instead of rounding, so 65535 becomes 65504 and not
// infinity.
uint16_t FloatToHalfTruncated(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    // Bit 0x200 keeps a NaN a NaN even when its upper mantissa bits are all zero; without it the
    // result could read as infinity.
    if (exponent == 0xFF)
        return static_cast<uint16_t>(sign | 0x7C00u | (mantissa != 0 ? 0x200u | (mantissa >> 13) : 0u));
    // Biased 142 is 2 to the 15th, the largest half exponent, so 65536 and above become infinity.
    if (exponent > 142)
        return static_cast<uint16_t>(sign | 0x7C00u);
    // The biases differ by 127 - 15 = 112: 1.0 has exponent 127 and gives 15 << 10 = 0x3C00.
    if (exponent >= 113)
        return static_cast<uint16_t>(sign | ((exponent - 112) << 10) | (mantissa >> 13));
    // Too small even for a subnormal half, so only the sign is left. This also keeps the shift
    // below at 24 or less.
    if (exponent < 102)
        return sign;
    // Subnormal halves have no implicit leading bit, so it is made explicit and shifted down.
    // Exponent 103 shifts by 23 and leaves 1, the smallest half.
    return static_cast<uint16_t>(sign | ((mantissa | 0x800000u) >> (126 - exponent)));
}

// Covers equal formats and the common byte shuffles. Null means there is no direct route, not that
// the pair cannot be converted.
PixelRowConverter GetDirectPixelRowConverter(int32_t sourceFormat, int32_t destinationFormat)
{
    // Equal formats need only the pixel size, so a format with no channel converter can still be
    // copied.
    if (sourceFormat == destinationFormat)
    {
        switch (GetImageBytesPerPixel(sourceFormat))
        {
        case 1:
            return CopyPixelsRow<1>;
        case 2:
            return CopyPixelsRow<2>;
        case 3:
            return CopyPixelsRow<3>;
        case 4:
            return CopyPixelsRow<4>;
        case 8:
            return CopyPixelsRow<8>;
        case 12:
            return CopyPixelsRow<12>;
        case 16:
            return CopyPixelsRow<16>;
        default:
            return nullptr;
        }
    }
    const auto pair = [&](int32_t s, int32_t d) { return sourceFormat == s && destinationFormat == d; };
    if (pair(kTexFormatRGBA32, kTexFormatBGRA32) || pair(kTexFormatBGRA32, kTexFormatRGBA32))
        return SwapRedBlueRow;
    if (pair(kTexFormatRGBA32, kTexFormatARGB32))
        return RotateWordsRow<8>;
    if (pair(kTexFormatARGB32, kTexFormatRGBA32))
        return RotateWordsRow<-8>;
    // This pair is a full byte reversal, which is its own inverse, so both directions share one
    // order.
    if (pair(kTexFormatBGRA32, kTexFormatARGB32))
        return MoveBytesRow<4, 4, 3, 2, 1, 0>;
    if (pair(kTexFormatARGB32, kTexFormatBGRA32))
        return MoveBytesRow<4, 4, 3, 2, 1, 0>;
    if (pair(kTexFormatRGB24, kTexFormatBGR24) || pair(kTexFormatBGR24, kTexFormatRGB24))
        return MoveBytesRow<3, 3, 2, 1, 0>;
    return nullptr;
}

// The formats of each converter family, once: integer layouts meet in ARGB32
// (ARGB32 itself copies), half and float layouts in RGBAFloat.
#define KORVA_IMAGE_INTEGER_FORMATS(X) X(1) X(2) X(3) X(4) X(7) X(8) X(13) X(14) X(1000)
#define KORVA_IMAGE_FLOATING_FORMATS(X) X(6) X(15) X(16) X(17) X(18) X(19) X(20) X(23)
// Each list number becomes both a case label and a template argument. A number placed in both
// lists, or one equal to kTexFormatARGB32, would give a duplicate case in the ARGB32 switches and
// fail to compile.
#define KORVA_IMAGE_CASE(Format, Converter)                                                                                                \
    case Format:                                                                                                                           \
        return Converter<Format>;

// ARGB32 has its own case because it is the meeting layout and only needs copying. The local
// macros tie each list to one template and are undefined at the end, so the next function can
// reuse their names.
PixelRowConverter GetToARGB32RowConverter(int32_t format)
{
#define KORVA_IMAGE_INTEGER_CASE(F) KORVA_IMAGE_CASE(F, IntegerToARGB32)
#define KORVA_IMAGE_FLOATING_CASE(F) KORVA_IMAGE_CASE(F, FloatingToARGB32)
    switch (format)
    {
        KORVA_IMAGE_INTEGER_FORMATS(KORVA_IMAGE_INTEGER_CASE)
        KORVA_IMAGE_FLOATING_FORMATS(KORVA_IMAGE_FLOATING_CASE)
    case kTexFormatARGB32:
        return CopyPixelsRow<4>;
    default:
        return nullptr;
    }
#undef KORVA_IMAGE_INTEGER_CASE
#undef KORVA_IMAGE_FLOATING_CASE
}

PixelRowConverter GetFromARGB32RowConverter(int32_t format)
{
#define KORVA_IMAGE_INTEGER_CASE(F) KORVA_IMAGE_CASE(F, IntegerFromARGB32)
#define KORVA_IMAGE_FLOATING_CASE(F) KORVA_IMAGE_CASE(F, FloatingFromARGB32)
    switch (format)
    {
        KORVA_IMAGE_INTEGER_FORMATS(KORVA_IMAGE_INTEGER_CASE)
        KORVA_IMAGE_FLOATING_FORMATS(KORVA_IMAGE_FLOATING_CASE)
    case kTexFormatARGB32:
        return CopyPixelsRow<4>;
    default:
        return nullptr;
    }
#undef KORVA_IMAGE_INTEGER_CASE
#undef KORVA_IMAGE_FLOATING_CASE
}

// Integer formats get null here, so a pair with an integer side has to go through ARGB32.
PixelRowConverter GetToRGBAFloatRowConverter(int32_t format)
{
#define KORVA_IMAGE_FLOATING_CASE(F) KORVA_IMAGE_CASE(F, FloatingToRGBAFloat)
    switch (format)
    {
        KORVA_IMAGE_FLOATING_FORMATS(KORVA_IMAGE_FLOATING_CASE)
    default:
        return nullptr;
    }
#undef KORVA_IMAGE_FLOATING_CASE
}

PixelRowConverter GetFromRGBAFloatRowConverter(int32_t format)
{
#define KORVA_IMAGE_FLOATING_CASE(F) KORVA_IMAGE_CASE(F, FloatingFromRGBAFloat)
    switch (format)
    {
        KORVA_IMAGE_FLOATING_FORMATS(KORVA_IMAGE_FLOATING_CASE)
    default:
        return nullptr;
    }
#undef KORVA_IMAGE_FLOATING_CASE
}

#undef KORVA_IMAGE_INTEGER_FORMATS
#undef KORVA_IMAGE_FLOATING_FORMATS
#undef KORVA_IMAGE_CASE
