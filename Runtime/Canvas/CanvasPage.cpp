/*
 * Answers the canvas, canvas group and canvas renderer calls of the service interface by
 * forwarding them to the real objects. Callers pass plain Objects, so each such call first narrows
 * its argument with one of the helpers below; on a mismatch setters do nothing and getters return
 * a fixed fallback. Materials are passed on as instance IDs, textures as device IDs and meshes as
 * data views, so those calls translate before they forward. The page has no state of its own here,
 * and RegisterCanvasModule installs its single instance.
 */
#include "Runtime/Canvas/CanvasPage.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Canvas/RectTransformUtility.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/ObjectQueries.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Materials/Material.h"

namespace
{
// Takes a pointer, unlike the two helpers below, because some callers have an optional canvas:
// null goes in and null comes out.
UI::Canvas* AsCanvas(Object* object)
{
    return dynamic_cast<UI::Canvas*>(object);
}

UI::CanvasGroup* AsGroup(Object& object)
{
    return dynamic_cast<UI::CanvasGroup*>(&object);
}

UI::CanvasRenderer* AsRenderer(Object& object)
{
    // The record's range test, not a cast: the object may be any Object a script holds.
    return object.IsDerivedFrom(UI::CanvasRenderer::GetClassRecordStatic()) ? static_cast<UI::CanvasRenderer*>(&object) : nullptr;
}

// Null becomes ID 0, so callers can pass on an absent camera or material without a test of their
// own.
InstanceID IDOf(Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}
} // namespace

int32_t CanvasPage::GetRenderMode(Object& canvas)
{
    UI::Canvas* found = AsCanvas(&canvas);
    // An object that is not a canvas gets the base class's answer here, not a fixed value as in
    // the other getters.
    return found != nullptr ? found->GetRenderMode() : CanvasServices::GetRenderMode(canvas);
}

InstanceID CanvasPage::GetWorldCamera(Object& canvas)
{
    UI::Canvas* found = AsCanvas(&canvas);
    // 0 stands for two cases: the object is not a canvas, or the canvas has no camera.
    return found != nullptr ? IDOf(found->GetCamera()) : 0;
}

void CanvasPage::SetScaleFactor(Object& canvas, float value)
{
    // A wrong object type is ignored silently; the other setters of this page follow the same
    // rule.
    if (UI::Canvas* found = AsCanvas(&canvas))
        found->SetScaleFactor(value);
}

void CanvasPage::SetReferencePixelsPerUnit(Object& canvas, float value)
{
    if (UI::Canvas* found = AsCanvas(&canvas))
        found->SetReferencePixelsPerUnit(value);
}

bool CanvasPage::GetPixelPerfect(Object& canvas)
{
    UI::Canvas* found = AsCanvas(&canvas);
    return found != nullptr && found->GetPixelPerfect();
}

void CanvasPage::SetOverrideSorting(Object& canvas, bool value)
{
    if (UI::Canvas* found = AsCanvas(&canvas))
        found->SetOverrideSorting(value);
}

void CanvasPage::SetSortingOrder(Object& canvas, int16_t order)
{
    if (UI::Canvas* found = AsCanvas(&canvas))
        found->SetSortingOrder(order);
}

int32_t CanvasPage::GetTargetDisplay(Object& canvas)
{
    // The fallback 0 cannot be told from a canvas whose target display is 0.
    UI::Canvas* found = AsCanvas(&canvas);
    return found != nullptr ? found->GetTargetDisplay() : 0;
}

int32_t CanvasPage::GetSortingLayerID(Object& canvas)
{
    UI::Canvas* found = AsCanvas(&canvas);
    return found != nullptr ? found->GetSortingLayerID() : 0;
}

void CanvasPage::SetSortingLayerID(Object& canvas, int32_t id)
{
    if (UI::Canvas* found = AsCanvas(&canvas))
        found->SetSortingLayerID(id);
}

Object* CanvasPage::GetDefaultCanvasMaterial()
{
    return UI::Canvas::GetDefaultCanvasMaterial();
}

Object* CanvasPage::GetETC1SupportedCanvasMaterial()
{
    return UI::Canvas::GetETC1SupportedCanvasMaterial();
}

Object* CanvasPage::GetParentCanvas(Object& canvas)
{
    UI::Canvas* found = AsCanvas(&canvas);
    return found != nullptr ? found->GetParentCanvas() : nullptr;
}

bool CanvasPage::GetOverrideSorting(Object& canvas)
{
    UI::Canvas* found = AsCanvas(&canvas);
    return found != nullptr && found->GetOverrideSorting();
}

int16_t CanvasPage::GetSortingOrder(Object& canvas)
{
    UI::Canvas* found = AsCanvas(&canvas);
    return found != nullptr ? found->GetSortingOrder() : 0;
}

float CanvasPage::GetScaleFactor(Object& canvas)
{
    UI::Canvas* found = AsCanvas(&canvas);
    // The fallback is 0, not 1, so a caller that divides by the scale has to know that it holds a
    // canvas.
    return found != nullptr ? found->GetScaleFactor() : 0.0f;
}

float CanvasPage::GetReferencePixelsPerUnit(Object& canvas)
{
    UI::Canvas* found = AsCanvas(&canvas);
    return found != nullptr ? found->GetReferencePixelsPerUnit() : 0.0f;
}

int32_t CanvasPage::GetRenderOrder(Object& canvas)
{
    UI::Canvas* found = AsCanvas(&canvas);
    // The order is asked of the canvas manager, not of the canvas itself.
    return found != nullptr ? GetCanvasManager().GetRenderOrder(*found) : 0;
}

void CanvasPage::SetAlpha(Object& group, float alpha)
{
    // The group itself clamps the value, ignores NaN and sends the change message, so nothing is
    // checked here.
    if (UI::CanvasGroup* found = AsGroup(group))
        found->SetAlpha(alpha);
}

float CanvasPage::GetAlpha(Object& group)
{
    UI::CanvasGroup* found = AsGroup(group);
    // An object that is not a group reads as alpha 0, although a group reset to its defaults has
    // alpha 1.
    return found != nullptr ? found->GetAlpha() : 0.0f;
}

bool CanvasPage::GetInteractable(Object& group)
{
    UI::CanvasGroup* found = AsGroup(group);
    return found != nullptr && found->GetInteractable();
}

bool CanvasPage::GetBlocksRaycasts(Object& group)
{
    UI::CanvasGroup* found = AsGroup(group);
    return found != nullptr && found->GetBlocksRaycasts();
}

bool CanvasPage::GetIgnoreParentGroups(Object& group)
{
    UI::CanvasGroup* found = AsGroup(group);
    return found != nullptr && found->GetIgnoreParentGroups();
}

void CanvasPage::SetColor(Object& renderer, const ColorRGBAf& color)
{
    if (UI::CanvasRenderer* found = AsRenderer(renderer))
        found->SetColor(color);
}

ColorRGBAf CanvasPage::GetColor(Object& renderer)
{
    UI::CanvasRenderer* found = AsRenderer(renderer);
    return found != nullptr ? found->GetColor() : ColorRGBAf();
}

void CanvasPage::EnableRectClipping(Object& renderer, const Rectf& rect)
{
    if (UI::CanvasRenderer* found = AsRenderer(renderer))
        found->EnableRectClipping(rect);
}

void CanvasPage::DisableRectClipping(Object& renderer)
{
    if (UI::CanvasRenderer* found = AsRenderer(renderer))
        found->DisableRectClipping();
}

void CanvasPage::SetHasPopInstruction(Object& renderer, bool value)
{
    if (UI::CanvasRenderer* found = AsRenderer(renderer))
        found->SetHasPopInstruction(value);
}

void CanvasPage::SetMaterialCount(Object& renderer, int32_t count)
{
    if (UI::CanvasRenderer* found = AsRenderer(renderer))
        found->SetMaterialCount(count);
}

void CanvasPage::SetMaterial(Object& renderer, Object* material, int32_t index)
{
    // The renderer is given the instance ID and not the pointer; a null material arrives as ID 0.
    // The index is passed on unchecked, as in SetPopMaterial.
    if (UI::CanvasRenderer* found = AsRenderer(renderer))
        found->SetMaterial(IDOf(material), index);
}

void CanvasPage::SetPopMaterialCount(Object& renderer, int32_t count)
{
    if (UI::CanvasRenderer* found = AsRenderer(renderer))
        found->SetPopMaterialCount(count);
}

void CanvasPage::SetPopMaterial(Object& renderer, Object* material, int32_t index)
{
    if (UI::CanvasRenderer* found = AsRenderer(renderer))
        found->SetPopMaterial(IDOf(material), index);
}

void CanvasPage::SetTexture(Object& renderer, Object* texture)
{
    UI::CanvasRenderer* found = AsRenderer(renderer);
    if (found == nullptr)
        return;
    if (texture == nullptr)
    {
        // Null clears the texture: device ID 0, a default-constructed size and the alpha-only flag
        // off.
        found->SetTexture(0, Vector4f(), false);
        return;
    }
    TextureServices& textures = GetTextureServices();
    const Vector2f texel = textures.TextureGetTexelSize(*texture);
    // The vector packs the texel size in x and y and the data size in z and w: a texture with 256
    // by 128 data has z 256 and w 128.
    const Vector4f size(texel.x, texel.y, static_cast<float>(textures.TextureGetDataWidth(*texture)),
                        static_cast<float>(textures.TextureGetDataHeight(*texture)));
    found->SetTexture(textures.TextureGetDeviceID(*texture), size, textures.TextureIsAlphaOnly(*texture));
}

void CanvasPage::SetAlphaTexture(Object& renderer, Object* texture)
{
    // Only the device ID is passed for the alpha texture, without size or format; null gives 0.
    if (UI::CanvasRenderer* found = AsRenderer(renderer))
        found->SetAlphaTexture(texture != nullptr ? GetTextureServices().TextureGetDeviceID(*texture) : 0);
}

void CanvasPage::SetMesh(Object& renderer, Object* mesh)
{
    UI::CanvasRenderer* found = AsRenderer(renderer);
    if (found == nullptr)
        return;
    MeshServices& meshes = GetMeshServices();
    // The view is null for a null mesh, and SetMeshData is still called then, with a null name
    // too, so the renderer is told that its mesh is gone.
    MeshDataView* view = mesh != nullptr ? meshes.MeshAcquireDataView(*mesh) : nullptr;
    found->SetMeshData(view, mesh != nullptr ? meshes.MeshGetName(*mesh) : nullptr);
    // Gives back the view acquired above, once SetMeshData has returned. An early return added
    // between the two would leave it unreleased.
    if (view != nullptr)
        view->Release();
}

void CanvasPage::Clear(Object& renderer)
{
    if (UI::CanvasRenderer* found = AsRenderer(renderer))
        found->Clear();
}

void CanvasPage::SetCull(Object& renderer, bool cull)
{
    if (UI::CanvasRenderer* found = AsRenderer(renderer))
        found->SetCull(cull);
}

int32_t CanvasPage::GetMaterialCount(Object& renderer)
{
    UI::CanvasRenderer* found = AsRenderer(renderer);
    return found != nullptr ? found->GetMaterialCount() : 0;
}

bool CanvasPage::GetCull(Object& renderer)
{
    UI::CanvasRenderer* found = AsRenderer(renderer);
    return found != nullptr && found->GetCull();
}

Object* CanvasPage::GetCanvas(Object& renderer)
{
    UI::CanvasRenderer* found = AsRenderer(renderer);
    GameObject* gameObject = found != nullptr ? found->GetGameObjectPtr() : nullptr;
    // The canvas is searched for from the renderer's game object through its parents at each call,
    // not read from a cached field. A renderer without a game object, or a search that finds
    // nothing, gives null.
    return gameObject != nullptr ? AsCanvas(FindExactComponentInParents(*gameObject, UI::Canvas::kClassID)) : nullptr;
}

int32_t CanvasPage::GetAbsoluteDepth(Object& renderer)
{
    UI::CanvasRenderer* found = AsRenderer(renderer);
    // The fallback is -1, which keeps a wrong object type apart from a depth of 0.
    return found != nullptr ? found->GetAbsoluteDepth() : -1;
}

uint16_t CanvasPage::GetChangeFlags(Object& renderer)
{
    UI::CanvasRenderer* found = AsRenderer(renderer);
    return found != nullptr ? found->GetDirtyFlags() : 0;
}

bool CanvasPage::RectangleContainsScreenPoint(UI::RectTransform* rectTransform, const Vector2f& screenPoint, Object* camera)
{
    // A camera argument that is null or is no Camera reaches the utility as a null camera.
    return RectTransformUtility::RectangleContainsScreenPoint(rectTransform, screenPoint, dynamic_cast<Camera*>(camera));
}

Vector2f CanvasPage::PixelAdjustPoint(const Vector2f& point, Transform* transform, Object* canvas)
{
    // A canvas argument of another type becomes null, just like an absent one; PixelAdjustRect
    // does the same.
    return RectTransformUtility::PixelAdjustPoint(point, transform, AsCanvas(canvas));
}

Rectf CanvasPage::PixelAdjustRect(UI::RectTransform* rectTransform, Object* canvas)
{
    return RectTransformUtility::PixelAdjustRect(rectTransform, AsCanvas(canvas));
}

CanvasPage& GetCanvasPage()
{
    // Constructed on the first call and the same object ever after. RemoveCanvasModule relies on
    // that when it compares addresses to see whether the page is installed.
    static CanvasPage s_Page;
    return s_Page;
}
