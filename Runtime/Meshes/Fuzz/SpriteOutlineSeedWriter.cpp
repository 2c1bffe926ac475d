// Writes the outline entry's seeds: the shapes the outline tests trace (an
// opaque square, the threshold, holes of 8 and 4 pixels, one pixel, a ring,
// a notched square), refused rectangles and a polygon sprite's quad.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Meshes/Fuzz/SpriteOutlineFuzzInput.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// The alpha callback is asked row by row, so pixel (x, y) lands at index y * size + x, and the
// rect starts at the texture's corner.
SeedInput Shape(int size, const std::function<uint8_t(int, int)>& alpha, bool holes = true, float detail = 0.25f)
{
    SpriteOutlineFuzzInput input;
    input.width = input.height = size;
    // The header stores the rect's sides as signed bytes, so 127 is the largest that fits; a
    // texture 128 wide would get a rect of 127.
    input.rect.width = input.rect.height = static_cast<float>(size > 127 ? 127 : size);
    // With the tolerance at 200, the seed whose pixels have alpha 200 sits exactly on the
    // threshold.
    input.alphaTolerance = 200;
    input.holeDetection = holes;
    input.detail = detail;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            input.pixels.push_back(ColorRGBA32(255, 255, 255, alpha(x, y)));
    return EncodeSpriteOutlineFuzzInput(input);
}

std::function<uint8_t(int, int)> SquareWithHole(int size, int hole)
{
    return [size, hole](int x, int y) -> uint8_t
    {
        // Centres the hole: for size 16 and hole 8, from is 4, so columns and rows 4 to 11 are
        // transparent; a hole of 4 covers 6 to 9.
        const int from = (size - hole) / 2;
        return x >= from && x < from + hole && y >= from && y < from + hole ? 0 : 255;
    };
}

SeedCorpus MakeSpriteOutlineSeeds()
{
    SeedCorpus seeds;
    seeds.push_back(Shape(8, [](int, int) -> uint8_t { return 255; }));
    seeds.push_back(Shape(8, [](int, int) -> uint8_t { return 200; }));
    seeds.push_back(Shape(16, SquareWithHole(16, 8)));
    seeds.push_back(Shape(16, SquareWithHole(16, 8), false));
    seeds.push_back(Shape(16, SquareWithHole(16, 4)));
    seeds.push_back(Shape(8, [](int x, int y) -> uint8_t { return x == 4 && y == 4 ? 255 : 0; }));
    seeds.push_back(Shape(64,
                          [](int x, int y) -> uint8_t
                          {
                              // Distances are measured from pixel centres to the middle of the
                              // 64-pixel image, so the ring comes out symmetrical.
                              const float dx = static_cast<float>(x) + 0.5f - 32.0f, dy = static_cast<float>(y) + 0.5f - 32.0f;
                              const float r = std::sqrt(dx * dx + dy * dy);
                              return r <= 28.0f && r >= 14.0f ? 255 : 0;
                          }));
    seeds.push_back(Shape(
        32, [](int x, int y) -> uint8_t { return (x > 10 && x < 22 && y > 20) || x + y < 8 ? 0 : 255; }, true, -1.0f));
    // A rect of width 0 and one left of the texture.
    SpriteOutlineFuzzInput empty;
    empty.width = empty.height = 8;
    empty.rect.height = 8.0f;
    seeds.push_back(EncodeSpriteOutlineFuzzInput(empty));
    SpriteOutlineFuzzInput left = empty;
    left.rect.x = -1.0f;
    left.rect.width = 4.0f;
    seeds.push_back(EncodeSpriteOutlineFuzzInput(left));
    // A polygon sprite's quad of two triangles.
    SpriteOutlineFuzzInput quad = empty;
    // The indices follow the pixels in the encoded input, so all 8 * 8 pixels are written;
    // otherwise index bytes would be read back as alpha.
    quad.pixels.assign(64, ColorRGBA32(255, 255, 255, 0));
    // The fuzz entry puts vertex i at (i & 3, i >> 2), so 0, 1, 4 and 5 are the corners of a unit
    // square. The triangles cross edge 1-4 in opposite directions.
    quad.indices = {0, 4, 1, 1, 4, 5};
    seeds.push_back(EncodeSpriteOutlineFuzzInput(quad));
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(SpriteOutlineSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSpriteOutlineSeeds(); });
}
