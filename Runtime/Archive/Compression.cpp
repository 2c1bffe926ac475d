/*
 * Turns an archive's compression type number into a codec object and puts LZ4 and LZMA behind the
 * same calls. LZ4 handles whole blocks only, in both directions. LZMA only decodes, either a whole
 * block at once or a stream that goes through BeginStream, repeated DecompressStream calls and
 * EndStream, with its progress kept in a state outside the codec. Both LZMA paths take their
 * memory through one allocator table. Sizes that come from archive data are held to fixed limits
 * here.
 */
#include "Runtime/Archive/Compression.h"

#include <cstring>

#include <lz4.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Archive/LzmaAllocation.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

extern "C"
{
#include "LzmaDec.h"
}

namespace
{
// Keeps no state between calls. The stream calls refuse, so a caller has to hand over whole blocks
// through Compress.
class Lz4Compressor final : public ICompressor
{
public:
    int GetCompressionType() override { return kCompressionLz4; }
    size_t GetMaxCompressedSize(size_t inputSize) override
    {
        // LZ4's worst case for input that does not compress: 4096 bytes may need 4096 + 16 + 16 =
        // 4128. Zero means the input is too large for one block.
        return inputSize > size_t(LZ4_MAX_INPUT_SIZE) ? 0 : inputSize + inputSize / 255 + 16;
    }
    bool Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize, int) override
    {
        // LZ4 takes its sizes as int, so larger values are refused before the casts below could
        // change them. The caller's destination size stays as it was in that case.
        if (sourceSize > kMaxLz4Size || *destinationSize > kMaxLz4Size)
            return false;
        // LZ4 returns 0 when the result does not fit the destination. The caller then gets false
        // and a size of 0.
        const int produced =
            LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination), int(sourceSize), int(*destinationSize));
        *destinationSize = produced > 0 ? size_t(produced) : 0;
        return produced > 0;
    }
    bool BeginStream(void**, int) override { return false; }
    void EndStream(void*) override {}
    bool CompressStream(void*, const void*, size_t*, void*, size_t*, bool) override { return false; }
};

// LZ4 and LZ4HC blocks are both one raw LZ4 block.
class Lz4Decompressor final : public IDecompressor
{
public:
    // Also the answer of an object created for kCompressionLz4HC, so the type read back may differ
    // from the type asked for.
    int GetCompressionType() override { return kCompressionLz4; }
    bool Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize) override
    {
        if (*sourceSize > kMaxLz4Size || *destinationSize > kMaxLz4Size)
            return false;
        // A negative result means malformed input or too little room, and 0 means the block
        // decoded to nothing. Both give false with a size of 0. The source size is not changed on
        // any path.
        const int produced =
            LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination), int(*sourceSize), int(*destinationSize));
        *destinationSize = produced > 0 ? size_t(produced) : 0;
        return produced > 0;
    }
    // Streamed LZ4 blocks cannot be read.
    bool BeginStream(void**, uint64_t) override { return false; }
    void EndStream(void*) override {}
    bool DecompressStream(void*, const void*, size_t*, void*, size_t*, bool) override { return false; }
};

// Memory taken through this table must be given back through it, so each LzmaDec_Free here passes
// the same table as the allocation.
ISzAlloc s_LzmaAllocator = {&LzmaAllocateWithLabel, &LzmaFreeWithLabel};

constexpr unsigned kLzmaPropertiesSize = LZMA_PROPS_SIZE;
// The smallest dictionary the decoder works with.
constexpr uint32_t kLzmaMinDictionary = 4096;

// One stream's progress. The decoder owns a dictionary only while allocated is true, and
// propertiesRead tells whether the leading property bytes have been taken from the input.
struct LzmaStreamState
{
    CLzmaDec decoder;
    bool allocated;
    bool propertiesRead;
    // The decoded size announced to BeginStream. It only limits the dictionary; DecompressStream
    // does not stop at it.
    uint64_t outputSize;
};

class LzmaDecompressor final : public IDecompressor
{
public:
    int GetCompressionType() override { return kCompressionLzma; }

    bool Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize) override
    {
        // A block shorter than its properties holds no stream to decode.
        if (*sourceSize < kLzmaPropertiesSize)
            return false;
        const Byte* bytes = static_cast<const Byte*>(source);
        // Counts exclude the properties while decoding and include them again on return. Of 1000
        // source bytes 995 are offered, and if 990 are used the caller gets 995 back.
        SizeT consumed = *sourceSize - kLzmaPropertiesSize;
        SizeT produced = *destinationSize;
        ELzmaStatus status;
        // The output buffer is the dictionary, so the properties' dictionary size
        // allocates nothing here.
        const SRes result = LzmaDecode(static_cast<Byte*>(destination), &produced, bytes + kLzmaPropertiesSize, &consumed, bytes,
                                       kLzmaPropertiesSize, LZMA_FINISH_ANY, &status, &s_LzmaAllocator);
        // Both sizes are left alone on failure. Success may still produce less than the capacity
        // when the stream carries an end mark, so the returned size has to be looked at.
        if (result != SZ_OK)
            return false;
        *sourceSize = consumed + kLzmaPropertiesSize;
        *destinationSize = produced;
        return true;
    }

    // The state must be null or come from an earlier call. No dictionary is allocated yet, because
    // its size is known only once the first input arrives.
    bool BeginStream(void** state, uint64_t outputSize) override
    {
        LzmaStreamState* stream = static_cast<LzmaStreamState*>(*state);
        if (stream == nullptr)
        {
            stream = KORVA_NEW(LzmaStreamState, MemLabel::File);
            LzmaDec_Construct(&stream->decoder);
            stream->allocated = false;
            *state = stream;
        }
        else if (stream->allocated)
        {
            // The next stream may need another dictionary size, so the old one is freed and the
            // decoder goes back to its constructed state.
            LzmaDec_Free(&stream->decoder, &s_LzmaAllocator);
            LzmaDec_Construct(&stream->decoder);
            stream->allocated = false;
        }
        stream->propertiesRead = false;
        stream->outputSize = outputSize;
        return true;
    }

    // Accepts null. The decoder's memory goes first, since the state holds the only pointers to
    // it.
    void EndStream(void* state) override
    {
        LzmaStreamState* stream = static_cast<LzmaStreamState*>(state);
        if (stream == nullptr)
            return;
        if (stream->allocated)
            LzmaDec_Free(&stream->decoder, &s_LzmaAllocator);
        KORVA_DELETE(stream, MemLabel::File);
    }

    bool DecompressStream(void* state, const void* source, size_t* sourceSize, void* destination, size_t* destinationSize,
                          bool final) override
    {
        LzmaStreamState* stream = static_cast<LzmaStreamState*>(state);
        if (stream == nullptr)
            return false;
        // The decoder copies from its input even when none is left: never hand it null.
        static const Byte kNoInput = 0;
        const Byte* input = source != nullptr ? static_cast<const Byte*>(source) : &kNoInput;
        size_t available = source != nullptr ? *sourceSize : 0;
        size_t consumed = 0;
        if (!stream->propertiesRead)
        {
            // The first call must carry all the property bytes at once. A shorter first piece
            // fails instead of waiting for more, so the caller has to gather them beforehand.
            if (available < kLzmaPropertiesSize || !AllocateDecoder(*stream, input))
                return false;
            LzmaDec_Init(&stream->decoder);
            stream->propertiesRead = true;
            consumed = kLzmaPropertiesSize;
        }

        Byte* output = static_cast<Byte*>(destination);
        const size_t room = *destinationSize;
        size_t produced = 0;
        // Repeats until the output is full, the end mark is met or the input runs out. Each pass
        // offers what is left: with room for 65536 bytes and 4096 produced, the next pass writes
        // at 4096 with 61440 to go.
        for (;;)
        {
            SizeT outCount = room - produced;
            SizeT inCount = available - consumed;
            ELzmaStatus status;
            const SRes result = LzmaDec_DecodeToBuf(&stream->decoder, output + produced, &outCount, input + consumed, &inCount,
                                                    final ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
            if (result != SZ_OK)
                return false;
            consumed += inCount;
            produced += outCount;
            if (produced == room || status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
                break;
            // A pass that moved no bytes would repeat forever. The call still returns true, so a
            // caller detects a stalled stream by both counts being zero.
            if (inCount == 0 && outCount == 0)
                break;
        }
        *sourceSize = consumed;
        *destinationSize = produced;
        return true;
    }

private:
    // The dictionary is never larger than the stream it serves: a request above
    // the stream's size is cut to it (matches never reach further back than the
    // stream's start), and one above 256 MiB fails instead of being allocated.
    static bool AllocateDecoder(LzmaStreamState& stream, const Byte* properties)
    {
        CLzmaProps decoded;
        if (LzmaProps_Decode(&decoded, properties, kLzmaPropertiesSize) != SZ_OK)
            return false;
        // The limit applies to the size the properties ask for, before it is cut. A request above
        // it fails even when the stream itself is tiny.
        if (decoded.dicSize > kMaxLzmaDecodedSize)
            return false;
        uint64_t dictionary = decoded.dicSize;
        // With 8 MiB requested, a stream of 100000 bytes gets a dictionary of 100000, and one of
        // 1000 bytes gets the minimum of 4096.
        const uint64_t needed = stream.outputSize < kLzmaMinDictionary ? kLzmaMinDictionary : stream.outputSize;
        if (dictionary > needed)
            dictionary = needed;
        // The caller's bytes are const, so the smaller size goes into a copy. Byte 0 is kept and
        // bytes 1 to 4 hold the size with the lowest byte first: 100000 becomes A0 86 01 00.
        Byte bounded[kLzmaPropertiesSize];
        memcpy(bounded, properties, kLzmaPropertiesSize);
        for (int i = 0; i < 4; ++i)
            bounded[1 + i] = Byte(dictionary >> (8 * i));
        if (LzmaDec_Allocate(&stream.decoder, bounded, kLzmaPropertiesSize, &s_LzmaAllocator) != SZ_OK)
            return false;
        // Set only after success, because BeginStream and EndStream free the decoder's memory on
        // the strength of this flag.
        stream.allocated = true;
        return true;
    }
};
} // namespace

ICompressor* CreateCompressor(int type, MemoryLabel label)
{
    if (type == kCompressionNone)
        return nullptr;
    if (type == kCompressionLz4)
        return KORVA_NEW(Lz4Compressor, label);
    // LZMA and LZ4HC end up here as well, although CreateDecompressor has codecs for both.
    ErrorString(Format("Compressing this format (%d) is not supported on this platform.", type));
    return nullptr;
}

IDecompressor* CreateDecompressor(int type, MemoryLabel label)
{
    switch (type)
    {
    case kCompressionNone:
        return nullptr;
    case kCompressionLzma:
        return KORVA_NEW(LzmaDecompressor, label);
    case kCompressionLz4:
    case kCompressionLz4HC:
        return KORVA_NEW(Lz4Decompressor, label);
    default:
        ErrorString(Format("Decompressing this format (%d) is not supported on this platform.", type));
        return nullptr;
    }
}

void DestroyCompressor(ICompressor* compressor, MemoryLabel label)
{
    KORVA_DELETE(compressor, label);
}

void DestroyDecompressor(IDecompressor* decompressor, MemoryLabel label)
{
    KORVA_DELETE(decompressor, label);
}

// The dictionary size follows from archive data, so the allocation is requested with the can-fail
// option. LZMA reports a null result as an error code, which reaches the caller as a failed
// decode.
void* LzmaAllocateWithLabel(void*, size_t size)
{
    return size == 0 ? nullptr : MallocWithLabel(size, 16, MemLabel::File, kAllocateOptionsCanFail, __FILE__, __LINE__);
}

// The LZMA library may pass null here. The label must match the one used in LzmaAllocateWithLabel.
void LzmaFreeWithLabel(void*, void* address)
{
    if (address != nullptr)
        FreeWithLabel(address, MemLabel::File);
}

uint64_t MaxDecompressedSize(int type, uint64_t storedSize)
{
    switch (type)
    {
    case kCompressionNone:
        return storedSize;
    case kCompressionLzma:
        return kMaxLzmaDecodedSize;
    case kCompressionLz4:
    case kCompressionLz4HC:
        // One more stored byte can lengthen an LZ4 match by at most 255 bytes. A block of 100
        // stored bytes may therefore claim up to 25516.
        return storedSize * 255 + 16;
    default:
        return 0;
    }
}
