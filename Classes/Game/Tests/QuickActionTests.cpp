// The home-screen quick action on the UIKit stand-in, over a user-defaults
// file of the test's own: the one item built from the stored level, its
// rebuild when a level is stored (systems above 8 only), the system version's
// major part, and the answer to a chosen item with the message it queues.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Game/QuickActionController.h"
#include "Classes/Game/QuickLaunchPlugin.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/ShortcutItems.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
// One recorded call. The defaulted comparison checks all three strings, so a test can compare
// whole lists of calls with a single EXPECT_EQ.
struct QueuedMessage
{
    std::string objectName;
    std::string methodName;
    std::string message;
    bool operator==(const QueuedMessage&) const = default;
};
std::vector<QueuedMessage> s_QueuedMessages;

// Stands in for the plug-in's message queue. It copies the three C strings, so a record stays
// valid after the caller's buffers are gone.
void RecordQueuedMessage(const char* objectName, const char* methodName, const char* message)
{
    s_QueuedMessages.push_back({objectName, methodName, message});
}

class QuickAction : public ::testing::Test
{
protected:
    // The storage folder, system version, item list, hook and queue are shared by the whole
    // process, so each test starts by setting all of them.
    void SetUp() override
    {
        // Made once and kept for all tests of the fixture. A level stored by one test would
        // therefore still be there for the next, which is why the key is removed below.
        static TempFolder folder;
        UserDefaults::SetStorageFolder(folder.Path().c_str());
        UserDefaults::Standard().Remove("roomName");
        UIKitDevice::SetSystemVersion("9.0");
        UIKitApplication::SetShortcutItems({});
        // Through this hook SetQuickLaunchLevel reaches the item builder. Without it a level would
        // be stored but no item rebuilt.
        SetQuickLaunchShortcutHook(&GameQuickAction::createDynamicShortcutItems);
        SetQuickLaunchMessageQueue(&RecordQueuedMessage);
        s_QueuedMessages.clear();
    }
    void TearDown() override
    {
        SetQuickLaunchMessageQueue(nullptr);
        SetQuickLaunchShortcutHook(nullptr);
        UIKitDevice::SetSystemVersion("9.0");
        UIKitApplication::SetShortcutItems({});
    }

    // The titles in list order. Comparing them checks the number of items and their text at once,
    // and an empty result means no item is set.
    static std::vector<std::string> Titles()
    {
        std::vector<std::string> titles;
        for (const UIKitShortcutItem& item : UIKitApplication::GetShortcutItems())
            titles.push_back(item.localizedTitle);
        return titles;
    }
};
} // namespace

TEST_F(QuickAction, TheOneItemOffersTheStoredLevelWithTwoDigitsBelowTen)
{
    struct Row
    {
        int64_t stored; // -1 for nothing stored
        const char* title;
    };
    // Nothing stored and a stored 0 both give level 1. The pair 9 and 10 marks the edge where the
    // leading zero stops.
    const Row rows[] = {{-1, "Level 01"}, {0, "Level 01"},  {1, "Level 01"}, {9, "Level 09"},
                        {10, "Level 10"}, {12, "Level 12"}, {56, "Level 56"}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.stored);
        UserDefaults::Standard().Remove("roomName");
        // The -1 row leaves the key absent, as it was just removed, so the builder meets a missing
        // value and not the previous row's level.
        if (row.stored >= 0)
            UserDefaults::Standard().SetInteger("roomName", row.stored);
        GameQuickAction::createDynamicShortcutItems();
        const std::vector<UIKitShortcutItem> items = UIKitApplication::GetShortcutItems();
        // An ASSERT, because the lines below read items[0], which an empty list does not have.
        ASSERT_EQ(1u, items.size());
        EXPECT_EQ(row.title, items[0].localizedTitle);
        EXPECT_EQ("com.tolvard.Lumora.activeLevel", items[0].type);
        EXPECT_EQ("", items[0].localizedSubtitle);
        EXPECT_EQ(1, items[0].iconType) << "the play icon";
    }
}

TEST_F(QuickAction, StoringALevelRebuildsTheItemOnlyOnASystemAbove8)
{
    struct Row
    {
        const char* version;
        int64_t major;
        std::vector<std::string> titles;
    };
    // The major part is read as a number: "10.3.1" gives 10, which is above 8, while "8.4" gives
    // 8, which is not. A leading space is skipped, and text without a leading number gives 0, so
    // no item is built.
    const Row rows[] = {
        {"9.0", 9, {"Level 13"}}, {"10.3.1", 10, {"Level 13"}}, {"8.4", 8, {}}, {"7.1", 7, {}}, {"", 0, {}}, {" 9.2", 9, {"Level 13"}},
        {"beta", 0, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.version);
        // Emptied for each row, so that an item found afterwards can only come from this row's
        // SetQuickLaunchLevel.
        UIKitApplication::SetShortcutItems({});
        UIKitDevice::SetSystemVersion(row.version);
        EXPECT_EQ(row.major, GetSystemMajorVersion());
        SetQuickLaunchLevel(13);
        int64_t stored = 0;
        EXPECT_TRUE(UserDefaults::Standard().GetInteger("roomName", stored));
        EXPECT_EQ(13, stored) << "stored on every system";
        EXPECT_EQ(row.titles, Titles());
    }
}

TEST_F(QuickAction, OnlyTheGamesItemWithoutASubtitleQueuesTheMessageAndEveryItemIsLogged)
{
    struct Row
    {
        const char* name;
        const char* type;
        const char* subtitle;
        bool answered;
    };
    // Each refused row differs from the answered one in a single field, the type or the subtitle,
    // so each condition is tested alone.
    const Row rows[] = {
        {"another type", "com.example.other", "", false},
        {"a subtitle", "com.tolvard.Lumora.activeLevel", "Bonus", false},
        {"the game's item", "com.tolvard.Lumora.activeLevel", "", true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        s_QueuedMessages.clear();
        UIKitShortcutItem item;
        item.type = row.type;
        item.localizedTitle = "Level 07";
        item.localizedSubtitle = row.subtitle;
        item.iconType = 1;
        // Opened anew for each row, so the one expected line belongs to this call. The line is
        // expected for refused items too.
        LogCapture capture;
        EXPECT_EQ(row.answered, GameQuickAction::performActionForShortcutItem(item));
        EXPECT_EQ(std::vector<std::string>{"A shortcut item was pressed. It was Level 07."}, LogCapture::Messages());
        // Stays empty for a refused item, so the same comparison also proves that nothing was
        // queued.
        std::vector<QueuedMessage> queued;
        if (row.answered)
            queued.push_back({"QuickLaunch", "_QuickLaunchLevel", "My Msg"});
        EXPECT_EQ(queued, s_QueuedMessages);
    }
    // From the first answered item on, the plug-in's value is 1.
    LogCapture capture;
    // Has to follow the loop, whose last row is the answered one. Reading the value also logs it,
    // which the next line checks.
    EXPECT_EQ(1, GetQuickLaunchValue());
    EXPECT_EQ(std::vector<std::string>{"Value 1"}, LogCapture::Messages());
}
