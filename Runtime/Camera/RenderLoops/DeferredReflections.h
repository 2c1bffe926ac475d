#pragma once

#include <cstdint>

class Camera;
class GfxDevice;
struct Rectf;

// The near-plane quad the deferred passes and the camera-motion pass draw:
// the viewport rectangle as one immediate quad under the full-screen
// orthographic projection, each corner's normal the camera-space point of
// that viewport position at the distance, from which shaders rebuild view
// rays.
void DrawNearPlaneQuad(GfxDevice& device, Camera& camera, const uint32_t* pass, const Rectf& rect, float distance);
