#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Archive/Compression.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Threads/LockOrder.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

class ArchiveMemoryFile;
struct ArchiveBlockCacheEntry;

// The reference-counted reader of one archive: reads its tables for every
// signature, maps positions of the uncompressed data stream to storage blocks and
// reads any range of that stream. Stored blocks are read straight from the file;
// compressed blocks are decoded through the block cache (ArchiveBlockCache.cpp):
// whole blocks once and shared, streamed blocks in windows of 64 KiB.
//
// Threads: one reader serves several threads at once. The file mutex guards the
// use count and every stored read (all reads share one accessor); the cache mutex
// guards the cache array, the stamps and the rebinding of entries. Lock order:
// file mutex, then cache mutex; decoding runs under neither. Until a "KorvaWeb"
// directory is known the reader is read from one thread at a time.
class ArchiveStorageReader : public ThreadSharedObject
{
public:
    ArchiveStorageReader();
    ~ArchiveStorageReader() override;

    // Readers live under the label File, also when the last Release deletes them.
    static void* operator new(size_t size);
    static void operator delete(void* pointer);

    // 0 on success, with the archive file open for one use the caller releases with
    // ReleaseFile; 1 for truncated tables; -1 for malformed tables or a file that
    // cannot be opened.
    int Initialize(const char* path, uint64_t startOffset);
    int Open(const FileEntry& entry, uint64_t startOffset);

    // For an archive file that is still being written (a download): Open needs only
    // the tables, not yet every stored block, and Read answers with the bytes before
    // a block that is not all there yet instead of failing. Set before Open.
    void SetGrowingInput(bool growing) { m_GrowingInput = growing; }

    // One more use of the archive file: the first opens it ("Unable to open archive
    // file: %s" on failure, the count stays raised). The last ReleaseFile closes it
    // and frees the block cache.
    bool OpenFile();
    void ReleaseFile();

    // Reads a range of the data stream. Fails with no blocks, at or past the end of
    // the stream, and when a block yields fewer bytes than it holds (with growing
    // input: answers the bytes before that block part); fewer bytes than asked for
    // only when the stream ends first.
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    // Reads stored bytes of the data section (skipping the 8 bytes of a "KorvaWeb" stream).
    bool ReadRaw(uint64_t storedPosition, uint64_t size, void* buffer, uint64_t* bytesRead);
    // Reads up to size bytes of one block from the offset (the block cache).
    bool ReadFromBlock(uint32_t block, uint32_t offset, uint32_t size, void* buffer, uint32_t* bytesRead);

    bool HasStreamedCompressedBlocks() const;

    // How often a whole block was decoded and a streamed window was filled, for
    // diagnostics and tests of the cache's sharing.
    uint32_t GetWholeBlockDecodeCount() const { return m_WholeBlockDecodes.load(std::memory_order_relaxed); }
    uint32_t GetWindowDecodeCount() const { return m_WindowDecodes.load(std::memory_order_relaxed); }
    // How often a read of a whole block decoded it straight into the caller's buffer.
    uint32_t GetDirectBlockDecodeCount() const { return m_DirectBlockDecodes.load(std::memory_order_relaxed); }

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const ArchiveBlocksInfo& GetBlocksInfo() const { return m_BlocksInfo; }
    const ArchiveNodeList& GetNodes() const { return m_Nodes; }
    bool IsDirectoryKnown() const { return m_DirectoryKnown; }
    uint64_t GetDataStreamLength() const { return m_UncompressedPrefix.empty() ? 0 : m_UncompressedPrefix.back(); }
    uint32_t GetReadAheadEstimate() const { return m_ReadAheadEstimate; }
    const FileEntry& GetFileEntry() const { return m_FileEntry; }
    const EngineString& GetMountFolder() const { return m_MountFolder; }
    void SetMountFolder(const char* folder) { m_MountFolder = folder != nullptr ? folder : ""; }

private:
    int ReadHeader(uint64_t startOffset);
    // Under the file mutex.
    bool ReadStoredAt(uint64_t filePosition, uint64_t size, uint8_t* out, uint64_t* got);
    int ReadKorvaFSTables(uint64_t startOffset);
    int ReadBlocksInfoAndDirectory(FileAccessor& file);
    int CheckDataSection();
    void BuildPrefixSums();
    void ComputeReadAheadEstimate();
    void CollectDirectoryData(uint64_t position, const void* data, uint64_t size);
    bool ParseDirectory(FileAccessor& file);

    // The block cache (ArchiveBlockCache.cpp).
    IDecompressor* GetDecompressor(int type);
    ArchiveBlockCacheEntry* FindCachedBlock(uint32_t block, uint32_t offset);
    ArchiveBlockCacheEntry* WaitForSharedEntry(ArchiveBlockCacheEntry* entry, uint32_t block);
    ArchiveBlockCacheEntry* LoadBlock(uint32_t block, int& status);
    void ReleaseCacheEntry(ArchiveBlockCacheEntry* entry);
    void ResetCacheEntry(ArchiveBlockCacheEntry* entry, uint32_t block);
    int DecodeWholeBlock(ArchiveBlockCacheEntry* entry);
    int DecodeNextWindow(ArchiveBlockCacheEntry* entry);
    // A whole block, not streamed, into the caller's buffer of its size.
    int DecodeWholeBlockInto(uint32_t block, void* buffer);
    void FreeCacheEntries();
    bool IsBlockCorrupt(uint32_t block);
    void MarkBlockCorrupt(uint32_t block);

    ArchiveHeader m_Header;
    ArchiveBlocksInfo m_BlocksInfo;
    ArchiveNodeList m_Nodes;
    // N + 1 sums for N blocks: entry i is where block i starts.
    dynamic_array<uint64_t> m_UncompressedPrefix;
    dynamic_array<uint64_t> m_StoredPrefix;
    uint32_t m_ReadAheadEstimate;
    // The bytes of a "KorvaWeb" stream's start while its directory is gathered.
    dynamic_array<uint8_t>* m_DirectoryBuffer;
    bool m_DirectoryKnown;
    FileEntry m_FileEntry;
    FileAccessor m_File;
    uint64_t m_DataStart;
    uint64_t m_FilePosition;
    int m_FileUseCount;
    OrderedMutex m_FileMutex{LockRank::kArchiveFile};
    EngineString m_MountFolder;
    bool m_Skip8;
    bool m_GrowingInput;

    dynamic_array<ArchiveBlockCacheEntry*> m_Cache;
    OrderedMutex m_CacheMutex{LockRank::kArchiveBlockCache};
    int m_NextUseStamp;
    IDecompressor* m_Decompressors[kCompressionTypeCount];
    // A type whose decompressor could not be made is not tried (and logged) again.
    bool m_DecompressorTried[kCompressionTypeCount];
    std::atomic<uint32_t> m_WholeBlockDecodes{0};
    std::atomic<uint32_t> m_WindowDecodes{0};
    std::atomic<uint32_t> m_DirectBlockDecodes{0};
    // Input buffers of the direct decodes not in use (under the cache mutex).
    dynamic_array<dynamic_array<uint8_t>*> m_DirectInputs{MemLabel::File};
    // Per block, whether its stored bytes failed to decode (under the cache mutex):
    // they will not decode at a later read either, and each try may size a buffer
    // of up to the largest decoded size there is.
    dynamic_array<uint8_t> m_CorruptBlocks{MemLabel::File};
};
