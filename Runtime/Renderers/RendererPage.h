#pragma once

#include "Runtime/Meshes/MeshPage.h"

// The one page of the mesh services: the mesh members over real meshes (the
// mesh page), the renderer and sprite-renderer members answered from the
// renderers (a sprite renderer's colour, any renderer's sorting and
// world bounds); everything
// else keeps the default answers. Objects that are not such renderers answer
// as the default does. Main thread.
class RendererPage : public MeshPage
{
public:
    ColorRGBAf SpriteRendererGetColor(Object& renderer) override;
    void SpriteRendererSetColor(Object& renderer, const ColorRGBAf& color) override;
    bool SpriteRendererGetPhysicsOutline(Object& gameObject, dynamic_array<dynamic_array<Vector2f>>& paths) override;
    int32_t RendererGetSortingLayerID(Object& renderer) override;
    int16_t RendererGetSortingOrder(Object& renderer) override;
    bool RendererGetWorldBounds(Object& gameObject, AABB& bounds) override;
    Object* FindMeshRenderer(Object& gameObject) override;
    void MeshRendererSetSharedMesh(Object& renderer, InstanceID mesh) override;
    int32_t RendererGetMaterialCount(Object& renderer) override;
    InstanceID RendererGetMaterial(Object& renderer, int32_t index) override;
    void RendererSetMaterial(Object& renderer, int32_t index, InstanceID material) override;
    // The skinning step in device mode.
    void UpdateMeshes() override;
};

// The page RegisterRenderersModule installs.
RendererPage& GetRendererPage();
