/*
 * Keeps the installed shortcut items and one listener in a function-local static made on first
 * use.
 */
#include "Platform/UIKit/ShortcutItems.h"

#include <utility>

namespace
{
struct InstalledShortcuts
{
    std::vector<UIKitShortcutItem> items;
    UIKitApplication::ShortcutItemsListener listener;
};

InstalledShortcuts& Shortcuts()
{
    static InstalledShortcuts shortcuts;
    return shortcuts;
}
} // namespace

namespace UIKitApplication
{
void SetShortcutItems(std::vector<UIKitShortcutItem> items)
{
    InstalledShortcuts& shortcuts = Shortcuts();
    shortcuts.items = std::move(items);
    // The list is stored before the call, so a listener that calls GetShortcutItems sees the new
    // items.
    if (shortcuts.listener)
        shortcuts.listener(shortcuts.items);
}

std::vector<UIKitShortcutItem> GetShortcutItems()
{
    return Shortcuts().items;
}

void SetShortcutItemsListener(ShortcutItemsListener listener)
{
    // Replaces the previous listener and does not report items already installed.
    Shortcuts().listener = std::move(listener);
}
} // namespace UIKitApplication
