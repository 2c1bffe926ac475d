// A 20 MB folder packed five ways with the tool and mounted with the engine's
// archive file system: every node comes back byte-exact, read front to back in
// 4 KiB pieces and at random places from four threads at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <sys/stat.h>
#include <thread>

#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/ArchiveTool/ArchiveTool.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

// ThreadSanitizer runs the same checks on a smaller folder: packing 20 MB five
// ways there takes minutes.
#if !defined(KORVA_ROUNDTRIP_SHRINK)
#define KORVA_ROUNDTRIP_SHRINK 1
#endif

namespace
{
constexpr const char* kMountPoint = "pack-test:";
// Divides only the three large files; the small ones keep their exact sizes, because those sizes
// are the point of them.
constexpr size_t kShrink = KORVA_ROUNDTRIP_SHRINK;

// The source folder is built once and shared by all pack modes, while each test gets a fresh
// archive file system mounted under the same prefix. The tests only read the shared files; writing
// to them would affect the later modes.
class ArchivePackRoundTrip : public ::testing::TestWithParam<ArchivePackMode>
{
protected:
    static void SetUpTestSuite()
    {
        s_Temp = new TempFolder();
        const std::string root = *s_Temp / "folder";
        mkdir(root.c_str(), 0755);
        mkdir((root + "/sub").c_str(), 0755);
        mkdir((root + "/sub/deeper").c_str(), 0755);
        mkdir((root + "/empty-folder").c_str(), 0755);
        // The sizes 131071, 131072 and 131073 lie just below, at and just above the tool's chunk
        // size, and 0 and 1 are the smallest cases. The map holds the expected bytes for every
        // later comparison.
        s_Files = new std::map<std::string, Bytes>{
            {"zero", {}},
            {"one", {0x42}},
            {"sub/just-under", MakeTextBytes(131071, 1)},
            {"sub/exact", MakeTextBytes(131072, 2)},
            {"sub/just-over", MakeNoiseBytes(131073, 3)},
            {"noise.bin", MakeNoiseBytes((6 << 20) / kShrink, 4)},
            {"sub/deeper/text.txt", MakeTextBytes((9 << 20) / kShrink, 5)},
            {"sub/deeper/mixed", MakeNoiseBytes((4 << 20) / kShrink, 6)},
        };
        // Gives the folder one file with a valid serialized-file header, so that the flag test in
        // PackFolder has something to find.
        SerializedFileWriter serialized;
        Bytes serializedBytes;
        serialized.Write(serializedBytes);
        (*s_Files)["level0"] = serializedBytes;
        for (const auto& [name, bytes] : *s_Files)
            WriteWholeFile(root + "/" + name, bytes);
    }
    static void TearDownTestSuite()
    {
        delete s_Files;
        delete s_Temp;
    }

    void SetUp() override { ASSERT_TRUE(GetFileSystem()->Mount(&m_Archives)); }
    // Unmounts before the members are destroyed, because the file system was given a pointer to
    // m_Archives.
    void TearDown() override { GetFileSystem()->Unmount(&m_Archives); }

    static TempFolder* s_Temp;
    static std::map<std::string, Bytes>* s_Files;
    ArchiveFileSystemScope m_FileSystem;
    ArchiveFileSystem m_Archives{kMountPoint};
};

TempFolder* ArchivePackRoundTrip::s_Temp = nullptr;
std::map<std::string, Bytes>* ArchivePackRoundTrip::s_Files = nullptr;

std::string NodePath(const std::string& name)
{
    return std::string(kMountPoint) + "/" + name;
}

TEST_P(ArchivePackRoundTrip, EveryNodeReadsBackByteExact)
{
    // The mode number in the name keeps the runs from overwriting each other in the shared folder.
    // The archive lies beside "folder", not in it, so a later run does not pack it.
    const std::string archive = *s_Temp / ("packed-" + std::to_string(int(GetParam())) + ".korva");
    std::string summary, error;
    // LZMA level 1: the test is about reading back, not the ratio.
    ASSERT_TRUE(PackFolder(*s_Temp / "folder", archive, GetParam(), 1, summary, error)) << error;
    // Serialized files and folders carry their flags.
    std::vector<ArchiveToolNode> listed;
    ASSERT_TRUE(ListArchive(archive, listed, error)) << error;
    std::map<std::string, uint32_t> flags;
    for (const ArchiveToolNode& node : listed)
        flags[node.path] = node.flags;
    // The 9 files plus the folders "sub", "sub/deeper" and "empty-folder" make 12 nodes.
    EXPECT_EQ(s_Files->size() + 3, listed.size());
    EXPECT_EQ(uint32_t(kArchiveNodeFlagSerializedFile), flags["level0"]);
    EXPECT_EQ(0u, flags["noise.bin"]);
    EXPECT_EQ(uint32_t(kArchiveNodeFlagDirectory), flags["sub/deeper"]);

    ASSERT_TRUE(m_Archives.MountArchive(archive.c_str(), nullptr));
    uint64_t total = 0;
    for (const auto& [name, bytes] : *s_Files)
    {
        SCOPED_TRACE(name);
        total += bytes.size();
        FileEntry entry(NodePath(name).c_str());
        ASSERT_TRUE(entry.Exists());
        FileAccessor file;
        ASSERT_TRUE(file.Open(entry, kFileOpenRead));
        ASSERT_EQ(bytes.size(), file.Size());
        Bytes got;
        uint8_t piece[4096];
        uint64_t read = 0;
        // A failed or empty read ends the loop instead of hanging it, and the comparison below
        // then fails on the missing bytes. The file of 131073 bytes needs at least 33 reads, the
        // last of them for a single byte when the others are full.
        while (got.size() < bytes.size() && file.Read(sizeof(piece), piece, &read) && read > 0)
            got.insert(got.end(), piece, piece + read);
        EXPECT_TRUE(got == bytes);
    }
    // Makes sure that the folder is really large: unshrunk, the three big files hold 19922944
    // bytes and the small ones 393217 more, 20316161 in all before "level0".
    EXPECT_GT(total, 20000000u / kShrink);
    EXPECT_TRUE(FileEntry(NodePath("empty-folder").c_str()).IsDirectory());
    FileEntryInfoList list;
    ASSERT_TRUE(GetFileSystem()->Enumerate(NodePath("sub").c_str(), list, false, 0));
    // Three files and the folder "deeper"; the listing is not recursive, so the contents of
    // "deeper" do not count.
    EXPECT_EQ(4u, list.size());

    // Four threads, each with its own open files, read random ranges in rising order,
    // each starting at or after the last one's end (a streamed block's window only
    // moves forward, so each thread decodes it once; a range reaching back before the
    // window would decode the block again from its first byte).
    std::vector<std::pair<std::string, const Bytes*>> nodes;
    // Empty files are left out because the positions are drawn modulo the size, and modulo 0 is
    // undefined. The stored pointers stay valid as the map is not changed afterwards.
    for (const auto& [name, bytes] : *s_Files)
        if (!bytes.empty())
            nodes.emplace_back(name, &bytes);
    // The threads only count failures, and the main thread checks the sum after joining them.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // t is captured by value because the loop changes it while the threads run. Everything
        // else is captured by reference and outlives them thanks to the join below.
        threads.emplace_back(
            [&, t]
            {
                // Fixed seeds, 1234 to 1237, make a failing run repeatable and still give each
                // thread its own ranges.
                std::mt19937 random(uint32_t(1234 + t));
                for (const auto& [name, bytes] : nodes)
                {
                    FileAccessor file;
                    if (!file.Open(NodePath(name).c_str(), kFileOpenRead))
                    {
                        failures.fetch_add(1);
                        continue;
                    }
                    std::vector<uint64_t> positions(12);
                    for (uint64_t& position : positions)
                        position = random() % bytes->size();
                    std::sort(positions.begin(), positions.end());
                    Bytes got(70000);
                    uint64_t from = 0;
                    for (uint64_t drawn : positions)
                    {
                        const uint64_t size = 1 + random() % got.size();
                        // Moves a start that lies inside the previous range to its end: if that
                        // range ended at 120000 and 90000 was drawn, reading starts at 120000.
                        const uint64_t position = std::max(drawn, from);
                        // Reached when the previous range ran to the end of the file. In the file
                        // "one" this happens after the first read, which moves from to 1.
                        if (position >= bytes->size())
                            break;
                        // A range may run past the end and must then come back short: in 131073
                        // bytes, position 131000 with size 5000 has to give 73 bytes.
                        const uint64_t expected = std::min<uint64_t>(size, bytes->size() - position);
                        uint64_t read = 0;
                        if (!file.ReadAt(position, size, got.data(), &read) || read != expected ||
                            !std::equal(got.begin(), got.begin() + long(read), bytes->begin() + long(position)))
                            failures.fetch_add(1);
                        from = position + read;
                    }
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
}

// The modes cover chunked and streamed blocks and the stored, LZ4, LZ4HC and LZMA kinds; each runs
// the whole test on its own archive.
INSTANTIATE_TEST_SUITE_P(FiveWays, ArchivePackRoundTrip,
                         ::testing::Values(ArchivePackMode::kLz4Chunks, ArchivePackMode::kStoredStream, ArchivePackMode::kLzmaChunks,
                                           ArchivePackMode::kLzmaStream, ArchivePackMode::kLz4HCChunks));
} // namespace
