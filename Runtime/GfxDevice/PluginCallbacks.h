#pragma once

#include <cstdint>

// The audio module's effect definition; plug-ins hand out arrays of them.
struct AudioEffectDefinition;

// The callbacks of one statically linked native plug-in; any may be null.
struct StaticPluginEntry
{
    // Points the argument at the plug-in's array of audio effect definitions and
    // returns how many it holds.
    int32_t (*audioEffectDefinitions)(AudioEffectDefinition** definitions) = nullptr;
    // Told when the graphics device was initialised (event 0) or is shutting down (1).
    void (*deviceEvent)(void* device, int32_t rendererType, int32_t eventType) = nullptr;
    // Run on the render path for every plug-in render event issued by scripts.
    void (*renderEvent)(int32_t eventID) = nullptr;
};

// Appends a plug-in to the static plug-in list, creating the list on first use.
// The application's plug-in registration calls it during start-up.
void RegisterStaticPlugin(const StaticPluginEntry& entry);
// Frees the list at engine clean-up; a later registration starts a new one.
void CleanupStaticPluginList();

// Called by the graphics back ends at device initialisation (event 0) and
// destruction (event 1); fans the event out to the device-event callbacks that
// plug-ins registered and then to the static plug-ins, in list order.
void SendGraphicsDeviceEvent(void* device, int32_t rendererType, int32_t eventType);
// Called by the graphics device's plug-in event broadcast: runs each static
// plug-in's render-event function between the executing device's begin and end.
void InvokeStaticPluginRenderEvents(int32_t eventID);
int32_t GetStaticPluginCount();
// The count from the entry's audio-effect function, or 0 for an index outside the
// list or an entry without one.
int32_t GetStaticPluginAudioEffectDefinitions(int32_t index, AudioEffectDefinition** definitions);
// The renderer type last announced with event 0; it outlives that device's
// shutdown. The graphics plug-in interface hands it to plug-ins that ask.
int32_t GetPluginRendererType();

// The device operations that bracket a plug-in render event.
class IPluginEventDevice
{
public:
    virtual void BeginPluginEvent() = 0;
    virtual void EndPluginEvent() = 0;

protected:
    ~IPluginEventDevice() = default;
};

// What the plug-in fan-out needs of the object model and the graphics device,
// installed by those subsystems (and by tests). A null member is skipped.
struct PluginCallbackServices
{
    // Invokes the global callback list graphicsDeviceEvent with the event type.
    void (*invokeGraphicsDeviceEvent)(int32_t eventType) = nullptr;
    // The device that executes commands (the render thread's when the device runs
    // threaded), or null when no graphics device exists.
    IPluginEventDevice* (*getPluginEventDevice)() = nullptr;
};
void SetPluginCallbackServices(const PluginCallbackServices& services);
