/*
 * Keeps one replaceable pointer to the texture services; null puts the static default back, so the
 * getter always has an object.
 */
#include "Runtime/ScriptingBindings/Services/TextureServices.h"

namespace
{
TextureServices s_DefaultTextureServices;
TextureServices* s_TextureServices = &s_DefaultTextureServices;
} // namespace

TextureServices& GetTextureServices()
{
    return *s_TextureServices;
}

void SetTextureServices(TextureServices* services)
{
    s_TextureServices = services != nullptr ? services : &s_DefaultTextureServices;
}
