/*
 * Packs a folder into an archive, lists an archive's nodes and extracts one node or all of them.
 * Packing sorts the folder's entries and streams the file bytes through one writer, one after
 * another, while a running offset places each node in that data. Listing reads the node and block
 * tables and works out each node's stored share from the blocks it overlaps. Both extraction paths
 * mount the archive in a local archive file system and end in the same copy routine, after the
 * node paths have been checked. Failures return false with a message, and the system's reason is
 * added where errno was cleared just before the call.
 */
#include "tools/ArchiveTool/ArchiveTool.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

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
// Files and nodes are copied in pieces of at most 1048576 bytes, so memory use does not grow with
// their size.
constexpr uint64_t kCopyPiece = 1 << 20;

// What one pack mode passes to BeginBlock, plus the wording for the summary. The streamed modes
// carry a chunk size of 0.
struct PackSettings
{
    bool streamed;
    int type;
    int level;
    uint64_t chunk;
    const char* description;
};

// The caller's LZMA level matters only to the two LZMA modes; the others use the fixed levels
// given here. A value outside the enum is packed as LZ4 blocks.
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
    // A file shorter than the header cannot qualify, so it is turned down without being opened.
    if (size < SerializedFileFormat::kHeaderSize)
        return false;
    FileAccessor file;
    uint8_t bytes[SerializedFileFormat::kHeaderSize];
    uint64_t got = 0;
    // A failed open or a short read counts as "not a serialized file", so the caller packs it as a
    // plain file instead of stopping.
    if (!file.Open(path.c_str(), kFileOpenRead) || !file.Read(sizeof(bytes), bytes, &got) || got != sizeof(bytes))
        return false;
    SerializedFileFormat::Header header;
    SerializedFileFormat::ParseHeader(bytes, header);
    SerializedFileFormat::Layout layout;
    return SerializedFileFormat::ComputeLayout(header, 0, size, layout) == SerializedFileFormat::kHeaderOK;
}

// ": <the system's reason>" after a failed file call, when it gave one.
std::string SystemReason()
{
    // errno keeps its value across successful calls, so callers set it to 0 right before the call
    // they report on; otherwise an older failure would be named as the reason.
    return errno != 0 ? std::string(": ") + std::strerror(errno) : std::string();
}

const char* CompressionName(int type)
{
    switch (type)
    {
    case kCompressionNone:
        return "stored";
    case kCompressionLzma:
        return "LZMA";
    case kCompressionLz4:
        return "LZ4";
    case kCompressionLz4HC:
        return "LZ4HC";
    default:
        return "unknown";
    }
}

// Fills the stored size and block kind of each node from the blocks it lies in.
void DescribeNodeBlocks(const ArchiveBlocksInfo& info, std::vector<ArchiveToolNode>& nodes)
{
    for (ArchiveToolNode& node : nodes)
    {
        // Blocks are laid end to end in uncompressed space, which is also the space of the node
        // offsets, so a block's start is the sum of the sizes before it.
        uint64_t blockStart = 0;
        double stored = 0.0;
        std::vector<std::string> kinds;
        for (const ArchiveBlockInfo& block : info.m_Blocks)
        {
            const uint64_t blockEnd = blockStart + block.m_UncompressedSize;
            const uint64_t from = std::max(blockStart, node.offset);
            const uint64_t to = std::min(blockEnd, node.offset + node.size);
            // The overlap is empty for folders and empty files, which end up with a stored size of
            // 0 and the kind "-". It also keeps a block of uncompressed size 0 away from the
            // division below.
            if (to > from)
            {
                // A block of 131072 bytes stored in 65536 gives a node with 32768 bytes in it
                // 65536 * 32768 / 131072 = 16384. Fractions are summed over the blocks and rounded
                // once at the end.
                stored += static_cast<double>(block.m_CompressedSize) * static_cast<double>(to - from) /
                          static_cast<double>(block.m_UncompressedSize);
                std::string kind = CompressionName(block.CompressionType());
                if (block.IsStreamed())
                    kind += " streamed";
                // Each kind is named once, in the order of its first block, however many blocks
                // the node spans.
                if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
                    kinds.push_back(kind);
            }
            blockStart = blockEnd;
        }
        node.storedSize = static_cast<uint64_t>(stored + 0.5);
        node.blockKind.clear();
        for (const std::string& kind : kinds)
            node.blockKind += (node.blockKind.empty() ? "" : "+") + kind;
        if (node.blockKind.empty())
            node.blockKind = "-";
    }
}

// Copies the file node, bound to the archive file system, to the open output.
bool CopyNode(ArchiveFileSystem& archiveFiles, const std::string& archive, const std::string& node, FILE* output, const std::string& target,
              uint64_t& size, std::string& error)
{
    FileEntry entry(("korva-archive:/" + node).c_str());
    // Binding makes the entry resolve through this archive file system, which is not mounted in
    // the process-wide one.
    archiveFiles.Bind(entry);
    if (!archiveFiles.Exists(entry) || archiveFiles.IsDirectory(entry))
    {
        error = "'" + archive + "' holds no file node '" + node + "'";
        return false;
    }
    FileAccessor source;
    if (!source.Open(entry, kFileOpenRead))
    {
        error = "cannot open the node '" + node + "' of '" + archive + "'";
        return false;
    }
    std::vector<uint8_t> piece(kCopyPiece);
    // Set before the copy starts, so the value counts as bytes copied only when the function
    // returns true.
    size = source.Size();
    uint64_t done = 0;
    while (done < size)
    {
        uint64_t got = 0;
        // A read of 0 bytes before the end is an error too; without that test the loop would never
        // finish.
        if (!source.Read(std::min<uint64_t>(kCopyPiece, size - done), piece.data(), &got) || got == 0)
        {
            error = "cannot read the node '" + node + "' of '" + archive + "': the archive is damaged";
            return false;
        }
        errno = 0;
        if (fwrite(piece.data(), 1, size_t(got), output) != got)
        {
            error = "cannot write '" + target + "'" + SystemReason();
            return false;
        }
        done += got;
    }
    source.Close();
    return true;
}

// Opens the target for writing ("-": standard output), copies the node, closes.
bool ExtractNodeTo(ArchiveFileSystem& archiveFiles, const std::string& archive, const std::string& node, const std::string& target,
                   uint64_t& size, std::string& error)
{
    // Only the exact target "-" means standard output.
    const bool toStandardOutput = target == "-";
    errno = 0;
    FILE* output = toStandardOutput ? stdout : fopen(target.c_str(), "wb");
    if (output == nullptr)
    {
        error = "cannot write '" + target + "'" + SystemReason();
        return false;
    }
    bool copied = CopyNode(archiveFiles, archive, node, output, target, size, error);
    errno = 0;
    // Buffered bytes may reach the disk only here, so a full disk can first show up in this
    // result. Standard output is flushed and left open, because it belongs to the process.
    const bool closed = toStandardOutput ? fflush(output) == 0 : fclose(output) == 0;
    // A close failure is reported only after a good copy, so it does not replace the earlier and
    // more exact message from CopyNode.
    if (copied && !closed)
    {
        error = "cannot write '" + target + "'" + SystemReason();
        copied = false;
    }
    return copied;
}

// The path must begin with the folder, because its length is skipped without a comparison. Folder
// "/a/b" and path "/a/b/c/d" leave "/c/d", then "c/d"; for the folder "/" the path "/x" leaves
// "x".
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
    // The <= gives a trailing slash one more round: for "a/" the second round starts at 2, the
    // path's size, and finds an empty component, so the path is refused. For "a/b" the start moves
    // from 0 to 2 to 4 and the loop ends.
    while (start <= path.size())
    {
        // Without a further slash find returns npos, which min turns into the end of the path.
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
    // Trailing slashes go so that the messages and the prefix length in RelativePath use one form;
    // a lone "/" is kept.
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
    // Sorting makes the node order independent of the order in which the file system lists
    // entries. A folder comes before its contents, because its path is a prefix of theirs.
    std::sort(items.begin(), items.end());

    const PackSettings settings = SettingsFor(mode, lzmaLevel);
    ArchiveStorageWriter writer;
    writer.SetCompressorFactory(&CreateToolCompressor);
    errno = 0;
    // One BeginBlock call covers the whole archive, so the data of all files shares the same
    // settings and small files can lie in one block together.
    if (!writer.Begin(archive.c_str()) || !writer.BeginBlock(settings.streamed, settings.type, settings.level, settings.chunk))
    {
        error = "cannot write the archive '" + archive + "'" + SystemReason();
        return false;
    }
    std::vector<uint8_t> piece(kCopyPiece);
    uint64_t offset = 0;
    size_t files = 0;
    for (const auto& [path, isDirectory] : items)
    {
        const std::string node = RelativePath(folder, path.c_str());
        // The same check guards extraction, so a name that could not be extracted later, such as
        // one with a backslash, stops the packing here.
        if (!IsSafeNodePath(node))
        {
            error = "'" + path + "' cannot be stored: its name is not a safe node path";
            return false;
        }
        if (isDirectory)
        {
            // A folder takes no data: it is recorded at the current offset with size 0, and the
            // offset does not move.
            if (!writer.AddNode(node.c_str(), kArchiveNodeFlagDirectory, offset, 0))
            {
                error = "cannot add the folder '" + path + "' to '" + archive + "'";
                return false;
            }
            continue;
        }
        FileAccessor file;
        errno = 0;
        if (!file.Open(path.c_str(), kFileOpenRead))
        {
            error = "cannot read '" + path + "'" + SystemReason();
            return false;
        }
        // The size is fixed at opening. A file that grows meanwhile is packed up to this size and
        // one that shrinks fails below, so the node's size matches the bytes added.
        const uint64_t size = file.Size();
        uint64_t done = 0;
        while (done < size)
        {
            uint64_t got = 0;
            errno = 0;
            if (!file.Read(std::min<uint64_t>(kCopyPiece, size - done), piece.data(), &got) || got == 0)
            {
                error = "cannot read '" + path + "'" + SystemReason();
                return false;
            }
            errno = 0;
            if (!writer.AddData(piece.data(), size_t(got)))
            {
                error = "cannot write the archive '" + archive + "'" + SystemReason();
                return false;
            }
            done += got;
        }
        file.Close();
        // IsSerializedFile opens the file again by its path, which is why the accessor is closed
        // first.
        const uint32_t flags = IsSerializedFile(path, size) ? uint32_t(kArchiveNodeFlagSerializedFile) : 0u;
        if (!writer.AddNode(node.c_str(), flags, offset, size))
        {
            error = "cannot add '" + path + "' to '" + archive + "'";
            return false;
        }
        // Must advance by exactly the bytes given to AddData, since the next node's offset is
        // taken from it. Files of 10 and 5 bytes get offsets 0 and 10, and the final value 15 is
        // the total in the summary.
        offset += size;
        ++files;
    }
    uint32_t checksum = 0;
    errno = 0;
    if (!writer.Finish(&checksum))
    {
        error = "cannot finish the archive '" + archive + "'" + SystemReason();
        return false;
    }
    summary = "Packed " + std::to_string(files) + " files (" + std::to_string(offset) + " bytes) from '" + folder + "' into '" + archive +
              "' as " + settings.description + " (" + std::to_string(writer.GetHeader().m_TotalSize) + " bytes)";
    return true;
}

// Nodes are appended to the vector and every element is then described from this archive's blocks,
// so the caller should pass it empty.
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
    // Stored size and block kind start as 0 and empty; DescribeNodeBlocks fills them in.
    for (const ArchiveNode& node : reader->GetNodes())
        nodes.push_back({node.m_Path.c_str(), node.m_Offset, node.m_Size, node.m_Flags, 0, std::string()});
    DescribeNodeBlocks(reader->GetBlocksInfo(), nodes);
    reader->ReleaseFile();
    reader->Release();
    return true;
}

std::string FormatArchiveToolNode(const ArchiveToolNode& node)
{
    // The columns take 59 characters at their normal widths, and 83 if all three numbers had 20
    // digits. The path is appended outside the buffer, so its length does not matter here.
    char line[96];
    snprintf(line, sizeof(line), "%c%c %12llu %12llu %12llu  %-14s  ", (node.flags & kArchiveNodeFlagDirectory) != 0 ? 'd' : '-',
             (node.flags & kArchiveNodeFlagSerializedFile) != 0 ? 's' : '-', (unsigned long long)node.offset, (unsigned long long)node.size,
             (unsigned long long)node.storedSize, node.blockKind.c_str());
    return line + node.path;
}

bool ExtractNode(const std::string& archive, const std::string& node, const std::string& target, std::string& summary, std::string& error)
{
    // Tested before the archive is opened, even though the output goes to the target and not to
    // the node path.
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
    // The node is looked up first, so a missing node leaves no empty target.
    FileEntry entry(("korva-archive:/" + node).c_str());
    archiveFiles.Bind(entry);
    if (!archiveFiles.Exists(entry) || archiveFiles.IsDirectory(entry))
    {
        error = "'" + archive + "' holds no file node '" + node + "'";
        return false;
    }
    uint64_t size = 0;
    if (!ExtractNodeTo(archiveFiles, archive, node, target, size, error))
        return false;
    summary = "Extracted '" + node + "' (" + std::to_string(size) + " bytes) from '" + archive + "' to '" + target + "'";
    return true;
}

bool ExtractAllNodes(const std::string& archive, const std::string& folder, std::string& summary, std::string& error)
{
    namespace fs = std::filesystem;
    std::vector<ArchiveToolNode> nodes;
    if (!ListArchive(archive, nodes, error))
        return false;
    // All paths are checked before the folder is made, so one refused path means that nothing on
    // disk changes.
    for (const ArchiveToolNode& node : nodes)
    {
        if (!IsSafeNodePath(node.path))
        {
            error = "refusing '" + archive + "': the node path '" + node.path +
                    "' leaves the folder (absolute, or holding '.', '..' or a backslash); nothing was extracted";
            return false;
        }
    }
    std::error_code code;
    fs::create_directories(folder, code);
    // canonical needs an existing path, so the folder is made first. The result has no symbolic
    // links left, which the prefix comparison below depends on.
    const fs::path root = fs::canonical(folder, code);
    if (code)
    {
        error = "cannot make the folder '" + folder + "': " + code.message();
        return false;
    }
    ArchiveFileSystem archiveFiles("korva-archive:");
    if (!archiveFiles.MountArchive(archive.c_str(), nullptr))
    {
        error = "'" + archive + "' is not a readable archive";
        return false;
    }
    // Where a node lands once the symbolic links already there are followed:
    // none may carry it out of the folder.
    const auto inside = [&](const fs::path& place)
    {
        // weakly_canonical resolves the part of the path that exists and keeps the rest, so it
        // also works for files not yet written. A path that cannot be resolved counts as outside.
        const fs::path real = fs::weakly_canonical(place, code);
        if (code)
            return false;
        // Compared by path component and not by character: with the root "/out", the place
        // "/out2/a" differs at "out2" and is refused, although the text "/out" is a prefix of it.
        const auto mismatch = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
        return mismatch.first == root.end();
    };
    size_t files = 0;
    uint64_t bytes = 0;
    for (const ArchiveToolNode& node : nodes)
    {
        const fs::path target = root / node.path;
        const bool isFolder = (node.flags & kArchiveNodeFlagDirectory) != 0;
        // Must come before create_directories, which would follow a link and make folders outside
        // the root. Nodes extracted before a refusal stay on disk.
        if (!inside(target))
        {
            error =
                "refusing the node '" + node.path + "' of '" + archive + "': its place '" + target.string() + "' lies outside the folder";
            return false;
        }
        // A file's parent folders are made as well, so extraction does not depend on folder nodes
        // being present or coming first.
        fs::create_directories(isFolder ? target : target.parent_path(), code);
        if (code)
        {
            error = "cannot make the folder '" + (isFolder ? target : target.parent_path()).string() + "': " + code.message();
            return false;
        }
        if (isFolder)
            continue;
        uint64_t size = 0;
        // The target begins with the canonical root, so a node named "-" becomes a file in the
        // folder and does not go to standard output.
        if (!ExtractNodeTo(archiveFiles, archive, node.path, target.string(), size, error))
            return false;
        ++files;
        bytes += size;
    }
    // The first number counts files only, while the node total includes the folders.
    summary = "Extracted " + std::to_string(files) + " files (" + std::to_string(bytes) + " bytes) of " + std::to_string(nodes.size()) +
              " nodes from '" + archive + "' into '" + folder + "'";
    return true;
}
