#pragma once

// Interfaces through which the core reaches optional modules. Each owning module
// defines its interface class, installs its implementation when it registers and
// clears the pointer at its clean-up; core code skips the feature while the
// pointer is null. Set and cleared on the main thread. The providers of audio,
// physics and 2D physics are reached through Runtime/Services instead.

class IAnimation;
class IEnlighten;
class IIMGUI;
class IRaycast;
namespace TextRendering
{
class ITextRendering;
}

IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* module);
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* module);
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* module);
TextRendering::ITextRendering* GetITextRendering();
void SetITextRendering(TextRendering::ITextRendering* module);

// Optional interfaces that no module of this system installs: always null.
class IOptionalInterfaceNotifiedOnPause;
class IPhysicsExtensionInterface;
class IPlayerLoopExtensionInterface;
class INetworkingExtensionInterface;
class IRendererListExtensionInterface;
class IOptionalRenderingInterface;
class ICullingExtensionInterface;
class IGameDeviceInterface;
class IPhysicsExtensionInterface2;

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
