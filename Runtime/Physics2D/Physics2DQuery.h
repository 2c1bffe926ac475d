#pragma once

#include <cstdint>

#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>

#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Services/Physics2D.h"

class Collider2D;

// The filters every query shares: layer bit (layer modulo 32), the depth
// range of the game object's z (ordered, infinities clamped), the ignored
// collider and the settings' trigger rule.
struct Physics2DQueryFilter
{
    int32_t layerMask = -1;
    float minDepth = -3.4028235e38f;
    float maxDepth = 3.4028235e38f;
    const Collider2D* ignore = nullptr;

    Physics2DQueryFilter() = default;
    Physics2DQueryFilter(int32_t mask, float minimum, float maximum, const Collider2D* ignored);
    // The collider passes the layer and depth tests (a NaN z fails); null
    // colliders and colliders without a game object never pass.
    bool Passes(const Collider2D* collider) const;
    // The same, with the z it read for a collider that passes.
    bool Passes(const Collider2D* collider, float& depth) const;
};

// The segment cast's collector: one hit per collider, the nearest. With
// nearestOnly each accepted hit shortens the ray, which leaves the same first
// hit after the sort for a caller that takes one.
class Raycast2DQuery : public b2RayCastCallback
{
public:
    Raycast2DQuery(const Physics2DQueryFilter& filter, const Vector2f& origin, const Vector2f& end, dynamic_array<RaycastHit2D>& results,
                   bool nearestOnly = false);
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;

private:
    Physics2DQueryFilter m_Filter;
    Vector2f m_Origin;
    Vector2f m_End;
    dynamic_array<RaycastHit2D>& m_Results;
    bool m_NearestOnly;
};

// The colliders whose shapes hold a point.
class OverlapPointQuery2D : public b2QueryCallback
{
public:
    OverlapPointQuery2D(const Vector2f& point, const Physics2DQueryFilter& filter, dynamic_array<Collider2D*>& results);
    bool ReportFixture(b2Fixture* fixture) override;
    // Each result's z, as the depth test read it, to a caller that orders by
    // it: one read of the transform per collider.
    void KeepDepths(dynamic_array<float>* depths) { m_Depths = depths; }

private:
    Vector2f m_Point;
    // Held, not copied: the query lives inside one broad-phase walk, and a
    // copy of the just-built filter stalls the touch test.
    const Physics2DQueryFilter& m_Filter;
    dynamic_array<Collider2D*>& m_Results;
    dynamic_array<float>* m_Depths = nullptr;
};

// A shape swept from origin to end without rotation; the derived class gives
// the shape. Candidates come from the broad phase's proxies in the sweep's
// box, each tested by the library's time of impact.
class Cast2DQueryBase
{
public:
    Cast2DQueryBase(const Vector2f& origin, const Vector2f& end, const Physics2DQueryFilter& filter, dynamic_array<RaycastHit2D>& results);
    virtual ~Cast2DQueryBase() = default;
    Cast2DQueryBase(const Cast2DQueryBase&) = delete;
    Cast2DQueryBase& operator=(const Cast2DQueryBase&) = delete;

    void SetIgnoreBody(const b2Body* body) { m_IgnoreBody = body; }
    // The broad phase's report of one proxy; always goes on.
    bool QueryCallback(int32_t proxyId);
    // Runs the cast into the results, nearest first; the count.
    int32_t Run(b2World& world, bool startInColliders);

protected:
    virtual const b2Shape& GetShape() = 0;

private:
    struct Candidate
    {
        b2FixtureProxy* proxy = nullptr;
        b2Transform transform;
        float fraction = 0.0f;
        float distance = 0.0f;
        b2Vec2 position;
    };
    void Prepare();
    bool ComputeHit(const Candidate& candidate, RaycastHit2D& hit);

    Vector2f m_Origin;
    Vector2f m_End;
    Physics2DQueryFilter m_Filter;
    b2AABB m_Box{};
    b2TOIInput m_Input{};
    bool m_Prepared = false;
    const b2BroadPhase* m_BroadPhase = nullptr;
    dynamic_array<RaycastHit2D>& m_Results;
    std::vector<Candidate> m_Candidates;
    const b2Body* m_IgnoreBody = nullptr;
};

class CircleCast2DQuery : public Cast2DQueryBase
{
public:
    CircleCast2DQuery(const Vector2f& origin, const Vector2f& end, float radius, const Physics2DQueryFilter& filter,
                      dynamic_array<RaycastHit2D>& results);

protected:
    const b2Shape& GetShape() override;

private:
    b2CircleShape m_Circle;
    float m_Radius;
};

// The read-only questions asked of the world. Main thread; results reflect
// the world as the last step left it.
namespace Physics2DQuery
{
int32_t Raycast(const Vector2f& origin, const Vector2f& direction, int32_t layerMask, const Collider2D* ignore, bool startInColliders,
                RaycastHit2D* results, int32_t capacity, float distance, float minDepth, float maxDepth);
// nearestOnly: only the first hit is wanted (see Raycast2DQuery).
int32_t RaycastToList(const Vector2f& start, const Vector2f& end, int32_t layerMask, const Collider2D* ignore, bool startInColliders,
                      dynamic_array<RaycastHit2D>& results, float minDepth, float maxDepth, bool nearestOnly = false);
int32_t GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, int32_t layerMask, const Collider2D* ignore,
                              dynamic_array<RaycastHit2D>& results, float distance);
int32_t GetRayIntersection(const Vector3f& origin, const Vector3f& direction, int32_t layerMask, const Collider2D* ignore,
                           RaycastHit2D* results, int32_t capacity, float distance);
int32_t OverlapPoint(const Vector2f& point, int32_t layerMask, const Collider2D* ignore, dynamic_array<Collider2D*>& results,
                     float minDepth, float maxDepth);
int32_t CircleCast(const Vector2f& origin, const Vector2f& direction, int32_t layerMask, const Collider2D* ignore, bool ignoreOwnBody,
                   RaycastHit2D* results, int32_t capacity, float radius, float distance, float minDepth, float maxDepth);
} // namespace Physics2DQuery
