/*
 * Resolves slash-separated paths of game object names to transforms and builds such a path from a
 * transform. A global lookup goes through the active game objects, matches the front of the path
 * against a name and hands the remainder to the relative lookup, which consumes one segment per
 * recursive call. A relative lookup that meets a leading slash goes back to the global one, so the
 * two can call each other. One nesting counter covers that whole recursion.
 */
#include "Runtime/Transform/TransformPath.h"

#include <cstring>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kMaxPathNesting = 2000;
int s_PathNesting = 0;

// Counts one running lookup for as long as it lives, so every early return gives its level back.
// Copying is deleted because a copy would decrement without having incremented.
struct PathNestingScope
{
    PathNestingScope() { ++s_PathNesting; }
    ~PathNestingScope() { --s_PathNesting; }
    PathNestingScope(const PathNestingScope&) = delete;
    PathNestingScope& operator=(const PathNestingScope&) = delete;
};

bool IsActive(const Transform& transform)
{
    const GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}
} // namespace

Transform* Transform::FindRelativeTransformWithPath(const char* path, bool activeOnly)
{
    PathNestingScope nesting;
    // The scope above has already counted this call, so 2000 nested calls run and the 2001st
    // returns null.
    if (s_PathNesting > kMaxPathNesting || path == nullptr)
        return nullptr;
    if (*path == '\0')
        return this;

    if (path[0] == '.' && path[1] == '.' && (path[2] == '\0' || path[2] == '/'))
    {
        if (m_Father == nullptr)
            return nullptr;
        // For ".." the father gets an empty path and returns itself; for "../x" it gets "x".
        return m_Father->FindRelativeTransformWithPath(path[2] == '\0' ? path + 2 : path + 3, false);
    }
    if (path[0] == '/')
        return FindGameObjectByPath(path);

    // "arm/hand" gives length 3 and rest "hand". "arm" leaves rest null, while "arm/" leaves it
    // empty, which the recursive call answers with the child itself.
    const char* separator = std::strchr(path, '/');
    const size_t length = separator != nullptr ? static_cast<size_t>(separator - path) : std::strlen(path);
    const char* rest = separator != nullptr ? separator + 1 : nullptr;
    // Children are tried in order; a match whose subtree does not hold the rest
    // gives way to the next match.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        // The active filter covers only this level, because the calls further down pass false.
        if (child == nullptr || (activeOnly && !IsActive(*child)))
            continue;
        const char* name = child->GetName();
        // Comparing lengths first makes this a whole-segment match: a child "ar" does not match
        // "arm/hand".
        if (std::strlen(name) != length || std::memcmp(name, path, length) != 0)
            continue;
        if (rest == nullptr)
            return child;
        if (Transform* found = child->FindRelativeTransformWithPath(rest, false))
            return found;
    }
    return nullptr;
}

Transform* FindTransformInRoot(const char* path, GameObject& gameObject, bool mustBeRoot)
{
    const char* name = gameObject.GetName();
    const size_t length = std::strlen(name);
    if (std::strncmp(path, name, length) != 0)
        return nullptr;
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr || (mustBeRoot && transform->GetParent() != nullptr))
        return nullptr;
    const char* rest = path + length;
    if (*rest == '/')
        ++rest;
    if (*rest == '\0' && gameObject.IsActiveInHierarchy())
        return transform;
    return transform->FindRelativeTransformWithPath(rest, true);
}

Transform* FindGameObjectByPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const bool mustBeRoot = path[0] == '/';
    if (mustBeRoot)
        ++path;
    if (*path == '\0')
        return nullptr;
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    // Each list is a ring closed by its head, which owns no entry here, so the walk ends on coming
    // back to it.
    for (ActiveGameObjectNode* head : {&lists->tagged, &lists->untagged})
    {
        for (ActiveGameObjectNode* node = head->next; node != head; node = node->next)
        {
            if (Transform* found = FindTransformInRoot(path, *node->owner, mustBeRoot))
                return found;
        }
    }
    return nullptr;
}

EngineString CalculateTransformPath(const Transform& transform, const Transform* ancestor)
{
    // The walk below starts at the parent and would never meet the transform itself, so without
    // this test it would run on to the root.
    if (&transform == ancestor)
        return EngineString();
    EngineString path = transform.GetName();
    for (const Transform* t = transform.GetParent(); t != nullptr && t != ancestor; t = t->GetParent())
    {
        EngineString prefix = t->GetName();
        prefix += '/';
        path.insert(0, prefix);
    }
    return path;
}
