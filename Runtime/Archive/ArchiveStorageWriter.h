#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Archive/Compression.h"
#include "Runtime/Files/FileEntry.h"

// Writes a "KorvaFS" archive: the header, the data cut into blocks (each compressed
// or stored), then the blocks info and the directory as one uncompressed section
// (header flags 0xC0). Use: Begin, BeginBlock, any number of AddData and further
// BeginBlock calls, AddNode for every node, Finish. Every failure logs an error
// naming the archive and returns false; a partial file is left as it is.
// One thread at a time.
class ArchiveStorageWriter
{
public:
    // Makes the compressor of a type; the engine's (CreateCompressor) by default.
    // Tools install one that also knows the codecs only they ship.
    using CompressorFactory = ICompressor* (*)(int type, MemoryLabel label);

    ArchiveStorageWriter();
    ~ArchiveStorageWriter();
    ArchiveStorageWriter(const ArchiveStorageWriter&) = delete;
    ArchiveStorageWriter& operator=(const ArchiveStorageWriter&) = delete;

    void SetCompressorFactory(CompressorFactory factory) { m_CompressorFactory = factory; }

    bool Begin(const char* path);
    // Closes a begun block first. A chunk size of 0 means one chunk per 4 GiB - 1.
    bool BeginBlock(bool streamed, int compressionType, int compressionLevel, uint64_t chunkSize);
    // Non-streamed blocks are cut into chunks; a piece that fills a whole chunk is
    // compressed from the caller's memory. A streamed block writes every piece from
    // the caller's memory and is closed and continued in a new block when it would
    // pass 4,294,967,295 bytes.
    bool AddData(const void* data, size_t size);
    // Paths must be unique and ranges must not overlap.
    bool AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size);
    // The writer computes no checksum: checksum out is 0.
    bool Finish(uint32_t* checksum);

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const ArchiveBlocksInfo& GetBlocksInfo() const { return m_BlocksInfo; }
    uint64_t GetTotalUncompressed() const { return m_TotalUncompressed; }
    uint64_t GetTotalStored() const { return m_TotalStored; }
    uint64_t GetDataOffset() const { return m_DataOffset; }

private:
    bool FlushBlock(bool final);
    bool CompressChunk(const uint8_t* data, size_t size);
    bool WriteStreamData(const uint8_t* data, size_t size, bool final);
    bool WriteBlocksInfoAndDirectory();
    bool WriteBytes(const void* data, uint64_t size);
    void EndCompressorStream();
    void AppendCurrentBlock(int compressionType);

    EngineString m_Path;
    FileAccessor m_File;
    std::set<EngineString, std::less<>> m_NodeNames;
    ArchiveHeader m_Header;
    ArchiveBlocksInfo m_BlocksInfo;
    ArchiveNodeList m_Nodes;
    uint64_t m_TotalUncompressed;
    uint64_t m_TotalStored;
    uint64_t m_DataOffset;
    int m_CompressionLevel;
    uint64_t m_ChunkSize;
    CompressorFactory m_CompressorFactory;
    ICompressor* m_Compressor;
    void* m_CompressorStream;
    dynamic_array<uint8_t> m_Staging;
    dynamic_array<uint8_t> m_Output;
    ArchiveBlockInfo m_CurrentBlock;
    bool m_BlockBegun;
};
