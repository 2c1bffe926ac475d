/*
 * Keeps one installed scripting implementation and falls back to an object with the null answers
 * while none is set.
 */
#include "Runtime/Lifecycle/LifecycleScripting.h"

namespace
{
LifecycleScripting s_NullScripting;
LifecycleScripting* s_Scripting = nullptr;
} // namespace

LifecycleScripting& GetLifecycleScripting()
{
    return s_Scripting != nullptr ? *s_Scripting : s_NullScripting;
}

void SetLifecycleScripting(LifecycleScripting* scripting)
{
    s_Scripting = scripting;
}
