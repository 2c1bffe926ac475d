// The textures module's line of the engine module list.

#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/TexturePage.h"

void RegisterTexturesModule()
{
    // A texture provider installed before start-up (a test's GUI fake) keeps its place.
    if (IsDefaultTextureServices())
        SetTextureServices(&GetTexturePage());
    SetShaderTextureQueries(&GetTextureShaderQueries());
    if (IsDefaultLoadingTextureServices())
        SetLoadingTextureServices(&GetTextureLoadingPage());
    InstallAsyncUploadHooks();
}

void RemoveTexturesModule()
{
    RemoveAsyncUploadHooks();
    if (&GetLoadingTextureServices() == &GetTextureLoadingPage())
        SetLoadingTextureServices(nullptr);
    if (&GetShaderTextureQueries() == &GetTextureShaderQueries())
        SetShaderTextureQueries(nullptr);
    if (&GetTextureServices() == &GetTexturePage())
        SetTextureServices(nullptr);
}
