#include "Classes/Game/QuickLaunchPlugin.h"

#include <string>

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UIKit/Device.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
// 0 for a normal start; the chosen home-screen action sets it.
int32_t s_QuickLaunchValue = 0;
QuickLaunchShortcutHook s_QuickLaunchShortcutHook = nullptr;
QuickLaunchMessageQueue s_QuickLaunchMessageQueue = nullptr;

// The bridge's message, kept after the last send as the plug-in keeps it.
std::string& QuickLaunchMessageText()
{
    static std::string text;
    return text;
}
} // namespace

extern "C" int32_t GetQuickLaunchValue()
{
    // The plug-in's own log line, as a log entry of the engine.
    LogString(Format("Value %d", static_cast<int>(s_QuickLaunchValue)));
    return s_QuickLaunchValue;
}

extern "C" void SetQuickLaunchLevel(int32_t level)
{
    UserDefaults& defaults = UserDefaults::Standard();
    // A store that cannot be written keeps the value for this run; the
    // action is rebuilt from it all the same.
    defaults.SetInteger("roomName", level);
    defaults.Synchronize();
    // Systems up to 8 have no home-screen actions: the level is only stored.
    if (GetSystemMajorVersion() > 8 && s_QuickLaunchShortcutHook != nullptr)
        s_QuickLaunchShortcutHook();
}

void iOSBridge::getMyInt(int32_t value)
{
    s_QuickLaunchValue = value;
    // The text is ASCII already: its bytes are its ASCII encoding.
    std::string& text = QuickLaunchMessageText();
    text = "My Msg";
    if (s_QuickLaunchMessageQueue != nullptr)
        s_QuickLaunchMessageQueue("QuickLaunch", "_QuickLaunchLevel", text.c_str());
}

void SetQuickLaunchShortcutHook(QuickLaunchShortcutHook hook)
{
    s_QuickLaunchShortcutHook = hook;
}

void SetQuickLaunchMessageQueue(QuickLaunchMessageQueue queue)
{
    s_QuickLaunchMessageQueue = queue;
}

int64_t GetSystemMajorVersion()
{
    const std::string version = UIKitDevice::GetSystemVersion();
    const std::string first = version.substr(0, version.find('.'));
    size_t at = first.find_first_not_of(" \t\n\r\f\v");
    if (at == std::string::npos)
        return 0;
    bool negative = false;
    if (first[at] == '+' || first[at] == '-')
        negative = first[at++] == '-';
    // A value too long for 64 bits stops at the largest.
    int64_t value = 0;
    for (; at < first.size() && first[at] >= '0' && first[at] <= '9'; ++at)
        value = value > (INT64_MAX - 9) / 10 ? INT64_MAX : value * 10 + (first[at] - '0');
    return negative ? -value : value;
}
