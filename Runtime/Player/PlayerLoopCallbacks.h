#pragma once

#include <cstdint>

#include "Runtime/Player/PlayerLoopSlots.h"

// A frame step: no arguments, no result. It reads the frame flags and managers it needs.
using PlayerLoopStep = void (*)();
// A hook run once per rendered display.
using PlayerLoopDisplayHook = void (*)(int32_t displayIndex);

// The frame's table of steps. A module takes part in the frame by writing its step
// into its fixed slot when it registers and null when it cleans up; there is no
// registration call. One process-wide record, zero at load, written and read on
// the main thread only (modules write it during single-threaded start-up).
struct PlayerLoopCallbacks
{
    // Called by PlayerLoop in the order of KORVA_PLAYER_LOOP_SLOTS; null is skipped.
    PlayerLoopStep steps[kPlayerLoopSlotCount];

    // Secondary hooks: never called by PlayerLoop itself, but by core steps and
    // render functions.
    PlayerLoopStep canvasPrepareHook;        // canvas: first pre-render pass over the root canvases
    PlayerLoopStep canvasWillRenderHook;     // canvas: announce canvas rendering, update batches
    PlayerLoopStep canvasCameraHook1;        // canvas: hand canvases to the first camera list
    PlayerLoopStep canvasCameraHook2;        // canvas: the same for the second camera list
    PlayerLoopDisplayHook overlayCanvasHook; // canvas: screen-overlay canvases of one display
    PlayerLoopDisplayHook overlayGUIHook;    // immediate-mode GUI: repaint of one display
    PlayerLoopStep afterLateUpdateHook;      // called by slot 63
    PlayerLoopStep endOfFrameHook;           // called by slot 83
    PlayerLoopStep textRenderingHook;        // text rendering: called by slot 20
};

PlayerLoopCallbacks& GetPlayerLoopCallbacks();

// canvasPrepareHook then canvasWillRenderHook, each when installed; a camera
// rendered on demand and the screenshot capture call it before they draw.
inline void CallModuleRenderHooks()
{
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    if (PlayerLoopStep hook = hooks.canvasPrepareHook)
        hook();
    if (PlayerLoopStep hook = hooks.canvasWillRenderHook)
        hook();
}
