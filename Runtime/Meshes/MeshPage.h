#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Services/Meshes.h"

class Mesh;

// The mesh and sprite members of the mesh services over real meshes and
// sprites; an object of another kind answers as the default does. The
// renderer members keep the default answers here: the renderers' page derives from this one,
// so one page answers the whole interface. Main thread.
class MeshPage : public MeshServices
{
public:
    Object* ConstructMesh(MemoryLabel label, ObjectCreationMode mode) override;
    void MeshClear(Object& mesh, bool keepVertexLayout) override;
    bool MeshGetIsReadable(Object& mesh) override;
    int32_t MeshGetSubMeshCount(Object& mesh) override;
    void MeshRecalculateBounds(Object& mesh) override;
    void MeshSetChannel(Object& mesh, int32_t channel, int32_t format, int32_t dimension, const void* data, int32_t count) override;
    ScriptingArrayPtr MeshGetChannel(Object& mesh, int32_t channel, int32_t format, int32_t dimension) override;
    MeshVertexLayout MeshGetVertexLayout(Object& mesh) override;
    MeshDataView* MeshAcquireDataView(Object& mesh) override;
    const char* MeshGetName(Object& mesh) override;
    void MeshGetIndices(Object& mesh, dynamic_array<uint32_t>& out, int32_t submesh) override;
    void MeshSetIndices(Object& mesh, int32_t submesh, int32_t topology, const uint32_t* indices, int32_t count,
                        bool calculateBounds) override;
    // The static vertex formats, once the format cache exists.
    void InitializeStaticVertexFormats() override;

    // The sprite members over real sprites.
    SpriteRenderDataInfo SpriteGetRenderData(Object& sprite) override;
    bool SpriteGetPacked(Object& sprite) override;
    SpriteVector4 GetSpriteInnerUV(Object& sprite) override;
    SpriteVector4 GetSpriteOuterUV(Object& sprite) override;
    SpriteVector4 GetSpritePadding(Object& sprite) override;
    Rectf SpriteGetRect(Object& sprite) override;
    float SpriteGetPixelsPerUnit(Object& sprite) override;
    SpriteVector4 SpriteGetBorder(Object& sprite) override;
};

// The mesh behind an object a script holds, or null for another kind.
Mesh* AsMesh(Object& object);

// A new managed array of the values, elements of the class (the managed
// 32-bit integer), 4 bytes each; length 0 for no values.
ScriptingArrayPtr CreateScriptingIntArray(const dynamic_array<uint32_t>& values, ScriptingClassPtr int32Class);
