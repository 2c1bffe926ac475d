// Bodies of the controls' probes, written as converted code calls its callees.

#include <cstdio>
#include <string>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// button.onClick.AddListener(target.callback)
void ListenToClick(KorvaEngine_UI_Button* button, void* target, const TarvicMethodInfo* callback, TarvicClass* actionClass,
                   const TarvicMethodInfo* actionCtor, const TarvicMethodInfo* addListener)
{
    // The class and method handles come in as parameters because this helper resolves none itself;
    // each calling body looks up its own and passes them in.
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction*>(tarvic::vm::Object::New(actionClass));
    // The target is untyped because two different probe classes use this helper. The callback has
    // to be a method of the target's own class that takes no arguments.
    KorvaEngine_Events_KorvaAction_ctor(action, reinterpret_cast<System_Object*>(target), reinterpret_cast<intptr_t>(callback), actionCtor);
    // The button has to exist and have its event by now, since m_OnClick is read from it directly.
    KorvaEngine_Events_KorvaEvent_AddListener(reinterpret_cast<KorvaEngine_Events_KorvaEvent*>(button->m_OnClick), action, addListener);
}

// toggle.onValueChanged.AddListener(target.callback)
void ListenToValue(KorvaEngine_UI_Toggle* toggle, void* target, const TarvicMethodInfo* callback, TarvicClass* actionClass,
                   const TarvicMethodInfo* actionCtor, const TarvicMethodInfo* addListener)
{
    // The bool counterpart of ListenToClick: the callback has to take one bool, the toggle's new
    // value.
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Boolean*>(tarvic::vm::Object::New(actionClass));
    KorvaEngine_Events_KorvaAction_System_Boolean_ctor(action, reinterpret_cast<System_Object*>(target),
                                                       reinterpret_cast<intptr_t>(callback), actionCtor);
    KorvaEngine_Events_KorvaEvent_System_Boolean_AddListener(
        reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Boolean*>(toggle->onValueChanged), action, addListener);
}
} // namespace

TV_BODY(UIFixtures_ControlsProbe_ctor)
{
    TV_METHOD_INIT(UIFixtures_ControlsProbe_ctor);
    (void)method;
    // The base constructor is called explicitly, as nothing else in this body would set up the
    // MonoBehaviour part of the object.
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

TV_BODY(UIFixtures_ControlsProbe_Clicked)
{
    TV_METHOD_INIT(UIFixtures_ControlsProbe_Clicked);
    (void)method;
    // Written before the control is disabled, so the click comes ahead of any line that the
    // disabling causes, such as one from a StateProbe.
    UIFixtures_EventLog_Write(
        System_String_Concat_String_String(TV_STR("click "), self->label, TV_METHOD(System.String::Concat(System.String, System.String))),
        TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    // The null test goes through the engine's operator and not a pointer comparison, so a
    // reference which that operator counts as null is skipped too.
    if (!KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(self->disableOnClick), nullptr,
                                        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        KorvaEngine_UI_Selectable_set_interactable(self->disableOnClick, false,
                                                   TV_METHOD(KorvaEngine.UI.Selectable::set_interactable(System.Boolean)));
}

TV_BODY(UIFixtures_ControlsProbe_Changed)
{
    TV_METHOD_INIT(UIFixtures_ControlsProbe_Changed);
    (void)method;
    // With the label "music" this writes "changed music on" or "changed music off". The leading
    // space belongs to the last part, so the label needs none.
    UIFixtures_EventLog_Write(
        System_String_Concat_String_String_String(TV_STR("changed "), self->label, value ? TV_STR(" on") : TV_STR(" off"),
                                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String))),
        TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

// button.onClick.AddListener(probe.Clicked);
TV_BODY(UIFixtures_ControlsProbe_ListenToButton)
{
    TV_METHOD_INIT(UIFixtures_ControlsProbe_ListenToButton);
    (void)method;
    // The probe is the delegate's target, so the click later runs Clicked with this probe's label
    // and disableOnClick.
    ListenToClick(button, probe, TV_METHOD(UIFixtures.ControlsProbe::Clicked()), TV_CLASS(KorvaEngine.Events.KorvaAction),
                  TV_METHOD(KorvaEngine.Events.KorvaAction::.ctor(System.Object, System.IntPtr)),
                  TV_METHOD(KorvaEngine.Events.KorvaEvent::AddListener(KorvaEngine.Events.KorvaAction)));
}

// toggle.onValueChanged.AddListener(probe.Changed);
TV_BODY(UIFixtures_ControlsProbe_ListenToToggle)
{
    TV_METHOD_INIT(UIFixtures_ControlsProbe_ListenToToggle);
    (void)method;
    // These handles belong to the bool versions of the action and event; the ones used for a
    // button don't fit, as Changed takes an argument.
    ListenToValue(toggle, probe, TV_METHOD(UIFixtures.ControlsProbe::Changed(System.Boolean)),
                  TV_CLASS(KorvaEngine.Events.KorvaAction<System.Boolean>),
                  TV_METHOD(KorvaEngine.Events.KorvaAction<System.Boolean>::.ctor(System.Object, System.IntPtr)),
                  TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Boolean>::AddListener(KorvaEngine.Events.KorvaAction<System.Boolean>)));
}

TV_BODY(UIFixtures_StateProbe_ctor)
{
    TV_METHOD_INIT(UIFixtures_StateProbe_ctor);
    (void)method;
    KorvaEngine_UI_Selectable_ctor(reinterpret_cast<KorvaEngine_UI_Selectable*>(self), TV_METHOD(KorvaEngine.UI.Selectable::.ctor()));
}

// Logs each state change and then hands it to the Selectable implementation. For the label "a",
// state 2 gives "show a Pressed", and with instant set "show a Pressed instant".
TV_BODY(UIFixtures_StateProbe_DoStateTransition)
{
    TV_METHOD_INIT(UIFixtures_StateProbe_DoStateTransition);
    (void)method;
    // The position in the table is the state's number, so the order of the names matters.
    static const char* const kStates[] = {"Normal", "Highlighted", "Pressed", "Disabled"};
    // Checks both ends of the range before indexing: 3 gives "Disabled", while 4 or -1 gives
    // "other" and doesn't read outside the table.
    const char* name = state >= 0 && state < 4 ? kStates[state] : "other";
    // The line has five parts and this Concat takes three, so the last three are joined first and
    // that result becomes the third part of the outer call.
    System_String* line = System_String_Concat_String_String_String(
        TV_STR("show "), self->label,
        System_String_Concat_String_String_String(TV_STR(" "), reinterpret_cast<System_String*>(tarvic::vm::String::New(name)),
                                                  instant ? TV_STR(" instant") : TV_STR(""),
                                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String))),
        TV_METHOD(System.String::Concat(System.String, System.String, System.String)));
    UIFixtures_EventLog_Write(line, TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    // Passes the same state and instant flag on to the base class. Without this call the probe
    // would only log the change and the Selectable's own transition wouldn't run.
    KorvaEngine_UI_Selectable_DoStateTransition(
        reinterpret_cast<KorvaEngine_UI_Selectable*>(self), state, instant,
        TV_METHOD(KorvaEngine.UI.Selectable::DoStateTransition(KorvaEngine.UI.Selectable + SelectionState, System.Boolean)));
}

namespace
{
using Method = const TarvicMethodInfo*;

// Method handles that Update resolves once per call and lends to the helpers, which have no lookup
// of their own.
struct ControlProbeMethods
{
    Method getName, log, getCurrent, getSelected, getGameObject, equality;
};

// Logs a line with the name of the probe's object in front, so several probes can share one log:
// "click" from an object named "Play" becomes "Play click".
void ControlProbeSay(Test_ControlProbe* probe, const std::string& line, Method getName, Method log)
{
    const std::string name = tarvic::vm::String::ToUtf8(
        reinterpret_cast<TarvicString*>(KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(probe), getName)));
    KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(tarvic::vm::String::New((name + " " + line).c_str())), log);
}

// Formats a colour with two decimals, for example "1.00 0.50 0.00 1.00". Update compares these
// texts, so a change too small to alter the second decimal counts as no change.
std::string ControlProbeColour(const KorvaEngine_Color& colour)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f %.2f %.2f %.2f", double(colour.r), double(colour.g), double(colour.b), double(colour.a));
    return text;
}

// Whether the current event system selects the probe's object.
bool ControlProbeSelected(Test_ControlProbe* probe, const ControlProbeMethods& methods)
{
    KorvaEngine_EventSystems_EventSystem* current = KorvaEngine_EventSystems_EventSystem_get_current(methods.getCurrent);
    // Without a current event system nothing can be selected, and the getter below needs one to
    // ask.
    if (current == nullptr)
        return false;
    KorvaEngine_GameObject* selected = KorvaEngine_EventSystems_EventSystem_get_currentSelectedGameObject(current, methods.getSelected);
    KorvaEngine_GameObject* own =
        KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(probe), methods.getGameObject);
    // Compares game objects, not components, because the selection is held as a game object. With
    // nothing selected the left side is null and the result is false.
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(selected), reinterpret_cast<KorvaEngine_Object*>(own),
                                          methods.equality);
}
} // namespace

// A button's onClick.AddListener(Clicked), a toggle's
// onValueChanged.AddListener(Changed).
TV_BODY(Test_ControlProbe_Start)
{
    TV_METHOD_INIT(Test_ControlProbe_Start);
    (void)method;
    // Picks the listener by the control's actual class, which is what makes the casts below valid.
    // A control that is neither a button nor a toggle gets no listener, but Update can still watch
    // and disable it.
    if (korva_api::IsInstance(self->control, TV_CLASS(KorvaEngine.UI.Button)))
        ListenToClick(reinterpret_cast<KorvaEngine_UI_Button*>(self->control), self, TV_METHOD(Test.ControlProbe::Clicked()),
                      TV_CLASS(KorvaEngine.Events.KorvaAction),
                      TV_METHOD(KorvaEngine.Events.KorvaAction::.ctor(System.Object, System.IntPtr)),
                      TV_METHOD(KorvaEngine.Events.KorvaEvent::AddListener(KorvaEngine.Events.KorvaAction)));
    else if (korva_api::IsInstance(self->control, TV_CLASS(KorvaEngine.UI.Toggle)))
        ListenToValue(
            reinterpret_cast<KorvaEngine_UI_Toggle*>(self->control), self, TV_METHOD(Test.ControlProbe::Changed(System.Boolean)),
            TV_CLASS(KorvaEngine.Events.KorvaAction<System.Boolean>),
            TV_METHOD(KorvaEngine.Events.KorvaAction<System.Boolean>::.ctor(System.Object, System.IntPtr)),
            TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Boolean>::AddListener(KorvaEngine.Events.KorvaAction<System.Boolean>)));
}

// Does two independent jobs on the counted updates: logs the control's colour while it changes
// within a window, and disables the control at one chosen update. The watching comes first, so a
// colour logged in the disabling update was read before the control was switched off.
TV_BODY(Test_ControlProbe_Update)
{
    TV_METHOD_INIT(Test_ControlProbe_Update);
    (void)method;
    const ControlProbeMethods methods = {TV_METHOD(KorvaEngine.Object::get_name()),
                                         TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)),
                                         TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_current()),
                                         TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_currentSelectedGameObject()),
                                         TV_METHOD(KorvaEngine.Component::get_gameObject()),
                                         TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))};
    // Incremented before the test for a control, so updates without one are counted as well.
    // Counting up from 0, the first update is number 1.
    const int32_t update = ++self->m_Updates;
    if (self->control == nullptr)
        return;
    // Both ends are included: watchFrom 3 and watchTo 5 cover updates 3, 4 and 5. A watchFrom of 0
    // or less turns the watching off.
    if (self->watchFrom > 0 && update >= self->watchFrom && update <= self->watchTo)
    {
        // A toggle's check mark, or the control's target graphic.
        const bool toggle = korva_api::IsInstance(self->control, TV_CLASS(KorvaEngine.UI.Toggle));
        // The cast to a toggle is made only when the class test above has succeeded; other
        // controls are asked for their target graphic instead.
        KorvaEngine_UI_Graphic* graphic =
            toggle ? reinterpret_cast<KorvaEngine_UI_Toggle*>(self->control)->graphic
                   : KorvaEngine_UI_Selectable_get_targetGraphic(self->control, TV_METHOD(KorvaEngine.UI.Selectable::get_targetGraphic()));
        // The colour is taken from the canvas renderer, not from the graphic's own colour. A
        // missing graphic gives an empty line, which the next test drops.
        const std::string line =
            graphic == nullptr
                ? std::string()
                : std::string(toggle ? "check " : "colour ") +
                      ControlProbeColour(KorvaEngine_CanvasRenderer_GetColor(
                          KorvaEngine_UI_Graphic_get_canvasRenderer(graphic, TV_METHOD(KorvaEngine.UI.Graphic::get_canvasRenderer())),
                          TV_METHOD(KorvaEngine.CanvasRenderer::GetColor())));
        // Logs only when the text differs from the last one logged, so a steady colour gives one
        // line and a fade gives one for each visible step. The first colour is logged because
        // m_LastColour is still null.
        if (!line.empty() &&
            (self->m_LastColour == nullptr || tarvic::vm::String::ToUtf8(reinterpret_cast<TarvicString*>(self->m_LastColour)) != line))
        {
            // Kept without the object's name, which ControlProbeSay adds later; storing the full
            // log line would make the comparison above fail every time.
            self->m_LastColour = reinterpret_cast<System_String*>(tarvic::vm::String::New(line.c_str()));
            ControlProbeSay(self, line, methods.getName, methods.log);
        }
    }
    // The counter passes disableAt once, so this block runs in a single update. A value of 0 or
    // less means the control isn't disabled from here.
    if (self->disableAt > 0 && update == self->disableAt)
    {
        // The stepped clock's counted seconds, never the wall clock's.
        char unscaled[64];
        std::snprintf(unscaled, sizeof(unscaled), "unscaled %.4f %.4f",
                      double(KorvaEngine_Time_get_unscaledTime(TV_METHOD(KorvaEngine.Time::get_unscaledTime()))),
                      double(KorvaEngine_Time_get_unscaledDeltaTime(TV_METHOD(KorvaEngine.Time::get_unscaledDeltaTime()))));
        ControlProbeSay(self, unscaled, methods.getName, methods.log);
        // The selection is logged on both sides of the disabling, so the pair of lines shows
        // whether switching the control off also took the selection away. The helper asks the
        // event system afresh each time.
        ControlProbeSay(self, ControlProbeSelected(self, methods) ? "selected True" : "selected False", methods.getName, methods.log);
        KorvaEngine_UI_Selectable_set_interactable(self->control, false,
                                                   TV_METHOD(KorvaEngine.UI.Selectable::set_interactable(System.Boolean)));
        ControlProbeSay(self, ControlProbeSelected(self, methods) ? "selected True" : "selected False", methods.getName, methods.log);
    }
}

// Reached through the delegate that Start adds to a button's click event, with this probe as its
// target.
TV_BODY(Test_ControlProbe_Clicked)
{
    TV_METHOD_INIT(Test_ControlProbe_Clicked);
    (void)method;
    ControlProbeSay(self, "click", TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

// Reached through the delegate that Start adds to a toggle, and logs the value handed over by the
// event without reading the toggle.
TV_BODY(Test_ControlProbe_Changed)
{
    TV_METHOD_INIT(Test_ControlProbe_Changed);
    (void)method;
    ControlProbeSay(self, value ? "changed True" : "changed False", TV_METHOD(KorvaEngine.Object::get_name()),
                    TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}
