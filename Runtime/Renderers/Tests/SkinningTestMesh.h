/*
 * Fills a caller's Mesh with a small fixed shape and keeps the arrays it used, so that a test can
 * compute the expected skinning from the same numbers. Build can be called again on the same
 * shape: weights and bind poses are made anew each time, while positions and normals stay as
 * initialised.
 */
#pragma once

#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"

// The skinning tests' mesh: four vertices with normals, each blended between
// bone 0 and bone 1 (the last vertex's second bone index given), two
// triangles, and two bind poses unless left out.
struct SkinningTestMesh
{
    static constexpr uint32_t kVertexCount = 4;

    std::vector<Vector3f> positions = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.0f}, {-0.5f, 1.0f, 2.0f}, {0.25f, -1.0f, 0.5f}};
    std::vector<Vector3f> normals = {{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.6f, 0.8f, 0.0f}};
    std::vector<BoneInfluence> weights;
    std::vector<Matrix4x4f> bindPoses;

    void Build(Mesh& mesh, bool withBindPoses, int32_t lastBoneIndex = 1)
    {
        mesh.SetVertices(positions.data(), positions.size());
        mesh.SetNormals(normals.data(), normals.size());
        // Bone 0's share; bone 1 takes the rest, so each pair sums to 1. Vertex 0 follows bone 0
        // alone, vertex 1 blends 0.75 with 0.25, and vertex 3 follows bone 1 alone.
        const float first[kVertexCount] = {1.0f, 0.75f, 0.5f, 0.0f};
        weights.assign(kVertexCount, BoneInfluence{});
        for (uint32_t i = 0; i < kVertexCount; ++i)
        {
            weights[i].weight[0] = first[i];
            weights[i].weight[1] = 1.0f - first[i];
            weights[i].boneIndex[0] = 0;
            // The vertex that takes lastBoneIndex gives it a weight of 1.0, so a bad index cannot
            // go unnoticed behind a zero weight.
            weights[i].boneIndex[1] = i == kVertexCount - 1 ? lastBoneIndex : 1;
        }
        mesh.SetBoneWeights(weights.data(), kVertexCount);
        bindPoses.clear();
        if (withBindPoses)
        {
            bindPoses.resize(2);
            bindPoses[0].SetTranslate({-1.0f, 0.0f, 0.0f});
            bindPoses[1].SetTRS({0.5f, -0.25f, 1.0f}, EulerToQuaternion({-0.4f, 0.1f, 0.9f}), {1.0f, 1.0f, 1.0f});
            mesh.SetBindPoses(bindPoses.data(), bindPoses.size());
        }
        const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
        mesh.SetTriangles(triangles, 6, 0, 0, true);
    }
};
