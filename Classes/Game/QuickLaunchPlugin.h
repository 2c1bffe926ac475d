#pragma once

#include <cstdint>

// The home-screen quick action's native plug-in: the two functions the game's
// NativeBridge calls by their plain names ([DllImport("__Internal")]), over the
// standard user defaults. Main thread only.

extern "C"
{
    // Logs "Value %d" with the stored quick-launch value and returns it.
    int32_t GetQuickLaunchValue();
    // Stores level as the integer "roomName" of the standard user defaults,
    // synchronises them, then calls the shortcut-items hook, if one is set.
    void SetQuickLaunchLevel(int32_t level);
}

// What rebuilds the home-screen action list after a new level is stored; null
// (nothing rebuilt) until the shell installs one.
using QuickLaunchShortcutHook = void (*)();
void SetQuickLaunchShortcutHook(QuickLaunchShortcutHook hook);
