/*
 * Reads and writes the tables of an archive, namely its signature, header, block list and
 * directory, at the position of a FileAccessor. Reading starts with ReadArchiveSignature, and the
 * signature it stores decides what comes next: ReadArchiveHeader for the current form,
 * ReadLegacyArchiveHeader for Web and Raw, ReadLegacyArchiveInfo for Raw and Legacy. The readers
 * carry on from where the accessor stands, so the calls depend on their order. A short read is
 * told apart from bad bytes, which lets a caller with a growing input try again from the start.
 * The offset methods of ArchiveHeader turn the parsed fields into places in the file.
 */
#include "Runtime/Archive/ArchiveFormat.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Files/FileEntry.h"
#include "Runtime/Archive/Compression.h"
#include "Runtime/Files/FileTypes.h"

namespace
{
// The longest signature is "KorvaArchive"; a longer text before its NUL is no signature.
constexpr size_t kMaxSignatureLength = 12;

// A short read counts as failure even when the accessor itself reports success, so callers need no
// byte count. Zero bytes succeed without touching the file.
bool ReadExactly(FileAccessor& file, void* buffer, uint64_t size)
{
    if (size == 0)
        return true;
    uint64_t got = 0;
    return file.Read(size, buffer, &got) && got == size;
}

// Reads the bytes into a scratch buffer instead of seeking, so that bytes which are not there are
// noticed here and not at some later field. One call covers at most the 16 bytes of the buffer.
bool Skip(FileAccessor& file, uint64_t size)
{
    uint8_t buffer[16];
    return size <= sizeof(buffer) && ReadExactly(file, buffer, size);
}

// Bytes between the position and the present end. A position at or past the end gives 0, where a
// plain unsigned subtraction would wrap to a huge count and let CountFits accept anything. On a
// growing input this counts what has arrived so far.
uint64_t Remaining(FileAccessor& file)
{
    const uint64_t size = file.Size();
    const uint64_t position = file.Position();
    return position < size ? size - position : 0;
}

// True when count records of recordSize bytes fit in the bytes left.
bool CountFits(FileAccessor& file, uint64_t count, uint64_t recordSize)
{
    // Dividing the bytes left avoids the overflow that count * recordSize could have. With 105
    // bytes left and 10-byte records, 10 records fit and 11 do not.
    return count <= Remaining(file) / recordSize;
}

// Reads a signature up to its NUL: 1 when the file ends first, -1 when the text
// runs past the longest signature.
int ReadSignatureText(FileAccessor& file, EngineString& text)
{
    // The text is kept when the file ends early: IsArchiveFile looks at it even after a truncated
    // result.
    text.clear();
    for (;;)
    {
        char c;
        if (!ReadExactly(file, &c, 1))
            return kArchiveReadTruncated;
        if (c == '\0')
            return kArchiveReadOK;
        // Tested after the NUL, so twelve characters followed by a NUL pass and a thirteenth
        // character is malformed. The limit also stops the loop early on a file that is no archive
        // and has no NUL for a long way.
        if (text.size() == kMaxSignatureLength)
            return kArchiveReadMalformed;
        text.push_back(c);
    }
}

bool IsSignature(const EngineString& text)
{
    return text == kArchiveSignature || text == kArchiveSignatureWeb || text == kArchiveSignatureRaw || text == kArchiveSignatureLegacy;
}

// These two forms keep their directory at the start of the data stream and use the short node
// layout with 32-bit offsets.
bool IsLegacyWebOrRaw(const EngineString& signature)
{
    return signature == kArchiveSignatureWeb || signature == kArchiveSignatureRaw;
}

// A legacy node is a serialized file when its extension is empty, "assets" or
// "sharedAssets" (compared case-sensitively).
uint32_t LegacyNodeFlags(const EngineString& path)
{
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == EngineString::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // A dot inside a folder name is no extension: for "a.b/level0" the dot lies before nameStart,
    // so the extension is empty and the node is flagged. "data/x.resource" gives "resource" and no
    // flag. A name that ends in a dot also has an empty extension.
    const EngineString extension = dot == EngineString::npos || dot < nameStart ? EngineString() : path.substr(dot + 1);
    return extension.empty() || extension == "assets" || extension == "sharedAssets" ? uint32_t(kArchiveNodeFlagSerializedFile) : 0u;
}

void PutU16(uint8_t* at, uint16_t value)
{
    at[0] = uint8_t(value >> 8);
    at[1] = uint8_t(value);
}

// Stores the most significant byte first whatever the byte order of the machine: 0x01020304
// becomes the bytes 01 02 03 04, by shifts of 24, 16, 8 and 0.
void PutU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (24 - 8 * i));
}

void PutU64(uint8_t* at, uint64_t value)
{
    // The high half goes first, which is the order ReadBigEndianU64 expects.
    PutU32(at, uint32_t(value >> 32));
    PutU32(at + 4, uint32_t(value));
}

// The mirror of ReadExactly: a partial write is a failure. Bytes already written stay in the file,
// so a caller that gets false has an incomplete table there.
bool WriteAll(FileAccessor& file, const void* data, uint64_t size)
{
    if (size == 0)
        return true;
    uint64_t written = 0;
    return file.Write(size, data, &written) && written == size;
}
} // namespace

uint64_t ArchiveHeader::HeaderSize() const
{
    if ((m_Flags & kArchiveFlagLegacyWebHeader) != 0)
        return 36 + m_MinimumPlayerVersion.size() + m_EngineVersion.size();
    // The 27 fixed bytes are three NULs, the 4-byte version and the 20 bytes of numbers that
    // WriteArchiveHeader puts last. With "KorvaFS", "5.x.x" and "5.5.1p1" that is 27 + 7 + 5 + 7 =
    // 46. A field added to the header must be counted here too, or every offset derived from this
    // size moves.
    return 27 + m_Signature.size() + m_MinimumPlayerVersion.size() + m_EngineVersion.size();
}

int64_t ArchiveHeader::BlocksInfoOffset() const
{
    // Without the at-end flag the blocks info follows the header directly.
    if ((m_Flags & kArchiveFlagBlocksInfoAtEnd) == 0)
        return int64_t(HeaderSize());
    // A total size of 0 means unknown, and one smaller than the section would wrap in the
    // subtraction below. Sizes above INT64_MAX cannot be returned as a signed offset. For a total
    // of 1000 and a stored size of 80 the result is 920.
    if (m_TotalSize == 0 || m_TotalSize < m_BlocksInfoStoredSize || m_TotalSize > uint64_t(INT64_MAX))
        return -1;
    return int64_t(m_TotalSize - m_BlocksInfoStoredSize);
}

bool ArchiveHeader::IsLegacyWithDirectoryInData() const
{
    return IsLegacyWebOrRaw(m_Signature);
}

uint64_t ArchiveHeader::DataOffset() const
{
    // The legacy forms state their data offset outright, so nothing is worked out from the
    // header's length.
    if (m_Signature == kArchiveSignatureLegacy || IsLegacyWebOrRaw(m_Signature))
        return m_LegacyDataOffset;
    // With the blocks info at the end the data begins right after the header. Otherwise the stored
    // blocks info lies between them: a 46-byte header and 80 stored bytes put the data at 126.
    if ((m_Flags & kArchiveFlagBlocksInfoAtEnd) != 0)
        return HeaderSize();
    return HeaderSize() + m_BlocksInfoStoredSize;
}

uint64_t ArchiveHeader::InfoEndOffset() const
{
    // Here it is enough to reach the start of the data, since the directory is part of the data
    // stream and is read from there. ArchiveStorageConverter does not ask this method for
    // kArchiveSignatureLegacy, whose tables may lie elsewhere; it works out their end itself.
    if (IsLegacyWebOrRaw(m_Signature))
        return m_LegacyDataOffset;
    if ((m_Flags & kArchiveFlagBlocksInfoAtEnd) != 0 && m_TotalSize == 0)
        return 0;
    const int64_t offset = BlocksInfoOffset();
    // A failed offset of -1 becomes 0, the value callers take as not yet known. A section at 920
    // with 80 stored bytes ends at 1000.
    return offset < 0 ? 0 : uint64_t(offset) + m_BlocksInfoStoredSize;
}

bool ReadBigEndianU16(FileAccessor& file, uint16_t& value)
{
    uint8_t bytes[2];
    if (!ReadExactly(file, bytes, 2))
        return false;
    // The bytes 12 34 (hex) give 0x1234. On a short read the value is left untouched, as in the
    // two wider readers.
    value = uint16_t((bytes[0] << 8) | bytes[1]);
    return true;
}

bool ReadBigEndianU32(FileAccessor& file, uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadExactly(file, bytes, 4))
        return false;
    // Each byte is widened to uint32_t before its shift; a byte promoted to int and shifted by 24
    // could reach the sign bit.
    value = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
    return true;
}

bool ReadBigEndianU64(FileAccessor& file, uint64_t& value)
{
    uint32_t high, low;
    if (!ReadBigEndianU32(file, high) || !ReadBigEndianU32(file, low))
        return false;
    value = (uint64_t(high) << 32) | low;
    return true;
}

// There is no limit on the length other than the end of the file. When the file ends before a NUL
// the result is false and the text holds the part read so far.
bool ReadNulTerminatedString(FileAccessor& file, EngineString& text)
{
    text.clear();
    // Read in pieces and stepped back to just past the NUL: a byte at a time, each
    // read goes through every layer of the accessor, and a directory of long names
    // read again as its stream grows took seconds.
    // No more is asked for than the file holds so far, so that a read of a growing
    // input waits only when a byte at a time would have waited too.
    char piece[64];
    for (;;)
    {
        const uint64_t start = file.Position();
        const uint64_t size = file.Size();
        // At the present end one byte is still asked for: that read either waits for more input or
        // comes back empty, which ends the loop with false.
        const uint64_t wanted = size > start ? std::min<uint64_t>(size - start, sizeof(piece)) : 1;
        uint64_t got = 0;
        if (!file.Read(wanted, piece, &got) || got == 0)
            return false;
        const char* end = static_cast<const char*>(memchr(piece, 0, size_t(got)));
        if (end != nullptr)
        {
            text.append(piece, size_t(end - piece));
            // The piece usually reaches into the next field, so the position must go back. For
            // "abc" starting at 100 the NUL has index 3 and the next read starts at 104. Without
            // the seek every field after a string would be read from the wrong place.
            return file.Seek(int64_t(start + uint64_t(end - piece) + 1), kFileSeekBegin);
        }
        // No NUL in this piece, so the whole of it belongs to the string and the next turn carries
        // on behind it.
        text.append(piece, size_t(got));
    }
}

// Leaves the accessor just past the signature's NUL, at the format version, where the header
// readers expect it. The header is not changed unless the signature is one of the four known ones.
int ReadArchiveSignature(FileAccessor& file, ArchiveHeader& header)
{
    EngineString signature;
    const int result = ReadSignatureText(file, signature);
    if (result != kArchiveReadOK)
        return result;
    if (!IsSignature(signature))
        return kArchiveReadMalformed;
    header.m_Signature = signature;
    if (signature == kArchiveSignatureLegacy || signature == kArchiveSignatureRaw)
    {
        // Clears the compression bits and the directory bit, then sets the directory bit again, so
        // no compression is left over from earlier use of the header.
        header.m_Flags = (header.m_Flags & ~0x7Fu) | kArchiveFlagDirectoryInBlocksInfo;
    }
    else if (signature == kArchiveSignatureWeb)
    {
        // The Web signature was used with two layouts, told apart by the version behind it. The
        // version is read ahead and the position put back, because the header readers read it
        // again.
        const uint64_t afterSignature = file.Position();
        uint32_t version;
        if (!ReadBigEndianU32(file, version) || !file.Seek(int64_t(afterSignature), kFileSeekBegin))
            return kArchiveReadTruncated;
        if (version == 6)
        {
            // Version 6 has the current layout. ReadArchiveHeader accepts no signature but
            // kArchiveSignature, so the header takes that name and follows the current path; other
            // versions keep the Web name and go to ReadLegacyArchiveHeader.
            header.m_Signature = kArchiveSignature;
            header.m_Flags |= kArchiveFlagLegacyWebHeader;
        }
        header.m_Flags &= ~0x7Fu;
    }
    return kArchiveReadOK;
}

// Must follow ReadArchiveSignature on the same header, with the position still at the version. It
// fills the header field by field, so after a failure some fields are new and others old; callers
// should drop the header then.
int ReadArchiveHeader(FileAccessor& file, ArchiveHeader& header)
{
    if (header.m_Signature != kArchiveSignature)
        return kArchiveReadMalformed;
    if (!ReadBigEndianU32(file, header.m_FormatVersion))
        return kArchiveReadTruncated;
    // Tested before anything else is read, because a newer version may lay out the rest
    // differently. Older version numbers are accepted and read in the same way.
    if (header.m_FormatVersion > kArchiveFormatVersion)
        return kArchiveReadMalformed;
    if (!ReadNulTerminatedString(file, header.m_MinimumPlayerVersion) || !ReadNulTerminatedString(file, header.m_EngineVersion) ||
        !ReadBigEndianU64(file, header.m_TotalSize) || !ReadBigEndianU32(file, header.m_BlocksInfoStoredSize) ||
        !ReadBigEndianU32(file, header.m_BlocksInfoSize) || !ReadBigEndianU32(file, header.m_Flags))
        return kArchiveReadTruncated;
    // Blocks info stored in more bytes than it decodes to is taken as damage.
    if (header.m_BlocksInfoStoredSize > header.m_BlocksInfoSize)
        return kArchiveReadMalformed;
    return kArchiveReadOK;
}

// Expects the decoded blocks info: 16 hash bytes, a count, then 10 bytes per block. The hash is
// handed on in m_Hash and not compared with anything here.
int ReadArchiveBlocksInfo(FileAccessor& file, ArchiveBlocksInfo& blocksInfo)
{
    uint32_t count;
    if (!ReadExactly(file, blocksInfo.m_Hash, sizeof(blocksInfo.m_Hash)) || !ReadBigEndianU32(file, count))
        return kArchiveReadTruncated;
    // Keeps a damaged count from causing a huge allocation: the table may not have more records
    // than the bytes left can supply.
    if (!CountFits(file, count, kArchiveBlockRecordSize))
        return kArchiveReadMalformed;
    blocksInfo.m_Blocks.resize(count);
    // If the table did not get the requested size, the loop below would read fewer records than
    // the count states and leave the accessor in the middle of the table.
    if (blocksInfo.m_Blocks.size() != count)
        return kArchiveReadMalformed;
    for (ArchiveBlockInfo& block : blocksInfo.m_Blocks)
    {
        if (!ReadBigEndianU32(file, block.m_UncompressedSize) || !ReadBigEndianU32(file, block.m_CompressedSize) ||
            !ReadBigEndianU16(file, block.m_Flags))
            return kArchiveReadTruncated;
    }
    return kArchiveReadOK;
}

// Reads both node layouts. The current one has offset, size, flags and path; Web and Raw nodes
// have the path first, then 32-bit offset and size, and no flags.
int ReadArchiveDirectory(FileAccessor& file, const EngineString& signature, ArchiveNodeList& nodes)
{
    // This form's node table comes with its block table and is read by ReadLegacyArchiveInfo.
    if (signature == kArchiveSignatureLegacy)
        return kArchiveReadMalformed;
    const bool legacy = IsLegacyWebOrRaw(signature);
    uint32_t count;
    if (!ReadBigEndianU32(file, count))
        return kArchiveReadTruncated;
    // A legacy node takes at least its NUL and two u32s.
    if (!CountFits(file, count, legacy ? 9 : kArchiveMinimumNodeSize))
        return kArchiveReadMalformed;
    // Emptied first, so that no node keeps values from an earlier read of the same list.
    nodes.clear();
    nodes.resize(count);
    if (nodes.size() != count)
        return kArchiveReadMalformed;
    for (ArchiveNode& node : nodes)
    {
        if (legacy)
        {
            uint32_t offset, size;
            if (!ReadNulTerminatedString(file, node.m_Path) || !ReadBigEndianU32(file, offset) || !ReadBigEndianU32(file, size))
                return kArchiveReadTruncated;
            node.m_Offset = offset;
            node.m_Size = size;
            // The layout stores no flags, so they are derived from the path. Two 32-bit values
            // cannot wrap when added in 64 bits, so the range test below is not needed for these
            // nodes.
            node.m_Flags = LegacyNodeFlags(node.m_Path);
            continue;
        }
        if (!ReadBigEndianU64(file, node.m_Offset) || !ReadBigEndianU64(file, node.m_Size) || !ReadBigEndianU32(file, node.m_Flags) ||
            !ReadNulTerminatedString(file, node.m_Path))
            return kArchiveReadTruncated;
        // A range that wraps around names no bytes of the stream.
        if (node.m_Offset + node.m_Size < node.m_Offset)
            return kArchiveReadMalformed;
    }
    return kArchiveReadOK;
}

// Reads the Web and Raw header from the version onwards. These forms have no block table, so a
// single block covering the whole stream is made up from the sizes found here.
int ReadLegacyArchiveHeader(FileAccessor& file, ArchiveHeader& header, ArchiveBlocksInfo& blocksInfo)
{
    uint32_t version, dataOffset, pairLimit, pairCount;
    if (!ReadBigEndianU32(file, version))
        return kArchiveReadTruncated;
    header.m_FormatVersion = version;
    if (!ReadNulTerminatedString(file, header.m_MinimumPlayerVersion) || !ReadNulTerminatedString(file, header.m_EngineVersion))
        return kArchiveReadTruncated;
    if (version >= 4 && !Skip(file, 16 + 4))
        return kArchiveReadTruncated;
    if (!Skip(file, 4) || !ReadBigEndianU32(file, dataOffset) || !ReadBigEndianU32(file, pairLimit) || !ReadBigEndianU32(file, pairCount))
        return kArchiveReadTruncated;
    if (pairLimit > pairCount)
        return kArchiveReadTruncated;
    // Each pair overwrites the one before, and the last one describes the block: after (100, 300)
    // and (250, 800) it has 250 stored and 800 decoded bytes. With no pairs both stay 0. Nothing
    // is allocated per pair, and a count that is too large ends at the first short read.
    uint32_t stored = 0, uncompressed = 0;
    for (uint32_t i = 0; i < pairCount; ++i)
    {
        if (!ReadBigEndianU32(file, stored) || !ReadBigEndianU32(file, uncompressed))
            return kArchiveReadTruncated;
    }
    // Version 1 has no total size and leaves 0, which the rest of the code takes as unknown.
    uint32_t totalSize = 0;
    if (version >= 2 && !ReadBigEndianU32(file, totalSize))
        return kArchiveReadTruncated;
    if (version >= 3 && !Skip(file, 4))
        return kArchiveReadTruncated;

    ArchiveBlockInfo block;
    block.m_CompressedSize = stored;
    block.m_UncompressedSize = uncompressed;
    // The Web form holds one LZMA stream and the Raw form plain bytes; both are marked as
    // streamed, to be read on continuously.
    block.m_Flags = uint16_t(kArchiveBlockFlagStreamed | (header.m_Signature == kArchiveSignatureWeb ? kCompressionLzma : 0));
    blocksInfo.m_Blocks.clear();
    blocksInfo.m_Blocks.push_back(block);
    header.m_TotalSize = totalSize;
    // There is no separate blocks info here, so both of its sizes take the length of everything
    // before the data.
    header.m_BlocksInfoStoredSize = dataOffset;
    header.m_BlocksInfoSize = dataOffset;
    // Drops the directory flag that ReadArchiveSignature may have set: in these forms the
    // directory is in the data.
    header.m_Flags = 0;
    header.m_LegacyDataOffset = dataOffset;
    return kArchiveReadOK;
}

// Reads all tables of a Raw or Legacy archive in one call, starting right behind the signature.
// The Web form is refused, as its directory lies inside compressed data and has to be decoded
// first.
int ReadLegacyArchiveInfo(FileAccessor& file, uint64_t archiveStart, ArchiveHeader& header, ArchiveBlocksInfo& blocksInfo,
                          ArchiveNodeList& nodes)
{
    // Leaves room for any 32-bit offset on top of archiveStart, so that the sum for the Raw form
    // below still fits the signed position Seek takes.
    if (archiveStart > uint64_t(INT64_MAX) - UINT32_MAX)
        return kArchiveReadTruncated;
    if (header.m_Signature == kArchiveSignatureRaw)
    {
        int result = ReadLegacyArchiveHeader(file, header, blocksInfo);
        if (result != kArchiveReadOK)
            return result;
        // Raw data is not compressed, so the directory can be read straight from the start of the
        // data.
        if (!file.Seek(int64_t(archiveStart + header.m_LegacyDataOffset), kFileSeekBegin))
            return kArchiveReadTruncated;
        result = ReadArchiveDirectory(file, header.m_Signature, nodes);
        // A directory that runs past the archive's stated end reads whatever follows
        // it in the file, which a copy of the archive alone does not hold.
        if (result == kArchiveReadOK && header.m_TotalSize != 0 && file.Position() - archiveStart > header.m_TotalSize)
            return kArchiveReadMalformed;
        return result;
    }
    if (header.m_Signature != kArchiveSignatureLegacy)
        return kArchiveReadMalformed;

    uint64_t infoOffset;
    if (!ReadBigEndianU64(file, infoOffset))
        return kArchiveReadTruncated;
    // Compared by subtraction, as the sum of two large 64-bit values could wrap and pass. The
    // bound also keeps infoOffset small enough that adding the 32-bit table offset below cannot
    // wrap.
    if (infoOffset > uint64_t(INT64_MAX) - archiveStart || !file.Seek(int64_t(archiveStart + infoOffset), kFileSeekBegin))
        return kArchiveReadTruncated;
    uint32_t version;
    if (!ReadBigEndianU32(file, version))
        return kArchiveReadTruncated;
    header.m_FormatVersion = version;
    if (version != 5)
        return kArchiveReadMalformed;
    uint32_t tableOffset, dataOffset, nodeCount, blockCount;
    if (!ReadNulTerminatedString(file, header.m_MinimumPlayerVersion) || !ReadNulTerminatedString(file, header.m_EngineVersion) ||
        !Skip(file, 16) || !Skip(file, 8) || !ReadBigEndianU32(file, tableOffset))
        return kArchiveReadTruncated;
    // The table offset counts from the info section and not from the archive start: with
    // infoOffset 500 and tableOffset 60 the tables begin 560 bytes into the archive.
    if (infoOffset + tableOffset > uint64_t(INT64_MAX) - archiveStart ||
        !file.Seek(int64_t(archiveStart + infoOffset + tableOffset), kFileSeekBegin) || !ReadBigEndianU32(file, dataOffset) ||
        !ReadBigEndianU32(file, nodeCount))
        return kArchiveReadTruncated;
    if (!CountFits(file, nodeCount, kArchiveMinimumNodeSize))
        return kArchiveReadMalformed;
    nodes.clear();
    nodes.resize(nodeCount);
    for (ArchiveNode& node : nodes)
    {
        if (!ReadBigEndianU64(file, node.m_Offset) || !ReadBigEndianU64(file, node.m_Size) || !ReadBigEndianU32(file, node.m_Flags) ||
            !ReadNulTerminatedString(file, node.m_Path))
            return kArchiveReadTruncated;
        if (node.m_Offset + node.m_Size < node.m_Offset)
            return kArchiveReadMalformed;
    }
    if (!ReadBigEndianU32(file, blockCount))
        return kArchiveReadTruncated;
    blocksInfo.m_Blocks.clear();
    if (blockCount != 0)
    {
        // B + 1 stream positions, then B + 1 records of a stored position, a type and a streamed flag.
        const uint64_t entries = uint64_t(blockCount) + 1;
        // Each entry needs 8 bytes in the first list and 16 in the second. Both are tested
        // together before the temporary array is sized.
        if (!CountFits(file, entries, 8 + 16))
            return kArchiveReadMalformed;
        dynamic_array<uint64_t> positions(size_t(entries), MemLabel::TempAlloc);
        for (uint64_t& position : positions)
        {
            if (!ReadBigEndianU64(file, position))
                return kArchiveReadTruncated;
        }
        blocksInfo.m_Blocks.resize(blockCount);
        uint64_t previousStored = 0;
        uint32_t previousType = 0, previousStreamed = 0;
        // Block sizes are differences between neighbouring entries. Positions 0, 1000, 1500 with
        // stored positions 64, 464, 700 give blocks of 1000 decoded and 400 stored, then 500 and
        // 236.
        for (uint64_t i = 0; i < entries; ++i)
        {
            uint64_t stored;
            uint32_t type, streamed;
            if (!ReadBigEndianU64(file, stored) || !ReadBigEndianU32(file, type) || !ReadBigEndianU32(file, streamed))
                return kArchiveReadTruncated;
            if (i > 0)
            {
                ArchiveBlockInfo& block = blocksInfo.m_Blocks[i - 1];
                // Both columns must not run backwards, because an unsigned difference would turn
                // into a very large size. Equal neighbours are allowed and give a size of 0.
                if (stored < previousStored || positions[i] < positions[i - 1] || stored - previousStored > UINT32_MAX)
                    return kArchiveReadMalformed;
                block.m_UncompressedSize = uint32_t(positions[i] - positions[i - 1]);
                block.m_CompressedSize = uint32_t(stored - previousStored);
                // The type and streamed flag belong to the block that starts at their record,
                // hence the previous ones. Those of the last record are read and not used, as no
                // block starts there.
                block.m_Flags = uint16_t((previousType & kArchiveBlockFlagCompressionMask) |
                                         ((previousStreamed & 1) != 0 ? kArchiveBlockFlagStreamed : 0));
            }
            previousStored = stored;
            previousType = type;
            previousStreamed = streamed;
        }
    }
    // m_TotalSize is left alone, since this form gives no total here. A header still at its
    // default of 0 makes the converter rebuild the archive instead of copying it.
    header.m_Flags = kArchiveFlagDirectoryInBlocksInfo;
    header.m_LegacyDataOffset = dataOffset;
    header.m_BlocksInfoStoredSize = dataOffset;
    header.m_BlocksInfoSize = dataOffset;
    return kArchiveReadOK;
}

// The position is not put back, so a caller that goes on to read the archive has to seek to its
// start again. A mere beginning of a signature is not accepted.
bool IsArchiveFile(FileAccessor& file)
{
    // Up to the NUL or the end of the file: a download's first bytes may end
    // right after the signature.
    EngineString signature;
    const int result = ReadSignatureText(file, signature);
    return (result == kArchiveReadOK || result == kArchiveReadTruncated) && IsSignature(signature);
}

bool WriteNulTerminatedString(FileAccessor& file, const EngineString& text)
{
    // The extra byte is the NUL that c_str() ends with, so an empty text still writes one byte.
    return WriteAll(file, text.c_str(), text.size() + 1);
}

// Writes the fields in the order ReadArchiveHeader takes them. Sizes and flags are written as they
// stand, so they must be final by now or the header must be written again later.
bool WriteArchiveHeader(FileAccessor& file, const ArchiveHeader& header)
{
    uint8_t numbers[20];
    PutU64(numbers, header.m_TotalSize);
    PutU32(numbers + 8, header.m_BlocksInfoStoredSize);
    PutU32(numbers + 12, header.m_BlocksInfoSize);
    PutU32(numbers + 16, header.m_Flags);
    uint8_t version[4];
    PutU32(version, header.m_FormatVersion);
    return WriteNulTerminatedString(file, header.m_Signature) && WriteAll(file, version, 4) &&
           WriteNulTerminatedString(file, header.m_MinimumPlayerVersion) && WriteNulTerminatedString(file, header.m_EngineVersion) &&
           WriteAll(file, numbers, sizeof(numbers));
}

// Writes the layout ReadArchiveBlocksInfo reads, uncompressed. The hash is taken from the
// structure and not computed here.
bool WriteArchiveBlocksInfo(FileAccessor& file, const ArchiveBlocksInfo& blocksInfo)
{
    uint8_t count[4];
    PutU32(count, uint32_t(blocksInfo.m_Blocks.size()));
    if (!WriteAll(file, blocksInfo.m_Hash, sizeof(blocksInfo.m_Hash)) || !WriteAll(file, count, 4))
        return false;
    for (const ArchiveBlockInfo& block : blocksInfo.m_Blocks)
    {
        // 4 + 4 + 2 bytes, put together by hand because the structure in memory may contain
        // padding.
        uint8_t record[kArchiveBlockRecordSize];
        PutU32(record, block.m_UncompressedSize);
        PutU32(record + 4, block.m_CompressedSize);
        PutU16(record + 8, block.m_Flags);
        if (!WriteAll(file, record, sizeof(record)))
            return false;
    }
    return true;
}

// Writes the current node layout, which ReadArchiveDirectory does not expect under a Web or Raw
// signature. Each node takes 20 bytes plus its path and NUL, which is where the minimum of 21
// comes from.
bool WriteArchiveDirectory(FileAccessor& file, const ArchiveNodeList& nodes)
{
    uint8_t count[4];
    PutU32(count, uint32_t(nodes.size()));
    if (!WriteAll(file, count, 4))
        return false;
    for (const ArchiveNode& node : nodes)
    {
        uint8_t record[20];
        PutU64(record, node.m_Offset);
        PutU64(record + 8, node.m_Size);
        PutU32(record + 16, node.m_Flags);
        if (!WriteAll(file, record, sizeof(record)) || !WriteNulTerminatedString(file, node.m_Path))
            return false;
    }
    return true;
}
