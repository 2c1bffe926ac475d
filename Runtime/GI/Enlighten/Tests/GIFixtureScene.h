#pragma once

#include "Platform/Enlighten/GIFixtureBuilder.h"
#include "Runtime/Hashing/Hash128.h"

// The GI fixture the tests, the seed writer and the benchmarks share: two quads
// (a floor and a wall) as one system of 8 × 4 output texels whose hash begins
// with the hex digits 01, and a probe set of four probes.
inline Hash128 GIFixtureSystemHash()
{
    Hash128 hash;
    hash.u64[0] = 0x0123456789abcd01ull; // least significant byte first: "01..."
    hash.u64[1] = 0x1122334455667788ull;
    return hash;
}

inline Hash128 GIFixtureProbeSetHash()
{
    Hash128 hash;
    hash.u64[0] = 0x00000000feedbe01ull;
    hash.u64[1] = 0x0000000000000042ull;
    return hash;
}

inline Enlighten::FixtureScene GIFixtureScene()
{
    Enlighten::FixtureScene scene;
    const Hash128 system = GIFixtureSystemHash();
    const Hash128 probes = GIFixtureProbeSetHash();
    scene.systemId.words[0] = system.u64[0];
    scene.systemId.words[1] = system.u64[1];
    scene.probeSetId.words[0] = probes.u64[0];
    scene.probeSetId.words[1] = probes.u64[1];
    scene.outputWidth = 8;
    scene.outputHeight = 4;
    scene.quads.push_back({{{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}}, {0, 1, 0}, {200, 180, 160}, {0, 0, 4, 4}, 11, 1001});
    scene.quads.push_back({{{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}}, {0, 0, 1}, {40, 90, 220}, {4, 0, 4, 3}, 12, 1002});
    scene.probes = {{0.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, {0.5f, 1.5f, 1.5f}, {1.5f, 1.5f, 1.5f}};
    return scene;
}
