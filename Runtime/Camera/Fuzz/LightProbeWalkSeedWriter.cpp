// Writes the probe-walk entry's seeds: the probe tests' hand-built meshes
// (the cube of eight probes, a smaller one moved aside) with queries inside cells,
// on faces and outside the hull, and a mesh whose indices point past its
// arrays.

#include <vector>

#include "tools/FuzzSupport/SeedCorpus.h"
#include "tools/TestSupport/LightProbeMeshWriter.h"

namespace
{
SeedCorpus MakeProbeWalkSeeds()
{
    const std::vector<Vector3f> queries = {
        {0.1f, 0.2f, 0.3f}, {0.0f, 0.0f, 1.0f}, {3.0f, 0.5f, 0.2f}, {-4.0f, -4.0f, -4.0f}, {0.0f, 0.0f, 0.0f}};
    SeedCorpus seeds;
    LightProbes cube;
    probe_mesh::BuildCube(cube, Vector3f(0.0f, 0.0f, 0.0f), 1.0f);
    seeds.push_back(probe_mesh::Serialize(cube, queries, {-1, 3, 999}));

    LightProbes moved;
    probe_mesh::BuildCube(moved, Vector3f(2.0f, 0.0f, 0.0f), 0.5f);
    seeds.push_back(probe_mesh::Serialize(moved, queries, {0, 7}));

    LightProbes broken;
    probe_mesh::BuildCube(broken, Vector3f(0.0f, 0.0f, 0.0f), 1.0f);
    broken.tetrahedra[0].neighbors[0] = 1000;
    broken.tetrahedra[1].indices[2] = 77;
    broken.positions.resize_initialized(6, Vector3f());
    seeds.push_back(probe_mesh::Serialize(broken, queries, {1}));
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(LightProbeWalkSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeProbeWalkSeeds(); });
}
