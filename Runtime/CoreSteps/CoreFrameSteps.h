#pragma once

#include <cstdint>

// The engine core's own steps of the frame and the functions through which the
// core calls the secondary hooks of PlayerLoopCallbacks. Main thread only.

// Writes the core's 49 steps into their slots of PlayerLoopCallbacks; writes
// nothing else and clears no slot. The last act of engine initialisation.
void RegisterPlayerLoopCallbacks();

// The immediate-mode GUI's input-event step (slot 46) over the GUI event queue:
// every display's last event, then each queued event but pointer moves
// dispatched as a copy, and the events the GUI used removed. Installed with the
// engine modules and cleared at their clean-up.
void RegisterGUIInputEventStep();
void UnregisterGUIInputEventStep();

// Draws every display's cameras and overlays into the back buffer; with present
// it also ends the device frame and presents. A lost device that cannot recover
// skips the frame with a log message, and no frame is then pending present.
void RenderFrame(bool present);
// Presents the back buffer and marks no frame pending present.
void PresentFrame();

// canvasCameraHook2 then canvasCameraHook1, each when installed.
void CallCanvasCameraHooks();
void CallOverlayCanvasHook(int32_t displayIndex);
void CallOverlayGUIHook(int32_t displayIndex);

// Suspends the calling thread for 0.01 s (the preload manager's wait loop).
void SleepTenMilliseconds();

// The rendering-surface parameters that the platform layer and the graphics back
// ends copy into their surface descriptions. Nothing of this build writes it, so
// it holds zeros.
struct SurfaceParamsRecord
{
    uint8_t bytes[64];
};
SurfaceParamsRecord* GetSurfaceParamsRecord();
