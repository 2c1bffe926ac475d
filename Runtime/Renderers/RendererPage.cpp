/*
 * Answers the engine's mesh-service calls about renderers by checking what class the passed object
 * really is and then forwarding to that renderer. Calls given a renderer test the object itself,
 * while calls given a game object first look up a component on it. When the test or lookup fails,
 * the colour and sorting getters fall back to the base answer, the other queries return zero, null
 * or false, and the setters do nothing. The per-frame mesh update is passed on to the skinning
 * step.
 */
#include "Runtime/Renderers/RendererPage.h"

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SkinnedMeshes.h"
#include "Runtime/Renderers/SpriteRenderer.h"

namespace
{
// The record's range test, not a cast: the object may be any Object a script holds.
template <class T> T* AsClass(Object& object)
{
    return object.IsDerivedFrom(T::GetClassRecordStatic()) ? static_cast<T*>(&object) : nullptr;
}
} // namespace

ColorRGBAf RendererPage::SpriteRendererGetColor(Object& renderer)
{
    SpriteRenderer* sprite = AsClass<SpriteRenderer>(renderer);
    // The qualified name calls the base version directly; an unqualified call would dispatch back
    // to this override and recurse.
    return sprite != nullptr ? sprite->GetColor() : MeshServices::SpriteRendererGetColor(renderer);
}

void RendererPage::SpriteRendererSetColor(Object& renderer, const ColorRGBAf& color)
{
    if (SpriteRenderer* sprite = AsClass<SpriteRenderer>(renderer))
        sprite->SetColor(color);
}

bool RendererPage::SpriteRendererGetPhysicsOutline(Object& gameObject, dynamic_array<dynamic_array<Vector2f>>& paths)
{
    // The outline a polygon collider fits itself to.
    constexpr int kColliderAlphaTolerance = 200;
    constexpr float kColliderDetail = 0.25f;
    // Cleared before any test, so a false return leaves an empty list and not the paths of an
    // earlier call.
    paths.clear();
    GameObject* owner = AsClass<GameObject>(gameObject);
    auto* renderer =
        owner != nullptr ? static_cast<SpriteRenderer*>(owner->QueryComponentByType(SpriteRenderer::GetClassRecordStatic())) : nullptr;
    Sprite* sprite =
        renderer != nullptr && renderer->GetSprite() != 0 ? static_cast<Sprite*>(PPtr<Sprite>(renderer->GetSprite())) : nullptr;
    // A wrong object class, a missing component and an unset sprite all end up here as null.
    if (sprite == nullptr)
        return false;
    sprite->GenerateOutline(kColliderAlphaTolerance, true, paths, 0, kColliderDetail);
    return true;
}

int32_t RendererPage::RendererGetSortingLayerID(Object& renderer)
{
    Renderer* data = AsClass<Renderer>(renderer);
    return data != nullptr ? data->GetSortingLayerID() : MeshServices::RendererGetSortingLayerID(renderer);
}

int16_t RendererPage::RendererGetSortingOrder(Object& renderer)
{
    Renderer* data = AsClass<Renderer>(renderer);
    return data != nullptr ? data->GetSortingOrder() : MeshServices::RendererGetSortingOrder(renderer);
}

bool RendererPage::RendererGetWorldBounds(Object& gameObject, AABB& bounds)
{
    GameObject* owner = AsClass<GameObject>(gameObject);
    auto* renderer = owner != nullptr ? static_cast<Renderer*>(owner->QueryComponentByType(Renderer::GetClassRecordStatic())) : nullptr;
    if (renderer == nullptr)
        return false;
    bounds = renderer->GetWorldAABB();
    const Vector3f& extent = bounds.m_Extent;
    // One positive axis is enough: a flat box with extent (1, 1, 0) answers true, and only a box
    // without size answers false. The bounds are written in both cases.
    return extent.x > 0.0f || extent.y > 0.0f || extent.z > 0.0f;
}

Object* RendererPage::FindMeshRenderer(Object& gameObject)
{
    GameObject* owner = AsClass<GameObject>(gameObject);
    return owner != nullptr ? owner->QueryComponentByType(MeshRenderer::GetClassRecordStatic()) : nullptr;
}

void RendererPage::MeshRendererSetSharedMesh(Object& renderer, InstanceID mesh)
{
    if (MeshRenderer* meshRenderer = AsClass<MeshRenderer>(renderer))
        meshRenderer->SetSharedMesh(mesh);
}

int32_t RendererPage::RendererGetMaterialCount(Object& renderer)
{
    Renderer* data = AsClass<Renderer>(renderer);
    return data != nullptr ? data->GetMaterialCount() : 0;
}

InstanceID RendererPage::RendererGetMaterial(Object& renderer, int32_t index)
{
    Renderer* data = AsClass<Renderer>(renderer);
    // With two materials, indices 0 and 1 are read, while -1 and 2 give 0, the same answer as for
    // an object that is no renderer.
    return data != nullptr && index >= 0 && index < data->GetMaterialCount() ? data->GetMaterial(index) : 0;
}

void RendererPage::RendererSetMaterial(Object& renderer, int32_t index, InstanceID material)
{
    Renderer* data = AsClass<Renderer>(renderer);
    if (data != nullptr && index >= 0 && index < data->GetMaterialCount())
        data->SetMaterial(index, material);
}

void RendererPage::UpdateMeshes()
{
    UpdateSkinnedMeshes(true, nullptr);
}

RendererPage& GetRendererPage()
{
    // Built on the first call; later calls return the same object, so its address tells whether
    // this page is the one installed.
    static RendererPage s_Page;
    return s_Page;
}
