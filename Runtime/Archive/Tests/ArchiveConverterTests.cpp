// The stream converter: archives of every layout and codec fed in random 1-7 KiB
// pieces, with and without its worker, and the written archive checked node by node
// against the source; the ways a stream can go wrong.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>

#include "Runtime/Archive/ArchiveStorageConverter.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"
#include "tools/ArchiveTool/ArchiveTool.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
// Drives ArchiveStorageConverter from packed or hand-built bytes to an output file and reads that
// file back with ArchiveStorageReader. FeedInPieces pushes the bytes in; the converter calls
// TestListener, which answers the header with StartConversion, naming the output and the wanted
// compression, and later accepts or refuses the directory. Finish has to follow the last piece and
// precede the reading of the output. The fixture builds its input folders once for the whole
// suite, and the tests share one temporary folder, so output names recur between cases. Four of
// the six tests run the same bytes with and without the worker and expect the same outcome.
constexpr uint32_t kChunk = 131072;

// Chooses the output in the header callback, as the bundle stream load does.
class TestListener final : public IArchiveStorageConverterListener
{
public:
    TestListener(std::string output, int type) : m_Output(std::move(output)), m_Type(type) {}

    bool HeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        ++m_HeaderCalls;
        // The result of StartConversion is the callback's answer, so a start that was refused is
        // reported back to the converter.
        return converter.StartConversion(m_Output.c_str(), m_Type, kChunk);
    }
    bool DirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        ++m_DirectoryCalls;
        // A null directory counts as 0 nodes, which then shows up as a mismatch where a test
        // compares m_DirectorySize.
        m_DirectorySize = converter.GetDirectory() != nullptr ? converter.GetDirectory()->size() : 0;
        return m_DirectoryAnswer;
    }

    std::string m_Output;
    int m_Type;
    // A test sets this to false before feeding, to have the listener refuse an archive that is
    // otherwise good.
    bool m_DirectoryAnswer = true;
    int m_HeaderCalls = 0;
    int m_DirectoryCalls = 0;
    size_t m_DirectorySize = 0;
};

// Feeds in pieces of 1 to 7 KiB; returns the first negative answer, else the last.
int FeedInPieces(ArchiveStorageConverter& converter, const Bytes& bytes, uint32_t seed)
{
    std::mt19937 random(seed);
    // Empty input skips the loop and gives 1, the answer FeedData itself gives while it waits for
    // more bytes.
    int last = 1;
    for (size_t at = 0; at < bytes.size();)
    {
        // random() % 6145 gives 0 to 6144, so a piece has 1024 to 7168 bytes; the minimum trims
        // the last one to what is left. The caller's fixed seed makes the cuts repeatable.
        const size_t piece = std::min(bytes.size() - at, size_t(1024 + random() % (6 * 1024 + 1)));
        last = converter.FeedData(bytes.data() + at, piece);
        if (last < 0)
            return last;
        at += piece;
    }
    return last;
}

using NodeBytes = std::map<std::string, Bytes>;

// Every file node of the archive with its bytes, read through a fresh reader.
NodeBytes ReadFileNodes(const std::string& archive, ArchiveHeader* header = nullptr, ArchiveBlocksInfo* blocks = nullptr)
{
    NodeBytes nodes;
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    // An archive that does not open yields an empty map and leaves header and blocks untouched, so
    // a comparison with a non-empty expectation fails by itself.
    if (reader->Initialize(archive.c_str(), 0) == 0)
    {
        for (const ArchiveNode& node : reader->GetNodes())
        {
            if ((node.m_Flags & kArchiveNodeFlagDirectory) != 0)
                continue;
            Bytes bytes(size_t(node.m_Size));
            uint64_t got = 0;
            // A failed or short read is replaced by a single '?', which makes the comparison of
            // the maps fail at that node's path. A node of size 0 is not read at all: its offset
            // can be the end of the stream, where Read fails.
            if (node.m_Size > 0 && (!reader->Read(node.m_Offset, node.m_Size, bytes.data(), &got) || got != node.m_Size))
                bytes = {'?'};
            nodes[node.m_Path.c_str()] = bytes;
        }
        if (header != nullptr)
            *header = reader->GetHeader();
        if (blocks != nullptr)
            *blocks = reader->GetBlocksInfo();
        // ReleaseFile belongs to a successful Initialize; Release below gives up the reader on
        // both paths.
        reader->ReleaseFile();
    }
    reader->Release();
    return nodes;
}

// The state is static because SetUpTestSuite runs before the first test object exists. Tests leave
// the input folders alone but overwrite each other's outputs.
class ArchiveConverter : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Files = new ArchiveFileSystemScope();
        s_Temp = new TempFolder();
        const std::string in = *s_Temp / "in";
        // mkdir makes one level at a time, so the parent comes before "d", and both before the
        // files.
        mkdir(in.c_str(), 0755);
        mkdir((in + "/d").c_str(), 0755);
        // The map is both the input and the expected result. "d/empty" gives the archive a node of
        // zero bytes. Laid back to back, the 305000 bytes fill two chunks of 131072 and leave
        // 42856 for a third.
        s_Compressible = {{"a.bin", MakeTextBytes(300000, 1)}, {"d/c.txt", MakeTextBytes(5000, 2)}, {"d/empty", {}}};
        for (const auto& [path, bytes] : s_Compressible)
            WriteWholeFile(in + "/" + path, bytes);
        const std::string noisy = *s_Temp / "noisy";
        mkdir(noisy.c_str(), 0755);
        s_WithNoise = s_Compressible;
        // The noise raises the total to 445000 bytes and brings in chunks that LZ4 cannot shrink.
        s_WithNoise["noise"] = MakeNoiseBytes(140000, 3);
        mkdir((noisy + "/d").c_str(), 0755);
        for (const auto& [path, bytes] : s_WithNoise)
            WriteWholeFile(noisy + "/" + path, bytes);
        s_Inputs = new std::map<std::string, std::string>{{"compressible", in}, {"noisy", noisy}};
    }
    static void TearDownTestSuite()
    {
        // Deleted in the reverse order of creation, so the file system scope outlives the folder.
        delete s_Inputs;
        delete s_Temp;
        delete s_Files;
    }

    // The archive korva-archive packs from one of the input folders.
    static Bytes Pack(const char* input, ArchivePackMode mode)
    {
        // The name holds input and mode: packing the same pair again overwrites its file, while
        // different pairs stay apart.
        const std::string archive = *s_Temp / (std::string(input) + "-" + std::to_string(int(mode)) + ".korva");
        std::string summary, error;
        // EXPECT, because googletest's ASSERT macros need a function that returns void. After a
        // failed pack the function still goes on to read the path.
        EXPECT_TRUE(PackFolder(s_Inputs->at(input), archive, mode, 5, summary, error)) << error;
        return ReadWholeFile(archive);
    }

    static ArchiveFileSystemScope* s_Files;
    static TempFolder* s_Temp;
    static std::map<std::string, std::string>* s_Inputs;
    static NodeBytes s_Compressible;
    static NodeBytes s_WithNoise;
};
ArchiveFileSystemScope* ArchiveConverter::s_Files = nullptr;
TempFolder* ArchiveConverter::s_Temp = nullptr;
std::map<std::string, std::string>* ArchiveConverter::s_Inputs = nullptr;
NodeBytes ArchiveConverter::s_Compressible;
NodeBytes ArchiveConverter::s_WithNoise;

TEST_F(ArchiveConverter, CopiesMatchingBlocksAndRecompressesTheRest)
{
    // "copied" is the inverse of what IsRecompressing must answer. LZ4HC chunks count as LZ4 and
    // are copied; a streamed source, or one in another codec, is decoded and written anew.
    const struct
    {
        const char* input;
        ArchivePackMode mode;
        int wanted;
        bool copied;
    } cases[] = {
        {"compressible", ArchivePackMode::kLz4Chunks, kCompressionLz4, true},
        {"compressible", ArchivePackMode::kLz4HCChunks, kCompressionLz4, true},
        {"compressible", ArchivePackMode::kStoredChunks, kCompressionNone, true},
        // A chunk that did not shrink was stored: not the wanted type.
        {"noisy", ArchivePackMode::kLz4Chunks, kCompressionLz4, false},
        {"noisy", ArchivePackMode::kLzmaStream, kCompressionLz4, false},
        {"noisy", ArchivePackMode::kLzmaChunks, kCompressionLz4, false},
        {"noisy", ArchivePackMode::kStoredStream, kCompressionLz4, false},
        {"noisy", ArchivePackMode::kLz4Chunks, kCompressionNone, false},
        {"compressible", ArchivePackMode::kLzmaStream, kCompressionNone, false},
    };
    uint32_t seed = 1;
    for (const auto& c : cases)
    {
        const Bytes source = Pack(c.input, c.mode);
        const NodeBytes& expected = std::string(c.input) == "noisy" ? s_WithNoise : s_Compressible;
        for (const bool threaded : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.input << " mode " << int(c.mode) << " wanted " << c.wanted << " threaded " << threaded);
            const std::string output = *s_Temp / "out.korva";
            TestListener listener(output, c.wanted);
            // Starts at 1, so a 0 afterwards shows that Finish wrote it.
            uint32_t checksum = 1;
            {
                // The inner scope destroys the converter before the listener's counters are
                // checked. The listener is declared outside it, because the converter is given its
                // address and must not outlive it.
                ArchiveStorageConverter converter(&listener, threaded);
                // Each run gets its own cuts: seeds 1 to 18 over nine cases with two threading
                // modes.
                EXPECT_GE(FeedInPieces(converter, source, seed++), 0);
                ASSERT_TRUE(converter.Finish(&checksum));
                EXPECT_EQ(c.copied, !converter.IsRecompressing());
                EXPECT_EQ(source.size(), converter.GetArchiveSize());
                EXPECT_FLOAT_EQ(1.0f, converter.GetProgress());
                // The estimate is an upper bound: it may be too large or exact, but not too small.
                EXPECT_GE(converter.EstimateOutputSize(), ReadWholeFile(output).size());
            }
            EXPECT_EQ(0u, checksum);
            EXPECT_EQ(1, listener.m_HeaderCalls);
            EXPECT_EQ(1, listener.m_DirectoryCalls);
            // Folders count here, though ReadFileNodes skips them: 3 + 1 = 4 nodes for
            // "compressible" and 4 + 1 = 5 for "noisy".
            EXPECT_EQ(expected.size() + 1, listener.m_DirectorySize); // and the folder "d"

            ArchiveHeader header;
            ArchiveBlocksInfo blocks;
            EXPECT_EQ(expected, ReadFileNodes(output, &header, &blocks));
            if (c.copied)
            {
                // A copy equals the source byte for byte, header and tables included. The checks
                // after this branch hold for a rewritten archive, so they are skipped.
                EXPECT_EQ(source, ReadWholeFile(output));
                continue;
            }
            // Both bits of the mask must be set, as in the header flags that ArchiveStorageWriter
            // stores in the example of ArchiveFormatTests.cpp.
            EXPECT_EQ(0xC0u, header.m_Flags & 0xC0u);
            ASSERT_FALSE(blocks.m_Blocks.empty());
            if (c.wanted == kCompressionNone)
            {
                // Uncompressed output is one streamed block however many chunks the source had;
                // the chunk size given to StartConversion does not show in it.
                ASSERT_EQ(1u, blocks.m_Blocks.size());
                EXPECT_TRUE(blocks.m_Blocks[0].IsStreamed());
                EXPECT_EQ(kCompressionNone, blocks.m_Blocks[0].CompressionType());
                continue;
            }
            for (size_t b = 0; b < blocks.m_Blocks.size(); ++b)
            {
                const ArchiveBlockInfo& block = blocks.m_Blocks[b];
                EXPECT_FALSE(block.IsStreamed());
                // Both types are right within one archive, since a chunk that LZ4 cannot shrink is
                // stored as it is.
                EXPECT_TRUE(block.CompressionType() == kCompressionLz4 || block.CompressionType() == kCompressionNone) << b;
                // Laid back to back, the 445000 noisy bytes make three blocks of 131072 and a last
                // one of 51784, so a short block is allowed at the end alone.
                if (b + 1 < blocks.m_Blocks.size())
                    EXPECT_EQ(kChunk, block.m_UncompressedSize) << b;
                else
                    EXPECT_LE(block.m_UncompressedSize, kChunk);
            }
        }
    }
}

// Blocks info at the front, so conversion starts long before the stream ends: whole
// LZ4 blocks arrive in many pieces, and the bounded ring holds the worker's feeder.
TEST_F(ArchiveConverter, ConvertsWhileTheStreamArrives)
{
    KorvaFSBuilder builder;
    builder.blocksInfoAtEnd = false;
    Bytes data;
    uint64_t offset = 0;
    for (uint32_t i = 0; i < 12; ++i)
    {
        // Parts 2, 5, 8 and 11 are noise. Eight texts and four noises make 1960000 decoded bytes,
        // and the noise blocks are labelled LZ4 too, whether or not they shrank.
        const Bytes part = i % 3 == 2 ? MakeNoiseBytes(90000, i) : MakeTextBytes(200000, i);
        builder.blocks.push_back({uint32_t(part.size()), kCompressionLz4, CompressLz4(part)});
        // One node for each block, placed by its offset in the decoded stream and not in the file.
        builder.nodes.push_back({"n" + std::to_string(i), offset, part.size(), 4});
        offset += part.size();
        data.insert(data.end(), part.begin(), part.end());
    }
    const Bytes source = builder.Build();
    NodeBytes expected;
    // Cuts each node out of the decoded stream as a half-open range: "n1" is bytes 200000 to
    // 399999.
    for (const TestNode& node : builder.nodes)
        expected[node.path] = Bytes(data.begin() + long(node.offset), data.begin() + long(node.offset + node.size));

    for (const bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "direct");
        const std::string output = *s_Temp / "front.korva";
        TestListener listener(output, kCompressionNone);
        ArchiveStorageConverter converter(&listener, threaded);
        EXPECT_GE(FeedInPieces(converter, source, threaded ? 7 : 8), 0);
        ASSERT_TRUE(converter.Finish(nullptr));
        EXPECT_TRUE(converter.IsRecompressing());
        // The converter is still alive here, so Finish alone must have completed the file on disk.
        EXPECT_EQ(expected, ReadFileNodes(output));
    }
}

TEST_F(ArchiveConverter, LegacyStreamsAreRecompressed)
{
    const std::vector<LegacyFile> files = {{"level0", MakeTextBytes(40000, 4)}, {"sharedassets0.assets", MakeNoiseBytes(3000, 5)}};
    NodeBytes expected;
    for (const LegacyFile& file : files)
        expected[file.path] = file.data;
    // Each row has to end in recompression, even where an uncompressed source meets a wish for no
    // compression and a copy might seem enough.
    const struct
    {
        const char* name;
        Bytes bytes;
        int wanted;
    } cases[] = {
        // Version 1 headers give no total size: a copy would be empty.
        {"raw without total size", BuildKorvaRaw(files, 1), kCompressionNone},
        {"raw", BuildKorvaRaw(files), kCompressionLz4},
        {"web", BuildKorvaWeb(files), kCompressionLz4},
        // No total size either, and its tables are found through an offset.
        {"archive", BuildKorvaArchive(files), kCompressionNone},
        {"archive to LZ4", BuildKorvaArchive(files), kCompressionLz4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string output = *s_Temp / "legacy.korva";
        TestListener listener(output, c.wanted);
        ArchiveStorageConverter converter(&listener, false);
        EXPECT_GE(FeedInPieces(converter, c.bytes, 3), 0);
        ASSERT_TRUE(converter.Finish(nullptr));
        EXPECT_TRUE(converter.IsRecompressing());
        EXPECT_EQ(1, listener.m_DirectoryCalls);
        EXPECT_EQ(expected, ReadFileNodes(output));
    }

    // What the converter calls finished must open. Without blocks and without a
    // total size a copy would be empty; a raw directory that runs past the stated
    // end would be cut from its copy (found by fuzzing).
    const struct
    {
        const char* name;
        Bytes bytes;
    } opening[] = {
        {"no blocks", BuildKorvaArchive(files, 5, 0)},
        {"raw directory past the stated end", BuildKorvaRaw(files, 3, 1, true, 4)},
    };
    for (const auto& c : opening)
    {
        for (const int wanted : {kCompressionNone, kCompressionLz4})
        {
            SCOPED_TRACE(c.name);
            const std::string output = *s_Temp / "opening.korva";
            // Both compressions write to the same path. Without the removal, an output left by an
            // earlier run could be opened in place of one that was not written.
            std::remove(output.c_str());
            TestListener listener(output, wanted);
            ArchiveStorageConverter converter(&listener, false);
            LogCapture log;
            const bool finished = FeedInPieces(converter, c.bytes, 4) >= 0 && converter.Finish(nullptr);
            ArchiveStorageReader* reader = new ArchiveStorageReader();
            // The converter may refuse such input, but once it reports success the output has to
            // open.
            EXPECT_TRUE(!finished || reader->Initialize(output.c_str(), 0) == 0) << wanted;
            reader->Release();
        }
    }
}

// Found by fuzzing: a raw directory cut short was read again from the start at
// every piece, a byte at a time; fed a byte at a time it must still convert.
TEST_F(ArchiveConverter, ALongRawDirectoryFedAByteAtATimeConverts)
{
    std::vector<LegacyFile> files;
    NodeBytes expected;
    // The paths alone come to 22690 bytes. Reading the directory again from its start for each fed
    // byte would cost about 257 million byte reads.
    for (int i = 0; i < 400; ++i)
    {
        const std::string path = "a folder with a long name/and a file with a long name " + std::to_string(i);
        // uint8_t(i) wraps, so file 256 holds 0 again; the paths stay distinct.
        files.push_back({path, {uint8_t(i)}});
        expected[path] = {uint8_t(i)};
    }
    const Bytes source = BuildKorvaRaw(files);
    for (const bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "direct");
        const std::string output = *s_Temp / "long.korva";
        TestListener listener(output, kCompressionLz4);
        ArchiveStorageConverter converter(&listener, threaded);
        // The piece is the loop variable itself, so FeedData has to take the byte before it
        // returns, with the worker too. ASSERT ends the test at the first refused byte.
        for (const uint8_t byte : source)
            ASSERT_GE(converter.FeedData(&byte, 1), 0);
        ASSERT_TRUE(converter.Finish(nullptr));
        EXPECT_EQ(expected, ReadFileNodes(output));
    }
}

TEST_F(ArchiveConverter, BrokenStreamsFail)
{
    const Bytes lz4 = Pack("compressible", ArchivePackMode::kLz4Chunks);
    Bytes lzma = Pack("noisy", ArchivePackMode::kLzmaStream);
    // XOR with a non-zero value changes each of the 64 bytes. A third of the way in lies far
    // behind the header, so the signature is still recognised.
    for (size_t i = lzma.size() / 3; i < lzma.size() / 3 + 64; ++i)
        lzma[i] ^= 0x5A;
    KorvaFSBuilder duplicate;
    const Bytes text = MakeTextBytes(2000, 9);
    duplicate.blocks.push_back({uint32_t(text.size()), kCompressionLz4, CompressLz4(text)});
    // The nodes cover bytes 0 to 999 and 1000 to 1999 without overlap, so the shared name is the
    // one thing wrong.
    duplicate.nodes = {{"a", 0, 1000, 4}, {"a", 1000, 1000, 4}};
    Bytes unknown(64, 'x');
    // A block that stores far more than it claims to decode to: read whole, it must
    // fit the worker's input ring, or the feeder waits for room forever.
    KorvaFSBuilder oversized;
    oversized.blocksInfoAtEnd = false;
    // Claims 1 decoded byte but stores 2 << 20, which is 2097152.
    oversized.blocks.push_back({1, kCompressionLz4, MakeNoiseBytes(2 << 20, 10)});
    oversized.nodes = {{"a", 0, 1, 4}};

    // The refused directory comes with an intact archive, so the listener's answer alone must stop
    // it. Twelve bytes leave a converter without a worker waiting, so there that row has to fail
    // in Finish.
    const struct
    {
        const char* name;
        Bytes bytes;
        int wanted;
        bool directoryAnswer;
    } cases[] = {
        {"unknown signature", unknown, kCompressionLz4, true},
        {"cut short", Bytes(lz4.begin(), lz4.end() - 100), kCompressionLz4, true},
        {"only a signature", Bytes(lz4.begin(), lz4.begin() + 12), kCompressionLz4, true},
        {"corrupt LZMA", lzma, kCompressionLz4, true},
        {"duplicate node", duplicate.Build(), kCompressionNone, true},
        {"directory refused", lz4, kCompressionLz4, false},
        {"oversized block", oversized.Build(), kCompressionNone, true},
    };
    for (const auto& c : cases)
    {
        for (const bool threaded : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (threaded ? " threaded" : " direct"));
            LogCapture log;
            TestListener listener(*s_Temp / "broken.korva", c.wanted);
            listener.m_DirectoryAnswer = c.directoryAnswer;
            ArchiveStorageConverter converter(&listener, threaded);
            const int fed = FeedInPieces(converter, c.bytes, 5);
            const bool finished = converter.Finish(nullptr);
            // A fault may show while feeding or not until Finish, so either one is enough. Finish
            // is called after a failed feed as well and has to return.
            EXPECT_FALSE(fed >= 0 && finished);
        }
    }
}

TEST_F(ArchiveConverter, WaitsForMoreThanTwelveBytesAndFailsAnUnknownSignatureAtOnce)
{
    const Bytes lz4 = Pack("compressible", ArchivePackMode::kLz4Chunks);
    TestListener listener(*s_Temp / "short.korva", kCompressionLz4);
    ArchiveStorageConverter waiting(&listener, false);
    // 1 means that more bytes are needed: the header callback has not run and the archive size
    // still reads 0.
    EXPECT_EQ(1, waiting.FeedData(lz4.data(), 12));
    EXPECT_EQ(0u, waiting.GetArchiveSize());
    EXPECT_EQ(0, listener.m_HeaderCalls);

    // The ring publishes its first block once it is full, so feed a whole one.
    Bytes unknown(40000, 'x');
    ArchiveStorageConverter failing(&listener, false);
    LogCapture log;
    // The refusal has to come from this one call, without Finish.
    EXPECT_EQ(-1, failing.FeedData(unknown.data(), unknown.size()));
}
} // namespace
