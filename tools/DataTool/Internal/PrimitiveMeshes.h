#pragma once

#include <cstdint>

class Mesh;

// The built-in mesh rows of the default resources, made here: positions,
// normals, one set of texture coordinates and one triangle submesh each.
// Shapes are centred at the origin, y up, one unit across (the plane ten,
// cylinder and capsule two high), each triangle wound so that (b - a) x
// (c - a) points out of the shape. False for an identifier that is no
// built-in mesh.
bool MakeBuiltinMesh(int64_t localIdentifier, Mesh& mesh);
