#pragma once

#include <cstdint>

#include "Classes/Korva/DisplayManager.h"

class MTLDevice;

// The Metal side of a display surface: the view's CAMetalLayer, an optional
// off-screen target texture, an optional multisample texture and a depth and
// stencil pair on the display's device. Unlike OpenGL ES the layer's colour
// buffer is a new drawable each frame: the frame's start takes the next one
// and points the engine's surfaces at its texture, its end drops it. Set-up on
// the main thread during re-creation, which holds the device's ownership
// (ScopedDisplayDeviceOwnership) when the device runs threaded: the render
// thread's frame steps read the record and its layer; the frame steps on the
// thread that executes device commands.

// Once graphics exist: Metal displays multisample.
void InitRenderingMTL();
bool GetSupportsMSAAMTL();
// The device's answer when it answers the query; otherwise only 1 and 4.
bool SupportsSampleCountMTL(const MTLDevice* device, int32_t count);

void SetupLayerMTL(KorvaDisplaySurfaceMTL& surface);
void ReleaseLayerBufferMTL(KorvaDisplaySurfaceMTL& surface);
void SetupTargetBuffersMTL(KorvaDisplaySurfaceMTL& surface);
void ReleaseTargetBuffersMTL(KorvaDisplaySurfaceMTL& surface);
void SetupDepthBufferMTL(KorvaDisplaySurfaceMTL& surface);
void ReleaseDepthBufferMTL(KorvaDisplaySurfaceMTL& surface);
void WrapEngineSurfacesMTL(KorvaDisplaySurfaceMTL& surface);
void ReleaseEngineSurfacesMTL(KorvaDisplaySurfaceMTL& surface);
// Takes the layer's next drawable; none keeps the surfaces as they were.
void BeginFrameMTL(KorvaDisplaySurfaceMTL& surface);
void EndFrameMTL(KorvaDisplaySurfaceMTL& surface);
// The final blit of an off-screen target, then the resolved-frame call.
void PreparePresentMTL(KorvaDisplaySurfaceMTL& surface);
// presentDrawable: on the Metal device's current command buffer.
void PresentDrawableMTL(KorvaDisplaySurfaceMTL& surface);

// The display manager's steps for Metal; records take the device and a queue
// of their own.
DisplaySurfaceSteps GetMetalDisplaySurfaceSteps(MTLDevice* device);
// The device goes: records made later have none (existing ones keep theirs).
void ForgetMetalDisplayDevice();
