#pragma once

#include <cstdint>

// Native plug-ins reach engine services through interfaces looked up by a
// 128-bit identifier. Registration happens during start-up on the main
// thread; lookups follow it. The map has no lock of its own.

struct PluginInterfaceGUID
{
    uint64_t high;
    uint64_t low;
};
// Ordered by the high half, then the low half, both unsigned.
bool operator<(const PluginInterfaceGUID& a, const PluginInterfaceGUID& b);

struct PluginInterfaceRegistry
{
    // The pointer registered for exactly that identifier, or null.
    void* (*GetInterface)(PluginInterfaceGUID guid);
    // Enters the identifier unless present; an earlier registration stays.
    void (*RegisterInterface)(PluginInterfaceGUID guid, void* ptr);
};

// Valid for the life of the process; its functions work once the registry
// was created (at start-up, before order 0).
PluginInterfaceRegistry* GetPluginInterfaceRegistry();
void CreatePluginInterfaceRegistry();
void DestroyPluginInterfaceRegistry();

// The graphics interface: the renderer type and device-event callbacks.
using GraphicsDeviceEventCallback = void (*)(int32_t eventType);
struct GraphicsPluginInterface
{
    int32_t (*GetRenderer)();
    void (*RegisterDeviceEventCallback)(GraphicsDeviceEventCallback callback);
    void (*UnregisterDeviceEventCallback)(GraphicsDeviceEventCallback callback);
};
constexpr PluginInterfaceGUID kGraphicsPluginInterfaceGUID = {0x7CBA0A9CA4DDB544ull, 0x8C5AD4926EB17B11ull};

// Fills the graphics interface, registers it, and routes the device events
// and plug-in render events to the callbacks and the executing device.
void RegisterGraphicsPluginInterface();
