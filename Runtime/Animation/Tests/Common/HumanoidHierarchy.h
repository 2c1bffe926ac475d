#pragma once

#include <string>
#include <vector>

#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vorbelt/Skeleton.h"

namespace animation_test
{
// Every node of the skeleton a transform below root, named N<node>; the
// skeleton's identifiers are set to the nodes' paths (the root's to 0). Gives
// each node's transform, root for node 0.
inline std::vector<Transform*> BuildHumanoidHierarchy(const vorbelt::SkeletonConstant& skeleton, Transform& root)
{
    std::vector<uint32_t> paths(skeleton.m_NodeCount, CRC32Begin());
    std::vector<Transform*> nodes(skeleton.m_NodeCount, &root);
    auto* ids = const_cast<uint32_t*>(skeleton.m_NodeIDs.Get());
    ids[0] = 0;
    for (uint32_t node = 1; node < skeleton.m_NodeCount; ++node)
    {
        const std::string name = "N" + std::to_string(node);
        const auto parent = static_cast<size_t>(skeleton.m_Nodes[node].m_ParentIndex);
        paths[node] = ComputePathHash(paths[parent], name.c_str());
        ids[node] = CRC32End(paths[node]);
        GameObject* bone = CreateGameObjectWithComponents(name.c_str(), "Transform", nullptr);
        bone->GetTransform().SetParent(nodes[parent]);
        nodes[node] = &bone->GetTransform();
    }
    return nodes;
}
} // namespace animation_test
