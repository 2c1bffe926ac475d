#pragma once

#include <cstdint>
#include <string>

struct UIKitShortcutItem;

// The two methods the game adds to the application controller, the shell's
// KorvaAppController: the home-screen action list built from the stored level,
// and the answer to a chosen action. Main thread.
namespace GameQuickAction
{
// createDynamicShortcutItems: installs the one item of type
// "com.tolvard.Lumora.activeLevel", the play icon, no subtitle, titled for the
// integer "roomName" of the standard user defaults.
void createDynamicShortcutItems();

// application:performActionForShortcutItem:completionHandler: logs "A
// shortcut item was pressed. It was <title>."; the game's own item without a
// subtitle then sends getMyInt: with 1 to a new iOSBridge. True when it did
// (what the completion handler is told).
bool performActionForShortcutItem(const UIKitShortcutItem& item);

// The item's title for a stored level: "Level 01" for none (0), "Level 0<n>"
// for 1 to 9, "Level <n>" above.
std::string ShortcutTitleForLevel(int64_t level);
} // namespace GameQuickAction
