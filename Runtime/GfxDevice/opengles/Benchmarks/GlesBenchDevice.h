#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

// A direct device at the given level over the shell's display, with the caps
// record it needs; a benchmark without a context has nothing to measure, so a
// failed start ends the process.
inline std::unique_ptr<GfxDeviceGLES> StartGlesBenchDevice(GLESTestShell& shell, int width, int height, GLDeviceLevel level = kGLLevelES3)
{
    GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
    shell.SetDisplaySize(width, height);
    SetGLESShellServices(&shell);
    auto device = std::make_unique<GfxDeviceGLES>();
    if (!device->Init(level))
    {
        std::fprintf(stderr, "%s\n", shell.GetLastError().c_str());
        std::abort();
    }
    return device;
}
