// The textures module's line of the engine module list.

#include "Runtime/Services/Textures.h"
#include "Runtime/Textures/TexturePage.h"

void RegisterTexturesModule()
{
    // A texture provider installed before start-up (a test's GUI fake) keeps its place.
    if (IsDefaultTextureServices())
        SetTextureServices(&GetDataTexturePage());
}

void RemoveTexturesModule()
{
    if (&GetTextureServices() == &GetDataTexturePage())
        SetTextureServices(nullptr);
}
