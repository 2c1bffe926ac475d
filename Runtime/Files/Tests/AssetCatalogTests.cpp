/*
 * Runs the asset catalog handler through the file system against two sources of the same asset, a
 * bundle folder and the in-memory test catalog, and expects identical behavior from both. SetUp
 * fills the chosen source and mounts the handler under "res:"; the tests then use FileAccessor and
 * FileEntry, or call the handler directly where the answer of a single operation matters. Catalog,
 * bundle path and console hook are global state, so TearDown restores them after each test.
 */
#include "Runtime/Files/AssetCatalogFileSystemHandler.h"

#include <cstdarg>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Platform/Foundation/FileManager.h"
#include "Platform/UIKit/DataAsset.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr size_t kIntroSize = 70000;

// Shared by the hook and the test that installs it; that test clears it first, so lines from
// earlier tests don't count.
std::vector<std::string> s_Console;

// Longer messages are cut to 511 characters and the terminating zero.
bool RecordConsole(LogType, const char* format, va_list arguments)
{
    char text[512];
    vsnprintf(text, sizeof(text), format, arguments);
    s_Console.push_back(text);
    return false;
}

// The catalog holds "intro.bytes" either as a file of the bundle's catalog folder
// or in the in-memory catalog of tests.
class AssetCatalogTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        m_Bytes = PatternBytes(kIntroSize, 31);
        if (GetParam())
            DataAsset::AddTestAsset("intro.bytes", std::vector<uint8_t>(m_Bytes.begin(), m_Bytes.end()));
        else
        {
            MakeFolder(m_Bundle / "AssetCatalog");
            WriteFileBytes(m_Bundle / "AssetCatalog/intro.bytes", m_Bytes);
            // Lies beside the catalog folder, not in it, so a path that climbs out with ".." would
            // meet a real file and the test would notice.
            WriteFileBytes(m_Bundle / "outside.bytes", "not an asset");
            FileManager::SetFolderPath(FileManager::Folder::Bundle, m_Bundle.Path().c_str());
        }
        ASSERT_TRUE(GetFileSystem()->Mount(&m_Handler));
    }
    // The handler is a member of the fixture, so it must be unmounted here, while it still exists.
    void TearDown() override
    {
        GetFileSystem()->Unmount(&m_Handler);
        FileManager::SetFolderPath(FileManager::Folder::Bundle, nullptr);
        DataAsset::RemoveTestAssets();
        DataAsset::SetClassAvailable(true);
        SetConsolePrintHook(nullptr);
    }

    // The buffer is 100 bytes larger than the asset, so surplus bytes would show up in the
    // comparison. The two marker texts tell a failed open from a failed read.
    std::string ReadWhole(const char* path)
    {
        FileAccessor reader;
        if (!reader.Open(path, kFileOpenRead))
            return "<unopened>";
        std::string bytes(kIntroSize + 100, '\0');
        uint64_t count = 0;
        if (!reader.Read(bytes.size(), bytes.data(), &count))
            return "<unread>";
        bytes.resize(static_cast<size_t>(count));
        return bytes;
    }

    // Members are destroyed in reverse order, so the scope, declared first, outlives the handler
    // and the folder.
    FileSystemScope m_Scope;
    TempFolder m_Bundle;
    AssetCatalogFileSystemHandler m_Handler{"res:"};
    std::string m_Bytes;
};

TEST_P(AssetCatalogTest, ReadsAssetsByNameWithOrWithoutSlash)
{
    EXPECT_EQ(ReadWhole("res:intro.bytes"), m_Bytes);
    EXPECT_EQ(ReadWhole("res:/intro.bytes"), m_Bytes);

    FileAccessor reader;
    ASSERT_TRUE(reader.Open("res:intro.bytes", kFileOpenRead));
    EXPECT_EQ(reader.Size(), kIntroSize);
    std::string tail(1000, '\0');
    uint64_t count = 0;
    // Asks for 1000 bytes at 69700, where 300 are left: a short read succeeds and reports the true
    // count. The position then stands at the end, 70000.
    ASSERT_TRUE(reader.ReadAt(kIntroSize - 300, tail.size(), tail.data(), &count));
    EXPECT_EQ(count, 300u);
    EXPECT_EQ(tail.substr(0, 300), m_Bytes.substr(kIntroSize - 300));
    EXPECT_EQ(reader.Position(), kIntroSize);

    ASSERT_TRUE(reader.Seek(0, kFileSeekEnd));
    // The 99 shows that a read at the end really writes 0 to the count and still succeeds.
    count = 99;
    EXPECT_TRUE(reader.Read(10, tail.data(), &count));
    EXPECT_EQ(count, 0u);
    // An offset from the end counts backwards: 10 leads to 69990.
    ASSERT_TRUE(reader.Seek(10, kFileSeekEnd));
    EXPECT_EQ(reader.Position(), kIntroSize - 10);
    // These origins are accepted, but the offset 123 is ignored and the position goes to 0.
    for (int32_t origin : {0, 4})
    {
        EXPECT_TRUE(reader.Seek(123, origin));
        EXPECT_EQ(reader.Position(), 0u);
    }
    EXPECT_FALSE(reader.Seek(kIntroSize + 1, kFileSeekBegin));
    EXPECT_TRUE(reader.Close());
    // The accessor has closed the entry already, and a second close at the handler is refused.
    EXPECT_FALSE(m_Handler.Close(reader.GetEntry()));
}

TEST_P(AssetCatalogTest, MissingAssetsAndNamesOutsideTheCatalog)
{
    FileEntry missing("res:missing");
    EXPECT_EQ(missing.GetHandler(), &m_Handler);
    FileAccessor reader;
    EXPECT_FALSE(reader.Open(missing, kFileOpenRead));
    // A missing asset fails to open without leaving an error code in the entry.
    EXPECT_EQ(reader.GetEntry().GetErrorCode(), kFileErrorNone);
    EXPECT_EQ(missing.Size(), 0u);
    EXPECT_FALSE(missing.Exists());
    EXPECT_TRUE(FileEntry("res:intro.bytes").Exists());
    EXPECT_EQ(FileEntry("res:intro.bytes").Size(), kIntroSize);
    // "res:./intro.bytes" is refused although the asset itself exists, and "res:" has no name at
    // all.
    for (const char* path : {"res:../outside.bytes", "res:AssetCatalog/../../outside.bytes", "res:./intro.bytes", "res:"})
        EXPECT_FALSE(FileEntry(path).Exists()) << path;
    FileAccessor writer;
    EXPECT_FALSE(writer.Open("res:intro.bytes", kFileOpenWrite));
}

TEST_P(AssetCatalogTest, PlatformWithoutDataAssetsSaysSoOnEveryLookup)
{
    DataAsset::SetClassAvailable(false);
    s_Console.clear();
    // Installed after SetUp, so the expected list holds just the lines of the three lookups below:
    // Open, Exists and Size.
    SetConsolePrintHook(&RecordConsole);
    FileEntry entry("res:intro.bytes");
    FileAccessor reader;
    EXPECT_FALSE(reader.Open(entry, kFileOpenRead));
    EXPECT_FALSE(entry.Exists());
    EXPECT_EQ(entry.Size(), 0u);
    const std::string message = "Asset catalog file system is since iOS9 (path: \"intro.bytes\")";
    EXPECT_EQ(s_Console, (std::vector<std::string>{message, message, message}));
}

TEST_P(AssetCatalogTest, WriteTypeRequestsAreRefused)
{
    FileEntry entry("res:intro.bytes");
    FileEntry other("res:copy");
    FileString parent;
    FileEntryInfoList list;
    uint32_t counter = 0;
    struct Refusal
    {
        const char* name;
        bool answer;
        uint32_t code;
    };
    // The operation has already run when check is entered, as its answer is part of the argument.
    // The code is reset afterwards so that it cannot pass for the result of the next operation.
    auto check = [&](const Refusal& refusal)
    {
        SCOPED_TRACE(refusal.name);
        EXPECT_FALSE(refusal.answer);
        EXPECT_EQ(entry.GetErrorCode(), refusal.code);
        entry.SetErrorCode(kFileErrorNone);
    };
    check({"IsMarked", m_Handler.IsMarked(entry), kFileErrorNotSupported});
    check({"IsSymLink", m_Handler.IsSymLink(entry), kFileErrorNotSupported});
    // This one returns a time, not a bool, so "not zero" stands in for an answer that should be
    // false.
    check({"LastModified", !m_Handler.LastModified(entry).IsZero(), kFileErrorNotSupported});
    check({"IsLocked", m_Handler.IsLocked(entry), kFileErrorNotSupported});
    check({"Canonicalize", m_Handler.Canonicalize(entry, other), kFileErrorNotSupported});
    check({"Copy", m_Handler.Copy(entry, other), kFileErrorNotSupported});
    check({"Move", m_Handler.Move(entry, other), kFileErrorNotSupported});
    check({"IsAccessible", m_Handler.IsAccessible(entry, 0), kFileErrorNotSupported});
    check({"Touch", m_Handler.Touch(entry), kFileErrorNotSupported});
    check({"DeleteRecursive", m_Handler.DeleteRecursive(entry), kFileErrorNotSupported});
    // From here on the operations refuse without setting an error code.
    check({"Delete", m_Handler.Delete(entry, true), kFileErrorNone});
    check({"SetFlags", m_Handler.SetFlags(entry, 3, 3), kFileErrorNone});
    check({"CreateAsFile", m_Handler.CreateAsFile(entry), kFileErrorNone});
    check({"CreateAsDirectory", m_Handler.CreateAsDirectory(entry), kFileErrorNone});
    check({"IsDirectory", m_Handler.IsDirectory(entry), kFileErrorNone});
    check({"ParentPath", m_Handler.ParentPath("res:intro.bytes", parent), kFileErrorNone});
    check({"Enumerate", m_Handler.Enumerate(entry, list, true, &counter, 0), kFileErrorNone});
    // Lock is the exception and reports success.
    EXPECT_TRUE(m_Handler.Lock(entry, kFileLockExclusive));
    EXPECT_EQ(m_Handler.LastPathComponent("res:intro.bytes"), nullptr);
    EXPECT_STREQ(m_Handler.Name(), "AssetCatalog");
    EXPECT_TRUE(m_Handler.IsAbsolutePath("res:x"));
    EXPECT_EQ(m_Handler.ToAbsolutePath("intro.bytes"), FileString("res:/intro.bytes"));
    // The asset is still there after the refused delete and move.
    EXPECT_TRUE(FileEntry("res:intro.bytes").Exists());
}

INSTANTIATE_TEST_SUITE_P(Sources, AssetCatalogTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "InMemory" : "BundleFolder"; });
} // namespace
