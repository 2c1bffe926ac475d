/*
 * Finds the cell of a tetrahedral mesh around a position and blends the spherical harmonics and
 * light occlusion of the probes at its corners. InitLightProbeContext gathers pointers to the
 * probe arrays into a context that the lookups read. InterpolateLightProbes walks the mesh from a
 * hint cell and fills a sample with cell and weights, which GetInterpolatedSH and
 * GetProbeOcclusion then turn into values. Cells with a negative fourth index lie outside the hull
 * and are solved with rays from their three corners. The context borrows its arrays, so they must
 * outlive it unchanged.
 */
#include "Runtime/Camera/Lights/LightProbeInterpolation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Lights/CulledLights.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Services/Quality.h"

namespace
{
Vector3f CornerPosition(const LightProbeTetrahedraBlock& block, int32_t index)
{
    // Outer cells hold a negative fourth index, and an index out of range yields the origin
    // instead of a read outside the array.
    return index >= 0 && index < block.probeCount ? block.positions[index] : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f HullRay(const LightProbeTetrahedraBlock& block, int32_t index)
{
    return index >= 0 && index < block.hullRayCount ? block.hullRays[index] : Vector3f(0.0f, 0.0f, 0.0f);
}

// Barycentric weights in the coordinate plane where the normal is largest.
void TriangleBarycentric(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p, float& w0, float& w1, float& w2)
{
    // Dropping the axis with the largest normal component keeps the projected triangle as large as
    // possible, which keeps the determinant away from 0. For a = (1,0,0), b = (0,1,0), c at the
    // origin and p = (0.25,0.5,0) the x and y axes are used and the weights are 0.25, 0.5 and
    // 0.25.
    const Vector3f n = Cross(b - a, c - a);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int32_t u = 0, v = 1;
    if (ax >= ay && ax >= az)
        u = 1, v = 2;
    else if (ay >= az)
        u = 0, v = 2;
    auto at = [](const Vector3f& q, int32_t axis) { return axis == 0 ? q.x : (axis == 1 ? q.y : q.z); };
    const float x0 = at(a, u) - at(c, u), y0 = at(a, v) - at(c, v);
    const float x1 = at(b, u) - at(c, u), y1 = at(b, v) - at(c, v);
    const float px = at(p, u) - at(c, u), py = at(p, v) - at(c, v);
    const float determinant = x0 * y1 - x1 * y0;
    w0 = (px * y1 - x1 * py) / determinant;
    w1 = (x0 * py - px * y0) / determinant;
    w2 = 1.0f - w0 - w1;
}

double SignedCubeRoot(double value)
{
    return value < 0.0 ? -std::cbrt(-value) : std::cbrt(value);
}

int32_t CornerCount(const LightProbeTetrahedron& cell)
{
    return cell.indices[3] < 0 ? 3 : 4;
}
} // namespace

void LightProbes::SetRealtimeSH(const float* data, size_t count)
{
    // The count is in probes, not floats. Null data counts as 0 probes, so it is accepted only
    // when there are none.
    const size_t elements = data != nullptr ? count : 0;
    if (elements != size_t(GetProbeCount()))
        return;
    // Jobs on the device's thread may still read the old data.
    if (IsGfxDevice())
        GetGfxDevice().SyncAsyncJobs();
    // Only the pointer is kept; the caller must keep the floats alive until they are replaced.
    m_RealtimeSH = data;
    m_RealtimeSHCount = elements;
    GetGlobalCallbacks().lightProbesChanged.Invoke();
}

void LightProbes::RebuildProbeSetLookup()
{
    ::RebuildProbeSetLookup(probeSetLookup, probeSets.data(), probeSets.size());
}

void RebuildProbeSetLookup(dynamic_array<LightProbeSetLookupEntry>& lookup, const LightProbeSetRecord* records, size_t count)
{
    // The lookup holds copies of the records, so it has to be rebuilt after the probe sets change.
    // The order among equal hashes is not defined.
    lookup.clear();
    for (size_t i = 0; i < count; ++i)
        lookup.push_back(LightProbeSetLookupEntry{{records[i].hash[0], records[i].hash[1]}, records[i]});
    std::sort(lookup.begin(), lookup.end(),
              [](const LightProbeSetLookupEntry& a, const LightProbeSetLookupEntry& b)
              { return a.hash[0] != b.hash[0] ? a.hash[0] < b.hash[0] : a.hash[1] < b.hash[1]; });
}

int32_t FindProbeSet(const dynamic_array<LightProbeSetLookupEntry>& lookup, const uint64_t hash[2])
{
    // This comparison must match the sort in RebuildProbeSetLookup, first word before second, or
    // the binary search misses entries.
    const auto it = std::lower_bound(lookup.begin(), lookup.end(), hash,
                                     [](const LightProbeSetLookupEntry& entry, const uint64_t* h)
                                     { return entry.hash[0] != h[0] ? entry.hash[0] < h[0] : entry.hash[1] < h[1]; });
    if (it != lookup.end() && it->hash[0] == hash[0] && it->hash[1] == hash[1])
        return it->record.value;
    return -1;
}

void InitLightProbeContext(LightProbeContext& context, const LightProbes* probes, float realtimeSHScale,
                           const SphericalHarmonicsL2& ambient)
{
    context = LightProbeContext();
    context.ambientSH = ambient;
    context.realtimeSHScale = realtimeSHScale;
    // Without probes the context keeps just the ambient and the scale, and the lookups return zero
    // harmonics and an occlusion of 1.
    if (probes == nullptr || probes->GetProbeCount() == 0)
        return;
    context.block.tetrahedra = probes->tetrahedra.data();
    context.block.tetrahedronCount = int32_t(probes->tetrahedra.size());
    context.block.positions = probes->positions.data();
    context.block.probeCount = probes->GetProbeCount();
    context.block.hullRays = probes->hullRays.data();
    context.block.hullRayCount = int32_t(probes->hullRays.size());
    context.bakedSH = probes->bakedSH.data();
    // Each probe takes 27 floats, so 270 floats are 10 probes. Baked, occlusion and realtime data
    // keep separate counts because each array is checked against its own length.
    context.bakedSHCount = int32_t(probes->bakedSH.size() / 27);
    context.occlusion = probes->occlusion.data();
    context.occlusionCount = int32_t(probes->occlusion.size());
    context.realtimeSH = probes->GetRealtimeSH();
    context.realtimeSHCount = int32_t(probes->GetRealtimeSHCount());
    // Bit 1 says there are probes, bit 2 that there is also a mesh to interpolate in;
    // NeedsLightProbes reads the same bits.
    context.flags = 1;
    if (context.block.tetrahedronCount > 0)
        context.flags |= 2;
}

void InitLightProbeContext(LightProbeContext& context)
{
    SphericalHarmonicsL2 ambient;
    ambient.SetZero();
    if (const RenderSettings* settings = GetRenderSettings())
        ambient = settings->GetFinalAmbientProbe();
    QualityServices& quality = GetQualityServices();
    InitLightProbeContext(context, quality.GetSceneLightProbes(), quality.GetRealtimeSHScale(), ambient);
}

// Solves t^3 + a*t^2 + b*t + k = 0 by substituting t = x - B, which removes the square term. Of
// three real roots it returns the smallest that is not negative, or the largest if all are
// negative. For a = 0, b = -7, k = 6 the roots are 2, 1 and -3, and the result is 1.
float SolveOuterCellCubic(double a, double b, double k)
{
    const double B = a / 3.0;
    const double Q = b / 3.0 - B * B;
    const double D = Q * Q * Q;
    const double E = B * B * B - B * b / 2.0 + k / 2.0;
    if (D + E * E > 0.0)
    {
        // One real root: a = 0, b = 0, k = -8 gives E = -4, F = 2 and the result 2.
        const double F = SignedCubeRoot(std::sqrt(D + E * E) - E);
        // F is 0 only for Q = 0 and E > 0, where the other Cardano term is the root.
        if (F == 0.0)
            return float(SignedCubeRoot(-2.0 * E) - B);
        return float(F - B - Q / F);
    }
    const double r = std::sqrt(-D);
    // r is 0 only for Q = 0 and E = 0: the triple root.
    if (r == 0.0)
        return float(-B);
    // Rounding can push the ratio slightly past 1 or -1, where acos would return NaN.
    const double phi = std::acos(std::clamp(-E / r, -1.0, 1.0));
    const double cubeRootR = std::cbrt(r);
    const double S = cubeRootR - Q / cubeRootR;
    const double roots[3] = {S * std::cos(phi / 3.0) - B, S * std::cos((phi + 6.2831854820251465) / 3.0) - B,
                             S * std::cos((phi + 12.566370964050293) / 3.0) - B};
    double best = -1.0;
    bool found = false;
    double largest = roots[0];
    for (double root : roots)
    {
        largest = std::max(largest, root);
        if (root >= 0.0 && (!found || root < best))
            best = root, found = true;
    }
    return float(found ? best : largest);
}

// Solves a*t^2 + b*t + k = 0 and takes the root with the positive square root: a = 1, b = 1, k =
// -6 gives 0.5 * (5 - 1) = 2. A tiny a is treated as linear to avoid dividing by it, and 0 is
// returned when there is no real root.
float SolveOuterCellQuadratic(float a, float b, float k)
{
    if (std::fabs(a) < 1e-5f)
        return std::fabs(b) > 1e-5f ? -k / b : 0.0f;
    const float discriminant = b * b - 4.0f * a * k;
    if (discriminant < 0.0f)
        return 0.0f;
    return (0.5f / a) * (std::sqrt(discriminant) - b);
}

void SolveOuterCell(const Vector3f corners[3], const Vector3f rays[3], const Vector3f& position, const LightProbeTetrahedron& cell,
                    Vector4f& weights, float& t)
{
    // The sign tells on which side of the hull triangle the position lies. A negative value means
    // the inner side; the weights (0, 0, 0, -1) then make FindTetrahedron leave through neighbour
    // 3.
    const float s = Dot(position - corners[0], Cross(corners[2] - corners[0], corners[1] - corners[0]));
    if (s < 0.0f)
    {
        weights = Vector4f(0.0f, 0.0f, 0.0f, -1.0f);
        t = s;
        return;
    }
    const float* m = cell.matrix;
    // The coefficients are linear in the position, with matrix and vector stored per cell. A
    // fourth index of -1 selects the cubic, any other negative one the quadratic.
    const float a = m[0] * position.x + m[3] * position.y + m[6] * position.z + cell.vector[0];
    const float b = m[1] * position.x + m[4] * position.y + m[7] * position.z + cell.vector[1];
    const float k = m[2] * position.x + m[5] * position.y + m[8] * position.z + cell.vector[2];
    t = cell.indices[3] == -1 ? SolveOuterCellCubic(a, b, k) : SolveOuterCellQuadratic(a, b, k);
    float w0, w1, w2;
    // The corners are moved t along their rays and the position is weighed in that larger or
    // smaller triangle. The fourth weight of 0 passes the caller's test, so the other three
    // decide.
    TriangleBarycentric(corners[0] + rays[0] * t, corners[1] + rays[1] * t, corners[2] + rays[2] * t, position, w0, w1, w2);
    weights = Vector4f(w0, w1, w2, 0.0f);
}

// Walks from cell to cell towards the position. The hint is both the start and the result, so
// passing the last cell of a moving object keeps the walk short. The step limit ends walks that
// would circle.
bool FindTetrahedron(const LightProbeTetrahedraBlock& block, const Vector3f& position, int32_t& hint, Vector4f& weights, float& t)
{
    const int32_t count = block.tetrahedronCount;
    if (count <= 0 || block.tetrahedra == nullptr)
        return false;
    if (hint < 0 || hint >= count)
        hint = 0;
    int32_t previous = -1;
    int32_t beforePrevious = -1;
    for (int32_t step = 0; step < count; ++step)
    {
        const LightProbeTetrahedron& cell = block.tetrahedra[hint];
        if (cell.indices[3] < 0)
        {
            const Vector3f corners[3] = {CornerPosition(block, cell.indices[0]), CornerPosition(block, cell.indices[1]),
                                         CornerPosition(block, cell.indices[2])};
            const Vector3f rays[3] = {HullRay(block, cell.indices[0]), HullRay(block, cell.indices[1]), HullRay(block, cell.indices[2])};
            SolveOuterCell(corners, rays, position, cell, weights, t);
        }
        else
        {
            // The matrix gives the first three weights relative to the fourth corner, and the last
            // is what remains to 1. At that corner itself they are 0, 0, 0 and 1.
            const Vector3f d = position - CornerPosition(block, cell.indices[3]);
            const float* m = cell.matrix;
            weights.x = m[0] * d.x + m[3] * d.y + m[6] * d.z;
            weights.y = m[1] * d.x + m[4] * d.y + m[7] * d.z;
            weights.z = m[2] * d.x + m[5] * d.y + m[8] * d.z;
            weights.w = 1.0f - weights.x - weights.y - weights.z;
            t = 0.0f;
        }
        if (weights.x >= 0.0f && weights.y >= 0.0f && weights.z >= 0.0f && weights.w >= 0.0f)
            return true;
        // Stops a walk that bounces between two cells: after 5, 8, 5 the hint equals the cell
        // before the previous one. The weights just computed belong to that cell.
        if (hint == beforePrevious)
            return false;
        // Leaves through the neighbour stored under the smallest weight: (-0.1, 0.4, 0.3, 0.4)
        // picks 0. The comparisons are strict, so a tie goes to a later index.
        int32_t face = 3;
        if (weights.x < weights.y && weights.x < weights.z && weights.x < weights.w)
            face = 0;
        else if (weights.y < weights.z && weights.y < weights.w)
            face = 1;
        else if (weights.z < weights.w)
            face = 2;
        const int32_t next = cell.neighbors[face];
        // Baked data comes from files: a neighbour outside the mesh ends the walk here.
        if (next < 0 || next >= count)
            return false;
        beforePrevious = previous;
        previous = hint;
        hint = next;
    }
    return false;
}

bool InterpolateLightProbes(const LightProbeContext& context, const Vector3f& position, int32_t hint, LightProbeInterpolationSample& sample)
{
    if (context.block.tetrahedra == nullptr || context.block.tetrahedronCount <= 0)
    {
        sample.cell = -1;
        return false;
    }
    // The walk's result is ignored on purpose of the return value here: true means there was a
    // mesh to search, and after a failed walk the weights may be negative. The hint is a copy, so
    // the caller takes sample.cell as its next one.
    FindTetrahedron(context.block, position, hint, sample.weights, sample.t);
    sample.cell = hint;
    return true;
}

// Adds scaled realtime values to the baked ones: baked 0.4 and realtime 0.2 at scale 0.5 give 0.5.
// A source that is null or too short adds nothing.
void GetProbeSH(const LightProbeContext& context, int32_t probe, SphericalHarmonicsL2& sh)
{
    sh.SetZero();
    if (probe < 0)
        return;
    if (context.bakedSH != nullptr && probe < context.bakedSHCount)
        std::memcpy(sh.m_Coefficients, context.bakedSH + size_t(probe) * 27, sizeof(sh.m_Coefficients));
    if (context.realtimeSH != nullptr && probe < context.realtimeSHCount)
    {
        const float* realtime = context.realtimeSH + size_t(probe) * 27;
        for (int32_t i = 0; i < 27; ++i)
            sh.m_Coefficients[i] += realtime[i] * context.realtimeSHScale;
    }
}

// An invalid cell gives zeros; the context's ambient is not mixed in here, so that is left to the
// caller.
void GetInterpolatedSH(const LightProbeContext& context, const LightProbeInterpolationSample& sample, SphericalHarmonicsL2& sh)
{
    sh.SetZero();
    if (sample.cell < 0 || sample.cell >= context.block.tetrahedronCount)
        return;
    const LightProbeTetrahedron& cell = context.block.tetrahedra[sample.cell];
    const float weights[4] = {sample.weights.x, sample.weights.y, sample.weights.z, sample.weights.w};
    SphericalHarmonicsL2 corner;
    for (int32_t i = 0; i < CornerCount(cell); ++i)
    {
        GetProbeSH(context, cell.indices[i], corner);
        sh.AddWeighted(corner, weights[i]);
    }
}

float GetSingleProbeOcclusion(const LightProbeContext& context, int32_t probe, const LightData* light)
{
    if (context.occlusion == nullptr || light == nullptr || probe < 0 || probe >= context.occlusionCount)
        return 1.0f;
    const LightProbeOcclusion& occlusion = context.occlusion[probe];
    // A probe stores occlusion for one baked light, and for another light it counts as unoccluded.
    return occlusion.bakedLightIndex == light->bakedIndex ? occlusion.occlusion : 1.0f;
}

float GetProbeOcclusion(const LightProbeContext& context, const LightProbeInterpolationSample& sample, const LightData* light)
{
    if (context.occlusion == nullptr || sample.cell < 0 || sample.cell >= context.block.tetrahedronCount)
        return 1.0f;
    const LightProbeTetrahedron& cell = context.block.tetrahedra[sample.cell];
    const float weights[4] = {sample.weights.x, sample.weights.y, sample.weights.z, sample.weights.w};
    float sum = 0.0f;
    // With weights 0.5, 0.25 and 0.25, where just the first probe stores this light, at 0.2, the
    // result is 0.1 + 0.25 + 0.25 = 0.6.
    for (int32_t i = 0; i < CornerCount(cell); ++i)
        sum += weights[i] * GetSingleProbeOcclusion(context, cell.indices[i], light);
    return sum;
}

float GetNodeProbeSH(const LightProbeContext& context, const RenderNode& node, const LightData* light, SphericalHarmonicsL2& sh)
{
    if ((node.data.flags & kRendererProbeSampleSupplied) != 0)
    {
        // With a supplied sample this field holds a probe index, not a cell, so it must not go
        // through the mesh lookup.
        const int32_t probe = node.lightProbeSample.tetrahedronIndex;
        GetProbeSH(context, probe, sh);
        return GetSingleProbeOcclusion(context, probe, light);
    }
    // The node keeps four weights in its two words, t and the cell.
    LightProbeInterpolationSample sample;
    std::memcpy(&sample.weights, node.lightProbeSample.data, sizeof(sample.weights));
    sample.t = node.lightProbeSample.weight;
    sample.cell = node.lightProbeSample.tetrahedronIndex;
    GetInterpolatedSH(context, sample, sh);
    return GetProbeOcclusion(context, sample, light);
}

bool NeedsLightProbes(const RenderNode& node, bool hasTetrahedra, bool hasLightProbes)
{
    // A renderer with a baked or dynamic lightmap takes no probes. Otherwise interpolation needs
    // the mesh, while a supplied probe index needs only the probes.
    if (node.data.lightmapIndex >= kNoLightmapIndex && node.data.dynamicLightmapIndex >= kNoLightmapIndex)
    {
        const bool usesProbes = (node.data.flags & kRendererLightProbeMask) != 0;
        return (usesProbes && hasTetrahedra) || ((node.data.flags & kRendererProbeSampleSupplied) != 0 && hasLightProbes);
    }
    return false;
}

bool NeedsLightProbes(const RenderNode& node, uint8_t probeFlags)
{
    return NeedsLightProbes(node, (probeFlags & 2) != 0, (probeFlags & 1) != 0);
}
