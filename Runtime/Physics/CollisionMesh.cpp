/*
 * Turns meshes into cooked collision data and cooked data into kit meshes.
 * ExtractCollisionMeshData checks the source, flattens its submeshes into one welded triangle
 * list, and CookCollisionMesh hands that to the kit's cooker. CreatePhysicsMeshFromMesh reads the
 * cooked stream back into a kit mesh at once, while BakeCollisionMesh keeps the bytes, which
 * CreatePhysicsMeshFromBytes can load without cooking. The cooker is one shared object, so the two
 * functions that change its parameters put the old ones back before they return.
 */
#include "Runtime/Physics/CollisionMesh.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "Runtime/Lifecycle/ObjectQueries.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/PhysicsAdapters.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Strings/Format.h"

namespace
{
// The table is indexed by the topology value, so its order must follow those values; a value
// outside 0 to 5 gets the fallback name.
const char* CollisionMeshTopologyName(int32_t topology)
{
    static const char* const kNames[] = {"Triangles", "TriangleStrip", "Quads", "Lines", "LineStrip", "Points"};
    return topology >= 0 && topology < 6 ? kNames[topology] : "Unknown type";
}

void CollisionMeshError(Mesh& mesh, const std::string& text)
{
    LogMessage((text + " " + GetMeshErrorContext(mesh)).c_str(), mesh.GetInstanceID(), __FILE__, __LINE__, kLogModeError);
}

// Hashes the same bit patterns that the equality below compares, so equal keys always have equal
// hashes. Hashing float values while comparing bits, or the reverse, could break that.
struct CollisionMeshPositionHash
{
    size_t operator()(const Vector3f& v) const
    {
        uint32_t words[3];
        std::memcpy(words, &v, sizeof(words));
        return (size_t(words[0]) * 73856093u) ^ (size_t(words[1]) * 19349663u) ^ (size_t(words[2]) * 83492791u);
    }
};

struct CollisionMeshPositionEqual
{
    // Bitwise, so that 0 and -0 stay apart and every NaN pattern is itself.
    bool operator()(const Vector3f& a, const Vector3f& b) const { return std::memcmp(&a, &b, sizeof(Vector3f)) == 0; }
};

// Restores the cooking parameters on every way out.
class CookingParamsScope
{
public:
    // Takes its copy on construction, so the scope must be opened before setParams is called.
    explicit CookingParamsScope(physx::PxCooking& cooking) : m_Cooking(cooking), m_Saved(cooking.getParams()) {}
    ~CookingParamsScope() { m_Cooking.setParams(m_Saved); }
    CookingParamsScope(const CookingParamsScope&) = delete;
    CookingParamsScope& operator=(const CookingParamsScope&) = delete;
    physx::PxCookingParams Copy() const { return m_Saved; }

private:
    physx::PxCooking& m_Cooking;
    physx::PxCookingParams m_Saved;
};
} // namespace

// Counts what AppendStripTriangles would append, skipping windows with a repeated index. The strip
// 0 1 2 2 3 has three windows, of which only the first is a triangle.
size_t CountStripTriangles(const uint16_t* strip, size_t count)
{
    size_t triangles = 0;
    // Written as i + 2 < count because count - 2 would wrap around for strips shorter than two.
    for (size_t i = 0; i + 2 < count; ++i)
    {
        const uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a != b && b != c && a != c)
            ++triangles;
    }
    return triangles;
}

void AppendStripTriangles(const uint16_t* strip, size_t count, dynamic_array<uint16_t>& triangles)
{
    for (size_t i = 0; i + 2 < count; ++i)
    {
        const uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || b == c || a == c)
            continue;
        // Every second window of a strip has reversed winding, so its first two corners are
        // swapped: 0 1 2 3 gives (0, 1, 2) and (2, 1, 3). The parity is that of the strip
        // position, not of the triangles appended, so skipped windows do not upset it.
        const bool odd = (i & 1) != 0;
        triangles.push_back(odd ? b : a);
        triangles.push_back(odd ? a : b);
        triangles.push_back(c);
    }
}

// Merges vertices with identical bits in place and redirects the indices. Positions A B A C give
// the table 0 1 0 2, three vertices remain, and index 3 becomes 2. Returns false if nothing was
// merged, and then vertices, indices and remap are untouched.
bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<int32_t>& remap)
{
    std::unordered_map<Vector3f, int32_t, CollisionMeshPositionHash, CollisionMeshPositionEqual> first;
    first.reserve(vertices.size());
    dynamic_array<int32_t> table(MemLabel::TempAlloc);
    table.resize_uninitialized(vertices.size());
    size_t unique = 0;
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        // For a position seen before, emplace inserts nothing and returns the earlier entry, so
        // the first occurrence decides the new index.
        auto [place, inserted] = first.emplace(vertices[i], static_cast<int32_t>(unique));
        table[i] = place->second;
        // unique never exceeds i, so this write cannot overwrite a vertex that is still to be
        // read.
        if (inserted)
            vertices[unique++] = vertices[i];
    }
    if (unique == vertices.size())
        return false;
    vertices.resize_initialized(unique, Vector3f());
    // Has one entry for each original vertex, giving its place in the shortened array.
    remap.resize_uninitialized(table.size());
    for (size_t i = 0; i < table.size(); ++i)
        remap[i] = table[i];
    // A new index is never larger than the old one, so it still fits 16 bits. An index beyond the
    // original vertices is left unchanged.
    for (uint16_t& index : indices)
        if (index < table.size())
            index = static_cast<uint16_t>(table[index]);
    return true;
}

std::string GetMeshAssetPathMessage(Mesh&)
{
    return "Mesh asset path \"\"";
}

std::string GetMeshErrorContext(Mesh& mesh)
{
    const EngineString path = GetSceneHierarchyPathMessage(&mesh);
    return std::string(path.c_str()) + ", " + GetMeshAssetPathMessage(mesh) + " Mesh name \"" + mesh.GetName() + "\"";
}

// Fills vertices, indices and, if vertices were merged, remap. A mesh without vertices fails
// silently; the other failures log an error against the mesh. After a failure the arrays may be
// partly filled and must not be used.
bool ExtractCollisionMeshData(Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                              dynamic_array<int32_t>& remap)
{
    const uint32_t vertexCount = mesh.GetVertexData().GetVertexCount();
    if (vertexCount == 0)
        return false;
    if (!mesh.GetIsReadable())
    {
        CollisionMeshError(mesh, "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible.");
        return false;
    }
    vertices.resize_initialized(vertexCount, Vector3f());
    mesh.ExtractVertices(vertices.data());
    // One NaN or infinite coordinate rejects the whole mesh before any of it reaches welding or
    // the cooker.
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const Vector3f& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        {
            CollisionMeshError(
                mesh, Format("Failed extracting collision mesh because vertex at index %i contains a non-finite value (%f, %f, %f).",
                             static_cast<int>(i), v.x, v.y, v.z)
                          .c_str());
            return false;
        }
    }
    indices.clear();
    // All submeshes go into the same list, and a single one that is empty or of an unsupported
    // topology fails the mesh.
    for (int32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& subMesh = mesh.GetSubMesh(s);
        const uint16_t* data = mesh.GetSubMeshIndexPointer(s);
        if (data == nullptr || subMesh.indexCount == 0)
        {
            CollisionMeshError(mesh, Format("Failed getting triangles. Submesh %u has no indices.", static_cast<unsigned>(s)).c_str());
            return false;
        }
        if (subMesh.topology == 0)
            for (uint32_t i = 0; i < subMesh.indexCount; ++i)
                indices.push_back(data[i]);
        else if (subMesh.topology == 1)
            AppendStripTriangles(data, subMesh.indexCount, indices);
        else
        {
            std::string text =
                Format("Failed to extract collision data: Submesh %u uses unsupported primitive type \"%s\". Please use either "
                       "\"%s\" or \"%s\".",
                       static_cast<unsigned>(s), CollisionMeshTopologyName(subMesh.topology), "TriangleStrip", "Triangles")
                    .c_str();
            // Quads get an extra hint, since an import setting can cause them.
            if (subMesh.topology == 2)
                text += " Please make sure you have unchecked \"Keep Quads\" on your model's Import Settings.";
            CollisionMeshError(mesh, text);
            return false;
        }
    }
    // The result is not needed: a mesh without duplicates is just as usable.
    WeldVertices(vertices, indices, remap);
    return true;
}

// Writes the cooked mesh to the stream under the cooker's present parameters, so callers set skin
// width or platform beforehand.
bool CookCollisionMesh(Mesh& mesh, bool convex, bool inflate, const Matrix4x4f& matrix, int32_t transformFlags,
                       physx::PxOutputStream& stream)
{
    using namespace physx;
    PxCooking* cooking = GetPhysicsKitObjects().cooking;
    if (cooking == nullptr)
        return false;
    dynamic_array<Vector3f> vertices(MemLabel::TempAlloc);
    dynamic_array<uint16_t> indices(MemLabel::TempAlloc);
    dynamic_array<int32_t> remap(MemLabel::TempAlloc);
    if (!ExtractCollisionMeshData(mesh, vertices, indices, remap))
        return false;
    // With no flags set the matrix is ignored. The welded vertices are transformed, so each
    // distinct position is multiplied once.
    if (transformFlags != 0)
        for (Vector3f& v : vertices)
            v = matrix.MultiplyVector3(v);
    if (!convex)
    {
        PxTriangleMeshDesc desc;
        desc.points.count = static_cast<PxU32>(vertices.size());
        desc.points.stride = sizeof(Vector3f);
        desc.points.data = vertices.data();
        desc.triangles.count = static_cast<PxU32>(indices.size() / 3);
        desc.triangles.stride = 3 * sizeof(uint16_t);
        desc.triangles.data = indices.data();
        // Must match the uint16_t index array; without the flag the kit would read the indices as
        // 32-bit values.
        desc.flags = PxMeshFlag::e16_BIT_INDICES;
        // Turns the facing through a flag, so the index order stays as extracted.
        if ((transformFlags & kCollisionMeshFlipNormals) != 0)
            desc.flags |= PxMeshFlag::eFLIPNORMALS;
        return cooking->cookTriangleMesh(desc, stream);
    }
    // The hull is computed from the points alone and the triangles are not passed on, yet
    // extraction still demands valid submeshes.
    PxConvexMeshDesc desc;
    desc.points.count = static_cast<PxU32>(vertices.size());
    desc.points.stride = sizeof(Vector3f);
    desc.points.data = vertices.data();
    desc.flags = PxConvexFlag::eCOMPUTE_CONVEX;
    // Inflation works with the skin width in the cooking parameters, which
    // CreatePhysicsMeshFromMesh sets; BakeCollisionMesh uses the one already there.
    if (inflate)
        desc.flags |= PxConvexFlag::eINFLATE_CONVEX;
    desc.vertexLimit = 256;
    // Only a failed convex cook is logged here; a failed triangle cook just returns false.
    const bool cooked = cooking->cookConvexMesh(desc, stream);
    if (!cooked)
        LogMessage(
            Format("Failed to create Convex Mesh from source mesh \"%s\". Source mesh is likely have too many smooth surface regions. "
                   "Please reduce the surface smoothness of the source mesh. Alternatively turn on Inflate Mesh and increase the "
                   "Skin Width sufficiently for this mesh.",
                   mesh.GetName()),
            mesh.GetInstanceID(), __FILE__, __LINE__, kLogModeError);
    return cooked;
}

// The pointer is a PxConvexMesh if convex is true and a PxTriangleMesh otherwise, so the caller
// must cast it back by the same flag. Null means that the kit is absent or that cooking or
// creation failed.
void* CreatePhysicsMeshFromMesh(Mesh& mesh, bool convex, bool inflate, const Matrix4x4f& matrix, int32_t transformFlags, float skinWidth)
{
    PhysicsKitObjects& kit = GetPhysicsKitObjects();
    if (kit.physics == nullptr || kit.cooking == nullptr)
        return nullptr;
    Physics::MemoryStream stream(nullptr, 0);
    CookingParamsScope saved(*kit.cooking);
    physx::PxCookingParams params = saved.Copy();
    params.skinWidth = skinWidth;
    kit.cooking->setParams(params);
    if (!CookCollisionMesh(mesh, convex, inflate, matrix, transformFlags, stream))
        return nullptr;
    // Reads from the buffer of the first stream, which therefore has to outlive the reader.
    Physics::MemoryStream reader(const_cast<uint8_t*>(stream.GetBuffer()), stream.GetWrittenLength());
    if (convex)
        return kit.physics->createConvexMesh(reader);
    return kit.physics->createTriangleMesh(reader);
}

void BakeCollisionMesh(Mesh& mesh, bool convex, bool inflate, bool target, dynamic_array<uint8_t>& output)
{
    PhysicsKitObjects& kit = GetPhysicsKitObjects();
    // Without a cooker the output keeps its former content, unlike after a failed cook, which
    // empties it.
    if (kit.cooking == nullptr)
        return;
    CookingParamsScope saved(*kit.cooking);
    physx::PxCookingParams params = saved.Copy();
    params.targetPlatform = target ? static_cast<physx::PxPlatform::Enum>(2) : static_cast<physx::PxPlatform::Enum>(0);
    kit.cooking->setParams(params);
    Physics::MemoryStream stream(nullptr, 0);
    if (CookCollisionMesh(mesh, convex, inflate, Matrix4x4f::identity, 0, stream))
        output.assign(stream.GetBuffer(), stream.GetBuffer() + stream.GetWrittenLength());
    else
        output = dynamic_array<uint8_t>(output.get_memory_label());
}

// The convex flag must be the one the bytes were cooked with, as it alone decides how they are
// read.
void* CreatePhysicsMeshFromBytes(bool convex, const void* data, size_t length)
{
    physx::PxPhysics* physics = GetPhysicsKit();
    // An uninitialised buffer is no cooked mesh.
    if (physics == nullptr || data == nullptr || length > UINT32_MAX)
        return nullptr;
    // The stream length is 32 bits wide, hence the limit above: a length of 4294967296 would be
    // cut to 0 by this cast.
    Physics::MemoryStream stream(const_cast<void*>(data), static_cast<uint32_t>(length));
    if (convex)
        return physics->createConvexMesh(stream);
    return physics->createTriangleMesh(stream);
}
