/*
 * Stands in for the camera service in canvas tests. Each batch renderer asked for becomes an entry
 * in emitted plus a slot whose address is handed out as the renderer, and later sub-batches find
 * their entry again through that address. Nothing here fills onscreen, so a test puts its cameras
 * there itself.
 */
#pragma once

#include <memory>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

// Records what the canvas hands the camera page; makes no renderer of its
// own: an aligned slot of its own stands for each one.
class RecordingCanvasCameras : public CameraServices
{
public:
    struct Emitted
    {
        CanvasBatchRendererRequest request;
        std::vector<DrawBuffersRange> subBatches;
    };
    struct alignas(CanvasBatchIntermediateRenderer) Slot
    {
        unsigned char bytes[sizeof(CanvasBatchIntermediateRenderer)];
    };
    CanvasBatchIntermediateRenderer* CreateCanvasBatchRenderer(const CanvasBatchRendererRequest& request) override
    {
        emitted.push_back({request, {}});
        // Grows in step with emitted, so index i means the same renderer in both vectors. Each
        // slot is its own heap block, so addresses already handed out stay valid when the vector
        // reallocates.
        slots.push_back(std::make_unique<Slot>());
        return reinterpret_cast<CanvasBatchIntermediateRenderer*>(slots.back().get());
    }
    void AddCanvasSubBatch(CanvasBatchIntermediateRenderer& renderer, const DrawBuffersRange& range, ShaderPropertySheet&) override
    {
        // A renderer that matches no slot leaves emitted unchanged.
        for (size_t i = 0; i < slots.size(); ++i)
            if (reinterpret_cast<CanvasBatchIntermediateRenderer*>(slots[i].get()) == &renderer)
                emitted[i].subBatches.push_back(range);
    }
    // The render manager's on-screen list.
    int32_t GetOnscreenCameraCount() override { return static_cast<int32_t>(onscreen.size()); }
    // The index must lie between 0 and the count minus 1; there is no range check.
    Object* GetOnscreenCamera(int32_t index) override { return onscreen[static_cast<size_t>(index)]; }

    std::vector<Emitted> emitted;
    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<Object*> onscreen;
};
