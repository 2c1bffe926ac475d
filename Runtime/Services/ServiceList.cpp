/*
 * Reports which provider interfaces still run on their defaults, from a fixed table that pairs
 * names with a check function. A caller takes the count, then asks for each index below it. The
 * table stores no state of its own, so each query reflects what is installed at that moment.
 */
#include "Runtime/Services/ServiceList.h"

#include "Runtime/Logging/Assert.h"
#include "Runtime/Services/Analytics.h"
#include "Runtime/Services/Animation.h"
#include "Runtime/Services/Audio.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/Canvas.h"
#include "Runtime/Services/GI.h"
#include "Runtime/Services/GfxDevice.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Services/Networking.h"
#include "Runtime/Services/Physics.h"
#include "Runtime/Services/Physics2D.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Services/Scripting.h"
#include "Runtime/Services/Shaders.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Services/WebRequest.h"
#include "Runtime/Services/WebTransport.h"

namespace
{
struct ServiceInterfaceEntry
{
    const char* provider;
    const char* interfaceName;
    // Called on each query rather than stored as a flag, since a provider can be installed or
    // reset at any time.
    bool (*isDefault)();
};

// Entries of one provider stay next to each other, which keeps the listing in provider order.
// Interfaces held as a plain pointer have no default object, so a captureless lambda, which
// converts to the function pointer, tests for null instead. For example, index 5 reports
// IAnimation as default while GetIAnimation() returns null.
constexpr ServiceInterfaceEntry kServiceInterfaces[] = {
    {"Audio", "IAudio", &IsDefaultIAudio},
    {"Physics", "IPhysics", &IsDefaultIPhysics},
    {"Physics", "IRaycast", &IsDefaultIRaycast},
    {"Physics2D", "IPhysics2D", &IsDefaultIPhysics2D},
    {"Animation", "AnimationServices", &IsDefaultAnimationServices},
    {"Animation", "IAnimation", [] { return GetIAnimation() == nullptr; }},
    {"WebRequest", "WebRequestServices", &IsDefaultWebRequestServices},
    {"Networking", "NetworkingServices", &IsDefaultNetworkingServices},
    {"Analytics", "AnalyticsServices", &IsDefaultAnalyticsServices},
    {"Shell", "ApplicationShellServices", &IsDefaultApplicationShellServices},
    {"Shell", "ShellDeviceServices", &IsDefaultShellDeviceServices},
    {"Shell", "WebTransportServices", &IsDefaultWebTransportServices},
    {"Shaders", "ShaderServices", &IsDefaultShaderServices},
    {"Textures", "TextureServices", &IsDefaultTextureServices},
    {"Textures", "ILoadingTextureServices", &IsDefaultLoadingTextureServices},
    {"Meshes", "MeshServices", &IsDefaultMeshServices},
    {"Cameras", "CameraServices", &IsDefaultCameraServices},
    {"IMGUI", "IMGUIServices", &IsDefaultIMGUIServices},
    {"IMGUI", "IIMGUI", [] { return GetIIMGUI() == nullptr; }},
    {"Canvas", "CanvasServices", &IsDefaultCanvasServices},
    {"Text", "TextServices", &IsDefaultTextServices},
    {"Text", "ITextRendering", [] { return GetITextRendering() == nullptr; }},
    {"GfxDevice", "GfxDeviceServices", &IsDefaultGfxDeviceServices},
    {"Scripting", "ILoadingScriptingServices", &IsDefaultLoadingScriptingServices},
    {"Scripting", "ScriptingServices", &IsDefaultScriptingServices},
    {"Quality", "QualityServices", &IsDefaultQualityServices},
    {"GI", "IEnlighten", [] { return GetIEnlighten() == nullptr; }},
};
} // namespace

size_t GetServiceInterfaceCount()
{
    // Derived from the table, so a new row is counted without further edits; the 27 rows here give
    // valid indexes 0 to 26.
    return sizeof(kServiceInterfaces) / sizeof(kServiceInterfaces[0]);
}

ServiceInterfaceState GetServiceInterfaceState(size_t index)
{
    // The index must be below the count, as the next line reads the array directly.
    KORVA_ASSERT(index < GetServiceInterfaceCount());
    const ServiceInterfaceEntry& entry = kServiceInterfaces[index];
    return {entry.provider, entry.interfaceName, entry.isDefault()};
}
