#include "Runtime/EngineClasses/EngineModules.h"

#include "Runtime/ErrorShader/ErrorShader.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Renderers/RendererPage.h"
#include "Runtime/Services/Analytics.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Services/Scripting.h"
#include "Runtime/Services/Shaders.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Services/WebTransport.h"
#include "Runtime/Shaders/Core/ShaderValueLookups.h"
#include "Runtime/Shaders/Materials/MaterialHooks.h"
#include "Runtime/Shaders/Quenlar/QuenlarHooks.h"
#include "Runtime/Shaders/Quenlar/QuenlarValues.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Textures/TexturePage.h"
#include "Runtime/Settings/PlayerSettings.h"

namespace
{
void SetPlayerGraphicsJobs(bool enabled)
{
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->graphicsJobs = enabled;
}

bool GetPlayerGraphicsJobs()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->graphicsJobs;
}
} // namespace

void InstallEngineModules(const EngineShellProviders& shell)
{
    KORVA_ASSERT_MAIN_THREAD();
    SetApplicationShellServices(shell.application);
    SetShellDeviceServices(shell.device);

    GfxDeviceHostHooks gfxHooks;
    gfxHooks.frameStepSlot = &GetPlayerLoopCallbacks().steps[PlayerLoopSlot::GfxDeviceFrame];
    gfxHooks.setGraphicsJobs = &SetPlayerGraphicsJobs;
    gfxHooks.getGraphicsJobs = &GetPlayerGraphicsJobs;
    gfxHooks.createGLESDevice = &CreateGfxDeviceGLES;
    RegisterGfxDeviceGLES();
    SetGfxDeviceHostHooks(gfxHooks);
    SetShaderValueLookups(&Quenlar::GetValueLookups());
    SetLoadingScriptingServices(shell.loadingScripting);
    SetScriptingServices(shell.scripting);
    SetGLESShellServices(shell.gles);
    SetAnalyticsServices(shell.analytics);
    SetWebTransportServices(shell.webTransport);
    // A texture provider installed before start-up (a test's GUI fake) keeps its place.
    if (IsDefaultTextureServices())
        SetTextureServices(&GetDataTexturePage());
    // A shader provider installed before start-up (a test's fake) keeps its place.
    if (IsDefaultShaderServices())
        SetShaderServices(&GetMaterialShaderServices());
    Quenlar::SetShaderFallbackHooks(&GetShaderAssetFallbackHooks());
    SetShaderAssetHooks(&GetMaterialShaderAssetHooks());
    // Likewise a mesh provider installed before start-up.
    if (IsDefaultMeshServices())
        SetMeshServices(&GetDataRendererPage());
}

void RemoveEngineModules()
{
    KORVA_ASSERT_MAIN_THREAD();
    SetApplicationShellServices(nullptr);
    SetShellDeviceServices(nullptr);
    SetGfxDeviceHostHooks({});
    SetShaderValueLookups(nullptr);
    SetLoadingScriptingServices(nullptr);
    SetScriptingServices(nullptr);
    SetGLESShellServices(nullptr);
    SetAnalyticsServices(nullptr);
    SetWebTransportServices(nullptr);
    if (&GetTextureServices() == &GetDataTexturePage())
        SetTextureServices(nullptr);
    if (&GetShaderServices() == &GetMaterialShaderServices())
        SetShaderServices(nullptr);
    Quenlar::SetShaderFallbackHooks(nullptr);
    if (&GetShaderAssetHooks() == &GetMaterialShaderAssetHooks())
        SetShaderAssetHooks(nullptr);
    if (&GetMeshServices() == &GetDataRendererPage())
        SetMeshServices(nullptr);
}
