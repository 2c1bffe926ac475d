/*
 * Records mesh calls and keeps channel and index data in plain containers for later calls to read
 * back. The mesh argument is ignored throughout, so all meshes share one set of data. Clearing and
 * recalculating bounds only add to the request list and leave the stored data alone.
 */
#include "tools/TestSupport/ServiceFakes/FakeMeshServices.h"

#include <cstring>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Scripting/ScriptingLayer.h"

Object* FakeMeshServices::ConstructMesh(MemoryLabel label, ObjectCreationMode mode)
{
    StartNewMesh();
    return ProduceObject<::Mesh>(label, mode);
}

void FakeMeshServices::StartNewMesh()
{
    // A new mesh starts with one empty submesh; stored channels and recorded requests stay.
    submeshes.assign(1, {});
}

void FakeMeshServices::MeshClear(Object&, bool keepVertexLayout)
{
    requests.push_back(keepVertexLayout ? "clear keep" : "clear");
}

bool FakeMeshServices::MeshGetIsReadable(Object&)
{
    return readable;
}

int32_t FakeMeshServices::MeshGetSubMeshCount(Object&)
{
    return static_cast<int32_t>(submeshes.size());
}

void FakeMeshServices::MeshRecalculateBounds(Object&)
{
    requests.push_back("bounds");
}

void FakeMeshServices::MeshSetChannel(Object&, int32_t channel, int32_t format, int32_t dimension, const void* data, int32_t count)
{
    const uint32_t size = ChannelElementSize(channel, format, dimension);
    const char* first = static_cast<const char*>(data);
    Channel& stored = channels[channel];
    stored.format = format;
    stored.dimension = dimension;
    stored.count = count;
    // Null data stores no bytes but keeps the count: with count 4 the layout still reports the
    // dimension, while MeshGetChannel returns an empty array.
    if (data != nullptr && count > 0)
        stored.bytes.assign(first, first + static_cast<size_t>(size) * static_cast<size_t>(count));
    else
        stored.bytes.clear();
}

ScriptingArrayPtr FakeMeshServices::MeshGetChannel(Object&, int32_t channel, int32_t format, int32_t dimension)
{
    const Channel& stored = channels[channel];
    const uint32_t size = ChannelElementSize(channel, format, dimension);
    const size_t fits = size == 0 ? 0 : stored.bytes.size() / size;
    // The reader may ask for another element size than was stored, so the count is cut to what the
    // bytes hold. Four 12-byte elements are 48 bytes; read as 16-byte elements, 3 fit and 3 are
    // returned. A size of 0 fits none.
    const int32_t count = static_cast<size_t>(stored.count) <= fits ? stored.count : static_cast<int32_t>(fits);
    ScriptingArrayPtr array = scripting_array_new(ChannelElementClass(channel, format, dimension), size, count);
    if (count > 0)
        std::memcpy(GetScriptingArrayElementPtr(array, 0, size), stored.bytes.data(),
                    static_cast<size_t>(size) * static_cast<size_t>(count));
    return array;
}

MeshVertexLayout FakeMeshServices::MeshGetVertexLayout(Object&)
{
    MeshVertexLayout layout;
    for (const auto& [channel, stored] : channels)
        if (channel >= 0 && channel < MeshVertexLayout::kChannelCount)
            layout.dimensions[channel] = static_cast<uint8_t>(stored.count > 0 ? stored.dimension : 0);
    return layout;
}

void FakeMeshServices::MeshGetIndices(Object&, dynamic_array<uint32_t>& out, int32_t submesh)
{
    if (submesh < 0 || submesh >= static_cast<int32_t>(submeshes.size()))
        return;
    const std::vector<uint32_t>& stored = submeshes[static_cast<size_t>(submesh)];
    out.assign(stored.data(), stored.data() + stored.size());
}

void FakeMeshServices::MeshSetIndices(Object&, int32_t submesh, int32_t topology, const uint32_t* indices, int32_t count,
                                      bool calculateBounds)
{
    std::vector<uint32_t> set = indices != nullptr && count > 0 ? std::vector<uint32_t>(indices, indices + count) : std::vector<uint32_t>();
    // Recorded before submesh is rewritten and set is moved from, so the record has the caller's
    // own number and a full copy, even for a submesh that does not exist.
    indexSets.push_back({submesh, topology, set, calculateBounds});
    // Submesh -1 replaces the whole list: with 3 submeshes, setting 6 indices at -1 leaves one
    // submesh holding those 6.
    if (submesh == -1)
    {
        submeshes.assign(1, {});
        submesh = 0;
    }
    if (submesh >= 0 && submesh < static_cast<int32_t>(submeshes.size()))
        submeshes[static_cast<size_t>(submesh)] = std::move(set);
}
