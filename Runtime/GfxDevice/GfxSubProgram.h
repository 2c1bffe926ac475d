#pragma once

#include <cstdint>

class GpuProgram;
class GpuProgramParameters;

// What the device layer sees of one keyword variant of a shader stage: its
// parameter table, the vertex channels it reads and its GPU program (null
// until created). The shader code derives the full variant from it; the
// device frees variants through DestroySubProgram, so they are made with
// plain new.
struct SubProgram
{
    SubProgram() = default;
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;
    virtual ~SubProgram() = default;

    GpuProgramParameters* m_Parameters = nullptr;
    uint32_t m_VertexChannelMask = 0;
    GpuProgram* m_GpuProgram = nullptr;
};
