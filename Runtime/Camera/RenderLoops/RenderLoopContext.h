#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

class Camera;
class RenderNodeQueue;
class RenderTexture;
class Shader;
class SharedMaterialData;
class SharedRendererScene;
struct CameraRenderLoop;
struct CameraShadowMapCache;
struct RenderNode;

// One drawn material of a render node, 48 bytes. Written while the lists are
// built on the rendering thread; the loops and their jobs only read it, except
// the forward loop's own copy, whose subshader index it fills.
struct RenderObjectEntry
{
    // The replacement shader when the render has one, else the material's.
    Shader* shader;
    int32_t materialID;
    uint32_t nodeIndex;
    int16_t queue;
    uint16_t submesh;
    // -1 until chosen; a replacement render chooses it when listing.
    int16_t subshaderIndex;
    uint16_t materialIndex;
    // The sort distance: view depth, or minus the squared distance, less the
    // node's sort bias.
    float distance;
    // View-space depth of the bounds centre, positive in front.
    float depth;
    // Low 16 bits of the node's per-class value << 16 | submesh.
    uint32_t key;
    // The node's lightmap and probe use (RenderObjectNodeFlags), read when
    // listing so that the pass list need not go back to the node.
    uint8_t nodeFlags;
    // The node's material entry's shared data, so that the draws need not go
    // through the node's material entries.
    const SharedMaterialData* material;
};

enum RenderObjectNodeFlags : uint8_t
{
    kObjectNodeLightmapped = 1,
    // Not lightmapped at all and sampling probes through the tetrahedra.
    kObjectNodeProbesByTetrahedra = 2,
    // Not lightmapped at all and given its probe sample.
    kObjectNodeProbeSampleSupplied = 4,
};

// A pass of a render object as the forward loop lists it.
struct RenderPassEntry
{
    const void* pass;
    uint32_t objectIndex;
    uint32_t passFlags;
};

enum RenderPassEntryFlags : uint32_t
{
    kPassEntryIndexMask = 0xFF,
    kPassEntryLightModeShift = 8,
    kPassEntryFirstPass = 1u << 24,
    kPassEntryMultiPass = 1u << 25,
    kPassEntryGrab = 1u << 26,
    kPassEntryLightmappedOrProbes = 1u << 27,
};

// The culling data the forward loop's shadow-receiver test reads, copied once
// so that loops on other threads need no access to the cull results.
struct RenderLoopCullingSnapshot
{
    ShadowCullData shadowCull;
    Plane planes[kMaxCullingPlanes];
    int32_t planeCount = 0;
};

// The state one camera render shares between its loops, their jobs and the
// device's asynchronous commands. The last reference frees it; the lists stay
// valid for jobs that finish after DoRenderLoop returns.
class RenderLoopContext : public ThreadSharedObject
{
public:
    RenderLoopContext();
    ~RenderLoopContext() override;

    Camera* camera = nullptr;
    RenderLoopCullingSnapshot culling;
    CameraShadowMapCache* shadowCache = nullptr;
    Matrix4x4f worldToCamera;
    int32_t renderRect[4] = {};
    Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
    uint8_t sortByViewDepth = 0;
    SharedRendererScene* sharedScene = nullptr;
    RenderNodeQueue* nodeQueue = nullptr;
    RenderNodeQueue* commandBufferQueue = nullptr;
    // The node queue's nodes, read-only during the loops: the renderer nodes,
    // then the custom draw nodes up to the count.
    const RenderNode* nodes = nullptr;
    uint32_t nodeCount = 0;
    uint32_t rendererNodeCount = 0;
    dynamic_array<RenderObjectEntry> opaqueObjects;
    dynamic_array<RenderObjectEntry> transparentObjects;
    void* depthPassScratch = nullptr;
    int32_t depthPassIndex = -1;
    CameraRenderLoop* owner = nullptr;
    ShaderReplaceData replacement;
};

// One device job's slice [first, end) of a loop's list, with its own copy of
// the global pass context and a reference on the render's context for the
// job's life.
class RenderLoopJobScratch : public GfxAsyncArgument
{
public:
    RenderLoopJobScratch(RenderLoopContext& context, const ShaderPassContext& global);
    ~RenderLoopJobScratch() override;
    RenderLoopJobScratch(const RenderLoopJobScratch&) = delete;
    RenderLoopJobScratch& operator=(const RenderLoopJobScratch&) = delete;

    ShaderPassContext passContext;
    uint32_t first = 0;
    uint32_t end = 0;

private:
    RenderLoopContext* m_Context;
};

// The context of a camera's render, stored in its render loop, one reference
// held by that pointer and one taken on the shared scene.
RenderLoopContext* CreateRenderLoopContext(Camera& camera, SharedRendererScene& scene, CameraRenderLoop& loop);

// The camera's matrices, position, render rectangle and sort mode into the
// context; the temporary texture slots cleared.
void PrepareRenderLoopContext(RenderLoopContext& context);
// Fills the opaque (queue up to 2500) and transparent lists from the node
// queue in node order, under the context's replacement.
void BuildRenderObjectLists(RenderLoopContext& context);

// The whole camera render after culling; the path is the one culling recorded
// (0 vertex-lit, 1 forward, 2 legacy deferred, 3 deferred shading).
void DoRenderLoop(CameraRenderLoop& loop, int32_t renderingPath, CullResults& results, CameraShadowMapCache* shadowCache);
void RenderForwardObjectsAfterDeferred(int32_t renderingPath, RenderLoopContext& context, CullResults& results, bool depthTextureFlag,
                                       RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                       const dynamic_array<RenderObjectEntry>& leftovers);
// Adds objects the forward loop drew after a deferred loop to the camera's
// depth textures (the depth pass before the loop's end, the depth-normals
// replacement always), then sets the camera's target up again; nothing
// without a depth texture or a shared scene.
void CompleteDepthTexturesForForwardObjects(RenderLoopContext& context, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                            const dynamic_array<RenderObjectEntry>& objects, bool depthTextureFlag, bool afterDeferred,
                                            bool flag);
// The device's view and projection from the camera.
void SetupCameraMatrices(Camera& camera, bool useJitteredProjection);

// The four orders of render-object lists: a before b. The forward and
// motion-vector orders compare through the entry's render object.
struct RenderObjectOrderInput
{
    const RenderObjectEntry* objects;
    const RenderNode* nodes;
    bool frontToBack;
};
bool ForwardOpaquePassLess(const RenderPassEntry& a, const RenderPassEntry& b, const RenderObjectOrderInput& input);
bool ForwardTransparentPassLess(const RenderPassEntry& a, const RenderPassEntry& b, const RenderObjectOrderInput& input);
// Sorts in the forward opaque order through packed copies of each entry's
// keys; entries the order holds equivalent keep their list order.
void SortForwardOpaquePasses(RenderPassEntry* passes, size_t count, const RenderObjectOrderInput& input);
// Sorts in the forward transparent order with std::sort, the comparisons
// answered as ForwardTransparentPassLess answers them; the leading keys are
// read from packed copies, the rest through the entries only on a tie.
void SortForwardTransparentPasses(RenderPassEntry* passes, size_t count, const RenderObjectOrderInput& input);
// Motion-vector entries carry their render object's index.
bool MotionVectorObjectLess(uint32_t a, uint32_t b, const RenderObjectOrderInput& input);
bool LegacyDeferredObjectLess(const RenderObjectEntry& a, const RenderObjectEntry& b, const RenderNode* nodes, bool frontToBack);
