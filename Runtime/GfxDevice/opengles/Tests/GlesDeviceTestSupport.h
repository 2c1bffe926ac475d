#pragma once

#include "Runtime/GfxDevice/opengles/GLESApi.h"

class GfxDevice;
class GfxThreadableDevice;

// What tests outside the back end reach of the OpenGL ES device, whose class
// is the back end's own: a device made as the factory makes it but not
// started, and what its start reads.

// Init starts it at a level; KORVA_DELETE with MemLabel::GfxDevice frees it.
GfxThreadableDevice* NewGfxDeviceGLESForTests();
// The device's function table, loaded when it starts.
GLESApi& GetGfxDeviceGLESApi(GfxDevice& device);
// Where its start loads the GL functions from (the process's by default).
void SetGfxDeviceGLESProcLookup(GfxDevice& device, GLESProcLookup lookup, void* user);
