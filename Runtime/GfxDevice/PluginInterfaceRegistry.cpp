/*
 * Serves plug-ins a map from identifiers to interface pointers and publishes the graphics
 * interface in it. Start-up creates the map first and then registers that interface, which also
 * installs the services that link the plug-in fan-out to the global callbacks and the executing
 * device.
 */
#include "Runtime/GfxDevice/PluginInterfaceRegistry.h"

#include <map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PluginCallbacks.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
using PluginInterfaceMap = std::map<PluginInterfaceGUID, void*, std::less<PluginInterfaceGUID>,
                                    stl_allocator<std::pair<const PluginInterfaceGUID, void*>, MemLabel::Permanent>>;

// Null before creation and after destruction; lookups then return null and registrations are
// dropped without a report.
PluginInterfaceMap* s_PluginInterfaces = nullptr;
PluginInterfaceRegistry s_PluginInterfaceRegistry = {};
GraphicsPluginInterface s_GraphicsPluginInterface = {};

void* GetInterfaceFromMap(PluginInterfaceGUID guid)
{
    if (s_PluginInterfaces == nullptr)
        return nullptr;
    const auto found = s_PluginInterfaces->find(guid);
    return found != s_PluginInterfaces->end() ? found->second : nullptr;
}

void RegisterInterfaceInMap(PluginInterfaceGUID guid, void* ptr)
{
    // An existing key is left alone: registering pointer A and then B under one identifier keeps
    // A.
    if (s_PluginInterfaces != nullptr)
        s_PluginInterfaces->emplace(guid, ptr);
}

int32_t GraphicsGetRenderer()
{
    return GetPluginRendererType();
}

void GraphicsRegisterDeviceEventCallback(GraphicsDeviceEventCallback callback)
{
    GetGlobalCallbacks().graphicsDeviceEvent.Register(callback);
}

void GraphicsUnregisterDeviceEventCallback(GraphicsDeviceEventCallback callback)
{
    GetGlobalCallbacks().graphicsDeviceEvent.Unregister(callback);
}

void InvokeDeviceEventCallbacks(int32_t eventType)
{
    GetGlobalCallbacks().graphicsDeviceEvent.Invoke(eventType);
}

// Plug-in render events run between the executing device's begin and end.
class RealDevicePluginEvents final : public IPluginEventDevice
{
public:
    // The device is fetched on each call, so this stateless object stays usable when the device is
    // replaced.
    void BeginPluginEvent() override { GetRealGfxDevice().BeginPluginEvent(); }
    void EndPluginEvent() override { GetRealGfxDevice().EndPluginEvent(); }
};
RealDevicePluginEvents s_RealDevicePluginEvents;

IPluginEventDevice* GetRealDevicePluginEvents()
{
    // Null without a device ends the render-event fan-out before GetRealGfxDevice is needed.
    return IsGfxDevice() ? &s_RealDevicePluginEvents : nullptr;
}

void CreateRegistryAtStartup(void*)
{
    CreatePluginInterfaceRegistry();
}

void DestroyRegistryAtShutdown(void*)
{
    DestroyPluginInterfaceRegistry();
}

void RegisterGraphicsInterfaceAtStartup(void*)
{
    RegisterGraphicsPluginInterface();
}

// Order -1 puts the map in place before the order 0 registration, which would otherwise be lost.
InitCleanupRegistration s_PluginRegistryRegistration(&CreateRegistryAtStartup, &DestroyRegistryAtShutdown, -1);
InitCleanupRegistration s_GraphicsPluginInterfaceRegistration(&RegisterGraphicsInterfaceAtStartup, nullptr, 0);
} // namespace

bool operator<(const PluginInterfaceGUID& a, const PluginInterfaceGUID& b)
{
    // {1, 9} sorts before {2, 0} by the high half, {1, 3} before {1, 9} by the low. Equal
    // identifiers compare false both ways, so the map sees one key.
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

PluginInterfaceRegistry* GetPluginInterfaceRegistry()
{
    return &s_PluginInterfaceRegistry;
}

void CreatePluginInterfaceRegistry()
{
    // A repeated call keeps the map and its entries.
    if (s_PluginInterfaces == nullptr)
        s_PluginInterfaces = KORVA_NEW(PluginInterfaceMap, MemLabel::Permanent);
    s_PluginInterfaceRegistry.GetInterface = &GetInterfaceFromMap;
    s_PluginInterfaceRegistry.RegisterInterface = &RegisterInterfaceInMap;
}

void DestroyPluginInterfaceRegistry()
{
    // Frees the map alone; the interfaces belong to whoever registered them. The registry's
    // function pointers stay set and cope with the null map.
    KORVA_DELETE(s_PluginInterfaces, MemLabel::Permanent);
    s_PluginInterfaces = nullptr;
}

void RegisterGraphicsPluginInterface()
{
    s_GraphicsPluginInterface.GetRenderer = &GraphicsGetRenderer;
    s_GraphicsPluginInterface.RegisterDeviceEventCallback = &GraphicsRegisterDeviceEventCallback;
    s_GraphicsPluginInterface.UnregisterDeviceEventCallback = &GraphicsUnregisterDeviceEventCallback;
    // Entered once its functions are filled in, so a lookup never finds it half built.
    RegisterInterfaceInMap(kGraphicsPluginInterfaceGUID, &s_GraphicsPluginInterface);

    PluginCallbackServices services;
    services.invokeGraphicsDeviceEvent = &InvokeDeviceEventCallbacks;
    services.getPluginEventDevice = &GetRealDevicePluginEvents;
    SetPluginCallbackServices(services);
}
