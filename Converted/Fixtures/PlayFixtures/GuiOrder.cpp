// Bodies of the GUI order probe, written as converted code calls their callees.

#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

// useGUILayout = !noLayout;
TV_BODY(Test_GuiOrder_Awake)
{
    TV_METHOD_INIT(Test_GuiOrder_Awake);
    (void)method;
    // The flag is inverted: noLayout set to true turns useGUILayout off. Doing it in Awake settles
    // the choice before OnGUI is called.
    KorvaEngine_MonoBehaviour_set_useGUILayout(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), !self->noLayout,
                                               TV_METHOD(KorvaEngine.MonoBehaviour::set_useGUILayout(System.Boolean)));
}

// GUI.depth = depth;
// switch (Event.current.type) { case MouseDown: Probe.SayText(label, "MouseDown"); ... }
TV_BODY(Test_GuiOrder_OnGUI)
{
    TV_METHOD_INIT(Test_GuiOrder_OnGUI);
    (void)method;
    // Set before the event is examined, so the depth is also applied on calls that return early in
    // the switch.
    KorvaEngine_GUI_set_depth(self->depth, TV_METHOD(KorvaEngine.GUI::set_depth(System.Int32)));
    KorvaEngine_Event* current = KorvaEngine_Event_get_current(TV_METHOD(KorvaEngine.Event::get_current()));
    const int32_t type = KorvaEngine_Event_get_type(current, TV_METHOD(KorvaEngine.Event::get_type()));
    System_String* name = nullptr;
    // The type is compared as a plain integer, so the case values must match the event enum's
    // numbers. Other event types return from the default branch without a report, which is also
    // why name is never null when SayText is reached.
    switch (type)
    {
    case 0:
        name = TV_STR("MouseDown");
        break;
    case 1:
        name = TV_STR("MouseUp");
        break;
    case 7:
        name = TV_STR("Repaint");
        break;
    case 8:
        name = TV_STR("Layout");
        break;
    default:
        return;
    }
    Test_Probe_SayText(self->label, name, TV_METHOD(Test.Probe::SayText(System.String, System.String)));
}
