#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Core/BuiltinTextureParam.h"

class ShaderPropertySheet;

// The device state a camera render in the middle of other work changes:
// taken before the render and put back after it. Main thread.
struct GfxDeviceState
{
    RectInt viewport;
    RectInt scissorRect;
    int32_t currentCamera = 0;
    int32_t activeRenderTexture = 0;
    bool sRGBWrite = false;
    bool scissorEnabled = false;
    Matrix4x4f worldMatrix;
    Matrix4x4f viewMatrix;
    Matrix4x4f projectionMatrix;
    bool hasDepthTexture = false;
    ShaderTextureProperty depthTexture;
    bool hasDepthNormalsTexture = false;
    ShaderTextureProperty depthNormalsTexture;
};

void SaveGfxDeviceState(GfxDeviceState& state, const ShaderPropertySheet& globals);
void RestoreGfxDeviceState(const GfxDeviceState& state, ShaderPropertySheet& globals);

// Rows of the view rotation (right, up, back) of each cube face, in face
// order +X, -X, +Y, -Y, +Z, -Z.
extern const float kCubeFaceViewRows[6][3][3];

// Bit 4 of StandaloneRender's flags: leave the device state as the render
// leaves it.
constexpr uint32_t kStandaloneRenderKeepDeviceState = 0x10;
