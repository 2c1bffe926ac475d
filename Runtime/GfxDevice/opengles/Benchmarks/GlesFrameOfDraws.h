#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "Runtime/GfxDevice/opengles/Benchmarks/GlesBenchDevice.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

// The frame the draw benchmarks share: 1000 textured quads over 10 GLSL
// programs, 100 objects each, every object with its own world matrix and
// colour, into a 128 x 128 back buffer.
namespace GlesFrameOfDraws
{
constexpr int kPrograms = 10;
constexpr int kObjectsPerProgram = 100;
constexpr int kSide = 128;
constexpr uint32_t kStride = 20;

// Position and texcoord0 of a quad, its triangles and a 2 x 2 RGBA32 texture.
inline constexpr float kQuad[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1, -1, 1, 0, 0, 1};
inline constexpr uint16_t kQuadIndices[] = {0, 1, 2, 0, 2, 3};
inline constexpr uint8_t kTexels[16] = {255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};

// The program of a variant: the texture scaled by the variant, times _Color.
inline std::string ProgramSource(int variant)
{
    return "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\n"
           "out highp vec2 uv;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy * " +
           std::to_string(variant + 1) +
           ".0; }\n#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nuniform vec4 _Color;\nin highp vec2 uv;\nout vec4 color;\n"
           "void main() { color = texture(_MainTex, uv) * _Color; }\n#endif\n";
}

// A direct ES 3 device over the shell's side x side display, with the
// property names and the caps record it needs; ends the process without a
// context.
inline std::unique_ptr<GfxDeviceGLES> StartDevice(GLESTestShell& shell, int side)
{
    FastPropertyName::InitializeRegistry();
    return StartGlesBenchDevice(shell, side, side);
}

inline VertexChannelLayout QuadLayout()
{
    VertexChannelLayout layout = {};
    layout.channels[0] = {0, 0, 0, 3};
    layout.channels[3] = {0, 12, 0, 2};
    return layout;
}

inline Matrix4x4f ObjectWorld(int object)
{
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(0, 0) = world.Get(1, 1) = 0.04f;
    world.Get(0, 3) = -0.95f + 0.06f * static_cast<float>(object % 32);
    world.Get(1, 3) = -0.95f + 0.06f * static_cast<float>(object / 32);
    return world;
}

inline std::array<float, 4> ObjectColor(int object)
{
    const float shade = static_cast<float>(object % 97) / 96.0f;
    return {shade, 1.0f - shade, 0.5f, 1.0f};
}
} // namespace GlesFrameOfDraws
