// The block cache of ArchiveStorageReader: turns the stored bytes of compressed
// blocks into uncompressed bytes, so sequential reads and readers on several
// threads do not decode a block twice.

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/Internal/ArchiveBlockCacheEntry.h"
#include "Runtime/Threads/Thread.h"

namespace
{
constexpr uint32_t kWindowSize = 65536;
constexpr double kBusyPollSeconds = 0.010;

enum DecodeStatus : int
{
    kDecodeDone = 0,
    kDecodeNoMoreData = 1,
    kDecodeFailed = -1,
    kDecodeReadFailed = -2,
    // The stored bytes are all there and do not decode to the block.
    kDecodeCorrupt = -3,
};

// Whether another thread is part-way through a streamed entry. Taking it would
// move that reader's window away from it, and the reader would then decode the
// block again from its first byte. Called with the entry's busy held.
bool IsHeldByAnotherReader(const ArchiveBlockCacheEntry& entry, uint32_t uncompressedSize)
{
    return entry.m_Streamed && entry.m_HasReader && !Thread::EqualsCurrentThreadID(entry.m_Reader) &&
           uint64_t(entry.m_WindowStart) + entry.m_DataLength < uncompressedSize;
}

void TakeAsReader(ArchiveBlockCacheEntry& entry)
{
    entry.m_HasReader = entry.m_Streamed;
    entry.m_Reader = Thread::GetCurrentThreadID();
}
} // namespace

IDecompressor* ArchiveStorageReader::GetDecompressor(int type)
{
    if (type < 0 || type >= kCompressionTypeCount)
        return nullptr;
    OrderedMutex::AutoLock lock(m_CacheMutex);
    if (m_Decompressors[type] == nullptr && !m_DecompressorTried[type])
    {
        m_DecompressorTried[type] = true;
        m_Decompressors[type] = CreateDecompressor(type, MemLabel::File);
    }
    return m_Decompressors[type];
}

bool ArchiveStorageReader::IsBlockCorrupt(uint32_t block)
{
    OrderedMutex::AutoLock lock(m_CacheMutex);
    return block < m_CorruptBlocks.size() && m_CorruptBlocks[block] != 0;
}

void ArchiveStorageReader::MarkBlockCorrupt(uint32_t block)
{
    OrderedMutex::AutoLock lock(m_CacheMutex);
    if (m_CorruptBlocks.size() < m_BlocksInfo.m_Blocks.size())
    {
        const size_t old = m_CorruptBlocks.size();
        m_CorruptBlocks.resize(m_BlocksInfo.m_Blocks.size());
        for (size_t b = old; b < m_CorruptBlocks.size(); ++b)
            m_CorruptBlocks[b] = 0;
    }
    if (block < m_CorruptBlocks.size())
        m_CorruptBlocks[block] = 1;
}

bool ArchiveStorageReader::ReadFromBlock(uint32_t block, uint32_t offset, uint32_t size, void* buffer, uint32_t* bytesRead)
{
    *bytesRead = 0;
    const ArchiveBlockInfo& info = m_BlocksInfo.m_Blocks[block];
    if (info.CompressionType() == kCompressionNone)
    {
        // Stored bytes beyond the block's own would belong to the next block.
        if (uint64_t(offset) + size > info.m_CompressedSize)
            return false;
        uint64_t got = 0;
        const bool ok = ReadRaw(m_StoredPrefix[block] + offset, size, buffer, &got);
        *bytesRead = uint32_t(got);
        return ok;
    }

    if (IsBlockCorrupt(block))
        return false;
    int status = kDecodeDone;
    ArchiveBlockCacheEntry* entry = FindCachedBlock(block, offset);
    // A read of a whole block that is not cached decodes straight into the
    // caller's buffer; partial reads go through the cache.
    if (entry == nullptr && offset == 0 && size == info.m_UncompressedSize && !info.IsStreamed())
    {
        status = DecodeWholeBlockInto(block, buffer);
        if (status == kDecodeDone)
            *bytesRead = size;
        if (status == kDecodeCorrupt)
            MarkBlockCorrupt(block);
        return status >= 0;
    }
    if (entry == nullptr)
        entry = LoadBlock(block, status);
    if (entry == nullptr)
        return status >= 0;

    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t copied = 0;
    while (copied < size)
    {
        const uint64_t at = uint64_t(offset) + copied;
        const uint64_t windowEnd = uint64_t(entry->m_WindowStart) + entry->m_DataLength;
        if (at >= entry->m_WindowStart && at < windowEnd)
        {
            const uint32_t count = uint32_t(std::min<uint64_t>(size - copied, windowEnd - at));
            memcpy(out + copied, entry->m_Data.data() + (at - entry->m_WindowStart), count);
            copied += count;
            continue;
        }
        // A whole block is shared and never decoded again; only a streamed window moves.
        if (!entry->m_Streamed)
            break;
        status = DecodeNextWindow(entry);
        if (status != kDecodeDone || entry->m_DataLength == 0)
            break;
    }
    ReleaseCacheEntry(entry);
    *bytesRead = copied;
    return status >= 0;
}

ArchiveBlockCacheEntry* ArchiveStorageReader::FindCachedBlock(uint32_t block, uint32_t offset)
{
    ArchiveBlockCacheEntry* best = nullptr;
    m_CacheMutex.Lock();
    for (ArchiveBlockCacheEntry* entry : m_Cache)
    {
        if (entry->m_Block != block)
            continue;
        if (!entry->m_Streamed)
        {
            // Counted as a user first, so the entry cannot become a victim while we wait
            // for its decoding outside the mutex.
            entry->m_Users.fetch_add(1, std::memory_order_acq_rel);
            m_CacheMutex.Unlock();
            return WaitForSharedEntry(entry, block);
        }
        if (!entry->TryAcquireBusy())
            continue;
        // Any offset at or after the window is reached by decoding on from it, which
        // never costs more than decoding the block again from its first byte; the
        // nearest window costs least.
        if (entry->m_WindowStart <= offset && !IsHeldByAnotherReader(*entry, m_BlocksInfo.m_Blocks[block].m_UncompressedSize) &&
            (best == nullptr || entry->m_WindowStart > best->m_WindowStart))
        {
            if (best != nullptr)
                best->ReleaseBusy();
            best = entry;
            continue;
        }
        entry->ReleaseBusy();
    }
    if (best != nullptr)
    {
        best->m_Users.fetch_add(1, std::memory_order_acq_rel);
        best->m_UseStamp = m_NextUseStamp++;
        TakeAsReader(*best);
    }
    m_CacheMutex.Unlock();
    return best;
}

ArchiveBlockCacheEntry* ArchiveStorageReader::WaitForSharedEntry(ArchiveBlockCacheEntry* entry, uint32_t block)
{
    while (entry->m_Busy.load(std::memory_order_acquire) != 0)
        Thread::Sleep(kBusyPollSeconds);
    OrderedMutex::AutoLock lock(m_CacheMutex);
    if (entry->m_Block != block)
    {
        // Its decoding failed and it was rebound to no block.
        entry->m_Users.fetch_sub(1, std::memory_order_acq_rel);
        return nullptr;
    }
    entry->m_UseStamp = m_NextUseStamp++;
    return entry;
}

ArchiveBlockCacheEntry* ArchiveStorageReader::LoadBlock(uint32_t block, int& status)
{
    const bool streamed = m_BlocksInfo.m_Blocks[block].IsStreamed();
    ArchiveBlockCacheEntry* entry = nullptr;
    ArchiveBlockCacheEntry* shared = nullptr;
    {
        OrderedMutex::AutoLock lock(m_CacheMutex);
        if (!streamed)
        {
            // Another thread may have begun this block since the lookup: share its entry,
            // held as a user so it cannot become a victim, instead of decoding it twice.
            for (ArchiveBlockCacheEntry* candidate : m_Cache)
            {
                if (candidate->m_Block == block)
                {
                    shared = candidate;
                    shared->m_Users.fetch_add(1, std::memory_order_acq_rel);
                    break;
                }
            }
        }
        ArchiveBlockCacheEntry* victim = nullptr;
        for (ArchiveBlockCacheEntry* candidate : m_Cache)
        {
            if (shared != nullptr)
                break;
            if (candidate->m_Users.load(std::memory_order_acquire) != 0 || !candidate->TryAcquireBusy())
                continue;
            if (candidate->m_Users.load(std::memory_order_acquire) != 0 ||
                (candidate->m_Block != ArchiveBlockCacheEntry::kNoBlock &&
                 IsHeldByAnotherReader(*candidate, m_BlocksInfo.m_Blocks[candidate->m_Block].m_UncompressedSize)))
            {
                candidate->ReleaseBusy();
                continue;
            }
            if (victim == nullptr || candidate->m_UseStamp < victim->m_UseStamp)
            {
                if (victim != nullptr)
                    victim->ReleaseBusy();
                victim = candidate;
            }
            else
            {
                candidate->ReleaseBusy();
            }
        }
        if (victim == nullptr && shared == nullptr)
        {
            victim = KORVA_NEW(ArchiveBlockCacheEntry, MemLabel::File);
            if (victim == nullptr)
            {
                status = kDecodeFailed;
                return nullptr;
            }
            victim->m_Busy.store(1, std::memory_order_release);
            victim->m_UseStamp = m_NextUseStamp++;
            m_Cache.push_back(victim);
        }
        entry = victim;
        if (entry != nullptr)
        {
            ResetCacheEntry(entry, block);
            TakeAsReader(*entry);
            entry->m_Users.store(1, std::memory_order_release);
        }
    }
    if (shared != nullptr)
        return WaitForSharedEntry(shared, block);

    status = streamed ? DecodeNextWindow(entry) : DecodeWholeBlock(entry);
    if (status == kDecodeCorrupt)
        MarkBlockCorrupt(block);
    if (status < 0 || (status == kDecodeNoMoreData && !streamed))
    {
        OrderedMutex::AutoLock lock(m_CacheMutex);
        ResetCacheEntry(entry, ArchiveBlockCacheEntry::kNoBlock);
        entry->m_Users.fetch_sub(1, std::memory_order_acq_rel);
        entry->ReleaseBusy();
        return nullptr;
    }
    if (!streamed)
        entry->ReleaseBusy();
    return entry;
}

void ArchiveStorageReader::ReleaseCacheEntry(ArchiveBlockCacheEntry* entry)
{
    const bool streamed = entry->m_Streamed;
    entry->m_Users.fetch_sub(1, std::memory_order_acq_rel);
    if (streamed)
        entry->ReleaseBusy();
}

void ArchiveStorageReader::ResetCacheEntry(ArchiveBlockCacheEntry* entry, uint32_t block)
{
    const bool hasBlock = block != ArchiveBlockCacheEntry::kNoBlock;
    const ArchiveBlockInfo* info = hasBlock ? &m_BlocksInfo.m_Blocks[block] : nullptr;
    const bool streamed = info != nullptr && info->IsStreamed();
    const int type = info != nullptr ? info->CompressionType() : 0;
    if (entry->m_StreamState != nullptr && (!streamed || type != entry->m_StreamType))
    {
        if (IDecompressor* old = GetDecompressor(entry->m_StreamType))
            old->EndStream(entry->m_StreamState);
        entry->m_StreamState = nullptr;
    }
    entry->m_Block = block;
    entry->m_Streamed = streamed;
    entry->m_WindowStart = 0;
    entry->m_DataLength = 0;
    if (streamed && type != kCompressionNone)
    {
        if (IDecompressor* decompressor = GetDecompressor(type))
        {
            // A state kept from a block of the same type is reset, not replaced.
            if (!decompressor->BeginStream(&entry->m_StreamState, info->m_UncompressedSize))
            {
                decompressor->EndStream(entry->m_StreamState);
                entry->m_StreamState = nullptr;
            }
            entry->m_StreamType = type;
        }
    }
    entry->m_InputLength = 0;
    entry->m_InputPosition = 0;
    entry->m_StoredBytesRead = 0;
    entry->m_UseStamp = m_NextUseStamp++;
}

int ArchiveStorageReader::DecodeWholeBlock(ArchiveBlockCacheEntry* entry)
{
    const ArchiveBlockInfo& info = m_BlocksInfo.m_Blocks[entry->m_Block];
    const uint32_t uncompressed = info.m_UncompressedSize;
    const uint32_t stored = info.m_CompressedSize;
    const uint64_t start = m_StoredPrefix[entry->m_Block];
    IDecompressor* decompressor = GetDecompressor(info.CompressionType());
    if (decompressor == nullptr)
        return kDecodeFailed;
    // Nothing is sized from a claim the codec could never meet.
    if (uncompressed > MaxDecompressedSize(info.CompressionType(), stored))
        return kDecodeCorrupt;
    if (!ArchiveBlockCacheEntry::EnsureSize(entry->m_Data, uncompressed))
        return kDecodeFailed;
    entry->m_WindowStart = 0;
    m_WholeBlockDecodes.fetch_add(1, std::memory_order_relaxed);
    uint64_t got = 0;
    if (stored == uncompressed)
    {
        if (!ReadRaw(start, stored, entry->m_Data.data(), &got))
            return kDecodeReadFailed;
        if (got != stored)
            return kDecodeNoMoreData;
        entry->m_DataLength = uncompressed;
        return kDecodeDone;
    }
    if (!ArchiveBlockCacheEntry::EnsureSize(entry->m_Input, stored))
        return kDecodeFailed;
    if (!ReadRaw(start, stored, entry->m_Input.data(), &got))
        return kDecodeReadFailed;
    if (got != stored)
        return kDecodeNoMoreData;
    size_t consumed = stored;
    size_t produced = uncompressed;
    if (!decompressor->Decompress(entry->m_Input.data(), &consumed, entry->m_Data.data(), &produced) || produced != uncompressed)
        return kDecodeCorrupt;
    entry->m_DataLength = uncompressed;
    return kDecodeDone;
}

int ArchiveStorageReader::DecodeWholeBlockInto(uint32_t block, void* buffer)
{
    const ArchiveBlockInfo& info = m_BlocksInfo.m_Blocks[block];
    const uint32_t uncompressed = info.m_UncompressedSize;
    const uint32_t stored = info.m_CompressedSize;
    const uint64_t start = m_StoredPrefix[block];
    IDecompressor* decompressor = GetDecompressor(info.CompressionType());
    if (decompressor == nullptr)
        return kDecodeFailed;
    if (uncompressed > MaxDecompressedSize(info.CompressionType(), stored))
        return kDecodeCorrupt;
    m_DirectBlockDecodes.fetch_add(1, std::memory_order_relaxed);
    uint64_t got = 0;
    if (stored == uncompressed)
    {
        if (!ReadRaw(start, stored, buffer, &got))
            return kDecodeReadFailed;
        return got == stored ? kDecodeDone : kDecodeNoMoreData;
    }
    // The stored bytes go to a buffer kept for these reads; one taken by
    // another thread's read makes a new one.
    dynamic_array<uint8_t>* input = nullptr;
    {
        OrderedMutex::AutoLock lock(m_CacheMutex);
        if (!m_DirectInputs.empty())
        {
            input = m_DirectInputs.back();
            m_DirectInputs.pop_back();
        }
    }
    if (input == nullptr)
        input = KORVA_NEW(dynamic_array<uint8_t>, MemLabel::File, MemLabel::DynamicArray);
    if (input == nullptr)
        return kDecodeFailed;
    int status = kDecodeDone;
    if (!ArchiveBlockCacheEntry::EnsureSize(*input, stored))
        status = kDecodeFailed;
    else if (!ReadRaw(start, stored, input->data(), &got))
        status = kDecodeReadFailed;
    else if (got != stored)
        status = kDecodeNoMoreData;
    else
    {
        size_t consumed = stored;
        size_t produced = uncompressed;
        if (!decompressor->Decompress(input->data(), &consumed, buffer, &produced) || produced != uncompressed)
            status = kDecodeCorrupt;
    }
    OrderedMutex::AutoLock lock(m_CacheMutex);
    m_DirectInputs.push_back(input);
    return status;
}

int ArchiveStorageReader::DecodeNextWindow(ArchiveBlockCacheEntry* entry)
{
    const ArchiveBlockInfo& info = m_BlocksInfo.m_Blocks[entry->m_Block];
    const uint32_t uncompressed = info.m_UncompressedSize;
    const uint32_t stored = info.m_CompressedSize;
    const uint64_t start = m_StoredPrefix[entry->m_Block];
    IDecompressor* decompressor = GetDecompressor(info.CompressionType());
    if (decompressor == nullptr || entry->m_StreamState == nullptr)
        return kDecodeFailed;

    entry->m_WindowStart += entry->m_DataLength;
    entry->m_DataLength = 0;
    const uint32_t window = std::min(uncompressed - entry->m_WindowStart, kWindowSize);
    if (!ArchiveBlockCacheEntry::EnsureSize(entry->m_Data, window))
        return kDecodeFailed;
    if (window == 0)
        return kDecodeDone;
    m_WindowDecodes.fetch_add(1, std::memory_order_relaxed);
    uint32_t produced = 0;
    int status = kDecodeDone;
    while (produced < window)
    {
        if (entry->m_InputPosition == entry->m_InputLength)
        {
            const uint32_t toRead = std::min(stored - entry->m_StoredBytesRead, kWindowSize);
            if (toRead > 0)
            {
                if (!ArchiveBlockCacheEntry::EnsureSize(entry->m_Input, toRead))
                {
                    status = kDecodeFailed;
                    break;
                }
                uint64_t got = 0;
                if (!ReadRaw(start + entry->m_StoredBytesRead, toRead, entry->m_Input.data(), &got))
                {
                    status = kDecodeReadFailed;
                    break;
                }
                entry->m_InputLength = uint32_t(got);
                entry->m_StoredBytesRead += uint32_t(got);
                entry->m_InputPosition = 0;
            }
        }
        const size_t available = entry->m_InputLength - entry->m_InputPosition;
        // The stream must end with the block's last window once every stored byte is in.
        const bool final = uint64_t(entry->m_WindowStart) + window == uncompressed && entry->m_StoredBytesRead == stored;
        if (available == 0 && !final)
        {
            status = kDecodeNoMoreData;
            break;
        }
        size_t consumed = available;
        size_t made = window - produced;
        if (!decompressor->DecompressStream(entry->m_StreamState, available != 0 ? entry->m_Input.data() + entry->m_InputPosition : nullptr,
                                            &consumed, entry->m_Data.data() + produced, &made, final))
        {
            status = kDecodeFailed;
            break;
        }
        if (consumed == 0 && made == 0)
        {
            status = kDecodeNoMoreData;
            break;
        }
        entry->m_InputPosition += uint32_t(consumed);
        produced += uint32_t(made);
    }
    entry->m_DataLength = produced;
    return status;
}

void ArchiveStorageReader::FreeCacheEntries()
{
    OrderedMutex::AutoLock lock(m_CacheMutex);
    for (ArchiveBlockCacheEntry* entry : m_Cache)
    {
        if (entry->m_StreamState != nullptr)
        {
            if (IDecompressor* decompressor = GetDecompressor(entry->m_StreamType))
                decompressor->EndStream(entry->m_StreamState);
        }
        KORVA_DELETE(entry, MemLabel::File);
    }
    m_Cache.clear();
    for (dynamic_array<uint8_t>* input : m_DirectInputs)
        KORVA_DELETE(input, MemLabel::File);
    m_DirectInputs.clear();
}
