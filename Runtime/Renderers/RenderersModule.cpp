// The renderers module's line of the engine module list.

#include "Runtime/Renderers/RendererPage.h"
#include "Runtime/Services/Meshes.h"

void RegisterRenderersModule()
{
    // A mesh provider installed before start-up (a test's) keeps its place.
    if (IsDefaultMeshServices())
        SetMeshServices(&GetDataRendererPage());
}

void RemoveRenderersModule()
{
    if (&GetMeshServices() == &GetDataRendererPage())
        SetMeshServices(nullptr);
}
