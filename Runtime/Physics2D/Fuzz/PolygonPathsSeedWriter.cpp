// Writes the polygon-paths entry's seeds: regular polygons, a square ring, a
// star, paths with repeated and collinear points, a far and a non-finite
// point beside a square, and the data tool's polygon colliders' paths.

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Physics2D/Fuzz/PolygonPathsFuzzInput.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
using Path = std::vector<Vector2f>;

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

Path SquarePath(float half)
{
    return {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
}

SeedCorpus MakeSeeds()
{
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
    };
    SeedCorpus seeds;
    for (const std::vector<Path>& paths : shapes)
        seeds.push_back(PolygonPathsFuzzInput::Write(paths));
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(PolygonPathsSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
