#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Enlighten/GeoCore.h"

// Makes the precomputed files of one system and one probe set from a list of
// quads and probe positions, for tests and seed corpora: what a precompute
// would write for that scene, in the kit's formats and the engine's "ecm",
// "pos" and "vis" framings (README.md).
namespace Enlighten
{
struct FixtureQuad
{
    float corners[4][3]; // in winding order
    float normal[3];     // unit length
    uint8_t albedo[3];   // red, green, blue
    int32_t atlas[4];    // x, y, width, height in output texels
    uint64_t materialId; // the material's identifier
    int32_t instanceId;  // the renderer's instance identifier
};

struct FixtureScene
{
    Geo::GeoGuid systemId;
    Geo::GeoGuid probeSetId;
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    std::vector<FixtureQuad> quads;
    std::vector<std::vector<float>> probes; // x, y, z each
};

// The bytes of each file, ready to be written under the file names the engine
// derives from the hashes.
struct FixtureFiles
{
    std::vector<uint8_t> inputWorkspace; // "iws"
    std::vector<uint8_t> visibility;     // "vis": the length, then the block
    std::vector<uint8_t> materialData;   // "caw"
    std::vector<uint8_t> systemCore;     // "rsc"
    std::vector<uint8_t> albedo;         // "rgb"
    std::vector<uint8_t> texelMap;       // "ecm"
    std::vector<uint8_t> probeSetCore;   // "rpc"
    std::vector<uint8_t> probePositions; // "pos"
};

// One cluster per quad, four input points per quad; the output texels a quad's
// atlas rectangle covers are lit by its cluster alone and carry its index in
// the texel map (-1 elsewhere).
FixtureFiles BuildFixtureFiles(const FixtureScene& scene);
} // namespace Enlighten
