/*
 * Puts the LZMA encoder and LZ4's high-compression encoder behind the engine's ICompressor
 * interface, with a factory that picks one by type number. Whole LZMA blocks and LZMA streams both
 * end in EncodeLzma; a stream only gathers its input until the caller says it is final, then hands
 * the result out over as many calls as the caller's room requires. LZ4HC takes whole blocks only.
 * The compressor objects have no fields: what a stream needs between calls lives in a state the
 * caller holds from BeginStream to EndStream.
 */
#include "tools/ArchiveTool/ToolCompressors.h"

#include <algorithm>
#include <cstring>

#include <lz4hc.h>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Archive/Compression.h"
#include "Runtime/Archive/LzmaAllocation.h"

extern "C"
{
#include "LzmaEnc.h"
}

namespace
{
// Passed to LzmaEncode for both its small and its large allocations, so the encoder's working
// memory goes through the labelled functions.
ISzAlloc s_LzmaAllocator = {&LzmaAllocateWithLabel, &LzmaFreeWithLabel};

// Encodes a whole block: 5 property bytes, then the raw stream without an end mark
// (the block records its size). The dictionary is reduced to the block's size, so a
// reader never needs more memory for it than the block holds.
bool EncodeLzma(const uint8_t* source, size_t size, uint8_t* destination, size_t* destinationSize, int level)
{
    // With room for fewer than 5 bytes the subtraction below would wrap to a huge size. The upper
    // limit exists because the size is narrowed to 32 bits for reduceSize.
    if (*destinationSize < LZMA_PROPS_SIZE || size > 0xFFFFFFFFu)
        return false;
    CLzmaEncProps properties;
    LzmaEncProps_Init(&properties);
    properties.level = std::clamp(level, 0, 9);
    // Must be set before LzmaEncProps_Normalize, which derives the dictionary size from it.
    properties.reduceSize = uint32_t(size);
    properties.numThreads = 1;
    LzmaEncProps_Normalize(&properties);
    // Goes in as the room after the property bytes and comes back as the bytes written there. When
    // the call fails, the caller's *destinationSize keeps its old value.
    SizeT produced = *destinationSize - LZMA_PROPS_SIZE;
    SizeT propertiesSize = LZMA_PROPS_SIZE;
    const SRes result = LzmaEncode(destination + LZMA_PROPS_SIZE, &produced, source, size, &properties, destination, &propertiesSize, 0,
                                   nullptr, &s_LzmaAllocator, &s_LzmaAllocator);
    if (result != SZ_OK || propertiesSize != LZMA_PROPS_SIZE)
        return false;
    *destinationSize = produced + LZMA_PROPS_SIZE;
    return true;
}

// A stream's bytes are gathered and encoded as one at its end (the encoder pulls
// its input, so it cannot be fed piecewise); the result is handed out in the
// pieces the caller has room for.
struct LzmaCompressStream
{
    dynamic_array<uint8_t> input{MemLabel::File};
    dynamic_array<uint8_t> output{MemLabel::File};
    // Bytes of output already given to the caller; never more than output.size().
    size_t handedOut = 0;
    // Set once the output is complete. From then on new input is refused and further final calls
    // only hand out what remains.
    bool encoded = false;
    int level = 5;
};

class LzmaCompressor final : public ICompressor
{
public:
    int GetCompressionType() override { return kCompressionLzma; }
    // Leaves room for data that grows when encoded: 131072 bytes give 131072 + 43690 + 128 + 5 =
    // 174895.
    size_t GetMaxCompressedSize(size_t inputSize) override { return inputSize + inputSize / 3 + 128 + LZMA_PROPS_SIZE; }
    bool Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize, int level) override
    {
        return EncodeLzma(static_cast<const uint8_t*>(source), sourceSize, static_cast<uint8_t*>(destination), destinationSize, level);
    }
    bool BeginStream(void** state, int level) override
    {
        LzmaCompressStream* stream = static_cast<LzmaCompressStream*>(*state);
        // A state from an earlier BeginStream is reset and used again, so *state must be null or
        // such a state, never uninitialized.
        if (stream == nullptr)
            stream = KORVA_NEW(LzmaCompressStream, MemLabel::File);
        stream->input.clear();
        stream->output.clear();
        stream->handedOut = 0;
        stream->encoded = false;
        stream->level = level;
        *state = stream;
        return true;
    }
    void EndStream(void* state) override { KORVA_DELETE(static_cast<LzmaCompressStream*>(state), MemLabel::File); }
    // All the input is taken on every successful call. Output comes only from final calls, which
    // the caller repeats until nothing is left: 250 encoded bytes with room for 100 come out as
    // 100, 100, 50 and then 0.
    bool CompressStream(void* state, const void* source, size_t* sourceSize, void* destination, size_t* destinationSize,
                        bool final) override
    {
        LzmaCompressStream* stream = static_cast<LzmaCompressStream*>(state);
        if (stream == nullptr)
            return false;
        // The room is read before the count is zeroed, so each early return below reports no bytes
        // written.
        const size_t room = *destinationSize;
        *destinationSize = 0;
        if (*sourceSize > 0)
        {
            if (stream->encoded)
                return false;
            const size_t held = stream->input.size();
            stream->input.resize(held + *sourceSize);
            // A resize that fell short shows only in the size, and the copy below would then run
            // past the buffer.
            if (stream->input.size() != held + *sourceSize)
                return false;
            memcpy(stream->input.data() + held, source, *sourceSize);
        }
        if (!final)
            return true;
        if (!stream->encoded)
        {
            // Goes into EncodeLzma as the room and comes back as the real length, to which the
            // output is then cut.
            size_t capacity = GetMaxCompressedSize(stream->input.size());
            stream->output.resize(capacity);
            if (stream->output.size() != capacity ||
                !EncodeLzma(stream->input.data(), stream->input.size(), stream->output.data(), &capacity, stream->level))
                return false;
            stream->output.resize(capacity);
            stream->input.clear();
            stream->encoded = true;
        }
        const size_t piece = std::min(room, stream->output.size() - stream->handedOut);
        memcpy(destination, stream->output.data() + stream->handedOut, piece);
        stream->handedOut += piece;
        *destinationSize = piece;
        return true;
    }
};

class Lz4HCCompressor final : public ICompressor
{
public:
    int GetCompressionType() override { return kCompressionLz4HC; }
    size_t GetMaxCompressedSize(size_t inputSize) override
    {
        // Compared as size_t before the narrowing to int; a size LZ4 can't take gives 0.
        return inputSize > size_t(LZ4_MAX_INPUT_SIZE) ? 0 : size_t(LZ4_compressBound(int(inputSize)));
    }
    bool Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize, int level) override
    {
        // Both sizes are passed to LZ4 as int. This refusal leaves *destinationSize alone, while a
        // failed compression below sets it to 0.
        if (sourceSize > kMaxLz4Size || *destinationSize > kMaxLz4Size)
            return false;
        const int produced = LZ4_compress_HC(static_cast<const char*>(source), static_cast<char*>(destination), int(sourceSize),
                                             int(*destinationSize), std::clamp(level, LZ4HC_CLEVEL_MIN, LZ4HC_CLEVEL_MAX));
        *destinationSize = produced > 0 ? size_t(produced) : 0;
        return produced > 0;
    }
    // Refuses at the start and leaves the state untouched, so there is nothing for EndStream to
    // free.
    bool BeginStream(void**, int) override { return false; }
    void EndStream(void*) override {}
    bool CompressStream(void*, const void*, size_t*, void*, size_t*, bool) override { return false; }
};
} // namespace

// The two tool types are tested first, so they win over whatever CreateCompressor would return for
// the same number. The object is allocated under the given label and belongs to the caller.
ICompressor* CreateToolCompressor(int type, MemoryLabel label)
{
    if (type == kCompressionLzma)
        return KORVA_NEW(LzmaCompressor, label);
    if (type == kCompressionLz4HC)
        return KORVA_NEW(Lz4HCCompressor, label);
    return CreateCompressor(type, label);
}
