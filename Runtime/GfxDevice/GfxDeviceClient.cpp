// The client's construction, frames and present pacing, fences, ownership,
// statistics, bulk data, shaders and the operations answered or performed at
// once. The recorded state and texture operations are in
// GfxDeviceClientCommands.cpp, the proxies in GfxDeviceClientProxies.cpp.
#include "Runtime/GfxDevice/GfxDeviceClient.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/GfxSubProgram.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/ThreadedDynamicVBO.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
// The fence after another: 0 is never handed out.
uint32_t NextClientFence(uint32_t fence)
{
    // Fence 7 is followed by 8 and 0xFFFFFFFF by 1. That leaves 0 free for the unthreaded client,
    // whose InsertCPUFence and GetNextCPUFence return it.
    return fence == 0xFFFFFFFFu ? 1u : fence + 1;
}
} // namespace

// Builds a client with no real device yet: AttachRealDevice must follow before frames begin.
// m_Serializing is the switch most methods test. While it is true a call is written to
// m_CurrentStream, otherwise it is performed on m_RealDevice at once. An unthreaded client starts
// with it false and sets it only while a display list is recorded.
GfxDeviceClient::GfxDeviceClient(bool threaded, uint32_t flags, uint32_t ringSize)
    : m_Flags(flags), m_Threaded(threaded), m_Serializing(threaded)
{
    for (RecordingLevel& level : m_Levels)
        level.stream = KORVA_NEW(ThreadedStreamBuffer, MemLabel::GfxThread);
    // Its render thread runs the work after the calls have returned.
    m_RunsWorkBeforeReturning = !threaded;
    // The client's render-target position starts at mip -1 and face 0.
    m_ActiveMipLevel = -1;
    m_ActiveCubeFace = 0;
    m_ActiveDepthSlice = 0;
    // Only a threaded client gets the ring, since only then does another thread consume level 0.
    // Unthreaded, level 0 has a stream object that is not created, and calls outside a recording
    // go straight to the device.
    if (threaded)
        m_Levels[0].stream->Create(ThreadedStreamBuffer::kModeThreaded, ringSize);
    // A recording has no reader until it is finished, so its stream must grow; a ring would fill
    // up with nobody to empty it.
    m_Levels[1].stream->Create(ThreadedStreamBuffer::kModeGrowable, 0);
    m_CurrentLevel = &m_Levels[0];
    m_CurrentStream = m_Levels[0].stream;

    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_BuiltinMatrices[kBuiltinMatrixView].SetIdentity();
    m_BuiltinMatrices[kBuiltinMatrixProjection].SetIdentity();
    m_BuiltinMatrices[kBuiltinMatrixViewProjection].SetIdentity();
    m_TransformDirty = kWorldDirty | kViewDirty | kProjectionDirty;

    // The worker is built on the level 0 stream, so that stream has to be set up first. The
    // recording stream is never given to it; recorded commands reach it through CallDisplayList.
    m_Worker = CreateGfxDeviceWorker(4, m_Levels[0].stream);
    // These two records stand for the back buffer through the client's whole life. AdoptBackBuffer
    // rewrites their contents but not their addresses, so handles already given out by
    // GetBackBufferColorSurface and GetBackBufferDepthSurface stay usable when the real surfaces
    // are replaced.
    m_ClientBackColor = NewClientSurface(true);
    m_ClientBackColor->backBuffer = 1;
    m_ClientBackDepth = NewClientSurface(false);
    m_ClientBackDepth->backBuffer = 1;
    m_Declarations = ThreadedVertexDeclarationCache::Acquire();
}

// The order matters: shared resources go while the device still exists, then the render thread is
// told to quit, then the worker is deleted, and only after that is the memory freed that the
// render thread could have been using.
GfxDeviceClient::~GfxDeviceClient()
{
    ThreadedVertexDeclarationCache::Release(m_Declarations);
    m_Declarations = nullptr;
    CleanupSharedResources();
    if (m_Threaded && m_RealDevice != nullptr)
    {
        // The real device is destroyed on this thread, which must hold its
        // context then; the render thread ends without it.
        AcquireThreadOwnership();
        Record<kGfxCommandQuit>();
    }
    for (RecordingLevel& level : m_Levels)
    {
        // The calls of a recording left open.
        for (ThreadedDisplayList* called : level.calledLists)
            called->Release();
        level.stream->Destroy();
    }
    m_CurrentStream = nullptr;
    m_CurrentLevel = nullptr;
    // Joins the render thread and destroys the real device.
    KORVA_DELETE(m_Worker, MemLabel::GfxDevice);
    m_Worker = nullptr;
    m_RealDevice = nullptr;
    // The client owns the records in these maps. They are freed after the join above, when no
    // render thread is left that could still hold a pointer to one.
    for (auto& entry : m_BlendStates.records)
        KORVA_FREE(MemLabel::GfxThread, entry.second);
    for (auto& entry : m_DepthStates.records)
        KORVA_FREE(MemLabel::GfxThread, entry.second);
    for (auto& entry : m_StencilStates.records)
        KORVA_FREE(MemLabel::GfxThread, entry.second);
    for (auto& entry : m_RasterStates.records)
        KORVA_FREE(MemLabel::GfxThread, entry.second);
    for (auto& entry : m_ComputeConstantBuffers)
        KORVA_FREE(MemLabel::GfxThread, entry.second);
    KORVA_FREE(MemLabel::GfxThread, m_ClientBackColor);
    KORVA_FREE(MemLabel::GfxThread, m_ClientBackDepth);
    // The stream objects go last, because the worker was built on level 0's and may refer to it
    // until it is deleted.
    for (RecordingLevel& level : m_Levels)
        KORVA_DELETE(level.stream, MemLabel::GfxThread);
}

// Copies what the client later answers by itself, such as the renderer and the frame resource
// count. m_RealDevice is set first because AdoptRealBackBuffer reads through it, and this thread
// must be allowed to use the device at this point.
void GfxDeviceClient::AttachRealDevice(GfxThreadableDevice* real)
{
    m_RealDevice = real;
    m_Renderer = real->GetRenderer();
    m_FrameResourceCount = real->GetFrameResourceCount();
    m_FurtherInt = real->GetFurtherInt();
    m_DeviceKeyValue = static_cast<uint32_t>(real->GetDeviceKeyValue());
    AdoptRealBackBuffer();
}

// Refreshes both back buffer records in place and remembers the serial, by which
// AdoptPublishedBackBuffer later tells whether anything newer has come.
void GfxDeviceClient::AdoptBackBuffer(const GfxBackBufferSurfaces& surfaces)
{
    m_BackBufferSerial = surfaces.serial;
    // Callers size their targets by the records' own fields (a camera on the
    // back buffer), so the records carry the real surfaces' common fields;
    // the main thread then never reads a real surface the render thread owns.
    // The pending load and store actions stay this thread's.
    const auto adopt = [](ClientRenderSurface* own, RenderSurfaceBase* real, const RenderSurfaceBase& fields)
    {
        // Saved before the copy and put back after it, because the memcpy overwrites the common
        // part of the record with the real surface's fields.
        const uint8_t colorSurface = own->colorSurface;
        const uint8_t loadAction = own->loadAction;
        const uint8_t storeAction = own->storeAction;
        std::memcpy(static_cast<void*>(own), &fields, kClientRenderSurfaceCommonSize);
        if (real == nullptr)
        {
            // With no real surface behind it the record falls back to the values NewClientSurface
            // gives, one sample and dimension 2, so callers still read a plausible description.
            own->samples = 1;
            own->dimension = 2;
        }
        own->colorSurface = colorSurface;
        own->loadAction = loadAction;
        own->storeAction = storeAction;
        // Set again whatever the copied fields held, since a record that lost this mark would no
        // longer be known as the back buffer.
        own->backBuffer = 1;
        own->real = real;
    };
    adopt(m_ClientBackColor, surfaces.color, surfaces.colorFields);
    adopt(m_ClientBackDepth, surfaces.depth, surfaces.depthFields);
}

// Reads the device directly, so this thread must be the one using it: at attach, on an unthreaded
// client, or while ownership is held. The threaded path in BeginFrame uses
// AdoptPublishedBackBuffer instead.
void GfxDeviceClient::AdoptRealBackBuffer()
{
    GfxBackBufferSurfaces surfaces = ReadBackBufferSurfaces(*m_RealDevice);
    // What the render thread published before is older than this.
    surfaces.serial = m_Worker->GetPublishedBackBuffer().serial;
    AdoptBackBuffer(surfaces);
}

void GfxDeviceClient::AdoptPublishedBackBuffer()
{
    const GfxBackBufferSurfaces published = m_Worker->GetPublishedBackBuffer();
    // Tested for a difference and not for a greater value, so a serial that wraps round is still
    // noticed.
    if (published.serial != m_BackBufferSerial)
        AdoptBackBuffer(published);
}

// The record is plain zeroed memory, released with KORVA_FREE and no destructor call. A member
// that needs construction or destruction therefore must not be added to ClientRenderSurface
// without changing this.
ClientRenderSurface* GfxDeviceClient::NewClientSurface(bool colorSurface)
{
    auto* surface = static_cast<ClientRenderSurface*>(KORVA_MALLOC_ALIGNED(MemLabel::GfxThread, sizeof(ClientRenderSurface), 16));
    std::memset(static_cast<void*>(surface), 0, sizeof(ClientRenderSurface));
    surface->samples = 1;
    surface->dimension = 2;
    surface->colorSurface = colorSurface ? 1 : 0;
    return surface;
}

// Finishes a command by the marks of its type. Publishing comes before waiting: if the command
// were still unpublished, the reader would not see it and the wait would have nothing to end it.
void GfxDeviceClient::EndCommand(uint32_t marks)
{
    if ((marks & kGfxCommandPublish) != 0)
        m_CurrentStream->WriteSubmitData();
    if ((marks & kGfxCommandWait) != 0)
    {
        // No reader could see a recording the worker is asked to answer.
        KORVA_ASSERT_MSG(m_RecordingDepth == 0, "a synchronous command while a recording is open");
        m_Worker->WaitForSync();
    }
}

// Puts a block in the stream in one of three ways: as a bare address, streamed in pieces, or
// copied whole. With a half size of 1 MB, a block of exactly 1 MB is copied whole and one byte
// more is streamed.
void GfxDeviceClient::WriteBufferData(const void* source, size_t size, bool byPointer)
{
    ThreadedStreamBuffer& stream = *m_CurrentStream;
    if (byPointer)
    {
        // Only the address travels, so the source must stay alive and unchanged until the reader
        // has used it.
        WriteGfxUnit<const void*>(stream, source);
        stream.WriteSubmitData();
        return;
    }
    // Only the ring streams large blocks; a recording grows instead.
    if (stream.GetMode() == ThreadedStreamBuffer::kModeThreaded && size > stream.GetHalfSize())
    {
        stream.WriteStreamingData(source, static_cast<uint32_t>(size), 4, 4096);
        return;
    }
    // Published first, so that the reader can free room for the block.
    stream.WriteSubmitData();
    WriteGfxBytes(stream, source, size);
    stream.WriteSubmitData();
}

// The terminating zero is written too and no length goes ahead of it, so the reader finds the end
// by the zero. "abc" takes 4 bytes; null is written as an empty name of 1 byte.
void GfxDeviceClient::WriteName(const char* name)
{
    const size_t length = (name != nullptr ? std::strlen(name) : 0) + 1;
    WriteGfxBytes(*m_CurrentStream, name != nullptr ? name : "", length);
}

// Redirects all recording calls to the next level by switching m_CurrentLevel and m_CurrentStream.
// The depth is also the index into m_Levels: 0 is the live stream, 1 the recording.
void GfxDeviceClient::OpenRecordingLevel()
{
    ++m_RecordingDepth;
    m_FurtherFlags[0] = 1;
    RecordingLevel& previous = *m_CurrentLevel;
    m_CurrentLevel = &m_Levels[m_RecordingDepth];
    // A recording starts with the shader state that was active.
    std::memcpy(m_CurrentLevel->shaderActive, previous.shaderActive, sizeof(previous.shaderActive));
    // False although the flags were just inherited: it tells whether the recording itself sets
    // shaders. CallDisplayList copies a list's flags back only if it did.
    m_CurrentLevel->shadersSet = false;
    m_CurrentLevel->stencilRefBits = 0;
    m_CurrentStream = m_CurrentLevel->stream;
    // Needed on an unthreaded client, which would otherwise perform the calls on the device
    // instead of recording them.
    m_Serializing = true;
}

// Empties the level for the next recording and goes back to the one below. EndRecording must have
// taken what it needs by now, because the patches, the called lists and the stream contents are
// all dropped here.
void GfxDeviceClient::CloseRecordingLevel()
{
    RecordingLevel& level = *m_CurrentLevel;
    level.resourcesTouched = false;
    level.shadersSet = false;
    std::memset(level.shaderActive, 0, sizeof(level.shaderActive));
    level.stencilRefBits = 0;
    level.calledDepth = 0;
    // EndRecording calls TakeCalledLists before this, so the loop releases just the references
    // still left in the array.
    for (ThreadedDisplayList* called : level.calledLists)
        called->Release();
    level.calledLists.clear();
    level.patches.clear();
    level.stream->ResetGrowable();
    --m_RecordingDepth;
    m_FurtherFlags[0] = m_RecordingDepth != 0 ? 1 : 0;
    // An unthreaded client goes back to performing its calls directly; a threaded one goes on
    // writing, now to the ring again.
    m_Serializing = m_Threaded || m_RecordingDepth != 0;
    m_CurrentLevel = &m_Levels[m_RecordingDepth];
    m_CurrentStream = m_CurrentLevel->stream;
}

bool GfxDeviceClient::BeginRecording()
{
    // There is one recording level: a nested recording would overwrite it.
    if (m_RecordingDepth != 0)
    {
        ErrorString("BeginRecording: a display list is already being recorded; recordings do not nest");
        return false;
    }
    OpenRecordingLevel();
    return true;
}

// Turns the open recording into a list and plays it once. A false result has two meanings: nothing
// was being recorded, or the recording touched resources. In the second case its commands have
// still taken effect, but no list is handed out for replay, and out stays null in both.
bool GfxDeviceClient::EndRecording(GfxDisplayList*& out, const ShaderPropertySheet* properties)
{
    out = nullptr;
    if (m_RecordingDepth == 0)
    {
        ErrorString("EndRecording: no display list is being recorded");
        return false;
    }
    RecordingLevel& level = *m_CurrentLevel;
    // The end marker has to be in the stream before its buffer and size are passed to the list, or
    // playback would have nothing to stop at.
    WriteGfxUnit<uint32_t>(*level.stream, kGfxCommandEndDisplayList);
    // Deleted through ThreadSharedObject::Release, on whichever thread drops it last.
    auto* list = new ThreadedDisplayList(*this, level.stream->GetBuffer(), level.stream->GetCurrentSize(), level.patches);
    list->m_ShadersSet = level.shadersSet;
    std::memcpy(list->m_ShaderActive, level.shaderActive, sizeof(level.shaderActive));
    list->m_StencilRefBits = level.stencilRefBits;
    // A list that calls no other has depth 1. One that calls lists of depth 1 and 3 has
    // calledDepth 3 and so depth 4.
    list->m_Depth = 1 + level.calledDepth;
    list->TakeCalledLists(level.calledLists);
    // Kept in a local because CloseRecordingLevel clears the flag, and it decides the result
    // further down.
    const bool touched = level.resourcesTouched;
    CloseRecordingLevel();
    // The recorded calls take effect now.
    list->Call(properties);
    if (touched)
    {
        // Drops the creator's reference. On a threaded client the list may not have been played
        // yet; the reference CallDisplayList adds for its command keeps it alive until then.
        list->Release();
        return false;
    }
    out = list;
    return true;
}

// Plays a list with values worked out now from the caller's properties. When serializing, the
// values follow the command in the stream; otherwise they are patched into the list and it is
// executed at once. Either way the client's shader flags and stencil bits are then brought up to
// date, as if the list's calls had been made here.
void GfxDeviceClient::CallDisplayList(ThreadedDisplayList& list, const ShaderPropertySheet* properties)
{
    if (m_RecordingDepth != 0)
    {
        // The list being recorded will be played one level deeper than this one.
        if (list.m_Depth >= kDisplayListMaxDepth)
        {
            ErrorString(Format("Display lists nest at most %d deep; a deeper call is not recorded", kDisplayListMaxDepth));
            return;
        }
        m_CurrentLevel->calledDepth = std::max(m_CurrentLevel->calledDepth, list.m_Depth);
        // Only the pointer is stored here; the reference that goes with it is the AddRef further
        // down. The two must stay paired, since CloseRecordingLevel and the destructor release
        // whatever is in this array.
        m_CurrentLevel->calledLists.push_back(&list);
    }
    const DisplayListPatchTables& patches = list.GetPatches();
    if (m_Serializing)
    {
        // The reader copies the values into the list just before playing it.
        // The reference goes with the call: the end command drops it, or, in
        // a recording, the list being recorded keeps it.
        list.AddRef();
        WriteGfxUnit<uint32_t>(*m_CurrentStream, kGfxCommandCallDisplayList);
        WriteGfxUnit<ThreadedDisplayList*>(*m_CurrentStream, &list);
        for (int32_t table = 0; table < kDisplayListPatchTableCount; ++table)
        {
            const size_t bytes = patches.GetValueBytes(table);
            // Nothing is written for an empty table, not even a size, so the reader has to skip
            // the same tables by asking the list's patches in the same way.
            if (bytes == 0)
                continue;
            if (auto* values = static_cast<uint8_t*>(ReserveGfxArray(*m_CurrentStream, bytes, 4)))
                WriteDisplayListPatchValues(patches, table, properties, *this, values);
        }
    }
    else
    {
        // Running sums that place all tables in one buffer. Value sizes of 16, 0 and 8 give
        // offsets 0, 16, 16 and 24; two equal neighbours mark an empty table, whose entry in
        // values stays null.
        size_t offsets[kDisplayListPatchTableCount + 1] = {};
        for (int32_t table = 0; table < kDisplayListPatchTableCount; ++table)
            offsets[table + 1] = offsets[table] + patches.GetValueBytes(table);
        // When the buffer cannot be sized the call ends here, before the list is patched or any of
        // the client's state has changed.
        if (!m_PatchValues.resize_uninitialized(offsets[kDisplayListPatchTableCount]))
            return;
        const uint8_t* values[kDisplayListPatchTableCount] = {};
        for (int32_t table = 0; table < kDisplayListPatchTableCount; ++table)
        {
            if (offsets[table + 1] == offsets[table])
                continue;
            WriteDisplayListPatchValues(patches, table, properties, *this, m_PatchValues.data() + offsets[table]);
            values[table] = m_PatchValues.data() + offsets[table];
        }
        // The values are written into the list itself and replace those of the previous call. That
        // works because the list is executed on the next line, before another call can patch it.
        list.ApplyPatchValues(values);
        m_Worker->ExecuteDisplayList(list);
    }
    // A list that set no shaders leaves the active flags as they were before the call.
    if (list.m_ShadersSet)
        std::memcpy(m_CurrentLevel->shaderActive, list.m_ShaderActive, sizeof(list.m_ShaderActive));
    SetStencilRefBits(list.m_StencilRefBits);
}

// ---- Destruction and state reset ----

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_BuiltinMatrices[kBuiltinMatrixView].SetIdentity();
    m_BuiltinMatrices[kBuiltinMatrixProjection].SetIdentity();
    m_BuiltinMatrices[kBuiltinMatrixViewProjection].SetIdentity();
    m_TransformDirty = kWorldDirty | kViewDirty | kProjectionDirty;
    if (m_Serializing)
        Record<kGfxCommandInvalidateState>();
    else
        m_RealDevice->InvalidateState();
}

// Like the queries below, this asks the device directly and records nothing. Before
// AttachRealDevice it returns 0, while several of the others fall back to the GfxDevice answer.
int32_t GfxDeviceClient::GetApiLevel()
{
    return m_RealDevice != nullptr ? m_RealDevice->GetApiLevel() : 0;
}

bool GfxDeviceClient::IsRenderTargetSizeSupported(int32_t width, int32_t height)
{
    return m_RealDevice != nullptr ? m_RealDevice->IsRenderTargetSizeSupported(width, height)
                                   : GfxDevice::IsRenderTargetSizeSupported(width, height);
}

int32_t GfxDeviceClient::GetDefaultRTFormat()
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultRTFormat() : GfxDevice::GetDefaultRTFormat();
}

int32_t GfxDeviceClient::GetDefaultHDRRTFormat()
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultHDRRTFormat() : GfxDevice::GetDefaultHDRRTFormat();
}

void GfxDeviceClient::ReservedPassThrough()
{
    GetRealGfxDevice().ReservedPassThrough();
}

bool GfxDeviceClient::ReservedQueryFlag()
{
    return m_RealDevice != nullptr ? m_RealDevice->ReservedQueryFlag() : GfxDevice::ReservedQueryFlag();
}

// A client without a device counts as valid. HandleInvalidState relies on this: it returns early
// then and never reaches its uses of m_RealDevice.
bool GfxDeviceClient::IsValidState()
{
    return m_RealDevice == nullptr || m_RealDevice->IsValidState();
}

// A threaded client only records the start of the frame, so it is ready at any time; its pacing is
// done by the wait in BeginFrame.
bool GfxDeviceClient::IsReadyToBeginFrame()
{
    return m_Threaded || m_RealDevice->IsReadyToBeginFrame();
}

bool GfxDeviceClient::IsFrameEndInRenderStep()
{
    return !GetGfxGraphicsJobsEnabled();
}

bool GfxDeviceClient::HasActiveRandomWriteTarget()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    return m_RandomWriteActive && caps != nullptr && caps->hasComputeShaders;
}

void GfxDeviceClient::CopyStateFrom(const GfxDevice& other)
{
    // Copying from itself must change nothing, yet the lines below would clear the client's own
    // active surfaces.
    if (&other == this)
        return;
    GfxDevice::CopyStateFrom(other);
    // The active render targets are not carried over: the client starts with none set and needs a
    // new render target call. The sRGB flag is taken only when the other device is a client too.
    for (RenderSurfaceBase*& surface : m_ActiveColor)
        surface = nullptr;
    m_ActiveDepth = nullptr;
    m_ActiveColorCount = 0;
    if (const auto* client = dynamic_cast<const GfxDeviceClient*>(&other))
        m_SRGBWrite = client->m_SRGBWrite;
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO()
{
    return KORVA_NEW(ThreadedDynamicVBO, MemLabel::GfxDevice, *this);
}

void GfxDeviceClient::SubmitCommands()
{
    m_CurrentStream->WakeReader();
}

void GfxDeviceClient::ClearVertexDeclarationCache()
{
    if (m_Declarations != nullptr)
        m_Declarations->MergePending();
}

// Answered from the cache on the calling thread, with no command written. The result is null once
// the destructor has let the cache go.
VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    return m_Declarations != nullptr ? m_Declarations->GetVertexDeclaration(layout) : nullptr;
}

// ---- Answers from the client's own copies ----

void GfxDeviceClient::BeginPluginEvent()
{
}

void GfxDeviceClient::EndPluginEvent()
{
}

bool GfxDeviceClient::GetSRGBWrite()
{
    return m_SRGBWrite;
}

bool GfxDeviceClient::GetWireframe()
{
    return m_Wireframe;
}

RectInt GfxDeviceClient::GetViewport()
{
    return m_Viewport;
}

bool GfxDeviceClient::IsScissorEnabled()
{
    // Only the value 1 counts as enabled; any other state reads as off.
    return m_ScissorState == 1;
}

RectInt GfxDeviceClient::GetScissorRect()
{
    return m_ScissorRect;
}

void GfxDeviceClient::ResetActiveSurfaceStates()
{
}

void GfxDeviceClient::ResetSurfaceState(RenderSurfaceHandle)
{
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderDepthSurface()
{
    return m_ActiveDepth;
}

int32_t GfxDeviceClient::GetActiveRenderTargetCount()
{
    return m_ActiveColorCount;
}

RenderSurfaceHandle GfxDeviceClient::GetBackBufferColorSurface()
{
    // This is the client's record and not the device's surface. GetRealRenderSurface gives the
    // real one behind a handle.
    return m_ClientBackColor;
}

RenderSurfaceHandle GfxDeviceClient::GetBackBufferDepthSurface()
{
    return m_ClientBackDepth;
}

size_t GfxDeviceClient::RenderSurfaceStructMemorySize(bool)
{
    // Handles given out by the client point to its own records, so the size is that of the
    // client's type, the same whatever the argument.
    return sizeof(ClientRenderSurface);
}

void GfxDeviceClient::BeforeDrawCall()
{
}

void GfxDeviceClient::ReleaseContextObjects()
{
}

RenderSurfaceBase* GfxDeviceClient::GetRealRenderSurface(RenderSurfaceBase* surface)
{
    return RealSurface(surface);
}

uint64_t GfxDeviceClient::GetDeviceKeyValue()
{
    // A copy taken at attach and at each BeginFrame; a change on the device in between is not seen
    // until the next frame begins.
    return m_DeviceKeyValue;
}

// ---- Frames and present pacing ----

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (m_Serializing)
    {
        // No game-device interface answers the pacing query here: a pending
        // present is always waited for.
        if (m_PresentPending)
        {
            // Keeps this thread from running ahead: the frame after a present does not begin until
            // the worker has signalled that present. Clearing the flag lets the next present ask
            // for a signal again.
            m_Worker->WaitForPresent();
            m_PresentPending = false;
        }
        Record<kGfxCommandBeginFrame>();
        // The back buffer the device had when it began and presented the
        // last frame; the present waited for above orders it before this.
        AdoptPublishedBackBuffer();
    }
    else
    {
        m_RealDevice->BeginFrame();
        // With no worker publishing for a directly driven device, the surfaces are read from it as
        // soon as its frame has begun.
        AdoptRealBackBuffer();
    }
    m_DeviceKeyValue = static_cast<uint32_t>(m_RealDevice->GetDeviceKeyValue());
}

void GfxDeviceClient::EndFrame()
{
    // A second EndFrame, or one with no BeginFrame before it, does nothing, so the device sees
    // balanced pairs.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (m_Serializing)
        Record<kGfxCommandEndFrame>();
    else
        m_RealDevice->EndFrame();
    // The frame's end is where new vertex declarations are merged into the cache; with graphics
    // jobs enabled it is not done here.
    if (!GetGfxGraphicsJobsEnabled())
        ClearVertexDeclarationCache();
}

void GfxDeviceClient::PresentFrame()
{
    if (!m_Serializing)
    {
        m_RealDevice->PresentFrame();
        return;
    }
    GfxCmdPresent record = {};
    // Just one signal is asked for between two waits. With two presents and no BeginFrame between
    // them, the first has signal 1 and the second 0, which matches the single WaitForPresent that
    // follows.
    record.signal = m_PresentPending ? 0 : 1;
    m_PresentPending = true;
    record.presentIndex = ++m_PresentCounter;
    Record<kGfxCommandPresentFrame>(record);
}

void GfxDeviceClient::PresentFrameWithFlags(uint32_t flags)
{
    if (!m_Serializing)
    {
        m_RealDevice->PresentFrameWithFlags(flags);
        return;
    }
    GfxCmdPresent record = {};
    record.signal = m_PresentPending ? 0 : 1;
    // Tells the reader that one more word, the flags, follows the record. That is why the command
    // is written in parts here: the word has to go in after BeginCommand and before EndCommand
    // publishes by the marks.
    record.hasFlags = 1;
    m_PresentPending = true;
    record.presentIndex = ++m_PresentCounter;
    BeginCommand<kGfxCommandPresentFrame>(record);
    WriteGfxUnit<uint32_t>(*m_CurrentStream, flags);
    EndCommand(GfxCommandTraits<kGfxCommandPresentFrame>::kMarks);
}

// Restores a device that has become invalid, working on it from this thread. An open frame is
// ended first and begun again only on success; after a failure the client is outside a frame, so a
// later EndFrame does nothing. The result is true at once if the device was valid.
bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    SyncAllGeometryJobs();
    const bool wasInsideFrame = m_InsideFrame;
    if (wasInsideFrame)
        EndFrame();
    // Ownership is held just for the repair. Giving it back also re-reads the back buffer, which
    // the repair may have replaced, before the next frame begins.
    AcquireThreadOwnership();
    const bool result = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    if (wasInsideFrame && result)
        BeginFrame();
    return result;
}

void GfxDeviceClient::Flush()
{
    if (m_Serializing)
        Record<kGfxCommandFlush>();
    else
        m_RealDevice->Flush();
}

void GfxDeviceClient::Finish()
{
    if (m_Serializing)
        Record<kGfxCommandFinish>();
    else
        m_RealDevice->Finish();
}

// ---- CPU fences ----

uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    // The command carries no number. Both sides count instead, so the worker's executed count has
    // to advance by the same rule, once for each of these commands in stream order.
    Record<kGfxCommandCPUFence>();
    m_LastCPUFence = NextClientFence(m_LastCPUFence);
    return m_LastCPUFence;
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
    // Tells the number the next InsertCPUFence will return without inserting it. Waiting on it
    // before that insertion is refused by WaitOnCPUFence.
    return m_Threaded ? NextClientFence(m_LastCPUFence) : 0;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    // The signed difference keeps the order right across the wrap. With the last fence at 2, fence
    // 0xFFFFFFFE gives -4 and is accepted as older, while fence 3 gives 1 and is refused, because
    // no command would ever complete it.
    if (static_cast<int32_t>(fence - m_LastCPUFence) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    // A wake-up may belong to an earlier fence, so the count is checked again each time. Waiting
    // for 6 with 4 executed goes on until the count reaches 6; a fence already passed does not
    // wait at all.
    while (static_cast<int32_t>(fence - m_Worker->GetExecutedFence()) > 0)
        m_Worker->WaitForFence();
}

// ---- Thread ownership ----

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    // Ownership nests. Only the step from 0 to 1 hands the device over; going from 1 to 2 merely
    // counts, and each acquire needs its own release.
    if (m_OwnershipCount++ >= 1)
        return;
    KORVA_ASSERT_MSG(m_RecordingDepth == 0, "device ownership taken while a recording is open");
    // The render thread lets the device go; then this thread takes it.
    Record<kGfxCommandReleaseThreadOwnership>();
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwner();
    // From here calls go straight to the device on this thread, until the outermost release turns
    // recording on again.
    m_Serializing = false;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded)
        return;
    // Mirrors the acquire: 2 to 1 returns here, and 1 to 0 gives the device back.
    if (m_OwnershipCount-- > 1)
        return;
    KORVA_ASSERT_MSG(m_RecordingDepth == 0, "device ownership given back while a recording is open");
    // What this thread did with the device may have replaced its back buffer
    // (a display surface made again).
    AdoptRealBackBuffer();
    // Follows the back buffer read above, which needs the device, and comes before the command
    // below, since the render thread can take the device only after this thread has let it go.
    m_RealDevice->ReleaseThreadOwnership();
    m_Serializing = true;
    Record<kGfxCommandAcquireThreadOwnership>();
}

// Runs a query on the real device from the calling thread and returns its pointer. The hand-over
// costs a round with the render thread when threaded, does nothing otherwise, and only counts if
// the caller already owns the device.
template <class Query> void* GfxDeviceClient::WithOwnership(Query query)
{
    AcquireThreadOwnership();
    void* result = query(*m_RealDevice);
    ReleaseThreadOwnership();
    return result;
}

void* GfxDeviceClient::GetNativeGfxDevice()
{
    return WithOwnership([](GfxDevice& real) { return real.GetNativeGfxDevice(); });
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    return WithOwnership([texture](GfxDevice& real) { return real.GetNativeTexturePointer(texture); });
}

void* GfxDeviceClient::GetNativeVertexBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    // The device knows only its own buffers, so RealBuffer translates the client's object first.
    // Texture and compute buffer IDs are passed on unchanged.
    return WithOwnership([buffer](GfxDevice& real) { return real.GetNativeVertexBufferPointer(RealBuffer(buffer)); });
}

void* GfxDeviceClient::GetNativeIndexBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    return WithOwnership([buffer](GfxDevice& real) { return real.GetNativeIndexBufferPointer(RealBuffer(buffer)); });
}

void* GfxDeviceClient::GetNativeComputeBufferPointer(ComputeBufferID buffer)
{
    if (buffer == 0)
        return nullptr;
    return WithOwnership([buffer](GfxDevice& real) { return real.GetNativeComputeBufferPointer(buffer); });
}

// ---- Statistics ----

void GfxDeviceClient::ResetFrameStats()
{
    m_Stats.ResetFrame();
    if (m_Serializing)
        Record<kGfxCommandResetFrameStats>();
    else
        m_RealDevice->ResetFrameStats();
}

void GfxDeviceClient::BeginFrameStats()
{
    GfxDevice::BeginFrameStats();
    if (m_Serializing)
    {
        // The wait counter runs on across frames, so its value now is noted and EndFrameStats
        // takes the difference.
        m_WriteWaitAtFrameStart = m_CurrentStream->GetWriteWaitTime();
        Record<kGfxCommandBeginFrameStats>();
    }
    else
    {
        m_RealDevice->BeginFrameStats();
    }
}

void GfxDeviceClient::EndFrameStats()
{
    GfxDevice::EndFrameStats();
    if (m_Serializing)
    {
        // Time blocked on a full ring is not the frame's own.
        const double waited = m_CurrentStream->GetWriteWaitTime() - m_WriteWaitAtFrameStart;
        // If the counter stood at 40 when the frame began and at 45 now, 5 is taken off: a
        // measured 16 becomes 11. The base call must come first, as this corrects the time it
        // leaves in m_Stats.
        m_Stats.mainThreadFrameTime = static_cast<float>(static_cast<double>(m_Stats.mainThreadFrameTime) - waited);
        Record<kGfxCommandEndFrameStats>();
    }
    else
    {
        m_RealDevice->EndFrameStats();
    }
}

void GfxDeviceClient::SaveStats()
{
    GfxDevice::SaveStats();
    if (m_Serializing)
        Record<kGfxCommandSaveStats>();
    else
        m_RealDevice->SaveStats();
}

void GfxDeviceClient::RestoreStats()
{
    GfxDevice::RestoreStats();
    if (m_Serializing)
        Record<kGfxCommandRestoreStats>();
    else
        m_RealDevice->RestoreStats();
}

// Merges the render thread's counters into the client's own. When threaded it takes what was last
// published and then asks for the next set, so the numbers belong to an earlier request.
void GfxDeviceClient::SynchronizeStats()
{
    if (!m_Threaded)
    {
        m_Stats.CopyRenderThreadCountersFrom(m_RealDevice->GetFrameStats());
        return;
    }
    GfxDeviceStats published;
    m_Worker->CopyPublishedStats(published);
    m_Stats.CopyRenderThreadCountersFrom(published);
    Record<kGfxCommandStatsRequest>();
}

// ---- Programs and shaders ----

GpuProgram* GfxDeviceClient::CreateGpuProgram(int32_t programType, const char* source, size_t size, GpuProgramCreationOutput& output)
{
    if (!m_Threaded || IsRealGfxDeviceThreadOwner())
        return m_RealDevice != nullptr ? m_RealDevice->CreateGpuProgram(programType, source, size, output)
                                       : GfxDevice::CreateGpuProgram(programType, source, size, output);
    GpuProgram* result = nullptr;
    auto* request = KORVA_NEW(GpuProgramCreationRequest, MemLabel::TempJobAlloc, MemLabel::DynamicArray);
    request->programType = programType;
    // The program's bytes by their count (a blob holds zeros), then a zero for
    // the makers of text.
    const size_t length = source != nullptr ? size : 0;
    // A source of 3 bytes gives 4 with the added zero; a null source gives a single zero byte,
    // whatever size says.
    request->source.resize(length + 1);
    if (length != 0)
        std::memcpy(request->source.data(), source, length);
    request->source[length] = 0;
    // The request points to the caller's output and to a local of this function. Both outlive it
    // only because this thread waits for the signal below before returning.
    request->output = &output;
    request->result = &result;
    // Queued before the command is published, so that the render thread finds the request when it
    // reaches the command.
    m_Worker->EnqueueGpuProgramRequest(request);
    // Always into the live ring: the render thread must see it while a
    // recording is open too.
    ThreadedStreamBuffer& live = *m_Levels[0].stream;
    WriteGfxCommand<kGfxCommandCreateGpuProgram>(live);
    // Published by hand because the command was written to the ring directly, without the
    // EndCommand step; unpublished, it would leave the wait below without an end.
    live.WriteSubmitData();
    request->done.WaitForSignal();
    KORVA_DELETE(request, MemLabel::TempJobAlloc);
    return result;
}

void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    if (m_Threaded && !IsRealGfxDeviceThreadOwner())
    {
        // Matters while a recording is open: EndRecording plays a list that touched resources once
        // and does not hand it out, so the same program is not destroyed again by a replay.
        TouchResources();
        Record<kGfxCommandDestroyGpuProgram>(program);
        return;
    }
    if (m_RealDevice != nullptr)
        m_RealDevice->DestroyGpuProgram(program);
    else
        GfxDevice::DestroyGpuProgram(program);
}

// Answers for the current level: inside a recording these are the shaders as recorded so far. A
// stage outside the range reads as not active.
bool GfxDeviceClient::IsShaderActive(ShaderStage stage)
{
    const int32_t index = static_cast<int32_t>(stage);
    return index >= 0 && index < kShaderStageCount && m_CurrentLevel->shaderActive[index];
}

// Works out which stages become active, then either writes the programs with their values to the
// stream or packs them and sets them on the device.
void GfxDeviceClient::SetShadersMainThread(const GfxShaderStages& stages, const ShaderPropertySheet* properties,
                                           const uint8_t* parameterData)
{
    RecordingLevel& level = *m_CurrentLevel;
    GfxCmdShaders record = {};
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        level.shaderActive[stage] = false;
        const SubProgram* sub = stages.programs[stage];
        GpuProgram* program = sub != nullptr ? sub->m_GpuProgram : nullptr;
        if (program == nullptr)
            continue;
        record.programs[stage] = program;
        record.parameters[stage] = sub->m_Parameters;
    }
    // A second loop is needed because one program can switch on two stages. In a single loop, a
    // program of stage 6 found at index 1 would set flag 2, and the next pass would clear it
    // again.
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        const GpuProgram* program = record.programs[stage];
        if (program == nullptr)
            continue;
        if (program->m_Stage == stage)
            level.shaderActive[stage] = true;
        // A program of several stages serves the vertex and fragment stages.
        if (program->m_Stage == 6)
            level.shaderActive[1] = level.shaderActive[2] = true;
    }
    level.shadersSet = true;

    if (m_Serializing)
    {
        BeginCommand<kGfxCommandSetShaders>(record);
        for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
        {
            if (record.programs[stage] == nullptr)
                continue;
            // Emptied for each program, so that the size word counts that program's values alone.
            m_ShaderValues.clear();
            // While recording, the collected values are placed by their
            // position in the recording: after the size word that follows.
            GpuProgramParameters::Collector* collector = m_RecordingDepth != 0 ? &level.patches : nullptr;
            // If the stream holds 100 bytes, the size word takes bytes 100 to 103 and the values
            // begin at 104.
            const int32_t valuesAt = static_cast<int32_t>(m_CurrentStream->GetCurrentSize()) + 4;
            // A program without parameters still gets its size word, which is then 0. The reader
            // can thus expect one for each program that is set in the record.
            if (record.parameters[stage] != nullptr)
                level.resourcesTouched |= record.parameters[stage]->PrepareValues(properties, nullptr, m_ShaderValues,
                                                                                  collector != nullptr ? valuesAt : 0, collector);
            WriteGfxUnit<uint32_t>(*m_CurrentStream, static_cast<uint32_t>(m_ShaderValues.size()));
            WriteGfxBytes(*m_CurrentStream, m_ShaderValues.data(), m_ShaderValues.size());
        }
        EndCommand(GfxCommandTraits<kGfxCommandSetShaders>::kMarks);
        return;
    }
    // The stages as the render thread passes them: programs, parameters and
    // values, without the sub-programs.
    GfxShaderStages packed = {};
    // Cleared once here, since a single call gathers the values of all stages, unlike the loop
    // above.
    m_ShaderValues.clear();
    GraphicsHelper::SetShaders(m_ShaderValues, packed.gpuPrograms, packed.parameters, packed.parameterData, stages.programs, properties,
                               nullptr);
    (void)parameterData;
    m_RealDevice->SetShadersThreadable(packed);
}

// ---- Stereo, display and uploads ----

void GfxDeviceClient::SetStereoTarget(int32_t eye)
{
    if (m_Serializing)
        Record<kGfxCommandSetStereoTarget>(eye);
    else
        m_RealDevice->SetStereoTarget(eye);
}

void GfxDeviceClient::SetStereoMode(int32_t mode, float parameter)
{
    // A repeated mode is dropped here, before anything is recorded or passed to the device.
    if (mode == m_StereoMode)
        return;
    m_StereoMode = mode;
    if (m_Serializing)
        Record<kGfxCommandSetStereoMode>(mode);
    else
        m_RealDevice->SetStereoMode(mode, parameter);
}

void GfxDeviceClient::NotifyExtensionModule(int32_t first, int32_t second)
{
    if (m_Serializing)
        Record<kGfxCommandNotifyExtensionModule>(GfxCmdIntPair{first, second});
    else
        m_RealDevice->NotifyExtensionModule(first, second);
}

void GfxDeviceClient::SetActiveDisplay(int32_t displayIndex, GfxDisplaySurfaces* surfaces)
{
    if (m_Serializing)
        Record<kGfxCommandSetActiveDisplay>(displayIndex);
    else
        m_RealDevice->SetActiveDisplay(displayIndex, surfaces);
}

void GfxDeviceClient::AsyncResourceUpload(int32_t timeSliceMs, int32_t bufferSizeMB, uint32_t flags)
{
    if (m_Serializing)
        Record<kGfxCommandAsyncResourceUpload>(timeSliceMs, bufferSizeMB, flags);
    else
        m_RealDevice->AsyncResourceUpload(timeSliceMs, bufferSizeMB, flags);
}

bool GfxDeviceClient::SyncAsyncResourceUpload(uint64_t fence, void* object, int32_t timeSliceMs, int32_t bufferSizeMB)
{
    if (!m_Serializing)
        return m_RealDevice->SyncAsyncResourceUpload(fence, object, timeSliceMs, bufferSizeMB);
    Record<kGfxCommandSyncAsyncResourceUpload>(GfxCmdSyncUpload{fence, object, timeSliceMs, bufferSizeMB});
    // The upload has only been recorded at this point, so true does not mean that it is finished.
    // The object's address travels in the command and must stay valid until the render thread has
    // run it.
    return true;
}

void GfxDeviceClient::BroadcastPluginEvent(int32_t eventID)
{
    if (m_Serializing)
        Record<kGfxCommandBroadcastPluginEvent>(eventID);
    else
        m_RealDevice->BroadcastPluginEvent(eventID);
}

void GfxDeviceClient::IssuePluginEvent(GfxPluginCallback callback, int32_t eventID)
{
    // When serialized, the callback runs later and on the render thread, so it and whatever it
    // uses must still exist then; otherwise it is issued on the calling thread before this
    // returns.
    if (m_Serializing)
        Record<kGfxCommandIssuePluginEvent>(callback, eventID);
    else
        m_RealDevice->IssuePluginEvent(callback, eventID);
}
