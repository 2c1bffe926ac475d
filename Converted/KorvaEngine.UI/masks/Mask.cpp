// Bodies of the stencil mask, written as converted code calls its callees.
// Each new cached material is taken before the previous one is released, so
// asking again for the same stencil state keeps the same material alive.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "tarvic-program.h"

namespace
{
// Enum values passed as plain integers to the StencilMaterial Add calls, so they have to stay
// equal to the engine's StencilOp and CompareFunction members.
constexpr int32_t kMaskStencilZero = 1, kMaskStencilReplace = 2, kMaskCompareEqual = 3, kMaskCompareAlways = 8;
// Colour writes are one bit per channel, so 15 enables all four channels and 0 lets a draw touch
// the stencil without showing anything.
constexpr int32_t kMaskColorWriteNone = 0, kMaskColorWriteAll = 15;
// Depths 0 to 7 are accepted, because each nesting level takes one bit of an 8-bit stencil; depth
// 7 uses the top bit, 128.
constexpr int32_t kMaskMaximumStencilDepth = 8;

bool MaskObjectIsNull(void* object, const TarvicMethodInfo* equality)
{
    // The engine's own equality operator decides what counts as null here, not a raw pointer
    // compare, so a non-null pointer can still be reported as null if that operator says so.
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, equality);
}

// Releases the held material and holds the new one.
void HoldMaterial(KorvaEngine_Material*& held, KorvaEngine_Material* material, const TarvicMethodInfo* remove)
{
    // The new material is an argument, so the caller's Add has already run by the time this Remove
    // runs. That order keeps a shared entry from dropping to no users in between. After OnDisable
    // the held pointer is null, and Remove is then called with null.
    KorvaEngine_UI_StencilMaterial_Remove(held, remove);
    held = material;
}
} // namespace

// Only the visibility flag gets a value of its own; the component caches and both materials are
// filled in later, on first use.
TV_BODY(KorvaEngine_UI_Mask_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Mask_ctor);
    (void)method;
    self->m_ShowMaskGraphic = true;
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

TV_BODY(KorvaEngine_UI_Mask_get_rectTransform)
{
    TV_METHOD_INIT(KorvaEngine_UI_Mask_get_rectTransform);
    (void)method;
    // Looked up once and then cached. The test is a plain pointer compare, so only a field that
    // was never filled, or whose lookup found nothing, triggers another search.
    if (self->m_RectTransform == nullptr)
        self->m_RectTransform = reinterpret_cast<KorvaEngine_RectTransform*>(KorvaEngine_Component_GetComponent_Type(
            reinterpret_cast<KorvaEngine_Component*>(self), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.RectTransform)),
            TV_METHOD(KorvaEngine.Component::GetComponent(System.Type))));
    return self->m_RectTransform;
}

TV_BODY(KorvaEngine_UI_Mask_get_showMaskGraphic)
{
    (void)method;
    return korva_api::StoredBool(self->m_ShowMaskGraphic);
}

TV_BODY(KorvaEngine_UI_Mask_set_showMaskGraphic)
{
    TV_METHOD_INIT(KorvaEngine_UI_Mask_set_showMaskGraphic);
    (void)method;
    // Setting the same value again returns early, which avoids a needless material rebuild.
    if (korva_api::StoredBool(self->m_ShowMaskGraphic) == value)
        return;
    self->m_ShowMaskGraphic = value;
    // The flag only takes effect through the colour mask chosen in GetModifiedMaterial, so the
    // graphic has to be marked dirty for the change to be seen.
    KorvaEngine_UI_Graphic* graphic = KorvaEngine_UI_Mask_get_graphic(self, TV_METHOD(KorvaEngine.UI.Mask::get_graphic()));
    if (!MaskObjectIsNull(graphic, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        korva_api::CallVirtual<void>(graphic, TV_METHOD(KorvaEngine.UI.Graphic::SetMaterialDirty()));
}

TV_BODY(KorvaEngine_UI_Mask_get_graphic)
{
    TV_METHOD_INIT(KorvaEngine_UI_Mask_get_graphic);
    (void)method;
    // Cached in the same way as the rect transform. The result may still be null when the object
    // has no Graphic, so callers test it with MaskObjectIsNull before use.
    if (self->m_Graphic == nullptr)
        self->m_Graphic = reinterpret_cast<KorvaEngine_UI_Graphic*>(KorvaEngine_Component_GetComponent_Type(
            reinterpret_cast<KorvaEngine_Component*>(self), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.UI.Graphic)),
            TV_METHOD(KorvaEngine.Component::GetComponent(System.Type))));
    return self->m_Graphic;
}

TV_BODY(KorvaEngine_UI_Mask_MaskEnabled)
{
    TV_METHOD_INIT(KorvaEngine_UI_Mask_MaskEnabled);
    (void)method;
    // IsActive is dispatched virtually and comes first; when it is false the graphic is not looked
    // up at all. Without a graphic there is no shape to write into the stencil, so the mask counts
    // as disabled.
    return korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())) &&
           !MaskObjectIsNull(KorvaEngine_UI_Mask_get_graphic(self, TV_METHOD(KorvaEngine.UI.Mask::get_graphic())),
                             TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)));
}

// Deliberately does nothing: a call changes no state.
TV_BODY(KorvaEngine_UI_Mask_OnSiblingGraphicEnabledDisabled)
{
    (void)method;
    (void)self;
}

TV_BODY(KorvaEngine_UI_Mask_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_UI_Mask_OnEnable);
    (void)method;
    KorvaEngine_UI_Graphic* graphic = KorvaEngine_UI_Mask_get_graphic(self, TV_METHOD(KorvaEngine.UI.Mask::get_graphic()));
    if (!MaskObjectIsNull(graphic, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
    {
        // The pop instruction lets the renderer draw again after the children, which is when the
        // unmask material takes this mask's stencil bit back out. It is turned on before the
        // graphic is marked dirty; the pop material itself is supplied later by
        // GetModifiedMaterial.
        KorvaEngine_CanvasRenderer_set_hasPopInstruction(
            KorvaEngine_UI_Graphic_get_canvasRenderer(graphic, TV_METHOD(KorvaEngine.UI.Graphic::get_canvasRenderer())), true,
            TV_METHOD(KorvaEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)));
        korva_api::CallVirtual<void>(graphic, TV_METHOD(KorvaEngine.UI.Graphic::SetMaterialDirty()));
    }
    // Sent even when there is no graphic, so that components depending on the stencil state can
    // work out their depth again.
    KorvaEngine_UI_MaskUtilities_NotifyStencilStateChanged(
        reinterpret_cast<KorvaEngine_Component*>(self),
        TV_METHOD(KorvaEngine.UI.MaskUtilities::NotifyStencilStateChanged(KorvaEngine.Component)));
}

TV_BODY(KorvaEngine_UI_Mask_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_UI_Mask_OnDisable);
    (void)method;
    // Undoes what OnEnable and GetModifiedMaterial set up on the renderer; skipped when there is
    // no graphic.
    KorvaEngine_UI_Graphic* graphic = KorvaEngine_UI_Mask_get_graphic(self, TV_METHOD(KorvaEngine.UI.Mask::get_graphic()));
    if (!MaskObjectIsNull(graphic, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
    {
        korva_api::CallVirtual<void>(graphic, TV_METHOD(KorvaEngine.UI.Graphic::SetMaterialDirty()));
        KorvaEngine_CanvasRenderer* renderer =
            KorvaEngine_UI_Graphic_get_canvasRenderer(graphic, TV_METHOD(KorvaEngine.UI.Graphic::get_canvasRenderer()));
        KorvaEngine_CanvasRenderer_set_hasPopInstruction(renderer, false,
                                                         TV_METHOD(KorvaEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)));
        // Dropping the count to 0 detaches the unmask material from the renderer before that
        // material is released below.
        KorvaEngine_CanvasRenderer_set_popMaterialCount(renderer, 0,
                                                        TV_METHOD(KorvaEngine.CanvasRenderer::set_popMaterialCount(System.Int32)));
    }
    const TarvicMethodInfo* remove = TV_METHOD(KorvaEngine.UI.StencilMaterial::Remove(KorvaEngine.Material));
    // Passing null releases each material and clears its field, so a second disable cannot release
    // the same one twice.
    HoldMaterial(self->m_MaskMaterial, nullptr, remove);
    HoldMaterial(self->m_UnmaskMaterial, nullptr, remove);
    // Comes last, so listeners that react at once find this mask's materials and pop state already
    // gone.
    KorvaEngine_UI_MaskUtilities_NotifyStencilStateChanged(
        reinterpret_cast<KorvaEngine_Component*>(self),
        TV_METHOD(KorvaEngine.UI.MaskUtilities::NotifyStencilStateChanged(KorvaEngine.Component)));
}

TV_BODY(KorvaEngine_UI_Mask_IsRaycastLocationValid)
{
    TV_METHOD_INIT(KorvaEngine_UI_Mask_IsRaycastLocationValid);
    (void)method;
    // A mask that is not active must not block input, so every point is accepted.
    if (!KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(self),
                                                      TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled())))
        return true;
    // The test is against the rectangle only; the shape or transparency of the graphic plays no
    // part in it.
    return KorvaEngine_RectTransformUtility_RectangleContainsScreenPoint(
        KorvaEngine_UI_Mask_get_rectTransform(self, TV_METHOD(KorvaEngine.UI.Mask::get_rectTransform())), sp, eventCamera,
        TV_METHOD(KorvaEngine.RectTransformUtility::RectangleContainsScreenPoint(KorvaEngine.RectTransform, KorvaEngine.Vector2,
                                                                                 KorvaEngine.Camera)));
}

TV_BODY(KorvaEngine_UI_Mask_GetModifiedMaterial)
{
    TV_METHOD_INIT(KorvaEngine_UI_Mask_GetModifiedMaterial);
    (void)method;
    // MaskEnabled is called virtually, so an override can switch masking off. The base material is
    // handed back untouched and nothing is added to the stencil cache.
    if (!korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.UI.Mask::MaskEnabled())))
        return baseMaterial;
    KorvaEngine_Transform* transform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                           TV_METHOD(KorvaEngine.Component::get_transform()));
    KorvaEngine_Transform* rootSortCanvas = KorvaEngine_UI_MaskUtilities_FindRootSortOverrideCanvas(
        transform, TV_METHOD(KorvaEngine.UI.MaskUtilities::FindRootSortOverrideCanvas(KorvaEngine.Transform)));
    // Depth counts the masks above this one, up to the root canvas found just before; 0 means this
    // is the outermost mask.
    const int32_t depth = KorvaEngine_UI_MaskUtilities_GetStencilDepth(
        transform, rootSortCanvas, TV_METHOD(KorvaEngine.UI.MaskUtilities::GetStencilDepth(KorvaEngine.Transform, KorvaEngine.Transform)));
    // At depth 8 the bit would be 1 << 8 = 256, which does not fit an 8-bit stencil. The error is
    // logged against this game object and the graphic is drawn unmasked.
    if (depth >= kMaskMaximumStencilDepth)
    {
        KorvaEngine_DebugLog_LogError_Object_Object(
            reinterpret_cast<System_Object*>(TV_STR("Attempting to use a stencil mask with depth > 8")),
            reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                                       TV_METHOD(KorvaEngine.Component::get_gameObject()))),
            TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object, KorvaEngine.Object)));
        return baseMaterial;
    }
    // Applies to the mask material alone. With 0 the graphic still writes its shape to the stencil
    // but stays invisible; the unmask material never writes colour.
    const int32_t colourMask = korva_api::StoredBool(self->m_ShowMaskGraphic) ? kMaskColorWriteAll : kMaskColorWriteNone;
    const TarvicMethodInfo* remove = TV_METHOD(KorvaEngine.UI.StencilMaterial::Remove(KorvaEngine.Material));
    const TarvicMethodInfo* add5 =
        TV_METHOD(KorvaEngine.UI.StencilMaterial::Add(KorvaEngine.Material, System.Int32, KorvaEngine.Rendering.StencilOp,
                                                      KorvaEngine.Rendering.CompareFunction, KorvaEngine.Rendering.ColorWriteMask));
    const TarvicMethodInfo* add7 = TV_METHOD(KorvaEngine.UI.StencilMaterial::Add(
        KorvaEngine.Material, System.Int32, KorvaEngine.Rendering.StencilOp, KorvaEngine.Rendering.CompareFunction,
        KorvaEngine.Rendering.ColorWriteMask, System.Int32, System.Int32));
    // The graphic is used without another null test, relying on MaskEnabled having checked it
    // above.
    KorvaEngine_CanvasRenderer* renderer =
        KorvaEngine_UI_Graphic_get_canvasRenderer(KorvaEngine_UI_Mask_get_graphic(self, TV_METHOD(KorvaEngine.UI.Mask::get_graphic())),
                                                  TV_METHOD(KorvaEngine.UI.Graphic::get_canvasRenderer()));
    KorvaEngine_Material* unmask = nullptr;
    if (depth == 0)
    {
        // The outermost mask has no parent bits to respect, so it writes 1 wherever it draws, and
        // the unmask pass below sets the same pixels back to 0.
        HoldMaterial(self->m_MaskMaterial,
                     KorvaEngine_UI_StencilMaterial_Add_Material_Int32_StencilOp_CompareFunction_ColorWriteMask(
                         baseMaterial, 1, kMaskStencilReplace, kMaskCompareAlways, colourMask, add5),
                     remove);
        unmask = KorvaEngine_UI_StencilMaterial_Add_Material_Int32_StencilOp_CompareFunction_ColorWriteMask(
            baseMaterial, 1, kMaskStencilZero, kMaskCompareAlways, kMaskColorWriteNone, add5);
    }
    else
    {
        // Worked example for depth 2: bit is 4, below is 3 and both is 7. The two parents own the
        // bits in 3, this mask adds 4, and children then test for 7.
        const int32_t bit = 1 << depth;
        const int32_t below = bit - 1;
        const int32_t both = bit | below;
        // The last two arguments are the read and write masks. At depth 2 the draw passes only
        // where the low bits equal 3, which is inside both parents, and replaces them with 7.
        HoldMaterial(self->m_MaskMaterial,
                     KorvaEngine_UI_StencilMaterial_Add_Material_Int32_StencilOp_CompareFunction_ColorWriteMask_Int32_Int32(
                         baseMaterial, both, kMaskStencilReplace, kMaskCompareEqual, colourMask, below, both, add7),
                     remove);
        KorvaEngine_CanvasRenderer_set_hasPopInstruction(renderer, true,
                                                         TV_METHOD(KorvaEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)));
        // The reverse step: at depth 2 it again compares only the low bits with 3, but writes 3
        // through mask 7. That clears bit 4 and leaves the parents' bits standing for later
        // siblings.
        unmask = KorvaEngine_UI_StencilMaterial_Add_Material_Int32_StencilOp_CompareFunction_ColorWriteMask_Int32_Int32(
            baseMaterial, below, kMaskStencilReplace, kMaskCompareEqual, kMaskColorWriteNone, below, both, add7);
    }
    // Both branches have already taken the new unmask material, so the old one can be released
    // here.
    HoldMaterial(self->m_UnmaskMaterial, unmask, remove);
    // One pop material is declared before slot 0 is filled with it.
    KorvaEngine_CanvasRenderer_set_popMaterialCount(renderer, 1, TV_METHOD(KorvaEngine.CanvasRenderer::set_popMaterialCount(System.Int32)));
    KorvaEngine_CanvasRenderer_SetPopMaterial(renderer, self->m_UnmaskMaterial, 0,
                                              TV_METHOD(KorvaEngine.CanvasRenderer::SetPopMaterial(KorvaEngine.Material, System.Int32)));
    return self->m_MaskMaterial;
}
