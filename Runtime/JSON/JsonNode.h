#pragma once

#include <cstddef>
#include <cstdint>

#include <rapidjson/document.h>

// A document's blocks cut from a few large ones, all given back when it goes:
// the reader's document takes its nodes, member arrays, parse stacks and the
// copy of a text it parses copying from one, instead of one engine allocation
// (and free) each. The large blocks come from the memory manager (label
// TempAlloc, alignment 16); the first is sized from the text, each further one
// twice the last.
//
// Every block it hands out starts 8 bytes past a 16-byte boundary and the
// engine's blocks start on one, so the library's static Free tells the two
// apart from the address alone. Blocks are 8-aligned, as the library needs.
// Under the address sanitizer only the handed-out bytes are addressable.
class JsonArena
{
public:
    explicit JsonArena(size_t firstChunkSize);
    ~JsonArena();
    JsonArena(const JsonArena&) = delete;
    JsonArena& operator=(const JsonArena&) = delete;

    void* Allocate(size_t size);
    // The newest block grows or shrinks where it is; another moves.
    void* Reallocate(void* block, size_t oldSize, size_t newSize);
    static bool Owns(const void* block) { return (reinterpret_cast<uintptr_t>(block) & 15) == 8; }

private:
    struct Chunk
    {
        Chunk* previous;
        size_t size;
    };
    void AddChunk(size_t roundedSize);

    Chunk* m_Chunks = nullptr;
    char* m_Cursor = nullptr;
    char* m_End = nullptr;
    char* m_Newest = nullptr;
    size_t m_NextChunkSize;
};

// The JSON document of both transfers: the library's DOM on an allocator that
// takes every node, member array, element array, copied string and parse stack
// from the engine's memory manager (label TempAlloc, alignment 16) and frees
// them block by block, or from an arena, which frees them all at once. Each
// transfer embeds one; the writer's has no arena.
class JsonAllocator
{
public:
    static const bool kNeedFree = true;
    JsonAllocator() = default;
    explicit JsonAllocator(JsonArena* arena) : m_Arena(arena) {}
    void* Malloc(size_t size);
    void* Realloc(void* block, size_t oldSize, size_t newSize);
    // An arena's block is left to its arena.
    static void Free(void* block);

private:
    JsonArena* m_Arena = nullptr;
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
