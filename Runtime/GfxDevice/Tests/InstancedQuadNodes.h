#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/MeshNodeBatching.h"

// Render nodes of one quad mesh (6 indices over 4 vertices a submesh, submesh
// n starting at index byte 12 n) with the buffers given, for instanced runs;
// remembers which nodes had their buffers set up.
class InstancedQuadNodes : public MeshNodeBatchSource
{
public:
    const MeshBatchNode& GetNode(int32_t node) override { return nodes[static_cast<size_t>(node)]; }
    bool SetupMeshBuffers(int32_t node, uint32_t, MeshBuffers& out, uint32_t& available) override
    {
        setups.push_back(node);
        out = buffers;
        available = 1;
        return true;
    }
    MeshBatchSubMesh GetSubMesh(int32_t node) override
    {
        MeshBatchSubMesh sub;
        sub.firstIndexByte = static_cast<uint32_t>(nodes[static_cast<size_t>(node)].subMesh) * 12;
        sub.indexCount = 6;
        sub.vertexCount = 4;
        return sub;
    }
    const BatchVertexSource* GetVertices(int32_t) override { return nullptr; }
    const uint16_t* GetIndices(int32_t) override { return nullptr; }
    ThreadSharedObject* GetSharedMeshData(int32_t) override { return nullptr; }
    // Instanced runs never draw a node by itself.
    void DrawNode(int32_t) override { ++drawnAlone; }

    std::vector<MeshBatchNode> nodes;
    MeshBuffers buffers;
    std::vector<int32_t> setups;
    int drawnAlone = 0;
};
