/*
 * Builds a mesh of separate quads entirely in code, ready for a renderer to use. The object is
 * created and woken first, then all corners are gathered and set in one call, and the index lists
 * follow, since they refer to those vertices. The caller destroys the mesh through the identifier
 * it finds in made.
 */
#pragma once

#include <vector>

#include "Runtime/Curves/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectFactory.h"

// A mesh of square quads of the half side around the centres, one triangle
// submesh each, with the quads' vertex colours when colours are given; its
// identifier is appended to made.
inline Mesh& MakeQuadsMesh(const std::vector<Vector3f>& centres, float half, const std::vector<ColorRGBA32>& colors,
                           std::vector<InstanceID>& made)
{
    auto* mesh = static_cast<Mesh*>(Object::AllocateAndAssignInstanceID(ProduceObject<Mesh>(MemLabel::BaseObject, kCreateObjectDefault)));
    mesh->ResetToDefaults();
    mesh->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    made.push_back(mesh->GetInstanceID());
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> vertexColors;
    for (size_t q = 0; q < centres.size(); ++q)
    {
        for (Vector3f corner : {Vector3f(-half, -half, 0), Vector3f(half, -half, 0), Vector3f(half, half, 0), Vector3f(-half, half, 0)})
        {
            positions.push_back(corner + centres[q]);
            // Colour q is repeated for its four corners, so a list that is not empty needs an
            // entry for each centre.
            if (!colors.empty())
                vertexColors.push_back(colors[q]);
        }
    }
    mesh->SetVertices(positions.data(), positions.size());
    if (!colors.empty())
        mesh->SetColors32(vertexColors.data(), vertexColors.size());
    mesh->SetSubMeshCount(static_cast<uint32_t>(centres.size()), false);
    for (size_t q = 0; q < centres.size(); ++q)
    {
        // Quad 2 owns vertices 8 to 11 and draws 8, 9, 10 and 8, 10, 11.
        const uint32_t b = static_cast<uint32_t>(q * 4);
        const uint32_t indices[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        mesh->SetTriangles(indices, 6, static_cast<int32_t>(q), kPrimitiveTriangles, true);
    }
    return *mesh;
}
