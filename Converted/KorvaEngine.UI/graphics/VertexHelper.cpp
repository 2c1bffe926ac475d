// Bodies of the vertex helper, written as converted code calls its callees.
// The channel lists come from the list pools and go back on Dispose.

#include <type_traits>

#include "Converted/KorvaEngine.UI/graphics/ListAccess.h"
#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "tarvic-program.h"

namespace
{
// A field after Dispose is null: every use raises NullReferenceException.
using ui_graphics::CheckedList;
using ui_graphics::CheckedListItem;

// The largest count FillMesh accepts. It compares with greater-than, so 64999 vertices pass and
// 65000 raise.
constexpr int32_t kVertexHelperMaxVertices = 64999;

// List<T>.Clear of a list of values: nothing to release, the version moves.
template <typename L> void VertexClear(L* list)
{
    // Only the count drops. The item array and its capacity stay, so refilling the list to the
    // same size goes through VertexAppend's in-place path without allocating.
    CheckedList(list)->size = 0;
    // List<T> enumerators compare the version, so a loop over the list that was under way notices
    // the change.
    ++list->version;
}

// List<T>.Add: with room left the item is written in place and the version
// moves; a full list grows through Add itself.
template <typename E, typename L, typename Add> void VertexAppend(L* list, E item, Add add, const TarvicMethodInfo* addMethod)
{
    // Must come before items is read, so that a disposed helper raises the managed exception and
    // not a native fault.
    CheckedList(list);
    TarvicArray* items = list->items;
    // The array length is the capacity. With length 4 and size 3 the item goes into slot 3 and the
    // size becomes 4; the next append finds 4 >= 4 and goes through Add, which enlarges the array.
    if (items == nullptr || uint32_t(list->size) >= tarvic::vm::Array::GetLength(items))
    {
        // Add moves the size and version itself, so the return is needed to keep the item from
        // being counted twice.
        add(list, item, addMethod);
        return;
    }
    // The post-increment writes at the old size and then raises it, so size again names the first
    // free slot.
    reinterpret_cast<E*>(tarvic::vm::Array::GetElementAddress(items, sizeof(E), 0))[list->size++] = item;
    ++list->version;
}

// The List<T>.Add methods of the vertex channels, for a list without room.
struct VertexAdds
{
    // One record serves every list of the same element type: this one covers positions and
    // normals, vector2 both uv channels. The index list is not a vertex channel and AddTriangle
    // supplies its own.
    const TarvicMethodInfo* vector3;
    const TarvicMethodInfo* color32;
    const TarvicMethodInfo* vector2;
    const TarvicMethodInfo* vector4;
};

// One vertex onto the six channel lists, in AddVert's order.
void VertexAppendAll(KorvaEngine_UI_VertexHelper* self, KorvaEngine_Vector3 position, KorvaEngine_Color32 color, KorvaEngine_Vector2 uv0,
                     KorvaEngine_Vector2 uv1, KorvaEngine_Vector3 normal, KorvaEngine_Vector4 tangent, const VertexAdds& adds)
{
    // Every channel gets exactly one item per vertex. That keeps the lists equally long, so one
    // index names the same vertex in all of them, as PopulateUIVertex and SetUIVertex rely on.
    VertexAppend(self->m_Positions, position, System_Collections_Generic_List_KorvaEngine_Vector3_Add, adds.vector3);
    VertexAppend(self->m_Colors, color, System_Collections_Generic_List_KorvaEngine_Color32_Add, adds.color32);
    VertexAppend(self->m_Uv0S, uv0, System_Collections_Generic_List_KorvaEngine_Vector2_Add, adds.vector2);
    VertexAppend(self->m_Uv1S, uv1, System_Collections_Generic_List_KorvaEngine_Vector2_Add, adds.vector2);
    VertexAppend(self->m_Normals, normal, System_Collections_Generic_List_KorvaEngine_Vector3_Add, adds.vector3);
    VertexAppend(self->m_Tangents, tangent, System_Collections_Generic_List_KorvaEngine_Vector4_Add, adds.vector4);
}

template <typename E> E* VertexArrayItems(TarvicArray* array)
{
    // Gives the address of element 0 with no null or bounds check, so callers must compare their
    // index with the array length first. E has to be the array's real element type, as it sets the
    // stride.
    return reinterpret_cast<E*>(tarvic::vm::Array::GetElementAddress(array, sizeof(E), 0));
}

template <typename E> uint32_t VertexArrayLength(TarvicArray* array)
{
    // A null array counts as empty, so the copy loops of the mesh constructor simply skip a
    // channel for which the mesh returned none.
    return array != nullptr ? tarvic::vm::Array::GetLength(array) : 0u;
}
} // namespace

TV_BODY(KorvaEngine_UI_VertexHelper_ctor_0)
{
    TV_METHOD_INIT(KorvaEngine_UI_VertexHelper_ctor_0);
    (void)method;
    // All seven lists are borrowed from the pool of their element type, two each for Vector3 and
    // Vector2. Dispose is the counterpart that gives them back, so each helper needs it once it is
    // done with.
    self->m_Positions = KorvaEngine_UI_ListPool_KorvaEngine_Vector3_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Vector3>::Get()));
    self->m_Colors = KorvaEngine_UI_ListPool_KorvaEngine_Color32_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Color32>::Get()));
    self->m_Uv0S = KorvaEngine_UI_ListPool_KorvaEngine_Vector2_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Vector2>::Get()));
    self->m_Uv1S = KorvaEngine_UI_ListPool_KorvaEngine_Vector2_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Vector2>::Get()));
    self->m_Normals = KorvaEngine_UI_ListPool_KorvaEngine_Vector3_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Vector3>::Get()));
    self->m_Tangents = KorvaEngine_UI_ListPool_KorvaEngine_Vector4_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Vector4>::Get()));
    self->m_Indices = KorvaEngine_UI_ListPool_System_Int32_Get(TV_METHOD(KorvaEngine.UI.ListPool<System.Int32>::Get()));
}

// Each channel read from the mesh whole; sub-mesh 0's indices.
TV_BODY(KorvaEngine_UI_VertexHelper_ctor_Mesh)
{
    TV_METHOD_INIT(KorvaEngine_UI_VertexHelper_ctor_Mesh);
    (void)method;
    // The lists have to exist before anything is copied into them. The mesh is tested only
    // afterwards, so a null mesh raises with the channel fields already set.
    KorvaEngine_UI_VertexHelper_ctor_0(self, TV_METHOD(KorvaEngine.UI.VertexHelper::.ctor()));
    if (m == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Channels are copied independently, each as long as the array the mesh returned. A mesh with
    // 4 positions but no tangents leaves m_Tangents empty, and PopulateUIVertex then raises when
    // it reaches the tangent.
    TarvicArray* positions = KorvaEngine_Mesh_get_vertices(m, TV_METHOD(KorvaEngine.Mesh::get_vertices()));
    for (uint32_t i = 0; i < VertexArrayLength<KorvaEngine_Vector3>(positions); ++i)
        System_Collections_Generic_List_KorvaEngine_Vector3_Add(
            self->m_Positions, VertexArrayItems<KorvaEngine_Vector3>(positions)[i],
            TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector3>::Add(KorvaEngine.Vector3)));
    TarvicArray* colors = KorvaEngine_Mesh_get_packedColors(m, TV_METHOD(KorvaEngine.Mesh::get_packedColors()));
    for (uint32_t i = 0; i < VertexArrayLength<KorvaEngine_Color32>(colors); ++i)
        System_Collections_Generic_List_KorvaEngine_Color32_Add(
            self->m_Colors, VertexArrayItems<KorvaEngine_Color32>(colors)[i],
            TV_METHOD(System.Collections.Generic.List<KorvaEngine.Color32>::Add(KorvaEngine.Color32)));
    TarvicArray* uv0 = KorvaEngine_Mesh_get_uv(m, TV_METHOD(KorvaEngine.Mesh::get_uv()));
    for (uint32_t i = 0; i < VertexArrayLength<KorvaEngine_Vector2>(uv0); ++i)
        System_Collections_Generic_List_KorvaEngine_Vector2_Add(
            self->m_Uv0S, VertexArrayItems<KorvaEngine_Vector2>(uv0)[i],
            TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector2>::Add(KorvaEngine.Vector2)));
    TarvicArray* uv1 = KorvaEngine_Mesh_get_uv2(m, TV_METHOD(KorvaEngine.Mesh::get_uv2()));
    for (uint32_t i = 0; i < VertexArrayLength<KorvaEngine_Vector2>(uv1); ++i)
        System_Collections_Generic_List_KorvaEngine_Vector2_Add(
            self->m_Uv1S, VertexArrayItems<KorvaEngine_Vector2>(uv1)[i],
            TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector2>::Add(KorvaEngine.Vector2)));
    TarvicArray* normals = KorvaEngine_Mesh_get_normals(m, TV_METHOD(KorvaEngine.Mesh::get_normals()));
    for (uint32_t i = 0; i < VertexArrayLength<KorvaEngine_Vector3>(normals); ++i)
        System_Collections_Generic_List_KorvaEngine_Vector3_Add(
            self->m_Normals, VertexArrayItems<KorvaEngine_Vector3>(normals)[i],
            TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector3>::Add(KorvaEngine.Vector3)));
    TarvicArray* tangents = KorvaEngine_Mesh_get_tangents(m, TV_METHOD(KorvaEngine.Mesh::get_tangents()));
    for (uint32_t i = 0; i < VertexArrayLength<KorvaEngine_Vector4>(tangents); ++i)
        System_Collections_Generic_List_KorvaEngine_Vector4_Add(
            self->m_Tangents, VertexArrayItems<KorvaEngine_Vector4>(tangents)[i],
            TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector4>::Add(KorvaEngine.Vector4)));
    // Triangles of any further sub-mesh are not copied, though the vertices they use are, since
    // the channels above are read whole.
    TarvicArray* indices = KorvaEngine_Mesh_GetIndices(m, 0, TV_METHOD(KorvaEngine.Mesh::GetIndices(System.Int32)));
    for (uint32_t i = 0; i < VertexArrayLength<int32_t>(indices); ++i)
        System_Collections_Generic_List_System_Int32_Add(self->m_Indices, VertexArrayItems<int32_t>(indices)[i],
                                                         TV_METHOD(System.Collections.Generic.List<System.Int32>::Add(System.Int32)));
}

TV_BODY(KorvaEngine_UI_VertexHelper_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_VertexHelper_cctor);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_VertexHelper_StaticFields>(TV_CLASS(KorvaEngine.UI.VertexHelper));
    // Written without a ClassInit call because this is the class initialiser itself. The short
    // AddVert, which reads these two values, makes that call first.
    statics->s_DefaultTangent = KorvaEngine_Vector4{1.0f, 0.0f, 0.0f, -1.0f};
    statics->s_DefaultNormal = KorvaEngine_Vector3{0.0f, 0.0f, -1.0f};
}

TV_BODY(KorvaEngine_UI_VertexHelper_Clear)
{
    (void)method;
    // Empties the helper for reuse while keeping its pooled lists, unlike Dispose. After Dispose
    // this first line raises NullReferenceException.
    VertexClear(self->m_Positions);
    VertexClear(self->m_Colors);
    VertexClear(self->m_Uv0S);
    VertexClear(self->m_Uv1S);
    VertexClear(self->m_Normals);
    VertexClear(self->m_Tangents);
    VertexClear(self->m_Indices);
}

TV_BODY(KorvaEngine_UI_VertexHelper_get_currentVertCount)
{
    (void)method;
    // Positions alone define the vertex count; the other channels are not consulted.
    // AddUIVertexQuad takes its starting index from the same size.
    return CheckedList(self->m_Positions)->size;
}

TV_BODY(KorvaEngine_UI_VertexHelper_get_currentIndexCount)
{
    (void)method;
    // Counts single indices, not triangles: a quad adds two triangles and so raises this by 6.
    return CheckedList(self->m_Indices)->size;
}

TV_BODY(KorvaEngine_UI_VertexHelper_PopulateUIVertex)
{
    (void)method;
    // Each channel checks the index against its own size. If a later channel is shorter, the call
    // raises there with the earlier fields of the vertex already written. A negative index becomes
    // a huge unsigned number and fails the same check.
    vertex->position = CheckedListItem<KorvaEngine_Vector3>(self->m_Positions, i);
    vertex->color = CheckedListItem<KorvaEngine_Color32>(self->m_Colors, i);
    vertex->uv0 = CheckedListItem<KorvaEngine_Vector2>(self->m_Uv0S, i);
    vertex->uv1 = CheckedListItem<KorvaEngine_Vector2>(self->m_Uv1S, i);
    vertex->normal = CheckedListItem<KorvaEngine_Vector3>(self->m_Normals, i);
    vertex->tangent = CheckedListItem<KorvaEngine_Vector4>(self->m_Tangents, i);
}

TV_BODY(KorvaEngine_UI_VertexHelper_SetUIVertex)
{
    (void)method;
    // Assigns through the reference that CheckedListItem returns, so it replaces an existing
    // vertex and never grows a list. With 4 vertices, i = 3 is the last valid index and i = 4
    // raises.
    CheckedListItem<KorvaEngine_Vector3>(self->m_Positions, i) = vertex.position;
    CheckedListItem<KorvaEngine_Color32>(self->m_Colors, i) = vertex.color;
    CheckedListItem<KorvaEngine_Vector2>(self->m_Uv0S, i) = vertex.uv0;
    CheckedListItem<KorvaEngine_Vector2>(self->m_Uv1S, i) = vertex.uv1;
    CheckedListItem<KorvaEngine_Vector3>(self->m_Normals, i) = vertex.normal;
    CheckedListItem<KorvaEngine_Vector4>(self->m_Tangents, i) = vertex.tangent;
}

// mesh.Clear(); if (m_Positions.Count >= 65000) throw new ArgumentException(...);
// then every channel, the triangles of sub-mesh 0 and the bounds. The
// triangles leave the bounds to the one recalculation that follows, which
// sets the sub-mesh's as well.
TV_BODY(KorvaEngine_UI_VertexHelper_FillMesh)
{
    TV_METHOD_INIT(KorvaEngine_UI_VertexHelper_FillMesh);
    (void)method;
    if (mesh == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Done before the count is tested, so a helper with too many vertices leaves the mesh empty
    // and not with its former content.
    KorvaEngine_Mesh_Clear_0(mesh, TV_METHOD(KorvaEngine.Mesh::Clear()));
    if (CheckedList(self->m_Positions)->size > kVertexHelperMaxVertices)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("", "Mesh can not have more than 65000 vertices"));
    KorvaEngine_Mesh_SetVertices(mesh, self->m_Positions,
                                 TV_METHOD(KorvaEngine.Mesh::SetVertices(System.Collections.Generic.List<KorvaEngine.Vector3>)));
    KorvaEngine_Mesh_SetPackedColors(mesh, self->m_Colors,
                                     TV_METHOD(KorvaEngine.Mesh::SetPackedColors(System.Collections.Generic.List<KorvaEngine.Color32>)));
    // One method record serves both calls below; the number passed with it selects the uv channel,
    // 0 for m_Uv0S and 1 for m_Uv1S.
    const TarvicMethodInfo* setUVs =
        TV_METHOD(KorvaEngine.Mesh::SetUVs(System.Int32, System.Collections.Generic.List<KorvaEngine.Vector2>));
    KorvaEngine_Mesh_SetUVs(mesh, 0, self->m_Uv0S, setUVs);
    KorvaEngine_Mesh_SetUVs(mesh, 1, self->m_Uv1S, setUVs);
    KorvaEngine_Mesh_SetNormals(mesh, self->m_Normals,
                                TV_METHOD(KorvaEngine.Mesh::SetNormals(System.Collections.Generic.List<KorvaEngine.Vector3>)));
    KorvaEngine_Mesh_SetTangents(mesh, self->m_Tangents,
                                 TV_METHOD(KorvaEngine.Mesh::SetTangents(System.Collections.Generic.List<KorvaEngine.Vector4>)));
    // The indices go in after all vertex channels, so the vertices they refer to are already in
    // the mesh.
    KorvaEngine_Mesh_SetTriangles_List_Int32_Int32_Boolean(
        mesh, self->m_Indices, 0, false,
        TV_METHOD(KorvaEngine.Mesh::SetTriangles(System.Collections.Generic.List<System.Int32>, System.Int32, System.Boolean)));
    KorvaEngine_Mesh_RecalculateBounds(mesh, TV_METHOD(KorvaEngine.Mesh::RecalculateBounds()));
}

TV_BODY(KorvaEngine_UI_VertexHelper_Dispose)
{
    TV_METHOD_INIT(KorvaEngine_UI_VertexHelper_Dispose);
    (void)method;
    // Fetched once because two lists go back to the Vector3 pool, and likewise two to the Vector2
    // pool below.
    const TarvicMethodInfo* releaseV3 =
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Vector3>::Release(System.Collections.Generic.List<KorvaEngine.Vector3>));
    const TarvicMethodInfo* releaseV2 =
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Vector2>::Release(System.Collections.Generic.List<KorvaEngine.Vector2>));
    // Each list must return to the pool of its own element type. From here on the pool may hand it
    // to another helper, so this one must not touch it again.
    KorvaEngine_UI_ListPool_KorvaEngine_Vector3_Release(self->m_Positions, releaseV3);
    KorvaEngine_UI_ListPool_KorvaEngine_Color32_Release(self->m_Colors, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Color32>::Release(
                                                                            System.Collections.Generic.List<KorvaEngine.Color32>)));
    KorvaEngine_UI_ListPool_KorvaEngine_Vector2_Release(self->m_Uv0S, releaseV2);
    KorvaEngine_UI_ListPool_KorvaEngine_Vector2_Release(self->m_Uv1S, releaseV2);
    KorvaEngine_UI_ListPool_KorvaEngine_Vector3_Release(self->m_Normals, releaseV3);
    KorvaEngine_UI_ListPool_KorvaEngine_Vector4_Release(self->m_Tangents, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Vector4>::Release(
                                                                              System.Collections.Generic.List<KorvaEngine.Vector4>)));
    KorvaEngine_UI_ListPool_System_Int32_Release(
        self->m_Indices, TV_METHOD(KorvaEngine.UI.ListPool<System.Int32>::Release(System.Collections.Generic.List<System.Int32>)));
    // Dropping the references turns any later use into a NullReferenceException, where a kept
    // pointer would silently change a list that now belongs to someone else.
    self->m_Positions = nullptr;
    self->m_Colors = nullptr;
    self->m_Uv0S = nullptr;
    self->m_Uv1S = nullptr;
    self->m_Normals = nullptr;
    self->m_Tangents = nullptr;
    self->m_Indices = nullptr;
}

TV_BODY(KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2_Vector2_Vector3_Vector4)
{
    TV_METHOD_INIT(KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2_Vector2_Vector3_Vector4);
    (void)method;
    // The braces fill VertexAdds in member order: vector3, color32, vector2, vector4. All four
    // have the same type, so a swapped pair would compile and hand a list the wrong Add record
    // when it has to grow.
    VertexAppendAll(self, position, color, uv0, uv1, normal, tangent,
                    {TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector3>::Add(KorvaEngine.Vector3)),
                     TV_METHOD(System.Collections.Generic.List<KorvaEngine.Color32>::Add(KorvaEngine.Color32)),
                     TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector2>::Add(KorvaEngine.Vector2)),
                     TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector4>::Add(KorvaEngine.Vector4))});
}

// The six-channel AddVert with uv1 (0, 0) and the default normal and tangent,
// its appends written here rather than through its call.
TV_BODY(KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2)
{
    TV_METHOD_INIT(KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2);
    (void)method;
    TarvicClass* helperClass = TV_CLASS(KorvaEngine.UI.VertexHelper);
    // The defaults are set by the static constructor, so it must have run before they are read;
    // otherwise the vertex could get a zero normal and tangent.
    tarvic::vm::Runtime::ClassInit(helperClass);
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_VertexHelper_StaticFields>(helperClass);
    VertexAppendAll(self, position, color, uv0, KorvaEngine_Vector2{0.0f, 0.0f}, statics->s_DefaultNormal, statics->s_DefaultTangent,
                    {TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector3>::Add(KorvaEngine.Vector3)),
                     TV_METHOD(System.Collections.Generic.List<KorvaEngine.Color32>::Add(KorvaEngine.Color32)),
                     TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector2>::Add(KorvaEngine.Vector2)),
                     TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector4>::Add(KorvaEngine.Vector4))});
}

TV_BODY(KorvaEngine_UI_VertexHelper_AddVert_UIVertex)
{
    TV_METHOD_INIT(KorvaEngine_UI_VertexHelper_AddVert_UIVertex);
    (void)method;
    // Only unpacks the vertex; the six-channel AddVert does the appending, so the channels stay
    // equally long here too.
    KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2_Vector2_Vector3_Vector4(
        self, v.position, v.color, v.uv0, v.uv1, v.normal, v.tangent,
        TV_METHOD(KorvaEngine.UI.VertexHelper::AddVert(KorvaEngine.Vector3, KorvaEngine.Color32, KorvaEngine.Vector2, KorvaEngine.Vector2,
                                                       KorvaEngine.Vector3, KorvaEngine.Vector4)));
}

TV_BODY(KorvaEngine_UI_VertexHelper_AddTriangle)
{
    TV_METHOD_INIT(KorvaEngine_UI_VertexHelper_AddTriangle);
    (void)method;
    // The three appends share this record, which is used only when the index list is full.
    const TarvicMethodInfo* add = TV_METHOD(System.Collections.Generic.List<System.Int32>::Add(System.Int32));
    // The indices are stored in the order given, which fixes the triangle's winding. They are not
    // compared with the vertex count, so a triangle may be added before its vertices.
    VertexAppend(self->m_Indices, idx0, System_Collections_Generic_List_System_Int32_Add, add);
    VertexAppend(self->m_Indices, idx1, System_Collections_Generic_List_System_Int32_Add, add);
    VertexAppend(self->m_Indices, idx2, System_Collections_Generic_List_System_Int32_Add, add);
}

// The vertices before a missing one are added, then the index error.
TV_BODY(KorvaEngine_UI_VertexHelper_AddUIVertexQuad)
{
    TV_METHOD_INIT(KorvaEngine_UI_VertexHelper_AddUIVertexQuad);
    (void)method;
    // Taken before any vertex is added, because it is the index the quad's first corner will get.
    // Read after the loop it would point past the quad.
    const int32_t start = CheckedList(self->m_Positions)->size;
    if (verts == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    const TarvicMethodInfo* addVert = TV_METHOD(KorvaEngine.UI.VertexHelper::AddVert(KorvaEngine.UIVertex));
    // Takes the first four entries and ignores any beyond them. The length is tested on each pass,
    // which is why a short array still adds the vertices it has.
    for (uint32_t i = 0; i < 4; ++i)
    {
        if (i >= tarvic::vm::Array::GetLength(verts))
            tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetIndexOutOfRangeException());
        KorvaEngine_UI_VertexHelper_AddVert_UIVertex(self, VertexArrayItems<KorvaEngine_UIVertex>(verts)[i], addVert);
    }
    const TarvicMethodInfo* addTriangle = TV_METHOD(KorvaEngine.UI.VertexHelper::AddTriangle(System.Int32, System.Int32, System.Int32));
    // With 8 vertices already present start is 8, and the quad becomes triangles (8, 9, 10) and
    // (10, 11, 8). They share the diagonal from 8 to 10 and run round the corners in the same
    // direction.
    KorvaEngine_UI_VertexHelper_AddTriangle(self, start, start + 1, start + 2, addTriangle);
    KorvaEngine_UI_VertexHelper_AddTriangle(self, start + 2, start + 3, start, addTriangle);
}

TV_BODY(KorvaEngine_UI_VertexHelper_AddUIVertexStream)
{
    TV_METHOD_INIT(KorvaEngine_UI_VertexHelper_AddUIVertexStream);
    (void)method;
    // Vertices and indices are optional independently of each other; a null argument skips its
    // half. The lists are passed as plain objects because the callee's parameters are declared as
    // System.Object.
    if (verts != nullptr)
        KorvaEngine_CanvasRenderer_SplitUIVertexStreams_Object_Object_Object_Object_Object_Object_Object(
            reinterpret_cast<System_Object*>(verts), reinterpret_cast<System_Object*>(self->m_Positions),
            reinterpret_cast<System_Object*>(self->m_Colors), reinterpret_cast<System_Object*>(self->m_Uv0S),
            reinterpret_cast<System_Object*>(self->m_Uv1S), reinterpret_cast<System_Object*>(self->m_Normals),
            reinterpret_cast<System_Object*>(self->m_Tangents),
            TV_METHOD(KorvaEngine.CanvasRenderer::SplitUIVertexStreams(System.Object, System.Object, System.Object, System.Object,
                                                                       System.Object, System.Object, System.Object)));
    if (indices != nullptr)
    {
        const TarvicMethodInfo* add = TV_METHOD(System.Collections.Generic.List<System.Int32>::Add(System.Int32));
        // Indices are copied as they stand, with no starting offset such as AddUIVertexQuad adds.
        // Index 0 therefore means the helper's first vertex even if others were there before, and
        // the caller has to allow for that.
        for (int32_t i = 0; i < indices->size; ++i)
            System_Collections_Generic_List_System_Int32_Add(CheckedList(self->m_Indices), CheckedListItem<int32_t>(indices, i), add);
    }
}

TV_BODY(KorvaEngine_UI_VertexHelper_AddUIVertexTriangleStream)
{
    TV_METHOD_INIT(KorvaEngine_UI_VertexHelper_AddUIVertexTriangleStream);
    (void)method;
    // A null stream is ignored without an exception and leaves every list as it was.
    if (verts == nullptr)
        return;
    // This overload takes the index list as an eighth argument, so the callee handles the indices
    // as well. AddUIVertexStream uses the seven-argument form and appends its indices itself.
    KorvaEngine_CanvasRenderer_SplitUIVertexStreams_Object_Object_Object_Object_Object_Object_Object_Object(
        reinterpret_cast<System_Object*>(verts), reinterpret_cast<System_Object*>(self->m_Positions),
        reinterpret_cast<System_Object*>(self->m_Colors), reinterpret_cast<System_Object*>(self->m_Uv0S),
        reinterpret_cast<System_Object*>(self->m_Uv1S), reinterpret_cast<System_Object*>(self->m_Normals),
        reinterpret_cast<System_Object*>(self->m_Tangents), reinterpret_cast<System_Object*>(self->m_Indices),
        TV_METHOD(KorvaEngine.CanvasRenderer::SplitUIVertexStreams(System.Object, System.Object, System.Object, System.Object,
                                                                   System.Object, System.Object, System.Object, System.Object)));
}

TV_BODY(KorvaEngine_UI_VertexHelper_GetUIVertexStream)
{
    TV_METHOD_INIT(KorvaEngine_UI_VertexHelper_GetUIVertexStream);
    (void)method;
    // A null destination is accepted and ends the call before any of the helper's lists is used.
    if (stream == nullptr)
        return;
    // The stream is the first argument, followed by the six channels in the same order as in the
    // split calls and then the indices. All are typed as System.Object, so the compiler would not
    // catch two lists in the wrong order.
    KorvaEngine_CanvasRenderer_CreateUIVertexStream(
        reinterpret_cast<System_Object*>(stream), reinterpret_cast<System_Object*>(self->m_Positions),
        reinterpret_cast<System_Object*>(self->m_Colors), reinterpret_cast<System_Object*>(self->m_Uv0S),
        reinterpret_cast<System_Object*>(self->m_Uv1S), reinterpret_cast<System_Object*>(self->m_Normals),
        reinterpret_cast<System_Object*>(self->m_Tangents), reinterpret_cast<System_Object*>(self->m_Indices),
        TV_METHOD(KorvaEngine.CanvasRenderer::CreateUIVertexStream(System.Object, System.Object, System.Object, System.Object,
                                                                   System.Object, System.Object, System.Object, System.Object)));
}
