#pragma once

#include <cstddef>

class KorvaScene;
class Transform;

// A transform's link in a scene's list of root transforms; both links null while
// it is in no list.
struct TransformRootNode
{
    TransformRootNode* previous;
    TransformRootNode* next;
    Transform* owner;
};

// A scene's list of root transforms: circular and doubly linked through the
// nodes inside the transforms, with a head node. Linking also records the scene
// in the transform, unlinking clears it. Main thread only.
class TransformRootList
{
public:
    TransformRootList();
    // Unlinks whatever is still listed, so no transform points at a gone head.
    ~TransformRootList();
    TransformRootList(const TransformRootList&) = delete;
    TransformRootList& operator=(const TransformRootList&) = delete;

    void PushFront(Transform& transform, KorvaScene* scene);
    void PushBack(Transform& transform, KorvaScene* scene);
    static void Remove(Transform& transform);
    static bool IsLinked(const Transform& transform);

    bool empty() const { return m_Head.next == &m_Head; }
    size_t size() const;
    // Front to back; null past the end.
    Transform* GetFirst() const;
    Transform* GetNext(const Transform& transform) const;

private:
    TransformRootNode m_Head;
};

// What transforms need of the scene manager, which implements it: joining and
// leaving a scene's root list, and the scenes that new roots go to.
class SceneRootsInterface
{
public:
    virtual ~SceneRootsInterface() = default;
    // Links the transform at the front of the scene's root list.
    virtual void AddRootTransform(KorvaScene& scene, Transform& transform) = 0;
    virtual void RemoveRootTransform(KorvaScene& scene, Transform& transform) = 0;
    virtual KorvaScene* GetActiveScene() = 0;
    // The newest scene of the manager's list; null when the list is empty or its
    // newest entry is null.
    virtual KorvaScene* GetNewestScene() = 0;
};

// Null until the scene manager installs itself; without it roots join no scene.
void SetSceneRoots(SceneRootsInterface* roots);
SceneRootsInterface* GetSceneRoots();
