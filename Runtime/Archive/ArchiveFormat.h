#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Strings/EngineString.h"

class FileAccessor;

// The archive format: a header, the blocks info (the storage blocks of one data
// stream) and the directory (the named nodes of that stream). Big-endian
// throughout, strings NUL-terminated, nothing padded.

constexpr const char* kArchiveSignature = "KorvaFS";
constexpr const char* kArchiveSignatureWeb = "KorvaWeb";
constexpr const char* kArchiveSignatureRaw = "KorvaRaw";
constexpr const char* kArchiveSignatureLegacy = "KorvaArchive";
constexpr uint32_t kArchiveFormatVersion = 6;

enum ArchiveHeaderFlags : uint32_t
{
    kArchiveFlagCompressionMask = 0x3F,
    kArchiveFlagDirectoryInBlocksInfo = 0x40,
    kArchiveFlagBlocksInfoAtEnd = 0x80,
    kArchiveFlagLegacyWebHeader = 0x100,
};

enum ArchiveBlockFlags : uint16_t
{
    kArchiveBlockFlagCompressionMask = 0x3F,
    kArchiveBlockFlagStreamed = 0x40,
};

enum ArchiveNodeFlags : uint32_t
{
    kArchiveNodeFlagDirectory = 1,
    kArchiveNodeFlagSerializedFile = 4,
};

// Results of the reading primitives.
enum ArchiveReadResult : int
{
    kArchiveReadOK = 0,
    kArchiveReadTruncated = 1,
    kArchiveReadMalformed = -1,
};

struct ArchiveHeader
{
    EngineString m_Signature = kArchiveSignature;
    uint32_t m_FormatVersion = kArchiveFormatVersion;
    EngineString m_MinimumPlayerVersion = "5.x.x";
    EngineString m_EngineVersion = "5.5.1p1";
    uint64_t m_TotalSize = 0;
    uint32_t m_BlocksInfoStoredSize = 0;
    uint32_t m_BlocksInfoSize = 0;
    uint32_t m_Flags = 0;
    // Where the data stream starts in the legacy forms, from the archive start.
    uint64_t m_LegacyDataOffset = 0;

    uint64_t HeaderSize() const;
    // -1 when the section lies at the end of an archive of unknown size.
    int64_t BlocksInfoOffset() const;
    uint64_t DataOffset() const;
    // Bytes from the archive start needed before every table can be read; 0 when
    // not yet known.
    uint64_t InfoEndOffset() const;
    bool IsLegacyWithDirectoryInData() const;
};

struct ArchiveBlockInfo
{
    uint32_t m_UncompressedSize;
    uint32_t m_CompressedSize;
    uint16_t m_Flags;

    int CompressionType() const { return m_Flags & kArchiveBlockFlagCompressionMask; }
    bool IsStreamed() const { return (m_Flags & kArchiveBlockFlagStreamed) != 0; }
};

struct ArchiveBlocksInfo
{
    uint8_t m_Hash[16] = {};
    dynamic_array<ArchiveBlockInfo> m_Blocks{MemLabel::File};
};

struct ArchiveNode
{
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;
    uint32_t m_Flags = 0;
    EngineString m_Path;
};

using ArchiveNodeList = dynamic_array<ArchiveNode>;

// Bytes of one block record and the least bytes of a directory node.
constexpr uint64_t kArchiveBlockRecordSize = 10;
constexpr uint64_t kArchiveMinimumNodeSize = 21;

// Each reads from an open accessor at its position: 0, 1 when a read came up short
// (truncated input) or -1 when the bytes are malformed. Counts are checked against
// the bytes left in the accessor before any table is sized from them. The legacy
// tables' offsets count from archiveStart, where the signature begins.
int ReadArchiveSignature(FileAccessor& file, ArchiveHeader& header);
int ReadArchiveHeader(FileAccessor& file, ArchiveHeader& header);
int ReadArchiveBlocksInfo(FileAccessor& file, ArchiveBlocksInfo& blocksInfo);
int ReadArchiveDirectory(FileAccessor& file, const EngineString& signature, ArchiveNodeList& nodes);
int ReadLegacyArchiveHeader(FileAccessor& file, ArchiveHeader& header, ArchiveBlocksInfo& blocksInfo);
int ReadLegacyArchiveInfo(FileAccessor& file, uint64_t archiveStart, ArchiveHeader& header, ArchiveBlocksInfo& blocksInfo,
                          ArchiveNodeList& nodes);

bool ReadBigEndianU16(FileAccessor& file, uint16_t& value);
bool ReadBigEndianU32(FileAccessor& file, uint32_t& value);
bool ReadBigEndianU64(FileAccessor& file, uint64_t& value);
bool ReadNulTerminatedString(FileAccessor& file, EngineString& text);

// True for the four signatures; the web request layer uses it on downloads.
bool IsArchiveFile(FileAccessor& file);

// Each writes at the accessor's position; true when every byte was written.
bool WriteNulTerminatedString(FileAccessor& file, const EngineString& text);
bool WriteArchiveHeader(FileAccessor& file, const ArchiveHeader& header);
bool WriteArchiveBlocksInfo(FileAccessor& file, const ArchiveBlocksInfo& blocksInfo);
bool WriteArchiveDirectory(FileAccessor& file, const ArchiveNodeList& nodes);
