// The UI library's graphics (Converted/KorvaEngine.UI/graphics) called as
// converted code calls them, over the UIFixtures probes on engine game
// objects: tables of the rows that matter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Converted/KorvaEngine.UI/Tests/UITestSupport.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "Converted/KorvaEngine/ApiSupport.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasPage.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/Canvas.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshPage.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Services/Text.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
using module_bindings_testing::ManagedString;
using ui_graphics::Call;
using ui_testing::ErrorsLogged;
using ui_testing::HolderOf;
using ui_testing::ProbeClass;
using ui_testing::RaisedClass;
using ui_testing::TakeEvents;

// ---- Indexed set -------------------------------------------------------------------------

using ObjectSet = decltype(UIFixtures_SetProbe_NewSet(nullptr));

// The first letter of the name, counted from 'P', is the index itself, so "R" reads items[2].
// Names must therefore begin with P, Q, R or S, and the vector must be filled in that order.
struct SetItems
{
    std::vector<System_Object*> items;
    System_Object* operator[](const char* name) const { return items[size_t(*name - 'P')]; }
};

// Creation order has to match the letters, since SetItems turns a letter straight into an index: a
// new item would have to be T, added after S. The text of an item equals its name, which lets
// Contents spell out a set as a string such as "PSR".
SetItems MakeItems()
{
    SetItems made;
    for (const char* name : {"P", "Q", "R", "S"})
        made.items.push_back(reinterpret_cast<System_Object*>(ManagedString(name)));
    return made;
}

// The class is read from the object itself, so Call looks its methods up by name and argument
// count on the set's runtime class.
TarvicClass* SetClassOf(ObjectSet set)
{
    return reinterpret_cast<TarvicObject*>(set)->klass;
}

// The items' texts in set order, each checked against its index.
std::string Contents(ObjectSet set)
{
    std::string text;
    const int32_t count = Call<int32_t>(SetClassOf(set), "get_Count", 0, set);
    for (int32_t i = 0; i < count; ++i)
    {
        // Items are fetched by index and then looked up again through IndexOf. The two answers
        // come from the set's list and its item map, so an operation that moves an item without
        // updating the map shows up here.
        auto* item = Call<System_Object*>(SetClassOf(set), "get_Item", 1, set, i);
        text += module_bindings_testing::Utf8(reinterpret_cast<System_String*>(item));
        // A mismatch adds "!" after the item, so a set holding P, Q and R with a stale index for Q
        // reads "PQ!R" and fails the comparison with "PQR" in the caller.
        if (Call<int32_t>(SetClassOf(set), "IndexOf", 1, set, static_cast<void*>(item)) != i)
            text += "!";
    }
    return text;
}

// Builds a set from one letter per item, in order. AddUnique has to accept each of them, so a
// start string with a repeated letter such as "PP" fails the expectation inside this helper.
ObjectSet SetOf(const SetItems& items, const char* names)
{
    ObjectSet set = UIFixtures_SetProbe_NewSet(nullptr);
    for (const char* name = names; *name != '\0'; ++name)
        EXPECT_TRUE(Call<bool>(SetClassOf(set), "AddUnique", 1, set, static_cast<void*>(items[std::string(1, *name).c_str()])));
    return set;
}

// Meshes are real engine meshes, through the meshes' page.
class UIGraphics : public ui_testing::UILibraryTest
{
protected:
    void SetUp() override
    {
        UILibraryTest::SetUp();
        // The fixture owns the page and the services hold only its address, so the address must
        // not outlive the fixture; TearDown resets it to null.
        SetMeshServices(&m_MeshPage);
    }

    void TearDown() override
    {
        // The base tears down first, while mesh services are still set, and the pointer is cleared
        // after that. Reversing the two would leave whatever the base destroys without a mesh
        // page.
        UILibraryTest::TearDown();
        SetMeshServices(nullptr);
    }

    MeshPage m_MeshPage;
};

TEST_F(UIGraphics, IndexedSetRemovalsSortsAndReplacementsKeepEveryIndex)
{
    // The items are shared by all rows while each row gets a new set, so a change made by one row
    // cannot reach the next. The lambdas capture the items by reference and run inside this test.
    const SetItems items = MakeItems();
    const struct
    {
        // Start and after are spelled with the letters SetOf and Contents use. Order counts:
        // removing swaps the last item into the gap, so "PQRS" without P and then S becomes "SQR"
        // and then "RQ", not "QR".
        const char* start;
        std::function<void(ObjectSet)> change;
        const char* after;
    } rows[] = {
        {"PQR", [&](ObjectSet s) { EXPECT_TRUE(Call<bool>(SetClassOf(s), "Remove", 1, s, static_cast<void*>(items["Q"]))); }, "PR"},
        {"PQR", [&](ObjectSet s) { Call<void>(SetClassOf(s), "RemoveAt", 1, s, 2); }, "PQ"},
        {"PQR", [&](ObjectSet s) { EXPECT_FALSE(Call<bool>(SetClassOf(s), "Remove", 1, s, static_cast<void*>(items["S"]))); }, "PQR"},
        {"PQR", [&](ObjectSet s) { EXPECT_FALSE(Call<bool>(SetClassOf(s), "AddUnique", 1, s, static_cast<void*>(items["Q"]))); }, "PQR"},
        {"PQRS", [&](ObjectSet s) { UIFixtures_SetProbe_RemoveEvery(s, nullptr); }, ""},
        // S moves into P's place and goes too, then R moves into index 0.
        {"PQRS", [&](ObjectSet s) { UIFixtures_SetProbe_RemoveBoth(s, items["P"], items["S"], nullptr); }, "RQ"},
        {"SQRP", [&](ObjectSet s) { UIFixtures_SetProbe_SortByText(s, nullptr); }, "PQRS"},
        {"PQR", [&](ObjectSet s) { Call<void>(SetClassOf(s), "set_Item", 2, s, 1, static_cast<void*>(items["S"])); }, "PSR"},
        {"PQR",
         [&](ObjectSet s) {
             // The row's after text equals its start, so besides raising, the refused Insert must
             // leave the set as it was.
             EXPECT_EQ("NotSupportedException",
                       RaisedClass([&] { Call<void>(SetClassOf(s), "Insert", 2, s, 0, static_cast<void*>(items["S"])); }));
         },
         "PQR"},
        {"PQR",
         [&](ObjectSet s)
         { EXPECT_EQ("NotImplementedException", RaisedClass([&] { Call<System_Object*>(SetClassOf(s), "GetEnumerator", 0, s); })); },
         "PQR"},
        {"PQR", [&](ObjectSet s) { Call<void>(SetClassOf(s), "Clear", 0, s); }, ""},
    };
    for (const auto& row : rows)
    {
        ObjectSet set = SetOf(items, row.start);
        row.change(set);
        // Contents also checks the index of each remaining item, so this one comparison covers
        // both the order and the map.
        EXPECT_EQ(row.after, Contents(set)) << "from " << row.start;
    }
    // Contents asks only about items still in the set, so it cannot notice a map entry left behind
    // for a replaced one. Here Q is overwritten by S at index 1, and Q itself is then looked up:
    // it must be gone from the map, with index -1.
    ObjectSet replaced = SetOf(items, "PQR");
    Call<void>(SetClassOf(replaced), "set_Item", 2, replaced, 1, static_cast<void*>(items["S"]));
    EXPECT_FALSE(Call<bool>(SetClassOf(replaced), "Contains", 1, replaced, static_cast<void*>(items["Q"])));
    EXPECT_EQ(-1, Call<int32_t>(SetClassOf(replaced), "IndexOf", 1, replaced, static_cast<void*>(items["Q"])));
    EXPECT_FALSE(Call<bool>(SetClassOf(replaced), "get_IsReadOnly", 0, replaced));
}

// A second Add would map the item twice, and a later RemoveAt would then
// corrupt the set: test builds stop on it.
TEST_F(UIGraphics, IndexedSetAddOfAPresentItemStopsATestBuild)
{
    const SetItems items = MakeItems();
    ObjectSet set = SetOf(items, "PQ");
    // EXPECT_DEATH runs the statement in a child process and matches the text against what that
    // process writes to stderr. The set in this process is not touched by the Add.
    EXPECT_DEATH(Call<void>(SetClassOf(set), "Add", 1, set, static_cast<void*>(items["P"])),
                 "IndexedSet.Add of an item already in the set");
}

// ---- Setters -----------------------------------------------------------------------------

TEST_F(UIGraphics, SettersReportAChangeOnlyForANewValue)
{
    // The comparison is exact, with no tolerance: 0.5000001f is two float steps above 0.5f and
    // counts as a change. NaN to NaN counts as none, which a plain != would report as a change
    // each time.
    const struct
    {
        float current;
        float next;
        bool changed;
    } floats[] = {{0.5f, 0.5f, false}, {0.5f, 0.5000001f, true}, {NAN, NAN, false}, {0.0f, 1.0f, true}};
    for (const auto& row : floats)
    {
        float value = row.current;
        EXPECT_EQ(row.changed, KorvaEngine_UI_SetPropertyUtility_SetStruct_Single(&value, row.next, nullptr))
            << row.current << " to " << row.next;
        // A row without a change is not compared, because NaN is unequal to itself and EXPECT_EQ
        // would fail on the NaN row even though the setter behaved as expected.
        if (row.changed)
        {
            EXPECT_EQ(row.next, value);
        }
    }
    bool flag = true;
    // The calls build on each other: the first must leave the flag true, or the second would have
    // nothing to change.
    EXPECT_FALSE(KorvaEngine_UI_SetPropertyUtility_SetStruct_Boolean(&flag, true, nullptr));
    EXPECT_TRUE(KorvaEngine_UI_SetPropertyUtility_SetStruct_Boolean(&flag, false, nullptr));
    int32_t number = 3;
    EXPECT_FALSE(KorvaEngine_UI_SetPropertyUtility_SetStruct_Int32(&number, 3, nullptr));
    EXPECT_TRUE(KorvaEngine_UI_SetPropertyUtility_SetStruct_Int32(&number, 4, nullptr));
    char16_t character = u'a';
    EXPECT_TRUE(KorvaEngine_UI_SetPropertyUtility_SetStruct_Char(&character, u'b', nullptr));
    EXPECT_EQ(u'b', character);

    // Null to null is no change. The steps after it share this variable, so the last one compares
    // a second, separately made "made" string with the one stored before.
    System_Object* object = nullptr;
    EXPECT_FALSE(KorvaEngine_UI_SetPropertyUtility_SetClass_Object(&object, nullptr, nullptr));
    auto* made = reinterpret_cast<System_Object*>(ManagedString("made"));
    EXPECT_TRUE(KorvaEngine_UI_SetPropertyUtility_SetClass_Object(&object, made, nullptr));
    EXPECT_EQ(made, object);
    // The value's own Equals: an equal string is no change.
    EXPECT_FALSE(
        KorvaEngine_UI_SetPropertyUtility_SetClass_Object(&object, reinterpret_cast<System_Object*>(ManagedString("made")), nullptr));

    const KorvaEngine_Color base{0.25f, 0.5f, 0.75f, 1.0f};
    const KorvaEngine_Color colours[] = {{0.25f, 0.5f, 0.75f, 1.0f},
                                         {0.2500001f, 0.5f, 0.75f, 1.0f},
                                         {0.25f, 0.5000001f, 0.75f, 1.0f},
                                         {0.25f, 0.5f, 0.7500001f, 1.0f},
                                         {0.25f, 0.5f, 0.75f, 0.9999999f}};
    // Row 0 equals the base and each later row differs from it in one channel by a tiny amount, so
    // a comparison that skips a channel or rounds fails on that channel's row. The value is reset
    // to the base each time because the setter writes to it.
    for (size_t i = 0; i < std::size(colours); ++i)
    {
        KorvaEngine_Color value = base;
        EXPECT_EQ(i != 0, KorvaEngine_UI_SetPropertyUtility_SetColor(&value, colours[i], nullptr)) << "row " << i;
    }
}

// ---- Vertex helper -----------------------------------------------------------------------

static_assert(sizeof(KorvaEngine_UIVertex) == sizeof(UIVertex), "the managed UIVertex against the native one");
// Vertices pass between managed and native code as raw memory, so both structs must agree on each
// offset. Position and normal take 12 bytes each and the colour 4, which puts uv0 at 28; two
// 8-byte uvs lead to 36 and 44, and the 16-byte tangent ends at 60.
static_assert(offsetof(KorvaEngine_UIVertex, position) == offsetof(UIVertex, position) &&
                  offsetof(KorvaEngine_UIVertex, normal) == offsetof(UIVertex, normal) &&
                  offsetof(KorvaEngine_UIVertex, color) == offsetof(UIVertex, color) && offsetof(KorvaEngine_UIVertex, uv0) == 28 &&
                  offsetof(UIVertex, uv0) == 28 && offsetof(KorvaEngine_UIVertex, uv1) == 36 && offsetof(UIVertex, uv1) == 36 &&
                  offsetof(KorvaEngine_UIVertex, tangent) == 44 && offsetof(UIVertex, tangent) == 44,
              "the native 60-byte layout, field for field");

// Allocation and construction are separate steps here, so a constructor is called by hand on the
// new object. Without a mesh the parameterless one runs; with a mesh the helper starts from that
// mesh's vertex data.
KorvaEngine_UI_VertexHelper* NewVertexHelper(KorvaEngine_Mesh* from = nullptr)
{
    auto* helper = reinterpret_cast<KorvaEngine_UI_VertexHelper*>(
        tarvic::vm::Object::New(ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "VertexHelper")));
    if (from != nullptr)
        KorvaEngine_UI_VertexHelper_ctor_Mesh(helper, from, nullptr);
    else
        KorvaEngine_UI_VertexHelper_ctor_0(helper, nullptr);
    return helper;
}

// As with the helper, the constructor has to be called explicitly after the allocation; it is what
// gives the managed object its native mesh, which the bounds check later reads through the
// wrapper.
KorvaEngine_Mesh* NewMesh()
{
    auto* mesh = reinterpret_cast<KorvaEngine_Mesh*>(tarvic::vm::Object::New(ui_testing::UIClass("KorvaEngine", "KorvaEngine", "Mesh")));
    KorvaEngine_Mesh_ctor(mesh, nullptr);
    return mesh;
}

KorvaEngine_UIVertex Vertex(float x, float y)
{
    // The braces zero the whole struct, so normal, uv1 and tangent are zero unless a test sets
    // them. uv0 repeats the position, which ties a vertex read back later to the corner it came
    // from.
    KorvaEngine_UIVertex vertex{};
    vertex.position = {x, y, 0.0f};
    vertex.color = {10, 20, 30, 40};
    vertex.uv0 = {x, y};
    return vertex;
}

// Adds a unit square with its left edge at the given x. The corners run bottom left, top left, top
// right, bottom right: for 2 they are (2, 0), (2, 1), (3, 1) and (3, 0). The expected index lists
// rely on this order.
void AddQuad(KorvaEngine_UI_VertexHelper* helper, float at)
{
    TarvicArray* quad = tarvic::vm::Array::New(ui_testing::UIClass("KorvaEngine", "KorvaEngine", "UIVertex"), 4);
    // The address of element 0 serves for all four, since array elements lie one after another at
    // the stride passed here.
    auto* vertices = reinterpret_cast<KorvaEngine_UIVertex*>(tarvic::vm::Array::GetElementAddress(quad, sizeof(KorvaEngine_UIVertex), 0));
    vertices[0] = Vertex(at, 0.0f);
    vertices[1] = Vertex(at, 1.0f);
    vertices[2] = Vertex(at + 1.0f, 1.0f);
    vertices[3] = Vertex(at + 1.0f, 0.0f);
    KorvaEngine_UI_VertexHelper_AddUIVertexQuad(helper, quad, nullptr);
}

std::vector<int32_t> Indices(KorvaEngine_UI_VertexHelper* helper)
{
    const auto* items =
        reinterpret_cast<const int32_t*>(tarvic::vm::Array::GetElementAddress(helper->m_Indices->items, sizeof(int32_t), 0));
    // The list's backing array can be longer than the list, with unused or old entries past the
    // end, so the copy stops at size and not at the array's length.
    return std::vector<int32_t>(items, items + helper->m_Indices->size);
}

uint32_t MeshVertexCount(KorvaEngine_Mesh* mesh)
{
    TarvicArray* vertices = KorvaEngine_Mesh_get_vertices(mesh, nullptr);
    // A null vertex array counts as zero vertices, so an emptied mesh gives 0 whether it returns
    // null or an array of length 0.
    return vertices != nullptr ? tarvic::vm::Array::GetLength(vertices) : 0u;
}

TEST_F(UIGraphics, VertexHelperDefaultsQuadsAndTheTriangleListRoundTrip)
{
    KorvaEngine_UI_VertexHelper* helper = NewVertexHelper();
    KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(helper, {1.0f, 2.0f, 3.0f}, {1, 2, 3, 4}, {0.5f, 0.25f}, nullptr);
    KorvaEngine_UI_VertexHelper_AddTriangle(helper, 0, 0, 0, nullptr);
    // Adds into room already there move the versions as List<T>.Add does:
    // enumerators over the lists end.
    const int32_t tangentsVersion = helper->m_Tangents->version;
    const int32_t indicesVersion = helper->m_Indices->version;
    KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(helper, {}, {}, {}, nullptr);
    KorvaEngine_UI_VertexHelper_AddTriangle(helper, 0, 1, 0, nullptr);
    // One vertex is one entry in the tangent list, so its version moves by 1. A triangle is three
    // separate entries in the index list, so that version moves by 3, and two triangles make the
    // size 6.
    EXPECT_EQ(tangentsVersion + 1, helper->m_Tangents->version);
    EXPECT_EQ(indicesVersion + 3, helper->m_Indices->version);
    EXPECT_EQ(6, helper->m_Indices->size);
    KorvaEngine_UIVertex read{};
    // Vertex 0 was added with a position, a colour and uv0 only. The rest must come from the
    // helper's defaults: uv1 zero, normal (0, 0, -1) and tangent (1, 0, 0, -1).
    KorvaEngine_UI_VertexHelper_PopulateUIVertex(helper, &read, 0, nullptr);
    EXPECT_EQ(3.0f, read.position.z);
    EXPECT_EQ(4, read.color.a);
    EXPECT_EQ(0.25f, read.uv0.y);
    EXPECT_EQ(0.0f, read.uv1.x);
    EXPECT_EQ(0.0f, read.uv1.y);
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f, -1.0f}), (std::vector<float>{read.normal.x, read.normal.y, read.normal.z}));
    EXPECT_EQ((std::vector<float>{1.0f, 0.0f, 0.0f, -1.0f}),
              (std::vector<float>{read.tangent.x, read.tangent.y, read.tangent.z, read.tangent.w}));
    // The changed vertex is written back and then read into a second struct, since the first one
    // would hold 8 even if SetUIVertex stored nothing.
    read.uv1 = {7.0f, 8.0f};
    KorvaEngine_UI_VertexHelper_SetUIVertex(helper, read, 0, nullptr);
    KorvaEngine_UIVertex again{};
    KorvaEngine_UI_VertexHelper_PopulateUIVertex(helper, &again, 0, nullptr);
    EXPECT_EQ(8.0f, again.uv1.y);

    // A quad after four vertices: (4, 5, 6) and (6, 7, 4).
    KorvaEngine_UI_VertexHelper_Clear(helper, nullptr);
    AddQuad(helper, 0.0f);
    AddQuad(helper, 2.0f);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}), Indices(helper));
    EXPECT_EQ(8, KorvaEngine_UI_VertexHelper_get_currentVertCount(helper, nullptr));

    // A quad de-indexes to six vertices and comes back as six with indices 0 to 5.
    KorvaEngine_UI_VertexHelper_Clear(helper, nullptr);
    AddQuad(helper, 0.0f);
    auto* stream = UIFixtures_SetProbe_NewVertexList(nullptr);
    KorvaEngine_UI_VertexHelper_GetUIVertexStream(helper, stream, nullptr);
    // The stream holds one vertex per index, so the quad's indices 0, 1, 2, 2, 3, 0 give six
    // entries, with corners 0 and 2 present twice. ASSERT is used because the steps below read
    // entry 3.
    ASSERT_EQ(6, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_UIVertex*>(stream)->size);
    KorvaEngine_UI_VertexHelper_Clear(helper, nullptr);
    KorvaEngine_UI_VertexHelper_AddUIVertexTriangleStream(helper, stream, nullptr);
    EXPECT_EQ(6, KorvaEngine_UI_VertexHelper_get_currentVertCount(helper, nullptr));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5}), Indices(helper));
    // Entry 3 of the stream was made from index 2, the corner at (1, 1), so both coordinates must
    // be 1.
    KorvaEngine_UI_VertexHelper_PopulateUIVertex(helper, &again, 3, nullptr);
    EXPECT_EQ(1.0f, again.position.x) << "the fourth index names the quad's third vertex";
    EXPECT_EQ(1.0f, again.position.y);
    // A null stream is accepted and adds nothing, so the count stays at the six vertices from
    // before.
    KorvaEngine_UI_VertexHelper_AddUIVertexTriangleStream(helper, nullptr, nullptr);
    EXPECT_EQ(6, KorvaEngine_UI_VertexHelper_get_currentVertCount(helper, nullptr));
}

TEST_F(UIGraphics, VertexHelperFillsAMeshUpToItsLimitAndLeavesItClearedBeyond)
{
    KorvaEngine_UI_VertexHelper* helper = NewVertexHelper();
    KorvaEngine_Mesh* mesh = NewMesh();
    // 64999 is the largest count that still fills the mesh. The single vertex added further down
    // makes 65000, which FillMesh refuses, so the pair of calls pins the limit from both sides.
    for (int32_t i = 0; i < 64999; ++i)
        KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(helper, {float(i), 0.0f, 0.0f}, {255, 255, 255, 255}, {0.0f, 0.0f},
                                                                    nullptr);
    KorvaEngine_UI_VertexHelper_AddTriangle(helper, 0, 1, 2, nullptr);
    KorvaEngine_UI_VertexHelper_FillMesh(helper, mesh, nullptr);
    EXPECT_EQ(64999u, MeshVertexCount(mesh));
    EXPECT_EQ(3u, tarvic::vm::Array::GetLength(KorvaEngine_Mesh_GetIndices(mesh, 0, nullptr)));

    KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(helper, {0.0f, 1.0f, 0.0f}, {255, 255, 255, 255}, {0.0f, 0.0f}, nullptr);
    EXPECT_EQ("ArgumentException", RaisedClass([&] { KorvaEngine_UI_VertexHelper_FillMesh(helper, mesh, nullptr); }));
    // The mesh held 64999 vertices from the first fill and holds none now, so FillMesh clears it
    // before it checks the count and raises. A caller that catches the exception is left with an
    // empty mesh, not the previous one.
    EXPECT_EQ(0u, MeshVertexCount(mesh));

    // A mesh of positions alone gives lists of unequal length.
    KorvaEngine_UI_VertexHelper_Clear(helper, nullptr);
    AddQuad(helper, 0.0f);
    KorvaEngine_Mesh* positionsOnly = NewMesh();
    // Only positions are set, so the mesh has no colours or uvs to give. The helper built from it
    // must keep those lists empty instead of padding them to four entries.
    KorvaEngine_Mesh_SetVertices(positionsOnly, helper->m_Positions, nullptr);
    KorvaEngine_UI_VertexHelper* read = NewVertexHelper(positionsOnly);
    EXPECT_EQ(4, read->m_Positions->size);
    EXPECT_EQ(0, read->m_Colors->size);
    EXPECT_EQ(0, read->m_Uv0S->size);
    // This mesh is still empty from the refused fill, so a helper copied from it has no vertices.
    // The check has to stay ahead of the FillMesh below, which puts the quad into the same mesh.
    KorvaEngine_UI_VertexHelper* copied = NewVertexHelper(mesh);
    EXPECT_EQ(0, KorvaEngine_UI_VertexHelper_get_currentVertCount(copied, nullptr));

    // The quad from (0, 0) to (1, 1) filled: the mesh's bounds and sub-mesh 0's.
    KorvaEngine_UI_VertexHelper_FillMesh(helper, mesh, nullptr);
    // The bounds are read from the native mesh behind the managed wrapper. Centre and extent are
    // half sums and half sizes, so a square from 0 to 1 gives 0.5 for both in x and y, and 0 in z.
    const auto& native = *static_cast<Mesh*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(mesh)));
    for (const AABB& bounds : {native.GetLocalAABB(), native.GetSubMesh(0).localAABB})
    {
        EXPECT_EQ(Vector3f(0.5f, 0.5f, 0.0f), bounds.m_Center);
        EXPECT_EQ(Vector3f(0.5f, 0.5f, 0.0f), bounds.m_Extent);
    }
}

TEST_F(UIGraphics, VertexHelperDisposeReturnsItsListsAndLaterUseRaises)
{
    KorvaEngine_UI_VertexHelper* helper = NewVertexHelper();
    // The list addresses are noted before Dispose, because the helper lets go of its lists there.
    // They are used later only to compare identity with the lists of the next helper.
    void* indices = helper->m_Indices;
    void* tangents = helper->m_Tangents;
    KorvaEngine_UI_VertexHelper_Dispose(helper, nullptr);
    EXPECT_EQ(nullptr, helper->m_Positions);
    for (const auto& use :
         std::vector<std::function<void()>>{[&]
                                            { KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(helper, {}, {}, {}, nullptr); },
                                            [&] { KorvaEngine_UI_VertexHelper_Clear(helper, nullptr); },
                                            [&] { KorvaEngine_UI_VertexHelper_get_currentVertCount(helper, nullptr); },
                                            [&] { KorvaEngine_UI_VertexHelper_FillMesh(helper, NewMesh(), nullptr); }})
        EXPECT_EQ("NullReferenceException", RaisedClass(use));
    // The pools hand the same lists to the next helper.
    KorvaEngine_UI_VertexHelper* next = NewVertexHelper();
    EXPECT_EQ(indices, next->m_Indices);
    EXPECT_EQ(tangents, next->m_Tangents);
}

// ---- Tweens ------------------------------------------------------------------------------

class UITweens : public UIGraphics
{
protected:
    void SetUp() override
    {
        UIGraphics::SetUp();
        m_Holder = &NewGameObject("Tweener");
        m_Probe = AddScript<UIFixtures_TweenProbe>(*m_Holder, ProbeClass("TweenProbe"));
        // Both clocks advance 0.04 seconds per frame, and the expected values follow from that: a
        // duration of 0.1 gives 0.4, 0.8 and 1. A test that sets one of them to 0 changes it for
        // the rest of its own run.
        s_UIDeltaTime = 0.04f;
        s_UIUnscaledDeltaTime = 0.04f;
    }

    // The next frame's coroutine steps.
    static std::string Frames(int count)
    {
        // The events are taken after the steps, so the text covers these frames and anything
        // logged earlier that has not been taken yet.
        ui_testing::StepFrames(count);
        return TakeEvents();
    }

    GameObject* m_Holder = nullptr;
    UIFixtures_TweenProbe* m_Probe = nullptr;
};

// Red at alpha 1 fades to green at alpha 0, so each mode leaves a trace. Mode 2 moves alpha alone
// (1 0 0 0.5), mode 1 the colour alone and keeps the start's alpha (0.5 0.5 0 1), and mode 0 both.
// Percentages are clamped: 2 delivers the end and -1 the start.
TEST_F(UITweens, AColourTweenMovesTheChannelsOfItsMode)
{
    const KorvaEngine_Color red{1.0f, 0.0f, 0.0f, 1.0f};
    const KorvaEngine_Color clearGreen{0.0f, 1.0f, 0.0f, 0.0f};
    const struct
    {
        int32_t mode;
        float percentage;
        const char* delivered;
    } rows[] = {
        {2, 0.5f, "color 1 0 0 0.5\n"}, {1, 0.5f, "color 0.5 0.5 0 1\n"}, {0, 0.5f, "color 0.5 0.5 0 0.5\n"},
        {0, 2.0f, "color 0 1 0 0\n"},   {0, -1.0f, "color 1 0 0 1\n"},
    };
    for (const auto& row : rows)
    {
        UIFixtures_TweenProbe_ColorAt(m_Probe, red, clearGreen, row.mode, row.percentage, nullptr);
        EXPECT_EQ(row.delivered, TakeEvents()) << "mode " << row.mode << " at " << row.percentage;
    }
}

TEST_F(UITweens, ARunnerStepsOncePerFrameAndDeliversTheEndTwice)
{
    UIFixtures_TweenProbe_StartFloat(m_Probe, 0.0f, 1.0f, 0.1f, false, true, nullptr);
    EXPECT_EQ("float 0.4\n", TakeEvents()) << "the first step runs at the start";
    // Elapsed time goes 0.04, 0.08, 0.12 over a duration of 0.1, so the values are 0.4 (taken
    // above), 0.8 and 1 after capping. When the loop has ended the end value is delivered once
    // more, which is the second 1; two further frames then deliver nothing.
    EXPECT_EQ("float 0.8\nfloat 1\nfloat 1\n", Frames(3));
    EXPECT_EQ("", Frames(2));

    // Time scale 0: the tween that ignores it completes, the other stalls.
    s_UIDeltaTime = 0.0f;
    UIFixtures_TweenProbe_StartFloat(m_Probe, 0.0f, 1.0f, 0.08f, true, true, nullptr);
    // The two operands may be evaluated in either order. If Frames runs first it takes the start's
    // events along with its own and TakeEvents returns an empty string, so the joined text is the
    // same.
    EXPECT_EQ("float 0.5\nfloat 1\nfloat 1\n", TakeEvents() + Frames(2));
    UIFixtures_TweenProbe_StartFloat(m_Probe, 0.0f, 1.0f, 0.08f, false, true, nullptr);
    EXPECT_EQ("float 0\nfloat 0\nfloat 0\nfloat 0\n", TakeEvents() + Frames(3));

    // A second tween stops the first, which never delivers its end.
    s_UIDeltaTime = 0.04f;
    // This start also ends the stalled tween from above, which would otherwise move again now that
    // the clock runs and add its own values to the log.
    UIFixtures_TweenProbe_StartFloat(m_Probe, 0.0f, 1.0f, 0.08f, false, true, nullptr);
    UIFixtures_TweenProbe_StartFloat(m_Probe, 10.0f, 20.0f, 0.08f, false, true, nullptr);
    // The 0.5 belongs to the first tween, whose first step runs inside its start. The second goes
    // from 10 to 20: 10 + 10 * 0.5 = 15, then 20, and 20 again as the closing delivery.
    EXPECT_EQ("float 0.5\nfloat 15\nfloat 20\nfloat 20\n", TakeEvents() + Frames(3));

    // Without a callback the frames run without effect.
    UIFixtures_TweenProbe_StartFloat(m_Probe, 0.0f, 1.0f, 0.08f, false, false, nullptr);
    EXPECT_EQ("", TakeEvents() + Frames(3));
}

TEST_F(UITweens, AnInactiveHostGetsTheEndAtOnceAndAMissingOneAWarning)
{
    m_Holder->Deactivate(0);
    UIFixtures_TweenProbe_StartFloat(m_Probe, 0.0f, 1.0f, 0.1f, false, true, nullptr);
    // With the host inactive no coroutine can run, so the end value is delivered within the start
    // call, and once instead of twice.
    EXPECT_EQ("float 1\n", TakeEvents());
    m_Holder->Activate();
    EXPECT_EQ("", Frames(2)) << "no coroutine was started";

    // Cleared here so that ErrorsLogged, compared as a whole list below, holds just what the
    // colour tween's start logs.
    module_bindings_testing::s_Log.clear();
    UIFixtures_TweenProbe_StartColor(m_Probe, {1, 1, 1, 1}, {0, 0, 0, 0}, 0, 0.1f, false, true, nullptr);
    EXPECT_EQ("", TakeEvents() + Frames(1));
    EXPECT_EQ(std::vector<std::string>{"The tween runner has no coroutine container: was Init called before StartTween?"}, ErrorsLogged());
}

// ---- Graphic -----------------------------------------------------------------------------

// Real canvases, rect transforms and canvas renderers through the canvases'
// page; graphics are the fixture quads.
class UIGraphicScene : public UITweens
{
protected:
    void SetUp() override
    {
        UITweens::SetUp();
        // Set after the base set-up and cleared after the base tear-down, so the canvas services
        // are there for as long as the base may still be destroying the test's canvases and
        // renderers.
        SetCanvasServices(&GetCanvasPage());
    }

    void TearDown() override
    {
        UITweens::TearDown();
        SetCanvasServices(nullptr);
    }

    GameObject& NewCanvas(const char* name, GameObject* parent = nullptr) { return NewUIObject(name, parent, "Canvas"); }

    // The size is set before the script is added, because the graphic is enabled on being added
    // and enters the registry then. The default 40 by 20 rectangle is what the raycast tests aim
    // their points at.
    Test_QuadGraphic* NewQuad(const char* name, GameObject& parent, float width = 40.0f, float height = 20.0f)
    {
        GameObject& holder = NewUIObject(name, &parent, "CanvasRenderer");
        static_cast<UI::RectTransform&>(holder.GetTransform()).SetSizeDelta(Vector2f(width, height));
        return AddScript<Test_QuadGraphic>(holder, ui_testing::UIClass("UIFixtures", "Test", "QuadGraphic"));
    }

    // T has to be the generated struct of the managed class that className names, since the label
    // is written through it as a plain field. The label is what tells several probes apart in the
    // event log.
    template <typename T> T* AddProbe(GameObject& holder, const char* className, const char* label)
    {
        T* probe = AddScript<T>(holder, ProbeClass(className));
        probe->label = ManagedString(label);
        return probe;
    }

    static KorvaEngine_UI_Graphic* AsGraphic(void* graphic) { return reinterpret_cast<KorvaEngine_UI_Graphic*>(graphic); }

    // The result is dereferenced straight away, so the graphic's object must have a
    // CanvasRenderer; NewQuad creates it with one.
    static UI::CanvasRenderer& RendererOf(void* graphic)
    {
        return *static_cast<UI::CanvasRenderer*>(HolderOf(graphic).QueryComponentByType(UI::CanvasRenderer::GetClassRecordStatic()));
    }

    static std::vector<void*> GraphicsOf(GameObject& canvas)
    {
        // The registry is keyed by the managed canvas, so the native component is first turned
        // into its wrapper. The set is then read through its own methods, in set order, into plain
        // pointers that can be compared with the quads.
        auto* set = KorvaEngine_UI_GraphicRegistry_GetGraphicsForCanvas(
            reinterpret_cast<KorvaEngine_Canvas*>(
                ScriptingWrapperFor(static_cast<UI::Canvas*>(canvas.QueryComponentByType(UI::Canvas::GetClassRecordStatic())))),
            nullptr);
        std::vector<void*> graphics;
        TarvicClass* setClass = reinterpret_cast<TarvicObject*>(set)->klass;
        for (int32_t i = 0; i < Call<int32_t>(setClass, "get_Count", 0, set); ++i)
            graphics.push_back(Call<void*>(setClass, "get_Item", 1, set, i));
        return graphics;
    }

    static std::string Pass()
    {
        TakeEvents();
        // The instance is fetched for its side effect: the registry has to exist before the
        // will-render event below is sent, since that event is what runs the pass. Events from
        // before the pass are dropped, so the result describes the pass alone.
        KorvaEngine_UI_CanvasUpdateRegistry_get_instance(nullptr);
        KorvaEngine_Canvas_SendWillRenderCanvases(nullptr);
        return TakeEvents();
    }
};

TEST_F(UIGraphicScene, ColourSettersDirtinessAndTheRebuildOrder)
{
    GameObject& canvas = NewCanvas("Canvas");
    Test_QuadGraphic* quad = NewQuad("G", canvas);
    AddProbe<UIFixtures_MeshModifierProbe>(HolderOf(quad), "MeshModifierProbe", "G");
    EXPECT_EQ(std::vector<void*>{quad}, GraphicsOf(canvas)) << "enabled graphics are entered under their canvas";
    // Geometry before material in the pre-render stage, each once.
    EXPECT_EQ("modify G 4\nmaterial G\n", Pass());
    EXPECT_EQ(1, quad->rebuilds);

    // The same colour registers nothing.
    KorvaEngine_UI_Graphic_set_color(AsGraphic(quad), {1.0f, 1.0f, 1.0f, 1.0f}, nullptr);
    // Setting the colour it already has, white, must return early: neither the dirty flag nor the
    // registry may change, or a setter called each frame with the same value would rebuild each
    // frame.
    EXPECT_FALSE(AsGraphic(quad)->m_VertsDirty);
    EXPECT_EQ("", Pass());
    // Two different colours and an explicit dirty call all fall before one pass. The registry
    // holds a graphic once, so they lead to a single rebuild, and no material line appears because
    // only the vertices were dirtied.
    KorvaEngine_UI_Graphic_set_color(AsGraphic(quad), {1.0f, 0.5f, 1.0f, 1.0f}, nullptr);
    KorvaEngine_UI_Graphic_set_color(AsGraphic(quad), {1.0f, 0.25f, 1.0f, 1.0f}, nullptr);
    KorvaEngine_UI_Graphic_SetVerticesDirty(AsGraphic(quad), nullptr);
    EXPECT_EQ("modify G 4\n", Pass()) << "dirtied three times, rebuilt once";
    EXPECT_EQ(1, quad->mostInAPass);

    // A culled renderer rebuilds nothing and keeps both flags.
    RendererOf(quad).SetCull(true);
    // The pass reaches the culled graphic but its rebuild stops early, before the flags are
    // lowered. That way the pending work is not lost while the renderer is hidden.
    KorvaEngine_UI_Graphic_SetAllDirty(AsGraphic(quad), nullptr);
    EXPECT_EQ("", Pass());
    EXPECT_TRUE(AsGraphic(quad)->m_VertsDirty);
    EXPECT_TRUE(AsGraphic(quad)->m_MaterialDirty);
    RendererOf(quad).SetCull(false);
    // The culled pass has already emptied the queue, so the raised flags alone would not bring the
    // graphic into the next pass; dirtying it again registers it.
    KorvaEngine_UI_Graphic_SetAllDirty(AsGraphic(quad), nullptr);
    EXPECT_EQ("modify G 4\nmaterial G\n", Pass());

    // Disabled: the colour is stored and nothing registers.
    KorvaEngine_Behaviour_set_enabled(reinterpret_cast<KorvaEngine_Behaviour*>(quad), false, nullptr);
    EXPECT_TRUE(GraphicsOf(canvas).empty()) << "a disabled graphic leaves its canvas's set";
    // The setter stores the value and then asks for a rebuild, and the request is dropped on an
    // inactive graphic. The new blue is in the field while the dirty flag stays down.
    KorvaEngine_UI_Graphic_set_color(AsGraphic(quad), {0.0f, 0.0f, 1.0f, 1.0f}, nullptr);
    EXPECT_EQ(0.0f, AsGraphic(quad)->m_Color.r);
    EXPECT_FALSE(AsGraphic(quad)->m_VertsDirty);
    EXPECT_EQ("", Pass());
}

TEST_F(UIGraphicScene, ANegativeWidthGivesAnEmptyMeshAndTheModifiersStillRun)
{
    GameObject& canvas = NewCanvas("Canvas");
    Test_QuadGraphic* quad = NewQuad("G", canvas, -10.0f, 20.0f);
    AddProbe<UIFixtures_MeshModifierProbe>(HolderOf(quad), "MeshModifierProbe", "G");
    // A width of -10 yields no vertices, hence the 0. The modifiers are still called, as one of
    // them may add geometry of its own, and the material step is not affected.
    EXPECT_EQ("modify G 0\nmaterial G\n", Pass());
    auto* legacyClass = ui_testing::UIClass("UIFixtures", "Test", "LegacyQuadGraphic");
    GameObject& holder = NewUIObject("L", &canvas, "CanvasRenderer");
    static_cast<UI::RectTransform&>(holder.GetTransform()).SetSizeDelta(Vector2f(8.0f, 8.0f));
    auto* legacy = AddScript<Test_LegacyQuadGraphic>(holder, legacyClass);
    AddProbe<UIFixtures_MeshModifierProbe>(holder, "MeshModifierProbe", "L");
    EXPECT_EQ("modify-mesh L\nmaterial L\n", Pass()) << "the older road hands the modifiers the mesh";
    EXPECT_EQ(1, legacy->rebuilds);
    // The worker mesh is shared by all graphics and holds what the last rebuild put there: the
    // legacy quad's four vertices, not the empty mesh of G. Its contents are therefore good only
    // until the next graphic rebuilds.
    KorvaEngine_Mesh* worker = KorvaEngine_UI_Graphic_get_workerMesh(nullptr);
    EXPECT_EQ(4u, MeshVertexCount(worker));
    EXPECT_EQ("Shared UI Mesh",
              module_bindings_testing::Utf8(KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(worker), nullptr)));
}

// The modifiers are asked in component order whether the object's components
// fit the search's room on the stack (16) or take a pooled list.
TEST_F(UIGraphicScene, ModifiersRunInComponentOrderOnObjectsOfFewAndManyComponents)
{
    GameObject& canvas = NewCanvas("Canvas");
    Test_QuadGraphic* quad = NewQuad("G", canvas);
    AddProbe<UIFixtures_MeshModifierProbe>(HolderOf(quad), "MeshModifierProbe", "A");
    AddProbe<UIFixtures_MeshModifierProbe>(HolderOf(quad), "MeshModifierProbe", "B");
    const std::string expected = "modify A 4\nmodify B 4\nmaterial A\nmaterial B\n";
    EXPECT_EQ(expected, Pass()) << HolderOf(quad).GetComponentCount() << " components";
    // Filter probes take no part in a rebuild, so they raise the component count without adding to
    // the log. The loop stops at 17, one more than fits on the stack, and the expected text stays
    // the same.
    while (HolderOf(quad).GetComponentCount() <= 16)
        AddProbe<UIFixtures_FilterProbe>(HolderOf(quad), "FilterProbe", "F");
    KorvaEngine_UI_Graphic_SetAllDirty(AsGraphic(quad), nullptr);
    EXPECT_EQ(expected, Pass()) << HolderOf(quad).GetComponentCount() << " components";
}

TEST_F(UIGraphicScene, TheHitTestAsksTheFiltersUpToAnOverridingCanvas)
{
    // The chain is canvas, outer group, inner group, quad, with the inner group ignoring its
    // parents. The walk starts at the quad and goes up, so "own" is asked before "outer".
    GameObject& canvas = NewCanvas("Canvas");
    GameObject& outer = NewUIObject("Outer", &canvas, "CanvasGroup");
    GameObject& inner = NewUIObject("Inner", &outer, "CanvasGroup");
    static_cast<UI::CanvasGroup*>(inner.QueryComponentByType(UI::CanvasGroup::GetClassRecordStatic()))->SetIgnoreParentGroups(true);
    Test_QuadGraphic* quad = NewQuad("G", inner);
    auto* own = AddProbe<UIFixtures_FilterProbe>(HolderOf(quad), "FilterProbe", "own");
    own->valid = true;
    auto* above = AddProbe<UIFixtures_FilterProbe>(outer, "FilterProbe", "outer");
    above->valid = true;
    TakeEvents();
    EXPECT_TRUE(KorvaEngine_UI_Graphic_Raycast(AsGraphic(quad), {1.0f, 1.0f}, nullptr, nullptr));
    EXPECT_EQ("filter own\nfilter outer\n", TakeEvents()) << "filters that are no groups are still asked above an ignoring group";
    // One refusing filter is enough to reject the hit, even from above the ignoring group, because
    // the probe is a plain filter and not a CanvasGroup.
    above->valid = false;
    EXPECT_FALSE(KorvaEngine_UI_Graphic_Raycast(AsGraphic(quad), {1.0f, 1.0f}, nullptr, nullptr));
    above->valid = true;

    // A group above the ignoring one is skipped even when it refuses; once
    // nothing below ignores its parents, the refusal ends the walk.
    auto* outerGroup = static_cast<UI::CanvasGroup*>(outer.QueryComponentByType(UI::CanvasGroup::GetClassRecordStatic()));
    auto* innerGroup = static_cast<UI::CanvasGroup*>(inner.QueryComponentByType(UI::CanvasGroup::GetClassRecordStatic()));
    outerGroup->SetBlocksRaycasts(false);
    EXPECT_TRUE(KorvaEngine_UI_Graphic_Raycast(AsGraphic(quad), {1.0f, 1.0f}, nullptr, nullptr)) << "the refusing group above is skipped";
    innerGroup->SetIgnoreParentGroups(false);
    EXPECT_FALSE(KorvaEngine_UI_Graphic_Raycast(AsGraphic(quad), {1.0f, 1.0f}, nullptr, nullptr)) << "no group below ignores its parents";
    // Now the roles are reversed: the inner group refuses while it ignores its parents. Ignoring
    // skips the groups above it, not its own answer, so the hit is lost.
    innerGroup->SetBlocksRaycasts(false);
    innerGroup->SetIgnoreParentGroups(true);
    EXPECT_FALSE(KorvaEngine_UI_Graphic_Raycast(AsGraphic(quad), {1.0f, 1.0f}, nullptr, nullptr))
        << "the ignoring group's own filter still counts";
    innerGroup->SetBlocksRaycasts(true);
    outerGroup->SetBlocksRaycasts(true);
    // The calls above logged filter events that were not compared; they are dropped so that the
    // nested check sees its own.
    TakeEvents();

    // A canvas that overrides sorting ends the climb after its own level.
    GameObject& nested = NewCanvas("Nested", &inner);
    static_cast<UI::Canvas*>(nested.QueryComponentByType(UI::Canvas::GetClassRecordStatic()))->SetOverrideSorting(true);
    Test_QuadGraphic* deep = NewQuad("D", nested);
    auto* level = AddProbe<UIFixtures_FilterProbe>(nested, "FilterProbe", "nested");
    level->valid = true;
    EXPECT_TRUE(KorvaEngine_UI_Graphic_Raycast(AsGraphic(deep), {1.0f, 1.0f}, nullptr, nullptr));
    // The nested canvas's own filter is asked, while the "outer" filter further up is not, which
    // shows that the walk stopped at this level.
    EXPECT_EQ("filter nested\n", TakeEvents());

    KorvaEngine_Behaviour_set_enabled(reinterpret_cast<KorvaEngine_Behaviour*>(deep), false, nullptr);
    EXPECT_FALSE(KorvaEngine_UI_Graphic_Raycast(AsGraphic(deep), {1.0f, 1.0f}, nullptr, nullptr)) << "a disabled graphic is never hit";
}

TEST_F(UIGraphicScene, FadesDriveTheRendererColour)
{
    GameObject& canvas = NewCanvas("Canvas");
    Test_QuadGraphic* quad = NewQuad("G", canvas);
    Pass();
    UI::CanvasRenderer& renderer = RendererOf(quad);
    // An alpha fade keeps the RGB.
    KorvaEngine_UI_Graphic_CrossFadeAlpha(AsGraphic(quad), 0.5f, 0.08f, false, nullptr);
    Frames(3);
    EXPECT_EQ(1.0f, renderer.GetColor().r);
    EXPECT_EQ(1.0f, renderer.GetColor().g);
    EXPECT_EQ(1.0f, renderer.GetColor().b);
    EXPECT_EQ(0.5f, renderer.GetColor().a);

    // A fade to the current colour stops the running one and starts none.
    KorvaEngine_UI_Graphic_CrossFadeColor_Color_Single_Boolean_Boolean(AsGraphic(quad), {1.0f, 0.0f, 0.0f, 1.0f}, 0.4f, true, true,
                                                                       nullptr);
    // The first step runs inside the call above, with no frame stepped: 0.04 / 0.4 is a tenth of
    // the way, so green is already near 0.9. That gives a colour strictly between start and end to
    // aim the second fade at.
    const ColorRGBAf partway = renderer.GetColor();
    EXPECT_LT(partway.g, 1.0f);
    KorvaEngine_UI_Graphic_CrossFadeColor_Color_Single_Boolean_Boolean(AsGraphic(quad), {partway.r, partway.g, partway.b, partway.a}, 0.4f,
                                                                       true, true, nullptr);
    // Twelve frames are 0.48 seconds, longer than the 0.4 second fade. Had the first fade
    // survived, green would have reached 0 by now, so an unchanged value proves it was stopped.
    Frames(12);
    EXPECT_EQ(partway.g, renderer.GetColor().g);
    EXPECT_EQ(1.0f, AsGraphic(quad)->m_Color.a) << "the graphic's own colour is not faded";
    EXPECT_EQ("", Pass()) << "a fade rebuilds nothing";
}

TEST_F(UIGraphicScene, GetOrAddComponentAddsOnlyWhenThereIsNone)
{
    GameObject& bare = *CreateGameObjectWithComponents("Bare", "RectTransform", nullptr);
    // This object is created directly, not through the fixture's helpers, so its ID is entered in
    // the fixture's list of objects by hand.
    m_GameObjects.push_back(bare.GetInstanceID());
    auto* wrapper = reinterpret_cast<KorvaEngine_GameObject*>(ScriptingWrapperFor(&bare));
    KorvaEngine_CanvasRenderer* added = UIFixtures_SetProbe_GetOrAddRenderer(wrapper, nullptr);
    ASSERT_NE(nullptr, added);
    EXPECT_NE(nullptr, bare.QueryComponentByType(UI::CanvasRenderer::GetClassRecordStatic()));
    EXPECT_EQ(added, UIFixtures_SetProbe_GetOrAddRenderer(wrapper, nullptr)) << "the component already there, nothing added";
    // The count is two, the RectTransform and the one added renderer, so the second call made no
    // duplicate.
    EXPECT_EQ(2u, bare.GetComponentCount());
}

TEST_F(UIGraphicScene, AReparentedGraphicMovesBetweenTheCanvasesSets)
{
    GameObject& first = NewCanvas("First");
    GameObject& second = NewCanvas("Second");
    Test_QuadGraphic* quad = NewQuad("G", first);
    EXPECT_EQ(std::vector<void*>{quad}, GraphicsOf(first));
    HolderOf(quad).GetTransform().SetParent(&second.GetTransform());
    // No pass runs between SetParent and this check: the graphic leaves the old canvas's set and
    // joins the new one during the reparenting itself.
    EXPECT_TRUE(GraphicsOf(first).empty());
    EXPECT_EQ(std::vector<void*>{quad}, GraphicsOf(second));

    GameObject& empty = NewCanvas("Empty");
    GameObject& other = NewCanvas("Other");
    auto* none = KorvaEngine_UI_GraphicRegistry_GetGraphicsForCanvas(
        reinterpret_cast<KorvaEngine_Canvas*>(
            ScriptingWrapperFor(static_cast<UI::Canvas*>(empty.QueryComponentByType(UI::Canvas::GetClassRecordStatic())))),
        nullptr);
    // The pointers are compared, not the contents. Since the same empty list answers for any
    // canvas without graphics, and for null, callers must treat it as read-only: an item added to
    // it would appear under all of them.
    EXPECT_EQ(none, KorvaEngine_UI_GraphicRegistry_GetGraphicsForCanvas(
                        reinterpret_cast<KorvaEngine_Canvas*>(
                            ScriptingWrapperFor(static_cast<UI::Canvas*>(other.QueryComponentByType(UI::Canvas::GetClassRecordStatic())))),
                        nullptr))
        << "one shared empty list";
    EXPECT_EQ(none, KorvaEngine_UI_GraphicRegistry_GetGraphicsForCanvas(nullptr, nullptr));
}

// ---- Graphic raycaster --------------------------------------------------------------------

class UIGraphicRaycast : public UIGraphicScene
{
protected:
    void SetUp() override
    {
        UIGraphicScene::SetUp();
        m_Canvas = &NewCanvas("Canvas");
        // Mode 0 is the overlay mode and mode 2 the world mode in these tests. Overlay is the
        // starting point, and tests that switch to world mode set it back before they go on with
        // overlay checks.
        NativeCanvas().SetRenderMode(0);
        m_Raycaster = AddScript<KorvaEngine_UI_GraphicRaycaster>(
            *m_Canvas, ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "GraphicRaycaster"));
    }

    UI::Canvas& NativeCanvas() { return *static_cast<UI::Canvas*>(m_Canvas->QueryComponentByType(UI::Canvas::GetClassRecordStatic())); }

    // The canvas places its renderers, as it does before it batches them.
    void Place()
    {
        // Until this has run, a quad's depth is -1 and the raycaster passes it over, so tests call
        // it after adding their quads and before the first Hits.
        NativeCanvas().UpdateParentCanvas();
        NativeCanvas().CollectRenderers();
    }

    // The hits' objects, indices and distances at the point.
    std::string Hits(float x, float y, int32_t already = 0)
    {
        auto* pointer = reinterpret_cast<KorvaEngine_EventSystems_PointerEventData*>(
            tarvic::vm::Object::New(ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", "PointerEventData")));
        KorvaEngine_EventSystems_PointerEventData_ctor(pointer, nullptr, nullptr);
        pointer->position_k_BackingField = KorvaEngine_Vector2{x, y};
        auto* results = UIFixtures_SetProbe_NewResultList(nullptr);
        // Empty results are put in first when a test wants to see how the raycaster treats a list
        // that other raycasters have already added to.
        for (int32_t i = 0; i < already; ++i)
            Call<void>(reinterpret_cast<TarvicObject*>(results)->klass, "Add", 1, results, KorvaEngine_EventSystems_RaycastResult{});
        KorvaEngine_UI_GraphicRaycaster_Raycast_PointerEventData_List_RaycastResult(m_Raycaster, pointer, results, nullptr);
        std::string text;
        auto* list = reinterpret_cast<System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult*>(results);
        const int32_t count = list->size;
        const auto* items =
            count > 0
                ? reinterpret_cast<const KorvaEngine_EventSystems_RaycastResult*>(tarvic::vm::Array::GetFirstElementAddress(list->items))
                : nullptr;
        // The loop starts after the entries put in above, which name no object. Distances are cut
        // to whole numbers, so 0.4 prints as d0; these texts show the order and rough distance,
        // not exact values.
        for (int32_t i = already; i < count; ++i)
            text += module_bindings_testing::Utf8(
                        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(items[i].m_GameObject), nullptr)) +
                    "@" + std::to_string(int(items[i].index)) + " d" + std::to_string(int(items[i].distance)) + " ";
        return text;
    }

    GameObject* m_Canvas = nullptr;
    KorvaEngine_UI_GraphicRaycaster* m_Raycaster = nullptr;
};

TEST_F(UIGraphicRaycast, AnOverlayCanvasHitsFrontMostFirstWithItsPriorities)
{
    NewQuad("Back", *m_Canvas);
    Test_QuadGraphic* middle = NewQuad("Middle", *m_Canvas);
    NewQuad("Front", *m_Canvas);
    Place();
    // Later siblings are drawn over earlier ones, so the hits come in the reverse of the order in
    // which the quads were added, and the index counts up from the front.
    EXPECT_EQ("Front@0 d0 Middle@1 d0 Back@2 d0 ", Hits(5.0f, 5.0f));
    EXPECT_EQ("Front@3 d0 Middle@4 d0 Back@5 d0 ", Hits(5.0f, 5.0f, 3)) << "indices follow the entries already there";
    EXPECT_EQ("", Hits(30.0f, 5.0f)) << "outside every rectangle";
    EXPECT_EQ("", Hits(-5.0f, 5.0f)) << "outside the screen: the viewport test divides by its size";

    KorvaEngine_UI_Graphic_set_raycastTarget(AsGraphic(middle), false, nullptr);
    EXPECT_EQ("Front@0 d0 Back@1 d0 ", Hits(5.0f, 5.0f)) << "raycast target off is never hit";
    KorvaEngine_UI_Graphic_set_raycastTarget(AsGraphic(middle), true, nullptr);

    // Turned 180 degrees about y: skipped while reversed graphics are ignored.
    HolderOf(middle).GetTransform().SetLocalRotation(Quaternionf(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ("Front@0 d0 Back@1 d0 ", Hits(5.0f, 5.0f));
    // The setting stays off for the rest of the test, which is why the turned Middle is still in
    // the next list.
    KorvaEngine_UI_GraphicRaycaster_set_ignoreReversedGraphics(m_Raycaster, false, nullptr);
    EXPECT_EQ("Front@0 d0 Middle@1 d0 Back@2 d0 ", Hits(5.0f, 5.0f));

    // A graphic the canvas has not placed (depth -1) is never hit.
    Test_QuadGraphic* late = NewQuad("Late", *m_Canvas);
    EXPECT_EQ(-1, KorvaEngine_UI_Graphic_get_depth(AsGraphic(late), nullptr));
    EXPECT_EQ("Front@0 d0 Middle@1 d0 Back@2 d0 ", Hits(5.0f, 5.0f));

    // The canvas's sorting order is handed on as the priority in overlay mode only. In world mode
    // both priorities fall back to INT32_MIN, the lowest value, which ranks such a canvas below
    // any overlay.
    NativeCanvas().SetSortingOrder(7);
    EXPECT_EQ(7, KorvaEngine_UI_GraphicRaycaster_get_sortOrderPriority(m_Raycaster, nullptr));
    EXPECT_EQ(KorvaEngine_Canvas_get_renderOrder(KorvaEngine_UI_GraphicRaycaster_get_canvas(m_Raycaster, nullptr), nullptr),
              KorvaEngine_UI_GraphicRaycaster_get_renderOrderPriority(m_Raycaster, nullptr));
    EXPECT_EQ(nullptr, KorvaEngine_UI_GraphicRaycaster_get_eventCamera(m_Raycaster, nullptr));
    NativeCanvas().SetRenderMode(2);
    EXPECT_EQ(INT32_MIN, KorvaEngine_UI_GraphicRaycaster_get_sortOrderPriority(m_Raycaster, nullptr));
    EXPECT_EQ(INT32_MIN, KorvaEngine_UI_GraphicRaycaster_get_renderOrderPriority(m_Raycaster, nullptr));
    EXPECT_EQ(nullptr, KorvaEngine_UI_GraphicRaycaster_get_eventCamera(m_Raycaster, nullptr)) << "a world canvas without cameras";
    NativeCanvas().SetRenderMode(0);

    // A canvas on display 1 does not take a pointer on display 0.
    NativeCanvas().SetTargetDisplay(1);
    EXPECT_EQ("", Hits(5.0f, 5.0f));
}

// The raycaster's blocking queries answered by the fixture's fakes: a world
// canvas without cameras casts 100 units from the origin, and its hits lie at
// distance 0, so a blocking hit at 0 hides them and one further away does not.
TEST_F(UIGraphicRaycast, BlockingQueriesHideTheGraphicsBehindTheirHits)
{
    NewQuad("Back", *m_Canvas);
    NewQuad("Front", *m_Canvas);
    NativeCanvas().SetRenderMode(2);
    Place();
    // The cache is a singleton that outlives the test, so both delegates replaced below must be
    // put back at the end. The ASSERTs stand before the swap because they return at once on
    // failure; one placed after it could leave the fakes installed.
    KorvaEngine_UI_ReflectionMethodsCache* cache = KorvaEngine_UI_ReflectionMethodsCache_get_Singleton(nullptr);
    ASSERT_NE(nullptr, cache->raycast3D);
    ASSERT_NE(nullptr, cache->raycast2D);
    auto* kept3D = cache->raycast3D;
    auto* kept2D = cache->raycast2D;
    TarvicClass* fakeClass = ProbeClass("BlockingFake");
    // Builds a delegate of the same class as the one it replaces, so it fits the cache's field and
    // is called in the same way. The target is null because the fake methods are static, and they
    // are found by name with four parameters.
    const auto fake = [&](void* kept, const char* name)
    {
        TarvicClass* delegateClass = reinterpret_cast<TarvicObject*>(kept)->klass;
        TarvicObject* made = tarvic::vm::Object::New(delegateClass);
        Call<void>(delegateClass, ".ctor", 2, made, static_cast<void*>(nullptr),
                   reinterpret_cast<intptr_t>(tarvic::vm::Class::GetMethodFromName(fakeClass, name, 4)));
        return made;
    };
    cache->raycast3D = reinterpret_cast<decltype(cache->raycast3D)>(fake(kept3D, "Raycast3D"));
    cache->raycast2D = reinterpret_cast<decltype(cache->raycast2D)>(fake(kept2D, "Raycast2D"));
    // The fakes take their answers from these static fields, so writing here decides what the next
    // query returns.
    auto* answers = tarvic::codegen::StaticFieldsOf<UIFixtures_BlockingFake_StaticFields>(fakeClass);
    // Stands for whatever a 2D query has hit. A result with a collider counts as a hit and one
    // with null as a miss, so the object only needs to exist.
    auto* collider =
        reinterpret_cast<KorvaEngine_Collider2D*>(tarvic::vm::Object::New(ui_testing::UIClass("KorvaEngine", "KorvaEngine", "Collider2D")));

    const struct
    {
        // 0 asks neither query, 1 the 2D one, 2 the 3D one and 3 both. The 3D distance is used as
        // given, while the 2D one is a fraction of the 100 unit cast, so 0.5 means 50. With both,
        // the 2D answer comes second and replaces the 3D distance.
        int32_t blocking;
        bool hit3D;
        float distance3D;
        bool hit2D;
        float fraction2D;
        const char* hits;
        const char* what;
    } cases[] = {
        {0, true, 0.0f, true, 0.0f, "Front@0 d0 Back@1 d0 ", "None asks no query"},
        {2, true, 0.0f, false, 0.0f, "", "a 3D hit in front blocks"},
        {2, false, 0.0f, false, 0.0f, "Front@0 d0 Back@1 d0 ", "a 3D miss blocks nothing"},
        {1, true, 0.0f, true, 0.0f, "", "a 2D hit in front blocks"},
        {1, true, 0.0f, false, 0.0f, "Front@0 d0 Back@1 d0 ", "2D alone ignores the 3D hit"},
        {3, true, 0.0f, true, 0.5f, "Front@0 d0 Back@1 d0 ", "All: the 2D distance (50) replaces the 3D one (0)"},
        {3, true, 1000.0f, true, 0.0f, "", "All: the 2D distance (0) replaces the 3D one (1000)"},
        {3, true, 0.0f, false, 0.5f, "", "All: a 2D miss keeps the 3D distance"},
    };
    for (const auto& c : cases)
    {
        KorvaEngine_UI_GraphicRaycaster_set_blockingObjects(m_Raycaster, c.blocking, nullptr);
        // All four answers are rewritten for each case, as they are statics and would otherwise
        // carry over from the previous row.
        answers->hit3D = c.hit3D;
        answers->distance3D = c.distance3D;
        answers->fraction2D = c.fraction2D;
        answers->collider2D = c.hit2D ? collider : nullptr;
        EXPECT_EQ(c.hits, Hits(5.0f, 5.0f)) << c.what;
    }
    // Here the answers would block in world mode: both queries are asked and the collider is set
    // with fraction 0.5 from the last row replaced only by mode, so the unchanged hits come from
    // the overlay mode.
    NativeCanvas().SetRenderMode(0);
    KorvaEngine_UI_GraphicRaycaster_set_blockingObjects(m_Raycaster, 3, nullptr);
    answers->collider2D = collider;
    EXPECT_EQ("Front@0 d0 Back@1 d0 ", Hits(5.0f, 5.0f)) << "an overlay canvas is never blocked";
    // The static field would go on holding the collider after the test, so it is cleared along
    // with restoring the two delegates.
    answers->collider2D = nullptr;
    cache->raycast3D = kept3D;
    cache->raycast2D = kept2D;
}

// ---- Canvas update registry --------------------------------------------------------------

class UIRegistry : public UIGraphics
{
public:
    // These members are public because the row lambdas reach them through a UIRegistry&, which a
    // derived test class may not do with protected ones. The act code picks what the probe does
    // and actAt the stage at which it does it: 1 throws, 2 and 3 register the other probe for
    // layout or graphics, 4 unregisters and 5 tries to register for graphics. Stages start at 0,
    // so -1 matches none.
    UIFixtures_RebuildProbe* AddElement(const char* label, GameObject* parent = nullptr, int32_t act = 0, int32_t actAt = -1)
    {
        GameObject& holder = NewGameObject(label, parent);
        auto* probe = AddScript<UIFixtures_RebuildProbe>(holder, ProbeClass("RebuildProbe"));
        probe->label = ManagedString(label);
        probe->act = act;
        probe->actAt = actAt;
        // The newest holder is kept at the back, where rows find it as a parent for the next
        // element or as the object to destroy.
        m_Holders.push_back(&holder);
        return probe;
    }

    static System_Object* Element(UIFixtures_RebuildProbe* probe) { return reinterpret_cast<System_Object*>(probe); }

    static void ForLayout(UIFixtures_RebuildProbe* probe)
    {
        KorvaEngine_UI_CanvasUpdateRegistry_RegisterCanvasElementForLayoutRebuild(Element(probe), nullptr);
    }

    static void ForGraphics(UIFixtures_RebuildProbe* probe)
    {
        KorvaEngine_UI_CanvasUpdateRegistry_RegisterCanvasElementForGraphicRebuild(Element(probe), nullptr);
    }

    // The pass as the engine runs it, through the canvases' will-render event.
    static std::string Pass()
    {
        TakeEvents();
        KorvaEngine_UI_CanvasUpdateRegistry_get_instance(nullptr);
        KorvaEngine_Canvas_SendWillRenderCanvases(nullptr);
        return TakeEvents();
    }

    std::vector<GameObject*> m_Holders;
};

TEST_F(UIRegistry, APassRunsLayoutParentsFirstThenClippersThenGraphicsOnce)
{
    const struct
    {
        // The log is the complete text of the pass, stages 0 to 2 being layout and 3 to 4
        // graphics. A null error means that no message is looked for, not that the log must be
        // empty.
        const char* name;
        std::function<void(UIRegistry&)> setUp;
        const char* log;
        const char* error;
    } rows[] = {
        {"parent before child, every layout stage before any graphic stage",
         [](UIRegistry& t)
         {
             // Registration runs against the expected order, graphic first and child before
             // parent, so the log can come out right only if the pass sorts layout elements by
             // depth. When C is made, the back of the holders is still P.
             UIFixtures_RebuildProbe* parent = t.AddElement("P");
             UIFixtures_RebuildProbe* child = t.AddElement("C", t.m_Holders.back());
             UIFixtures_RebuildProbe* graphic = t.AddElement("G");
             ForGraphics(graphic);
             ForLayout(child);
             ForLayout(parent);
         },
         "P Rebuild 0\nC Rebuild 0\nP Rebuild 1\nC Rebuild 1\nP Rebuild 2\nC Rebuild 2\nP LayoutComplete\nC LayoutComplete\n"
         "G Rebuild 3\nG Rebuild 4\nG GraphicUpdateComplete\n",
         nullptr},
        {"registered for layout during layout: the stages to come and the completion",
         [](UIRegistry& t)
         {
             UIFixtures_RebuildProbe* late = t.AddElement("B");
             // A registers B during stage 1. B joins that same stage behind A but has missed stage
             // 0, so its lines begin at Rebuild 1, and it gets the completion call like any other.
             UIFixtures_RebuildProbe* first = t.AddElement("A", nullptr, 2, 1);
             first->other = late;
             ForLayout(first);
         },
         "A Rebuild 0\nA Rebuild 1\nB Rebuild 1\nA Rebuild 2\nB Rebuild 2\nA LayoutComplete\nB LayoutComplete\n", nullptr},
        {"registered for graphics during layout: rebuilt in the same pass",
         [](UIRegistry& t)
         {
             UIFixtures_RebuildProbe* late = t.AddElement("B");
             // B is entered at stage 0 of the layout, yet its first line comes after A's
             // completion: the graphic queue is read only when the layout part is done.
             UIFixtures_RebuildProbe* first = t.AddElement("A", nullptr, 3, 0);
             first->other = late;
             ForLayout(first);
         },
         "A Rebuild 0\nA Rebuild 1\nA Rebuild 2\nA LayoutComplete\nB Rebuild 3\nB Rebuild 4\nB GraphicUpdateComplete\n", nullptr},
        {"registering for graphics inside a graphic rebuild is refused",
         [](UIRegistry& t) { ForGraphics(t.AddElement("A", nullptr, 5, 3)); },
         "A Rebuild 3\nA try-graphic False\nA Rebuild 4\nA GraphicUpdateComplete\n",
         "A (UIFixtures.RebuildProbe) cannot be added for graphic rebuild while a graphic rebuild loop runs."},
        {"unregistering inside a layout rebuild refuses the layout side only",
         [](UIRegistry& t) { ForLayout(t.AddElement("A", nullptr, 4, 1)); },
         "A Rebuild 0\nA Rebuild 1\nA GraphicUpdateComplete\nA Rebuild 2\nA LayoutComplete\n",
         "Trying to remove A (UIFixtures.RebuildProbe) from rebuild list while we are already inside a rebuild loop."},
        {"a throwing layout rebuild still gets the post-layout stage and its completion",
         [](UIRegistry& t) { ForLayout(t.AddElement("A", nullptr, 1, 1)); }, "A Rebuild 0\nA Rebuild 1\nA Rebuild 2\nA LayoutComplete\n",
         nullptr},
        {"registered twice in a frame, rebuilt once",
         [](UIRegistry& t)
         {
             UIFixtures_RebuildProbe* twice = t.AddElement("A");
             ForGraphics(twice);
             ForGraphics(twice);
             // The Try form reports whether the element was newly entered, so it returns false for
             // one already queued. The layout and graphic queues are separate, and the element
             // goes through both.
             EXPECT_FALSE(KorvaEngine_UI_CanvasUpdateRegistry_TryRegisterCanvasElementForGraphicRebuild(Element(twice), nullptr));
             ForLayout(twice);
             EXPECT_FALSE(KorvaEngine_UI_CanvasUpdateRegistry_TryRegisterCanvasElementForLayoutRebuild(Element(twice), nullptr));
         },
         "A Rebuild 0\nA Rebuild 1\nA Rebuild 2\nA LayoutComplete\nA Rebuild 3\nA Rebuild 4\nA GraphicUpdateComplete\n", nullptr},
        {"an element destroyed between frames is dropped with one completion call",
         [](UIRegistry& t)
         {
             UIFixtures_RebuildProbe* gone = t.AddElement("A");
             ForLayout(gone);
             ForGraphics(gone);
             // The native object is gone while the managed probe is still referenced by both
             // queues. The pass drops it before any Rebuild, and each queue makes its own
             // completion call.
             DestroyObjectHighLevel(t.m_Holders.back());
         },
         "A LayoutComplete\nA GraphicUpdateComplete\n", nullptr},
    };
    for (const auto& row : rows)
    {
        // Emptied per row so that back() refers to a holder of this row. Holders of earlier rows
        // still exist but are in neither queue.
        m_Holders.clear();
        row.setUp(*this);
        // Cleared after the row's set-up, so the errors examined below come from the pass.
        module_bindings_testing::s_Log.clear();
        EXPECT_EQ(row.log, Pass()) << row.name;
        const std::vector<std::string> errors = ErrorsLogged();
        if (row.error != nullptr)
        {
            // The message is searched for among the errors, so other errors logged in the same
            // pass do not fail the row.
            EXPECT_NE(errors.end(), std::find(errors.begin(), errors.end(), row.error)) << row.name;
        }
        // Both queues are empty after the pass.
        EXPECT_EQ("", Pass()) << row.name;
    }
    // Checked over all rows together: the throwing row's exception is caught and reported by the
    // pass, once, and no other row adds one.
    EXPECT_EQ(std::vector<std::string>{"InvalidOperationException: probe rebuild failed"}, s_UIExceptions);
}

TEST_F(UIRegistry, AnEmptyPassStillClipsAndTheFlagsAreDownOutsideIt)
{
    auto* clipper = reinterpret_cast<UIFixtures_ClipProbe*>(tarvic::vm::Object::New(ProbeClass("ClipProbe")));
    clipper->label = ManagedString("K");
    KorvaEngine_UI_ClipperRegistry_Register(reinterpret_cast<System_Object*>(clipper), nullptr);
    // Registering the same clipper again must not make it clip twice, and the null after it is
    // accepted without effect; the log shows a single clip.
    KorvaEngine_UI_ClipperRegistry_Register(reinterpret_cast<System_Object*>(clipper), nullptr);
    KorvaEngine_UI_ClipperRegistry_Register(nullptr, nullptr);
    EXPECT_EQ("K clip\n", Pass());
    // One Unregister undoes both registrations, since the clipper was held once.
    KorvaEngine_UI_ClipperRegistry_Unregister(reinterpret_cast<System_Object*>(clipper), nullptr);
    EXPECT_EQ("", Pass());
    EXPECT_FALSE(KorvaEngine_UI_CanvasUpdateRegistry_IsRebuildingLayout(nullptr));
    EXPECT_FALSE(KorvaEngine_UI_CanvasUpdateRegistry_IsRebuildingGraphics(nullptr));
}
} // namespace
