// Bodies of the UI graphics' probes, written as converted code calls its
// callees.

#include <cstdio>
#include <string>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Shared exit of the probes in these bodies that record to the event log: a UTF-8 std::string
// becomes a new managed string and goes to EventLog.Write. The caller passes the handle of Write
// because the helper looks up no metadata itself. The TV_BODY functions resolve handles with
// TV_METHOD after their own TV_METHOD_INIT, and the helpers only receive them.
void GraphicsProbeWrite(const std::string& line, const TarvicMethodInfo* write)
{
    UIFixtures_EventLog_Write(reinterpret_cast<System_String*>(tarvic::vm::String::New(line.c_str())), write);
}

// A null label turns into an empty string, so a probe whose label was not set still writes its
// line, just without a name. A null label makes Rebuild write " Rebuild 2" for stage 2, with the
// leading space kept.
std::string GraphicsProbeLabel(System_String* label)
{
    return label != nullptr ? tarvic::vm::String::ToUtf8(reinterpret_cast<TarvicString*>(label)) : std::string();
}
} // namespace

TV_BODY(UIFixtures_RebuildProbe_ctor)
{
    TV_METHOD_INIT(UIFixtures_RebuildProbe_ctor);
    (void)method;
    // With -1 here, Rebuild only logs until a test sets actAt to the stage at which the probe has
    // to act, unless Rebuild is itself called with -1.
    self->actAt = -1;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

// Logs every call first, then performs one scripted action if the stage passed in equals actAt.
// With label "A", actAt 2 and act 4, the call for stage 1 writes "A Rebuild 1" and returns, while
// the call for stage 2 writes "A Rebuild 2" and then unregisters the probe from inside its own
// rebuild.
TV_BODY(UIFixtures_RebuildProbe_Rebuild)
{
    TV_METHOD_INIT(UIFixtures_RebuildProbe_Rebuild);
    (void)method;
    const std::string label = GraphicsProbeLabel(self->label);
    // The line is written before the stage test and before any action, so the log holds the call
    // even when the action raises an exception or changes the registry.
    GraphicsProbeWrite(label + " Rebuild " + std::to_string(executing), TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    if (executing != self->actAt)
        return;
    // Both casts only give the pointers the type that the registry calls take. Acts 2 and 3 hand
    // over the other element, while acts 4 and 5 hand over the probe itself.
    auto* asElement = reinterpret_cast<System_Object*>(self);
    auto* other = reinterpret_cast<System_Object*>(self->other);
    switch (self->act)
    {
    // Act 1 makes the rebuild fail with an InvalidOperationException, which lets a test see how
    // the caller of Rebuild copes with an element that throws.
    case 1:
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidOperationException("probe rebuild failed"));
    case 2:
        // Acts 2 and 3 register another element while a rebuild is in progress, the first for
        // layout and the second for graphics. Whatever the registry answers or logs is left to it,
        // since nothing is returned here.
        KorvaEngine_UI_CanvasUpdateRegistry_RegisterCanvasElementForLayoutRebuild(
            other, TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(KorvaEngine.UI.ICanvasElement)));
        break;
    case 3:
        KorvaEngine_UI_CanvasUpdateRegistry_RegisterCanvasElementForGraphicRebuild(
            other, TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(KorvaEngine.UI.ICanvasElement)));
        break;
    case 4:
        KorvaEngine_UI_CanvasUpdateRegistry_UnRegisterCanvasElementForRebuild(
            asElement, TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(KorvaEngine.UI.ICanvasElement)));
        break;
    // Act 5 is the one action with a result to report, so it writes a second line, for example "A
    // try-graphic False". The words are capitalised as .NET prints a Boolean.
    case 5:
    {
        const bool result = KorvaEngine_UI_CanvasUpdateRegistry_TryRegisterCanvasElementForGraphicRebuild(
            asElement,
            TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(KorvaEngine.UI.ICanvasElement)));
        GraphicsProbeWrite(label + " try-graphic " + (result ? "True" : "False"), TV_METHOD(UIFixtures.EventLog::Write(System.String)));
        break;
    }
    default:
        break;
    }
}

TV_BODY(UIFixtures_RebuildProbe_KorvaEngine_UI_ICanvasElement_get_transform)
{
    TV_METHOD_INIT(UIFixtures_RebuildProbe_KorvaEngine_UI_ICanvasElement_get_transform);
    (void)method;
    // The interface's transform is the component's own, so the getter passes straight through to
    // Component.get_transform and keeps no copy.
    return KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                               TV_METHOD(KorvaEngine.Component::get_transform()));
}

TV_BODY(UIFixtures_RebuildProbe_LayoutComplete)
{
    TV_METHOD_INIT(UIFixtures_RebuildProbe_LayoutComplete);
    (void)method;
    // This line and the one from GraphicUpdateComplete carry no stage number. Together with the
    // Rebuild lines they show in the log in which order the callbacks reached the probe.
    GraphicsProbeWrite(GraphicsProbeLabel(self->label) + " LayoutComplete", TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

TV_BODY(UIFixtures_RebuildProbe_GraphicUpdateComplete)
{
    TV_METHOD_INIT(UIFixtures_RebuildProbe_GraphicUpdateComplete);
    (void)method;
    GraphicsProbeWrite(GraphicsProbeLabel(self->label) + " GraphicUpdateComplete", TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

TV_BODY(UIFixtures_RebuildProbe_IsDestroyed)
{
    TV_METHOD_INIT(UIFixtures_RebuildProbe_IsDestroyed);
    (void)method;
    // Uses the engine's own equality operator against null instead of testing the pointer. The
    // pointer self is a real one here, so a plain null test would answer false even for an object
    // that the engine regards as gone.
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(self), nullptr,
                                          TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)));
}

// Nothing to set up, and no class or method handle is used, which is why TV_METHOD_INIT is absent
// here.
TV_BODY(UIFixtures_ClipProbe_ctor)
{
    (void)self;
    (void)method;
}

TV_BODY(UIFixtures_ClipProbe_PerformClipping)
{
    TV_METHOD_INIT(UIFixtures_ClipProbe_PerformClipping);
    (void)method;
    GraphicsProbeWrite(GraphicsProbeLabel(self->label) + " clip", TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

// Allocation and construction are two steps: Object::New gives the bare instance and the call to
// ".ctor" with 0 arguments initialises it, so the set must not be used in between. The decltype
// takes the return type from the function's own declaration. Its operand is never evaluated, so
// this is no recursion.
TV_BODY(UIFixtures_SetProbe_NewSet)
{
    TV_METHOD_INIT(UIFixtures_SetProbe_NewSet);
    (void)method;
    TarvicClass* setClass = TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<System.Object>);
    TarvicObject* set = tarvic::vm::Object::New(setClass);
    ui_graphics::Call<void>(setClass, ".ctor", 0, set);
    return reinterpret_cast<decltype(UIFixtures_SetProbe_NewSet(nullptr))>(set);
}

namespace
{
// Builds a predicate delegate over a matcher and passes it to the set's RemoveAll. The delegate
// constructor takes a target and the method handle as an integer. The target is null because the
// matchers work without an instance, so anything they need beyond the item has to come from static
// fields.
void GraphicsProbeRemoveAll(void* set, const TarvicMethodInfo* matcher, TarvicClass* predicateClass, TarvicClass* setClass)
{
    TarvicObject* predicate = tarvic::vm::Object::New(predicateClass);
    ui_graphics::Call<void>(predicateClass, ".ctor", 2, predicate, static_cast<void*>(nullptr), reinterpret_cast<intptr_t>(matcher));
    ui_graphics::Call<void>(setClass, "RemoveAll", 1, set, static_cast<void*>(predicate));
}
} // namespace

TV_BODY(UIFixtures_SetProbe_RemoveEvery)
{
    TV_METHOD_INIT(UIFixtures_SetProbe_RemoveEvery);
    (void)method;
    // MatchesAny accepts whatever it is given, so RemoveAll is asked to drop the whole content
    // through its predicate path, which differs from clearing the set directly.
    GraphicsProbeRemoveAll(set, TV_METHOD(UIFixtures.SetProbe::MatchesAny(System.Object)), TV_CLASS(System.Predicate<System.Object>),
                           TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<System.Object>));
}

TV_BODY(UIFixtures_SetProbe_RemoveBoth)
{
    TV_METHOD_INIT(UIFixtures_SetProbe_RemoveBoth);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<UIFixtures_SetProbe_StaticFields>(TV_CLASS(UIFixtures.SetProbe));
    // The two statics must be written before RemoveAll runs, because MatchesEither reads them on
    // each call and the delegate carries no state of its own. They keep their values afterwards
    // until the next RemoveBoth overwrites them, so two such removals must not overlap.
    statics->s_First = first;
    statics->s_Second = second;
    GraphicsProbeRemoveAll(set, TV_METHOD(UIFixtures.SetProbe::MatchesEither(System.Object)), TV_CLASS(System.Predicate<System.Object>),
                           TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<System.Object>));
}

// Sorts through a Comparison delegate made in the same way as the predicate above, again with a
// null target because CompareText needs no instance. The items must be strings, since CompareText
// treats them as such.
TV_BODY(UIFixtures_SetProbe_SortByText)
{
    TV_METHOD_INIT(UIFixtures_SetProbe_SortByText);
    (void)method;
    TarvicClass* comparisonClass = TV_CLASS(System.Comparison<System.Object>);
    TarvicObject* comparison = tarvic::vm::Object::New(comparisonClass);
    ui_graphics::Call<void>(comparisonClass, ".ctor", 2, comparison, static_cast<void*>(nullptr),
                            reinterpret_cast<intptr_t>(TV_METHOD(UIFixtures.SetProbe::CompareText(System.Object, System.Object))));
    ui_graphics::Call<void>(TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<System.Object>), "Sort", 1, set, static_cast<void*>(comparison));
}

TV_BODY(UIFixtures_SetProbe_MatchesAny)
{
    (void)item;
    (void)method;
    return true;
}

TV_BODY(UIFixtures_SetProbe_MatchesEither)
{
    TV_METHOD_INIT(UIFixtures_SetProbe_MatchesEither);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<UIFixtures_SetProbe_StaticFields>(TV_CLASS(UIFixtures.SetProbe));
    // Compares references, not contents. Two separate string objects that both read "a" are
    // different here, so only the very objects given to RemoveBoth match. A null item matches only
    // if one of the two statics is null.
    return item == statics->s_First || item == statics->s_Second;
}

TV_BODY(UIFixtures_SetProbe_CompareText)
{
    TV_METHOD_INIT(UIFixtures_SetProbe_CompareText);
    (void)method;
    // The items arrive typed as plain objects and are read as strings without a check. The order
    // is that of the UTF-8 bytes, with no culture or case folding: "B" (0x42) sorts before "a"
    // (0x61). Only the sign of the result has a meaning.
    const std::string a = tarvic::vm::String::ToUtf8(reinterpret_cast<TarvicString*>(x));
    const std::string b = tarvic::vm::String::ToUtf8(reinterpret_cast<TarvicString*>(y));
    return a.compare(b);
}

TV_BODY(UIFixtures_SetProbe_NewVertexList)
{
    TV_METHOD_INIT(UIFixtures_SetProbe_NewVertexList);
    (void)method;
    // The element type is a value type, so the list's class is the one made for UIVertex, and its
    // constructor is called by name on that same class. Allocating from one class and constructing
    // with another would mismatch the element layout.
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UIVertex>);
    TarvicObject* list = tarvic::vm::Object::New(listClass);
    ui_graphics::Call<void>(listClass, ".ctor", 0, list);
    return reinterpret_cast<decltype(UIFixtures_SetProbe_NewVertexList(nullptr))>(list);
}

namespace
{
// Prints with %g, which keeps six significant digits and drops trailing zeros: 1.0f gives "1",
// 0.1f gives "0.1" and a third gives "0.333333". This keeps float noise out of the logged lines.
// The longest results, such as "-1.17549e-38", fit easily into 32 characters.
std::string TweenProbeNumber(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", double(value));
    return text;
}
} // namespace

// Creates one runner for colours and one for floats and gives each this probe through Init.
// StartColor and StartFloat depend on these fields, so both are filled here once, before the base
// constructor is called.
TV_BODY(UIFixtures_TweenProbe_ctor)
{
    TV_METHOD_INIT(UIFixtures_TweenProbe_ctor);
    (void)method;
    TarvicClass* colorClass = TV_CLASS(KorvaEngine.UI.CoroutineTween.TweenRunner<KorvaEngine.UI.CoroutineTween.ColorTween>);
    TarvicObject* color = tarvic::vm::Object::New(colorClass);
    ui_graphics::Call<void>(colorClass, ".ctor", 0, color);
    ui_graphics::Call<void>(colorClass, "Init", 1, color, static_cast<void*>(self));
    self->m_ColorRunner = reinterpret_cast<decltype(self->m_ColorRunner)>(color);
    TarvicClass* floatClass = TV_CLASS(KorvaEngine.UI.CoroutineTween.TweenRunner<KorvaEngine.UI.CoroutineTween.FloatTween>);
    TarvicObject* number = tarvic::vm::Object::New(floatClass);
    ui_graphics::Call<void>(floatClass, ".ctor", 0, number);
    ui_graphics::Call<void>(floatClass, "Init", 1, number, static_cast<void*>(self));
    self->m_FloatRunner = reinterpret_cast<decltype(self->m_FloatRunner)>(number);
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

namespace
{
// Prepares the part that StartColor and ColorAt have in common: end colours, mode and a callback
// delegate bound to the probe's OnColor. The record starts zeroed, so the duration and the time
// scale flag stay 0 and false until the caller sets them. Unlike the delegates of SetProbe, this
// one has a target.
KorvaEngine_UI_CoroutineTween_ColorTween TweenProbeColorRecord(UIFixtures_TweenProbe* probe, KorvaEngine_Color from, KorvaEngine_Color to,
                                                               int32_t mode, TarvicClass* actionClass, const TarvicMethodInfo* onColor,
                                                               const TarvicMethodInfo* addCallback)
{
    KorvaEngine_UI_CoroutineTween_ColorTween record{};
    record.m_StartColor = from;
    record.m_TargetColor = to;
    record.m_TweenMode = mode;
    TarvicObject* action = tarvic::vm::Object::New(actionClass);
    ui_graphics::Call<void>(actionClass, ".ctor", 2, action, static_cast<void*>(probe), reinterpret_cast<intptr_t>(onColor));
    // The callback is added through the record's address, so it lands in this local record, which
    // is then returned by value with the listener in it.
    KorvaEngine_UI_CoroutineTween_ColorTween_AddOnChangedCallback(
        &record, reinterpret_cast<KorvaEngine_Events_KorvaAction_KorvaEngine_Color*>(action), addCallback);
    return record;
}
} // namespace

TV_BODY(UIFixtures_TweenProbe_StartColor)
{
    TV_METHOD_INIT(UIFixtures_TweenProbe_StartColor);
    (void)method;
    KorvaEngine_UI_CoroutineTween_ColorTween record = TweenProbeColorRecord(
        self, from, to, mode, TV_CLASS(KorvaEngine.Events.KorvaAction<KorvaEngine.Color>),
        TV_METHOD(UIFixtures.TweenProbe::OnColor(KorvaEngine.Color)),
        TV_METHOD(KorvaEngine.UI.CoroutineTween.ColorTween::AddOnChangedCallback(KorvaEngine.Events.KorvaAction<KorvaEngine.Color>)));
    record.m_Duration = duration;
    record.m_IgnoreTimeScale = ignoreTimeScale;
    TarvicClass* runnerClass = TV_CLASS(KorvaEngine.UI.CoroutineTween.TweenRunner<KorvaEngine.UI.CoroutineTween.ColorTween>);
    void* runner = self->m_ColorRunner;
    // In the unhosted case a fresh runner is constructed but Init is deliberately left out, so it
    // starts the tween without having been given a host. It replaces only the local variable;
    // m_ColorRunner stays as it was for later calls.
    if (unhosted)
    {
        runner = tarvic::vm::Object::New(runnerClass);
        ui_graphics::Call<void>(runnerClass, ".ctor", 0, runner);
    }
    ui_graphics::Call<void>(runnerClass, "StartTween", 1, runner, record);
}

TV_BODY(UIFixtures_TweenProbe_StartFloat)
{
    TV_METHOD_INIT(UIFixtures_TweenProbe_StartFloat);
    (void)method;
    KorvaEngine_UI_CoroutineTween_FloatTween record{};
    record.m_StartValue = from;
    record.m_TargetValue = to;
    record.m_Duration = duration;
    record.m_IgnoreTimeScale = ignoreTimeScale;
    // Without the callback the record goes to the runner with no listener attached, so OnFloat is
    // not hooked to it and this tween writes no "float" lines through the probe.
    if (withCallback)
    {
        TarvicClass* actionClass = TV_CLASS(KorvaEngine.Events.KorvaAction<System.Single>);
        TarvicObject* action = tarvic::vm::Object::New(actionClass);
        ui_graphics::Call<void>(actionClass, ".ctor", 2, action, static_cast<void*>(self),
                                reinterpret_cast<intptr_t>(TV_METHOD(UIFixtures.TweenProbe::OnFloat(System.Single))));
        KorvaEngine_UI_CoroutineTween_FloatTween_AddOnChangedCallback(
            &record, reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Single*>(action),
            TV_METHOD(KorvaEngine.UI.CoroutineTween.FloatTween::AddOnChangedCallback(KorvaEngine.Events.KorvaAction<System.Single>)));
    }
    ui_graphics::Call<void>(TV_CLASS(KorvaEngine.UI.CoroutineTween.TweenRunner<KorvaEngine.UI.CoroutineTween.FloatTween>), "StartTween", 1,
                            self->m_FloatRunner, record);
}

TV_BODY(UIFixtures_TweenProbe_ColorAt)
{
    TV_METHOD_INIT(UIFixtures_TweenProbe_ColorAt);
    (void)method;
    KorvaEngine_UI_CoroutineTween_ColorTween record = TweenProbeColorRecord(
        self, from, to, mode, TV_CLASS(KorvaEngine.Events.KorvaAction<KorvaEngine.Color>),
        TV_METHOD(UIFixtures.TweenProbe::OnColor(KorvaEngine.Color)),
        TV_METHOD(KorvaEngine.UI.CoroutineTween.ColorTween::AddOnChangedCallback(KorvaEngine.Events.KorvaAction<KorvaEngine.Color>)));
    // Evaluates the tween at one given percentage directly on the record, with no runner and no
    // elapsed time, which is why the duration can stay zero. OnColor is attached to the record as
    // its callback and is the route by which the computed colour reaches the log.
    KorvaEngine_UI_CoroutineTween_ColorTween_TweenValue(&record, percentage,
                                                        TV_METHOD(KorvaEngine.UI.CoroutineTween.ColorTween::TweenValue(System.Single)));
}

TV_BODY(UIFixtures_TweenProbe_OnColor)
{
    TV_METHOD_INIT(UIFixtures_TweenProbe_OnColor);
    (void)method;
    (void)self;
    // The channels are written in the order r, g, b, a. Opaque mid grey gives "color 0.5 0.5 0.5
    // 1".
    GraphicsProbeWrite("color " + TweenProbeNumber(value.r) + " " + TweenProbeNumber(value.g) + " " + TweenProbeNumber(value.b) + " " +
                           TweenProbeNumber(value.a),
                       TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

TV_BODY(UIFixtures_TweenProbe_OnFloat)
{
    TV_METHOD_INIT(UIFixtures_TweenProbe_OnFloat);
    (void)method;
    (void)self;
    GraphicsProbeWrite("float " + TweenProbeNumber(value), TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

TV_BODY(UIFixtures_MeshModifierProbe_ModifyMesh_Mesh)
{
    TV_METHOD_INIT(UIFixtures_MeshModifierProbe_ModifyMesh_Mesh);
    (void)method;
    (void)mesh;
    // The prefix "modify-mesh" differs from the "modify" of the VertexHelper overload, so the log
    // tells which of the two was called. The mesh itself is left untouched.
    GraphicsProbeWrite("modify-mesh " + GraphicsProbeLabel(self->label), TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

TV_BODY(UIFixtures_MeshModifierProbe_ModifyMesh_VertexHelper)
{
    TV_METHOD_INIT(UIFixtures_MeshModifierProbe_ModifyMesh_VertexHelper);
    (void)method;
    // The count is taken at the moment of the call and nothing is added to verts, so it shows what
    // was in the helper when this modifier's turn came. For a label "M" and four vertices the line
    // reads "modify M 4".
    const int32_t count =
        KorvaEngine_UI_VertexHelper_get_currentVertCount(verts, TV_METHOD(KorvaEngine.UI.VertexHelper::get_currentVertCount()));
    GraphicsProbeWrite("modify " + GraphicsProbeLabel(self->label) + " " + std::to_string(count),
                       TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

TV_BODY(UIFixtures_FilterProbe_IsRaycastLocationValid)
{
    TV_METHOD_INIT(UIFixtures_FilterProbe_IsRaycastLocationValid);
    (void)method;
    (void)sp;
    (void)eventCamera;
    // Each query leaves a line, whatever the answer. The answer depends on the field valid alone,
    // since the point and the camera are ignored, so a test can steer it per probe and read from
    // the log which filters were asked.
    GraphicsProbeWrite("filter " + GraphicsProbeLabel(self->label), TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    return korva_api::StoredBool(self->valid);
}

TV_BODY(Test_QuadGraphic_ctor)
{
    TV_METHOD_INIT(Test_QuadGraphic_ctor);
    (void)method;
    KorvaEngine_UI_Graphic_ctor(reinterpret_cast<KorvaEngine_UI_Graphic*>(self), TV_METHOD(KorvaEngine.UI.Graphic::.ctor()));
    // Comes after the base constructor so that the value set here is the one that lasts.
    // Test_LegacyQuadGraphic has no such call and keeps what the base constructor leaves.
    KorvaEngine_UI_Graphic_set_useLegacyMeshGeneration(reinterpret_cast<KorvaEngine_UI_Graphic*>(self), false,
                                                       TV_METHOD(KorvaEngine.UI.Graphic::set_useLegacyMeshGeneration(System.Boolean)));
}

TV_BODY(Test_QuadGraphic_Rebuild)
{
    TV_METHOD_INIT(Test_QuadGraphic_Rebuild);
    (void)method;
    // Counts only the calls with update equal to 3, but hands every call on to the base, so the
    // counting does not change what is rebuilt. The field rebuilds runs on for the object's
    // lifetime, while m_InThisPass starts again after each GraphicUpdateComplete.
    if (update == 3)
    {
        ++self->rebuilds;
        ++self->m_InThisPass;
    }
    KorvaEngine_UI_Graphic_Rebuild(reinterpret_cast<KorvaEngine_UI_Graphic*>(self), update,
                                   TV_METHOD(KorvaEngine.UI.Graphic::Rebuild(KorvaEngine.UI.CanvasUpdate)));
}

// Closes a pass: it keeps the highest count seen in mostInAPass, reports a graphic that was
// rebuilt more than once, and resets the counter. Two counted rebuilds give m_InThisPass 2, raise
// mostInAPass from 1 to 2 and log "<name> rebuilt 2 times in one pass" as an error.
TV_BODY(Test_QuadGraphic_GraphicUpdateComplete)
{
    TV_METHOD_INIT(Test_QuadGraphic_GraphicUpdateComplete);
    (void)method;
    if (self->m_InThisPass > self->mostInAPass)
        self->mostInAPass = self->m_InThisPass;
    if (self->m_InThisPass > 1)
    {
        System_String* name =
            KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
        const std::string text = GraphicsProbeLabel(name) + " rebuilt " + std::to_string(self->m_InThisPass) + " times in one pass";
        KorvaEngine_DebugLog_LogError_Object(reinterpret_cast<System_Object*>(tarvic::vm::String::New(text.c_str())),
                                             TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object)));
    }
    // The reset has to follow both tests above, and it happens for a pass without an error too.
    // Otherwise single rebuilds in two passes would add up to 2 and be reported as one pass.
    self->m_InThisPass = 0;
}

TV_BODY(Test_LegacyQuadGraphic_ctor)
{
    TV_METHOD_INIT(Test_LegacyQuadGraphic_ctor);
    (void)method;
    KorvaEngine_UI_Graphic_ctor(reinterpret_cast<KorvaEngine_UI_Graphic*>(self), TV_METHOD(KorvaEngine.UI.Graphic::.ctor()));
}

TV_BODY(Test_LegacyQuadGraphic_Rebuild)
{
    TV_METHOD_INIT(Test_LegacyQuadGraphic_Rebuild);
    (void)method;
    // Uses the same condition as Test_QuadGraphic, so the two totals can be compared, but keeps no
    // count per pass.
    if (update == 3)
        ++self->rebuilds;
    KorvaEngine_UI_Graphic_Rebuild(reinterpret_cast<KorvaEngine_UI_Graphic*>(self), update,
                                   TV_METHOD(KorvaEngine.UI.Graphic::Rebuild(KorvaEngine.UI.CanvasUpdate)));
}

TV_BODY(UIFixtures_MeshModifierProbe_GetModifiedMaterial)
{
    TV_METHOD_INIT(UIFixtures_MeshModifierProbe_GetModifiedMaterial);
    (void)method;
    GraphicsProbeWrite("material " + GraphicsProbeLabel(self->label), TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    // The material is handed back unchanged, so the call's only effect is its place in the log.
    return baseMaterial;
}

TV_BODY(UIFixtures_BlockingFake_Raycast3D)
{
    TV_METHOD_INIT(UIFixtures_BlockingFake_Raycast3D);
    (void)method;
    (void)r;
    (void)f;
    (void)i;
    auto* statics = tarvic::codegen::StaticFieldsOf<UIFixtures_BlockingFake_StaticFields>(TV_CLASS(UIFixtures.BlockingFake));
    *hit = KorvaEngine_RaycastHit{};
    hit->m_Distance = statics->distance3D;
    return statics->hit3D;
}

TV_BODY(UIFixtures_BlockingFake_Raycast2D)
{
    TV_METHOD_INIT(UIFixtures_BlockingFake_Raycast2D);
    (void)method;
    (void)p1;
    (void)p2;
    (void)i;
    auto* statics = tarvic::codegen::StaticFieldsOf<UIFixtures_BlockingFake_StaticFields>(TV_CLASS(UIFixtures.BlockingFake));
    KorvaEngine_RaycastHit2D hit{};
    hit.m_Fraction = statics->fraction2D;
    // The distance is derived from the static fraction and the argument: with fraction2D 0.25 and
    // f 100 it is 25. Fraction and distance therefore agree with each other, and the other fields
    // stay zero except for the collider.
    hit.m_Distance = statics->fraction2D * f;
    hit.m_Collider = statics->collider2D;
    return hit;
}

TV_BODY(UIFixtures_SetProbe_NewResultList)
{
    TV_METHOD_INIT(UIFixtures_SetProbe_NewResultList);
    (void)method;
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.EventSystems.RaycastResult>);
    TarvicObject* list = tarvic::vm::Object::New(listClass);
    ui_graphics::Call<void>(listClass, ".ctor", 0, list);
    return reinterpret_cast<decltype(UIFixtures_SetProbe_NewResultList(nullptr))>(list);
}

TV_BODY(Test_FadeProbe_Update)
{
    TV_METHOD_INIT(Test_FadeProbe_Update);
    (void)method;
    // The counter goes up on every call, because the increment is evaluated before the target is
    // tested. The body thus runs on the tenth update only, and if target is null at that moment it
    // does not run later either.
    if (++self->m_Updates != 10 || self->target == nullptr)
        return;
    auto* graphic = reinterpret_cast<KorvaEngine_UI_Graphic*>(self->target);
    const TarvicMethodInfo* setColor = TV_METHOD(KorvaEngine.UI.Graphic::set_color(KorvaEngine.Color));
    // Three colour changes and a cross-fade follow one another within a single update. The last
    // colour set before the fade begins is the 0.8 grey. The calls are virtual, so a subclass that
    // overrides the setter or the fade gets them.
    korva_api::CallVirtual<void>(graphic, setColor, KorvaEngine_Color{0.6f, 0.6f, 0.6f, 1.0f});
    korva_api::CallVirtual<void>(graphic, setColor, KorvaEngine_Color{0.7f, 0.7f, 0.7f, 1.0f});
    korva_api::CallVirtual<void>(graphic, setColor, KorvaEngine_Color{0.8f, 0.8f, 0.8f, 1.0f});
    korva_api::CallVirtual<void>(
        graphic, TV_METHOD(KorvaEngine.UI.Graphic::CrossFadeColor(KorvaEngine.Color, System.Single, System.Boolean, System.Boolean)),
        KorvaEngine_Color{1.0f, 0.0f, 0.0f, 1.0f}, 0.5f, true, true);
}

TV_BODY(UIFixtures_SetProbe_GetOrAddRenderer)
{
    TV_METHOD_INIT(UIFixtures_SetProbe_GetOrAddRenderer);
    (void)method;
    // The function called is one body for all component types. The method handle is what names
    // CanvasRenderer as the wanted type, so the cast of the result is right only together with
    // this handle.
    return reinterpret_cast<KorvaEngine_CanvasRenderer*>(KorvaEngine_UI_UIComponentUtility_GetOrAddComponent_Object(
        go, TV_METHOD(KorvaEngine.UI.UIComponentUtility::GetOrAddComponent<KorvaEngine.CanvasRenderer>(KorvaEngine.GameObject))));
}

TV_BODY(UIFixtures_SetProbe_PoolRounds)
{
    TV_METHOD_INIT(UIFixtures_SetProbe_PoolRounds);
    (void)method;
    const TarvicMethodInfo* get = TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get());
    const TarvicMethodInfo* release =
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>));
    // Each list goes back to the pool before the next one is taken, so this loop holds at most one
    // at a time. With n zero or negative nothing happens.
    for (int32_t i = 0; i < n; ++i)
        KorvaEngine_UI_ListPool_Shared_Release(KorvaEngine_UI_ListPool_Shared_Get(get), release);
}

// The counterpart of PoolRounds: the same number of rounds, but each allocates and constructs a
// new list and drops it at once. Running both with the same n sets the pool's cost against plain
// allocation.
TV_BODY(UIFixtures_SetProbe_NewListRounds)
{
    TV_METHOD_INIT(UIFixtures_SetProbe_NewListRounds);
    (void)method;
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.Component>);
    const TarvicMethodInfo* make = TV_METHOD(System.Collections.Generic.List<KorvaEngine.Component>::.ctor());
    // Class and constructor handles are looked up once before the loop, so the rounds consist of
    // allocation and construction alone.
    for (int32_t i = 0; i < n; ++i)
    {
        auto* list = reinterpret_cast<System_Collections_Generic_List_System_Object*>(tarvic::vm::Object::New(listClass));
        System_Collections_Generic_List_Shared_ctor_0(list, make);
    }
}
