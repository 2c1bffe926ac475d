#include "Runtime/Archive/ArchiveStorageReader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Archive/Internal/ArchiveMemoryFile.h"
#include "Runtime/Files/FileTypes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
constexpr uint64_t kMinimumReadAhead = 65536;
constexpr uint64_t kMaximumReadAhead = uint64_t(64) << 20;
// Stored and decompressed tables at most this long stay on the stack.
constexpr size_t kStackTableSize = 2000;

// A buffer on the stack when small, else under TempAlloc.
class TableBuffer
{
public:
    explicit TableBuffer(size_t size)
        : m_Heap(size >= kStackTableSize ? static_cast<uint8_t*>(MallocWithLabel(size, 16, MemLabel::TempAlloc, kAllocateOptionsCanFail))
                                         : nullptr),
          m_Size(size)
    {
    }
    ~TableBuffer()
    {
        if (m_Heap != nullptr)
            FreeWithLabel(m_Heap, MemLabel::TempAlloc);
    }
    TableBuffer(const TableBuffer&) = delete;
    TableBuffer& operator=(const TableBuffer&) = delete;

    uint8_t* Data() { return m_Size >= kStackTableSize ? m_Heap : m_Stack; }

private:
    uint8_t m_Stack[kStackTableSize];
    uint8_t* m_Heap;
    size_t m_Size;
};
} // namespace

void* ArchiveStorageReader::operator new(size_t size)
{
    return NewWithLabel(size, MemLabel::File, alignof(ArchiveStorageReader), __FILE__, __LINE__);
}

void ArchiveStorageReader::operator delete(void* pointer)
{
    DeleteWithLabel(pointer, MemLabel::File);
}

ArchiveStorageReader::ArchiveStorageReader()
    : m_UncompressedPrefix(MemLabel::File), m_StoredPrefix(MemLabel::File), m_ReadAheadEstimate(0), m_DirectoryBuffer(nullptr),
      m_DirectoryKnown(false), m_DataStart(0), m_FilePosition(0), m_FileUseCount(0), m_Skip8(false), m_GrowingInput(false),
      m_Cache(MemLabel::File), m_NextUseStamp(0)
{
    for (int i = 0; i < kCompressionTypeCount; ++i)
    {
        m_Decompressors[i] = nullptr;
        m_DecompressorTried[i] = false;
    }
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    KORVA_DELETE(m_DirectoryBuffer, MemLabel::File);
    FreeCacheEntries();
    for (IDecompressor*& decompressor : m_Decompressors)
    {
        DestroyDecompressor(decompressor, MemLabel::File);
        decompressor = nullptr;
    }
    m_File.Close();
}

int ArchiveStorageReader::Initialize(const char* path, uint64_t startOffset)
{
    FileEntry entry(path);
    return Open(entry, startOffset);
}

int ArchiveStorageReader::Open(const FileEntry& entry, uint64_t startOffset)
{
    m_FileEntry = entry;
    if (!OpenFile())
    {
        ReleaseFile();
        return kArchiveReadMalformed;
    }
    const int result = ReadHeader(startOffset);
    if (result != kArchiveReadOK)
    {
        if (result == kArchiveReadMalformed)
            ErrorString(Format("Unable to read header from archive file: %s", m_FileEntry.Path()));
        ReleaseFile();
        return result;
    }
    BuildPrefixSums();
    ComputeReadAheadEstimate();
    return kArchiveReadOK;
}

bool ArchiveStorageReader::OpenFile()
{
    OrderedMutex::AutoLock lock(m_FileMutex);
    if (m_FileUseCount++ != 0)
        return true;
    if (!m_File.Open(m_FileEntry, kFileOpenRead))
    {
        ErrorString(Format("Unable to open archive file: %s", m_FileEntry.Path()));
        return false;
    }
    m_FilePosition = 0;
    return true;
}

void ArchiveStorageReader::ReleaseFile()
{
    OrderedMutex::AutoLock lock(m_FileMutex);
    if (--m_FileUseCount != 0)
        return;
    m_File.Close();
    // An adapter entry (no handler, no path) serves one open-close cycle: its file
    // is gone now, so a later open must fail instead of reaching it.
    if (m_FileEntry.GetHandler() == nullptr)
        m_FileEntry.SetIOHandler(nullptr);
    FreeCacheEntries();
}

int ArchiveStorageReader::ReadHeader(uint64_t startOffset)
{
    if (startOffset > uint64_t(INT64_MAX) || !m_File.Seek(int64_t(startOffset), kFileSeekBegin))
        return kArchiveReadTruncated;
    int result = ReadArchiveSignature(m_File, m_Header);
    if (result != kArchiveReadOK)
        return result;

    const EngineString& signature = m_Header.m_Signature;
    if (signature == kArchiveSignatureLegacy || signature == kArchiveSignatureRaw)
    {
        result = ReadLegacyArchiveInfo(m_File, startOffset, m_Header, m_BlocksInfo, m_Nodes);
        m_DirectoryKnown = result == kArchiveReadOK;
    }
    else if (signature == kArchiveSignatureWeb)
    {
        result = ReadLegacyArchiveHeader(m_File, m_Header, m_BlocksInfo);
        m_DirectoryKnown = false;
    }
    else
    {
        result = ReadKorvaFSTables(startOffset);
    }
    if (result != kArchiveReadOK)
        return result;

    const uint64_t dataOffset = m_Header.DataOffset();
    if (dataOffset > uint64_t(INT64_MAX) - startOffset)
        return kArchiveReadMalformed;
    m_DataStart = startOffset + dataOffset;
    if (!m_File.Seek(int64_t(m_DataStart), kFileSeekBegin))
        return kArchiveReadTruncated;
    m_FilePosition = m_File.Position();
    if (signature == kArchiveSignatureWeb && !m_BlocksInfo.m_Blocks.empty() && m_BlocksInfo.m_Blocks[0].m_CompressedSize >= 9)
    {
        m_Skip8 = true;
        m_BlocksInfo.m_Blocks[0].m_CompressedSize -= 8;
    }
    return CheckDataSection();
}

int ArchiveStorageReader::ReadKorvaFSTables(uint64_t startOffset)
{
    int result = ReadArchiveHeader(m_File, m_Header);
    if (result != kArchiveReadOK)
        return result;
    const int64_t blocksInfoOffset = m_Header.BlocksInfoOffset();
    if (blocksInfoOffset < 0)
        return kArchiveReadMalformed;

    // The section's sizes are checked before anything is allocated from them: against
    // the archive's total size (corrupt) and against the bytes the file holds (cut).
    const uint64_t storedSize = m_Header.m_BlocksInfoStoredSize;
    const uint64_t size = m_Header.m_BlocksInfoSize;
    const uint64_t sectionEnd = uint64_t(blocksInfoOffset) + storedSize;
    const int type = int(m_Header.m_Flags & kArchiveFlagCompressionMask);
    if (sectionEnd > m_Header.m_TotalSize || size > MaxDecompressedSize(type, storedSize))
        return kArchiveReadMalformed;
    const uint64_t fileSize = m_File.Size();
    if (startOffset + sectionEnd > fileSize)
        return kArchiveReadTruncated;
    if (!m_File.Seek(int64_t(startOffset + uint64_t(blocksInfoOffset)), kFileSeekBegin))
        return kArchiveReadTruncated;

    TableBuffer stored(storedSize);
    if (stored.Data() == nullptr)
        return kArchiveReadMalformed;
    uint64_t got = 0;
    if (storedSize > 0 && (!m_File.Read(storedSize, stored.Data(), &got) || got != storedSize))
        return kArchiveReadTruncated;

    const uint8_t* section = stored.Data();
    TableBuffer decompressed(type == kCompressionNone ? 0 : size);
    if (type != kCompressionNone)
    {
        IDecompressor* decompressor = CreateDecompressor(type, MemLabel::TempAlloc);
        if (decompressor == nullptr || decompressed.Data() == nullptr)
        {
            DestroyDecompressor(decompressor, MemLabel::TempAlloc);
            return kArchiveReadMalformed;
        }
        size_t consumed = size_t(storedSize);
        size_t produced = size_t(size);
        const bool decoded = decompressor->Decompress(stored.Data(), &consumed, decompressed.Data(), &produced);
        DestroyDecompressor(decompressor, MemLabel::TempAlloc);
        // A section that does not decode to its stated length is corrupt, not cut.
        if (!decoded || produced != size)
            return kArchiveReadMalformed;
        section = decompressed.Data();
    }

    ArchiveMemoryFile memory(section, size_t(size));
    ArchiveFileAdapter adapter(&memory, MemLabel::File, false);
    FileAccessor tables;
    tables.Open(adapter.MakeEntry(), kFileOpenRead);
    result = ReadBlocksInfoAndDirectory(tables);
    tables.Close();
    // The whole section is at hand, so a table that runs past it is corrupt.
    return result == kArchiveReadOK ? kArchiveReadOK : kArchiveReadMalformed;
}

int ArchiveStorageReader::ReadBlocksInfoAndDirectory(FileAccessor& file)
{
    int result = ReadArchiveBlocksInfo(file, m_BlocksInfo);
    if (result == kArchiveReadOK && (m_Header.m_Flags & kArchiveFlagDirectoryInBlocksInfo) != 0)
        result = ReadArchiveDirectory(file, m_Header.m_Signature, m_Nodes);
    m_DirectoryKnown = result == kArchiveReadOK;
    return result;
}

int ArchiveStorageReader::CheckDataSection()
{
    // The stored blocks must fit the data section (corrupt otherwise) and the file
    // (cut otherwise), so no stored size can ask for more than the file holds.
    uint64_t stored = 0;
    for (const ArchiveBlockInfo& block : m_BlocksInfo.m_Blocks)
        stored += block.m_CompressedSize;
    const uint64_t dataOffset = m_Header.DataOffset();
    uint64_t sectionEnd = m_Header.m_TotalSize;
    if (m_Header.m_Signature == kArchiveSignature && (m_Header.m_Flags & kArchiveFlagBlocksInfoAtEnd) != 0)
        sectionEnd = uint64_t(m_Header.BlocksInfoOffset());
    const bool sectionKnown = m_Header.m_Signature == kArchiveSignature || m_Header.m_TotalSize != 0;
    if (sectionKnown && (dataOffset > sectionEnd || stored > sectionEnd - dataOffset))
        return kArchiveReadMalformed;
    const uint64_t skipped = m_Skip8 ? 8 : 0;
    if (!m_GrowingInput && m_DataStart + stored + skipped > m_File.Size())
        return kArchiveReadTruncated;
    return kArchiveReadOK;
}

void ArchiveStorageReader::BuildPrefixSums()
{
    const size_t count = m_BlocksInfo.m_Blocks.size();
    m_UncompressedPrefix.resize(count + 1);
    m_StoredPrefix.resize(count + 1);
    m_UncompressedPrefix[0] = 0;
    m_StoredPrefix[0] = 0;
    for (size_t i = 0; i < count; ++i)
    {
        m_UncompressedPrefix[i + 1] = m_UncompressedPrefix[i] + m_BlocksInfo.m_Blocks[i].m_UncompressedSize;
        m_StoredPrefix[i + 1] = m_StoredPrefix[i] + m_BlocksInfo.m_Blocks[i].m_CompressedSize;
    }
}

void ArchiveStorageReader::ComputeReadAheadEstimate()
{
    // M / R with R the smallest stored / uncompressed ratio, in integers: the largest
    // M x uncompressed / stored over the non-empty blocks, capped at 64 MiB.
    uint64_t window = kMinimumReadAhead;
    for (const ArchiveBlockInfo& block : m_BlocksInfo.m_Blocks)
    {
        if (!block.IsStreamed() && block.m_CompressedSize > window)
            window = block.m_CompressedSize;
    }
    uint64_t estimate = 0;
    for (const ArchiveBlockInfo& block : m_BlocksInfo.m_Blocks)
    {
        if (block.m_UncompressedSize == 0)
            continue;
        const uint64_t candidate =
            block.m_CompressedSize == 0
                ? kMaximumReadAhead
                : uint64_t((static_cast<unsigned __int128>(window) * block.m_UncompressedSize) / block.m_CompressedSize);
        estimate = std::max(estimate, std::min(candidate, kMaximumReadAhead));
    }
    m_ReadAheadEstimate = uint32_t(estimate);
}

bool ArchiveStorageReader::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    const size_t blockCount = m_BlocksInfo.m_Blocks.size();
    if (blockCount == 0 || position >= GetDataStreamLength())
        return false;
    // The first block start above the position closes the block that holds it; empty
    // blocks share their start with the next and are never chosen.
    const size_t block =
        size_t(std::upper_bound(m_UncompressedPrefix.begin(), m_UncompressedPrefix.end(), position) - m_UncompressedPrefix.begin()) - 1;
    if (size == 0)
        return true;

    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t total = 0;
    for (size_t b = block; b < blockCount && total < size; ++b)
    {
        const uint64_t offset = b == block ? position - m_UncompressedPrefix[b] : 0;
        const uint64_t length = m_BlocksInfo.m_Blocks[b].m_UncompressedSize;
        const uint64_t wanted = std::min(size - total, length - offset);
        if (wanted == 0)
            continue;
        uint32_t got = 0;
        // A block that yields less than it holds would shift every later byte; of a
        // growing file the bytes so far are served and the rest is asked for again.
        if (!ReadFromBlock(uint32_t(b), uint32_t(offset), uint32_t(wanted), out + total, &got))
            return false;
        total += got;
        if (got != wanted)
        {
            if (!m_GrowingInput)
                return false;
            break;
        }
    }
    if (total > 0 && !m_DirectoryKnown)
        CollectDirectoryData(position, buffer, total);
    if (bytesRead != nullptr)
        *bytesRead = total;
    return true;
}

bool ArchiveStorageReader::ReadStoredAt(uint64_t filePosition, uint64_t size, uint8_t* out, uint64_t* got)
{
    // Sequential stored reads continue where the last one ended, without a seek. A
    // read at the file's end comes back short (the caller sees fewer bytes), not failed.
    *got = 0;
    bool ok;
    if (filePosition == m_FilePosition)
        ok = m_File.Read(size, out, got) || *got == 0;
    else
        ok = m_File.ReadAt(filePosition, size, out, got);
    m_FilePosition = filePosition + *got;
    return ok;
}

bool ArchiveStorageReader::ReadRaw(uint64_t storedPosition, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t total = 0;
    bool ok = true;
    OrderedMutex::AutoLock lock(m_FileMutex);
    if (m_Skip8 && storedPosition < 5 && size > 0)
    {
        // The five property bytes are where they are; every later byte lies 8 further on.
        const uint64_t head = std::min(size, 5 - storedPosition);
        uint64_t got = 0;
        ok = ReadStoredAt(m_DataStart + storedPosition, head, out, &got);
        total += got;
        if (ok && got == head)
        {
            storedPosition += head;
            size -= head;
            out += head;
        }
        else
        {
            size = 0;
        }
    }
    if (ok && size > 0)
    {
        uint64_t got = 0;
        ok = ReadStoredAt(m_DataStart + storedPosition + (m_Skip8 ? 8 : 0), size, out, &got);
        total += got;
    }
    if (bytesRead != nullptr)
        *bytesRead = total;
    return ok;
}

bool ArchiveStorageReader::HasStreamedCompressedBlocks() const
{
    for (const ArchiveBlockInfo& block : m_BlocksInfo.m_Blocks)
    {
        if (block.CompressionType() != kCompressionNone && block.IsStreamed())
            return true;
    }
    return false;
}

bool ArchiveStorageReader::ParseDirectory(FileAccessor& file)
{
    if (!file.Seek(0, kFileSeekBegin))
        return false;
    // Short of the whole stream, a directory that does not parse may still be
    // incomplete (its counts are checked against the bytes at hand); with the whole
    // stream at hand it never will, and the gathering ends with no nodes.
    ArchiveNodeList nodes;
    if (ReadArchiveDirectory(file, m_Header.m_Signature, nodes) == kArchiveReadOK)
    {
        m_Nodes = std::move(nodes);
        m_DirectoryKnown = true;
    }
    else if (file.Size() >= GetDataStreamLength())
    {
        m_Nodes.clear();
        m_DirectoryKnown = true;
    }
    return m_DirectoryKnown;
}

void ArchiveStorageReader::CollectDirectoryData(uint64_t position, const void* data, uint64_t size)
{
    if (position == 0 && m_DirectoryBuffer == nullptr)
    {
        ArchiveMemoryFile memory(data, size_t(size));
        ArchiveFileAdapter adapter(&memory, MemLabel::TempAlloc, false);
        FileAccessor file;
        file.Open(adapter.MakeEntry(), kFileOpenRead);
        const bool parsed = ParseDirectory(file);
        file.Close();
        if (parsed)
            return;
    }
    if (m_DirectoryBuffer == nullptr)
        m_DirectoryBuffer = KORVA_NEW(dynamic_array<uint8_t>, MemLabel::File, MemLabel::File);
    dynamic_array<uint8_t>& held = *m_DirectoryBuffer;
    // Only bytes past those already held are added; a gap before them stays zero.
    if (held.size() < position + size)
    {
        const uint64_t from = std::max<uint64_t>(held.size(), position);
        const size_t oldSize = held.size();
        held.resize(size_t(position + size));
        if (held.size() != position + size)
            return;
        if (from > oldSize)
            memset(held.data() + oldSize, 0, size_t(from - oldSize));
        memcpy(held.data() + from, static_cast<const uint8_t*>(data) + (from - position), size_t(position + size - from));
        ArchiveMemoryFile memory(held.data(), held.size());
        ArchiveFileAdapter adapter(&memory, MemLabel::File, false);
        FileAccessor file;
        file.Open(adapter.MakeEntry(), kFileOpenRead);
        const bool parsed = ParseDirectory(file);
        file.Close();
        if (!parsed)
            return;
    }
    if (m_DirectoryKnown)
    {
        KORVA_DELETE(m_DirectoryBuffer, MemLabel::File);
        m_DirectoryBuffer = nullptr;
    }
}
