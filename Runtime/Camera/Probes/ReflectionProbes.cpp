/*
 * Turns the enabled reflection probes into flat slot-indexed arrays and picks up to two of them,
 * with a blend weight, for a renderer. Rebuild walks the enabled list, hands out slots and has
 * UpdateProbeEntry write each cube or card into its arrays beside a default blend.
 * BlendReflectionProbes then works from that context alone, either taking an anchored slot or
 * ranking the cubes that overlap the renderer's bounds, and falls back to the default blend when
 * none qualifies. Slots index the arrays of the last rebuild, so adding or removing a probe
 * reaches the blending only after the next one.
 */
#include "Runtime/Camera/Probes/ReflectionProbes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
ReflectionProbeManager* s_ReflectionProbeManager = nullptr;

// Floor for overlap and renderer volumes, so flat bounds with zero volume still rank and never
// cause a division by zero.
constexpr float kMinimumWeight = 1e-5f;
// Compared with the squared weight difference, so weights within about 0.003 of each other count
// as equal.
constexpr float kWeightTolerance = 1e-5f;
constexpr int32_t kReflectionProbeUsageShift = 14;

int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Extents are half sizes, hence the factor 8: extents (1, 2, 3) describe a 2 by 4 by 6 box with
// volume 48.
float Volume(const Vector3f& extents)
{
    return 8.0f * extents.x * extents.y * extents.z;
}

// Shared faces count as inside, so two identical boxes each contain the other and the caller's
// first test decides.
bool BoxInside(const Vector3f& innerMin, const Vector3f& innerMax, const Vector3f& outerMin, const Vector3f& outerMax)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (innerMin[axis] < outerMin[axis] || innerMax[axis] > outerMax[axis])
            return false;
    }
    return true;
}

void Encapsulate(Vector3f& minimum, Vector3f& maximum, const Vector3f& point)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        minimum[axis] = std::min(minimum[axis], point[axis]);
        maximum[axis] = std::max(maximum[axis], point[axis]);
    }
}

// The weight is the floored overlap volume with the renderer, or 1 for an anchor. The distance is
// squared, which is enough for ordering.
struct ProbeCandidate
{
    int32_t slot;
    float weight;
    int32_t importance;
    float distance;
};

// The slot must be valid in both cube arrays, which Rebuild grows in step. The blend factor is
// left to the caller.
void FillEntry(const ReflectionProbeContext& context, int32_t slot, ReflectionProbeBlendEntry& entry)
{
    const ReflectionProbeBox& box = context.cubeBoxes[size_t(slot)];
    const ReflectionProbeCubeRecord& record = context.cubeRecords[size_t(slot)];
    entry.boxCenter = box.center;
    entry.boxExtents = box.extents;
    entry.textureID = record.textureID;
    std::copy(record.decodeValues, record.decodeValues + 4, entry.decodeValues);
    entry.position = record.position;
    entry.boxProjection = record.boxProjection;
}

// A box-projected entry grows to hold the renderer, corner by corner.
void GrowToBounds(ReflectionProbeBlendEntry& entry, const AABB& bounds)
{
    // The minimum and maximum corners are enough to enclose an axis-aligned box. For a box centred
    // at x = 0 with extent 5 and bounds reaching x = 7, the range becomes -5 to 7, so the centre
    // moves to 1 and the extent grows to 6.
    for (const Vector3f& corner : {bounds.GetMin(), bounds.GetMax()})
    {
        Vector3f minimum = entry.boxCenter - entry.boxExtents;
        Vector3f maximum = entry.boxCenter + entry.boxExtents;
        Encapsulate(minimum, maximum, corner);
        entry.boxCenter = (minimum + maximum) * 0.5f;
        entry.boxExtents = (maximum - minimum) * 0.5f;
    }
}
} // namespace

Texture* ResolveProbeTexture(int32_t instanceID)
{
    return instanceID != 0 ? static_cast<Texture*>(PPtr<Texture>(instanceID)) : nullptr;
}

void ResetReflectionProbeBlend(ReflectionProbeBlend& blend)
{
    blend = ReflectionProbeBlend{};
}

// Both a zero ID and an ID that no longer resolves give the black cube and set usedBlack.
Texture* GetTextureOrBlackCube(int32_t texture, bool& usedBlack)
{
    Texture* resolved = ResolveProbeTexture(texture);
    usedBlack = resolved == nullptr;
    return resolved != nullptr ? resolved : GetBlackCubeTexture();
}

// The intensity has no effect without a texture, since the fixed values are returned before it is
// read.
void GetDefaultDecodeValues(const Texture* texture, float intensity, float out[4])
{
    if (texture == nullptr)
    {
        out[0] = 1.0f;
        out[1] = 1.0f;
        out[2] = 0.0f;
        out[3] = 0.0f;
        return;
    }
    const int32_t colorSpace = GetActiveColorSpace();
    ComputeTextureDecodeValuesWithIntensity(texture->GetUsageMode(), colorSpace == kLinearColorSpace, colorSpace, intensity, out);
}

// Returns an instance ID that may be 0 or may not resolve, so callers must pass it through
// ResolveProbeTexture and handle null.
int32_t GetProbeTexture(const ReflectionProbe& probe)
{
    switch (probe.mode)
    {
    case 0:
        return probe.bakedTexture;
    case 1:
        // A realtime probe prefers its explicit target, then its own texture once that is marked
        // valid, and shows the baked texture until then.
        if (ResolveProbeTexture(probe.targetTexture) != nullptr)
            return probe.targetTexture;
        if (probe.realtimeTexture != nullptr && probe.realtimeTextureValid != 0)
            return probe.realtimeTexture->GetInstanceID();
        return probe.bakedTexture;
    case 2:
        return probe.customTexture;
    default:
        ErrorString(Format("Unknown probe mode: %d", probe.mode).c_str());
        return 0;
    }
}

void GetProbeDecodeValues(const ReflectionProbe& probe, float out[4])
{
    GetDefaultDecodeValues(ResolveProbeTexture(GetProbeTexture(probe)), probe.intensity, out);
}

// Negative sizes are folded to positive so that minimum stays below maximum: a size of (-10, 4, 6)
// gives extents (5, 2, 3).
Vector3f GetProbeExtents(const ReflectionProbe& probe)
{
    return Vector3f(std::fabs(probe.boxSize.x), std::fabs(probe.boxSize.y), std::fabs(probe.boxSize.z)) * 0.5f;
}

// The offset is added along world axes, so the probe's rotation and scale do not affect its box.
AABB GetProbeBounds(const ReflectionProbe& probe)
{
    return AABB(probe.position + probe.boxOffset, GetProbeExtents(probe));
}

ReflectionProbeManager::~ReflectionProbeManager()
{
    // In-use entries belong to probes mid-update; their textures stay with the
    // object system.
    for (ProbeRenderData* data : m_RenderDataPool)
    {
        if (data->free != 0)
            delete data;
    }
}

// Adding twice is harmless; a second list entry would claim a second slot in Rebuild. The manager
// keeps only the pointer, so the probe must be removed before it is destroyed. It has no array
// entry until the next Rebuild.
void ReflectionProbeManager::AddProbe(ReflectionProbe& probe)
{
    if (!IsEnabled(probe))
        m_EnabledProbes.push_back(&probe);
}

// The arrays are not compacted here, so the other probes' slots stay valid and the removed probe's
// data can still be blended until the next Rebuild.
void ReflectionProbeManager::RemoveProbe(ReflectionProbe& probe)
{
    m_EnabledProbes.erase(std::remove(m_EnabledProbes.begin(), m_EnabledProbes.end(), &probe), m_EnabledProbes.end());
    // Requests must not outlive their probe.
    m_ImmediateRequests.erase(std::remove_if(m_ImmediateRequests.begin(), m_ImmediateRequests.end(),
                                             [&](const ProbeUpdateRequest& request) { return request.probe == &probe; }),
                              m_ImmediateRequests.end());
    m_TimedRequests.erase(std::remove_if(m_TimedRequests.begin(), m_TimedRequests.end(),
                                         [&](const ProbeUpdateRequest& request) { return request.probe == &probe; }),
                          m_TimedRequests.end());
    probe.slot = -1;
}

bool ReflectionProbeManager::IsEnabled(const ReflectionProbe& probe) const
{
    return std::find(m_EnabledProbes.begin(), m_EnabledProbes.end(), &probe) != m_EnabledProbes.end();
}

void ReflectionProbeManager::Rebuild()
{
    ++m_RebuildCount;
    ReflectionProbeContext& context = m_Context;
    context.cubeBoxes.clear();
    context.cubeRecords.clear();
    context.cardPlacements.clear();
    context.cardRecords.clear();
    context.cubeBoxes.reserve(m_EnabledProbes.size());
    context.cubeRecords.reserve(m_EnabledProbes.size());
    context.cardPlacements.reserve(m_EnabledProbes.size());
    context.cardRecords.reserve(m_EnabledProbes.size());

    // Both default entries are identical, so the result is the same whatever factor weights them.
    // The second one also serves as the partner of a lone probe.
    ReflectionProbeBlend& blend = context.defaultBlend;
    ResetReflectionProbeBlend(blend);
    Texture* defaultTexture = ResolveProbeTexture(m_DefaultReflection);
    const float inf = std::numeric_limits<float>::infinity();
    for (ReflectionProbeBlendEntry& entry : blend.probes)
    {
        entry.boxCenter = Vector3f(0.0f, 0.0f, 0.0f);
        // The default covers all space. Its box projection stays 0, which keeps GrowToBounds away
        // from these extents, where infinity minus infinity would give NaN.
        entry.boxExtents = Vector3f(inf, inf, inf);
        entry.textureID = int32_t(defaultTexture != nullptr ? defaultTexture->GetTextureID() : GetBlackCubeTextureID());
        GetDefaultDecodeValues(defaultTexture, m_DefaultReflectionIntensity, entry.decodeValues);
        entry.position = Vector3f(0.0f, 0.0f, 0.0f);
        entry.boxProjection = 0.0f;
    }
    blend.blendFactor = 0.0f;

    // Cubes and cards are numbered separately: cube, card, cube receive slots 0, 0 and 1. A slot
    // therefore means something only together with the probe's type.
    int64_t cubeSlot = 0;
    int64_t cardSlot = 0;
    for (ReflectionProbe* probe : m_EnabledProbes)
    {
        if (probe->type == 0)
        {
            // The elements must exist before the call, because UpdateProbeEntry skips writing to a
            // slot beyond the array's size.
            context.cubeBoxes.emplace_back();
            context.cubeRecords.emplace_back();
            UpdateProbeEntry(*probe, cubeSlot++);
        }
        else if (probe->type == 1)
        {
            context.cardPlacements.emplace_back();
            context.cardRecords.emplace_back();
            UpdateProbeEntry(*probe, cardSlot++);
        }
        else
            probe->slot = -1;
    }
}

// Rewrites one probe's entry in place, without touching the others. The slot is stored in the
// probe even when it is out of range and nothing is written.
void ReflectionProbeManager::UpdateProbeEntry(ReflectionProbe& probe, int64_t slot)
{
    ReflectionProbeContext& context = m_Context;
    probe.slot = slot;
    const int32_t textureID = GetProbeTexture(probe);
    Texture* texture = ResolveProbeTexture(textureID);
    if (probe.type == 0 && slot >= 0 && size_t(slot) < context.cubeBoxes.size())
    {
        const AABB bounds = GetProbeBounds(probe);
        context.cubeBoxes[size_t(slot)] = ReflectionProbeBox{bounds.m_Center, bounds.m_Extent};
        ReflectionProbeCubeRecord& record = context.cubeRecords[size_t(slot)];
        record.textureID = int32_t(texture != nullptr ? texture->GetTextureID() : GetBlackCubeTextureID());
        GetDefaultDecodeValues(texture, probe.intensity, record.decodeValues);
        record.position = probe.position;
        record.boxProjection = probe.boxProjection != 0 ? 1.0f : 0.0f;
        record.importance = probe.importance;
        record.blendDistance = probe.blendDistance;
    }
    else if (probe.type == 1 && slot >= 0 && size_t(slot) < context.cardRecords.size())
    {
        const Matrix4x4f& matrix = probe.localToWorldNoScale;
        context.cardPlacements[size_t(slot)] = ReflectionProbeCardPlacement{matrix.GetPosition(), matrix.GetAxisZ()};
        ReflectionProbeCardRecord& record = context.cardRecords[size_t(slot)];
        // Dividing by the scale turns a unit axis into one that measures in card widths: a scale
        // of 4 leaves a length of 0.25. The floor of 0.01 keeps zero or negative scales from
        // dividing by zero or flipping the axis.
        record.right = matrix.GetAxisX() / std::max(probe.lossyScale.x, 0.01f);
        record.up = matrix.GetAxisY() / std::max(probe.lossyScale.y, 0.01f);
        // Cards fall back to the plain black texture, where cubes use the black cube.
        record.textureID = int32_t(texture != nullptr ? texture->GetTextureID() : GetBlackTextureID());
        GetDefaultDecodeValues(texture, probe.intensity, record.decodeValues);
    }
}

void ReflectionProbeManager::BlendProbes(const AABB& bounds, int32_t anchorSlot, int32_t anchorImportance, int32_t usage,
                                         ReflectionProbeBlend& out) const
{
    BlendReflectionProbes(m_Context, bounds, anchorSlot, anchorImportance, usage, out);
}

void BlendReflectionProbes(const ReflectionProbeContext& context, const AABB& bounds, int32_t anchorSlot, int32_t anchorImportance,
                           int32_t usage, ReflectionProbeBlend& out)
{
    const size_t probeCount = context.cubeBoxes.size();
    if (usage == kReflectionProbesOff || probeCount == 0)
    {
        out = context.defaultBlend;
        return;
    }
    // Two candidates are all a renderer uses; the rest only need to lose.
    ProbeCandidate best[2];
    int32_t count = 0;
    // Orders by importance first, then larger overlap, then nearer centre. Weights 2.000 and 2.003
    // differ by 0.003, whose square 0.000009 is under the tolerance, so the distance decides
    // between them.
    const auto before = [](const ProbeCandidate& a, const ProbeCandidate& b)
    {
        if (a.importance != b.importance)
            return a.importance > b.importance;
        const float difference = a.weight - b.weight;
        if (difference * difference > kWeightTolerance)
            return a.weight > b.weight;
        return a.distance < b.distance;
    };
    // A valid anchor bypasses the overlap search and takes full weight, even if its box does not
    // touch the renderer. An out-of-range slot falls through to the search.
    if (anchorSlot != -1 && anchorSlot >= 0 && size_t(anchorSlot) < probeCount)
    {
        best[0] = ProbeCandidate{anchorSlot, 1.0f, anchorImportance, 0.0f};
        count = 1;
        usage = kReflectionProbesSimple;
    }
    else
    {
        const Vector3f rendererMin = bounds.GetMin();
        const Vector3f rendererMax = bounds.GetMax();
        for (size_t slot = 0; slot < probeCount; ++slot)
        {
            const ReflectionProbeBox& box = context.cubeBoxes[slot];
            const Vector3f probeMin = box.center - box.extents;
            const Vector3f probeMax = box.center + box.extents;
            float volume = 1.0f;
            bool intersects = true;
            for (int axis = 0; axis < 3 && intersects; ++axis)
            {
                const float low = std::max(probeMin[axis], rendererMin[axis]);
                const float high = std::min(probeMax[axis], rendererMax[axis]);
                // Boxes that merely touch still count as intersecting; their zero volume is raised
                // to the minimum weight below.
                intersects = low <= high;
                volume *= high - low;
            }
            if (!intersects)
                continue;
            const Vector3f offset = box.center - bounds.m_Center;
            const ProbeCandidate candidate{int32_t(slot), std::max(volume, kMinimumWeight), context.cubeRecords[slot].importance,
                                           Dot(offset, offset)};
            // best[0] always ranks at or ahead of best[1], so a newcomer need only beat best[1]
            // and is then swapped forward if it also beats best[0].
            if (count < 2)
                best[count++] = candidate;
            else if (before(candidate, best[1]))
                best[1] = candidate;
            if (count == 2 && before(best[1], best[0]))
                std::swap(best[0], best[1]);
        }
        if (count == 0)
        {
            out = context.defaultBlend;
            return;
        }
    }

    // The entries keep the probes' original boxes for now, because the containment tests below
    // must not see boxes already grown to the renderer.
    FillEntry(context, best[0].slot, out.probes[0]);
    if (count == 2)
        FillEntry(context, best[1].slot, out.probes[1]);
    else
        out.probes[1] = context.defaultBlend.probes[1];

    // Simple usage shows the first probe alone, even though a second entry may be filled.
    if (usage == kReflectionProbesSimple)
        out.blendFactor = 1.0f;
    else
    {
        // Uses the same floor as the weights, so a flat renderer that lies fully inside a probe
        // gives a ratio of 1.
        const float rendererVolume = std::max(Volume(bounds.m_Extent), kMinimumWeight);
        const float w0 = best[0].weight;
        // A lone probe takes full weight unless the usage blends with the skybox: with an overlap
        // of 2 in a renderer of volume 8 it gets 0.25 and the default entry the rest. With two
        // probes of different importance, the first likewise gets the share of the renderer it
        // covers and the second fills the remainder.
        if (count == 1)
            out.blendFactor = usage == kReflectionProbesBlendAndSkybox ? std::clamp(w0 / rendererVolume, 0.0f, 1.0f) : 1.0f;
        else if (best[0].importance > best[1].importance)
            out.blendFactor = w0 / rendererVolume;
        else
        {
            const float w1 = best[1].weight;
            const ReflectionProbeBlendEntry& first = out.probes[0];
            const ReflectionProbeBlendEntry& second = out.probes[1];
            const Vector3f firstMin = first.boxCenter - first.boxExtents;
            const Vector3f firstMax = first.boxCenter + first.boxExtents;
            const Vector3f secondMin = second.boxCenter - second.boxExtents;
            const Vector3f secondMax = second.boxCenter + second.boxExtents;
            // With nested boxes the inner probe gets the share of the renderer it covers. If the
            // second is inner with an overlap of 2 in a volume of 8, the first keeps 1 - 0.25 =
            // 0.75. Boxes that are not nested split by overlap, so weights 6 and 2 also give 0.75;
            // the weight floor keeps that sum above zero.
            if (BoxInside(firstMin, firstMax, secondMin, secondMax))
                out.blendFactor = w0 / rendererVolume;
            else if (BoxInside(secondMin, secondMax, firstMin, firstMax))
                out.blendFactor = 1.0f - w1 / rendererVolume;
            else
                out.blendFactor = w0 / (w0 + w1);
        }
    }
    // Growing comes last and changes only the projection boxes, not the choice or the factor.
    for (ReflectionProbeBlendEntry& entry : out.probes)
    {
        if (entry.boxProjection != 0.0f)
            GrowToBounds(entry, bounds);
    }
}

void GetNodeReflectionProbes(const RenderNode& node, const ReflectionProbeContext& context, ReflectionProbeBlend& out)
{
    // Moves flag bits 14 and 15 down to a usage from 0 to 3; bit 15 alone gives 2, blending with
    // the skybox.
    const int32_t usage = int32_t((node.data.flags & kRendererReflectionProbeMask) >> kReflectionProbeUsageShift);
    BlendReflectionProbes(context, node.probeBounds, node.anchorProbeSlot, node.anchorImportance, usage, out);
}

// An anchor that carries an enabled cube probe with a slot selects that probe and leaves the
// renderer's bounds alone. For other anchors the slot stays -1, so blending searches by overlap
// around the anchor's position.
const ReflectionProbe* ResolveReflectionProbeAnchor(const Transform* anchor, const AABB& rendererBounds, AABB& outBounds, int16_t& outSlot,
                                                    int16_t& outImportance)
{
    outSlot = -1;
    outImportance = -1;
    outBounds = rendererBounds;
    if (anchor == nullptr)
        return nullptr;
    if (const ReflectionProbeManager* manager = GetReflectionProbeManager())
    {
        const int32_t gameObject = InstanceIDOf(anchor->GetGameObjectPtr());
        for (const ReflectionProbe* probe : manager->GetEnabledProbes())
        {
            // The zero check stops an anchor without a game object from matching probes whose
            // object ID was left at its default of 0.
            if (probe->type == 0 && probe->slot >= 0 && gameObject != 0 && probe->gameObjectInstanceID == gameObject)
            {
                outSlot = int16_t(probe->slot);
                outImportance = probe->importance;
                return probe;
            }
        }
    }
    // No module serves the optional rendering interface's anchors.
    outBounds.m_Center = anchor->GetPosition();
    return nullptr;
}

// Repeated calls keep the existing manager, so its probes survive and the scene hook is registered
// once.
void CreateReflectionProbeManager()
{
    if (s_ReflectionProbeManager != nullptr)
        return;
    s_ReflectionProbeManager = new ReflectionProbeManager();
    RegisterReflectionProbeSceneHook(true);
}

void DestroyReflectionProbeManager()
{
    // The hook is removed while the manager still exists, and only if there is one. Clearing the
    // pointer afterwards makes a second call harmless and lets a new manager be created.
    if (s_ReflectionProbeManager != nullptr)
        RegisterReflectionProbeSceneHook(false);
    delete s_ReflectionProbeManager;
    s_ReflectionProbeManager = nullptr;
}

ReflectionProbeManager* GetReflectionProbeManager()
{
    return s_ReflectionProbeManager;
}
