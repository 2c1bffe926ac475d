// Bodies of the API-core fixtures, written as converted code calls its
// callees.

#include <cstring>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// What the mesh script sets: a square of two triangles.
const KorvaEngine_Vector3 kMeshScriptVertices[4] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}};
// Indexes into the four vertices. The triangles (0, 1, 2) and (0, 2, 3) share the diagonal from
// vertex 0 to vertex 2, and both run counterclockwise with x to the right and y up.
const int32_t kMeshScriptTriangles[6] = {0, 1, 2, 0, 2, 3};
// One colour for each vertex, in vertex order. The last has four different channel values, so a
// swapped channel or a lost alpha shows when the colours are compared.
const KorvaEngine_Color32 kMeshScriptColors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {10, 20, 30, 40}};
// One pair for each vertex, in the same order. The vertices reach y = 2 but these stop at 1, so
// the two sets cannot be mistaken for each other.
const KorvaEngine_Vector2 kMeshScriptUVs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// The array holds exactly the count values.
bool ArrayEquals(TarvicArray* array, const void* values, uint32_t count, size_t elementSize)
{
    // The length must match before the bytes are compared; otherwise memcmp could read past the
    // end of a shorter array, and a longer one with the right beginning would pass.
    if (array == nullptr || tarvic::vm::Array::GetLength(array) != count)
        return false;
    // The comparison is of raw bytes, so floats must come back bit for bit: even -0.0 in place of
    // 0.0 counts as a difference.
    return std::memcmp(tarvic::vm::Array::GetFirstElementAddress(array), values, count * elementSize) == 0;
}
} // namespace

// Lists of reference types go through one shared constructor, hence the cast to the list of
// System.Object. The class given to Object::New and the method record are what make this a list of
// Marker.
TV_BODY(Fixtures_ApiCore_Typed_NewMarkerList)
{
    TV_METHOD_INIT(Fixtures_ApiCore_Typed_NewMarkerList);
    (void)method;
    auto* list = reinterpret_cast<System_Collections_Generic_List_Fixtures_ApiCore_Marker*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<Fixtures.ApiCore.Marker>)));
    System_Collections_Generic_List_Shared_ctor_0(reinterpret_cast<System_Collections_Generic_List_System_Object*>(list),
                                                  TV_METHOD(System.Collections.Generic.List<Fixtures.ApiCore.Marker>::.ctor()));
    return list;
}

TV_BODY(Fixtures_ApiCore_Typed_MarkersOf)
{
    TV_METHOD_INIT(Fixtures_ApiCore_Typed_MarkersOf);
    (void)method;
    // The generic body is shared too: the list is passed in its System.Object form, and the method
    // record is the argument that names Marker as the wanted type.
    KorvaEngine_GameObject_GetComponents_Object_List_Object(gameObject,
                                                            reinterpret_cast<System_Collections_Generic_List_System_Object*>(results),
                                                            TV_METHOD(KorvaEngine.GameObject::GetComponents<Fixtures.ApiCore.Marker>(
                                                                System.Collections.Generic.List<Fixtures.ApiCore.Marker>)));
}

TV_BODY(Fixtures_ApiCore_Typed_AsMarkers)
{
    TV_METHOD_INIT(Fixtures_ApiCore_Typed_AsMarkers);
    (void)method;
    // As with the component lookup, the element type reaches the shared body through the method
    // record, and its result is returned as it is.
    return KorvaEngine_Resources_CastObjectArray_Object(
        objects, TV_METHOD(KorvaEngine.Resources::CastObjectArray<Fixtures.ApiCore.Marker>(KorvaEngine.Object[])));
}

TV_BODY(Fixtures_ApiCore_Typed_NewUVList)
{
    TV_METHOD_INIT(Fixtures_ApiCore_Typed_NewUVList);
    (void)method;
    auto* list = reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Vector2*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.Vector2>)));
    // Vector2 is a value type, so its list has a constructor and Add of its own and needs no cast
    // to a shared form.
    System_Collections_Generic_List_KorvaEngine_Vector2_ctor_0(list,
                                                               TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector2>::.ctor()));
    // A count of zero or less skips the loop and returns an empty list, not null.
    for (int32_t i = 0; i < count; ++i)
    {
        // Each entry differs from the others and its two parts differ as well, so order and swaps
        // can be checked: a count of 3 gives (0, 0.5), (1, 1.5), (2, 2.5).
        const float at = static_cast<float>(i);
        System_Collections_Generic_List_KorvaEngine_Vector2_Add(
            list, KorvaEngine_Vector2{at, at + 0.5f},
            TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector2>::Add(KorvaEngine.Vector2)));
    }
    return list;
}

TV_BODY(Fixtures_ApiCore_Typed_TransformOf)
{
    TV_METHOD_INIT(Fixtures_ApiCore_Typed_TransformOf);
    (void)method;
    // The cast itself checks nothing; it is right because the method record asks for a Transform.
    return reinterpret_cast<KorvaEngine_Transform*>(
        KorvaEngine_GameObject_GetComponent_Object_0(gameObject, TV_METHOD(KorvaEngine.GameObject::GetComponent<KorvaEngine.Transform>())));
}

// Puts a known number of its own calls on the stack before a trace is taken. A depth of 2 calls
// itself with 1 and then 0, so three calls are active at the bottom; the text then passes up
// unchanged.
TV_BODY(Fixtures_ApiCore_Typed_TraceBelow)
{
    TV_METHOD_INIT(Fixtures_ApiCore_Typed_TraceBelow);
    (void)method;
    // A depth of zero or below ends the recursion, so a negative value acts like 0.
    if (depth > 0)
        return Fixtures_ApiCore_Typed_TraceBelow(depth - 1, engineText,
                                                 TV_METHOD(Fixtures.ApiCore.Typed::TraceBelow(System.Int32, System.Boolean)));
    // Chooses the source of the text at the deepest call: the engine's utility or the
    // System.Diagnostics class.
    if (engineText)
        return KorvaEngine_StackTraceUtility_ExtractStackTrace(TV_METHOD(KorvaEngine.StackTraceUtility::ExtractStackTrace()));
    auto* trace = reinterpret_cast<System_Diagnostics_StackTrace*>(tarvic::vm::Object::New(TV_CLASS(System.Diagnostics.StackTrace)));
    // The trace is captured by this constructor, not by ToString, so it has to run here while the
    // nested calls are still active.
    System_Diagnostics_StackTrace_ctor_0(trace, TV_METHOD(System.Diagnostics.StackTrace::.ctor()));
    return System_Diagnostics_StackTrace_ToString(trace, TV_METHOD(System.Diagnostics.StackTrace::ToString()));
}

TV_BODY(Fixtures_ApiCore_Noter_Write)
{
    TV_METHOD_INIT(Fixtures_ApiCore_Noter_Write);
    (void)method;
    (void)self;
    // The prefix tells the instance method's lines from those of WriteStatic: "a" gives "Write a".
    // Concat treats null as empty, so a null text leaves the prefix alone.
    Fixtures_Journal_Add(
        System_String_Concat_String_String(TV_STR("Write "), text, TV_METHOD(System.String::Concat(System.String, System.String))),
        TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_ApiCore_Noter_WriteStatic)
{
    TV_METHOD_INIT(Fixtures_ApiCore_Noter_WriteStatic);
    (void)method;
    // There is no self here; the different prefix lets a test see that the static method was the
    // one reached.
    Fixtures_Journal_Add(
        System_String_Concat_String_String(TV_STR("WriteStatic "), text, TV_METHOD(System.String::Concat(System.String, System.String))),
        TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// Writes nothing to the journal; the returned sum is its whole effect. It uses no class, method or
// string macros and, unlike its neighbours, has no TV_METHOD_INIT line.
TV_BODY(Fixtures_ApiCore_Noter_Unfit)
{
    (void)method;
    return a + b;
}

// Builds the mesh from the constant tables through the list setters, which lets
// CountArraysReadBackDifferent compare the same tables with what the array getters return.
// Vertices go in first because the triangle indexes refer to them and the colours and UVs are
// given per vertex.
TV_BODY(Fixtures_ApiCore_MeshScript_Build)
{
    TV_METHOD_INIT(Fixtures_ApiCore_MeshScript_Build);
    (void)method;
    auto* mesh = reinterpret_cast<KorvaEngine_Mesh*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Mesh)));
    // The constructor must run on the new object before the setters are called on it.
    KorvaEngine_Mesh_ctor(mesh, TV_METHOD(KorvaEngine.Mesh::.ctor()));

    auto* vertices = reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Vector3*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.Vector3>)));
    System_Collections_Generic_List_KorvaEngine_Vector3_ctor_0(vertices,
                                                               TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector3>::.ctor()));
    // The elements are added in table order, which the later comparison relies on.
    for (const KorvaEngine_Vector3& vertex : kMeshScriptVertices)
        System_Collections_Generic_List_KorvaEngine_Vector3_Add(
            vertices, vertex, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector3>::Add(KorvaEngine.Vector3)));
    KorvaEngine_Mesh_SetVertices(mesh, vertices,
                                 TV_METHOD(KorvaEngine.Mesh::SetVertices(System.Collections.Generic.List<KorvaEngine.Vector3>)));

    auto* triangles = reinterpret_cast<System_Collections_Generic_List_System_Int32*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<System.Int32>)));
    System_Collections_Generic_List_System_Int32_ctor_0(triangles, TV_METHOD(System.Collections.Generic.List<System.Int32>::.ctor()));
    for (int32_t index : kMeshScriptTriangles)
        System_Collections_Generic_List_System_Int32_Add(triangles, index,
                                                         TV_METHOD(System.Collections.Generic.List<System.Int32>::Add(System.Int32)));
    // The 0 must match the index that the read-back passes to GetIndices, or the triangles would
    // be looked for in the wrong place.
    KorvaEngine_Mesh_SetTriangles_List_Int32_Int32(
        mesh, triangles, 0, TV_METHOD(KorvaEngine.Mesh::SetTriangles(System.Collections.Generic.List<System.Int32>, System.Int32)));

    auto* colors = reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Color32*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.Color32>)));
    System_Collections_Generic_List_KorvaEngine_Color32_ctor_0(colors,
                                                               TV_METHOD(System.Collections.Generic.List<KorvaEngine.Color32>::.ctor()));
    for (const KorvaEngine_Color32& color : kMeshScriptColors)
        System_Collections_Generic_List_KorvaEngine_Color32_Add(
            colors, color, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Color32>::Add(KorvaEngine.Color32)));
    // Packed colours are set and read through the Color32 pair of methods, so the byte values need
    // no conversion in this code.
    KorvaEngine_Mesh_SetPackedColors(mesh, colors,
                                     TV_METHOD(KorvaEngine.Mesh::SetPackedColors(System.Collections.Generic.List<KorvaEngine.Color32>)));

    auto* uvs = reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Vector2*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.Vector2>)));
    System_Collections_Generic_List_KorvaEngine_Vector2_ctor_0(uvs,
                                                               TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector2>::.ctor()));
    for (const KorvaEngine_Vector2& uv : kMeshScriptUVs)
        System_Collections_Generic_List_KorvaEngine_Vector2_Add(
            uvs, uv, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector2>::Add(KorvaEngine.Vector2)));
    // Channel 0 is the one that the read-back expects to find behind get_uv.
    KorvaEngine_Mesh_SetUVs(mesh, 0, uvs,
                            TV_METHOD(KorvaEngine.Mesh::SetUVs(System.Int32, System.Collections.Generic.List<KorvaEngine.Vector2>)));

    // Comes after the vertices are set, since the bounds depend on them. These points span (0, 0,
    // 0) to (1, 2, 0).
    KorvaEngine_Mesh_RecalculateBounds(mesh, TV_METHOD(KorvaEngine.Mesh::RecalculateBounds()));
    return mesh;
}

// Returns how many of the four arrays differ from the tables, from 0 to 4. It does not tell which
// one, and a null array or a wrong length counts as one difference like any wrong value.
TV_BODY(Fixtures_ApiCore_MeshScript_CountArraysReadBackDifferent)
{
    TV_METHOD_INIT(Fixtures_ApiCore_MeshScript_CountArraysReadBackDifferent);
    (void)method;
    int32_t different = 0;
    // The literal counts here and below must follow the table sizes; changing a table means
    // changing its count too.
    different += ArrayEquals(KorvaEngine_Mesh_get_vertices(mesh, TV_METHOD(KorvaEngine.Mesh::get_vertices())), kMeshScriptVertices, 4,
                             sizeof(KorvaEngine_Vector3))
                     ? 0
                     : 1;
    // Reads the indexes of entry 0 as 32-bit values, the element size the table uses.
    different += ArrayEquals(KorvaEngine_Mesh_GetIndices(mesh, 0, TV_METHOD(KorvaEngine.Mesh::GetIndices(System.Int32))),
                             kMeshScriptTriangles, 6, sizeof(int32_t))
                     ? 0
                     : 1;
    different += ArrayEquals(KorvaEngine_Mesh_get_packedColors(mesh, TV_METHOD(KorvaEngine.Mesh::get_packedColors())), kMeshScriptColors, 4,
                             sizeof(KorvaEngine_Color32))
                     ? 0
                     : 1;
    different +=
        ArrayEquals(KorvaEngine_Mesh_get_uv(mesh, TV_METHOD(KorvaEngine.Mesh::get_uv())), kMeshScriptUVs, 4, sizeof(KorvaEngine_Vector2))
            ? 0
            : 1;
    return different;
}
