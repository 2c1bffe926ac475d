/*
 * Chooses, creates, publishes and destroys the process's graphics device. InitializeGfxDevice
 * turns the selected API, threading mode and processor count into creation flags, and the factory
 * then returns either the back end itself or a client that drives it through a worker, with or
 * without a render thread. The main device is what callers use; the real device is the back end
 * behind a client, with a record of the thread that owns it. Threading mode, selected API, factory
 * override and host hooks are read during initialization, so they have to be set before it.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/CommandLine/CommandLine.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GfxDeviceWorker.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Time/RealClock.h"
#include "Platform/libSystem/ThreadScheduling.h"

namespace
{
int32_t s_ThreadingMode = kGfxThreadingModeNotForced;
int32_t s_SelectedRenderingAPI = 0;
GfxDevice* s_MainDevice = nullptr;
GfxDevice* s_RealDevice = nullptr;
// The render thread records itself while the main thread asks.
std::atomic<Thread::ThreadID> s_RealDeviceOwner{};
int32_t s_ClientThreadingState = 0;
GfxDeviceFactoryOverride s_FactoryOverride = nullptr;
// Constant initialization means that hooks installed from another file's static initializer are
// not overwritten later.
constinit GfxDeviceHostHooks s_HostHooks = {};
// The graphics-jobs setting when no player settings are reachable.
bool s_GraphicsJobs = false;

// Takes the global by reference and clears it only after the delete, so the accessors still return
// the device while its destructor runs.
void DeleteDevice(GfxDevice*& device)
{
    KORVA_DELETE(device, MemLabel::GfxDevice);
    device = nullptr;
}
} // namespace

int32_t GetGfxThreadingMode()
{
    // When no flag is present the stored mode is kept, so an earlier SetGfxThreadingMode survives
    // this call.
    if (HasCommandLineFlag("force-gfx-direct"))
        s_ThreadingMode = kGfxThreadingModeDirect;
    else if (HasCommandLineFlag("force-gfx-st"))
        s_ThreadingMode = kGfxThreadingModeSingleThreaded;
    else if (HasCommandLineFlag("force-gfx-mt"))
        s_ThreadingMode = kGfxThreadingModeThreaded;
    return s_ThreadingMode;
}

int32_t GetCurrentGfxThreadingMode()
{
    return s_ThreadingMode;
}

void SetGfxThreadingMode(int32_t mode)
{
    s_ThreadingMode = mode;
}

int32_t GetSelectedRenderingAPI()
{
    return s_SelectedRenderingAPI;
}

void SetSelectedRenderingAPI(int32_t api)
{
    s_SelectedRenderingAPI = api;
}

int32_t GetGfxDeviceTypeForRenderingAPI(int32_t api)
{
    switch (api)
    {
    case 2:
        return kGfxRendererOpenGLES2;
    case 3:
        return kGfxRendererOpenGLES3;
    case 4:
        return kGfxRendererMetal;
    // Without a factory override the null type yields no device, so InitializeGfxDevice then
    // returns null.
    default:
        return kGfxRendererNull;
    }
}

uint32_t GetGfxDeviceCreationFlags(int32_t deviceType, int32_t mode, int32_t processorCount, bool interactive)
{
    // A forced threaded mode wins even on one processor or in a non-interactive session; otherwise
    // both conditions must hold and single-threaded must not be forced.
    const bool threaded =
        ((processorCount > 1 && interactive) && mode != kGfxThreadingModeSingleThreaded) || mode == kGfxThreadingModeThreaded;
    // The range test keeps the shift between 0 and 31. Metal, type 16, tests bit 15 of the mask,
    // which is set; OpenGL ES 3, type 11, tests bit 10, which is clear, so it runs direct.
    const bool mayRunThreaded = deviceType >= 1 && deviceType <= 32 && ((kGfxThreadableDeviceTypeMask >> (deviceType - 1)) & 1) != 0;
    uint32_t flags = threaded ? static_cast<uint32_t>(kGfxCreateThreaded) : 0u;
    // The threaded bit is left in place here. OpenGL ES 3 in an interactive session on four
    // processors with no forced mode gives 1 | 4 = 5, and CreateClientGfxDevice lets the direct
    // bit win.
    if (!mayRunThreaded || mode == kGfxThreadingModeDirect)
        flags |= kGfxCreateDirect;
    return flags;
}

void SetGfxDeviceFactoryOverride(GfxDeviceFactoryOverride factory)
{
    s_FactoryOverride = factory;
}

GfxDevice* CreateGfxDeviceOfType(int32_t deviceType)
{
    if (s_FactoryOverride != nullptr)
    {
        if (GfxDevice* device = s_FactoryOverride(deviceType))
            return device;
    }
    // The null device comes only from an override.
    if (deviceType == kGfxRendererMetal && s_HostHooks.createMetalDevice != nullptr)
        return s_HostHooks.createMetalDevice(deviceType);
    if ((deviceType == kGfxRendererOpenGLES2 || deviceType == kGfxRendererOpenGLES3 || deviceType == kGfxRendererOpenGLES31) &&
        s_HostHooks.createGLESDevice != nullptr)
        return s_HostHooks.createGLESDevice(deviceType);
    return nullptr;
}

GfxDevice* CreateClientGfxDevice(int32_t deviceType, uint32_t flags)
{
    if ((flags & kGfxCreateDirect) != 0)
        return CreateGfxDeviceOfType(deviceType);
    return CreateClientGfxDeviceWithRing(deviceType, flags, GfxDeviceClient::kRingSize);
}

GfxDevice* CreateClientGfxDeviceWithRing(int32_t deviceType, uint32_t flags, uint32_t ringSize)
{
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    PrintConsole("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    SetClientThreadingState(threaded ? 1 : 2);
    auto* client = KORVA_NEW(GfxDeviceClient, MemLabel::GfxDevice, threaded, flags, ringSize);
    // The thread is not started here, because the client must first attach to the device.
    GfxThreadableDevice* real = CreateRealGfxDevice(client->GetWorker(), deviceType, false);
    if (real == nullptr)
    {
        SetClientThreadingState(0);
        KORVA_DELETE(client, MemLabel::GfxDevice);
        return nullptr;
    }
    // The client reads the device's facts while the main thread still owns it.
    client->AttachRealDevice(real);
    if (threaded)
        StartGfxDeviceWorkerThread(client->GetWorker());
    // Starting the render thread gave up the main thread's ownership, so the client takes the
    // device back for OnDeviceCreated and then releases it again.
    client->AcquireThreadOwnership();
    real->OnDeviceCreated(false);
    client->ReleaseThreadOwnership();
    return client;
}

// The downcast is unchecked: a factory override used for a client must return a
// GfxThreadableDevice. Storing the device also records the calling thread as its owner.
GfxThreadableDevice* CreateRealGfxDevice(GfxDeviceWorker* worker, int32_t deviceType, bool startThread)
{
    // Every back end that talks to a graphics API is a threadable device.
    auto* real = static_cast<GfxThreadableDevice*>(CreateGfxDeviceOfType(deviceType));
    if (real == nullptr)
        return nullptr;
    worker->SetRealDevice(real);
    SetRealGfxDevice(real);
    if (startThread)
        StartGfxDeviceWorkerThread(worker);
    return real;
}

void StartGfxDeviceWorkerThread(GfxDeviceWorker* worker)
{
    GfxThreadableDevice* real = worker->GetRealDevice();
    auto* thread = KORVA_NEW(Thread, MemLabel::GfxThread);
    // The worker gets its thread object before Run, so it is already in place when the thread's
    // main function starts.
    worker->SetThread(thread);
    thread->SetName("KorvaGfxDeviceWorker");
    thread->SetTempAllocatorSize(0x40000);
    // The render thread takes the device next.
    real->ReleaseThreadOwnership();
    thread->Run(&GfxDeviceWorkerThreadMain, worker, 0, worker->GetThreadAffinity());
    thread->SetPriority(worker->GetThreadPriority());
}

GfxDevice* InitializeGfxDevice(uint32_t flags)
{
    if (HasCommandLineFlag("force-gfx-jobs"))
    {
        // Both places are written because GetGfxGraphicsJobsEnabled prefers the hook and falls
        // back to this flag.
        s_GraphicsJobs = true;
        if (s_HostHooks.setGraphicsJobs != nullptr)
            s_HostHooks.setGraphicsJobs(true);
    }
    if ((flags & kGfxCreateNoInstall) == 0)
        GetGlobalCallbacks().graphicsDeviceCreation.Invoke();

    const int32_t deviceType = GetGfxDeviceTypeForRenderingAPI(GetSelectedRenderingAPI());
    const uint32_t creationFlags =
        GetGfxDeviceCreationFlags(deviceType, s_ThreadingMode, GetSystemProcessorCount(), IsInteractiveSession());
    // The caller's flags are only added to, so passing kGfxCreateDirect forces a direct device
    // whatever the computed flags say.
    GfxDevice* device = CreateClientGfxDevice(deviceType, flags | creationFlags);
    if (device == nullptr)
        return nullptr;
    // The back end filled the record while it was made.
    if (GraphicsCaps* caps = GetGraphicsCaps())
        caps->UpdateInstancingSupport();
    // A device that is not installed gets no texture registry or frame step, and DestroyGfxDevice
    // will not free it; the caller has to.
    if ((flags & kGfxCreateNoInstall) != 0)
        return device;

    s_MainDevice = device;
    CreateNativeTextureRegistry();
    GetTextureServices().SetBackBufferActive();
    if (s_HostHooks.frameStepSlot != nullptr)
        *s_HostHooks.frameStepSlot = &GfxDeviceFrameStep;
    return device;
}

GfxDevice& GetGfxDevice()
{
    return *s_MainDevice;
}

bool IsGfxDevice()
{
    return s_MainDevice != nullptr;
}

GfxDevice& GetRealGfxDevice()
{
    // One of the two devices must exist, since the fallback is dereferenced without a check. With
    // a direct device there is normally no real device and the main one executes.
    return s_RealDevice != nullptr ? *s_RealDevice : *s_MainDevice;
}

GfxDevice* GetRealGfxDeviceIfSet()
{
    return s_RealDevice;
}

void SetRealGfxDevice(GfxDevice* device)
{
    s_RealDevice = device;
    SetRealGfxDeviceThreadOwner();
}

void SetRealGfxDeviceThreadOwner()
{
    // Records whichever thread calls, so a thread taking over the device must make this call
    // itself.
    s_RealDeviceOwner.store(Thread::GetCurrentThreadID());
}

bool IsRealGfxDeviceThreadOwner()
{
    return s_RealDevice == nullptr || Thread::EqualsCurrentThreadID(s_RealDeviceOwner.load());
}

void DestroyRealGfxDevice()
{
    if (s_RealDevice != nullptr)
        DeleteDevice(s_RealDevice);
}

CallbackArray<>& GetGfxDeviceCleanupCallbacks()
{
    // Built on the first call, so modules can register during static initialization whatever the
    // order of their files.
    static CallbackArray<> s_GfxDeviceCleanupCallbacks;
    return s_GfxDeviceCleanupCallbacks;
}

CallbackArray<>& GetGfxDeviceResourceRebuildCallbacks()
{
    static CallbackArray<> s_Callbacks;
    return s_Callbacks;
}

CallbackArray<>& GetGfxDeviceResourceReleaseCallbacks()
{
    static CallbackArray<> s_Callbacks;
    return s_Callbacks;
}

void DestroyGfxDevice()
{
    if (s_MainDevice == nullptr)
        return;
    // Callbacks run first because they may still use the device; the capability strings and
    // texture registry go last, so they are still there during its destructor.
    GetGfxDeviceCleanupCallbacks().Invoke();
    DeleteDevice(s_MainDevice);
    ReleaseGraphicsCapsStrings();
    // The slot is cleared only if it still holds this step, so a function someone else put there
    // stays.
    if (s_HostHooks.frameStepSlot != nullptr && *s_HostHooks.frameStepSlot == &GfxDeviceFrameStep)
        *s_HostHooks.frameStepSlot = nullptr;
    DestroyNativeTextureRegistry();
}

void InstallGfxDeviceForTests(GfxDevice* device)
{
    s_MainDevice = device;
}

void SetClientThreadingState(int32_t state)
{
    s_ClientThreadingState = state;
}

int32_t GetClientThreadingState()
{
    return s_ClientThreadingState;
}

void SyncMainDeviceAsyncJobs()
{
    if (s_MainDevice != nullptr)
        s_MainDevice->SyncAsyncJobs();
}

void ReloadGraphicsResources(uint32_t flags)
{
    // The bits are independent: flags 5 reloads the textures and then releases the render
    // textures, without the shader message.
    if ((flags & 4) != 0)
        GetTextureServices().ReloadAllTextures();
    if ((flags & 2) != 0)
        ErrorString("Cannot reload shaders on this platform");
    if ((flags & 1) != 0)
        GetTextureServices().ReleaseAllRenderTextures();
}

void GfxDeviceFrameStep()
{
    // A device that ends its frame in the render step is skipped, so the housekeeping is not done
    // twice.
    if (s_MainDevice == nullptr || s_MainDevice->IsFrameEndInRenderStep())
        return;
    s_MainDevice->SyncAsyncJobs();
    s_MainDevice->DynamicVBOFrameEnd(DynamicVBO::NewFrame());
}

void SetGfxDeviceHostHooks(const GfxDeviceHostHooks& hooks)
{
    // Replaces the whole set, so a member left null removes the hook installed before.
    s_HostHooks = hooks;
}

bool GetGfxGraphicsJobsEnabled()
{
    return s_HostHooks.getGraphicsJobs != nullptr ? s_HostHooks.getGraphicsJobs() : s_GraphicsJobs;
}

double GetGfxDeviceTime()
{
    return GetSystemRealClock().GetTimeSinceStartup();
}
