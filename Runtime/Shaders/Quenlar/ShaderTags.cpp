/*
 * Gives tag texts dense integer ids: a new text takes the current table size as its id, and
 * entries are never removed singly, so ids run from 0 without gaps. RegisterPredefinedShaderTags
 * has to run before texts can be registered. Known texts need only the read lock; a new one is
 * added under the write lock.
 */
#include "Runtime/Shaders/Quenlar/ShaderTags.h"

#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Shaders/Core/ReadWriteSpinLock.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Position is the id: QUEUE stands at 7 and must match kShaderTagQueue. Two entries differing only
// in case would share an id and shift the later ones down.
const char* const kPredefinedShaderTagTexts[kPredefinedShaderTagCount] = {
    "LIGHTMODE", "SHADOWCASTER",   "SHADOWCOLLECTOR",      "Vertex",          "VertexLM",      "VertexLMRGBM", "true",
    "QUEUE",     "REQUIREOPTIONS", "FORCENOSHADOWCASTING", "IGNOREPROJECTOR", "SHADOWSUPPORT", "PASSFLAGS",
};

struct ShaderTagTextLess
{
    bool operator()(const char* a, const char* b) const { return StrICmp(a, b) < 0; }
};
using ShaderTagTable =
    std::map<const char*, int32_t, ShaderTagTextLess, stl_allocator<std::pair<const char* const, int32_t>, MemLabel::Shader>>;

ShaderTagTable* s_ShaderTagTable = nullptr;
ReadWriteSpinLock s_ShaderTagLock;
} // namespace

int32_t ShaderTagNameToID(const char* text)
{
    {
        ReadSpinLockScope read(s_ShaderTagLock);
        if (s_ShaderTagTable == nullptr)
            return -1;
        const auto found = s_ShaderTagTable->find(text);
        if (found != s_ShaderTagTable->end())
            return found->second;
    }
    const size_t size = std::strlen(text) + 1;
    // The map keeps only the pointer, so the text needs a copy that outlives the caller's. Copying
    // before the write lock keeps the allocation out of the spinning section.
    auto* copy = static_cast<char*>(KORVA_MALLOC_ALIGNED(MemLabel::Shader, size, 16));
    std::memcpy(copy, text, size);
    int32_t id;
    {
        WriteSpinLockScope write(s_ShaderTagLock);
        // Another thread may have added the text between the two locks; its id then stands and
        // this copy is freed.
        const auto found = s_ShaderTagTable->find(text);
        if (found == s_ShaderTagTable->end())
        {
            id = static_cast<int32_t>(s_ShaderTagTable->size());
            s_ShaderTagTable->emplace(copy, id);
            return id;
        }
        id = found->second;
    }
    KORVA_FREE(MemLabel::Shader, copy);
    return id;
}

EngineString ShaderTagIDToName(int32_t id)
{
    {
        ReadSpinLockScope read(s_ShaderTagLock);
        if (s_ShaderTagTable != nullptr)
        {
            // The map is ordered by text, so an id is found by walking the entries.
            for (const auto& entry : *s_ShaderTagTable)
            {
                if (entry.second == id)
                    return EngineString(entry.first);
            }
        }
    }
    return EngineString("<unknown tag>");
}

int32_t GetShaderTagCount()
{
    ReadSpinLockScope read(s_ShaderTagLock);
    return s_ShaderTagTable != nullptr ? static_cast<int32_t>(s_ShaderTagTable->size()) : 0;
}

void RegisterPredefinedShaderTags()
{
    if (s_ShaderTagTable != nullptr)
        DestroyShaderTagTable();
    s_ShaderTagTable = KORVA_NEW(ShaderTagTable, MemLabel::Shader);
    for (const char* text : kPredefinedShaderTagTexts)
        ShaderTagNameToID(text);
}

void DestroyShaderTagTable()
{
    WriteSpinLockScope write(s_ShaderTagLock);
    if (s_ShaderTagTable == nullptr)
        return;
    // The keys are raw pointers, so deleting the map alone would leak the texts.
    for (const auto& entry : *s_ShaderTagTable)
        KORVA_FREE(MemLabel::Shader, const_cast<char*>(entry.first));
    KORVA_DELETE(s_ShaderTagTable, MemLabel::Shader);
    s_ShaderTagTable = nullptr;
}
