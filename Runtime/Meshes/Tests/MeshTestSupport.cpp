/*
 * Registers the mesh classes with a probe that logs mesh messages, and gives tests a fixture that
 * makes and destroys their objects. Registration has to come first, since the fixture creates
 * objects of those classes and the callbacks turn mesh messages into strings in the probe's list.
 * The fixture keeps its objects in one list that is destroyed from the back: meshes are appended
 * and users go to the front, so meshes go first.
 */
#include "Runtime/Meshes/Tests/MeshTestSupport.h"

#include <algorithm>

#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Objects/MessageIdentifier.h"

KORVA_IMPLEMENT_OBJECT_CLASS(MeshUserProbe)

void MeshClassesEnvironment::RegisterClasses(ClassRegistry& registry)
{
    RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
    RegisterClassForTest<NamedObject>(registry, NamedObject::kClassID, "NamedObject", true);
    RegisterClassForTest<Mesh>(registry, Mesh::kClassID, "Mesh");
    RegisterClassForTest<Sprite>(registry, Sprite::kClassID, "Sprite");
    RegisterClassForTest<Texture>(registry, Texture::kClassID, "Texture", true);
    RegisterClassForTest<Texture2D>(registry, Texture2D::kClassID, "Texture2D");
    RegisterClassForTest<MeshUserProbe>(registry, MeshUserProbe::kClassID, "MeshUserProbe");
}

void MeshClassesEnvironment::RegisterMessages(MessageHandler& messages)
{
    // The casts in these callbacks hold because they are registered under the probe's own class
    // record.
    messages.RegisterMessageCallback(
        MeshUserProbe::GetClassRecordStatic(), kOnDidModifyMesh,
        [](Object* receiver, int32_t, MessageData&) { static_cast<MeshUserProbe*>(receiver)->received.push_back("OnDidModifyMesh"); },
        nullptr);
    messages.RegisterMessageCallback(
        MeshUserProbe::GetClassRecordStatic(), kOnDidModifyMeshBounds,
        [](Object* receiver, int32_t, MessageData&) { static_cast<MeshUserProbe*>(receiver)->received.push_back("OnDidModifyMeshBounds"); },
        nullptr);
    messages.RegisterMessageCallback(
        MeshUserProbe::GetClassRecordStatic(), kOnDidModifyMeshDelete,
        [](Object* receiver, int32_t, MessageData&) { static_cast<MeshUserProbe*>(receiver)->received.push_back("OnDidModifyMeshDelete"); },
        nullptr);
}

MeshTestBase::MeshTestBase() = default;

MeshTestBase::~MeshTestBase()
{
    // Walking backwards destroys meshes while their users still exist. With mesh A, user U and
    // mesh B made in turn, the list is U, A, B and the order is B, A, U.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroySingleObject(*it);
}

Mesh& MeshTestBase::NewMesh()
{
    Mesh* mesh = NewTestObject<Mesh>();
    m_Objects.push_back(mesh);
    return *mesh;
}

void MeshTestBase::DestroyMesh(Mesh& mesh)
{
    // The pointer has to leave the list first, or the destructor would destroy the mesh a second
    // time.
    m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), static_cast<Object*>(&mesh)), m_Objects.end());
    DestroySingleObject(&mesh);
}

MeshUserProbe& MeshTestBase::NewUser(Mesh& mesh)
{
    MeshUserProbe* user = NewTestObject<MeshUserProbe>();
    m_Objects.insert(m_Objects.begin(), user);
    mesh.AddUser(user->user);
    return *user;
}

Mesh& MeshTestBase::MeshWithSubMeshes(uint32_t vertexCount, const std::vector<std::pair<int32_t, std::vector<uint32_t>>>& subMeshes)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> positions = MeshTestPositions(vertexCount);
    mesh.SetVertices(positions.data(), positions.size());
    // The slots must exist before SetTriangles fills them by index.
    mesh.SetSubMeshCount(static_cast<uint32_t>(subMeshes.size()), false);
    for (size_t i = 0; i < subMeshes.size(); ++i)
    {
        const auto& [topology, indices] = subMeshes[i];
        // A refused submesh fails the test, but the loop and the upload still go on.
        EXPECT_TRUE(mesh.SetTriangles(indices.data(), static_cast<uint32_t>(indices.size()), static_cast<int32_t>(i), topology, true));
    }
    mesh.UploadMeshData();
    return mesh;
}

// A count of 3 gives (0,0,0), (1,2,0), (2,4,0); a count of 0 gives an empty vector.
std::vector<Vector3f> MeshTestPositions(uint32_t count)
{
    std::vector<Vector3f> positions;
    for (uint32_t i = 0; i < count; ++i)
        positions.emplace_back(static_cast<float>(i), static_cast<float>(2 * i), 0.0f);
    return positions;
}
