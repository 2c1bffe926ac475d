/*
 * Splices transforms into and out of a scene's root list by rewriting the links stored inside
 * them, so linking and unlinking allocate nothing and take constant time. A non-null next link is
 * the one test of membership, which is why both pushes first unlink a transform that is already in
 * a list. The installed scene-roots pointer is kept as given, without ownership.
 */
#include "Runtime/Transform/SceneRoots.h"

#include "Runtime/Transform/Transform.h"

namespace
{
SceneRootsInterface* s_SceneRoots = nullptr;
}

void SetSceneRoots(SceneRootsInterface* roots)
{
    s_SceneRoots = roots;
}

SceneRootsInterface* GetSceneRoots()
{
    return s_SceneRoots;
}

// An empty list is a head linked to itself, so linking and unlinking need no null checks at either
// end.
TransformRootList::TransformRootList() : m_Head{&m_Head, &m_Head, nullptr}
{
}

TransformRootList::~TransformRootList()
{
    // Remove moves m_Head.next on, so the loop ends when the head points at itself again.
    while (!empty())
        Remove(*m_Head.next->owner);
}

void TransformRootList::PushFront(Transform& transform, KorvaScene* scene)
{
    if (IsLinked(transform))
        Remove(transform);
    TransformRootNode& node = transform.m_RootNode;
    node.previous = &m_Head;
    node.next = m_Head.next;
    // The old first node has to be reached through m_Head.next before that link is overwritten; in
    // an empty list it is the head itself.
    m_Head.next->previous = &node;
    m_Head.next = &node;
    transform.m_Scene = scene;
}

void TransformRootList::PushBack(Transform& transform, KorvaScene* scene)
{
    if (IsLinked(transform))
        Remove(transform);
    TransformRootNode& node = transform.m_RootNode;
    node.next = &m_Head;
    node.previous = m_Head.previous;
    m_Head.previous->next = &node;
    m_Head.previous = &node;
    transform.m_Scene = scene;
}

void TransformRootList::Remove(Transform& transform)
{
    TransformRootNode& node = transform.m_RootNode;
    if (node.next != nullptr)
    {
        node.previous->next = node.next;
        node.next->previous = node.previous;
    }
    // Also reached for an unlinked transform, whose scene is then cleared all the same.
    node.previous = nullptr;
    node.next = nullptr;
    transform.m_Scene = nullptr;
}

bool TransformRootList::IsLinked(const Transform& transform)
{
    return transform.m_RootNode.next != nullptr;
}

size_t TransformRootList::size() const
{
    size_t count = 0;
    for (const TransformRootNode* node = m_Head.next; node != &m_Head; node = node->next)
        ++count;
    return count;
}

Transform* TransformRootList::GetFirst() const
{
    return m_Head.next != &m_Head ? m_Head.next->owner : nullptr;
}

Transform* TransformRootList::GetNext(const Transform& transform) const
{
    const TransformRootNode* next = transform.m_RootNode.next;
    return next != nullptr && next != &m_Head ? next->owner : nullptr;
}
