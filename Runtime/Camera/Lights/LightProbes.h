#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

// One cell of the probes' tetrahedral mesh. A negative fourth index marks an
// outer cell over three hull probes: -1 solves a cubic, other values a
// quadratic. Neighbour i lies across the face opposite vertex i.
struct LightProbeTetrahedron
{
    int32_t indices[4];
    int32_t neighbors[4];
    // Three columns: for inner cells (position - corner 3) to the first three
    // weights, for outer cells matrix x position + vector gives the
    // polynomial's coefficients.
    float matrix[9];
    float vector[3];
};

struct LightProbeOcclusion
{
    int32_t bakedLightIndex;
    float occlusion;
};

struct LightProbeSetRecord
{
    uint64_t hash[2];
    int32_t value;
    int32_t extra;
};

struct LightProbeSetLookupEntry
{
    uint64_t hash[2];
    LightProbeSetRecord record;
};

// The baked probes of the scene, as the lightmap settings keep them: the
// mesh, hull rays and positions, SH (27 floats a probe) and occlusion, and
// the realtime SH that global illumination supplies. Baked data is
// read-only here; the realtime pointer changes on the main thread only.
class LightProbes
{
public:
    dynamic_array<LightProbeTetrahedron> tetrahedra;
    dynamic_array<Vector3f> hullRays;
    dynamic_array<Vector3f> positions;
    dynamic_array<LightProbeSetRecord> probeSets;
    dynamic_array<LightProbeSetLookupEntry> probeSetLookup;
    dynamic_array<float> bakedSH;
    dynamic_array<LightProbeOcclusion> occlusion;

    int32_t GetProbeCount() const { return int32_t(positions.size()); }
    // 27 floats a probe; null when none was supplied.
    const float* GetRealtimeSH() const { return m_RealtimeSH; }
    size_t GetRealtimeSHCount() const { return m_RealtimeSHCount; }

    // Takes an array of one SH (27 floats) per probe: count is in probes. Any
    // other count leaves the previous data; null counts as no element.
    void SetRealtimeSH(const float* data, size_t count);
    void RebuildProbeSetLookup();

private:
    const float* m_RealtimeSH = nullptr;
    size_t m_RealtimeSHCount = 0;
};

// Fills the lookup from the records, sorted by hash as unsigned 64-bit words.
void RebuildProbeSetLookup(dynamic_array<LightProbeSetLookupEntry>& lookup, const LightProbeSetRecord* records, size_t count);
// The record's value for the hash, or -1.
int32_t FindProbeSet(const dynamic_array<LightProbeSetLookupEntry>& lookup, const uint64_t hash[2]);
