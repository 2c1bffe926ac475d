#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Strings/EngineString.h"

// The enabled keywords of a material, a pass context or a compiled variant:
// one bit per keyword index, four 64-bit words. A plain 32-byte value; no
// operation allocates.
struct ShaderKeywordSet
{
    static constexpr int32_t kMaxKeywords = 256;
    static constexpr int32_t kWordCount = 4;

    uint64_t words[kWordCount] = {};

    void Enable(int32_t index) { words[index >> 6] |= uint64_t(1) << (index & 63); }
    void Disable(int32_t index) { words[index >> 6] &= ~(uint64_t(1) << (index & 63)); }
    bool IsEnabled(int32_t index) const { return (words[index >> 6] >> (index & 63)) & 1; }
    void Reset()
    {
        for (uint64_t& word : words)
            word = 0;
    }
    void SetAll()
    {
        for (uint64_t& word : words)
            word = ~uint64_t(0);
    }
    bool IsEmpty() const { return (words[0] | words[1] | words[2] | words[3]) == 0; }
    int32_t Count() const
    {
        return __builtin_popcountll(words[0]) + __builtin_popcountll(words[1]) + __builtin_popcountll(words[2]) +
               __builtin_popcountll(words[3]);
    }
    ShaderKeywordSet& operator|=(const ShaderKeywordSet& other)
    {
        for (int32_t i = 0; i < kWordCount; ++i)
            words[i] |= other.words[i];
        return *this;
    }
    friend ShaderKeywordSet operator|(ShaderKeywordSet a, const ShaderKeywordSet& b) { return a |= b; }
    friend ShaderKeywordSet operator&(const ShaderKeywordSet& a, const ShaderKeywordSet& b)
    {
        ShaderKeywordSet result;
        for (int32_t i = 0; i < kWordCount; ++i)
            result.words[i] = a.words[i] & b.words[i];
        return result;
    }
    // The bits of a that b lacks.
    friend ShaderKeywordSet AndNot(const ShaderKeywordSet& a, const ShaderKeywordSet& b)
    {
        ShaderKeywordSet result;
        for (int32_t i = 0; i < kWordCount; ++i)
            result.words[i] = a.words[i] & ~b.words[i];
        return result;
    }
    friend bool operator==(const ShaderKeywordSet& a, const ShaderKeywordSet& b)
    {
        return ((a.words[0] ^ b.words[0]) | (a.words[1] ^ b.words[1]) | (a.words[2] ^ b.words[2]) | (a.words[3] ^ b.words[3])) == 0;
    }
    friend bool operator!=(const ShaderKeywordSet& a, const ShaderKeywordSet& b) { return !(a == b); }
};
static_assert(sizeof(ShaderKeywordSet) == 32);

// The process-wide map from keyword name to index: at most 256 names,
// indices in order of first creation, the 28 built-in ones first. Made by
// InitializeQuenlar and freed by CleanupQuenlar; Create and GetName run on any
// thread under the map's spinning reader-writer lock.
class ShaderKeywordMap
{
public:
    static constexpr int32_t kBuiltinKeywordCount = 28;

    // The name's index, adding it when new; past the limit 255 with the limit
    // message logged once; -1 while no map exists.
    static int32_t Create(const char* name);
    // The name of an index, or "" when none has it. Valid until Destroy.
    static const char* GetName(int32_t index);
    static int32_t GetCount();
    static void Initialize();
    static void Destroy();
    static bool IsInitialized();
};

// Clears the set, then enables every word of the text split at single spaces
// (tabs belong to words; empty words are skipped).
void ParseKeywordString(const char* text, size_t length, ShaderKeywordSet& set);
inline void ParseKeywordString(const EngineString& text, ShaderKeywordSet& set)
{
    ParseKeywordString(text.c_str(), text.size(), set);
}
// The names of the set bits in byte-wise order.
dynamic_array<const char*> KeywordSetToSortedNames(const ShaderKeywordSet& set);
// The sorted names joined by single spaces.
void BuildKeywordString(const ShaderKeywordSet& set, EngineString& text);

// What a draw hands pass application: the enabled keywords, the global
// properties, whether the pass sets the stencil state (else only its
// reference) and whether draws are prepared on job threads.
struct ShaderPassContext
{
    ShaderPassContext() : properties(MemLabel::Shader) {}
    ShaderPassContext(const ShaderPassContext&) = delete;
    ShaderPassContext& operator=(const ShaderPassContext&) = delete;

    void CopyFrom(const ShaderPassContext& other);

    uint32_t word = 0;
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties;
    uint8_t stencil = 1;
    uint8_t jobified = 0;
};

// The process-wide default context: the global keywords and properties.
// Made at graphics start-up, freed at graphics shutdown; main thread.
void CreateDefaultPassContext();
void DestroyDefaultPassContext();
// Null outside start-up and shutdown.
ShaderPassContext* GetDefaultPassContextPtr();
ShaderPassContext& GetDefaultPassContext();
