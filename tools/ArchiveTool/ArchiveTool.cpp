#include "tools/ArchiveTool/ArchiveTool.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/Archive/Compression.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Persistence/SerializedFileFormat.h"
#include "tools/ArchiveTool/ToolCompressors.h"

namespace
{
constexpr uint64_t kCopyPiece = 1 << 20;

struct PackSettings
{
    bool streamed;
    int type;
    int level;
    uint64_t chunk;
    const char* description;
};

PackSettings SettingsFor(ArchivePackMode mode, int lzmaLevel)
{
    switch (mode)
    {
    case ArchivePackMode::kStoredChunks:
        return {false, kCompressionNone, 0, kArchiveToolChunkSize, "stored blocks"};
    case ArchivePackMode::kStoredStream:
        return {true, kCompressionNone, 0, 0, "one stored streamed block"};
    case ArchivePackMode::kLzmaChunks:
        return {false, kCompressionLzma, lzmaLevel, kArchiveToolChunkSize, "LZMA blocks"};
    case ArchivePackMode::kLzmaStream:
        return {true, kCompressionLzma, lzmaLevel, 0, "one streamed LZMA block"};
    case ArchivePackMode::kLz4HCChunks:
        return {false, kCompressionLz4HC, 9, kArchiveToolChunkSize, "LZ4HC blocks"};
    case ArchivePackMode::kLz4Chunks:
    default:
        return {false, kCompressionLz4, 5, kArchiveToolChunkSize, "LZ4 blocks"};
    }
}

// A file whose header the serialized-file reader accepts for its size.
bool IsSerializedFile(const std::string& path, uint64_t size)
{
    if (size < SerializedFileFormat::kHeaderSize)
        return false;
    FileAccessor file;
    uint8_t bytes[SerializedFileFormat::kHeaderSize];
    uint64_t got = 0;
    if (!file.Open(path.c_str(), kFileOpenRead) || !file.Read(sizeof(bytes), bytes, &got) || got != sizeof(bytes))
        return false;
    SerializedFileFormat::Header header;
    SerializedFileFormat::ParseHeader(bytes, header);
    SerializedFileFormat::Layout layout;
    return SerializedFileFormat::ComputeLayout(header, 0, size, layout) == SerializedFileFormat::kHeaderOK;
}

std::string RelativePath(const std::string& folder, const char* path)
{
    std::string relative = path + folder.size();
    while (!relative.empty() && relative[0] == '/')
        relative.erase(0, 1);
    return relative;
}
} // namespace

bool IsSafeNodePath(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= path.size())
    {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string component = path.substr(start, end - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool PackFolder(const std::string& folderPath, const std::string& archive, ArchivePackMode mode, int lzmaLevel, std::string& summary,
                std::string& error)
{
    std::string folder = folderPath;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    FileEntry folderEntry(folder.c_str());
    if (!folderEntry.IsExistingDirectory())
    {
        error = "'" + folder + "' is not a folder";
        return false;
    }
    FileEntryInfoList found;
    if (!GetFileSystem()->Enumerate(folder.c_str(), found, true, 0))
    {
        error = "cannot list the folder '" + folder + "'";
        return false;
    }
    std::vector<std::pair<std::string, bool>> items;
    for (const FileEntryInfo& info : found)
        items.emplace_back(info.m_Path, info.m_IsDirectory != 0);
    std::sort(items.begin(), items.end());

    const PackSettings settings = SettingsFor(mode, lzmaLevel);
    ArchiveStorageWriter writer;
    writer.SetCompressorFactory(&CreateToolCompressor);
    if (!writer.Begin(archive.c_str()) || !writer.BeginBlock(settings.streamed, settings.type, settings.level, settings.chunk))
    {
        error = "cannot write the archive '" + archive + "'";
        return false;
    }
    std::vector<uint8_t> piece(kCopyPiece);
    uint64_t offset = 0;
    size_t files = 0;
    for (const auto& [path, isDirectory] : items)
    {
        const std::string node = RelativePath(folder, path.c_str());
        if (!IsSafeNodePath(node))
        {
            error = "'" + path + "' cannot be stored: its name is not a safe node path";
            return false;
        }
        if (isDirectory)
        {
            if (!writer.AddNode(node.c_str(), kArchiveNodeFlagDirectory, offset, 0))
            {
                error = "cannot add the folder '" + path + "' to '" + archive + "'";
                return false;
            }
            continue;
        }
        FileAccessor file;
        if (!file.Open(path.c_str(), kFileOpenRead))
        {
            error = "cannot read '" + path + "'";
            return false;
        }
        const uint64_t size = file.Size();
        uint64_t done = 0;
        while (done < size)
        {
            uint64_t got = 0;
            if (!file.Read(std::min<uint64_t>(kCopyPiece, size - done), piece.data(), &got) || got == 0)
            {
                error = "cannot read '" + path + "'";
                return false;
            }
            if (!writer.AddData(piece.data(), size_t(got)))
            {
                error = "cannot write the archive '" + archive + "'";
                return false;
            }
            done += got;
        }
        file.Close();
        const uint32_t flags = IsSerializedFile(path, size) ? uint32_t(kArchiveNodeFlagSerializedFile) : 0u;
        if (!writer.AddNode(node.c_str(), flags, offset, size))
        {
            error = "cannot add '" + path + "' to '" + archive + "'";
            return false;
        }
        offset += size;
        ++files;
    }
    uint32_t checksum = 0;
    if (!writer.Finish(&checksum))
    {
        error = "cannot finish the archive '" + archive + "'";
        return false;
    }
    summary = "Packed " + std::to_string(files) + " files (" + std::to_string(offset) + " bytes) from '" + folder + "' into '" + archive +
              "' as " + settings.description + " (" + std::to_string(writer.GetHeader().m_TotalSize) + " bytes)";
    return true;
}

bool ListArchive(const std::string& archive, std::vector<ArchiveToolNode>& nodes, std::string& error)
{
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    const int result = reader->Initialize(archive.c_str(), 0);
    if (result != kArchiveReadOK)
    {
        reader->Release();
        error = result == kArchiveReadTruncated ? "'" + archive + "' is cut short" : "'" + archive + "' is not a readable archive";
        return false;
    }
    for (const ArchiveNode& node : reader->GetNodes())
        nodes.push_back({node.m_Path.c_str(), node.m_Offset, node.m_Size, node.m_Flags});
    reader->ReleaseFile();
    reader->Release();
    return true;
}

bool ExtractNode(const std::string& archive, const std::string& node, const std::string& target, std::string& summary, std::string& error)
{
    if (!IsSafeNodePath(node))
    {
        error = "refusing the unsafe node path '" + node + "' (absolute, or holding '.', '..' or a backslash)";
        return false;
    }
    // Not mounted: the entry is bound to this archive file system by hand.
    ArchiveFileSystem archiveFiles("korva-archive:");
    if (!archiveFiles.MountArchive(archive.c_str(), nullptr))
    {
        error = "'" + archive + "' is not a readable archive";
        return false;
    }
    FileEntry entry(("korva-archive:/" + node).c_str());
    archiveFiles.Bind(entry);
    if (!archiveFiles.Exists(entry) || archiveFiles.IsDirectory(entry))
    {
        error = "'" + archive + "' holds no file node '" + node + "'";
        return false;
    }
    FileAccessor source;
    FileAccessor output;
    if (!source.Open(entry, kFileOpenRead))
    {
        error = "cannot open the node '" + node + "' of '" + archive + "'";
        return false;
    }
    if (!output.Open(target.c_str(), kFileOpenWrite))
    {
        error = "cannot write '" + target + "'";
        return false;
    }
    std::vector<uint8_t> piece(kCopyPiece);
    const uint64_t size = source.Size();
    uint64_t done = 0;
    while (done < size)
    {
        uint64_t got = 0;
        if (!source.Read(std::min<uint64_t>(kCopyPiece, size - done), piece.data(), &got) || got == 0)
        {
            error = "cannot read the node '" + node + "' of '" + archive + "': the archive is damaged";
            return false;
        }
        uint64_t written = 0;
        if (!output.Write(got, piece.data(), &written) || written != got)
        {
            error = "cannot write '" + target + "'";
            return false;
        }
        done += got;
    }
    source.Close();
    if (!output.Close())
    {
        error = "cannot write '" + target + "'";
        return false;
    }
    summary = "Extracted '" + node + "' (" + std::to_string(size) + " bytes) from '" + archive + "' to '" + target + "'";
    return true;
}
