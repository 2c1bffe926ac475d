/*
 * Keeps each renderer's scene membership in step with its enabled flag and its game object's
 * active state, and supplies the transform, bounds, sorting key, materials and property sheet its
 * render nodes are built from. Changes of state mostly queue the renderer on an intrusive pending
 * list; ProcessPendingRegistrations later walks it and UpdateSceneRegistration adds, refreshes or
 * removes the scene node. The scene handle, -1 when out of the scene, indexes the scene's node and
 * bounds arrays, so code touching a node tests it first. Static batching swaps the game object's
 * transform for the batch root or a hidden identity transform made at class start-up.
 */
#include "Runtime/Renderers/Renderer.h"

#include <algorithm>
#include <cassert>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Meshes/LODGroupManager.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Tags/TagManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

KORVA_IMPLEMENT_OBJECT_CLASS(Renderer)

namespace
{
using RegistrationLink = RendererDetail::RegistrationLink;

// The two class-wide lists: heads linked to themselves when empty.
struct RegistrationList
{
    // The neighbours of the head store its address, so a filled list cannot be copied or moved as
    // a value; SpliceBack relinks the nodes instead. The head belongs to no renderer, so test
    // IsEmpty before following head.next to an owner.
    RegistrationLink head;
    RegistrationList() { head.prev = head.next = &head; }
    bool IsEmpty() const { return head.next == &head; }
    // Newest first: the walk starts at head.next.
    void PushFront(RegistrationLink& link)
    {
        link.prev = &head;
        link.next = head.next;
        head.next->prev = &link;
        head.next = &link;
    }
    // Moves every link of other behind this list's own.
    void SpliceBack(RegistrationList& other)
    {
        // An empty list's head points to itself; splicing it would link the other list's head in
        // as if it were a renderer.
        if (other.IsEmpty())
            return;
        // Constant time, whatever the lengths: A B with C D spliced in becomes A B C D, and the
        // other list is left empty and usable.
        RegistrationLink* first = other.head.next;
        RegistrationLink* last = other.head.prev;
        first->prev = head.prev;
        head.prev->next = first;
        last->next = &head;
        head.prev = last;
        other.head.prev = other.head.next = &other.head;
    }
};

// Needs no list argument, so it works whether the link is in the pending list, the deferred one or
// a walk in progress. The pointers are nulled so that the renderer counts as unlinked and can be
// queued again.
void UnlinkRegistration(RegistrationLink& link)
{
    if (!link.IsLinked())
        return;
    link.prev->next = link.next;
    link.next->prev = link.prev;
    link.prev = link.next = nullptr;
}

RegistrationList& PendingRegistrations()
{
    static RegistrationList s_List;
    return s_List;
}

RegistrationList& DeferredRegistrations()
{
    static RegistrationList s_List;
    return s_List;
}

// The scene, looked up once: a registration asks for it twice, and a pass
// registers every renderer enabled since the last.
RendererScene& CachedRendererScene()
{
    static RendererScene& s_Scene = GetRendererScene();
    return s_Scene;
}

InstanceID s_IdentityGameObject = 0;
InstanceID s_IdentityTransform = 0;

constexpr uint32_t kIdentityHideFlags = 125;
// Differs from the value above only in bit 0x40, which is thus cleared just before the objects are
// destroyed.
constexpr uint32_t kIdentityShutdownHideFlags = 61;
// The supported-message bit of "OnWillRenderObject".
constexpr uint32_t kSupportsWillRenderObject = 0x10;

// A registration's own checks, where the compiler can fold them into it.
bool WantsScene(bool enabled, const GameObject* gameObject)
{
    return enabled && gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// The node flag of a game object one of whose components handles
// "OnWillRenderObject".
uint8_t WillRenderObjectBit(const GameObject* gameObject)
{
    const bool willRender = gameObject != nullptr && (gameObject->GetSupportedMessageMask() & kSupportsWillRenderObject) != 0;
    return willRender ? kSceneNodeWillRenderObject : 0;
}

// The payload is read as int32_t, which has to agree with the PseudoTypes::Int given when the
// callback is registered.
void OnRendererTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Renderer*>(receiver)->TransformChanged(data.GetData<int32_t>());
}

void OnRendererLayersChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Renderer*>(receiver)->LayerChanged();
}

void OnRendererSceneHandleChanged(BaseRenderer& renderer, RendererSceneHandle handle)
{
    // Base renderers that are not Renderer components are ignored here; for the others the stored
    // handle must follow the scene's, since it is used directly as an array index.
    if (auto* component = dynamic_cast<Renderer*>(&renderer))
        component->SetSceneHandle(handle);
}

void HideIdentityTransformAtShutdown()
{
    if (Object* gameObject = Object::IDToPointer(s_IdentityGameObject))
        gameObject->SetHideFlags(kIdentityShutdownHideFlags);
}

// Takes an object through the creation steps by hand: the instance identifier comes first, then
// the defaults, then the awake call, which may rely on both.
template <class T> T* ProduceAwake()
{
    T* object = static_cast<T*>(ProduceObject<T>(MemLabel::BaseObject, kCreateObjectDefault));
    Object::AllocateAndAssignInstanceID(object);
    object->ResetToDefaults();
    object->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    return object;
}

void CreateIdentityTransform()
{
    GameObject* gameObject = ProduceAwake<GameObject>();
    gameObject->SetName("InternalIdentityTransform");
    Transform* transform = ProduceAwake<Transform>();
    gameObject->AddComponentPairNoNotify(*transform);
    gameObject->SetHideFlags(kIdentityHideFlags);
    // Identifiers are kept rather than pointers, because the pair can be destroyed with the other
    // objects before CleanupClass looks for it.
    s_IdentityGameObject = gameObject->GetInstanceID();
    s_IdentityTransform = transform->GetInstanceID();
}

} // namespace

// Inside a hierarchy the parents' scales count too, so the hierarchy answers for this index;
// without one the local scale alone decides.
uint32_t WorldScaleKind(const Transform& transform)
{
    const TransformAccess access = transform.GetHierarchyAccess();
    if (access.hierarchy != nullptr)
        return access.hierarchy->GetWorldScaleKind(access.index);
    return ComputeScaleKind(transform.GetLocalScale());
}

// The base's bits are cast shadows 1, receive shadows 1 and motion vectors 1
// (0x540), then reflection-probe and light-probe usage 1.
Renderer::Renderer(MemoryLabel label, ObjectCreationMode mode, RendererType type)
    : Korva::Component(label, mode), BaseRenderer(static_cast<int32_t>(type)), m_Enabled(true), m_SortingOrder(0), m_SortingLayerIndex(0),
      m_SortingLayerID(0), m_SceneHandle(-1), m_Materials(label), m_LODGroup(nullptr)
{
    m_RegistrationLink.owner = this;
    SetOwnerComponent(*this);
    SetMotionVectors(1);
    SetReflectionProbeUsage(1);
    SetLightProbeUsage(1);
}

Renderer::~Renderer()
{
    // The link is a member of this object, so a list that still held it would point into freed
    // memory.
    UnlinkRegistration(m_RegistrationLink);
    // Objects destroyed at shutdown are not deactivated first: the scene
    // must not keep a node naming this renderer. No one is told.
    if (m_SceneHandle != -1)
        GetRendererScene().RemoveRenderer(m_SceneHandle);
    ReleaseSharedData();
}

void Renderer::InitializeClass()
{
    MessageHandler& messages = GetMessageHandler();
    messages.RegisterMessageCallback(GetClassRecordStatic(), kOnTransformChanged, &OnRendererTransformChanged, &PseudoTypes::Int);
    messages.RegisterMessageCallback(GetClassRecordStatic(), kOnLayersChanged, &OnRendererLayersChanged, nullptr);
    SetRendererSceneHandleCallback(&OnRendererSceneHandleChanged);
    RegisterRendererAnimationBindings();
    GetGlobalCallbacks().beforeObjectsDestroyed.Register(&HideIdentityTransformAtShutdown);
}

void Renderer::PostInitializeClass()
{
    CreateIdentityTransform();
}

void Renderer::CleanupClass()
{
    // Normally gone with the remaining objects at shutdown; a registry torn
    // down without that must not leave it behind.
    if (Object* gameObject = Object::IDToPointer(s_IdentityGameObject))
    {
        // The game object is told first, then the transform goes before its owner. Both are looked
        // up again by identifier, as either may already be gone.
        static_cast<GameObject*>(gameObject)->WillDestroyGameObject();
        if (Object* transform = Object::IDToPointer(s_IdentityTransform))
            DestroySingleObject(transform);
        DestroySingleObject(gameObject);
    }
    s_IdentityGameObject = 0;
    s_IdentityTransform = 0;
    UnregisterRendererAnimationBindings();
    GetGlobalCallbacks().beforeObjectsDestroyed.Unregister(&HideIdentityTransformAtShutdown);
    SetRendererSceneHandleCallback(nullptr);
    MeshRenderer::CleanupClassParts();
    GetRendererScene().FreeStorage();
}

GameObject* Renderer::GetIdentityTransformGameObject()
{
    return static_cast<GameObject*>(Object::IDToPointer(s_IdentityGameObject));
}

// ---- Registration ----

bool Renderer::ShouldBeInScene() const
{
    return WantsScene(m_Enabled, GetGameObjectPtr());
}

// The flag is stored before the request, which reads it. Enabling only queues the renderer;
// disabling one that is in the scene removes it at once.
void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    RequestSceneRegistration();
}

void Renderer::LeavePendingList()
{
    UnlinkRegistration(m_RegistrationLink);
}

void Renderer::RequestSceneRegistration()
{
    if (ShouldBeInScene())
    {
        // A renderer already queued must not be pushed again: overwriting its link's pointers
        // would corrupt the list it is in.
        if (!IsInScene() && !m_RegistrationLink.IsLinked())
            PendingRegistrations().PushFront(m_RegistrationLink);
        return;
    }
    // A renderer disabled while still queued stays in the list; UpdateSceneRegistration checks the
    // state again and then adds nothing.
    if (!IsInScene())
        return;
    RemoveFromScene();
    LeavePendingList();
    EventManager::InvokeObjectEvents(*this, 1);
}

// Queues without looking at the enabled or active state, which the pass checks itself. A renderer
// already in the scene gets its node refreshed that way.
void Renderer::SetPendingRegistration()
{
    if (!m_RegistrationLink.IsLinked())
        PendingRegistrations().PushFront(m_RegistrationLink);
}

void Renderer::ProcessPendingRegistrations(bool mergeDeferred)
{
    RegistrationList& pending = PendingRegistrations();
    // Deferred renderers go behind the pending ones, so they are handled last in this pass.
    // Without the merge they stay where they are.
    if (mergeDeferred)
        pending.SpliceBack(DeferredRegistrations());
    // The walk takes the list as it is; pushes made meanwhile start a new one.
    RegistrationList walk;
    walk.SpliceBack(pending);
    while (!walk.IsEmpty())
    {
        // The first link is fetched anew each round instead of keeping a next pointer, since an
        // update may unlink or destroy other renderers in the walk. Unlinking before the update
        // lets the renderer be queued again while it runs.
        RegistrationLink& link = *walk.head.next;
        UnlinkRegistration(link);
        link.owner->UpdateSceneRegistration();
    }
    // Requests made during the walk wait here for a pass with mergeDeferred set, so a renderer
    // that queues itself again on every update cannot keep this loop running. They still count as
    // linked and are not queued twice.
    DeferredRegistrations().SpliceBack(pending);
}

void Renderer::UpdateSceneRegistration()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (!WantsScene(m_Enabled, gameObject))
    {
        // The state may have changed since the renderer was queued; this does nothing if it never
        // entered the scene.
        RemoveFromScene();
        return;
    }
    if (m_SceneHandle != -1)
    {
        UpdateSceneNode();
        return;
    }
    RendererScene& scene = CachedRendererScene();
    if (scene.IsRendering() || m_LODGroup != nullptr)
    {
        // The refusal's message, or the LOD fields: the long way.
        AddToScene();
        // The scene can refuse the add, which leaves the handle at -1, and that must not be used
        // as an index.
        if (m_SceneHandle != -1)
            RefreshSceneNodeFlagsAndLOD(scene.GetNodes()[static_cast<size_t>(m_SceneHandle)], true);
        return;
    }
    // What the scene's add reads of the renderer, read here from the game
    // object the checks above loaded, and the node written whole with its
    // flags: the add's calls and a read-back of the stored node were half of
    // what a registration paid beyond it.
    const AABB& bounds = GetWorldAABB();
    UpdatePreviousFrameMatrix();
    SceneNode node;
    node.renderer = this;
    node.layer = static_cast<int32_t>(gameObject->GetLayer());
    node.flags = WillRenderObjectBit(gameObject);
    m_SceneHandle = scene.AddNode(node, bounds);
}

void Renderer::AddToScene()
{
    if (m_SceneHandle == -1)
        m_SceneHandle = CachedRendererScene().AddRenderer(this);
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == -1)
        return;
    CachedRendererScene().RemoveRenderer(m_SceneHandle);
    // Cleared before the notification below, so a handler that calls back finds the renderer out
    // of the scene and a nested removal returns at once.
    m_SceneHandle = -1;
    if (IsVisibleInScene())
        RendererBecameInvisible();
}

void Renderer::UpdateSceneNode()
{
    if (m_SceneHandle == -1)
        return;
    RendererScene& scene = CachedRendererScene();
    const size_t index = static_cast<size_t>(m_SceneHandle);
    // Bounds and nodes are parallel arrays under the same handle, so both are written together;
    // the dirty flag is then cleared in the refresh.
    scene.GetBounds()[index] = GetWorldAABB();
    SceneNode& node = scene.GetNodes()[index];
    node.layer = GetLayer();
    RefreshSceneNodeFlagsAndLOD(node, false);
}

void Renderer::RefreshSceneNodeFlagsAndLOD(SceneNode& node, bool added) const
{
    const uint8_t willRenderBit = WillRenderObjectBit(GetGameObjectPtr());
    // A node just added without a LOD group needs its flags alone, so its LOD fields are left as
    // the add made them.
    if (added && m_LODGroup == nullptr)
    {
        node.flags = willRenderBit;
        return;
    }
    // Replaces the dirty and will-render bits and keeps the others. Dropping the dirty bit is
    // right only because the callers have just supplied current bounds.
    node.flags = uint8_t((node.flags & ~(kSceneNodeDirty | kSceneNodeWillRenderObject)) | willRenderBit);
    node.lodDataIndex = 0;
    // Without a LOD group, index and mask are both written as 0, which also wipes the values of a
    // group the renderer has left.
    int32_t group = 0;
    uint8_t mask = 0;
    if (m_LODGroup != nullptr)
        LODGroupManager::GetLODGroupAndMask(*m_LODGroup, GetInstanceID(), group, mask);
    node.lodGroupIndex = static_cast<uint16_t>(group);
    node.lodMask = mask;
}

// The local flag makes UpdateTransformInfo recompute the local bounds; the scene's mark concerns
// the node and is needed only while there is one.
void Renderer::SetBoundsDirty()
{
    m_BoundsDirty = true;
    if (m_SceneHandle != -1)
        CachedRendererScene().SetDirty(m_SceneHandle);
}

void Renderer::TransformChanged(int32_t /*changeFlags*/)
{
    m_TransformDirty = true;
    SetBoundsDirty();
}

// Outside the scene there is nothing to update, as registration reads the layer from the game
// object afresh.
void Renderer::LayerChanged()
{
    if (m_SceneHandle != -1)
        CachedRendererScene().GetNodes()[static_cast<size_t>(m_SceneHandle)].layer = GetLayer();
}

void Renderer::SetSupportedMessageMask(uint32_t mask)
{
    if (m_SceneHandle == -1)
        return;
    SceneNode& node = CachedRendererScene().GetNodes()[static_cast<size_t>(m_SceneHandle)];
    const bool willRender = (mask & kSupportsWillRenderObject) != 0;
    // Changes one bit and leaves the rest, such as a pending dirty mark, untouched.
    node.flags = uint8_t((node.flags & ~kSceneNodeWillRenderObject) | (willRender ? kSceneNodeWillRenderObject : 0));
}

void Renderer::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Korva::Component::AwakeAfterLoad(mode);
    const uint32_t bits = static_cast<uint32_t>(mode);
    if ((bits & 1u) == 0)
        RequestSceneRegistration();
    // The stored setting is the layer's unique identifier; its index is looked up again here
    // because the sorting key is built from the index. Without a tag manager the index is 0.
    if ((bits & 0xDu) != 0)
    {
        const TagManager* tags = GetTagManagerPtr();
        const int32_t index = tags != nullptr ? tags->GetSortingLayerIndexFromUniqueID(static_cast<uint32_t>(m_SortingLayerID)) : 0;
        m_SortingLayerIndex = static_cast<uint16_t>(index);
    }
    const GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    // Queued even if disabled or already in the scene: the pass sorts out the first and refreshes
    // the node for the second. The link may be taken already by the request above.
    if (active && !m_RegistrationLink.IsLinked())
        PendingRegistrations().PushFront(m_RegistrationLink);
    else if (!active)
        LeavePendingList();
    // Has to follow the index lookup above, or the key would carry the old layer.
    m_Data.layeringKey = MakeSortingKey(static_cast<int16_t>(m_SortingLayerIndex), m_SortingOrder);
}

// Packs layer and order so that a plain unsigned comparison sorts by layer, then by order,
// negatives first. Flipping the top bit puts layer -1 (0x7FFF0000) below layer 0 (0x80000000);
// adding 32768 does the same for the order. Layer 0 with order 0 gives 0x80008000, with order -1
// 0x80007FFF. Orders must fit 16 signed bits: 32768 would wrap to 0 and sort first.
uint32_t Renderer::MakeSortingKey(int32_t sortingLayerIndex, int32_t sortingOrder)
{
    const uint32_t layer = (static_cast<uint32_t>(static_cast<uint16_t>(sortingLayerIndex)) << 16) ^ 0x80000000u;
    return layer | static_cast<uint16_t>(sortingOrder + 32768);
}

void Renderer::Deactivate(DeactivateOperation operation)
{
    Korva::Component::Deactivate(operation);
    RemoveFromScene();
    LeavePendingList();
}

void Renderer::CleanupBeforeDestroy()
{
    LeavePendingList();
    if (m_LODGroup != nullptr)
    {
        // The group knows its renderers by instance identifier, so this one must leave before it
        // is destroyed.
        LODGroupManager::RemoveRendererFromGroup(*m_LODGroup, GetInstanceID());
        m_LODGroup = nullptr;
    }
    Korva::Component::CleanupBeforeDestroy();
}

// ---- Visibility ----

void Renderer::RendererBecameVisible()
{
    BaseRenderer::RendererBecameVisible();
    EventManager::InvokeObjectEvents(*this, 0);
    MessageData data;
    SendMessage(kOnBecameVisible, data);
}

// Runs the notifications in the reverse order of RendererBecameVisible: message first, then event
// 1, where becoming visible raises event 0 and then sends its message.
void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    MessageData data;
    SendMessage(kOnBecameInvisible, data);
    EventManager::InvokeObjectEvents(*this, 1);
}

// ---- Settings ----

int32_t Renderer::GetLayer() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<int32_t>(gameObject->GetLayer()) : 0;
}

InstanceID Renderer::GetMaterial(int32_t index) const
{
    // The index must be below the material count; the assertion checks it in debug builds only.
    assert(index >= 0 && static_cast<size_t>(index) < m_Materials.size());
    return m_Materials[static_cast<size_t>(index)].instanceID;
}

void Renderer::SetMaterialPPtr(int32_t index, InstanceID material)
{
    assert(index >= 0 && static_cast<size_t>(index) < m_Materials.size());
    m_Materials[static_cast<size_t>(index)].instanceID = material;
}

// Maps a material slot to a submesh of the drawn mesh. In a static batch, slots beyond the batch's
// submeshes reuse its last one: with first 4 and count 2, slot 1 gives 5 and slot 5 also gives 5.
// A count of 0 means not batched, and no clamping is done.
int32_t Renderer::GetSubsetIndex(int32_t materialIndex) const
{
    const int32_t count = m_Data.staticBatchSubMeshCount;
    if (count != 0 && materialIndex >= count)
        materialIndex = count - 1;
    return m_Data.staticBatchFirstSubMesh + materialIndex;
}

void Renderer::ResetAndNotify()
{
    SetMaterialCount(1);
}

void Renderer::CheckConsistency()
{
    Korva::Component::CheckConsistency();
    // Capped before narrowing to 16 bits: 65536 materials would otherwise become 0 and end the
    // batching.
    const uint16_t materials = static_cast<uint16_t>(std::min<size_t>(m_Materials.size(), 0xFFFF));
    m_Data.staticBatchSubMeshCount = std::min(m_Data.staticBatchSubMeshCount, materials);
}

void Renderer::SetMaterialCount(int32_t count)
{
    // Negative counts are treated as 0.
    const size_t size = static_cast<size_t>(std::max(count, 0));
    if (size == m_Materials.size())
        return;
    m_Materials.resize(size);
    const uint16_t materials = static_cast<uint16_t>(std::min<size_t>(size, 0xFFFF));
    // The batch count never exceeds the materials: 5 submeshes cut to 3 materials become 3, and
    // growing to 6 later does not bring them back. At 0 the renderer no longer counts as batched.
    m_Data.staticBatchSubMeshCount = std::min(m_Data.staticBatchSubMeshCount, materials);
    SetBoundsDirty();
}

void Renderer::SetStaticBatchInfo(const StaticBatchInfo& info)
{
    m_Data.staticBatchFirstSubMesh = info.firstSubMesh;
    m_Data.staticBatchSubMeshCount = info.subMeshCount;
}

void Renderer::ClearStaticBatchInfo()
{
    m_Data.staticBatchFirstSubMesh = 0;
    // A zero count is what marks the renderer as unbatched, so GetTransformForRendering goes back
    // to the game object's own transform.
    m_Data.staticBatchSubMeshCount = 0;
    SetBoundsDirty();
}

// ---- Transform info ----

Transform* Renderer::GetTransformForRendering() const
{
    if (m_Data.staticBatchSubMeshCount == 0)
    {
        const GameObject* gameObject = GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    }
    // A batched renderer is placed by the batch root, not by its own transform. If the root is
    // unset, gone or not a transform, the identity transform stands in.
    Object* root = m_StaticBatchRoot.instanceID != 0 ? Object::IDToPointer(m_StaticBatchRoot.instanceID) : nullptr;
    if (root != nullptr && root->IsDerivedFrom(Transform::GetClassRecordStatic()))
        return static_cast<Transform*>(root);
    return static_cast<Transform*>(Object::IDToPointer(s_IdentityTransform));
}

void Renderer::UpdateTransformInfo()
{
    if (m_TransformDirty)
    {
        if (const Transform* transform = GetTransformForRendering())
        {
            m_TransformType = static_cast<int32_t>(WorldScaleKind(*transform));
            m_WorldMatrix = transform->GetLocalToWorldMatrix();
        }
        else
        {
            // With no transform at all, the local bounds and the world bounds coincide.
            m_TransformType = 0;
            m_WorldMatrix.SetIdentity();
        }
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // Done on every call, since the result depends on both the matrix and the local bounds and
    // either may have changed. It must come after both updates.
    TransformAABB(m_LocalBounds, m_WorldMatrix, m_WorldBounds);
}

// ---- Property sheet ----

void Renderer::DropNodeSheet(RenderNode& node)
{
    if (node.data.propertyOverrides != nullptr)
        node.data.propertyOverrides->Release();
    // Nulled so that a second drop of the same node cannot release the reference twice.
    node.data.propertyOverrides = nullptr;
}

bool Renderer::FillPreparedNodeMaterials(BaseRenderer& renderer, RenderNodeFillContext& context, RenderNode& node, bool mainThread)
{
    // The main thread's call yields filled or refused, never deferred, so a node cannot be
    // deferred again from there.
    const NodeMaterialsResult materials =
        mainThread ? (BaseRenderer::FillNodeMaterials(renderer, *context.chunk, node) ? kNodeMaterialsFilled : kNodeMaterialsRefused)
                   : FillNodeMaterialsInJob(renderer, *context.chunk, node, context.materialLookups);
    if (materials == kNodeMaterialsFilled)
        return true;
    // The node took its own reference to the property sheet earlier; as the node is given up, that
    // reference has to be returned here.
    DropNodeSheet(node);
    // The main thread gets a second chance; a refused chunk none.
    if (!mainThread && materials == kNodeMaterialsDeferred)
        RenderNodeQueue::DeferNode(context);
    else
        ++context.position;
    return false;
}

void Renderer::DropNodeHoldings(RenderNode& node)
{
    DropNodeSheet(node);
    ReleaseNodeMaterials(node.materials, node.materialCount);
    node.materialCount = 0;
}

// Copy on write: render nodes may share the sheet, so it is edited in place only while this
// renderer holds the sole reference. With one node also holding it the count is 2; the renderer
// gets a copy and the node keeps the old values.
ShaderPropertySheet& Renderer::GetUniquePropertySheet()
{
    ShaderPropertySheet*& sheet = m_Data.propertyOverrides;
    if (sheet == nullptr)
        sheet = new ShaderPropertySheet(GetMemoryLabel());
    else if (sheet->GetRefCount() != 1)
    {
        // Copied before the release, which could otherwise free the sheet being read.
        ShaderPropertySheet* copy = new ShaderPropertySheet(GetMemoryLabel(), *sheet);
        sheet->Release();
        sheet = copy;
    }
    return *sheet;
}

void Renderer::ReleaseSharedData()
{
    // Gives back this renderer's reference only; nodes that still hold theirs keep the sheet
    // alive.
    if (m_Data.propertyOverrides != nullptr)
    {
        m_Data.propertyOverrides->Release();
        m_Data.propertyOverrides = nullptr;
    }
}
