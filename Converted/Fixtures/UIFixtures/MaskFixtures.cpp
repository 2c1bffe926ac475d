// Bodies of the masks' probes, written as converted code calls its callees.

#include <string>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Takes an untyped pointer so that probes, masks and graphics can share it; what is passed must
// really be an engine object. There is no null test here, so a caller that may hold null decides
// first, as RecalculateClipping does by writing "none".
std::string MaskProbeName(void* object, const TarvicMethodInfo* getName)
{
    return tarvic::vm::String::ToUtf8(
        reinterpret_cast<TarvicString*>(KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(object), getName)));
}

// The line after the name of the probe's object.
void MaskProbeWrite(UIFixtures_ClipTargetProbe* probe, const std::string& line, const TarvicMethodInfo* getName,
                    const TarvicMethodInfo* write)
{
    // The joined std::string is a temporary that lives until the end of this whole expression, so
    // the pointer from c_str() stays valid while New reads it.
    UIFixtures_EventLog_Write(
        reinterpret_cast<System_String*>(tarvic::vm::String::New((MaskProbeName(probe, getName) + " " + line).c_str())), write);
}

// Formats a rect as x, y, width, height and the valid flag. The casts to int drop the fraction
// toward zero: -20.7, 5, 100.9, 50 with a valid rect becomes "-20 5 100 50 True". Movements of
// less than a unit can therefore leave the text unchanged.
std::string MaskProbeRect(const KorvaEngine_Rect& rect, bool valid)
{
    return std::to_string(int(rect.m_XMin)) + " " + std::to_string(int(rect.m_YMin)) + " " + std::to_string(int(rect.m_Width)) + " " +
           std::to_string(int(rect.m_Height)) + (valid ? " True" : " False");
}
} // namespace

TV_BODY(UIFixtures_ClipTargetProbe_ctor)
{
    TV_METHOD_INIT(UIFixtures_ClipTargetProbe_ctor);
    (void)method;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

TV_BODY(UIFixtures_ClipTargetProbe_KorvaEngine_UI_IClippable_get_gameObject)
{
    TV_METHOD_INIT(UIFixtures_ClipTargetProbe_KorvaEngine_UI_IClippable_get_gameObject);
    (void)method;
    return KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(self),
                                                TV_METHOD(KorvaEngine.Component::get_gameObject()));
}

// The transform is cast without a check, so the probe has to sit on an object whose transform is a
// RectTransform.
TV_BODY(UIFixtures_ClipTargetProbe_KorvaEngine_UI_IClippable_get_rectTransform)
{
    TV_METHOD_INIT(UIFixtures_ClipTargetProbe_KorvaEngine_UI_IClippable_get_rectTransform);
    (void)method;
    return reinterpret_cast<KorvaEngine_RectTransform*>(KorvaEngine_Component_get_transform(
        reinterpret_cast<KorvaEngine_Component*>(self), TV_METHOD(KorvaEngine.Component::get_transform())));
}

// Moves the probe's registration from the mask it had to the one the mask utilities find now.
// parentMask holds the mask the probe is registered with, or null, and OnEnable and OnDisable both
// depend on it.
TV_BODY(UIFixtures_ClipTargetProbe_RecalculateClipping)
{
    TV_METHOD_INIT(UIFixtures_ClipTargetProbe_RecalculateClipping);
    (void)method;
    KorvaEngine_UI_RectMask2D* found = KorvaEngine_UI_MaskUtilities_GetRectMaskForClippable(
        reinterpret_cast<System_Object*>(self),
        TV_METHOD(KorvaEngine.UI.MaskUtilities::GetRectMaskForClippable(KorvaEngine.UI.IClippable)));
    // An unchanged mask, including none before and none now, ends here. This avoids registering
    // twice, and "parent" lines appear only when the mask changes.
    if (found == self->parentMask)
        return;
    // Leaving the old mask comes first, while parentMask still names it. Once the field is
    // overwritten below, there is no other record here of where to unregister.
    if (self->parentMask != nullptr)
        KorvaEngine_UI_RectMask2D_RemoveClippable(self->parentMask, reinterpret_cast<System_Object*>(self),
                                                  TV_METHOD(KorvaEngine.UI.RectMask2D::RemoveClippable(KorvaEngine.UI.IClippable)));
    // With no mask found, the probe has only left the old one, and the line below reads "parent
    // none".
    if (found != nullptr)
        KorvaEngine_UI_RectMask2D_AddClippable(found, reinterpret_cast<System_Object*>(self),
                                               TV_METHOD(KorvaEngine.UI.RectMask2D::AddClippable(KorvaEngine.UI.IClippable)));
    // Stored even when null, so that the next call compares against the current state and
    // OnDisable knows which mask to leave.
    self->parentMask = found;
    // For a probe object "Item" under a mask object "Window" the line is "Item parent Window".
    MaskProbeWrite(self, "parent " + (found != nullptr ? MaskProbeName(found, TV_METHOD(KorvaEngine.Object::get_name())) : "none"),
                   TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

// Records the rect and flag it was given and hides nothing, so the log shows exactly what the
// caller passed.
TV_BODY(UIFixtures_ClipTargetProbe_Cull)
{
    TV_METHOD_INIT(UIFixtures_ClipTargetProbe_Cull);
    (void)method;
    MaskProbeWrite(self, "cull " + MaskProbeRect(clipRect, validRect), TV_METHOD(KorvaEngine.Object::get_name()),
                   TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

// Same format as Cull with the word "clip", so the two kinds of call can be told apart and their
// rects compared directly.
TV_BODY(UIFixtures_ClipTargetProbe_SetClipRect)
{
    TV_METHOD_INIT(UIFixtures_ClipTargetProbe_SetClipRect);
    (void)method;
    MaskProbeWrite(self, "clip " + MaskProbeRect(value, validRect), TV_METHOD(KorvaEngine.Object::get_name()),
                   TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

TV_BODY(UIFixtures_ClipTargetProbe_OnEnable)
{
    TV_METHOD_INIT(UIFixtures_ClipTargetProbe_OnEnable);
    (void)method;
    UIFixtures_ClipTargetProbe_RecalculateClipping(self, TV_METHOD(UIFixtures.ClipTargetProbe::RecalculateClipping()));
}

TV_BODY(UIFixtures_ClipTargetProbe_OnDisable)
{
    TV_METHOD_INIT(UIFixtures_ClipTargetProbe_OnDisable);
    (void)method;
    // A probe that found no mask has nothing to leave.
    if (self->parentMask != nullptr)
        KorvaEngine_UI_RectMask2D_RemoveClippable(self->parentMask, reinterpret_cast<System_Object*>(self),
                                                  TV_METHOD(KorvaEngine.UI.RectMask2D::RemoveClippable(KorvaEngine.UI.IClippable)));
    // Clearing the field is what makes enabling again work. If it kept the old mask,
    // RecalculateClipping would find the same one, return early and never add the probe back. No
    // "parent" line is written on this path.
    self->parentMask = nullptr;
}

TV_BODY(UIFixtures_MaskableProbe_ctor)
{
    TV_METHOD_INIT(UIFixtures_MaskableProbe_ctor);
    (void)method;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

// Logs that the notification arrived, under the name of the probe's object, and recalculates
// nothing.
TV_BODY(UIFixtures_MaskableProbe_RecalculateMasking)
{
    TV_METHOD_INIT(UIFixtures_MaskableProbe_RecalculateMasking);
    (void)method;
    UIFixtures_EventLog_Write(reinterpret_cast<System_String*>(tarvic::vm::String::New(
                                  (MaskProbeName(self, TV_METHOD(KorvaEngine.Object::get_name())) + " masking").c_str())),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

TV_BODY(UIFixtures_MaskableQuad_ctor)
{
    TV_METHOD_INIT(UIFixtures_MaskableQuad_ctor);
    (void)method;
    KorvaEngine_UI_MaskableGraphic_ctor(reinterpret_cast<KorvaEngine_UI_MaskableGraphic*>(self),
                                        TV_METHOD(KorvaEngine.UI.MaskableGraphic::.ctor()));
}

TV_BODY(UIFixtures_MaskableQuad_Rebuild)
{
    TV_METHOD_INIT(UIFixtures_MaskableQuad_Rebuild);
    (void)method;
    // Only calls with the value 3 are counted, so a cycle that calls Rebuild with several values
    // adds at most one for each 3 among them.
    if (update == 3)
        ++self->rebuilds;
    // The base rebuild runs for every value, counted or not; without it the quad would count but
    // its graphic would not be rebuilt.
    KorvaEngine_UI_Graphic_Rebuild(reinterpret_cast<KorvaEngine_UI_Graphic*>(self), update,
                                   TV_METHOD(KorvaEngine.UI.Graphic::Rebuild(KorvaEngine.UI.CanvasUpdate)));
}

// Subscribes OnCulled to the quad's own cull event. Each call builds and adds another action, so
// one call per quad is enough.
TV_BODY(UIFixtures_MaskableQuad_ListenToCulling)
{
    TV_METHOD_INIT(UIFixtures_MaskableQuad_ListenToCulling);
    (void)method;
    TarvicClass* actionClass = TV_CLASS(KorvaEngine.Events.KorvaAction<System.Boolean>);
    // New only creates the object. The constructor call that follows binds it to its target and
    // method, and must come before the action is handed to the event.
    TarvicObject* action = tarvic::vm::Object::New(actionClass);
    // The numbers 2 here and 1 below are the counts of arguments after the object: target and
    // method handle for the constructor, the action for AddListener.
    ui_graphics::Call<void>(actionClass, ".ctor", 2, action, static_cast<void*>(self),
                            reinterpret_cast<intptr_t>(TV_METHOD(UIFixtures.MaskableQuad::OnCulled(System.Boolean))));
    ui_graphics::Call<void>(TV_CLASS(KorvaEngine.Events.KorvaEvent<System.Boolean>), "AddListener", 1,
                            reinterpret_cast<KorvaEngine_UI_MaskableGraphic*>(self)->m_OnCullStateChanged, static_cast<void*>(action));
}

TV_BODY(UIFixtures_MaskableQuad_OnCulled)
{
    TV_METHOD_INIT(UIFixtures_MaskableQuad_OnCulled);
    (void)method;
    UIFixtures_EventLog_Write(
        reinterpret_cast<System_String*>(tarvic::vm::String::New(
            (MaskProbeName(self, TV_METHOD(KorvaEngine.Object::get_name())) + (culled ? " culled True" : " culled False")).c_str())),
        TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

TV_BODY(UIFixtures_DirtyProbe_ctor)
{
    TV_METHOD_INIT(UIFixtures_DirtyProbe_ctor);
    (void)method;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

// Subscribes two handlers to one graphic, one for dirty vertices and one for dirty layout. The
// graphic is dereferenced by the registration calls and must not be null.
TV_BODY(UIFixtures_DirtyProbe_Watch)
{
    TV_METHOD_INIT(UIFixtures_DirtyProbe_Watch);
    (void)method;
    // Set before registering, because both handlers take the name they log from this field.
    self->m_Watched = graphic;
    TarvicClass* actionClass = TV_CLASS(KorvaEngine.Events.KorvaAction);
    TarvicObject* vertices = tarvic::vm::Object::New(actionClass);
    ui_graphics::Call<void>(actionClass, ".ctor", 2, vertices, static_cast<void*>(self),
                            reinterpret_cast<intptr_t>(TV_METHOD(UIFixtures.DirtyProbe::OnVertices())));
    KorvaEngine_UI_Graphic_RegisterDirtyVerticesCallback(
        graphic, reinterpret_cast<KorvaEngine_Events_KorvaAction*>(vertices),
        TV_METHOD(KorvaEngine.UI.Graphic::RegisterDirtyVerticesCallback(KorvaEngine.Events.KorvaAction)));
    // An action binds one method, so the layout handler needs an object of its own although the
    // class is the same.
    TarvicObject* layout = tarvic::vm::Object::New(actionClass);
    ui_graphics::Call<void>(actionClass, ".ctor", 2, layout, static_cast<void*>(self),
                            reinterpret_cast<intptr_t>(TV_METHOD(UIFixtures.DirtyProbe::OnLayout())));
    KorvaEngine_UI_Graphic_RegisterDirtyLayoutCallback(
        graphic, reinterpret_cast<KorvaEngine_Events_KorvaAction*>(layout),
        TV_METHOD(KorvaEngine.UI.Graphic::RegisterDirtyLayoutCallback(KorvaEngine.Events.KorvaAction)));
}

// Logs the name of the watched graphic, not of the probe, so a graphic "Quad" gives "Quad
// vertices". It can only be used after Watch has set the field.
TV_BODY(UIFixtures_DirtyProbe_OnVertices)
{
    TV_METHOD_INIT(UIFixtures_DirtyProbe_OnVertices);
    (void)method;
    UIFixtures_EventLog_Write(reinterpret_cast<System_String*>(tarvic::vm::String::New(
                                  (MaskProbeName(self->m_Watched, TV_METHOD(KorvaEngine.Object::get_name())) + " vertices").c_str())),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

TV_BODY(UIFixtures_DirtyProbe_OnLayout)
{
    TV_METHOD_INIT(UIFixtures_DirtyProbe_OnLayout);
    (void)method;
    UIFixtures_EventLog_Write(reinterpret_cast<System_String*>(tarvic::vm::String::New(
                                  (MaskProbeName(self->m_Watched, TV_METHOD(KorvaEngine.Object::get_name())) + " layout").c_str())),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

namespace
{
// The counterpart of MaskProbeWrite for the test scene's probe: same name and line, but sent to
// the debug log instead of the event log.
void CullProbeSay(Test_CullProbe* probe, const std::string& line, const TarvicMethodInfo* getName, const TarvicMethodInfo* log)
{
    KorvaEngine_DebugLog_Log(
        reinterpret_cast<System_Object*>(tarvic::vm::String::New((MaskProbeName(probe, getName) + " " + line).c_str())), log);
}
} // namespace

// A short script driven by the update count: listen on update 1, move the target away on 4, bring
// it back on 5. Together with OnCulled and the mesh callback it shows in the log when culling
// changes and when the rebuild comes.
TV_BODY(Test_CullProbe_Update)
{
    TV_METHOD_INIT(Test_CullProbe_Update);
    (void)method;
    // Counted before the target test, so the number advances without a target too. The "rebuilt"
    // lines print this same counter.
    const int32_t update = ++self->m_Updates;
    if (self->target == nullptr)
        return;
    auto* graphic = reinterpret_cast<KorvaEngine_UI_MaskableGraphic*>(self->target);
    // The listener is added only on this update, so the target has to be set before it for
    // OnCulled to be attached.
    if (update == 1)
    {
        TarvicClass* actionClass = TV_CLASS(KorvaEngine.Events.KorvaAction<System.Boolean>);
        TarvicObject* action = tarvic::vm::Object::New(actionClass);
        ui_graphics::Call<void>(actionClass, ".ctor", 2, action, static_cast<void*>(self),
                                reinterpret_cast<intptr_t>(TV_METHOD(Test.CullProbe::OnCulled(System.Boolean))));
        ui_graphics::Call<void>(TV_CLASS(KorvaEngine.Events.KorvaEvent<System.Boolean>), "AddListener", 1, graphic->m_OnCullStateChanged,
                                static_cast<void*>(action));
        return;
    }
    // Updates 2 and 3 change nothing, and from update 6 on the script is over.
    if (update != 4 && update != 5)
        return;
    KorvaEngine_RectTransform* rect = KorvaEngine_UI_Graphic_get_rectTransform(reinterpret_cast<KorvaEngine_UI_Graphic*>(graphic),
                                                                               TV_METHOD(KorvaEngine.UI.Graphic::get_rectTransform()));
    KorvaEngine_Vector2 at =
        KorvaEngine_RectTransform_get_anchoredPosition(rect, TV_METHOD(KorvaEngine.RectTransform::get_anchoredPosition()));
    // The shift is relative, so the two steps cancel out: a target at x 50 goes to 1050 on update
    // 4 and returns to 50 on update 5.
    at.x += update == 4 ? 1000.0f : -1000.0f;
    KorvaEngine_RectTransform_set_anchoredPosition(rect, at,
                                                   TV_METHOD(KorvaEngine.RectTransform::set_anchoredPosition(KorvaEngine.Vector2)));
    // Dirty while culled: the text must wait for its return to rebuild.
    if (update == 4)
        korva_api::CallVirtual<void>(self->target, TV_METHOD(KorvaEngine.UI.Text::set_text(System.String)), TV_STR("Moved"));
}

TV_BODY(Test_CullProbe_OnCulled)
{
    TV_METHOD_INIT(Test_CullProbe_OnCulled);
    (void)method;
    CullProbeSay(self, culled ? "culled True" : "culled False", TV_METHOD(KorvaEngine.Object::get_name()),
                 TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

// Does nothing, so "rebuilt" lines come only from the VertexHelper overload and a rebuild that
// calls both is logged once.
TV_BODY(Test_CullProbe_ModifyMesh_Mesh)
{
    TV_METHOD_INIT(Test_CullProbe_ModifyMesh_Mesh);
    (void)method;
    (void)self;
    (void)mesh;
}

TV_BODY(Test_CullProbe_ModifyMesh_VertexHelper)
{
    TV_METHOD_INIT(Test_CullProbe_ModifyMesh_VertexHelper);
    (void)method;
    (void)verts;
    // The vertices are left as they are. The number is the last update begun: a rebuild that runs
    // after update 5 and before update 6 logs "rebuilt 5", which can be set against the text
    // change made on update 4.
    CullProbeSay(self, "rebuilt " + std::to_string(self->m_Updates), TV_METHOD(KorvaEngine.Object::get_name()),
                 TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}
