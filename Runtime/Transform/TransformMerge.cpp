#include "Runtime/Transform/TransformMerge.h"

#include <algorithm>

#include "Runtime/Objects/ClassRecord.h"
#include "Runtime/Transform/RectTransformHooks.h"
#include "Runtime/Transform/SceneRoots.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

void MergeTransformInto(Transform& source, Transform& destination, bool copyPose)
{
    if (&source == &destination)
        return;
    // Stored data may list one transform of a game object under the other; the
    // destination then starts from source's place instead.
    if (destination.m_Father == &source)
    {
        Transform::TransformList& children = source.m_Children;
        Transform** found = std::find(children.begin(), children.end(), &destination);
        if (found != children.end())
        {
            std::copy(found + 1, children.end(), found);
            children.pop_back();
        }
        destination.m_Father = nullptr;
    }

    // At load both trees may still hold the links their files gave (a child
    // that could not be loaded, a loop): they are repaired before a hierarchy
    // is built over them, as the first transform to wake would.
    for (Transform* transform : {&source, &destination})
    {
        if (transform->m_Hierarchy == nullptr)
            transform->RepairLoadedLinks();
    }
    source.EnsureHierarchy();
    destination.EnsureHierarchy();
    const Vector3f position = source.GetLocalPosition();
    const Quaternionf rotation = source.GetLocalRotation();
    const Vector3f scale = source.GetLocalScale();
    TransformHierarchy::WriteBackLocalTRS(source);

    SceneRootsInterface* roots = GetSceneRoots();
    KorvaScene* sourceScene = source.GetScene();
    if (sourceScene != nullptr && sourceScene != destination.GetScene())
    {
        destination.LeaveScene();
        if (roots != nullptr && !destination.IsInRootList())
            roots->AddRootTransform(*sourceScene, destination);
    }

    if (Transform* father = source.m_Father)
    {
        source.m_Father = nullptr;
        Transform** place = std::find(father->m_Children.begin(), father->m_Children.end(), &source);
        if (place != father->m_Children.end())
        {
            if (destination.m_Father != nullptr)
            {
                std::copy(place + 1, father->m_Children.end(), place);
                father->m_Children.pop_back();
            }
            else
            {
                destination.LeaveScene();
                *place = &destination;
                destination.m_Father = father;
            }
        }
    }

    for (Transform* child : source.m_Children)
    {
        // A child that is the destination or one of its ancestors would close a cycle.
        if (child == nullptr || destination.IsChildOf(*child) || destination.FindChild(child) != destination.m_Children.end())
            continue;
        child->m_Father = &destination;
        destination.m_Children.push_back(child);
    }
    source.m_Children = Transform::TransformList(source.m_Children.get_memory_label());

    TransformHierarchy::CreateForRoot(destination);

    if (copyPose)
    {
        destination.SetLocalPositionWithoutNotification(position);
        destination.SetLocalRotationWithoutNotification(rotation);
        destination.SetLocalScaleWithoutNotification(scale);
        const RectTransformHooks* rect = GetRectTransformHooks();
        if (rect != nullptr && rect->rectTransformClass != nullptr && destination.IsDerivedFrom(*rect->rectTransformClass))
            rect->setAnchoredPositionWithoutNotification(destination, Vector2f(position.x, position.y));
    }
}
