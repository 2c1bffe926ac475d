/*
 * Finds a game object's renderer through an installed lookup and carries its local box through
 * world space into the space it is drawn in. The output is reset first, so each early return
 * leaves a default box.
 */
#include "Runtime/Geometry/RendererBounds.h"

namespace
{
RendererLookup s_RendererLookup = nullptr;
}

void SetRendererLookup(RendererLookup lookup)
{
    s_RendererLookup = lookup;
}

bool CalculateRendererLocalBounds(GameObject& gameObject, AABB& out)
{
    out = AABB();
    IRendererLocalBounds* renderer = s_RendererLookup != nullptr ? s_RendererLookup(gameObject) : nullptr;
    if (renderer == nullptr)
        return false;
    // Must come before the matrices are read below, or they could be stale.
    if (renderer->IsTransformInfoDirty())
        renderer->UpdateTransformInfo();
    const AABB local = renderer->GetLocalAABB();
    if (local.m_Extent == Vector3f())
        return false;
    Matrix4x4f toRenderingSpace;
    const Matrix4x4f worldToLocal = renderer->GetRenderingWorldToLocalMatrix();
    const Matrix4x4f world = renderer->GetWorldMatrix();
    // The world matrix applies first, then the world-to-local one.
    MultiplyMatrices4x4(&worldToLocal, &world, &toRenderingSpace);
    TransformAABB(local, toRenderingSpace, out);
    return true;
}
