/*
 * Plays a level frame by frame and searches for the taps that complete it. LevelWorld turns the
 * grid into fixed world boxes once, and its Step advances a PieceState by one frame without
 * changing the world, so one world can serve many states. ReplayLevel runs a given plan through
 * Step, SolveLevel branches on tap or no tap at each frame, and CountTightTaps replays shifted
 * copies of a plan. All three share Step, so a plan the solver finds meets the same rules when it
 * is replayed. The rotation helpers keep a fixed order of float operations, as small rounding
 * differences can change where a piece ends up.
 */
#include "tools/LevelTool/LevelSimulation.h"

#include <cmath>
#include <unordered_map>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "tools/TestSupport/PlayerFakes/FakeBoxes.h"

namespace
{
// The managed constants (float values).
constexpr float kDegreesToRadians = 0.017453292f;
// The two limits below are 0.0001 radians in degrees, just under 0 and just under 360.
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kEulerLowLimit = -0.005729578f;
constexpr float kEulerHighLimit = 359.99426f;
// The engine's conversion counts a rotation this short as none.
constexpr float kEulerZeroLength = 0.00001f;

// Corrects by one turn at most, so it expects an angle less than a turn out of range. -90 becomes
// 270, while a tiny negative such as -0.001 is kept and 359.999 becomes about -0.001, so angles
// near 0 do not jump to 360.
float NormalizeEulerDegree(float v)
{
    if (v < kEulerLowLimit)
        return v + 360.0f;
    if (v > kEulerHighLimit)
        return v - 360.0f;
    return v;
}

// The transform's store of a world rotation on a root: the unit rotation
// times the rotation (no mirrored parent), then a length guarded at 1e-30.
Quaternionf StoreRootRotation(const Quaternionf& rotation)
{
    const Quaternionf q = Quaternionf::identity() * rotation;
    const float squared = Dot(q, q);
    // A rotation of almost no length has no direction to keep, and dividing by it would give
    // infinities, so the identity stands in for it.
    if (squared > 1e-30f)
    {
        const float inverse = 1.0f / std::sqrt(squared);
        return {q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse};
    }
    return Quaternionf::identity();
}
} // namespace

// Applies the rotation matrix of q without building it, and expects a unit q because it does not
// divide by the length. For a turn by t about z, (1, 0, 0) becomes (cos t, sin t, 0). Keep the
// grouping of the sums: float addition rounds differently in another order.
Vector3f LevelRotateVector(const Quaternionf& q, const Vector3f& v)
{
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;
    const float xx = q.x * x2;
    const float yy = q.y * y2;
    const float zz = q.z * z2;
    const float xy = q.x * y2;
    const float xz = q.x * z2;
    const float yz = q.y * z2;
    const float wx = q.w * x2;
    const float wy = q.w * y2;
    const float wz = q.w * z2;
    return {((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y) + (xz + wy) * v.z, ((xy + wz) * v.x + (1.0f - (xx + zz)) * v.y) + (yz - wx) * v.z,
            ((xz - wy) * v.x + (yz + wx) * v.y) + (1.0f - (xx + yy)) * v.z};
}

// The result is in degrees, each angle brought into about 0 to 360. Step relies on this when it
// adds 90 to the z angle it reads back.
Vector3f LevelEulerAngles(const Quaternionf& rotation)
{
    const float length = Magnitude(rotation);
    const Quaternionf unit = length < kEulerZeroLength ? Quaternionf::identity() : Normalize(rotation);
    const Vector3f radians = QuaternionToEuler(unit, kOrderZXY);
    const Vector3f degrees = radians * kRadiansToDegrees;
    return {NormalizeEulerDegree(degrees.x), NormalizeEulerDegree(degrees.y), NormalizeEulerDegree(degrees.z)};
}

// The start pose and every tap go through this one path, so both get the same rounding.
Quaternionf LevelStoredEulerRotation(const Vector3f& degrees)
{
    return StoreRootRotation(EulerToQuaternion(degrees * kDegreesToRadians, kOrderZXY));
}

Quaternionf LevelStartRotation(const LevelGrid& grid)
{
    return LevelStoredEulerRotation(Vector3f(0.0f, 0.0f, static_cast<float>(grid.startAngle)));
}

LevelWorld::WorldBox LevelWorld::RootBox(const Vector3f& position, const Quaternionf& rotation, const Vector2f& size)
{
    // The local-to-world matrix of a root transform at unit scale.
    Matrix4x4f localToWorld;
    QuaternionToMatrix(rotation, localToWorld);
    localToWorld.Get(0, 3) = position.x;
    localToWorld.Get(1, 3) = position.y;
    localToWorld.Get(2, 3) = position.z;
    WorldBox box;
    float z = 0.0f;
    FakeMatrixBox(localToWorld, Vector2f(0.0f, 0.0f), size, box.min, box.max, z);
    return box;
}

// Turns the corners into a centre and half extents, the form in which the overlap test takes its
// boxes.
bool LevelWorld::Overlap(const WorldBox& a, const WorldBox& b)
{
    const auto centre = [](const WorldBox& box) { return Vector2f(0.5f * (box.min.x + box.max.x), 0.5f * (box.min.y + box.max.y)); };
    const auto half = [](const WorldBox& box) { return Vector2f(0.5f * (box.max.x - box.min.x), 0.5f * (box.max.y - box.min.y)); };
    return Physics2DBoxesOverlap(centre(a), half(a), centre(b), half(b));
}

// Obstacles and pickups do not move, so their boxes are computed once here. Only the piece's box
// is rebuilt in each step.
LevelWorld::LevelWorld(const LevelGrid& grid)
{
    for (const LevelBox& run : LevelObstacleRuns(grid))
        m_Obstacles.push_back(RootBox(Vector3f(run.centre.x, run.centre.y, 0.0f), Quaternionf::identity(), run.size));
    for (const LevelBox& pickup : LevelPickupBoxes(grid))
        m_Pickups.push_back(RootBox(Vector3f(pickup.centre.x, pickup.centre.y, 0.0f), Quaternionf::identity(), pickup.size));
    // One bit per pickup: 3 pickups give (1 << 3) - 1 = 7. Shifting a 64-bit value by 64 is
    // undefined, so a full set of 64 is written out as all ones.
    m_AllCollected = m_Pickups.size() >= 64 ? ~uint64_t(0) : (uint64_t(1) << m_Pickups.size()) - 1u;
    const LevelBox piece = LevelPieceBox(grid);
    m_StartPosition = Vector3f(piece.centre.x, piece.centre.y, 0.0f);
    m_StartRotation = LevelStartRotation(grid);
    m_PieceSize = piece.size;
}

PieceState LevelWorld::Start() const
{
    PieceState state;
    state.position = m_StartPosition;
    state.rotation = m_StartRotation;
    return state;
}

LevelOutcome LevelWorld::Step(PieceState& state, bool tap) const
{
    // The world finds the piece's touches at the start of its step, on the
    // pose the last step left, so a touch that appears with a move is
    // reported one step later: the overlap is tested before this step's move.
    const WorldBox piece = RootBox(state.position, state.rotation, m_PieceSize);
    // The result is only noted here. Pickups are still collected and the piece still moves before
    // the step reports the failure.
    bool failed = false;
    for (const WorldBox& obstacle : m_Obstacles)
        failed = failed || Overlap(piece, obstacle);
    for (size_t i = 0; i < m_Pickups.size(); ++i)
    {
        const uint64_t bit = uint64_t(1) << i;
        // Collected pickups are skipped, so a bit once set stays set and the overlap test is
        // saved.
        if ((state.collected & bit) == 0 && Overlap(piece, m_Pickups[i]))
            state.collected |= bit;
    }

    // The fixed step: next = position + (right × delta time) × speed, moved to
    // by the 2D step (x and y; z kept).
    const Vector3f right = LevelRotateVector(state.rotation, Vector3f(1.0f, 0.0f, 0.0f));
    const Vector3f next = state.position + (right * kLevelFixedStep) * kLevelSpeed;
    state.position = Vector3f(next.x, next.y, state.position.z);
    // Failure is tested first, so a step that touches an obstacle and the last pickup together
    // counts as failed.
    if (failed)
        return LevelOutcome::kFailed;
    // Without the test for an empty list, a level with no pickups would complete on its first
    // step, since its mask and the collected bits are both 0.
    if (!m_Pickups.empty() && state.collected == m_AllCollected)
        return LevelOutcome::kCompleted;

    // The Update: the angle read back, plus 90, set with x and y reset.
    if (tap)
    {
        // The turn comes after the move, so a tap changes the direction from the next step on. The
        // angle is read back from the rotation instead of being counted in quarter turns, so
        // rounding carries over from tap to tap. A tap at 270 stores 360, which faces the same way
        // as 0.
        const float angle = LevelEulerAngles(state.rotation).z;
        state.rotation = LevelStoredEulerRotation(Vector3f(0.0f, 0.0f, angle + 90.0f));
    }
    return LevelOutcome::kRunning;
}

// Frames count from 1, and `taps` must rise strictly: a repeated or earlier frame would never
// match and would block every tap after it. `positions`, when given, is appended to and not
// cleared, and gets one entry per frame played, the final one included.
LevelOutcome ReplayLevel(const LevelWorld& world, const std::vector<int32_t>& taps, int32_t maxFrames, int32_t& endFrame,
                         std::vector<Vector3f>* positions)
{
    PieceState state = world.Start();
    size_t next = 0;
    for (int32_t frame = 1; frame <= maxFrames; ++frame)
    {
        const bool tap = next < taps.size() && taps[next] == frame;
        if (tap)
            ++next;
        const LevelOutcome outcome = world.Step(state, tap);
        if (positions != nullptr)
            positions->push_back(state.position);
        if (outcome != LevelOutcome::kRunning)
        {
            endFrame = frame;
            return outcome;
        }
    }
    // No outcome within the limit: the caller gets kRunning and the last frame allowed.
    endFrame = maxFrames;
    return LevelOutcome::kRunning;
}

namespace
{
// One reached state of the search. `parent` is an index into the node list, not a pointer, because
// the list moves in memory as it grows. `heading` counts quarter turns from the start, modulo 4,
// and `tapped` tells whether this very frame had a tap.
struct SolveNode
{
    PieceState state;
    int32_t parent;
    int32_t frame;
    uint16_t taps;
    uint8_t heading;
    bool tapped;
};

// Two nodes with equal keys are treated as the same situation. tappedLast belongs to it because a
// state that has just tapped may not tap in the next frame and so has fewer ways on.
struct SolveKey
{
    int32_t x;
    int32_t y;
    uint64_t collected;
    uint8_t heading;
    bool tappedLast;

    friend bool operator==(const SolveKey& a, const SolveKey& b)
    {
        return a.x == b.x && a.y == b.y && a.collected == b.collected && a.heading == b.heading && a.tappedLast == b.tappedLast;
    }
};

struct SolveKeyHash
{
    size_t operator()(const SolveKey& k) const
    {
        // Coordinates can be negative, so they go through uint32_t to give a defined value without
        // sign bits spread over the upper half. A field added to the comparison should be mixed in
        // here too, or states that differ only there will collide.
        uint64_t h = static_cast<uint32_t>(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= (static_cast<uint64_t>(static_cast<uint32_t>(k.y)) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2));
        h ^= (k.collected * 0xC2B2AE3D27D4EB4Full) + (h << 6) + (h >> 2);
        h ^= (static_cast<uint64_t>(k.heading) << 1 | (k.tappedLast ? 1u : 0u)) * 0x165667B19E3779F9ull;
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

SolveKey KeyOf(const SolveNode& node)
{
    // Positions are rounded to 1/4096 of a unit, so paths that differ only by float noise share a
    // key: x = 0.6 gives 2457.6 and so 2458. The node itself keeps its exact position.
    return {static_cast<int32_t>(std::lround(node.state.position.x * 4096.0f)),
            static_cast<int32_t>(std::lround(node.state.position.y * 4096.0f)), node.state.collected, node.heading, node.tapped};
}
} // namespace

// Searches breadth first, one frame per round, so all states in `frontier` have the same age. A
// later completion replaces the best plan only with fewer taps, so among plans with equally many
// taps the earliest found stays.
LevelSolution SolveLevel(const LevelWorld& world, int32_t maxFrames)
{
    LevelSolution solution;
    std::vector<SolveNode> nodes;
    std::vector<int32_t> frontier;
    std::vector<int32_t> nextFrontier;
    std::unordered_map<SolveKey, uint16_t, SolveKeyHash> fewestTaps;
    nodes.push_back({world.Start(), -1, 0, 0, 0, false});
    frontier.push_back(0);
    int32_t best = -1;
    for (int32_t frame = 1; frame <= maxFrames && !frontier.empty(); ++frame)
    {
        nextFrontier.clear();
        for (const int32_t index : frontier)
        {
            for (int choice = 0; choice < 2; ++choice)
            {
                // Fetched anew for each choice, because the push_back of the first choice may move
                // the nodes and leave an older reference dangling.
                const SolveNode& from = nodes[static_cast<size_t>(index)];
                const bool tap = choice == 1;
                // Taps in two frames running are not tried.
                if (tap && from.tapped)
                    continue;
                SolveNode node{from.state,
                               index,
                               frame,
                               static_cast<uint16_t>(from.taps + (tap ? 1 : 0)),
                               static_cast<uint8_t>((from.heading + (tap ? 1 : 0)) & 3),
                               tap};
                // Taps only grow along a path, so a branch that already has as many as the best
                // plan cannot beat it and is dropped before its step is paid for.
                if (best >= 0 && node.taps >= nodes[static_cast<size_t>(best)].taps)
                    continue;
                ++solution.steps;
                const LevelOutcome outcome = world.Step(node.state, tap);
                if (outcome == LevelOutcome::kFailed)
                    continue;
                if (outcome == LevelOutcome::kCompleted)
                {
                    // The tap of a completing frame changes nothing: it is not needed.
                    if (tap)
                        continue;
                    nodes.push_back(node);
                    best = static_cast<int32_t>(nodes.size() - 1);
                    continue;
                }
                // The map remembers the fewest taps with which each key was reached, whatever the
                // frame. A state first seen with 3 taps is expanded again when reached with 2, but
                // not when reached with 3 or more, which also stops endless circling.
                const auto [entry, added] = fewestTaps.try_emplace(KeyOf(node), node.taps);
                if (!added)
                {
                    if (entry->second <= node.taps)
                        continue;
                    entry->second = node.taps;
                }
                // Bounds the memory of the search. The break leaves only the loop over the two
                // choices; the flag ends the search after this frame's round.
                if (nodes.size() >= kLevelMaxSearchStates)
                {
                    solution.stopped = true;
                    break;
                }
                nodes.push_back(node);
                nextFrontier.push_back(static_cast<int32_t>(nodes.size() - 1));
            }
        }
        frontier.swap(nextFrontier);
        if (solution.stopped)
            break;
    }
    // A plan found before the search stopped may not have the fewest taps.
    if (best < 0 || solution.stopped)
        return solution;
    solution.solvable = true;
    solution.frames = nodes[static_cast<size_t>(best)].frame;
    // Follows the parents back to the root, whose parent is -1. The frames come out last to first,
    // so each goes in at the front to give the rising order that ReplayLevel needs.
    for (int32_t at = best; at >= 0; at = nodes[static_cast<size_t>(at)].parent)
    {
        if (nodes[static_cast<size_t>(at)].tapped)
            solution.taps.insert(solution.taps.begin(), nodes[static_cast<size_t>(at)].frame);
    }
    return solution;
}

// A tap is tight when it can be made neither one frame earlier nor one frame later. The later taps
// move along with it, so their spacing stays: for {40, 75, 110} and the second tap, the tries are
// {40, 74, 109} and {40, 76, 111}.
int32_t CountTightTaps(const LevelWorld& world, const std::vector<int32_t>& taps, int32_t maxFrames)
{
    int32_t tight = 0;
    for (size_t i = 0; i < taps.size(); ++i)
    {
        bool movable = false;
        for (const int32_t shift : {-1, 1})
        {
            std::vector<int32_t> moved = taps;
            for (size_t k = i; k < moved.size(); ++k)
                moved[k] += shift;
            // Only the gap before the moved tap can change, so it is the only one checked. Frames
            // start at 1, so a first tap on frame 1 has no earlier try.
            if (moved[i] < 1 || (i > 0 && moved[i] - moved[i - 1] < kLevelTapGap))
                continue;
            int32_t endFrame = 0;
            // Every try has the same frame limit, so a shift that pushes the completion past
            // maxFrames does not count as movable.
            if (ReplayLevel(world, moved, maxFrames, endFrame) == LevelOutcome::kCompleted)
                movable = true;
        }
        tight += movable ? 0 : 1;
    }
    return tight;
}
