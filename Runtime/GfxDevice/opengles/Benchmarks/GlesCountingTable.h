#pragma once

// A function table of counting stubs for the CPU-only benchmarks: every entry
// counts its call and returns a zero value, so the device's own work and a raw
// call sequence can be timed through the same table without GL work. With a
// mapping scratch, buffer maps return it and unmaps succeed, so dynamic
// geometry written through a map works too.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"

namespace GlesCountingTable
{
inline uint64_t s_Calls = 0;
inline std::vector<uint8_t> s_MapScratch;

template <int Index, typename Pointer> struct Entry;
template <int Index, typename R, typename... A> struct Entry<Index, R (*)(A...)>
{
    static R Call(A...)
    {
        ++s_Calls;
        return R();
    }
};

inline void* MapIntoScratch(GLenum, GLintptr, GLsizeiptr length, GLbitfield)
{
    ++s_Calls;
    if (s_MapScratch.size() < size_t(length))
        s_MapScratch.resize(size_t(length));
    return s_MapScratch.data();
}

inline GLboolean UnmapScratch(GLenum)
{
    ++s_Calls;
    return GL_TRUE;
}

inline GLESFunctions Make(bool mapIntoScratch = false)
{
    GLESFunctions table;
#define KORVA_COUNTING_ENTRY(name, pointer) table.name = &Entry<kGLES_##name, pointer>::Call;
    KORVA_GLES_FUNCTIONS(KORVA_COUNTING_ENTRY)
#undef KORVA_COUNTING_ENTRY
    if (mapIntoScratch)
    {
        table.glMapBufferRange = &MapIntoScratch;
        table.glUnmapBuffer = &UnmapScratch;
    }
    return table;
}
} // namespace GlesCountingTable
