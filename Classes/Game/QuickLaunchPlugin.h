#pragma once

#include <cstdint>

// The home-screen quick action's native plug-in: the two functions the game's
// NativeBridge calls by their plain names ([DllImport("__Internal")]), over the
// standard user defaults, and the bridge class through which a chosen action
// reaches the game's scripts. Main thread.

extern "C"
{
    // Logs "Value %d" with the stored quick-launch value and returns it.
    int32_t GetQuickLaunchValue();
    // Stores level as the integer "roomName" of the standard user defaults,
    // synchronises them, then, on a system whose major version is above 8,
    // calls the shortcut-items hook, if one is set.
    void SetQuickLaunchLevel(int32_t level);
}

// The plug-in's class of the platform's object runtime.
class iOSBridge
{
public:
    // The quick-launch value becomes value (the game passes 1, and nothing
    // resets it for the run), and the kept text "My Msg" is queued for the
    // method "_QuickLaunchLevel" of the game object "QuickLaunch".
    void getMyInt(int32_t value);
};

// What rebuilds the home-screen action list after a new level is stored; null
// (nothing rebuilt) until the shell installs one.
using QuickLaunchShortcutHook = void (*)();
void SetQuickLaunchShortcutHook(QuickLaunchShortcutHook hook);

// The engine's native send-message queue, which the shell installs at launch;
// null drops the bridge's message.
using QuickLaunchMessageQueue = void (*)(const char* objectName, const char* methodName, const char* message);
void SetQuickLaunchMessageQueue(QuickLaunchMessageQueue queue);

// The integer value of the system version's part before the first ".", read
// as the system reads a text as an integer: leading spaces, an optional sign,
// then digits; 0 when there are none.
int64_t GetSystemMajorVersion();
