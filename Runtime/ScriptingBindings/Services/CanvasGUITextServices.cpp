#include "Runtime/ScriptingBindings/Services/CanvasGUITextServices.h"

#include "Runtime/Input/InputEvent.h"
#include "Runtime/UI/RectTransform.h"

namespace
{
CanvasGUITextServices s_DefaultCanvasGUITextServices;
CanvasGUITextServices* s_CanvasGUITextServices = &s_DefaultCanvasGUITextServices;
} // namespace

int32_t CanvasGUITextServices::GetEventTypeForGUI(GUIState& /*state*/, const InputEvent& event)
{
    return event.type;
}

GUIContent& CanvasGUITextServices::ManagedGUIContentToTempNative(ScriptingObjectPtr /*managedContent*/)
{
    // Nothing converts managed content without the module; callers only read it.
    static GUIContent s_EmptyContent;
    return s_EmptyContent;
}

UI::Rectf CanvasGUITextServices::PixelAdjustRect(UI::RectTransform* rectTransform, Object* /*canvas*/)
{
    return rectTransform != nullptr ? rectTransform->GetRect() : UI::Rectf();
}

CanvasGUITextServices& GetCanvasGUITextServices()
{
    return *s_CanvasGUITextServices;
}

void SetCanvasGUITextServices(CanvasGUITextServices* services)
{
    s_CanvasGUITextServices = services != nullptr ? services : &s_DefaultCanvasGUITextServices;
}
