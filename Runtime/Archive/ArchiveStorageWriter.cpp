/*
 * Builds an archive front to back in one pass: space for the header is reserved, block data is
 * appended as it arrives, the block and node tables follow, and the header is written last over
 * the reserved space. Data takes one of two routes, chosen by the current block's streamed flag:
 * through a staging buffer into independently compressed chunks, or straight through a running
 * compressor stream. Both routes end in AppendCurrentBlock, which adds a record to the block
 * table, and both add to the running totals that Finish checks against the file size. A null
 * compressor means bytes are stored as they come.
 */
#include "Runtime/Archive/ArchiveStorageWriter.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Archive/Internal/ArchiveMemoryFile.h"
#include "Runtime/Files/FileTypes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
// Block sizes are kept as uint32_t, so no single block record may describe more than this.
constexpr uint64_t kMaxBlockSize = 0xFFFFFFFFull;
// Size of the output buffer offered to each CompressStream call. It doesn't limit the stream:
// larger output just takes more turns of the loop.
constexpr size_t kStreamOutputSize = 131072;
} // namespace

// No compressor exists until BeginBlock asks for a type, and the chunk size of 0 is never used,
// since AddData refuses data before BeginBlock sets a real one.
ArchiveStorageWriter::ArchiveStorageWriter()
    : m_TotalUncompressed(0), m_TotalStored(0), m_DataOffset(0), m_CompressionLevel(5), m_ChunkSize(0),
      m_CompressorFactory(&CreateCompressor), m_Compressor(nullptr), m_CompressorStream(nullptr), m_Staging(MemLabel::DynamicArray),
      m_Output(MemLabel::DynamicArray), m_CurrentBlock{0, 0, 0}, m_BlockBegun(false)
{
}

ArchiveStorageWriter::~ArchiveStorageWriter()
{
    // The stream belongs to the compressor that began it, so it must end before that compressor is
    // destroyed.
    EndCompressorStream();
    DestroyCompressor(m_Compressor, MemLabel::File);
    m_File.Close();
}

void ArchiveStorageWriter::EndCompressorStream()
{
    if (m_Compressor != nullptr && m_CompressorStream != nullptr)
        m_Compressor->EndStream(m_CompressorStream);
    // Cleared so that a second call does nothing and BeginBlock can tell that a stream has yet to
    // be begun.
    m_CompressorStream = nullptr;
}

bool ArchiveStorageWriter::WriteBytes(const void* data, uint64_t size)
{
    // Callers rely on this: closing an uncompressed stream passes a null pointer with size 0, and
    // a compressor may produce nothing in a call.
    if (size == 0)
        return true;
    uint64_t written = 0;
    // A short write counts as a failure, even when the file call itself succeeds.
    return m_File.Write(size, data, &written) && written == size;
}

bool ArchiveStorageWriter::Begin(const char* path)
{
    m_Path = path;
    m_NodeNames.clear();
    memset(m_BlocksInfo.m_Hash, 0, sizeof(m_BlocksInfo.m_Hash));
    m_BlocksInfo.m_Blocks.clear();
    m_Nodes.clear();
    m_TotalUncompressed = 0;
    m_TotalStored = 0;
    m_DataOffset = 0;
    m_Header.m_Flags |= kArchiveFlagBlocksInfoAtEnd;
    if (!m_File.Open(path, kFileOpenWrite))
    {
        ErrorString(Format("Unable to open archive file for writing: '%s'", path));
        return false;
    }
    // Leaves the file position just past the header, so the first block's bytes land there. Finish
    // fills the reserved bytes once sizes and flags are known.
    if (!m_File.SetLength(m_Header.HeaderSize()) || !m_File.Seek(0, kFileSeekEnd))
    {
        ErrorString(Format("Unable to reserve header in the archive file: '%s'", path));
        return false;
    }
    return true;
}

bool ArchiveStorageWriter::BeginBlock(bool streamed, int compressionType, int compressionLevel, uint64_t chunkSize)
{
    if (m_BlockBegun && !FlushBlock(true))
        return false;
    // Reuses the compressor when the type is unchanged. For a streamed block this test also begins
    // the stream, so the order of the conditions matters: BeginStream must run only on a
    // compressor of the right type.
    const bool keep = m_Compressor != nullptr && m_Compressor->GetCompressionType() == compressionType &&
                      (!streamed || m_Compressor->BeginStream(&m_CompressorStream, compressionLevel));
    // If only BeginStream failed, the compressor stays and the stream is tried once more below. A
    // compressor of another type is destroyed, and when no compression is wanted the pointer stays
    // null, which the write methods take as "store".
    if (!keep)
    {
        EndCompressorStream();
        if (m_Compressor != nullptr && m_Compressor->GetCompressionType() != compressionType)
        {
            DestroyCompressor(m_Compressor, MemLabel::File);
            m_Compressor = nullptr;
        }
    }
    else if (!streamed)
    {
        EndCompressorStream();
    }
    // Chunk sizes beyond what a record can hold are capped: 4,294,967,296 becomes 4,294,967,295,
    // while 131,072 stays as it is.
    m_ChunkSize = chunkSize == 0 || chunkSize > kMaxBlockSize ? kMaxBlockSize : chunkSize;
    m_CompressionLevel = compressionLevel;
    if (compressionType != kCompressionNone && m_Compressor == nullptr)
    {
        m_Compressor = m_CompressorFactory(compressionType, MemLabel::File);
        if (m_Compressor == nullptr)
            return false;
    }
    // The stream is still null here unless the reuse test above began it, so a successful begin
    // isn't repeated.
    if (streamed && m_Compressor != nullptr && m_CompressorStream == nullptr &&
        !m_Compressor->BeginStream(&m_CompressorStream, compressionLevel))
        return false;
    m_CurrentBlock.m_UncompressedSize = 0;
    m_CurrentBlock.m_CompressedSize = 0;
    // Holds the type asked for. A chunk that ends up stored gets its own type in
    // AppendCurrentBlock, without changing this.
    m_CurrentBlock.m_Flags = uint16_t((compressionType & kArchiveBlockFlagCompressionMask) | (streamed ? kArchiveBlockFlagStreamed : 0));
    m_Staging.clear();
    m_BlockBegun = true;
    return true;
}

bool ArchiveStorageWriter::AddData(const void* data, size_t size)
{
    if (!m_BlockBegun)
    {
        ErrorString(Format("BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str()));
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (m_CurrentBlock.IsStreamed())
    {
        if (!m_Staging.empty())
        {
            ErrorString(Format("Compression buffer must not be used for the streamed block!"));
            return false;
        }
        while (size > 0)
        {
            // A block holds at most 4 GiB - 1: the rest goes on in a new block.
            const uint64_t room = kMaxBlockSize - m_CurrentBlock.m_UncompressedSize;
            // With 4,294,967,290 bytes already in the block and 10 to add, room is 5: five bytes
            // finish this block and five open the next. A block that is exactly full gives a piece
            // of 0, and is then closed before more is written.
            const size_t piece = size_t(std::min<uint64_t>(size, room));
            if (!WriteStreamData(bytes, piece, false))
                return false;
            bytes += piece;
            size -= piece;
            // Closing the block ends the compressor's stream, so a new one must begin before the
            // next piece. The level and the block flags carry over.
            if (size > 0 && (!WriteStreamData(nullptr, 0, true) ||
                             (m_Compressor != nullptr && !m_Compressor->BeginStream(&m_CompressorStream, m_CompressionLevel))))
                return false;
        }
        return true;
    }
    while (size > 0)
    {
        // Direct compression is allowed only with nothing staged; otherwise these bytes would
        // reach the file ahead of earlier ones.
        if (m_Staging.empty() && size >= m_ChunkSize)
        {
            // A whole chunk is compressed from the caller's memory.
            if (!CompressChunk(bytes, size_t(m_ChunkSize)))
                return false;
            bytes += m_ChunkSize;
            size -= size_t(m_ChunkSize);
            continue;
        }
        // With a chunk size of 131,072 and nothing staged, adding 300,000 bytes compresses two
        // chunks directly and stages 37,856. Adding 100,000 more takes 93,216 to fill that chunk
        // and stages the last 6,784.
        const size_t piece = size_t(std::min<uint64_t>(size, m_ChunkSize - m_Staging.size()));
        const size_t staged = m_Staging.size();
        m_Staging.resize(staged + piece);
        // Catches a resize that did not reach the wanted size, before the copy would run past the
        // buffer.
        if (m_Staging.size() != staged + piece)
            return false;
        memcpy(m_Staging.data() + staged, bytes, piece);
        bytes += piece;
        size -= piece;
        if (m_Staging.size() == m_ChunkSize)
        {
            if (!CompressChunk(m_Staging.data(), m_Staging.size()))
                return false;
            m_Staging.clear();
        }
    }
    return true;
}

void ArchiveStorageWriter::AppendCurrentBlock(int compressionType)
{
    // Works on a copy so that the type asked for survives in m_CurrentBlock; only the sizes are
    // reset for the next record.
    ArchiveBlockInfo block = m_CurrentBlock;
    block.m_Flags = uint16_t((block.m_Flags & ~kArchiveBlockFlagCompressionMask) | (compressionType & kArchiveBlockFlagCompressionMask));
    m_BlocksInfo.m_Blocks.push_back(block);
    m_CurrentBlock.m_UncompressedSize = 0;
    m_CurrentBlock.m_CompressedSize = 0;
}

bool ArchiveStorageWriter::CompressChunk(const uint8_t* data, size_t size)
{
    // Flushing an empty staging buffer lands here, so no empty block is recorded.
    if (size == 0)
        return true;
    const uint8_t* written = data;
    size_t writtenSize = size;
    int type = kCompressionNone;
    if (m_Compressor != nullptr)
    {
        m_Output.resize(size);
        // The output buffer is only as large as the input, as a longer result would be of no use.
        // Failed compression is not an error either: the chunk is stored. For 131,072 bytes, a
        // result of 131,071 is kept and one of 131,072 is dropped.
        size_t produced = m_Output.size();
        // A chunk that does not shrink is stored.
        if (produced == size && m_Compressor->Compress(data, size, m_Output.data(), &produced, m_CompressionLevel) && produced < size)
        {
            written = m_Output.data();
            writtenSize = produced;
            type = m_Compressor->GetCompressionType();
        }
    }
    if (!WriteBytes(written, writtenSize))
    {
        ErrorString(Format("Failed to write compressed chunk to the archive '%s'!", m_Path.c_str()));
        return false;
    }
    m_TotalUncompressed += size;
    m_TotalStored += writtenSize;
    // Assigned rather than added, because each chunk is a block of its own. The streamed route
    // accumulates instead.
    m_CurrentBlock.m_UncompressedSize = uint32_t(size);
    m_CurrentBlock.m_CompressedSize = uint32_t(writtenSize);
    AppendCurrentBlock(type);
    return true;
}

bool ArchiveStorageWriter::WriteStreamData(const uint8_t* data, size_t size, bool final)
{
    if (m_Compressor == nullptr)
    {
        if (!WriteBytes(data, size))
        {
            ErrorString(Format("Failed to write compressed stream to the archive '%s'!", m_Path.c_str()));
            return false;
        }
        m_TotalUncompressed += size;
        m_TotalStored += size;
        m_CurrentBlock.m_UncompressedSize += uint32_t(size);
        m_CurrentBlock.m_CompressedSize += uint32_t(size);
    }
    else
    {
        m_Output.resize(kStreamOutputSize);
        size_t consumedTotal = 0;
        for (;;)
        {
            // Both counts go in as the space or bytes available and come back as the amounts used.
            size_t consumed = size - consumedTotal;
            size_t produced = m_Output.size();
            if (!m_Compressor->CompressStream(m_CompressorStream, data != nullptr ? data + consumedTotal : nullptr, &consumed,
                                              m_Output.data(), &produced, final))
            {
                ErrorString(Format("Failed to compress stream when creating archive '%s'!", m_Path.c_str()));
                return false;
            }
            if (!WriteBytes(m_Output.data(), produced))
            {
                ErrorString(Format("Failed to write compressed stream to the archive '%s'!", m_Path.c_str()));
                return false;
            }
            consumedTotal += consumed;
            m_TotalStored += produced;
            m_CurrentBlock.m_CompressedSize += uint32_t(produced);
            const bool allConsumed = consumedTotal == size;
            // Without final, the loop stops once the input is taken, even if the compressor still
            // holds output back. With final, it goes on until a call yields nothing: outputs of
            // 131,072, 500 and 0 bytes take three calls.
            if (allConsumed && (!final || produced == 0))
                break;
            // Input remains but the call made no progress, so looping again could go on forever.
            if (consumed == 0 && produced == 0)
            {
                ErrorString(Format("Failed to compress stream when creating archive '%s'!", m_Path.c_str()));
                return false;
            }
        }
        m_TotalUncompressed += size;
        m_CurrentBlock.m_UncompressedSize += uint32_t(size);
    }
    if (final)
    {
        // A streamed block keeps its type even if it grew, since its bytes are already in the file
        // and can't be swapped for stored ones.
        if (m_CurrentBlock.m_UncompressedSize != 0)
            AppendCurrentBlock(m_CurrentBlock.CompressionType());
        // The compressor's stream is used up; a continued block begins another.
        EndCompressorStream();
    }
    return true;
}

// The final flag matters only to streamed blocks. For others, the staged remainder, shorter than a
// chunk, becomes the last block.
bool ArchiveStorageWriter::FlushBlock(bool final)
{
    if (!m_BlockBegun)
    {
        ErrorString(Format("BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str()));
        return false;
    }
    if (!m_CurrentBlock.IsStreamed())
    {
        const bool ok = CompressChunk(m_Staging.data(), m_Staging.size());
        m_Staging.clear();
        return ok;
    }
    return WriteStreamData(nullptr, 0, final);
}

bool ArchiveStorageWriter::AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size)
{
    // The set's transparent comparator lets the lookup take a string_view without building an
    // EngineString.
    if (m_NodeNames.find(std::string_view(path)) != m_NodeNames.end())
    {
        ErrorString(Format("Node '%s' already exists in the archive", path));
        return false;
    }
    for (const ArchiveNode& existing : m_Nodes)
    {
        // Ranges are half-open, so neighbours may touch: beside a node at 0 of size 100, one at
        // offset 100 is accepted and one at 99 is refused.
        if (existing.m_Offset < offset + size && offset < existing.m_Offset + existing.m_Size)
        {
            ErrorString(Format("Node '%s' overlaps with existing node '%s' in the archive", path, existing.m_Path.c_str()));
            return false;
        }
    }
    ArchiveNode node;
    node.m_Offset = offset;
    node.m_Size = size;
    node.m_Flags = flags;
    node.m_Path = path;
    // The list and the name set change together, only after both checks pass, so a refused node
    // leaves no trace.
    m_Nodes.push_back(node);
    m_NodeNames.emplace(path);
    return true;
}

bool ArchiveStorageWriter::WriteBlocksInfoAndDirectory()
{
    // The length is worked out in advance and compared with what the serializers produce, so a
    // change to either record layout must be matched here or Finish fails.
    uint64_t length = 20 + kArchiveBlockRecordSize * m_BlocksInfo.m_Blocks.size() + 4;
    for (const ArchiveNode& node : m_Nodes)
        length += node.m_Path.size() + kArchiveMinimumNodeSize;
    // The header fields for this section are 32 bits wide.
    if (length > 0xFFFFFFFFull)
        return false;
    ArchiveMemoryFile section(MemLabel::TempAlloc);
    ArchiveFileAdapter adapter(&section, MemLabel::TempAlloc, false);
    FileAccessor memory;
    if (!memory.Open(adapter.MakeEntry(), kFileOpenWrite) || !WriteArchiveBlocksInfo(memory, m_BlocksInfo) ||
        !WriteArchiveDirectory(memory, m_Nodes) || section.Size() != length)
        return false;
    memory.Close();
    if (!WriteBytes(section.Data(), length))
        return false;
    // Clears the low seven flag bits but leaves the blocks-info-at-end flag set by Begin. Both
    // sizes below are equal because the section is not compressed.
    m_Header.m_Flags = (m_Header.m_Flags & ~0x7Fu) | kArchiveFlagDirectoryInBlocksInfo;
    m_Header.m_BlocksInfoStoredSize = uint32_t(length);
    m_Header.m_BlocksInfoSize = uint32_t(length);
    m_Header.m_TotalSize = m_Header.HeaderSize() + length + m_TotalStored;
    return true;
}

bool ArchiveStorageWriter::Finish(uint32_t* checksum)
{
    const char* path = m_Path.c_str();
    // Fails if no block was ever begun, so even an archive without data needs a BeginBlock call.
    if (!FlushBlock(true))
    {
        ErrorString(Format("Unable to process final block of to archive file: '%s'", path));
        return false;
    }
    // From here AddData is refused until BeginBlock is called again.
    m_BlockBegun = false;
    if (!WriteBlocksInfoAndDirectory())
    {
        ErrorString(Format("Unable to write directory to archive file: '%s'", path));
        return false;
    }
    // The header goes last because its sizes and flags are settled only by the step above.
    if (!m_File.Seek(0, kFileSeekBegin))
    {
        ErrorString(Format("Unable to seek archive file: '%s'", path));
        return false;
    }
    if (!WriteArchiveHeader(m_File, m_Header))
    {
        ErrorString(Format("Unable to write header to archive file: '%s'", path));
        return false;
    }
    const uint64_t expected = m_TotalStored + m_Header.HeaderSize() + m_Header.m_BlocksInfoSize;
    const uint64_t actual = m_File.Size();
    // A mismatch is logged but does not return at once, so the file is still closed before the
    // failure is reported.
    const bool sizeMatches = actual == expected;
    if (!sizeMatches)
        ErrorString(Format("Mismatching archive size: '%s'. Expected %llu, got %llu", path, (unsigned long long)expected,
                           (unsigned long long)actual));
    if (!m_File.Close())
    {
        ErrorString(Format("Failed to close archive file: '%s'", path));
        return false;
    }
    m_DataOffset = m_Header.HeaderSize() + m_Header.m_BlocksInfoSize;
    if (checksum != nullptr)
        *checksum = 0;
    return sizeMatches;
}
