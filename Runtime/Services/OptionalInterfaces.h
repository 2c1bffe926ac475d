/*
 * Declares nine interface types by name only and pairs each with a getter that returns null. The
 * types stay incomplete here, so a caller can test the pointer but needs the full definition to
 * call through it. Being inline, the getters can be included in many source files without
 * duplicate definitions.
 */
#pragma once

// Optional module interfaces that no module of this engine installs: their
// getters always answer null, and every caller skips the work.
class IOptionalInterfaceNotifiedOnPause;
class IPhysicsExtensionInterface;
class IPlayerLoopExtensionInterface;
class INetworkingExtensionInterface;
class IRendererListExtensionInterface;
class IOptionalRenderingInterface;
class ICullingExtensionInterface;
class IGameDeviceInterface;
class IPhysicsExtensionInterface2;

// No slot or setter lies behind these getters; they touch no shared state, so any thread may call
// them.
inline IOptionalInterfaceNotifiedOnPause* GetIOptionalInterfaceNotifiedOnPause()
{
    return nullptr;
}
inline IPhysicsExtensionInterface* GetIPhysicsExtensionInterface()
{
    return nullptr;
}
inline IPlayerLoopExtensionInterface* GetIPlayerLoopExtensionInterface()
{
    return nullptr;
}
inline INetworkingExtensionInterface* GetINetworkingExtensionInterface()
{
    return nullptr;
}
inline IRendererListExtensionInterface* GetIRendererListExtensionInterface()
{
    return nullptr;
}
inline IOptionalRenderingInterface* GetIOptionalRenderingInterface()
{
    return nullptr;
}
inline ICullingExtensionInterface* GetICullingExtensionInterface()
{
    return nullptr;
}
inline IGameDeviceInterface* GetIGameDeviceInterface()
{
    return nullptr;
}
inline IPhysicsExtensionInterface2* GetIPhysicsExtensionInterface2()
{
    return nullptr;
}
