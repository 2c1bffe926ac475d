#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"

// What the Metal back end needs of one MSL entry point: the program blob
// (source offset, entry name, source), the parameters (constant buffers from
// `constant T& name [[buffer(n)]]` laid out by Metal's rules, textures with
// their samplers, device buffers) and, for a vertex entry point, the attribute
// index of each vertex channel from its [[stage_in]] members' names (-1 where
// none reads the channel).
struct MetalProgramRecord
{
    std::vector<uint8_t> blob;
    GpuProgramParameters parameters;
    int32_t vertexInputs[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// False with the reason when the source cannot be read, the entry point is
// missing, a constant buffer's type is unknown or a stage-input member has a
// name no channel has.
bool BuildMetalProgramRecord(const std::string& source, const std::string& entryName, MetalProgramRecord& out, std::string& error);
