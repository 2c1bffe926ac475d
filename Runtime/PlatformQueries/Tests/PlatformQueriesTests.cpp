/*
 * Checks the platform queries in two ways: the constants, the language table and the prefix
 * comparison are called directly, while the folder tests run in a fixture over a real scratch
 * directory. Those tests steer the documents folder through an environment variable and the caches
 * folder through FileManager, then ask the public getters, so the shell's installed queries are
 * part of what is tested. These settings are process-wide, so the fixture resets them after each
 * test.
 */
#include "Runtime/PlatformQueries/PlatformQueries.h"

#include <climits>
#include <cstdlib>
#include <ftw.h>
#include <stdexcept>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Classes/Korva/ShellServices.h"
#include "Classes/Korva/SystemInfo.h"
#include "Platform/Foundation/FileManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/PlatformQueries/Screenshot.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
bool IsDirectory(const std::string& path)
{
    // A missing path and a regular file both give false; stat follows links, so a link to a folder
    // counts as one.
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A scratch folder and the process-wide file system, both gone afterwards, with
// the shell's folders installed and the folder settings of the shell and of
// Foundation put back.
class PlatformFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/korva-platformqueries-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_Root = pattern;
        // Must precede the folder getters, which create directories through it.
        CreateFileSystem();
        InstallApplicationFolders();
    }

    void TearDown() override
    {
        // Removed before the file system goes, so that a later query gets "" and does not try to
        // create a folder.
        SetApplicationFolderQueries(nullptr, nullptr);
        DestroyFileSystem();
        unsetenv("KORVA_DOCUMENTS_PATH");
        FileManager::SetFolderPath(FileManager::Folder::Caches, nullptr);
        // FTW_DEPTH visits a folder's contents before the folder, so remove finds it empty;
        // FTW_PHYS keeps the walk from following links out of the scratch folder.
        nftw(
            m_Root.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16, FTW_DEPTH | FTW_PHYS);
    }

    // A failed ASSERT leaves only this helper; the calling test carries on with its failure
    // recorded.
    void MakeFile(const std::string& path)
    {
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        fclose(file);
    }

    // Has no trailing slash, so tests append "/name".
    std::string m_Root;
};
} // namespace

TEST(PlatformQueries, IdentityOfThisPlayer)
{
    EXPECT_EQ(GetRuntimePlatform(), 8);
    EXPECT_STREQ(GetRuntimePlatformName(), "iPhonePlayer");
    EXPECT_EQ(GetOperatingSystemFamilyCode(), 0);
    EXPECT_TRUE(SupportsAccelerometer());
    EXPECT_TRUE(SupportsVibration());
    EXPECT_STREQ(GetSharedFolderName(), "Shared");
    EXPECT_FALSE(IsScreenshotPending());
    CaptureScreenshot();
    EXPECT_FALSE(IsScreenshotPending());
}

TEST(PlatformQueries, SystemLanguageValuesMapToTheirCodes)
{
    // The index is the language value: expected[6] is "zh" and expected[39] is "vi".
    const char* const expected[] = {
        "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi", "fr", "de", "el", "he", "hu", "is",
        "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro", "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi",
    };
    for (int32_t value = 0; value < 40; ++value)
        EXPECT_STREQ(GetSystemLanguageCode(value), expected[value]) << value;

    // The Chinese scripts (40, 41), unknown (42) and anything else have no code.
    for (int32_t value : {-1, 40, 41, 42, 1000, INT32_MIN, INT32_MAX})
        EXPECT_STREQ(GetSystemLanguageCode(value), "") << value;
}

TEST(PlatformQueries, ShellLanguagesReachTheirCodes)
{
    // Chains both mappings, tag to value and value to code. Distinct tags may share a value, as
    // "sr_RS" ends at "hr", and "zh-Hans" and "zh_TW" end at "" although "zh_CN" gives "zh".
    const struct
    {
        const char* locale;
        const char* code;
    } cases[] = {
        {"en_US.UTF-8", "en"}, {"de-CH", "de"}, {"pt_BR", "pt"}, {"nb_NO", "no"}, {"iw", "he"},
        {"sr_RS", "hr"},       {"zh_CN", "zh"}, {"zh-Hans", ""}, {"zh_TW", ""},   {"xx", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetSystemLanguageCode(SystemInfo::SystemLanguageFromTag(c.locale)), c.code) << c.locale;
}

TEST(PlatformQueries, PathStartsWithIgnoreCaseEndsTheMatchAtAComponent)
{
    // "AssetsMore/Scenes" matches all six letters of "Assets" but goes on with "M", so it fails,
    // while "Assets/" carries its own component end. The last two rows differ only by 0x20 in some
    // bytes, as A and a do, so folding by that bit alone would wrongly match them.
    const struct
    {
        const char* path;
        const char* prefix;
        bool expected;
    } cases[] = {
        {"Assets/Scenes", "", true},
        {"", "", true},
        {"", "a", false},
        {"Assets/Scenes", "assets", true},
        {"ASSETS/Scenes", "assets", true},
        {"Assets", "aSSets", true},
        {"Assets/Scenes", "Assets/", true},
        {"AssetsMore/Scenes", "Assets", false},
        {"Assets-1", "Assets", false},
        {"Asset", "Assets", false},
        {"Assets/Scenes", "Assets/Scenes/Main", false},
        {"Assets/Sc", "Assets/", true},
        {"Assets/x", "Assets/y", false},
        {"/root/Data", "/ROOT", true},
        // Only A-Z fold: other bytes must be equal.
        {"\xC3\x84pfel/x", "\xC3\xA4pfel", false},
        {"[a]/x", "{A}", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathStartsWithIgnoreCase(c.path, c.prefix), c.expected) << "'" << c.path << "' '" << c.prefix << "'";
}

// A folder that cannot be made is an error naming it and the system's
// reason; the path stays the folder's, so nothing lands outside it.
TEST_F(PlatformFolders, PersistentDataPathIsCreatedWhenMissingAndAnErrorWithItsReasonWhenItCannotBe)
{
    MakeFile(m_Root + "/file");
    ASSERT_EQ(mkdir((m_Root + "/existing").c_str(), 0700), 0);
    // In the last row the reason names the parent that blocks the way, not the folder that was
    // asked for.
    const struct
    {
        std::string documents;
        std::string reason; // empty when the folder is there afterwards
    } cases[] = {
        {m_Root + "/Documents", ""},
        {m_Root + "/a/b/c/Documents", ""},
        {m_Root + "/existing", ""},
        {m_Root + "/file", "it is not a folder"},
        {m_Root + "/file/Documents", "'" + m_Root + "/file' is not a folder"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.documents);
        setenv("KORVA_DOCUMENTS_PATH", c.documents.c_str(), 1);
        // Made anew for each row, so the message checks below see only that row's log.
        LogCapture log;
        EXPECT_EQ(GetPersistentDataPath(), c.documents.c_str());
        if (c.reason.empty())
        {
            EXPECT_TRUE(IsDirectory(c.documents));
            EXPECT_TRUE(log.Messages().empty());
            continue;
        }
        EXPECT_FALSE(IsDirectory(c.documents));
        // Compares the whole list, so a second message would fail as well as a wrong text.
        EXPECT_EQ(log.Messages(),
                  (std::vector<std::string>{"The persistent data folder '" + c.documents + "' cannot be made: " + c.reason}));
    }
}

TEST_F(PlatformFolders, FoldersAreEmptyUntilTheShellInstallsThem)
{
    const std::string documents = m_Root + "/Documents";
    const std::string caches = m_Root + "/Caches";
    setenv("KORVA_DOCUMENTS_PATH", documents.c_str(), 1);
    FileManager::SetFolderPath(FileManager::Folder::Caches, caches.c_str());
    // SetUp has already installed the queries; removing them brings back the state before
    // start-up. Both folders are configured by now, so an empty answer can only come from the
    // missing queries.
    SetApplicationFolderQueries(nullptr, nullptr);
    EXPECT_EQ(GetPersistentDataPath(), "");
    EXPECT_EQ(GetTemporaryCachePath(), "");
    // An empty answer must also leave the disk alone.
    EXPECT_FALSE(IsDirectory(documents));

    InstallApplicationFolders();
    EXPECT_EQ(GetPersistentDataPath(), documents.c_str());
    EXPECT_EQ(GetTemporaryCachePath(), caches.c_str());
}

TEST_F(PlatformFolders, TemporaryCachePathIsMadeAgainWhenRemoved)
{
    const std::string caches = m_Root + "/Library/Caches";
    FileManager::SetFolderPath(FileManager::Folder::Caches, caches.c_str());
    EXPECT_EQ(GetTemporaryCachePath(), caches.c_str());
    // rmdir takes only an empty folder, so this also requires that the getter left nothing inside.
    ASSERT_EQ(rmdir(caches.c_str()), 0);

    // The path is unchanged, so an answer remembered from the first call would pass here; the
    // directory check that follows shows the folder was really made again.
    EXPECT_EQ(GetTemporaryCachePath(), caches.c_str());
    EXPECT_TRUE(IsDirectory(caches));

    // A regular file as the parent makes creation impossible. Here the answer is "", unlike the
    // documents folder, whose path is returned even when it cannot be made.
    MakeFile(m_Root + "/blocked");
    FileManager::SetFolderPath(FileManager::Folder::Caches, (m_Root + "/blocked/Caches").c_str());
    EXPECT_EQ(GetTemporaryCachePath(), "");
}
