#pragma once

#include "Runtime/Callbacks/CallbackArray.h"

#include <cstdint>

class GfxDevice;
class GfxDeviceWorker;
class GfxThreadableDevice;

// Which device the process runs on and how: the threading mode, creation
// through the factory, the global accessors, ownership of the executing
// device, and the device's own frame step. The globals are written on the
// main thread at start-up and shutdown; readers take no lock.

enum GfxThreadingMode : int32_t
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeThreaded = 1,
    kGfxThreadingModeSingleThreaded = 2,
    kGfxThreadingModeNotForced = 3,
};

// Creation flags of CreateClientGfxDevice.
enum GfxCreateFlags : uint32_t
{
    kGfxCreateThreaded = 1u << 0,
    kGfxCreateDirect = 1u << 2,
    // Create without installing the device as the main device.
    kGfxCreateNoInstall = 1u << 5,
};

// Device types that may run threaded: bit (type - 1).
constexpr uint32_t kGfxThreadableDeviceTypeMask = 0x18B803;

// Reads "force-gfx-direct", "force-gfx-st" and "force-gfx-mt" in that order;
// the first found wins, none leaves the mode not forced. Called by the shell's
// command-line parse at process start; returns the mode.
int32_t GetGfxThreadingMode();
int32_t GetCurrentGfxThreadingMode();
void SetGfxThreadingMode(int32_t mode);

// The rendering API the shell chose at start-up (2 OpenGL ES 2, 3 OpenGL ES 3,
// 4 Metal, 0 none); the shell sets it.
int32_t GetSelectedRenderingAPI();
void SetSelectedRenderingAPI(int32_t api);
// The device type for a selected API: 8, 11, 16, else the null device's 4.
int32_t GetGfxDeviceTypeForRenderingAPI(int32_t api);
// The creation flags InitializeGfxDevice passes for a device type.
uint32_t GetGfxDeviceCreationFlags(int32_t deviceType, int32_t threadingMode, int32_t processorCount, bool interactive);

// Asked first by the factory for each type; a null answer falls through to
// CreateGfxDeviceOfType. Only tests and the headless player install one.
using GfxDeviceFactoryOverride = GfxDevice* (*)(int32_t deviceType);
void SetGfxDeviceFactoryOverride(GfxDeviceFactoryOverride factory);

// The back-end factory: the OpenGL ES device for 8, 11 and 17, the Metal
// device for 16; null for every other type (the null device included) and for
// the back ends this build does not have.
GfxDevice* CreateGfxDeviceOfType(int32_t deviceType);
// The factory: with the direct flag the back end itself; otherwise a
// GfxDeviceClient over the back end, threaded with kGfxCreateThreaded. Null
// when the back end cannot be made.
GfxDevice* CreateClientGfxDevice(int32_t deviceType, uint32_t flags);
// The client branch with a ring of the given size (tests use small rings).
GfxDevice* CreateClientGfxDeviceWithRing(int32_t deviceType, uint32_t flags, uint32_t ringSize);
// The back end for the client's worker, made the process's real device; with
// startThread the render thread "KorvaGfxDeviceWorker" is started on it.
GfxThreadableDevice* CreateRealGfxDevice(GfxDeviceWorker* worker, int32_t deviceType, bool startThread);
// Starts the render thread on the worker's real device, which it takes from
// the main thread.
void StartGfxDeviceWorkerThread(GfxDeviceWorker* worker);
// Creates the device and, unless kGfxCreateNoInstall, installs it; null when
// no device could be created (the globals are then untouched).
GfxDevice* InitializeGfxDevice(uint32_t flags);

// The main device; valid while IsGfxDevice.
GfxDevice& GetGfxDevice();
bool IsGfxDevice();
// The executing device: the real device when one is set, else the main one.
GfxDevice& GetRealGfxDevice();
// The real device, or null when none is set apart from the main device.
GfxDevice* GetRealGfxDeviceIfSet();
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThreadOwner();
// True without a real device, else whether the caller owns it.
bool IsRealGfxDeviceThreadOwner();
void DestroyRealGfxDevice();
// Destroys the main device and the process-wide graphics registries, after
// the clean-up callbacks ran.
void DestroyGfxDevice();
// Called before the main device goes, while it is still valid: what holds
// device resources on the device's behalf drops them.
CallbackArray<>& GetGfxDeviceCleanupCallbacks();
// Two engine-wide lists that modules fill at start-up, for the graphics layer
// to run when device resources are rebuilt and when they are released;
// nothing in this system runs them yet.
CallbackArray<>& GetGfxDeviceResourceRebuildCallbacks();
CallbackArray<>& GetGfxDeviceResourceReleaseCallbacks();
// Makes a device made by CreateClientGfxDevice the main device without the
// rest of InitializeGfxDevice, whose selection keeps OpenGL ES direct; for
// tests that run a back end behind the client. DestroyGfxDevice frees it.
void InstallGfxDeviceForTests(GfxDevice* device);

// 1 threaded client, 2 client without a render thread, 0 none.
void SetClientThreadingState(int32_t state);
int32_t GetClientThreadingState();

// SyncAsyncJobs on the main device.
void SyncMainDeviceAsyncJobs();
// Bit 2 reloads every texture, bit 1 logs that shaders cannot be reloaded,
// bit 0 releases every render texture.
void ReloadGraphicsResources(uint32_t flags);

// The device's frame step (slot 60): the frame-end housekeeping when the
// render step does not do it.
void GfxDeviceFrameStep();

// What the device needs of the frame loop and the player settings, which sit
// in higher layers: RegisterCoreStepsModule installs it. A null member is skipped.
struct GfxDeviceHostHooks
{
    // The frame loop's graphics-device slot, written by InitializeGfxDevice.
    void (**frameStepSlot)() = nullptr;
    // The player setting for graphics jobs.
    void (*setGraphicsJobs)(bool enabled) = nullptr;
    bool (*getGraphicsJobs)() = nullptr;
    // The OpenGL ES back end's creation for types 8, 11 and 17, which sits in a
    // module above this one.
    GfxDevice* (*createGLESDevice)(int32_t deviceType) = nullptr;
    // The Metal back end's creation for type 16, likewise above this module.
    GfxDevice* (*createMetalDevice)(int32_t deviceType) = nullptr;
};
void SetGfxDeviceHostHooks(const GfxDeviceHostHooks& hooks);
bool GetGfxGraphicsJobsEnabled();
// Seconds since the process started, the clock of the frame statistics.
double GetGfxDeviceTime();
