// The mesh's public members over its generic channel routines (Meshes.cpp)
// and internal calls: construction, the channel readers and list writers,
// UV sets by index, and the submesh check before triangles and indices.

#include "ApiSupport.h"
#include "tarvic-program.h"

namespace
{
// UV set i lives in channel 3 + i, so sets 0 to 3 take channels 3 to 6. Meshes.cpp keeps its own
// copy of this base and of the set count, and the copies must agree or UvChannel and SetUVs would
// address different channels.
constexpr int32_t kMeshMembersFirstUVChannel = 3;
// Unsigned to match the cast in UvChannel, where one comparison rejects both negative indices and
// indices of 4 or more.
constexpr uint32_t kMeshMembersUVSetCount = 4;
// Goes with a dimension of 1 in both packed colour members, so reading and writing use the same
// layout for channel 2.
constexpr int32_t kMeshMembersColorFormat = 2;
// A Vector2 carries two components, and SetUVs must state this because the UV routine takes its
// dimension from the caller instead of looking it up.
constexpr int32_t kMeshMembersUVDimension = 2;
} // namespace

// The base object constructor runs before Internal_Create, which receives the managed mesh itself
// and not a returned handle.
TV_BODY(KorvaEngine_Mesh_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_ctor);
    (void)method;
    KorvaEngine_Object_ctor(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::.ctor()));
    KorvaEngine_Mesh_Internal_Create(self, TV_METHOD(KorvaEngine.Mesh::Internal_Create(KorvaEngine.Mesh)));
}

// Forwards to the Boolean overload with true; a caller that needs false has to call that overload
// directly.
TV_BODY(KorvaEngine_Mesh_Clear_0)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_Clear_0);
    (void)method;
    KorvaEngine_Mesh_Clear_Boolean(self, true, TV_METHOD(KorvaEngine.Mesh::Clear(System.Boolean)));
}

// ---- Channels ---------------------------------------------------------------------------

TV_BODY(KorvaEngine_Mesh_get_vertices)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_get_vertices);
    (void)method;
    // Channel 0 has a default dimension of 3, which matches Vector3. The short overload looks that
    // dimension up and adds the float format.
    return KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector3_InternalShaderChannel(
        self, 0, TV_METHOD(KorvaEngine.Mesh::GetAllocArrayFromChannel<KorvaEngine.Vector3>(KorvaEngine.Mesh + InternalShaderChannel)));
}

// Works like get_vertices but on channel 1. The result is an empty array, not null, when the mesh
// can't be accessed or has no such channel.
TV_BODY(KorvaEngine_Mesh_get_normals)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_get_normals);
    (void)method;
    return KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector3_InternalShaderChannel(
        self, 1, TV_METHOD(KorvaEngine.Mesh::GetAllocArrayFromChannel<KorvaEngine.Vector3>(KorvaEngine.Mesh + InternalShaderChannel)));
}

TV_BODY(KorvaEngine_Mesh_get_tangents)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_get_tangents);
    (void)method;
    // Channel 7 is looked up as four components, so the Vector4 instance is the one that fits. The
    // number does not follow on from the normals' 1, because colours and UV sets lie between.
    return KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector4_InternalShaderChannel(
        self, 7, TV_METHOD(KorvaEngine.Mesh::GetAllocArrayFromChannel<KorvaEngine.Vector4>(KorvaEngine.Mesh + InternalShaderChannel)));
}

// Reads UV set 0, which is channel 3 + 0. The literal has to stay in step with
// kMeshMembersFirstUVChannel.
TV_BODY(KorvaEngine_Mesh_get_uv)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_get_uv);
    (void)method;
    return KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector2_InternalShaderChannel(
        self, 3, TV_METHOD(KorvaEngine.Mesh::GetAllocArrayFromChannel<KorvaEngine.Vector2>(KorvaEngine.Mesh + InternalShaderChannel)));
}

TV_BODY(KorvaEngine_Mesh_get_uv2)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_get_uv2);
    (void)method;
    // UV set 1 is channel 3 + 1 = 4, again two floats a vertex.
    return KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector2_InternalShaderChannel(
        self, 4, TV_METHOD(KorvaEngine.Mesh::GetAllocArrayFromChannel<KorvaEngine.Vector2>(KorvaEngine.Mesh + InternalShaderChannel)));
}

// 32-bit colours, one element a vertex.
TV_BODY(KorvaEngine_Mesh_get_packedColors)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_get_packedColors);
    (void)method;
    // Calls the long overload on purpose: the short one would ask for the float format and the
    // default dimension of 4 for channel 2, not format 2 with dimension 1.
    return KorvaEngine_Mesh_GetAllocArrayFromChannel_Color32_InternalShaderChannel_InternalVertexChannelType_Int32(
        self, 2, kMeshMembersColorFormat, 1,
        TV_METHOD(KorvaEngine.Mesh::GetAllocArrayFromChannel<KorvaEngine.Color32>(
            KorvaEngine.Mesh + InternalShaderChannel, KorvaEngine.Mesh + InternalVertexChannelType, System.Int32)));
}

// Replaces channel 0 from a list. A null list is counted as 0 elements, and a mesh that can't be
// accessed gets a logged error and no write.
TV_BODY(KorvaEngine_Mesh_SetVertices)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetVertices);
    (void)method;
    KorvaEngine_Mesh_SetChannelFromList_Vector3_InternalShaderChannel_List_Vector3(
        self, 0, inVertices,
        TV_METHOD(KorvaEngine.Mesh::SetChannelFromList<KorvaEngine.Vector3>(KorvaEngine.Mesh + InternalShaderChannel,
                                                                            System.Collections.Generic.List<KorvaEngine.Vector3>)));
}

TV_BODY(KorvaEngine_Mesh_SetNormals)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetNormals);
    (void)method;
    // Same path as SetVertices; channel 1 also defaults to three floats, so the channel number is
    // what separates the two.
    KorvaEngine_Mesh_SetChannelFromList_Vector3_InternalShaderChannel_List_Vector3(
        self, 1, inNormals,
        TV_METHOD(KorvaEngine.Mesh::SetChannelFromList<KorvaEngine.Vector3>(KorvaEngine.Mesh + InternalShaderChannel,
                                                                            System.Collections.Generic.List<KorvaEngine.Vector3>)));
}

TV_BODY(KorvaEngine_Mesh_SetTangents)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetTangents);
    (void)method;
    // The Vector4 instance pairs with channel 7, whose default dimension is 4.
    KorvaEngine_Mesh_SetChannelFromList_Vector4_InternalShaderChannel_List_Vector4(
        self, 7, inTangents,
        TV_METHOD(KorvaEngine.Mesh::SetChannelFromList<KorvaEngine.Vector4>(KorvaEngine.Mesh + InternalShaderChannel,
                                                                            System.Collections.Generic.List<KorvaEngine.Vector4>)));
}

TV_BODY(KorvaEngine_Mesh_SetPackedColors)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetPackedColors);
    (void)method;
    // Format and dimension must be the same pair that get_packedColors passes, or colours written
    // here would be read back in another layout.
    KorvaEngine_Mesh_SetChannelFromList_Color32_InternalShaderChannel_InternalVertexChannelType_Int32_List_Color32(
        self, 2, kMeshMembersColorFormat, 1, inColors,
        TV_METHOD(KorvaEngine.Mesh::SetChannelFromList<KorvaEngine.Color32>(KorvaEngine.Mesh + InternalShaderChannel,
                                                                            KorvaEngine.Mesh + InternalVertexChannelType, System.Int32,
                                                                            System.Collections.Generic.List<KorvaEngine.Color32>)));
}

// The index check and its logged error are the UV routine's.
TV_BODY(KorvaEngine_Mesh_SetUVs)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetUVs);
    (void)method;
    // Passes the set index as it came, not a channel number: the UV routine adds 3 itself, so
    // adding it here would shift the set twice.
    KorvaEngine_Mesh_SetUVsFromList_Vector2(self, channel, kMeshMembersUVDimension, uvs,
                                            TV_METHOD(KorvaEngine.Mesh::SetUVsFromList<KorvaEngine.Vector2>(
                                                System.Int32, System.Int32, System.Collections.Generic.List<KorvaEngine.Vector2>)));
}

// Turns a UV set index into a channel number, for example 2 into 5. A bad index raises an
// exception here, while SetUVs logs an error and returns.
TV_BODY(KorvaEngine_Mesh_UvChannel)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_UvChannel);
    (void)method;
    // The cast turns -1 into 4294967295, which fails the same test as 4 does, so no separate check
    // for negatives is needed.
    if (static_cast<uint32_t>(uvIndex) < kMeshMembersUVSetCount)
        return uvIndex + kMeshMembersFirstUVChannel;
    TarvicObject* exception = tarvic::vm::Object::New(TV_CLASS(System.ArgumentException));
    System_ArgumentException_ctor_String_String(reinterpret_cast<System_ArgumentException*>(exception),
                                                TV_STR("The uv index is invalid. Must be in the range 0 to 3."), TV_STR("uvIndex"),
                                                TV_METHOD(System.ArgumentException::.ctor(System.String, System.String)));
    // Control must not come back from this call, since no value is returned after it.
    tarvic::vm::Exception::Raise(exception);
}

// Writes a channel from an array and a count the caller already has, skipping the list steps.
// Format and dimension also come from the caller, with no defaults filled in.
TV_BODY(KorvaEngine_Mesh_SetSizedChannel)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetSizedChannel);
    (void)method;
    // The access test comes before the write, so a refused mesh keeps its channel as it was and
    // the caller sees only the printed error.
    if (!KorvaEngine_Mesh_get_canAccess(self, TV_METHOD(KorvaEngine.Mesh::get_canAccess())))
    {
        KorvaEngine_Mesh_PrintErrorCantAccessMesh(
            self, channel, TV_METHOD(KorvaEngine.Mesh::PrintErrorCantAccessMesh(KorvaEngine.Mesh + InternalShaderChannel)));
        return;
    }
    KorvaEngine_Mesh_SetArrayForChannelImpl(self, channel, format, dim, values, valuesCount,
                                            TV_METHOD(KorvaEngine.Mesh::SetArrayForChannelImpl(KorvaEngine.Mesh + InternalShaderChannel,
                                                                                               KorvaEngine.Mesh + InternalVertexChannelType,
                                                                                               System.Int32, System.Array, System.Int32)));
}

// ---- Submeshes --------------------------------------------------------------------------

TV_BODY(KorvaEngine_Mesh_CheckSubmesh)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_CheckSubmesh);
    (void)method;
    // Access is tested first, so the submesh count is not asked for on a mesh that can't be
    // accessed, and just one error is printed for a call.
    if (!KorvaEngine_Mesh_get_canAccess(self, TV_METHOD(KorvaEngine.Mesh::get_canAccess())))
    {
        KorvaEngine_Mesh_PrintErrorCantAccessMeshForIndices(self, TV_METHOD(KorvaEngine.Mesh::PrintErrorCantAccessMeshForIndices()));
        return false;
    }
    // With two submeshes, 0 and 1 pass while 2 and -1 fail. A mesh with no submeshes rejects every
    // index.
    if (submesh >= 0 && submesh < KorvaEngine_Mesh_get_subMeshCount(self, TV_METHOD(KorvaEngine.Mesh::get_subMeshCount())))
        return true;
    // The flag changes only which error is printed; the check and the false result are the same
    // for both callers.
    if (aboutTriangles)
        KorvaEngine_Mesh_PrintErrorBadSubmeshIndexTriangles(self, TV_METHOD(KorvaEngine.Mesh::PrintErrorBadSubmeshIndexTriangles()));
    else
        KorvaEngine_Mesh_PrintErrorBadSubmeshIndexIndices(self, TV_METHOD(KorvaEngine.Mesh::PrintErrorBadSubmeshIndexIndices()));
    return false;
}

// Supplies true for calculateBounds; the submesh check is left to the longer overload so that it
// runs once.
TV_BODY(KorvaEngine_Mesh_SetTriangles_List_Int32_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetTriangles_List_Int32_Int32);
    (void)method;
    KorvaEngine_Mesh_SetTriangles_List_Int32_Int32_Boolean(
        self, triangles, submesh, true,
        TV_METHOD(KorvaEngine.Mesh::SetTriangles(System.Collections.Generic.List<System.Int32>, System.Int32, System.Boolean)));
}

// The backing array may be longer than the list: the count says how many
// entries are the list's.
TV_BODY(KorvaEngine_Mesh_SetTriangles_List_Int32_Int32_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetTriangles_List_Int32_Int32_Boolean);
    (void)method;
    // Must come before the list is touched, so a bad submesh leaves the stored triangles alone.
    // The true selects the triangle wording of the error.
    if (!KorvaEngine_Mesh_CheckSubmesh(self, submesh, true, TV_METHOD(KorvaEngine.Mesh::CheckSubmesh(System.Int32, System.Boolean))))
        return;
    const int32_t count = triangles == nullptr ? 0
                                               : System_Collections_Generic_List_System_Int32_get_Count(
                                                     triangles, TV_METHOD(System.Collections.Generic.List<System.Int32>::get_Count()));
    // A list of 6 indices in a backing array of 8 passes the array with a count of 6, so the two
    // spare slots are not taken as triangles. A null list is still handed on, with a count of 0.
    KorvaEngine_Mesh_SetTrianglesImpl(
        self, submesh,
        KorvaEngine_Mesh_ExtractArrayFromList(reinterpret_cast<System_Object*>(triangles),
                                              TV_METHOD(KorvaEngine.Mesh::ExtractArrayFromList(System.Object))),
        count, calculateBounds, TV_METHOD(KorvaEngine.Mesh::SetTrianglesImpl(System.Int32, System.Array, System.Int32, System.Boolean)));
}

TV_BODY(KorvaEngine_Mesh_GetIndices)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_GetIndices);
    (void)method;
    // The false selects the wording about indices if the submesh is out of range.
    if (KorvaEngine_Mesh_CheckSubmesh(self, submesh, false, TV_METHOD(KorvaEngine.Mesh::CheckSubmesh(System.Int32, System.Boolean))))
        return KorvaEngine_Mesh_GetIndicesImpl(self, submesh, TV_METHOD(KorvaEngine.Mesh::GetIndicesImpl(System.Int32)));
    // A failed check gives an empty array, so callers can loop over the result without a null
    // test.
    return tarvic::vm::Array::New(TV_CLASS(System.Int32), 0);
}
