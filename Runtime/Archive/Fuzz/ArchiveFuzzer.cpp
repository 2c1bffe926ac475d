/*
 * Feeds arbitrary bytes to the archive reader in two ways and builds the seed archives to start
 * from. The entry opens the bytes from memory, mounts the reader and goes through its nodes by
 * path. It then writes the same bytes to disk behind a prefix and compares reads from several
 * threads with those of one thread. A refused archive is a normal outcome; the explicit aborts are
 * for differing reads and for an input file that cannot be written.
 */
#include "Runtime/Archive/Fuzz/ArchiveFuzzer.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"
#include "Runtime/Files/FileAdapter.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
// Corrupt tables can claim huge counts and sizes, so both are capped. The concurrent check keeps
// one copy of each node it reads, at most 64 times 1 MiB.
constexpr size_t kMaxNodes = 64;
constexpr uint64_t kMaxBytesPerNode = 1 << 20;
constexpr const char* kMountPoint = "fuzz:";

// Corrupt input is expected: its reports stay off the console.
bool QuietConsole(LogType, const char*, va_list)
{
    return false;
}

// The archive bytes as a read-only memory file entry; the bytes stay the caller's.
FileEntry MakeFuzzArchiveEntry(const uint8_t* data, size_t size)
{
    // The cast only satisfies the parameter type; the entry is opened for reading.
    return MakeMemoryFileEntry(MemLabel::File, kFileOpenRead, const_cast<uint8_t*>(data), size, false);
}

// Most results are ignored on purpose, since any answer is acceptable for corrupt input. Nodes
// that do not open have still gone through Bind, Exists and IsDirectory.
void ReadNode(ArchiveFileSystem& archives, const ArchiveNode& node)
{
    const std::string path = std::string(kMountPoint) + "/" + node.m_Path.c_str();
    FileEntry entry(path.c_str());
    archives.Bind(entry);
    archives.Exists(entry);
    archives.IsDirectory(entry);
    FileAccessor file;
    if (!file.Open(entry, kFileOpenRead))
        return;
    std::vector<uint8_t> buffer(65536);
    uint64_t total = 0, read = 0;
    // Ends at the cap, on a failed read or on one that gives nothing. Without the last condition,
    // a read that succeeds with zero bytes would loop forever.
    while (total < kMaxBytesPerNode && file.Read(buffer.size(), buffer.data(), &read) && read > 0)
        total += read;
    const uint64_t size = file.Size();
    // Positions around the edges: the middle of the file, exactly its end, and one byte beyond the
    // end if the seek is accepted.
    file.ReadAt(size / 2, 4096, buffer.data(), &read);
    file.ReadAt(size, 1, buffer.data(), &read);
    if (file.Seek(1, kFileSeekEnd))
        file.Read(16, buffer.data(), &read);
    file.Close();
}
// What one read of a node's first bytes gives.
struct NodeRead
{
    bool ok = false;
    uint64_t read = 0;
    std::vector<uint8_t> bytes;
};

NodeRead ReadNodeBytes(ArchiveStorageReader& reader, const ArchiveNode& node)
{
    NodeRead result;
    // The size comes from the input, so it is capped before anything is allocated from it. The
    // offset goes to the reader just as the table gives it.
    result.bytes.resize(size_t(std::min<uint64_t>(node.m_Size, kMaxBytesPerNode)));
    result.ok = reader.Read(node.m_Offset, result.bytes.size(), result.bytes.data(), &result.read);
    return result;
}

// The archive as a disk file behind a few bytes of something else, mounted at
// that start offset: 2 to 4 threads reading every node at once must each read
// what one thread read alone.
void ReadFromDiskConcurrently(const uint8_t* data, size_t size)
{
    // Runs once per process, on the first input. Later inputs overwrite the same file.
    static const std::string s_Path = []
    {
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        return MakeFuzzFolder("archive") + "/archive.data";
    }();
    // Both values derive from the input size, so an input replays with the same layout and thread
    // count. For 1000 bytes, the offset is 1 + 30 = 31 and there are 2 + 1 = 3 threads. The offset
    // is never 0.
    const uint64_t offset = 1 + size % 97;
    const int threadCount = 2 + int(size % 3);
    std::vector<uint8_t> file(size_t(offset), 0xA5);
    file.insert(file.end(), data, data + size);
    // Going on after a failed write could test what an earlier input left in the file.
    if (!WriteWholeFile(s_Path, file.data(), file.size()))
        std::abort();

    ArchiveStorageReader* reader = new ArchiveStorageReader();
    if (reader->Initialize(s_Path.c_str(), offset) == kArchiveReadOK)
    {
        const ArchiveNodeList& nodes = reader->GetNodes();
        const size_t count = std::min(nodes.size(), kMaxNodes);
        // What a single thread reads, recorded before the others start. The threads only read this
        // list, so it needs no lock.
        std::vector<NodeRead> alone;
        for (size_t i = 0; i < count; ++i)
            alone.push_back(ReadNodeBytes(*reader, nodes[i]));
        std::atomic<int> ready{0};
        std::atomic<bool> differs{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t)
        {
            // Everything is shared by reference except t, which the loop changes while threads are
            // starting. The joins below keep the referenced locals alive long enough.
            threads.emplace_back(
                [&, t]
                {
                    // A starting gate: each thread counts itself in and waits for the rest, so
                    // that the reads overlap instead of running one after another.
                    ready.fetch_add(1);
                    while (ready.load() < threadCount)
                        std::this_thread::yield();
                    // Each thread starts at another node, so that they meet in the blocks.
                    for (size_t k = 0; k < count; ++k)
                    {
                        // With 5 nodes, thread 2 visits 2, 3, 4, 0, 1. An empty node list never
                        // gets here, so the remainder is never taken by zero.
                        const size_t i = (k + size_t(t)) % count;
                        const NodeRead got = ReadNodeBytes(*reader, nodes[i]);
                        // A read that failed alone must fail here too, with the same count, but
                        // the contents of its buffer are not compared.
                        if (got.ok != alone[i].ok || got.read != alone[i].read || (got.ok && got.bytes != alone[i].bytes))
                            differs.store(true);
                    }
                });
        }
        // All threads must be done before the flag is judged and before the reader they share is
        // released.
        for (std::thread& thread : threads)
            thread.join();
        if (differs.load())
        {
            std::fprintf(stderr, "concurrent readers of the archive read other bytes than one reader alone\n");
            std::abort();
        }
    }
    reader->ReleaseFile();
    reader->Release();
}
} // namespace

// Opening from memory may fail, yet the disk check still runs, so every input reaches the reader
// by both routes.
KORVA_FUZZ_ENTRY(ArchiveFuzzer)(const uint8_t* data, size_t size)
{
    SetConsolePrintHook(&QuietConsole);
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    if (reader->Open(MakeFuzzArchiveEntry(data, size), 0) == kArchiveReadOK)
    {
        // A legacy stream's directory is gathered from its first bytes.
        std::vector<uint8_t> start(size_t(std::min<uint64_t>(reader->GetDataStreamLength(), 65536)));
        uint64_t read = 0;
        // Has to come before the nodes are listed, or a legacy archive would show no directory
        // yet. An empty stream has nothing to read.
        if (!start.empty())
            reader->Read(0, start.size(), start.data(), &read);
        {
            // This scope ends the mount before the reader gives up its file and is released.
            ArchiveFileSystem archives(kMountPoint);
            archives.AddArchive(reader);
            const ArchiveNodeList& nodes = reader->GetNodes();
            for (size_t i = 0; i < nodes.size() && i < kMaxNodes; ++i)
                ReadNode(archives, nodes[i]);
            FileEntry root(kMountPoint);
            archives.Bind(root);
            FileEntryInfoList list;
            uint32_t counter = 0;
            archives.Enumerate(root, list, true, &counter, 0);
            archives.RemoveArchive(reader);
        }
        reader->ReleaseFile();
    }
    reader->Release();
    ReadFromDiskConcurrently(data, size);
    SetConsolePrintHook(nullptr);
    return 0;
}

// Creates a file system only when none exists and destroys only its own, so a process that already
// runs one keeps it.
std::vector<std::vector<uint8_t>> MakeArchiveSeedCorpus()
{
    const bool ownFileSystem = GetFileSystem() == nullptr;
    if (ownFileSystem)
        CreateFileSystem();
    // An entry with no content beside a path below it, compressible text, noise that hardly
    // compresses and a single byte. Together they hold 12001 bytes, so chunks of 4096 give more
    // than one block.
    const std::vector<std::pair<std::string, Bytes>> nodes = {
        {"folder", {}}, {"folder/text", MakeTextBytes(9000, 1)}, {"noise", MakeNoiseBytes(3000, 2)}, {"one", {7}}};
    std::vector<Bytes> corpus;
    corpus.push_back(WriteArchiveWithWriter(false, kCompressionLz4, 4096, nodes));
    corpus.push_back(WriteArchiveWithWriter(false, kCompressionNone, 4096, nodes));
    corpus.push_back(WriteArchiveWithWriter(true, kCompressionNone, 0, nodes));
    corpus.push_back(WriteArchiveWithWriter(false, kCompressionLzma, 4096, nodes));
    corpus.push_back(WriteArchiveWithWriter(true, kCompressionLzma, 0, nodes));
    corpus.push_back(WriteArchiveWithWriter(false, kCompressionLz4HC, 4096, nodes));
    corpus.push_back(WriteArchiveWithWriter(false, kCompressionLz4, 4096, {{"empty", {}}}));
    corpus.push_back(WriteArchiveWithWriter(true, kCompressionNone, 0, {{"x", {'a', 'b', 'c'}}}));
    // The remaining seeds are built after this point, so they must not depend on the file system.
    if (ownFileSystem)
        DestroyFileSystem();

    // The front layout with a compressed blocks-info section, which our writer never makes.
    KorvaFSBuilder front;
    const Bytes text = MakeTextBytes(5000, 3);
    front.blocks.push_back({uint32_t(text.size()), kCompressionLz4, CompressLz4(text)});
    // An empty block between two full ones. It adds nothing to the decoded stream, so node b at
    // offset 5000 starts with the LZMA block behind it.
    front.blocks.push_back({0, kCompressionNone, {}});
    // The flags word carries the codec number and the streamed bit together.
    front.blocks.push_back({uint32_t(text.size()), uint16_t(kCompressionLzma | uint16_t(kArchiveBlockFlagStreamed)), CompressLzma(text)});
    front.nodes = {{"a", 0, 5000, 4}, {"b", 5000, 5000, 0}};
    front.blocksInfoAtEnd = false;
    front.blocksInfoCompression = kCompressionLz4;
    corpus.push_back(front.Build());

    // Found by fuzzing: an LZMA block claiming 200 MiB from a few stored bytes, under
    // a node read in many pieces.
    KorvaFSBuilder claiming;
    // 200 MiB stays below the 256 MiB limit for LZMA, so the claim is not refused by that bound
    // alone. ReadNode asks for the 1 MiB node in pieces of 64 KiB, up to 16 of them.
    claiming.blocks.push_back({200u << 20, kCompressionLzma, CompressLzma(MakeTextBytes(1000, 6))});
    claiming.nodes = {{"big", 0, 1 << 20, 4}};
    corpus.push_back(claiming.Build());

    const std::vector<LegacyFile> legacy = {{"level0", MakeTextBytes(400, 4)}, {"sharedassets0.assets", MakeNoiseBytes(300, 5)}};
    corpus.push_back(BuildKorvaRaw(legacy));
    corpus.push_back(BuildKorvaWeb(legacy));
    corpus.push_back(BuildKorvaArchive(legacy));
    // A builder that returned no bytes adds no seed.
    corpus.erase(std::remove_if(corpus.begin(), corpus.end(), [](const Bytes& seed) { return seed.empty(); }), corpus.end());
    return corpus;
}
