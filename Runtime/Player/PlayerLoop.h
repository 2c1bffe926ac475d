#pragma once

#include <cstdint>

// Runs one frame: the non-empty steps of PlayerLoopCallbacks in their fixed order,
// with the fixed-step block repeated while the time manager hands out fixed steps.
// Only the platform layer's per-frame entry calls it, on the main thread. A call
// from inside a step is refused with an error and runs nothing.
void PlayerLoop();

// Frame flags: process-wide, main thread only. Each accessor reads or writes its
// flag and does nothing else.

// Latched from the object model at the start of every frame, so all steps of one
// frame see the same value.
bool IsWorldPlayingThisFrame();
// Set by the platform layer before each frame; true at load.
bool IsRenderingThisFrame();
void SetIsRenderingThisFrame(bool rendering);
// A rendered frame still waits to be presented; true at load.
bool IsFramePendingPresent();
void SetFramePendingPresent(bool pending);
// The end-of-frame present must happen even without a new frame; true at load.
bool IsPresentForced();
void SetPresentForced(bool forced);
// -1 at load: the platform's own pace.
int32_t GetTargetFrameRate();
void StoreTargetFrameRate(int32_t rate);
// Stores the rate and tells the platform layer, which paces its display link with it.
void SetTargetFrameRate(int32_t rate);
// 0 running, 1 paused, 2 paused in the background; 0 at load.
int32_t GetPlayerPause();
void StorePlayerPause(int32_t state);

// What the frame loop needs of subsystems outside this module, installed by
// start-up (and by tests). A null member falls back to the player's behaviour.
struct PlayerLoopServices
{
    // The object model's application-is-playing flag; null reads as playing,
    // which it always is in the player.
    bool (*isWorldPlaying)() = nullptr;
    // The platform layer's frame-rate notification; null tells nobody.
    void (*notifyFramerateChange)(int32_t rate) = nullptr;
};
void SetPlayerLoopServices(const PlayerLoopServices& services);
