#pragma once

#include <cstdint>

// The engine settings that decide a display surface's parameters.

// The player setting disableDepthAndStencilBuffers (false without settings).
bool KorvaGetDisableDepthAndStencil();
// The current quality level's anti-aliasing when quality settings exist, else
// the default; clamped to 0..4.
int32_t KorvaGetDesiredSampleCount(int32_t defaultCount);
// The active colour space is linear.
bool KorvaIsLinearColorSpace();
// Gives the display set-up these answers.
void InstallSurfaceSettingsAnswers();
