#pragma once

#include "Platform/PhysX/PhysX.h"
#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

class Object;

// Whether two character controllers collide: the layer matrix first, then the
// layers and ignore lists of their actors' first shapes. Each controller's
// user data is its component.
class ControllerFilterCallback : public physx::PxControllerFilterCallback
{
public:
    bool filter(const physx::PxController& a, const physx::PxController& b) override;
};

struct ControllerHitRecord
{
    Object* other;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

// The hits of one move, kept for the controller component to send
// "OnControllerColliderHit" afterwards; only controllers whose game object
// has a receiver record.
class ControllerHitReport : public physx::PxUserControllerHitReport
{
public:
    void onShapeHit(const physx::PxControllerShapeHit& hit) override;
    void onControllerHit(const physx::PxControllersHit& hit) override;
    void onObstacleHit(const physx::PxControllerObstacleHit&) override {}
    ~ControllerHitReport() override = default;

    dynamic_array<ControllerHitRecord>& GetHits() { return m_Hits; }

private:
    void RecordHit(const physx::PxControllerHit& hit, Object* other);
    dynamic_array<ControllerHitRecord> m_Hits{MemLabel::Physics};
};

ControllerFilterCallback& GetControllerFilterCallback();
ControllerHitReport& GetControllerHitReport();
