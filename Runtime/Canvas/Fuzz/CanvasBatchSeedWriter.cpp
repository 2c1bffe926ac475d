// Writes the batch entry's seeds: flat layouts in one and in several
// materials, overlaps across textures, clips, nested placeholders, culled and
// transparent elements, a rotated element, and bounds that are huge, infinite
// or not a number with a tiny stored bucket.

#include <limits>

#include "Runtime/Canvas/Fuzz/CanvasRecordBytes.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
using Bytes = CanvasRecordBytes;

Bytes::Record Quad(uint8_t material, uint8_t texture, float x, float y, float width, float height, uint8_t flags = 0, uint8_t quads = 1)
{
    return {material, texture, flags, quads, {x, y, width, height, 0.0f}, 1.0f, 1.0f, {x, y, width / 2, height / 2}};
}

SeedInput Seed(const Bytes::Header& header, const std::vector<Bytes::Record>& records)
{
    SeedInput out;
    Bytes::WriteHeader(out, header);
    for (const Bytes::Record& record : records)
        Bytes::WriteRecord(out, record);
    return out;
}
} // namespace

KORVA_SEED_WRITER(CanvasBatchSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(
        argc, argv,
        [](const std::vector<std::string>&)
        {
            const float inf = std::numeric_limits<float>::infinity();
            const float nan = std::numeric_limits<float>::quiet_NaN();
            const Bytes::Header screen = {1, 0.1f, 120};
            SeedCorpus seeds;
            seeds.push_back(Seed(screen, {Quad(1, 0, 0, 0, 10, 10), Quad(2, 1, 20, 0, 10, 10), Quad(1, 0, 40, 0, 10, 10)}));
            seeds.push_back(Seed(screen, {Quad(1, 1, 0, 0, 10, 10), Quad(1, 2, 5, 5, 10, 10), Quad(3, 1, 8, 8, 4, 4, 1)}));
            Bytes::Record rotated = Quad(2, 0, 3, 3, 10, 10);
            rotated.rect[4] = 5.0f;
            seeds.push_back(Seed(screen, {Quad(1, 0, 0, 0, 10, 10), rotated, Quad(1, 0, 2, 2, 4, 4, 2), Quad(2, 0, 0, 0, 9, 9, 4)}));
            Bytes::Record faded = Quad(1, 3, 0, 0, 10, 10, 8 | 16, 3);
            faded.alpha = 0.0f;
            seeds.push_back(Seed({0, 0.5f, 1}, {faded, Quad(4, 0, 0, 0, 10, 0), Quad(1, 0, 0, 0, 0, 10, 16, 2)}));
            seeds.push_back(Seed({1, 0.0000001f, 1}, {Quad(1, 0, 0, 0, 10000, 10000), Quad(2, 0, 1e30f, -1e30f, 1e30f, 1e30f),
                                                      Quad(1, 0, inf, 0, 10, 10), Quad(3, 0, nan, 0, 10, nan)}));
            // Found by the entry: in world space a zero-height element far up
            // with columns from -1e30 to 0 gave no cells to count but, clamped,
            // a row of 2^31 cells to fill.
            Bytes::Record farUp = Quad(2, 0, -1e30f, 1e30f, 1e30f, -0.0f, 0, 113);
            farUp.rect[4] = 1e-43f;
            seeds.push_back(Seed({0, 0.5f, 1}, {Quad(1, 3, 0, 0, 1e-7f, 1e-40f, 24, 3), farUp}));
            return seeds;
        });
}
