#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "tools/LevelTool/LevelGrid.h"

// The game's level at its fixed step, with the player's float arithmetic:
// each frame runs one fixed step (the piece's move, then the 2D step's new
// overlaps), then the frame's Update (a tap turns the piece by +90 degrees
// about z). The quaternion and Euler conversions are the engine's own
// routines; what the managed scripts compute themselves is written here in
// their order of operations, and the boxes and overlaps are the 2D fake's.

constexpr float kLevelFixedStep = 0.02f;
constexpr float kLevelSpeed = 3.0f;
constexpr int32_t kLevelFramesPerSecond = 50;
// The solver's search limit and the longest plan a level may need.
constexpr int32_t kLevelSolveFrames = 120 * kLevelFramesPerSecond;
constexpr int32_t kLevelPlanFrames = 60 * kLevelFramesPerSecond;
// A scripted tap is a press in its frame and a release in the next, so the
// next tap can come two frames later at the earliest.
constexpr int32_t kLevelTapGap = 2;
// The most states one search keeps (about 100 MB): a huge open grid stops
// there instead of taking the machine's memory.
constexpr size_t kLevelMaxSearchStates = 2000000;

// ---- the managed arithmetic -----------------------------------------------------------

// Quaternion times vector, the managed operator's formula.
Vector3f LevelRotateVector(const Quaternionf& q, const Vector3f& v);
// The transform's Euler angles getter: the engine's conversion of the
// normalised rotation, in degrees, each brought into [0, 360) once.
Vector3f LevelEulerAngles(const Quaternionf& rotation);
// What setting the transform's Euler angles stores: the engine's rotation from
// the angles in radians, normalised by the transform's store.
Quaternionf LevelStoredEulerRotation(const Vector3f& degrees);
// The piece's stored start rotation: Euler angles (0, 0, startAngle).
Quaternionf LevelStartRotation(const LevelGrid& grid);

// ---- one level ------------------------------------------------------------------------

struct PieceState
{
    Vector3f position;
    Quaternionf rotation;
    // Bit i: pickup i (reading order) collected.
    uint64_t collected = 0;
};

enum class LevelOutcome
{
    kRunning,
    kFailed,
    kCompleted
};

class LevelWorld
{
public:
    explicit LevelWorld(const LevelGrid& grid);

    PieceState Start() const;
    // One frame. An obstacle newly overlapped fails the level, even when the
    // same step collects the last pickup (the trigger order would decide; a
    // plan never relies on it).
    LevelOutcome Step(PieceState& state, bool tap) const;
    int32_t PickupCount() const { return static_cast<int32_t>(m_Pickups.size()); }

private:
    struct WorldBox
    {
        Vector2f min;
        Vector2f max;
    };
    static WorldBox RootBox(const Vector3f& position, const Quaternionf& rotation, const Vector2f& size);
    // The overlap the world's sensors use (the 2D front end's box test).
    static bool Overlap(const WorldBox& a, const WorldBox& b);

    std::vector<WorldBox> m_Obstacles;
    std::vector<WorldBox> m_Pickups;
    uint64_t m_AllCollected = 0;
    Vector3f m_StartPosition;
    Quaternionf m_StartRotation;
    Vector2f m_PieceSize;
};

// Plays taps at the given frames (1-based, increasing, kLevelTapGap apart) up
// to maxFrames. endFrame is the frame the level ended in (or maxFrames);
// positions, when given, gets the piece's position after each frame's step.
LevelOutcome ReplayLevel(const LevelWorld& world, const std::vector<int32_t>& taps, int32_t maxFrames, int32_t& endFrame,
                         std::vector<Vector3f>* positions = nullptr);

struct LevelSolution
{
    bool solvable = false;
    // The frames of the taps, and the frame the level completes in.
    std::vector<int32_t> taps;
    int32_t frames = 0;
    // Frames simulated by the search.
    uint64_t steps = 0;
    // The search stopped at kLevelMaxSearchStates: no answer, as one found
    // until then may not have the fewest taps.
    bool stopped = false;
};

// Breadth-first over frames, a tap or none in each: the fewest taps that
// complete the level within maxFrames, the earliest such completion. States
// are deduplicated by position (to 1/4096 unit), heading, collected pickups
// and whether the last frame tapped; each kept state is the exact state its
// own taps reach, so the plan replays exactly.
LevelSolution SolveLevel(const LevelWorld& world, int32_t maxFrames = kLevelSolveFrames);

// Taps of a plan whose turn has a one-frame window: the plan fails with that
// tap and the ones after it moved one frame earlier, and one frame later.
int32_t CountTightTaps(const LevelWorld& world, const std::vector<int32_t>& taps, int32_t maxFrames = kLevelSolveFrames);
