// Bodies of the graphic and the graphic registry, written as converted code
// calls its callees. Component asks gather in room on the stack, or in a
// list from the list pool where the room cannot serve; the worker
// mesh and the vertex helper are shared by every graphic, which is safe
// because the update pass rebuilds one graphic at a time and the canvas
// renderer copies the mesh it is given.

#include "Converted/KorvaEngine.UI/core/ComponentRoom.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "tarvic-program.h"

namespace
{
using ui_graphics::Call;
using GraphicList = System_Collections_Generic_List_System_Object;

// The hide flags as a plain number, the form in which get_workerMesh passes them to set_hideFlags.
constexpr int32_t kGraphicHideAndDontSave = 61;

// Asks the engine's equality operator whether the object counts as null, where a pointer test
// would only tell whether the reference is set. The method record comes from the caller; the other
// helpers that call engine methods take their records the same way.
bool GraphicIsNull(void* object, const TarvicMethodInfo* equality)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, equality);
}

TarvicObject* GraphicListItem(GraphicList* list, int32_t index)
{
    // Reads the list's backing array directly, without the list's range check. The index must be
    // below the list's size, not the array's length, because the backing array can be longer than
    // the number of items in use.
    return reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetFirstElementAddress(list->items))[index];
}

// The delegate's one parameterless listener list, invoked when set.
void GraphicInvoke(KorvaEngine_Events_KorvaAction* callback, const TarvicMethodInfo* invoke)
{
    // A delegate field without listeners is null, both before the first registration and after the
    // last listener is removed, so null is the normal case here.
    if (callback != nullptr)
        KorvaEngine_Events_KorvaAction_Invoke(callback, invoke);
}
} // namespace

// Gives a new graphic its defaults: opaque white, a target for raycasts, legacy mesh generation
// on, and a tween runner of its own for colour fades.
TV_BODY(KorvaEngine_UI_Graphic_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_ctor);
    (void)method;
    self->m_Color = KorvaEngine_Color{1.0f, 1.0f, 1.0f, 1.0f};
    self->m_RaycastTarget = true;
    TarvicClass* runnerClass = TV_CLASS(KorvaEngine.UI.CoroutineTween.TweenRunner<KorvaEngine.UI.CoroutineTween.ColorTween>);
    TarvicObject* runner = tarvic::vm::Object::New(runnerClass);
    // Call finds a method by its name and argument count, so the string and the number must match
    // the class being called. Init hands the runner this graphic, and must come before the first
    // tween is started.
    Call<void>(runnerClass, ".ctor", 0, runner);
    Call<void>(runnerClass, "Init", 1, runner, static_cast<void*>(self));
    self->m_ColorTweenRunner = reinterpret_cast<decltype(self->m_ColorTweenRunner)>(runner);
    // While this is true UpdateGeometry takes the path that works on a Mesh; setting it false
    // switches the graphic to the path that works on a VertexHelper.
    self->m_UseLegacyMeshGeneration = true;
    // The base constructor runs after the fields are set, the order in which C# runs field
    // initialisers and base constructors. Virtual code called from the base constructor would
    // already see the defaults.
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

namespace
{
// The records a search of a graphic's components calls.
struct GraphicSearchCalls
{
    const TarvicMethodInfo* gameObjectOf;
    ui_core::ComponentRoomCalls room;
    const TarvicMethodInfo* poolGet;
    const TarvicMethodInfo* componentsOf;
    const TarvicMethodInfo* poolRelease;
};

// Filled by the class's initialisation (a new runtime has new records).
GraphicSearchCalls& GraphicSearch()
{
    // The struct starts with all records null and stays so until the class initialiser of Graphic
    // has run. Code that passes it to a search must make sure of that first, as
    // get_materialForRendering does with ClassInit.
    static GraphicSearchCalls calls{};
    return calls;
}
} // namespace

// Runs once per class initialisation. It makes the one vertex helper that all graphics share and
// fills the records for component searches.
TV_BODY(KorvaEngine_UI_Graphic_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_cctor);
    (void)method;
    auto* helper = reinterpret_cast<KorvaEngine_UI_VertexHelper*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.VertexHelper)));
    KorvaEngine_UI_VertexHelper_ctor_0(helper, TV_METHOD(KorvaEngine.UI.VertexHelper::.ctor()));
    tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_Graphic_StaticFields>(TV_CLASS(KorvaEngine.UI.Graphic))->s_VertexHelper = helper;
    // The values stand in the member order of GraphicSearchCalls: the object getter, the three
    // parts of the room, then pool get, component search and pool release. A member added there
    // needs its value at the same place here. Being an assignment, it replaces the old records
    // when the class is initialised again.
    GraphicSearch() = {
        TV_METHOD(KorvaEngine.Component::get_gameObject()),
        {TV_METHOD(KorvaEngine.GameObject::Internal_CollectComponents(System.IntPtr, System.Int32)),
         TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()), TV_CLASS(KorvaEngine.Behaviour)},
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.Component::GetComponents(System.Type, System.Object)),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>))};
}

TV_BODY(KorvaEngine_UI_Graphic_get_defaultGraphicMaterial)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_get_defaultGraphicMaterial);
    (void)method;
    TarvicClass* graphicClass = TV_CLASS(KorvaEngine.UI.Graphic);
    // The class initialiser has to run before its statics are read; the other bodies that start
    // from the statics do the same.
    tarvic::vm::Runtime::ClassInit(graphicClass);
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_Graphic_StaticFields>(graphicClass);
    // The material is fetched on the first request and then shared. It is asked for again only if
    // the engine says that the stored one counts as null.
    if (GraphicIsNull(statics->s_DefaultUI, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        statics->s_DefaultUI = KorvaEngine_Canvas_GetDefaultCanvasMaterial(TV_METHOD(KorvaEngine.Canvas::GetDefaultCanvasMaterial()));
    return statics->s_DefaultUI;
}

TV_BODY(KorvaEngine_UI_Graphic_get_color)
{
    (void)method;
    return self->m_Color;
}

// A colour change marks only the vertices, because the colour is written into each vertex when the
// mesh is filled; layout and material do not depend on it. Setting the colour it already has marks
// nothing.
TV_BODY(KorvaEngine_UI_Graphic_set_color)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_set_color);
    (void)method;
    if (KorvaEngine_UI_SetPropertyUtility_SetColor(
            &self->m_Color, value, TV_METHOD(KorvaEngine.UI.SetPropertyUtility::SetColor(KorvaEngine.Color&, KorvaEngine.Color))))
        korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()));
}

TV_BODY(KorvaEngine_UI_Graphic_get_raycastTarget)
{
    (void)method;
    return korva_api::StoredBool(self->m_RaycastTarget);
}

// Only stores the flag. Neither mesh nor material is built from it, so nothing is marked dirty.
TV_BODY(KorvaEngine_UI_Graphic_set_raycastTarget)
{
    (void)method;
    self->m_RaycastTarget = value;
}

TV_BODY(KorvaEngine_UI_Graphic_get_useLegacyMeshGeneration)
{
    (void)method;
    return self->m_UseLegacyMeshGeneration;
}

// Takes effect at the next UpdateGeometry. The setter does not mark the vertices, so the mesh
// already on the renderer stays until something else does.
TV_BODY(KorvaEngine_UI_Graphic_set_useLegacyMeshGeneration)
{
    (void)method;
    self->m_UseLegacyMeshGeneration = value;
}

// Calls the three markers virtually, so a subclass that overrides one of them takes part. Each of
// the markers here tests for itself whether the graphic is active, which makes this call harmless
// on an inactive one.
TV_BODY(KorvaEngine_UI_Graphic_SetAllDirty)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_SetAllDirty);
    (void)method;
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetLayoutDirty()));
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()));
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetMaterialDirty()));
}

TV_BODY(KorvaEngine_UI_Graphic_SetLayoutDirty)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_SetLayoutDirty);
    (void)method;
    // An inactive graphic is not marked and its listeners are not told either; OnEnable marks
    // everything again when it comes back.
    if (!korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        return;
    // Unlike vertices and material, layout has no flag on the graphic: the request goes straight
    // to the layout rebuilder, with the graphic's rect transform as its subject.
    KorvaEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(
        KorvaEngine_UI_Graphic_get_rectTransform(self, TV_METHOD(KorvaEngine.UI.Graphic::get_rectTransform())),
        TV_METHOD(KorvaEngine.UI.LayoutRebuilder::MarkLayoutForRebuild(KorvaEngine.RectTransform)));
    GraphicInvoke(self->m_OnDirtyLayoutCallback, TV_METHOD(KorvaEngine.Events.KorvaAction::Invoke()));
}

TV_BODY(KorvaEngine_UI_Graphic_SetVerticesDirty)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_SetVerticesDirty);
    (void)method;
    // With no active graphic there is nothing to rebuild: no flag, no registration and no
    // callback. OnEnable makes up for marks lost this way.
    if (!korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        return;
    // The flag and the registration work together. Registration gets Rebuild called in a later
    // update, and the flag tells Rebuild that the geometry is what changed; with only one of the
    // two nothing would be redrawn.
    self->m_VertsDirty = true;
    KorvaEngine_UI_CanvasUpdateRegistry_RegisterCanvasElementForGraphicRebuild(
        reinterpret_cast<System_Object*>(self),
        TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(KorvaEngine.UI.ICanvasElement)));
    // Listeners are told last, when the flag is set and the graphic is already queued.
    GraphicInvoke(self->m_OnDirtyVertsCallback, TV_METHOD(KorvaEngine.Events.KorvaAction::Invoke()));
}

TV_BODY(KorvaEngine_UI_Graphic_SetMaterialDirty)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_SetMaterialDirty);
    (void)method;
    if (!korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        return;
    // A separate flag from the one for vertices, so that a material change does not cost a new
    // mesh. When both are set, one call of Rebuild serves both.
    self->m_MaterialDirty = true;
    KorvaEngine_UI_CanvasUpdateRegistry_RegisterCanvasElementForGraphicRebuild(
        reinterpret_cast<System_Object*>(self),
        TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(KorvaEngine.UI.ICanvasElement)));
    GraphicInvoke(self->m_OnDirtyMaterialCallback, TV_METHOD(KorvaEngine.Events.KorvaAction::Invoke()));
}

// During the layout stages only the vertices: a layout change then would
// ask for the layout being computed.
TV_BODY(KorvaEngine_UI_Graphic_OnRectTransformDimensionsChange)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_OnRectTransformDimensionsChange);
    (void)method;
    KorvaEngine_GameObject* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                      TV_METHOD(KorvaEngine.Component::get_gameObject()));
    // Tests the game object, not the component: a disabled graphic on an active object gets past
    // this line and is then stopped by the IsActive test in each marker.
    if (!KorvaEngine_GameObject_get_activeInHierarchy(go, TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy())))
        return;
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()));
    if (!KorvaEngine_UI_CanvasUpdateRegistry_IsRebuildingLayout(TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::IsRebuildingLayout())))
        korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetLayoutDirty()));
}

TV_BODY(KorvaEngine_UI_Graphic_OnBeforeTransformParentChanged)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_OnBeforeTransformParentChanged);
    (void)method;
    // Must happen before the move, while the canvas getter still leads to the canvas the graphic
    // was registered under. Afterwards a new search would start from the new parents and the old
    // canvas's set would keep the graphic. If the graphic is not in that set, nothing changes.
    KorvaEngine_UI_GraphicRegistry_UnregisterGraphicForCanvas(
        KorvaEngine_UI_Graphic_get_canvas(self, TV_METHOD(KorvaEngine.UI.Graphic::get_canvas())), self,
        TV_METHOD(KorvaEngine.UI.GraphicRegistry::UnregisterGraphicForCanvas(KorvaEngine.Canvas, KorvaEngine.UI.Graphic)));
}

TV_BODY(KorvaEngine_UI_Graphic_OnTransformParentChanged)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_OnTransformParentChanged);
    (void)method;
    // Cleared before the active test, so an inactive graphic does not hold on to the canvas of its
    // former parents. The canvas getter searches again when it is next asked.
    self->m_Canvas = nullptr;
    if (!korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        return;
    // The cache has to be filled from the new parents before registering, since the canvas is the
    // key in the registry. If there is no canvas above, the registration returns without doing
    // anything.
    KorvaEngine_UI_Graphic_CacheCanvas(self, TV_METHOD(KorvaEngine.UI.Graphic::CacheCanvas()));
    KorvaEngine_UI_GraphicRegistry_RegisterGraphicForCanvas(
        KorvaEngine_UI_Graphic_get_canvas(self, TV_METHOD(KorvaEngine.UI.Graphic::get_canvas())), self,
        TV_METHOD(KorvaEngine.UI.GraphicRegistry::RegisterGraphicForCanvas(KorvaEngine.Canvas, KorvaEngine.UI.Graphic)));
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetAllDirty()));
}

// The depth is read from the canvas renderer on each call and not stored, so it follows changes in
// the drawing order.
TV_BODY(KorvaEngine_UI_Graphic_get_depth)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_get_depth);
    (void)method;
    return KorvaEngine_CanvasRenderer_get_absoluteDepth(
        KorvaEngine_UI_Graphic_get_canvasRenderer(self, TV_METHOD(KorvaEngine.UI.Graphic::get_canvasRenderer())),
        TV_METHOD(KorvaEngine.CanvasRenderer::get_absoluteDepth()));
}

// Looked up again only while the cached reference itself is null.
TV_BODY(KorvaEngine_UI_Graphic_get_rectTransform)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_get_rectTransform);
    (void)method;
    // This is a pointer test, so a reference that is set is returned even if the engine counts it
    // as null. GraphicHasValidRect therefore makes the engine's test on the result itself.
    if (self->m_RectTransform == nullptr)
        self->m_RectTransform = reinterpret_cast<KorvaEngine_RectTransform*>(KorvaEngine_Component_GetComponent_Type(
            reinterpret_cast<KorvaEngine_Component*>(self), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.RectTransform)),
            TV_METHOD(KorvaEngine.Component::GetComponent(System.Type))));
    return self->m_RectTransform;
}

// Gives the cached canvas and climbs the parents only when the cache counts as null. The answer
// can still be null when there is no canvas above, which the registry and GraphicSnapsToPixels
// both check for.
TV_BODY(KorvaEngine_UI_Graphic_get_canvas)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_get_canvas);
    (void)method;
    if (GraphicIsNull(self->m_Canvas, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        KorvaEngine_UI_Graphic_CacheCanvas(self, TV_METHOD(KorvaEngine.UI.Graphic::CacheCanvas()));
    return self->m_Canvas;
}

TV_BODY(KorvaEngine_UI_Graphic_get_canvasRenderer)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_get_canvasRenderer);
    (void)method;
    // The engine's null test is used here, so a cached renderer that no longer counts as alive is
    // searched for again. The search can find none; OnDisable and the colour fade test the result
    // before they use it.
    if (GraphicIsNull(self->m_CanvasRender, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        self->m_CanvasRender = reinterpret_cast<KorvaEngine_CanvasRenderer*>(KorvaEngine_Component_GetComponent_Type(
            reinterpret_cast<KorvaEngine_Component*>(self), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.CanvasRenderer)),
            TV_METHOD(KorvaEngine.Component::GetComponent(System.Type))));
    return self->m_CanvasRender;
}

// get_material calls this virtually, so a subclass can supply another default here. The base
// answer does not depend on the graphic: it is the material shared by all of them.
TV_BODY(KorvaEngine_UI_Graphic_get_defaultMaterial)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_get_defaultMaterial);
    (void)self;
    (void)method;
    return KorvaEngine_UI_Graphic_get_defaultGraphicMaterial(TV_METHOD(KorvaEngine.UI.Graphic::get_defaultGraphicMaterial()));
}

TV_BODY(KorvaEngine_UI_Graphic_get_material)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_get_material);
    (void)method;
    // A null m_Material stands for the default material. Setting the material to null is therefore
    // how a graphic goes back to its default.
    if (!GraphicIsNull(self->m_Material, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return self->m_Material;
    return korva_api::CallVirtual<KorvaEngine_Material*>(self, TV_METHOD(KorvaEngine.UI.Graphic::get_defaultMaterial()));
}

TV_BODY(KorvaEngine_UI_Graphic_set_material)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_set_material);
    (void)method;
    // Compares with the stored field, not with what get_material returns. If the field is null and
    // the caller sets the default material explicitly, that still counts as a change, is stored
    // and marks the material.
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(self->m_Material),
                                       reinterpret_cast<KorvaEngine_Object*>(value),
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    self->m_Material = value;
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetMaterialDirty()));
}

namespace
{
// The step that gives a pooled list back. It is passed on by address, so it cannot capture
// anything and takes its method record from the shared struct instead.
void GraphicReleaseList(GraphicList* list)
{
    KorvaEngine_UI_ListPool_Shared_Release(list, GraphicSearch().poolRelease);
}

// The components of the graphic's object that are of the interface, in
// component order, as GetComponents into a pooled list gives them: in room
// on the stack, or in the list where the room cannot serve.
class GraphicComponents : public ui_core::ComponentsOfKind
{
public:
    // The lambdas that get and fill a list capture the constructor's parameters by reference, so
    // they may be called only while this constructor runs. The release step is a plain function
    // and can be kept for later.
    GraphicComponents(KorvaEngine_UI_Graphic* graphic, TarvicClass* kind, const GraphicSearchCalls& calls)
        : ComponentsOfKind(
              KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(graphic), calls.gameObjectOf), kind, false,
              calls.room, [&] { return KorvaEngine_UI_ListPool_Shared_Get(calls.poolGet); },
              [&](GraphicList* list)
              {
                  KorvaEngine_Component_GetComponents_Type_Object(reinterpret_cast<KorvaEngine_Component*>(graphic),
                                                                  korva_api::TypeObjectOf(kind), reinterpret_cast<System_Object*>(list),
                                                                  calls.componentsOf);
              },
              &GraphicReleaseList)
    {
    }
};
} // namespace

TV_BODY(KorvaEngine_UI_Graphic_get_materialForRendering)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_get_materialForRendering);
    (void)method;
    // The search below takes its records from GraphicSearch(), which the class initialiser fills,
    // so the initialiser has to have run by then.
    tarvic::vm::Runtime::ClassInit(TV_CLASS(KorvaEngine.UI.Graphic));
    const GraphicComponents modifiers(self, TV_CLASS(KorvaEngine.UI.IMaterialModifier), GraphicSearch());
    // The chain starts from the virtual getter, so it begins with the graphic's own material or,
    // failing that, its default.
    auto* current = korva_api::CallVirtual<KorvaEngine_Material*>(self, TV_METHOD(KorvaEngine.UI.Graphic::get_material()));
    // Each modifier gets the result of the one before it, so the order of the components decides
    // the outcome. With material M and modifiers A and then B the result is B(A(M)); without
    // modifiers it is M itself.
    for (int32_t i = 0; i < modifiers.size(); ++i)
        current = korva_api::CallVirtual<KorvaEngine_Material*>(
            korva_api::CastTo(modifiers[i], TV_CLASS(KorvaEngine.UI.IMaterialModifier)),
            TV_METHOD(KorvaEngine.UI.IMaterialModifier::GetModifiedMaterial(KorvaEngine.Material)), current);
    return current;
}

TV_BODY(KorvaEngine_UI_Graphic_get_mainTexture)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_get_mainTexture);
    (void)self;
    (void)method;
    // Nothing is fetched here: the white texture is put into the static by OnEnable, so a graphic
    // that has been enabled finds it. UpdateMaterial calls this getter virtually, and a subclass
    // with a texture of its own overrides it.
    return reinterpret_cast<KorvaEngine_Texture*>(
        tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_Graphic_StaticFields>(TV_CLASS(KorvaEngine.UI.Graphic))->s_WhiteTexture);
}

TV_BODY(KorvaEngine_UI_Graphic_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_OnEnable);
    (void)method;
    // The canvas may have changed while the graphic was disabled, so the cache is refreshed before
    // it serves as the key for registration.
    KorvaEngine_UI_Graphic_CacheCanvas(self, TV_METHOD(KorvaEngine.UI.Graphic::CacheCanvas()));
    KorvaEngine_UI_GraphicRegistry_RegisterGraphicForCanvas(
        KorvaEngine_UI_Graphic_get_canvas(self, TV_METHOD(KorvaEngine.UI.Graphic::get_canvas())), self,
        TV_METHOD(KorvaEngine.UI.GraphicRegistry::RegisterGraphicForCanvas(KorvaEngine.Canvas, KorvaEngine.UI.Graphic)));
    TarvicClass* graphicClass = TV_CLASS(KorvaEngine.UI.Graphic);
    tarvic::vm::Runtime::ClassInit(graphicClass);
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_Graphic_StaticFields>(graphicClass);
    // One texture serves all graphics and is fetched by the first one enabled. It is in place
    // before the graphic is marked, so that the rebuild which follows can hand it to the renderer.
    if (GraphicIsNull(statics->s_WhiteTexture, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        statics->s_WhiteTexture = KorvaEngine_Texture2D_get_whiteTexture(TV_METHOD(KorvaEngine.Texture2D::get_whiteTexture()));
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetAllDirty()));
}

// The layout rebuilder comes with the layout components: the layout of the
// rect transform is not marked here yet.
TV_BODY(KorvaEngine_UI_Graphic_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_OnDisable);
    (void)method;
    // Takes the graphic out of its canvas's set, so that GetGraphicsForCanvas no longer lists it.
    KorvaEngine_UI_GraphicRegistry_UnregisterGraphicForCanvas(
        KorvaEngine_UI_Graphic_get_canvas(self, TV_METHOD(KorvaEngine.UI.Graphic::get_canvas())), self,
        TV_METHOD(KorvaEngine.UI.GraphicRegistry::UnregisterGraphicForCanvas(KorvaEngine.Canvas, KorvaEngine.UI.Graphic)));
    // Withdraws a rebuild that may still be queued, so the update does not go on to rebuild a
    // graphic that is switched off.
    KorvaEngine_UI_CanvasUpdateRegistry_UnRegisterCanvasElementForRebuild(
        reinterpret_cast<System_Object*>(self),
        TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(KorvaEngine.UI.ICanvasElement)));
    KorvaEngine_CanvasRenderer* renderer =
        KorvaEngine_UI_Graphic_get_canvasRenderer(self, TV_METHOD(KorvaEngine.UI.Graphic::get_canvasRenderer()));
    // Clearing the renderer takes away what it was given last; without this the disabled graphic
    // would stay on the screen. The renderer itself may be missing, hence the test.
    if (!GraphicIsNull(renderer, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        KorvaEngine_CanvasRenderer_Clear(renderer, TV_METHOD(KorvaEngine.CanvasRenderer::Clear()));
}

TV_BODY(KorvaEngine_UI_Graphic_OnCanvasHierarchyChanged)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_OnCanvasHierarchyChanged);
    (void)method;
    const TarvicMethodInfo* isActive = TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive());
    // The old canvas is kept in a local because the cache is cleared next, and the old one is
    // needed both for the comparison and to find the set to leave.
    KorvaEngine_Canvas* before = self->m_Canvas;
    self->m_Canvas = nullptr;
    // An inactive graphic ends here with an empty cache and the registry untouched; OnEnable will
    // find its canvas and register it.
    if (!korva_api::CallVirtual<bool>(self, isActive))
        return;
    KorvaEngine_UI_Graphic_CacheCanvas(self, TV_METHOD(KorvaEngine.UI.Graphic::CacheCanvas()));
    // If the nearest enabled canvas is still the same, the registration is still right and nothing
    // more is done.
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(before), reinterpret_cast<KorvaEngine_Object*>(self->m_Canvas),
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    // The graphic has to leave the set of the old canvas, so the saved reference is passed; the
    // canvas getter would give the new one. A null old canvas is ignored by the registry.
    KorvaEngine_UI_GraphicRegistry_UnregisterGraphicForCanvas(
        before, self, TV_METHOD(KorvaEngine.UI.GraphicRegistry::UnregisterGraphicForCanvas(KorvaEngine.Canvas, KorvaEngine.UI.Graphic)));
    if (korva_api::CallVirtual<bool>(self, isActive))
        KorvaEngine_UI_GraphicRegistry_RegisterGraphicForCanvas(
            KorvaEngine_UI_Graphic_get_canvas(self, TV_METHOD(KorvaEngine.UI.Graphic::get_canvas())), self,
            TV_METHOD(KorvaEngine.UI.GraphicRegistry::RegisterGraphicForCanvas(KorvaEngine.Canvas, KorvaEngine.UI.Graphic)));
}

TV_BODY(KorvaEngine_UI_Graphic_Rebuild)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_Rebuild);
    (void)method;
    // A culled graphic returns before its flags are looked at. They stay set, so the work is put
    // off, not lost, and is done by a later Rebuild when the renderer is no longer culled.
    if (KorvaEngine_CanvasRenderer_get_cull(
            KorvaEngine_UI_Graphic_get_canvasRenderer(self, TV_METHOD(KorvaEngine.UI.Graphic::get_canvasRenderer())),
            TV_METHOD(KorvaEngine.CanvasRenderer::get_cull())))
        return;
    // Only the stage numbered 3 does work here. Calls for the other stages leave both flags as
    // they are.
    if (update != 3)
        return;
    // Each flag is cleared after its update has returned, so an exception on the way leaves the
    // flag set. A graphic with only its material marked skips the mesh altogether.
    if (self->m_VertsDirty)
    {
        korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::UpdateGeometry()));
        self->m_VertsDirty = false;
    }
    if (self->m_MaterialDirty)
    {
        korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::UpdateMaterial()));
        self->m_MaterialDirty = false;
    }
}

TV_BODY(KorvaEngine_UI_Graphic_LayoutComplete)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_UI_Graphic_GraphicUpdateComplete)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_UI_Graphic_UpdateMaterial)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_UpdateMaterial);
    (void)method;
    // Rebuild clears the material flag even when this returns early. That loses nothing, because
    // OnEnable marks the material again.
    if (!korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        return;
    KorvaEngine_CanvasRenderer* renderer =
        KorvaEngine_UI_Graphic_get_canvasRenderer(self, TV_METHOD(KorvaEngine.UI.Graphic::get_canvasRenderer()));
    // The graphic draws with one material, so the count is set to 1 and then slot 0 is filled.
    KorvaEngine_CanvasRenderer_set_materialCount(renderer, 1, TV_METHOD(KorvaEngine.CanvasRenderer::set_materialCount(System.Int32)));
    // The material comes through the virtual getter that runs the modifiers, so what the renderer
    // gets can differ from what get_material returns.
    KorvaEngine_CanvasRenderer_SetMaterial_Material_Int32(
        renderer, korva_api::CallVirtual<KorvaEngine_Material*>(self, TV_METHOD(KorvaEngine.UI.Graphic::get_materialForRendering())), 0,
        TV_METHOD(KorvaEngine.CanvasRenderer::SetMaterial(KorvaEngine.Material, System.Int32)));
    KorvaEngine_CanvasRenderer_SetTexture(
        renderer, korva_api::CallVirtual<KorvaEngine_Texture*>(self, TV_METHOD(KorvaEngine.UI.Graphic::get_mainTexture())),
        TV_METHOD(KorvaEngine.CanvasRenderer::SetTexture(KorvaEngine.Texture)));
}

// Picks the mesh path from the flag that the constructor sets to true. Both paths fill the shared
// worker mesh and end by handing it to this graphic's renderer.
TV_BODY(KorvaEngine_UI_Graphic_UpdateGeometry)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_UpdateGeometry);
    (void)method;
    if (self->m_UseLegacyMeshGeneration)
        KorvaEngine_UI_Graphic_DoLegacyMeshGeneration(self, TV_METHOD(KorvaEngine.UI.Graphic::DoLegacyMeshGeneration()));
    else
        KorvaEngine_UI_Graphic_DoMeshGeneration(self, TV_METHOD(KorvaEngine.UI.Graphic::DoMeshGeneration()));
}

namespace
{
// A graphic whose rect transform is gone or has a negative size draws nothing.
bool GraphicHasValidRect(KorvaEngine_UI_Graphic* graphic, const TarvicMethodInfo* rectTransformOf, const TarvicMethodInfo* equality,
                         const TarvicMethodInfo* rectOf)
{
    KorvaEngine_RectTransform* rectTransform = KorvaEngine_UI_Graphic_get_rectTransform(graphic, rectTransformOf);
    if (GraphicIsNull(rectTransform, equality))
        return false;
    const KorvaEngine_Rect rect = KorvaEngine_RectTransform_get_rect(rectTransform, rectOf);
    // Zero is allowed: a rectangle of 0 by 50 still goes through mesh generation, while one of -1
    // by 50 does not. A NaN size fails the comparison and also counts as invalid.
    return rect.m_Width >= 0.0f && rect.m_Height >= 0.0f;
}
} // namespace

TV_BODY(KorvaEngine_UI_Graphic_DoMeshGeneration)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_DoMeshGeneration);
    (void)method;
    TarvicClass* graphicClass = TV_CLASS(KorvaEngine.UI.Graphic);
    tarvic::vm::Runtime::ClassInit(graphicClass);
    // This helper is shared and still holds the vertices of the graphic that was built before this
    // one.
    KorvaEngine_UI_VertexHelper* helper =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_Graphic_StaticFields>(graphicClass)->s_VertexHelper;
    // OnPopulateMesh is called virtually, and an override has to clear the helper itself, as the
    // default body does. For an invalid rectangle it is cleared here; otherwise this graphic would
    // be drawn with the previous one's vertices.
    if (GraphicHasValidRect(self, TV_METHOD(KorvaEngine.UI.Graphic::get_rectTransform()),
                            TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
                            TV_METHOD(KorvaEngine.RectTransform::get_rect())))
        korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::OnPopulateMesh(KorvaEngine.UI.VertexHelper)), helper);
    else
        KorvaEngine_UI_VertexHelper_Clear(helper, TV_METHOD(KorvaEngine.UI.VertexHelper::Clear()));
    {
        // The inner block ends the life of the search result before the mesh is filled. Modifiers
        // run in component order, each on what the one before left in the helper, and they run for
        // an invalid rectangle too, starting from an empty helper.
        const GraphicComponents modifiers(self, TV_CLASS(KorvaEngine.UI.IMeshModifier), GraphicSearch());
        for (int32_t i = 0; i < modifiers.size(); ++i)
            korva_api::CallVirtual<void>(korva_api::CastTo(modifiers[i], TV_CLASS(KorvaEngine.UI.IMeshModifier)),
                                         TV_METHOD(KorvaEngine.UI.IMeshModifier::ModifyMesh(KorvaEngine.UI.VertexHelper)), helper);
    }
    // The helper is written into the worker mesh only after all modifiers are done. An empty
    // helper is passed on as well, so that the renderer gets a new mesh in place of the old one.
    KorvaEngine_Mesh* mesh = KorvaEngine_UI_Graphic_get_workerMesh(TV_METHOD(KorvaEngine.UI.Graphic::get_workerMesh()));
    KorvaEngine_UI_VertexHelper_FillMesh(helper, mesh, TV_METHOD(KorvaEngine.UI.VertexHelper::FillMesh(KorvaEngine.Mesh)));
    KorvaEngine_CanvasRenderer_SetMesh(
        KorvaEngine_UI_Graphic_get_canvasRenderer(self, TV_METHOD(KorvaEngine.UI.Graphic::get_canvasRenderer())), mesh,
        TV_METHOD(KorvaEngine.CanvasRenderer::SetMesh(KorvaEngine.Mesh)));
}

TV_BODY(KorvaEngine_UI_Graphic_DoLegacyMeshGeneration)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_DoLegacyMeshGeneration);
    (void)method;
    // Fetching the worker mesh also runs the class initialiser, which the modifier search below
    // relies on for its records.
    KorvaEngine_Mesh* mesh = KorvaEngine_UI_Graphic_get_workerMesh(TV_METHOD(KorvaEngine.UI.Graphic::get_workerMesh()));
    // This path calls the overload that takes a Mesh. The worker mesh still holds the previous
    // graphic's shape, so it must be either filled anew or, for an invalid rectangle, cleared.
    if (GraphicHasValidRect(self, TV_METHOD(KorvaEngine.UI.Graphic::get_rectTransform()),
                            TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
                            TV_METHOD(KorvaEngine.RectTransform::get_rect())))
        korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::OnPopulateMesh(KorvaEngine.Mesh)), mesh);
    else
        KorvaEngine_Mesh_Clear_0(mesh, TV_METHOD(KorvaEngine.Mesh::Clear()));
    {
        // The same component search as in DoMeshGeneration, but the modifiers are called through
        // their Mesh overload and change the worker mesh directly.
        const GraphicComponents modifiers(self, TV_CLASS(KorvaEngine.UI.IMeshModifier), GraphicSearch());
        for (int32_t i = 0; i < modifiers.size(); ++i)
            korva_api::CallVirtual<void>(korva_api::CastTo(modifiers[i], TV_CLASS(KorvaEngine.UI.IMeshModifier)),
                                         TV_METHOD(KorvaEngine.UI.IMeshModifier::ModifyMesh(KorvaEngine.Mesh)), mesh);
    }
    KorvaEngine_CanvasRenderer_SetMesh(
        KorvaEngine_UI_Graphic_get_canvasRenderer(self, TV_METHOD(KorvaEngine.UI.Graphic::get_canvasRenderer())), mesh,
        TV_METHOD(KorvaEngine.CanvasRenderer::SetMesh(KorvaEngine.Mesh)));
}

// One hidden mesh, never saved or unloaded, named "Shared UI Mesh".
TV_BODY(KorvaEngine_UI_Graphic_get_workerMesh)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_get_workerMesh);
    (void)method;
    TarvicClass* graphicClass = TV_CLASS(KorvaEngine.UI.Graphic);
    tarvic::vm::Runtime::ClassInit(graphicClass);
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_Graphic_StaticFields>(graphicClass);
    // The mesh is made on first use, and made again if the stored one counts as null for the
    // engine.
    if (GraphicIsNull(statics->s_Mesh, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
    {
        auto* mesh = reinterpret_cast<KorvaEngine_Mesh*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Mesh)));
        KorvaEngine_Mesh_ctor(mesh, TV_METHOD(KorvaEngine.Mesh::.ctor()));
        KorvaEngine_Object_set_name(reinterpret_cast<KorvaEngine_Object*>(mesh), TV_STR("Shared UI Mesh"),
                                    TV_METHOD(KorvaEngine.Object::set_name(System.String)));
        KorvaEngine_Object_set_hideFlags(reinterpret_cast<KorvaEngine_Object*>(mesh), kGraphicHideAndDontSave,
                                         TV_METHOD(KorvaEngine.Object::set_hideFlags(KorvaEngine.HideFlags)));
        // Stored only when it has been constructed, named and given its flags, so an exception on
        // the way does not leave a half-prepared mesh for all graphics.
        statics->s_Mesh = mesh;
    }
    return statics->s_Mesh;
}

TV_BODY(KorvaEngine_UI_Graphic_OnFillVBO)
{
    (void)self;
    (void)vbo;
    (void)method;
}

TV_BODY(KorvaEngine_UI_Graphic_OnPopulateMesh_Mesh)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_OnPopulateMesh_Mesh);
    (void)method;
    // Joins the legacy path to the newer overload: the shape is built in the shared helper and
    // then copied into the given mesh. A subclass that overrides only the VertexHelper overload is
    // therefore drawn correctly on both paths.
    TarvicClass* graphicClass = TV_CLASS(KorvaEngine.UI.Graphic);
    tarvic::vm::Runtime::ClassInit(graphicClass);
    KorvaEngine_UI_VertexHelper* helper =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_Graphic_StaticFields>(graphicClass)->s_VertexHelper;
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::OnPopulateMesh(KorvaEngine.UI.VertexHelper)), helper);
    KorvaEngine_UI_VertexHelper_FillMesh(helper, m, TV_METHOD(KorvaEngine.UI.VertexHelper::FillMesh(KorvaEngine.Mesh)));
}

// The default quad: the pixel-adjusted rectangle in the graphic's colour,
// uv (0, 0) at its lower left.
TV_BODY(KorvaEngine_UI_Graphic_OnPopulateMesh_VertexHelper)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_OnPopulateMesh_VertexHelper);
    (void)method;
    // The rectangle is in the rect transform's local space and is snapped to pixels only where the
    // canvas asks for it.
    const KorvaEngine_Rect r = KorvaEngine_UI_Graphic_GetPixelAdjustedRect(self, TV_METHOD(KorvaEngine.UI.Graphic::GetPixelAdjustedRect()));
    const float left = r.m_XMin;
    const float bottom = r.m_YMin;
    // The far edges are computed from the near edge and the size: with x -50, y -20, width 100 and
    // height 40, right is 50 and top is 20.
    const float right = r.m_XMin + r.m_Width;
    const float top = r.m_YMin + r.m_Height;
    // Read through the virtual getter, so an overridden colour is used. It is converted once and
    // given to all four vertices.
    const KorvaEngine_Color32 color32 = KorvaEngine_Color32_op_Implicit_Color(
        korva_api::CallVirtual<KorvaEngine_Color>(self, TV_METHOD(KorvaEngine.UI.Graphic::get_color())),
        TV_METHOD(KorvaEngine.Color32::op_Implicit(KorvaEngine.Color)));
    // The helper may still hold another graphic's vertices. Clearing also makes the four vertices
    // below take the indices 0 to 3, which the triangles count on.
    KorvaEngine_UI_VertexHelper_Clear(vh, TV_METHOD(KorvaEngine.UI.VertexHelper::Clear()));
    const TarvicMethodInfo* addVert =
        TV_METHOD(KorvaEngine.UI.VertexHelper::AddVert(KorvaEngine.Vector3, KorvaEngine.Color32, KorvaEngine.Vector2));
    // The corners go round the rectangle: lower left, upper left, upper right, lower right. Each
    // texture coordinate matches its corner, so the texture fills the whole rectangle once.
    KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(vh, {left, bottom, 0.0f}, color32, {0.0f, 0.0f}, addVert);
    KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(vh, {left, top, 0.0f}, color32, {0.0f, 1.0f}, addVert);
    KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(vh, {right, top, 0.0f}, color32, {1.0f, 1.0f}, addVert);
    KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(vh, {right, bottom, 0.0f}, color32, {1.0f, 0.0f}, addVert);
    const TarvicMethodInfo* addTriangle = TV_METHOD(KorvaEngine.UI.VertexHelper::AddTriangle(System.Int32, System.Int32, System.Int32));
    // The two triangles share the diagonal from vertex 0, lower left, to vertex 2, upper right,
    // and both run clockwise. Changing the vertex order above without these indices would twist
    // the quad or turn one half round.
    KorvaEngine_UI_VertexHelper_AddTriangle(vh, 0, 1, 2, addTriangle);
    KorvaEngine_UI_VertexHelper_AddTriangle(vh, 2, 3, 0, addTriangle);
}

// This body is not told which property was written, so it marks layout, vertices and material
// alike.
TV_BODY(KorvaEngine_UI_Graphic_OnDidApplyAnimationProperties)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_OnDidApplyAnimationProperties);
    (void)method;
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetAllDirty()));
}

TV_BODY(KorvaEngine_UI_Graphic_SetNativeSize)
{
    (void)self;
    (void)method;
}

// The filters of each level, the graphic's own first; a canvas group that
// ignores its parents skips the groups above it; a canvas that overrides
// sorting ends the climb after its level.
TV_BODY(KorvaEngine_UI_Graphic_Raycast)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_Raycast);
    (void)method;
    if (!KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(self),
                                                      TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled())))
        return false;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    const TarvicMethodInfo* filterOf =
        TV_METHOD(KorvaEngine.ICanvasRaycastFilter::IsRaycastLocationValid(KorvaEngine.Vector2, KorvaEngine.Camera));
    TarvicClass* canvasClass = TV_CLASS(KorvaEngine.Canvas);
    TarvicClass* groupClass = TV_CLASS(KorvaEngine.CanvasGroup);
    TarvicClass* filterClass = TV_CLASS(KorvaEngine.ICanvasRaycastFilter);
    // One pooled list serves the whole climb and is filled again at each level. Both ways out
    // below the loop's start must give it back to the pool.
    auto* components = KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()));
    const TarvicMethodInfo* release =
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>));
    // This flag stays set for the rest of the climb once a group has turned its parents off.
    bool ignoreParentGroups = false;
    bool continueTraversal = true;
    KorvaEngine_Transform* t = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                   TV_METHOD(KorvaEngine.Component::get_transform()));
    while (!GraphicIsNull(t, equality))
    {
        KorvaEngine_Component_GetComponents_Type_Object(
            reinterpret_cast<KorvaEngine_Component*>(t), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.Component)),
            reinterpret_cast<System_Object*>(components), TV_METHOD(KorvaEngine.Component::GetComponents(System.Type, System.Object)));
        for (int32_t i = 0; i < components->size; ++i)
        {
            TarvicObject* component = GraphicListItem(components, i);
            // The flag does not end the loop at once: the remaining components of this level are
            // still asked, and the climb stops only after them.
            if (korva_api::IsInstance(component, canvasClass) &&
                KorvaEngine_Canvas_get_overrideSorting(reinterpret_cast<KorvaEngine_Canvas*>(component),
                                                       TV_METHOD(KorvaEngine.Canvas::get_overrideSorting())))
                continueTraversal = false;
            // A canvas is looked at above for its sorting, but only components that implement the
            // filter interface have a say in the result.
            if (!korva_api::IsInstance(component, filterClass))
                continue;
            bool test = true;
            if (korva_api::IsInstance(component, groupClass))
            {
                // The group that ignores its parents is still tested itself; only groups met after
                // it are skipped. With group A ignoring its parents on the graphic and group B and
                // a mask on the parent, A and the mask are asked and B is not.
                if (ignoreParentGroups)
                    test = false;
                else if (KorvaEngine_CanvasGroup_get_ignoreParentGroups(reinterpret_cast<KorvaEngine_CanvasGroup*>(component),
                                                                        TV_METHOD(KorvaEngine.CanvasGroup::get_ignoreParentGroups())))
                    ignoreParentGroups = true;
            }
            // The first filter that refuses the point decides the result. The list has to be
            // released here as well, since this return leaves before the release at the end.
            if (test && !korva_api::CallVirtual<bool>(component, filterOf, sp, eventCamera))
            {
                KorvaEngine_UI_ListPool_Shared_Release(components, release);
                return false;
            }
        }
        if (!continueTraversal)
            break;
        // Above the root the parent counts as null, which ends the loop. A graphic that meets no
        // filter on the way counts as hit.
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    KorvaEngine_UI_ListPool_Shared_Release(components, release);
    return true;
}

namespace
{
// A live canvas that is not world space, scales and snaps to pixels.
bool GraphicSnapsToPixels(KorvaEngine_Canvas* canvas, const TarvicMethodInfo* equality, const TarvicMethodInfo* renderMode,
                          const TarvicMethodInfo* scaleFactor, const TarvicMethodInfo* pixelPerfect)
{
    // The order of the tests matters: the three getters are reached only with a canvas that is not
    // null. When one test fails, the callers use their values unadjusted.
    return !GraphicIsNull(canvas, equality) && KorvaEngine_Canvas_get_renderMode(canvas, renderMode) != 2 &&
           KorvaEngine_Canvas_get_scaleFactor(canvas, scaleFactor) != 0.0f && KorvaEngine_Canvas_get_pixelPerfect(canvas, pixelPerfect);
}
} // namespace

TV_BODY(KorvaEngine_UI_Graphic_PixelAdjustPoint)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_PixelAdjustPoint);
    (void)method;
    // Without a canvas that snaps to pixels the point is returned exactly as it came in; otherwise
    // the engine's utility adjusts it for this transform and canvas.
    KorvaEngine_Canvas* canvas = KorvaEngine_UI_Graphic_get_canvas(self, TV_METHOD(KorvaEngine.UI.Graphic::get_canvas()));
    if (!GraphicSnapsToPixels(canvas, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
                              TV_METHOD(KorvaEngine.Canvas::get_renderMode()), TV_METHOD(KorvaEngine.Canvas::get_scaleFactor()),
                              TV_METHOD(KorvaEngine.Canvas::get_pixelPerfect())))
        return point;
    return KorvaEngine_RectTransformUtility_PixelAdjustPoint(
        point,
        KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                            TV_METHOD(KorvaEngine.Component::get_transform())),
        canvas,
        TV_METHOD(KorvaEngine.RectTransformUtility::PixelAdjustPoint(KorvaEngine.Vector2, KorvaEngine.Transform, KorvaEngine.Canvas)));
}

TV_BODY(KorvaEngine_UI_Graphic_GetPixelAdjustedRect)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_GetPixelAdjustedRect);
    (void)method;
    // The default quad gets its size from here. Where the canvas does not snap, the answer is the
    // plain rectangle of the rect transform, so callers need not tell the two cases apart.
    KorvaEngine_Canvas* canvas = KorvaEngine_UI_Graphic_get_canvas(self, TV_METHOD(KorvaEngine.UI.Graphic::get_canvas()));
    KorvaEngine_RectTransform* rectTransform =
        KorvaEngine_UI_Graphic_get_rectTransform(self, TV_METHOD(KorvaEngine.UI.Graphic::get_rectTransform()));
    if (!GraphicSnapsToPixels(canvas, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
                              TV_METHOD(KorvaEngine.Canvas::get_renderMode()), TV_METHOD(KorvaEngine.Canvas::get_scaleFactor()),
                              TV_METHOD(KorvaEngine.Canvas::get_pixelPerfect())))
        return KorvaEngine_RectTransform_get_rect(rectTransform, TV_METHOD(KorvaEngine.RectTransform::get_rect()));
    return KorvaEngine_RectTransformUtility_PixelAdjustRect(
        rectTransform, canvas, TV_METHOD(KorvaEngine.RectTransformUtility::PixelAdjustRect(KorvaEngine.RectTransform, KorvaEngine.Canvas)));
}

// The short form passes useRGB as true to the long form. That call is virtual, so a subclass has
// to override only the long form to catch both.
TV_BODY(KorvaEngine_UI_Graphic_CrossFadeColor_Color_Single_Boolean_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_CrossFadeColor_Color_Single_Boolean_Boolean);
    (void)method;
    korva_api::CallVirtual<void>(
        self,
        TV_METHOD(KorvaEngine.UI.Graphic::CrossFadeColor(KorvaEngine.Color, System.Single, System.Boolean, System.Boolean, System.Boolean)),
        targetColor, duration, ignoreTimeScale, useAlpha, true);
}

// The fade drives the renderer's colour, not the graphic's: nothing is
// rebuilt while it runs.
TV_BODY(KorvaEngine_UI_Graphic_CrossFadeColor_Color_Single_Boolean_Boolean_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_CrossFadeColor_Color_Single_Boolean_Boolean_Boolean);
    (void)method;
    KorvaEngine_CanvasRenderer* renderer =
        KorvaEngine_UI_Graphic_get_canvasRenderer(self, TV_METHOD(KorvaEngine.UI.Graphic::get_canvasRenderer()));
    // There is nothing to do without a renderer or when neither the colour channels nor alpha are
    // to change. A fade that is already running is left alone in that case.
    if (GraphicIsNull(renderer, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) ||
        (!useRGB && !useAlpha))
        return;
    TarvicClass* runnerClass = TV_CLASS(KorvaEngine.UI.CoroutineTween.TweenRunner<KorvaEngine.UI.CoroutineTween.ColorTween>);
    // The fade starts from what the renderer shows now, so one started in the middle of another
    // goes on from that colour without a jump.
    const KorvaEngine_Color current = KorvaEngine_CanvasRenderer_GetColor(renderer, TV_METHOD(KorvaEngine.CanvasRenderer::GetColor()));
    // Color's Equals takes an object, so the target has to be boxed before the comparison.
    auto* boxedTarget = tarvic::vm::Object::Box(TV_CLASS(KorvaEngine.Color), const_cast<KorvaEngine_Color*>(&targetColor));
    if (KorvaEngine_Color_Equals(const_cast<KorvaEngine_Color*>(&current), reinterpret_cast<System_Object*>(boxedTarget),
                                 TV_METHOD(KorvaEngine.Color::Equals(System.Object))))
    {
        // The renderer already shows the target colour, but an earlier fade may still be running
        // and would carry it away again, so that one is stopped.
        Call<void>(runnerClass, "StopTween", 0, self->m_ColorTweenRunner);
        return;
    }
    // Mode 0 changes all channels, 1 only red, green and blue, 2 only alpha. The case with neither
    // has returned above, so the last branch really means alpha alone; CrossFadeAlpha, with useRGB
    // false and useAlpha true, gives 2.
    const int32_t mode = useRGB && useAlpha ? 0 : (useRGB ? 1 : 2);
    KorvaEngine_UI_CoroutineTween_ColorTween tween{};
    tween.m_Duration = duration;
    tween.m_StartColor = current;
    tween.m_TargetColor = targetColor;
    TarvicClass* actionClass = TV_CLASS(KorvaEngine.Events.KorvaAction<KorvaEngine.Color>);
    TarvicObject* setColor = tarvic::vm::Object::New(actionClass);
    // The delegate is bound to the renderer as its target and to SetColor as its method, so each
    // step of the tween goes straight to the renderer. The graphic's m_Color is not touched, and
    // get_color keeps its value during and after the fade.
    Call<void>(actionClass, ".ctor", 2, setColor, static_cast<void*>(renderer),
               reinterpret_cast<intptr_t>(TV_METHOD(KorvaEngine.CanvasRenderer::SetColor(KorvaEngine.Color))));
    KorvaEngine_UI_CoroutineTween_ColorTween_AddOnChangedCallback(
        &tween, reinterpret_cast<KorvaEngine_Events_KorvaAction_KorvaEngine_Color*>(setColor),
        TV_METHOD(KorvaEngine.UI.CoroutineTween.ColorTween::AddOnChangedCallback(KorvaEngine.Events.KorvaAction<KorvaEngine.Color>)));
    tween.m_IgnoreTimeScale = ignoreTimeScale;
    tween.m_TweenMode = mode;
    // The callback, the times, the colours and the mode are all set before the tween is handed to
    // the runner that the constructor made for this graphic.
    Call<void>(runnerClass, "StartTween", 1, self->m_ColorTweenRunner, tween);
}

// The red, green and blue of 0 are only fillers: CrossFadeAlpha, which uses this colour as its
// target, turns those channels off.
TV_BODY(KorvaEngine_UI_Graphic_CreateColorFromAlpha)
{
    (void)method;
    return KorvaEngine_Color{0.0f, 0.0f, 0.0f, alpha};
}

// An alpha fade is a colour fade with useAlpha true and useRGB false, sent through the same
// virtual method, so an override of that method sees alpha fades too.
TV_BODY(KorvaEngine_UI_Graphic_CrossFadeAlpha)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_CrossFadeAlpha);
    (void)method;
    korva_api::CallVirtual<void>(
        self,
        TV_METHOD(KorvaEngine.UI.Graphic::CrossFadeColor(KorvaEngine.Color, System.Single, System.Boolean, System.Boolean, System.Boolean)),
        KorvaEngine_UI_Graphic_CreateColorFromAlpha(alpha, TV_METHOD(KorvaEngine.UI.Graphic::CreateColorFromAlpha(System.Single))),
        duration, ignoreTimeScale, true, false);
}

namespace
{
// Delegate.Combine or Remove into one of the three listener fields.
void GraphicUpdateListeners(KorvaEngine_Events_KorvaAction** field, KorvaEngine_Events_KorvaAction* action, bool add,
                            const TarvicMethodInfo* combine, const TarvicMethodInfo* remove, TarvicClass* actionClass)
{
    System_Delegate* current = reinterpret_cast<System_Delegate*>(*field);
    System_Delegate* change = reinterpret_cast<System_Delegate*>(action);
    // Delegates are immutable: both calls return a delegate and leave the old one as it was, so
    // the field has to be written again. The result is typed as a plain Delegate and is cast back
    // to the action class.
    System_Delegate* result = add ? System_Delegate_Combine(current, change, combine) : System_Delegate_Remove(current, change, remove);
    *field = reinterpret_cast<KorvaEngine_Events_KorvaAction*>(korva_api::CastTo(result, actionClass));
}
} // namespace

// Combining does not look for duplicates: an action registered twice is called twice for each
// layout mark, and needs two removals.
TV_BODY(KorvaEngine_UI_Graphic_RegisterDirtyLayoutCallback)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_RegisterDirtyLayoutCallback);
    (void)method;
    GraphicUpdateListeners(&self->m_OnDirtyLayoutCallback, action, true,
                           TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                           TV_METHOD(System.Delegate::Remove(System.Delegate, System.Delegate)), TV_CLASS(KorvaEngine.Events.KorvaAction));
}

// Takes out one matching entry. An action that was not registered leaves the listeners as they
// were.
TV_BODY(KorvaEngine_UI_Graphic_UnregisterDirtyLayoutCallback)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_UnregisterDirtyLayoutCallback);
    (void)method;
    GraphicUpdateListeners(&self->m_OnDirtyLayoutCallback, action, false,
                           TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                           TV_METHOD(System.Delegate::Remove(System.Delegate, System.Delegate)), TV_CLASS(KorvaEngine.Events.KorvaAction));
}

// These listeners are called at the end of SetVerticesDirty, so they hear that the vertices were
// marked, not that the mesh has been rebuilt.
TV_BODY(KorvaEngine_UI_Graphic_RegisterDirtyVerticesCallback)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_RegisterDirtyVerticesCallback);
    (void)method;
    GraphicUpdateListeners(&self->m_OnDirtyVertsCallback, action, true,
                           TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                           TV_METHOD(System.Delegate::Remove(System.Delegate, System.Delegate)), TV_CLASS(KorvaEngine.Events.KorvaAction));
}

TV_BODY(KorvaEngine_UI_Graphic_UnregisterDirtyVerticesCallback)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_UnregisterDirtyVerticesCallback);
    (void)method;
    GraphicUpdateListeners(&self->m_OnDirtyVertsCallback, action, false,
                           TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                           TV_METHOD(System.Delegate::Remove(System.Delegate, System.Delegate)), TV_CLASS(KorvaEngine.Events.KorvaAction));
}

// These listeners are called at the end of SetMaterialDirty, and not when the graphic is inactive.
TV_BODY(KorvaEngine_UI_Graphic_RegisterDirtyMaterialCallback)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_RegisterDirtyMaterialCallback);
    (void)method;
    GraphicUpdateListeners(&self->m_OnDirtyMaterialCallback, action, true,
                           TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                           TV_METHOD(System.Delegate::Remove(System.Delegate, System.Delegate)), TV_CLASS(KorvaEngine.Events.KorvaAction));
}

TV_BODY(KorvaEngine_UI_Graphic_UnregisterDirtyMaterialCallback)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_UnregisterDirtyMaterialCallback);
    (void)method;
    GraphicUpdateListeners(&self->m_OnDirtyMaterialCallback, action, false,
                           TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)),
                           TV_METHOD(System.Delegate::Remove(System.Delegate, System.Delegate)), TV_CLASS(KorvaEngine.Events.KorvaAction));
}

// The first active and enabled canvas of the object and its ancestors,
// nearest first; without any canvas none; when none is enabled the cache
// keeps its value.
TV_BODY(KorvaEngine_UI_Graphic_CacheCanvas)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_CacheCanvas);
    (void)method;
    auto* canvases = KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()));
    KorvaEngine_GameObject* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                      TV_METHOD(KorvaEngine.Component::get_gameObject()));
    // Fills the pooled list with the canvases of the object and its ancestors; the loop below
    // relies on the nearest coming first.
    KorvaEngine_GameObject_GetComponentsInternal(
        go, korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.Canvas)), false, true, false, true, reinterpret_cast<System_Object*>(canvases),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)));
    if (canvases->size == 0)
        self->m_Canvas = nullptr;
    // A canvas that is disabled is passed over in favour of the next one up. When all of them are
    // disabled the field is not written, so callers that must not keep an old canvas set it to
    // null first, as the parent and hierarchy handlers do.
    for (int32_t i = 0; i < canvases->size; ++i)
    {
        auto* canvas = reinterpret_cast<KorvaEngine_Canvas*>(GraphicListItem(canvases, i));
        if (KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(canvas),
                                                         TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled())))
        {
            self->m_Canvas = canvas;
            // Leaves the loop but not the method, so the list still goes back to the pool below.
            break;
        }
    }
    KorvaEngine_UI_ListPool_Shared_Release(canvases, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(
                                                         System.Collections.Generic.List<KorvaEngine.Component>)));
}

TV_BODY(KorvaEngine_UI_Graphic_KorvaEngine_UI_ICanvasElement_get_transform)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_KorvaEngine_UI_ICanvasElement_get_transform);
    (void)method;
    return KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                               TV_METHOD(KorvaEngine.Component::get_transform()));
}

// Lets code that knows the graphic only as a canvas element ask whether it is destroyed; the
// answer is the one from the base class.
TV_BODY(KorvaEngine_UI_Graphic_KorvaEngine_UI_ICanvasElement_IsDestroyed)
{
    TV_METHOD_INIT(KorvaEngine_UI_Graphic_KorvaEngine_UI_ICanvasElement_IsDestroyed);
    (void)method;
    return KorvaEngine_EventSystems_UIBehaviour_IsDestroyed(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                                            TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsDestroyed()));
}

// ---- The graphic registry ------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_GraphicRegistry_ctor)
{
    // Starts with an empty map from canvas to the set of its graphics. The sets are made one by
    // one, when a canvas gets its first graphic.
    TV_METHOD_INIT(KorvaEngine_UI_GraphicRegistry_ctor);
    (void)method;
    TarvicClass* mapClass =
        TV_CLASS(System.Collections.Generic.Dictionary<KorvaEngine.Canvas, KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.Graphic>>);
    TarvicObject* map = tarvic::vm::Object::New(mapClass);
    Call<void>(mapClass, ".ctor", 0, map);
    self->m_Graphics = reinterpret_cast<decltype(self->m_Graphics)>(map);
}

TV_BODY(KorvaEngine_UI_GraphicRegistry_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_GraphicRegistry_cctor);
    (void)method;
    // Makes one empty set, which GetGraphicsForCanvas returns for a canvas without a set. It is
    // shared by all such answers, so callers must not add to it.
    TarvicClass* setClass = TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.Graphic>);
    TarvicObject* empty = tarvic::vm::Object::New(setClass);
    Call<void>(setClass, ".ctor", 0, empty);
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_GraphicRegistry_StaticFields>(TV_CLASS(KorvaEngine.UI.GraphicRegistry));
    statics->s_EmptyList = reinterpret_cast<decltype(statics->s_EmptyList)>(empty);
}

TV_BODY(KorvaEngine_UI_GraphicRegistry_get_instance)
{
    TV_METHOD_INIT(KorvaEngine_UI_GraphicRegistry_get_instance);
    (void)method;
    TarvicClass* registryClass = TV_CLASS(KorvaEngine.UI.GraphicRegistry);
    tarvic::vm::Runtime::ClassInit(registryClass);
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_GraphicRegistry_StaticFields>(registryClass);
    // The registry is made on the first request and stored only after its constructor has run.
    // Registration, removal and lookup all come through here and so work on the same map.
    if (statics->s_Instance == nullptr)
    {
        auto* registry = reinterpret_cast<KorvaEngine_UI_GraphicRegistry*>(tarvic::vm::Object::New(registryClass));
        KorvaEngine_UI_GraphicRegistry_ctor(registry, TV_METHOD(KorvaEngine.UI.GraphicRegistry::.ctor()));
        statics->s_Instance = registry;
    }
    return statics->s_Instance;
}

namespace
{
// The canvas's set, or null.
void* GraphicSetOf(KorvaEngine_UI_GraphicRegistry* registry, KorvaEngine_Canvas* canvas, TarvicClass* mapClass)
{
    // TryGetValue writes the set through this pointer. The method is found by name with two
    // arguments, so the class passed in must be that of the registry's own map.
    void* set = nullptr;
    if (!Call<bool>(mapClass, "TryGetValue", 2, registry->m_Graphics, static_cast<void*>(canvas), static_cast<void*>(&set)))
        return nullptr;
    return set;
}
} // namespace

TV_BODY(KorvaEngine_UI_GraphicRegistry_RegisterGraphicForCanvas)
{
    TV_METHOD_INIT(KorvaEngine_UI_GraphicRegistry_RegisterGraphicForCanvas);
    (void)method;
    // A graphic without a canvas is not registered anywhere, and callers may pass the canvas
    // getter's result without testing it.
    if (GraphicIsNull(c, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    auto* registry = KorvaEngine_UI_GraphicRegistry_get_instance(TV_METHOD(KorvaEngine.UI.GraphicRegistry::get_instance()));
    TarvicClass* mapClass =
        TV_CLASS(System.Collections.Generic.Dictionary<KorvaEngine.Canvas, KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.Graphic>>);
    TarvicClass* setClass = TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.Graphic>);
    // The canvas already has a set. AddUnique is used because the graphic may be in it already;
    // then nothing changes.
    if (void* set = GraphicSetOf(registry, c, mapClass))
    {
        Call<bool>(setClass, "AddUnique", 1, set, static_cast<void*>(graphic));
        return;
    }
    // The first graphic of this canvas. The set is constructed and filled before it goes into the
    // map, and Add is enough since a new set cannot hold the graphic yet.
    TarvicObject* made = tarvic::vm::Object::New(setClass);
    Call<void>(setClass, ".ctor", 0, made);
    Call<void>(setClass, "Add", 1, made, static_cast<void*>(graphic));
    Call<void>(mapClass, "Add", 2, registry->m_Graphics, static_cast<void*>(c), static_cast<void*>(made));
}

TV_BODY(KorvaEngine_UI_GraphicRegistry_UnregisterGraphicForCanvas)
{
    TV_METHOD_INIT(KorvaEngine_UI_GraphicRegistry_UnregisterGraphicForCanvas);
    (void)method;
    // The counterpart of the test in registration: where no canvas was given, nothing was
    // registered and nothing has to be removed.
    if (GraphicIsNull(c, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    auto* registry = KorvaEngine_UI_GraphicRegistry_get_instance(TV_METHOD(KorvaEngine.UI.GraphicRegistry::get_instance()));
    // A canvas without a set, or a set without this graphic, is not an error. The set stays in the
    // map even when its last graphic leaves, and is used again at the next registration. Removal
    // moves the set's last graphic into the free slot, so the order can change.
    if (void* set = GraphicSetOf(
            registry, c,
            TV_CLASS(
                System.Collections.Generic.Dictionary<KorvaEngine.Canvas, KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.Graphic>>)))
        Call<bool>(TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.Graphic>), "Remove", 1, set, static_cast<void*>(graphic));
}

TV_BODY(KorvaEngine_UI_GraphicRegistry_GetGraphicsForCanvas)
{
    TV_METHOD_INIT(KorvaEngine_UI_GraphicRegistry_GetGraphicsForCanvas);
    (void)method;
    // Getting the instance also runs the class initialiser, so the shared empty set read at the
    // end exists by then.
    auto* registry = KorvaEngine_UI_GraphicRegistry_get_instance(TV_METHOD(KorvaEngine.UI.GraphicRegistry::get_instance()));
    // The map throws on a null key, so a null canvas is kept away from it and gets the empty set.
    void* set =
        canvas != nullptr
            ? GraphicSetOf(registry, canvas,
                           TV_CLASS(System.Collections.Generic
                                        .Dictionary<KorvaEngine.Canvas, KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.Graphic>>))
            : nullptr;
    // The caller gets the live set, not a copy: graphics registered or removed later show up in
    // it, and a removal during a walk by index changes which graphic stands at a position.
    if (set != nullptr)
        return reinterpret_cast<decltype(KorvaEngine_UI_GraphicRegistry_GetGraphicsForCanvas(nullptr, nullptr))>(set);
    return tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_GraphicRegistry_StaticFields>(TV_CLASS(KorvaEngine.UI.GraphicRegistry))
        ->s_EmptyList;
}
