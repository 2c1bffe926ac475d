// Bodies of the GUI probes, written as converted code calls their callees.

#include <cstdio>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
KorvaEngine_GUILayoutItem* HudItemAt(KorvaEngine_GUILayoutContainer* container, int32_t index)
{
    return *reinterpret_cast<KorvaEngine_GUILayoutItem**>(
        tarvic::vm::Array::GetElementAddress(container->children->items, sizeof(void*), uint32_t(index)));
}

void HudAppend(KorvaEngine_GUILayoutContainer* container, KorvaEngine_GUILayoutItem* item, const TarvicMethodInfo* add)
{
    System_Collections_Generic_List_Shared_Add(reinterpret_cast<System_Collections_Generic_List_System_Object*>(container->children),
                                               reinterpret_cast<System_Object*>(item), add);
}

System_String* HudStyleName(KorvaEngine_GUIStyle* style, System_String* none, const TarvicMethodInfo* getName)
{
    return style != nullptr ? KorvaEngine_GUIStyle_get_name(style, getName) : none;
}
} // namespace

TV_BODY(Test_Hud_OnGUI)
{
    TV_METHOD_INIT(Test_Hud_OnGUI);
    (void)method;
    const TarvicMethodInfo* say = TV_METHOD(Test.Probe::Say(System.String));
    const TarvicMethodInfo* add = TV_METHOD(System.Collections.Generic.List<KorvaEngine.GUILayoutItem>::Add(KorvaEngine.GUILayoutItem));
    // GUI.currentSkin = skin;
    KorvaEngine_GUI_set_currentSkin(self->skin, TV_METHOD(KorvaEngine.GUI::set_currentSkin(KorvaEngine.GUISkin)));
    KorvaEngine_Event* current = KorvaEngine_Event_get_current(TV_METHOD(KorvaEngine.Event::get_current()));
    const int32_t type = KorvaEngine_Event_get_type(current, TV_METHOD(KorvaEngine.Event::get_type()));
    if (type == 8)
    {
        // var row = new GUILayoutContainer { vertical = false }; three items (10, 30, 10, 30,
        // GUIStyle.none) in it; GUILayoutUtility.currentState.root gets the row.
        auto* row = reinterpret_cast<KorvaEngine_GUILayoutContainer*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.GUILayoutContainer)));
        KorvaEngine_GUILayoutContainer_ctor(row, TV_METHOD(KorvaEngine.GUILayoutContainer::.ctor()));
        row->vertical = false;
        KorvaEngine_GUIStyle* none = KorvaEngine_GUIStyle_get_none(TV_METHOD(KorvaEngine.GUIStyle::get_none()));
        for (int i = 0; i < 3; ++i)
        {
            auto* item = reinterpret_cast<KorvaEngine_GUILayoutItem*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.GUILayoutItem)));
            KorvaEngine_GUILayoutItem_ctor(item, 10.0f, 30.0f, 10.0f, 30.0f, none,
                                           TV_METHOD(KorvaEngine.GUILayoutItem::.ctor(System.Single, System.Single, System.Single,
                                                                                      System.Single, KorvaEngine.GUIStyle)));
            HudAppend(row, item, add);
        }
        auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_GUILayoutUtility_StaticFields>(TV_CLASS(KorvaEngine.GUILayoutUtility));
        HudAppend(statics->currentState->root, reinterpret_cast<KorvaEngine_GUILayoutItem*>(row), add);
        self->m_Row = reinterpret_cast<System_Object*>(row);
        return;
    }
    if (type != 7 || self->m_Row == nullptr)
        return;
    auto* row = reinterpret_cast<KorvaEngine_GUILayoutContainer*>(self->m_Row);
    char line[128];
    std::snprintf(line, sizeof(line), "rects %g %g %g %g", double(HudItemAt(row, 0)->rect.m_XMin), double(HudItemAt(row, 1)->rect.m_XMin),
                  double(HudItemAt(row, 2)->rect.m_XMin), double(HudItemAt(row, 0)->rect.m_Width));
    Test_Probe_Say(reinterpret_cast<System_String*>(tarvic::vm::String::New(line)), say);

    // GUI.DrawTexture(new Rect(0, 0, 200, 100), Texture2D.whiteTexture, TextureFit.Fit, true, 1);
    KorvaEngine_Texture2D* white = KorvaEngine_Texture2D_get_whiteTexture(TV_METHOD(KorvaEngine.Texture2D::get_whiteTexture()));
    KorvaEngine_GUI_DrawTexture_Rect_Texture_TextureFit_Boolean_Single(
        KorvaEngine_Rect{0.0f, 0.0f, 200.0f, 100.0f}, reinterpret_cast<KorvaEngine_Texture*>(white), 2, true, 1.0f,
        TV_METHOD(
            KorvaEngine.GUI::DrawTexture(KorvaEngine.Rect, KorvaEngine.Texture, KorvaEngine.TextureFit, System.Boolean, System.Single)));

    // Probe.Say("styles " + skin.StyleByName("BOX").name + " " + skin.StyleByName("fancy").name + " " + (skin.TryStyleByName("nope")?.name
    // ?? "none"));
    const TarvicMethodInfo* byName = TV_METHOD(KorvaEngine.GUISkin::StyleByName(System.String));
    const TarvicMethodInfo* concat = TV_METHOD(System.String::Concat(System.String, System.String, System.String));
    const TarvicMethodInfo* getName = TV_METHOD(KorvaEngine.GUIStyle::get_name());
    System_String* none = TV_STR("none");
    System_String* box = HudStyleName(KorvaEngine_GUISkin_StyleByName(self->skin, TV_STR("BOX"), byName), none, getName);
    System_String* fancy = HudStyleName(KorvaEngine_GUISkin_StyleByName(self->skin, TV_STR("fancy"), byName), none, getName);
    System_String* nope = HudStyleName(
        KorvaEngine_GUISkin_TryStyleByName(self->skin, TV_STR("nope"), TV_METHOD(KorvaEngine.GUISkin::TryStyleByName(System.String))), none,
        getName);
    System_String* first = System_String_Concat_String_String_String(TV_STR("styles "), box, TV_STR(" "), concat);
    Test_Probe_Say(
        System_String_Concat_String_String_String(
            first, fancy,
            System_String_Concat_String_String(TV_STR(" "), nope, TV_METHOD(System.String::Concat(System.String, System.String))), concat),
        say);
}

TV_BODY(Test_HudThrows_OnGUI)
{
    TV_METHOD_INIT(Test_HudThrows_OnGUI);
    (void)method;
    (void)self;
    KorvaEngine_Event* current = KorvaEngine_Event_get_current(TV_METHOD(KorvaEngine.Event::get_current()));
    if (KorvaEngine_Event_get_type(current, TV_METHOD(KorvaEngine.Event::get_type())) == 8)
    {
        // throw new GUIPassExitException();
        auto* exit =
            reinterpret_cast<KorvaEngine_GUIPassExitException*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.GUIPassExitException)));
        KorvaEngine_GUIPassExitException_ctor(exit, TV_METHOD(KorvaEngine.GUIPassExitException::.ctor()));
        tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exit));
    }
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidOperationException("repaint failed"));
}
