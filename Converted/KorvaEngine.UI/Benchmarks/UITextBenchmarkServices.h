#pragma once

// The services a UI benchmark program that lays out text runs inside: the
// null device, the texture page (without it a font's atlas texture cannot be
// sized, so no glyph is ever placed and every advance is 0), the text module,
// a mesh page and the canvas page.

#include <functional>

#include "Runtime/Canvas/CanvasPage.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Meshes/MeshPage.h"
#include "Runtime/Services/Canvas.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/TexturePage.h"

inline void RunInUITextServices(const std::function<void()>& run)
{
    GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
    GetGraphicsCaps()->maxTextureSize = 2048;
    InitializeNullGfxDevice();
    SetTextureServices(&GetTexturePage());
    RegisterTextRenderingModule();
    MeshPage meshes;
    SetMeshServices(&meshes);
    SetCanvasServices(&GetCanvasPage());
    run();
    SetCanvasServices(nullptr);
    SetMeshServices(nullptr);
    RemoveTextRenderingModule();
    SetTextureServices(nullptr);
}
