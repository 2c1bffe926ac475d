// Internal calls of KorvaEngine.Mesh: meshes made by scripts, their vertex
// channels, indices, submeshes and bounds, and the access errors the managed
// side reports through them. The meshes are the mesh module's, reached
// through MeshServices.

#include <cstring>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Meshes/MeshPage.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/ConstructedObjects.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Strings/Format.h"

struct KorvaEngine_Mesh;
struct System_Array;

namespace
{
// The managed channel numbers and the names messages give them.
constexpr const char* kMeshChannelNames[MeshVertexLayout::kChannelCount] = {"vertices", "normals", "colors", "uv",
                                                                            "uv2",      "uv3",     "uv4",    "tangents"};
constexpr int32_t kMeshColorChannelNumber = 2;
constexpr int32_t kMeshTriangleTopology = 0;
constexpr uint32_t kMeshIndexSize = sizeof(uint32_t);

constexpr int32_t kMeshCantAccessLogLine = 80;
constexpr int32_t kMeshCantAccessIndicesLogLine = 93;
constexpr int32_t kMeshBadSubmeshTrianglesLogLine = 106;
constexpr int32_t kMeshBadSubmeshIndicesLogLine = 119;
constexpr int32_t kMeshRecalculateBoundsLogLine = 499;

bool IsMeshChannel(int32_t channel)
{
    return channel >= 0 && channel < MeshVertexLayout::kChannelCount;
}

// The bytes of count elements of elementSize must lie inside the array: the
// mesh module reads them without knowing the array. A negative count, or one
// past the array's end, raises and nothing is set.
void CheckMeshArrayHolds(ScriptingArrayPtr array, int32_t count, uint64_t elementSize)
{
    if (count < 0 || static_cast<uint64_t>(count) * elementSize > korva::bindings::ScriptingArrayDataSize(array))
        RaiseArgumentException("The array is too small for the %d elements given.", count);
}
} // namespace

namespace korva::icalls::KorvaEngine::Mesh
{
void Internal_Create(KorvaEngine_Mesh* mono)
{
    ::Object* mesh = GetMeshServices().ConstructMesh(MemLabel::BaseObject, kCreateObjectDefault);
    if (mesh == nullptr)
        return;
    bindings::RegisterConstructedObject(*mesh);
    bindings::BindAndAwakeConstructedObject(bindings::AsScriptingObject(mono), *mesh);
}

void Clear(KorvaEngine_Mesh* self, int32_t keepVertexLayout)
{
    GetMeshServices().MeshClear(bindings::ResolveNativeObject<::Object>(self), keepVertexLayout != 0);
}

int32_t get_canAccess(KorvaEngine_Mesh* self)
{
    return bindings::BooleanResult(GetMeshServices().MeshGetIsReadable(bindings::ResolveNativeObject<::Object>(self)));
}

int32_t get_subMeshCount(KorvaEngine_Mesh* self)
{
    return GetMeshServices().MeshGetSubMeshCount(bindings::ResolveNativeObject<::Object>(self));
}

void PrintErrorCantAccessMesh(KorvaEngine_Mesh* self, int32_t channel)
{
    const ::Object& mesh = bindings::ResolveNativeObject<::Object>(self);
    // Only the managed side calls this, with a channel of its enumeration; any
    // other number still names something rather than reading past the names.
    const char* channelName = IsMeshChannel(channel) ? kMeshChannelNames[channel] : "unknown channel";
    LogMessage(Format("Not allowed to access %s on mesh '%s'", channelName, mesh.GetName()), 0, "", kMeshCantAccessLogLine, kLogModeError);
}

void PrintErrorCantAccessMeshForIndices(KorvaEngine_Mesh* self)
{
    const ::Object& mesh = bindings::ResolveNativeObject<::Object>(self);
    LogMessage(Format("Not allowed to access triangles/indices on mesh '%s'", mesh.GetName()), 0, "", kMeshCantAccessIndicesLogLine,
               kLogModeError);
}

// These two never raise: the entry names the mesh when there is one.
void PrintErrorBadSubmeshIndexTriangles(KorvaEngine_Mesh* self)
{
    const ::Object* mesh = bindings::ReadOptionalNativeObject<::Object>(self);
    LogMessage("Failed getting triangles. Submesh index is out of bounds.", 0, "", kMeshBadSubmeshTrianglesLogLine, kLogModeError,
               mesh != nullptr ? mesh->GetInstanceID() : 0);
}

void PrintErrorBadSubmeshIndexIndices(KorvaEngine_Mesh* self)
{
    const ::Object* mesh = bindings::ReadOptionalNativeObject<::Object>(self);
    LogMessage("Failed getting indices. Submesh index is out of bounds.", 0, "", kMeshBadSubmeshIndicesLogLine, kLogModeError,
               mesh != nullptr ? mesh->GetInstanceID() : 0);
}

// The first arraySize elements go to the channel; a null array sets none.
void SetArrayForChannelImpl(KorvaEngine_Mesh* self, int32_t channel, int32_t format, int32_t dim, System_Array* values, int32_t arraySize)
{
    ::Object& mesh = bindings::ResolveNativeObject<::Object>(self);
    if (!IsMeshChannel(channel))
        return;
    MeshServices& services = GetMeshServices();
    const ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(values);
    if (array == nullptr)
    {
        services.MeshSetChannel(mesh, channel, format, dim, nullptr, 0);
        return;
    }
    // What the setter reads per element: a colour of its format, else dim floats.
    const uint64_t elementSize = channel == kMeshColorChannelNumber ? MeshServices::ChannelElementSize(channel, format, dim)
                                                                    : static_cast<uint64_t>(dim > 0 ? dim : 0) * sizeof(float);
    CheckMeshArrayHolds(array, arraySize, elementSize);
    services.MeshSetChannel(mesh, channel, format, dim, GetScriptingArrayElementPtr(array, 0, static_cast<size_t>(elementSize)), arraySize);
}

// Null for a channel that does not exist and for a dimension no vector has.
System_Array* GetAllocArrayFromChannelImpl(KorvaEngine_Mesh* self, int32_t channel, int32_t format, int32_t dim)
{
    ::Object& mesh = bindings::ResolveNativeObject<::Object>(self);
    if (!IsMeshChannel(channel) || MeshServices::ChannelElementClass(channel, format, dim) == nullptr)
        return nullptr;
    return reinterpret_cast<System_Array*>(GetMeshServices().MeshGetChannel(mesh, channel, format, dim));
}

int32_t HasChannel(KorvaEngine_Mesh* self, int32_t channel)
{
    ::Object& mesh = bindings::ResolveNativeObject<::Object>(self);
    // -1 is how the managed side names no channel; nothing outside the layout
    // is read.
    if (!IsMeshChannel(channel))
        return 0;
    return bindings::BooleanResult(GetMeshServices().MeshGetVertexLayout(mesh).dimensions[channel] != 0);
}

System_Array* ExtractArrayFromList(System_Object* list)
{
    if (list == nullptr)
        return nullptr;
    return reinterpret_cast<System_Array*>(bindings::ListItems(bindings::AsScriptingObject(list)));
}

TarvicArray* GetIndicesImpl(KorvaEngine_Mesh* self, int32_t submesh)
{
    ::Object& mesh = bindings::ResolveNativeObject<::Object>(self);
    dynamic_array<uint32_t> indices(MemLabel::TempAlloc);
    GetMeshServices().MeshGetIndices(mesh, indices, submesh);
    const ScriptingManager* manager = GetScriptingManager();
    ScriptingClassPtr int32Class = manager != nullptr ? manager->GetCoreLibraryClasses().int32 : nullptr;
    return CreateScriptingIntArray(indices, int32Class);
}

// Triangles of the first arraySize indices; submesh -1 makes the mesh one
// submesh first. A null array sets none.
void SetTrianglesImpl(KorvaEngine_Mesh* self, int32_t submesh, System_Array* triangles, int32_t arraySize, int32_t calculateBounds)
{
    ::Object& mesh = bindings::ResolveNativeObject<::Object>(self);
    const ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(triangles);
    const uint32_t* indices = nullptr;
    int32_t count = 0;
    if (array != nullptr)
    {
        CheckMeshArrayHolds(array, arraySize, kMeshIndexSize);
        indices = static_cast<const uint32_t*>(GetScriptingArrayElementPtr(array, 0, kMeshIndexSize));
        count = arraySize;
    }
    GetMeshServices().MeshSetIndices(mesh, submesh, kMeshTriangleTopology, indices, count, calculateBounds != 0);
}

void RecalculateBounds(KorvaEngine_Mesh* self)
{
    ::Object& mesh = bindings::ResolveNativeObject<::Object>(self);
    MeshServices& services = GetMeshServices();
    if (!services.MeshGetIsReadable(mesh))
    {
        LogMessage(Format("Not allowed to call RecalculateBounds() on mesh '%s'", mesh.GetName()), 0, "", kMeshRecalculateBoundsLogLine,
                   kLogModeError);
        return;
    }
    services.MeshRecalculateBounds(mesh);
}
} // namespace korva::icalls::KorvaEngine::Mesh
