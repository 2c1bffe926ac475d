/*
 * Turns the scene's wind sources into animated wind vectors for trees. From the player loop, the
 * manager sums the sources into a wind vector and blows it on the tree states whose update flag is
 * set. A state eases its direction and strength toward that wind, adds random gusts and writes the
 * result to its output array. The objects these functions share hang off s_Globals, which
 * registered functions fill at initialisation and empty at cleanup, so a null pointer there means
 * not set up. Within a step, the new target has to be set before the state advances.
 */
#include "Runtime/Renderers/TreeWind.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "Runtime/Utilities/PoolAllocator.h"

namespace
{
// An entry's position is also its index in TerrainGlobals::propertyIDs, which takes its size from
// this table.
constexpr const char* kPropertyNames[] = {
    // Detail and grass.
    "_MainTex", "_Cutoff", "_maxDistanceSqr", "_CameraPosition", "_WaveAndDistance", "_WavingTint", "_CameraRight", "_CameraUp",
    // Terrain splat maps.
    "_Control", "_SpecColor", "_Shininess", "_Smoothness", "_SpecularTex", "_MetallicTex", "_Splat0", "_Splat1", "_Splat2", "_Splat3",
    "_Normal0", "_Normal1", "_Normal2", "_Normal3", "_Specular0", "_Specular1", "_Specular2", "_Specular3", "_Metallic0", "_Metallic1",
    "_Metallic2", "_Metallic3", "_Smoothness0", "_Smoothness1", "_Smoothness2", "_Smoothness3",
    // Tree wind.
    "_Wind", "_WindQuality", "_WindEnabled", "_ST_WindVector", "_ST_WindGlobal", "_ST_WindBranch", "_ST_WindBranchTwitch",
    "_ST_WindBranchWhip", "_ST_WindBranchAnchor", "_ST_WindBranchAdherences", "_ST_WindTurbulences", "_ST_WindLeaf1Ripple",
    "_ST_WindLeaf1Tumble", "_ST_WindLeaf1Twitch", "_ST_WindLeaf2Ripple", "_ST_WindLeaf2Tumble", "_ST_WindLeaf2Twitch",
    "_ST_WindFrondRipple", "_ST_WindAnimation",
    // Tree lighting and billboards.
    "_TerrainTreeLightDirections", "_TerrainTreeLightColors", "_TreeBillboardCameraRight", "_TreeBillboardCameraUp",
    "_TreeBillboardCameraFront", "_TreeBillboardCameraPos", "_TreeBillboardDistances"};
constexpr size_t kPropertyCount = sizeof(kPropertyNames) / sizeof(kPropertyNames[0]);

// HashZeroSheet adds "_WindEnabled" itself, so neither of these two lists names it.
constexpr const char* kZeroWindVectors[] = {
    "_ST_WindVector",       "_ST_WindGlobal",           "_ST_WindBranch",      "_ST_WindBranchTwitch", "_ST_WindBranchWhip",
    "_ST_WindBranchAnchor", "_ST_WindBranchAdherences", "_ST_WindTurbulences", "_ST_WindLeaf1Ripple",  "_ST_WindLeaf1Tumble",
    "_ST_WindLeaf1Twitch",  "_ST_WindLeaf2Ripple",      "_ST_WindLeaf2Tumble", "_ST_WindLeaf2Twitch",  "_ST_WindFrondRipple"};
constexpr const char* kReducedZeroWindVectors[] = {"_ST_WindVector", "_ST_WindGlobal", "_ST_WindBranchAdherences"};

// A quad-tree node renderer's block.
constexpr uint32_t kQuadTreeNodeRendererSize = 128;

// The records terrain keeps per slot: a count and what it counts.
struct TerrainRecord
{
    uint32_t count = 0;
    void* pointer = nullptr;
};

struct TerrainGlobals
{
    // Filled before the manager is created, so a non-null manager means that these IDs are valid.
    int32_t propertyIDs[kPropertyCount] = {};
    PoolAllocator* quadTreeNodePool = nullptr;
    PoolAllocator* localWindPool = nullptr;
    TerrainRecord* records = nullptr;
    std::vector<WindSource*>* windSources = nullptr;
    TreeWindManager* manager = nullptr;
    uint32_t zeroWindHash = 0;
    uint32_t reducedZeroWindHash = 0;
};
TerrainGlobals s_Globals;

// Fills a temporary sheet with "_WindEnabled" at 0 and a zero vector under each given name, and
// keeps nothing of it but the hash.
uint32_t HashZeroSheet(const char* const* names, size_t count)
{
    ShaderPropertySheet sheet(MemLabel::Terrain);
    FastPropertyName enabled;
    enabled.Init("_WindEnabled");
    sheet.SetFloat(enabled.index, 0, 0.0f);
    for (size_t i = 0; i < count; ++i)
    {
        FastPropertyName name;
        name.Init(names[i]);
        sheet.SetVector(name.index, ShaderVector4f{0.0f, 0.0f, 0.0f, 0.0f}, 0);
    }
    return sheet.ComputeHash();
}

void InitializeQuadTreePool(void*)
{
    s_Globals.quadTreeNodePool = new PoolAllocator(kQuadTreeNodeRendererSize, 16 * 1024, MemLabel::Terrain, 16, "QuadTreeNodeRenderer");
}

void CleanupQuadTreePool(void*)
{
    delete s_Globals.quadTreeNodePool;
    s_Globals.quadTreeNodePool = nullptr;
}

void InitializeRecords(void*)
{
    s_Globals.records = new TerrainRecord[16];
}

void CleanupRecords(void*)
{
    // The array does not carry its length, so this 16 must match the one in InitializeRecords.
    // ::operator delete runs no destructor, so a record's pointer must be raw memory from
    // ::operator new, or null.
    if (s_Globals.records != nullptr)
        for (int i = 0; i < 16; ++i)
            ::operator delete(s_Globals.records[i].pointer);
    delete[] s_Globals.records;
    s_Globals.records = nullptr;
}

void InitializeWindSources(void*)
{
    s_Globals.windSources = new std::vector<WindSource*>();
}

void CleanupWindSources(void*)
{
    delete s_Globals.windSources;
    s_Globals.windSources = nullptr;
}

void InitializeTreeWind(void*)
{
    for (size_t i = 0; i < kPropertyCount; ++i)
    {
        FastPropertyName name;
        name.Init(kPropertyNames[i]);
        s_Globals.propertyIDs[i] = name.index;
    }
    s_Globals.localWindPool =
        new PoolAllocator(static_cast<uint32_t>(sizeof(SpeedTreeLocalWind)), 16 * 1024, MemLabel::Terrain, 16, "SpeedTreeLocalWind");
    s_Globals.manager = new TreeWindManager();
    GetPlayerLoopCallbacks().steps[PlayerLoopSlot::TerrainDetailWind] = &TreeWindManagerUpdateStep;
    s_Globals.zeroWindHash = HashZeroSheet(kZeroWindVectors, sizeof(kZeroWindVectors) / sizeof(kZeroWindVectors[0]));
    s_Globals.reducedZeroWindHash =
        HashZeroSheet(kReducedZeroWindVectors, sizeof(kReducedZeroWindVectors) / sizeof(kReducedZeroWindVectors[0]));
}

void CleanupTreeWind(void*)
{
    // Cleared only while it still holds this callback, so that a different one installed in the
    // meantime stays in place.
    if (GetPlayerLoopCallbacks().steps[PlayerLoopSlot::TerrainDetailWind] == &TreeWindManagerUpdateStep)
        GetPlayerLoopCallbacks().steps[PlayerLoopSlot::TerrainDetailWind] = nullptr;
    // The manager holds pointers to SpeedTreeLocalWind objects, so it goes before the pool made
    // for them.
    delete s_Globals.manager;
    s_Globals.manager = nullptr;
    delete s_Globals.localWindPool;
    s_Globals.localWindPool = nullptr;
}

// Constructing these objects hands the function pairs to the registry; nothing else here calls
// them.
const InitCleanupRegistration s_QuadTreePoolRegistration(&InitializeQuadTreePool, &CleanupQuadTreePool, -1);
const InitCleanupRegistration s_RecordsRegistration(&InitializeRecords, &CleanupRecords, 0);
const InitCleanupRegistration s_WindSourcesRegistration(&InitializeWindSources, &CleanupWindSources, 0);
const InitCleanupRegistration s_TreeWindRegistration(&InitializeTreeWind, &CleanupTreeWind, 1);

// A zero vector comes back as zero and not as NaN, so callers can't count on unit length.
Vector3f Normalized(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t)
{
    return Vector3f(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// 0.5 at x = 0. Gusts pass -6 to 6, which gives about 0.0025 to 0.9975, so an eased gust starts
// and ends near its limits but not exactly on them.
float Logistic(float x)
{
    return 1.0f / (1.0f + std::exp(-x));
}

// Adds up the axes on which the point lies outside the box; a point inside gives 0. With centre 0,
// extent 1 and the point (4, 0, 5), the excesses are 3 and 4 and the result is 25.
float SquaredDistanceToBounds(const Vector3f& p, const AABB& bounds)
{
    float sum = 0.0f;
    const float c[3] = {bounds.m_Center.x, bounds.m_Center.y, bounds.m_Center.z};
    const float e[3] = {bounds.m_Extent.x, bounds.m_Extent.y, bounds.m_Extent.z};
    const float q[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i)
    {
        const float d = std::fabs(q[i] - c[i]) - e[i];
        if (d > 0.0f)
            sum += d * d;
    }
    return sum;
}
} // namespace

// The seed is fixed, so the sequence is the same in every run. The + 1 gets the words away from 0:
// a state of four zeros would make Draw return 0 forever.
TreeWindRandom::TreeWindRandom()
{
    m_Words[0] = 0;
    for (int i = 1; i < 4; ++i)
        m_Words[i] = m_Words[i - 1] * 1812433253u + 1u;
}

// A xorshift step over four words: the oldest word is mixed into the newest and the others move
// down. The low 23 bits of the new word are scaled to 0 to 1.
float TreeWindRandom::Draw()
{
    const uint32_t t = m_Words[0] ^ (m_Words[0] << 11);
    m_Words[0] = m_Words[1];
    m_Words[1] = m_Words[2];
    m_Words[2] = m_Words[3];
    m_Words[3] = m_Words[3] ^ (m_Words[3] >> 19) ^ t ^ (t >> 8);
    return static_cast<float>(m_Words[3] & 0x7FFFFFu) * 1.192093e-7f;
}

// One generator serves all the states, so the draws a state gets depend on which states were
// updated before it.
TreeWindRandom& GetTreeWindRandom()
{
    static TreeWindRandom s_Random;
    return s_Random;
}

// Keeps the address, so the source must be removed before it is destroyed. A source added twice
// counts twice in ComputeWind, and one removal drops both entries.
void AddWindSource(WindSource& source)
{
    if (s_Globals.windSources != nullptr)
        s_Globals.windSources->push_back(&source);
}

void RemoveWindSource(WindSource& source)
{
    if (s_Globals.windSources != nullptr)
        std::erase(*s_Globals.windSources, &source);
}

// Sums direction times mainStrength over the sources of one mode, so opposing winds cancel out.
// The bounds matter for sources that are not directional.
Vector3f ComputeWind(uint32_t mode, const AABB& bounds)
{
    Vector3f sum(0.0f, 0.0f, 0.0f);
    if (s_Globals.windSources == nullptr)
        return sum;
    for (const WindSource* source : *s_Globals.windSources)
    {
        if (source->mode != mode || source->gameObject == nullptr)
            continue;
        const Transform& transform = source->gameObject->GetTransform();
        Vector3f direction;
        if (mode == WindSource::kDirectional)
            direction = Normalized(transform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
        else
        {
            const Vector3f position = transform.GetPosition();
            const float radiusSquared = source->radius * source->radius;
            // Distance decides whether a source counts, not how strongly: with radius 10 and
            // distance 6, 1 - 36 / 100 = 0.64 passes and the full strength applies. The negated
            // test also skips the NaN of 0 / 0, which arises when the radius is 0 and the source
            // is inside the box.
            if (!(1.0f - SquaredDistanceToBounds(position, bounds) / radiusSquared > 0.0f))
                continue;
            // Aims at three quarters of the box's height: the centre plus half of the half-height.
            const Vector3f target(bounds.m_Center.x, bounds.m_Center.y + bounds.m_Extent.y * 0.5f, bounds.m_Center.z);
            direction = Normalized(target - position);
        }
        sum += Vector3f(direction.x * source->mainStrength, direction.y * source->mainStrength, direction.z * source->mainStrength);
    }
    return sum;
}

TreeWindState::TreeWindState()
{
    ResetOutput();
}

// Starts a transition when a target changes; an unchanged target leaves a running transition
// alone. It starts at lastTime, the time of the previous step, so the following Advance already
// moves along it.
void TreeWindState::SetStrengthAndDirection(const Vector3f& newDirection, float newStrength)
{
    const float now = lastTime;
    if (!(newDirection == targetDirection))
    {
        targetDirection = newDirection;
        // e is 0 for the same direction, 0.5 for a right angle and 1 for the opposite one. The
        // turn takes from half of directionChangeDuration up to all of it; a right angle takes
        // 0.75 of it.
        const float e = 1.0f - (Dot(direction, newDirection) + 1.0f) / 2.0f;
        directionStartTime = now;
        directionEndTime = now + directionChangeDuration * e + directionChangeDuration / 2.0f * (1.0f - e);
        directionStart = direction;
        directionMid = Normalized(
            Vector3f((direction.x + newDirection.x) * 0.5f, (direction.y + newDirection.y) * 0.5f, (direction.z + newDirection.z) * 0.5f));
    }
    if (newStrength != targetStrength)
    {
        targetStrength = newStrength;
        // Same scheme as for the direction: a change of 0.5 takes 0.75 of strengthChangeDuration,
        // a change of 1 all of it, and larger changes take longer.
        const float f = std::fabs(newStrength - strength);
        strengthStartTime = now;
        strengthEndTime = now + strengthChangeDuration * f + strengthChangeDuration / 2.0f * (1.0f - f);
        strengthStart = strength;
    }
}

// Interpolates between ten evenly spaced samples over a = 0 to 1 and holds the end samples outside
// that range. For a = 0.5, b is 4.5 and the result lies halfway between samples 4 and 5.
float TreeWindState::SampleCurve(const float (&curve)[kCurveSamples], float a) const
{
    const float b = 9.0f * a;
    int lower = 0, upper = 0;
    if (b >= 9.0f)
        lower = upper = 9;
    else if (b > 0.0f)
    {
        lower = static_cast<int>(b);
        upper = lower + 1;
    }
    const float fraction = b - static_cast<float>(lower);
    return Lerp(curve[lower], curve[upper], lower == upper ? 0.0f : fraction);
}

void TreeWindState::UpdateGust(float time, float dt)
{
    TreeWindRandom& random = GetTreeWindRandom();
    // A new gust may begin after the last one has faded or while it holds, but not while it rises
    // or falls.
    if (time >= gustFallEnd || (time >= gustRiseEnd && time <= gustHoldEnd))
    {
        const float r = random.Draw();
        // With dt at 0 both sides are 0 and no gust starts. Otherwise dt cancels out, and a
        // gustFrequency of 5 gives a chance of about 5 percent per call.
        if (dt * (1.0f - r) < dt * gustFrequency * 0.01f)
        {
            gustStartTime = time;
            gustStartAmount = gust;
            // Limited so that strength and gust together stay within 1. The gust starts from its
            // current amount, so one that begins during a hold causes no jump.
            gustTarget = std::min(Lerp(gustStrengthMin, gustStrengthMax, random.Draw()), 1.0f - strength);
            const float change = std::fabs(gustTarget - strength);
            const float T = strengthChangeDuration * change + strengthChangeDuration / 2.0f * (1.0f - change);
            // T is the time a strength change of this size would take. If it is 3, the rise lasts
            // 3 to 6 times its scale, and the fall 6 to 9 times gustFallScale.
            gustRiseEnd = time + (gustTarget > gust ? gustRiseScale : gustFallScale) * Lerp(T, 2.0f * T, random.Draw());
            gustHoldEnd = gustRiseEnd + Lerp(gustHoldMin, gustHoldMax, random.Draw());
            gustFallEnd = gustHoldEnd + gustFallScale * Lerp(2.0f * T, 3.0f * T, random.Draw());
        }
    }
    float value = gust;
    if (time < gustRiseEnd)
    {
        const float span = gustRiseEnd - gustStartTime;
        const float p = span > 0.0f ? std::clamp((time - gustStartTime) / span, 0.0f, 1.0f) : 1.0f;
        value = Lerp(gustStartAmount, gustTarget, Logistic(12.0f * p - 6.0f));
    }
    else if (time <= gustHoldEnd)
        value = gustTarget;
    else if (gustFallEnd > gustHoldEnd)
    {
        const float p = std::clamp((time - gustHoldEnd) / (gustFallEnd - gustHoldEnd), 0.0f, 1.0f);
        // Half linear, half logistic. At p = 1 the factor is about 0.9988, so roughly 0.1 percent
        // of the target remains until the next gust.
        value = Lerp(gustTarget, 0.0f, p / 2.0f + Logistic(12.0f * p - 6.0f) / 2.0f);
    }
    gust = std::clamp(value, 0.0f, 1.0f);
}

void TreeWindState::ResetOutput()
{
    for (Vector4f& v : output)
        v = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // Direction (1, 0, 0) at strength 0; the anchor's scale factors 1.
    output[0] = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
    output[12] = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
    output[13] = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}

// Packs the state into the output vectors for the combined strength a. The phases and increments
// must be up to date, so Advance calls this last.
void TreeWindState::FillOutput(float a)
{
    output[0] = Vector4f(direction.x, direction.y, direction.z, a);
    output[1] = Vector4f(drift[0], drift[1], gust, strength);
    // Two curves share a vector, each as phase and sampled frequency. The loop reads i + 1
    // unchecked, so kCurveCount must be even, and at most 10 or the pairs would run into slot 7.
    for (int i = 0; i < kCurveCount; i += 2)
        output[2 + i / 2] = Vector4f(phases[i], SampleCurve(frequencyCurves[i], a), phases[i + 1], SampleCurve(frequencyCurves[i + 1], a));
    for (int i = 0; i < kCurveCount; i += 4)
        output[7 + i / 4] =
            Vector4f(phaseIncrements[i], i + 1 < kCurveCount ? phaseIncrements[i + 1] : 0.0f,
                     i + 2 < kCurveCount ? phaseIncrements[i + 2] : 0.0f, i + 3 < kCurveCount ? phaseIncrements[i + 3] : 0.0f);
    // The offset is added before normalising, so it tilts the direction without lengthening it.
    // The product of the two scales sets how far the anchor lies from anchorBase.
    const Vector3f anchorDirection = Normalized(Vector3f(direction.x, direction.y + anchorOffset, direction.z));
    const Vector3f anchor(anchorBase.x + anchorDirection.x * anchorScale[0] * anchorScale[1],
                          anchorBase.y + anchorDirection.y * anchorScale[0] * anchorScale[1],
                          anchorBase.z + anchorDirection.z * anchorScale[0] * anchorScale[1]);
    const float anchorLength = std::sqrt(Dot(anchor, anchor));
    const Vector3f anchorUnit = Normalized(anchor);
    output[12] = Vector4f(anchorUnit.x, anchorUnit.y, anchorUnit.z, anchorLength);
    output[13] = Vector4f(anchorScale[0], anchorScale[1], 0.0f, 0.0f);
    float twitch[2];
    for (int i = 0; i < 2; ++i)
    {
        const float curve = SampleCurve(frequencyCurves[i], a);
        // Inversely proportional to the sampled frequency: a parameter of 0.5 and a curve value of
        // 2 give 2.5. A curve value near 0 gives 0 instead of a huge quotient.
        twitch[i] = curve >= 1.1920929e-7f ? 10.0f * twitchParameters[i] / curve : 0.0f;
    }
    output[14] = Vector4f(twitch[0], twitch[1], 0.0f, 0.0f);
}

// Gusts come first and therefore see the strength of the previous step; direction and strength
// follow, then the drift and phases that depend on them.
void TreeWindState::Advance(bool enabled, float time)
{
    // A negative lastTime means that there was no earlier step, so no time has passed.
    const float dt = lastTime < 0.0f ? 0.0f : time - lastTime;
    lastTime = time;
    if (!enabled)
    {
        // Phases, drift and transitions are kept, so a state that is enabled again goes on from
        // them.
        ResetOutput();
        return;
    }
    if (gustsEnabled)
        UpdateGust(time, dt);

    const float directionSpan = directionEndTime - directionStartTime;
    // With no time span the turn counts as finished. Otherwise qd averages a linear and a
    // smoothstep curve: pd = 0.25 gives about 0.2, which is about 0.4 of the way from the start to
    // the middle direction.
    const float pd = directionSpan != 0.0f ? std::clamp((time - directionStartTime) / directionSpan, 0.0f, 1.0f) : 1.0f;
    const float qd = pd / 2.0f + pd * pd * (3.0f - 2.0f * pd) / 2.0f;
    direction =
        Normalized(qd <= 0.5f ? Lerp(directionStart, directionMid, qd * 2.0f) : Lerp(directionMid, targetDirection, (qd - 0.5f) * 2.0f));

    const float strengthSpan = strengthEndTime - strengthStartTime;
    const float ps = strengthSpan != 0.0f ? std::clamp((time - strengthStartTime) / strengthSpan, 0.0f, 1.0f) : 0.0f;
    const float qs = ps * ps * (3.0f - 2.0f * ps);
    strength = targetStrength * qs + strengthStart * (1.0f - qs);

    const float a = std::clamp(strength + gust, 0.0f, 1.0f);
    drift[0] += dt * driftScale * direction.x * a;
    drift[1] += dt * driftScale * direction.y * a;
    for (int i = 0; i < kCurveCount; ++i)
    {
        // Phases are accumulated and not computed as time times frequency, so a change of wind
        // strength alters their speed without making them jump.
        phaseIncrements[i] = dt * SampleCurve(frequencyCurves[i], a);
        phases[i] += phaseIncrements[i];
    }
    FillOutput(a);
}

void TreeWindManager::Blow(TreeWindState& state, const Vector3f& wind, float time)
{
    const float s = std::sqrt(Dot(wind, wind));
    // A vanishing wind has no usable direction, so the old target direction stays and the strength
    // fades to 0.
    if (s <= 1e-6f)
        state.SetStrengthAndDirection(state.targetDirection, 0.0f);
    else
        state.SetStrengthAndDirection(Vector3f(wind.x / s, wind.y / s, wind.z / s), s);
    state.Advance(true, time);
}

void TreeWindManager::Update(float time)
{
    // Both times match once two updates in a row had the same time. For the times 1, 2, 2, 2 the
    // third update still refreshes the wind and the fourth reuses it.
    if (m_GlobalWindTime != m_LastUpdateTime)
    {
        AABB everywhere;
        // Directional sources ignore the bounds, so an empty box will do.
        everywhere.m_Center = everywhere.m_Extent = Vector3f(0.0f, 0.0f, 0.0f);
        m_GlobalWind = ComputeWind(WindSource::kDirectional, everywhere);
        m_GlobalWindTime = m_LastUpdateTime;
        ++m_GlobalRefreshes;
    }
    for (TreeType& type : m_TreeTypes)
    {
        // The flag is a request for one step and is cleared once served. Without it lastTime still
        // moves on, so that a later step covers a single interval and the phases don't leap.
        if (type.update != 0)
        {
            Blow(*type.state, m_GlobalWind, time);
            type.update = 0;
        }
        else
            type.state->lastTime = time;
    }
    for (SpeedTreeLocalWind* local : m_LocalWinds)
    {
        if (local->update != 0)
        {
            // Local winds add the spherical sources that reach their bounds; tree types get the
            // directional wind alone.
            Blow(local->state, m_GlobalWind + ComputeWind(WindSource::kSpherical, local->bounds), time);
            local->update = 0;
        }
        else
            local->state.lastTime = time;
    }
    m_LastUpdateTime = time;
}

TreeWindManager* GetTreeWindManager()
{
    return s_Globals.manager;
}

// A reference to this empty function makes a linker take this object file from a static library,
// and the registrations above with it.
void LinkTerrainGlobals()
{
}

// Does nothing without a manager; without a time manager the time passed on is 0.
void TreeWindManagerUpdateStep()
{
    if (s_Globals.manager == nullptr)
        return;
    const TimeManager* time = GetTimeManager();
    s_Globals.manager->Update(time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f);
}

uint32_t GetZeroWindSheetHash()
{
    return s_Globals.zeroWindHash;
}

uint32_t GetZeroWindSheetHashReduced()
{
    return s_Globals.reducedZeroWindHash;
}

// Compares by content, so name must not be null. Unknown names give kNone, and so do known ones
// while there is no manager, since their IDs are not valid before it exists.
int32_t GetTerrainPropertyID(const char* name)
{
    for (size_t i = 0; i < kPropertyCount; ++i)
        if (std::strcmp(kPropertyNames[i], name) == 0)
            return s_Globals.manager != nullptr ? s_Globals.propertyIDs[i] : FastPropertyName::kNone;
    return FastPropertyName::kNone;
}
