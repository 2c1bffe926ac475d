/*
 * Keeps the graphics device's operations in two macro lists and supplies what turns an entry into
 * code. Each user passes a macro of its own as X, which picks the columns it needs and ignores the
 * others. The enum numbers the entries of both lists in one sequence, and the two lookup functions
 * take those numbers. The KORVA_GFX_DETAIL macros serve a device class: they combine an entry's
 * kind with the device's keep mark to choose between an override declaration and nothing. An entry
 * added, moved or retyped here therefore changes the enum, the lookup table and the class
 * declarations together.
 */
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// CopyStateFrom names the device in its parameters, and only as a const reference, for which an
// incomplete type is enough. GfxDevice.h includes this header, so including it back from here
// would make a cycle; the forward declaration avoids that.
class GfxDevice;
// The list uses the matrix through references and pointers alone: the transform setters and
// getters, DynamicBatchMesh and the bones of UpdateSkinPoseBuffer. None of these needs the type's
// size to be declared. Code that copies a matrix or reads its elements needs
// Runtime/Math/Matrix4x4.h, as GfxDevice does for the matrices it holds as members. An entry that
// took or returned a matrix by value could still be declared with this line, but not called or
// defined.
class Matrix4x4f;
// Clear is the one operation that takes this type, as a const reference; ImmediateColor passes its
// four channels as separate floats. A caller of Clear needs the full definition only to build the
// colour it hands over.
struct ColorRGBAf;

// Every operation of the graphics device, in slot order:
//   X(name, result, parameters, arguments, kind, recorded)
// arguments: the parameters' names, to forward a call; kind: Special (the two
// destructors, declared by hand), Abstract (every device supplies it), Base
// (GfxDevice gives the body, a device may replace it) or Shared (GfxDevice's
// body serves every device); recorded: 1 when the threaded client turns the
// call into a command. The GfxDevice class and its devices' declarations, the
// operation numbers (GfxDeviceCall), the null device's log, the thread check
// and the command stream all expand this one list; the numbers are the slots,
// so entries are only appended at the end, and the four reserved entries keep
// their places.
#define KORVA_GFX_DEVICE_CALLS(X)                                                                                                          \
    X(Destructor, void, (), (), Special, 0)                                                                                                \
    X(DeletingDestructor, void, (), (), Special, 0)                                                                                        \
    X(InvalidateState, void, (), (), Base, 1)                                                                                              \
    X(BeginPluginEvent, void, (), (), Base, 0)                                                                                             \
    X(EndPluginEvent, void, (), (), Base, 0)                                                                                               \
    X(GetApiLevel, int32_t, (), (), Base, 0)                                                                                               \
    X(SetActiveGraphicsTier, void, (int32_t tier), (tier), Shared, 0)                                                                      \
    X(SetFrameResourceCount, void, (int32_t count), (count), Base, 1)                                                                      \
    X(Clear, void, (uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil), (clearFlags, color, depth, stencil),      \
      Abstract, 1)                                                                                                                         \
    X(SetInvertProjectionMatrix, void, (bool invert), (invert), Base, 1)                                                                   \
    X(BlendBarrier, void, (), (), Base, 1)                                                                                                 \
    X(CreateBlendState, DeviceBlendState*, (const GfxBlendState& state), (state), Abstract, 1)                                             \
    X(CreateDepthState, DeviceDepthState*, (const GfxDepthState& state), (state), Abstract, 1)                                             \
    X(CreateStencilState, DeviceStencilState*, (const GfxStencilState& state), (state), Abstract, 1)                                       \
    X(CreateRasterState, DeviceRasterState*, (const GfxRasterState& state), (state), Abstract, 1)                                          \
    X(SetBlendState, void, (const DeviceBlendState* state), (state), Abstract, 1)                                                          \
    X(SetRasterState, void, (const DeviceRasterState* state), (state), Abstract, 1)                                                        \
    X(SetDepthState, void, (const DeviceDepthState* state), (state), Abstract, 1)                                                          \
    X(SetStencilState, void, (const DeviceStencilState* state, int32_t stencilRef), (state, stencilRef), Abstract, 1)                      \
    X(SetStencilRefBits, void, (int32_t bits), (bits), Base, 0)                                                                            \
    X(SetSRGBWrite, void, (bool enable), (enable), Abstract, 1)                                                                            \
    X(GetSRGBWrite, bool, (), (), Abstract, 0)                                                                                             \
    X(SetUserBackfaceMode, void, (bool enable), (enable), Abstract, 1)                                                                     \
    X(SetForceCullMode, void, (int32_t cullMode), (cullMode), Abstract, 1)                                                                 \
    X(SetWireframe, void, (bool wire), (wire), Abstract, 1)                                                                                \
    X(GetWireframe, bool, (), (), Abstract, 0)                                                                                             \
    X(SetWorldMatrixAndType, void, (const Matrix4x4f& matrix, uint32_t transformType), (matrix, transformType), Shared, 0)                 \
    X(SetWorldMatrix, void, (const Matrix4x4f& matrix), (matrix), Base, 1)                                                                 \
    X(SetViewMatrix, void, (const Matrix4x4f& matrix), (matrix), Base, 1)                                                                  \
    X(SetProjectionMatrix, void, (const Matrix4x4f& matrix), (matrix), Base, 1)                                                            \
    X(UpdateViewProjectionMatrix, void, (), (), Base, 1)                                                                                   \
    X(GetWorldViewMatrix, const Matrix4x4f&, (), (), Shared, 0)                                                                            \
    X(GetWorldMatrix, const Matrix4x4f&, (), (), Shared, 0)                                                                                \
    X(GetViewMatrix, const Matrix4x4f&, (), (), Shared, 0)                                                                                 \
    X(GetProjectionMatrix, const Matrix4x4f&, (), (), Shared, 0)                                                                           \
    X(GetDeviceProjectionMatrix, const Matrix4x4f&, (), (), Shared, 0)                                                                     \
    X(CalculateDeviceProjectionMatrix, void, (Matrix4x4f & matrix, bool usesOpenGLClipSpace, bool invertY),                                \
      (matrix, usesOpenGLClipSpace, invertY), Shared, 0)                                                                                   \
    X(SetOddNegativeScale, void, (bool oddNegativeScale), (oddNegativeScale), Abstract, 1)                                                 \
    X(SetViewport, void, (const RectInt& rect), (rect), Abstract, 1)                                                                       \
    X(GetViewport, RectInt, (), (), Abstract, 0)                                                                                           \
    X(SetScissorRect, void, (const RectInt& rect), (rect), Abstract, 1)                                                                    \
    X(DisableScissor, void, (), (), Abstract, 1)                                                                                           \
    X(IsScissorEnabled, bool, (), (), Abstract, 0)                                                                                         \
    X(GetScissorRect, RectInt, (), (), Abstract, 0)                                                                                        \
    X(SetTextures, void, (ShaderStage stage, int32_t count, const GfxTextureBinding* textures), (stage, count, textures), Abstract, 1)     \
    X(SetTextureParams, void,                                                                                                              \
      (TextureID texture, int32_t dimension, int32_t filter, int32_t wrap, int32_t anisoLevel, float mipBias, bool hasMipMap,              \
       int32_t shadowMode, int32_t colorSpace),                                                                                            \
      (texture, dimension, filter, wrap, anisoLevel, mipBias, hasMipMap, shadowMode, colorSpace), Abstract, 1)                             \
    X(SetShaderPropertiesCopied, void, (const ShaderPropertySheet& properties), (properties), Abstract, 1)                                 \
    X(SetShaderPropertiesShared, void, (const ShaderPropertySheet& properties), (properties), Base, 1)                                     \
    X(CreateGpuProgram, GpuProgram*, (int32_t programType, const char* source, size_t size, GpuProgramCreationOutput& output),             \
      (programType, source, size, output), Base, 1)                                                                                        \
    X(SetShadersMainThread, void, (const GfxShaderStages& stages, const ShaderPropertySheet* properties, const uint8_t* parameterData),    \
      (stages, properties, parameterData), Abstract, 0)                                                                                    \
    X(IsShaderActive, bool, (ShaderStage stage), (stage), Abstract, 0)                                                                     \
    X(DestroySubProgram, void, (SubProgram * subProgram), (subProgram), Abstract, 1)                                                       \
    X(DestroyGpuProgram, void, (GpuProgram * program), (program), Base, 1)                                                                 \
    X(UpdateConstantBuffer, void, (int32_t id, size_t size, const void* data), (id, size, data), Base, 1)                                  \
    X(CreateIndexBuffer, GfxBuffer*, (), (), Base, 1)                                                                                      \
    X(CreateVertexBuffer, GfxBuffer*, (), (), Base, 1)                                                                                     \
    X(UpdateBuffer, void, (GfxBuffer * buffer, int32_t usage, int32_t mode, size_t size, const void* data, uint32_t uploadFlags),          \
      (buffer, usage, mode, size, data, uploadFlags), Base, 1)                                                                             \
    X(BeginBufferWrite, void*, (GfxBuffer * buffer, size_t offset, size_t size), (buffer, offset, size), Base, 1)                          \
    X(EndBufferWrite, void, (GfxBuffer * buffer, size_t bytesWritten), (buffer, bytesWritten), Base, 1)                                    \
    X(DeleteBuffer, void, (GfxBuffer * buffer), (buffer), Base, 1)                                                                         \
    X(GetVertexDeclaration, VertexDeclaration*, (const VertexChannelLayout& layout), (layout), Base, 0)                                    \
    X(DrawBuffers, void,                                                                                                                   \
      (GfxBuffer * indexBuffer, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,                    \
       int32_t rangeCount, VertexDeclaration* declaration, uint32_t channelMask),                                                          \
      (indexBuffer, streams, streamCount, ranges, rangeCount, declaration, channelMask), Base, 1)                                          \
    X(ScheduleGeometryJobs, void, (GeometryJobFunction function, const GeometryJobDescription* jobs, int32_t count),                       \
      (function, jobs, count), Base, 1)                                                                                                    \
    X(ScheduleDynamicVBOGeometryJobs, void,                                                                                                \
      (DynamicGeometryJobFunction function, void (*release)(void*), DynamicGeometryJobSet* jobs, int32_t count, int32_t topology,          \
       DynamicVBOChunkHandle* outChunk),                                                                                                   \
      (function, release, jobs, count, topology, outChunk), Base, 1)                                                                       \
    X(SyncGeometryJob, void, (uint32_t fence), (fence), Base, 1)                                                                           \
    X(SyncAllGeometryJobs, void, (), (), Base, 1)                                                                                          \
    X(SyncAsyncJobs, void, (), (), Shared, 0)                                                                                              \
    X(BeginDynamicBatch, bool,                                                                                                             \
      (uint32_t channelMask, uint32_t layoutWord, uint32_t stride, VertexDeclaration * declaration, size_t maxVertices, size_t maxIndices, \
       int32_t topology),                                                                                                                  \
      (channelMask, layoutWord, stride, declaration, maxVertices, maxIndices, topology), Base, 1)                                          \
    X(DynamicBatchMesh, void,                                                                                                              \
      (const Matrix4x4f& matrix, const void* vertices, uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,                \
       uint32_t indexCount, uint32_t channels),                                                                                            \
      (matrix, vertices, firstVertex, vertexCount, indices, indexCount, channels), Base, 1)                                                \
    X(EndDynamicBatch, void, (uint32_t transformType), (transformType), Base, 1)                                                           \
    X(NotifyApplyPass, void, (const void* passArguments), (passArguments), Base, 1)                                                        \
    X(ReleaseSharedMeshData, void, (ThreadSharedObject * data), (data), Base, 1)                                                           \
    X(ReleaseSharedTextureData, void, (ThreadSharedObject * data), (data), Base, 1)                                                        \
    X(ReleaseThreadSharedObject, void, (ThreadSharedObject * object), (object), Base, 1)                                                   \
    X(CreateGPUSkinPoseBuffer, GpuSkinPoseBuffer*, (), (), Base, 1)                                                                        \
    X(DeleteGPUSkinPoseBuffer, void, (GpuSkinPoseBuffer * buffer), (buffer), Base, 1)                                                      \
    X(UpdateSkinPoseBuffer, void, (GpuSkinPoseBuffer * buffer, const Matrix4x4f* bones, int32_t boneCount), (buffer, bones, boneCount),    \
      Base, 1)                                                                                                                             \
    X(SkinOnGPU, void,                                                                                                                     \
      (const VertexStreamSource& source, GfxBuffer* influences, GpuSkinPoseBuffer* pose, GfxBuffer* destination, int32_t vertexCount,      \
       int32_t bonesPerVertex, uint32_t channelMask, bool flush),                                                                          \
      (source, influences, pose, destination, vertexCount, bonesPerVertex, channelMask, flush), Base, 1)                                   \
    X(CreateRenderColorSurface, RenderSurfaceHandle,                                                                                       \
      (TextureID texture, int32_t width, int32_t height, int32_t samples, int32_t depth, int32_t dimension, int32_t colorFormat,           \
       uint32_t createFlags),                                                                                                              \
      (texture, width, height, samples, depth, dimension, colorFormat, createFlags), Shared, 0)                                            \
    X(CreateRenderDepthSurface, RenderSurfaceHandle,                                                                                       \
      (TextureID texture, int32_t width, int32_t height, int32_t samples, int32_t dimension, int32_t depthFormat, uint32_t createFlags),   \
      (texture, width, height, samples, dimension, depthFormat, createFlags), Shared, 0)                                                   \
    X(DestroyRenderSurface, void, (RenderSurfaceHandle & surface), (surface), Shared, 0)                                                   \
    X(ResolveColorSurface, void, (RenderSurfaceHandle source, RenderSurfaceHandle destination), (source, destination), Abstract, 1)        \
    X(ResolveDepthIntoTexture, void, (RenderSurfaceHandle source, RenderSurfaceHandle destination), (source, destination), Base, 1)        \
    X(DiscardContents, void, (RenderSurfaceHandle & surface), (surface), Abstract, 1)                                                      \
    X(ResetActiveSurfaceStates, void, (), (), Base, 0)                                                                                     \
    X(ResetSurfaceState, void, (RenderSurfaceHandle surface), (surface), Base, 0)                                                          \
    X(GetActiveRenderColorSurface, RenderSurfaceHandle, (int32_t index), (index), Abstract, 0)                                             \
    X(GetActiveRenderDepthSurface, RenderSurfaceHandle, (), (), Abstract, 0)                                                               \
    X(GetActiveRenderTargetCount, int32_t, (), (), Abstract, 0)                                                                            \
    X(GetActiveRenderSurfaceWidth, int32_t, (), (), Base, 0)                                                                               \
    X(GetActiveRenderSurfaceHeight, int32_t, (), (), Base, 0)                                                                              \
    X(GetBackBufferColorSurface, RenderSurfaceHandle, (), (), Base, 0)                                                                     \
    X(GetBackBufferDepthSurface, RenderSurfaceHandle, (), (), Base, 0)                                                                     \
    X(SetBackBufferColorDepthSurface, void, (RenderSurfaceBase * color, RenderSurfaceBase * depth), (color, depth), Base, 1)               \
    X(RenderSurfaceStructMemorySize, size_t, (bool colorSurface), (colorSurface), Abstract, 0)                                             \
    X(AllocRenderSurface, RenderSurfaceBase*, (bool colorSurface), (colorSurface), Base, 1)                                                \
    X(DeallocRenderSurface, void, (RenderSurfaceBase * surface), (surface), Base, 1)                                                       \
    X(CreateColorRenderSurfacePlatform, bool, (RenderSurfaceBase * surface, int32_t colorFormat), (surface, colorFormat), Abstract, 1)     \
    X(CreateDepthRenderSurfacePlatform, bool, (RenderSurfaceBase * surface, int32_t depthFormat), (surface, depthFormat), Abstract, 1)     \
    X(DestroyRenderSurfacePlatform, void, (RenderSurfaceBase * surface), (surface), Abstract, 1)                                           \
    X(AliasRenderSurfacePlatform, void, (RenderSurfaceBase * destination, RenderSurfaceBase * source), (destination, source), Base, 1)     \
    X(RebindRenderSurfaceTexture, void, (RenderSurfaceBase * surface, TextureID previous), (surface, previous), Base, 1)                   \
    X(IsRenderTargetSizeSupported, bool, (int32_t width, int32_t height), (width, height), Base, 0)                                        \
    X(SetSurfaceLoadStoreAction, void, (RenderSurfaceHandle surface, int32_t bits, int32_t keepMask), (surface, bits, keepMask), Abstract, \
      1)                                                                                                                                   \
    X(CreateTextureID, TextureID, (), (), Shared, 0)                                                                                       \
    X(FreeTextureID, void, (TextureID texture), (texture), Shared, 0)                                                                      \
    X(RegisterNativeTexture, void, (TextureID texture, intptr_t nativeTexture, int32_t dimension), (texture, nativeTexture, dimension),    \
      Base, 1)                                                                                                                             \
    X(UnregisterNativeTexture, void, (TextureID texture), (texture), Base, 1)                                                              \
    X(UploadTexture2D, void,                                                                                                               \
      (TextureID texture, int32_t dimension, const uint8_t* data, size_t dataSize, int32_t width, int32_t height, int32_t format,          \
       int32_t mipCount, uint32_t uploadFlags, int32_t usageMode, int32_t colorSpace),                                                     \
      (texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags, usageMode, colorSpace), Abstract, 1)              \
    X(UploadTextureSubData2D, void,                                                                                                        \
      (TextureID texture, const uint8_t* data, size_t dataSize, int32_t mipLevel, int32_t x, int32_t y, int32_t width, int32_t height,     \
       int32_t format, int32_t colorSpace),                                                                                                \
      (texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace), Abstract, 1)                                           \
    X(UploadTextureCube, void,                                                                                                             \
      (TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int32_t size, int32_t format, int32_t mipCount,       \
       uint32_t uploadFlags, int32_t colorSpace),                                                                                          \
      (texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace), Abstract, 1)                               \
    X(UploadTexture3D, void,                                                                                                               \
      (TextureID texture, const uint8_t* data, size_t dataSize, int32_t width, int32_t height, int32_t depth, int32_t format,              \
       int32_t mipCount, uint32_t uploadFlags),                                                                                            \
      (texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags), Abstract, 1)                                         \
    X(DeleteTexture, void, (TextureID texture), (texture), Abstract, 1)                                                                    \
    X(UploadTexture2DArray, void,                                                                                                          \
      (TextureID texture, const uint8_t* data, size_t sliceDataSize, int32_t width, int32_t height, int32_t sliceCount, int32_t format,    \
       int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace),                                                                        \
      (texture, data, sliceDataSize, width, height, sliceCount, format, mipCount, uploadFlags, colorSpace), Base, 1)                       \
    X(UploadTextureCubeArray, void,                                                                                                        \
      (TextureID texture, const uint8_t* data, size_t faceDataSize, int32_t size, int32_t cubeCount, int32_t format, int32_t mipCount,     \
       uint32_t uploadFlags, int32_t colorSpace),                                                                                          \
      (texture, data, faceDataSize, size, cubeCount, format, mipCount, uploadFlags, colorSpace), Base, 1)                                  \
    X(GenerateMips, void, (RenderSurfaceHandle surface), (surface), Base, 1)                                                               \
    X(CopyTexture, void, (TextureID source, TextureID destination), (source, destination), Base, 1)                                        \
    X(CopyTextureElement, void,                                                                                                            \
      (TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceReserved, TextureID destination,                          \
       int32_t destinationElement, int32_t destinationMip, int32_t destinationReserved),                                                   \
      (source, sourceElement, sourceMip, sourceReserved, destination, destinationElement, destinationMip, destinationReserved), Base, 1)   \
    X(CopyTextureRegion, void,                                                                                                             \
      (TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceReserved, int32_t sourceX, int32_t sourceY,               \
       int32_t width, int32_t height, TextureID destination, int32_t destinationElement, int32_t destinationMip,                           \
       int32_t destinationReserved, int32_t destinationX, int32_t destinationY),                                                           \
      (source, sourceElement, sourceMip, sourceReserved, sourceX, sourceY, width, height, destination, destinationElement, destinationMip, \
       destinationReserved, destinationX, destinationY),                                                                                   \
      Base, 1)                                                                                                                             \
    X(CreateSparseTexture, RectInt,                                                                                                        \
      (TextureID texture, int32_t dimension, int32_t width, int32_t height, int32_t format, int32_t mipCount),                             \
      (texture, dimension, width, height, format, mipCount), Base, 1)                                                                      \
    X(UploadSparseTextureTile, void,                                                                                                       \
      (TextureID texture, int32_t tileX, int32_t tileY, int32_t mip, const uint8_t* data, size_t size, int32_t rowPitch),                  \
      (texture, tileX, tileY, mip, data, size, rowPitch), Base, 1)                                                                         \
    X(IsReadyToBeginFrame, bool, (), (), Abstract, 0)                                                                                      \
    X(ClearVertexDeclarationCache, void, (), (), Base, 0)                                                                                  \
    X(BeginFrame, void, (), (), Abstract, 1)                                                                                               \
    X(EndFrame, void, (), (), Abstract, 1)                                                                                                 \
    X(PresentFrame, void, (), (), Abstract, 1)                                                                                             \
    X(PresentFrameWithFlags, void, (uint32_t flags), (flags), Base, 1)                                                                     \
    X(DynamicVBOFrameEnd, void, (uint64_t frameNumber), (frameNumber), Base, 1)                                                            \
    X(IsValidState, bool, (), (), Abstract, 0)                                                                                             \
    X(HandleInvalidState, bool, (), (), Base, 0)                                                                                           \
    X(ReservedPassThrough, void, (), (), Base, 0)                                                                                          \
    X(Flush, void, (), (), Base, 1)                                                                                                        \
    X(Finish, void, (), (), Abstract, 1)                                                                                                   \
    X(InsertCPUFence, uint32_t, (), (), Base, 1)                                                                                           \
    X(GetNextCPUFence, uint32_t, (), (), Base, 0)                                                                                          \
    X(WaitOnCPUFence, void, (uint32_t fence), (fence), Base, 0)                                                                            \
    X(AcquireThreadOwnership, void, (), (), Base, 1)                                                                                       \
    X(ReleaseThreadOwnership, void, (), (), Base, 1)                                                                                       \
    X(ImmediateShape, void, (int32_t shape, float x, float y, float z, float size), (shape, x, y, z, size), Shared, 0)                     \
    X(ImmediateVertex, void, (float x, float y, float z), (x, y, z), Base, 1)                                                              \
    X(ImmediateNormal, void, (float x, float y, float z), (x, y, z), Base, 1)                                                              \
    X(ImmediateColor, void, (float r, float g, float b, float a), (r, g, b, a), Base, 1)                                                   \
    X(ImmediateTexCoordAll, void, (float x, float y, float z), (x, y, z), Base, 1)                                                         \
    X(ImmediateTexCoord, void, (int32_t unit, float x, float y, float z), (unit, x, y, z), Base, 1)                                        \
    X(ImmediateBegin, void, (int32_t topology, const void* channels), (topology, channels), Base, 1)                                       \
    X(ImmediateEnd, void, (), (), Base, 1)                                                                                                 \
    X(CaptureScreenshot, bool, (int32_t x, int32_t y, int32_t width, int32_t height, uint8_t * rgba32), (x, y, width, height, rgba32),     \
      Abstract, 1)                                                                                                                         \
    X(ReadbackImage, bool,                                                                                                                 \
      (ImageReference & image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX, int32_t destY),                 \
      (image, left, bottom, width, height, destX, destY), Abstract, 1)                                                                     \
    X(GrabIntoRenderTexture, void,                                                                                                         \
      (RenderSurfaceHandle color, RenderSurfaceHandle depth, int32_t x, int32_t y, int32_t width, int32_t height),                         \
      (color, depth, x, y, width, height), Abstract, 1)                                                                                    \
    X(BeforeDrawCall, void, (), (), Abstract, 0)                                                                                           \
    X(ReservedNoOp, void, (), (), Shared, 0)                                                                                               \
    X(ResetDeviceState, void, (bool full), (full), Base, 1)                                                                                \
    X(ResetFrameStats, void, (), (), Base, 1)                                                                                              \
    X(BeginFrameStats, void, (), (), Base, 1)                                                                                              \
    X(EndFrameStats, void, (), (), Base, 1)                                                                                                \
    X(SaveStats, void, (), (), Base, 1)                                                                                                    \
    X(RestoreStats, void, (), (), Base, 1)                                                                                                 \
    X(SynchronizeStats, void, (), (), Base, 0)                                                                                             \
    X(SetGlobalDepthBias, void, (float bias, float slopeBias), (bias, slopeBias), Base, 1)                                                 \
    X(SetTextureName, void, (TextureID texture, const char* name), (texture, name), Base, 1)                                               \
    X(SetRenderSurfaceName, void, (RenderSurfaceBase * surface, const char* name), (surface, name), Base, 1)                               \
    X(SetBufferName, void, (GfxBuffer * buffer, const char* name), (buffer, name), Base, 1)                                                \
    X(SetGpuProgramName, void, (GpuProgram * program, const char* name), (program, name), Base, 1)                                         \
    X(SetBatchKind, void, (int32_t kind), (kind), Shared, 0)                                                                               \
    X(ReleaseContextObjects, void, (), (), Abstract, 0)                                                                                    \
    X(SubmitCommands, void, (), (), Base, 0)                                                                                               \
    X(GetDefaultRTFormat, int32_t, (), (), Base, 0)                                                                                        \
    X(GetDefaultHDRRTFormat, int32_t, (), (), Base, 0)                                                                                     \
    X(GetNativeGfxDevice, void*, (), (), Base, 0)                                                                                          \
    X(GetNativeTexturePointer, void*, (TextureID texture), (texture), Base, 0)                                                             \
    X(GetNativeVertexBufferPointer, void*, (GfxBuffer * buffer), (buffer), Base, 0)                                                        \
    X(GetNativeIndexBufferPointer, void*, (GfxBuffer * buffer), (buffer), Base, 0)                                                         \
    X(GetNativeComputeBufferPointer, void*, (ComputeBufferID buffer), (buffer), Base, 0)                                                   \
    X(GetRealRenderSurface, RenderSurfaceBase*, (RenderSurfaceBase * surface), (surface), Base, 0)                                         \
    X(BroadcastPluginEvent, void, (int32_t eventID), (eventID), Base, 1)                                                                   \
    X(IssuePluginEvent, void, (GfxPluginCallback callback, int32_t eventID), (callback, eventID), Base, 1)                                 \
    X(CreateComputeBufferID, ComputeBufferID, (), (), Shared, 0)                                                                           \
    X(FreeComputeBufferID, void, (ComputeBufferID buffer), (buffer), Shared, 0)                                                            \
    X(SetComputeBufferData, void, (ComputeBufferID buffer, const void* data, size_t size), (buffer, data, size), Base, 1)                  \
    X(GetComputeBufferData, void, (ComputeBufferID buffer, void* destination, size_t size), (buffer, destination, size), Base, 1)          \
    X(SetComputeBufferCounterValue, void, (ComputeBufferID buffer, uint32_t value), (buffer, value), Base, 1)                              \
    X(CopyComputeBufferCount, void, (ComputeBufferID source, ComputeBufferID destination, uint32_t destinationOffset),                     \
      (source, destination, destinationOffset), Base, 1)                                                                                   \
    X(SetRandomWriteTargetTexture, void, (int32_t index, TextureID texture), (index, texture), Base, 1)                                    \
    X(SetRandomWriteTargetBuffer, void, (int32_t index, ComputeBufferID buffer), (index, buffer), Base, 1)                                 \
    X(ClearRandomWriteTargets, void, (), (), Base, 1)                                                                                      \
    X(HasActiveRandomWriteTarget, bool, (), (), Base, 0)                                                                                   \
    X(CreateComputeProgram, ComputeProgram*, (const uint8_t* code, size_t size), (code, size), Base, 1)                                    \
    X(DestroyComputeProgram, void, (ComputeProgram * &program), (program), Base, 1)                                                        \
    X(ResolveComputeProgramResources, void,                                                                                                \
      (ComputeProgram * program, const void* constantBuffers, const void* resources, const void* samplers, bool flag),                     \
      (program, constantBuffers, resources, samplers, flag), Base, 1)                                                                      \
    X(CreateComputeConstantBuffers, void, (uint32_t count, const uint32_t* sizes, ComputeBufferID* outIDs), (count, sizes, outIDs), Base,  \
      1)                                                                                                                                   \
    X(DestroyComputeConstantBuffers, void, (uint32_t count, const ComputeBufferID* ids), (count, ids), Base, 1)                            \
    X(CreateComputeBuffer, void, (ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags), (buffer, count, stride, flags),    \
      Base, 1)                                                                                                                             \
    X(DestroyComputeBuffer, void, (ComputeBufferID buffer), (buffer), Base, 1)                                                             \
    X(SetComputeUniform, void, (ComputeProgram * program, const void* parameter, size_t count, const void* data),                          \
      (program, parameter, count, data), Base, 0)                                                                                          \
    X(UpdateComputeConstantBuffers, void,                                                                                                  \
      (uint32_t count, const ComputeBufferID* buffers, uint32_t dirtyMask, size_t size, const uint8_t* data, const uint32_t* sizes,        \
       const uint32_t* offsets, const int32_t* bindPoints),                                                                                \
      (count, buffers, dirtyMask, size, data, sizes, offsets, bindPoints), Base, 1)                                                        \
    X(UpdateComputeResources, void, (const void* textures, const void* samplers, const void* buffers, const void* randomWrites),           \
      (textures, samplers, buffers, randomWrites), Base, 1)                                                                                \
    X(PrepareComputeResource, void, (ComputeProgram * program), (program), Base, 1)                                                        \
    X(DispatchComputeProgram, void, (ComputeProgram * program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ),                      \
      (program, groupsX, groupsY, groupsZ), Base, 1)                                                                                       \
    X(DispatchComputeProgramIndirect, void, (ComputeProgram * program, ComputeBufferID arguments, uint32_t offset),                        \
      (program, arguments, offset), Base, 1)                                                                                               \
    X(DrawProcedural, void, (int32_t topology, int32_t vertexCount, int32_t instanceCount), (topology, vertexCount, instanceCount), Base,  \
      1)                                                                                                                                   \
    X(DrawProceduralIndirect, void, (int32_t topology, ComputeBufferID arguments, uint32_t offset), (topology, arguments, offset), Base,   \
      1)                                                                                                                                   \
    X(DrawProceduralIndexed, void, (int32_t topology, GfxBuffer * indexBuffer, int32_t indexCount, int32_t instanceCount, int32_t fifth),  \
      (topology, indexBuffer, indexCount, instanceCount, fifth), Base, 1)                                                                  \
    X(DrawProceduralIndexedIndirect, void, (int32_t topology, GfxBuffer * indexBuffer, ComputeBufferID arguments, uint32_t offset),        \
      (topology, indexBuffer, arguments, offset), Base, 1)                                                                                 \
    X(SetStereoTarget, void, (int32_t eye), (eye), Base, 1)                                                                                \
    X(SetStereoMode, void, (int32_t mode, float parameter), (mode, parameter), Base, 1)                                                    \
    X(NotifyExtensionModule, void, (int32_t first, int32_t second), (first, second), Base, 1)                                              \
    X(ReservedQueryFlag, bool, (), (), Base, 0)                                                                                            \
    X(GetDeviceKeyValue, uint64_t, (), (), Base, 0)                                                                                        \
    X(ReservedQueryPointer, void*, (), (), Shared, 0)                                                                                      \
    X(SetActiveDisplay, void, (int32_t displayIndex, GfxDisplaySurfaces * surfaces), (displayIndex, surfaces), Base, 1)                    \
    X(AsyncResourceUpload, void, (int32_t timeSliceMs, int32_t bufferSizeMB, uint32_t flags), (timeSliceMs, bufferSizeMB, flags), Base, 1) \
    X(SyncAsyncResourceUpload, bool, (uint64_t fence, void* object, int32_t timeSliceMs, int32_t bufferSizeMB),                            \
      (fence, object, timeSliceMs, bufferSizeMB), Base, 1)                                                                                 \
    X(WantsAsyncJobSyncAtFrameEnd, bool, (), (), Shared, 0)                                                                                \
    X(IsFrameEndInRenderStep, bool, (), (), Base, 0)                                                                                       \
    X(CopyStateFrom, void, (const GfxDevice& other), (other), Base, 0)                                                                     \
    X(ExecuteAsync, void, (int32_t count, GfxAsyncCallback callback, GfxAsyncArgument * *arguments, void* userData, GfxAsyncFence fence),  \
      (count, callback, arguments, userData, fence), Shared, 0)                                                                            \
    X(CreateDynamicVBO, DynamicVBO*, (), (), Abstract, 0)                                                                                  \
    X(SetRenderTargetsImpl, void, (const RenderTargetSetup& setup), (setup), Abstract, 1)

// The operations GfxThreadableDevice adds after those of GfxDevice.
#define KORVA_GFX_THREADABLE_DEVICE_CALLS(X)                                                                                               \
    X(OnDeviceCreated, void, (bool callingFromRenderThread), (callingFromRenderThread), Shared, 0)                                         \
    X(SetShadersThreadable, void, (const GfxShaderStages& stages), (stages), Abstract, 1)                                                  \
    X(Init, bool, (int32_t apiLevel), (apiLevel), Abstract, 0)

// A device's declarations: inside its class the device expands the list with
// a macro of its own that passes each call's keep mark on (NullGfxDevice.h):
//   KORVA_NULL_GFX_DEVICE_CALL(name, result, parameters, arguments, kind, recorded) is
//   KORVA_GFX_DECLARE_DEVICE_CALL(KORVA_NULL_GFX_DEVICE_KEEPS_##name, kind, result, name, parameters)
// so that every Abstract and Base call is declared an override, except those
// whose body the device keeps from its base class: it marks each of them
// before the expansion with
//   #define KORVA_NULL_GFX_DEVICE_KEEPS_<name> KORVA_GFX_KEPT
// Special and Shared calls are never declared. The expansion ends the class:
// the formatter reads what follows a macro list as outside it.
#define KORVA_GFX_KEPT ~, 1
// Builds the name of one KORVA_GFX_DETAIL_DECLARE_ macro from the kind and the mark, then calls
// it. For GetApiLevel, a Base entry, an unmarked device gets KORVA_GFX_DETAIL_DECLARE_Base_0 and
// so an override; a marked one gets Base_1 and so nothing. The mark must arrive here unexpanded:
// arguments are split before they are expanded, so "~, 1" still counts as one argument in this
// call. Passing it through one more macro first would let its comma shift all the arguments after
// it. Result comes before name here, the reverse of the list's order.
#define KORVA_GFX_DECLARE_DEVICE_CALL(mark, kind, result, name, parameters)                                                                \
    KORVA_GFX_DETAIL_CAT(KORVA_GFX_DETAIL_DECLARE_##kind##_, KORVA_GFX_DETAIL_IS_KEPT(mark))(result, name, parameters)
// Picks the second of its arguments, which is how a mark becomes a digit. A mark defined as
// KORVA_GFX_KEPT makes the call SECOND(~, 1, 0, ~), which gives 1. An undefined mark stays a plain
// identifier and fills only the first place, so SECOND(mark, 0, ~) gives 0. The closing ~ leaves
// something for the variadic part, which language versions before C++20 require. A mark defined as
// empty or as a bare 1 also gives 0, and a misspelled mark raises no error by itself: the call it
// was meant for is simply still declared.
#define KORVA_GFX_DETAIL_SECOND(first, second, ...) second
// 1 for a mark defined as KORVA_GFX_KEPT, 0 for one left undefined.
#define KORVA_GFX_DETAIL_IS_KEPT(...) KORVA_GFX_DETAIL_SECOND(__VA_ARGS__, 0, ~)
// The extra step lets the arguments expand before they are joined. An operand of ## is taken as
// written, so pasting directly would join the prefix to the word KORVA_GFX_DETAIL_IS_KEPT instead
// of to its 0 or 1, and give a name that no macro has. Here neither parameter touches ##, so the
// test has already become a digit when KORVA_GFX_DETAIL_CAT_TOKENS sees it.
#define KORVA_GFX_DETAIL_CAT(first, second) KORVA_GFX_DETAIL_CAT_TOKENS(first, second)
// Does the actual joining, so both arguments must be in their final form:
// KORVA_GFX_DETAIL_DECLARE_Base_ and 0 become KORVA_GFX_DETAIL_DECLARE_Base_0. The preprocessor
// scans the result again together with the argument list that follows it in
// KORVA_GFX_DECLARE_DEVICE_CALL, and this is what calls the chosen macro. The second argument has
// to be a bare digit; with parentheses around it the two would not form one valid token.
#define KORVA_GFX_DETAIL_CAT_TOKENS(first, second) first##second
// The parameters column brings its own parentheses, so the pieces only need to stand side by side:
// SetWireframe becomes "void SetWireframe (bool wire) override;". Those parentheses also keep the
// commas between parameters from splitting the macro's arguments; a result type has no such
// shelter and must not contain a bare comma. The override keyword makes the compiler compare the
// declaration with the base class. Nothing follows the parameters but override, so no operation is
// const, getters such as GetViewport included, and none can be called through a const device
// reference.
#define KORVA_GFX_DETAIL_DECLARE_Abstract_0(result, name, parameters) result name parameters override;
// Leaves a marked Abstract call undeclared in the device. GfxDevice declares such calls pure, so
// this works only when a class between GfxDevice and the device supplies the body.
// SetShadersMainThread is such a case: GfxThreadableDevice overrides it, and a device derived from
// that class can keep it. If no base class has a body, the call stays pure and the device cannot
// be instantiated. A device that marks a call and also defines it does not compile, since the
// definition has no declaration in its class.
#define KORVA_GFX_DETAIL_DECLARE_Abstract_1(result, name, parameters)
// The text matches the Abstract form, but the base here already has a body, which this declaration
// replaces. The device must then define the function, even if it only calls the base version; a
// declared virtual function without a definition normally shows up as a link error. Appending a
// Base entry to the list therefore takes two steps: a body in GfxDevice, and in each device that
// expands the list either a definition or a keep mark.
#define KORVA_GFX_DETAIL_DECLARE_Base_0(result, name, parameters) result name parameters override;
// With no declaration in the device, a virtual call reaches the body of the nearest base class
// that has one, which for a Base call is GfxDevice at the latest. The mark is read when the list
// is expanded, so a mark defined after that point has no effect and the call is declared as an
// override after all. Taking over a kept call later means removing its mark and adding the
// definition together; doing one without the other breaks the build.
#define KORVA_GFX_DETAIL_DECLARE_Base_1(result, name, parameters)
// Shared calls exist only in the _0 form. A keep mark on one, say SetBatchKind, would select
// KORVA_GFX_DETAIL_DECLARE_Shared_1, which is not a macro, and the leftover text would be a syntax
// error inside the class. GfxDevice still declares these calls virtual, so the language would
// accept an override written by hand; the list just never produces one. Changing an entry from
// Shared to Base makes each device that expands the list declare it, and so owe a definition or a
// mark.
#define KORVA_GFX_DETAIL_DECLARE_Shared_0(result, name, parameters)
// The two Special entries take part in the numbering but must produce no member: GfxDevice has no
// virtual function called Destructor or DeletingDestructor, so a line such as "void Destructor ()
// override;" would not compile. The empty macro is still needed, because the expansion visits each
// entry and would otherwise leave an unknown name in the class. As with Shared, there is no _1
// form, so these entries cannot carry a keep mark.
#define KORVA_GFX_DETAIL_DECLARE_Special_0(result, name, parameters)

// Numbers start at 0 with Destructor, so InvalidateState is 2 and Clear is 8. Count is one past
// the last operation: Init is Count - 1, OnDeviceCreated is Count - 3, and SetRenderTargetsImpl,
// the last call of GfxDevice itself, is Count - 4. An entry appended to the first list takes the
// number OnDeviceCreated had and moves the three threadable operations up by one. Because the
// underlying type is fixed, any int32_t can be cast to this enum, so a value may lie outside the
// list; the two lookup functions check the range and answer "" or false.
enum class GfxDeviceCall : int32_t
{
// Uses the name and drops the other five columns, so Special and reserved entries get a number
// like the rest. Two entries with the same name would be a redefinition here, which is why
// overloads need names of their own, as CopyTexture, CopyTextureElement and CopyTextureRegion
// have; Count is taken as well. The name is not an operand of # or ##, so an object-like macro of
// the same name defined earlier would replace it here, while the lookup table's #name would still
// show the spelling from the list.
#define KORVA_GFX_DEVICE_CALL_ENUMERATOR(name, result, parameters, arguments, kind, recorded) name,
    // Each entry ends with its own comma, so the second list can follow the first directly and
    // Count can follow both. The order of the two lists is part of the numbering: the table in
    // GfxDeviceCalls.cpp expands them in the same order and is indexed by these values. Its
    // static_assert compares only the number of entries, so swapping the lists in one of the two
    // places would still compile, yet index 0 would then pair Destructor with the entry of
    // OnDeviceCreated.
    KORVA_GFX_DEVICE_CALLS(KORVA_GFX_DEVICE_CALL_ENUMERATOR) KORVA_GFX_THREADABLE_DEVICE_CALLS(KORVA_GFX_DEVICE_CALL_ENUMERATOR)
#undef KORVA_GFX_DEVICE_CALL_ENUMERATOR
        Count
};

// The operation's name as written in the list, or "" outside it.
const char* GetGfxDeviceCallName(GfxDeviceCall call);
// Whether the threaded client records the operation as a command.
bool IsGfxDeviceCallRecorded(GfxDeviceCall call);
