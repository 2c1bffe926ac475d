/*
 * Keeps two independent slots, each with its own default object: one for texture calls, whose
 * getter and setter assert the main thread, and one for loading.
 */
#include "Runtime/Services/Textures.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Logging/Assert.h"

namespace
{
TextureServices s_DefaultTextureServices;
ServiceSlot<TextureServices> s_TextureServicesSlot{s_DefaultTextureServices};
ILoadingTextureServices s_DefaultLoadingTextureServices;
ServiceSlot<ILoadingTextureServices> s_LoadingTextureServicesSlot{s_DefaultLoadingTextureServices};
} // namespace

TextureServices& GetTextureServices()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_TextureServicesSlot.Get();
}

void SetTextureServices(TextureServices* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_TextureServicesSlot.Set(services);
}

bool IsDefaultTextureServices()
{
    return s_TextureServicesSlot.IsDefault();
}

// Carries no thread assertion, because the loading thread calls this as well as the main-thread
// integration.
ILoadingTextureServices& GetLoadingTextureServices()
{
    return s_LoadingTextureServicesSlot.Get();
}

void SetLoadingTextureServices(ILoadingTextureServices* services)
{
    s_LoadingTextureServicesSlot.Set(services);
}

bool IsDefaultLoadingTextureServices()
{
    return s_LoadingTextureServicesSlot.IsDefault();
}
