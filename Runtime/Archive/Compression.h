#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabel.h"

// The block codecs of archives. A codec object holds no data of its own; a stream
// state belongs to its caller, which ends it with EndStream.
enum CompressionType : int32_t
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3,
    // Has a place in the reader's table of decompressors but no codec.
    kCompressionReserved = 4,
    kCompressionTypeCount = 5,
};

// "Size in and out" arguments take the capacity or the available count and give
// back the count produced or consumed.
class ICompressor
{
public:
    virtual ~ICompressor() = default;
    virtual int GetCompressionType() = 0;
    virtual size_t GetMaxCompressedSize(size_t inputSize) = 0;
    virtual bool Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize, int level) = 0;
    virtual bool BeginStream(void** state, int level) = 0;
    virtual void EndStream(void* state) = 0;
    virtual bool CompressStream(void* state, const void* source, size_t* sourceSize, void* destination, size_t* destinationSize,
                                bool final) = 0;
};

class IDecompressor
{
public:
    virtual ~IDecompressor() = default;
    virtual int GetCompressionType() = 0;
    virtual bool Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize) = 0;
    // Starts (or restarts, reusing a state) a stream that will yield outputSize
    // bytes; the size bounds the memory the decoder may take for it.
    virtual bool BeginStream(void** state, uint64_t outputSize) = 0;
    virtual void EndStream(void* state) = 0;
    virtual bool DecompressStream(void* state, const void* source, size_t* sourceSize, void* destination, size_t* destinationSize,
                                  bool final) = 0;
};

// Type 0 gives no object and no message; a type without a codec logs
// "Compressing this format (%d) is not supported on this platform." (or its
// decompressing twin) and gives no object. Release with DestroyCompressor /
// DestroyDecompressor under the same label.
ICompressor* CreateCompressor(int type, MemoryLabel label);
IDecompressor* CreateDecompressor(int type, MemoryLabel label);
void DestroyCompressor(ICompressor* compressor, MemoryLabel label);
void DestroyDecompressor(IDecompressor* decompressor, MemoryLabel label);

// The most bytes a block of the type may claim to decode to from storedSize bytes
// (LZ4: 255 x stored + 16; LZMA: 256 MiB; stored: the stored size). A table whose
// sizes exceed it is corrupt, and nothing is allocated from it.
uint64_t MaxDecompressedSize(int type, uint64_t storedSize);

// LZMA's bound on one decoded block or dictionary: 256 MiB.
constexpr uint64_t kMaxLzmaDecodedSize = uint64_t(256) << 20;
// LZ4 blocks of either wrapper: larger inputs or capacities fail without a message.
constexpr size_t kMaxLz4Size = 2147483646;
