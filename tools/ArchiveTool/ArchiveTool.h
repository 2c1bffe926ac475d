#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The archive tool's operations over the engine's archive reader and writer. Each
// needs the process-wide file system, answers false with a message naming the file
// on failure, and reports what it did in its summary.

enum class ArchivePackMode
{
    kLz4Chunks,    // LZ4 blocks of 131072 bytes (the default)
    kStoredChunks, // --stored: blocks of 131072 bytes kept uncompressed
    kStoredStream, // --streamed: one stored, streamed block
    kLzmaChunks,   // --lzma: LZMA blocks of 131072 bytes
    kLzmaStream,   // --lzma-streamed: one streamed LZMA block
    kLz4HCChunks,  // --lz4hc: LZ4HC blocks of 131072 bytes
};

constexpr uint64_t kArchiveToolChunkSize = 131072;

// A node path that can name a file below a folder: relative, "/"-separated, with no
// empty, "." or ".." component and no backslash.
bool IsSafeNodePath(const std::string& path);

// Packs every file and folder below the folder, in path order; serialized files get
// node flag 4 and folders flag 1.
bool PackFolder(const std::string& folder, const std::string& archive, ArchivePackMode mode, int lzmaLevel, std::string& summary,
                std::string& error);

struct ArchiveToolNode
{
    std::string path;
    uint64_t offset;
    uint64_t size;
    uint32_t flags;
    // The node's share of the stored bytes of the blocks it lies in: each
    // block's stored size in proportion to the node's bytes in it.
    uint64_t storedSize = 0;
    // The kinds of those blocks ("LZ4", "LZ4HC", "LZMA", "stored", each with
    // " streamed" for a streamed block), joined with "+"; "-" for none.
    std::string blockKind;
};

bool ListArchive(const std::string& archive, std::vector<ArchiveToolNode>& nodes, std::string& error);
// "<flags> <offset> <size> <stored size> <block kind> <path>", the flags as the
// help describes them: 'd' a folder (flag 1), 's' a serialized file (flag 4).
std::string FormatArchiveToolNode(const ArchiveToolNode& node);

// Writes one file node to the target file, or to standard output for "-";
// refuses unsafe node paths and folders.
bool ExtractNode(const std::string& archive, const std::string& node, const std::string& target, std::string& summary, std::string& error);
// Writes every node below the folder (made when missing): folders as folders,
// files with their bytes. Refuses the whole archive, writing nothing, when a
// node path is unsafe, and any node whose place in the folder lies outside it
// (through a symbolic link already there).
bool ExtractAllNodes(const std::string& archive, const std::string& folder, std::string& summary, std::string& error);
