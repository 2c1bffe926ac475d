// A mesh's stored bytes through the stream reader, the swapped reader and the
// converting reader (over the running tree or version 5's, in either byte
// order); each mesh read is then awoken on the null device, its bounds
// recalculated, every submesh set up for a draw, its blend shapes applied at
// weight 100 and its skin run over four identity bones. The bytes sit in a buffer
// of exactly their size, so the sanitizer stops any read past them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Meshes/Fuzz/MeshReadFuzzInput.h"
#include "Runtime/Meshes/MeshSkinning.h"
#include "Runtime/Meshes/MeshTransfer.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
void ExerciseReadMesh(Mesh& mesh)
{
    mesh.AwakeAfterLoad(kDidLoadFromDisk);
    mesh.RecalculateBounds();
    MeshRenderData data = mesh.AcquireRenderData();
    // A mesh that is neither readable nor skinned nor keeping its indices
    // drops them after the upload at awake; its ranges were checked before.
    const bool indicesDropped = !mesh.GetIsReadable() && !mesh.GetKeepIndices() && mesh.GetSharedData().skin.empty();
    for (int32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        MeshBuffers buffers;
        DrawBuffersRange range;
        SetupSubMeshDraw(data, kShaderChannelsAll, i, buffers, range, 0);
        const SubMesh& subMesh = mesh.GetSubMesh(i);
        KORVA_FUZZ_CHECK(static_cast<uint64_t>(subMesh.firstByte) + static_cast<uint64_t>(subMesh.indexCount) * 2 <=
                                 mesh.GetSharedData().indexBuffer.size() ||
                             subMesh.indexCount == 0 || indicesDropped,
                         "a validated submesh stays inside the index buffer");
    }
    Mesh::ReleaseRenderData(data);

    // Blend shapes at weight 100 and a four-bone skin over identity matrices,
    // on packed positions (the skin's own indices, when they fit four bones).
    const uint32_t count = mesh.GetVertexData().GetVertexCount();
    if (count == 0 || mesh.GetVertexData().GetData() == nullptr)
        return;
    std::vector<float> positions(3 * static_cast<size_t>(count));
    mesh.ExtractVertices(reinterpret_cast<Vector3f*>(positions.data()));
    std::vector<float> blended(positions.size());
    const std::vector<float> weights(mesh.GetSharedData().shapeChannels.size(), 100.0f);
    SkinMeshInfo info;
    info.source = reinterpret_cast<const uint8_t*>(positions.data());
    info.sourceStride = info.destinationStride = 12;
    info.vertexCount = count;
    info.blendShapeWeights = weights.data();
    info.blendShapeWeightCount = static_cast<uint32_t>(weights.size());
    info.meshData = &mesh.GetSharedData();
    ApplyBlendShapes(info, reinterpret_cast<uint8_t*>(blended.data()));
    if (mesh.GetSharedData().skin.size() != count || !mesh.VerifyBoneIndices(4))
        return;
    const Matrix4x4f bones[4] = {Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity};
    std::vector<float> skinned(positions.size());
    info.source = reinterpret_cast<const uint8_t*>(blended.data());
    info.destination = reinterpret_cast<uint8_t*>(skinned.data());
    info.bonesPerVertex = 4;
    info.influences = mesh.GetSharedData().skin.data();
    info.boneMatrices = bones;
    SkinVerticesJob(info);
}
} // namespace

KORVA_FUZZ_ENTRY(MeshReadFuzzer)(const uint8_t* data, size_t size)
{
    static const bool s_Started = []
    {
        RunObjectModelStartup(
            [](ClassRegistry& registry)
            {
                RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
                RegisterClassForTest<NamedObject>(registry, NamedObject::kClassID, "NamedObject", true);
                RegisterClassForTest<Mesh>(registry, Mesh::kClassID, "Mesh");
            });
        RegisterDefaultTypeConverters();
        InitializeNullGfxDevice();
        return true;
    }();
    (void)s_Started;
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const std::vector<uint8_t> bytes(data + 1, data + size);
    for (int32_t reader = 0; reader < 3; ++reader)
    {
        Mesh* mesh = NewTestObject<Mesh>();
        ReadStoredMesh(*mesh, bytes.data(), bytes.size(), reader, selector);
        ExerciseReadMesh(*mesh);
        DestroySingleObject(mesh);
    }
    return 0;
}
