#pragma once

#include <cstdint>

class Camera;

// The canvas module's line of the engine module list: its frame steps in
// slots 22 and 64, the five canvas hooks, the on-demand camera callback and
// the device clean-up that releases every canvas's batches.
void RegisterCanvasModule();
// Canvas (223), canvas renderer (222) and canvas group (225) in place of their
// stand-ins; called with the engine's classes.
void RegisterCanvasClassImplementations();
void RemoveCanvasModule();

// The frame steps and hooks, callable on their own.
void SizeRootCanvases();
void UpdateCameraCanvasPlacement();
void WillRenderCanvases();
// Hands the camera and world root canvases to the render manager's cameras:
// bit 1 the on-screen list, bit 2 the off-screen one; "korva_GUIZTestMode"
// becomes 4.
void AddCanvasRenderersToCameraLists(int32_t lists);
// The same for one camera rendered on demand.
void AddCanvasRenderersForCamera(Camera& camera);
void ReleaseAllCanvasBatches();
