// The stored form: the writer's bytes, the header rules, the legacy signatures and
// the primitives' results.

#include <gtest/gtest.h>

#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/Archive/Internal/ArchiveMemoryFile.h"
#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"
#include "tools/TestSupport/LogRecorder.h"
#include "Runtime/Files/FileEntry.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
// Checks the stored form from both sides: the bytes and block records that ArchiveStorageWriter
// produces, and how ArchiveHeader, ReadArchiveSignature and ArchiveStorageReader take current and
// legacy archives apart. The writer is used in the order Begin, BeginBlock, AddData and AddNode,
// Finish, and adding data without BeginBlock is an error of its own. The signature and legacy
// tests work on bytes in memory, most of them from the Build functions, and
// LegacyArchiveTest::ExpectFiles reads the listed files back through the reader. Opening and
// signature reading answer 0 on success, while 1 and -1 are separate failures that the tests tell
// apart.
class ArchiveWriterTest : public ::testing::Test
{
protected:
    ArchiveFileSystemScope m_Files;
    TempFolder m_Temp;
};

// Integers are stored big-endian. The header takes 8 + 4 + 6 + 8 bytes up to the total size, then
// 8 and 12 more, which makes 46. The data brings that to 49, where the tables start: 16 for the
// hash, 4 + 10 for one block and 4 + 22 for one node, 56 in all. 49 + 56 = 105, the stored total
// size.
TEST_F(ArchiveWriterTest, WritesTheHundredAndFiveByteExample)
{
    const std::string path = m_Temp / "example.korva";
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Begin(path.c_str()));
    // A streamed block, here with chunk size 0: all data goes into one record, whose two sizes are
    // both 3 because nothing is compressed.
    ASSERT_TRUE(writer.BeginBlock(true, kCompressionNone, 0, 0));
    ASSERT_TRUE(writer.AddData("abc", 3));
    ASSERT_TRUE(writer.AddNode("x", kArchiveNodeFlagSerializedFile, 0, 3));
    // A start value other than 0 shows that Finish really sets the checksum.
    uint32_t checksum = 1;
    ASSERT_TRUE(writer.Finish(&checksum));
    EXPECT_EQ(0u, checksum);

    // clang-format off
    const Bytes expected = {
        'K', 'o', 'r', 'v', 'a', 'F', 'S', 0, 0, 0, 0, 6, '5', '.', 'x', '.', 'x', 0, '5', '.', '5', '.', '1', 'p', '1', 0,
        0, 0, 0, 0, 0, 0, 0, 105, // total size
        0, 0, 0, 56, 0, 0, 0, 56, 0, 0, 0, 0xC0, // blocks-info sizes and flags
        'a', 'b', 'c', // the data
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // hash
        0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0x40, // one block: 3, 3, streamed
        0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 4, 'x', 0, // one node
    };
    // clang-format on
    EXPECT_EQ(expected, ReadWholeFile(path));
}

TEST_F(ArchiveWriterTest, EmptyBlockWithOneNodeHasNoBlockRecords)
{
    const std::string path = m_Temp / "empty.korva";
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Begin(path.c_str()));
    // No data follows, so the open block leaves no record behind and the block count is 0.
    ASSERT_TRUE(writer.BeginBlock(false, kCompressionLz4, 5, 131072));
    ASSERT_TRUE(writer.AddNode("node", 0, 0, 0));
    ASSERT_TRUE(writer.Finish(nullptr));
    EXPECT_TRUE(writer.GetBlocksInfo().m_Blocks.empty());
    // 49 bytes: hash 16, block count 4, node count 4, and 25 for the node, which are offset 8,
    // size 8, flags 4 and "node" with its NUL 5. With the 46-byte header the file has 95 bytes.
    const uint64_t section = 20 + 4 + 4 + 21;
    EXPECT_EQ(section, writer.GetHeader().m_BlocksInfoSize);
    EXPECT_EQ(46 + section, writer.GetHeader().m_TotalSize);
    EXPECT_EQ(46 + section, ReadWholeFile(path).size());
}

TEST_F(ArchiveWriterTest, ChunksThatDoNotShrinkAreStored)
{
    const std::string path = m_Temp / "mixed.korva";
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Begin(path.c_str()));
    ASSERT_TRUE(writer.BeginBlock(false, kCompressionLz4, 5, 65536));
    const Bytes text = MakeTextBytes(65536, 1);
    const Bytes noise = MakeNoiseBytes(65536, 2);
    // Pieces of odd sizes cross the chunk boundaries; whole chunks go straight from here.
    ASSERT_TRUE(writer.AddData(text.data(), 1000));
    // 1000 + 64536 fills the first chunk exactly. The noise is the second chunk, and the last 10
    // bytes stay below the chunk size until Finish closes them as a short third block.
    ASSERT_TRUE(writer.AddData(text.data() + 1000, text.size() - 1000));
    ASSERT_TRUE(writer.AddData(noise.data(), noise.size()));
    ASSERT_TRUE(writer.AddData(text.data(), 10));
    ASSERT_TRUE(writer.Finish(nullptr));
    const auto& blocks = writer.GetBlocksInfo().m_Blocks;
    ASSERT_EQ(3u, blocks.size());
    EXPECT_EQ(kCompressionLz4, blocks[0].CompressionType());
    EXPECT_LT(blocks[0].m_CompressedSize, 65536u);
    // Stored means type none with both sizes equal, although BeginBlock asked for LZ4. A reader
    // has to go by the type of each block.
    EXPECT_EQ(kCompressionNone, blocks[1].CompressionType());
    EXPECT_EQ(65536u, blocks[1].m_CompressedSize);
    EXPECT_EQ(10u, blocks[2].m_UncompressedSize);

    int result;
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    ASSERT_EQ(0, reader->Initialize(path.c_str(), 0));
    Bytes stream;
    // Reads across all three blocks, 65536 + 65536 + 10 = 131082 bytes, and so passes from LZ4 to
    // stored data and back.
    ASSERT_TRUE(ReadStream(*reader, stream));
    Bytes expected = text;
    expected.insert(expected.end(), noise.begin(), noise.end());
    expected.insert(expected.end(), text.begin(), text.begin() + 10);
    EXPECT_EQ(expected, stream);
    reader->ReleaseFile();
    reader->Release();
    (void)result;
}

TEST_F(ArchiveWriterTest, NodesMustBeUniqueAndApart)
{
    struct Case
    {
        const char* path;
        uint64_t offset;
        uint64_t size;
        bool added;
        const char* message;
    };
    // The rows share one writer, so their order counts. "a" covers bytes 0 to 9 and "b" 10 to 19;
    // touching is allowed. The second "a" at 30 overlaps nothing and fails by its name alone. "c"
    // would take bytes 9 and 10, hitting both nodes, and the message names "a". "d" has no bytes
    // and is accepted.
    const Case cases[] = {
        {"a", 0, 10, true, nullptr},
        {"b", 10, 10, true, nullptr},
        {"a", 30, 1, false, "Node 'a' already exists in the archive"},
        {"c", 9, 2, false, "Node 'c' overlaps with existing node 'a' in the archive"},
        {"d", 20, 0, true, nullptr},
    };
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Begin((m_Temp / "nodes.korva").c_str()));
    ASSERT_TRUE(writer.BeginBlock(false, kCompressionNone, 0, 1024));
    for (const Case& c : cases)
    {
        // A new recorder for each row, so its size counts that row's messages alone: none when the
        // node is added, one when it is refused.
        LogRecorder log;
        EXPECT_EQ(c.added, writer.AddNode(c.path, 0, c.offset, c.size)) << c.path;
        EXPECT_EQ(c.message != nullptr ? 1 : 0, int(log.Size())) << c.path;
        if (c.message != nullptr)
        {
            EXPECT_EQ(1, log.Count(c.message, kLogTypeError));
        }
    }
}

TEST_F(ArchiveWriterTest, UsesItsFailuresToNameTheArchive)
{
    LogRecorder log;
    // Neither Begin nor BeginBlock has run, so AddData must refuse with false and an error.
    ArchiveStorageWriter unbegun;
    EXPECT_FALSE(unbegun.AddData("x", 1));
    EXPECT_EQ(1, log.Count("BeginBlock must be called before adding any data to the archive ''!", kLogTypeError));
    ArchiveStorageWriter writer;
    // Begin does not create the missing folder, and its message gives the path although no file
    // was opened.
    const std::string path = m_Temp / "missing-folder/x.korva";
    EXPECT_FALSE(writer.Begin(path.c_str()));
    EXPECT_EQ(1, log.Count("Unable to open archive file for writing: '" + path + "'", kLogTypeError));
}

TEST(ArchiveHeaderRules, SizesAndOffsets)
{
    // One header is changed step by step, and each group of checks builds on the one before. 46 is
    // the header size of the 105-byte example.
    ArchiveHeader header;
    EXPECT_EQ(46u, header.HeaderSize());
    // With the tables in front, 46 + 56 = 102 is both their end and the start of the data.
    header.m_BlocksInfoStoredSize = 56;
    EXPECT_EQ(46, header.BlocksInfoOffset());
    EXPECT_EQ(46u + 56, header.DataOffset());
    EXPECT_EQ(46u + 56, header.InfoEndOffset());
    header.m_Flags = kArchiveFlagBlocksInfoAtEnd;
    // Tables at the end are found by counting back from the total size. Until that is set, the
    // offset is -1 and the end is 0.
    EXPECT_EQ(-1, header.BlocksInfoOffset());
    EXPECT_EQ(0u, header.InfoEndOffset());
    header.m_TotalSize = 105;
    // 105 - 56 = 49, as in the written example. The data now follows the header directly, at 46.
    EXPECT_EQ(49, header.BlocksInfoOffset());
    EXPECT_EQ(46u, header.DataOffset());
    EXPECT_EQ(105u, header.InfoEndOffset());
    header.m_Flags |= kArchiveFlagLegacyWebHeader;
    // 5 and 7 are the lengths of the strings "5.x.x" and "5.5.1p1" in the example's header. With
    // this flag the header has 48 bytes, two more than without it.
    EXPECT_EQ(36u + 5 + 7, header.HeaderSize());
}

// Runs both classifiers over the same bytes, served as a file from memory. The memory file and the
// adapter are declared before the accessor and so outlive it.
int ReadSignatureOf(const Bytes& bytes, ArchiveHeader& header, bool& isArchive)
{
    ArchiveMemoryFile memory(bytes.data(), bytes.size());
    ArchiveFileAdapter adapter(&memory, MemLabel::File, false);
    FileAccessor file;
    file.Open(adapter.MakeEntry(), 0);
    const int result = ReadArchiveSignature(file, header);
    file.Seek(0, 1);
    isArchive = IsArchiveFile(file);
    return result;
}

TEST(ArchiveSignatures, ClassifiesEachSignature)
{
    struct Case
    {
        Bytes bytes;
        int result;
        bool isArchive;
        const char* signature;
        uint32_t flags;
    };
    // Adds the NUL that ends a signature, then the bytes behind it.
    const auto text = [](const std::string& s, Bytes tail = {})
    {
        Bytes b(s.begin(), s.end());
        b.push_back(0);
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    // After "KorvaWeb" the next four bytes decide: 6 makes it a "KorvaFS" archive with flags
    // 0x100, 3 leaves it "KorvaWeb", and two bytes are too few to tell, which gives 1. "Kor" could
    // still grow into a signature and gives 1 as well, while "Korva" closed by its NUL cannot and
    // gives -1.
    const Case cases[] = {
        {text("KorvaFS"), 0, true, "KorvaFS", 0x7F},
        {text("KorvaRaw"), 0, true, "KorvaRaw", 0x40},
        {text("KorvaArchive"), 0, true, "KorvaArchive", 0x40},
        {text("KorvaWeb", {0, 0, 0, 6}), 0, true, "KorvaFS", 0x100},
        {text("KorvaWeb", {0, 0, 0, 3}), 0, true, "KorvaWeb", 0},
        {text("KorvaWeb", {0, 0}), 1, true, "", 0},
        {text("Korva"), -1, false, "", 0},
        {text("KorvaArchiveLonger"), -1, false, "", 0},
        {Bytes{'K', 'o', 'r'}, 1, false, "", 0},
        // A signature that ends at the end of the file, without its NUL, is
        // recognised, though the header cannot be read.
        {Bytes{'K', 'o', 'r', 'v', 'a', 'F', 'S'}, 1, true, "", 0},
        {Bytes{'K', 'o', 'r', 'v', 'a', 'W', 'e', 'b'}, 1, true, "", 0},
        {Bytes{}, 1, false, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.signature);
        ArchiveHeader header;
        header.m_Signature = "";
        // Preset so that a change can be seen: "KorvaFS" leaves 0x7F standing, and the other
        // recognised signatures write their own value.
        header.m_Flags = 0x7F;
        bool isArchive = false;
        EXPECT_EQ(c.result, ReadSignatureOf(c.bytes, header, isArchive));
        EXPECT_EQ(c.isArchive, isArchive);
        // Signature and flags are compared after a success alone; in the other rows those two
        // columns are not looked at.
        if (c.result == 0)
        {
            EXPECT_EQ(c.signature, header.m_Signature);
            EXPECT_EQ(c.flags, header.m_Flags);
        }
    }
}

class LegacyArchiveTest : public ::testing::Test
{
protected:
    // "level0" has no extension and still gets flag 4, while ".ASSETS" misses it by its case. The
    // contents add up to 580 bytes, which keeps the 7-byte reads below within the stream.
    const std::vector<LegacyFile> m_Files = {
        {"level0", MakeTextBytes(300, 1)},           {"sharedassets0.assets", MakeTextBytes(200, 2)},
        {"data.sharedAssets", MakeTextBytes(20, 3)}, {"Textures/a.ASSETS", MakeTextBytes(10, 4)},
        {"dir.v1/readme.txt", MakeTextBytes(50, 5)},
    };
    // The expected flags of the files above: by extension, case-sensitively.
    const std::vector<uint32_t> m_Flags = {4, 4, 4, 0, 0};

    // Compares by index, so the reader must list the files in the order they were given. A failed
    // ASSERT leaves this helper but not the test that called it.
    void ExpectFiles(ArchiveStorageReader& reader)
    {
        const ArchiveNodeList& nodes = reader.GetNodes();
        ASSERT_EQ(m_Files.size(), nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            SCOPED_TRACE(m_Files[i].path);
            EXPECT_EQ(m_Files[i].path, nodes[i].m_Path.c_str());
            EXPECT_EQ(m_Files[i].data.size(), nodes[i].m_Size);
            Bytes got(size_t(nodes[i].m_Size));
            uint64_t read = 0;
            ASSERT_TRUE(reader.Read(nodes[i].m_Offset, got.size(), got.data(), &read));
            EXPECT_EQ(m_Files[i].data, got);
        }
    }
};

TEST_F(LegacyArchiveTest, RawArchiveListsItsFilesWithFlagsByExtension)
{
    int result;
    const Bytes bytes = BuildKorvaRaw(m_Files);
    ArchiveStorageReader* reader = OpenReaderOverBytes(bytes, result);
    ASSERT_EQ(0, result);
    // The directory of a raw archive is known right after opening; no stream data has to be read
    // first.
    EXPECT_TRUE(reader->IsDirectoryKnown());
    ExpectFiles(*reader);
    for (size_t i = 0; i < m_Flags.size(); ++i)
        EXPECT_EQ(m_Flags[i], reader->GetNodes()[i].m_Flags) << m_Files[i].path;
    // All five files lie in one streamed block.
    ASSERT_EQ(1u, reader->GetBlocksInfo().m_Blocks.size());
    EXPECT_TRUE(reader->GetBlocksInfo().m_Blocks[0].IsStreamed());
    reader->ReleaseFile();
    reader->Release();
}

TEST_F(LegacyArchiveTest, WebArchiveGathersItsDirectoryFromTheStream)
{
    int result;
    const Bytes bytes = BuildKorvaWeb(m_Files);
    ArchiveStorageReader* reader = OpenReaderOverBytes(bytes, result);
    ASSERT_EQ(0, result);
    // The directory is part of the compressed stream, so opening finds no nodes yet.
    EXPECT_FALSE(reader->IsDirectoryKnown());
    EXPECT_TRUE(reader->GetNodes().empty());
    EXPECT_TRUE(reader->HasStreamedCompressedBlocks());
    // The converter reads the stream from its start in pieces.
    Bytes piece(7);
    uint64_t read = 0;
    // Reads on without gaps from 0 until the directory is complete; 7-byte pieces can split its
    // fields. The limit of 512 ends the loop if that does not happen, and the last piece, 511 to
    // 517, still lies inside the stream.
    for (uint64_t at = 0; at < 512 && !reader->IsDirectoryKnown(); at += piece.size())
        ASSERT_TRUE(reader->Read(at, piece.size(), piece.data(), &read));
    EXPECT_TRUE(reader->IsDirectoryKnown());
    // Goes back to offsets that may already have been passed, so the reader must serve earlier
    // parts of the stream again.
    ExpectFiles(*reader);
    reader->ReleaseFile();
    reader->Release();
}

TEST_F(LegacyArchiveTest, LegacyArchiveOfVersionFiveReadsItsTables)
{
    int result;
    const Bytes bytes = BuildKorvaArchive(m_Files);
    ArchiveStorageReader* reader = OpenReaderOverBytes(bytes, result);
    ASSERT_EQ(0, result);
    // The nodes are there straight after opening, without the reading loop that the web form
    // needs.
    ExpectFiles(*reader);
    reader->ReleaseFile();
    reader->Release();
}

// The legacy tables' offsets count from the archive's start, as the data's do.
TEST_F(LegacyArchiveTest, LegacyArchivesReadAtAStartOffset)
{
    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"raw", BuildKorvaRaw(m_Files)},
        {"web", BuildKorvaWeb(m_Files)},
        {"archive", BuildKorvaArchive(m_Files)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // 777 filler bytes stand in front, so an offset counted from the start of the file would
        // land in the wrong place.
        Bytes placed(777, 0xA5);
        placed.insert(placed.end(), c.bytes.begin(), c.bytes.end());
        ArchiveStorageReader* reader = new ArchiveStorageReader();
        ASSERT_EQ(0, reader->Open(MakeArchiveMemoryEntry(placed.data(), placed.size()), 777));
        Bytes piece(7);
        uint64_t read = 0;
        // Does work for the web form; where the directory is known from opening, the loop ends
        // before its first read.
        for (uint64_t at = 0; at < 512 && !reader->IsDirectoryKnown(); at += piece.size())
            ASSERT_TRUE(reader->Read(at, piece.size(), piece.data(), &read));
        ExpectFiles(*reader);
        reader->ReleaseFile();
        reader->Release();
    }
}

TEST_F(LegacyArchiveTest, HeaderEdgeCases)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        int result;
    };
    // Both failure values occur: 1 for the pair limit and -1 for the other two rows.
    const Case cases[] = {
        {"pair limit above the pair count", BuildKorvaRaw(m_Files, 3, 2), 1},
        {"legacy archive of version 4", BuildKorvaArchive(m_Files, 4), -1},
        // Its stated end cuts the directory, which a copy of the archive would lose.
        {"raw directory past the stated end", BuildKorvaRaw(m_Files, 3, 1, true, 4), -1},
    };
    for (const Case& c : cases)
    {
        int result;
        ArchiveStorageReader* reader = OpenReaderOverBytes(c.bytes, result);
        EXPECT_EQ(c.result, result) << c.name;
        // Opening failed, so there is a reader to release but no ReleaseFile before it.
        reader->Release();
    }
    // No size pairs: one empty block, and so an empty stream that nothing reads.
    int result;
    const Bytes bytes = BuildKorvaRaw({}, 3, 0, false);
    ArchiveStorageReader* reader = OpenReaderOverBytes(bytes, result);
    ASSERT_EQ(0, result);
    ASSERT_EQ(1u, reader->GetBlocksInfo().m_Blocks.size());
    EXPECT_EQ(0u, reader->GetBlocksInfo().m_Blocks[0].m_UncompressedSize);
    uint8_t byte;
    uint64_t read;
    // Even a request for 0 bytes fails, because offset 0 is already the end of this stream.
    EXPECT_FALSE(reader->Read(0, 0, &byte, &read));
    reader->ReleaseFile();
    reader->Release();
}
} // namespace
