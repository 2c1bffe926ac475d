#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Services/Meshes.h"

// A mesh module for tests and tvplay: every channel as its setter received
// it and every submesh's indices, kept for the one mesh in use (the state is
// shared by all meshes made). A new mesh is readable and has one empty
// submesh. Main thread, as the mesh services are.
class FakeMeshServices : public MeshServices
{
public:
    struct Channel
    {
        int32_t format = 0;
        int32_t dimension = 0;
        int32_t count = 0;
        std::vector<char> bytes;
    };
    struct IndexSet
    {
        int32_t submesh = 0;
        int32_t topology = 0;
        std::vector<uint32_t> indices;
        bool calculateBounds = false;
    };

    // A stand-in mesh; StartNewMesh resets the submeshes.
    Object* ConstructMesh(MemoryLabel label, ObjectCreationMode mode) override;
    void MeshClear(Object& mesh, bool keepVertexLayout) override;
    bool MeshGetIsReadable(Object& mesh) override;
    int32_t MeshGetSubMeshCount(Object& mesh) override;
    void MeshRecalculateBounds(Object& mesh) override;
    void MeshSetChannel(Object& mesh, int32_t channel, int32_t format, int32_t dimension, const void* data, int32_t count) override;
    // The stored elements in the class the body asks for.
    ScriptingArrayPtr MeshGetChannel(Object& mesh, int32_t channel, int32_t format, int32_t dimension) override;
    MeshVertexLayout MeshGetVertexLayout(Object& mesh) override;
    void MeshGetIndices(Object& mesh, dynamic_array<uint32_t>& out, int32_t submesh) override;
    // Noted in indexSets, and kept as the submesh's indices when it exists
    // (-1 makes the mesh one submesh first).
    void MeshSetIndices(Object& mesh, int32_t submesh, int32_t topology, const uint32_t* indices, int32_t count,
                        bool calculateBounds) override;

    bool readable = true;
    std::map<int32_t, Channel> channels;
    std::vector<std::vector<uint32_t>> submeshes;
    std::vector<IndexSet> indexSets;
    // "clear", "clear keep" and "bounds", in the order asked.
    std::vector<std::string> requests;

protected:
    // What a new mesh starts with: one empty submesh.
    void StartNewMesh();
};

// Installs a FakeMeshServices for its lifetime and the default after it: the
// one install of a test tool (tvplay --fake-meshes).
class ScopedFakeMeshServices
{
public:
    ScopedFakeMeshServices() { SetMeshServices(&m_Services); }
    ~ScopedFakeMeshServices() { SetMeshServices(nullptr); }
    ScopedFakeMeshServices(const ScopedFakeMeshServices&) = delete;
    ScopedFakeMeshServices& operator=(const ScopedFakeMeshServices&) = delete;

    FakeMeshServices& Services() { return m_Services; }

private:
    FakeMeshServices m_Services;
};
