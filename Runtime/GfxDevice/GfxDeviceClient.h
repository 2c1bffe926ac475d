#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/GfxCommands.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ThreadedProxies.h"

class GfxDeviceWorker;
class GfxDisplayList;
class ThreadedDisplayList;
class ThreadedStreamBuffer;

// The device the main thread uses when graphics do not run direct. For each
// call it performs the operation on the real device at once, records it as a
// command into its current stream (the ring the render thread replays when it
// runs threaded), or answers it from its own copies of the device state, so
// that getters never wait for the render thread. Main thread only.
//
// The gate of most operations is the serializing flag (threaded, and not
// while the main thread owns the device); draws, geometry jobs, batches,
// skinning, shared-data releases, statistics, fences and ownership are gated
// by the threaded flag; texture parameters, uploads and copies by either.
class GfxDeviceClient final : public GfxDevice
{
public:
    static constexpr uint32_t kRingSize = 0x800000;

    // The ring of a threaded client has ringSize bytes.
    GfxDeviceClient(bool threaded, uint32_t flags, uint32_t ringSize = kRingSize);
    ~GfxDeviceClient() override;

    // Takes the real device made for this client's worker: its type, frame
    // resource count and key value, and its back buffer behind the client's
    // back-buffer records.
    void AttachRealDevice(GfxThreadableDevice* real);
    GfxThreadableDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serializing; }
    uint32_t GetCreationFlags() const { return m_Flags; }
    ThreadedStreamBuffer& GetCurrentStream() { return *m_CurrentStream; }
    int32_t GetOwnershipCount() const { return m_OwnershipCount; }
    uint32_t GetPresentCounter() const { return m_PresentCounter; }

    // Bulk data after a command's units: the address alone when byPointer,
    // else streamed in chunks when larger than half the ring, else copied in
    // place; published in every form.
    void WriteBufferData(const void* source, size_t size, bool byPointer);

    // Display lists. While a recording is open every serializing-gated call,
    // and every draw, goes to the growable stream of level 1; EndRecording
    // makes a list of it, plays it once with the sheet's values and hands it
    // out (one reference), unless the recording touched resources: then it
    // answers false and null. Recordings do not nest: a second
    // BeginRecording is refused (logged, false).
    bool BeginRecording();
    bool EndRecording(GfxDisplayList*& out, const ShaderPropertySheet* properties);
    // ThreadedDisplayList::Call: recorded into the current stream with the
    // current patch values when serializing, else played at once.
    void CallDisplayList(ThreadedDisplayList& list, const ShaderPropertySheet* properties);
    // The recording level opened and closed without making a list.
    void OpenRecordingLevelForTests() { OpenRecordingLevel(); }
    void CloseRecordingLevelForTests() { CloseRecordingLevel(); }
    ThreadedStreamBuffer& GetRecordingStreamForTests() { return *m_Levels[1].stream; }
    const GpuProgramParameters::Collector& GetRecordingPatchesForTests() const { return m_Levels[1].patches; }
    // The last CPU fence handed out.
    void SetLastCPUFenceForTests(uint32_t fence) { m_LastCPUFence = fence; }

    // Destruction and state reset.
    void InvalidateState() override;
    void BeginPluginEvent() override {}
    void EndPluginEvent() override {}
    int32_t GetApiLevel() override;
    void SetFrameResourceCount(int32_t count) override;

    // Render state.
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void BlendBarrier() override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetStencilRefBits(int32_t bits) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int32_t cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() override { return m_Wireframe; }

    // Transforms and viewport.
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    void SetOddNegativeScale(bool oddNegativeScale) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override { return m_ScissorState == 1; }
    RectInt GetScissorRect() override { return m_ScissorRect; }

    // Textures, programs and shader data.
    void SetTextures(ShaderStage stage, int32_t count, const GfxTextureBinding* textures) override;
    void SetTextureParams(TextureID texture, int32_t dimension, int32_t filter, int32_t wrap, int32_t anisoLevel, float mipBias,
                          bool hasMipMap, int32_t shadowMode, int32_t colorSpace) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) override;
    GpuProgram* CreateGpuProgram(int32_t programType, const char* source, GpuProgramCreationOutput& output) override;
    void SetShadersMainThread(const GfxShaderStages& stages, const ShaderPropertySheet* properties, const uint8_t* parameterData) override;
    bool IsShaderActive(ShaderStage stage) override;
    void DestroySubProgram(SubProgram* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void UpdateConstantBuffer(int32_t id, size_t size, const void* data) override;

    // Buffers, geometry jobs and batching.
    GfxBuffer* CreateIndexBuffer() override;
    GfxBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data, uint32_t uploadFlags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
                     int32_t rangeCount, VertexDeclaration* declaration, uint32_t channelMask) override;
    void ScheduleGeometryJobs(GeometryJobFunction function, const GeometryJobDescription* jobs, int32_t count) override;
    void ScheduleDynamicVBOGeometryJobs(DynamicGeometryJobFunction function, void (*release)(void*), DynamicGeometryJobSet* jobs,
                                        int32_t count, int32_t topology, DynamicVBOChunkHandle* outChunk) override;
    void SyncGeometryJob(uint32_t fence) override;
    void SyncAllGeometryJobs() override;
    bool BeginDynamicBatch(uint32_t channelMask, uint32_t layoutWord, uint32_t stride, VertexDeclaration* declaration, size_t maxVertices,
                           size_t maxIndices, int32_t topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertices, uint32_t firstVertex, uint32_t vertexCount,
                          const uint16_t* indices, uint32_t indexCount, uint32_t channels) override;
    void EndDynamicBatch(uint32_t transformType) override;
    void NotifyApplyPass(const void* passArguments) override;
    void ReleaseSharedMeshData(ThreadSharedObject* data) override;
    void ReleaseSharedTextureData(ThreadSharedObject* data) override;
    void ReleaseThreadSharedObject(ThreadSharedObject* object) override;
    GpuSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GpuSkinPoseBuffer* buffer) override;
    void UpdateSkinPoseBuffer(GpuSkinPoseBuffer* buffer, const Matrix4x4f* bones, int32_t boneCount) override;
    void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* influences, GpuSkinPoseBuffer* pose, GfxBuffer* destination,
                   int32_t vertexCount, int32_t bonesPerVertex, uint32_t channelMask, bool flush) override;

    // Render surfaces.
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void ResetActiveSurfaceStates() override {}
    void ResetSurfaceState(RenderSurfaceHandle) override {}
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return m_ActiveDepth; }
    int32_t GetActiveRenderTargetCount() override { return m_ActiveColorCount; }
    int32_t GetActiveRenderSurfaceWidth() override;
    int32_t GetActiveRenderSurfaceHeight() override;
    RenderSurfaceHandle GetBackBufferColorSurface() override { return m_ClientBackColor; }
    RenderSurfaceHandle GetBackBufferDepthSurface() override { return m_ClientBackDepth; }
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    size_t RenderSurfaceStructMemorySize(bool) override { return sizeof(ClientRenderSurface); }
    RenderSurfaceBase* AllocRenderSurface(bool colorSurface) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t colorFormat) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void AliasRenderSurfacePlatform(RenderSurfaceBase* destination, RenderSurfaceBase* source) override;
    void RebindRenderSurfaceTexture(RenderSurfaceBase* surface, TextureID previous) override;
    bool IsRenderTargetSizeSupported(int32_t width, int32_t height) override;
    void SetSurfaceLoadStoreAction(RenderSurfaceHandle surface, int32_t bits, int32_t keepMask) override;
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;

    // Textures.
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int32_t dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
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
    void GenerateMips(RenderSurfaceHandle surface) override;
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

    // Frames, fences and threads.
    bool IsReadyToBeginFrame() override;
    void ClearVertexDeclarationCache() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void PresentFrameWithFlags(uint32_t flags) override;
    void DynamicVBOFrameEnd(uint64_t frameNumber) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void ReservedPassThrough() override;
    void Flush() override;
    void Finish() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    // Immediate mode and read-back.
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(int32_t topology, const void* channels) override;
    void ImmediateEnd() override;
    bool CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
                       int32_t destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;
    void BeforeDrawCall() override {}

    // State reset, statistics and names.
    void ResetDeviceState(bool full) override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SynchronizeStats() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void ReleaseContextObjects() override {}
    void SubmitCommands() override;
    int32_t GetDefaultRTFormat() override;
    int32_t GetDefaultHDRRTFormat() override;

    // Native access and plug-ins.
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    void* GetNativeVertexBufferPointer(GfxBuffer* buffer) override;
    void* GetNativeIndexBufferPointer(GfxBuffer* buffer) override;
    void* GetNativeComputeBufferPointer(ComputeBufferID buffer) override;
    RenderSurfaceBase* GetRealRenderSurface(RenderSurfaceBase* surface) override { return RealSurface(surface); }
    void BroadcastPluginEvent(int32_t eventID) override;
    void IssuePluginEvent(GfxPluginCallback callback, int32_t eventID) override;

    // Compute and procedural draws.
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t destinationOffset) override;
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTarget() override;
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

    // Display, stereo and frame-end queries.
    void SetStereoTarget(int32_t eye) override;
    void SetStereoMode(int32_t mode, float parameter) override;
    void NotifyExtensionModule(int32_t first, int32_t second) override;
    bool ReservedQueryFlag() override;
    uint64_t GetDeviceKeyValue() override { return m_DeviceKeyValue; }
    void SetActiveDisplay(int32_t displayIndex, GfxDisplaySurfaces* surfaces) override;
    void AsyncResourceUpload(int32_t timeSliceMs, int32_t bufferSizeMB, uint32_t flags) override;
    bool SyncAsyncResourceUpload(uint64_t fence, void* object, int32_t timeSliceMs, int32_t bufferSizeMB) override;
    bool IsFrameEndInRenderStep() override;
    void CopyStateFrom(const GfxDevice& other) override;
    DynamicVBO* CreateDynamicVBO() override;

private:
    struct RecordingLevel
    {
        ThreadedStreamBuffer* stream = nullptr;
        // Where the shader values taken from elsewhere than the material sit
        // in the recorded bytes, for a later call to refresh them.
        GpuProgramParameters::Collector patches{MemLabel::DynamicArray};
        bool resourcesTouched = false;
        bool shadersSet = false;
        bool shaderActive[kShaderStageCount] = {};
        int32_t stencilRefBits = 0;
        // The lists called while recording, each with the reference its
        // recorded call holds, and the deepest of them.
        dynamic_array<ThreadedDisplayList*> calledLists{MemLabel::DynamicArray};
        int32_t calledDepth = 0;
    };
    template <class Description, class Record> struct StateCache
    {
        struct Less
        {
            bool operator()(const Description& a, const Description& b) const { return std::memcmp(&a, &b, sizeof(Description)) < 0; }
        };
        std::map<Description, Record*, Less> records;
    };

    // Writes the command and its units to the current stream; EndCommand
    // publishes and waits as the command's marks say.
    template <uint32_t Code, class... Args> void Record(const Args&... units)
    {
        WriteGfxCommand<Code>(*m_CurrentStream, units...);
        EndCommand(GfxCommandTraits<Code>::kMarks);
    }
    template <uint32_t Code, class... Args> void BeginCommand(const Args&... units) { WriteGfxCommand<Code>(*m_CurrentStream, units...); }
    void EndCommand(uint32_t marks);
    // The query on the real device, with the device taken from the render
    // thread for it.
    template <class Query> void* WithOwnership(Query query);
    void WriteName(const char* name);
    void TouchResources() { m_CurrentLevel->resourcesTouched = true; }
    template <uint32_t Code, class Description, class StateRecord, class Created>
    StateRecord* FindOrCreateState(StateCache<Description, StateRecord>& cache, const Description& description,
                                   Created* (GfxDevice::*create)(const Description&));
    void WriteUploadData(const void* data, size_t size, uint32_t uploadFlags);
    // The real surfaces of a setup, null and unmade ones the real back buffer's.
    RenderTargetSetup RealTargets(const RenderTargetSetup& setup);
    ClientRenderSurface* NewClientSurface(bool colorSurface);
    ClientComputeConstantBuffer* FindComputeConstantBuffer(ComputeBufferID id) const;
    void PackShaderValues(const GfxShaderStages& stages, const ShaderPropertySheet* properties);
    void OpenRecordingLevel();
    // Clears the level and its stream and returns to the one below.
    void CloseRecordingLevel();

    uint32_t m_Flags;
    GfxDeviceWorker* m_Worker = nullptr;
    GfxThreadableDevice* m_RealDevice = nullptr;
    bool m_Threaded;
    bool m_Serializing;
    int32_t m_RecordingDepth = 0;
    ThreadedStreamBuffer* m_CurrentStream = nullptr;
    RecordingLevel m_Levels[2];
    RecordingLevel* m_CurrentLevel = nullptr;
    StateCache<GfxBlendState, ClientBlendState> m_BlendStates;
    StateCache<GfxDepthState, ClientDepthState> m_DepthStates;
    StateCache<GfxStencilState, ClientStencilState> m_StencilStates;
    StateCache<GfxRasterState, ClientRasterState> m_RasterStates;
    RectInt m_Viewport;
    RectInt m_ScissorRect;
    int32_t m_ScissorState = -1;
    RenderSurfaceBase* m_ActiveColor[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    int32_t m_ActiveColorCount = 1;
    bool m_RandomWriteActive = false;
    int32_t m_OwnershipCount = 0;
    uint32_t m_LastCPUFence = 0;
    uint32_t m_DeviceKeyValue = 0;
    uint32_t m_PresentCounter = 0;
    bool m_PresentPending = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    // The ring's writer wait when the statistics frame began.
    double m_WriteWaitAtFrameStart = 0.0;
    ClientRenderSurface* m_ClientBackColor = nullptr;
    ClientRenderSurface* m_ClientBackDepth = nullptr;
    ThreadedVertexDeclarationCache* m_Declarations = nullptr;
    // The compute constant buffers the client named, by their ids.
    std::map<ComputeBufferID, ClientComputeConstantBuffer*> m_ComputeConstantBuffers;
    ComputeBufferID m_NextComputeConstantBuffer = 1;
    // Where the stages' values are packed before they go into the stream.
    dynamic_array<uint8_t> m_ShaderValues{MemLabel::GfxDevice};
    // A display list's values when it is played at once.
    dynamic_array<uint8_t> m_PatchValues{MemLabel::GfxDevice};
};
