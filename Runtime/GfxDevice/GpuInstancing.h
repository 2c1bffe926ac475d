#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/MeshNodeBatching.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Geometry/MeshBuffers.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"

class GfxDevice;
class GpuProgramParameters;
class ShaderPropertySheet;

// The names instanced programs read, made once at start-up (queued until the
// property-name registry exists), and the identity that stands in for a
// missing matrix.
struct InstancingPropertyIDs
{
    FastPropertyName drawCallInfo;
    FastPropertyName objectToWorldArray;
    FastPropertyName worldToObjectArray;
    FastPropertyName baseInstanceID;
    FastPropertyName lodFadeArray;
    Matrix4x4f identity;
};
const InstancingPropertyIDs& GetInstancingPropertyIDs();

// Kinds of the layout's properties.
enum InstancingPropertyKind : uint8_t
{
    // Read by the program outside instanced buffers.
    kInstancingNotInstanced = 0,
    kInstancingFloat = 1,
    kInstancingVector = 2,
    kInstancingMatrix = 3,
};

struct InstancingProperty
{
    int32_t id;
    uint8_t kind;
};

// What instancing needs of a shader pass: which per-instance arrays its
// programs declare and how many instances one draw may index.
class InstancingLayout
{
public:
    // From the six stages' parameters (null stages are skipped).
    void Build(const GpuProgramParameters* const stages[kShaderStageCount]);
    void Reset();

    bool IsInstanced() const { return instanceLimit != 0; }
    // The property's kind, or -1 when the pass does not read it.
    int32_t FindKind(int32_t id) const;

    // The smallest array of the instanced buffers; 0 when the pass is not
    // instanced. Never above what a property sheet's array can hold.
    int32_t instanceLimit = 0;
    uint8_t hasObjectToWorld = 0;
    uint8_t hasWorldToObject = 0;
    uint8_t hasLODFade = 0;
    // The sheet range the program's LOD fade array is read from: floats, or
    // vectors whose first component carries the value.
    uint8_t lodFadeKind = kInstancingFloat;
    // Sorted by id, one entry an id; the three arrays above are not listed.
    dynamic_array<InstancingProperty> properties{MemLabel::GfxDevice};
    int32_t instancedPropertyCount = 0;
    int32_t bytesPerInstance = 0;
};

// Whether a renderer's own sheet lets it be drawn instanced: plain float,
// vector and matrix values only, each of the kind the pass's instanced array
// has; values the pass does not read are allowed.
bool IsInstancingCompatibleSheet(const InstancingLayout& layout, const ShaderPropertySheet& sheet);

// The LOD fade value as instanced programs read it: a fading-in value in
// steps of 1/16 below 1, a fading-out (negative) value made positive.
float PackLODFade(float fade);

// Draws the nodes [first, first + count) of one mesh, material and pass as
// instanced draws: one per run of the same static batch and submesh, and
// never more instances than the layout's limit per property sheet.
void RenderInstancedNodes(GfxDevice& device, const InstancingLayout& layout, MeshNodeBatchSource& nodes, int32_t first, int32_t count,
                          uint32_t channels);

// A command buffer's instanced mesh draw: the mesh's buffers, the submesh and
// the material whose values fill what the property block does not hold.
struct InstancedMeshDraw
{
    MeshBuffers buffers;
    MeshBatchSubMesh subMesh;
    const ShaderPropertySheet* material = nullptr;
};

// Draws instanceCount instances with the given world matrices; the block's
// arrays give per-instance values (instances past an array's end take the
// material's value).
void DrawMeshInstancedCommand(GfxDevice& device, const InstancingLayout& layout, const InstancedMeshDraw& draw, const Matrix4x4f* matrices,
                              int32_t instanceCount, const ShaderPropertySheet* block, uint32_t channels);

// Whether the device draws instanced, cached from the caps at start-up and
// refreshed whenever they change.
bool IsGpuInstancingAvailable();
// Reads the caps again; the caps-changed callback.
void RefreshGpuInstancingAvailable();
// Registers and removes that callback (done by the start-up registration).
void InitializeGpuInstancing();
void CleanupGpuInstancing();
