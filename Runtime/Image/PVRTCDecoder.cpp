/*
 * Decodes one PVRTC level to RGBA bytes in three passes over a grid of at least 2 by 2 blocks.
 * Modulation words first become per-pixel weights, then colour words become A and B colours in row
 * order, and last each pixel blends the colours of four blocks by its weight. All weights must
 * exist before the last pass, because a 2 bpp pixel may average neighbours in another block. Block
 * and weight lookups wrap round the grid edges. PVRTCLevelBytes repeats the decoder's block
 * counts, so the two must change together.
 */
#include <algorithm>
#include <vector>

#include "Runtime/Image/Internal/BlockDecoders.h"

// The published PowerVR texture compression, decoded the way its reference
// decoder does: colours A and B of the four blocks around a pixel are
// interpolated between block centres in integers, expanded to 8 bits, and the
// pixel's modulation weight (in eighths) blends from A towards B.
namespace
{
struct PVRTCColor
{
    int32_t r, g, b, a; // 5-bit channels, 4-bit alpha
};

// Bit 15 selects opaque 5:5:4 or translucent 4:4:3 with 3-bit alpha. Bit 0 is the block's mode
// bit, so it is masked out and blue is one bit shorter than in colour B.
PVRTCColor PVRTCColorA(uint32_t colorData)
{
    if ((colorData & 0x8000u) != 0)
        return {static_cast<int32_t>((colorData & 0x7C00u) >> 10), static_cast<int32_t>((colorData & 0x3E0u) >> 5),
                static_cast<int32_t>((colorData & 0x1Eu) | ((colorData & 0x1Eu) >> 4)), 0xF};
    // Red and green repeat their top bit, three-bit blue its top two: blue 5 gives 20 | 2 = 22.
    // Alpha is only doubled, so 7 gives 14 and a translucent block does not reach 15.
    return {static_cast<int32_t>(((colorData & 0xF00u) >> 7) | ((colorData & 0xF00u) >> 11)),
            static_cast<int32_t>(((colorData & 0xF0u) >> 3) | ((colorData & 0xF0u) >> 7)),
            static_cast<int32_t>(((colorData & 0xEu) << 1) | ((colorData & 0xEu) >> 2)), static_cast<int32_t>((colorData & 0x7000u) >> 11)};
}

// Bit 31 is the opaque flag here. No mode bit shares this half, so blue keeps five bits, or four
// when translucent.
PVRTCColor PVRTCColorB(uint32_t colorData)
{
    if ((colorData & 0x80000000u) != 0)
        return {static_cast<int32_t>((colorData & 0x7C000000u) >> 26), static_cast<int32_t>((colorData & 0x3E00000u) >> 21),
                static_cast<int32_t>((colorData & 0x1F0000u) >> 16), 0xF};
    return {static_cast<int32_t>(((colorData & 0xF000000u) >> 23) | ((colorData & 0xF000000u) >> 27)),
            static_cast<int32_t>(((colorData & 0xF00000u) >> 19) | ((colorData & 0xF00000u) >> 23)),
            static_cast<int32_t>(((colorData & 0xF0000u) >> 15) | ((colorData & 0xF0000u) >> 19)),
            static_cast<int32_t>((colorData & 0x70000000u) >> 27)};
}

// Block order: Morton order with y in the low bit, the longer side's
// remaining bits above.
uint32_t PVRTCTwiddle(uint32_t blocksX, uint32_t blocksY, uint32_t x, uint32_t y)
{
    // Only the bits of the shorter side interleave; rest is the coordinate along the longer one.
    // In a 4 by 2 grid, x = 3 and y = 1 interleave one bit each to 3, and the leftover x bit adds
    // 4, giving block 7.
    uint32_t minimum = blocksX;
    uint32_t rest = y;
    if (blocksY < blocksX)
    {
        minimum = blocksY;
        rest = x;
    }
    uint32_t result = 0;
    uint32_t source = 1, target = 1;
    int shift = 0;
    while (source < minimum)
    {
        if ((y & source) != 0)
            result |= target;
        if ((x & source) != 0)
            result |= target << 1;
        source <<= 1;
        target <<= 2;
        ++shift;
    }
    return result | ((rest >> shift) << (2 * shift));
}

uint32_t LoadLittle32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

constexpr int32_t kPVRTCWeights[4] = {0, 3, 5, 8};
} // namespace

int64_t PVRTCLevelBytes(bool twoBitsPerPixel, int32_t width, int32_t height)
{
    // Each side counts at least two blocks, so a 4 by 4 level at 4 bpp still takes 2 * 2 * 8 = 32
    // bytes.
    const int64_t blocksX = std::max(2, width / (twoBitsPerPixel ? 8 : 4));
    const int64_t blocksY = std::max(2, height / 4);
    return blocksX * blocksY * 8;
}

// The source must hold PVRTCLevelBytes for this width and height. Only the overlap of level and
// destination is written; rows advance by destinationWidth pixels, and pixels outside the overlap
// keep their bytes.
void DecodePVRTCImage(bool twoBitsPerPixel, int32_t width, int32_t height, const uint8_t* source, int32_t destinationWidth,
                      int32_t destinationHeight, uint8_t* destination)
{
    if (width <= 0 || height <= 0)
        return;
    const int32_t blockWidth = twoBitsPerPixel ? 8 : 4;
    const int32_t blocksX = std::max(2, width / blockWidth);
    const int32_t blocksY = std::max(2, height / 4);
    const uint32_t blockCount = static_cast<uint32_t>(blocksX) * static_cast<uint32_t>(blocksY);
    const int32_t gridWidth = blocksX * blockWidth;
    const int32_t gridHeight = blocksY * 4;
    auto block = [&](int32_t bx, int32_t by)
    {
        // The twiddled index can exceed the block count when a side is not a power of two, and the
        // remainder keeps it inside the data: block (2, 2) of a 3 by 3 grid twiddles to 12 and
        // reads block 3.
        const uint32_t index = PVRTCTwiddle(static_cast<uint32_t>(blocksX), static_cast<uint32_t>(blocksY), static_cast<uint32_t>(bx),
                                            static_cast<uint32_t>(by)) %
                               blockCount;
        return source + 8 * static_cast<size_t>(index);
    };

    // Per pixel of the block grid: the weight in eighths (-1 for the 2 bpp
    // pixels that take their neighbours'), the punch-through flag and, for
    // those pixels, which neighbours (1 all four, 2 horizontal, 3 vertical).
    const size_t gridPixels = static_cast<size_t>(gridWidth) * gridHeight;
    // Signed, because -1 marks a weight still to be averaged.
    std::vector<int8_t> weight(gridPixels, 0);
    std::vector<uint8_t> punch(gridPixels, 0);
    std::vector<uint8_t> neighbours(gridPixels, 0);
    for (int32_t by = 0; by < blocksY; ++by)
        for (int32_t bx = 0; bx < blocksX; ++bx)
        {
            const uint8_t* b = block(bx, by);
            uint32_t modulation = LoadLittle32(b);
            const bool modeBit = (LoadLittle32(b + 4) & 1u) != 0;
            if (!twoBitsPerPixel)
            {
                for (int32_t y = 0; y < 4; ++y)
                    for (int32_t x = 0; x < 4; ++x, modulation >>= 2)
                    {
                        const size_t at = static_cast<size_t>(by * 4 + y) * gridWidth + bx * 4 + x;
                        const uint32_t index = modulation & 3u;
                        if (modeBit)
                        {
                            // Values 1 and 2 both blend halfway; value 2 also clears the pixel's
                            // alpha at the end.
                            constexpr int8_t kPunchWeights[4] = {0, 4, 4, 8};
                            weight[at] = kPunchWeights[index];
                            punch[at] = index == 2 ? 1 : 0;
                        }
                        else
                            weight[at] = static_cast<int8_t>(kPVRTCWeights[index]);
                    }
                continue;
            }
            if (!modeBit)
            {
                for (int32_t y = 0; y < 4; ++y)
                    for (int32_t x = 0; x < 8; ++x, modulation >>= 1)
                        weight[static_cast<size_t>(by * 4 + y) * gridWidth + bx * 8 + x] = (modulation & 1u) != 0 ? 8 : 0;
                continue;
            }
            // Interpolated mode: a checkerboard of 2-bit values; bit 0 (with
            // bit 20) picks the neighbours the other pixels average.
            uint8_t mode = 1;
            // The flags sit in the low bits of two stored values, so they are read before those
            // bits are overwritten. With bit 0 clear, bit 20 is ordinary modulation and stays.
            if ((modulation & 1u) != 0)
            {
                mode = (modulation & (1u << 20)) != 0 ? 3 : 2;
                // The pixel at (4, 2) lent bit 20 and keeps only its high bit. Copying that down
                // makes its value 0 or 3, so its weight is 0 or 8.
                if ((modulation & (1u << 21)) != 0)
                    modulation |= 1u << 20;
                else
                    modulation &= ~(1u << 20);
            }
            // The first pixel lent bit 0 in every interpolated block, so it is rebuilt from bit 1
            // in the same way.
            if ((modulation & 2u) != 0)
                modulation |= 1u;
            else
                modulation &= ~1u;
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 8; ++x)
                {
                    const size_t at = static_cast<size_t>(by * 4 + y) * gridWidth + bx * 8 + x;
                    if (((x ^ y) & 1) == 0)
                    {
                        weight[at] = static_cast<int8_t>(kPVRTCWeights[modulation & 3u]);
                        modulation >>= 2;
                    }
                    else
                    {
                        weight[at] = -1;
                        neighbours[at] = mode;
                    }
                }
        }
    auto storedWeight = [&](int32_t x, int32_t y)
    {
        // A negative remainder stays negative in C++, hence the added grid size. Both grid sides
        // are even, so wrapping keeps the checkerboard's parity and the neighbours of a -1 pixel
        // hold real weights.
        x = (x % gridWidth + gridWidth) % gridWidth;
        y = (y % gridHeight + gridHeight) % gridHeight;
        return static_cast<int32_t>(weight[static_cast<size_t>(y) * gridWidth + x]);
    };

    // Each block's two colours, decoded once.
    std::vector<PVRTCColor> colorsA(blockCount), colorsB(blockCount);
    for (int32_t by = 0; by < blocksY; ++by)
        for (int32_t bx = 0; bx < blocksX; ++bx)
        {
            // Blocks are read in twiddled order but stored row by row, so the pixel loop needs no
            // twiddling.
            const uint32_t colorData = LoadLittle32(block(bx, by) + 4);
            colorsA[static_cast<size_t>(by) * blocksX + bx] = PVRTCColorA(colorData);
            colorsB[static_cast<size_t>(by) * blocksX + bx] = PVRTCColorB(colorData);
        }
    // Per column: the left block of the pair around it and the offset from
    // its centre (the right block is the next one, wrapping).
    const int32_t rows = std::min(height, destinationHeight);
    const int32_t columns = std::min(width, destinationWidth);
    const int32_t halfWidth = blockWidth / 2;
    std::vector<int32_t> columnBlock(static_cast<size_t>(columns)), columnOffset(static_cast<size_t>(columns));
    for (int32_t px = 0; px < columns; ++px)
    {
        // The division rounds down for pixels left of the first centre. At 4 bpp, px = 0 gives ox
        // = -2, x0 = -1 and offset 2, halfway between the last block column and the first;
        // truncation would leave a negative offset.
        const int32_t ox = px - halfWidth;
        const int32_t x0 = ox >= 0 ? ox / blockWidth : (ox - blockWidth + 1) / blockWidth;
        columnBlock[px] = (x0 % blocksX + blocksX) % blocksX;
        columnOffset[px] = ox - blockWidth * x0;
    }
    // Weights sum to 16 (4 bpp) or 32 (2 bpp): the 5-bit channels and 4-bit
    // alpha widen to 8 bits as the reference decoder does.
    const int shift = twoBitsPerPixel ? 1 : 0;
    for (int32_t py = 0; py < rows; ++py)
    {
        const int32_t oy = py - 2;
        const int32_t y0 = oy >= 0 ? oy / 4 : (oy - 3) / 4;
        const int32_t fy = oy - 4 * y0;
        const int32_t by0 = (y0 % blocksY + blocksY) % blocksY, by1 = (by0 + 1) % blocksY;
        const PVRTCColor* rowA0 = &colorsA[static_cast<size_t>(by0) * blocksX];
        const PVRTCColor* rowA1 = &colorsA[static_cast<size_t>(by1) * blocksX];
        const PVRTCColor* rowB0 = &colorsB[static_cast<size_t>(by0) * blocksX];
        const PVRTCColor* rowB1 = &colorsB[static_cast<size_t>(by1) * blocksX];
        const size_t gridRow = static_cast<size_t>(py % gridHeight) * gridWidth;
        uint8_t* out = destination + static_cast<size_t>(py) * destinationWidth * 4;
        for (int32_t px = 0; px < columns; ++px, out += 4)
        {
            const int32_t bx0 = columnBlock[px], bx1 = bx0 + 1 < blocksX ? bx0 + 1 : 0;
            const int32_t fx = columnOffset[px];
            const int32_t w00 = (blockWidth - fx) * (4 - fy), w10 = fx * (4 - fy), w01 = (blockWidth - fx) * fy, w11 = fx * fy;
            auto interpolate = [&](const PVRTCColor& p, const PVRTCColor& q, const PVRTCColor& r, const PVRTCColor& t, int32_t result[4])
            {
                const int32_t sum[4] = {p.r * w00 + q.r * w10 + r.r * w01 + t.r * w11, p.g * w00 + q.g * w10 + r.g * w01 + t.g * w11,
                                        p.b * w00 + q.b * w10 + r.b * w01 + t.b * w11, p.a * w00 + q.a * w10 + r.a * w01 + t.a * w11};
                // The shifts divide out the weights and repeat the top bits at once. A full 31 at
                // 4 bpp sums to 496 and gives 7 + 248 = 255; at 2 bpp the sum is 992 and one more
                // shift gives the same.
                for (int c = 0; c < 3; ++c)
                    result[c] = (sum[c] >> (6 + shift)) + (sum[c] >> (1 + shift));
                result[3] = (sum[3] >> (4 + shift)) + (sum[3] >> shift);
            };
            int32_t a[4], b[4];
            interpolate(rowA0[bx0], rowA0[bx1], rowA1[bx0], rowA1[bx1], a);
            interpolate(rowB0[bx0], rowB0[bx1], rowB1[bx0], rowB1[bx1], b);
            // The level can be wider than the grid when its width is not a multiple of the block
            // width, so the position wraps.
            const size_t at = gridRow + static_cast<size_t>(px % gridWidth);
            int32_t w = weight[at];
            if (w < 0)
            {
                const int32_t left = storedWeight(px - 1, py), right = storedWeight(px + 1, py);
                const int32_t up = storedWeight(px, py - 1), down = storedWeight(px, py + 1);
                // The averages round halves up: 3 and 8 give 12 / 2 = 6.
                if (neighbours[at] == 1)
                    w = (left + right + up + down + 2) / 4;
                else if (neighbours[at] == 2)
                    w = (left + right + 1) / 2;
                else
                    w = (up + down + 1) / 2;
            }
            // With w from 0 to 8 the result stays between the two colours and fits a byte: 255
            // towards 0 at w = 3 gives 1275 / 8 = 159.
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<uint8_t>((a[c] * (8 - w) + b[c] * w) / 8);
            // This follows the blend, so the colour keeps its halfway mix and only alpha is
            // cleared.
            if (punch[at] != 0)
                out[3] = 0;
        }
    }
}
