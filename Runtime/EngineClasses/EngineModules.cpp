/*
 * Fills the engine's service slots from the host's struct, then lets each listed module register
 * on top of them, and takes both down again in the opposite order. The installed state lives
 * behind the Set functions, not here, so a removal undoes whatever the last installation left.
 */
#include "Runtime/EngineClasses/EngineModules.h"

#include "Runtime/Analytics/AnalyticsManager.h"

#include "Runtime/EngineClasses/EngineModuleList.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "Runtime/Input/TouchPointer.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Services/Analytics.h"
#include "Runtime/Services/Scripting.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Services/WebTransport.h"

void InstallEngineModules(const EngineShellProviders& shell)
{
    KORVA_ASSERT_MAIN_THREAD();
    // The slots are filled before any registration runs, so a module can already find the shell's
    // providers. Null members are passed on as they are, except analytics, which falls back to the
    // engine's own service.
    SetApplicationShellServices(shell.application);
    SetShellDeviceServices(shell.device);
    SetLoadingScriptingServices(shell.loadingScripting);
    SetScriptingServices(shell.scripting);
    SetGLESShellServices(shell.gles);
    SetMetalShellServices(shell.metal);
    // A host's own analytics page (a test player's fake) stays.
    SetAnalyticsServices(shell.analytics != nullptr ? shell.analytics : &GetKorvaAnalyticsServices());
    SetWebTransportServices(shell.webTransport);
    SetTouchPointerServices(shell.touchPointer);
    SetScreenManagerFactory(shell.screen);
    for (const EngineModuleRecord* module = g_EngineModules; module->library != nullptr; ++module)
        module->registerModule();
}

void RemoveEngineModules()
{
    KORVA_ASSERT_MAIN_THREAD();
    const EngineModuleRecord* end = g_EngineModules;
    while (end->library != nullptr)
        ++end;
    // Starts on the ending entry and steps back before each call: three modules go as 2, 1, 0, and
    // an empty list calls nothing.
    for (const EngineModuleRecord* module = end; module != g_EngineModules;)
        (--module)->removeModule();
    // Cleared last, so the removals above still run with the shell's providers in place.
    SetApplicationShellServices(nullptr);
    SetShellDeviceServices(nullptr);
    SetLoadingScriptingServices(nullptr);
    SetScriptingServices(nullptr);
    SetGLESShellServices(nullptr);
    SetMetalShellServices(nullptr);
    SetAnalyticsServices(nullptr);
    SetWebTransportServices(nullptr);
    SetTouchPointerServices(nullptr);
    SetScreenManagerFactory(nullptr);
}
