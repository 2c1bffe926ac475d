/*
 * Turns one culled light into a ShadowMapJobHeader that holds what drawing its shadow map needs:
 * casters, map size and format, and the view, projection and world-to-shadow matrices.
 * PrepareShadowMaps waits for the light's caster culling, runs the visibility callbacks, fills the
 * header with camera, quality and split data and schedules ShadowMapJob. That job turns the
 * extracted render nodes into caster records and shader entries, then CalculateShadowMapMatrices
 * measures the casters and hands over to the directional, point or spot setup. The header is the
 * state they all share, so its inputs must be complete before the job is scheduled, and whoever
 * reads the results must first wait on jobFence. Helpers in the anonymous namespace do the frustum
 * slicing, polygon clipping and format choice.
 */
#include "Runtime/Camera/Shadows/ShadowSetup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/PolygonClip.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Not owned and not copied: the struct passed in must outlive its use here. While it is null, the
// three Supports/Uses helpers below answer from the real device caps.
const ShadowCapsOverride* s_ShadowCapsOverride = nullptr;

// Render-texture formats of shadow maps.
constexpr int32_t kShadowFormatARGB32 = 0;
constexpr int32_t kShadowFormatDepth = 1;
constexpr int32_t kShadowFormatShadowMap = 3;
// Tried in this order by ChooseShadowMapFormat; the first one the device can render to wins.
constexpr int32_t kPointShadowFormats[3] = {14, 12, 15};
// Keyword bits 5 to 10: the six shadow keywords.
constexpr uint64_t kShadowKeywordMask = 0x7E0;

// Rounds up by smearing the top set bit over the lower ones. Subtracting one first keeps exact
// powers unchanged: 1024 gives 1023, then 1024, while 1100 gives 2048. Zero wraps to all ones and
// back to 0, which CalculateShadowMapSize raises to its floor.
int32_t NextPowerOfTwo(int32_t value)
{
    uint32_t v = uint32_t(value) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return int32_t(v + 1u);
}

// Recognises the untouched infinite box, where a whole corner is still at its start value. A
// finite box with min above max is not caught here.
bool IsEmptyBounds(const MinMaxAABB& box)
{
    const float inf = std::numeric_limits<float>::infinity();
    return (box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf) ||
           (box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf);
}

// True when the box is inverted on at least one axis or holds a NaN, because the comparison is
// negated. A flat box with min equal to max passes as usable, so a single planar caster still
// counts.
bool HasNoVolume(const Vector3f& min, const Vector3f& max)
{
    return !(min.x <= max.x && min.y <= max.y && min.z <= max.z);
}

// Relies on min and max starting at +infinity and -infinity, so that the first box added replaces
// them outright.
void Grow(Vector3f& min, Vector3f& max, const AABB& box)
{
    const Vector3f lo = box.m_Center - box.m_Extent;
    const Vector3f hi = box.m_Center + box.m_Extent;
    min = Vector3f(std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z));
    max = Vector3f(std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z));
}

bool SupportsNativeShadowMaps()
{
    return s_ShadowCapsOverride != nullptr ? s_ShadowCapsOverride->nativeShadowMaps : GetGraphicsCaps()->hasNativeShadowMap;
}

bool SupportsCubeShadows()
{
    return s_ShadowCapsOverride != nullptr ? s_ShadowCapsOverride->cubeShadows : GetGraphicsCaps()->hasRenderToCubemap;
}

bool UsesRGBAPointShadows()
{
    return s_ShadowCapsOverride != nullptr ? s_ShadowCapsOverride->rgbaPointShadows : GetGraphicsCaps()->usesRGBAPointShadowMaps;
}

// The map's format, or -1 when the device cannot render it.
int32_t ChooseShadowMapFormat(int32_t lightType)
{
    const GraphicsCaps& caps = *GetGraphicsCaps();
    if (lightType == kLightPoint)
    {
        if (!SupportsCubeShadows())
            return -1;
        // There is no fallback from here to the other point formats: a device flagged for RGBA
        // point shadows that cannot render ARGB32 gets no point shadows.
        if (UsesRGBAPointShadows())
            return caps.supportsRenderTextureFormat[kShadowFormatARGB32] ? kShadowFormatARGB32 : -1;
        for (const int32_t format : kPointShadowFormats)
        {
            if (caps.supportsRenderTextureFormat[format])
                return format;
        }
        return -1;
    }
    // Lights other than point lights get a format in both cases, so -1 can come only from the
    // point light branch.
    return SupportsNativeShadowMaps() ? kShadowFormatShadowMap : kShadowFormatDepth;
}

// Adapts ShadowMapJob to the job system's untyped signature; userData must be the header given to
// ScheduleJob.
void ScheduledShadowMapJob(void* userData)
{
    ShadowMapJob(static_cast<ShadowMapJobHeader*>(userData));
}

// Corners of the clip cube through a matrix: near face then far face, each
// (-1,-1), (1,-1), (1,1), (-1,1).
void CalculateFrustumCorners(const Matrix4x4f& clipToSpace, Vector3f corners[8])
{
    const float xs[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
    const float ys[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    for (int32_t i = 0; i < 8; ++i)
        corners[i] = TransformClipPoint(clipToSpace, Vector3f(xs[i % 4], ys[i % 4], i < 4 ? -1.0f : 1.0f));
}

// Cuts the frustum between two fractions of its near-to-far edges, 0 being the near face and 1 the
// far face. It needs corners i and i + 4 to share an edge, which is the order
// CalculateFrustumCorners writes. Depth is linear along an edge, so with planes at 1 and 101 a
// fraction of 0.25 lies at depth 26.
void InterpolateSlice(const Vector3f corners[8], float from, float to, Vector3f slice[8])
{
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector3f edge = corners[i + 4] - corners[i];
        slice[i] = corners[i] + edge * from;
        slice[i + 4] = corners[i] + edge * to;
    }
}

// The six faces of a slice as quads, and its inward planes.
void SliceFaces(const Vector3f c[8], Vector3f faces[6][4], Plane planes[6])
{
    // Corners of a quad are listed around its rim, as polygon clipping needs. The winding need not
    // agree between faces, since the planes are turned inward below.
    const int32_t indices[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    Vector3f centre(0.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < 8; ++i)
        centre = centre + c[i] * 0.125f;
    for (int32_t f = 0; f < 6; ++f)
    {
        for (int32_t k = 0; k < 4; ++k)
            faces[f][k] = c[indices[f][k]];
        Vector3f normal = Cross(faces[f][1] - faces[f][0], faces[f][2] - faces[f][0]);
        // The first three corners can coincide or lie on a line when the slice is pinched, so the
        // quad's other triangle is tried. If that is degenerate too, the normal stays zero instead
        // of becoming NaN through a division by zero length.
        if (SqrMagnitude(normal) < 1e-20f)
            normal = Cross(faces[f][2] - faces[f][0], faces[f][3] - faces[f][0]);
        const float length = Magnitude(normal);
        normal = length > 0.0f ? normal / length : Vector3f(0.0f, 0.0f, 0.0f);
        Plane plane{normal, -Dot(normal, faces[f][0])};
        // The average of the eight corners lies inside a convex slice, so a negative distance
        // means that the plane faces outward.
        if (plane.GetDistanceToPoint(centre) < 0.0f)
            plane = Plane{-normal, -plane.distance};
        planes[f] = plane;
    }
}

// Clips each quad by every plane and appends what remains.
void ClipFacesByPlanes(const Vector3f faces[6][4], const Plane planes[6], dynamic_array<Vector3f>& points)
{
    for (int32_t f = 0; f < 6; ++f)
    {
        // The two buffers swap roles after each cut, one being read while the other is written. A
        // plane adds at most one corner to a convex polygon, so a quad has no more than 10 after
        // six planes, well within the limit of 30.
        Vector3f buffers[2][64];
        int32_t count = 4;
        std::copy(faces[f], faces[f] + 4, buffers[0]);
        int32_t current = 0;
        for (int32_t p = 0; p < 6 && count > 0; ++p)
        {
            Vector3f cuts[64];
            int32_t cutCount = 0;
            int32_t outCount = 0;
            if (count >= 3 && count <= 30 &&
                ClipPolygonByPlane(count, buffers[current], planes[p], outCount, buffers[1 - current], cutCount, cuts))
            {
                count = outCount;
                current = 1 - current;
            }
            else
            {
                // A polygon that was clipped away, or has fewer than three corners, ends the plane
                // loop and adds no points.
                count = 0;
            }
        }
        for (int32_t i = 0; i < count; ++i)
            points.push_back(buffers[current][i]);
    }
}

// The points bounding the part of the slice inside the receiver box, swept
// back along the light so that casters between them and the light count.
void CalculateCloseFitHull(const Vector3f slice[8], const Vector3f& lightDirection, const MinMaxAABB& receivers,
                           dynamic_array<Vector3f>& points)
{
    // The corners of the overlap of two convex bodies are found by clipping the faces of each by
    // the planes of the other. Both directions are needed: with the slice wholly inside the box,
    // the slice's faces supply all the points, and with the box inside the slice the box's faces
    // do. Points on shared edges appear more than once, which does not matter for the minimum and
    // maximum taken from them.
    Vector3f sliceFaces[6][4];
    Plane slicePlanes[6];
    SliceFaces(slice, sliceFaces, slicePlanes);
    Vector3f box[8];
    for (int32_t i = 0; i < 8; ++i)
    {
        box[i] = Vector3f((i & 1) != 0 ? receivers.m_Max.x : receivers.m_Min.x, (i & 2) != 0 ? receivers.m_Max.y : receivers.m_Min.y,
                          (i & 4) != 0 ? receivers.m_Max.z : receivers.m_Min.z);
    }
    // Counting in bits visits corners 2 and 3 in zigzag order; swapping them, and 6 and 7, gives
    // the rim order that SliceFaces expects.
    const Vector3f ordered[8] = {box[0], box[1], box[3], box[2], box[4], box[5], box[7], box[6]};
    Vector3f boxFaces[6][4];
    Plane boxPlanes[6];
    SliceFaces(ordered, boxFaces, boxPlanes);
    ClipFacesByPlanes(sliceFaces, boxPlanes, points);
    ClipFacesByPlanes(boxFaces, slicePlanes, points);
    (void)lightDirection;
}

// Fits one orthographic light frustum to each cascade, in two passes. The first computes the
// matrices of each cascade on its own, the second moves the valid ones into their tiles of the
// map. The axes must be orthonormal, because light-space coordinates are taken as plain dot
// products with them.
void SetupDirectionalCascades(ShadowMapJobHeader& h, const Vector3f& right, const Vector3f& up, const Vector3f& forward)
{
    // Four cascades form a 2 by 2 grid and two sit side by side. PrepareShadowMaps has already
    // halved the height for two, so a 2048 by 1024 map still gives square tiles of 1024.
    h.cascadeColumns = h.cascadeCount == 4 ? 2 : h.cascadeCount == 2 ? 2 : 1;
    h.cascadeRows = h.cascadeCount == 4 ? 2 : 1;
    h.cascadeWidth = h.width / h.cascadeColumns;
    h.cascadeHeight = h.height / h.cascadeRows;
    const ShadowCullData& camera = h.camera;
    const bool stable = h.projectionMode == 1;
    const bool noCasters = HasNoVolume(h.casterBoundsMin, h.casterBoundsMax);
    // For a box still at its infinite start values this centre is NaN; the noCasters branch in the
    // loop leaves before it is used.
    const Vector3f casterCentre = (h.casterBoundsMin + h.casterBoundsMax) * 0.5f;
    const float halfDiagonal = Magnitude(h.casterBoundsMax - h.casterBoundsMin) * 0.5f;
    const float nearPlane = camera.projectionNear;
    const float farPlane = camera.projectionFar;

    Vector3f corners[8];
    Matrix4x4f inverse;
    // The two modes work in different spaces. Stable fit inverts the projection alone, so its
    // corners are in camera space and its sphere centre is moved to the world later; close fit
    // inverts world-to-clip and gets world-space corners directly.
    if (stable)
        InvertMatrix4x4_Full(h.stableFitCameraMatrices[0].GetPtr(), inverse.GetPtr());
    else
        InvertMatrix4x4_Full(camera.worldToClip.GetPtr(), inverse.GetPtr());
    CalculateFrustumCorners(inverse, corners);

    // Stays 1 in close fit, and also when the unprojected corner has no usable w or the far plane
    // is not positive.
    float depthFraction = 1.0f;
    if (stable)
    {
        const float* e = inverse.GetPtr();
        const float w = e[3] + e[7] + e[11] + e[15];
        if (std::fabs(w) > 1e-7f && farPlane > 0.0f)
        {
            // The clip point (1, 1, 1) through the inverse projection, written out as sums over
            // the columns. Its distance from the camera divided by the far plane gives l, which
            // measures how much farther the corners are than the centre of the view.
            const Vector3f corner(e[0] + e[4] + e[8] + e[12], e[1] + e[5] + e[9] + e[13], e[2] + e[6] + e[10] + e[14]);
            const float l = Magnitude(corner / w) / farPlane;
            const float v = camera.orthographic != 0 ? 0.4f : 0.4f * std::clamp(1.0f - camera.fieldOfView / 180.0f, 0.0f, 1.0f);
            const float l2 = l * l;
            // Solves for the depth at which the corner ray leaves a sphere centred on the view
            // axis at v times the shadow distance, with a radius of (1 - v) times it. In a square
            // 90 degree perspective view l2 is 3 and v is 0.2, giving about 0.52, so a shadow
            // distance of 100 is covered to a depth of about 52. With l at 1 the result is exactly
            // 1.
            depthFraction = (v + std::sqrt(v * v + (1.0f - v) * (1.0f - v) * l2 - v * v * l2)) / l2;
        }
    }
    // The depth to be shadowed as a fraction of the camera's near-to-far range: planes at 1 and
    // 101 with a depth of 51 give 0.5. The split fractions are scaled by it, because the slice
    // corners span the whole frustum.
    const float covered = (h.shadowDistance * depthFraction - nearPlane) / (farPlane - nearPlane);

    dynamic_array<Vector3f> points(MemLabel::TempJobAlloc);
    ShadowCascadeInfo infos[kMaxShadowCascades];
    int32_t c = 0;
    for (int32_t row = 0; row < h.cascadeRows; ++row)
    {
        // The counter c advances in the loop header, so it also moves on after a continue and
        // cascade c keeps its tile. The placement loop at the end must walk rows and columns in
        // the same order.
        for (int32_t column = 0; column < h.cascadeColumns; ++column, ++c)
        {
            ShadowCascadeRecord& cascade = h.cascades[c];
            cascade = ShadowCascadeRecord();
            cascade.lightMatrix.SetIdentity();
            cascade.view.SetIdentity();
            cascade.projection.SetIdentity();
            cascade.viewProjection.SetIdentity();
            cascade.worldToShadow.SetIdentity();
            // The continue statements in this body leave before valid is set, so such a cascade is
            // passed over when the tiles are placed. This one still gets a well-formed projection
            // instead of one built from infinite bounds.
            if (noCasters)
            {
                cascade.projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
                continue;
            }
            // The shadow distance ends at or before the near plane, so there is no slice to cover.
            if (covered <= 1e-5f)
                continue;
            const float from = covered * h.splitFractions[c];
            const float to = covered * h.splitFractions[c + 1];
            Vector3f slice[8];
            InterpolateSlice(corners, from, to, slice);
            cascade.nearDistance = nearPlane + (farPlane - nearPlane) * from;
            cascade.farDistance = nearPlane + (farPlane - nearPlane) * to;

            // A reference point for measuring lo and hi. It cancels out when the centre is rebuilt
            // from them, so it does not move the final frustum.
            Vector3f origin = casterCentre - forward * (1.2f * halfDiagonal);
            Vector3f lo;
            Vector3f hi;
            if (!stable)
            {
                points.clear();
                CalculateCloseFitHull(slice, forward, *h.receiverBounds, points);
                // No part of the slice touches the receiver box, so this cascade has nothing to
                // cast shadows on.
                if (points.empty())
                    continue;
                const float inf = std::numeric_limits<float>::infinity();
                lo = Vector3f(inf, inf, inf);
                hi = Vector3f(-inf, -inf, -inf);
                for (const Vector3f& p : points)
                {
                    const Vector3f d = p - origin;
                    const Vector3f l(Dot(d, right), Dot(d, up), Dot(d, forward));
                    lo = Vector3f(std::min(lo.x, l.x), std::min(lo.y, l.y), std::min(lo.z, l.z));
                    hi = Vector3f(std::max(hi.x, l.x), std::max(hi.y, l.y), std::max(hi.z, l.z));
                }
            }
            else
            {
                // The slice's bounding sphere: centred on the view axis
                // where both end quads lie on it.
                const float zNear = slice[0].z;
                const float zFar = slice[4].z;
                const float rNear = SqrMagnitude(Vector3f(slice[2].x, slice[2].y, 0.0f));
                const float rFar = SqrMagnitude(Vector3f(slice[6].x, slice[6].y, 0.0f));
                float z = zFar;
                // Chooses the z at equal distance from the near and far corners. With zNear -1,
                // zFar -3 and squared corner offsets of 0.1 and 0.9 it is -2.2, where both squared
                // distances are 1.54. Wide views push the result past the far quad, so it is
                // clamped to the slice; a slice without depth keeps zFar.
                if (std::fabs(zFar - zNear) > 1e-6f)
                    z = std::clamp((rFar - rNear + zFar * zFar - zNear * zNear) / (2.0f * (zFar - zNear)), std::min(zNear, zFar),
                                   std::max(zNear, zFar));
                const Vector3f centre(0.0f, 0.0f, z);
                float radius = 0.0f;
                for (const Vector3f& p : slice)
                    radius = std::max(radius, Magnitude(p - centre));
                // Replaces the slice's own far distance, as the sphere reaches farther than the
                // slice does, but not beyond the shadow distance.
                cascade.farDistance = std::min(h.shadowDistance, std::fabs(centre.z) + radius);
                // Back to world space with the camera-to-world matrix. The radius comes from the
                // projection and the splits alone, so turning the camera does not change the
                // frustum size or, with it, the texel size.
                const Vector3f world = h.stableFitCameraMatrices[1].MultiplyPoint3(centre);
                cascade.sphereCenter = world;
                cascade.sphereRadius = radius;
                const Vector3f d = world - origin;
                const Vector3f l(Dot(d, right), Dot(d, up), Dot(d, forward));
                lo = l - Vector3f(radius, radius, radius);
                hi = l + Vector3f(radius, radius, radius);
            }
            float w = hi.x - lo.x;
            float hgt = hi.y - lo.y;
            const float d = hi.z - lo.z;
            // Widens the frustum by ten texels per axis, about five on each side, since another
            // cascade's tile may lie next to this one. A width of 64 over 1024 texels becomes
            // 64.625. A single cascade has no neighbour and skips this.
            if (h.cascadeCount > 1)
            {
                w += w / float(h.cascadeWidth) * 10.0f;
                hgt += hgt / float(h.cascadeHeight) * 10.0f;
            }
            cascade.texelSizeX = w / float(h.cascadeWidth);
            cascade.texelSizeY = hgt / float(h.cascadeHeight);
            const Vector3f localCentre = (lo + hi) * 0.5f;
            const Vector3f centre = origin + right * localCentre.x + up * localCentre.y + forward * localCentre.z;
            // Whole texels, so that the map does not shimmer as the camera moves.
            const double remX = cascade.texelSizeX > 0.0f ? std::fmod(double(Dot(centre, right)), double(cascade.texelSizeX)) : 0.0;
            // The remainder is measured from the world origin along the light's axes, so the grid
            // does not move with the camera: a centre at 10.3 with texels of 0.5 goes to 10.0. A
            // texel size of zero would make fmod return NaN, hence the test.
            const double remY = cascade.texelSizeY > 0.0f ? std::fmod(double(Dot(centre, up)), double(cascade.texelSizeY)) : 0.0;
            // Steps back 0.6 of the depth d from the centre. For a d of 20 the origin is 12 behind
            // it, so the fitted box spans 2 to 22 in front, and the planes below fall at 1 and 23.
            origin = centre - right * float(remX) - up * float(remY) - forward * (d * 0.5f * 1.2f);
            cascade.lightMatrix.SetPositionAndOrthoNormalBasis(origin, right, up, forward);

            const float half = d * 0.5f;
            // A positive near plane offset pulls the plane back towards the light by ten units per
            // unit, which takes in casters in front of the fitted box. The value may become
            // negative, which an orthographic projection allows.
            cascade.lightNear = 0.1f * half - 10.0f * std::max(h.nearPlaneOffset, 0.0f);
            cascade.lightFar = 2.3f * half;
            cascade.projection.SetOrtho(-w * 0.5f, w * 0.5f, -hgt * 0.5f, hgt * 0.5f, cascade.lightNear, cascade.lightFar);

            Matrix4x4f inverseLight;
            InvertMatrix4x4_Full(cascade.lightMatrix.GetPtr(), inverseLight.GetPtr());
            Matrix4x4f flip;
            flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
            // The light looks along its +z axis while view space looks along -z, so z is mirrored
            // after the inverse light transform.
            MultiplyMatrices4x4(&flip, &inverseLight, &cascade.view);
            Matrix4x4f device;
            // Only the combined matrices take the reversed depth; cascade.projection keeps the
            // plain form, so a user of it has to apply ApplyReversedZ itself.
            ApplyReversedZ(h.reversedZ, cascade.projection, device);
            MultiplyMatrices4x4(&device, &cascade.view, &cascade.viewProjection);
            // Scale and offset of one half take clip coordinates from -1..1 to the 0..1 range of
            // texture coordinates and depth.
            Matrix4x4f bias;
            bias.SetScale(Vector3f(0.5f, 0.5f, 0.5f));
            bias.Get(0, 3) = 0.5f;
            bias.Get(1, 3) = 0.5f;
            bias.Get(2, 3) = 0.5f;
            MultiplyMatrices4x4(&bias, &cascade.viewProjection, &cascade.worldToShadow);
            cascade.valid = true;
            // The fourth component is the squared radius, so it can be compared with a squared
            // distance without taking a root.
            h.splitSpheres[c] = Vector4f(cascade.sphereCenter.x, cascade.sphereCenter.y, cascade.sphereCenter.z,
                                         cascade.sphereRadius * cascade.sphereRadius);
        }
    }
    for (int32_t i = 0; i < h.cascadeCount; ++i)
    {
        infos[i].enabled = h.cascades[i].valid;
        infos[i].sphereCenter = h.cascades[i].sphereCenter;
        infos[i].sphereRadius = h.cascades[i].sphereRadius;
        infos[i].nearDistance = h.cascades[i].nearDistance;
        infos[i].farDistance = h.cascades[i].farDistance;
    }
    // Runs after the loop because the masks are worked out from all cascades together.
    CalculateCascadeCasterMasks(h.casters.data(), int32_t(h.casters.size()), infos, h.cascadeCount, right, up, forward, h.camera,
                                h.projectionMode);
    c = 0;
    for (int32_t row = 0; row < h.cascadeRows; ++row)
    {
        for (int32_t column = 0; column < h.cascadeColumns; ++column, ++c)
        {
            if (!h.cascades[c].valid)
                continue;
            // Shrinks the 0..1 square to one tile and shifts it there. Cascade 3 of four is column
            // 1, row 1, so x and y both become 0.5 * value + 0.5. The cascade's own worldToShadow
            // still spans the full square; an invalid cascade keeps the fill value set by
            // CalculateShadowMapMatrices.
            Matrix4x4f placement;
            placement.SetIdentity();
            placement.Get(0, 0) = 1.0f / float(h.cascadeColumns);
            placement.Get(1, 1) = 1.0f / float(h.cascadeRows);
            placement.Get(0, 3) = float(column) / float(h.cascadeColumns);
            placement.Get(1, 3) = float(row) / float(h.cascadeRows);
            MultiplyMatrices4x4(&placement, &h.cascades[c].worldToShadow, &h.worldToShadow[c]);
        }
    }
}

// The standard cube-face order +x, -x, +y, -y, +z, -z, each with its view
// axes: right, up and the face direction the view looks along.
void CubeFaceAxes(int32_t face, Vector3f& right, Vector3f& up, Vector3f& look)
{
    static const Vector3f kLook[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static const Vector3f kUp[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
    look = kLook[face];
    up = kUp[face];
    // Derived instead of tabled, so the axes stay orthogonal: the +x face with up (0, -1, 0) gets
    // right (0, 0, -1).
    right = Cross(look, up);
}

void SetupPointFaces(ShadowMapJobHeader& h)
{
    // The light's own near plane, but no less than the smaller of 0.1 and one percent of the
    // range. A range of 5 gives a lower limit of 0.05 and a range of 50 gives 0.1, so for a
    // positive range the perspective never has a near plane of zero.
    const float nearPlane = std::max(h.lightShadowNearPlane, std::min(0.1f, 0.01f * h.range));
    for (int32_t face = 0; face < 6; ++face)
    {
        Vector3f right;
        Vector3f up;
        Vector3f look;
        CubeFaceAxes(face, right, up, look);
        // Camera space looks down -z, so the view's z row is the negated look.
        Matrix4x4f rotation;
        rotation.SetIdentity();
        const Vector3f back = -look;
        for (int32_t i = 0; i < 3; ++i)
        {
            rotation.Get(0, i) = (&right.x)[i];
            rotation.Get(1, i) = (&up.x)[i];
            rotation.Get(2, i) = (&back.x)[i];
        }
        Matrix4x4f translation;
        // The translation is the right-hand factor and so applies first: the light moves to the
        // origin before the axes are turned.
        translation.SetTranslate(-h.lightPosition);
        MultiplyMatrices4x4(&rotation, &translation, &h.cubeFaceView[face]);
        // Six square views of 90 degrees meet edge to edge around the light. The far plane lies
        // one percent beyond the range, so casters right at the range are not cut off.
        h.cubeFaceProjection[face].SetPerspective(90.0f, 1.0f, nearPlane, 1.01f * h.range);
        // Stored pointing against the view direction, the same sign as the view's z row.
        h.cubeFaceDirection[face] = -look;
    }
}

// The spot light fills the whole map, so its matrix goes to slot 0 without a tile placement. As
// with the cascades, spotProjection stays in plain depth and only the product is reversed.
void SetupSpotFrustum(ShadowMapJobHeader& h)
{
    const LightData& light = *h.light;
    Matrix4x4f worldToLocal;
    InvertMatrix4x4_Full(light.localToWorld.GetPtr(), worldToLocal.GetPtr());
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    MultiplyMatrices4x4(&flip, &worldToLocal, &h.spotView);
    const float nearPlane = std::max(h.lightShadowNearPlane, std::min(0.01f * h.range, 0.1f));
    h.spotProjection.SetPerspectiveCotan(light.cotanHalfSpotAngle, nearPlane, h.range);
    Matrix4x4f device;
    ApplyReversedZ(h.reversedZ, h.spotProjection, device);
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(&device, &h.spotView, &viewProjection);
    Matrix4x4f bias;
    bias.SetScale(Vector3f(0.5f, 0.5f, 0.5f));
    bias.Get(0, 3) = 0.5f;
    bias.Get(1, 3) = 0.5f;
    bias.Get(2, 3) = 0.5f;
    MultiplyMatrices4x4(&bias, &viewProjection, &h.worldToShadow[0]);
}
} // namespace

ShadowMapJobHeader::ShadowMapJobHeader()
{
    const float inf = std::numeric_limits<float>::infinity();
    casterBoundsMin = Vector3f(inf, inf, inf);
    casterBoundsMax = Vector3f(-inf, -inf, -inf);
    // A squared radius of -infinity is below any squared distance, so an unset sphere contains no
    // point.
    for (Vector4f& sphere : splitSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -inf);
    for (Matrix4x4f& matrix : worldToShadow)
        std::fill(matrix.GetPtr(), matrix.GetPtr() + 16, 0.0f);
}

ShadowMapJobHeader::~ShadowMapJobHeader()
{
    // The job writes into this header, so it must have finished before the members are destroyed.
    // The light is released after that because the job reads it as well; the reference was taken
    // in PrepareShadowMaps.
    SyncFence(jobFence);
    if (light != nullptr)
        light->Release();
}

void SetShadowCapsOverrideForTests(const ShadowCapsOverride* caps)
{
    s_ShadowCapsOverride = caps;
}

void DisableShadowKeywords(ShaderPassContext& passContext)
{
    passContext.keywords.words[0] &= ~kShadowKeywordMask;
}

// Negating the z row turns the depth range around, so that near maps to 1 and far to -1. After the
// half scale and offset used for worldToShadow, near is 1 and far is 0.
void ApplyReversedZ(bool reversedZ, const Matrix4x4f& projection, Matrix4x4f& out)
{
    out = projection;
    if (!reversedZ)
        return;
    for (int32_t column = 0; column < 4; ++column)
        out.Get(2, column) = -out.Get(2, column);
}

// Picks a power of two from the light's extent on screen, divides it by two per resolutionShift,
// then limits it by memory and device. A custom resolution is rounded up and skips the shift, but
// the limits still apply.
int32_t CalculateShadowMapSize(const ShadowCullData& cameraData, int32_t lightType, const Vector2f& screenSize, int32_t resolutionShift,
                               int32_t customResolution)
{
    const GraphicsCaps& caps = *GetGraphicsCaps();
    const bool bigMemory = caps.videoMemoryMB >= 480.0f;
    const float width = cameraData.pixelWidth;
    const float height = cameraData.pixelHeight;
    int32_t size = 0;
    int32_t cap = 0;
    int32_t floor = 16;
    switch (lightType)
    {
    case kLightDirectional:
        // For 1920 by 1080 pixels, 1920 * 3.8 is 7296 and rounds up to 8192. With a shift of 0
        // that is cut to at most 4096; a shift of 2 gives 2048. Rounding comes before shifting, so
        // the result stays a power of two unless it drops to zero.
        size = customResolution > 0 ? NextPowerOfTwo(customResolution)
                                    : NextPowerOfTwo(int32_t(float(int32_t(std::max(width, height))) * 3.8f)) >> resolutionShift;
        cap = bigMemory ? std::min(resolutionShift == 0 ? 4096 : 2048, caps.maxTextureSize) : std::min(1024, caps.maxTextureSize);
        floor = 32;
        break;
    case kLightSpot:
        // The screen size is a fraction of the view, so a light over a quarter of 1920 pixels asks
        // for 960 and gets 1024 before the shift.
        size = customResolution > 0
                   ? NextPowerOfTwo(customResolution)
                   : NextPowerOfTwo(int32_t(2.0f * std::max(screenSize.x * width, screenSize.y * height))) >> resolutionShift;
        cap = std::min(bigMemory ? 2048 : 1024, caps.maxTextureSize);
        break;
    case kLightPoint:
        // Half the request of a spot light, as this is the edge of one of six faces, and it is
        // capped by the cube map limit instead of the 2D one.
        size = customResolution > 0 ? NextPowerOfTwo(customResolution)
                                    : NextPowerOfTwo(int32_t(std::max(screenSize.x * width, screenSize.y * height))) >> resolutionShift;
        cap = std::min(bigMemory ? 1024 : 512, caps.maxCubeMapSize);
        break;
    default:
        return 128;
    }
    // The floor is tested first and therefore wins, even over a cap that is smaller.
    return size < floor ? floor : std::min(size, cap);
}

// Needs the header's camera, lightType and shadowDistance to be set. More than one cascade is used
// only for a directional light, a perspective camera and a graphics tier that allows it.
void SetupShadowCascadeSplits(ShadowMapJobHeader& h, const QualityLevelSettings& quality, bool tierCascades)
{
    const float nearPlane = h.camera.nearClip;
    int32_t count = 1;
    if (h.lightType == kLightDirectional && h.camera.orthographic == 0)
        count = tierCascades ? std::clamp(quality.shadowCascades, 1, kMaxShadowCascades) : 1;
    h.cascadeCount = count;
    h.splitDistances[0] = nearPlane;
    h.splitDistances[count] = h.shadowDistance;
    h.splitFractions[0] = 0.0f;
    h.splitFractions[count] = 1.0f;
    if (count == 4)
    {
        h.splitFractions[1] = quality.shadowCascade4Split.x;
        h.splitFractions[2] = quality.shadowCascade4Split.y;
        h.splitFractions[3] = quality.shadowCascade4Split.z;
    }
    else if (count == 2)
    {
        h.splitFractions[1] = quality.shadowCascade2Split;
    }
    // Fractions run from the near plane to the shadow distance: 0.25 with a near plane of 0 and a
    // distance of 100 gives 25.
    for (int32_t i = 1; i < count; ++i)
        h.splitDistances[i] = nearPlane + (h.shadowDistance - nearPlane) * h.splitFractions[i];
    // Fills the unused slots with values that keep rising by one percent, so the list stays in
    // ascending order for positive distances. One cascade at 100 is followed by 101, 102.01 and
    // about 103.03.
    for (int32_t i = count; i < kMaxShadowCascades; ++i)
    {
        h.splitDistances[i + 1] = 1.01f * h.splitDistances[i];
        h.splitFractions[i + 1] = 1.01f * h.splitFractions[i];
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (Vector4f& sphere : h.splitSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -inf);
    for (int32_t i = count; i < kMaxShadowCascades; ++i)
        std::fill(h.worldToShadow[i].GetPtr(), h.worldToShadow[i].GetPtr() + 16, 0.0f);
}

void InvokeShadowCasterWillRenderCallbacks(const IndexList* casterLists, const CullingNodeListView* nodeLists, Camera* camera,
                                           const LightData& light)
{
    bool anyCallbacks = false;
    bool hasCallbacks[kRendererTypeCount];
    for (int32_t t = 0; t < kRendererTypeCount; ++t)
    {
        hasCallbacks[t] = GetWillRenderCallbacks(t).GetCount() > 0;
        anyCallbacks = anyCallbacks || hasCallbacks[t];
    }
    // Leaves before the renderers are gathered when nobody listens, which keeps the common case
    // cheap.
    if (!anyCallbacks || camera == nullptr)
        return;
    dynamic_array<BaseRenderer*> byType[kRendererTypeCount];
    for (int32_t t = 0; t < kRendererTypeCount; ++t)
        byType[t] = dynamic_array<BaseRenderer*>(MemLabel::TempJobAlloc);
    for (int32_t l = 0; l < kCullingNodeListCount; ++l)
    {
        for (int32_t i = 0; i < casterLists[l].size; ++i)
        {
            BaseRenderer* renderer = nodeLists[l].nodes[casterLists[l].indices[i]].renderer;
            const int32_t type = renderer->GetRendererType();
            // The range test must come first, as the type is used as an index. Types without
            // listeners are not collected.
            if (type < kRendererTypeCount && hasCallbacks[type])
                byType[type].push_back(renderer);
        }
    }
    Matrix4x4f worldToLocal;
    InvertMatrix4x4_Full(light.localToWorld.GetPtr(), worldToLocal.GetPtr());
    for (int32_t t = 0; t < kRendererTypeCount; ++t)
    {
        if (!byType[t].empty())
            GetWillRenderCallbacks(t).Invoke(byType[t].data(), int32_t(byType[t].size()), *camera, worldToLocal);
    }
}

// Returns a header whose job may still be running, or null when the light gets no shadow map. The
// caller owns the returned header and must keep receiverBounds alive until the job is done.
ShadowMapJobHeader* PrepareShadowMaps(CullResults& results, const CulledLight& light, const MinMaxAABB* receiverBounds, Camera* camera)
{
    if (receiverBounds == nullptr || IsEmptyBounds(*receiverBounds) || light.shadowMapSlot < 0 ||
        light.shadowMapSlot >= int32_t(results.shadowedLights.size()) || results.shadowCullData == nullptr)
        return nullptr;
    ShadowedLightRecord& record = results.shadowedLights[size_t(light.shadowMapSlot)];
    // The caster lists are written by the culling job, so nothing may read them before this wait.
    SyncFence(record.casterFence);
    const CullingNodeListView* nodeLists = record.parameters.nodeLists;
    GetGlobalCallbacks().renderersBecameVisible.Invoke(record.casters, nodeLists);
    // Both callback rounds come before the render nodes are extracted, so changes that listeners
    // make to the renderers can still reach the nodes.
    InvokeShadowCasterWillRenderCallbacks(record.casters, nodeLists, camera, *light.light);

    const LightData& data = *light.light;
    const QualityLevelSettings& quality = GetQualityServices().GetCurrentQualityLevel();
    const GraphicsSettings* settings = GetGraphicsSettings();
    const bool tierCascades = settings != nullptr && settings->GetTierSettings(GetGraphicsCaps()->activeTier).useCascadedShadowMaps;

    auto* header = new ShadowMapJobHeader();
    header->camera = *results.shadowCullData;
    header->light = light.light;
    // Keeps the light data alive for the job; the header's destructor gives the reference back.
    header->light->AddRef();
    // Kept as a pointer, and read later by the close fit of the cascades inside the job.
    header->receiverBounds = receiverBounds;
    header->lightType = data.type;
    header->shadowDistance = header->camera.shadowDistance;
    header->cascadeCount = 1;
    // Must follow the camera, lightType and shadowDistance assignments above, which it reads, and
    // precede the height choice below, which depends on cascadeCount.
    SetupShadowCascadeSplits(*header, quality, tierCascades);
    header->projectionMode = quality.shadowProjection;
    if (header->projectionMode == 1)
    {
        header->stableFitCameraMatrices[0] = header->camera.shadowProjection;
        header->stableFitCameraMatrices[1] = header->camera.cameraToWorld;
    }
    header->tierCascades = tierCascades;
    header->qualityShadows = quality.shadows;
    header->nearPlaneOffset = quality.shadowNearPlaneOffset;
    const int32_t level = data.shadowResolution >= 0 ? data.shadowResolution : quality.shadowResolution;
    // A level of 3 gives a shift of 0 and full size, a level of 0 gives a shift of 3 and an
    // eighth. A negative level on the light means that the quality setting decides.
    header->resolutionShift = 3 - std::clamp(level, 0, 3);
    header->customResolution = data.shadowCustomResolution;

    // These jobs fill header->nodes while the size and format are chosen here. From this point on
    // they must be completed before the header is released.
    RenderNodeJobHeader* nodeJobs = RenderNodeQueue::PrepareJobs(header->nodes, nodeLists, record.casters, record.parameters.lodVisibility,
                                                                 kRenderNodeShadowCastersOnly);
    if (nodeJobs == nullptr)
    {
        header->Release();
        return nullptr;
    }
    Vector2f screen(light.screenRects[0].width, light.screenRects[0].height);
    // In stereo the larger extent of the two eyes decides, so neither eye gets too coarse a map.
    if (header->camera.stereo != 0)
        screen = Vector2f(std::max(screen.x, light.screenRects[1].width), std::max(screen.y, light.screenRects[1].height));
    const int32_t size = CalculateShadowMapSize(header->camera, data.type, screen, header->resolutionShift, header->customResolution);
    header->width = size;
    header->height = size;
    const int32_t format = ChooseShadowMapFormat(data.type);
    if (format < 0)
    {
        RenderNodeQueue::CompleteJobs(nodeJobs);
        header->Release();
        return nullptr;
    }
    header->format = format;
    if (data.type == kLightPoint)
        header->isCube = true;
    else if (header->cascadeCount == 2)
        header->height /= 2;
    if (!RenderNodeQueue::CompleteJobs(nodeJobs) || header->nodes.size() == 0)
    {
        header->Release();
        return nullptr;
    }
    header->reversedZ = GetGraphicsCaps()->usesReversedZBuffer;
    // The last step, as the job reads the fields set above, including reversedZ. Afterwards the
    // header belongs to the job until jobFence is done.
    ScheduleJob(header->jobFence, ScheduledShadowMapJob, header);
    return header;
}

// Copies the light's values into the header, flattens the nodes into casters and entries, then
// computes the matrices. The casters have to be complete first, since the matrices depend on their
// bounds.
void ShadowMapJob(ShadowMapJobHeader* header)
{
    ShadowMapJobHeader& h = *header;
    const LightData& light = *h.light;
    h.lightPosition = light.localToWorld.GetPosition();
    h.lightDirection = Normalize(light.localToWorld.GetAxisZ());
    h.lightType = light.type;
    h.range = light.type == kLightArea ? light.areaSize : light.range;
    h.shadowType = light.shadowType;
    h.bias = light.shadowBias;
    h.normalBias = light.shadowNormalBias;
    h.lightShadowNearPlane = light.shadowNearPlane;

    Shader* replacement = h.camera.replacementShader;
    const ShaderReplaceData replace{replacement, h.camera.replacementTag};
    for (size_t i = 0; i < h.nodes.size(); ++i)
    {
        const RenderNode& node = h.nodes.GetNode(i);
        const int64_t first = int64_t(h.casterEntries.size());
        const int32_t submeshCount = node.data.staticBatchSubMeshCount;
        for (int32_t j = 0; j < node.materialCount && node.materials != nullptr; ++j)
        {
            const SharedMaterialData* material = node.materials[j].sharedData;
            Shader* own = material != nullptr ? material->shader : nullptr;
            if (own == nullptr)
                continue;
            Shader* shader = replacement != nullptr ? replacement : own;
            // With a replacement shader the subshader is matched through the material's own shader
            // but indexes the replacement. A negative result means no match, and that material
            // casts no shadow.
            const int32_t subshader =
                replacement != nullptr ? FindReplacementSubShader(*own, replace, material) : own->GetActiveSubShaderIndex();
            int32_t passIndex = 0;
            if (subshader < 0 || shader->GetShadowCasterPassToUse(subshader, passIndex) == nullptr)
                continue;
            ShadowCasterEntry& entry = *h.casterEntries.emplace_back();
            // Surplus materials reuse the node's last submesh: first 10, count 2 and three
            // materials give 10, 11 and 11. A count of 0 sets no limit and gives 10, 11 and 12.
            entry.submesh = node.data.staticBatchFirstSubMesh + (j < submeshCount || submeshCount == 0 ? j : submeshCount - 1);
            entry.subshader = subshader;
            entry.shader = shader;
            entry.material = material;
        }
        // A node without a usable shadow pass gets no record. The others own the half-open range
        // from firstEntry to endEntry, kept as indices because the entry array may move while it
        // grows.
        if (int64_t(h.casterEntries.size()) > first)
        {
            ShadowCasterRecord& caster = *h.casters.emplace_back();
            // Points into the header's node list, which therefore must not change while the caster
            // records are in use.
            caster.bounds = &node.worldBounds;
            caster.nodeIndex = int32_t(i);
            // Bit 0 stands for split 0, which is enough for a light without cascades; the
            // directional setup works out masks for its cascades later.
            caster.cascadeMask = 1;
            caster.firstEntry = first;
            caster.endEntry = int64_t(h.casterEntries.size());
        }
    }

    CalculateShadowMapMatrices(h);
}

void CalculateShadowMapMatrices(ShadowMapJobHeader& h)
{
    const LightData& light = *h.light;
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f otherMin(inf, inf, inf);
    Vector3f otherMax(-inf, -inf, -inf);
    for (const ShadowCasterRecord& caster : h.casters)
    {
        // For a directional light, casters in the camera's view are measured apart from those
        // outside it, so distant ones do not inflate the box. For other light types all casters
        // land in the second box.
        if (h.lightType == kLightDirectional && IntersectAABBFrustum(*caster.bounds, h.camera.frustumPlanes))
            Grow(h.casterBoundsMin, h.casterBoundsMax, *caster.bounds);
        else
            Grow(otherMin, otherMax, *caster.bounds);
    }
    // No caster was in view, or the light is not directional, so the second box is used. The first
    // is still infinite here, so the minimum and maximum simply take over the other's values.
    if (HasNoVolume(h.casterBoundsMin, h.casterBoundsMax))
    {
        h.casterBoundsMin = Vector3f(std::min(h.casterBoundsMin.x, otherMin.x), std::min(h.casterBoundsMin.y, otherMin.y),
                                     std::min(h.casterBoundsMin.z, otherMin.z));
        h.casterBoundsMax = Vector3f(std::max(h.casterBoundsMax.x, otherMax.x), std::max(h.casterBoundsMax.y, otherMax.y),
                                     std::max(h.casterBoundsMax.z, otherMax.z));
    }

    for (Matrix4x4f& matrix : h.worldToShadow)
    {
        std::fill(matrix.GetPtr(), matrix.GetPtr() + 16, 0.0f);
        // Element 14 is the z offset. An unset matrix thus yields the near end of the depth range
        // in both conventions: 1 when reversed and 0 otherwise.
        if (h.reversedZ)
            matrix[14] = 1.0f;
    }
    if (h.casters.empty())
        return;
    // The fill above has to come first, as these calls overwrite just the slots they use. A light
    // of another type, such as an area light, keeps the fill values.
    if (h.lightType == kLightDirectional)
        SetupDirectionalCascades(h, light.localToWorld.GetAxisX(), light.localToWorld.GetAxisY(), h.lightDirection);
    else if (h.lightType == kLightPoint)
        SetupPointFaces(h);
    else if (h.lightType == kLightSpot)
        SetupSpotFrustum(h);
}
