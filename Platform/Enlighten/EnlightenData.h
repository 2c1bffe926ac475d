#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/Enlighten/GeoCore.h"

// The kit's precomputed data blocks, their readers and their writers (formats
// in README.md). A reader answers nothing for a short, cut or foreign block and
// checks every count against the bytes it holds before allocating. Objects a
// reader makes are freed with the matching Free function; all their memory goes
// through the kit's allocator.
namespace Enlighten
{
// The input workspace: the sample points of a system's surfaces and the
// clusters they are grouped into.
struct InputPoint
{
    float position[3];
    float normal[3];
    uint32_t cluster;
};

struct InputCluster
{
    float position[3];
    float normal[3];
    float area;
};

// Section bits of the input workspace.
constexpr int32_t kInputWorkspacePoints = 1;
constexpr int32_t kInputWorkspaceClusters = 2;

struct InputWorkspace
{
    Geo::GeoGuid systemId;
    uint32_t pointCount = 0;
    uint32_t clusterCount = 0;
    InputPoint* points = nullptr;     // null when the section was not read
    InputCluster* clusters = nullptr; // null when the section was not read
};

// The visibility data block, set up in place over its bytes: the header, then
// one sky visibility (0 to 1) per cluster.
struct VisibilityData
{
    uint32_t magic;
    uint32_t version;
    uint32_t clusterCount;
    uint32_t reserved;
    const float* SkyVisibility() const { return reinterpret_cast<const float*>(this + 1); }
};

// Per cluster the material and the renderer instance its surface came from.
struct ClusterMaterialId
{
    uint64_t words[2];
};

struct ClusterAlbedoWorkspaceMaterialData
{
    uint32_t clusterCount = 0;
    ClusterMaterialId* materialIds = nullptr;
    int32_t* instanceIds = nullptr;
};

// Up to four clusters lighting one output texel; unused links weigh 0.
constexpr int kTexelClusterLinks = 4;
struct TexelClusterWeights
{
    uint32_t cluster[kTexelClusterLinks];
    float weight[kTexelClusterLinks];
};

// Section bit of the system core that the runtime solves with.
constexpr int32_t kRadSystemCoreSolveData = 4;

struct RadSystemCore
{
    Geo::GeoGuid systemId;
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    int32_t albedoWidth = 0;
    int32_t albedoHeight = 0;
    uint32_t clusterCount = 0;
    // outputWidth × outputHeight texels; null when the section was not read.
    TexelClusterWeights* texelWeights = nullptr;
    // clusterCount × clusterCount: the share of cluster j's light that reaches
    // cluster i at [i × clusterCount + j]; null when the section was not read.
    float* transfer = nullptr;
};

// Section bit of the probe-set core.
constexpr int32_t kRadProbeSetCoreTransfer = 1;

struct RadProbeSetCore
{
    Geo::GeoGuid probeSetId;
    uint32_t probeCount = 0;
    uint32_t clusterCount = 0;
    // probeCount × clusterCount: the share of each cluster's light that reaches
    // a probe; null when the section was not read.
    float* probeTransfer = nullptr;
};

// Readers. sections is a mask of section bits, -1 for all.
InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, int32_t sections);
// Checks a visibility data block of that many bytes in place and answers it,
// or null when the bytes are not one.
VisibilityData* SetupVisibilityData(void* block, uint64_t length);
ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream);
RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, int32_t sections);
RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, int32_t sections);

// Null is ignored.
void FreeInputWorkspace(InputWorkspace* workspace);
// The block itself, as the loader allocated it.
void FreeVisibilityData(VisibilityData* data);
void FreeClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* data);
void FreeRadSystemCore(RadSystemCore* core);
void FreeRadProbeSetCore(RadProbeSetCore* core);

// Writers: the whole block, every section included. The object's arrays must
// hold what its counts say.
std::vector<uint8_t> WriteInputWorkspace(const InputWorkspace& workspace);
// The visibility data block alone (the "vis" file adds its length in front).
std::vector<uint8_t> WriteVisibilityData(const std::vector<float>& skyVisibility);
std::vector<uint8_t> WriteClusterAlbedoWorkspaceMaterialData(const ClusterAlbedoWorkspaceMaterialData& data);
std::vector<uint8_t> WriteRadSystemCore(const RadSystemCore& core);
std::vector<uint8_t> WriteRadProbeSetCore(const RadProbeSetCore& core);
} // namespace Enlighten
