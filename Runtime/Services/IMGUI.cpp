/*
 * Holds two separate links to the GUI module: a services slot backed by a default object, and a
 * bare interface pointer. Setting one leaves the other unchanged, so each has to be installed and
 * cleared by itself.
 */
#include "Runtime/Services/IMGUI.h"

#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Services/ServiceSlot.h"

namespace
{
IMGUIServices s_DefaultIMGUIServices;
ServiceSlot<IMGUIServices> s_IMGUIServicesSlot{s_DefaultIMGUIServices};
// No default stands behind this pointer, so callers test it for null.
IIMGUI* s_IIMGUI = nullptr;
} // namespace

int32_t IMGUIServices::GetEventTypeForGUI(GUIState& /*state*/, const InputEvent& event)
{
    return event.type;
}

GUIContent& IMGUIServices::ManagedGUIContentToTempNative(ScriptingObjectPtr /*managedContent*/)
{
    // Nothing converts managed content without the module; callers only read it.
    static GUIContent s_EmptyContent;
    // Built on the first call and shared by all later ones.
    return s_EmptyContent;
}

IMGUIServices& GetIMGUIServices()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_IMGUIServicesSlot.Get();
}

void SetIMGUIServices(IMGUIServices* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_IMGUIServicesSlot.Set(services);
}

bool IsDefaultIMGUIServices()
{
    return s_IMGUIServicesSlot.IsDefault();
}

IIMGUI* GetIIMGUI()
{
    return s_IIMGUI;
}

void SetIIMGUI(IIMGUI* module)
{
    s_IIMGUI = module;
}
