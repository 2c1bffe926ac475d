#pragma once

#include <cstddef>
#include <cstdint>

#include <rapidjson/document.h>

// The JSON document of both transfers: the library's DOM on an allocator that
// takes every node, member array, element array, copied string and parse stack
// from the engine's memory manager (label TempAlloc, alignment 16) and frees them
// block by block. It holds no state, so each transfer embeds one.
class JsonAllocator
{
public:
    static const bool kNeedFree = true;
    void* Malloc(size_t size);
    void* Realloc(void* block, size_t oldSize, size_t newSize);
    static void Free(void* block);
};

using JsonNode = rapidjson::GenericValue<rapidjson::UTF8<>, JsonAllocator>;
using JsonDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, JsonAllocator, JsonAllocator>;

// Meta flags the JSON transfers read (the word every member transfer passes).
enum JsonMetaFlags : uint32_t
{
    // An 8-bit unsigned value is a boolean: written as true/false, read from them.
    kJsonMetaFlagBool = 0x100,
    // Skipped in both directions when the transfer has kJsonTransferSkipFlagged.
    kJsonMetaFlagSkip = 0x80000,
    // A 64-bit value travels as 16 hexadecimal digits, its bytes in memory order.
    kJsonMetaFlagHex64 = 0x1000000,
    // A 16-bit value is a UTF-16 code unit (written as its number).
    kJsonMetaFlagChar = 0x2000000,
};

// Transfer flags the JSON transfers read, besides kTransferFileIdentifiers (0x1).
enum JsonTransferFlags : uint32_t
{
    kJsonTransferSkipFlagged = 0x2,
};

// Texts nested deeper than this are refused: the document's destructor recurses
// once per level.
constexpr int kJsonMaxNesting = 512;
