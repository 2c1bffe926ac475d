/*
 * Checks where FileManager finds its folders and how it marks paths as excluded from backup, on a
 * real file system. Each test gets a fresh temporary folder. Folder settings and environment
 * variables belong to the whole process, so the fixture's teardown lifts the settings and the
 * Library variable before it deletes the folder.
 */
#include "Platform/Foundation/FileManager.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class FileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, since mkdtemp puts the name it chose in place of the X characters.
        char pattern[] = "/tmp/korva-filemanager-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
    }

    void TearDown() override
    {
        // A null path lifts the setting, so no later test sees a folder that is about to be
        // deleted.
        for (FileManager::Folder folder : {FileManager::Folder::Bundle, FileManager::Folder::Library, FileManager::Folder::Caches})
            FileManager::SetFolderPath(folder, nullptr);
        unsetenv("KORVA_LIBRARY_PATH");
        // FTW_DEPTH visits contents before their folder, because remove only deletes empty
        // folders. FTW_PHYS keeps the walk from following symbolic links out of the tree.
        nftw(
            m_Root.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 8, FTW_DEPTH | FTW_PHYS);
    }

    static bool IsFolder(const std::string& path)
    {
        struct stat status;
        return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    }

    std::string m_Root;
};

TEST_F(FileManagerTest, FolderComesFromSettingThenEnvironmentThenDefault)
{
    // Neither path exists yet, and the two differ, so each result shows which source it came from.
    std::string fromEnvironment = m_Root + "/env/Library";
    std::string fromSetting = m_Root + "/set/Library";
    setenv("KORVA_LIBRARY_PATH", fromEnvironment.c_str(), 1);
    FileManager::SetFolderPath(FileManager::Folder::Library, nullptr);
    EXPECT_EQ(FileManager::GetFolderPath(FileManager::Folder::Library), fromEnvironment);
    EXPECT_TRUE(IsFolder(fromEnvironment)) << "the Library folder exists once it is found";

    FileManager::SetFolderPath(FileManager::Folder::Library, fromSetting.c_str());
    EXPECT_EQ(FileManager::GetFolderPath(FileManager::Folder::Library), fromSetting);

    FileManager::SetFolderPath(FileManager::Folder::Library, "");
    EXPECT_EQ(FileManager::GetFolderPath(FileManager::Folder::Library), fromEnvironment);
}

TEST_F(FileManagerTest, BundleDefaultsToTheExecutablesFolder)
{
    char executable[PATH_MAX];
    // readlink adds no terminating NUL, so the path is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    ASSERT_GT(length, 0);
    std::string path(executable, static_cast<size_t>(length));
    unsetenv("KORVA_BUNDLE_PATH");
    // The text before the last slash is expected: /a/b/tests gives /a/b.
    EXPECT_EQ(FileManager::GetFolderPath(FileManager::Folder::Bundle), path.substr(0, path.rfind('/')));
}

TEST_F(FileManagerTest, BackupExclusionIsSetRemovedAndRefusedForMissingPaths)
{
    std::string file = m_Root + "/data";
    FILE* stream = fopen(file.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    fclose(stream);

    // A new file carries no exclusion, which makes the change below visible.
    EXPECT_FALSE(FileManager::IsExcludedFromBackup(file.c_str()));
    EXPECT_TRUE(FileManager::SetExcludedFromBackup(file.c_str(), true));
    EXPECT_TRUE(FileManager::IsExcludedFromBackup(file.c_str()));
    EXPECT_TRUE(FileManager::SetExcludedFromBackup(file.c_str(), false));
    EXPECT_FALSE(FileManager::IsExcludedFromBackup(file.c_str()));
    EXPECT_TRUE(FileManager::SetExcludedFromBackup(file.c_str(), false)) << "removing an absent exclusion leaves the wanted state";

    // For a path that does not exist, setting reports failure and the query answers false.
    std::string missing = m_Root + "/missing";
    EXPECT_FALSE(FileManager::SetExcludedFromBackup(missing.c_str(), true));
    EXPECT_FALSE(FileManager::IsExcludedFromBackup(missing.c_str()));
}
} // namespace
