// The renderers module's line of the engine module list: the mesh page and
// the renderer hooks of cameras and culling.

#include "Runtime/Camera/CameraRendererHooks.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Renderers/CommandBuffer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererPage.h"
#include "Runtime/Renderers/TreeWind.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"

namespace
{
// Pending registrations for cameras: the frame's renderer-list step merges
// the renderers deferred last frame, a cull does not. Cameras' command-buffer
// lists of 23 events run on the global pass context.
class RendererHooks : public CameraRendererHooks
{
public:
    void ProcessPendingRenderers(bool mergeDeferred) override { Renderer::ProcessPendingRegistrations(mergeDeferred); }
    CommandBufferList* CreateCommandBuffers() override { return new CommandBufferList(CommandBufferList::kCameraEventCount); }
    void DestroyCommandBuffers(CommandBufferList* list) override { delete list; }
    void ExecuteCommandBuffers(Camera& /*camera*/, CommandBufferList& list, int32_t cameraEvent) override
    {
        // Unprepared buffers draw nothing: their draws name no node.
        RenderNodeQueue unprepared;
        RenderNodeQueue* queue = list.GetPreparedQueue();
        list.ExecuteForEvent(cameraEvent, GetDefaultPassContext(), queue != nullptr ? *queue : unprepared);
    }
};

RendererHooks s_RendererHooks;
} // namespace

void RegisterRenderersModule()
{
    // A mesh provider installed before start-up (a test's) keeps its place.
    if (IsDefaultMeshServices())
        SetMeshServices(&GetRendererPage());
    SetCameraRendererHooks(&s_RendererHooks);
    LinkTerrainGlobals();
}

void RemoveRenderersModule()
{
    if (&GetCameraRendererHooks() == &s_RendererHooks)
        SetCameraRendererHooks(nullptr);
    if (&GetMeshServices() == &GetRendererPage())
        SetMeshServices(nullptr);
}
