#include <gtest/gtest.h>
#include <string>

#include "Runtime/Files/FileSystem.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/Tests/Common/SerializeTestClasses.h"
#include "Runtime/Serialize/Tests/Common/SerializeTestSupport.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
const bool s_FileRoundTripEnvironment = (InstallSerializeTestEnvironment(), true);

// The object is stored behind a prefix that puts its start and its fields across
// the edges of the cacher's 64-byte blocks; the blocks come from the read thread.
TEST(FileRoundTrip, ObjectReadsBackFromAFileAtAnOffset)
{
    FileSystemScope fileSystem;
    TempFolder temp;
    CreateAsyncReadManager();

    TestObject written = TestObject::Filled();
    const std::string object = WriteBytes(written);
    const uint64_t kPrefix = 52; // a multiple of 4, as alignment is by absolute position
    WriteFileBytes(temp / "objects.bin", PatternBytes(kPrefix, 4) + object + PatternBytes(30, 5));
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    {
        LogCapture log;
        FileCacherRead cacher((temp / "objects.bin").c_str(), 64);
        TestObject streamed;
        EXPECT_EQ(StreamRead<StreamReadTransfer>(streamed, cacher, kPrefix, object.size()), kPrefix + object.size());
        EXPECT_TRUE(streamed == written);

        RegisterFieldRename("TestObject", "m_Name", "m_Title");
        TestObjectChanged converted;
        ConvertingRead(converted, tree, cacher, kPrefix, object.size());
        EXPECT_EQ(converted.m_Count, float(written.m_Count));
        EXPECT_EQ(converted.m_Title, written.m_Name);
        EXPECT_EQ(converted.m_Nested.m_Tags, written.m_Nested.m_Tags);
        EXPECT_TRUE(log.Entries().empty());
    }
    DestroyAsyncReadManager();
}
} // namespace
