// Internal calls of KorvaEngine.Event, KorvaEngine.GUI, KorvaEngine.GUIUtility,
// KorvaEngine.GUILayoutUtility and KorvaEngine.GUISettings: input event
// records, the current GUI state, the copy buffer and window rectangles. The
// GUI state belongs to the immediate-mode GUI; without it the getters answer 0
// and the setters do nothing. The GUI layer's hit test is the cameras'.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/CommandLine/CopyBuffer.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/ScriptingBindings/UIBindingsCommon.h"

// Backs the managed event and GUI classes with native state from two sources. The event calls work
// on an InputEvent record tied to the managed object, so Init has to run before them and Cleanup
// ends the record's life. The GUI, utility and layout calls look up the current GUI state afresh
// on each call and hold no pointer to it between calls. Internal_SetNativeEvent joins the two
// sides by making a record the current event of its display's GUI state.
struct KorvaEngine_Color;
struct KorvaEngine_Event;
struct KorvaEngine_GUIElement;
struct KorvaEngine_GUILayer;
struct KorvaEngine_GUISkin;
struct KorvaEngine_Material;
struct KorvaEngine_Rect;
struct KorvaEngine_Vector2;
struct KorvaEngine_Vector3;

namespace korva::icalls::KorvaEngine::Event
{
// The record is an input event allocated under the label "EditorGui".
void Init(KorvaEngine_Event* self, int32_t displayIndex)
{
    // Cleanup frees the record under the same label, so the two labels must change together.
    bindings::StoreRecord(self, KORVA_NEW(InputEvent, MemLabel::EditorGui, displayIndex));
}

void Cleanup(KorvaEngine_Event* self)
{
    // TakeRecord empties the managed field as it hands over the record, so a second Cleanup finds
    // null and frees nothing.
    if (InputEvent* record = bindings::TakeRecord<InputEvent>(self))
        KORVA_DELETE(record, MemLabel::EditorGui);
}

int32_t get_rawType(KorvaEngine_Event* self)
{
    // The type as stored in the record; get_type is the one that lets the GUI state alter the
    // answer.
    return bindings::ResolveRecord<InputEvent>(self).type;
}

int32_t get_type(KorvaEngine_Event* self)
{
    InputEvent& event = bindings::ResolveRecord<InputEvent>(self);
    IMGUIServices& services = GetIMGUIServices();
    // The state comes from the event's own display, not from the current GUI state. With no state
    // for that display, the stored type is the answer.
    GUIState* state = services.GetGUIState(event.displayIndex);
    return state != nullptr ? services.GetEventTypeForGUI(*state, event) : event.type;
}

void Internal_GetMousePosition(KorvaEngine_Event* self, KorvaEngine_Vector2* value)
{
    bindings::WriteValue(value, bindings::ResolveRecord<InputEvent>(self).mousePosition);
}

int32_t get_modifiers(KorvaEngine_Event* self)
{
    return bindings::ResolveRecord<InputEvent>(self).modifiers;
}

char16_t get_character(KorvaEngine_Event* self)
{
    // The cast keeps the low 16 bits, the size of one managed char.
    return static_cast<char16_t>(bindings::ResolveRecord<InputEvent>(self).character);
}

int32_t get_keyCode(KorvaEngine_Event* self)
{
    return bindings::ResolveRecord<InputEvent>(self).keyCode;
}

System_String* get_commandName(KorvaEngine_Event* self)
{
    return bindings::NewManagedString(bindings::ResolveRecord<InputEvent>(self).commandName);
}

void set_displayIndex(KorvaEngine_Event* self, int32_t value)
{
    // This also changes which GUI state get_type and Internal_SetNativeEvent pick for the event
    // from now on.
    bindings::ResolveRecord<InputEvent>(self).displayIndex = value;
}

// The managed side passes its own record.
void Internal_SetNativeEvent(intptr_t ptr)
{
    // The address is used as it is, so it must be that of a live InputEvent.
    InputEvent& event = *reinterpret_cast<InputEvent*>(ptr);
    IMGUIServices& services = GetIMGUIServices();
    // An event whose display has no GUI state is not made current anywhere.
    if (GUIState* state = services.GetGUIState(event.displayIndex))
        services.SetCurrentEvent(*state, event);
}

int32_t PopEvent(KorvaEngine_Event* outEvent)
{
    // The popped event is written into the caller's existing record, so outEvent needs its Init
    // first. The result tells whether there was one.
    InputEvent& event = bindings::ResolveRecord<InputEvent>(outEvent);
    return bindings::BooleanResult(GetGUIEventManager().PopEvent(event));
}
} // namespace korva::icalls::KorvaEngine::Event

namespace korva::icalls::KorvaEngine::GUI
{
void INTERNAL_get_color(KorvaEngine_Color* value)
{
    const GUIState* state = GetIMGUIServices().GetCurrentGUIState();
    // The output is written on both paths; without a state it gets a default-constructed colour.
    bindings::WriteValue(value, state != nullptr ? state->color : ColorRGBAf());
}

void INTERNAL_set_color(KorvaEngine_Color* value)
{
    if (GUIState* state = GetIMGUIServices().GetCurrentGUIState())
        state->color = bindings::ReadValue<ColorRGBAf>(value);
}

void set_changed(int32_t value)
{
    // Any non-zero value is stored as 1, so 5 becomes 1.
    if (GUIState* state = GetIMGUIServices().GetCurrentGUIState())
        state->changed = value != 0 ? 1 : 0;
}

void set_depth(int32_t value)
{
    // This sets the state's depth field; Internal_GetGUIDepth reads the separate guiNestingDepth.
    if (GUIState* state = GetIMGUIServices().GetCurrentGUIState())
        state->depth = value;
}

KorvaEngine_Material* get_blendMaterial()
{
    return bindings::WrapperAs<KorvaEngine_Material>(GetIMGUIServices().GetGUIBlendMaterial());
}

KorvaEngine_Material* get_blitMaterial()
{
    return bindings::WrapperAs<KorvaEngine_Material>(GetIMGUIServices().GetGUIBlitMaterial());
}
} // namespace korva::icalls::KorvaEngine::GUI

namespace korva::icalls::KorvaEngine::GUIUtility
{
float Internal_GetPixelsPerPoint()
{
    const GUIState* state = GetIMGUIServices().GetCurrentGUIState();
    // An answer of 0 means that no GUI state is current, so it is no scale to divide by.
    return state != nullptr ? state->pixelsPerPoint : 0.0f;
}

int32_t Internal_GetHotControl()
{
    const GUIState* state = GetIMGUIServices().GetCurrentGUIState();
    // The hot control sits in a shared part that a state may lack, hence two null checks. The
    // keyboard control below is in the state itself.
    return state != nullptr && state->shared != nullptr ? state->shared->hotControl : 0;
}

int32_t get_keyboardControl()
{
    const GUIState* state = GetIMGUIServices().GetCurrentGUIState();
    return state != nullptr ? state->keyboardControl : 0;
}

int32_t Internal_GetGUIDepth()
{
    const GUIState* state = GetIMGUIServices().GetCurrentGUIState();
    return state != nullptr ? state->guiNestingDepth : 0;
}

System_String* get_systemCopyBuffer()
{
    return bindings::NewManagedString(GetSystemCopyBuffer());
}

void set_systemCopyBuffer(System_String* value)
{
    SetSystemCopyBuffer(bindings::ToEngineString(value));
}

// Only a managed instance the skin already has; none is made here. The skin
// mode is not consulted.
KorvaEngine_GUISkin* Internal_GetDefaultSkin(int32_t skinMode)
{
    (void)skinMode;
    // The result is null both when there is no default skin and when the skin has no managed
    // instance yet.
    const ::Object* skin = GetIMGUIServices().GetDefaultSkin();
    return skin != nullptr ? reinterpret_cast<KorvaEngine_GUISkin*>(skin->GetCachedScriptingObject()) : nullptr;
}

// Has no native work to do: it returns without touching the GUI state.
void Internal_ExitGUI()
{
}
} // namespace korva::icalls::KorvaEngine::GUIUtility

namespace korva::icalls::KorvaEngine::GUILayoutUtility
{
void INTERNAL_CALL_Internal_GetWindowRect(int32_t windowID, KorvaEngine_Rect* value)
{
    IMGUIServices& services = GetIMGUIServices();
    GUIState* state = services.GetCurrentGUIState();
    // Without a state the caller gets a default-constructed rectangle, the same for every window
    // ID.
    bindings::WriteValue(value, state != nullptr ? services.GetWindowRect(*state, windowID) : ::Rectf());
}

void INTERNAL_CALL_Internal_MoveWindow(int32_t windowID, KorvaEngine_Rect* r)
{
    IMGUIServices& services = GetIMGUIServices();
    if (GUIState* state = services.GetCurrentGUIState())
        services.MoveWindow(*state, windowID, bindings::ReadValue<::Rectf>(r));
}
} // namespace korva::icalls::KorvaEngine::GUILayoutUtility

namespace korva::icalls::KorvaEngine::GUISettings
{
float Internal_GetCursorFlashSpeed()
{
    // A fixed value that depends on neither the GUI state nor a setting.
    return 2.0f;
}
} // namespace korva::icalls::KorvaEngine::GUISettings

namespace korva::icalls::KorvaEngine::GUILayer
{
KorvaEngine_GUIElement* INTERNAL_CALL_HitTest(KorvaEngine_GUILayer* self_, KorvaEngine_Vector3* screenPosition)
{
    ::GUILayer& layer = bindings::ResolveNativeObject<::GUILayer>(self_);
    // Just x and y take part in the test: (100, 50, 7) is tested at (100, 50).
    const auto position = bindings::ReadValue<Vector3f>(screenPosition);
    return bindings::WrapperAs<KorvaEngine_GUIElement>(GetCameraServices().GUILayerHitTest(layer, Vector2f(position.x, position.y)));
}
} // namespace korva::icalls::KorvaEngine::GUILayer
