// Bodies of the GUI module's probe, written as converted code calls their callees.

#include <cstdio>

#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

TV_BODY(Test_GuiProbe_OnGUI)
{
    TV_METHOD_INIT(Test_GuiProbe_OnGUI);
    (void)method;
    (void)self;
    const TarvicMethodInfo* say = TV_METHOD(Test.Probe::Say(System.String));
    KorvaEngine_Event* current = KorvaEngine_Event_get_current(TV_METHOD(KorvaEngine.Event::get_current()));
    const int32_t type = KorvaEngine_Event_get_type(current, TV_METHOD(KorvaEngine.Event::get_type()));
    const KorvaEngine_Vector2 mouse = KorvaEngine_Event_get_mousePosition(current, TV_METHOD(KorvaEngine.Event::get_mousePosition()));
    // An event to skip (a mouse event outside the visible area) says nothing.
    if (type == 11)
        return;
    char line[96];
    switch (type)
    {
    case 0:
        std::snprintf(line, sizeof(line), "MouseDown (%g, %g)", double(mouse.x), double(mouse.y));
        break;
    case 1:
        std::snprintf(line, sizeof(line), "MouseUp (%g, %g)", double(mouse.x), double(mouse.y));
        break;
    case 2:
        std::snprintf(line, sizeof(line), "MouseMove (%g, %g)", double(mouse.x), double(mouse.y));
        break;
    case 3:
        std::snprintf(line, sizeof(line), "MouseDrag (%g, %g)", double(mouse.x), double(mouse.y));
        break;
    case 7:
        std::snprintf(line, sizeof(line), "Repaint");
        break;
    case 8:
        std::snprintf(line, sizeof(line), "Layout");
        break;
    default:
        std::snprintf(line, sizeof(line), "Event %d", int(type));
        break;
    }
    Test_Probe_Say(reinterpret_cast<System_String*>(tarvic::vm::String::New(line)), say);
    if (type != 7)
        return;
    // var skin = GUI.currentSkin; skin.box.Paint(...); skin.label.Paint(...);
    KorvaEngine_GUISkin* skin = KorvaEngine_GUI_get_currentSkin(TV_METHOD(KorvaEngine.GUI::get_currentSkin()));
    if (skin == nullptr)
        return;
    const TarvicMethodInfo* paint = TV_METHOD(
        KorvaEngine.GUIStyle::Paint(KorvaEngine.Rect, System.String, System.Boolean, System.Boolean, System.Boolean, System.Boolean));
    KorvaEngine_GUIStyle* box = KorvaEngine_GUISkin_get_box(skin, TV_METHOD(KorvaEngine.GUISkin::get_box()));
    if (box != nullptr)
        KorvaEngine_GUIStyle_Paint_Rect_String_Boolean_Boolean_Boolean_Boolean(box, KorvaEngine_Rect{10.0f, 10.0f, 80.0f, 40.0f},
                                                                               TV_STR("Box"), false, false, false, false, paint);
    KorvaEngine_GUIStyle* label = KorvaEngine_GUISkin_get_label(skin, TV_METHOD(KorvaEngine.GUISkin::get_label()));
    if (label != nullptr)
        KorvaEngine_GUIStyle_Paint_Rect_String_Boolean_Boolean_Boolean_Boolean(label, KorvaEngine_Rect{10.0f, 60.0f, 120.0f, 20.0f},
                                                                               TV_STR("Label"), false, false, false, false, paint);
}
