// In one run: BuildLineGeometry of 10,000 points with 2 corner and 3 cap
// vertices against a plain strip of two vertices a point without them;
// OutlineTracer::Trace of a 256 x 256 sprite (a ring with a notch) at the
// collider's settings; TreeWindManager::Update over empty lists.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Meshes/SpriteOutline.h"
#include "Runtime/Renderers/LineGeometry.h"
#include "Runtime/Renderers/LineParameters.h"
#include "Runtime/Renderers/TreeWind.h"

namespace
{
constexpr size_t kPointCount = 10000;

// Points 0.1 apart in x on a sine of height 3, one wave about every 126 points and so some 80
// waves in all. The line keeps bending, which gives the corner vertices real joints to fill.
std::vector<Vector3f> MakeWave()
{
    std::vector<Vector3f> points(kPointCount);
    for (size_t i = 0; i < kPointCount; ++i)
        points[i] = Vector3f(static_cast<float>(i) * 0.1f, std::sin(static_cast<float>(i) * 0.05f) * 3.0f, 1.0f);
    return points;
}

void BM_BuildLineGeometryCornersAndCaps(benchmark::State& state)
{
    // Reference counted: the line is given back with Release at the end, not deleted.
    LineParameters* line = new LineParameters(MemLabel::Geometry);
    line->ResetToDefaults();
    line->numCornerVertices = 2;
    line->numCapVertices = 3;
    const std::vector<Vector3f> points = MakeWave();
    // The counts 2 and 3 must match the line's settings above, because the builder writes into
    // this buffer and is not told its size.
    std::vector<LineVertex> vertices(LineGeometryVertexCount(kPointCount, 2, 3));
    Matrix4x4f identity;
    identity.SetIdentity();
    for (auto _ : state)
    {
        // Using the result and clobbering memory keep the compiler from dropping the vertex
        // writes, which nothing else reads.
        benchmark::DoNotOptimize(BuildLineGeometry(vertices.data(), *line, identity, identity, points.data(), points.size()));
        benchmark::ClobberMemory();
    }
    line->Release();
}
BENCHMARK(BM_BuildLineGeometryCornersAndCaps)->Unit(benchmark::kMicrosecond);

// The peer: two vertices a point across a fixed perpendicular, colour and u
// taken as they come.
void BM_PlainStrip(benchmark::State& state)
{
    const std::vector<Vector3f> points = MakeWave();
    std::vector<LineVertex> vertices(2 * kPointCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kPointCount; ++i)
        {
            // Dividing by the count less one makes u run from 0 at the first point to exactly 1 at
            // the last.
            const float u = static_cast<float>(i) / static_cast<float>(kPointCount - 1);
            vertices[2 * i] = {Vector3f(points[i].x, points[i].y - 0.5f, points[i].z), 0xFFFFFFFFu, u, 1.0f};
            vertices[2 * i + 1] = {Vector3f(points[i].x, points[i].y + 0.5f, points[i].z), 0xFFFFFFFFu, u, 0.0f};
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainStrip)->Unit(benchmark::kMicrosecond);

void BM_OutlineTrace256(benchmark::State& state)
{
    constexpr int kSize = 256;
    std::vector<ColorRGBA32> image(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            // Distances are taken from pixel centres to the image's middle. Alpha is 255 between
            // radius 50 and 120, outside the notch: pixel (128, 40) lies about 87.5 away and is
            // opaque, while (128, 200), about 72.5 away, falls in the notch and is clear.
            const float dx = static_cast<float>(x) + 0.5f - 128.0f, dy = static_cast<float>(y) + 0.5f - 128.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const bool notch = x > 110 && x < 146 && y > 150;
            image[static_cast<size_t>(y) * kSize + x] = ColorRGBA32(255, 255, 255, r < 120.0f && r > 50.0f && !notch ? 255 : 0);
        }
    std::vector<std::vector<Vector2f>> paths;
    for (auto _ : state)
    {
        OutlineTracer::Trace(image.data(), kSize, kSize, 200, true, 1, 1, 0.75f, 1.0f, paths);
        benchmark::DoNotOptimize(paths.data());
    }
}
BENCHMARK(BM_OutlineTrace256)->Unit(benchmark::kMicrosecond);

void BM_TreeWindUpdateEmpty(benchmark::State& state)
{
    TreeWindManager manager;
    float time = 0.0f;
    for (auto _ : state)
    {
        // Time moves on by 0.02 before each update, so the manager is not handed the same moment
        // twice in a row.
        time += 0.02f;
        manager.Update(time);
        benchmark::DoNotOptimize(manager.GetGlobalWind());
    }
}
BENCHMARK(BM_TreeWindUpdateEmpty);
} // namespace

BENCHMARK_MAIN();
