#pragma once

#include <cstdint>

#include "Runtime/Camera/Lights/LightProbes.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct RenderNode;
class LightData;

// Lightmap indices from this value up mean no lightmap.
constexpr uint32_t kNoLightmapIndex = 0xFFFE;

// The mesh a walk reads, with every array's count: indices from files are
// checked against them.
struct LightProbeTetrahedraBlock
{
    const LightProbeTetrahedron* tetrahedra = nullptr;
    int32_t tetrahedronCount = 0;
    const Vector3f* positions = nullptr;
    int32_t probeCount = 0;
    const Vector3f* hullRays = nullptr;
    int32_t hullRayCount = 0;
};

// The scene's probe data for jobs, copied by value.
struct LightProbeContext
{
    SphericalHarmonicsL2 ambientSH;
    float realtimeSHScale = 1.0f;
    LightProbeTetrahedraBlock block;
    const float* bakedSH = nullptr;
    int32_t bakedSHCount = 0;
    const LightProbeOcclusion* occlusion = nullptr;
    int32_t occlusionCount = 0;
    const float* realtimeSH = nullptr;
    int32_t realtimeSHCount = 0;
    // Bit 0: the scene has light probes; bit 1: they have tetrahedra.
    uint8_t flags = 0;
};

// The lookup's result: the weights and the cell, which the caller keeps as
// the next lookup's hint (-1 without tetrahedra).
struct LightProbeInterpolationSample
{
    Vector4f weights{0.0f, 0.0f, 0.0f, 0.0f};
    float t = 0.0f;
    int32_t cell = -1;
};

// The probes of the current lightmap settings, and the context over them
// with the render settings' ambient probe.
void InitLightProbeContext(LightProbeContext& context);
void InitLightProbeContext(LightProbeContext& context, const LightProbes* probes, float realtimeSHScale,
                           const SphericalHarmonicsL2& ambient);

// Walks from the hint (-1 or past the end: cell 0) to the cell holding the
// position, at most one step a cell; true when found. The hint ends at the
// last cell evaluated and the weights are that cell's.
bool FindTetrahedron(const LightProbeTetrahedraBlock& block, const Vector3f& position, int32_t& hint, Vector4f& weights, float& t);
void SolveOuterCell(const Vector3f corners[3], const Vector3f rays[3], const Vector3f& position, const LightProbeTetrahedron& cell,
                    Vector4f& weights, float& t);
// The parameter t of an outer cell's polynomial: the cubic for fourth index
// -1, the quadratic otherwise.
float SolveOuterCellCubic(double a, double b, double k);
float SolveOuterCellQuadratic(float a, float b, float k);

bool InterpolateLightProbes(const LightProbeContext& context, const Vector3f& position, int32_t hint,
                            LightProbeInterpolationSample& sample);
void GetInterpolatedSH(const LightProbeContext& context, const LightProbeInterpolationSample& sample, SphericalHarmonicsL2& sh);
void GetProbeSH(const LightProbeContext& context, int32_t probe, SphericalHarmonicsL2& sh);
float GetProbeOcclusion(const LightProbeContext& context, const LightProbeInterpolationSample& sample, const LightData* light);
float GetSingleProbeOcclusion(const LightProbeContext& context, int32_t probe, const LightData* light);

// A probe-lit node's SH, as every loop reads it: the single probe the node
// was given (node flag 0x2000), or its sample's cell interpolated with its
// weights. Returns the light's occlusion there (1 for no light).
float GetNodeProbeSH(const LightProbeContext& context, const RenderNode& node, const LightData* light, SphericalHarmonicsL2& sh);

// Whether the node takes its light from probes: no lightmap of either kind,
// and probe usage with tetrahedra or a single supplied probe with probes.
bool NeedsLightProbes(const RenderNode& node, bool hasTetrahedra, bool hasLightProbes);
// The same from a loop's probe flags: bit 1 the probes have tetrahedra, bit 0
// the scene has probes.
bool NeedsLightProbes(const RenderNode& node, uint8_t probeFlags);
