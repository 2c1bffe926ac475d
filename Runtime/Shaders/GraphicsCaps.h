#pragma once

#include <cstdint>

// What the graphics device reports about itself. The back end fills it at
// device start, after the defaults below; everything else reads it. Main
// thread writes at start-up, readers afterwards.
struct GraphicsCaps
{
    // Graphics tier 0, 1 or 2; indexes the per-tier graphics settings.
    int32_t activeTier = 2;
    // OpenGL-style clip space: device projections keep depth -1..1.
    bool usesOpenGLConventions = false;
    // Reversed depth: device projections map depth to 1..0.
    bool usesReversedZBuffer = false;
    // Largest render target side.
    int32_t maxRenderTextureSize = 128;
};

// The one record, valid for the whole run.
GraphicsCaps& GetGraphicsCaps();
