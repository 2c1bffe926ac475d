#pragma once

#include <cstddef>
#include <cstdint>

class GfxDevice;
struct RenderSurfaceBase;
class GpuProgram;
class GpuProgramCreationOutput;

// What the rest of the engine reaches of the OpenGL ES device: its creation.
// The device's class is the back end's own (Internal/GfxDeviceGLES.h); tests
// outside the back end start one through Tests/GlesDeviceTestSupport.h.

// Installs the device's maker for CreateGfxDeviceGLES.
void RegisterGfxDeviceGLES();
// The maker: a device started at the level (a GLDeviceLevel), or null.
GfxDevice* MakeGfxDeviceGLES(int32_t level);
// The OpenGL ES device for device type 8, 11 or 17 at its level (type 11 by
// the shell's selected rendering API); null for other types, a failed start or
// no maker installed.
GfxDevice* CreateGfxDeviceGLES(int32_t deviceType);
// The GLSL program maker of the program factory, on the real device.
GpuProgram* MakeGlslGpuProgramGLES(int32_t programType, const char* source, size_t size, GpuProgramCreationOutput& output);
// A display's colour and depth surfaces as the back buffer of the OpenGL ES
// device's current context, through the framebuffer made for the pair.
// False, changing nothing, when the device is not the OpenGL ES device.
bool SetDisplayBackBufferGLES(GfxDevice& device, RenderSurfaceBase* color, RenderSurfaceBase* depth);
