#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/GfxDevice/metal/MetalBlitter.h"
#include "Runtime/GfxDevice/metal/MetalClasses.h"
#include "Runtime/GfxDevice/metal/MetalCommandState.h"
#include "Runtime/GfxDevice/metal/MetalFrames.h"

class ConstantBufferRing;
class MTLComputePipelineState;
struct ComputeBufferMetal;
struct ComputeProgramMetal;
class GpuProgram;
class GpuProgramCreationOutput;
class GpuProgramMetal;
class GpuProgramParameters;
class MetalSamplerCache;
class MetalStateCaches;
class MetalTextureTable;
class MTLBuffer;
class MTLCommandQueue;
class MTLDepthStencilState;
class MTLDevice;
class MTLRenderPipelineState;
class MTLTexture;
class MTLTextureDescriptor;
class VertexDeclarationCacheMetal;
struct MetalBoundTextures;
struct MetalPipelineKey;

// The Metal form of a render surface: the common record, then the textures
// it renders to. A back-buffer surface of the shell wraps the drawable's
// texture, which the shell replaces each frame.
// One record serves colour and depth surfaces; the depth fields stay empty on
// colour ones.
struct RenderSurfaceMetal : RenderSurfaceBase
{
    MTLTexture* texture;
    // Bit 2 (kSurfaceResolveFlag): rendering goes into the single-sample
    // companions instead of the multisampled texture.
    uint32_t metalFlags;
    // The single-sample resolve texture of a multisampled colour surface.
    MTLTexture* resolveTexture;
    MTLTexture* stencilTexture;
    // 0 none, 1 depth, 2 depth and stencil.
    int32_t depthFormat;
    MTLTexture* singleSampleDepth;
    MTLTexture* singleSampleStencil;
};
constexpr uint32_t kSurfaceResolveFlag = 4;

// The Metal device over the shell's Metal services (type 16). The frame
// starts a command buffer, render passes open lazily on the first draw or
// clear of a target, and the frame's end presents the shell's drawable before
// the commit, with at most four frames in flight. The thread that owns the
// device; the completion handlers touch only the frame counters.
class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    GfxDeviceMetal();
    ~GfxDeviceMetal() override;

    MTLCommandBuffer* GetCurrentCommandBuffer() const { return m_Commands.commandBuffer; }
    MTLRenderCommandEncoder* GetRenderEncoder() const { return m_Commands.renderEncoder; }
    const MetalFrameCounters& GetFrameCounters() const { return m_Frames; }
    MTLDevice* GetMetalDevice() const { return m_Device; }
    const MetalClasses& GetMetalClasses() const { return m_Classes; }
    // The display's surfaces as the back buffer: the next pass on them clears.
    void SetDisplayBackBufferMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth);

    MetalCommandState& GetCommandState() { return m_Commands; }
    MetalStateCaches& GetStateCaches() { return *m_Caches; }
    ConstantBufferRing& GetConstantBufferRing() { return *m_Ring; }
    MetalTextureTable& GetTextureTable() { return *m_Textures; }
    MetalSamplerCache& GetSamplerCache() { return *m_Samplers; }
    const GpuProgramMetal* GetBoundProgram(int32_t stage) const { return m_Programs[stage]; }
    MTLRenderPipelineState* GetCurrentPipeline() const { return m_CurrentPipeline; }

    // Opens the pass of the active targets when none is open.
    void EnsureRenderEncoder();
    // Ends the open render pass, as a plug-in asks (MetalPluginInterface.h).
    void EndActiveRenderPassMetal() { EndRenderPass(); }
    // Opens the pass with these clears (depth in Metal's range) on top of the
    // setup's load actions.
    void BeginRenderPassMetal(uint32_t clearFlags, const ColorRGBAf& color, float clearDepth, int32_t clearStencil);
    void CreateSingleSampleDepthMetal(RenderSurfaceMetal* surface, int32_t depthFormat);
    // The pixels of a surface's rectangle (y from the bottom), rows top down;
    // the caller frees data with delete[]. Ends the pass and waits for the GPU.
    ImageReference ReadPixelsMetal(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width, int32_t height);
    // One stage's values: constants into the ring's block, then textures and
    // buffers.
    void ApplyGpuProgramValuesMetal(const GpuProgramMetal& program, const GpuProgramParameters& parameters, const uint8_t* values);
    // The compute buffer of the identifier, null when none.
    ComputeBufferMetal* FindComputeBufferMetal(ComputeBufferID identifier);
    // Ends the open pass (the next one loads), commits the current command
    // buffer, waiting when asked, and takes a new one.
    void CommitForBufferUseMetal(bool wait);

private:
    friend void ClearWithShaderMetal(ClearShaderSetMetal& set, GfxDeviceMetal& device, uint32_t clearFlags, const ColorRGBAf& color);
    void EndRenderPass();
    void ApplyViewportMetal();
    // The pipeline and encoder state of a draw; false when there is nothing
    // to draw with (no pipeline could be made).
    bool ApplyDrawStateMetal(const ChannelInfo* layout, const VertexStreamSource* streams, int32_t streamCount, uint32_t channelMask,
                             MetalPipelineKey& key);
    // The viewport or scissor of the encoder: flipped on the back buffer.
    RectInt FlipToEncoder(const RectInt& rect) const;
    void ResetViewportAndScissor();
    GfxBuffer* NewBufferMetal(GfxBuffer::Kind kind);
    // A read or grab loads what the pass drew when the pass reopens.
    void LoadActiveTargetsOnReopen();
    void SetComputePipelineIfChanged();
    void DispatchComputeGroupsMetal(const ComputeProgramMetal& program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ);
    void ReleaseComputeObjectsMetal();

    MTLDevice* m_Device = nullptr;
    MTLCommandQueue* m_Queue = nullptr;
    MetalClasses m_Classes;
    MetalCommandState m_Commands;
    MetalFrameCounters m_Frames;
    ClearShaderSetMetal m_ClearShaders;
    std::unique_ptr<ConstantBufferRing> m_Ring;
    std::unique_ptr<MetalStateCaches> m_Caches;
    std::unique_ptr<MetalTextureTable> m_Textures;
    std::unique_ptr<MetalSamplerCache> m_Samplers;
    std::unique_ptr<MetalBoundTextures> m_BoundTextures;
    std::unique_ptr<VertexDeclarationCacheMetal> m_VertexDeclarations;
    // Four floats 1.0: what a channel the layout lacks reads.
    MTLBuffer* m_DefaultAttributeBuffer = nullptr;
    // The bound programs and parameter sets of stages 0 to 5.
    const GpuProgramMetal* m_Programs[kShaderStageCount] = {};
    const GpuProgramParameters* m_Parameters[kShaderStageCount] = {};
    const GfxBlendState* m_BlendState = nullptr;
    const GfxDepthState* m_DepthState = nullptr;
    const GfxStencilState* m_StencilState = nullptr;
    const GfxRasterState* m_RasterState = nullptr;
    int32_t m_StencilRef = 0;
    int32_t m_CurrentStencilRef = -1;
    MTLRenderPipelineState* m_CurrentPipeline = nullptr;
    // Whether a stage's constant buffers have their place in the block.
    bool m_StageConstants[kShaderStageCount] = {};
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    bool m_OddNegativeScale = false;
    dynamic_array<uint8_t> m_SheetValues{MemLabel::GfxDevice};
    RenderTargetSetup m_ActiveTargets = {};
    RenderSurfaceBase* m_DisplayColor = nullptr;
    RenderSurfaceBase* m_DisplayDepth = nullptr;
    // The clear the next pass of the active targets loads with.
    bool m_PendingClear = false;
    uint32_t m_PendingClearFlags = 0;
    ColorRGBAf m_PendingColor = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_PendingDepth = 1.0f;
    int32_t m_PendingStencil = 0;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    // As given, and as the encoder gets them.
    RectInt m_Viewport = {};
    RectInt m_ScissorRect = {};
    RectInt m_EncoderViewport = {};
    RectInt m_EncoderScissor = {};
    std::map<ComputeBufferID, ComputeBufferMetal*> m_ComputeBuffers;
    ComputeProgramMetal* m_CurrentComputeProgram = nullptr;
    MTLComputePipelineState* m_LastComputePipeline = nullptr;

public:
    // The calls whose body the Metal device keeps from its base class.
#define KORVA_METAL_GFX_DEVICE_KEEPS_BeginPluginEvent KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_EndPluginEvent KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_GetApiLevel KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SetFrameResourceCount KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SetInvertProjectionMatrix KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_BlendBarrier KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SetStencilRefBits KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SetWorldMatrix KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SetViewMatrix KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SetProjectionMatrix KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_UpdateViewProjectionMatrix KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SetShaderPropertiesShared KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_CreateGpuProgram KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_UpdateConstantBuffer KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ScheduleGeometryJobs KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ScheduleDynamicVBOGeometryJobs KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SyncGeometryJob KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SyncAllGeometryJobs KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_BeginDynamicBatch KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_DynamicBatchMesh KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_EndDynamicBatch KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_NotifyApplyPass KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ReleaseSharedMeshData KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ReleaseSharedTextureData KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ReleaseThreadSharedObject KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_CreateGPUSkinPoseBuffer KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_DeleteGPUSkinPoseBuffer KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_UpdateSkinPoseBuffer KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SkinOnGPU KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ResetActiveSurfaceStates KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ResetSurfaceState KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_GetActiveRenderSurfaceWidth KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_GetActiveRenderSurfaceHeight KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_GetBackBufferColorSurface KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_GetBackBufferDepthSurface KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SetBackBufferColorDepthSurface KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_AllocRenderSurface KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_DeallocRenderSurface KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_RebindRenderSurfaceTexture KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_IsRenderTargetSizeSupported KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_RegisterNativeTexture KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_UnregisterNativeTexture KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_UploadTexture2DArray KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_UploadTextureCubeArray KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_CopyTexture KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_CopyTextureElement KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_CopyTextureRegion KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_CreateSparseTexture KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_UploadSparseTextureTile KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_PresentFrameWithFlags KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_DynamicVBOFrameEnd KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_HandleInvalidState KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ReservedPassThrough KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_Flush KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_InsertCPUFence KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_GetNextCPUFence KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_WaitOnCPUFence KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_AcquireThreadOwnership KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ReleaseThreadOwnership KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ImmediateVertex KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ImmediateNormal KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ImmediateColor KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ImmediateTexCoordAll KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ImmediateTexCoord KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ImmediateBegin KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ImmediateEnd KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ResetDeviceState KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ResetFrameStats KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_BeginFrameStats KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_EndFrameStats KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SaveStats KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_RestoreStats KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SynchronizeStats KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SetGlobalDepthBias KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SubmitCommands KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_GetDefaultRTFormat KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_GetDefaultHDRRTFormat KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_GetNativeComputeBufferPointer KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_GetRealRenderSurface KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_BroadcastPluginEvent KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_IssuePluginEvent KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SetRandomWriteTargetTexture KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SetRandomWriteTargetBuffer KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ClearRandomWriteTargets KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_HasActiveRandomWriteTarget KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ResolveComputeProgramResources KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SetComputeUniform KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SetStereoTarget KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SetStereoMode KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_NotifyExtensionModule KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_ReservedQueryFlag KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_GetDeviceKeyValue KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SetActiveDisplay KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_AsyncResourceUpload KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_SyncAsyncResourceUpload KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_IsFrameEndInRenderStep KORVA_GFX_KEPT
#define KORVA_METAL_GFX_DEVICE_KEEPS_CopyStateFrom KORVA_GFX_KEPT
    // Every other call of the list, in GfxDeviceMetal.cpp.
#define KORVA_METAL_GFX_DEVICE_CALL(name, result, parameters, arguments, kind, recorded)                                                   \
    KORVA_GFX_DECLARE_DEVICE_CALL(KORVA_METAL_GFX_DEVICE_KEEPS_##name, kind, result, name, parameters)
    KORVA_GFX_DEVICE_CALLS(KORVA_METAL_GFX_DEVICE_CALL)
    KORVA_GFX_THREADABLE_DEVICE_CALLS(KORVA_METAL_GFX_DEVICE_CALL)
#undef KORVA_METAL_GFX_DEVICE_CALL
};

// The device for type 16, initialised over the installed Metal services; null
// when the shell has no Metal device.
GfxDevice* CreateGfxDeviceMetal(int32_t deviceType);
// Installs the maker of program types 23 and 24.
void RegisterGfxDeviceMetal();
// The maker: a program of the blob on the executing Metal device, or null.
GpuProgram* MakeGpuProgramMetal(int32_t programType, const char* source, size_t size, GpuProgramCreationOutput& output);
// The current command buffer of the executing Metal device, nil when none.
MTLCommandBuffer* GetCurrentCommandBufferMetal();
