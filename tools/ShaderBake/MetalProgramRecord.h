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

    // The same parameters by name, as a baked sub-program record stores them
    // (the engine's parameters keep per-draw matrices apart, by property id).
    struct Member
    {
        std::string name;
        int32_t offset = 0;
        int32_t valueType = 0;
        // Vectors have one column.
        int32_t columns = 1;
        int32_t rows = 1;
    };
    struct ConstantBuffer
    {
        std::string name;
        int32_t size = 0;
        int32_t bindIndex = 0;
        std::vector<Member> members;
    };
    struct Texture
    {
        std::string name;
        int32_t index = 0;
        int32_t samplerIndex = 0;
        int32_t dimension = 2;
    };
    struct Buffer
    {
        std::string name;
        int32_t index = 0;
    };
    std::vector<ConstantBuffer> constantBuffers;
    std::vector<Texture> textures;
    std::vector<Buffer> buffers;
};

// False with the reason when the source cannot be read, the entry point is
// missing, a constant buffer's type is unknown or a stage-input member has a
// name no channel has.
bool BuildMetalProgramRecord(const std::string& source, const std::string& entryName, MetalProgramRecord& out, std::string& error);

// What the device cannot bind as the record asks, for the bake to refuse: a
// constant-buffer matrix other than float4x4 (every matrix is written as 64
// bytes), a buffer bind index above 30, and constant-buffer and buffer indices
// that are not 0 to k - 1 (the vertex streams are bound from index k on).
// False with the reason.
bool CheckMetalProgramBindings(const MetalProgramRecord& record, std::string& error);
