#pragma once

#include <cstdint>
#include <string>

#include "Platform/Metal/MetalResources.h"
#include "Platform/Metal/MetalStates.h"

// The stand-in GPU's execution of draws: what a render encoder had set when a
// draw was encoded, rasterised on the GPU thread at the command buffer's
// completion through the pipeline's compiled MSL bodies (MslEntry.h). The
// rules are ours:
// - vertices fetched by the pipeline's vertex descriptor; clip space with
//   depth 0 to w, triangles clipped to the near and far planes (and to a guard
//   band, far outside the viewport, in x and y);
// - the viewport with y down and its depth range, the scissor and the target
//   bound every fragment;
// - window positions snapped to 1/256 pixel; a pixel (or sample) is covered
//   when its centre lies inside, or on a top or left edge; varyings are
//   interpolated perspective-correct, depth linearly;
// - 4 samples at the standard positions, the fragment shaded once per pixel
//   at its centre, depth and stencil per sample;
// - lines and points one pixel wide (and triangles drawn as lines in line
//   fill mode), by their pixel centres along the major axis;
// - blending in float on the target's values (sRGB decoded on read, encoded
//   on write), float to 8 bits rounded to nearest, write masks per attachment;
// - depth bias recorded, not applied.
// A draw that cannot be rasterised is traced as "<encoder> draw not
// rasterised: <why>" and leaves the targets as they were: when it is encoded
// for what the encoder knows then (no body for a function, a colour format
// other than 10, 70, 71, 80, 81, 115 or 125), so that the trace keeps its
// order; on the GPU thread for what only execution sees (a missing or short
// buffer, indices or a vertex fetch past their buffer).

struct MetalAttachmentTarget
{
    MTLTexture* texture = nullptr;
    uint64_t level = 0;
    uint64_t slice = 0;
};

struct MetalBufferBinding
{
    MTLBuffer* buffer = nullptr;
    uint64_t offset = 0;
};

// What one stage has bound.
struct MetalStageBindings
{
    MetalBufferBinding buffers[31];
    MTLTexture* textures[32] = {};
    MTLSamplerValues samplers[16];
    bool hasSampler[16] = {};
};

struct MetalDrawCall
{
    std::string encoder;
    MetalAttachmentTarget colors[MTLRenderPassDescriptor::kMaxColorAttachments];
    MetalAttachmentTarget depth;
    MetalAttachmentTarget stencil;

    const MTLRenderPipelineState* pipeline = nullptr;
    uint32_t depthCompare = 7;
    bool depthWrite = false;
    bool stencilEnabled = false;
    MTLStencilValues front;
    MTLStencilValues back;
    uint32_t stencilReference = 0;
    MetalStageBindings vertex;
    MetalStageBindings fragment;
    // Negative width: the whole first attachment.
    double viewport[6] = {0.0, 0.0, -1.0, -1.0, 0.0, 1.0};
    bool hasScissor = false;
    uint64_t scissor[4] = {};
    uint32_t cullMode = 0;
    uint32_t winding = 0;
    uint32_t fillMode = 0;
    float blendColor[4] = {};

    uint32_t primitive = 3;
    uint64_t start = 0;
    uint64_t count = 0;
    uint64_t instances = 1;
    bool indexed = false;
    uint32_t indexType = 0;
    MTLBuffer* indexBuffer = nullptr;
    uint64_t indexOffset = 0;
};

// Why the draw cannot be rasterised, as far as its encoding tells; empty
// when it can.
std::string MetalDrawRefusal(const MetalDrawCall& draw);
// Runs the draw on the calling thread (the GPU thread).
void MetalExecuteDraw(const MetalDrawCall& draw);

// A dispatch: every thread of every group runs its kernel in turn, groups
// and threads in x, then y, then z order. One that cannot run is traced as
// "<encoder> dispatch not run: <why>": when encoded for a kernel without a
// compiled body, on the GPU thread for a missing or short buffer.
struct MetalDispatchCall
{
    std::string encoder;
    const MTLComputePipelineState* pipeline = nullptr;
    MetalStageBindings bindings;
    MTLSize groups;
    MTLSize threads;
};
std::string MetalDispatchRefusal(const MetalDispatchCall& dispatch);
void MetalExecuteDispatch(const MetalDispatchCall& dispatch);

// Whether draws into the colour format are rasterised.
bool MetalRasterizesColorFormat(uint32_t format);
