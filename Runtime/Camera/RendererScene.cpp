/*
 * Keeps registered renderers in parallel arrays of nodes, bounds and visibility bytes, whose
 * shared index is the handle a renderer holds. Removal fills the hole with the last node, so
 * handles can change, and the installed callback tells the moved renderer its new one. While the
 * rendering counter is above zero, AddRenderer refuses and RemoveRenderer only queues;
 * ApplyPendingRemovals works off the queue once the counter is back at zero. Culling results
 * arrive through OnDidCull and set visibility bits, which NotifyInvisibleRenderers later ages by
 * one frame.
 */
#include "Runtime/Camera/RendererScene.h"

#include <algorithm>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
RendererSceneHandleChanged s_RendererSceneHandleChanged = nullptr;

void TellHandle(BaseRenderer* renderer, RendererSceneHandle handle)
{
    if (renderer != nullptr && s_RendererSceneHandleChanged != nullptr)
        s_RendererSceneHandleChanged(*renderer, handle);
}
} // namespace

void SetRendererSceneHandleCallback(RendererSceneHandleChanged callback)
{
    s_RendererSceneHandleChanged = callback;
}

void IntermediateRenderers::Clear(int32_t firstIndex)
{
    // A negative index clears everything, and one at or past the end clears nothing. Add hands
    // over ownership, so the renderers are deleted here.
    const size_t first = size_t(std::max(firstIndex, 0));
    for (size_t i = first; i < nodes.size(); ++i)
        delete nodes[i].renderer;
    if (first < nodes.size())
    {
        nodes.resize(first);
        bounds.resize(first);
    }
}

RendererSceneHandle IntermediateRenderers::Add(BaseRenderer* renderer, int32_t layer, const AABB& worldBounds)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    nodes.push_back(node);
    bounds.push_back(worldBounds);
    return RendererSceneHandle(nodes.size() - 1);
}

RendererScene::RendererScene()
{
    GetGlobalCallbacks().renderersBecameVisible.Register(&RendererScene::OnDidCull);
}

RendererScene::~RendererScene()
{
    m_IntermediateRenderers.Clear(0);
    ResetStaticOcclusion();
    GetGlobalCallbacks().renderersBecameVisible.Unregister(&RendererScene::OnDidCull);
}

RendererScene& GetRendererScene()
{
    static RendererScene s_Scene;
    return s_Scene;
}

RendererSceneHandle RendererScene::AddRenderer(BaseRenderer* renderer)
{
    if (m_RenderingCounter > 0)
    {
        const GameObject* gameObject = renderer != nullptr ? renderer->GetOwnerGameObject() : nullptr;
        ErrorStringObject(Format("Enabling or adding a Renderer during rendering; this is not allowed. Renderer '%s' will not be added.",
                                 gameObject != nullptr ? gameObject->GetName() : "<null>"),
                          renderer != nullptr ? renderer->GetOwnerInstanceID() : 0);
        return -1;
    }
    const AABB bounds = renderer->GetWorldAABB();
    renderer->UpdatePreviousFrameMatrix();
    return AddNode(renderer, renderer->GetLayer(), bounds);
}

RendererSceneHandle RendererScene::AddNode(BaseRenderer* renderer, int32_t layer, const AABB& bounds)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    return AddNode(node, bounds);
}

bool RendererScene::GrowNodeArrays(size_t count)
{
    // With capacity 8 and a ninth node the room becomes 16; from capacity 0 doubling gives
    // nothing, so count decides.
    const size_t room = std::max(count, m_Nodes.capacity() * 2);
    // The nodes last: their room is what an add checks.
    return m_Bounds.reserve(room) && m_Visibility.reserve(room) && m_Nodes.reserve(room);
}

void RendererScene::MoveNode(size_t from, size_t to)
{
    m_Nodes[to] = m_Nodes[from];
    m_Bounds[to] = m_Bounds[from];
    m_Visibility[to] = m_Visibility[from];
    TellHandle(m_Nodes[to].renderer, RendererSceneHandle(to));
}

BaseRenderer* RendererScene::RemoveRenderer(RendererSceneHandle handle)
{
    if (handle < 0 || size_t(handle) >= m_Nodes.size())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    SceneNode& node = m_Nodes[size_t(handle)];
    BaseRenderer* previous = node.renderer;
    if (m_RenderingCounter > 0)
    {
        // Jobs may be reading the arrays, so the node stays in place; the flag makes
        // IsNodeInMaskAndLOD reject it from now on.
        m_PendingRemovals.push_back(handle);
        node.flags |= kSceneNodeRemovalPending;
        return previous;
    }
    if (size_t(handle) < GetStaticNodeCount())
    {
        // Static slots keep their index while occlusion data is set, so the slot is emptied
        // instead of filled; ResetStaticOcclusion compacts it later.
        m_Visibility[size_t(handle)] = 0;
        node.renderer = nullptr;
        node.flags &= uint8_t(~kSceneNodeDirty);
        return previous;
    }
    const size_t last = m_Nodes.size() - 1;
    if (last != size_t(handle) && m_Nodes[last].renderer != nullptr)
    {
        MoveNode(last, size_t(handle));
        // The dirty list still holds the moved node's old index, so without a new entry its bounds
        // would stay outdated.
        if ((m_Nodes[size_t(handle)].flags & kSceneNodeDirty) != 0)
            m_DirtyList.push_back(handle);
    }
    m_Nodes.resize(last);
    m_Bounds.resize(last);
    m_Visibility.resize(last);
    return previous;
}

void RendererScene::SetDirty(RendererSceneHandle handle)
{
    // The handle is used unchecked and must be a current one. The flag keeps repeated calls from
    // queueing the node again.
    SceneNode& node = m_Nodes[size_t(handle)];
    if ((node.flags & kSceneNodeDirty) == 0)
    {
        m_DirtyList.push_back(handle);
        node.flags |= kSceneNodeDirty;
    }
}

void RendererScene::UpdateDirtyBounds()
{
    for (RendererSceneHandle handle : m_DirtyList)
    {
        // Removals leave old entries in the list: an index may now lie past the end, or belong to
        // a node that is clean or already refreshed.
        if (handle < 0 || size_t(handle) >= m_Nodes.size())
            continue;
        SceneNode& node = m_Nodes[size_t(handle)];
        if ((node.flags & kSceneNodeDirty) == 0)
            continue;
        if (node.renderer != nullptr)
            m_Bounds[size_t(handle)] = node.renderer->GetWorldAABB();
        node.flags &= uint8_t(~kSceneNodeDirty);
    }
    m_DirtyList.clear();
}

void RendererScene::ApplyPendingRemovals()
{
    if (m_PendingRemovals.empty())
        return;
    dynamic_array<RendererSceneHandle> pending(std::move(m_PendingRemovals));
    std::sort(pending.begin(), pending.end());
    // Highest handle first: with nodes 0 to 4 and handles 1 and 4 pending, removing 1 first would
    // move node 4 into slot 1 and leave handle 4 out of range. The counter must be zero here, or
    // the removals would just be queued again.
    for (size_t i = pending.size(); i-- > 0;)
        RemoveRenderer(pending[i]);
}

void RendererScene::FreeStorage()
{
    if (!m_Nodes.empty() || !m_PendingRemovals.empty())
        return;
    m_Nodes = dynamic_array<SceneNode>();
    m_Bounds = dynamic_array<AABB>();
    m_Visibility = dynamic_array<uint8_t>();
    m_DirtyList = dynamic_array<RendererSceneHandle>();
    m_PendingRemovals = dynamic_array<RendererSceneHandle>();
}

void RendererScene::NotifyVisibleRenderers(const int32_t* staticVisible, size_t staticCount, const int32_t* dynamicVisible,
                                           size_t dynamicCount)
{
    const size_t staticNodes = GetStaticNodeCount();
    for (size_t i = 0; i < staticCount; ++i)
        m_Visibility[size_t(staticVisible[i])] |= kVisibleNow;
    // Dynamic indices count from the first dynamic node, so 3 with 10 static nodes means slot 13.
    for (size_t i = 0; i < dynamicCount; ++i)
        m_Visibility[size_t(dynamicVisible[i]) + staticNodes] |= kVisibleNow;
    // A callback that removes a renderer then only queues it, so the arrays keep their length
    // during the loop.
    SetRendering(true);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        // Exactly 1 means seen now, not last frame, and not yet told. After the callback the byte
        // is 5, so another cull before the ageing stays silent.
        if (m_Visibility[i] != kVisibleNow)
            continue;
        if (BaseRenderer* renderer = m_Nodes[i].renderer)
            renderer->RendererBecameVisible();
        m_Visibility[i] |= kBecameVisibleSent;
    }
    SetRendering(false);
}

void RendererScene::NotifyInvisibleRenderers()
{
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        // Ageing turns 3 or 5 into 2, and 2 into 0. In the next frame a 2 becomes 3 if the node is
        // seen again, with no callback, or is still 2 here and reports the renderer invisible.
        const uint8_t byte = m_Visibility[i];
        if (byte == kVisibleLastFrame && m_Nodes[i].renderer != nullptr)
            m_Nodes[i].renderer->RendererBecameInvisible();
        // The callback may have removed nodes.
        if (i < m_Visibility.size())
            m_Visibility[i] = uint8_t((m_Visibility[i] & kVisibleNow) << 1);
    }
}

void RendererScene::UpdatePreviousFrameMatrices()
{
    for (SceneNode& node : m_Nodes)
    {
        if (node.renderer != nullptr)
            node.renderer->UpdatePreviousFrameMatrix();
    }
}

void RendererScene::ResetStaticOcclusion()
{
    m_OcclusionData = 0;
    m_OcclusionRemapData = nullptr;
    m_StaticNodeCount = 0;
    for (SceneNode& node : m_Nodes)
        node.staticIndex = -1;
    for (size_t i = 0; i < m_Nodes.size();)
    {
        // The index does not advance after a fill, since the node moved in may be empty too.
        if (m_Nodes[i].renderer == nullptr)
        {
            const size_t last = m_Nodes.size() - 1;
            if (i != last)
                MoveNode(last, i);
            m_Nodes.resize(last);
            m_Bounds.resize(last);
            m_Visibility.resize(last);
        }
        else
            ++i;
    }
}

void RendererScene::SyncStaticOcclusionNodes()
{
    // This comes first because the dirty list holds indices, which the compaction in the reset can
    // change.
    UpdateDirtyBounds();
    ResetStaticOcclusion();
    m_ResyncRequest = 0;
}

void RendererScene::OnDidCull(const void* visibleLists, const void* /*nodeLists*/)
{
    const IndexList* lists = static_cast<const IndexList*>(visibleLists);
    // Lists 0 and 1 are the static and dynamic nodes; the intermediate lists have no visibility
    // bytes here.
    GetRendererScene().NotifyVisibleRenderers(lists[0].indices, size_t(lists[0].size), lists[1].indices, size_t(lists[1].size));
}
