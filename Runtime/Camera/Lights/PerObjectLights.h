#pragma once

#include <cstdint>

#include "Runtime/Camera/Lights/CulledLights.h"
#include "Runtime/Geometry/AABB.h"

class RenderNodeQueue;
class SharedRendererScene;
struct RenderNode;

// One light of a node's list: its index in the camera's culled-light set.
struct PerObjectLightEntry
{
    int32_t lightIndex;
    float importance;
};

// Bit 31 of a node's offset: its list holds an off-screen light.
constexpr uint32_t kPerObjectLightOffScreenBit = 0x80000000u;
constexpr uint32_t kPerObjectLightOffsetMask = 0x7FFFFFFFu;
// About this many node-light pairs a job.
constexpr uint64_t kPerObjectLightPairsPerJob = 500;

// Whether the node draws in the forward way on that rendering path: always,
// except on the deferred paths (2 and 3), where a material must sit above queue
// 2500 or have a shader without a pass for the path.
bool IsNodeForwardLit(const RenderNode& node, int32_t renderingPath);

// The brightness, weighted by distance for local lights (16 times for a
// shadowed directional one), with 1000 added for important lights and taken
// off for not-important ones.
float CalculateLightImportance(const CulledLight& light, const AABB& nodeWorldBounds);

// Whether the light can reach the node: no test for directional lights, the
// cone for spots, the sphere for points.
bool DoesLightAffectNode(const CulledLight& light, const RenderNode& node);

// The job count for n nodes and that many lights, in 64 bits since n x lights
// can pass 32; then the minimum nodes per job.
int32_t CalculatePerObjectLightMinNodesPerJob(uint64_t nodeCount, uint64_t lightCount);

// Copies the set into the scene and schedules the lists of its renderer
// nodes under the scene's per-object light fence; nothing without nodes or
// lights. The scene's probe flags say whether baked probes light nodes.
void SchedulePerObjectLightCulling(int32_t renderingPath, SharedRendererScene& scene, const CulledLightSet& lights, bool hasLightProbes,
                                   bool hasLightProbeTetrahedra);
void PerObjectLightCullingJob(void* jobData, unsigned blockIndex);
void PerObjectLightCullingCombineJob(void* jobData);

// The node's list in the scene (waited for), or an empty one.
const PerObjectLightEntry* GetPerObjectLights(const SharedRendererScene& scene, uint32_t nodeIndex, uint32_t& count, bool* offScreen);
