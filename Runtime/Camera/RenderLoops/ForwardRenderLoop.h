#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Camera/Lights/LightAssignment.h"
#include "Runtime/Camera/RenderLoops/LightmapSnapshot.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/Shadows/ForwardShadows.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"

class RenderNodeQueue;
struct CullResults;

// The forward loop: per object a base pass (FORWARDBASE or a vertex-lit
// mode) and a FORWARDADD pass per additional pixel light, listed, sorted in a
// job and drawn in device jobs through a batch renderer. Built on the
// rendering thread; the jobs only read it.

// Light modes of shader passes.
enum ForwardLightMode : int32_t
{
    kLightModeAlways = 0,
    kLightModeVertex = 1,
    kLightModeVertexLM = 2,
    kLightModeVertexLMRGBM = 3,
    kLightModeForwardBase = 4,
    kLightModeForwardAdd = 5,
};

// Bits of the object flags handed to the per-object light setup.
enum ForwardObjectFlags : uint8_t
{
    kForwardObjectLightmapped = 1,
    kForwardObjectVertexLit = 2,
    kForwardObjectLightProbes = 4,
    kForwardObjectNoForwardAdd = 8,
    kForwardObjectOnlyDirectional = 16,
};

// Node kind of the nodes appended after the renderer nodes that draw
// themselves at their queue position, which they keep in the node's layer.
constexpr int32_t kCustomDrawNodeKind = 1;

// What a custom draw node's per-class data points at.
using CustomDrawNodeCallback = void (*)(RenderNodeQueue& queue, uint32_t nodeIndex, ShaderPassContext& context);
struct CustomDrawNodeData
{
    CustomDrawNodeCallback draw = nullptr;
    void* userData = nullptr;
};

// Whether a pass of that light mode draws for the object.
bool IsForwardPassUsable(bool softVegetation, uint32_t passFlags, int32_t lightMode, bool lightmapped, bool rgbmCaps, bool vertexLit,
                         bool hasAdditionalLights);

// The loop of one run, shared with its jobs. The last reference frees it.
class ForwardShaderRenderLoop : public ThreadSharedObject
{
public:
    explicit ForwardShaderRenderLoop(RenderLoopContext& context);
    ~ForwardShaderRenderLoop() override;

    enum LoopFlags : uint8_t
    {
        kShadowRecordsInUse = 1,
        kDynamicBatching = 2,
        kInstancing = 4,
        kSoftShadows = 8,
        kGrabPass = 16,
    };

    enum SortFlags : uint8_t
    {
        kSortOpaque = 1,
        kSortFrontToBack = 2,
    };

    // Stages 3 and 4: shadows, clear, ambient, events and the device jobs.
    void Run(bool afterDeferred, bool clearFirst, bool opaque, int32_t callbackFlags);
    void ExecuteJobs(bool opaque);

    RenderLoopContext* context;
    LightmapSnapshot lightmaps;
    dynamic_array<RenderObjectEntry> objects;
    dynamic_array<uint32_t> lightBlockOffsets;
    // The objects' light blocks (ForwardLightBlock and its light pointers).
    dynamic_array<uint8_t> lightData;
    dynamic_array<RenderPassEntry> passes;
    SphericalHarmonicsL2 ambientProbe;
    // The light textures of lights without a cookie, found on the main thread.
    LightCookieBinding defaultSpotTexture;
    LightCookieBinding attenuationTexture;
    uint8_t probeFlags = 0;
    uint8_t loopFlags = 0;
    uint8_t sortFlags = 0;
    int32_t shadowProjection = 0;
    // The shadowed lights whose shadows the drawn objects receive.
    ForwardShadowState shadows;
};

// The whole run over one list; the three callers pass (opaque, after
// deferred, clear first, callback flags) = (1, 0, 1, 0) for the opaque list,
// (1, 1, 0, 128) for deferred leftovers and (0, 0, 0, 0) for the transparent
// list.
void DoForwardShaderRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& objects, CullResults& results,
                               bool opaque, bool afterDeferred, bool clearFirst, int32_t callbackFlags);

// Stage 1 alone, for the loop's callers and tests: the pass list of the
// objects, unsorted, and the front-to-back flag of the camera.
// With shadows, the receivers' bounds grow the shadowed lights' records.
void BuildForwardPassList(ForwardShaderRenderLoop& loop, int32_t renderingPath, bool shadows = false);
void SortForwardPassList(ForwardShaderRenderLoop& loop, bool opaque, bool frontToBack);
bool UseForwardFrontToBack(int32_t opaqueSortMode);
