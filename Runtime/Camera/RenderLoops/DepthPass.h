#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

class Shader;
class SharedMaterialData;
class SharedRendererScene;
struct RenderNode;
struct RenderObjectEntry;
struct ShaderPassContext;

struct DepthPassEntry
{
    uint64_t key;
    uint32_t nodeIndex;
    int32_t subshaderIndex;
    Shader* shader;
    int32_t materialIndex;
};

struct ReplacementPassEntry
{
    uint64_t key;
    uint32_t nodeIndex;
    int32_t subshaderIndex;
    Shader* shader;
    int32_t materialIndex;
    float lodFade;
    uint32_t layeringKey;
    uint16_t canvasBatchOrder;
};

// The 64-bit order of a depth or replacement entry: subshader, then the
// node's class value (all ones without static batching), view depth, the
// material and the static-batch and class values, so equal draws come
// together and near ones first within a group.
uint64_t MakeDepthPassKey(const RenderNode& node, int32_t materialInstanceID, int32_t subshaderIndex, float viewZ);
// The view depth of the node's bounds centre, negative in front.
float DepthPassViewZ(const Matrix4x4f& worldToCamera, const RenderNode& node);
// The submesh an entry draws: the static-batch first sub-mesh plus the
// material index, clamped to the batch's last.
uint32_t DepthPassSubmesh(const RenderNode& node, int32_t materialIndex);

// One render job's slice of the sorted entries.
struct DepthPassSlice
{
    int32_t first;
    int32_t count;
};
// At most entries / 256 + 1 jobs, and one unless rendering is jobified.
int32_t DepthPassJobCount(int32_t entryCount, bool jobified, int32_t workerThreads);
void SplitDepthPassEntries(int32_t entryCount, int32_t jobs, dynamic_array<DepthPassSlice>& out);

// Draws opaque objects' shadow-caster passes (or their replacement's) into
// the bound depth texture. Made, prepared and executed on the main thread;
// the device's jobs only read it. The caller binds, clears and sets up the
// camera first.
class DepthPass : public ThreadSharedObject
{
public:
    explicit DepthPass(SharedRendererScene& scene);
    ~DepthPass() override;

    // From the visible renderer nodes: shadows-only nodes are left out.
    void PrepareFromNodes(const ShaderReplaceData& replacement);
    // From a render loop's object list, each entry's distance as the depth.
    void PrepareFromList(const RenderObjectEntry* objects, size_t count, const ShaderReplaceData& replacement);
    void Sort();

    SharedRendererScene& scene;
    dynamic_array<DepthPassEntry> entries;
    Matrix4x4f worldToCamera;
    int32_t shadowProjection = 1;
    uint8_t dynamicBatching = 0;
    uint8_t instancing = 1;

    // The preparation's steps: the camera's values, then one entry at a time.
    void Begin(size_t reserve);
    void AddEntry(uint32_t nodeIndex, int32_t materialIndex, float viewZ, const ShaderReplaceData& replacement);
};

// Draws every object with the replacement shader's subshader that its
// material's tag value picks, pass by pass.
class ReplacementPass : public ThreadSharedObject
{
public:
    explicit ReplacementPass(SharedRendererScene& scene);
    ~ReplacementPass() override;

    void PrepareFromNodes(const ShaderReplaceData& replacement);
    void PrepareFromList(const RenderObjectEntry* objects, size_t count, const ShaderReplaceData& replacement);
    void Sort();

    SharedRendererScene& scene;
    dynamic_array<ReplacementPassEntry> entries;
    Matrix4x4f worldToCamera;
    uint8_t dynamicBatching = 0;

    void Begin(size_t reserve);
    void AddEntry(uint32_t nodeIndex, int32_t materialIndex, float viewZ, const ShaderReplaceData& replacement);
};

// Sort, slice and run on the device; each consumes the caller's reference.
void ExecuteDepthOrReplacementPass(DepthPass* pass, ShaderPassContext& context);
void ExecuteDepthOrReplacementPass(ReplacementPass* pass, ShaderPassContext& context);

// The four entry points: nothing for an empty input.
void RenderDepthPass(SharedRendererScene& scene, const ShaderReplaceData& replacement, ShaderPassContext& context);
void RenderDepthPass(const RenderObjectEntry* objects, size_t count, SharedRendererScene& scene, const ShaderReplaceData& replacement,
                     ShaderPassContext& context);
void RenderReplacementPass(SharedRendererScene& scene, Shader* shader, const char* tagName, ShaderPassContext& context);
void RenderReplacementPass(const RenderObjectEntry* objects, size_t count, SharedRendererScene& scene, Shader* shader, const char* tagName,
                           ShaderPassContext& context);
