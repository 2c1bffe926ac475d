/*
 * Holds the current GUI and text services, with a static default as fallback, and defines two of
 * the default answers.
 */
#include "Runtime/ScriptingBindings/Services/CanvasGUITextServices.h"

#include "Runtime/Input/InputEvent.h"

namespace
{
CanvasGUITextServices s_DefaultCanvasGUITextServices;
CanvasGUITextServices* s_CanvasGUITextServices = &s_DefaultCanvasGUITextServices;
} // namespace

int32_t CanvasGUITextServices::GetEventTypeForGUI(GUIState& /*state*/, const InputEvent& event)
{
    // The event's own type is returned unchanged; the GUI state has no influence.
    return event.type;
}

GUIContent& CanvasGUITextServices::ManagedGUIContentToTempNative(ScriptingObjectPtr /*managedContent*/)
{
    // Nothing converts managed content without the module; callers only read it.
    static GUIContent s_EmptyContent;
    // One object serves every call, so a write through this reference would show up in later
    // calls.
    return s_EmptyContent;
}

CanvasGUITextServices& GetCanvasGUITextServices()
{
    return *s_CanvasGUITextServices;
}

void SetCanvasGUITextServices(CanvasGUITextServices* services)
{
    s_CanvasGUITextServices = services != nullptr ? services : &s_DefaultCanvasGUITextServices;
}
