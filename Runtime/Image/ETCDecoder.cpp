/*
 * Turns ETC1, ETC2 and ETC2 with EAC alpha blocks into 8-bit RGBA pixels. DecodeETCImage walks the
 * blocks row by row, loads each 8-byte half as a big-endian word so that bit 63 is the top bit of
 * the first byte, and has DecodeColorBlock fill a scratch block of 16 texels. For the 16-byte
 * format DecodeEACAlpha must run second, because the colour pass writes an alpha of its own. The
 * scratch texels that lie inside the destination are then copied out.
 */
#include <algorithm>

#include "Runtime/Image/Internal/BlockDecoders.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
// Holds magnitudes only: the low bit of a texel's index picks the column, and the high bit
// supplies the sign in DecodeColorBlock.
constexpr int32_t kETCModifierTable[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
constexpr int32_t kETCDistanceTable[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// Signed, unlike the ETC table: indices 0 to 3 lower the alpha and 4 to 7 raise it or, in row 13,
// may leave it alone.
constexpr int32_t kEACModifierTable[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12}, {-2, -4, -6, -13, 1, 3, 5, 12},
    {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},  {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},
    {-2, -6, -8, -10, 1, 5, 7, 9},  {-2, -5, -8, -10, 1, 4, 7, 9},   {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},   {-3, -5, -7, -9, 2, 4, 6, 8},
};

uint64_t LoadBigEndian64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Takes the field whose top bit is `high`, counting down from 63. Bits(block, 63, 5) shifts right
// by 59 and keeps five bits. The count has to stay below 64 for the mask shift to be defined.
uint32_t Bits(uint64_t block, int high, int count)
{
    return static_cast<uint32_t>((block >> (high - count + 1)) & ((1ull << count) - 1));
}

int32_t Clamp255(int32_t v)
{
    return std::clamp(v, 0, 255);
}

// Multiplying by 17 repeats the nibble, so 0xA becomes 0xAA and 15 reaches the full 255.
uint8_t Extend4(uint32_t v)
{
    return static_cast<uint8_t>(v * 17);
}
// Refills the low bits from the top ones, so that 31 gives 248 | 7 = 255, which a plain shift
// would miss.
uint8_t Extend5(uint32_t v)
{
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}
uint8_t Extend6(uint32_t v)
{
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}
uint8_t Extend7(uint32_t v)
{
    return static_cast<uint8_t>((v << 1) | (v >> 6));
}

// Reads three bits as two's complement: 0 to 3 stay, 4 to 7 become -4 to -1.
int32_t SignExtend3(uint32_t v)
{
    return v >= 4 ? static_cast<int32_t>(v) - 8 : static_cast<int32_t>(v);
}

// A block of 16 RGBA texels, texel (x, y) at 4 y + x.
struct ETCTexels
{
    uint8_t rgba[16][4];
};

// Colours may arrive outside 0 to 255 and are clamped here, so callers add modifiers freely. Alpha
// is only narrowed, so it must already be in range.
void SetTexel(ETCTexels& out, int x, int y, int32_t r, int32_t g, int32_t b, int32_t a)
{
    uint8_t* t = out.rgba[4 * y + x];
    t[0] = static_cast<uint8_t>(Clamp255(r));
    t[1] = static_cast<uint8_t>(Clamp255(g));
    t[2] = static_cast<uint8_t>(Clamp255(b));
    t[3] = static_cast<uint8_t>(a);
}

// Indices run down the columns, and their two bits lie 16 apart. Texel (2, 1) has i = 9, so bit 25
// is its high bit and bit 9 its low bit.
uint32_t PixelIndex(uint64_t block, int x, int y)
{
    const int i = 4 * x + y;
    return (((block >> (16 + i)) & 1) << 1) | ((block >> i) & 1);
}

// T and H modes: each texel takes the paint colour its index names; without
// the opaque bit index 2 is transparent black.
void WritePaintTexels(uint64_t block, bool opaque, const int32_t paint[4][3], ETCTexels& out)
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const uint32_t index = PixelIndex(block, x, y);
            if (!opaque && index == 2)
                SetTexel(out, x, y, 0, 0, 0, 0);
            else
                SetTexel(out, x, y, paint[index][0], paint[index][1], paint[index][2], 255);
        }
}

// The colour block: ETC1 (etc2 false), ETC2 RGB, or ETC2 with punch-through
// alpha (punchThrough, the differential bit read as the opaque bit).
void DecodeColorBlock(uint64_t block, bool etc2, bool punchThrough, ETCTexels& out)
{
    // With punch-through alpha, bit 33 no longer chooses the layout: the block is treated as
    // differential, and the bit says whether it is opaque.
    const bool differential = punchThrough || Bits(block, 33, 1) != 0;
    const bool opaque = !punchThrough || Bits(block, 33, 1) != 0;
    int32_t base[2][3];
    if (differential)
    {
        // The second colour is the first plus a delta of -4 to 3. A sum outside 0 to 31, such as
        // 30 + 3, is how an ETC2 block signals one of its extra modes.
        const uint32_t r = Bits(block, 63, 5), g = Bits(block, 55, 5), b = Bits(block, 47, 5);
        const int32_t r2 = static_cast<int32_t>(r) + SignExtend3(Bits(block, 58, 3));
        const int32_t g2 = static_cast<int32_t>(g) + SignExtend3(Bits(block, 50, 3));
        const int32_t b2 = static_cast<int32_t>(b) + SignExtend3(Bits(block, 42, 3));
        if (etc2 && (r2 < 0 || r2 > 31 || g2 < 0 || g2 > 31 || b2 < 0 || b2 > 31))
        {
            // The order of these tests matters: a red overflow selects T mode even if green or
            // blue overflows too, and planar mode is what remains when only blue does.
            if (r2 < 0 || r2 > 31)
            {
                // T mode.
                const int32_t c1[3] = {Extend4((Bits(block, 60, 2) << 2) | Bits(block, 57, 2)), Extend4(Bits(block, 55, 4)),
                                       Extend4(Bits(block, 51, 4))};
                const int32_t c2[3] = {Extend4(Bits(block, 47, 4)), Extend4(Bits(block, 43, 4)), Extend4(Bits(block, 39, 4))};
                // Bit 33 is skipped because it holds the differential or opaque flag. Bits 35 and
                // 34 reading 10 with bit 32 set give index 5, a distance of 32.
                const int32_t d = kETCDistanceTable[(Bits(block, 35, 2) << 1) | Bits(block, 32, 1)];
                const int32_t paint[4][3] = {
                    {c1[0], c1[1], c1[2]}, {c2[0] + d, c2[1] + d, c2[2] + d}, {c2[0], c2[1], c2[2]}, {c2[0] - d, c2[1] - d, c2[2] - d}};
                WritePaintTexels(block, opaque, paint, out);
                return;
            }
            if (g2 < 0 || g2 > 31)
            {
                // H mode.
                const uint32_t r1 = Bits(block, 62, 4), g1 = (Bits(block, 58, 3) << 1) | Bits(block, 52, 1);
                const uint32_t b1 = (Bits(block, 51, 1) << 3) | Bits(block, 49, 3);
                const uint32_t r2h = Bits(block, 46, 4), g2h = Bits(block, 42, 4), b2h = Bits(block, 38, 4);
                // The order of the two stored colours carries the lowest bit of the distance
                // index. With 0x123 against 0x122 that bit is 1; swapping them makes it 0.
                const uint32_t value1 = (r1 << 8) | (g1 << 4) | b1;
                const uint32_t value2 = (r2h << 8) | (g2h << 4) | b2h;
                const uint32_t distanceIndex = (Bits(block, 34, 1) << 2) | (Bits(block, 32, 1) << 1) | (value1 >= value2 ? 1u : 0u);
                const int32_t d = kETCDistanceTable[distanceIndex];
                const int32_t c1[3] = {Extend4(r1), Extend4(g1), Extend4(b1)};
                const int32_t c2[3] = {Extend4(r2h), Extend4(g2h), Extend4(b2h)};
                const int32_t paint[4][3] = {{c1[0] + d, c1[1] + d, c1[2] + d},
                                             {c1[0] - d, c1[1] - d, c1[2] - d},
                                             {c2[0] + d, c2[1] + d, c2[2] + d},
                                             {c2[0] - d, c2[1] - d, c2[2] - d}};
                WritePaintTexels(block, opaque, paint, out);
                return;
            }
            // Planar mode: always opaque.
            const int32_t ro = Extend6(Bits(block, 62, 6));
            const int32_t go = Extend7((Bits(block, 56, 1) << 6) | Bits(block, 54, 6));
            const int32_t bo = Extend6((Bits(block, 48, 1) << 5) | (Bits(block, 44, 2) << 3) | Bits(block, 41, 3));
            const int32_t rh = Extend6((Bits(block, 38, 5) << 1) | Bits(block, 32, 1));
            const int32_t gh = Extend7(Bits(block, 31, 7));
            const int32_t bh = Extend6(Bits(block, 24, 6));
            const int32_t rv = Extend6(Bits(block, 18, 6));
            const int32_t gv = Extend7(Bits(block, 12, 7));
            const int32_t bv = Extend6(Bits(block, 5, 6));
            // Interpolates a plane whose origin colour sits at (0, 0) and whose other two sit at x
            // = 4 and y = 4, just outside the block. Adding 2 rounds the division by 4: from 100
            // towards 120, x = 3 gives 462 >> 2 = 115. Far corners can leave the byte range, and
            // SetTexel clamps them.
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    SetTexel(out, x, y, (x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2,
                             (x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2, (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2, 255);
            return;
        }
        // ETC1 leaves an out-of-range sum undefined; it wraps here in 8 bits
        // before the 5-bit extension, as common decoders do.
        auto extendSum = [](int32_t value)
        {
            // In-range sums come out as Extend5 would give them. Otherwise 32 becomes 8 and -1
            // becomes 255.
            const uint32_t wrapped = static_cast<uint32_t>(value) & 0xFF;
            return static_cast<int32_t>(((wrapped << 3) | (wrapped >> 2)) & 0xFF);
        };
        base[0][0] = Extend5(r);
        base[0][1] = Extend5(g);
        base[0][2] = Extend5(b);
        base[1][0] = extendSum(r2);
        base[1][1] = extendSum(g2);
        base[1][2] = extendSum(b2);
    }
    else
    {
        base[0][0] = Extend4(Bits(block, 63, 4));
        base[1][0] = Extend4(Bits(block, 59, 4));
        base[0][1] = Extend4(Bits(block, 55, 4));
        base[1][1] = Extend4(Bits(block, 51, 4));
        base[0][2] = Extend4(Bits(block, 47, 4));
        base[1][2] = Extend4(Bits(block, 43, 4));
    }
    const uint32_t tables[2] = {Bits(block, 39, 3), Bits(block, 36, 3)};
    const bool flip = Bits(block, 32, 1) != 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // With flip set the halves are stacked, two rows each; otherwise they stand side by
            // side, two columns each.
            const int sub = flip ? (y >= 2 ? 1 : 0) : (x >= 2 ? 1 : 0);
            const uint32_t index = PixelIndex(block, x, y);
            if (!opaque && index == 2)
            {
                SetTexel(out, x, y, 0, 0, 0, 0);
                continue;
            }
            // For table 2, indices 0 to 3 give +9, +29, -9 and -29.
            int32_t modifier = kETCModifierTable[tables[sub]][index & 1];
            if ((index & 2) != 0)
                modifier = -modifier;
            // Index 2 has already been handled, so this affects index 0 alone, which shows the
            // base colour unmodified.
            if (!opaque && (index & 1) == 0)
                modifier = 0;
            SetTexel(out, x, y, base[sub][0] + modifier, base[sub][1] + modifier, base[sub][2] + modifier, 255);
        }
}

void DecodeEACAlpha(uint64_t block, ETCTexels& out)
{
    const int32_t base = static_cast<int32_t>(Bits(block, 63, 8));
    const int32_t multiplier = static_cast<int32_t>(Bits(block, 55, 4));
    const int32_t* table = kEACModifierTable[Bits(block, 51, 4)];
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            // Alpha indices also run down the columns, three bits each from bit 47, so the last
            // texel uses bits 2 to 0.
            const int i = 4 * x + y;
            const uint32_t index = Bits(block, 47 - 3 * i, 3);
            // Base 100, multiplier 3 and table entry 14 give 142. A multiplier of 0 makes the
            // whole block's alpha equal to the base.
            out.rgba[4 * y + x][3] = static_cast<uint8_t>(Clamp255(base + table[index] * multiplier));
        }
}
} // namespace

// The source must hold every block of width x height, rounded up to whole blocks. Destination
// pixels beyond those blocks keep their old contents.
void DecodeETCImage(int32_t format, int32_t width, int32_t height, const uint8_t* source, int32_t destinationWidth,
                    int32_t destinationHeight, uint8_t* destination)
{
    const int32_t blocksAcross = (width + 3) / 4;
    const int32_t blocksDown = (height + 3) / 4;
    const int32_t blockBytes = format == kTexFormatETC2_RGBA8 ? 16 : 8;
    // Blocks write their texels that fall inside the destination, so a
    // destination of whole blocks gets whole blocks.
    const int32_t limitX = destinationWidth;
    const int32_t limitY = destinationHeight;
    const size_t rowPitch = static_cast<size_t>(destinationWidth) * 4;
    for (int32_t by = 0; by < blocksDown; ++by)
        for (int32_t bx = 0; bx < blocksAcross; ++bx)
        {
            const uint8_t* block = source + (static_cast<size_t>(by) * blocksAcross + bx) * blockBytes;
            ETCTexels texels;
            if (format == kTexFormatETC2_RGBA8)
            {
                // The alpha half comes first in the 16 bytes and the colour half second.
                DecodeColorBlock(LoadBigEndian64(block + 8), true, false, texels);
                DecodeEACAlpha(LoadBigEndian64(block), texels);
            }
            else
                DecodeColorBlock(LoadBigEndian64(block), format != kTexFormatETC_RGB4, format == kTexFormatETC2_RGBA1, texels);
            for (int y = 0; y < 4; ++y)
            {
                const int32_t py = 4 * by + y;
                if (py >= limitY)
                    break;
                for (int x = 0; x < 4; ++x)
                {
                    const int32_t px = 4 * bx + x;
                    if (px >= limitX)
                        break;
                    uint8_t* out = destination + static_cast<size_t>(py) * rowPitch + static_cast<size_t>(px) * 4;
                    out[0] = texels.rgba[4 * y + x][0];
                    out[1] = texels.rgba[4 * y + x][1];
                    out[2] = texels.rgba[4 * y + x][2];
                    out[3] = texels.rgba[4 * y + x][3];
                }
            }
        }
}
