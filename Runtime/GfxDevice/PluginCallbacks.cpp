/*
 * Keeps the list of statically linked plug-ins and passes graphics device events and render events
 * on to them. The object model and the device are reached only through the installed services, so
 * with none installed device events still reach the static plug-ins, while render events stop
 * early for want of a device.
 */
#include "Runtime/GfxDevice/PluginCallbacks.h"

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"

namespace
{
using StaticPluginList = std::vector<StaticPluginEntry, stl_allocator<StaticPluginEntry, MemLabel::Manager>>;

// Created on the first registration and freed at clean-up. Plain values, written
// during start-up and read on the thread that sends the events.
StaticPluginList* s_StaticPlugins = nullptr;
// The null device's type until a device announces itself.
int32_t s_PluginRendererType = 4;
// Constant initialisation means that services installed from another file's static initialiser are
// not overwritten later.
constinit PluginCallbackServices s_PluginServices = {};
} // namespace

void RegisterStaticPlugin(const StaticPluginEntry& entry)
{
    if (s_StaticPlugins == nullptr)
        s_StaticPlugins = KORVA_NEW(StaticPluginList, MemLabel::Manager);
    // The memory manager has reported a failed allocation already.
    if (s_StaticPlugins == nullptr)
        return;
    s_StaticPlugins->push_back(entry);
}

void CleanupStaticPluginList()
{
    KORVA_DELETE(s_StaticPlugins, MemLabel::Manager);
    s_StaticPlugins = nullptr;
}

int32_t GetStaticPluginCount()
{
    // No list counts as empty, so the index checks and loops below never dereference a null list.
    return s_StaticPlugins != nullptr ? static_cast<int32_t>(s_StaticPlugins->size()) : 0;
}

int32_t GetStaticPluginAudioEffectDefinitions(int32_t index, AudioEffectDefinition** definitions)
{
    if (index < 0 || index >= GetStaticPluginCount())
        return 0;
    const StaticPluginEntry& entry = (*s_StaticPlugins)[static_cast<size_t>(index)];
    return entry.audioEffectDefinitions != nullptr ? entry.audioEffectDefinitions(definitions) : 0;
}

void SendGraphicsDeviceEvent(void* device, int32_t rendererType, int32_t eventType)
{
    // Stored before any callback runs, so one that asks for the renderer type during event 0 gets
    // the new value.
    if (eventType == 0)
        s_PluginRendererType = rendererType;
    if (s_PluginServices.invokeGraphicsDeviceEvent != nullptr)
        s_PluginServices.invokeGraphicsDeviceEvent(eventType);
    // Count and entry are looked up afresh on each pass, so a callback that registers another
    // plug-in does not break the loop; the newcomer is reached too.
    for (int32_t i = 0; i < GetStaticPluginCount(); ++i)
    {
        const StaticPluginEntry& entry = (*s_StaticPlugins)[static_cast<size_t>(i)];
        if (entry.deviceEvent != nullptr)
            entry.deviceEvent(device, rendererType, eventType);
    }
}

void InvokeStaticPluginRenderEvents(int32_t eventID)
{
    IPluginEventDevice* device = s_PluginServices.getPluginEventDevice != nullptr ? s_PluginServices.getPluginEventDevice() : nullptr;
    if (device == nullptr)
        return;
    for (int32_t i = 0; i < GetStaticPluginCount(); ++i)
    {
        const StaticPluginEntry& entry = (*s_StaticPlugins)[static_cast<size_t>(i)];
        // Skipped before the begin call, so the device sees no empty bracket.
        if (entry.renderEvent == nullptr)
            continue;
        device->BeginPluginEvent();
        entry.renderEvent(eventID);
        device->EndPluginEvent();
    }
}

int32_t GetPluginRendererType()
{
    return s_PluginRendererType;
}

void SetPluginCallbackServices(const PluginCallbackServices& services)
{
    s_PluginServices = services;
}
