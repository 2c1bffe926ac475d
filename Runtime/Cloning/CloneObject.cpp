/*
 * Clones an object, or the whole transform subtree of a game object, in separate phases.
 * Collection makes empty copies and records each source and copy ID in a remap table;
 * CloneObjectImpl then streams the fields across and redirects references through that table. The
 * public functions add the name suffix and, where asked, a pose, and only then wake the copies.
 * CloneObjectWithPose stops before waking, so its caller must pass the same table to
 * AwakeClonedObjects. If collection fails, no copy is returned and the copies made so far are
 * destroyed.
 */
#include "Runtime/Cloning/CloneObject.h"

#include <string>

#include "Runtime/Cloning/CloneScriptHooks.h"
#include "Runtime/Cloning/Internal/ScratchArray.h"
#include "Runtime/Cloning/TempRemapTable.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Persistence/LoadedObjectQueue.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/UI/RectTransform.h"

namespace
{
constexpr const char* kCloneSuffix = "(Clone)";

// Compares class record addresses, so a derived class does not match: a RectTransform is not
// exactly a Transform. IsDerivedFrom, used in the helpers below, accepts derived classes as well.
bool IsExactly(const Object& object, const ClassRecord& record)
{
    return &object.GetClassRecord() == &record;
}

bool IsGameObject(const Object& object)
{
    return object.IsDerivedFrom(GameObject::GetClassRecordStatic());
}

bool IsComponent(const Object& object)
{
    return object.IsDerivedFrom(Korva::Component::GetClassRecordStatic());
}

// The transform a cloned object is placed by: its own for a game object, its
// game object's for a component.
Transform* TransformOf(Object& object)
{
    if (IsGameObject(object))
        return static_cast<GameObject&>(object).QueryTransform();
    if (IsComponent(object))
    {
        // A component without a game object has no transform to be placed by. Callers treat the
        // null as nothing to place.
        GameObject* gameObject = static_cast<Korva::Component&>(object).GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    }
    return nullptr;
}

void LogCloneError(const char* what, const Object& object)
{
    ErrorStringObject(Format("Cloning failed: %s ('%s', %s).", what, object.GetName(), object.GetClassName()), object.GetInstanceID());
}

// A new registered object of the source's class; the caller holds the
// object-creation lock. A script behaviour gets its source's script before any
// field is read into it.
Object* CreateEmptyCopy(Object& source)
{
    Object* copy = CreateObjectFromClassRecord(&source.GetClassRecord(), 0, MemLabel::BaseObject, kCreateObjectLockHeld);
    if (copy != nullptr && copy->IsScriptBehaviour())
        GetCloneScriptHooks().InitializeScriptInstance(*copy, source);
    return copy;
}

// Undoes a failed collection: the copies made from index first on are destroyed.
void DestroyCopies(TempRemapTable& table, size_t first)
{
    // Runs backwards from the last pair down to first: with 5 pairs and first = 2 it destroys 4, 3
    // and 2. A game object's pair is added before those of its components, so the components go
    // first. Copies are looked up by ID, and one that is no longer found is skipped.
    for (size_t i = table.size(); i-- > first;)
    {
        if (Object* copy = Object::IDToPointer(table[i].copy))
            DestroySingleObject(copy);
    }
    table.Truncate(first);
}

// The copy game object of the source transform's game object and an empty copy
// of each of its components, in list order; returns the copy's transform, or null
// when something could not be made (what was made stays in the table).
Transform* CopyGameObjectOf(Transform& sourceTransform, TempRemapTable& table)
{
    GameObject* source = sourceTransform.GetGameObjectPtr();
    if (source == nullptr)
    {
        LogCloneError("a transform of the hierarchy has no game object", sourceTransform);
        return nullptr;
    }
    Object* made = CreateEmptyCopy(*source);
    if (made == nullptr)
    {
        LogCloneError("the game object could not be created", *source);
        return nullptr;
    }
    GameObject& copy = static_cast<GameObject&>(*made);
    // A copy that did not get into the table is invisible to DestroyCopies, so it has to be
    // destroyed here.
    if (!table.Add(source->GetInstanceID(), copy.GetInstanceID()))
    {
        DestroySingleObject(&copy);
        return nullptr;
    }
    GameObject::CopyBasicsFrom(*source, copy);

    const GameObject::Container& components = source->GetComponentContainer();
    GameObject::Container& copies = copy.GetComponentContainerInternal();
    copies.reserve(components.size());
    for (const ComponentPair& pair : components)
    {
        // Empty entries in the source's list are left out, so the copy's list can be shorter than
        // the source's.
        if (pair.component == nullptr)
            continue;
        Object* component = CreateEmptyCopy(*pair.component);
        if (component == nullptr)
        {
            LogCloneError("a component could not be created", *pair.component);
            return nullptr;
        }
        // Both steps must succeed. If the pair was stored but the list entry failed, the component
        // is destroyed here and its pair stays behind, which DestroyCopies tolerates because it
        // checks every lookup for null.
        if (!table.Add(pair.component->GetInstanceID(), component->GetInstanceID()) ||
            copies.emplace_back(ComponentPair{pair.typeIndex, static_cast<Korva::Component*>(component)}) == nullptr)
        {
            DestroySingleObject(component);
            return nullptr;
        }
        static_cast<Korva::Component*>(component)->SetGameObjectInternal(&copy);
    }
    // The transform is one of the components copied above, so it can only be found after the loop.
    // The hierarchy slot needs it, so a game object without one fails the whole collection.
    Transform* transform = copy.QueryTransform();
    if (transform == nullptr)
        LogCloneError("the game object has no transform", *source);
    return transform;
}

// Copies the subtree of root structurally: its slots into a new hierarchy (no
// parent) or into free slots of the parent's, a copy game object with empty
// component copies per slot, and the copies' fathers and children rebuilt.
bool CollectHierarchy(Transform& root, Transform* parent, TempRemapTable& table)
{
    root.EnsureHierarchy();
    if (root.GetHierarchy() == nullptr)
    {
        LogCloneError("the hierarchy could not be built", root);
        return false;
    }
    // Counts the root itself: a root with two children gives 3, which is also the number of slots
    // needed.
    const uint32_t count = root.GetHierarchy()->m_DeepChildCounts[root.GetHierarchyIndex()];

    TransformHierarchy* destination = nullptr;
    if (parent != nullptr)
    {
        parent->EnsureHierarchyCapacity(count);
        destination = parent->GetHierarchy();
        // Checks the outcome instead of relying on the growth: with capacity 10 and 8 slots used,
        // a subtree of 3 does not fit.
        if (destination == nullptr || destination->m_Capacity - destination->GetUsedCount() < count)
        {
            LogCloneError("the parent's hierarchy could not be grown", *parent);
            return false;
        }
    }
    else
    {
        destination = TransformHierarchy::Create(count);
        if (destination == nullptr)
        {
            LogCloneError("the hierarchy could not be created", root);
            return false;
        }
    }
    // Growing the parent's hierarchy moves the source too when both are in one tree.
    TransformHierarchy& source = *root.GetHierarchy();
    const int32_t rootSlot = root.GetHierarchyIndex();

    // The two tables run in opposite directions: new slot to source transform, and source slot to
    // new slot. They are sized by capacity, not by count, because slot numbers inside an existing
    // hierarchy can be any below its capacity.
    ScratchArray<Transform*> slotToSource(destination->m_Capacity);
    ScratchArray<int32_t> sourceToNew(source.m_Capacity);
    if (slotToSource.data() == nullptr || sourceToNew.data() == nullptr)
    {
        if (parent == nullptr)
            TransformHierarchy::Destroy(destination);
        return false;
    }

    // Fresh slots: changed and interesting for the transform system only.
    const uint32_t ownSystem = TransformChangeDispatch::GetDefaultInterestMask();
    // The ends of the run of new slots. In a new hierarchy of 3 they are 0 and 2; the steps
    // between follow m_NextIndices.
    int32_t first = 0;
    int32_t last = static_cast<int32_t>(count) - 1;
    if (parent == nullptr)
        source.CopySubtreeTo(rootSlot, *destination, ownSystem, true);
    else
        source.MoveSubtreeTo(rootSlot, *destination, first, last, ownSystem, true);
    destination->m_ChangedSystems |= ownSystem;

    // The new slots still point at the source transforms: one copy game object
    // per slot, in depth-first order.
    const size_t firstPair = table.size();
    bool complete = true;
    int32_t slot = first;
    // Walks the links, since the slots of a run need not be numbered in sequence. Each slot's
    // source pointer is saved before the copy's transform replaces it, because the later passes
    // still need it.
    for (uint32_t i = 0; i < count; ++i, slot = destination->m_NextIndices[slot])
    {
        Transform* sourceTransform = destination->m_Transforms[slot];
        slotToSource[slot] = sourceTransform;
        sourceToNew[sourceTransform->GetHierarchyIndex()] = slot;
        Transform* copy = CopyGameObjectOf(*sourceTransform, table);
        if (copy == nullptr)
        {
            complete = false;
            break;
        }
        destination->m_Transforms[slot] = copy;
    }
    if (!complete)
    {
        // Only pairs added by this call are undone; earlier ones in the table stay.
        DestroyCopies(table, firstPair);
        if (parent == nullptr)
            TransformHierarchy::Destroy(destination);
        else
        {
            // The run is not linked into the parent's order yet, so it still ends at -1. Its slots
            // hold destroyed copies or source transforms at this point, and they are cleared
            // before they go back to the free list.
            for (int32_t s = first; s != -1; s = destination->m_NextIndices[s])
                destination->m_Transforms[s] = nullptr;
            destination->FreeRun(first, last);
        }
        return false;
    }

    slot = first;
    for (uint32_t i = 0; i < count; ++i, slot = destination->m_NextIndices[slot])
    {
        // The root is a special case: its source parent lies outside the subtree, so sourceToNew
        // has no entry for it. For the others the parent is translated: if source slots 4 and 7
        // became 0 and 1, and 7 has parent 4, then slot 1 gets parent 0.
        if (i == 0)
            destination->m_ParentIndices[slot] = parent != nullptr ? parent->GetHierarchyIndex() : -1;
        else
            destination->m_ParentIndices[slot] = sourceToNew[source.m_ParentIndices[slotToSource[slot]->GetHierarchyIndex()]];
    }
    // Needs both tables complete and the parent indices set, so it comes after the two loops.
    destination->BindTransforms(slotToSource.data(), sourceToNew.data(), first);

    if (parent != nullptr)
    {
        // The last descendant is taken before the copy joins the children.
        const int32_t lastOfParent = parent->GetLastDescendantIndex();
        parent->GetChildrenInternal().push_back(destination->m_Transforms[first]);
        destination->LinkAfter(lastOfParent, first, last);
        // A later clone of the parent reads its slot count from these numbers, so the new slots
        // must be added to them.
        destination->AddDeepChildCount(parent->GetHierarchyIndex(), static_cast<int32_t>(count));
    }
    return true;
}

// "Tree" becomes "Tree(Clone)", and cloning that copy gives "Tree(Clone)(Clone)". It is applied to
// the returned copy only; children keep their names.
void AppendCloneSuffix(Object& copy)
{
    const std::string name = ConcatCStrings(copy.GetName(), kCloneSuffix);
    copy.SetName(name.c_str());
}

// Sends "OnTransformChildrenChanged" to the game object of the parent, found
// again by identifier: the awakening may have destroyed it.
void TellParent(InstanceID parentID)
{
    // ID 0 means there was no parent. The class check comes before the cast because all that is
    // known here is an ID.
    Object* parent = parentID != 0 ? Object::IDToPointer(parentID) : nullptr;
    if (parent == nullptr || !parent->IsDerivedFrom(Transform::GetClassRecordStatic()))
        return;
    MessageData data;
    static_cast<Transform*>(parent)->SendMessage(kOnTransformChildrenChanged, data);
}
} // namespace

// A component that has a game object brings in that whole game object and its subtree. Anything
// else is copied alone, and parent is then ignored.
bool CollectObjectsToClone(Object& object, Transform* parent, TempRemapTable& table)
{
    table.Reserve(TempRemapTable::kInitialReserve);
    bool collected = false;
    // Held across the whole collection, because CreateEmptyCopy tells the object factory that the
    // lock is already taken. No path between here and the unlock returns early, and a new one must
    // not either.
    LockObjectCreation();
    if (IsGameObject(object) || (IsComponent(object) && static_cast<Korva::Component&>(object).GetGameObjectPtr() != nullptr))
    {
        Transform* root = TransformOf(object);
        if (root == nullptr)
            LogCloneError("the game object has no transform", object);
        else
            collected = CollectHierarchy(*root, parent, table);
    }
    else if (Object* copy = CreateEmptyCopy(object))
    {
        collected = table.Add(object.GetInstanceID(), copy->GetInstanceID());
        if (!collected)
            DestroySingleObject(copy);
    }
    else
        LogCloneError("the object could not be created", object);
    UnlockObjectCreation();
    // Sorting has to wait until collection is over: DestroyCopies rolls back by position, which
    // works only while pairs lie in the order they were added.
    table.Sort();
    return collected;
}

// Returns the copy that matches the object passed in, so cloning a component gives the component's
// copy, not its game object. The copies have their fields but are not awake yet.
Object* CloneObjectImpl(Object& object, Transform* parent, TempRemapTable& table)
{
    if (!CollectObjectsToClone(object, parent, table))
        return nullptr;

    // One block writer for the whole operation: its blocks are reused by every
    // object. References among the sources become references among the copies.
    BlockMemoryCacheWriter memory(MemLabel::TempAlloc);
    RemapFunctorTempRemapTable remapFunctor(table);
    PPtrRemapTransfer remap;
    remap.SetFlagsAndFunctor(kTransferForCloning, &remapFunctor, true);

    for (const TempRemapTable::Pair& pair : table)
    {
        Object* source = Object::IDToPointer(pair.source);
        Object* copy = Object::IDToPointer(pair.copy);
        if (source == nullptr || copy == nullptr)
            continue;
        // Copied structurally; classes derived from them still carry fields.
        if (IsExactly(*source, Transform::GetClassRecordStatic()) || IsExactly(*source, GameObject::GetClassRecordStatic()))
            continue;
        // Without both a write and a read function the copy keeps the state it was created with.
        const ObjectTransferFunctions* functions = FindObjectTransferFunctions(source->GetClassRecord());
        if (functions == nullptr || functions->streamWrite == nullptr || functions->streamRead == nullptr)
            continue;

        StreamWriteTransfer write;
        write.SetFlagsAndTarget(kTransferForCloning, StreamWriteTransfer::kUnknownTarget);
        write.GetCachedWriter().InitWrite(memory);
        functions->streamWrite(*source, write);
        // A failed write costs only this object's fields; the rest of the clone goes on.
        if (!write.GetCachedWriter().CompleteWriting())
        {
            LogCloneError("the fields could not be written; the copy keeps its defaults", *source);
            continue;
        }

        // A class derived from Transform stores its father and children too; the
        // structural copy already set them, and the source's father must not
        // leak into the copy's root.
        Transform* structural = copy->IsDerivedFrom(Transform::GetClassRecordStatic()) ? static_cast<Transform*>(copy) : nullptr;
        Transform* father = structural != nullptr ? structural->GetParent() : nullptr;
        // Taken by value, because reading the stream overwrites the list inside the copy.
        Transform::TransformList children(MemLabel::TempAlloc);
        if (structural != nullptr)
            children = structural->GetChildren();

        // Reads back the blocks just written. This must finish before the next pair, whose
        // InitWrite uses the same writer again.
        MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
        StreamReadTransfer read;
        read.SetFlags(kTransferForCloning | kTransferCloneRead);
        read.SetMemoryLabel(copy->GetMemoryLabel());
        read.GetCachedReader().InitRead(blocks, 0, memory.GetFileLength());
        functions->streamRead(*copy, read);
        read.GetCachedReader().End();

        // Runs after the read, since the fields just read still refer to the sources.
        if (functions->remapPPtrs != nullptr)
            functions->remapPPtrs(*copy, remap);

        // Restored after remapping, so neither the stream nor the remap has the last word on
        // father and children.
        if (structural != nullptr)
        {
            structural->SetParentInternal(father);
            structural->GetChildrenInternal() = children;
        }
    }
    return Object::IDToPointer(table.Find(object.GetInstanceID()));
}

// Queues every copy before waking any, so the first one to wake finds the others with their fields
// already filled. Name and pose should be set before this call, as the callers here do. Copies
// that can no longer be found are skipped.
void AwakeClonedObjects(const TempRemapTable& table)
{
    LoadedObjectQueue queue(MemLabel::TempAlloc);
    queue.Reserve(table.size());
    for (const TempRemapTable::Pair& pair : table)
    {
        if (Object* copy = Object::IDToPointer(pair.copy))
        {
            // Hide flags taken over from the source are cleared before the copy wakes.
            copy->SetHideFlags(0);
            queue.Add(copy);
        }
    }
    queue.AwakeAll(kInstantiateOrCreateFromCode, false);
}

// Gives the copy's root the world position, rotation and scale of the source, whatever its new
// parent is. It does nothing when either object has no transform.
void CopyTransformHierarchyPose(Object& source, Object& copy)
{
    Transform* from = TransformOf(source);
    Transform* to = TransformOf(copy);
    if (from == nullptr || to == nullptr || to->GetHierarchy() == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    from->GetPositionAndRotation(position, rotation);
    // A full matrix rather than three factors, because rotated parents with uneven scale can add
    // skew.
    const Matrix3x3f worldScale = from->GetWorldScaleMatrix();

    const ClassRecord& rect = UI::RectTransform::GetClassRecordStatic();
    // Rectangles also carry a size that depends on the parent's. It is read from the source and
    // restored after the pose is set, so that the rectangle's own values are written last.
    if (IsExactly(*from, rect) && IsExactly(*to, rect))
    {
        Vector2f size;
        Vector3f worldPosition;
        static_cast<UI::RectTransform*>(from)->GetRectSizeAndWorldPosition(size, worldPosition);
        TransformHierarchy::SetWorldPose(*to->GetHierarchy(), to->GetHierarchyIndex(), position, rotation, worldScale);
        static_cast<UI::RectTransform*>(to)->RestoreRectSizeAndWorldPosition(worldPosition, size, false);
    }
    else
        TransformHierarchy::SetWorldPose(*to->GetHierarchy(), to->GetHierarchyIndex(), position, rotation, worldScale);
}

Object* CloneObject(Object& object)
{
    TempRemapTable table;
    Object* copy = CloneObjectImpl(object, nullptr, table);
    if (copy == nullptr)
        return nullptr;
    AppendCloneSuffix(*copy);
    AwakeClonedObjects(table);
    return copy;
}

Object* CloneObjectWithParent(Object& object, Transform* parent, bool keepWorldPose)
{
    // Remembered as an ID before cloning, because the pointer may no longer be valid when the
    // message is sent after waking.
    const InstanceID parentID = parent != nullptr ? parent->GetInstanceID() : 0;
    TempRemapTable table;
    Object* copy = CloneObjectImpl(object, parent, table);
    if (copy == nullptr)
        return nullptr;
    AppendCloneSuffix(*copy);
    // Comes before waking, so the copies wake in their final place.
    if (keepWorldPose)
        CopyTransformHierarchyPose(object, *copy);
    AwakeClonedObjects(table);
    TellParent(parentID);
    return copy;
}

Object* CloneObjectWithPose(Object& object, Transform* parent, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& table)
{
    Object* copy = CloneObjectImpl(object, parent, table);
    if (copy == nullptr)
        return nullptr;
    AppendCloneSuffix(*copy);
    // A copy without a transform ignores position and rotation.
    if (Transform* transform = TransformOf(*copy))
    {
        // A rectangle is laid out under its new parent before it is placed.
        if (IsExactly(*transform, UI::RectTransform::GetClassRecordStatic()))
            transform->AwakeAfterLoad(kDefaultAwakeFromLoad);
        transform->SetPosition(position);
        transform->SetRotation(rotation);
    }
    return copy;
}

Object* InstantiateObject(Object& object, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable table;
    // There is no parent, so no children-changed message follows, unlike in
    // InstantiateObjectWithParent.
    Object* copy = CloneObjectWithPose(object, nullptr, position, rotation, table);
    if (copy != nullptr)
        AwakeClonedObjects(table);
    return copy;
}

Object* InstantiateObjectWithParent(Object& object, Transform* parent, const Vector3f& position, const Quaternionf& rotation)
{
    const InstanceID parentID = parent != nullptr ? parent->GetInstanceID() : 0;
    TempRemapTable table;
    Object* copy = CloneObjectWithPose(object, parent, position, rotation, table);
    if (copy == nullptr)
        return nullptr;
    // The parent hears of its new child only after the copies are awake.
    AwakeClonedObjects(table);
    TellParent(parentID);
    return copy;
}
