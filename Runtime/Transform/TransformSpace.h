#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct TransformHierarchy;

// World-space computations over the slots of a hierarchy. Every walk follows
// parent indices from the slot towards the root and reads nothing but slots.
namespace TransformSpace
{
Vector3f GetPosition(const TransformHierarchy& hierarchy, int32_t slot);
// The rotation walk applies each ancestor's mirror flip before its rotation.
Quaternionf GetRotation(const TransformHierarchy& hierarchy, int32_t slot);
void GetPositionAndRotation(const TransformHierarchy& hierarchy, int32_t slot, Vector3f& position, Quaternionf& rotation);
// The transposed world rotation times the product of every rotation-and-scale up
// the chain: the world scale, shear included, in the world rotation's frame.
Matrix3x3f GetWorldScaleMatrix(const TransformHierarchy& hierarchy, int32_t slot);
Vector3f GetLossyScale(const TransformHierarchy& hierarchy, int32_t slot);
Matrix4x4f GetLocalToWorldMatrix(const TransformHierarchy& hierarchy, int32_t slot);
Matrix4x4f GetWorldToLocalMatrix(const TransformHierarchy& hierarchy, int32_t slot);
Matrix4x4f GetLocalToWorldMatrixNoScale(const TransformHierarchy& hierarchy, int32_t slot);
Matrix4x4f GetWorldToLocalMatrixNoScale(const TransformHierarchy& hierarchy, int32_t slot);
Vector3f TransformPoint(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& point);
Vector3f InverseTransformPoint(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& point);
// Rotations only, with the ancestors' scale signs; the slot's own scale is ignored.
Vector3f TransformDirection(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& direction);

// A world value brought into the space of the slot's parent; slot 0 takes world
// values as local values.
Vector3f WorldToLocalPosition(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& position);
Quaternionf WorldToLocalRotation(const TransformHierarchy& hierarchy, int32_t slot, const Quaternionf& rotation);
} // namespace TransformSpace
