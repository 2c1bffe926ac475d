/*
 * Offers the stored level as a home-screen action and turns a press on it into the plug-in's
 * quick-launch message. Both functions use the same type string, so the item installed here is the
 * one accepted later. The press carries no level, only the fixed value 1.
 */
#include "Classes/Game/QuickActionController.h"

#include <vector>

#include "Classes/Game/QuickLaunchPlugin.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UIKit/ShortcutItems.h"
#include "Runtime/Strings/Format.h"

namespace
{
constexpr char kActiveLevelShortcutType[] = "com.tolvard.Lumora.activeLevel";
// The system icon of type 1.
constexpr int32_t kPlayIconType = 1;
} // namespace

namespace GameQuickAction
{
std::string ShortcutTitleForLevel(int64_t level)
{
    // Nothing stored below 1: the first level is the one to offer.
    if (level < 1)
        return "Level 01";
    if (level <= 9)
        return Format("%s%lld", "Level 0", static_cast<long long>(level)).c_str();
    return Format("%s %lld", "Level", static_cast<long long>(level)).c_str();
}

void createDynamicShortcutItems()
{
    int64_t level = 0;
    // A failed read counts as 0, which the title function turns into "Level 01".
    if (!UserDefaults::Standard().GetInteger("roomName", level))
        level = 0;
    UIKitShortcutItem item;
    item.type = kActiveLevelShortcutType;
    item.localizedTitle = ShortcutTitleForLevel(level);
    item.iconType = kPlayIconType;
    UIKitApplication::SetShortcutItems({item});
}

bool performActionForShortcutItem(const UIKitShortcutItem& item)
{
    LogQuickLaunchText(Format("A shortcut item was pressed. It was %s.", item.localizedTitle.c_str()));
    iOSBridge bridge;
    // A matching type with a subtitle is still refused, after the press has been logged.
    if (item.type != kActiveLevelShortcutType || !item.localizedSubtitle.empty())
        return false;
    bridge.getMyInt(1);
    return true;
}
} // namespace GameQuickAction
