// The quick-launch plug-in over a user-defaults file of its own: the value's
// log line, the stored level and the shortcut hook.

#include <gtest/gtest.h>

#include <string>

#include "Classes/Game/QuickLaunchPlugin.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
int s_ShortcutRebuilds = 0;
void CountShortcutRebuild()
{
    ++s_ShortcutRebuilds;
}

TempFolder& PreferencesFolder()
{
    static TempFolder folder;
    return folder;
}
} // namespace

TEST(QuickLaunchPlugin, TheValueIsLoggedAndZeroOnANormalStart)
{
    LogCapture capture;
    EXPECT_EQ(0, GetQuickLaunchValue());
    EXPECT_EQ(std::vector<std::string>{"Value 0\n"}, LogCapture::ConsoleLines());
}

TEST(QuickLaunchPlugin, ALevelIsStoredAndWrittenThroughThenTheHookRuns)
{
    UserDefaults::SetStorageFolder(PreferencesFolder().Path().c_str());
    s_ShortcutRebuilds = 0;
    // Without a hook the level is still stored.
    SetQuickLaunchLevel(2);
    int64_t stored = 0;
    EXPECT_TRUE(UserDefaults::Standard().GetInteger("roomName", stored));
    EXPECT_EQ(2, stored);
    EXPECT_EQ(0, s_ShortcutRebuilds);

    SetQuickLaunchShortcutHook(&CountShortcutRebuild);
    for (int32_t level : {56, 10})
    {
        SetQuickLaunchLevel(level);
        UserDefaults reread(UserDefaults::DefaultFilePath());
        EXPECT_TRUE(reread.GetInteger("roomName", stored)) << level;
        EXPECT_EQ(level, stored);
    }
    EXPECT_EQ(2, s_ShortcutRebuilds);
    SetQuickLaunchShortcutHook(nullptr);
}
