#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Transform;
struct ClassRecord;

// What reparenting and the load-time merge need of the user-interface transform,
// which lives in a module above this one and installs these at its class
// initialisation. Without them no transform is treated as one.
struct RectTransformHooks
{
    // The user-interface transform's class.
    const ClassRecord* rectTransformClass;
    // Kept before a reparent, restored (with notification) after one that keeps
    // the world pose.
    void (*getRectSizeAndWorldPosition)(Transform& transform, Vector2f& size, Vector3f& worldPosition);
    void (*restoreRectSizeAndWorldPosition)(Transform& transform, const Vector3f& worldPosition, const Vector2f& size, bool notify);
    // The merge hands over the local x and y as the anchored position.
    void (*setAnchoredPositionWithoutNotification)(Transform& transform, const Vector2f& position);
};

// The hooks must outlive their installation; null removes them.
void SetRectTransformHooks(const RectTransformHooks* hooks);
const RectTransformHooks* GetRectTransformHooks();
