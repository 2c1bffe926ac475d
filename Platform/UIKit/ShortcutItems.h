#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One home-screen quick action of the application: its type, its localized
// title and subtitle (empty for none) and the type of its system icon (1 is
// play). No user information.
struct UIKitShortcutItem
{
    std::string type;
    std::string localizedTitle;
    std::string localizedSubtitle;
    int32_t iconType = 0;
};

// Stand-in for the shared application's list of shortcut items: installed
// whole, kept in memory (nothing shows them), read back by the test build,
// which chooses an item as the home screen would. Main thread.
namespace UIKitApplication
{
// Replaces the installed list, then tells the listener.
void SetShortcutItems(std::vector<UIKitShortcutItem> items);
std::vector<UIKitShortcutItem> GetShortcutItems();

// Told each new list after it is installed (the test fakes print it); null
// for none.
using ShortcutItemsListener = std::function<void(const std::vector<UIKitShortcutItem>& items)>;
void SetShortcutItemsListener(ShortcutItemsListener listener);
} // namespace UIKitApplication
