#pragma once

#include <box2d/box2d.h>

#include <cstdint>

class Collider2D;
class Rigidbody2D;

// What the front end needs of Box2D beyond the library as Debian ships it
// (2.4.1): the engine's objects in the user data, per-fixture mass data with its
// area, fixtures added and removed without a mass reset each, the rigid body's
// mass rules after every library call that resets mass, the wake-up that keeps a
// static body asleep, and the two tuning values the library takes per shape or
// per fixture. The other tuning values are compiled into the library. Every call
// here happens outside a locked world step. Main thread only.
namespace Box2DAdapter
{
// A fixture with the mass data it was made with, kept in its collider's list;
// the mass rules sum these instead of computing each fixture's again.
struct FixtureRecord
{
    b2Fixture* fixture = nullptr;
    b2MassData massData{};
    float area = 0.0f;
    float density = 0.0f;
};

// The tuning values the front end applies itself; the settings write them.
struct LibraryTuning
{
    float polygonRadius = b2_polygonRadius;
    float velocityThreshold = 1.0f;
};
// Inline, constant-initialised: the ray casts read it on every call.
inline LibraryTuning& GetLibraryTuning()
{
    static LibraryTuning s_AdapterTuning;
    return s_AdapterTuning;
}

inline Collider2D* GetCollider(b2Fixture& fixture)
{
    return reinterpret_cast<Collider2D*>(fixture.GetUserData().pointer);
}
inline Rigidbody2D* GetRigidbody(b2Body& body)
{
    return reinterpret_cast<Rigidbody2D*>(body.GetUserData().pointer);
}
inline void SetUserData(b2FixtureDef& def, Collider2D* collider)
{
    def.userData.pointer = reinterpret_cast<uintptr_t>(collider);
}
inline void SetUserData(b2BodyDef& def, Rigidbody2D* rigidbody)
{
    def.userData.pointer = reinterpret_cast<uintptr_t>(rigidbody);
}

// Circle pi r^2, polygon |signed area|, capsule 2 r L + pi r^2, edge and
// chain 0.
float ShapeArea(const b2Shape& shape);

// A polygon of the given points with the tuning's polygon radius; the points
// must have passed IsValidPolygon.
void SetPolygon(b2PolygonShape& shape, const b2Vec2* points, int32_t count);

// Creates the fixture with density 0, so the library does not reset the mass,
// then gives it the definition's density and restitution threshold. The mass
// data is computed for the record; no mass reset happens here.
FixtureRecord CreateFixtureWithoutMassReset(b2Body& body, const b2FixtureDef& def);
// Destroys the fixture. The library resets the mass on every destruction (over
// zero densities, as in every library call that resets mass here); the caller
// applies the mass rules once after the last one.
void DestroyFixtureWithoutMassRules(b2Body& body, b2Fixture* fixture);

// The library's mass reset followed by the rigid body's mass rules: a dynamic
// body carrying a Rigidbody2D takes its mass from the component (or computes it
// under auto mass), its inertia scaled to that mass; then the component's
// constraint joints follow the centre of mass.
void ResetMassData(b2Body& body);
// Library calls that reset the mass, each followed by the mass rules.
void SetBodyType(b2Body& body, b2BodyType type);
void SetFixedRotation(b2Body& body, bool fixed);
// The 2.3 names of 2.4's calls.
inline void SetActive(b2Body& body, bool active)
{
    body.SetEnabled(active);
}

// A static body is put to sleep (velocities, force and sleep time cleared);
// any other body is woken.
void WakeBody(b2Body& body);
void SleepBody(b2Body& body);

// The 2.3 wheel joint's frequency 0 (no spring along the axis) is 2.4's
// stiffness 0.
void SetWheelJointFrequency(b2WheelJointDef& def, float frequencyHz, float dampingRatio);

// Every fixture of the world takes the tuning's velocity threshold.
void RefreshRestitutionThresholds(b2World& world);
} // namespace Box2DAdapter
