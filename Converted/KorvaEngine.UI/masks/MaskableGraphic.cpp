// Bodies of the maskable graphic, written as converted code calls its
// callees.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "tarvic-program.h"

namespace
{
// Enum values handed to StencilMaterial as integers: keep the stencil as it is, pass on equality,
// write all four colour channels.
constexpr int32_t kMaskableStencilKeep = 0, kMaskableCompareEqual = 3, kMaskableColorWriteAll = 15;

bool MaskableIsNull(void* object, const TarvicMethodInfo* equality)
{
    // Defers to the engine's equality operator, so callers should use this test for components and
    // not compare the pointers themselves.
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, equality);
}

// The game object's Mask, or null.
KorvaEngine_UI_Mask* OwnMask(KorvaEngine_UI_MaskableGraphic* self, TarvicClass* maskClass, const TarvicMethodInfo* getComponent)
{
    // Searched afresh on each call and never cached, so a Mask added or removed at run time is
    // noticed by the next caller.
    return reinterpret_cast<KorvaEngine_UI_Mask*>(KorvaEngine_Component_GetComponent_Type(
        reinterpret_cast<KorvaEngine_Component*>(self), korva_api::TypeObjectOf(maskClass), getComponent));
}
} // namespace

TV_BODY(KorvaEngine_UI_MaskableGraphic_CullStateChangedEvent_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskableGraphic_CullStateChangedEvent_ctor);
    (void)method;
    // The type adds no state of its own; it is set up entirely as an event that carries one
    // boolean.
    KorvaEngine_Events_KorvaEvent_System_Boolean_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Boolean*>(self),
                                                      TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Boolean>::.ctor()));
}

TV_BODY(KorvaEngine_UI_MaskableGraphic_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskableGraphic_ctor);
    (void)method;
    // Starts out true so that the first GetModifiedMaterial computes the stencil depth and does
    // not trust the zero in a new object.
    self->m_ShouldRecalculateStencil = true;
    self->m_Maskable = true;
    auto* event = reinterpret_cast<KorvaEngine_UI_MaskableGraphic_CullStateChangedEvent*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.MaskableGraphic + CullStateChangedEvent)));
    KorvaEngine_UI_MaskableGraphic_CullStateChangedEvent_ctor(event,
                                                              TV_METHOD(KorvaEngine.UI.MaskableGraphic + CullStateChangedEvent::.ctor()));
    self->m_OnCullStateChanged = event;
    // Scratch space for the four corners of a rectangle. get_rootCanvasRect indexes it from 0 to
    // 3, so its length must not shrink.
    self->m_Corners = reinterpret_cast<decltype(self->m_Corners)>(tarvic::vm::Array::NewSpecific(TV_CLASS(KorvaEngine.Vector3[]), 4));
    // The base constructor runs last, after this class has set its own fields.
    KorvaEngine_UI_Graphic_ctor(reinterpret_cast<KorvaEngine_UI_Graphic*>(self), TV_METHOD(KorvaEngine.UI.Graphic::.ctor()));
}

TV_BODY(KorvaEngine_UI_MaskableGraphic_get_onCullStateChanged)
{
    (void)method;
    return self->m_OnCullStateChanged;
}

TV_BODY(KorvaEngine_UI_MaskableGraphic_set_onCullStateChanged)
{
    (void)method;
    // Replaces the whole event object, along with its listeners. UpdateCull passes whatever is
    // stored here straight to Invoke.
    self->m_OnCullStateChanged = value;
}

TV_BODY(KorvaEngine_UI_MaskableGraphic_get_maskable)
{
    (void)method;
    return korva_api::StoredBool(self->m_Maskable);
}

TV_BODY(KorvaEngine_UI_MaskableGraphic_set_maskable)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskableGraphic_set_maskable);
    (void)method;
    // An unchanged value returns early, so the depth is not computed again and no material is
    // rebuilt.
    if (korva_api::StoredBool(self->m_Maskable) == value)
        return;
    self->m_Maskable = value;
    // The flag decides whether the depth is looked up or forced to 0, so the cached depth is stale
    // now. Only the stencil side is refreshed here; the rect mask parent takes the new flag into
    // account the next time UpdateClipParent runs.
    self->m_ShouldRecalculateStencil = true;
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetMaterialDirty()));
}

TV_BODY(KorvaEngine_UI_MaskableGraphic_GetModifiedMaterial)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskableGraphic_GetModifiedMaterial);
    (void)method;
    // Finding the depth means walking the hierarchy, so the result is kept in m_StencilValue. Any
    // code that changes the parents, the canvas, the active state or the maskable flag has to set
    // m_ShouldRecalculateStencil and mark the material dirty, or the old depth stays in use.
    if (self->m_ShouldRecalculateStencil)
    {
        KorvaEngine_Transform* transform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                               TV_METHOD(KorvaEngine.Component::get_transform()));
        KorvaEngine_Transform* root = KorvaEngine_UI_MaskUtilities_FindRootSortOverrideCanvas(
            transform, TV_METHOD(KorvaEngine.UI.MaskUtilities::FindRootSortOverrideCanvas(KorvaEngine.Transform)));
        // A graphic that is not maskable gets depth 0, which the test below treats the same as
        // having no mask above it.
        self->m_StencilValue =
            korva_api::StoredBool(self->m_Maskable)
                ? KorvaEngine_UI_MaskUtilities_GetStencilDepth(
                      transform, root,
                      TV_METHOD(KorvaEngine.UI.MaskUtilities::GetStencilDepth(KorvaEngine.Transform, KorvaEngine.Transform)))
                : 0;
        self->m_ShouldRecalculateStencil = false;
    }
    KorvaEngine_UI_Mask* mask = OwnMask(self, TV_CLASS(KorvaEngine.UI.Mask), TV_METHOD(KorvaEngine.Component::GetComponent(System.Type)));
    // Two cases leave the material alone: no mask applies, or this object carries an active Mask,
    // which sets up the stencil state itself in its own GetModifiedMaterial. A Mask that is
    // present but inactive does not count, and the graphic is then masked like any other.
    if (self->m_StencilValue <= 0 ||
        (!MaskableIsNull(mask, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) &&
         korva_api::CallVirtual<bool>(mask, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive()))))
        return baseMaterial;
    // One low bit for each enclosing mask: depth 1 gives 1, depth 3 gives (1 << 3) - 1 = 7. This
    // is the value nested masks leave in the stencil where they all overlap.
    const int32_t bits = (1 << self->m_StencilValue) - 1;
    // Draws only where the bits under the read mask equal the full pattern. With Keep and a write
    // mask of 0 the stencil is not altered, so siblings drawn later see the same mask.
    KorvaEngine_Material* material = KorvaEngine_UI_StencilMaterial_Add_Material_Int32_StencilOp_CompareFunction_ColorWriteMask_Int32_Int32(
        baseMaterial, bits, kMaskableStencilKeep, kMaskableCompareEqual, kMaskableColorWriteAll, bits, 0,
        TV_METHOD(KorvaEngine.UI.StencilMaterial::Add(KorvaEngine.Material, System.Int32, KorvaEngine.Rendering.StencilOp,
                                                      KorvaEngine.Rendering.CompareFunction, KorvaEngine.Rendering.ColorWriteMask,
                                                      System.Int32, System.Int32)));
    // The old material is given back only after the new one was taken. If both are the same cached
    // entry, it keeps at least one user throughout and is not destroyed and built again.
    KorvaEngine_UI_StencilMaterial_Remove(self->m_MaskMaterial, TV_METHOD(KorvaEngine.UI.StencilMaterial::Remove(KorvaEngine.Material)));
    self->m_MaskMaterial = material;
    return material;
}

TV_BODY(KorvaEngine_UI_MaskableGraphic_Cull)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskableGraphic_Cull);
    (void)method;
    KorvaEngine_CanvasRenderer* renderer = KorvaEngine_UI_Graphic_get_canvasRenderer(
        reinterpret_cast<KorvaEngine_UI_Graphic*>(self), TV_METHOD(KorvaEngine.UI.Graphic::get_canvasRenderer()));
    // A renderer that has not moved keeps its present cull state, whatever arguments are passed.
    if (!KorvaEngine_CanvasRenderer_get_hasMoved(renderer, TV_METHOD(KorvaEngine.CanvasRenderer::get_hasMoved())))
        return;
    // A local copy, because Overlaps takes the rectangle by address.
    KorvaEngine_Rect rect = clipRect;
    // An invalid clip rectangle means nothing can be visible, so the graphic is culled at once and
    // its canvas rectangle is not computed. Otherwise it is culled only when the two rectangles do
    // not overlap.
    const bool cull =
        !validRect ||
        !KorvaEngine_Rect_Overlaps_Rect_Boolean(
            &rect, KorvaEngine_UI_MaskableGraphic_get_rootCanvasRect(self, TV_METHOD(KorvaEngine.UI.MaskableGraphic::get_rootCanvasRect())),
            true, TV_METHOD(KorvaEngine.Rect::Overlaps(KorvaEngine.Rect, System.Boolean)));
    KorvaEngine_UI_MaskableGraphic_UpdateCull(self, cull, TV_METHOD(KorvaEngine.UI.MaskableGraphic::UpdateCull(System.Boolean)));
}

// The event hears of each change, then the graphic rebuilds once it is drawn again.
TV_BODY(KorvaEngine_UI_MaskableGraphic_UpdateCull)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskableGraphic_UpdateCull);
    (void)method;
    KorvaEngine_CanvasRenderer* renderer = KorvaEngine_UI_Graphic_get_canvasRenderer(
        reinterpret_cast<KorvaEngine_UI_Graphic*>(self), TV_METHOD(KorvaEngine.UI.Graphic::get_canvasRenderer()));
    // The old state has to be read before the next line overwrites it, or no change would ever be
    // detected.
    const bool changed = KorvaEngine_CanvasRenderer_get_cull(renderer, TV_METHOD(KorvaEngine.CanvasRenderer::get_cull())) != cull;
    KorvaEngine_CanvasRenderer_set_cull(renderer, cull, TV_METHOD(KorvaEngine.CanvasRenderer::set_cull(System.Boolean)));
    if (!changed)
        return;
    // Listeners run after the renderer has been switched, so one that reads the cull state back
    // finds the new value. True means the graphic has just been hidden.
    KorvaEngine_Events_KorvaEvent_System_Boolean_Invoke(
        reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Boolean*>(self->m_OnCullStateChanged), cull,
        TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Boolean>::Invoke(System.Boolean)));
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()));
}

TV_BODY(KorvaEngine_UI_MaskableGraphic_SetClipRect)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskableGraphic_SetClipRect);
    (void)method;
    KorvaEngine_CanvasRenderer* renderer = KorvaEngine_UI_Graphic_get_canvasRenderer(
        reinterpret_cast<KorvaEngine_UI_Graphic*>(self), TV_METHOD(KorvaEngine.UI.Graphic::get_canvasRenderer()));
    // When validRect is false the rectangle is ignored and clipping is turned off, which also
    // removes a rectangle set by an earlier call.
    if (validRect)
        KorvaEngine_CanvasRenderer_EnableRectClipping(renderer, clipRect,
                                                      TV_METHOD(KorvaEngine.CanvasRenderer::EnableRectClipping(KorvaEngine.Rect)));
    else
        KorvaEngine_CanvasRenderer_DisableRectClipping(renderer, TV_METHOD(KorvaEngine.CanvasRenderer::DisableRectClipping()));
}

TV_BODY(KorvaEngine_UI_MaskableGraphic_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskableGraphic_OnEnable);
    (void)method;
    // The base class is enabled first, then the state that depends on the hierarchy is renewed.
    KorvaEngine_UI_Graphic_OnEnable(reinterpret_cast<KorvaEngine_UI_Graphic*>(self), TV_METHOD(KorvaEngine.UI.Graphic::OnEnable()));
    // The parents may have changed while the graphic was disabled, and the handlers for such
    // changes return early in that state. The depth is therefore always computed again after
    // enabling.
    self->m_ShouldRecalculateStencil = true;
    KorvaEngine_UI_MaskableGraphic_UpdateClipParent(self, TV_METHOD(KorvaEngine.UI.MaskableGraphic::UpdateClipParent()));
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetMaterialDirty()));
    // Only an object with its own Mask, active or not, affects the stencil depth of others, so
    // plain graphics skip the notification.
    if (!MaskableIsNull(OwnMask(self, TV_CLASS(KorvaEngine.UI.Mask), TV_METHOD(KorvaEngine.Component::GetComponent(System.Type))),
                        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        KorvaEngine_UI_MaskUtilities_NotifyStencilStateChanged(
            reinterpret_cast<KorvaEngine_Component*>(self),
            TV_METHOD(KorvaEngine.UI.MaskUtilities::NotifyStencilStateChanged(KorvaEngine.Component)));
}

TV_BODY(KorvaEngine_UI_MaskableGraphic_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskableGraphic_OnDisable);
    (void)method;
    KorvaEngine_UI_Graphic_OnDisable(reinterpret_cast<KorvaEngine_UI_Graphic*>(self), TV_METHOD(KorvaEngine.UI.Graphic::OnDisable()));
    // Marks the depth as stale, so a value from before the disable is not reused.
    self->m_ShouldRecalculateStencil = true;
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetMaterialDirty()));
    // Once IsActive reports false, this finds no new parent, so the graphic is taken off the old
    // rect mask's list and any culling is lifted.
    KorvaEngine_UI_MaskableGraphic_UpdateClipParent(self, TV_METHOD(KorvaEngine.UI.MaskableGraphic::UpdateClipParent()));
    KorvaEngine_UI_StencilMaterial_Remove(self->m_MaskMaterial, TV_METHOD(KorvaEngine.UI.StencilMaterial::Remove(KorvaEngine.Material)));
    // Cleared right after the release; otherwise the next GetModifiedMaterial would give the same
    // material back a second time.
    self->m_MaskMaterial = nullptr;
    if (!MaskableIsNull(OwnMask(self, TV_CLASS(KorvaEngine.UI.Mask), TV_METHOD(KorvaEngine.Component::GetComponent(System.Type))),
                        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        KorvaEngine_UI_MaskUtilities_NotifyStencilStateChanged(
            reinterpret_cast<KorvaEngine_Component*>(self),
            TV_METHOD(KorvaEngine.UI.MaskUtilities::NotifyStencilStateChanged(KorvaEngine.Component)));
}

TV_BODY(KorvaEngine_UI_MaskableGraphic_OnTransformParentChanged)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskableGraphic_OnTransformParentChanged);
    (void)method;
    KorvaEngine_UI_Graphic_OnTransformParentChanged(reinterpret_cast<KorvaEngine_UI_Graphic*>(self),
                                                    TV_METHOD(KorvaEngine.UI.Graphic::OnTransformParentChanged()));
    // An inactive graphic can skip the rest, because OnEnable does all three steps again.
    if (!KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(self),
                                                      TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled())))
        return;
    // A new parent can bring a different number of masks above as well as a different rect mask,
    // so both the stencil depth and the clip parent are renewed.
    self->m_ShouldRecalculateStencil = true;
    KorvaEngine_UI_MaskableGraphic_UpdateClipParent(self, TV_METHOD(KorvaEngine.UI.MaskableGraphic::UpdateClipParent()));
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetMaterialDirty()));
}

// Empty on purpose: stencil changes reach this class through RecalculateMasking.
TV_BODY(KorvaEngine_UI_MaskableGraphic_ParentMaskStateChanged)
{
    (void)method;
    (void)self;
}

TV_BODY(KorvaEngine_UI_MaskableGraphic_OnCanvasHierarchyChanged)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskableGraphic_OnCanvasHierarchyChanged);
    (void)method;
    KorvaEngine_UI_Graphic_OnCanvasHierarchyChanged(reinterpret_cast<KorvaEngine_UI_Graphic*>(self),
                                                    TV_METHOD(KorvaEngine.UI.Graphic::OnCanvasHierarchyChanged()));
    // The same shortcut as for a changed parent: OnEnable catches up later.
    if (!KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(self),
                                                      TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled())))
        return;
    // The depth is counted up to a root canvas, so a change among the canvases can alter it even
    // when this object's direct parent stays the same.
    self->m_ShouldRecalculateStencil = true;
    KorvaEngine_UI_MaskableGraphic_UpdateClipParent(self, TV_METHOD(KorvaEngine.UI.MaskableGraphic::UpdateClipParent()));
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetMaterialDirty()));
}

TV_BODY(KorvaEngine_UI_MaskableGraphic_get_rootCanvasRect)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskableGraphic_get_rootCanvasRect);
    (void)method;
    auto* graphic = reinterpret_cast<KorvaEngine_UI_Graphic*>(self);
    // Overwrites m_Corners on each call. The array is shared scratch space, so its contents should
    // not be relied on after another call to this getter.
    KorvaEngine_RectTransform_FillWorldCorners(
        KorvaEngine_UI_Graphic_get_rectTransform(graphic, TV_METHOD(KorvaEngine.UI.Graphic::get_rectTransform())), self->m_Corners,
        TV_METHOD(KorvaEngine.RectTransform::FillWorldCorners(KorvaEngine.Vector3[])));
    auto* corners =
        reinterpret_cast<KorvaEngine_Vector3*>(tarvic::vm::Array::GetFirstElementAddress(reinterpret_cast<TarvicArray*>(self->m_Corners)));
    KorvaEngine_Canvas* canvas = KorvaEngine_UI_Graphic_get_canvas(graphic, TV_METHOD(KorvaEngine.UI.Graphic::get_canvas()));
    // Without a canvas the corners stay in world space, and the rectangle is built from those.
    if (!MaskableIsNull(canvas, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
    {
        KorvaEngine_Transform* rootTransform =
            KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(KorvaEngine_Canvas_get_rootCanvas(
                                                    canvas, TV_METHOD(KorvaEngine.Canvas::get_rootCanvas()))),
                                                TV_METHOD(KorvaEngine.Component::get_transform()));
        // Converts each corner in place from world space to the root canvas's local space, so that
        // the result can be compared with clip rectangles given in that space.
        for (int32_t i = 0; i < 4; ++i)
            corners[i] = KorvaEngine_Transform_InverseTransformPoint(
                rootTransform, corners[i], TV_METHOD(KorvaEngine.Transform::InverseTransformPoint(KorvaEngine.Vector3)));
    }
    KorvaEngine_Rect rect{};
    // Built from two opposite corners, 0 and 2. With corner 0 at (-50, -20) and corner 2 at (50,
    // 20) the result starts at (-50, -20) and is 100 wide and 40 high. A mirrored axis makes the
    // matching size negative.
    rect.m_XMin = corners[0].x;
    rect.m_YMin = corners[0].y;
    rect.m_Width = corners[2].x - corners[0].x;
    rect.m_Height = corners[2].y - corners[0].y;
    return rect;
}

TV_BODY(KorvaEngine_UI_MaskableGraphic_UpdateClipParent)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskableGraphic_UpdateClipParent);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    const TarvicMethodInfo* isActive = TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive());
    // Stays null when the graphic is not maskable or not active, which makes the code below treat
    // it as having left its rect mask.
    KorvaEngine_UI_RectMask2D* newParent = nullptr;
    if (korva_api::StoredBool(self->m_Maskable) && korva_api::CallVirtual<bool>(self, isActive))
        newParent = KorvaEngine_UI_MaskUtilities_GetRectMaskForClippable(
            reinterpret_cast<System_Object*>(self),
            TV_METHOD(KorvaEngine.UI.MaskUtilities::GetRectMaskForClippable(KorvaEngine.UI.IClippable)));
    const bool newAlive = !MaskableIsNull(newParent, equality);
    // A mask that exists but is inactive must not clip, so finding a parent and registering with
    // it are decided separately.
    const bool newActive = newAlive && korva_api::CallVirtual<bool>(newParent, isActive);
    // The old parent is left if the new one is different, missing or inactive. Moving from mask A
    // to an active mask B removes the graphic from A, lifts the culling, adds it to B and stores
    // B. If the parent is still A and active, this block is skipped.
    if (!MaskableIsNull(self->m_ParentMask, equality) &&
        (!KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(newParent),
                                         reinterpret_cast<KorvaEngine_Object*>(self->m_ParentMask), equality) ||
         !newActive))
    {
        KorvaEngine_UI_RectMask2D_RemoveClippable(self->m_ParentMask, reinterpret_cast<System_Object*>(self),
                                                  TV_METHOD(KorvaEngine.UI.RectMask2D::RemoveClippable(KorvaEngine.UI.IClippable)));
        // The old mask will no longer update this graphic, so a graphic it had culled would stay
        // hidden unless shown again here.
        KorvaEngine_UI_MaskableGraphic_UpdateCull(self, false, TV_METHOD(KorvaEngine.UI.MaskableGraphic::UpdateCull(System.Boolean)));
    }
    // Runs on each call while the parent is active, even when the parent has not changed, so the
    // same graphic can be passed to AddClippable repeatedly.
    if (newActive)
        KorvaEngine_UI_RectMask2D_AddClippable(newParent, reinterpret_cast<System_Object*>(self),
                                               TV_METHOD(KorvaEngine.UI.RectMask2D::AddClippable(KorvaEngine.UI.IClippable)));
    // Stored even when the new parent is inactive, so the next call still has it to compare
    // against.
    self->m_ParentMask = newParent;
}

TV_BODY(KorvaEngine_UI_MaskableGraphic_RecalculateClipping)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskableGraphic_RecalculateClipping);
    (void)method;
    // Lets a rect mask or the mask utilities ask for the clip parent to be looked up again; the
    // stencil depth is left alone.
    KorvaEngine_UI_MaskableGraphic_UpdateClipParent(self, TV_METHOD(KorvaEngine.UI.MaskableGraphic::UpdateClipParent()));
}

TV_BODY(KorvaEngine_UI_MaskableGraphic_RecalculateMasking)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskableGraphic_RecalculateMasking);
    (void)method;
    // Set before the material is marked dirty, so whenever the rebuild comes, GetModifiedMaterial
    // counts the masks again.
    self->m_ShouldRecalculateStencil = true;
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetMaterialDirty()));
}

TV_BODY(KorvaEngine_UI_MaskableGraphic_KorvaEngine_UI_IClippable_get_gameObject)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskableGraphic_KorvaEngine_UI_IClippable_get_gameObject);
    (void)method;
    // Gives code that knows this object only as a clippable the game object it sits on.
    return KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(self),
                                                TV_METHOD(KorvaEngine.Component::get_gameObject()));
}

TV_BODY(KorvaEngine_UI_MaskableGraphic_KorvaEngine_UI_IClippable_get_rectTransform)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskableGraphic_KorvaEngine_UI_IClippable_get_rectTransform);
    (void)method;
    // Uses the base graphic's accessor, so clipping code and get_rootCanvasRect work from the same
    // rect transform.
    return KorvaEngine_UI_Graphic_get_rectTransform(reinterpret_cast<KorvaEngine_UI_Graphic*>(self),
                                                    TV_METHOD(KorvaEngine.UI.Graphic::get_rectTransform()));
}
