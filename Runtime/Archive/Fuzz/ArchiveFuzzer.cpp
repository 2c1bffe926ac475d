#include "Runtime/Archive/Fuzz/ArchiveFuzzer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"
#include "Runtime/Files/FileAdapter.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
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
    return MakeMemoryFileEntry(MemLabel::File, kFileOpenRead, const_cast<uint8_t*>(data), size, false);
}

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
    while (total < kMaxBytesPerNode && file.Read(buffer.size(), buffer.data(), &read) && read > 0)
        total += read;
    const uint64_t size = file.Size();
    file.ReadAt(size / 2, 4096, buffer.data(), &read);
    file.ReadAt(size, 1, buffer.data(), &read);
    if (file.Seek(1, kFileSeekEnd))
        file.Read(16, buffer.data(), &read);
    file.Close();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetConsolePrintHook(&QuietConsole);
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    if (reader->Open(MakeFuzzArchiveEntry(data, size), 0) == kArchiveReadOK)
    {
        // A legacy stream's directory is gathered from its first bytes.
        std::vector<uint8_t> start(size_t(std::min<uint64_t>(reader->GetDataStreamLength(), 65536)));
        uint64_t read = 0;
        if (!start.empty())
            reader->Read(0, start.size(), start.data(), &read);
        {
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
    SetConsolePrintHook(nullptr);
    return 0;
}

std::vector<std::vector<uint8_t>> MakeArchiveSeedCorpus()
{
    const bool ownFileSystem = GetFileSystem() == nullptr;
    if (ownFileSystem)
        CreateFileSystem();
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
    if (ownFileSystem)
        DestroyFileSystem();

    // The front layout with a compressed blocks-info section, which our writer never makes.
    KorvaFSBuilder front;
    const Bytes text = MakeTextBytes(5000, 3);
    front.blocks.push_back({uint32_t(text.size()), kCompressionLz4, CompressLz4(text)});
    front.blocks.push_back({0, kCompressionNone, {}});
    front.blocks.push_back({uint32_t(text.size()), uint16_t(kCompressionLzma | uint16_t(kArchiveBlockFlagStreamed)), CompressLzma(text)});
    front.nodes = {{"a", 0, 5000, 4}, {"b", 5000, 5000, 0}};
    front.blocksInfoAtEnd = false;
    front.blocksInfoCompression = kCompressionLz4;
    corpus.push_back(front.Build());

    const std::vector<LegacyFile> legacy = {{"level0", MakeTextBytes(400, 4)}, {"sharedassets0.assets", MakeNoiseBytes(300, 5)}};
    corpus.push_back(BuildKorvaRaw(legacy));
    corpus.push_back(BuildKorvaWeb(legacy));
    corpus.push_back(BuildKorvaArchive(legacy));
    corpus.erase(std::remove_if(corpus.begin(), corpus.end(), [](const Bytes& seed) { return seed.empty(); }), corpus.end());
    return corpus;
}
