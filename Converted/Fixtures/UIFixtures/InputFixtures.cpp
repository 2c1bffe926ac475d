// Bodies of the input field's probe, written as converted code calls its callees.

#include <cstdio>
#include <string>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// event.AddListener(target.callback) for an event over a string.
void ListenToText(void* event, void* target, const TarvicMethodInfo* callback, TarvicClass* actionClass, const TarvicMethodInfo* actionCtor,
                  const TarvicMethodInfo* addListener)
{
    // The cast to an action over System.Object is only the type that the shared generic bodies
    // accept. The real type comes from actionClass and from the handles passed in, which name the
    // System.String versions. All of them have to belong to the same instantiation, or the object
    // and the code run on it would disagree.
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Object*>(tarvic::vm::Object::New(actionClass));
    KorvaEngine_Events_KorvaAction_Shared_ctor(action, reinterpret_cast<System_Object*>(target), reinterpret_cast<intptr_t>(callback),
                                               actionCtor);
    KorvaEngine_Events_KorvaEvent_Shared_AddListener(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Object*>(event), action,
                                                     addListener);
}

// Null and empty text both give an empty string, so the log lines built from it do not tell the
// two apart.
std::string InputRunUtf8(System_String* text)
{
    return text == nullptr ? std::string() : tarvic::vm::String::ToUtf8(reinterpret_cast<TarvicString*>(text));
}

// "Input <object's name> <what>" to the log.
void InputRunSay(Test_InputRunProbe* self, const std::string& what, const TarvicMethodInfo* getName, const TarvicMethodInfo* log)
{
    // The object's name is read anew for each line, so renaming the object shows in the following
    // lines. A field object named "Name" that gets the text "ab" produces "Input Name changed ab".
    // The space before what is added here, so callers pass their text without one.
    const std::string line =
        "Input " + InputRunUtf8(KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), getName)) + " " + what;
    KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(tarvic::vm::String::New(line.c_str())), log);
}
} // namespace

TV_BODY(UIFixtures_InputProbe_ctor)
{
    TV_METHOD_INIT(UIFixtures_InputProbe_ctor);
    (void)method;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

// Works on managed strings throughout and needs no UTF-8 round trip. The inner Concat joins the
// space and the text, the outer one puts "changed " and the label in front: label "A" and text
// "hi" give "changed A hi". Concat treats null as empty, so a missing label or text shortens the
// line and raises nothing.
TV_BODY(UIFixtures_InputProbe_Changed)
{
    TV_METHOD_INIT(UIFixtures_InputProbe_Changed);
    (void)method;
    UIFixtures_EventLog_Write(
        System_String_Concat_String_String_String(
            TV_STR("changed "), self->label,
            System_String_Concat_String_String(TV_STR(" "), text, TV_METHOD(System.String::Concat(System.String, System.String))),
            TV_METHOD(System.String::Concat(System.String, System.String, System.String))),
        TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

TV_BODY(UIFixtures_InputProbe_Ended)
{
    TV_METHOD_INIT(UIFixtures_InputProbe_Ended);
    (void)method;
    // Has the same shape as the line from Changed but starts with "end ", so one probe can listen
    // to both events and the log still shows which of them fired and in which order.
    UIFixtures_EventLog_Write(
        System_String_Concat_String_String_String(
            TV_STR("end "), self->label,
            System_String_Concat_String_String(TV_STR(" "), text, TV_METHOD(System.String::Concat(System.String, System.String))),
            TV_METHOD(System.String::Concat(System.String, System.String, System.String))),
        TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

// Answers character 0 for the one refused character and returns any other unchanged. The
// comparison is exact on a single UTF-16 unit: with refused set to 'x', 'x' gives 0 while 'X'
// passes. The text so far and the position play no part, so the result is the same anywhere in the
// field.
TV_BODY(UIFixtures_InputProbe_Refuse)
{
    (void)text;
    (void)charIndex;
    (void)method;
    return addedChar == self->refused ? char16_t(0) : addedChar;
}

// field.onValueChanged.AddListener(probe.Changed); field.onEndEdit.AddListener(probe.Ended);
TV_BODY(UIFixtures_InputProbe_ListenToField)
{
    TV_METHOD_INIT(UIFixtures_InputProbe_ListenToField);
    (void)method;
    // The delegates are bound to the probe argument, so the lines carry that probe's label. Every
    // call builds new delegate objects for both events, so a caller should connect a given pair of
    // field and probe once.
    ListenToText(field->m_OnValueChanged, probe, TV_METHOD(UIFixtures.InputProbe::Changed(System.String)),
                 TV_CLASS(KorvaEngine.Events.KorvaAction<System.String>),
                 TV_METHOD(KorvaEngine.Events.KorvaAction<System.String>::.ctor(System.Object, System.IntPtr)),
                 TV_METHOD(KorvaEngine.Events.KorvaEvent<System.String>::AddListener(KorvaEngine.Events.KorvaAction<System.String>)));
    ListenToText(field->m_OnEndEdit, probe, TV_METHOD(UIFixtures.InputProbe::Ended(System.String)),
                 TV_CLASS(KorvaEngine.Events.KorvaAction<System.String>),
                 TV_METHOD(KorvaEngine.Events.KorvaAction<System.String>::.ctor(System.Object, System.IntPtr)),
                 TV_METHOD(KorvaEngine.Events.KorvaEvent<System.String>::AddListener(KorvaEngine.Events.KorvaAction<System.String>)));
}

// field.onValidateInput = probe.Refuse;
TV_BODY(UIFixtures_InputProbe_ValidateWith)
{
    TV_METHOD_INIT(UIFixtures_InputProbe_ValidateWith);
    (void)method;
    // The validator has a delegate class of its own, with three parameters and a return value, so
    // ListenToText cannot build it. It is also assigned through a property setter instead of being
    // added to an event, so the field is given one validator here and not a list of listeners.
    auto* validator = reinterpret_cast<KorvaEngine_UI_InputField_OnValidateInput*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.InputField + OnValidateInput)));
    // The constructor has to run before the setter below hands the delegate to the field, since
    // Object::New alone leaves it without target and method.
    KorvaEngine_UI_InputField_OnValidateInput_ctor(
        validator, reinterpret_cast<System_Object*>(probe),
        reinterpret_cast<intptr_t>(TV_METHOD(UIFixtures.InputProbe::Refuse(System.String, System.Int32, System.Char))),
        TV_METHOD(KorvaEngine.UI.InputField + OnValidateInput::.ctor(System.Object, System.IntPtr)));
    KorvaEngine_UI_InputField_set_onValidateInput(
        field, validator, TV_METHOD(KorvaEngine.UI.InputField::set_onValidateInput(KorvaEngine.UI.InputField + OnValidateInput)));
}

TV_BODY(Test_InputRunProbe_ctor)
{
    TV_METHOD_INIT(Test_InputRunProbe_ctor);
    (void)method;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

TV_BODY(Test_InputRunProbe_Start)
{
    TV_METHOD_INIT(Test_InputRunProbe_Start);
    (void)method;
    // Without a field there is nothing to listen to, and the probe stays silent: LateUpdate makes
    // the same test and returns as well.
    if (self->field == nullptr)
        return;
    // Both delegates have this component as their target, so Changed and Ended can reach the field
    // and its keyboard through self. That is the difference from InputProbe, which knows only its
    // label.
    ListenToText(self->field->m_OnValueChanged, self, TV_METHOD(Test.InputRunProbe::Changed(System.String)),
                 TV_CLASS(KorvaEngine.Events.KorvaAction<System.String>),
                 TV_METHOD(KorvaEngine.Events.KorvaAction<System.String>::.ctor(System.Object, System.IntPtr)),
                 TV_METHOD(KorvaEngine.Events.KorvaEvent<System.String>::AddListener(KorvaEngine.Events.KorvaAction<System.String>)));
    ListenToText(self->field->m_OnEndEdit, self, TV_METHOD(Test.InputRunProbe::Ended(System.String)),
                 TV_CLASS(KorvaEngine.Events.KorvaAction<System.String>),
                 TV_METHOD(KorvaEngine.Events.KorvaAction<System.String>::.ctor(System.Object, System.IntPtr)),
                 TV_METHOD(KorvaEngine.Events.KorvaEvent<System.String>::AddListener(KorvaEngine.Events.KorvaAction<System.String>)));
}

// Watches for the moment the field gains focus by comparing this frame with the last one. If
// isFocused reads false, true, true, false, true over five frames, the block runs in the second
// and in the fifth, and not in the third, where m_Focused is already true.
TV_BODY(Test_InputRunProbe_LateUpdate)
{
    TV_METHOD_INIT(Test_InputRunProbe_LateUpdate);
    (void)method;
    if (self->field == nullptr)
        return;
    const bool focused = KorvaEngine_UI_InputField_get_isFocused(self->field, TV_METHOD(KorvaEngine.UI.InputField::get_isFocused()));
    if (focused && !self->m_Focused)
    {
        // Reads the text of the on-screen keyboard if the field has opened one. Without a keyboard
        // the string stays empty and the line still ends in keyboard "", so its form does not
        // depend on the platform.
        const std::string keyboard = self->field->m_Keyboard == nullptr
                                         ? std::string()
                                         : InputRunUtf8(KorvaEngine_TouchScreenKeyboard_get_text(
                                               self->field->m_Keyboard, TV_METHOD(KorvaEngine.TouchScreenKeyboard::get_text())));
        // The caret position is read before the selection below is changed, so the line shows
        // where the field itself put the caret on gaining focus.
        InputRunSay(self,
                    "focused caret " +
                        std::to_string(KorvaEngine_UI_InputField_get_caretPosition(
                            self->field, TV_METHOD(KorvaEngine.UI.InputField::get_caretPosition()))) +
                        " keyboard \"" + keyboard + "\"",
                    TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
        // A negative selectAnchor means that the selection is to be left alone. Zero is a valid
        // position, which is why the test includes it. With selectAnchor 1 and selectFocus 4 the
        // selection spans the characters between positions 1 and 4. The value of selectFocus is
        // not tested here.
        if (self->selectAnchor >= 0)
        {
            KorvaEngine_UI_InputField_set_selectionAnchorPosition(
                self->field, self->selectAnchor, TV_METHOD(KorvaEngine.UI.InputField::set_selectionAnchorPosition(System.Int32)));
            KorvaEngine_UI_InputField_set_selectionFocusPosition(
                self->field, self->selectFocus, TV_METHOD(KorvaEngine.UI.InputField::set_selectionFocusPosition(System.Int32)));
            // The positions alone redraw nothing: the label's dirty vertices
            // reach the field's callbacks, which redraw the label and the caret.
            korva_api::CallVirtual<void>(self->field->m_TextComponent, TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()));
        }
    }
    // Stored on every frame, with or without a change. If it were set only on gaining focus,
    // losing the focus would go unnoticed and a second focus would write no line.
    self->m_Focused = focused;
}

TV_BODY(Test_InputRunProbe_Changed)
{
    TV_METHOD_INIT(Test_InputRunProbe_Changed);
    (void)method;
    // The line starts with the new text, and the keyboard's text is appended only if the field has
    // a keyboard at that moment. Typing "ab" gives "changed ab" without one and "changed ab
    // keyboard "ab"" when the keyboard holds the same text, so a difference between field and
    // keyboard becomes visible.
    std::string line = "changed " + InputRunUtf8(text);
    if (self->field != nullptr && self->field->m_Keyboard != nullptr)
        line += " keyboard \"" +
                InputRunUtf8(KorvaEngine_TouchScreenKeyboard_get_text(self->field->m_Keyboard,
                                                                      TV_METHOD(KorvaEngine.TouchScreenKeyboard::get_text()))) +
                "\"";
    InputRunSay(self, line, TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

TV_BODY(Test_InputRunProbe_Ended)
{
    TV_METHOD_INIT(Test_InputRunProbe_Ended);
    (void)method;
    // Writes only the final text, with no keyboard part, so nothing here depends on whether the
    // keyboard still exists when editing ends.
    InputRunSay(self, "end " + InputRunUtf8(text), TV_METHOD(KorvaEngine.Object::get_name()),
                TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

// ---- The default controls' probe ---------------------------------------------------------

TV_BODY(Test_DefaultControlsProbe_ctor)
{
    TV_METHOD_INIT(Test_DefaultControlsProbe_ctor);
    (void)method;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

// Builds one of each default control under this object, prints every tree, and then switches off
// all but the dropdown, which stays up to be used. The order matters: the trees are printed while
// nothing has yet been switched off here, and the dropdown's listener is attached last, after its
// component has been looked up.
TV_BODY(Test_DefaultControlsProbe_Start)
{
    TV_METHOD_INIT(Test_DefaultControlsProbe_Start);
    (void)method;
    // An all-zero Resources value, so the controls are created without any sprites being supplied.
    // The same constant serves all eight creators that take one.
    const KorvaEngine_UI_DefaultControls_Resources none{};
    // Holds the handles of the creators that take resources, in the order of their use below.
    // Text, Image and RawImage have no entry, so the indices drift from those of made: the slider
    // is made[5] but uses resources[2]. Whoever adds or moves an entry has to adjust the indices
    // below.
    const TarvicMethodInfo* resources[] = {
        TV_METHOD(KorvaEngine.UI.DefaultControls::CreatePanel(KorvaEngine.UI.DefaultControls + Resources)),
        TV_METHOD(KorvaEngine.UI.DefaultControls::CreateButton(KorvaEngine.UI.DefaultControls + Resources)),
        TV_METHOD(KorvaEngine.UI.DefaultControls::CreateSlider(KorvaEngine.UI.DefaultControls + Resources)),
        TV_METHOD(KorvaEngine.UI.DefaultControls::CreateScrollbar(KorvaEngine.UI.DefaultControls + Resources)),
        TV_METHOD(KorvaEngine.UI.DefaultControls::CreateToggle(KorvaEngine.UI.DefaultControls + Resources)),
        TV_METHOD(KorvaEngine.UI.DefaultControls::CreateInputField(KorvaEngine.UI.DefaultControls + Resources)),
        TV_METHOD(KorvaEngine.UI.DefaultControls::CreateDropdown(KorvaEngine.UI.DefaultControls + Resources)),
        TV_METHOD(KorvaEngine.UI.DefaultControls::CreateScrollView(KorvaEngine.UI.DefaultControls + Resources)),
    };
    // The order here fixes two things: the order in which the trees are printed, and the position
    // of the dropdown, which is picked out by index 9 further down. Inserting a control before it
    // shifts that index.
    KorvaEngine_GameObject* made[11] = {
        KorvaEngine_UI_DefaultControls_CreatePanel(none, resources[0]),
        KorvaEngine_UI_DefaultControls_CreateButton(none, resources[1]),
        KorvaEngine_UI_DefaultControls_CreateText(TV_METHOD(KorvaEngine.UI.DefaultControls::CreateText())),
        KorvaEngine_UI_DefaultControls_CreateImage(TV_METHOD(KorvaEngine.UI.DefaultControls::CreateImage())),
        KorvaEngine_UI_DefaultControls_CreateRawImage(TV_METHOD(KorvaEngine.UI.DefaultControls::CreateRawImage())),
        KorvaEngine_UI_DefaultControls_CreateSlider(none, resources[2]),
        KorvaEngine_UI_DefaultControls_CreateScrollbar(none, resources[3]),
        KorvaEngine_UI_DefaultControls_CreateToggle(none, resources[4]),
        KorvaEngine_UI_DefaultControls_CreateInputField(none, resources[5]),
        KorvaEngine_UI_DefaultControls_CreateDropdown(none, resources[6]),
        KorvaEngine_UI_DefaultControls_CreateScrollView(none, resources[7]),
    };
    const TarvicMethodInfo* transformOf = TV_METHOD(KorvaEngine.GameObject::get_transform());
    KorvaEngine_Transform* canvas = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                        TV_METHOD(KorvaEngine.Component::get_transform()));
    // Each control is attached to this object's transform before it is printed, so the printed
    // rectangle values are the ones it has under its new parent. The root is printed at depth 0
    // and therefore without indent.
    for (KorvaEngine_GameObject* root : made)
    {
        KorvaEngine_Transform_SetParent_Transform_Boolean(
            KorvaEngine_GameObject_get_transform(root, transformOf), canvas, false,
            TV_METHOD(KorvaEngine.Transform::SetParent(KorvaEngine.Transform, System.Boolean)));
        Test_DefaultControlsProbe_Print(root, 0, TV_METHOD(Test.DefaultControlsProbe::Print(KorvaEngine.GameObject, System.Int32)));
    }
    // Index 9 is the result of CreateDropdown in the list above. The loop compares pointers with
    // it and deactivates the other ten controls.
    KorvaEngine_GameObject* dropdown = made[9];
    for (KorvaEngine_GameObject* root : made)
        if (root != dropdown)
            KorvaEngine_GameObject_SetActive(root, false, TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean)));
    // The component is looked up by its runtime type object, and the result is cast to match.
    // Storing it in m_Dropdown is what starts the work of Update, which returns early as long as
    // the field is null.
    self->m_Dropdown = reinterpret_cast<KorvaEngine_UI_Dropdown*>(
        KorvaEngine_GameObject_GetComponent_Type(dropdown, korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.UI.Dropdown)),
                                                 TV_METHOD(KorvaEngine.GameObject::GetComponent(System.Type))));
    // An action over an integer has its own class and its own constructor body, unlike the string
    // actions, which share one body over System.Object. This is why the delegate is built here
    // step by step and not with ListenToText.
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Int32*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Events.KorvaAction<System.Int32>)));
    KorvaEngine_Events_KorvaAction_System_Int32_ctor(
        action, reinterpret_cast<System_Object*>(self),
        reinterpret_cast<intptr_t>(TV_METHOD(Test.DefaultControlsProbe::Chosen(System.Int32))),
        TV_METHOD(KorvaEngine.Events.KorvaAction<System.Int32>::.ctor(System.Object, System.IntPtr)));
    // Goes through m_Dropdown without a null test, so the lookup above must have found a Dropdown
    // on the created object.
    KorvaEngine_Events_KorvaEvent_System_Int32_AddListener(
        reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Int32*>(self->m_Dropdown->m_OnValueChanged), action,
        TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Int32>::AddListener(KorvaEngine.Events.KorvaAction<System.Int32>)));
}

// Reports the dropdown's list once each time it appears. The inner m_Dropdown field of the control
// counts as shown when it is not null, and m_ListShown remembers the state of the previous update.
// An open list thus gives one line, and a list that has been closed and opened again gives
// another.
TV_BODY(Test_DefaultControlsProbe_Update)
{
    TV_METHOD_INIT(Test_DefaultControlsProbe_Update);
    (void)method;
    if (self->m_Dropdown == nullptr)
        return;
    const bool shown = self->m_Dropdown->m_Dropdown != nullptr;
    // The name is read only after the test for null has passed, since && stops at the first false
    // operand and the whole log call depends on it.
    if (shown && !self->m_ListShown)
        KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(tarvic::vm::String::New(
                                     ("Defaults dropdown list " + InputRunUtf8(KorvaEngine_Object_get_name(
                                                                      reinterpret_cast<KorvaEngine_Object*>(self->m_Dropdown->m_Dropdown),
                                                                      TV_METHOD(KorvaEngine.Object::get_name()))))
                                         .c_str())),
                                 TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
    // Updated in both directions, so that after the list has gone the next appearance is again a
    // change from false to true.
    self->m_ListShown = shown;
}

TV_BODY(Test_DefaultControlsProbe_Chosen)
{
    TV_METHOD_INIT(Test_DefaultControlsProbe_Chosen);
    (void)method;
    (void)self;
    // The event hands over the number, and the line repeats it as it is: choosing value 2 writes
    // "Defaults dropdown value 2".
    KorvaEngine_DebugLog_Log(
        reinterpret_cast<System_Object*>(tarvic::vm::String::New(("Defaults dropdown value " + std::to_string(value)).c_str())),
        TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

// Writes one line for the given object and then calls itself for each child with the depth
// increased by one, so parents always come before their children and siblings keep their order.
// The tree can be read back from the indent alone.
TV_BODY(Test_DefaultControlsProbe_Print)
{
    TV_METHOD_INIT(Test_DefaultControlsProbe_Print);
    (void)method;
    // Two spaces per level: depth 0 gives none and depth 3 gives six. The depth must not be
    // negative, because it is converted to an unsigned size before the multiplication.
    std::string line =
        "Defaults " + std::string(size_t(depth) * 2, ' ') +
        InputRunUtf8(KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(go), TV_METHOD(KorvaEngine.Object::get_name())));
    line += " layer " + std::to_string(KorvaEngine_GameObject_get_layer(go, TV_METHOD(KorvaEngine.GameObject::get_layer())));
    KorvaEngine_Transform* transform = KorvaEngine_GameObject_get_transform(go, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    // The cast is not checked, so Print is meant for objects whose transform is a RectTransform.
    // The plain transform pointer is kept as well, for walking the children at the end.
    auto* rect = reinterpret_cast<KorvaEngine_RectTransform*>(transform);
    // The order of these five vectors has to match the labels in the format string below: anchor
    // minimum, anchor maximum, position, size and pivot. Swapping two entries would still compile
    // and print the numbers under the wrong names.
    const KorvaEngine_Vector2 values[] = {
        KorvaEngine_RectTransform_get_anchorMin(rect, TV_METHOD(KorvaEngine.RectTransform::get_anchorMin())),
        KorvaEngine_RectTransform_get_anchorMax(rect, TV_METHOD(KorvaEngine.RectTransform::get_anchorMax())),
        KorvaEngine_RectTransform_get_anchoredPosition(rect, TV_METHOD(KorvaEngine.RectTransform::get_anchoredPosition())),
        KorvaEngine_RectTransform_get_sizeDelta(rect, TV_METHOD(KorvaEngine.RectTransform::get_sizeDelta())),
        KorvaEngine_RectTransform_get_pivot(rect, TV_METHOD(KorvaEngine.RectTransform::get_pivot()))};
    // Ten numbers in %g form take at most about 12 characters each, which together with the fixed
    // text stays well below 256.
    char numbers[256];
    std::snprintf(numbers, sizeof(numbers), " min (%g, %g) max (%g, %g) pos (%g, %g) size (%g, %g) pivot (%g, %g)", double(values[0].x),
                  double(values[0].y), double(values[1].x), double(values[1].y), double(values[2].x), double(values[2].y),
                  double(values[3].x), double(values[3].y), double(values[4].x), double(values[4].y));
    line += numbers;
    const TarvicMethodInfo* getComponent = TV_METHOD(KorvaEngine.GameObject::GetComponent(System.Type));
    // The lookup asks for the base class Graphic, so whichever kind of graphic sits on the object
    // is found. The line then names the concrete class, taken from the object's own klass, and not
    // the class that was asked for.
    auto* graphic = reinterpret_cast<KorvaEngine_UI_Graphic*>(
        KorvaEngine_GameObject_GetComponent_Type(go, korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.UI.Graphic)), getComponent));
    if (graphic != nullptr)
    {
        const KorvaEngine_Color c = korva_api::CallVirtual<KorvaEngine_Color>(graphic, TV_METHOD(KorvaEngine.UI.Graphic::get_color()));
        char colour[128];
        // The colour gets three fixed decimals, so 0.5 prints as 0.500 and small rounding
        // differences vanish. The class name has no fixed length, but snprintf cuts the text at
        // the end of the buffer and does not write past it.
        std::snprintf(colour, sizeof(colour), " graphic %s (%.3f, %.3f, %.3f, %.3f)", reinterpret_cast<TarvicObject*>(graphic)->klass->name,
                      double(c.r), double(c.g), double(c.b), double(c.a));
        line += colour;
    }
    // A separate lookup from the one for Graphic, so an object can have both parts in its line.
    // Text that is present but empty prints as text "", while an object without a Text component
    // prints nothing here.
    auto* text = reinterpret_cast<KorvaEngine_UI_Text*>(
        KorvaEngine_GameObject_GetComponent_Type(go, korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.UI.Text)), getComponent));
    if (text != nullptr)
        line += " text \"" + InputRunUtf8(korva_api::CallVirtual<System_String*>(text, TV_METHOD(KorvaEngine.UI.Text::get_text()))) + "\"";
    // Works like the graphic part: the search is for the base class Selectable, and the name
    // printed is that of the actual control, so a slider and a toggle can be told apart.
    auto* control = reinterpret_cast<TarvicObject*>(
        KorvaEngine_GameObject_GetComponent_Type(go, korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.UI.Selectable)), getComponent));
    if (control != nullptr)
        line += std::string(" control ") + control->klass->name;
    // Only the exception is marked, so an active object has no extra word. Start prints before it
    // deactivates anything, so in its output the mark shows objects that were already inactive
    // when their creator returned them.
    if (!KorvaEngine_GameObject_get_activeSelf(go, TV_METHOD(KorvaEngine.GameObject::get_activeSelf())))
        line += " inactive";
    // Has to be written before the loop over the children, otherwise the deepest objects would
    // appear first and the indent would no longer show who belongs to whom.
    KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(tarvic::vm::String::New(line.c_str())),
                             TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
    const int32_t count = KorvaEngine_Transform_get_childCount(transform, TV_METHOD(KorvaEngine.Transform::get_childCount()));
    // The children are visited by index, and an object without any ends the recursion. Transforms
    // are turned back into game objects because Print takes the latter. The count is read once,
    // which is enough since printing adds and removes nothing.
    for (int32_t i = 0; i < count; ++i)
        Test_DefaultControlsProbe_Print(
            KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(KorvaEngine_Transform_GetChild(
                                                     transform, i, TV_METHOD(KorvaEngine.Transform::GetChild(System.Int32)))),
                                                 TV_METHOD(KorvaEngine.Component::get_gameObject())),
            depth + 1, TV_METHOD(Test.DefaultControlsProbe::Print(KorvaEngine.GameObject, System.Int32)));
}
