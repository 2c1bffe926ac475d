// A mesh's stored bytes through the stream reader, the swapped reader and the
// converting reader (over the running tree or version 5's, in either byte
// order); each mesh read is then awoken on the null device, its bounds
// recalculated and every submesh set up for a draw. The bytes sit in a buffer
// of exactly their size, so the sanitizer stops any read past them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Meshes/Fuzz/MeshReadFuzzInput.h"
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
    for (int32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        MeshBuffers buffers;
        DrawBuffersRange range;
        SetupSubMeshDraw(data, kShaderChannelsAll, i, buffers, range, 0);
        const SubMesh& subMesh = mesh.GetSubMesh(i);
        KORVA_FUZZ_CHECK(static_cast<uint64_t>(subMesh.firstByte) + static_cast<uint64_t>(subMesh.indexCount) * 2 <=
                             mesh.GetSharedData().indexBuffer.size() ||
                             subMesh.indexCount == 0,
                         "a validated submesh stays inside the index buffer");
    }
    Mesh::ReleaseRenderData(data);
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
