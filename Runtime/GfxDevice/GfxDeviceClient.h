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
struct GfxBackBufferSurfaces;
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
    // The back-buffer records take the real device's surfaces and their
    // common fields: read from the device while this thread owns it, or as
    // the render thread last published them when that is newer.
    void AdoptBackBuffer(const GfxBackBufferSurfaces& surfaces);
    void AdoptRealBackBuffer();
    void AdoptPublishedBackBuffer();
    ClientComputeConstantBuffer* FindComputeConstantBuffer(ComputeBufferID id) const;
    void PackShaderValues(const GfxShaderStages& stages, const ShaderPropertySheet* properties);
    void OpenRecordingLevel();
    // Clears the level and its stream and returns to the one below.
    void CloseRecordingLevel();

    uint32_t m_Flags;
    GfxDeviceWorker* m_Worker = nullptr;
    GfxThreadableDevice* m_RealDevice = nullptr;
    // The render thread's publication the back-buffer records last took.
    uint32_t m_BackBufferSerial = 0;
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

public:
    // The calls whose body the client keeps from its base class.
#define KORVA_GFX_DEVICE_CLIENT_KEEPS_SetComputeUniform KORVA_GFX_KEPT
    // Every other call of the list, in GfxDeviceClient.cpp,
    // GfxDeviceClientCommands.cpp and GfxDeviceClientProxies.cpp: recorded,
    // performed on the real device or answered from the client's copies.
#define KORVA_GFX_DEVICE_CLIENT_CALL(name, result, parameters, arguments, kind, recorded)                                                  \
    KORVA_GFX_DECLARE_DEVICE_CALL(KORVA_GFX_DEVICE_CLIENT_KEEPS_##name, kind, result, name, parameters)
    KORVA_GFX_DEVICE_CALLS(KORVA_GFX_DEVICE_CLIENT_CALL)
#undef KORVA_GFX_DEVICE_CLIENT_CALL
};
