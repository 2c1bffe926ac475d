/*
 * Keeps one current implementation per interface, starting with the do-nothing default. The
 * pointers are never null, so the getters can return references unchecked; an installed object
 * must outlive its use here.
 */
#include "Runtime/Player/EngineServices.h"

namespace
{
IRenderingServices s_DefaultRendering;
IEngineServices s_DefaultEngine;
IRenderingServices* s_Rendering = &s_DefaultRendering;
IEngineServices* s_Engine = &s_DefaultEngine;
} // namespace

void SetRenderingServices(IRenderingServices* services)
{
    s_Rendering = services != nullptr ? services : &s_DefaultRendering;
}

IRenderingServices& GetRenderingServices()
{
    return *s_Rendering;
}

void SetEngineServices(IEngineServices* services)
{
    s_Engine = services != nullptr ? services : &s_DefaultEngine;
}

IEngineServices& GetEngineServices()
{
    return *s_Engine;
}
