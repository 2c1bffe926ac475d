// Writes the polygon-paths entry's seeds: regular polygons, a square ring, a
// star, paths with repeated and collinear points, a far and a non-finite
// point beside a square, and a path libtess2 crashed on.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "Runtime/Physics2D/Fuzz/PolygonPathsFuzzInput.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
using Path = std::vector<Vector2f>;

// Points run clockwise from the top, since x takes the sine and y the cosine: a count of 4 with
// radius 1 gives about (0, 1), (1, 0), (0, -1), (-1, 0). The closing point is not repeated.
Path RegularPath(int count, float radius, float cx = 0.0f, float cy = 0.0f)
{
    Path path;
    for (int k = 0; k < count; ++k)
    {
        const float angle = 6.2831855f * static_cast<float>(k) / static_cast<float>(count);
        path.emplace_back(cx + radius * std::sin(angle), cy + radius * std::cos(angle));
    }
    return path;
}

// Tips and notches alternate, so the path has twice as many points as tips, pi / tips apart. Even
// k takes the outer radius and odd k the inner one: 32 tips give 64 points, the first at (0,
// outer).
Path StarPath(int tips, float outer, float inner)
{
    Path path;
    for (int k = 0; k < 2 * tips; ++k)
    {
        const float angle = 3.1415927f * static_cast<float>(k) / static_cast<float>(tips);
        const float radius = k % 2 == 0 ? outer : inner;
        path.emplace_back(radius * std::sin(angle), radius * std::cos(angle));
    }
    return path;
}

// The side is twice the argument. The points run counterclockwise, against the direction of
// RegularPath and StarPath.
Path SquarePath(float half)
{
    return {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
}

// Found by fuzzing, paths on which libtess2 crashed, as float bit patterns:
// a self-crossing path of denormal and nearly coincident points, and four
// nearly collinear points half a million units apart.
constexpr uint32_t kTessCollinearCrashPath[][2] = {
    {0xafafafaf, 0xafafafaf}, {0x48ff8000, 0x00008080}, {0x3f000347, 0x80bf0000}, {0x47000000, 0x03000000}};
constexpr uint32_t kTessCrashPath[][2] = {
    {0x00005300, 0x40000000}, {0x3dc8bd36, 0x3f7ec46d}, {0x3ec7c5c2, 0x3ffb14be}, {0x3e94a032, 0x3f74fa0b}, {0x3f43ef16, 0x3fec835e},
    {0x3ef15aea, 0x3f61c597}, {0x8e3f39da, 0x3fd4db31}, {0x3f22679a, 0x3f45e403}, {0x000004f3, 0x3fb52400}, {0x3fb504f3, 0x3f45e403},
    {0x3f226799, 0x3fd48d31}, {0xc58e39d9, 0x3f983fe7}, {0x3ef15a61, 0x3fec835e}, {0x3f43ef15, 0x3f74fa0b}, {0x3e94a030, 0x3ffb14bf},
    {0x3ec7c5bc, 0x3f7ec46d}, {0x3dc8bd35, 0x40000000}, {0xb3bbbd2e, 0x3f7ec46d}, {0x45c8bd41, 0x000402be}, {0xbf800000, 0xbf800000},
    {0x3f800000, 0xbf800000}, {0x3f800000, 0x3f800000}, {0x40000000, 0x3dc8bd36}, {0x3f7ec46d, 0x3ec7c5c2}, {0x3ffb14be, 0x3e94a032},
    {0x3f74fa0b, 0x3f43ef16}, {0x3f61c597, 0x3f8e39da}, {0x001fdb31, 0x3f220000}, {0x3f45e403, 0x000004f3}, {0x3fb52400, 0x3fb504f3},
    {0x3f45e403, 0x3f226799}, {0x3fd48d32, 0x3f8e39d9}, {0x3f61c598, 0x3ef15ae7}, {0x3fec835e, 0x3f43ef15}, {0x3f74fa0b, 0x3e94a030},
    {0x3ffb14bf, 0x3ec7c5bc}, {0x3f7ec46d, 0x3dc8bd32}, {0x40000000, 0xb3bbbd2e}, {0x3f7ec46d, 0x45c8bd41}, {0x000402be, 0xbf800000},
    {0xbf800000, 0x3f800000}, {0xbf800000, 0x3f800000}, {0x3f800000, 0xbf800000}, {0x3f800000, 0x00000003}, {0x00000000, 0x24000000},
    {0x000049f4, 0x00000000}, {0x00000000, 0x3f433f80}, {0x3fec835e, 0x3ef15aea}, {0x3f61c597, 0x3f8e30da}, {0x00002031, 0x3fd4db00},
    {0x3f22679a, 0x45e40332}, {0xb504f33f, 0xb504f33f}, {0x45e4033f, 0x2267993f}, {0x9b9b9b9b, 0x9b9b9b9b}, {0x009b9b9b, 0x00000000},
    {0x00000100, 0x00000000}, {0x00000000, 0x9b000000}, {0x9b9b9b9b, 0x9b9b9b9b}, {0x9b9b9b9b, 0x9b9b9b9b},
};

// The template deduces the point count from the array. bit_cast keeps the 32 bits as they stand,
// where a numeric cast would turn the integer's value into a float and lose the path.
template <size_t N> Path BitsPath(const uint32_t (&points)[N][2])
{
    Path path;
    for (const auto& point : points)
        path.emplace_back(std::bit_cast<float>(point[0]), std::bit_cast<float>(point[1]));
    return path;
}

SeedCorpus MakeSeeds()
{
    // Each outer entry becomes one seed and each Path in it one contour, so the entry with two
    // squares is a single seed of two paths. An entry must stay within kMaxPaths: Read takes the
    // count byte modulo 17, so 17 paths would be read back as none. The empty path in the last
    // entry is written as a zero point count with no floats after it.
    const std::vector<std::vector<Path>> shapes = {
        {SquarePath(1)},
        {RegularPath(5, 1)},
        {RegularPath(12, 1)},
        {SquarePath(3), SquarePath(1)},
        {StarPath(32, 2, 1)},
        {{{0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}}},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {0, 1}}},
        {{{0, 0}, {1, 0}, {2, 0}}},
        {SquarePath(1), {{10, 0}, {11, 0}, {12, 2e-7f}}},
        {SquarePath(1), {{0, 0}, {2000000, 0}, {0, 1}}},
        {SquarePath(1), {{0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {0, 1}}},
        {{{-1, -1}, {1, 1}, {1, -1}, {-1, 1}}},
        {RegularPath(7, 0.004f), RegularPath(40, 500.0f, 3, 3)},
        {BitsPath(kTessCrashPath)},
        {BitsPath(kTessCollinearCrashPath), {}},
    };
    // Write puts down one count byte, then two bytes per path and eight per point, so the lone
    // square takes 1 + 2 + 4 * 8 = 35 bytes.
    SeedCorpus seeds;
    for (const std::vector<Path>& paths : shapes)
        seeds.push_back(PolygonPathsFuzzInput::Write(paths));
    return seeds;
}
} // namespace

// The lambda ignores the arguments it is given: the seeds depend on nothing but the table in
// MakeSeeds.
KORVA_SEED_WRITER(PolygonPathsSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
