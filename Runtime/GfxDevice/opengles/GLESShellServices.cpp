/*
 * Holds the replaceable shell services object, which falls back to a built-in default, and a
 * helper that derives a graphics memory figure from physical memory.
 */
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"

#include "Runtime/GfxDevice/opengles/GLESApi.h"

namespace
{
GLESShellServices s_DefaultGLESShellServices;
GLESShellServices* s_GLESShellServices = &s_DefaultGLESShellServices;
} // namespace

void* GLESShellServices::GetCurrentEAGLContext()
{
    return GLESNoContext();
}

GLESShellServices& GetGLESShellServices()
{
    return *s_GLESShellServices;
}

// Only the pointer is stored, so the object must outlive its use here; null restores the default.
void SetGLESShellServices(GLESShellServices* services)
{
    s_GLESShellServices = services != nullptr ? services : &s_DefaultGLESShellServices;
}

int32_t GraphicsMemoryMBFromPhysical(uint32_t physicalMB)
{
    // Rounds up to a power of two, then takes a quarter: 3000 gives 4096, then 1024. With 32 bits,
    // the shift would wrap to zero for inputs above 2^31 and never finish.
    uint64_t rounded = 1;
    while (rounded < physicalMB)
        rounded <<= 1;
    return static_cast<int32_t>(rounded / 4);
}
