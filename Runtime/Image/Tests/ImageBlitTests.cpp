/*
 * Checks image blits by running them on small images and comparing the bytes with hand-worked
 * values, with a separate reference conversion or with the resizer library called directly. Nearly
 * all tests go through Blit, which fills its output with a marker byte so that untouched pixels
 * show. The conversion reference expands to ARGB32 and reduces again, or carries floats when both
 * formats are floating. The last helpers rebuild the float resize filter in double precision from
 * its kernels.
 */
#include <gtest/gtest.h>

#include <stb/stb_image_resize.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/Internal/ImageResize.h"
#include "Runtime/Image/Internal/PixelConversion.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/Tests/ImageTestCard.h"
#include "Runtime/Math/HalfFloat.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Rows are tightly packed on both sides. The fill survives wherever the blit writes nothing, which
// is how tests detect a refused blit or a partial overlap. The const_cast is there because the
// image reference takes a mutable pointer.
std::vector<uint8_t> Blit(const std::vector<uint8_t>& source, int32_t sw, int32_t sh, int32_t sourceFormat, int32_t dw, int32_t dh,
                          int32_t destinationFormat, ImageBlitMode mode, uint8_t fill = 0xCD)
{
    std::vector<uint8_t> out(static_cast<size_t>(dw) * dh * GetImageBytesPerPixel(destinationFormat), fill);
    ImageReference destination(dw, dh, dw * GetImageBytesPerPixel(destinationFormat), destinationFormat, out.data());
    destination.BlitImage(
        ImageReference(sw, sh, sw * GetImageBytesPerPixel(sourceFormat), sourceFormat, const_cast<uint8_t*>(source.data())), mode);
    return out;
}

TEST(ImageBlitTests, BilinearHalvingAveragesBlocks)
{
    const std::vector<uint8_t> card = MakeImageTestCard(4, 4, kTexFormatRGBA32, 1);
    const std::vector<uint8_t> half = Blit(card, 4, 4, kTexFormatRGBA32, 2, 2, kTexFormatRGBA32, ImageBlitMode::BilinearScale);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 4; ++c)
            {
                auto at = [&](int px, int py) { return card[(py * 4 + px) * 4 + c]; };
                // Each step drops its half separately, so the expected value is not the plain mean
                // of four. Pixels 1, 0 over 1, 2 give 0 and 1, then 0, although their mean is 1.
                const int top = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y)) >> 1;
                const int bottom = (at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) >> 1;
                EXPECT_EQ(half[(y * 2 + x) * 4 + c], (top + bottom) >> 1) << x << "," << y << " channel " << c;
            }
}

TEST(ImageBlitTests, BilinearEdges)
{
    // Growing maps the first and last pixels exactly.
    const std::vector<uint8_t> row = {10, 200, 30};
    const std::vector<uint8_t> grown = Blit(row, 3, 1, kTexFormatAlpha8, 7, 1, kTexFormatAlpha8, ImageBlitMode::BilinearScale);
    EXPECT_EQ(grown.front(), 10);
    EXPECT_EQ(grown.back(), 30);
    // A one-pixel-wide destination: column 0 of a 1-wide source, the centre of a wider one.
    const std::vector<uint8_t> column = {77, 99};
    // With a single source column there is nothing to blend across, and the first output row takes
    // the first source row.
    EXPECT_EQ(Blit(column, 1, 2, kTexFormatAlpha8, 1, 4, kTexFormatAlpha8, ImageBlitMode::BilinearScale)[0], 77);
    const std::vector<uint8_t> four = {0, 100, 200, 255};
    // The centre of four pixels lies at 1.5, between 100 and 200, giving 150.
    EXPECT_EQ(Blit(four, 4, 1, kTexFormatAlpha8, 1, 1, kTexFormatAlpha8, ImageBlitMode::BilinearScale)[0], 150);
    // RGB565 weights its fields in place (N = 32).
    const std::vector<uint8_t> packed = {0x00, 0x00, 0xFF, 0xFF};
    // Black and white blended half and half in each field: 31 / 2 = 15 for red and blue, 63 / 2 =
    // 31 for green, fractions dropped.
    const std::vector<uint8_t> mid = Blit(packed, 2, 1, kTexFormatRGB565, 1, 1, kTexFormatRGB565, ImageBlitMode::BilinearScale);
    EXPECT_EQ(mid[0] | (mid[1] << 8), (15 << 11) | (31 << 5) | 15);
}

TEST(ImageBlitTests, PointScaleTakesCentres)
{
    const std::vector<uint8_t> four = {1, 2, 3, 4};
    const std::vector<uint8_t> two = Blit(four, 4, 1, kTexFormatAlpha8, 2, 1, kTexFormatAlpha8, ImageBlitMode::PointScale);
    // Going from 4 to 2, the output centres fall at source positions 1 and 3, so the second and
    // fourth values are taken, not the first and third.
    EXPECT_EQ(two, (std::vector<uint8_t>{2, 4}));
}

TEST(ImageBlitTests, ConversionRules)
{
    const float half = 0.5f;
    std::vector<uint8_t> rfloat(4);
    std::memcpy(rfloat.data(), &half, 4);
    // Red is 0.5 * 255 + 0.5 = 128. The format has no green, blue or alpha, and for a float source
    // each of them reads as 1.0, so 255.
    EXPECT_EQ(Blit(rfloat, 1, 1, kTexFormatRFloat, 1, 1, kTexFormatARGB32, ImageBlitMode::Exact),
              (std::vector<uint8_t>{255, 128, 255, 255}));
    // An integer source differs: its absent colours are 0.
    EXPECT_EQ(Blit({200}, 1, 1, kTexFormatAlpha8, 1, 1, kTexFormatARGB32, ImageBlitMode::Exact), (std::vector<uint8_t>{200, 0, 0, 0}));
    // A four-bit 15 expands to 255, not 240, because its bits are repeated.
    EXPECT_EQ(Blit({0xFF, 0xFF}, 1, 1, kTexFormatARGB4444, 1, 1, kTexFormatARGB32, ImageBlitMode::Exact),
              (std::vector<uint8_t>{255, 255, 255, 255}));
    const std::vector<uint8_t> reduced =
        Blit({0x7F, 0x7F, 0x7F, 0x7F}, 1, 1, kTexFormatARGB32, 1, 1, kTexFormatARGB4444, ImageBlitMode::Exact);
    // 0x7F >> 4 is 7 in each of the four channels.
    EXPECT_EQ(reduced, (std::vector<uint8_t>{0x77, 0x77}));
    // RGB24 to Alpha8 has no alpha: 255.
    EXPECT_EQ(Blit({1, 2, 3}, 1, 1, kTexFormatRGB24, 1, 1, kTexFormatAlpha8, ImageBlitMode::Exact)[0], 255);
}

TEST(ImageBlitTests, ExactCopiesTheOverlapAndRectsClip)
{
    const std::vector<uint8_t> card = MakeImageTestCard(4, 4, kTexFormatAlpha8, 2);
    const std::vector<uint8_t> small = Blit(card, 4, 4, kTexFormatAlpha8, 2, 2, kTexFormatAlpha8, ImageBlitMode::Exact);
    // Exact mode does not scale: a smaller destination receives the top-left corner.
    EXPECT_EQ(small, (std::vector<uint8_t>{card[0], card[1], card[4], card[5]}));
    const std::vector<uint8_t> large = Blit(small, 2, 2, kTexFormatAlpha8, 3, 3, kTexFormatAlpha8, ImageBlitMode::Exact);
    // A larger destination keeps the fill beyond the source, here the third column and the third
    // row.
    EXPECT_EQ(large, (std::vector<uint8_t>{card[0], card[1], 0xCD, card[4], card[5], 0xCD, 0xCD, 0xCD, 0xCD}));

    std::vector<uint8_t> target(9, 0);
    ImageReference destination(3, 3, 3, kTexFormatAlpha8, target.data());
    // A negative position cuts off the source's left and top, so source pixel (2, 3), index 3 * 4
    // + 2 = 14, lands at (0, 0). Only two pixels of the last source row remain.
    destination.BlitImageRect(-2, -3, ImageReference(4, 4, 4, kTexFormatAlpha8, const_cast<uint8_t*>(card.data())));
    EXPECT_EQ(target, (std::vector<uint8_t>{card[14], card[15], 0, 0, 0, 0, 0, 0, 0}));
    // Starting at x = 3 in a 3-wide image leaves no overlap, so nothing may be written.
    destination.BlitImageRect(3, 0, ImageReference(4, 4, 4, kTexFormatAlpha8, const_cast<uint8_t*>(card.data())));
    EXPECT_EQ(target[2], 0);
}

// The reference of every conversion: expand to ARGB32 by repeating top bits
// (floats clamped, missing channels 255) and reduce by keeping top bits;
// between half and float formats components copy and missing ones are 1.
struct ReferenceFloats
{
    // In R, G, B, A order, unlike the ARGB byte arrays beside it.
    float rgba[4];
};

// Reads the bytes itself instead of calling LoadFloatingPixelRGBA, so an error there would show.
// Shift counts components: a half starts at byte 2 * shift, a float at 4 * shift.
ReferenceFloats ReferenceLoadFloating(const uint8_t* p, int32_t format)
{
    const PixelFormatDescriptor& d = GetPixelFormatDescriptor(format);
    const PixelFormatChannel* channels[4] = {&d.red, &d.green, &d.blue, &d.alpha};
    ReferenceFloats out;
    for (int c = 0; c < 4; ++c)
    {
        if (channels[c]->bits == 0)
            out.rgba[c] = 1.0f;
        else if (d.isHalf)
            out.rgba[c] = HalfToFloat(static_cast<uint16_t>(p[2 * channels[c]->shift] | (p[2 * channels[c]->shift + 1] << 8)));
        else
            std::memcpy(&out.rgba[c], p + 4 * channels[c]->shift, 4);
    }
    return out;
}

// Produces A, R, G, B for one pixel of either kind of format. Floating pixels take the early
// return, since the bit arithmetic below makes sense only for integer layouts.
void ReferenceExpand(const uint8_t* p, int32_t format, uint8_t argb[4])
{
    const PixelFormatDescriptor& d = GetPixelFormatDescriptor(format);
    if (!d.isInteger)
    {
        const ReferenceFloats f = ReferenceLoadFloating(p, format);
        const float order[4] = {f.rgba[3], f.rgba[0], f.rgba[1], f.rgba[2]};
        // Values are limited to 0 to 1 before scaling and then rounded to nearest, so 0.5 gives
        // 128.
        for (int c = 0; c < 4; ++c)
            argb[c] = order[c] < 0.0f ? 0 : static_cast<uint8_t>(std::min(order[c], 1.0f) * 255.0f + 0.5f);
        return;
    }
    uint32_t word = 0;
    for (uint32_t i = 0; i < d.bytesPerPixel; ++i)
        word |= static_cast<uint32_t>(p[i]) << (8 * i);
    const PixelFormatChannel* channels[4] = {&d.alpha, &d.red, &d.green, &d.blue};
    for (int c = 0; c < 4; ++c)
    {
        const uint32_t n = channels[c]->bits;
        if (n == 0)
        {
            // For integer layouts only a missing alpha is 255; missing colours are 0.
            argb[c] = c == 0 ? 255 : 0;
            continue;
        }
        const uint32_t v = (word >> channels[c]->shift) & ((1u << n) - 1);
        // The repeated top bits fill the low end: five-bit 31 gives 248 | 7 = 255. The shifts need
        // channels of at least four bits.
        argb[c] = static_cast<uint8_t>((v << (8 - n)) | (v >> (2 * n - 8)));
    }
}

// A null floats pointer means the value has to come from the 8-bit ARGB pixel; otherwise the
// floats are stored at full range and argb is ignored. This choice matters only for floating
// destinations.
void ReferenceReduce(const uint8_t argb[4], const ReferenceFloats* floats, int32_t format, uint8_t* out)
{
    const PixelFormatDescriptor& d = GetPixelFormatDescriptor(format);
    if (!d.isInteger)
    {
        const PixelFormatChannel* channels[4] = {&d.red, &d.green, &d.blue, &d.alpha};
        for (int c = 0; c < 4; ++c)
        {
            if (channels[c]->bits == 0)
                continue;
            // Moves from RGBA order to ARGB positions: alpha reads entry 0 and the colours the
            // entry after their own. The factor is 1 / 255.
            const float value = floats != nullptr ? floats->rgba[c] : argb[c == 3 ? 0 : c + 1] * 0.003921569f;
            if (d.isHalf)
            {
                const uint16_t h = FloatToHalf(value);
                out[2 * channels[c]->shift] = static_cast<uint8_t>(h);
                out[2 * channels[c]->shift + 1] = static_cast<uint8_t>(h >> 8);
            }
            else
                std::memcpy(out + 4 * channels[c]->shift, &value, 4);
        }
        return;
    }
    const PixelFormatChannel* channels[4] = {&d.alpha, &d.red, &d.green, &d.blue};
    uint32_t word = 0;
    // Dropping the low bits without rounding mirrors the converter, so a rounding reference would
    // disagree with it.
    for (int c = 0; c < 4; ++c)
        if (channels[c]->bits != 0)
            word |= static_cast<uint32_t>(argb[c] >> (8 - channels[c]->bits)) << channels[c]->shift;
    for (uint32_t i = 0; i < d.bytesPerPixel; ++i)
        out[i] = static_cast<uint8_t>(word >> (8 * i));
}

TEST(ImageBlitTests, EveryFormatPairEqualsTheReference)
{
    // Neither side is a multiple of four, so a row leaves pixels over for the scalar tail after
    // the four-pixel vector steps.
    constexpr int32_t kWidth = 257, kHeight = 131;
    for (int32_t sourceFormat : ImageTestFormats())
    {
        const std::vector<uint8_t> card = MakeImageTestCard(kWidth, kHeight, sourceFormat, 100u + static_cast<uint32_t>(sourceFormat));
        const int32_t sourceBytes = GetImageBytesPerPixel(sourceFormat);
        for (int32_t destinationFormat : ImageTestFormats())
        {
            const int32_t destinationBytes = GetImageBytesPerPixel(destinationFormat);
            LogCapture capture;
            const std::vector<uint8_t> out =
                Blit(card, kWidth, kHeight, sourceFormat, kWidth, kHeight, destinationFormat, ImageBlitMode::Exact);
            // This comes before the YUY2 check because copying a format to itself works for YUY2
            // too.
            if (sourceFormat == destinationFormat)
            {
                EXPECT_EQ(0, std::memcmp(out.data(), card.data(), out.size())) << sourceFormat;
                continue;
            }
            // Converting YUY2 to or from another format is refused: the output keeps its fill and
            // one message is logged.
            if (sourceFormat == kTexFormatYUY2 || destinationFormat == kTexFormatYUY2)
            {
                EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0xCD)) << sourceFormat << " to " << destinationFormat;
                EXPECT_EQ(LogCapture::Messages().size(), 1u);
                continue;
            }
            // Only when both sides are floating do values skip the 8-bit step. With an integer on
            // either side they are quantised to 8 bits on the way.
            const bool floating =
                !GetPixelFormatDescriptor(sourceFormat).isInteger && !GetPixelFormatDescriptor(destinationFormat).isInteger;
            std::vector<uint8_t> expected(out.size(), 0xCD);
            for (int32_t i = 0; i < kWidth * kHeight; ++i)
            {
                uint8_t argb[4];
                const uint8_t* p = &card[static_cast<size_t>(i) * sourceBytes];
                ReferenceExpand(p, sourceFormat, argb);
                // Integer formats have no float channels to load (their shifts are bits).
                const ReferenceFloats floats = floating ? ReferenceLoadFloating(p, sourceFormat) : ReferenceFloats{};
                // Each expected pixel is built alone from its own source bytes, so the check does
                // not depend on how the blit splits its rows.
                ReferenceReduce(argb, floating ? &floats : nullptr, destinationFormat,
                                &expected[static_cast<size_t>(i) * destinationBytes]);
            }
            EXPECT_EQ(0, std::memcmp(out.data(), expected.data(), out.size())) << sourceFormat << " to " << destinationFormat;
        }
    }
}

// A width of 37 gives nine vector steps and one leftover pixel per row. The twin runs over all 111
// pixels at once, which works because rows have no padding.
TEST(ImageBlitTests, VectorisedSwapMatchesItsScalarTwin)
{
    const std::vector<uint8_t> card = MakeImageTestCard(37, 3, kTexFormatRGBA32, 7);
    const std::vector<uint8_t> swapped = Blit(card, 37, 3, kTexFormatRGBA32, 37, 3, kTexFormatBGRA32, ImageBlitMode::Exact);
    std::vector<uint8_t> scalar(37 * 3 * 4);
    SwapRedBlueRowScalar(scalar.data(), card.data(), 37 * 3);
    EXPECT_EQ(swapped, scalar);
    // Two paths with the same mistake would still be equal, so this also pins one real swap: the
    // first output byte is the source's third.
    EXPECT_EQ(swapped[0], card[2]);
}

TEST(ImageBlitTests, FloatScaling)
{
    LogCapture capture;
    const std::vector<uint8_t> card = MakeImageTestCard(4, 4, kTexFormatRGBAHalf, 3);
    // Scaling between two different floating formats is refused, even though an exact blit between
    // them works. The output must keep its fill and the message must appear once.
    const std::vector<uint8_t> out = Blit(card, 4, 4, kTexFormatRGBAHalf, 2, 2, kTexFormatRGBAFloat, ImageBlitMode::BilinearScale);
    EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0xCD));
    EXPECT_EQ(LogCapture::Count("Bilinear floating-point blitter is not supported for different pixel formats"), 1);

    // Same format: single-precision bilinear, halves truncated back.
    const float values[2] = {0.0f, 1.0f};
    std::vector<uint8_t> row(8);
    std::memcpy(row.data(), values, 8);
    // Point mode is asked for, yet the expected middle value is 0.5, so float images are
    // interpolated in this mode as well. The ends map exactly and the middle falls halfway between
    // 0 and 1.
    const std::vector<uint8_t> grown = Blit(row, 2, 1, kTexFormatRFloat, 3, 1, kTexFormatRFloat, ImageBlitMode::PointScale);
    float result[3];
    std::memcpy(result, grown.data(), 12);
    EXPECT_EQ(result[0], 0.0f);
    EXPECT_EQ(result[1], 0.5f);
    EXPECT_EQ(result[2], 1.0f);
    // A float source scaled into an integer destination goes through its own format.
    const std::vector<uint8_t> bytes = Blit(row, 2, 1, kTexFormatRFloat, 3, 1, kTexFormatAlpha8, ImageBlitMode::BilinearScale);
    // The format has no alpha, which reads as 1.0, so each pixel is 255 whatever red holds.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{255, 255, 255}));
}

// One axis shrinks and the other grows, so both filter choices are covered in a single call.
TEST(ImageBlitTests, FilteredScaleCallsTheResizer)
{
    // 8-bit: byte for byte the direct call.
    const std::vector<uint8_t> card = MakeImageTestCard(37, 23, kTexFormatRGBA32, 4);
    const std::vector<uint8_t> out = Blit(card, 37, 23, kTexFormatRGBA32, 16, 40, kTexFormatRGBA32, ImageBlitMode::FilteredScale);
    std::vector<uint8_t> direct(out.size());
    // Width goes from 37 to 16 with the Mitchell filter, height from 23 to 40 with the cubic
    // B-spline. Alpha is channel 3 of four. The assertion stops the test if the direct call fails,
    // since the comparison would then mean nothing.
    ASSERT_EQ(stbir_resize(card.data(), 37, 23, 37 * 4, direct.data(), 16, 40, 16 * 4, STBIR_TYPE_UINT8, 4, 3,
                           STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, STBIR_FILTER_MITCHELL,
                           STBIR_FILTER_CUBICBSPLINE, STBIR_COLORSPACE_LINEAR,
                           const_cast<ImageResizeAllocator*>(&GetImageResizeAllocator())),
              1);
    EXPECT_EQ(out, direct);

    // Alpha8 filters its one channel as alpha and reads black in RGBA32.
    const std::vector<uint8_t> alpha = MakeImageTestCard(9, 9, kTexFormatAlpha8, 5);
    const std::vector<uint8_t> rgba = Blit(alpha, 9, 9, kTexFormatAlpha8, 4, 4, kTexFormatRGBA32, ImageBlitMode::FilteredScale);
    std::vector<uint8_t> single(16);
    // Both axes shrink here, so both use Mitchell. The single channel is also named as the alpha
    // channel, index 0.
    stbir_resize(alpha.data(), 9, 9, 9, single.data(), 4, 4, 4, STBIR_TYPE_UINT8, 1, 0, STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP,
                 STBIR_EDGE_CLAMP, STBIR_FILTER_MITCHELL, STBIR_FILTER_MITCHELL, STBIR_COLORSPACE_LINEAR,
                 const_cast<ImageResizeAllocator*>(&GetImageResizeAllocator()));
    for (int i = 0; i < 16; ++i)
    {
        // The filtered values must arrive in alpha, with red filled by 0 because the source has no
        // colours.
        EXPECT_EQ(rgba[4 * i + 3], single[i]) << i;
        EXPECT_EQ(rgba[4 * i], 0) << i;
    }
}

// The float filter in double precision, straight from the kernels.
double ReferenceKernel(double x, bool shrinking)
{
    // The two-parameter cubic family, piecewise in the distance t and zero from 2 outwards.
    // Choosing b and c gives both filters used below.
    auto mitchell = [](double t, double b, double c)
    {
        t = std::fabs(t);
        if (t < 1)
            return ((12 - 9 * b - 6 * c) * t * t * t + (-18 + 12 * b + 6 * c) * t * t + (6 - 2 * b)) / 6;
        if (t < 2)
            return ((-b - 6 * c) * t * t * t + (6 * b + 30 * c) * t * t + (-12 * b - 48 * c) * t + (8 * b + 24 * c)) / 6;
        return 0.0;
    };
    // Growing uses b = 1, c = 0, the cubic B-spline, which is not negative anywhere and so does
    // not overshoot.
    if (!shrinking)
        return mitchell(x, 1, 0);
    // Shrinking uses b = c = 1/3, raised by 2/27 to lift its negative lobe above zero. Over a
    // width of 4 that adds 8/27 to an area of 1, and the factor 27/35 brings 35/27 back to 1. The
    // cut at 2 is needed because the raised curve does not fall to zero there.
    return std::fabs(x) < 2 ? (mitchell(x, 1.0 / 3, 1.0 / 3) + 2.0 / 27) * 27.0 / 35 : 0.0;
}

// Returns the normalised weights for output pixel o; first receives the source index of the first
// weight. That index can be negative, and the last can pass the end, so the caller has to clamp.
std::vector<double> ReferenceWeights(int32_t in, int32_t out, int32_t o, int32_t& first)
{
    const double scale = static_cast<double>(out) / in;
    const bool shrinking = out < in;
    // Pixel centres sit at half positions in both images. For 21 to 8 and o = 0 this gives 1.3125
    // - 0.5 = 0.8125; the radius is 5.25, so indices -4 to 6 take part.
    const double centre = (o + 0.5) / scale - 0.5;
    const double radius = shrinking ? 2 / scale : 2;
    first = static_cast<int32_t>(std::ceil(centre - radius));
    std::vector<double> w;
    double total = 0;
    for (int32_t i = first; i <= static_cast<int32_t>(std::floor(centre + radius)); ++i)
    {
        // When shrinking, distances are measured in output pixels, which widens the kernel over
        // the source so that samples between output centres still count.
        w.push_back(ReferenceKernel(shrinking ? (i - centre) * scale : i - centre, shrinking));
        total += w.back();
    }
    // Sampled kernel values do not sum exactly to 1, so they are divided by their total; otherwise
    // flat areas would change brightness.
    for (double& v : w)
        v /= total;
    return w;
}

TEST(ImageBlitTests, FloatFilteredScaleMatchesTheKernels)
{
    // Width shrinks and height grows, so each kernel is used on one axis.
    constexpr int32_t kSw = 21, kSh = 13, kDw = 8, kDh = 30;
    const std::vector<uint8_t> card = MakeImageTestCard(kSw, kSh, kTexFormatRGBAFloat, 6);
    const std::vector<uint8_t> out = Blit(card, kSw, kSh, kTexFormatRGBAFloat, kDw, kDh, kTexFormatRGBAFloat, ImageBlitMode::FilteredScale);
    auto source = [&](int32_t x, int32_t y, int c)
    {
        float v;
        // Indices outside the image repeat the nearest edge pixel, which matches the clamped edges
        // of the blit.
        std::memcpy(&v, &card[((static_cast<size_t>(std::clamp(y, 0, kSh - 1)) * kSw + std::clamp(x, 0, kSw - 1)) * 4 + c) * 4], 4);
        return static_cast<double>(v);
    };
    for (int32_t oy = 0; oy < kDh; ++oy)
        for (int32_t ox = 0; ox < kDw; ++ox)
        {
            int32_t fx, fy;
            const std::vector<double> wx = ReferenceWeights(kSw, kDw, ox, fx);
            const std::vector<double> wy = ReferenceWeights(kSh, kDh, oy, fy);
            for (int c = 0; c < 4; ++c)
            {
                double sum = 0;
                // The filter is separable, so a two-dimensional weight is the product of one
                // weight per axis.
                for (size_t j = 0; j < wy.size(); ++j)
                    for (size_t i = 0; i < wx.size(); ++i)
                        sum += wx[i] * wy[j] * source(fx + static_cast<int32_t>(i), fy + static_cast<int32_t>(j), c);
                float value;
                std::memcpy(&value, &out[((static_cast<size_t>(oy) * kDw + ox) * 4 + c) * 4], 4);
                // The output holds single-precision floats and the reference is double, so they
                // are compared with a small tolerance, not for equality.
                EXPECT_NEAR(value, sum, 1e-5) << ox << "," << oy << " channel " << c;
            }
        }
}
} // namespace
