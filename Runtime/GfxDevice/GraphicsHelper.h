#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class ShaderPropertySheet;
struct ShaderTextureProperty;

namespace GraphicsHelper
{
// Clears the active render target of the current device: with the device's
// clear when the viewport covers the whole target at its mip level, else
// with the clearing quad (depth and stencil then unused). Colour: 4 floats.
void Clear(uint32_t clearFlags, const float* color, float depth, int32_t stencil, const ShaderPropertySheet* properties);
// Clears by drawing a quad over the viewport with the clear shader's pass
// for the flags (bit 0 colour, 1 depth, 2 stencil); nothing without a clear
// shader of exactly 8 passes. Matrices and wireframe are left as they were.
void DrawClearQuad(uint32_t clearFlags, const float* color, const ShaderPropertySheet* properties);
// The clear quad itself: the unit square at depth -100 in the colour, through
// the bound programs with these immediate-mode channels, wireframe off for it.
void DrawImmediateClearQuad(GfxDevice& device, const void* channels, const float* color);
// Binds the surfaces, moving each one's pending load and store actions into
// the setup (the surfaces keep none).
void SetRenderTargets(GfxDevice& device, int32_t colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int32_t mipLevel,
                      int32_t cubeFace, int32_t depthSlice, uint32_t flags);

// Prepares the arguments of SetShadersThreadable for the six stages: each
// stage's GPU program and parameters, and its current values packed into the
// buffer (material sheet, then the extra source). The value pointers are
// taken after all stages are packed, as the buffer may move while it grows;
// the buffer must outlive the device call.
void SetShaders(dynamic_array<uint8_t>& values, GpuProgram* outPrograms[kShaderStageCount],
                const GpuProgramParameters* outParameters[kShaderStageCount], const uint8_t* outValues[kShaderStageCount],
                SubProgram* const subPrograms[kShaderStageCount], const ShaderPropertySheet* properties,
                const ShaderPropertySheet* extraValues);
} // namespace GraphicsHelper

// One textured quad over the unit square in immediate mode, texture
// coordinates from the rectangle (x, y, width, height), flipped in v when asked.
void DrawImmediateQuad(GfxDevice& device, const void* channels, bool flip, float x, float y, float width, float height);

// Saves the device's world, view and projection matrices and sets them back
// when it goes.
class DeviceMatricesState
{
public:
    explicit DeviceMatricesState(GfxDevice& device);
    ~DeviceMatricesState();
    DeviceMatricesState(const DeviceMatricesState&) = delete;
    DeviceMatricesState& operator=(const DeviceMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    float m_World[16];
    float m_View[16];
    float m_Projection[16];
};

// Saves the device's view and projection matrices and sets them back when it
// goes; the world matrix is left at the identity that setting the view gives.
class DeviceViewProjectionState
{
public:
    explicit DeviceViewProjectionState(GfxDevice& device);
    ~DeviceViewProjectionState();
    DeviceViewProjectionState(const DeviceViewProjectionState&) = delete;
    DeviceViewProjectionState& operator=(const DeviceViewProjectionState&) = delete;

private:
    GfxDevice& m_Device;
    float m_View[16];
    float m_Projection[16];
};

// Writes the six frustum planes of the device's projection (as the device
// uses it) times its view into the built-in camera clip-plane vectors: left,
// right, bottom, top, near, far, each normalised (x, y, z, distance).
void UpdateCameraWorldClipPlanes(GfxDevice& device);

// An orthographic projection over the unit square with the planes, and an
// identity view.
void LoadFullScreenOrthoMatrix(GfxDevice& device, float zNear, float zFar);

// The device's built-in texture slot as a binding record: the record's first
// five fields, the derived-vector indices unset.
ShaderTextureProperty GetBuiltinTextureRecord(GfxDevice& device, int32_t slot);
