#include "Classes/Game/QuickLaunchPlugin.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// 0 for a normal start; the chosen home-screen action sets it.
int32_t s_QuickLaunchValue = 0;
QuickLaunchShortcutHook s_QuickLaunchShortcutHook = nullptr;
} // namespace

extern "C" int32_t GetQuickLaunchValue()
{
    PrintConsole("Value %d\n", static_cast<int>(s_QuickLaunchValue));
    return s_QuickLaunchValue;
}

extern "C" void SetQuickLaunchLevel(int32_t level)
{
    UserDefaults& defaults = UserDefaults::Standard();
    // A store that cannot be written keeps the value for this run; the
    // action is rebuilt from it all the same.
    defaults.SetInteger("roomName", level);
    defaults.Synchronize();
    if (s_QuickLaunchShortcutHook != nullptr)
        s_QuickLaunchShortcutHook();
}

void SetQuickLaunchShortcutHook(QuickLaunchShortcutHook hook)
{
    s_QuickLaunchShortcutHook = hook;
}
