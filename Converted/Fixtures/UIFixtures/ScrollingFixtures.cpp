// Bodies of the value controls' probes, written as converted code calls its
// callees.

#include <cstdio>
#include <string>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
using Method = const TarvicMethodInfo*;

// Writes kind, label and value, separated by spaces, to the event log: "value Volume 0.5". The
// name comes from the probe's label field rather than from its object, so probes stay distinct in
// the log only if their labels differ.
void ValueProbeWrite(UIFixtures_ValueProbe* probe, const char* kind, const std::string& value, Method write)
{
    const std::string line =
        std::string(kind) + " " + tarvic::vm::String::ToUtf8(reinterpret_cast<TarvicString*>(probe->label)) + " " + value;
    UIFixtures_EventLog_Write(reinterpret_cast<System_String*>(tarvic::vm::String::New(line.c_str())), write);
}

// %g gives at most six significant digits and drops trailing zeros: 1.0 becomes "1", 0.1f becomes
// "0.1" and 1234567 becomes "1.23457e+06". The small error of a float such as 0.1f therefore does
// not show in the logged lines.
std::string ValueProbeNumber(float value)
{
    // Ample for %g: a long float result such as "-1.17549e-38" takes 12 characters and the
    // terminator.
    char text[32];
    std::snprintf(text, sizeof(text), "%g", double(value));
    return text;
}

// event.AddListener(probe.callback) for a float event.
void ValueProbeListen(void* event, UIFixtures_ValueProbe* probe, Method callback, TarvicClass* actionClass, Method actionCtor,
                      Method addListener)
{
    // The action is created, then bound to the probe and the callback, and only then added. The
    // class and handles passed in must all belong to the same float action and event types, as the
    // casts check nothing.
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Single*>(tarvic::vm::Object::New(actionClass));
    KorvaEngine_Events_KorvaAction_System_Single_ctor(action, reinterpret_cast<System_Object*>(probe), reinterpret_cast<intptr_t>(callback),
                                                      actionCtor);
    KorvaEngine_Events_KorvaEvent_System_Single_AddListener(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Single*>(event), action,
                                                            addListener);
}
} // namespace

TV_BODY(UIFixtures_ValueProbe_ctor)
{
    TV_METHOD_INIT(UIFixtures_ValueProbe_ctor);
    (void)method;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

// Serves both sliders and scrollbars, since both raise a float event. Their lines look alike, and
// only the label tells the controls apart.
TV_BODY(UIFixtures_ValueProbe_Changed)
{
    TV_METHOD_INIT(UIFixtures_ValueProbe_Changed);
    (void)method;
    ValueProbeWrite(self, "value", ValueProbeNumber(value), TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

// Both axes go on one line, x first: a position of 0, 1 is logged as "position", the label and "0
// 1".
TV_BODY(UIFixtures_ValueProbe_Moved)
{
    TV_METHOD_INIT(UIFixtures_ValueProbe_Moved);
    (void)method;
    ValueProbeWrite(self, "position", ValueProbeNumber(value.x) + " " + ValueProbeNumber(value.y),
                    TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

// The value is an integer index and is printed as such, without the float formatting.
TV_BODY(UIFixtures_ValueProbe_Chosen)
{
    TV_METHOD_INIT(UIFixtures_ValueProbe_Chosen);
    (void)method;
    ValueProbeWrite(self, "index", std::to_string(value), TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

// Attaches the probe that is passed in to the slider's event. Slider and probe are both used
// without a null test, so both must be set.
TV_BODY(UIFixtures_ValueProbe_ListenToSlider)
{
    TV_METHOD_INIT(UIFixtures_ValueProbe_ListenToSlider);
    (void)method;
    ValueProbeListen(slider->m_OnValueChanged, probe, TV_METHOD(UIFixtures.ValueProbe::Changed(System.Single)),
                     TV_CLASS(KorvaEngine.Events.KorvaAction<System.Single>),
                     TV_METHOD(KorvaEngine.Events.KorvaAction<System.Single>::.ctor(System.Object, System.IntPtr)),
                     TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Single>::AddListener(KorvaEngine.Events.KorvaAction<System.Single>)));
}

TV_BODY(UIFixtures_ValueProbe_ListenToScrollbar)
{
    TV_METHOD_INIT(UIFixtures_ValueProbe_ListenToScrollbar);
    (void)method;
    // Uses the same Changed handler as the slider, so a scrollbar also logs "value" lines.
    ValueProbeListen(scrollbar->m_OnValueChanged, probe, TV_METHOD(UIFixtures.ValueProbe::Changed(System.Single)),
                     TV_CLASS(KorvaEngine.Events.KorvaAction<System.Single>),
                     TV_METHOD(KorvaEngine.Events.KorvaAction<System.Single>::.ctor(System.Object, System.IntPtr)),
                     TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Single>::AddListener(KorvaEngine.Events.KorvaAction<System.Single>)));
}

// ValueProbeListen handles float events only. This event carries a Vector2, whose action and event
// are separate generic types with their own class, constructor and AddListener, so the steps are
// repeated here for Moved.
TV_BODY(UIFixtures_ValueProbe_ListenToScrollRect)
{
    TV_METHOD_INIT(UIFixtures_ValueProbe_ListenToScrollRect);
    (void)method;
    TarvicClass* actionClass = TV_CLASS(KorvaEngine.Events.KorvaAction<KorvaEngine.Vector2>);
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_KorvaEngine_Vector2*>(tarvic::vm::Object::New(actionClass));
    KorvaEngine_Events_KorvaAction_KorvaEngine_Vector2_ctor(
        action, reinterpret_cast<System_Object*>(probe),
        reinterpret_cast<intptr_t>(TV_METHOD(UIFixtures.ValueProbe::Moved(KorvaEngine.Vector2))),
        TV_METHOD(KorvaEngine.Events.KorvaAction<KorvaEngine.Vector2>::.ctor(System.Object, System.IntPtr)));
    KorvaEngine_Events_KorvaEvent_KorvaEngine_Vector2_AddListener(
        reinterpret_cast<KorvaEngine_Events_KorvaEvent_KorvaEngine_Vector2*>(scrollRect->m_OnValueChanged), action,
        TV_METHOD(KorvaEngine.Events.KorvaEvent<KorvaEngine.Vector2>::AddListener(KorvaEngine.Events.KorvaAction<KorvaEngine.Vector2>)));
}

// The same steps once more for the Int32 event, leading to Chosen.
TV_BODY(UIFixtures_ValueProbe_ListenToDropdown)
{
    TV_METHOD_INIT(UIFixtures_ValueProbe_ListenToDropdown);
    (void)method;
    TarvicClass* actionClass = TV_CLASS(KorvaEngine.Events.KorvaAction<System.Int32>);
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Int32*>(tarvic::vm::Object::New(actionClass));
    KorvaEngine_Events_KorvaAction_System_Int32_ctor(
        action, reinterpret_cast<System_Object*>(probe), reinterpret_cast<intptr_t>(TV_METHOD(UIFixtures.ValueProbe::Chosen(System.Int32))),
        TV_METHOD(KorvaEngine.Events.KorvaAction<System.Int32>::.ctor(System.Object, System.IntPtr)));
    KorvaEngine_Events_KorvaEvent_System_Int32_AddListener(
        reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Int32*>(dropdown->m_OnValueChanged), action,
        TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Int32>::AddListener(KorvaEngine.Events.KorvaAction<System.Int32>)));
}

namespace
{
// Sends a complete line to the debug log, unlike ValueProbeWrite, which goes to the event log and
// adds a label.
void ScrollingProbeSay(const std::string& line, Method log)
{
    KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(tarvic::vm::String::New(line.c_str())), log);
}

std::string ScrollingProbeName(void* object, Method getName)
{
    return tarvic::vm::String::ToUtf8(
        reinterpret_cast<TarvicString*>(KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(object), getName)));
}

// Does the work of ValueProbeListen, but reads the event from the slider itself. That lets it test
// the slider for null before touching its field, so Start can pass either slider without checking.
void ScrollingProbeListenToSlider(KorvaEngine_UI_Slider* slider, void* probe, Method callback, TarvicClass* actionClass, Method actionCtor,
                                  Method addListener)
{
    if (slider == nullptr)
        return;
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Single*>(tarvic::vm::Object::New(actionClass));
    KorvaEngine_Events_KorvaAction_System_Single_ctor(action, reinterpret_cast<System_Object*>(probe), reinterpret_cast<intptr_t>(callback),
                                                      actionCtor);
    KorvaEngine_Events_KorvaEvent_System_Single_AddListener(
        reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Single*>(slider->m_OnValueChanged), action, addListener);
}
} // namespace

// Subscribes the probe to the controls that are set; each of the three may be missing.
TV_BODY(Test_ScrollingProbe_Start)
{
    TV_METHOD_INIT(Test_ScrollingProbe_Start);
    (void)method;
    // Both sliders share this class, constructor and AddListener; only the callback differs.
    TarvicClass* floatAction = TV_CLASS(KorvaEngine.Events.KorvaAction<System.Single>);
    Method floatCtor = TV_METHOD(KorvaEngine.Events.KorvaAction<System.Single>::.ctor(System.Object, System.IntPtr));
    Method floatAdd = TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Single>::AddListener(KorvaEngine.Events.KorvaAction<System.Single>));
    ScrollingProbeListenToSlider(self->sliderA, self, TV_METHOD(Test.ScrollingProbe::SliderAChanged(System.Single)), floatAction, floatCtor,
                                 floatAdd);
    ScrollingProbeListenToSlider(self->sliderB, self, TV_METHOD(Test.ScrollingProbe::SliderBChanged(System.Single)), floatAction, floatCtor,
                                 floatAdd);
    // Ends the whole method, so anything that does not need the dropdown has to come before this
    // point.
    if (self->dropdown == nullptr)
        return;
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Int32*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Events.KorvaAction<System.Int32>)));
    KorvaEngine_Events_KorvaAction_System_Int32_ctor(
        action, reinterpret_cast<System_Object*>(self), reinterpret_cast<intptr_t>(TV_METHOD(Test.ScrollingProbe::Chosen(System.Int32))),
        TV_METHOD(KorvaEngine.Events.KorvaAction<System.Int32>::.ctor(System.Object, System.IntPtr)));
    KorvaEngine_Events_KorvaEvent_System_Int32_AddListener(
        reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Int32*>(self->dropdown->m_OnValueChanged), action,
        TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Int32>::AddListener(KorvaEngine.Events.KorvaAction<System.Int32>)));
}

// Polls the scroll view and the dropdown on each update and logs only what differs from the update
// before. m_Last, m_ListShown and m_BlockerShown carry the previous state between calls.
TV_BODY(Test_ScrollingProbe_Update)
{
    TV_METHOD_INIT(Test_ScrollingProbe_Update);
    (void)method;
    Method log = TV_METHOD(KorvaEngine.DebugLog::Log(System.Object));
    Method getName = TV_METHOD(KorvaEngine.Object::get_name());
    if (self->scroll != nullptr && self->scroll->m_Content != nullptr)
    {
        const KorvaEngine_Vector2 at = KorvaEngine_RectTransform_get_anchoredPosition(
            self->scroll->m_Content, TV_METHOD(KorvaEngine.RectTransform::get_anchoredPosition()));
        // Without a vertical scrollbar the line still has the same shape and reads "bar 0.000".
        const float bar = self->scroll->m_VerticalScrollbar != nullptr ? self->scroll->m_VerticalScrollbar->m_Value : 0.0f;
        char text[96];
        // The rounding also decides what counts as a change: y moving from 12.341 to 12.343 is
        // "12.34" both times and logs nothing if the other two values keep their text. snprintf
        // cuts the text to the buffer if it is longer.
        std::snprintf(text, sizeof(text), "Scroll y %.2f v %.2f bar %.3f", double(at.y), double(self->scroll->m_Velocity.y), double(bar));
        // m_Last is null until the first line has been logged, so the first pass through here logs
        // the starting state.
        if (self->m_Last == nullptr || tarvic::vm::String::ToUtf8(reinterpret_cast<TarvicString*>(self->m_Last)) != text)
        {
            self->m_Last = reinterpret_cast<System_String*>(tarvic::vm::String::New(text));
            ScrollingProbeSay(text, log);
        }
    }
    // Only dropdown checks follow, so returning here skips nothing else.
    if (self->dropdown == nullptr)
        return;
    // Compared with the flag from the previous update, so each opening or closing is logged once.
    // A list that opens and closes between two updates leaves no line here.
    const bool listShown = self->dropdown->m_Dropdown != nullptr;
    // The name can be read only while the list exists, which is why the line for its end carries
    // none.
    if (listShown && !self->m_ListShown)
        ScrollingProbeSay("Dropdown list " + ScrollingProbeName(self->dropdown->m_Dropdown, getName), log);
    else if (!listShown && self->m_ListShown)
        ScrollingProbeSay("Dropdown list destroyed", log);
    // Updated after both comparisons; set earlier, it would equal listShown and neither line would
    // ever be logged.
    self->m_ListShown = listShown;
    const bool blockerShown = self->dropdown->m_Blocker != nullptr;
    // Only the appearance of the blocker is logged.
    if (blockerShown && !self->m_BlockerShown)
        ScrollingProbeSay("Dropdown blocker " + ScrollingProbeName(self->dropdown->m_Blocker, getName), log);
    // Its disappearance is still stored, so that the next appearance is logged again.
    self->m_BlockerShown = blockerShown;
}

// The event passes only the value, not its sender. Each slider therefore has its own handler,
// which takes the name from its own field: "Slider A value 0.5" for an object named "A".
TV_BODY(Test_ScrollingProbe_SliderAChanged)
{
    TV_METHOD_INIT(Test_ScrollingProbe_SliderAChanged);
    (void)method;
    ScrollingProbeSay("Slider " + ScrollingProbeName(self->sliderA, TV_METHOD(KorvaEngine.Object::get_name())) + " value " +
                          ValueProbeNumber(value),
                      TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

// The same for sliderB; Start attaches it to that slider alone.
TV_BODY(Test_ScrollingProbe_SliderBChanged)
{
    TV_METHOD_INIT(Test_ScrollingProbe_SliderBChanged);
    (void)method;
    ScrollingProbeSay("Slider " + ScrollingProbeName(self->sliderB, TV_METHOD(KorvaEngine.Object::get_name())) + " value " +
                          ValueProbeNumber(value),
                      TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

// Logs the index alone. There is just one dropdown per probe, and the line does not name it.
TV_BODY(Test_ScrollingProbe_Chosen)
{
    TV_METHOD_INIT(Test_ScrollingProbe_Chosen);
    (void)method;
    (void)self;
    ScrollingProbeSay("Dropdown value " + std::to_string(value), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}
