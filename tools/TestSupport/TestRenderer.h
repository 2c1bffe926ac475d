#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"

class Camera;
struct RenderNodeFillContext;
class SharedRendererScene;

// A renderer of its own type for the culling and render-node tests: a box
// at a layer with materials, counting its visibility notifications. Its
// fills follow the rules TestRendererFills sets.
class TestRenderer : public BaseRenderer
{
public:
    static constexpr int32_t kType = 6;

    TestRenderer(int32_t layer, const AABB& bounds, std::vector<InstanceID> materials = {}, int32_t type = kType);

    uint32_t FillRenderNode(RenderNode* nodes, const RenderNodeFillRequest& request) override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int32_t GetLayer() const override { return m_Layer; }
    int32_t GetMaterialCount() const override { return int32_t(m_Materials.size()); }
    InstanceID GetMaterial(int32_t index) const override { return m_Materials[size_t(index)]; }
    void UpdateTransformInfo() override;

    void SetBounds(const AABB& bounds);
    void SetLayer(int32_t layer) { m_Layer = layer; }
    void SetWorldMatrix(const Matrix4x4f& matrix) { m_WorldMatrix = matrix; }
    void SetOverrides(ShaderPropertySheet* sheet) { m_Data.propertyOverrides = sheet; }
    void SetLightProbeUsage(uint32_t usage);

    int32_t serial = 0;
    RendererSceneHandle handle = -1;
    int32_t becameVisible = 0;
    int32_t becameInvisible = 0;
    int32_t transformUpdates = 0;
    std::function<void(TestRenderer&)> onBecameVisible;

private:
    int32_t m_Layer;
    AABB m_Bounds;
    std::vector<InstanceID> m_Materials;
};

// How the test type's fills treat a renderer by its serial: every deferEvery-th
// is deferred from its job, every failEvery-th produces no node (0: never).
struct TestRendererFills
{
    int32_t deferEvery = 0;
    int32_t failEvery = 0;
    // Called on each node a job fills (shadow casters' too), from that job.
    std::function<void(RenderNode&, const TestRenderer&)> finish;
};
// Registers the type's main-thread and job fills and the handle callback.
void RegisterTestRendererFills(const TestRendererFills& rules);
void UnregisterTestRendererFills();

// Empties the renderer scene (pending removals too), lets two frames pass
// so nothing stays visible, and unregisters the fills.
void ResetRendererSceneForTests();

// The dynamic list of the parameters culled on the job queue, in node order.
std::vector<int32_t> CullDynamicNodes(SceneCullingParameters& parameters);

// The camera's cull and the shared renderer scene of its results, its
// per-object light lists done, each renderer node handed to fill with the
// test renderer it came from: every renderer of the scene is one.
SharedRendererScene* CullTestRenderers(Camera& camera, CullResults& results,
                                       const std::function<void(RenderNode&, const TestRenderer&)>& fill);
