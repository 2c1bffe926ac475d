/*
 * Holds the current shell services in a pointer that is never null, since setting null selects the
 * static default; installed objects are borrowed, not freed.
 */
#include "Runtime/ScriptingBindings/Services/ApplicationShellServices.h"

namespace
{
ApplicationShellServices s_DefaultApplicationShellServices;
ApplicationShellServices* s_ApplicationShellServices = &s_DefaultApplicationShellServices;
} // namespace

ApplicationShellServices& GetApplicationShellServices()
{
    return *s_ApplicationShellServices;
}

void SetApplicationShellServices(ApplicationShellServices* services)
{
    s_ApplicationShellServices = services != nullptr ? services : &s_DefaultApplicationShellServices;
}
