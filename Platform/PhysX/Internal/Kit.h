#pragma once

// The kit's objects behind the public classes, and the helpers its sources share.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include <atomic>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "Platform/PhysX/PhysX.h"

namespace physx::kit
{
// Every kit allocation goes through the foundation's allocator.
void* Allocate(size_t size, const char* typeName);
void Deallocate(void* pointer);

template <class T, class... Args> T* New(Args&&... args)
{
    void* memory = Allocate(sizeof(T), "kit object");
    return new (memory) T(std::forward<Args>(args)...);
}

template <class T> void Delete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    Deallocate(object);
}

template <class T> struct StdAllocator
{
    using value_type = T;
    StdAllocator() = default;
    template <class U> StdAllocator(const StdAllocator<U>&) {}
    T* allocate(size_t count) { return static_cast<T*>(Allocate(count * sizeof(T), "kit array")); }
    void deallocate(T* pointer, size_t) { Deallocate(pointer); }
    template <class U> bool operator==(const StdAllocator<U>&) const { return true; }
};

template <class T> using Vector = std::vector<T, StdAllocator<T>>;

// Reports through the foundation when one exists.
void Report(PxErrorCode::Enum code, const char* file, int line, const char* format, ...);
#define KORVA_KIT_REPORT(code, ...) ::physx::kit::Report((code), __FILE__, __LINE__, __VA_ARGS__)

inline btVector3 ToBullet(const PxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}
inline PxVec3 FromBullet(const btVector3& v)
{
    return PxVec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBullet(const PxQuat& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline PxQuat FromBullet(const btQuaternion& q)
{
    return PxQuat(q.x(), q.y(), q.z(), q.w());
}
inline btTransform ToBullet(const PxTransform& t)
{
    return btTransform(ToBullet(t.q), ToBullet(t.p));
}
inline PxTransform FromBullet(const btTransform& t)
{
    return PxTransform(FromBullet(t.getOrigin()), FromBullet(t.getRotation()));
}

class Scene;
struct Actor;
struct Joint;

struct TriangleMesh : PxTriangleMesh
{
    Vector<PxVec3> points;
    Vector<PxU32> triangles;
    Vector<PxU32> remap;
    Vector<int> bulletIndices;
    btTriangleIndexVertexArray* vertexArray = nullptr;
    btBvhTriangleMeshShape* shape = nullptr;
    // The user's reference and one per shape.
    int references = 1;
    ~TriangleMesh();
};

struct ConvexMesh : PxConvexMesh
{
    Vector<PxVec3> points;
    int references = 1;
};

struct HeightField : PxHeightField
{
    PxU32 rows = 0;
    PxU32 columns = 0;
    // Column-major for the height-field shape: x along rows, z along columns.
    Vector<PxI16> heights;
    PxI16 lowest = 0;
    PxI16 highest = 0;
    int references = 1;
};

struct Material : PxMaterial
{
    using PxMaterial::PxMaterial;
};

// The shape's geometry with the Bullet shapes made for it.
struct Geometry
{
    PxGeometryType::Enum type = PxGeometryType::eINVALID;
    PxReal radius = 0;
    PxReal halfHeight = 0;
    PxVec3 halfExtents;
    PxMeshScale scale;
    TriangleMesh* triangleMesh = nullptr;
    ConvexMesh* convexMesh = nullptr;
    HeightField* heightField = nullptr;
    PxReal heightScale = 1, rowScale = 1, columnScale = 1;
};

// Bullet's shape of a geometry, with the offset a height field needs (Bullet
// centres it); null with an error reported for an invalid geometry.
struct BuiltShape
{
    btCollisionShape* shape = nullptr;
    btTransform offset = btTransform::getIdentity();
    // A mesh shape made for a scale wraps the mesh's shape; freed with it.
};
bool ReadGeometry(const PxGeometry& geometry, Geometry& out);
BuiltShape BuildShape(const Geometry& geometry);
void FreeShape(btCollisionShape* shape);
void RetainMeshes(const Geometry& geometry);
void ReleaseMeshes(const Geometry& geometry);

struct Shape : PxShape
{
    Geometry geometry;
    BuiltShape built;
    PxTransform localPose;
    PxShapeFlags flags = PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eVISUALIZATION;
    PxFilterData simulationFilter;
    PxFilterData queryFilter;
    Material* material = nullptr;
    PxReal contactOffset = 0.02f;
    Actor* actor = nullptr;
    ~Shape();
};

// What static and dynamic actors share.
struct Actor
{
    PxRigidActor* self = nullptr;
    Scene* scene = nullptr;
    Vector<Shape*> shapes;
    btCollisionObject* object = nullptr;
    btRigidBody* body = nullptr;
    btCompoundShape* compound = nullptr;
    btEmptyShape empty;
    bool dynamic = false;
    // Dynamic bodies only.
    PxReal mass = 1.0f;
    PxVec3 inertia = PxVec3(1.0f);
    PxTransform massPose;
    PxRigidBodyFlags bodyFlags = 0;
    bool hasTarget = false;
    PxTransform target;
    PxReal sleepThreshold = 0.005f;
    PxU32 positionIterations = 4, velocityIterations = 1;
    PxReal linearDamping = 0.0f, angularDamping = 0.05f;
    // The joints that name this actor.
    Vector<Joint*> joints;

    Actor(PxRigidActor* owner, bool isDynamic, const PxTransform& pose);
    ~Actor();
    // The actor's pose, the body's centre of mass moved back to the actor's origin.
    PxTransform GetPose() const;
    void SetPose(const PxTransform& pose);
    // Makes Bullet's shape from the shapes: the single shape itself when it
    // sits at the origin, else a compound of them.
    void RebuildShape();
    void ApplyMass();
    void ApplyFlags();
    bool IsKinematic() const { return (bodyFlags & PxRigidBodyFlag::eKINEMATIC) != 0; }
    // The shape of a manifold's child index (0 without compound).
    Shape* ShapeOfChild(int index) const;
    PxFilterObjectAttributes Attributes(const Shape& shape) const;
};

Actor& ActorOf(const PxRigidActor& actor);
inline Actor* ActorOf(const btCollisionObject* object)
{
    return static_cast<Actor*>(object->getUserPointer());
}

struct RigidStatic : PxRigidStatic
{
    explicit RigidStatic(const PxTransform& pose) : data(this, false, pose) {}
    Actor data;
};

struct RigidDynamic : PxRigidDynamic
{
    explicit RigidDynamic(const PxTransform& pose) : data(this, true, pose) {}
    Actor data;
};

struct Constraint : PxConstraint
{
    Joint* owner = nullptr;
};

// A fixed joint over Bullet's fixed constraint. Bullet's constraint exists
// only while the joint takes part in a scene's steps: it holds its bodies.
struct Joint : PxFixedJoint
{
    Joint(Actor* actor0, const PxTransform& frame0, Actor* actor1, const PxTransform& frame1);
    ~Joint();
    // Enters or leaves the scene's steps as its actors and flags allow.
    void Refresh();
    void Detach();
    // Takes the joint out of a break report its scene has not delivered.
    void ForgetBreak();
    // Before a step: clears the feedback. After it: reads the force and
    // breaks the joint when it exceeds a break value; true when it broke.
    void BeginStep();
    bool EndStep();
    // The actor is going: the joint no longer names it.
    void LoseActor(Actor& actor);

    Actor* actors[2] = {nullptr, nullptr};
    PxTransform frames[2];
    Constraint constraint;
    PxReal breakForce;
    PxReal breakTorque;
    PxConstraintFlags flags = 0;
    bool lostActor = false;
    PxVec3 force;
    PxVec3 torque;
    Scene* scene = nullptr;
    // The scene whose undelivered reports hold this joint's break.
    Scene* brokenIn = nullptr;
    btFixedConstraint* bullet = nullptr;
    btJointFeedback feedback;
};
Joint& JointOf(const PxConstraint& constraint);

// True when the two shapes at their poses touch or overlap.
bool ShapesOverlap(btCollisionDispatcher& dispatcher, const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b,
                   const btTransform& poseB);

class Physics;
Physics* GetPhysics();

} // namespace physx::kit
