// The tool's checks: node paths it refuses, and its errors naming the file.

#include <gtest/gtest.h>

#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/ArchiveTool/ArchiveTool.h"

namespace
{
TEST(ArchiveTool, RefusesNodePathsThatLeaveTheirFolder)
{
    const struct
    {
        const char* path;
        bool safe;
    } cases[] = {
        {"a", true},     {"dir/file.txt", true}, {"a..b/.hidden", true}, {"", false},  {"/etc/passwd", false},
        {"../x", false}, {"a/../../x", false},   {"a/./b", false},       {".", false}, {"a//b", false},
        {"a/", false},   {"a\\b", false},        {"..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.safe, IsSafeNodePath(c.path)) << c.path;
}

TEST(ArchiveTool, ExtractsOnlySafeFileNodes)
{
    ArchiveFileSystemScope files;
    TempFolder temp;
    const std::string folder = temp / "in";
    mkdir(folder.c_str(), 0755);
    mkdir((folder + "/d").c_str(), 0755);
    const Bytes bytes = MakeTextBytes(1000, 1);
    ASSERT_TRUE(WriteWholeFile(folder + "/d/f", bytes));
    const std::string archive = temp / "a.korva";
    std::string summary, error;
    ASSERT_TRUE(PackFolder(folder, archive, ArchivePackMode::kLz4Chunks, 5, summary, error)) << error;
    EXPECT_NE(std::string::npos, summary.find(archive));

    ASSERT_TRUE(ExtractNode(archive, "d/f", temp / "out", summary, error)) << error;
    EXPECT_EQ(bytes, ReadWholeFile(temp / "out"));
    const struct
    {
        const char* archive;
        const char* node;
        const char* errorHolds;
    } failures[] = {
        {"a.korva", "../f", "unsafe node path '../f'"},
        {"a.korva", "d", "no file node 'd'"},
        {"a.korva", "missing", "no file node 'missing'"},
        {"missing.korva", "d/f", "missing.korva"},
    };
    for (const auto& f : failures)
    {
        error.clear();
        EXPECT_FALSE(ExtractNode(temp / f.archive, f.node, temp / "never", summary, error)) << f.node;
        EXPECT_NE(std::string::npos, error.find(f.errorHolds)) << error;
    }
    EXPECT_TRUE(ReadWholeFile(temp / "never").empty());
    EXPECT_FALSE(PackFolder(temp / "nothing", temp / "b.korva", ArchivePackMode::kLz4Chunks, 5, summary, error));
    EXPECT_NE(std::string::npos, error.find("nothing")) << error;
}
} // namespace
