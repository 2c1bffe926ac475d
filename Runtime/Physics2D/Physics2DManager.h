#pragma once

#include <cstdint>
#include <vector>

#include <box2d/box2d.h>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Services/Physics2D.h"

class Collider2D;
class Rigidbody2D;

// A rigid body's place in one of the world's intrusive lists.
struct Physics2DListNode
{
    Rigidbody2D* owner = nullptr;
    Physics2DListNode* previous = nullptr;
    Physics2DListNode* next = nullptr;
    bool IsLinked() const { return previous != nullptr; }
};

// A circular intrusive list with a sentinel; a body unlinks itself.
class Physics2DBodyList
{
public:
    Physics2DBodyList() { m_Root.previous = m_Root.next = &m_Root; }
    Physics2DBodyList(const Physics2DBodyList&) = delete;
    Physics2DBodyList& operator=(const Physics2DBodyList&) = delete;

    bool IsEmpty() const { return m_Root.next == &m_Root; }
    void PushFront(Physics2DListNode& node);
    static void Unlink(Physics2DListNode& node);
    void Clear();
    Physics2DListNode* First() { return m_Root.next != &m_Root ? m_Root.next : nullptr; }
    Physics2DListNode* Next(Physics2DListNode& node) { return node.next != &m_Root ? node.next : nullptr; }

private:
    Physics2DListNode m_Root;
};

// A collider pair whose contacts the filter rejects, the lower instance
// identifier first.
struct IgnoredColliderPair
{
    Collider2D* first = nullptr;
    Collider2D* second = nullptr;
};

// The module's process-wide state: the world and its ground body.
struct Physics2DModuleState
{
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
    CollisionListener2D listener;
    ContactFilter2D filter;
};

// The 2D front end: the world's step with its write-back, the per-frame
// interpolation, the body lists and the ignored pairs. Main thread only.
class Physics2DManager : public IPhysics2D
{
public:
    static constexpr int32_t kDepthListCount = 64;

    Physics2DManager();
    ~Physics2DManager() override;
    Physics2DManager(const Physics2DManager&) = delete;
    Physics2DManager& operator=(const Physics2DManager&) = delete;

    Physics2DWorld* GetPhysics2DWorld() override;
    void MovePosition(Rigidbody2D& body, const Vector2f& position) override;
    void Simulate() override;
    void UpdateInterpolation() override;
    Vector2f GetRigidbodyVelocity(Object& body) override;
    int32_t Raycast2D(Physics2DWorld& world, const Vector2f& origin, const Vector2f& direction, float distance, int32_t layerMask,
                      RaycastHit2D* results, int32_t capacity, float minDepth, float maxDepth) override;
    bool GetRayIntersectionAll(Physics2DWorld& world, const Vector3f& origin, const Vector3f& direction, float distance, int32_t layerMask,
                               const ContactFilter2D* filter, dynamic_array<RaycastHit2D>& results) override;
    ScriptingObjectPtr GetManagedCollision2D(const MessageData& data) override;
    ScriptingObjectPtr ConvertCollision2D(const MessageData& data) override;
    Object* CameraRaycast2D(const Ray& ray, float distance, int32_t layerMask) override;
    bool GetRayIntersection(const Ray& ray, int32_t layerMask, RaycastHit2D& hit, float distance) override;
    GameObject* GetHitGameObject(const RaycastHit2D& hit) override;
    int32_t BatchIntersect(const CastBatch2D* batches, int32_t entryCount, SphereQueryHit* hits, int32_t layerMask) override;
    int32_t GetCollidersFromInstanceIDs(const int32_t* instanceIDs, Object** colliders, int32_t count) override;
    void BatchIntersectColliders(SegmentBatch2D* batches, int32_t batchCount, Object* const* colliders, int32_t colliderCount) override;
    bool GetUseFullKinematicContacts(Object& body) override;

    void RegisterRigidbody(Rigidbody2D& body);
    void UnregisterRigidbody(Rigidbody2D& body);
    // Colliders and rigid bodies ignore transform changes while it is clear
    // (their handlers read it, as the message table has no switch per class).
    void SetTransformSyncEnabled(bool enabled) { m_TransformSyncEnabled = enabled; }
    bool IsTransformSyncEnabled() const { return m_TransformSyncEnabled; }
    // Rigid bodies' own transform handling is off during the per-frame update.
    bool AreRigidbodyTransformMessagesEnabled() const { return m_RigidbodyMessagesEnabled; }

    void AddIgnoredPair(Collider2D& a, Collider2D& b);
    bool IsIgnoredPair(const Collider2D& a, const Collider2D& b) const;
    void RemoveIgnoredPairs(const Collider2D& collider);

private:
    size_t FindPairSlot(int32_t firstID, int32_t secondID) const;
    void RehashPairs(size_t capacity);

    Physics2DBodyList m_DepthLists[kDepthListCount];
    Physics2DBodyList m_InterpolationList;
    // Open addressing keyed on both instance identifiers; empty slots hold null.
    std::vector<IgnoredColliderPair> m_IgnoredPairs;
    size_t m_IgnoredPairCount = 0;
    bool m_TransformSyncEnabled = true;
    bool m_RigidbodyMessagesEnabled = true;
    bool m_ListsChanged = true;
};

// The module state, null outside InitializePhysics2D .. CleanupPhysics2D.
Physics2DModuleState* GetPhysics2DState();
b2World* GetPhysics2DWorldPtr();
b2Body* GetPhysics2DGroundBody();
// The module's manager, whether or not it is the installed page; null outside
// the modules' lifetime.
Physics2DManager* GetPhysics2DManagerPtr();
void SetPhysics2DManager(Physics2DManager* manager);

void InitializePhysics2D();
void CleanupPhysics2D();
void CreateWorld(const Vector2f& gravity);
void DestroyWorld();
// After every scene was torn down: a world without bodies, joints or ground
// fixtures is made anew with the settings' gravity.
void RecreateEmptyWorld();
void Physics2DFixedStepHook();
void Physics2DInterpolationHook();

// The rotation q with its twist about Z replaced by the angle (radians).
Quaternionf ReplaceZTwist(const Quaternionf& rotation, float angle);
// The angle (radians) of a rotation's twist about Z.
float ZAngleOfRotation(const Quaternionf& rotation);
