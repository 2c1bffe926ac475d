#pragma once

#include <cstdint>

// What a display surface is made to: its size, one level of depth, its samples
// and whether it stands for a back buffer (on Metal the back-buffer flag makes
// the device flip viewports vertically). Shared by the back ends' display calls.
struct DisplaySurfaceDesc
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 1;
    int32_t samples = 1;
    int32_t backBuffer = 1;
};
