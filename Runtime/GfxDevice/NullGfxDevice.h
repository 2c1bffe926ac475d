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

public:
    // The calls whose body the null device keeps from its base class.
#define KORVA_NULL_GFX_DEVICE_KEEPS_BeginPluginEvent KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_EndPluginEvent KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_GetApiLevel KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_SetStencilRefBits KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_SetShadersMainThread KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_ScheduleGeometryJobs KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_ScheduleDynamicVBOGeometryJobs KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_SyncGeometryJob KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_BeginDynamicBatch KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_DynamicBatchMesh KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_EndDynamicBatch KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_ReleaseSharedMeshData KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_ReleaseSharedTextureData KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_ReleaseThreadSharedObject KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_ResetActiveSurfaceStates KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_ResetSurfaceState KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_GetActiveRenderSurfaceWidth KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_GetActiveRenderSurfaceHeight KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_GetBackBufferColorSurface KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_GetBackBufferDepthSurface KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_IsRenderTargetSizeSupported KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_ClearVertexDeclarationCache KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_ReservedPassThrough KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_InsertCPUFence KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_GetNextCPUFence KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_WaitOnCPUFence KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_AcquireThreadOwnership KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_ReleaseThreadOwnership KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_BeginFrameStats KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_EndFrameStats KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_SynchronizeStats KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_SubmitCommands KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_GetDefaultRTFormat KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_GetDefaultHDRRTFormat KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_GetNativeGfxDevice KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_GetNativeTexturePointer KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_GetNativeVertexBufferPointer KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_GetNativeIndexBufferPointer KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_GetNativeComputeBufferPointer KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_GetRealRenderSurface KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_HasActiveRandomWriteTarget KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_SetComputeUniform KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_ReservedQueryFlag KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_GetDeviceKeyValue KORVA_GFX_KEPT
#define KORVA_NULL_GFX_DEVICE_KEEPS_CopyStateFrom KORVA_GFX_KEPT
    // Every other call of the list, in NullGfxDevice.cpp. SetStereoMode keeps
    // the mode alone: its parameter does not cross to the render thread.
    // Immediate mode logs each call, then fills the base's chunks. Compute and
    // procedural draws are logged, nothing run; constant buffers get the
    // device's own ids, from 1.
#define KORVA_NULL_GFX_DEVICE_CALL(name, result, parameters, arguments, kind, recorded)                                                    \
    KORVA_GFX_DECLARE_DEVICE_CALL(KORVA_NULL_GFX_DEVICE_KEEPS_##name, kind, result, name, parameters)
    KORVA_GFX_DEVICE_CALLS(KORVA_NULL_GFX_DEVICE_CALL)
    KORVA_GFX_THREADABLE_DEVICE_CALLS(KORVA_NULL_GFX_DEVICE_CALL)
#undef KORVA_NULL_GFX_DEVICE_CALL
};

// A null device under the label GfxDevice, for a factory override.
GfxDevice* CreateNullGfxDevice(int32_t deviceType);
// InitializeGfxDevice(0) with CreateNullGfxDevice as the override for that one
// call; the installed device, or null. DestroyGfxDevice frees it.
NullGfxDevice* InitializeNullGfxDevice();
