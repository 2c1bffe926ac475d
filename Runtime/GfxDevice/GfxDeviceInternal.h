#pragma once

class GfxDevice;
struct GfxImmediateState;
struct GfxDynamicGeometryState;

// The parts of the device base that live in their own files.
GfxImmediateState* CreateImmediateState(GfxDevice& device);
void DestroyImmediateState(GfxImmediateState* state);
// The current vertex: position and normal 0, colour white, coordinates 0.
void ResetImmediateVertex(GfxImmediateState* state);

GfxDynamicGeometryState* CreateDynamicGeometryState();
void DestroyDynamicGeometryState(GfxDynamicGeometryState* state);
