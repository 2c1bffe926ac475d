#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class Matrix4x4f;
struct ColorRGBAf;

// Every operation of the graphics device, in slot order:
//   X(name, result, parameters, kind, recorded)
// kind: Special (the two destructors, declared by hand), Abstract (every device
// supplies it) or Base (GfxDevice gives the body); recorded: 1 when the threaded
// client turns the call into a command. The GfxDevice class, the operation
// numbers (GfxDeviceCall), the null device's log and the command stream all
// expand this one list; the numbers are the slots, so entries are only appended
// at the end, and the four reserved entries keep their places.
#define KORVA_GFX_DEVICE_CALLS(X)                                                                                                          \
    X(Destructor, void, (), Special, 0)                                                                                                    \
    X(DeletingDestructor, void, (), Special, 0)                                                                                            \
    X(InvalidateState, void, (), Base, 1)                                                                                                  \
    X(BeginPluginEvent, void, (), Base, 0)                                                                                                 \
    X(EndPluginEvent, void, (), Base, 0)                                                                                                   \
    X(GetApiLevel, int32_t, (), Base, 0)                                                                                                   \
    X(SetActiveGraphicsTier, void, (int32_t tier), Base, 0)                                                                                \
    X(SetFrameResourceCount, void, (int32_t count), Base, 1)                                                                               \
    X(Clear, void, (uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil), Abstract, 1)                              \
    X(SetInvertProjectionMatrix, void, (bool invert), Base, 1)                                                                             \
    X(BlendBarrier, void, (), Base, 1)                                                                                                     \
    X(CreateBlendState, DeviceBlendState*, (const GfxBlendState& state), Abstract, 1)                                                      \
    X(CreateDepthState, DeviceDepthState*, (const GfxDepthState& state), Abstract, 1)                                                      \
    X(CreateStencilState, DeviceStencilState*, (const GfxStencilState& state), Abstract, 1)                                                \
    X(CreateRasterState, DeviceRasterState*, (const GfxRasterState& state), Abstract, 1)                                                   \
    X(SetBlendState, void, (const DeviceBlendState* state), Abstract, 1)                                                                   \
    X(SetRasterState, void, (const DeviceRasterState* state), Abstract, 1)                                                                 \
    X(SetDepthState, void, (const DeviceDepthState* state), Abstract, 1)                                                                   \
    X(SetStencilState, void, (const DeviceStencilState* state, int32_t stencilRef), Abstract, 1)                                           \
    X(SetStencilRefBits, void, (int32_t bits), Base, 0)                                                                                    \
    X(SetSRGBWrite, void, (bool enable), Abstract, 1)                                                                                      \
    X(GetSRGBWrite, bool, (), Abstract, 0)                                                                                                 \
    X(SetUserBackfaceMode, void, (bool enable), Abstract, 1)                                                                               \
    X(SetForceCullMode, void, (int32_t cullMode), Abstract, 1)                                                                             \
    X(SetWireframe, void, (bool wire), Abstract, 1)                                                                                        \
    X(GetWireframe, bool, (), Abstract, 0)                                                                                                 \
    X(SetWorldMatrixAndType, void, (const Matrix4x4f& matrix, uint32_t transformType), Base, 0)                                            \
    X(SetWorldMatrix, void, (const Matrix4x4f& matrix), Base, 1)                                                                           \
    X(SetViewMatrix, void, (const Matrix4x4f& matrix), Base, 1)                                                                            \
    X(SetProjectionMatrix, void, (const Matrix4x4f& matrix), Base, 1)                                                                      \
    X(UpdateViewProjectionMatrix, void, (), Base, 1)                                                                                       \
    X(GetWorldViewMatrix, const Matrix4x4f&, (), Base, 0)                                                                                  \
    X(GetWorldMatrix, const Matrix4x4f&, (), Base, 0)                                                                                      \
    X(GetViewMatrix, const Matrix4x4f&, (), Base, 0)                                                                                       \
    X(GetProjectionMatrix, const Matrix4x4f&, (), Base, 0)                                                                                 \
    X(GetDeviceProjectionMatrix, const Matrix4x4f&, (), Base, 0)                                                                           \
    X(CalculateDeviceProjectionMatrix, void, (Matrix4x4f & matrix, bool usesOpenGLClipSpace, bool invertY), Base, 0)                       \
    X(SetOddNegativeScale, void, (bool oddNegativeScale), Abstract, 1)                                                                     \
    X(SetViewport, void, (const RectInt& rect), Abstract, 1)                                                                               \
    X(GetViewport, RectInt, (), Abstract, 0)                                                                                               \
    X(SetScissorRect, void, (const RectInt& rect), Abstract, 1)                                                                            \
    X(DisableScissor, void, (), Abstract, 1)                                                                                               \
    X(IsScissorEnabled, bool, (), Abstract, 0)                                                                                             \
    X(GetScissorRect, RectInt, (), Abstract, 0)                                                                                            \
    X(SetTextures, void, (ShaderStage stage, int32_t count, const GfxTextureBinding* textures), Abstract, 1)                               \
    X(SetTextureParams, void,                                                                                                              \
      (TextureID texture, int32_t dimension, int32_t filter, int32_t wrap, int32_t anisoLevel, float mipBias, bool hasMipMap,              \
       int32_t shadowMode, int32_t colorSpace),                                                                                            \
      Abstract, 1)                                                                                                                         \
    X(SetShaderPropertiesCopied, void, (const ShaderPropertySheet& properties), Abstract, 1)                                               \
    X(SetShaderPropertiesShared, void, (const ShaderPropertySheet& properties), Base, 1)                                                   \
    X(CreateGpuProgram, GpuProgram*, (int32_t programType, const char* source, GpuProgramCreationOutput& output), Base, 1)                 \
    X(SetShadersMainThread, void, (const GfxShaderStages& stages, const ShaderPropertySheet* properties, const uint8_t* parameterData),    \
      Abstract, 0)                                                                                                                         \
    X(IsShaderActive, bool, (ShaderStage stage), Abstract, 0)                                                                              \
    X(DestroySubProgram, void, (SubProgram * subProgram), Abstract, 1)                                                                     \
    X(DestroyGpuProgram, void, (GpuProgram * program), Base, 1)                                                                            \
    X(UpdateConstantBuffer, void, (int32_t id, size_t size, const void* data), Base, 1)                                                    \
    X(CreateIndexBuffer, GfxBuffer*, (), Base, 1)                                                                                          \
    X(CreateVertexBuffer, GfxBuffer*, (), Base, 1)                                                                                         \
    X(UpdateBuffer, void, (GfxBuffer * buffer, int32_t usage, int32_t mode, size_t size, const void* data, uint32_t uploadFlags), Base, 1) \
    X(BeginBufferWrite, void*, (GfxBuffer * buffer, size_t offset, size_t size), Base, 1)                                                  \
    X(EndBufferWrite, void, (GfxBuffer * buffer, size_t bytesWritten), Base, 1)                                                            \
    X(DeleteBuffer, void, (GfxBuffer * buffer), Base, 1)                                                                                   \
    X(GetVertexDeclaration, VertexDeclaration*, (const VertexChannelLayout& layout), Base, 0)                                              \
    X(DrawBuffers, void,                                                                                                                   \
      (GfxBuffer * indexBuffer, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,                    \
       int32_t rangeCount, VertexDeclaration* declaration, uint32_t channelMask),                                                          \
      Base, 1)                                                                                                                             \
    X(ScheduleGeometryJobs, void, (GeometryJobFunction function, const GeometryJobDescription* jobs, int32_t count), Base, 1)              \
    X(ScheduleDynamicVBOGeometryJobs, void,                                                                                                \
      (DynamicGeometryJobFunction function, void (*release)(void*), DynamicGeometryJobSet* jobs, int32_t count, int32_t topology,          \
       DynamicVBOChunkHandle* outChunk),                                                                                                   \
      Base, 1)                                                                                                                             \
    X(SyncGeometryJob, void, (uint32_t fence), Base, 1)                                                                                    \
    X(SyncAllGeometryJobs, void, (), Base, 1)                                                                                              \
    X(SyncAsyncJobs, void, (), Base, 0)                                                                                                    \
    X(BeginDynamicBatch, bool,                                                                                                             \
      (uint32_t channelMask, uint32_t layoutWord, uint32_t stride, VertexDeclaration * declaration, size_t maxVertices, size_t maxIndices, \
       int32_t topology),                                                                                                                  \
      Base, 1)                                                                                                                             \
    X(DynamicBatchMesh, void,                                                                                                              \
      (const Matrix4x4f& matrix, const void* vertices, uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,                \
       uint32_t indexCount, uint32_t channels),                                                                                            \
      Base, 1)                                                                                                                             \
    X(EndDynamicBatch, void, (uint32_t transformType), Base, 1)                                                                            \
    X(NotifyApplyPass, void, (const void* passArguments), Base, 1)                                                                         \
    X(ReleaseSharedMeshData, void, (ThreadSharedObject * data), Base, 1)                                                                   \
    X(ReleaseSharedTextureData, void, (ThreadSharedObject * data), Base, 1)                                                                \
    X(ReleaseThreadSharedObject, void, (ThreadSharedObject * object), Base, 1)                                                             \
    X(CreateGPUSkinPoseBuffer, GpuSkinPoseBuffer*, (), Base, 1)                                                                            \
    X(DeleteGPUSkinPoseBuffer, void, (GpuSkinPoseBuffer * buffer), Base, 1)                                                                \
    X(UpdateSkinPoseBuffer, void, (GpuSkinPoseBuffer * buffer, const Matrix4x4f* bones, int32_t boneCount), Base, 1)                       \
    X(SkinOnGPU, void,                                                                                                                     \
      (const VertexStreamSource& source, GfxBuffer* influences, GpuSkinPoseBuffer* pose, GfxBuffer* destination, int32_t vertexCount,      \
       int32_t bonesPerVertex, uint32_t channelMask, bool flush),                                                                          \
      Base, 1)                                                                                                                             \
    X(CreateRenderColorSurface, RenderSurfaceHandle,                                                                                       \
      (TextureID texture, int32_t width, int32_t height, int32_t samples, int32_t depth, int32_t dimension, int32_t colorFormat,           \
       uint32_t createFlags),                                                                                                              \
      Base, 0)                                                                                                                             \
    X(CreateRenderDepthSurface, RenderSurfaceHandle,                                                                                       \
      (TextureID texture, int32_t width, int32_t height, int32_t samples, int32_t dimension, int32_t depthFormat, uint32_t createFlags),   \
      Base, 0)                                                                                                                             \
    X(DestroyRenderSurface, void, (RenderSurfaceHandle & surface), Base, 0)                                                                \
    X(ResolveColorSurface, void, (RenderSurfaceHandle source, RenderSurfaceHandle destination), Abstract, 1)                               \
    X(ResolveDepthIntoTexture, void, (RenderSurfaceHandle source, RenderSurfaceHandle destination), Base, 1)                               \
    X(DiscardContents, void, (RenderSurfaceHandle & surface), Abstract, 1)                                                                 \
    X(ResetActiveSurfaceStates, void, (), Base, 0)                                                                                         \
    X(ResetSurfaceState, void, (RenderSurfaceHandle surface), Base, 0)                                                                     \
    X(GetActiveRenderColorSurface, RenderSurfaceHandle, (int32_t index), Abstract, 0)                                                      \
    X(GetActiveRenderDepthSurface, RenderSurfaceHandle, (), Abstract, 0)                                                                   \
    X(GetActiveRenderTargetCount, int32_t, (), Abstract, 0)                                                                                \
    X(GetActiveRenderSurfaceWidth, int32_t, (), Base, 0)                                                                                   \
    X(GetActiveRenderSurfaceHeight, int32_t, (), Base, 0)                                                                                  \
    X(GetBackBufferColorSurface, RenderSurfaceHandle, (), Base, 0)                                                                         \
    X(GetBackBufferDepthSurface, RenderSurfaceHandle, (), Base, 0)                                                                         \
    X(SetBackBufferColorDepthSurface, void, (RenderSurfaceBase * color, RenderSurfaceBase * depth), Base, 1)                               \
    X(RenderSurfaceStructMemorySize, size_t, (bool colorSurface), Abstract, 0)                                                             \
    X(AllocRenderSurface, RenderSurfaceBase*, (bool colorSurface), Base, 1)                                                                \
    X(DeallocRenderSurface, void, (RenderSurfaceBase * surface), Base, 1)                                                                  \
    X(CreateColorRenderSurfacePlatform, bool, (RenderSurfaceBase * surface, int32_t colorFormat), Abstract, 1)                             \
    X(CreateDepthRenderSurfacePlatform, bool, (RenderSurfaceBase * surface, int32_t depthFormat), Abstract, 1)                             \
    X(DestroyRenderSurfacePlatform, void, (RenderSurfaceBase * surface), Abstract, 1)                                                      \
    X(AliasRenderSurfacePlatform, void, (RenderSurfaceBase * destination, RenderSurfaceBase * source), Base, 1)                            \
    X(RebindRenderSurfaceTexture, void, (RenderSurfaceBase * surface, TextureID previous), Base, 1)                                        \
    X(IsRenderTargetSizeSupported, bool, (int32_t width, int32_t height), Base, 0)                                                         \
    X(SetSurfaceLoadStoreAction, void, (RenderSurfaceHandle surface, int32_t bits, int32_t keepMask), Abstract, 1)                         \
    X(CreateTextureID, TextureID, (), Base, 0)                                                                                             \
    X(FreeTextureID, void, (TextureID texture), Base, 0)                                                                                   \
    X(RegisterNativeTexture, void, (TextureID texture, intptr_t nativeTexture, int32_t dimension), Base, 1)                                \
    X(UnregisterNativeTexture, void, (TextureID texture), Base, 1)                                                                         \
    X(UploadTexture2D, void,                                                                                                               \
      (TextureID texture, int32_t dimension, const uint8_t* data, size_t dataSize, int32_t width, int32_t height, int32_t format,          \
       int32_t mipCount, uint32_t uploadFlags, int32_t usageMode, int32_t colorSpace),                                                     \
      Abstract, 1)                                                                                                                         \
    X(UploadTextureSubData2D, void,                                                                                                        \
      (TextureID texture, const uint8_t* data, size_t dataSize, int32_t mipLevel, int32_t x, int32_t y, int32_t width, int32_t height,     \
       int32_t format, int32_t colorSpace),                                                                                                \
      Abstract, 1)                                                                                                                         \
    X(UploadTextureCube, void,                                                                                                             \
      (TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int32_t size, int32_t format, int32_t mipCount,       \
       uint32_t uploadFlags, int32_t colorSpace),                                                                                          \
      Abstract, 1)                                                                                                                         \
    X(UploadTexture3D, void,                                                                                                               \
      (TextureID texture, const uint8_t* data, size_t dataSize, int32_t width, int32_t height, int32_t depth, int32_t format,              \
       int32_t mipCount, uint32_t uploadFlags),                                                                                            \
      Abstract, 1)                                                                                                                         \
    X(DeleteTexture, void, (TextureID texture), Abstract, 1)                                                                               \
    X(UploadTexture2DArray, void,                                                                                                          \
      (TextureID texture, const uint8_t* data, size_t sliceDataSize, int32_t width, int32_t height, int32_t sliceCount, int32_t format,    \
       int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace),                                                                        \
      Base, 1)                                                                                                                             \
    X(UploadTextureCubeArray, void,                                                                                                        \
      (TextureID texture, const uint8_t* data, size_t faceDataSize, int32_t size, int32_t cubeCount, int32_t format, int32_t mipCount,     \
       uint32_t uploadFlags, int32_t colorSpace),                                                                                          \
      Base, 1)                                                                                                                             \
    X(GenerateMips, void, (RenderSurfaceHandle surface), Base, 1)                                                                          \
    X(CopyTexture, void, (TextureID source, TextureID destination), Base, 1)                                                               \
    X(CopyTextureElement, void,                                                                                                            \
      (TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceReserved, TextureID destination,                          \
       int32_t destinationElement, int32_t destinationMip, int32_t destinationReserved),                                                   \
      Base, 1)                                                                                                                             \
    X(CopyTextureRegion, void,                                                                                                             \
      (TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceReserved, int32_t sourceX, int32_t sourceY,               \
       int32_t width, int32_t height, TextureID destination, int32_t destinationElement, int32_t destinationMip,                           \
       int32_t destinationReserved, int32_t destinationX, int32_t destinationY),                                                           \
      Base, 1)                                                                                                                             \
    X(CreateSparseTexture, RectInt,                                                                                                        \
      (TextureID texture, int32_t dimension, int32_t width, int32_t height, int32_t format, int32_t mipCount), Base, 1)                    \
    X(UploadSparseTextureTile, void,                                                                                                       \
      (TextureID texture, int32_t tileX, int32_t tileY, int32_t mip, const uint8_t* data, size_t size, int32_t rowPitch), Base, 1)         \
    X(IsReadyToBeginFrame, bool, (), Abstract, 0)                                                                                          \
    X(ClearVertexDeclarationCache, void, (), Base, 0)                                                                                      \
    X(BeginFrame, void, (), Abstract, 1)                                                                                                   \
    X(EndFrame, void, (), Abstract, 1)                                                                                                     \
    X(PresentFrame, void, (), Abstract, 1)                                                                                                 \
    X(PresentFrameWithFlags, void, (uint32_t flags), Base, 1)                                                                              \
    X(DynamicVBOFrameEnd, void, (uint64_t frameNumber), Base, 1)                                                                           \
    X(IsValidState, bool, (), Abstract, 0)                                                                                                 \
    X(HandleInvalidState, bool, (), Base, 0)                                                                                               \
    X(ReservedPassThrough, void, (), Base, 0)                                                                                              \
    X(Flush, void, (), Base, 1)                                                                                                            \
    X(Finish, void, (), Abstract, 1)                                                                                                       \
    X(InsertCPUFence, uint32_t, (), Base, 1)                                                                                               \
    X(GetNextCPUFence, uint32_t, (), Base, 0)                                                                                              \
    X(WaitOnCPUFence, void, (uint32_t fence), Base, 0)                                                                                     \
    X(AcquireThreadOwnership, void, (), Base, 1)                                                                                           \
    X(ReleaseThreadOwnership, void, (), Base, 1)                                                                                           \
    X(ImmediateShape, void, (int32_t shape, float x, float y, float z, float size), Base, 0)                                               \
    X(ImmediateVertex, void, (float x, float y, float z), Base, 1)                                                                         \
    X(ImmediateNormal, void, (float x, float y, float z), Base, 1)                                                                         \
    X(ImmediateColor, void, (float r, float g, float b, float a), Base, 1)                                                                 \
    X(ImmediateTexCoordAll, void, (float x, float y, float z), Base, 1)                                                                    \
    X(ImmediateTexCoord, void, (int32_t unit, float x, float y, float z), Base, 1)                                                         \
    X(ImmediateBegin, void, (int32_t topology, const void* channels), Base, 1)                                                             \
    X(ImmediateEnd, void, (), Base, 1)                                                                                                     \
    X(CaptureScreenshot, bool, (int32_t x, int32_t y, int32_t width, int32_t height, uint8_t * rgba32), Abstract, 1)                       \
    X(ReadbackImage, bool,                                                                                                                 \
      (ImageReference & image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX, int32_t destY), Abstract, 1)    \
    X(GrabIntoRenderTexture, void,                                                                                                         \
      (RenderSurfaceHandle color, RenderSurfaceHandle depth, int32_t x, int32_t y, int32_t width, int32_t height), Abstract, 1)            \
    X(BeforeDrawCall, void, (), Abstract, 0)                                                                                               \
    X(ReservedNoOp, void, (), Base, 0)                                                                                                     \
    X(ResetDeviceState, void, (bool full), Base, 1)                                                                                        \
    X(ResetFrameStats, void, (), Base, 1)                                                                                                  \
    X(BeginFrameStats, void, (), Base, 1)                                                                                                  \
    X(EndFrameStats, void, (), Base, 1)                                                                                                    \
    X(SaveStats, void, (), Base, 1)                                                                                                        \
    X(RestoreStats, void, (), Base, 1)                                                                                                     \
    X(SynchronizeStats, void, (), Base, 0)                                                                                                 \
    X(SetGlobalDepthBias, void, (float bias, float slopeBias), Base, 1)                                                                    \
    X(SetTextureName, void, (TextureID texture, const char* name), Base, 1)                                                                \
    X(SetRenderSurfaceName, void, (RenderSurfaceBase * surface, const char* name), Base, 1)                                                \
    X(SetBufferName, void, (GfxBuffer * buffer, const char* name), Base, 1)                                                                \
    X(SetGpuProgramName, void, (GpuProgram * program, const char* name), Base, 1)                                                          \
    X(SetBatchKind, void, (int32_t kind), Base, 0)                                                                                         \
    X(ReleaseContextObjects, void, (), Abstract, 0)                                                                                        \
    X(SubmitCommands, void, (), Base, 0)                                                                                                   \
    X(GetDefaultRTFormat, int32_t, (), Base, 0)                                                                                            \
    X(GetDefaultHDRRTFormat, int32_t, (), Base, 0)                                                                                         \
    X(GetNativeGfxDevice, void*, (), Base, 0)                                                                                              \
    X(GetNativeTexturePointer, void*, (TextureID texture), Base, 0)                                                                        \
    X(GetNativeVertexBufferPointer, void*, (GfxBuffer * buffer), Base, 0)                                                                  \
    X(GetNativeIndexBufferPointer, void*, (GfxBuffer * buffer), Base, 0)                                                                   \
    X(GetNativeComputeBufferPointer, void*, (ComputeBufferID buffer), Base, 0)                                                             \
    X(GetRealRenderSurface, RenderSurfaceBase*, (RenderSurfaceBase * surface), Base, 0)                                                    \
    X(BroadcastPluginEvent, void, (int32_t eventID), Base, 1)                                                                              \
    X(IssuePluginEvent, void, (GfxPluginCallback callback, int32_t eventID), Base, 1)                                                      \
    X(CreateComputeBufferID, ComputeBufferID, (), Base, 0)                                                                                 \
    X(FreeComputeBufferID, void, (ComputeBufferID buffer), Base, 0)                                                                        \
    X(SetComputeBufferData, void, (ComputeBufferID buffer, const void* data, size_t size), Base, 1)                                        \
    X(GetComputeBufferData, void, (ComputeBufferID buffer, void* destination, size_t size), Base, 1)                                       \
    X(SetComputeBufferCounterValue, void, (ComputeBufferID buffer, uint32_t value), Base, 1)                                               \
    X(CopyComputeBufferCount, void, (ComputeBufferID source, ComputeBufferID destination, uint32_t destinationOffset), Base, 1)            \
    X(SetRandomWriteTargetTexture, void, (int32_t index, TextureID texture), Base, 1)                                                      \
    X(SetRandomWriteTargetBuffer, void, (int32_t index, ComputeBufferID buffer), Base, 1)                                                  \
    X(ClearRandomWriteTargets, void, (), Base, 1)                                                                                          \
    X(HasActiveRandomWriteTarget, bool, (), Base, 0)                                                                                       \
    X(CreateComputeProgram, ComputeProgram*, (const uint8_t* code, size_t size), Base, 1)                                                  \
    X(DestroyComputeProgram, void, (ComputeProgram * &program), Base, 1)                                                                   \
    X(ResolveComputeProgramResources, void,                                                                                                \
      (ComputeProgram * program, const void* constantBuffers, const void* resources, const void* samplers, bool flag), Base, 1)            \
    X(CreateComputeConstantBuffers, void, (uint32_t count, const uint32_t* sizes, ComputeBufferID* outIDs), Base, 1)                       \
    X(DestroyComputeConstantBuffers, void, (uint32_t count, const ComputeBufferID* ids), Base, 1)                                          \
    X(CreateComputeBuffer, void, (ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags), Base, 1)                           \
    X(DestroyComputeBuffer, void, (ComputeBufferID buffer), Base, 1)                                                                       \
    X(SetComputeUniform, void, (ComputeProgram * program, const void* parameter, size_t count, const void* data), Base, 0)                 \
    X(UpdateComputeConstantBuffers, void,                                                                                                  \
      (uint32_t count, const ComputeBufferID* buffers, uint32_t dirtyMask, size_t size, const uint8_t* data, const uint32_t* sizes,        \
       const uint32_t* offsets, const int32_t* bindPoints),                                                                                \
      Base, 1)                                                                                                                             \
    X(UpdateComputeResources, void, (const void* textures, const void* samplers, const void* buffers, const void* randomWrites), Base, 1)  \
    X(PrepareComputeResource, void, (ComputeProgram * program), Base, 1)                                                                   \
    X(DispatchComputeProgram, void, (ComputeProgram * program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ), Base, 1)             \
    X(DispatchComputeProgramIndirect, void, (ComputeProgram * program, ComputeBufferID arguments, uint32_t offset), Base, 1)               \
    X(DrawProcedural, void, (int32_t topology, int32_t vertexCount, int32_t instanceCount), Base, 1)                                       \
    X(DrawProceduralIndirect, void, (int32_t topology, ComputeBufferID arguments, uint32_t offset), Base, 1)                               \
    X(DrawProceduralIndexed, void, (int32_t topology, GfxBuffer * indexBuffer, int32_t indexCount, int32_t instanceCount, int32_t fifth),  \
      Base, 1)                                                                                                                             \
    X(DrawProceduralIndexedIndirect, void, (int32_t topology, GfxBuffer * indexBuffer, ComputeBufferID arguments, uint32_t offset), Base,  \
      1)                                                                                                                                   \
    X(SetStereoTarget, void, (int32_t eye), Base, 1)                                                                                       \
    X(SetStereoMode, void, (int32_t mode, float parameter), Base, 1)                                                                       \
    X(NotifyExtensionModule, void, (int32_t first, int32_t second), Base, 1)                                                               \
    X(ReservedQueryFlag, bool, (), Base, 0)                                                                                                \
    X(GetDeviceKeyValue, uint64_t, (), Base, 0)                                                                                            \
    X(ReservedQueryPointer, void*, (), Base, 0)                                                                                            \
    X(SetActiveDisplay, void, (int32_t displayIndex, GfxDisplaySurfaces * surfaces), Base, 1)                                              \
    X(AsyncResourceUpload, void, (int32_t timeSliceMs, int32_t bufferSizeMB, uint32_t flags), Base, 1)                                     \
    X(SyncAsyncResourceUpload, bool, (uint64_t fence, void* object, int32_t timeSliceMs, int32_t bufferSizeMB), Base, 1)                   \
    X(WantsAsyncJobSyncAtFrameEnd, bool, (), Base, 0)                                                                                      \
    X(IsFrameEndInRenderStep, bool, (), Base, 0)                                                                                           \
    X(CopyStateFrom, void, (const GfxDevice& other), Base, 0)                                                                              \
    X(ExecuteAsync, void, (int32_t count, GfxAsyncCallback callback, GfxAsyncArgument * *arguments, void* userData, GfxAsyncFence fence),  \
      Base, 0)                                                                                                                             \
    X(CreateDynamicVBO, DynamicVBO*, (), Abstract, 0)                                                                                      \
    X(SetRenderTargetsImpl, void, (const RenderTargetSetup& setup), Abstract, 1)

// The operations GfxThreadableDevice adds after those of GfxDevice.
#define KORVA_GFX_THREADABLE_DEVICE_CALLS(X)                                                                                               \
    X(OnDeviceCreated, void, (bool callingFromRenderThread), Base, 0)                                                                      \
    X(SetShadersThreadable, void, (const GfxShaderStages& stages), Abstract, 1)                                                            \
    X(Init, bool, (int32_t apiLevel), Abstract, 0)

enum class GfxDeviceCall : int32_t
{
#define KORVA_GFX_DEVICE_CALL_ENUMERATOR(name, result, parameters, kind, recorded) name,
    KORVA_GFX_DEVICE_CALLS(KORVA_GFX_DEVICE_CALL_ENUMERATOR) KORVA_GFX_THREADABLE_DEVICE_CALLS(KORVA_GFX_DEVICE_CALL_ENUMERATOR)
#undef KORVA_GFX_DEVICE_CALL_ENUMERATOR
        Count
};

// The operation's name as written in the list, or "" outside it.
const char* GetGfxDeviceCallName(GfxDeviceCall call);
// Whether the threaded client records the operation as a command.
bool IsGfxDeviceCallRecorded(GfxDeviceCall call);
