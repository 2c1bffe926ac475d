#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"

// Runs the start-up registry for the whole test program of the calling file (the
// class registry, the common string table, the serialization maps) and
// registers the default type converters; cleans up at the end.
void InstallSerializeTestEnvironment(const char* callerFile = __builtin_FILE());

// A source over a copy of some bytes, in blocks of the given size.
class BytesSource
{
public:
    explicit BytesSource(std::string bytes, uint64_t blockSize = 64);
    BytesSource(const BytesSource&) = delete;
    BytesSource& operator=(const BytesSource&) = delete;

    CacheReaderBase& Get() { return m_Source; }
    uint64_t Size() const { return m_Bytes.size(); }

private:
    std::string m_Bytes;
    std::vector<uint8_t*> m_Blocks;
    MemoryCacherReadBlocks m_Source;
};

// The bytes that StreamWriteTransfer makes of a value.
template <class T> std::string WriteBytes(T& data, uint32_t flags = 0)
{
    BlockMemoryCacheWriter memory(MemLabel::Serialization);
    StreamWriteTransfer transfer;
    transfer.SetFlagsAndTarget(flags, StreamWriteTransfer::kUnknownTarget);
    transfer.GetCachedWriter().InitWrite(memory);
    SerializeTraits<T>::Transfer(data, transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::string bytes(memory.GetFileLength(), '\0');
    MemoryCacherReadBlocks source(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
    ReadFileCache(source, bytes.data(), 0, bytes.size());
    return bytes;
}

// Reads [start, start + size) of the source; returns the position the cursor reached.
template <class Transfer, class T> uint64_t StreamRead(T& data, CacheReaderBase& source, uint64_t start, uint64_t size, uint32_t flags = 0)
{
    Transfer transfer;
    transfer.SetFlags(flags);
    transfer.GetCachedReader().InitRead(source, start, size);
    SerializeTraits<T>::Transfer(data, transfer);
    return transfer.GetCachedReader().End();
}

template <class T>
void ConvertingRead(T& data, const TypeTree& storedTree, CacheReaderBase& source, uint64_t start, uint64_t size, uint32_t flags = 0)
{
    ConvertingReadTransfer transfer;
    transfer.SetupRead(storedTree, source, start, size, flags, MemLabel::Serialization);
    transfer.TransferRoot(data);
    transfer.EndRead();
}
