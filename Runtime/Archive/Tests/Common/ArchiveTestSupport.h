#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Archive/ArchiveFormat.h"

class ArchiveStorageReader;

using Bytes = std::vector<uint8_t>;

// The process-wide file system for a test's lifetime.
class ArchiveFileSystemScope
{
public:
    ArchiveFileSystemScope();
    ~ArchiveFileSystemScope();
};

Bytes ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const Bytes& bytes);
// Deterministic bytes: text-like (compressible) or noise (incompressible).
Bytes MakeTextBytes(size_t size, uint32_t seed);
Bytes MakeNoiseBytes(size_t size, uint32_t seed);

// One block of a hand-built "KorvaFS" archive: its record and its stored bytes.
struct TestBlock
{
    uint32_t uncompressedSize;
    uint16_t flags;
    Bytes stored;
    // The record's stored size; the length of stored when left at ~0u.
    uint32_t recordedStoredSize = ~0u;
};

struct TestNode
{
    std::string path;
    uint64_t offset;
    uint64_t size;
    uint32_t flags = 0;
};

// Builds "KorvaFS" bytes by hand, so tests can state what the writer never writes.
struct KorvaFSBuilder
{
    std::vector<TestBlock> blocks;
    std::vector<TestNode> nodes;
    uint32_t version = 6;
    // Blocks info at the end (0xC0) or after the header (0x40).
    bool blocksInfoAtEnd = true;
    // Compression of the blocks-info section: 0 or 2 (LZ4).
    int blocksInfoCompression = 0;
    bool withDirectory = true;
    // Overrides of header fields, when set.
    int64_t totalSizeOverride = -1;
    int64_t blocksInfoStoredSizeOverride = -1;
    int64_t blocksInfoSizeOverride = -1;
    int64_t blockCountOverride = -1;

    Bytes Build() const;
};

// Stored bytes of a block: LZ4 of the data, and LZMA through the tools' encoder.
Bytes CompressLz4(const Bytes& data);
Bytes CompressLzma(const Bytes& data);

// Legacy forms, built by hand.
// "KorvaRaw" or (compressed) "KorvaWeb": a legacy header, then the data stream that
// begins with the legacy directory of the files.
struct LegacyFile
{
    std::string path;
    Bytes data;
};
// A declared stream length other than -1 goes in the size pair and the total size
// in place of the written stream's.
Bytes BuildKorvaRaw(const std::vector<LegacyFile>& files, uint32_t version = 3, uint32_t pairLimit = 1, bool withPair = true,
                    int64_t declaredStream = -1);
Bytes BuildKorvaWeb(const std::vector<LegacyFile>& files);
// "KorvaArchive" version 5 over one stored block of the files; a block count of 0
// leaves the block records in place but unlisted.
Bytes BuildKorvaArchive(const std::vector<LegacyFile>& files, uint32_t version = 5, uint32_t blockCount = 1);

// A reader over the bytes through a memory adapter entry (the file stays open for
// the reader's first use); result is Open's.
ArchiveStorageReader* OpenReaderOverBytes(const Bytes& bytes, int& result);
// Compressible bytes with some noise in them, as game data is: 64 KiB pieces of
// text, every eighth one noise.
Bytes MakeMixedBytes(size_t size);
// An archive at the path with one node "data" (a serialized file) over the stream,
// written by our writer with the tools' compressors at level 1.
bool WriteOneNodeArchive(const std::string& path, const Bytes& stream, bool streamed, int type, uint64_t chunk);

// An archive of one block kind written by our writer (with the tools' compressors)
// through a temporary file: the nodes in order, "folder" as a folder node and the
// rest as serialized files. Empty when writing fails.
Bytes WriteArchiveWithWriter(bool streamed, int type, uint64_t chunk, const std::vector<std::pair<std::string, Bytes>>& nodes);

// Reads the whole data stream of a reader (empty on failure).
bool ReadStream(ArchiveStorageReader& reader, Bytes& out);
