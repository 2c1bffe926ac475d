#pragma once

#include <cstdint>

#include "Runtime/Objects/PPtr.h"

class GfxDevice;
class Material;
class Matrix4x4f;
class Shader;
struct Rectf;

// Orthographic and viewport set-up for pixel-space drawing, and the
// materials of the built-in render-path shaders. Main thread or the render job
// that owns the device.

// Left x, right x + width, bottom y, top y + height, near -1, far 100.
void RectToOrthoMatrix(const Rectf& rect, Matrix4x4f& out);
// The rect's orthographic projection, and an identity view when asked.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setViewToIdentity);
// The whole screen as viewport with a pixel projection and identity view.
void SetViewportToScreen();
void SetViewportFromRect(const Rectf& rect);

// The hide flags of the materials the render paths make for themselves.
constexpr uint32_t kRenderPathMaterialHideFlags = 61;
// Makes or updates the slot's material for the shader; a shader with fewer
// passes than asked logs and leaves the slot as it was.
void SetupCustomRenderPathMaterial(const PPtr<Shader>& shaderReference, Material*& slot, int32_t minimumPassCount);
