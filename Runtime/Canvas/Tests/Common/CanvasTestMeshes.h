#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Canvas/CanvasBatch.h"
#include "Runtime/Geometry/Rectf.h"

// Mesh data that the tests build themselves, standing in for what the mesh
// page hands out: flat quads, 4 vertices and 6 indices each, interleaved as
// position (3 floats), then the optional channels.
struct CanvasTestMeshOptions
{
    bool normals = true;
    bool colors = true;
    bool tangents = true;
    // One submesh per quad instead of one over all of them.
    bool subMeshPerQuad = false;
    uint8_t colorBytes[4] = {255, 255, 255, 255};
};

// Count 1, for the caller.
MeshDataView* MakeTestQuads(const std::vector<Rectf>& quads, const CanvasTestMeshOptions& options = {});
// A mesh of vertexCount vertices and indexCount indices in one submesh (all
// indices 0), for batch-size tests.
MeshDataView* MakeTestMeshOfSize(uint32_t vertexCount, uint32_t indexCount);

// A record drawing the mesh data's submeshes with the materials, canvas
// bounds set from the local bounds.
CanvasRendererRecord MakeTestRecord(MeshDataView* data, const std::vector<InstanceID>& materials, const Rectf& rect);

// A flat item for the sort and batch tests, no mesh data.
CanvasDrawItem MakeTestItem(const Rectf& rect, InstanceID material, TextureID texture = 0, uint32_t vertexCount = 4);
