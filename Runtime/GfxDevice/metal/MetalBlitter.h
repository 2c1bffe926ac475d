#pragma once

#include <cstdint>

#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDeviceMetal;
class GpuProgramMetal;
class GpuProgramParameters;
class MTLBuffer;
class MTLFunction;
class MTLRenderPipelineState;
class MTLVertexDescriptor;

// The final blit into the display's surface: a textured quad over the whole
// target with its own pipeline, outside the device's state tracking. One
// pipeline, for the pixel format of the last target. The thread that owns the
// device.
class MetalBlitter
{
public:
    MetalBlitter() = default;
    MetalBlitter(const MetalBlitter&) = delete;
    MetalBlitter& operator=(const MetalBlitter&) = delete;
    ~MetalBlitter();

    MTLFunction* vertexFunction = nullptr;
    MTLFunction* fragmentFunction = nullptr;
    MTLBuffer* vertexBuffer = nullptr;
    MTLBuffer* indexBuffer = nullptr;
    MTLRenderPipelineState* pipeline = nullptr;
    MTLVertexDescriptor* vertexDescriptor = nullptr;
    // The target of the last preparation, drawn into by the next draw.
    const RenderSurfaceBase* lastTarget = nullptr;
    uint32_t lastPixelFormat = 0;
};

// The process's blitter, made on first use; its Metal objects go with
// ReleaseMetalBlitter (and at exit).
MetalBlitter& GetMetalBlitter();
void ReleaseMetalBlitter();

// Prepares the blitter for the target: true when the blit's vertex function
// exists.
bool BlitToDisplayMetal(MetalBlitter& blitter, GfxDeviceMetal& device, const RenderSurfaceBase* target);
// Draws the source texture over the whole target in a pass of its own; a
// source without a Metal texture draws nothing.
void DrawBlitToDisplayMetal(MetalBlitter& blitter, GfxDeviceMetal& device, TextureID source);

// The internal clear's programs: a quad drawn through the device's own draw
// path clears inside an open pass.
struct ClearShaderSetMetal
{
    GpuProgramMetal* vertexProgram = nullptr;
    GpuProgramMetal* fragmentProgram = nullptr;
    GpuProgramParameters* vertexParameters = nullptr;
    GpuProgramParameters* fragmentParameters = nullptr;
    uint32_t channelMask = 0;
};

// Makes the programs once; true when the vertex program exists.
bool PrepareClearShadersMetal(ClearShaderSetMetal& set, GfxDeviceMetal& device);
// Clears the active targets (flags 1 colour, 2 depth to the far plane, 4
// stencil to 0) inside the open pass, restoring every state it changes.
void ClearWithShaderMetal(ClearShaderSetMetal& set, GfxDeviceMetal& device, uint32_t clearFlags, const ColorRGBAf& color);
void ReleaseClearShadersMetal(ClearShaderSetMetal& set);
