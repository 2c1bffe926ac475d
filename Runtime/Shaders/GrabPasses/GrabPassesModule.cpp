// The grab passes' line of the engine module list: pass application's grab
// step and the shutdown's forgetting of the grab textures.

#include "Runtime/Shaders/GrabPasses/GrabPasses.h"

void RegisterGrabPassesModule()
{
    InstallGrabPassHooks(true);
}

void RemoveGrabPassesModule()
{
    InstallGrabPassHooks(false);
}
