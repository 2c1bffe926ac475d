#include "Runtime/Files/HandlerChain.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "tools/TestSupport/FilesTestSupport.h"

namespace
{
// A read-only member that has one path, as an archive would: it claims a size and
// a kind of its own and refuses every change.
class OnePathMember : public LocalFileSystemiPhone
{
public:
    OnePathMember(std::string path, uint64_t size, bool directory) : m_Path(std::move(path)), m_Size(size), m_Directory(directory) {}

    bool Exists(FileEntry& entry) override { return m_Path == entry.Path(); }
    uint64_t Size(FileEntry& entry) override { return Exists(entry) ? m_Size : 0; }
    bool IsDirectory(FileEntry& entry) override { return Exists(entry) && m_Directory; }
    bool Open(FileEntry&, uint32_t, uint32_t) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool CreateAsFile(FileEntry&) override { return false; }

private:
    std::string m_Path;
    uint64_t m_Size;
    bool m_Directory;
};

class HandlerChainTest : public ::testing::Test
{
protected:
    FileSystemScope m_Scope;
    TempFolder m_Temp;
};

TEST_F(HandlerChainTest, EmptyChainAnswersNothing)
{
    HandlerChain chain;
    FileEntry entry((m_Temp / "x").c_str());
    WriteFileBytes(m_Temp / "x", "abc");
    char buffer[4];
    uint64_t count = 0;
    FileString parent;
    FileEntryInfoList list;
    EXPECT_FALSE(chain.AcceptsPath("/x"));
    EXPECT_FALSE(chain.Open(entry, kFileOpenRead, 0));
    EXPECT_FALSE(chain.Exists(entry));
    EXPECT_FALSE(chain.IsDirectory(entry));
    EXPECT_EQ(chain.Size(entry), 0u);
    EXPECT_TRUE(chain.LastModified(entry).IsZero());
    EXPECT_FALSE(chain.Read(entry, 1, buffer, &count));
    EXPECT_TRUE(chain.Close(entry));
    EXPECT_FALSE(chain.ParentPath("/a/b", parent));
    EXPECT_EQ(chain.ToAbsolutePath("relative"), FileString("relative"));
    EXPECT_EQ(chain.LastPathComponent("/a/b"), nullptr);
    EXPECT_TRUE(chain.ReservedValue(entry).IsZero());
    EXPECT_FALSE(chain.Enumerate(entry, list, false, nullptr, 0));
    EXPECT_STREQ(chain.Name(), "Chain");
}

TEST_F(HandlerChainTest, MemberAddedLastAnswersFirst)
{
    std::string both = m_Temp / "both";
    std::string localOnly = m_Temp / "local";
    WriteFileBytes(both, "12345");
    WriteFileBytes(localOnly, "123");

    LocalFileSystemiPhone& local = *GetFileSystem()->GetLocalHandler();
    OnePathMember archive(both, 99, true);
    HandlerChain chain;
    chain.Add(&local);
    chain.Add(&archive);

    FileEntry shared(both.c_str());
    FileEntry deviceFile(localOnly.c_str());
    EXPECT_EQ(chain.Size(shared), 99u);
    EXPECT_TRUE(chain.IsDirectory(shared));
    EXPECT_TRUE(chain.Exists(deviceFile));
    EXPECT_EQ(chain.Size(deviceFile), 3u);
    EXPECT_FALSE(chain.IsDirectory(deviceFile));

    // The archive refuses; the device opens the file and takes the entry over.
    chain.Bind(deviceFile);
    ASSERT_EQ(deviceFile.GetHandler(), &chain);
    ASSERT_TRUE(chain.Open(deviceFile, kFileOpenRead, 0));
    EXPECT_EQ(deviceFile.GetHandler(), &local);
    EXPECT_EQ(deviceFile.GetIOHandler(), &local);
    char buffer[8] = {};
    uint64_t read = 0;
    EXPECT_TRUE(deviceFile.GetIOHandler()->Read(deviceFile, 8, buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "123");
    EXPECT_TRUE(local.Close(deviceFile));

    // Write-type requests that the archive refuses reach the device.
    FileEntry created((m_Temp / "created").c_str());
    EXPECT_TRUE(chain.CreateAsFile(created));
    EXPECT_TRUE(chain.Delete(created, false));
    EXPECT_FALSE(PathExists(m_Temp / "created"));

    EXPECT_FALSE(chain.Touch(deviceFile)) << "the chain never touches, whatever its members could do";
    EXPECT_EQ(chain.ToAbsolutePath("/abs"), FileString("/abs"));
    EXPECT_STREQ(chain.LastPathComponent("/a/b"), "b");
}

TEST_F(HandlerChainTest, EveryMemberEnumeratesIntoTheSameList)
{
    WriteFileBytes(m_Temp / "one", "1");
    LocalFileSystemiPhone& local = *GetFileSystem()->GetLocalHandler();
    LocalFileSystemiPhone second;
    HandlerChain chain;
    chain.Add(&local);
    chain.Add(&second);

    FileEntry folder(m_Temp.Path().c_str());
    FileEntryInfoList list;
    EXPECT_TRUE(chain.Enumerate(folder, list, false, nullptr, 0));
    ASSERT_EQ(list.size(), 2u) << "duplicates are not merged";
    EXPECT_STREQ(list[0].m_Path, list[1].m_Path);

    FileEntry missing((m_Temp / "missing").c_str());
    EXPECT_FALSE(chain.Enumerate(missing, list, false, nullptr, 0));
}
} // namespace
