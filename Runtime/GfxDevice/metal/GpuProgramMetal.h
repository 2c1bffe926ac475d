#pragma once

#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class MTLFunction;

// A compiled Metal program as the pipeline cache sees it: its entry point, its
// name (the label of the pipelines it makes) and, for a vertex program, the
// attribute index of each vertex channel (-1 when the program has no input for
// it). Owns a reference to its function.
struct GpuProgramMetal
{
    GpuProgramMetal();
    GpuProgramMetal(const GpuProgramMetal&) = delete;
    GpuProgramMetal& operator=(const GpuProgramMetal&) = delete;
    ~GpuProgramMetal();

    void SetFunction(MTLFunction* function);

    MTLFunction* function = nullptr;
    std::string name;
    int32_t channelAttributes[kVertexChannelCount];
};
