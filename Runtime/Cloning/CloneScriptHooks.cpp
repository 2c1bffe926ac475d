/*
 * Sends script set-up through s_Hooks, which points at the installed hooks or at a do-nothing
 * object, never at null.
 */
#include "Runtime/Cloning/CloneScriptHooks.h"

namespace
{
CloneScriptHooks s_NullHooks;
CloneScriptHooks* s_Hooks = &s_NullHooks;
} // namespace

void CloneScriptHooks::InitializeScriptInstance(Object&, Object&)
{
}

CloneScriptHooks& GetCloneScriptHooks()
{
    return *s_Hooks;
}

void SetCloneScriptHooks(CloneScriptHooks* hooks)
{
    s_Hooks = hooks != nullptr ? hooks : &s_NullHooks;
}
