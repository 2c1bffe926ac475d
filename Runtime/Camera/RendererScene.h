#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"

class BaseRenderer;

using RendererSceneHandle = int32_t;

enum SceneNodeFlags : uint8_t
{
    kSceneNodeWillRenderObject = 0x01,
    kSceneNodeDirty = 0x02,
    kSceneNodeRemovalPending = 0x04,
};

// One registered renderer as culling reads it.
struct SceneNode
{
    BaseRenderer* renderer = nullptr;
    int32_t layer = 0;
    int32_t staticIndex = -1;
    uint16_t lodDataIndex = 0;
    uint16_t lodGroupIndex = 0;
    uint32_t lodMask = 0;
    uint8_t flags = 0;
};

// Draws of one frame: nodes with their bounds, released by Clear.
struct IntermediateRenderers
{
    dynamic_array<SceneNode> nodes;
    dynamic_array<AABB> bounds;

    // Renderers are deleted through their deleting destructor from the index on.
    void Clear(int32_t firstIndex);
    RendererSceneHandle Add(BaseRenderer* renderer, int32_t layer, const AABB& worldBounds);
    ~IntermediateRenderers() { Clear(0); }
};

// Everything culling walks: a node and its bounds per registered renderer,
// the visibility bytes that drive the became-visible notifications, and the
// scene's own intermediate renderers. Main thread for every change; jobs read
// the arrays while a camera culls, when additions are refused and removals
// wait (the rendering counter).
class RendererScene
{
public:
    enum Visibility : uint8_t
    {
        kVisibleNow = 0x01,
        kVisibleLastFrame = 0x02,
        kBecameVisibleSent = 0x04,
    };

    RendererScene();
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    RendererSceneHandle AddRenderer(BaseRenderer* renderer);
    BaseRenderer* RemoveRenderer(RendererSceneHandle handle);
    RendererSceneHandle AddNode(BaseRenderer* renderer, int32_t layer, const AABB& bounds);
    // The node written whole, flags included: the registration pass has read
    // the renderer's layer and flags already, and would otherwise read the
    // just-stored node back to finish it. -1 when the memory could not be had.
    RendererSceneHandle AddNode(const SceneNode& node, const AABB& bounds)
    {
        const size_t index = m_Nodes.size();
        // The three arrays grow together, so the nodes' room answers for all.
        if (index >= m_Nodes.capacity() && !GrowNodeArrays(index + 1))
            return -1;
        // Checked all the same: an add never leaves the arrays of unequal length.
        if (!m_Bounds.resize_for_overwrite(index + 1) || !m_Visibility.resize_for_overwrite(index + 1))
        {
            m_Bounds.resize_for_overwrite(index);
            return -1;
        }
        m_Nodes.resize_for_overwrite(index + 1);
        m_Nodes[index] = node;
        m_Bounds[index] = bounds;
        m_Visibility[index] = 0;
        return RendererSceneHandle(index);
    }
    void SetDirty(RendererSceneHandle handle);
    void UpdateDirtyBounds();
    void ApplyPendingRemovals();
    // Frees the arrays of a scene whose renderers have all left (engine
    // clean-up); nothing while any node remains.
    void FreeStorage();
    void SetRendering(bool rendering) { m_RenderingCounter += rendering ? 1 : -1; }
    bool IsRendering() const { return m_RenderingCounter > 0; }

    dynamic_array<SceneNode>& GetNodes() { return m_Nodes; }
    dynamic_array<AABB>& GetBounds() { return m_Bounds; }
    const dynamic_array<uint8_t>& GetVisibility() const { return m_Visibility; }
    SceneNode* GetDynamicNodes() { return m_Nodes.data() + GetStaticNodeCount(); }
    AABB* GetDynamicBounds() { return m_Bounds.data() + GetStaticNodeCount(); }
    size_t GetStaticNodeCount() const { return m_OcclusionData != 0 ? m_StaticNodeCount : 0; }
    size_t GetDynamicNodeCount() const { return m_Nodes.size() - GetStaticNodeCount(); }
    size_t GetPendingRemovalCount() const { return m_PendingRemovals.size(); }
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }

    void NotifyVisibleRenderers(const int32_t* staticVisible, size_t staticCount, const int32_t* dynamicVisible, size_t dynamicCount);
    void NotifyInvisibleRenderers();
    void UpdatePreviousFrameMatrices();
    void ClearIntermediateRenderers() { m_IntermediateRenderers.Clear(0); }
    // Without occlusion data (no module provides it) only the reset runs.
    void SyncStaticOcclusionNodes();

    bool IsStaticOcclusionResyncRequested() const { return m_ResyncRequest != 0; }

private:
    static void OnDidCull(const void* visibleLists, const void* nodeLists);
    void ResetStaticOcclusion();
    // Doubles the three arrays' room at once; false, with none of them
    // grown past the others, when the memory could not be had.
    bool GrowNodeArrays(size_t count);
    // Moves node from into slot to and tells its renderer.
    void MoveNode(size_t from, size_t to);

    IntermediateRenderers m_IntermediateRenderers;
    dynamic_array<RendererSceneHandle> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    dynamic_array<RendererSceneHandle> m_DirtyList;
    void* m_OcclusionRemapData = nullptr;
    uint64_t m_OcclusionData = 0;
    int32_t m_RenderingCounter = 0;
    uint8_t m_ResyncRequest = 0;
    size_t m_StaticNodeCount = 0;
};

RendererScene& GetRendererScene();

// How a renderer learns its node's new index after a swap; the renderers
// module installs it (the test renderer does too). Main thread.
using RendererSceneHandleChanged = void (*)(BaseRenderer& renderer, RendererSceneHandle handle);
void SetRendererSceneHandleCallback(RendererSceneHandleChanged callback);
