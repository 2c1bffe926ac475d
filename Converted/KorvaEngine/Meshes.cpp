// The mesh's generic channel routines, one instance per value type a channel
// holds: list counts, lists to channels, UV sets by index and channels back
// to typed arrays. Each instance only names its own types and hands the
// work to the shared steps below.

#include "ApiSupport.h"
#include "tarvic-program.h"

namespace
{
// Channel numbers of the managed enumeration.
constexpr int32_t kMeshFirstUVChannel = 3;
// Four sets fill channels 3 to 6. The limit also keeps a UV write from reaching channel 7, which
// has a default dimension of 4 instead of 2.
constexpr uint32_t kMeshUVSetCount = 4;
// Format that the short overloads and the UV routines pass on. Packed colours don't use it; their
// members hand in their own format.
constexpr int32_t kMeshFloatFormat = 0;
// First argument of the log call that the UV routines make when the set index is out of range.
constexpr int32_t kMeshErrorLogType = 0;

// Groups the two method records needed for the access test and its error, since both shared
// routines start with that same pair. The instances build it in place as a temporary, so the
// routines use it during the call and must not keep a reference to it.
struct MeshChannelCalls
{
    // First in the braced pair that each instance writes. Both fields have the same type, so
    // swapping them would still compile and would hand each call the other's method record.
    const TarvicMethodInfo* canAccess;
    // Used only on the path where access is refused.
    const TarvicMethodInfo* printCantAccess;
};

// Common write path for all five value types. The list arrives as a plain object because its
// element type no longer matters here, but the count has to come from the caller, which still
// knows the type and can ask the typed list.
void MeshSetChannelFromList(KorvaEngine_Mesh* self, int32_t channel, int32_t format, int32_t dim, System_Object* list, int32_t count,
                            const MeshChannelCalls& calls, const TarvicMethodInfo* extract, const TarvicMethodInfo* setArray)
{
    // Refusal leaves the channel unchanged: the error names the channel and the function returns
    // before the list's array is extracted.
    if (!KorvaEngine_Mesh_get_canAccess(self, calls.canAccess))
    {
        KorvaEngine_Mesh_PrintErrorCantAccessMesh(self, channel, calls.printCantAccess);
        return;
    }
    // The extracted array is the list's storage and may have spare slots at its end, so count sets
    // how much is used. A list of 5 in an array of 8 passes 5. For a null list the count is 0.
    KorvaEngine_Mesh_SetArrayForChannelImpl(self, channel, format, dim, KorvaEngine_Mesh_ExtractArrayFromList(list, extract), count,
                                            setArray);
}

// Common read path for all five value types. It takes two classes of the same C++ type: element is
// what a new empty array is made from, and arrayClass is what the fetched array is cast to.
// Swapping them would compile but give the wrong types.
TarvicArray* MeshAllocArrayFromChannel(KorvaEngine_Mesh* self, int32_t channel, int32_t format, int32_t dim, TarvicClass* element,
                                       TarvicClass* arrayClass, const MeshChannelCalls& calls, const TarvicMethodInfo* hasChannel,
                                       const TarvicMethodInfo* getArray)
{
    // Access is tested before the channel's presence, so a mesh that can't be accessed prints its
    // error even if the channel is missing too.
    if (!KorvaEngine_Mesh_get_canAccess(self, calls.canAccess))
    {
        KorvaEngine_Mesh_PrintErrorCantAccessMesh(self, channel, calls.printCantAccess);
        // The empty array has the right element type, so a caller can't tell this case from a
        // missing channel by the result; the printed error is the difference.
        return tarvic::vm::Array::New(element, 0);
    }
    // A missing channel is a normal state, not an error: nothing is printed and the caller gets a
    // typed array of length 0.
    if (!KorvaEngine_Mesh_HasChannel(self, channel, hasChannel))
        return tarvic::vm::Array::New(element, 0);
    // The fetch routine serves every element type and returns a general array, so the cast to the
    // instance's array class gives the caller the type it expects.
    return reinterpret_cast<TarvicArray*>(
        korva_api::CastTo(KorvaEngine_Mesh_GetAllocArrayFromChannelImpl(self, channel, format, dim, getArray), arrayClass));
}
} // namespace

// Gives the number of components for a channel when the caller names none. The short overloads
// call it while building their arguments, so an unknown channel raises its exception before the
// mesh's access is even tested.
TV_BODY(KorvaEngine_Mesh_DefaultDimensionForChannel)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_DefaultDimensionForChannel);
    (void)method;
    switch (channel)
    {
    // Channels 0 and 1 are the ones the vertex and normal members use, both with Vector3.
    case 0:
    case 1:
        return 3;
    // Four components for colours held as floats and for tangents. Packed colours also use channel
    // 2 but pass a dimension of 1 themselves, so they don't come through this lookup.
    case 2:
    case 7:
        return 4;
    // The four UV sets. Two is just the default; a UV routine can store more components because it
    // passes its own dimension.
    case 3:
    case 4:
    case 5:
    case 6:
        return 2;
    // Numbers below 0 or above 7 fall through to the exception below.
    default:
        break;
    }
    TarvicObject* exception = tarvic::vm::Object::New(TV_CLASS(System.ArgumentException));
    System_ArgumentException_ctor_String(reinterpret_cast<System_ArgumentException*>(exception), TV_STR("Unknown vertex channel"),
                                         TV_METHOD(System.ArgumentException::.ctor(System.String)));
    // Ends the function for an unknown channel; nothing is returned after it, so it must not come
    // back.
    tarvic::vm::Exception::Raise(exception);
}

// Vector2 ------------------------------------------------------------------------------

TV_BODY(KorvaEngine_Mesh_ListCount_Vector2)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_ListCount_Vector2);
    (void)method;
    // Null counts as an empty list, which lets the write path take a null list without a test of
    // its own.
    return list == nullptr ? 0
                           : System_Collections_Generic_List_KorvaEngine_Vector2_get_Count(
                                 list, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector2>::get_Count()));
}

// Long form for Vector2: the caller chooses format and dimension, and both go on unchecked against
// the element type.
TV_BODY(KorvaEngine_Mesh_SetChannelFromList_Vector2_InternalShaderChannel_InternalVertexChannelType_Int32_List_Vector2)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetChannelFromList_Vector2_InternalShaderChannel_InternalVertexChannelType_Int32_List_Vector2);
    (void)method;
    // The count is an argument, so it is read before the shared routine tests access. That does no
    // harm for a null list, which counts as 0.
    MeshSetChannelFromList(self, channel, format, dim, reinterpret_cast<System_Object*>(values),
                           KorvaEngine_Mesh_ListCount_Vector2(values, TV_METHOD(KorvaEngine.Mesh::ListCount<KorvaEngine.Vector2>(
                                                                          System.Collections.Generic.List<KorvaEngine.Vector2>))),
                           {TV_METHOD(KorvaEngine.Mesh::get_canAccess()),
                            TV_METHOD(KorvaEngine.Mesh::PrintErrorCantAccessMesh(KorvaEngine.Mesh + InternalShaderChannel))},
                           TV_METHOD(KorvaEngine.Mesh::ExtractArrayFromList(System.Object)),
                           TV_METHOD(KorvaEngine.Mesh::SetArrayForChannelImpl(KorvaEngine.Mesh + InternalShaderChannel,
                                                                              KorvaEngine.Mesh + InternalVertexChannelType, System.Int32,
                                                                              System.Array, System.Int32)));
}

// Short form for Vector2. It suits channels 3 to 6, whose default dimension is 2.
TV_BODY(KorvaEngine_Mesh_SetChannelFromList_Vector2_InternalShaderChannel_List_Vector2)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetChannelFromList_Vector2_InternalShaderChannel_List_Vector2);
    (void)method;
    // The dimension follows from the channel and not from Vector2. Channel 4 gives 2, but channel
    // 0 would give 3, so the caller has to choose a channel that fits the element type.
    KorvaEngine_Mesh_SetChannelFromList_Vector2_InternalShaderChannel_InternalVertexChannelType_Int32_List_Vector2(
        self, channel, kMeshFloatFormat,
        KorvaEngine_Mesh_DefaultDimensionForChannel(
            channel, TV_METHOD(KorvaEngine.Mesh::DefaultDimensionForChannel(KorvaEngine.Mesh + InternalShaderChannel))),
        values,
        TV_METHOD(KorvaEngine.Mesh::SetChannelFromList<KorvaEngine.Vector2>(KorvaEngine.Mesh + InternalShaderChannel,
                                                                            KorvaEngine.Mesh + InternalVertexChannelType, System.Int32,
                                                                            System.Collections.Generic.List<KorvaEngine.Vector2>)));
}

// Writes one UV set from Vector2 values, with the dimension given by the caller. SetUVs comes
// through here with a dimension of 2.
TV_BODY(KorvaEngine_Mesh_SetUVsFromList_Vector2)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetUVsFromList_Vector2);
    (void)method;
    // As unsigned, -1 becomes 4294967295 and fails along with 4 and above. Without this test,
    // index 4 would become channel 7 and overwrite the tangents.
    if (static_cast<uint32_t>(uvIndex) >= kMeshUVSetCount)
    {
        KorvaEngine_DebugLogHandler_Internal_Log(
            kMeshErrorLogType, TV_STR("The uv index is invalid. Must be in the range 0 to 3."), nullptr,
            TV_METHOD(KorvaEngine.DebugLogHandler::Internal_Log(KorvaEngine.LogType, System.String, KorvaEngine.Object)));
        // A bad index is logged and dropped, so the caller gets no exception and no return value
        // to show that nothing was written.
        return;
    }
    // Index 3 becomes channel 6, the last UV channel. The long form is used so that the caller's
    // dimension is kept instead of the channel's default.
    KorvaEngine_Mesh_SetChannelFromList_Vector2_InternalShaderChannel_InternalVertexChannelType_Int32_List_Vector2(
        self, uvIndex + kMeshFirstUVChannel, kMeshFloatFormat, dim, uvs,
        TV_METHOD(KorvaEngine.Mesh::SetChannelFromList<KorvaEngine.Vector2>(KorvaEngine.Mesh + InternalShaderChannel,
                                                                            KorvaEngine.Mesh + InternalVertexChannelType, System.Int32,
                                                                            System.Collections.Generic.List<KorvaEngine.Vector2>)));
}

// Long read form for Vector2; the same format and dimension used for writing should be passed here
// to read the data in the same layout.
TV_BODY(KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector2_InternalShaderChannel_InternalVertexChannelType_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector2_InternalShaderChannel_InternalVertexChannelType_Int32);
    (void)method;
    // The element class comes before the array class, and the access record before the error
    // record. The order matters because the types alone would not reveal a swap.
    return MeshAllocArrayFromChannel(
        self, channel, format, dim, TV_CLASS(KorvaEngine.Vector2), TV_CLASS(KorvaEngine.Vector2[]),
        {TV_METHOD(KorvaEngine.Mesh::get_canAccess()),
         TV_METHOD(KorvaEngine.Mesh::PrintErrorCantAccessMesh(KorvaEngine.Mesh + InternalShaderChannel))},
        TV_METHOD(KorvaEngine.Mesh::HasChannel(KorvaEngine.Mesh + InternalShaderChannel)),
        TV_METHOD(KorvaEngine.Mesh::GetAllocArrayFromChannelImpl(KorvaEngine.Mesh + InternalShaderChannel,
                                                                 KorvaEngine.Mesh + InternalVertexChannelType, System.Int32)));
}

// Short read form behind get_uv and get_uv2: floats, with the dimension looked up from the
// channel.
TV_BODY(KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector2_InternalShaderChannel)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector2_InternalShaderChannel);
    (void)method;
    // For channel 3 this asks for format 0 and dimension 2, one Vector2 a vertex.
    return KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector2_InternalShaderChannel_InternalVertexChannelType_Int32(
        self, channel, kMeshFloatFormat,
        KorvaEngine_Mesh_DefaultDimensionForChannel(
            channel, TV_METHOD(KorvaEngine.Mesh::DefaultDimensionForChannel(KorvaEngine.Mesh + InternalShaderChannel))),
        TV_METHOD(KorvaEngine.Mesh::GetAllocArrayFromChannel<KorvaEngine.Vector2>(
            KorvaEngine.Mesh + InternalShaderChannel, KorvaEngine.Mesh + InternalVertexChannelType, System.Int32)));
}

// Vector3 ------------------------------------------------------------------------------

TV_BODY(KorvaEngine_Mesh_ListCount_Vector3)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_ListCount_Vector3);
    (void)method;
    // Same null rule as for Vector2. The count needs an instance for each type because it calls
    // the typed list's own getter.
    return list == nullptr ? 0
                           : System_Collections_Generic_List_KorvaEngine_Vector3_get_Count(
                                 list, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector3>::get_Count()));
}

// Long form for Vector3, reached from the short form and from the Vector3 UV routine, which differ
// in where the dimension comes from.
TV_BODY(KorvaEngine_Mesh_SetChannelFromList_Vector3_InternalShaderChannel_InternalVertexChannelType_Int32_List_Vector3)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetChannelFromList_Vector3_InternalShaderChannel_InternalVertexChannelType_Int32_List_Vector3);
    (void)method;
    // The cast to a plain object changes only the pointer's type. The typed count is taken
    // alongside it, since the shared routine can no longer ask the list.
    MeshSetChannelFromList(self, channel, format, dim, reinterpret_cast<System_Object*>(values),
                           KorvaEngine_Mesh_ListCount_Vector3(values, TV_METHOD(KorvaEngine.Mesh::ListCount<KorvaEngine.Vector3>(
                                                                          System.Collections.Generic.List<KorvaEngine.Vector3>))),
                           {TV_METHOD(KorvaEngine.Mesh::get_canAccess()),
                            TV_METHOD(KorvaEngine.Mesh::PrintErrorCantAccessMesh(KorvaEngine.Mesh + InternalShaderChannel))},
                           TV_METHOD(KorvaEngine.Mesh::ExtractArrayFromList(System.Object)),
                           TV_METHOD(KorvaEngine.Mesh::SetArrayForChannelImpl(KorvaEngine.Mesh + InternalShaderChannel,
                                                                              KorvaEngine.Mesh + InternalVertexChannelType, System.Int32,
                                                                              System.Array, System.Int32)));
}

// SetVertices and SetNormals both arrive here, with channels 0 and 1.
TV_BODY(KorvaEngine_Mesh_SetChannelFromList_Vector3_InternalShaderChannel_List_Vector3)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetChannelFromList_Vector3_InternalShaderChannel_List_Vector3);
    (void)method;
    // For both of those channels the lookup gives 3, so each Vector3 is written as three floats.
    KorvaEngine_Mesh_SetChannelFromList_Vector3_InternalShaderChannel_InternalVertexChannelType_Int32_List_Vector3(
        self, channel, kMeshFloatFormat,
        KorvaEngine_Mesh_DefaultDimensionForChannel(
            channel, TV_METHOD(KorvaEngine.Mesh::DefaultDimensionForChannel(KorvaEngine.Mesh + InternalShaderChannel))),
        values,
        TV_METHOD(KorvaEngine.Mesh::SetChannelFromList<KorvaEngine.Vector3>(KorvaEngine.Mesh + InternalShaderChannel,
                                                                            KorvaEngine.Mesh + InternalVertexChannelType, System.Int32,
                                                                            System.Collections.Generic.List<KorvaEngine.Vector3>)));
}

// Writes a UV set from Vector3 values. The channel number is worked out as in the Vector2 routine,
// so both address the same four sets.
TV_BODY(KorvaEngine_Mesh_SetUVsFromList_Vector3)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetUVsFromList_Vector3);
    (void)method;
    // The index is tested before 3 is added, so the sum below stays within 3 to 6 and can't
    // overflow.
    if (static_cast<uint32_t>(uvIndex) >= kMeshUVSetCount)
    {
        KorvaEngine_DebugLogHandler_Internal_Log(
            kMeshErrorLogType, TV_STR("The uv index is invalid. Must be in the range 0 to 3."), nullptr,
            TV_METHOD(KorvaEngine.DebugLogHandler::Internal_Log(KorvaEngine.LogType, System.String, KorvaEngine.Object)));
        return;
    }
    // Passing dim matters here: the default for a UV channel is 2, so a caller that wants the
    // third component stored must give 3 and have it kept.
    KorvaEngine_Mesh_SetChannelFromList_Vector3_InternalShaderChannel_InternalVertexChannelType_Int32_List_Vector3(
        self, uvIndex + kMeshFirstUVChannel, kMeshFloatFormat, dim, uvs,
        TV_METHOD(KorvaEngine.Mesh::SetChannelFromList<KorvaEngine.Vector3>(KorvaEngine.Mesh + InternalShaderChannel,
                                                                            KorvaEngine.Mesh + InternalVertexChannelType, System.Int32,
                                                                            System.Collections.Generic.List<KorvaEngine.Vector3>)));
}

// Long read form for Vector3. Format and dimension go unchanged to the fetch, while the two
// classes fix the type of the array returned.
TV_BODY(KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector3_InternalShaderChannel_InternalVertexChannelType_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector3_InternalShaderChannel_InternalVertexChannelType_Int32);
    (void)method;
    // Both the empty results and the fetched array are Vector3 arrays, so the caller can treat all
    // outcomes alike.
    return MeshAllocArrayFromChannel(
        self, channel, format, dim, TV_CLASS(KorvaEngine.Vector3), TV_CLASS(KorvaEngine.Vector3[]),
        {TV_METHOD(KorvaEngine.Mesh::get_canAccess()),
         TV_METHOD(KorvaEngine.Mesh::PrintErrorCantAccessMesh(KorvaEngine.Mesh + InternalShaderChannel))},
        TV_METHOD(KorvaEngine.Mesh::HasChannel(KorvaEngine.Mesh + InternalShaderChannel)),
        TV_METHOD(KorvaEngine.Mesh::GetAllocArrayFromChannelImpl(KorvaEngine.Mesh + InternalShaderChannel,
                                                                 KorvaEngine.Mesh + InternalVertexChannelType, System.Int32)));
}

// The vertex and normal getters come through here and leave the choice of format and dimension to
// it.
TV_BODY(KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector3_InternalShaderChannel)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector3_InternalShaderChannel);
    (void)method;
    // Channel 1, for example, becomes format 0 and dimension 3. An unknown channel never gets as
    // far as this call, because the lookup raises first.
    return KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector3_InternalShaderChannel_InternalVertexChannelType_Int32(
        self, channel, kMeshFloatFormat,
        KorvaEngine_Mesh_DefaultDimensionForChannel(
            channel, TV_METHOD(KorvaEngine.Mesh::DefaultDimensionForChannel(KorvaEngine.Mesh + InternalShaderChannel))),
        TV_METHOD(KorvaEngine.Mesh::GetAllocArrayFromChannel<KorvaEngine.Vector3>(
            KorvaEngine.Mesh + InternalShaderChannel, KorvaEngine.Mesh + InternalVertexChannelType, System.Int32)));
}

// Vector4 ------------------------------------------------------------------------------

TV_BODY(KorvaEngine_Mesh_ListCount_Vector4)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_ListCount_Vector4);
    (void)method;
    // A null list gives 0 without calling the getter, which needs a real list.
    return list == nullptr ? 0
                           : System_Collections_Generic_List_KorvaEngine_Vector4_get_Count(
                                 list, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector4>::get_Count()));
}

// Long form for Vector4, shared by the tangent path and the four-component UV path.
TV_BODY(KorvaEngine_Mesh_SetChannelFromList_Vector4_InternalShaderChannel_InternalVertexChannelType_Int32_List_Vector4)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetChannelFromList_Vector4_InternalShaderChannel_InternalVertexChannelType_Int32_List_Vector4);
    (void)method;
    // Access is tested inside the shared routine, so this instance must not write to the mesh on
    // its own before the call.
    MeshSetChannelFromList(self, channel, format, dim, reinterpret_cast<System_Object*>(values),
                           KorvaEngine_Mesh_ListCount_Vector4(values, TV_METHOD(KorvaEngine.Mesh::ListCount<KorvaEngine.Vector4>(
                                                                          System.Collections.Generic.List<KorvaEngine.Vector4>))),
                           {TV_METHOD(KorvaEngine.Mesh::get_canAccess()),
                            TV_METHOD(KorvaEngine.Mesh::PrintErrorCantAccessMesh(KorvaEngine.Mesh + InternalShaderChannel))},
                           TV_METHOD(KorvaEngine.Mesh::ExtractArrayFromList(System.Object)),
                           TV_METHOD(KorvaEngine.Mesh::SetArrayForChannelImpl(KorvaEngine.Mesh + InternalShaderChannel,
                                                                              KorvaEngine.Mesh + InternalVertexChannelType, System.Int32,
                                                                              System.Array, System.Int32)));
}

// SetTangents uses this with channel 7.
TV_BODY(KorvaEngine_Mesh_SetChannelFromList_Vector4_InternalShaderChannel_List_Vector4)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetChannelFromList_Vector4_InternalShaderChannel_List_Vector4);
    (void)method;
    // Channel 7 gives a dimension of 4. With a UV channel the lookup would give 2, which is why
    // the Vector4 UV routine does not go through this form.
    KorvaEngine_Mesh_SetChannelFromList_Vector4_InternalShaderChannel_InternalVertexChannelType_Int32_List_Vector4(
        self, channel, kMeshFloatFormat,
        KorvaEngine_Mesh_DefaultDimensionForChannel(
            channel, TV_METHOD(KorvaEngine.Mesh::DefaultDimensionForChannel(KorvaEngine.Mesh + InternalShaderChannel))),
        values,
        TV_METHOD(KorvaEngine.Mesh::SetChannelFromList<KorvaEngine.Vector4>(KorvaEngine.Mesh + InternalShaderChannel,
                                                                            KorvaEngine.Mesh + InternalVertexChannelType, System.Int32,
                                                                            System.Collections.Generic.List<KorvaEngine.Vector4>)));
}

// Writes a UV set from Vector4 values; a dimension of 4 from the caller is what keeps all the
// components.
TV_BODY(KorvaEngine_Mesh_SetUVsFromList_Vector4)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetUVsFromList_Vector4);
    (void)method;
    // Same range test as in the other UV routines. The limit has to stay the same in all of them,
    // as they address the same channels.
    if (static_cast<uint32_t>(uvIndex) >= kMeshUVSetCount)
    {
        KorvaEngine_DebugLogHandler_Internal_Log(
            kMeshErrorLogType, TV_STR("The uv index is invalid. Must be in the range 0 to 3."), nullptr,
            TV_METHOD(KorvaEngine.DebugLogHandler::Internal_Log(KorvaEngine.LogType, System.String, KorvaEngine.Object)));
        return;
    }
    // Index 0 with a dimension of 4 becomes channel 3, format 0, dimension 4, in place of the
    // default 2.
    KorvaEngine_Mesh_SetChannelFromList_Vector4_InternalShaderChannel_InternalVertexChannelType_Int32_List_Vector4(
        self, uvIndex + kMeshFirstUVChannel, kMeshFloatFormat, dim, uvs,
        TV_METHOD(KorvaEngine.Mesh::SetChannelFromList<KorvaEngine.Vector4>(KorvaEngine.Mesh + InternalShaderChannel,
                                                                            KorvaEngine.Mesh + InternalVertexChannelType, System.Int32,
                                                                            System.Collections.Generic.List<KorvaEngine.Vector4>)));
}

// Long read form for Vector4, able to read a UV channel with four components if the caller passes
// that dimension.
TV_BODY(KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector4_InternalShaderChannel_InternalVertexChannelType_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector4_InternalShaderChannel_InternalVertexChannelType_Int32);
    (void)method;
    // If the mesh lacks the channel, the result is an empty Vector4 array and no error is printed.
    return MeshAllocArrayFromChannel(
        self, channel, format, dim, TV_CLASS(KorvaEngine.Vector4), TV_CLASS(KorvaEngine.Vector4[]),
        {TV_METHOD(KorvaEngine.Mesh::get_canAccess()),
         TV_METHOD(KorvaEngine.Mesh::PrintErrorCantAccessMesh(KorvaEngine.Mesh + InternalShaderChannel))},
        TV_METHOD(KorvaEngine.Mesh::HasChannel(KorvaEngine.Mesh + InternalShaderChannel)),
        TV_METHOD(KorvaEngine.Mesh::GetAllocArrayFromChannelImpl(KorvaEngine.Mesh + InternalShaderChannel,
                                                                 KorvaEngine.Mesh + InternalVertexChannelType, System.Int32)));
}

// Short read form that get_tangents calls with channel 7.
TV_BODY(KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector4_InternalShaderChannel)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector4_InternalShaderChannel);
    (void)method;
    // The lookup turns channel 7 into a dimension of 4, so each vertex gives one whole Vector4.
    return KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector4_InternalShaderChannel_InternalVertexChannelType_Int32(
        self, channel, kMeshFloatFormat,
        KorvaEngine_Mesh_DefaultDimensionForChannel(
            channel, TV_METHOD(KorvaEngine.Mesh::DefaultDimensionForChannel(KorvaEngine.Mesh + InternalShaderChannel))),
        TV_METHOD(KorvaEngine.Mesh::GetAllocArrayFromChannel<KorvaEngine.Vector4>(
            KorvaEngine.Mesh + InternalShaderChannel, KorvaEngine.Mesh + InternalVertexChannelType, System.Int32)));
}

// Color ------------------------------------------------------------------------------

TV_BODY(KorvaEngine_Mesh_ListCount_Color)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_ListCount_Color);
    (void)method;
    // Null and empty lists both give 0, so the write path treats them alike as far as the count
    // goes.
    return list == nullptr ? 0
                           : System_Collections_Generic_List_KorvaEngine_Color_get_Count(
                                 list, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Color>::get_Count()));
}

// Long form for Color, the colour type that the short form below stores as floats.
TV_BODY(KorvaEngine_Mesh_SetChannelFromList_Color_InternalShaderChannel_InternalVertexChannelType_Int32_List_Color)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetChannelFromList_Color_InternalShaderChannel_InternalVertexChannelType_Int32_List_Color);
    (void)method;
    // Hands over the typed count and the untyped list together; they must come from the same list,
    // or the count would not fit the extracted array.
    MeshSetChannelFromList(self, channel, format, dim, reinterpret_cast<System_Object*>(values),
                           KorvaEngine_Mesh_ListCount_Color(values, TV_METHOD(KorvaEngine.Mesh::ListCount<KorvaEngine.Color>(
                                                                        System.Collections.Generic.List<KorvaEngine.Color>))),
                           {TV_METHOD(KorvaEngine.Mesh::get_canAccess()),
                            TV_METHOD(KorvaEngine.Mesh::PrintErrorCantAccessMesh(KorvaEngine.Mesh + InternalShaderChannel))},
                           TV_METHOD(KorvaEngine.Mesh::ExtractArrayFromList(System.Object)),
                           TV_METHOD(KorvaEngine.Mesh::SetArrayForChannelImpl(KorvaEngine.Mesh + InternalShaderChannel,
                                                                              KorvaEngine.Mesh + InternalVertexChannelType, System.Int32,
                                                                              System.Array, System.Int32)));
}

// Short form for Color, which fits channel 2.
TV_BODY(KorvaEngine_Mesh_SetChannelFromList_Color_InternalShaderChannel_List_Color)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetChannelFromList_Color_InternalShaderChannel_List_Color);
    (void)method;
    // Channel 2 gives format 0 and dimension 4, four floats a colour. SetPackedColors writes the
    // same channel with format 2 and dimension 1.
    KorvaEngine_Mesh_SetChannelFromList_Color_InternalShaderChannel_InternalVertexChannelType_Int32_List_Color(
        self, channel, kMeshFloatFormat,
        KorvaEngine_Mesh_DefaultDimensionForChannel(
            channel, TV_METHOD(KorvaEngine.Mesh::DefaultDimensionForChannel(KorvaEngine.Mesh + InternalShaderChannel))),
        values,
        TV_METHOD(KorvaEngine.Mesh::SetChannelFromList<KorvaEngine.Color>(KorvaEngine.Mesh + InternalShaderChannel,
                                                                          KorvaEngine.Mesh + InternalVertexChannelType, System.Int32,
                                                                          System.Collections.Generic.List<KorvaEngine.Color>)));
}

// Long read form for Color; the caller's format and dimension decide how the channel is asked for.
TV_BODY(KorvaEngine_Mesh_GetAllocArrayFromChannel_Color_InternalShaderChannel_InternalVertexChannelType_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_GetAllocArrayFromChannel_Color_InternalShaderChannel_InternalVertexChannelType_Int32);
    (void)method;
    // The Color classes keep this result apart from the Color32 one, even though both instances
    // can read channel 2.
    return MeshAllocArrayFromChannel(
        self, channel, format, dim, TV_CLASS(KorvaEngine.Color), TV_CLASS(KorvaEngine.Color[]),
        {TV_METHOD(KorvaEngine.Mesh::get_canAccess()),
         TV_METHOD(KorvaEngine.Mesh::PrintErrorCantAccessMesh(KorvaEngine.Mesh + InternalShaderChannel))},
        TV_METHOD(KorvaEngine.Mesh::HasChannel(KorvaEngine.Mesh + InternalShaderChannel)),
        TV_METHOD(KorvaEngine.Mesh::GetAllocArrayFromChannelImpl(KorvaEngine.Mesh + InternalShaderChannel,
                                                                 KorvaEngine.Mesh + InternalVertexChannelType, System.Int32)));
}

// Short read form for Color, the counterpart of the short write form, with the same format and the
// same lookup.
TV_BODY(KorvaEngine_Mesh_GetAllocArrayFromChannel_Color_InternalShaderChannel)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_GetAllocArrayFromChannel_Color_InternalShaderChannel);
    (void)method;
    // Reading channel 2 here asks for four floats a vertex, matching what the short Color write
    // passes.
    return KorvaEngine_Mesh_GetAllocArrayFromChannel_Color_InternalShaderChannel_InternalVertexChannelType_Int32(
        self, channel, kMeshFloatFormat,
        KorvaEngine_Mesh_DefaultDimensionForChannel(
            channel, TV_METHOD(KorvaEngine.Mesh::DefaultDimensionForChannel(KorvaEngine.Mesh + InternalShaderChannel))),
        TV_METHOD(KorvaEngine.Mesh::GetAllocArrayFromChannel<KorvaEngine.Color>(
            KorvaEngine.Mesh + InternalShaderChannel, KorvaEngine.Mesh + InternalVertexChannelType, System.Int32)));
}

// Color32 ------------------------------------------------------------------------------

TV_BODY(KorvaEngine_Mesh_ListCount_Color32)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_ListCount_Color32);
    (void)method;
    // Counts the elements in use, not the length of the storage behind them, and gives 0 for null.
    return list == nullptr ? 0
                           : System_Collections_Generic_List_KorvaEngine_Color32_get_Count(
                                 list, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Color32>::get_Count()));
}

// SetPackedColors calls this long form directly, passing format 2 and dimension 1 so that a
// Color32 counts as one element.
TV_BODY(KorvaEngine_Mesh_SetChannelFromList_Color32_InternalShaderChannel_InternalVertexChannelType_Int32_List_Color32)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetChannelFromList_Color32_InternalShaderChannel_InternalVertexChannelType_Int32_List_Color32);
    (void)method;
    // Format and dimension pass through as given, so the packed layout chosen by the caller
    // reaches the mesh unchanged.
    MeshSetChannelFromList(self, channel, format, dim, reinterpret_cast<System_Object*>(values),
                           KorvaEngine_Mesh_ListCount_Color32(values, TV_METHOD(KorvaEngine.Mesh::ListCount<KorvaEngine.Color32>(
                                                                          System.Collections.Generic.List<KorvaEngine.Color32>))),
                           {TV_METHOD(KorvaEngine.Mesh::get_canAccess()),
                            TV_METHOD(KorvaEngine.Mesh::PrintErrorCantAccessMesh(KorvaEngine.Mesh + InternalShaderChannel))},
                           TV_METHOD(KorvaEngine.Mesh::ExtractArrayFromList(System.Object)),
                           TV_METHOD(KorvaEngine.Mesh::SetArrayForChannelImpl(KorvaEngine.Mesh + InternalShaderChannel,
                                                                              KorvaEngine.Mesh + InternalVertexChannelType, System.Int32,
                                                                              System.Array, System.Int32)));
}

TV_BODY(KorvaEngine_Mesh_SetChannelFromList_Color32_InternalShaderChannel_List_Color32)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_SetChannelFromList_Color32_InternalShaderChannel_List_Color32);
    (void)method;
    KorvaEngine_Mesh_SetChannelFromList_Color32_InternalShaderChannel_InternalVertexChannelType_Int32_List_Color32(
        self, channel, kMeshFloatFormat,
        KorvaEngine_Mesh_DefaultDimensionForChannel(
            channel, TV_METHOD(KorvaEngine.Mesh::DefaultDimensionForChannel(KorvaEngine.Mesh + InternalShaderChannel))),
        values,
        TV_METHOD(KorvaEngine.Mesh::SetChannelFromList<KorvaEngine.Color32>(KorvaEngine.Mesh + InternalShaderChannel,
                                                                            KorvaEngine.Mesh + InternalVertexChannelType, System.Int32,
                                                                            System.Collections.Generic.List<KorvaEngine.Color32>)));
}

// get_packedColors calls this directly, with the same format and dimension as the packed write.
TV_BODY(KorvaEngine_Mesh_GetAllocArrayFromChannel_Color32_InternalShaderChannel_InternalVertexChannelType_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_GetAllocArrayFromChannel_Color32_InternalShaderChannel_InternalVertexChannelType_Int32);
    (void)method;
    // The array class must be the Color32 one, since the caller receives the array as 32-bit
    // colours.
    return MeshAllocArrayFromChannel(
        self, channel, format, dim, TV_CLASS(KorvaEngine.Color32), TV_CLASS(KorvaEngine.Color32[]),
        {TV_METHOD(KorvaEngine.Mesh::get_canAccess()),
         TV_METHOD(KorvaEngine.Mesh::PrintErrorCantAccessMesh(KorvaEngine.Mesh + InternalShaderChannel))},
        TV_METHOD(KorvaEngine.Mesh::HasChannel(KorvaEngine.Mesh + InternalShaderChannel)),
        TV_METHOD(KorvaEngine.Mesh::GetAllocArrayFromChannelImpl(KorvaEngine.Mesh + InternalShaderChannel,
                                                                 KorvaEngine.Mesh + InternalVertexChannelType, System.Int32)));
}

TV_BODY(KorvaEngine_Mesh_GetAllocArrayFromChannel_Color32_InternalShaderChannel)
{
    TV_METHOD_INIT(KorvaEngine_Mesh_GetAllocArrayFromChannel_Color32_InternalShaderChannel);
    (void)method;
    return KorvaEngine_Mesh_GetAllocArrayFromChannel_Color32_InternalShaderChannel_InternalVertexChannelType_Int32(
        self, channel, kMeshFloatFormat,
        KorvaEngine_Mesh_DefaultDimensionForChannel(
            channel, TV_METHOD(KorvaEngine.Mesh::DefaultDimensionForChannel(KorvaEngine.Mesh + InternalShaderChannel))),
        TV_METHOD(KorvaEngine.Mesh::GetAllocArrayFromChannel<KorvaEngine.Color32>(
            KorvaEngine.Mesh + InternalShaderChannel, KorvaEngine.Mesh + InternalVertexChannelType, System.Int32)));
}
