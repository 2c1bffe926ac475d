// The reader over well-formed and corrupt archives: block lookup, the corruption
// table, the read-ahead estimate and the block cache's windows.

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"
#include "tools/TestSupport/LogRecorder.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
constexpr uint16_t kStreamed = kArchiveBlockFlagStreamed;

// Ties a reader to the bytes it was opened over. A test must look at m_Result before it calls
// Read, because a failed open leaves a reader that can only be released.
struct OpenedReader
{
    // The reader is opened over the member copy, not the argument, so a temporary such as
    // builder.Build() can be passed. The copy is made first and is destroyed only after the
    // destructor has let go of the reader.
    explicit OpenedReader(const Bytes& bytes) : m_Bytes(bytes) { m_Reader = OpenReaderOverBytes(m_Bytes, m_Result); }
    ~OpenedReader()
    {
        if (m_Result == 0)
            m_Reader->ReleaseFile();
        m_Reader->Release();
    }
    // Shrinks out to the count the reader reports, so a short read shows up as a smaller buffer.
    // The zero fill beforehand keeps bytes of an earlier read from passing as new ones.
    bool Read(uint64_t position, uint64_t size, Bytes& out)
    {
        out.assign(size_t(size), 0);
        uint64_t got = 0;
        const bool ok = m_Reader->Read(position, size, out.data(), &got);
        out.resize(size_t(got));
        return ok;
    }

    Bytes m_Bytes;
    int m_Result;
    ArchiveStorageReader* m_Reader;
};

// Three blocks of different kinds, an empty block between them, and a node over all.
KorvaFSBuilder ThreeBlocks(const Bytes& a, const Bytes& b, const Bytes& c)
{
    KorvaFSBuilder builder;
    builder.blocks.push_back({uint32_t(a.size()), kCompressionNone, a});
    // The empty block shares its start offset with the next one, so a lookup by position has to
    // step past it to reach the data.
    builder.blocks.push_back({0, kCompressionLz4, {}});
    builder.blocks.push_back({uint32_t(b.size()), kCompressionLz4, CompressLz4(b)});
    builder.blocks.push_back({uint32_t(c.size()), uint16_t(kCompressionLzma | kStreamed), CompressLzma(c)});
    builder.nodes.push_back({"all", 0, a.size() + b.size() + c.size(), 0});
    return builder;
}

TEST(ArchiveReader, ReadsAcrossBlocksAndStopsAtTheStreamEnd)
{
    const Bytes a = MakeTextBytes(1000, 1), b = MakeTextBytes(70000, 2), c = MakeTextBytes(150000, 3);
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    all.insert(all.end(), c.begin(), c.end());
    for (bool atEnd : {true, false})
    {
        for (int compression : {0, 2})
        {
            SCOPED_TRACE(testing::Message() << "end " << atEnd << " section compression " << compression);
            KorvaFSBuilder builder = ThreeBlocks(a, b, c);
            builder.blocksInfoAtEnd = atEnd;
            builder.blocksInfoCompression = compression;
            OpenedReader opened(builder.Build());
            ASSERT_EQ(0, opened.m_Result);
            // 1000 + 0 + 70000 + 150000 gives 221000: the length counts uncompressed bytes, and
            // the empty block adds nothing.
            EXPECT_EQ(all.size(), opened.m_Reader->GetDataStreamLength());
            Bytes got;
            // One read that spans every block, the empty one included.
            ASSERT_TRUE(opened.Read(500, all.size() - 600, got));
            EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin() + 500));
            EXPECT_EQ(all.size() - 600, got.size());
            // Running over the end is no failure: the read succeeds and reports the 10 bytes that
            // were left of the 100 asked for.
            ASSERT_TRUE(opened.Read(all.size() - 10, 100, got));
            EXPECT_EQ(10u, got.size());
            // A read of no bytes succeeds inside the stream, here right at the empty block's
            // offset, but fails once the position equals the stream length.
            ASSERT_TRUE(opened.Read(1000, 0, got));
            EXPECT_FALSE(opened.Read(all.size(), 0, got));
            EXPECT_FALSE(opened.Read(all.size() + 5, 1, got));
        }
    }
}

TEST(ArchiveReader, ReadsOfWholeBlocksDecodeStraightIntoTheBufferAndPartialOnesUseTheCache)
{
    const Bytes a = MakeTextBytes(70000, 3);
    const Bytes b = MakeTextBytes(50000, 4);
    KorvaFSBuilder builder;
    builder.blocks.push_back({uint32_t(a.size()), kCompressionLz4, CompressLz4(a)});
    builder.blocks.push_back({uint32_t(b.size()), kCompressionLzma, CompressLzma(b)});
    OpenedReader opened(builder.Build());
    ASSERT_EQ(0, opened.m_Result);
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    Bytes got;
    // Both blocks whole, twice: nothing enters the cache.
    for (int pass = 0; pass < 2; ++pass)
    {
        ASSERT_TRUE(opened.Read(0, all.size(), got));
        EXPECT_EQ(all, got);
    }
    // Two blocks in each of two passes make four direct decodes. A cache hit in the second pass
    // would leave this at two.
    EXPECT_EQ(4u, opened.m_Reader->GetDirectBlockDecodeCount());
    EXPECT_EQ(0u, opened.m_Reader->GetWholeBlockDecodeCount());
    // The second half of the first block and the start of the second.
    ASSERT_TRUE(opened.Read(35000, 40000, got));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin() + 35000));
    // The read covers bytes 35000 to 75000, which is the last 35000 of the first block and the
    // first 5000 of the second. Neither is whole, so each is decoded once through the cache.
    EXPECT_EQ(2u, opened.m_Reader->GetWholeBlockDecodeCount());
    // The block the cache holds now (the last one it decoded), read whole, is
    // copied from the cache.
    ASSERT_TRUE(opened.Read(a.size(), b.size(), got));
    EXPECT_EQ(b, got);
    // Both counters stand still, which proves the copy: a direct decode would give 5 here, and
    // another cache decode would give 3 below.
    EXPECT_EQ(4u, opened.m_Reader->GetDirectBlockDecodeCount());
    EXPECT_EQ(2u, opened.m_Reader->GetWholeBlockDecodeCount());
}

TEST(ArchiveReader, StreamedWindowsMoveForwardAndRestartFromTheBlockStart)
{
    const Bytes c = MakeTextBytes(300000, 9);
    KorvaFSBuilder builder;
    builder.blocks.push_back({uint32_t(c.size()), uint16_t(kCompressionLzma | kStreamed), CompressLzma(c)});
    OpenedReader opened(builder.Build());
    ASSERT_EQ(0, opened.m_Result);
    Bytes got;
    // Front to back in 4 KiB reads: each of the five windows is decoded once.
    for (uint64_t at = 0; at < c.size(); at += 4096)
    {
        // The last read starts at 299008 and comes back with 992 bytes, so the comparison follows
        // the length of got and not 4096.
        ASSERT_TRUE(opened.Read(at, 4096, got)) << at;
        EXPECT_TRUE(std::equal(got.begin(), got.end(), c.begin() + long(at))) << at;
    }
    // 300000 bytes in windows of 64 KiB round up to five. A higher count would mean that small
    // forward reads decode a window again.
    EXPECT_EQ(5u, opened.m_Reader->GetWindowDecodeCount());
    // Behind the window: a fresh decode from the block's first byte.
    ASSERT_TRUE(opened.Read(100, 10, got));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), c.begin() + 100));
    // Offset 100 lies in the first window, so going back costs a single decode. A target further
    // into the block would also need the windows before it.
    EXPECT_EQ(6u, opened.m_Reader->GetWindowDecodeCount());
    EXPECT_EQ(0u, opened.m_Reader->GetWholeBlockDecodeCount());
}

TEST(ArchiveReader, CutAtEveryByteOfHeaderAndTablesIsTruncatedAndQuiet)
{
    // In the end layout every cut loses tables; in the front layout a cut in the data
    // leaves stored blocks the file cannot hold. Both are truncation, never corruption.
    const Bytes a = MakeTextBytes(300, 1), b = MakeTextBytes(500, 2), c = MakeTextBytes(400, 3);
    for (bool atEnd : {true, false})
    {
        KorvaFSBuilder builder = ThreeBlocks(a, b, c);
        builder.blocksInfoAtEnd = atEnd;
        const Bytes bytes = builder.Build();
        LogRecorder log;
        for (size_t cut = 0; cut < bytes.size(); ++cut)
        {
            OpenedReader opened(Bytes(bytes.begin(), bytes.begin() + long(cut)));
            // Result 1 means that the data ends too soon and -1 that it is corrupt. The loop
            // starts with an empty file and stops one byte short of the full one.
            EXPECT_EQ(1, opened.m_Result) << "cut at " << cut << (atEnd ? " (end layout)" : " (front layout)");
        }
        // Truncation must not log, unlike the corrupt tables in the next test, which log one error
        // each.
        EXPECT_EQ(0u, log.Size());
        // The uncut bytes must open, or the loop above would prove nothing about the cuts.
        OpenedReader whole(bytes);
        EXPECT_EQ(0, whole.m_Result);
    }
}

// Each case breaks one claim of an otherwise well-formed archive, through an override of the
// builder or a bad node, and must give -1 with a single logged error.
TEST(ArchiveReader, CorruptTablesAreRefused)
{
    const Bytes a = MakeTextBytes(100, 1);
    struct Case
    {
        const char* name;
        KorvaFSBuilder builder;
        bool logged;
    };
    std::vector<Case> cases;
    {
        KorvaFSBuilder b;
        b.blocks.push_back({uint32_t(a.size()), 0, a});
        b.version = 7;
        cases.push_back({"version 7", b, true});
    }
    {
        KorvaFSBuilder b;
        b.blocks.push_back({uint32_t(a.size()), 0, a});
        // The section is plain here, so its stored size cannot rightly exceed its uncompressed
        // size. The two numbers differ by one to hit the edge of that check.
        b.blocksInfoStoredSizeOverride = 1000;
        b.blocksInfoSizeOverride = 999;
        cases.push_back({"stored size above the blocks-info size", b, true});
    }
    {
        KorvaFSBuilder b;
        // Without blocks and directory the section is 16 bytes and the count, 20 in all, yet it
        // claims 2147483647 entries of 10 bytes.
        b.blockCountOverride = 0x7FFFFFFF;
        b.withDirectory = false;
        cases.push_back({"block count 0x7FFFFFFF", b, true});
    }
    {
        KorvaFSBuilder b;
        b.blocks.push_back({uint32_t(a.size()), 0, a});
        b.blocksInfoAtEnd = false;
        // The header takes 46 bytes, so a total of 60 leaves 14 for a section that needs at least
        // 30. The front layout places that section straight behind the header.
        b.totalSizeOverride = 60;
        cases.push_back({"section beyond the total size", b, true});
    }
    {
        KorvaFSBuilder b;
        // The fourth value is the stored size written to the table. It claims 256 MiB while the
        // data section holds 100 bytes.
        b.blocks.push_back({uint32_t(a.size()), 0, a, 0x10000000});
        cases.push_back({"stored sizes beyond the data section", b, true});
    }
    {
        KorvaFSBuilder b;
        b.blocks.push_back({uint32_t(a.size()), 0, a});
        b.blocksInfoCompression = kCompressionLz4;
        // The LZ4 data itself is valid. Only the length after decoding gives the mismatch away.
        b.blocksInfoSizeOverride = 10000;
        cases.push_back({"section that decompresses to another length", b, true});
    }
    {
        KorvaFSBuilder b;
        b.blocks.push_back({uint32_t(a.size()), 0, a});
        // The offset is 2^64 - 6, so adding 10 wraps round to 4. A check that only compared the
        // sum with the stream's 100 bytes would let this node pass.
        b.nodes.push_back({"wrap", ~0ull - 5, 10, 0});
        cases.push_back({"node range that wraps around", b, true});
    }
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogRecorder log;
        const Bytes bytes = c.builder.Build();
        OpenedReader opened(bytes);
        EXPECT_EQ(-1, opened.m_Result);
        EXPECT_EQ(c.logged ? 1 : 0, log.CountContaining("Unable to read header from archive file: ", kLogTypeError));
    }
    // The count claim is caught in a 100-byte file before anything is sized from it.
    KorvaFSBuilder b;
    b.blockCountOverride = 0x7FFFFFFF;
    b.withDirectory = false;
    Bytes bytes = b.Build();
    bytes.resize(100, 0);
    OpenedReader opened(bytes);
    EXPECT_EQ(-1, opened.m_Result);
}

// The tables of these archives agree with their data, so each one opens. The fault lies inside a
// block and can only show when a read decodes it.
TEST(ArchiveReader, CorruptBlocksFailTheirReads)
{
    Bytes tenBytes(10, 0x1F);
    // Noise hardly shrinks, so the compressed form stays near 300000 bytes and its first 100000
    // hold only part of the block.
    const Bytes lzmaNoise = CompressLzma(MakeNoiseBytes(300000, 5));
    struct Case
    {
        const char* name;
        TestBlock block;
    };
    // The streamed LZ4 case carries valid LZ4 data of the right length, so it is the pairing of
    // that type with the streamed flag that has to fail.
    const Case cases[] = {
        {"LZ4 block claiming 4 GiB from 10 bytes", {0xFFFFFFFFu, kCompressionLz4, tenBytes}},
        {"3-byte LZMA block", {1000, kCompressionLzma, Bytes{0x5D, 0, 0}}},
        {"LZ4 block decoding to fewer bytes", {2000, kCompressionLz4, CompressLz4(MakeTextBytes(1500, 4))}},
        {"streamed LZMA block whose stored bytes end early",
         {300000, uint16_t(kCompressionLzma | kStreamed), Bytes(lzmaNoise.begin(), lzmaNoise.begin() + 100000)}},
        {"streamed LZ4 block", {1500, uint16_t(kCompressionLz4 | kStreamed), CompressLz4(MakeTextBytes(1500, 4))}},
        {"unsupported type", {100, 9, Bytes(50, 1)}},
        {"stored block longer than its bytes", {100, kCompressionNone, Bytes(50, 1)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KorvaFSBuilder builder;
        builder.blocks.push_back(c.block);
        OpenedReader opened(builder.Build());
        ASSERT_EQ(0, opened.m_Result);
        // The cap keeps the 4 GiB claim from sizing the test's own buffer. The other cases stay
        // below it and are read whole.
        Bytes buffer(std::min<size_t>(c.block.uncompressedSize, 400000));
        uint64_t got = 0;
        EXPECT_FALSE(opened.m_Reader->Read(0, buffer.size(), buffer.data(), &got));
        // One byte at the very end makes a partial read, which takes the cache path instead of the
        // direct one, and in a streamed block it needs all the data before it.
        EXPECT_FALSE(opened.m_Reader->Read(c.block.uncompressedSize - 1, 1, buffer.data(), &got));
    }
}

// Found by fuzzing: a block claiming 200 MiB from a few stored bytes was sized
// (and filled) again at every read that failed on it.
TEST(ArchiveReader, ABlockThatDoesNotDecodeIsTriedOnce)
{
    KorvaFSBuilder builder;
    // The data is a valid LZMA stream of 1000 bytes, so the decode starts well and fails only
    // because it falls short of 200 MiB.
    builder.blocks.push_back({200u << 20, kCompressionLzma, CompressLzma(MakeTextBytes(1000, 6))});
    OpenedReader opened(builder.Build());
    ASSERT_EQ(0, opened.m_Result);
    Bytes buffer(100);
    uint64_t got = 0;
    // Reads of 100 bytes are partial, so they go through the cache, where the failure has to be
    // remembered. The offsets go forward and then back to a position that was already tried.
    for (const uint64_t at : {uint64_t(0), uint64_t(5000), uint64_t(1) << 20, uint64_t(0)})
        EXPECT_FALSE(opened.m_Reader->Read(at, buffer.size(), buffer.data(), &got)) << at;
    EXPECT_EQ(1u, opened.m_Reader->GetWholeBlockDecodeCount());
}

TEST(ArchiveReader, ZeroSizeBlocksOpenAndReadThrough)
{
    const Bytes a = MakeTextBytes(10, 1);
    KorvaFSBuilder builder;
    builder.blocks.push_back({0, kCompressionNone, {}});
    builder.blocks.push_back({0, kCompressionLz4, {}});
    builder.blocks.push_back({uint32_t(a.size()), kCompressionNone, a});
    builder.blocks.push_back({0, uint16_t(kCompressionLzma | kStreamed), {}});
    builder.blocks.push_back({uint32_t(a.size()), kCompressionNone, a});
    OpenedReader opened(builder.Build());
    ASSERT_EQ(0, opened.m_Result);
    // Both data blocks have a ratio of 10 to 10, which leaves the base of 65536. The empty blocks
    // have a stored size of zero and must not enter the division.
    EXPECT_EQ(65536u * 10 / 10, opened.m_Reader->GetReadAheadEstimate());
    Bytes got;
    // The 20 bytes lie in two blocks with an empty streamed one between them, so the read has to
    // cross it without decoding anything.
    ASSERT_TRUE(opened.Read(0, 20, got));
    Bytes expected = a;
    expected.insert(expected.end(), a.begin(), a.end());
    EXPECT_EQ(expected, got);

    KorvaFSBuilder empty;
    empty.blocks.push_back({0, kCompressionNone, {}});
    OpenedReader onlyEmpty(empty.Build());
    ASSERT_EQ(0, onlyEmpty.m_Result);
    // With no data there is no ratio to take, so the estimate is zero and not the 65536 base.
    // Position 0 is then already the stream's end, and the read below fails.
    EXPECT_EQ(0u, onlyEmpty.m_Reader->GetReadAheadEstimate());
    EXPECT_FALSE(onlyEmpty.Read(0, 1, got));
}

TEST(ArchiveReader, ReadAheadEstimateIsBoundedByTheWorstRatio)
{
    struct Case
    {
        uint32_t uncompressed;
        uint32_t stored;
        uint16_t flags;
        uint32_t estimate;
    };
    // M = 65536 or the largest non-streamed stored size; estimate M x U / T, at most 64 MiB.
    const Case cases[] = {
        {1000, 1000, 0, 65536},
        {4000, 1000, kCompressionLz4, 4 * 65536},
        {200000, 100000, kCompressionLz4, 200000},
        {0xFFFFFFFFu, 16, uint16_t(kCompressionLzma | kStreamed), 64u << 20},
    };
    // Traced in order: 65536 x 1; 65536 x 4 = 262144; M grows to 100000, and twice that is 200000;
    // the streamed block leaves M at 65536, and the huge product, which no longer fits 32 bits, is
    // cut to 64 MiB.
    for (const Case& c : cases)
    {
        KorvaFSBuilder builder;
        // Zero bytes will do as stored data, because the estimate comes from the table alone and
        // opening decodes no block.
        builder.blocks.push_back({c.uncompressed, c.flags, Bytes(c.stored, 0)});
        OpenedReader opened(builder.Build());
        ASSERT_EQ(0, opened.m_Result);
        EXPECT_EQ(c.estimate, opened.m_Reader->GetReadAheadEstimate()) << c.uncompressed << "/" << c.stored;
    }
}

TEST(ArchiveReader, KorvaFSWithoutDirectoryFlagOpensWithNoNodes)
{
    KorvaFSBuilder builder;
    builder.blocks.push_back({5, 0, Bytes(5, 1)});
    builder.withDirectory = false;
    OpenedReader opened(builder.Build());
    ASSERT_EQ(0, opened.m_Result);
    EXPECT_TRUE(opened.m_Reader->GetNodes().empty());
    // An archive without a directory is a settled state: the node list is empty and still counts
    // as known.
    EXPECT_TRUE(opened.m_Reader->IsDirectoryKnown());
}

TEST(ArchiveReader, UnopenableFileIsRefusedWithItsMessage)
{
    // Initialize opens by path and so needs the file system, which the tests over memory do
    // without. Declared first, the scope is torn down last.
    ArchiveFileSystemScope files;
    LogRecorder log;
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    EXPECT_EQ(-1, reader->Initialize("/nonexistent/archive.korva", 0));
    EXPECT_EQ(1, log.Count("Unable to open archive file: /nonexistent/archive.korva", kLogTypeError));
    // Initialize failed, so there is no file to give back and Release alone ends the reader.
    reader->Release();
}
} // namespace
