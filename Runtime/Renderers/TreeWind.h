#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class GameObject;

// What terrain, grass and tree rendering share: their shader property names,
// the quad-tree node and local-wind pools, the wind sources and the per-frame
// tree-wind step. No tree type or wind source exists in the game, so the step
// runs over empty lists; they are here for such renderers. Main thread only.

// The one random sequence all wind states draw from: a four-word xorshift.
class TreeWindRandom
{
public:
    TreeWindRandom();
    // The low 23 bits of the next word, scaled into [0, 1).
    float Draw();
    const uint32_t* GetWords() const { return m_Words; }

private:
    uint32_t m_Words[4];
};
TreeWindRandom& GetTreeWindRandom();

// A wind zone: directional along its transform's forward axis, or spherical
// within its radius of the transform's position (no falloff).
struct WindSource
{
    enum Mode : uint32_t
    {
        kDirectional = 0,
        kSpherical = 1,
    };
    GameObject* gameObject = nullptr;
    uint32_t mode = kDirectional;
    float radius = 20.0f;
    float mainStrength = 1.0f;
};
void AddWindSource(WindSource& source);
void RemoveWindSource(WindSource& source);
// The summed direction x strength of the mode's sources at the bounds.
Vector3f ComputeWind(uint32_t mode, const AABB& bounds);

// The wind of one tree type: its parameters, and the values it runs with.
struct TreeWindState
{
    static constexpr int kCurveCount = 10;
    static constexpr int kCurveSamples = 10;
    static constexpr int kOutputVectors = 15;

    // Seconds a full strength or direction change takes.
    float strengthChangeDuration = 1.0f;
    float directionChangeDuration = 1.0f;
    bool gustsEnabled = false;
    float gustFrequency = 0.0f;
    float gustStrengthMin = 0.0f;
    float gustStrengthMax = 0.0f;
    float gustRiseScale = 1.0f;
    float gustFallScale = 1.0f;
    float gustHoldMin = 0.0f;
    float gustHoldMax = 0.0f;
    float driftScale = 0.0f;
    // Oscillator frequencies at the strengths 0, 1/9, ..., 1.
    float frequencyCurves[kCurveCount][kCurveSamples] = {};
    Vector3f anchorBase = Vector3f(0.0f, 0.0f, 0.0f);
    float anchorOffset = 0.0f;
    float anchorScale[2] = {1.0f, 1.0f};
    // The numerators of the output's two 10 x parameter / curve components.
    float twitchParameters[2] = {0.0f, 0.0f};

    float strength = 0.0f;
    Vector3f direction = Vector3f(1.0f, 0.0f, 0.0f);
    float targetStrength = 0.0f;
    Vector3f targetDirection = Vector3f(1.0f, 0.0f, 0.0f);
    float lastTime = -1.0f;
    float gust = 0.0f;
    float gustStartTime = 0.0f;
    float gustStartAmount = 0.0f;
    float gustTarget = 0.0f;
    float gustRiseEnd = -1.0f;
    float gustHoldEnd = -1.0f;
    float gustFallEnd = -1.0f;
    float strengthStartTime = 0.0f;
    float strengthEndTime = 0.0f;
    float strengthStart = 0.0f;
    float directionStartTime = 0.0f;
    float directionEndTime = 0.0f;
    Vector3f directionStart = Vector3f(1.0f, 0.0f, 0.0f);
    Vector3f directionMid = Vector3f(1.0f, 0.0f, 0.0f);
    float drift[2] = {0.0f, 0.0f};
    float phases[kCurveCount] = {};
    float phaseIncrements[kCurveCount] = {};
    // What the tree shaders read: direction and strength, drift, the phases
    // with their curve values, the anchor, the twitch components.
    Vector4f output[kOutputVectors];

    TreeWindState();
    // Starts transitions toward a new direction or strength from the last
    // advance time.
    void SetStrengthAndDirection(const Vector3f& newDirection, float newStrength);
    // Moves the running values to time; disabled resets the output.
    void Advance(bool enabled, float time);
    // A curve's value at strength a (linear between its samples).
    float SampleCurve(const float (&curve)[kCurveSamples], float a) const;

private:
    void UpdateGust(float time, float dt);
    void ResetOutput();
    void FillOutput(float effectiveStrength);
};

// One tree instance's own wind: global plus the spherical sources at it.
struct SpeedTreeLocalWind
{
    AABB bounds;
    TreeWindState state;
    uint8_t update = 0;
};

class TreeWindManager
{
public:
    struct TreeType
    {
        TreeWindState* state = nullptr;
        uint8_t update = 0;
    };

    // Advances every flagged tree type and local wind to time; the others
    // only take the time, so their next advance does not see the gap.
    void Update(float time);
    std::vector<TreeType>& GetTreeTypes() { return m_TreeTypes; }
    std::vector<SpeedTreeLocalWind*>& GetLocalWinds() { return m_LocalWinds; }
    const Vector3f& GetGlobalWind() const { return m_GlobalWind; }
    // How many times the global wind was computed.
    uint64_t GetGlobalRefreshCount() const { return m_GlobalRefreshes; }

private:
    static void Blow(TreeWindState& state, const Vector3f& wind, float time);

    std::vector<TreeType> m_TreeTypes;
    std::vector<SpeedTreeLocalWind*> m_LocalWinds;
    Vector3f m_GlobalWind = Vector3f(0.0f, 0.0f, 0.0f);
    float m_GlobalWindTime = -1.0f;
    float m_LastUpdateTime = 0.0f;
    uint64_t m_GlobalRefreshes = 0;
};

// Null before start-up and after shutdown.
TreeWindManager* GetTreeWindManager();
// Made and freed by the init and clean-up registry; the renderers module
// calls this so the registrations are linked.
void LinkTerrainGlobals();
// The frame step of the terrain slot: Update at the time manager's time.
void TreeWindManagerUpdateStep();

// The hashes of the two all-zero wind sheets: the full set of wind vectors,
// and the vector, global and adherence alone.
uint32_t GetZeroWindSheetHash();
uint32_t GetZeroWindSheetHashReduced();
// The id of a terrain, grass or tree property name resolved at start; -1
// for a name that is none of them.
int32_t GetTerrainPropertyID(const char* name);
