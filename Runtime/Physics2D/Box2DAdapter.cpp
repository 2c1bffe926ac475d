#include "Runtime/Physics2D/Box2DAdapter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Logging/Assert.h"
#include "Runtime/Physics2D/CapsuleShape.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace Box2DAdapter
{
namespace
{
constexpr float kAdapterMinMass = 1e-4f;
constexpr float kAdapterMaxMass = 1e6f;

// The record a collider keeps of its fixture; null for a fixture made elsewhere.
const FixtureRecord* FindRecord(b2Fixture& fixture)
{
    if (const Collider2D* collider = GetCollider(fixture))
        for (const FixtureRecord& record : collider->GetFixtures())
            if (record.fixture == &fixture)
                return &record;
    return nullptr;
}

// The mass data kept for a collider's fixture, which equals the library's:
// a fixture's shape and density never change after it is made (a rebuild
// makes new fixtures). Fixtures made elsewhere are computed.
void KeptMassData(b2Fixture& fixture, b2MassData& data)
{
    if (const FixtureRecord* record = FindRecord(fixture))
        data = record->massData;
    else
        fixture.GetMassData(&data);
}

// The library's own mass reset, inside DestroyFixture, SetType and
// SetFixedRotation, sums the fixtures of a dynamic body and asserts that the
// inertia about the centre of mass is above 0, which its float sum breaks far
// from the body's origin. The mass rules replace its result right after, so
// it runs with the front end's fixtures at density 0: it finds no mass and
// asserts nothing. Static and kinematic bodies stop before the sum.
template <class LibraryCall> void WithoutLibraryMassSum(b2Body& body, bool dynamicAfter, LibraryCall call)
{
    const bool sums = dynamicAfter || body.GetType() == b2_dynamicBody;
    if (sums)
        for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            if (FindRecord(*fixture) != nullptr)
                fixture->SetDensity(0.0f);
    call();
    if (sums)
        for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            if (const FixtureRecord* record = FindRecord(*fixture))
                fixture->SetDensity(record->density);
}

// SetMassData takes the inertia about the body origin, takes mass * |centre|^2
// off again and asserts that the rest is above 0. Far from the origin that sum
// swallows a small centroidal inertia: the nearest origin inertia that leaves
// a rest above 0 stands in for it. An inertia beyond the float range holds the
// body's rotation (0), as the library does for a body without inertia.
float OriginInertia(float centroidal, float bodyMass, const b2Vec2& center)
{
    const float offset = bodyMass * b2Dot(center, center);
    const float origin = centroidal + offset;
    if (!std::isfinite(offset) || !std::isfinite(origin))
        return 0.0f;
    if (origin - offset > 0.0f)
        return origin;
    const float next = std::nextafter(offset, std::numeric_limits<float>::infinity());
    return std::isfinite(next) ? next : 0.0f;
}

// The mass rules of a dynamic body whose user data is a Rigidbody2D, written
// over the library's own reset through SetMassData.
void ApplyMassRules(b2Body& body, Rigidbody2D& rigidbody)
{
    float mass = 0.0f;
    b2Vec2 weighted(0.0f, 0.0f);
    float inertia = 0.0f;
    for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        if (fixture->IsSensor() || fixture->GetDensity() == 0.0f)
            continue;
        b2MassData data;
        KeptMassData(*fixture, data);
        mass += data.mass;
        weighted += data.mass * data.center;
        inertia += data.I;
    }
    b2Vec2 center(0.0f, 0.0f);
    if (mass > 0.0f)
        center = (1.0f / mass) * weighted;
    else
        mass = 1.0f;
    if (rigidbody.GetUseAutoMass())
    {
        mass = std::clamp(mass, kAdapterMinMass, kAdapterMaxMass);
        rigidbody.StoreComputedMass(mass);
    }
    const float bodyMass = rigidbody.GetMass();
    b2MassData result;
    result.mass = bodyMass;
    result.center = center;
    result.I = 0.0f;
    if (!body.IsFixedRotation())
    {
        float centroidal = 1.0f;
        if (inertia > 0.0f)
        {
            centroidal = (inertia - mass * b2Dot(center, center)) * (bodyMass / mass);
            if (!(centroidal > 0.0f))
                centroidal = 1.0f;
        }
        result.I = OriginInertia(centroidal, bodyMass, center);
    }
    body.SetMassData(&result);
}
} // namespace

float ShapeArea(const b2Shape& shape)
{
    switch (static_cast<int32>(shape.GetType()))
    {
    case b2Shape::e_circle:
        return b2_pi * shape.m_radius * shape.m_radius;
    case b2Shape::e_polygon:
    {
        const b2PolygonShape& polygon = static_cast<const b2PolygonShape&>(shape);
        float twice = 0.0f;
        for (int32 i = 0; i < polygon.m_count; ++i)
        {
            const b2Vec2& a = polygon.m_vertices[i];
            const b2Vec2& b = polygon.m_vertices[(i + 1) % polygon.m_count];
            twice += b2Cross(a, b);
        }
        return std::fabs(0.5f * twice);
    }
    case b2CapsuleShape::e_capsule:
        return static_cast<const b2CapsuleShape&>(shape).ComputeArea();
    default:
        return 0.0f;
    }
}

void SetPolygon(b2PolygonShape& shape, const b2Vec2* points, int32_t count)
{
    shape.Set(points, count);
    shape.m_radius = GetLibraryTuning().polygonRadius;
}

FixtureRecord CreateFixtureWithoutMassReset(b2Body& body, const b2FixtureDef& def)
{
    // The library's contact register and fixture destruction know only its
    // own four shape types.
    KORVA_ASSERT(def.shape != nullptr && def.shape->GetType() < b2Shape::e_typeCount);
    b2FixtureDef withoutDensity = def;
    withoutDensity.density = 0.0f;
    withoutDensity.restitutionThreshold = GetLibraryTuning().velocityThreshold;
    FixtureRecord record;
    record.fixture = body.CreateFixture(&withoutDensity);
    record.fixture->SetDensity(def.density);
    record.density = def.density;
    record.fixture->GetMassData(&record.massData);
    record.area = ShapeArea(*record.fixture->GetShape());
    return record;
}

void DestroyFixtureWithoutMassRules(b2Body& body, b2Fixture* fixture)
{
    WithoutLibraryMassSum(body, false, [&] { body.DestroyFixture(fixture); });
}

void ResetMassData(b2Body& body)
{
    Rigidbody2D* rigidbody = GetRigidbody(body);
    // The mass rules set every value the library's reset would, through
    // SetMassData; other bodies take the library's own reset.
    if (rigidbody != nullptr && body.GetType() == b2_dynamicBody)
        ApplyMassRules(body, *rigidbody);
    else
        body.ResetMassData();
    if (rigidbody != nullptr)
        rigidbody->UpdateConstraints(false);
}

void SetBodyType(b2Body& body, b2BodyType type)
{
    if (body.GetType() == type)
        return;
    WithoutLibraryMassSum(body, type == b2_dynamicBody, [&] { body.SetType(type); });
    ResetMassData(body);
}

void SetFixedRotation(b2Body& body, bool fixed)
{
    if (body.IsFixedRotation() == fixed)
        return;
    WithoutLibraryMassSum(body, false, [&] { body.SetFixedRotation(fixed); });
    ResetMassData(body);
}

void WakeBody(b2Body& body)
{
    if (body.GetType() == b2_staticBody)
        SleepBody(body);
    else
        body.SetAwake(true);
}

void SleepBody(b2Body& body)
{
    // 2.4's SetAwake(false) clears the sleep time, velocities, force and torque.
    body.SetAwake(false);
}

void SetWheelJointFrequency(b2WheelJointDef& def, float frequencyHz, float dampingRatio)
{
    if (frequencyHz <= 0.0f)
    {
        def.stiffness = 0.0f;
        def.damping = 0.0f;
        return;
    }
    b2LinearStiffness(def.stiffness, def.damping, frequencyHz, dampingRatio, def.bodyA, def.bodyB);
}

void RefreshRestitutionThresholds(b2World& world)
{
    const float threshold = GetLibraryTuning().velocityThreshold;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            fixture->SetRestitutionThreshold(threshold);
}
} // namespace Box2DAdapter
