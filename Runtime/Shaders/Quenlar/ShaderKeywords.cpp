/*
 * Maps keyword names to small, stable indices and converts between keyword text and bit sets built
 * on those indices. Parsing creates a keyword for each new word; building text goes back through
 * the names and sorts them. The map is shared by all callers under one reader-writer spin lock and
 * has to be initialized before names can be added. The default pass context also lives here,
 * created on demand and without a lock. A static registration at the end ties the keyword and tag
 * tables to engine init and clean-up.
 */
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/ReadWriteSpinLock.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
// Position is index: Initialize creates these in order in an empty map, so SPOT gets 0 and
// STEREO_INSTANCING_ON gets 27. Inserting or moving a name shifts the index of those after it.
const char* const kBuiltinKeywordNames[ShaderKeywordMap::kBuiltinKeywordCount] = {
    "SPOT",
    "DIRECTIONAL",
    "DIRECTIONAL_COOKIE",
    "POINT",
    "POINT_COOKIE",
    "SHADOWS_DEPTH",
    "SHADOWS_SCREEN",
    "SHADOWS_CUBE",
    "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES",
    "SHADOWS_SINGLE_CASCADE",
    "LIGHTMAP_ON",
    "DIRLIGHTMAP_COMBINED",
    "DIRLIGHTMAP_SEPARATE",
    "DYNAMICLIGHTMAP_ON",
    "FOG_LINEAR",
    "FOG_EXP",
    "FOG_EXP2",
    "_EMISSION",
    "VERTEXLIGHT_ON",
    "SOFTPARTICLES_ON",
    "KORVA_HDR_ON",
    "LOD_FADE_PERCENTAGE",
    "LOD_FADE_CROSSFADE",
    "INSTANCING_ON",
    "KORVA_SINGLE_PASS_STEREO",
    "ETC1_EXTERNAL_ALPHA",
    "STEREO_INSTANCING_ON",
};

// Compares the text, not the pointers, so a caller's temporary string finds the map's own copy.
struct KeywordNameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
using KeywordNameMap =
    std::map<const char*, int32_t, KeywordNameLess, stl_allocator<std::pair<const char* const, int32_t>, MemLabel::Shader>>;

// Null means no map exists. The map owns the strings its keys point to, and Destroy has to free
// them itself.
KeywordNameMap* s_KeywordMap = nullptr;
ReadWriteSpinLock s_KeywordMapLock;
ShaderPassContext* s_DefaultPassContext = nullptr;

// Words up to this length (terminator included) are copied on the stack.
constexpr size_t kKeywordScratchBytes = 1999;

char* CopyKeywordName(const char* name)
{
    const size_t size = std::strlen(name) + 1;
    auto* copy = static_cast<char*>(KORVA_MALLOC_ALIGNED(MemLabel::Shader, size, 16));
    std::memcpy(copy, name, size);
    return copy;
}

// Walks the map, so the caller must hold s_KeywordMapLock, on either side, and the map must exist.
EngineString BuildKeywordLimitMessage(const char* name)
{
    EngineString message = Format("Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\nYou will have to delete "
                                  "some shaders or make them use less keywords.\nKeywords used in project now:",
                                  ShaderKeywordSet::kMaxKeywords, name);
    for (const auto& entry : *s_KeywordMap)
    {
        message += ' ';
        message += entry.first;
    }
    return message;
}
} // namespace

// Looks the name up under the read lock first, since most of the cost is avoided when the keyword
// exists, and takes the write lock only to add one. The caller keeps its string; the map stores a
// copy.
int32_t ShaderKeywordMap::Create(const char* name)
{
    EngineString limitMessage;
    // This value, 255, remains the result when the limit is hit on either path below.
    int32_t index = ShaderKeywordSet::kMaxKeywords - 1;
    {
        ReadSpinLockScope read(s_KeywordMapLock);
        if (s_KeywordMap == nullptr)
            return -1;
        const auto found = s_KeywordMap->find(name);
        if (found != s_KeywordMap->end())
            return found->second;
        if (s_KeywordMap->size() >= static_cast<size_t>(ShaderKeywordSet::kMaxKeywords))
            limitMessage = BuildKeywordLimitMessage(name);
    }
    if (limitMessage.empty())
    {
        // Copied before the writer side is taken, so the section stays short.
        char* copy = CopyKeywordName(name);
        bool keep = false;
        {
            WriteSpinLockScope write(s_KeywordMapLock);
            // The lookup is repeated because another thread may have added the same name, or
            // filled the last place, between the two locks.
            const auto found = s_KeywordMap->find(name);
            if (found != s_KeywordMap->end())
                index = found->second;
            else if (s_KeywordMap->size() < static_cast<size_t>(ShaderKeywordSet::kMaxKeywords))
            {
                // The size is the next free index because entries are never removed one by one:
                // with the 28 built-in names present, the first new keyword gets 28.
                index = static_cast<int32_t>(s_KeywordMap->size());
                s_KeywordMap->emplace(copy, index);
                keep = true;
            }
            else
                limitMessage = BuildKeywordLimitMessage(name);
        }
        // Another thread won the race or the map is full, so the map did not take ownership of the
        // copy.
        if (!keep)
            KORVA_FREE(MemLabel::Shader, copy);
    }
    // Logged outside the lock: log callbacks may ask for keywords.
    if (!limitMessage.empty())
        LogMessageOnce(limitMessage, kLogError);
    return index;
}

// The map is ordered by name, so finding an index takes a linear walk. The pointer returned is the
// map's own key, not a copy.
const char* ShaderKeywordMap::GetName(int32_t index)
{
    ReadSpinLockScope read(s_KeywordMapLock);
    if (s_KeywordMap == nullptr)
        return "";
    for (const auto& entry : *s_KeywordMap)
    {
        if (entry.second == index)
            return entry.first;
    }
    return "";
}

int32_t ShaderKeywordMap::GetCount()
{
    ReadSpinLockScope read(s_KeywordMapLock);
    return s_KeywordMap != nullptr ? static_cast<int32_t>(s_KeywordMap->size()) : 0;
}

void ShaderKeywordMap::Initialize()
{
    // Starting over frees the old names too, so pointers from GetName and indices of keywords
    // beyond the built-in ones do not carry over.
    if (s_KeywordMap != nullptr)
        Destroy();
    s_KeywordMap = KORVA_NEW(KeywordNameMap, MemLabel::Shader);
    for (const char* name : kBuiltinKeywordNames)
        Create(name);
}

void ShaderKeywordMap::Destroy()
{
    WriteSpinLockScope write(s_KeywordMapLock);
    if (s_KeywordMap == nullptr)
        return;
    // The keys are freed while the map still holds them, which is fine as long as nothing compares
    // keys afterwards; deleting the map does not.
    for (const auto& entry : *s_KeywordMap)
        KORVA_FREE(MemLabel::Shader, const_cast<char*>(entry.first));
    KORVA_DELETE(s_KeywordMap, MemLabel::Shader);
    s_KeywordMap = nullptr;
}

bool ShaderKeywordMap::IsInitialized()
{
    ReadSpinLockScope read(s_KeywordMapLock);
    return s_KeywordMap != nullptr;
}

void ParseKeywordString(const char* text, size_t length, ShaderKeywordSet& set)
{
    set.Reset();
    if (text == nullptr || length == 0)
        return;
    char stackScratch[kKeywordScratchBytes];
    char* scratch = stackScratch;
    // One word can be as long as the whole text, so the buffer needs length + 1 bytes. A text of
    // 1998 characters still fits on the stack; 1999 goes to the heap.
    if (length + 1 > kKeywordScratchBytes)
        scratch = static_cast<char*>(KORVA_MALLOC(MemLabel::TempAlloc, length + 1));
    size_t begin = 0;
    // With "A  B" (length 4) the words end at 1, 2 and 4: A is added, the empty word is skipped, B
    // is added, and begin becomes 5, which ends the loop. A begin equal to the length only yields
    // an empty word.
    while (begin <= length)
    {
        const void* space = std::memchr(text + begin, ' ', length - begin);
        const size_t end = space != nullptr ? static_cast<size_t>(static_cast<const char*>(space) - text) : length;
        // A word that starts with a zero byte would name the empty keyword,
        // which the built text could not carry back.
        if (end > begin && text[begin] != '\0')
        {
            std::memcpy(scratch, text + begin, end - begin);
            // Create needs a terminated string, and the word inside the text ends at a space or at
            // the given length.
            scratch[end - begin] = '\0';
            const int32_t index = ShaderKeywordMap::Create(scratch);
            if (index >= 0)
                set.Enable(index);
        }
        begin = end + 1;
    }
    if (scratch != stackScratch)
        KORVA_FREE(MemLabel::TempAlloc, scratch);
}

dynamic_array<const char*> KeywordSetToSortedNames(const ShaderKeywordSet& set)
{
    dynamic_array<const char*> names(MemLabel::TempAlloc);
    for (int32_t index = 0; index < ShaderKeywordSet::kMaxKeywords; ++index)
    {
        if (set.IsEnabled(index))
            names.push_back(ShaderKeywordMap::GetName(index));
    }
    // Sorting by name makes the order independent of the indices, which depend on the order in
    // which keywords were first created. The array holds pointers to the map's names, so it must
    // not outlive the map.
    std::sort(names.begin(), names.end(), KeywordNameLess());
    return names;
}

void BuildKeywordString(const ShaderKeywordSet& set, EngineString& text)
{
    text.clear();
    for (const char* name : KeywordSetToSortedNames(set))
    {
        if (!text.empty())
            text += ' ';
        text += name;
    }
}

// Copying is spelled out because the copy operations are deleted and the property sheet has its
// own CopyFrom. A field added to the struct must be added here as well.
void ShaderPassContext::CopyFrom(const ShaderPassContext& other)
{
    word = other.word;
    keywords = other.keywords;
    properties.CopyFrom(other.properties);
    stencil = other.stencil;
    jobified = other.jobified;
}

void CreateDefaultPassContext()
{
    if (s_DefaultPassContext == nullptr)
        s_DefaultPassContext = KORVA_NEW(ShaderPassContext, MemLabel::Shader);
}

void DestroyDefaultPassContext()
{
    if (s_DefaultPassContext == nullptr)
        return;
    s_DefaultPassContext->properties.Clear(false);
    KORVA_DELETE(s_DefaultPassContext, MemLabel::Shader);
    s_DefaultPassContext = nullptr;
}

ShaderPassContext* GetDefaultPassContextPtr()
{
    return s_DefaultPassContext;
}

// Creates the context when there is none, so the reference is always valid, whereas
// GetDefaultPassContextPtr returns null in that case. A call after DestroyDefaultPassContext makes
// a fresh context that has to be destroyed again.
ShaderPassContext& GetDefaultPassContext()
{
    CreateDefaultPassContext();
    return *s_DefaultPassContext;
}

namespace
{
// Here rather than beside InitializeQuenlar: every user of the tables links
// this file, so the registration is never dropped from a static library.
void InitializeQuenlarEntry(void*)
{
    InitializeQuenlar();
}
void CleanupQuenlarEntry(void*)
{
    CleanupQuenlar();
}
// Constructing this static object hands both entry functions to the registry, before any code here
// is called explicitly.
const InitCleanupRegistration s_QuenlarRegistration(InitializeQuenlarEntry, CleanupQuenlarEntry);
} // namespace
