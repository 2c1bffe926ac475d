#pragma once

#include <cstdint>
#include <string>

// What runs an MSL entry point compiled as C++ (korva-shaderbake msl-cpp):
// the bindings and one invocation's inputs and outputs, and the registry of
// compiled bodies keyed by the source's XXH64 and the entry's name. The
// stand-in's libraries attach the bodies of their source; the GPU thread
// calls them. No GLM here: the prelude converts at the thunks.

// A sampler as the MSL text or a sampler state gives it, in the platform's
// numbers: filters 0 nearest, 1 linear; mip filter 0 none, 1 nearest,
// 2 linear; addresses 0 clamp to edge, 1 mirror clamp, 2 repeat, 3 mirrored
// repeat, 4 clamp to zero, 5 clamp to border; compare 0 never ... 7 always.
struct MslSamplerDesc
{
    uint8_t minFilter = 0;
    uint8_t magFilter = 0;
    uint8_t mipFilter = 0;
    uint8_t addressModes[3] = {0, 0, 0};
    uint8_t compare = 0;
    bool normalized = true;
};

// A bound texture as an entry reads it. Coordinates have the texture's
// dimensions (2 for 2D, 3 for a cube's direction); out receives 4 floats.
class MslTextureSource
{
public:
    virtual ~MslTextureSource() = default;
    virtual void Sample(const MslSamplerDesc& sampler, const float* coord, float level, float* out) const = 0;
    // The compare of the reference with the texels, filtered; 0 or 1 per texel.
    virtual float SampleCompare(const MslSamplerDesc& sampler, const float* coord, float reference) const = 0;
    virtual void Read(uint32_t x, uint32_t y, uint32_t level, float* out) const = 0;
    virtual uint32_t Width(uint32_t level) const = 0;
    virtual uint32_t Height(uint32_t level) const = 0;
};

struct MslBindings
{
    static constexpr int kBuffers = 31;
    static constexpr int kTextures = 32;
    static constexpr int kSamplers = 16;
    // Contents plus the bound offset; null where nothing is bound.
    void* buffers[kBuffers] = {};
    const MslTextureSource* textures[kTextures] = {};
    MslSamplerDesc samplers[kSamplers];
};

struct MslVertexInvocation
{
    const MslBindings* bindings = nullptr;
    // The fetched attributes, four floats per attribute index.
    const float (*attributes)[4] = nullptr;
    uint32_t vertexId = 0;
    uint32_t instanceId = 0;
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Four floats per varying, in the body's varying order.
    float* varyings = nullptr;
};

struct MslFragmentInvocation
{
    const MslBindings* bindings = nullptr;
    // Four floats per varying, in the fragment body's varying order.
    const float* varyings = nullptr;
    // Window x and y at the pixel centre, depth, 1/w.
    float position[4] = {};
    bool frontFacing = true;
    float colors[8][4] = {};
    float depth = 0.0f;
    bool discarded = false;
};

struct MslKernelInvocation
{
    const MslBindings* bindings = nullptr;
    uint32_t threadInGrid[3] = {};
    uint32_t threadInGroup[3] = {};
    uint32_t groupInGrid[3] = {};
    uint32_t threadsPerGroup[3] = {1, 1, 1};
    uint32_t groupsPerGrid[3] = {1, 1, 1};
};

// One compiled entry point: its kind (0 vertex, 1 fragment, 2 kernel) and
// thunk, the varyings it writes (vertex) or reads (fragment) by name, the
// colours it writes (bit n for color(n)), whether it writes depth, and the
// buffers it reads with the bytes each must hold (0 for a pointer).
struct MslEntryBody
{
    uint32_t kind = 0;
    void (*vertex)(MslVertexInvocation&) = nullptr;
    void (*fragment)(MslFragmentInvocation&) = nullptr;
    void (*kernel)(MslKernelInvocation&) = nullptr;
    const char* const* varyings = nullptr;
    uint32_t varyingCount = 0;
    uint32_t colorMask = 0;
    bool writesDepth = false;
    uint32_t bufferMask = 0;
    const uint32_t* bufferSizes = nullptr;
};

// XXH64 (seed 0) of the exact source bytes.
uint64_t MslSourceHash(const std::string& source);
// Registers a body (static storage) under the source hash and entry name; a
// second registration of the same key keeps the first.
void RegisterMslEntry(uint64_t sourceHash, const char* name, const MslEntryBody* body);
// The registered body, null when none.
const MslEntryBody* FindMslEntry(uint64_t sourceHash, const std::string& name);
