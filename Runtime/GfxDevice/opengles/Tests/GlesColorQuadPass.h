/*
 * Creates what one coloured quad needs on a device and issues its draw. The constructor makes the
 * program, buffers and states; a caller then checks IsReady, calls Bind for the target and states,
 * and calls Draw. Draw relies on the state Bind left on the device. The device must outlive the
 * pass, whose destructor still calls it.
 */
#pragma once

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxSubProgram.h"
#include "Runtime/GfxDevice/GpuProgram.h"

// What the display-list tests and benchmarks on OpenGL ES share: a pass of
// one program whose colour is the _Color value, over a quad in the middle of
// the target.
namespace GlesColorQuadPass
{
// One source holds both stages, split by the VERTEX and FRAGMENT defines; #version has to stay its
// first line. No matrix is applied, so the positions are already in clip space.
inline const char* const kProgram = "#version 300 es\n"
                                    "#ifdef VERTEX\n"
                                    "in vec4 _glesVertex;\n"
                                    "void main() { gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
                                    "#endif\n"
                                    "#ifdef FRAGMENT\n"
                                    "uniform vec4 _Color;\n"
                                    "out vec4 color;\n"
                                    "void main() { color = _Color; }\n"
                                    "#endif\n";

// The program, the quad (half the target's side) and opaque states on a
// device; Bind sets the back buffer and the states, Draw binds the program
// with the material and draws the quad.
class Pass
{
public:
    explicit Pass(GfxDevice& device) : m_Device(device)
    {
        GpuProgram* program = device.CreateGpuProgram(4, kProgram, std::strlen(kProgram), m_Output);
        if (program != nullptr && program->IsSupported())
        {
            // Set for a supported program only, so IsReady and the destructor can go by a non-null
            // m_GpuProgram; an unsupported one is destroyed at once.
            m_Sub.m_GpuProgram = program;
            m_Sub.m_Parameters = m_Output.GetParameters();
        }
        else if (program != nullptr)
        {
            device.DestroyGpuProgram(program);
        }
        m_Stages.programs[1] = &m_Sub;
        // Clip space runs from -1 to 1, so corners at 0.5 cover half of each side: pixels 25 to 75
        // of a 100-pixel target.
        const float vertices[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        m_Vertices = device.CreateVertexBuffer();
        m_Indices = device.CreateIndexBuffer();
        device.UpdateBuffer(m_Vertices, 0, 0, sizeof(vertices), vertices, 0);
        device.UpdateBuffer(m_Indices, 0, 0, sizeof(indices), indices, 0);
        VertexChannelLayout layout = {};
        layout.channels[0] = {0, 0, 0, 3};
        m_Declaration = device.GetVertexDeclaration(layout);
        GfxBlendState opaque = {};
        for (GfxBlendTarget& target : opaque.targets)
            target = {15, 1, 0, 1, 0, 0, 0, 0};
        m_Blend = device.CreateBlendState(opaque);
        m_Depth = device.CreateDepthState({0, 0});
        m_Stencil = device.CreateStencilState({0, 255, 255, 0, 8, 0, 0, 0, 8, 0, 0, 0});
        m_Raster = device.CreateRasterState({0, 0, 0.0f});
    }
    ~Pass()
    {
        // Only the program and the two buffers are given back here, not the declaration or the
        // states.
        if (m_Sub.m_GpuProgram != nullptr)
            m_Device.DestroyGpuProgram(m_Sub.m_GpuProgram);
        m_Device.DeleteBuffer(m_Vertices);
        m_Device.DeleteBuffer(m_Indices);
    }
    // A copy would delete the same program and buffers again, and its m_Stages would still point
    // at the first object's m_Sub.
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    bool IsReady() const { return m_Sub.m_GpuProgram != nullptr; }
    void Bind(int32_t side)
    {
        RenderTargetSetup setup = {};
        setup.color[0] = m_Device.GetBackBufferColorSurface();
        setup.depth = m_Device.GetBackBufferDepthSurface();
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        m_Device.SetRenderTargets(setup);
        m_Device.SetViewport({0, 0, side, side});
        m_Device.SetBlendState(m_Blend);
        m_Device.SetDepthState(m_Depth);
        m_Device.SetStencilState(m_Stencil, 0);
        m_Device.SetRasterState(m_Raster);
    }
    // A null material leaves the colour to a display list's call.
    void Draw(const ShaderPropertySheet* material)
    {
        m_Device.SetShadersMainThread(m_Stages, material, nullptr);
        // Three floats of 4 bytes make the stride of 12; the range below takes 6 indices over 4
        // vertices.
        const VertexStreamSource stream = {m_Vertices, 12};
        const DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 0, 0, 4, 0};
        m_Device.DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Declaration, 1);
    }

private:
    GfxDevice& m_Device;
    // A member rather than a local, so that what m_Sub takes from it in the constructor stays
    // valid for each draw.
    GpuProgramCreationOutput m_Output;
    SubProgram m_Sub;
    GfxShaderStages m_Stages = {};
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
    const DeviceBlendState* m_Blend = nullptr;
    const DeviceDepthState* m_Depth = nullptr;
    const DeviceStencilState* m_Stencil = nullptr;
    const DeviceRasterState* m_Raster = nullptr;
};
} // namespace GlesColorQuadPass
