/*
 * Routes GUI text calls to the installed services or to a default object, and defines the two
 * default methods that need the full event and content types.
 */
#include "Runtime/Services/CanvasGUIText.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Logging/Assert.h"

namespace
{
CanvasGUITextServices s_DefaultCanvasGUITextServices;
ServiceSlot<CanvasGUITextServices> s_CanvasGUITextServicesSlot{s_DefaultCanvasGUITextServices};
} // namespace

int32_t CanvasGUITextServices::GetEventTypeForGUI(GUIState& /*state*/, const InputEvent& event)
{
    // The GUI state plays no part here, so an event gives the same type in every context.
    return event.type;
}

GUIContent& CanvasGUITextServices::ManagedGUIContentToTempNative(ScriptingObjectPtr /*managedContent*/)
{
    // Nothing converts managed content without the module; callers only read it.
    static GUIContent s_EmptyContent;
    // One object serves all calls, so a write through this reference would show up in later ones.
    return s_EmptyContent;
}

CanvasGUITextServices& GetCanvasGUITextServices()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_CanvasGUITextServicesSlot.Get();
}

void SetCanvasGUITextServices(CanvasGUITextServices* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_CanvasGUITextServicesSlot.Set(services);
}

bool IsDefaultCanvasGUITextServices()
{
    return s_CanvasGUITextServicesSlot.IsDefault();
}
