#pragma once

#include <cstdint>

// The Quenlar tables: the keyword map with its built-in keywords, then the tag
// table with its predefined tags; cleaned up in that order. Registered with
// the engine's init/clean-up registry; main thread.
void InitializeQuenlar();
void CleanupQuenlar();

// The five time vectors shaders read ("_Time", "_SinTime", "_CosTime",
// "_PiTime", "korva_DeltaTime"), as x, y, z, w each.
struct ShaderTimeVectors
{
    float values[5][4];
};
// From the time t and the frame's delta and smoothed delta, computed in float:
// products first, then the remainders by pi; both deltas clamped to
// [0.005, 0.2] before their reciprocals are taken.
ShaderTimeVectors ComputeShaderTimeVectors(float time, float deltaTime, float smoothDeltaTime);
// Writes the time vectors into the device's built-in vectors 70 to 74. A
// negative time takes the time manager's time since the last scene load; the
// deltas are always the time manager's (0, so clamped, without one). Nothing
// without a device. Main thread, between frames or cameras.
void SetGlobalShaderTime(float time);

// The global maximum shader LOD: set to the largest i32 the first time after
// each reset of the once-flag, and never otherwise written, so it holds that
// value for the life of the process.
void InitGlobalMaximumLODOnce();
void ResetGlobalMaximumLODOnce();
int32_t GetGlobalMaximumShaderLOD();
