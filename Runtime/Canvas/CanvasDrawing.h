#pragma once

#include <cstdint>
#include <functional>

#include "Runtime/Geometry/AABB.h"

class AssetUserList;
class Camera;
class Matrix4x4f;
struct CanvasBatchData;

// What one canvas draws with, for both drawing paths: the instructions walk
// the canvas's runs and hand each nested canvas (by its position among the
// canvas's sorted nested canvases) to the callback, where it draws in its
// parent's order; nested canvases that no instruction placed follow the runs.

// Draws the runs of the data on the device: for each run, setMatrices, then
// every usable pass of the run's material with each batch's sheet copied and
// one DrawBuffers call. Syncs the data's jobs first. Main thread.
void DrawCanvasBatches(CanvasBatchData& data, int32_t nestedCount, const std::function<void(int32_t nested)>& drawNested,
                       const std::function<void()>& setMatrices);

// The camera path's part of one canvas: the canvas's layer, its root's matrix,
// the packed sorting value, the sorting root's hierarchical bounds, the camera
// and the canvas's list of users.
struct CanvasEmitContext
{
    const Matrix4x4f* matrix = nullptr;
    int32_t layer = 0;
    uint32_t sortingValue = 0;
    MinMaxAABB bounds;
    Camera* camera = nullptr;
    AssetUserList* users = nullptr;
};

// Emits one canvas-batch renderer per run through the camera page, the
// counter incremented for each run; nothing when the bounds are empty. Syncs
// the data's jobs first. Main thread.
void EmitCanvasBatches(CanvasBatchData& data, const CanvasEmitContext& context, uint16_t& counter, int32_t nestedCount,
                       const std::function<void(int32_t nested)>& emitNested);

// "korva_GUIZTestMode" in the global shader properties: the depth test the
// canvas shaders take, 8 (always) for overlays, 4 (less or equal) for cameras.
void SetGUIZTestMode(float mode);

// ((sorting-layer index << 16) XOR 0x80000000) | (sorting order + 32768).
uint32_t CanvasSortingValue(int32_t sortingLayerIndex, int32_t sortingOrder);
