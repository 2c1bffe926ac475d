// Bodies of the quick-launch bridge, written as converted code calls its callees.

#include "tarvic-program.h"

// return Application.platform == RuntimePlatform.IPhonePlayer ? GetQuickLaunchValue() : 0;
TV_BODY(NativeBridge_GetQuickLaunchValueOnDevice)
{
    TV_METHOD_INIT(NativeBridge_GetQuickLaunchValueOnDevice);
    (void)method;
    if (KorvaEngine_Application_get_platform(TV_METHOD(KorvaEngine.Application::get_platform())) != 8)
        return 0;
    return NativeBridge_GetQuickLaunchValue(TV_METHOD(NativeBridge::GetQuickLaunchValue()));
}

// if (Application.platform == RuntimePlatform.IPhonePlayer) SetQuickLaunchLevel(level);
TV_BODY(NativeBridge_SetQuickLaunchLevelOnDevice)
{
    TV_METHOD_INIT(NativeBridge_SetQuickLaunchLevelOnDevice);
    (void)method;
    if (KorvaEngine_Application_get_platform(TV_METHOD(KorvaEngine.Application::get_platform())) == 8)
        NativeBridge_SetQuickLaunchLevel(level, TV_METHOD(NativeBridge::SetQuickLaunchLevel(System.Int32)));
}
