#pragma once

#include <string>
#include <vector>

#include "Runtime/GfxDevice/Geometry/Tests/GeometryTestDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

// An object that uses meshes and notes the messages they send it.
class MeshUserProbe : public NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(MeshUserProbe, NamedObject)

public:
    static constexpr int32_t kClassID = 1901;
    MeshUserProbe(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode), user(this) {}

    MeshUser user;
    std::vector<std::string> received;
};

// A listener that notes its two notifications.
class MeshListenerProbe : public MeshListener
{
public:
    void OnMeshDestroyed(Mesh&) override { received.push_back("destroyed"); }
    void OnMeshChanged(Mesh&) override { received.push_back("changed"); }
    std::vector<std::string> received;
};

// The mesh classes with the probe and its message handlers, once per program.
class MeshClassesEnvironment : public ClassSetupEnvironment
{
protected:
    void RegisterClasses(ClassRegistry& registry) override;
    void RegisterMessages(MessageHandler& messages) override;
};

// Per test: the environment, the device and format cache, and a new mesh.
class MeshTestBase : public ::testing::Test
{
protected:
    MeshTestBase();
    ~MeshTestBase() override;

    Mesh& NewMesh();
    // Destroys a mesh NewMesh made before the fixture ends.
    void DestroyMesh(Mesh& mesh);
    MeshUserProbe& NewUser(Mesh& mesh);
    GeometryTestDevice& Device() { return m_Scope.Device(); }

    // A mesh of count vertices at (i, 2i, 0), uploaded with the given submeshes
    // ({topology, indices} each).
    Mesh& MeshWithSubMeshes(uint32_t vertexCount, const std::vector<std::pair<int32_t, std::vector<uint32_t>>>& subMeshes);

private:
    ScopedGeometryTestDevice m_Scope;
    std::vector<Object*> m_Objects;
};

std::vector<Vector3f> MeshTestPositions(uint32_t count);
