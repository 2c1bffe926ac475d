#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/PhysX/PhysX.h"
#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;
class Mesh;

// Collision data of meshes: extraction with its checks, cooking into kit
// meshes and kit meshes from cooked bytes. Errors are logged once per call
// with the mesh's instance identifier; the caller then has no collision data.
// Cooking shares the kit's cooking object: main thread, or the loading thread
// while the main thread does not cook.

// Transform flag of cooking: the matrix mirrors, so the triangles flip.
constexpr int32_t kCollisionMeshFlipNormals = 0x4;

// The strip's triangles, those with a repeated index left out; odd ones swap
// their first two indices to keep the winding.
void AppendStripTriangles(const uint16_t* strip, size_t count, dynamic_array<uint16_t>& triangles);
size_t CountStripTriangles(const uint16_t* strip, size_t count);

// Merges vertices with exactly equal positions; with duplicates, compacts the
// vertices, fills remap (old index -> new index), rewrites the indices and
// answers true.
bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<int32_t>& remap);

// The positions and triangle indices of a readable mesh, welded.
bool ExtractCollisionMeshData(Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                              dynamic_array<int32_t>& remap);
bool CookCollisionMesh(Mesh& mesh, bool convex, bool inflate, const Matrix4x4f& matrix, int32_t transformFlags,
                       physx::PxOutputStream& stream);
// A kit convex (physx::PxConvexMesh) or triangle mesh (physx::PxTriangleMesh), or null.
void* CreatePhysicsMeshFromMesh(Mesh& mesh, bool convex, bool inflate, const Matrix4x4f& matrix, int32_t transformFlags, float skinWidth);
// The cooked bytes for the target (set: the kit's second platform); freed on failure.
void BakeCollisionMesh(Mesh& mesh, bool convex, bool inflate, bool target, dynamic_array<uint8_t>& output);
// Null data gives no mesh.
void* CreatePhysicsMeshFromBytes(bool convex, const void* data, size_t length);

// The mesh's place for messages: hierarchy path, asset path and name.
std::string GetMeshErrorContext(Mesh& mesh);
// "Mesh asset path \"\"": this system knows no asset paths.
std::string GetMeshAssetPathMessage(Mesh& mesh);
