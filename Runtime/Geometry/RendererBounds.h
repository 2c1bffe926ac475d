#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

class GameObject;

// What the bounds computation reads of a renderer. The renderer module implements
// it and installs the lookup that finds a game object's renderer.
class IRendererLocalBounds
{
public:
    // The renderer's cached transform information is stale and must be refreshed
    // before its matrices are read.
    virtual bool IsTransformInfoDirty() const = 0;
    virtual void UpdateTransformInfo() = 0;
    virtual AABB GetLocalAABB() const = 0;
    virtual Matrix4x4f GetWorldMatrix() const = 0;
    // The world-to-local matrix of the transform the renderer draws with: its own,
    // or the static-batch root when it is statically batched.
    virtual Matrix4x4f GetRenderingWorldToLocalMatrix() const = 0;

protected:
    ~IRendererLocalBounds() = default;
};

// The game object's renderer component, or null. Installed on the main thread.
using RendererLookup = IRendererLocalBounds* (*)(GameObject& gameObject);
void SetRendererLookup(RendererLookup lookup);

// The renderer's local bounds in the space of its rendering transform. False with
// out zeroed when the game object has no renderer (or no lookup is installed) or
// the renderer's bounds have zero extents.
bool CalculateRendererLocalBounds(GameObject& gameObject, AABB& out);
