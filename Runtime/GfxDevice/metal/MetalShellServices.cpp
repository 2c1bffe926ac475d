/*
 * Keeps the current shell services in a pointer that is never null; an installed object is not
 * owned here and must outlive its use.
 */
#include "Runtime/GfxDevice/metal/MetalShellServices.h"

namespace
{
MetalShellServices s_DefaultMetalShellServices;
MetalShellServices* s_MetalShellServices = &s_DefaultMetalShellServices;
} // namespace

MetalShellServices& GetMetalShellServices()
{
    return *s_MetalShellServices;
}

void SetMetalShellServices(MetalShellServices* services)
{
    s_MetalShellServices = services != nullptr ? services : &s_DefaultMetalShellServices;
}
