#include "Runtime/Renderers/RendererAnimationBindings.h"

void RegisterRendererAnimationBindings()
{
}

void UnregisterRendererAnimationBindings()
{
}
