#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Runtime/Camera/Lights/LightProbes.h"

// Hand-built light-probe meshes for the probe tests, the proxy-volume tests
// and the walk fuzzer's seeds: probes at given positions cut into the
// tetrahedra of cube cells, with the hull's outer cells extruded along rays
// from the probes' centre.
namespace probe_mesh
{
// The eight corners of the cube centre +/- half, six inner cells around the
// main diagonal and twelve outer cells; probe i's SH is filled by shFill.
void BuildCube(LightProbes& probes, const Vector3f& centre, float half);

// Gives each probe its SH: coefficient c of channel ch of probe p is
// (p + 1) * 0.1 + ch * 0.01 + c * 0.001, so every corner is told apart.
void FillDistinctSH(LightProbes& probes);

// Fills cells, neighbours and matrices for the given probes and inner cells
// (four probe indices each, any orientation); the hull is what no two cells
// share. Rays point from the probes' mean outwards.
void BuildFromCells(LightProbes& probes, const std::vector<Vector3f>& positions, const std::vector<std::array<int32_t, 4>>& cells);

// The bytes of a mesh as the walk fuzzer reads them.
std::vector<uint8_t> Serialize(const LightProbes& probes, const std::vector<Vector3f>& queries, const std::vector<int32_t>& hints);
} // namespace probe_mesh
