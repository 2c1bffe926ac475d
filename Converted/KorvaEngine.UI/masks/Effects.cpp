// Bodies of the raw image and the mesh effects, written as converted code
// calls its callees. The effects take their vertex lists from the pool and
// reserve the whole result's capacity once.

#include <algorithm>
#include <cmath>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "tarvic-program.h"

namespace
{
using EffectVertexList = System_Collections_Generic_List_KorvaEngine_UIVertex;

// Bounds each axis of a shadow offset on its own, in both directions. It is applied only in the
// effectDistance setter, so code that writes the field directly goes past it.
constexpr float kEffectMaxDistance = 600.0f;

// The test goes through the engine's equality operator and not a pointer comparison, so the
// operator decides what counts as null, even for a pointer that is not zero. The caller passes the
// operator's method record, which lets one body reuse it for several tests.
bool EffectIsNull(void* object, const TarvicMethodInfo* equality)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, equality);
}

// The list calls of the effects, filled by the calling body.
struct EffectVertexListCalls
{
    // The bodies fill these by position, and all six have the same type, so a swapped pair would
    // still compile and call the wrong list method. Keep the order here in step with both
    // initialisers below.
    const TarvicMethodInfo* count;
    const TarvicMethodInfo* getCapacity;
    const TarvicMethodInfo* setCapacity;
    const TarvicMethodInfo* getItem;
    const TarvicMethodInfo* setItem;
    const TarvicMethodInfo* add;
};

// Only ever raises the capacity: a list that already has room is left alone, since setting a lower
// value would shrink it. The capacity becomes exactly the number asked for, not a doubled one, so
// callers pass the final size they expect.
void ReserveVertices(EffectVertexList* verts, int32_t needed, const EffectVertexListCalls& calls)
{
    if (System_Collections_Generic_List_KorvaEngine_UIVertex_get_Capacity(verts, calls.getCapacity) < needed)
        System_Collections_Generic_List_KorvaEngine_UIVertex_set_Capacity(verts, needed, calls.setCapacity);
}

// Turns the vertices in [start, end) into the shadow in place and appends an untouched copy of
// each at the end of the list. The shadow thus holds the earlier indices and comes before the
// original geometry in the stream. With start 0, end 6 and six vertices, indices 0 to 5 become the
// shadow and 6 to 11 the originals. An empty range changes nothing.
void ShadowRange(EffectVertexList* verts, KorvaEngine_Color32 color, int32_t start, int32_t end, float x, float y, bool useGraphicAlpha,
                 const EffectVertexListCalls& calls)
{
    // One vertex is added for each one in the range, so this is the final count. In an outline the
    // capacity is already there and this does nothing.
    ReserveVertices(verts, System_Collections_Generic_List_KorvaEngine_UIVertex_get_Count(verts, calls.count) + end - start, calls);
    for (int32_t i = start; i < end; ++i)
    {
        // A local copy, so the changes below reach the list only through set_Item. The Add has to
        // come before those changes, or the appended vertex would be shifted and tinted as well.
        KorvaEngine_UIVertex vt = System_Collections_Generic_List_KorvaEngine_UIVertex_get_Item(verts, i, calls.getItem);
        System_Collections_Generic_List_KorvaEngine_UIVertex_Add(verts, vt, calls.add);
        // Kept aside because the whole colour, alpha included, is replaced below.
        const uint8_t incomingAlpha = vt.color.a;
        vt.position.x += x;
        vt.position.y += y;
        vt.color = color;
        if (useGraphicAlpha)
            vt.color.a = static_cast<uint8_t>(static_cast<int32_t>(color.a) * static_cast<int32_t>(incomingAlpha) / 255);
        // Writing to index i is what puts the shadow in the original's slot. The loop bound is the
        // passed end and not the growing count, so the appended copies are not visited.
        System_Collections_Generic_List_KorvaEngine_UIVertex_set_Item(verts, i, vt, calls.setItem);
    }
}

// Marks the effect's graphic's vertices dirty when it is alive.
void DirtyEffectGraphic(KorvaEngine_UI_BaseMeshEffect* effect, const TarvicMethodInfo* graphicOf, const TarvicMethodInfo* equality,
                        const TarvicMethodInfo* setVerticesDirty)
{
    // The getter may search for the component and can still come back with null, for an effect on
    // an object without a graphic, in which case nothing is marked.
    KorvaEngine_UI_Graphic* graphic = KorvaEngine_UI_BaseMeshEffect_get_graphic(effect, graphicOf);
    if (!EffectIsNull(graphic, equality))
        korva_api::CallVirtual<void>(graphic, setVerticesDirty);
}
} // namespace

// ---- RawImage --------------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_RawImage_ctor)
{
    // Only the width and height of the UV rect are set, which with an origin of zero shows the
    // whole texture. They are written before the base constructor runs, the order C# gives field
    // initialisers, so anything the base constructor reaches on this object finds them in place.
    TV_METHOD_INIT(KorvaEngine_UI_RawImage_ctor);
    (void)method;
    self->m_UVRect.m_Width = 1.0f;
    self->m_UVRect.m_Height = 1.0f;
    KorvaEngine_UI_MaskableGraphic_ctor(reinterpret_cast<KorvaEngine_UI_MaskableGraphic*>(self),
                                        TV_METHOD(KorvaEngine.UI.MaskableGraphic::.ctor()));
    // Comes after the base constructor, so it wins over whatever value that one leaves in the
    // flag.
    KorvaEngine_UI_Graphic_set_useLegacyMeshGeneration(reinterpret_cast<KorvaEngine_UI_Graphic*>(self), false,
                                                       TV_METHOD(KorvaEngine.UI.Graphic::set_useLegacyMeshGeneration(System.Boolean)));
}

// Picks the first texture that is not null: the one assigned to the image, then the material's
// main texture, then the base graphic's. SetNativeSize and OnPopulateMesh reach this through a
// virtual call, so the size and the mesh follow the same choice.
TV_BODY(KorvaEngine_UI_RawImage_get_mainTexture)
{
    TV_METHOD_INIT(KorvaEngine_UI_RawImage_get_mainTexture);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (!EffectIsNull(self->m_Texture, equality))
        return self->m_Texture;
    // A virtual call, so a derived class that supplies its own material is respected.
    auto* material = korva_api::CallVirtual<KorvaEngine_Material*>(self, TV_METHOD(KorvaEngine.UI.Graphic::get_material()));
    if (!EffectIsNull(material, equality))
    {
        KorvaEngine_Texture* texture = KorvaEngine_Material_get_mainTexture(material, TV_METHOD(KorvaEngine.Material::get_mainTexture()));
        if (!EffectIsNull(texture, equality))
            return texture;
    }
    // Called directly and not virtually: a virtual call to this getter would land in this same
    // body again and never end.
    return KorvaEngine_UI_Graphic_get_mainTexture(reinterpret_cast<KorvaEngine_UI_Graphic*>(self),
                                                  TV_METHOD(KorvaEngine.UI.Graphic::get_mainTexture()));
}

TV_BODY(KorvaEngine_UI_RawImage_get_texture)
{
    (void)method;
    return self->m_Texture;
}

TV_BODY(KorvaEngine_UI_RawImage_set_texture)
{
    TV_METHOD_INIT(KorvaEngine_UI_RawImage_set_texture);
    (void)method;
    // Assigning the texture already held costs no rebuild.
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(self->m_Texture), reinterpret_cast<KorvaEngine_Object*>(value),
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    self->m_Texture = value;
    // Vertices are marked as well as the material because the mesh depends on the texture too:
    // OnPopulateMesh emits nothing without one and scales the UVs by its width, height and texel
    // size.
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()));
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetMaterialDirty()));
}

TV_BODY(KorvaEngine_UI_RawImage_get_uvRect)
{
    (void)method;
    return self->m_UVRect;
}

TV_BODY(KorvaEngine_UI_RawImage_set_uvRect)
{
    TV_METHOD_INIT(KorvaEngine_UI_RawImage_set_uvRect);
    (void)method;
    const KorvaEngine_Rect& current = self->m_UVRect;
    // An exact comparison of all four components, with no tolerance, so the smallest change
    // counts. A NaN component never compares equal and therefore marks the vertices on each
    // assignment.
    if (current.m_XMin == value.m_XMin && current.m_YMin == value.m_YMin && current.m_Width == value.m_Width &&
        current.m_Height == value.m_Height)
        return;
    self->m_UVRect = value;
    // The UV rect goes only into the vertices, so the material is not marked here, unlike in the
    // texture setter.
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()));
}

// Halves go to the even neighbour, as the engine's rounding does.
TV_BODY(KorvaEngine_UI_RawImage_SetNativeSize)
{
    TV_METHOD_INIT(KorvaEngine_UI_RawImage_SetNativeSize);
    (void)method;
    auto* texture = korva_api::CallVirtual<KorvaEngine_Texture*>(self, TV_METHOD(KorvaEngine.UI.Graphic::get_mainTexture()));
    // Without a texture there is no size to take, and the rect keeps its anchors and size.
    if (EffectIsNull(texture, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    // The size is that of the visible part of the texture: a width of 256 with a UV width of 0.5
    // gives 128. A width of 5 with 0.5 gives 2.5, which rounds to 2, while 7 gives 3.5 and rounds
    // to 4. nearbyint follows the current floating-point rounding mode, which is to nearest even
    // by default.
    const float w = std::nearbyint(float(korva_api::CallVirtual<int32_t>(texture, TV_METHOD(KorvaEngine.Texture::get_width()))) *
                                   self->m_UVRect.m_Width);
    const float h = std::nearbyint(float(korva_api::CallVirtual<int32_t>(texture, TV_METHOD(KorvaEngine.Texture::get_height()))) *
                                   self->m_UVRect.m_Height);
    KorvaEngine_RectTransform* rect = KorvaEngine_UI_Graphic_get_rectTransform(reinterpret_cast<KorvaEngine_UI_Graphic*>(self),
                                                                               TV_METHOD(KorvaEngine.UI.Graphic::get_rectTransform()));
    // Both anchors are brought to the same point before the size is written, because sizeDelta is
    // relative to the distance between the anchors. With anchors still apart, the rect would come
    // out larger than w by h.
    KorvaEngine_RectTransform_set_anchorMax(
        rect, KorvaEngine_RectTransform_get_anchorMin(rect, TV_METHOD(KorvaEngine.RectTransform::get_anchorMin())),
        TV_METHOD(KorvaEngine.RectTransform::set_anchorMax(KorvaEngine.Vector2)));
    KorvaEngine_RectTransform_set_sizeDelta(rect, KorvaEngine_Vector2{w, h},
                                            TV_METHOD(KorvaEngine.RectTransform::set_sizeDelta(KorvaEngine.Vector2)));
}

TV_BODY(KorvaEngine_UI_RawImage_OnPopulateMesh)
{
    TV_METHOD_INIT(KorvaEngine_UI_RawImage_OnPopulateMesh);
    (void)method;
    auto* texture = korva_api::CallVirtual<KorvaEngine_Texture*>(self, TV_METHOD(KorvaEngine.UI.Graphic::get_mainTexture()));
    // Clearing comes before the null check, so an image with no texture ends up with an empty mesh
    // and not with whatever the helper held. It also makes the new vertices start at index 0,
    // which the triangle indices below rely on.
    KorvaEngine_UI_VertexHelper_Clear(vh, TV_METHOD(KorvaEngine.UI.VertexHelper::Clear()));
    if (EffectIsNull(texture, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    const KorvaEngine_Rect r = KorvaEngine_UI_Graphic_GetPixelAdjustedRect(reinterpret_cast<KorvaEngine_UI_Graphic*>(self),
                                                                           TV_METHOD(KorvaEngine.UI.Graphic::GetPixelAdjustedRect()));
    const float left = r.m_XMin, bottom = r.m_YMin, right = r.m_XMin + r.m_Width, top = r.m_YMin + r.m_Height;
    const KorvaEngine_Vector2 texel = KorvaEngine_Texture_get_texelSize(texture, TV_METHOD(KorvaEngine.Texture::get_texelSize()));
    // When the texel size is one over the width, this is 1 and the UVs pass through unchanged. A
    // texel size that does not match the reported width shifts the scale: 256 wide with a texel of
    // 1/512 gives 0.5.
    const float scaleX = float(korva_api::CallVirtual<int32_t>(texture, TV_METHOD(KorvaEngine.Texture::get_width()))) * texel.x;
    const float scaleY = float(korva_api::CallVirtual<int32_t>(texture, TV_METHOD(KorvaEngine.Texture::get_height()))) * texel.y;
    // Converted once and shared by the four corners.
    const KorvaEngine_Color32 color32 = KorvaEngine_Color32_op_Implicit_Color(
        korva_api::CallVirtual<KorvaEngine_Color>(self, TV_METHOD(KorvaEngine.UI.Graphic::get_color())),
        TV_METHOD(KorvaEngine.Color32::op_Implicit(KorvaEngine.Color)));
    const KorvaEngine_Rect& uv = self->m_UVRect;
    // The maximum is origin plus width, both scaled: an origin of 0.25 and a width of 0.5 at scale
    // 1 span 0.25 to 0.75. Nothing clamps the result to the range 0 to 1.
    const float uMin = uv.m_XMin * scaleX, uMax = (uv.m_XMin + uv.m_Width) * scaleX;
    const float vMin = uv.m_YMin * scaleY, vMax = (uv.m_YMin + uv.m_Height) * scaleY;
    const TarvicMethodInfo* addVert =
        TV_METHOD(KorvaEngine.UI.VertexHelper::AddVert(KorvaEngine.Vector3, KorvaEngine.Color32, KorvaEngine.Vector2));
    // The corners go in as bottom left, top left, top right, bottom right, giving indices 0 to 3.
    // The triangles name them by these numbers, so the two must change together.
    KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(vh, {left, bottom, 0.0f}, color32, {uMin, vMin}, addVert);
    KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(vh, {left, top, 0.0f}, color32, {uMin, vMax}, addVert);
    KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(vh, {right, top, 0.0f}, color32, {uMax, vMax}, addVert);
    KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(vh, {right, bottom, 0.0f}, color32, {uMax, vMin}, addVert);
    const TarvicMethodInfo* addTriangle = TV_METHOD(KorvaEngine.UI.VertexHelper::AddTriangle(System.Int32, System.Int32, System.Int32));
    // The two triangles share the diagonal from corner 0 to corner 2 and both run clockwise with x
    // to the right and y up. Reversing only one would make them face opposite ways.
    KorvaEngine_UI_VertexHelper_AddTriangle(vh, 0, 1, 2, addTriangle);
    KorvaEngine_UI_VertexHelper_AddTriangle(vh, 2, 3, 0, addTriangle);
}

// ---- BaseMeshEffect --------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_BaseMeshEffect_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_BaseMeshEffect_ctor);
    (void)method;
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

// Looks the graphic up on first use and keeps it. The search runs again when the kept one tests as
// null, so a graphic that has gone can be replaced. If none is found, null is stored and returned,
// and the next call searches again.
TV_BODY(KorvaEngine_UI_BaseMeshEffect_get_graphic)
{
    TV_METHOD_INIT(KorvaEngine_UI_BaseMeshEffect_get_graphic);
    (void)method;
    if (EffectIsNull(self->m_Graphic, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        self->m_Graphic = reinterpret_cast<KorvaEngine_UI_Graphic*>(KorvaEngine_Component_GetComponent_Type(
            reinterpret_cast<KorvaEngine_Component*>(self), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.UI.Graphic)),
            TV_METHOD(KorvaEngine.Component::GetComponent(System.Type))));
    return self->m_Graphic;
}

TV_BODY(KorvaEngine_UI_BaseMeshEffect_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_UI_BaseMeshEffect_OnEnable);
    (void)method;
    // The graphic's mesh has to be rebuilt for the effect to show up in it.
    DirtyEffectGraphic(self, TV_METHOD(KorvaEngine.UI.BaseMeshEffect::get_graphic()),
                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
                       TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()));
}

TV_BODY(KorvaEngine_UI_BaseMeshEffect_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_UI_BaseMeshEffect_OnDisable);
    (void)method;
    // The rebuild lets the effect drop out again: Shadow and Outline leave the mesh alone once
    // IsActive is false, but only when the mesh is next built.
    DirtyEffectGraphic(self, TV_METHOD(KorvaEngine.UI.BaseMeshEffect::get_graphic()),
                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
                       TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()));
}

TV_BODY(KorvaEngine_UI_BaseMeshEffect_OnDidApplyAnimationProperties)
{
    TV_METHOD_INIT(KorvaEngine_UI_BaseMeshEffect_OnDidApplyAnimationProperties);
    (void)method;
    // An animation writes the fields without going through the setters, so the rebuild they would
    // ask for is requested here.
    DirtyEffectGraphic(self, TV_METHOD(KorvaEngine.UI.BaseMeshEffect::get_graphic()),
                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
                       TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()));
}

// Carries a plain mesh through the VertexHelper overload: the helper is built from the mesh,
// modified, and written back into the same mesh.
TV_BODY(KorvaEngine_UI_BaseMeshEffect_ModifyMesh_Mesh)
{
    TV_METHOD_INIT(KorvaEngine_UI_BaseMeshEffect_ModifyMesh_Mesh);
    (void)method;
    auto* helper = reinterpret_cast<KorvaEngine_UI_VertexHelper*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.VertexHelper)));
    KorvaEngine_UI_VertexHelper_ctor_Mesh(helper, mesh, TV_METHOD(KorvaEngine.UI.VertexHelper::.ctor(KorvaEngine.Mesh)));
    const TarvicMethodInfo* dispose = TV_METHOD(KorvaEngine.UI.VertexHelper::Dispose());
    // The catch and the call after it together do the work of a finally block: the helper is
    // disposed once on either path, and a managed exception then goes on to the caller. If the
    // effect throws, FillMesh is skipped.
    try
    {
        // Dispatched virtually, which is how the Shadow, Outline or PositionAsUV1 body is reached
        // from this shared one.
        korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.BaseMeshEffect::ModifyMesh(KorvaEngine.UI.VertexHelper)), helper);
        KorvaEngine_UI_VertexHelper_FillMesh(helper, mesh, TV_METHOD(KorvaEngine.UI.VertexHelper::FillMesh(KorvaEngine.Mesh)));
    }
    catch (const TarvicExceptionWrapper&)
    {
        KorvaEngine_UI_VertexHelper_Dispose(helper, dispose);
        throw;
    }
    KorvaEngine_UI_VertexHelper_Dispose(helper, dispose);
}

// ---- Shadow, Outline, PositionAsUV1 --------------------------------------------------------

TV_BODY(KorvaEngine_UI_Shadow_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Shadow_ctor);
    (void)method;
    // The defaults are black at half opacity, moved one unit right and one down, with the alpha
    // taken into account. As in the raw image, they are set before the base constructor.
    self->m_EffectColor = KorvaEngine_Color{0.0f, 0.0f, 0.0f, 0.5f};
    self->m_EffectDistance = KorvaEngine_Vector2{1.0f, -1.0f};
    self->m_UseGraphicAlpha = true;
    KorvaEngine_UI_BaseMeshEffect_ctor(reinterpret_cast<KorvaEngine_UI_BaseMeshEffect*>(self),
                                       TV_METHOD(KorvaEngine.UI.BaseMeshEffect::.ctor()));
}

TV_BODY(KorvaEngine_UI_Shadow_get_effectColor)
{
    (void)method;
    return self->m_EffectColor;
}

TV_BODY(KorvaEngine_UI_Shadow_set_effectColor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Shadow_set_effectColor);
    (void)method;
    // There is no check for an equal value, so each assignment marks the graphic, unlike the
    // distance setter.
    self->m_EffectColor = value;
    DirtyEffectGraphic(reinterpret_cast<KorvaEngine_UI_BaseMeshEffect*>(self), TV_METHOD(KorvaEngine.UI.BaseMeshEffect::get_graphic()),
                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
                       TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()));
}

TV_BODY(KorvaEngine_UI_Shadow_get_effectDistance)
{
    (void)method;
    return self->m_EffectDistance;
}

TV_BODY(KorvaEngine_UI_Shadow_set_effectDistance)
{
    TV_METHOD_INIT(KorvaEngine_UI_Shadow_set_effectDistance);
    (void)method;
    // Clamping comes before the comparison, so values that clamp to the same distance count as
    // equal. Setting x to 1000 stores 600, and setting it to 700 afterwards returns early without
    // a rebuild.
    const KorvaEngine_Vector2 clamped{std::clamp(value.x, -kEffectMaxDistance, kEffectMaxDistance),
                                      std::clamp(value.y, -kEffectMaxDistance, kEffectMaxDistance)};
    if (KorvaEngine_Vector2_op_Equality(self->m_EffectDistance, clamped,
                                        TV_METHOD(KorvaEngine.Vector2::op_Equality(KorvaEngine.Vector2, KorvaEngine.Vector2))))
        return;
    self->m_EffectDistance = clamped;
    DirtyEffectGraphic(reinterpret_cast<KorvaEngine_UI_BaseMeshEffect*>(self), TV_METHOD(KorvaEngine.UI.BaseMeshEffect::get_graphic()),
                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
                       TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()));
}

TV_BODY(KorvaEngine_UI_Shadow_get_useGraphicAlpha)
{
    (void)method;
    return korva_api::StoredBool(self->m_UseGraphicAlpha);
}

TV_BODY(KorvaEngine_UI_Shadow_set_useGraphicAlpha)
{
    TV_METHOD_INIT(KorvaEngine_UI_Shadow_set_useGraphicAlpha);
    (void)method;
    self->m_UseGraphicAlpha = value;
    DirtyEffectGraphic(reinterpret_cast<KorvaEngine_UI_BaseMeshEffect*>(self), TV_METHOD(KorvaEngine.UI.BaseMeshEffect::get_graphic()),
                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
                       TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()));
}

// Gathers the list's method records and hands the work to ShadowRange, adding only the component's
// own alpha setting. The range is half open, end excluded, and must lie within the list; the list
// grows by end minus start.
TV_BODY(KorvaEngine_UI_Shadow_ApplyShadowZeroAlloc)
{
    TV_METHOD_INIT(KorvaEngine_UI_Shadow_ApplyShadowZeroAlloc);
    (void)method;
    const EffectVertexListCalls calls{
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.UIVertex>::get_Count()),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.UIVertex>::get_Capacity()),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.UIVertex>::set_Capacity(System.Int32)),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.UIVertex>::get_Item(System.Int32)),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.UIVertex>::set_Item(System.Int32, KorvaEngine.UIVertex)),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.UIVertex>::Add(KorvaEngine.UIVertex))};
    ShadowRange(verts, color, start, end, x, y, korva_api::StoredBool(self->m_UseGraphicAlpha), calls);
}

TV_BODY(KorvaEngine_UI_Shadow_ApplyShadow)
{
    TV_METHOD_INIT(KorvaEngine_UI_Shadow_ApplyShadow);
    (void)method;
    KorvaEngine_UI_Shadow_ApplyShadowZeroAlloc(
        self, verts, color, start, end, x, y,
        TV_METHOD(KorvaEngine.UI.Shadow::ApplyShadowZeroAlloc(System.Collections.Generic.List<KorvaEngine.UIVertex>, KorvaEngine.Color32,
                                                              System.Int32, System.Int32, System.Single, System.Single)));
}

TV_BODY(KorvaEngine_UI_Shadow_ModifyMesh)
{
    TV_METHOD_INIT(KorvaEngine_UI_Shadow_ModifyMesh);
    (void)method;
    // An inactive effect returns before taking a list from the pool, and the helper keeps its
    // geometry as it came.
    if (!korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        return;
    EffectVertexList* verts =
        KorvaEngine_UI_ListPool_KorvaEngine_UIVertex_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.UIVertex>::Get()));
    // The stream holds three vertices for each triangle, not the shared corners: a raw image's
    // quad of four corners arrives as six vertices and leaves with its shadow as twelve.
    KorvaEngine_UI_VertexHelper_GetUIVertexStream(
        vh, verts, TV_METHOD(KorvaEngine.UI.VertexHelper::GetUIVertexStream(System.Collections.Generic.List<KorvaEngine.UIVertex>)));
    const KorvaEngine_Color32 color =
        KorvaEngine_Color32_op_Implicit_Color(self->m_EffectColor, TV_METHOD(KorvaEngine.Color32::op_Implicit(KorvaEngine.Color)));
    // The count is read before the call appends anything, so the range covers exactly the incoming
    // geometry.
    KorvaEngine_UI_Shadow_ApplyShadowZeroAlloc(
        self, verts, color, 0,
        System_Collections_Generic_List_KorvaEngine_UIVertex_get_Count(
            verts, TV_METHOD(System.Collections.Generic.List<KorvaEngine.UIVertex>::get_Count())),
        self->m_EffectDistance.x, self->m_EffectDistance.y,
        TV_METHOD(KorvaEngine.UI.Shadow::ApplyShadowZeroAlloc(System.Collections.Generic.List<KorvaEngine.UIVertex>, KorvaEngine.Color32,
                                                              System.Int32, System.Int32, System.Single, System.Single)));
    // The helper is emptied only after its geometry has been read into the list. The list already
    // carries the originals, so without the clear they would be in the mesh twice.
    KorvaEngine_UI_VertexHelper_Clear(vh, TV_METHOD(KorvaEngine.UI.VertexHelper::Clear()));
    KorvaEngine_UI_VertexHelper_AddUIVertexTriangleStream(
        vh, verts,
        TV_METHOD(KorvaEngine.UI.VertexHelper::AddUIVertexTriangleStream(System.Collections.Generic.List<KorvaEngine.UIVertex>)));
    // The last use of the list: once released, it can be handed to another caller of the pool.
    KorvaEngine_UI_ListPool_KorvaEngine_UIVertex_Release(
        verts, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.UIVertex>::Release(System.Collections.Generic.List<KorvaEngine.UIVertex>)));
}

TV_BODY(KorvaEngine_UI_Outline_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Outline_ctor);
    (void)method;
    KorvaEngine_UI_Shadow_ctor(reinterpret_cast<KorvaEngine_UI_Shadow*>(self), TV_METHOD(KorvaEngine.UI.Shadow::.ctor()));
}

// The four diagonal copies, then the incoming geometry: 5n vertices.
TV_BODY(KorvaEngine_UI_Outline_ModifyMesh)
{
    TV_METHOD_INIT(KorvaEngine_UI_Outline_ModifyMesh);
    (void)method;
    if (!korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        return;
    // Outline uses Shadow's fields for its colour, distance and alpha setting, and has none of its
    // own here.
    auto* shadow = reinterpret_cast<KorvaEngine_UI_Shadow*>(self);
    EffectVertexList* verts =
        KorvaEngine_UI_ListPool_KorvaEngine_UIVertex_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.UIVertex>::Get()));
    KorvaEngine_UI_VertexHelper_GetUIVertexStream(
        vh, verts, TV_METHOD(KorvaEngine.UI.VertexHelper::GetUIVertexStream(System.Collections.Generic.List<KorvaEngine.UIVertex>)));
    const EffectVertexListCalls calls{
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.UIVertex>::get_Count()),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.UIVertex>::get_Capacity()),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.UIVertex>::set_Capacity(System.Int32)),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.UIVertex>::get_Item(System.Int32)),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.UIVertex>::set_Item(System.Int32, KorvaEngine.UIVertex)),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.UIVertex>::Add(KorvaEngine.UIVertex))};
    // Fixed before the first pass, because the list grows by n on each one and the ranges below
    // are multiples of the incoming count.
    const int32_t n = System_Collections_Generic_List_KorvaEngine_UIVertex_get_Count(verts, calls.count);
    ReserveVertices(verts, n * 5, calls);
    const KorvaEngine_Color32 color =
        KorvaEngine_Color32_op_Implicit_Color(shadow->m_EffectColor, TV_METHOD(KorvaEngine.Color32::op_Implicit(KorvaEngine.Color)));
    const float x = shadow->m_EffectDistance.x, y = shadow->m_EffectDistance.y;
    const TarvicMethodInfo* apply =
        TV_METHOD(KorvaEngine.UI.Shadow::ApplyShadowZeroAlloc(System.Collections.Generic.List<KorvaEngine.UIVertex>, KorvaEngine.Color32,
                                                              System.Int32, System.Int32, System.Single, System.Single));
    // Each pass takes as its range the untouched originals that the pass before it appended, so
    // offsets and alpha do not build up from copy to copy. With n = 6, the passes cover 0 to 5, 6
    // to 11, 12 to 17 and 18 to 23, and the originals end at 24 to 29, after all the copies. With
    // distance (1, -1) the offsets are (1, -1), (1, 1), (-1, -1) and (-1, 1).
    KorvaEngine_UI_Shadow_ApplyShadowZeroAlloc(shadow, verts, color, 0, n, x, y, apply);
    KorvaEngine_UI_Shadow_ApplyShadowZeroAlloc(shadow, verts, color, n, 2 * n, x, -y, apply);
    KorvaEngine_UI_Shadow_ApplyShadowZeroAlloc(shadow, verts, color, 2 * n, 3 * n, -x, y, apply);
    KorvaEngine_UI_Shadow_ApplyShadowZeroAlloc(shadow, verts, color, 3 * n, 4 * n, -x, -y, apply);
    KorvaEngine_UI_VertexHelper_Clear(vh, TV_METHOD(KorvaEngine.UI.VertexHelper::Clear()));
    KorvaEngine_UI_VertexHelper_AddUIVertexTriangleStream(
        vh, verts,
        TV_METHOD(KorvaEngine.UI.VertexHelper::AddUIVertexTriangleStream(System.Collections.Generic.List<KorvaEngine.UIVertex>)));
    KorvaEngine_UI_ListPool_KorvaEngine_UIVertex_Release(
        verts, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.UIVertex>::Release(System.Collections.Generic.List<KorvaEngine.UIVertex>)));
}

TV_BODY(KorvaEngine_UI_PositionAsUV1_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_PositionAsUV1_ctor);
    (void)method;
    KorvaEngine_UI_BaseMeshEffect_ctor(reinterpret_cast<KorvaEngine_UI_BaseMeshEffect*>(self),
                                       TV_METHOD(KorvaEngine.UI.BaseMeshEffect::.ctor()));
}

// Runs whether or not the component is active.
TV_BODY(KorvaEngine_UI_PositionAsUV1_ModifyMesh)
{
    TV_METHOD_INIT(KorvaEngine_UI_PositionAsUV1_ModifyMesh);
    (void)method;
    (void)self;
    // Read once, as the loop replaces vertices in place and adds none. An empty helper skips the
    // loop.
    const int32_t count =
        KorvaEngine_UI_VertexHelper_get_currentVertCount(vh, TV_METHOD(KorvaEngine.UI.VertexHelper::get_currentVertCount()));
    for (int32_t i = 0; i < count; ++i)
    {
        KorvaEngine_UIVertex vertex{};
        KorvaEngine_UI_VertexHelper_PopulateUIVertex(
            vh, &vertex, i, TV_METHOD(KorvaEngine.UI.VertexHelper::PopulateUIVertex(KorvaEngine.UIVertex&, System.Int32)));
        // Takes x and y of the position as they stand when this effect runs and drops z. The other
        // fields go back as they were read, which is why the whole vertex is fetched first.
        vertex.uv1 = KorvaEngine_Vector2{vertex.position.x, vertex.position.y};
        KorvaEngine_UI_VertexHelper_SetUIVertex(vh, vertex, i,
                                                TV_METHOD(KorvaEngine.UI.VertexHelper::SetUIVertex(KorvaEngine.UIVertex, System.Int32)));
    }
}
