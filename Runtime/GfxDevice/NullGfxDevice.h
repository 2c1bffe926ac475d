#pragma once

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

// One record of the null device's command log: an operation that changes
// state or produces output, with its arguments as bytes. Objects the device
// made appear as their creation number (1 for the first, in creation order),
// null as 0, anything else as 0xFFFFFFFF; a vertex declaration appears as the
// layout it was made for, so that the log does not depend on when it was
// made.
struct GfxCommandLogRecord
{
    GfxDeviceCall call;
    std::vector<uint8_t> arguments;
};

// A device that draws nothing: state objects, buffers, surfaces and pose
// buffers are host memory records. It counts every call it implements, can
// keep a command log, and is ready and valid unless a test or a flag says
// otherwise. A lost device stays lost until it is told it may recover. Type 4.
// Behind the threaded client it runs on the render thread; the counts, the
// lost state and the validity query may be read from the main thread.
class NullGfxDevice : public GfxThreadableDevice
{
public:
    NullGfxDevice();
    ~NullGfxDevice() override;

    // Lost: IsValidState is false; recoverable: HandleInvalidState brings it back.
    void SetLost(bool lost, bool recoverable = false)
    {
        m_Recoverable = recoverable;
        m_Lost = lost;
    }
    void SetReadyToBeginFrame(bool ready) { m_Ready = ready; }
    // The type the device reports, so tests can stand in for a back end.
    void SetRenderer(int32_t renderer) { m_Renderer = renderer; }
    // The buffer mode and minimum sizes of the DynamicVBO it creates next
    // (by default those of a back end with buffer mapping: mode 2, 1 MiB, 64 KiB).
    void SetDynamicVBOSettings(int32_t bufferMode, uint32_t minVertexBufferSize, uint32_t minIndexBufferSize)
    {
        m_DynamicVBOMode = bufferMode;
        m_DynamicVBOMinSizes[0] = minVertexBufferSize;
        m_DynamicVBOMinSizes[1] = minIndexBufferSize;
    }

    int64_t GetCallCount(GfxDeviceCall call) const { return m_Calls[static_cast<int32_t>(call)].load(std::memory_order_relaxed); }
    int64_t GetPresentCount() const { return GetCallCount(GfxDeviceCall::PresentFrameWithFlags); }
    void ResetCallCounts();

    void SetCommandLogEnabled(bool enabled) { m_LogEnabled = enabled; }
    const std::vector<GfxCommandLogRecord>& GetCommandLog() const { return m_Log; }
    void ClearCommandLog() { m_Log.clear(); }
    // The creation number of an object this device made; 0 for null.
    uint32_t GetObjectNumber(const void* object) const;

    // Render state.
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int32_t cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() override;
    void SetInvertProjectionMatrix(bool invert) override;
    void InvalidateState() override;
    void SetFrameResourceCount(int32_t count) override;
    void BlendBarrier() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetStereoTarget(int32_t eye) override;
    // The mode alone: its parameter does not cross to the render thread.
    void SetStereoMode(int32_t mode, float parameter) override;
    void NotifyExtensionModule(int32_t first, int32_t second) override;
    void SetActiveDisplay(int32_t displayIndex, GfxDisplaySurfaces* surfaces) override;

    // Transforms, viewport, textures, programs.
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    void SetOddNegativeScale(bool oddNegativeScale) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override;
    RectInt GetScissorRect() override;
    void SetTextures(ShaderStage stage, int32_t count, const GfxTextureBinding* textures) override;
    void SetTextureParams(TextureID texture, int32_t dimension, int32_t filter, int32_t wrap, int32_t anisoLevel, float mipBias,
                          bool hasMipMap, int32_t shadowMode, int32_t colorSpace) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) override;
    bool IsShaderActive(ShaderStage stage) override;
    GpuProgram* CreateGpuProgram(int32_t programType, const char* source, GpuProgramCreationOutput& output) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void UpdateConstantBuffer(int32_t id, size_t size, const void* data) override;
    void DestroySubProgram(SubProgram* subProgram) override;
    void SetShadersThreadable(const GfxShaderStages& stages) override;
    void NotifyApplyPass(const void* passArguments) override;
    bool Init(int32_t apiLevel) override;

    // Buffers and draws.
    GfxBuffer* CreateIndexBuffer() override;
    GfxBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data, uint32_t uploadFlags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
                     int32_t rangeCount, VertexDeclaration* declaration, uint32_t channelMask) override;
    void SyncAllGeometryJobs() override;
    GpuSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GpuSkinPoseBuffer* buffer) override;
    void UpdateSkinPoseBuffer(GpuSkinPoseBuffer* buffer, const Matrix4x4f* bones, int32_t boneCount) override;
    void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* influences, GpuSkinPoseBuffer* pose, GfxBuffer* destination,
                   int32_t vertexCount, int32_t bonesPerVertex, uint32_t channelMask, bool flush) override;

    // Render surfaces.
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    int32_t GetActiveRenderTargetCount() override;
    size_t RenderSurfaceStructMemorySize(bool colorSurface) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t colorFormat) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void SetSurfaceLoadStoreAction(RenderSurfaceHandle surface, int32_t bits, int32_t keepMask) override;
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;
    RenderSurfaceBase* AllocRenderSurface(bool colorSurface) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    void AliasRenderSurfacePlatform(RenderSurfaceBase* destination, RenderSurfaceBase* source) override;
    void RebindRenderSurfaceTexture(RenderSurfaceBase* surface, TextureID previous) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void GenerateMips(RenderSurfaceHandle surface) override;

    // Textures.
    void UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t dataSize, int32_t width, int32_t height,
                         int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t usageMode, int32_t colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t mipLevel, int32_t x, int32_t y,
                                int32_t width, int32_t height, int32_t format, int32_t colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int32_t size, int32_t format,
                           int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t width, int32_t height, int32_t depth,
                         int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceDataSize, int32_t width, int32_t height,
                              int32_t sliceCount, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace) override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceDataSize, int32_t size, int32_t cubeCount,
                                int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int32_t dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceReserved, TextureID destination,
                            int32_t destinationElement, int32_t destinationMip, int32_t destinationReserved) override;
    void CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceReserved, int32_t sourceX,
                           int32_t sourceY, int32_t width, int32_t height, TextureID destination, int32_t destinationElement,
                           int32_t destinationMip, int32_t destinationReserved, int32_t destinationX, int32_t destinationY) override;
    RectInt CreateSparseTexture(TextureID texture, int32_t dimension, int32_t width, int32_t height, int32_t format,
                                int32_t mipCount) override;
    void UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mip, const uint8_t* data, size_t size,
                                 int32_t rowPitch) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void AsyncResourceUpload(int32_t timeSliceMs, int32_t bufferSizeMB, uint32_t flags) override;
    bool SyncAsyncResourceUpload(uint64_t fence, void* object, int32_t timeSliceMs, int32_t bufferSizeMB) override;

    // Frames.
    bool IsReadyToBeginFrame() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void PresentFrameWithFlags(uint32_t flags) override;
    void DynamicVBOFrameEnd(uint64_t frameNumber) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void Flush() override;
    void Finish() override;
    bool IsFrameEndInRenderStep() override;

    // Read-back and statistics.
    bool CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
                       int32_t destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;
    void BeforeDrawCall() override;
    void ResetDeviceState(bool full) override;
    void ResetFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void BroadcastPluginEvent(int32_t eventID) override;
    void IssuePluginEvent(GfxPluginCallback callback, int32_t eventID) override;

    // Immediate mode: each call, then the base's chunks.
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(int32_t topology, const void* channels) override;
    void ImmediateEnd() override;

    // Compute and procedural draws: logged, nothing run. Constant buffers get
    // the device's own ids, from 1.
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t destinationOffset) override;
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    ComputeProgram* CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgram*& program) override;
    void ResolveComputeProgramResources(ComputeProgram* program, const void* constantBuffers, const void* resources, const void* samplers,
                                        bool flag) override;
    void CreateComputeConstantBuffers(uint32_t count, const uint32_t* sizes, ComputeBufferID* outIDs) override;
    void DestroyComputeConstantBuffers(uint32_t count, const ComputeBufferID* ids) override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void UpdateComputeConstantBuffers(uint32_t count, const ComputeBufferID* buffers, uint32_t dirtyMask, size_t size, const uint8_t* data,
                                      const uint32_t* sizes, const uint32_t* offsets, const int32_t* bindPoints) override;
    void UpdateComputeResources(const void* textures, const void* samplers, const void* buffers, const void* randomWrites) override;
    void PrepareComputeResource(ComputeProgram* program) override;
    void DispatchComputeProgram(ComputeProgram* program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) override;
    void DispatchComputeProgramIndirect(ComputeProgram* program, ComputeBufferID arguments, uint32_t offset) override;
    void DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount) override;
    void DrawProceduralIndirect(int32_t topology, ComputeBufferID arguments, uint32_t offset) override;
    void DrawProceduralIndexed(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount, int32_t fifth) override;
    void DrawProceduralIndexedIndirect(int32_t topology, GfxBuffer* indexBuffer, ComputeBufferID arguments, uint32_t offset) override;
    void ReleaseContextObjects() override;
    DynamicVBO* CreateDynamicVBO() override;

private:
    class NullVertexDeclarationCache;

    void Count(GfxDeviceCall call) { m_Calls[static_cast<int32_t>(call)].fetch_add(1, std::memory_order_relaxed); }
    template <class... Args> void Record(GfxDeviceCall call, const Args&... arguments);
    void AppendArgument(std::vector<uint8_t>& bytes, const void* object) const;
    void AppendArgument(std::vector<uint8_t>& bytes, const char* text) const;
    void AppendArgument(std::vector<uint8_t>& bytes, const VertexDeclaration* declaration) const;
    template <class T> void AppendArgument(std::vector<uint8_t>& bytes, const T& value) const;
    // Gives an object its creation number.
    void Name(const void* object) { m_ObjectNumbers[object] = ++m_ObjectCount; }
    template <class Description, class State>
    State* Intern(std::vector<std::unique_ptr<Description>>& states, const Description& description);

    std::atomic<int64_t> m_Calls[static_cast<int32_t>(GfxDeviceCall::Count)] = {};
    std::atomic<bool> m_Lost{false};
    std::atomic<bool> m_Recoverable{false};
    bool m_Ready = true;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_ScissorEnabled = false;
    bool m_LogEnabled = false;
    int32_t m_DynamicVBOMode = 2;
    uint32_t m_DynamicVBOMinSizes[2] = {1024 * 1024, 64 * 1024};
    RectInt m_Viewport;
    RectInt m_ScissorRect;
    RenderTargetSetup m_ActiveTargets = {};
    std::vector<std::unique_ptr<GfxBlendState>> m_BlendStates;
    std::vector<std::unique_ptr<GfxDepthState>> m_DepthStates;
    std::vector<std::unique_ptr<GfxStencilState>> m_StencilStates;
    std::vector<std::unique_ptr<GfxRasterState>> m_RasterStates;
    std::unique_ptr<NullVertexDeclarationCache> m_VertexDeclarations;
    std::unordered_map<const void*, uint32_t> m_ObjectNumbers;
    uint32_t m_ObjectCount = 0;
    ComputeBufferID m_NextConstantBuffer = 1;
    std::vector<GfxCommandLogRecord> m_Log;
};

// A null device under the label GfxDevice, for a factory override.
GfxDevice* CreateNullGfxDevice(int32_t deviceType);
// InitializeGfxDevice(0) with CreateNullGfxDevice as the override for that one
// call; the installed device, or null. DestroyGfxDevice frees it.
NullGfxDevice* InitializeNullGfxDevice();
