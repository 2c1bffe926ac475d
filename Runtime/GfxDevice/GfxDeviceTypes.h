#pragma once

#include <cstddef>
#include <cstdint>

// The handles and records that cross the graphics device interface. The byte
// records (state descriptions, render-target setup) are compared and copied
// byte by byte by the threaded client, so every spare byte is 0.

using TextureID = uint32_t;
using ComputeBufferID = uint32_t;

// Device types: the value a device stores and InitializeGfxDevice chooses.
constexpr int32_t kGfxRendererNull = 4;
constexpr int32_t kGfxRendererOpenGLES2 = 8;
constexpr int32_t kGfxRendererOpenGLES3 = 11;
constexpr int32_t kGfxRendererMetal = 16;
constexpr int32_t kGfxRendererOpenGLES31 = 17;

// The engine's shader stage index; per-stage tables have kShaderStageCount entries.
enum class ShaderStage : int32_t
{
    None = 0,
    Vertex = 1,
    Fragment = 2,
    Geometry = 3,
    Hull = 4,
    Domain = 5,
};
constexpr int32_t kShaderStageCount = 6;

enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
};

struct RectInt
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The part of a render surface record common to all back ends; each back end
// appends its fields after it and reports the whole size.
struct RenderSurfaceBase
{
    TextureID textureID;
    int32_t width;
    int32_t height;
    // Volume depth for colour surfaces; for depth surfaces 2 at dimension 5, else 1.
    int32_t depth;
    int32_t samples;
    uint32_t flags;
    int32_t dimension;
    uint8_t loadAction;
    uint8_t storeAction;
    uint8_t colorSurface;
    uint8_t backBuffer;
};
using RenderSurfaceHandle = RenderSurfaceBase*;
// Set by the base when the back end could not create the surface.
constexpr uint32_t kSurfaceCreateFailed = 0x40;

constexpr int32_t kMaxSupportedRenderTargets = 8;

// The argument of SetRenderTargets, built zeroed by the caller.
struct RenderTargetSetup
{
    RenderSurfaceBase* color[kMaxSupportedRenderTargets];
    RenderSurfaceBase* depth;
    int32_t colorCount;
    int32_t mipLevel;
    int32_t cubemapFace;
    int32_t depthSlice;
    uint32_t flags;
    uint8_t colorLoadAction[kMaxSupportedRenderTargets];
    uint8_t colorStoreAction[kMaxSupportedRenderTargets];
    uint8_t depthLoadAction;
    uint8_t depthStoreAction;
};

// State descriptions: plain byte records.
struct GfxBlendTarget
{
    uint8_t writeMask;
    uint8_t srcColor;
    uint8_t dstColor;
    uint8_t srcAlpha;
    uint8_t dstAlpha;
    uint8_t colorOp;
    uint8_t alphaOp;
    uint8_t spare;
};
struct GfxBlendState
{
    GfxBlendTarget targets[8];
    uint32_t flags;
};
struct GfxDepthState
{
    uint8_t write;
    uint8_t compare;
};
struct GfxStencilState
{
    uint8_t enable;
    uint8_t readMask;
    uint8_t writeMask;
    uint8_t spare;
    uint8_t frontCompare;
    uint8_t frontPass;
    uint8_t frontFail;
    uint8_t frontDepthFail;
    uint8_t backCompare;
    uint8_t backPass;
    uint8_t backFail;
    uint8_t backDepthFail;
};
struct GfxRasterState
{
    int32_t cullMode;
    int32_t depthBias;
    float slopeScaledDepthBias;
};
static_assert(sizeof(GfxBlendState) == 68 && sizeof(GfxDepthState) == 2 && sizeof(GfxStencilState) == 12 && sizeof(GfxRasterState) == 12);

// Device state objects: opaque, owned and interned by the device.
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceStencilState;
struct DeviceRasterState;

// One vertex channel: stream, offset, format and dimension, one byte each.
struct ChannelInfo
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    uint8_t dimension;
};
constexpr int32_t kVertexChannelCount = 8;
// The key of the vertex declaration cache: the 32-byte channel layout in
// channel order (position, normal, colour, texture coordinates 0 to 3, tangent).
struct VertexChannelLayout
{
    ChannelInfo channels[kVertexChannelCount];
};
static_assert(sizeof(VertexChannelLayout) == 32);
struct VertexDeclaration;

struct GfxTextureBinding
{
    int32_t unitIndex;
    int32_t samplerIndex;
    TextureID textureID;
};

class GfxBuffer;
struct VertexStreamSource
{
    GfxBuffer* buffer;
    uint32_t stride;
};

// One draw of DrawBuffers. An instance count of 0 counts as one instance.
struct DrawBuffersRange
{
    int32_t topology;
    uint32_t firstIndex;
    uint32_t indexCount;
    uint32_t baseVertex;
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t instanceCount;
};

// Declared here; their owners define them.
class ShaderPropertySheet;
class GpuProgram;
class GpuProgramParameters;
class GpuProgramCreationOutput;
class DynamicVBO;
class ImageReference;
class ThreadSharedObject;
// A back end's bone matrices for GPU skinning.
struct GpuSkinPoseBuffer
{
    virtual int32_t GetBoneCount() const { return 0; }
    virtual ~GpuSkinPoseBuffer() = default;
};
struct ComputeProgram;
struct GfxDisplaySurfaces;
struct SubProgram;

// Per-stage programs for SetShadersMainThread and SetShadersThreadable: the
// sub-programs, and for the threadable form their GPU programs, parameters
// and packed values (GraphicsHelper::SetShaders fills them).
struct GfxShaderStages
{
    SubProgram* programs[kShaderStageCount];
    const GpuProgramParameters* parameters[kShaderStageCount];
    const uint8_t* parameterData[kShaderStageCount];
    GpuProgram* gpuPrograms[kShaderStageCount];
};

// One object of an ExecuteAsync batch: the callback runs with the device
// stored in it, then its completion operation.
class GfxAsyncArgument
{
public:
    virtual ~GfxAsyncArgument() = default;
    virtual void Complete() {}
    class GfxDevice* device = nullptr;
};
using GfxAsyncCallback = void (*)(GfxAsyncArgument* argument, void* userData);
// A fence ExecuteAsync waits for first; null waits for nothing.
using GfxAsyncFence = void (*)();

using GfxPluginCallback = void (*)(int32_t eventID);
// Geometry jobs (GfxGeometryJobs.h): a mapped-buffer job gets its output
// record; a dynamic-geometry job its job set and index.
struct GeometryJobDescription;
struct DynamicGeometryJobSet;
using GeometryJobFunction = void (*)(void* output);
using DynamicGeometryJobFunction = void (*)(DynamicGeometryJobSet* jobs, int32_t index);
struct DynamicVBOChunkHandle;
