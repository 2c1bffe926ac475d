#pragma once

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/EngineClasses/EngineModules.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

// The engine's modules and classes over a null device, whose dynamic
// geometry keeps memory and which uploads meshes at once: what the renderer
// benchmarks run on.
inline void InstallNullDeviceEngineForBenchmarks()
{
    InstallEngineModules();
    InitializeEngineClasses();
    GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
    InstallGfxDeviceForTests(KORVA_NEW(NullGfxDevice, MemLabel::GfxDevice));
    CreateVertexFormatCache();
    StaticVertexFormat::InitializeAll();
}
