// The internal-call bodies of meshes, quaternions, gradients and animation
// curves, and the canvas renderer's vertex streams that build UI meshes,
// called through the generated stubs the way converted code calls them. The
// meshes are real ones behind the mesh page; the rotations and curves are the
// engine's own math.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "InternalCallBodies.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshPage.h"
#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Curves/Gradient.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "Runtime/ScriptingBindings/Tests/UIBindingsTestSupport.h"
#include "libtarvic/include/vm/InternalCalls.h"

namespace
{
using module_bindings_testing::s_Log;
using module_bindings_testing::WrapperAs;

// Takes an untyped pointer so that both System_Array and TarvicArray results fit. The element
// class is reached through the array class's type, which lets a test tell a Vector3 array from a
// Color32 array by class and not by size alone.
ScriptingClassPtr MeshTestsElementClass(const void* array)
{
    ScriptingClassPtr arrayClass = scripting_object_get_class(reinterpret_cast<ScriptingObjectPtr>(const_cast<void*>(array)));
    return scripting_type_get_class_or_element_class(scripting_class_get_type(arrayClass));
}

// A real mesh that notes how it was woken before it wakes as every mesh does:
// the mode and the binding are not visible on the mesh afterwards.
class WakeNotingMesh : public ::Mesh
{
public:
    WakeNotingMesh(MemoryLabel label, ObjectCreationMode mode) : ::Mesh(label, mode) {}
    // Both notes are taken before the base class wakes the mesh. The order matters for the
    // binding: read after the base call, it could no longer tell whether the wrapper was bound
    // before or during the waking.
    void AwakeAfterLoad(AwakeFromLoadMode mode) override
    {
        awakeMode = mode;
        boundWhenWoken = GetCachedScriptingObject() != nullptr;
        ::Mesh::AwakeAfterLoad(mode);
    }

    // Stays -1 until the mesh is woken, so a creation that forgets to wake the mesh fails the
    // comparison with the expected mode.
    int awakeMode = -1;
    bool boundWhenWoken = false;
};

// The mesh page, making meshes that note their waking.
class WakeNotingMeshPage : public MeshPage
{
public:
    // The create body asks the installed page for its mesh, so overriding this one step is enough
    // to get a noting mesh. The cast to WakeNotingMesh in the creation test relies on this
    // override.
    Object* ConstructMesh(MemoryLabel label, ObjectCreationMode mode) override { return ProduceObject<WakeNotingMesh>(label, mode); }
};

// Runs each test with a mesh page of its own installed as the mesh services. A test may install
// another page or none, since the teardown clears the services whatever was set last.
class MeshBindingsTest : public module_bindings_testing::ModuleBindingsTest
{
protected:
    void SetUp() override
    {
        ModuleBindingsTest::SetUp();
        // Hands out a pointer to a member of the fixture, so it has to be withdrawn before the
        // fixture dies.
        SetMeshServices(&m_Page);
    }

    void TearDown() override
    {
        // Undoes the setup in reverse, taking the page away before the base fixture is torn down.
        // It also covers a test that stopped at a failed assertion while a local page was
        // installed.
        SetMeshServices(nullptr);
        ModuleBindingsTest::TearDown();
    }

    // A real mesh named for the messages.
    ::Mesh& NewRock()
    {
        ::Mesh& mesh = NewStandIn<::Mesh>();
        mesh.SetName("Rock");
        return mesh;
    }

    // Copies the values as raw bytes, so T must be a plain value type with the same size and
    // layout as the elements of elementClass. A T of another size would give a wrong stride
    // between elements.
    template <class T> static ScriptingArrayPtr NewArray(ScriptingClassPtr elementClass, const std::vector<T>& values)
    {
        ScriptingArrayPtr array = scripting_array_new(elementClass, sizeof(T), static_cast<int32_t>(values.size()));
        // An empty array has no element 0 whose address could be taken.
        if (!values.empty())
            std::memcpy(GetScriptingArrayElementPtr(array, 0, sizeof(T)), values.data(), values.size() * sizeof(T));
        return array;
    }

    // The reverse of NewArray, with the same condition: sizeof(T) must be the array's element
    // size. The length comes from the array, so a wrong T would read too few bytes or run past the
    // end.
    template <class T> static std::vector<T> ArrayValues(ScriptingArrayPtr array)
    {
        std::vector<T> values(GetScriptingArraySize(array));
        if (!values.empty())
            std::memcpy(values.data(), GetScriptingArrayElementPtr(array, 0, sizeof(T)), values.size() * sizeof(T));
        return values;
    }

    // ExtractVertices is given a bare pointer and no length, so the buffer is sized to the mesh's
    // vertex count first. A mesh without vertices gives an empty vector and is not asked.
    static std::vector<Vector3f> Positions(const ::Mesh& mesh)
    {
        std::vector<Vector3f> positions(mesh.GetVertexData().GetVertexCount());
        if (!positions.empty())
            mesh.ExtractVertices(positions.data());
        return positions;
    }

    // Copies the indices out of the temporary array into a std::vector, which the tests can
    // compare and print directly.
    static std::vector<uint32_t> Indices(const ::Mesh& mesh, int32_t submesh)
    {
        dynamic_array<uint32_t> indices(MemLabel::TempAlloc);
        mesh.GetIndices(indices, submesh);
        return std::vector<uint32_t>(indices.begin(), indices.end());
    }

    // Compares exactly, without a tolerance. That works because the tests pick corners whose
    // centres and half sizes are exact in floats, such as 0.5, 1 and 2.
    static void ExpectBounds(const AABB& expected, const AABB& actual)
    {
        EXPECT_EQ(expected.m_Center, actual.m_Center);
        EXPECT_EQ(expected.m_Extent, actual.m_Extent);
    }

    MeshPage m_Page;
};

// ---- Meshes --------------------------------------------------------------------------

TEST_F(MeshBindingsTest, MeshBodiesOfGoneOrNullMeshesRaiseAnEmptyNullReference)
{
    // The wrapper outlives its native mesh here, the state a script is in when it holds on to a
    // destroyed object. It must raise just as a null reference does.
    auto* gone = DestroyedWrapper<::Mesh, KorvaEngine_Mesh>();
    // A valid array of one vector, matching the count of 1 passed below, so that the mesh is the
    // one thing wrong with the call.
    auto* values = reinterpret_cast<System_Array*>(NewArray<Vector3f>(GetCommonScriptingClasses().vector3, {Vector3f()}));
    // Each entry takes the wrapper as a parameter, so the same list runs once with the gone mesh
    // and once with null. A mesh body that raises for such wrappers can be covered by adding one
    // line.
    const std::function<void(KorvaEngine_Mesh*)> calls[] = {
        [](KorvaEngine_Mesh* m) { KorvaEngine_Mesh_Clear_Boolean(m, false, nullptr); },
        [](KorvaEngine_Mesh* m) { KorvaEngine_Mesh_get_canAccess(m, nullptr); },
        [](KorvaEngine_Mesh* m) { KorvaEngine_Mesh_PrintErrorCantAccessMesh(m, 0, nullptr); },
        [](KorvaEngine_Mesh* m) { KorvaEngine_Mesh_PrintErrorCantAccessMeshForIndices(m, nullptr); },
        [&](KorvaEngine_Mesh* m) { KorvaEngine_Mesh_SetArrayForChannelImpl(m, 0, 0, 3, values, 1, nullptr); },
        [](KorvaEngine_Mesh* m) { KorvaEngine_Mesh_GetAllocArrayFromChannelImpl(m, 0, 0, 3, nullptr); },
        [](KorvaEngine_Mesh* m) { KorvaEngine_Mesh_HasChannel(m, -1, nullptr); },
        [](KorvaEngine_Mesh* m) { KorvaEngine_Mesh_GetIndicesImpl(m, 0, nullptr); },
        [](KorvaEngine_Mesh* m) { KorvaEngine_Mesh_SetTrianglesImpl(m, 0, nullptr, 0, true, nullptr); },
        [](KorvaEngine_Mesh* m) { KorvaEngine_Mesh_RecalculateBounds(m, nullptr); },
        [](KorvaEngine_Mesh* m) { KorvaEngine_Mesh_get_subMeshCount(m, nullptr); },
    };
    for (size_t i = 0; i < std::size(calls); ++i)
    {
        for (KorvaEngine_Mesh* wrapper : {gone, static_cast<KorvaEngine_Mesh*>(nullptr)})
        {
            // The trace names the entry by its position in the list, so \"3 null\" is the fourth
            // call made with a null wrapper.
            SCOPED_TRACE(std::to_string(i) + (wrapper != nullptr ? " gone" : " null"));
            const behaviour_testing::RaisedException raised = behaviour_testing::RaisedBy([&] { calls[i](wrapper); });
            EXPECT_EQ("NullReferenceException", raised.className);
            EXPECT_EQ("", raised.message);
        }
    }
    // Raised before the page: nothing logged either.
    EXPECT_TRUE(s_Log.empty());
}

TEST_F(MeshBindingsTest, ScriptMeshesAreRegisteredAndBoundBeforeTheyWake)
{
    // The wrapper starts without a native mesh. The Internal_Create call that follows makes one
    // and stores it in the wrapper's cached pointer, which is where the test picks it up.
    auto* wrapper = reinterpret_cast<KorvaEngine_Mesh*>(scripting_object_new(behaviour_testing::EngineClass("Mesh")));
    KorvaEngine_Mesh_Internal_Create(wrapper, nullptr);
    auto* made = static_cast<::Object*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(wrapper)));
    ASSERT_NE(nullptr, made);
    ::Mesh* real = AsMesh(*made);
    ASSERT_NE(nullptr, real) << "the page makes a mesh";
    // Finding the mesh by its instance ID shows that it was registered, which a merely constructed
    // object would not be.
    EXPECT_EQ(real, Object::IDToPointer(real->GetInstanceID()));
    EXPECT_EQ(MemLabel::BaseObject, real->GetMemoryLabel());
    // The binding has to hold both ways: the wrapper's cached pointer led to the mesh, and the
    // mesh leads back to the wrapper.
    EXPECT_EQ(static_cast<const void*>(wrapper), static_cast<const void*>(real->GetCachedScriptingObject()));
    EXPECT_NE(0u, real->GetMeshHandle()) << "woken: a woken mesh has its handle";
    EXPECT_EQ(1, real->GetSubMeshCount());
    DestroySingleObject(real);

    // The mode and the order, seen from inside the waking.
    WakeNotingMeshPage noting;
    // This page is a local of the test, so the services must stop pointing at it before the test
    // returns. The switch to null further down does that, and the teardown does it if an assertion
    // ends the test early.
    SetMeshServices(&noting);
    auto* notingWrapper = reinterpret_cast<KorvaEngine_Mesh*>(scripting_object_new(behaviour_testing::EngineClass("Mesh")));
    KorvaEngine_Mesh_Internal_Create(notingWrapper, nullptr);
    // The static cast holds because the noting page was installed when this wrapper was created,
    // so its mesh can only be a WakeNotingMesh.
    auto* mesh = static_cast<WakeNotingMesh*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(notingWrapper)));
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(mesh, Object::IDToPointer(mesh->GetInstanceID()));
    EXPECT_EQ(kInstantiateOrCreateFromCode, mesh->awakeMode);
    // Binding has to come before waking, so that code run during the waking can already find the
    // script object.
    EXPECT_TRUE(mesh->boundWhenWoken);
    DestroySingleObject(mesh);

    SetMeshServices(nullptr);
    auto* none = reinterpret_cast<KorvaEngine_Mesh*>(scripting_object_new(behaviour_testing::EngineClass("Mesh")));
    // Without mesh services the call must come back quietly and leave the wrapper unbound. A stale
    // pointer to the noting page would bind a mesh here.
    KorvaEngine_Mesh_Internal_Create(none, nullptr);
    EXPECT_EQ(nullptr, GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(none))) << "no mesh module, no mesh";
}

// Follows one mesh through writing, reading and querying its channels. The steps build on each
// other: the two positions and the colours set first are what the later checks expect to find
// unchanged.
TEST_F(MeshBindingsTest, ChannelsTakeTheFirstCountElementsAndComeBackInTheirElementClass)
{
    ::Mesh& real = NewRock();
    auto* mesh = WrapperAs<KorvaEngine_Mesh>(real);
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    const std::vector<Vector3f> positions = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    auto* positionArray = reinterpret_cast<System_Array*>(NewArray(classes.vector3, positions));

    // The arguments after the mesh are channel, format, dimension, array and count. With a count
    // of 2 the third position, (7, 8, 9), is left out, and the vertex count becomes 2 rather than
    // the array's length of 3.
    KorvaEngine_Mesh_SetArrayForChannelImpl(mesh, 0, 0, 3, positionArray, 2, nullptr);
    EXPECT_EQ(2u, real.GetVertexData().GetVertexCount());
    EXPECT_EQ((std::vector<Vector3f>{{1, 2, 3}, {4, 5, 6}}), Positions(real));
    System_Array* read = KorvaEngine_Mesh_GetAllocArrayFromChannelImpl(mesh, 0, 0, 3, nullptr);
    ASSERT_NE(nullptr, read);
    // The managed class has to match as well as the bytes, since converted code uses the result as
    // an array of that class.
    EXPECT_EQ(classes.vector3, MeshTestsElementClass(read));
    const std::vector<Vector3f> readPositions = ArrayValues<Vector3f>(reinterpret_cast<ScriptingArrayPtr>(read));
    EXPECT_EQ((std::vector<Vector3f>{{1, 2, 3}, {4, 5, 6}}), readPositions);

    // Colours as 32-bit colours in format 2, as four floats otherwise.
    const std::vector<ColorRGBA32> colors32 = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8)};
    KorvaEngine_Mesh_SetArrayForChannelImpl(mesh, 2, 2, 4, reinterpret_cast<System_Array*>(NewArray(classes.color32, colors32)), 2,
                                            nullptr);
    EXPECT_EQ(kChannelFormatColor, real.GetVertexData().GetChannel(2).format);
    std::vector<ColorRGBA32> stored(2);
    real.GetColors32(stored.data());
    // Eight bytes are two colours of four bytes each. Comparing bytes shows that the components
    // were neither reordered nor converted to floats and back.
    EXPECT_EQ(0, std::memcmp(colors32.data(), stored.data(), 8));
    System_Array* readColors = KorvaEngine_Mesh_GetAllocArrayFromChannelImpl(mesh, 2, 2, 4, nullptr);
    EXPECT_EQ(classes.color32, MeshTestsElementClass(readColors));
    EXPECT_EQ(0, std::memcmp(colors32.data(), GetScriptingArrayElementPtr(reinterpret_cast<ScriptingArrayPtr>(readColors), 0, 4), 8));
    // Asks the services directly what the same channel gives in format 0: the float colour class,
    // where format 2 gave the 32-bit one.
    EXPECT_EQ(classes.color, MeshServices::ChannelElementClass(2, 0, 4));

    // A null array sets none; channels outside 0 to 7 are not set at all.
    KorvaEngine_Mesh_SetArrayForChannelImpl(mesh, 3, 0, 2, nullptr, 5, nullptr);
    // The count of 5 is not held against the null array: nothing is raised and the channel stays
    // absent. A count too large for a real array does raise, as the next test shows.
    EXPECT_FALSE(real.GetVertexData().HasChannel(3));
    const uint32_t channelsBefore = real.GetVertexData().GetChannelMask();
    for (int32_t channel : {-1, 8})
        KorvaEngine_Mesh_SetArrayForChannelImpl(mesh, channel, 0, 3, positionArray, 3, nullptr);
    // The refused calls carried three valid positions. Had -1 or 8 been clamped to a neighbouring
    // channel, the mask or the two stored positions would have changed.
    EXPECT_EQ(channelsBefore, real.GetVertexData().GetChannelMask());
    EXPECT_EQ((std::vector<Vector3f>{{1, 2, 3}, {4, 5, 6}}), Positions(real));

    struct AllocCase
    {
        // The array field tells whether the call should return an array at all, not what the array
        // holds.
        int32_t channel;
        int32_t format;
        int32_t dimension;
        bool array;
    };
    // A dimension that fits no element class gives null, as 5 does for channel 1 and 1 does for
    // channel 0. The colour channel takes its class from the format, so even a dimension of 7
    // gives an array. Channel 8 gives null although 3 is a usable dimension.
    for (const AllocCase& c : {AllocCase{1, 0, 2, true}, AllocCase{7, 0, 4, true}, AllocCase{1, 0, 5, false}, AllocCase{0, 0, 1, false},
                               AllocCase{2, 0, 7, true}, AllocCase{8, 0, 3, false}})
    {
        SCOPED_TRACE(std::to_string(c.channel) + "/" + std::to_string(c.dimension));
        EXPECT_EQ(c.array, KorvaEngine_Mesh_GetAllocArrayFromChannelImpl(mesh, c.channel, c.format, c.dimension, nullptr) != nullptr);
    }

    // What the layout says: vertices and colours are there, normals not, and
    // -1 names no channel.
    for (const auto& [channel, present] :
         std::vector<std::pair<int32_t, bool>>{{0, true}, {2, true}, {1, false}, {3, false}, {-1, false}, {8, false}})
    {
        SCOPED_TRACE(channel);
        // Channel 1 was handed an array just above and must still be absent here: reading a
        // channel allocates a managed array but adds nothing to the mesh.
        EXPECT_EQ(present, KorvaEngine_Mesh_HasChannel(mesh, channel, nullptr));
    }
    EXPECT_TRUE(s_Log.empty());
}

// Counts past the array's end would have the mesh module read past the
// managed array: they raise, and the channel keeps what it had.
TEST_F(MeshBindingsTest, ChannelAndIndexCountsPastTheArrayRaiseAndSetNothing)
{
    ::Mesh& real = NewRock();
    auto* mesh = WrapperAs<KorvaEngine_Mesh>(real);
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    // Three vectors of three floats are 36 bytes. Read as vectors of four floats, three elements
    // would need 48, so a count equal to the array's length can still be too large.
    auto* threeVectors = reinterpret_cast<System_Array*>(NewArray<Vector3f>(classes.vector3, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}));
    // Two valid indices with a requested count of 3, so the count alone makes the triangle call
    // fail.
    auto* twoIndices = reinterpret_cast<System_Array*>(NewArray<int32_t>(GetScriptingManager()->GetCoreLibraryClasses().int32, {0, 1}));
    struct Case
    {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"four of three", [&] { KorvaEngine_Mesh_SetArrayForChannelImpl(mesh, 0, 0, 3, threeVectors, 4, nullptr); }},
        {"negative count", [&] { KorvaEngine_Mesh_SetArrayForChannelImpl(mesh, 0, 0, 3, threeVectors, -1, nullptr); }},
        {"vectors of 4 from vectors of 3", [&] { KorvaEngine_Mesh_SetArrayForChannelImpl(mesh, 7, 0, 4, threeVectors, 3, nullptr); }},
        {"float colours from vectors of 3", [&] { KorvaEngine_Mesh_SetArrayForChannelImpl(mesh, 2, 0, 4, threeVectors, 3, nullptr); }},
        {"three indices of two", [&] { KorvaEngine_Mesh_SetTrianglesImpl(mesh, 0, twoIndices, 3, true, nullptr); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Only the class of the exception is compared here; its message is left open.
        EXPECT_EQ("ArgumentException", behaviour_testing::RaisedBy(c.call).className);
    }
    // Nothing else touches this new mesh, so an empty channel mask and a vertex count of 0 show
    // that each call was refused before it changed the layout.
    EXPECT_EQ(0u, real.GetVertexData().GetChannelMask());
    EXPECT_EQ(0u, real.GetVertexData().GetVertexCount());
    // Stops the test if the submesh is gone, because the next line reads submesh 0.
    ASSERT_EQ(1, real.GetSubMeshCount());
    EXPECT_EQ(0u, real.GetSubMesh(0).indexCount);
    EXPECT_TRUE(s_Log.empty());
}

// Walks one mesh through setting triangles, clearing, and recalculating bounds. The steps depend
// on each other, since each section starts from the vertices and submeshes the one before it left
// behind.
TEST_F(MeshBindingsTest, IndicesBoundsAndSubmeshesGoThroughTheMesh)
{
    ::Mesh& real = NewRock();
    auto* mesh = WrapperAs<KorvaEngine_Mesh>(real);
    ScriptingClassPtr int32Class = GetScriptingManager()->GetCoreLibraryClasses().int32;
    auto* indices = reinterpret_cast<System_Array*>(NewArray<int32_t>(int32Class, {0, 1, 2, 2, 1, 3}));
    // The indices need vertices to refer to; vertex 3 lies outside the first
    // triangle's bounds.
    const std::vector<Vector3f> corners = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {4, 4, 4}};
    auto* cornerArray = reinterpret_cast<System_Array*>(NewArray(GetCommonScriptingClasses().vector3, corners));
    KorvaEngine_Mesh_SetArrayForChannelImpl(mesh, 0, 0, 3, cornerArray, 4, nullptr);
    // Two submeshes beforehand make the effect of -1 visible: the next call has to bring the count
    // down to 1.
    real.SetSubMeshCount(2, false);

    KorvaEngine_Mesh_SetTrianglesImpl(mesh, -1, indices, 3, true, nullptr);
    ASSERT_EQ(1, real.GetSubMeshCount()) << "the module makes -1 one submesh";
    EXPECT_EQ(0, real.GetSubMesh(0).topology) << "triangles";
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), Indices(real, 0));
    // The three corners span (0, 0, 0) to (2, 2, 0), which gives centre (1, 1, 0) and extent (1,
    // 1, 0). Had the bounds been taken over all vertices, the corner at (4, 4, 4) would have
    // widened them.
    ExpectBounds(AABB(Vector3f(1, 1, 0), Vector3f(1, 1, 0)), real.GetSubMesh(0).localAABB);

    // The call with -1 left one submesh, so the second has to be made again before it can be
    // filled.
    real.SetSubMeshCount(2, false);
    KorvaEngine_Mesh_SetTrianglesImpl(mesh, 1, indices, 6, false, nullptr);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3}), Indices(real, 1));
    ExpectBounds(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), real.GetSubMesh(1).localAABB); // not calculated
    EXPECT_EQ(2, KorvaEngine_Mesh_get_subMeshCount(mesh, nullptr));
    // The mesh hands out unsigned indices, while scripts get an array of int32. The class is
    // checked before the values are read with that element type.
    TarvicArray* read = KorvaEngine_Mesh_GetIndicesImpl(mesh, 0, nullptr);
    EXPECT_EQ(int32Class, MeshTestsElementClass(read));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), ArrayValues<int32_t>(read));

    // A null array clears the submesh, and the count of 9 that comes with it is ignored. Submesh 1
    // has to keep its six indices, which shows that emptying one submesh does not disturb the data
    // of its neighbour.
    KorvaEngine_Mesh_SetTrianglesImpl(mesh, 0, nullptr, 9, false, nullptr);
    EXPECT_TRUE(Indices(real, 0).empty()) << "a null array sets none";
    EXPECT_EQ(0u, GetScriptingArraySize(KorvaEngine_Mesh_GetIndicesImpl(mesh, 0, nullptr))) << "an empty submesh gives an empty array";
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3}), Indices(real, 1));
    EXPECT_TRUE(s_Log.empty());

    // Clearing with the layout keeps the channels, without it none are left.
    KorvaEngine_Mesh_Clear_Boolean(mesh, true, nullptr);
    EXPECT_EQ(0u, real.GetVertexData().GetVertexCount());
    EXPECT_TRUE(KorvaEngine_Mesh_HasChannel(mesh, 0, nullptr));
    EXPECT_EQ(1, real.GetSubMeshCount());
    // Fills the mesh again so that the second clear has both vertices and a layout to remove.
    // Otherwise the vertex count would be 0 whether or not it did anything.
    KorvaEngine_Mesh_SetArrayForChannelImpl(mesh, 0, 0, 3, cornerArray, 4, nullptr);
    KorvaEngine_Mesh_Clear_Boolean(mesh, false, nullptr);
    EXPECT_EQ(0u, real.GetVertexData().GetVertexCount());
    EXPECT_FALSE(KorvaEngine_Mesh_HasChannel(mesh, 0, nullptr));

    // Vertices of the same count keep the old bounds until they are recalculated.
    KorvaEngine_Mesh_SetArrayForChannelImpl(mesh, 0, 0, 3, cornerArray, 4, nullptr);
    // The corners span 0 to 4 on each axis, hence centre 2 and extent 2. These bounds appear
    // without a recalculation, because the mesh went from no vertices to four.
    const AABB cornerBounds(Vector3f(2, 2, 2), Vector3f(2, 2, 2));
    ExpectBounds(cornerBounds, real.GetLocalAABB());
    const std::vector<Vector3f> moved = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}};
    // Four vertices again, so the count does not change and the bounds go stale. This is the state
    // that makes the recalculation below observable.
    real.SetVertices(moved.data(), moved.size());
    ExpectBounds(cornerBounds, real.GetLocalAABB());
    EXPECT_TRUE(KorvaEngine_Mesh_get_canAccess(mesh, nullptr));
    KorvaEngine_Mesh_RecalculateBounds(mesh, nullptr);
    // The moved vertices reach from (0, 0, 0) to (1, 1, 2), so half of each is both the centre and
    // the extent.
    const AABB movedBounds(Vector3f(0.5f, 0.5f, 1), Vector3f(0.5f, 0.5f, 1));
    ExpectBounds(movedBounds, real.GetLocalAABB());
    real.SetIsReadable(false);
    EXPECT_FALSE(KorvaEngine_Mesh_get_canAccess(mesh, nullptr));
    // Puts the old corners back after the mesh became unreadable. If the recalculation ran all the
    // same, the bounds would return to centre 2 and extent 2, so finding the moved bounds shows
    // that it was refused.
    real.SetVertices(corners.data(), corners.size());
    KorvaEngine_Mesh_RecalculateBounds(mesh, nullptr);
    ExpectBounds(movedBounds, real.GetLocalAABB()); // an unreadable mesh keeps its bounds
    // One entry for the whole test so far: the refused recalculation logs once, and the successful
    // one before it logged nothing.
    ASSERT_EQ(1u, s_Log.size());
    EXPECT_EQ("Not allowed to call RecalculateBounds() on mesh 'Rock'", s_Log[0].message);
    EXPECT_EQ(499, s_Log[0].line);
    EXPECT_EQ(kLogModeError, s_Log[0].mode);

    ScriptingObjectPtr list = reinterpret_cast<ScriptingObjectPtr>(ui_bindings_testing::NewList(4));
    // The very array behind the list is returned, not a copy, so the pointers are compared and not
    // the contents.
    EXPECT_EQ(reinterpret_cast<System_Array*>(ui_bindings_testing::ListItemsOf(reinterpret_cast<System_Object*>(list))),
              KorvaEngine_Mesh_ExtractArrayFromList(reinterpret_cast<System_Object*>(list), nullptr));
    EXPECT_EQ(nullptr, KorvaEngine_Mesh_ExtractArrayFromList(nullptr, nullptr));
}

// Two kinds of error bodies are told apart here. The access errors name the mesh and so need a
// live one, while the submesh errors have a fixed text and accept a gone or null wrapper.
TEST_F(MeshBindingsTest, AccessErrorsNameTheChannelAndTheMeshAndSubmeshErrorsNeverRaise)
{
    ::Mesh& named = NewRock();
    auto* mesh = WrapperAs<KorvaEngine_Mesh>(named);
    auto* gone = DestroyedWrapper<::Mesh, KorvaEngine_Mesh>();
    struct Case
    {
        std::function<void()> call;
        std::string message;
        int32_t line;
        // The instance ID expected in the log entry. It is 0 when the entry is tied to no object,
        // which holds for the access errors and for submesh errors without a live mesh.
        int32_t instanceID;
    };
    // The channel number picks the word in the message: 0 gives vertices, 7 tangents and 4 uv2.
    // Among the submesh errors, the one called with the live mesh carries that mesh's ID.
    const Case cases[] = {
        {[&] { KorvaEngine_Mesh_PrintErrorCantAccessMesh(mesh, 0, nullptr); }, "Not allowed to access vertices on mesh 'Rock'", 80, 0},
        {[&] { KorvaEngine_Mesh_PrintErrorCantAccessMesh(mesh, 7, nullptr); }, "Not allowed to access tangents on mesh 'Rock'", 80, 0},
        {[&] { KorvaEngine_Mesh_PrintErrorCantAccessMesh(mesh, 4, nullptr); }, "Not allowed to access uv2 on mesh 'Rock'", 80, 0},
        {[&] { KorvaEngine_Mesh_PrintErrorCantAccessMeshForIndices(mesh, nullptr); },
         "Not allowed to access triangles/indices on mesh 'Rock'", 93, 0},
        {[&] { KorvaEngine_Mesh_PrintErrorBadSubmeshIndexTriangles(mesh, nullptr); },
         "Failed getting triangles. Submesh index is out of bounds.", 106, named.GetInstanceID()},
        {[&] { KorvaEngine_Mesh_PrintErrorBadSubmeshIndexIndices(gone, nullptr); },
         "Failed getting indices. Submesh index is out of bounds.", 119, 0},
        {[&] { KorvaEngine_Mesh_PrintErrorBadSubmeshIndexTriangles(nullptr, nullptr); },
         "Failed getting triangles. Submesh index is out of bounds.", 106, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // The log keeps growing across calls, so it is emptied for each case. Otherwise the first
        // entry would still be the one from the case before.
        s_Log.clear();
        // An empty class name means that nothing was raised.
        EXPECT_EQ("", behaviour_testing::RaisedBy(c.call).className);
        ASSERT_EQ(1u, s_Log.size());
        EXPECT_EQ(c.message, s_Log[0].message);
        EXPECT_EQ(c.line, s_Log[0].line);
        EXPECT_EQ(kLogModeError, s_Log[0].mode);
        EXPECT_EQ(c.instanceID, s_Log[0].instanceID);
    }
}

// ---- Quaternions ---------------------------------------------------------------------

Quaternionf MeshTestsQuaternion(const KorvaEngine_Quaternion& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// Rotates by way of the matrix, which gives a pure rotation for a quaternion of length 1. The look
// rotation test checks that length just before it calls this.
Vector3f MeshTestsRotate(const Quaternionf& q, const Vector3f& v)
{
    Matrix4x4f m;
    QuaternionToMatrix(q, m);
    return m.MultiplyVector3(v);
}

void ExpectNearVector(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

// Checks what must hold for any look rotation: unit length, and the z axis turned onto the forward
// direction. These two hold even where forward and up are parallel or up is zero, so they also
// cover the inputs for which no basis can be built.
TEST_F(MeshBindingsTest, LookRotationFallsBackToTheFromToRotationAndToTheIdentity)
{
    struct Case
    {
        const char* name;
        Vector3f forward;
        Vector3f up;
        bool logs;
    };
    const Case cases[] = {
        {"a basis", {1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f}, false},
        {"forward along up", {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, false},
        {"a long forward along up", {0.0f, -5.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, false},
        {"backwards with no up", {0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, 0.0f}, false},
        {"no forward", {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Log.clear();
        KorvaEngine_Vector3 forward{c.forward.x, c.forward.y, c.forward.z};
        KorvaEngine_Vector3 up{c.up.x, c.up.y, c.up.z};
        // Nines are no valid rotation, so a body that returned without writing its result would
        // fail the comparison or the length check.
        KorvaEngine_Quaternion result{9.0f, 9.0f, 9.0f, 9.0f};
        KorvaEngine_Quaternion_INTERNAL_CALL_LookRotation(&forward, &up, &result, nullptr);
        const Quaternionf rotation = MeshTestsQuaternion(result);
        if (c.logs)
        {
            EXPECT_EQ(Quaternionf::identity(), rotation);
            ASSERT_EQ(1u, s_Log.size());
            EXPECT_EQ("Look rotation viewing vector is zero", s_Log[0].message);
            EXPECT_EQ(92, s_Log[0].line);
            EXPECT_EQ(kLogModeLog, s_Log[0].mode);
            // The remaining checks need a direction to look along, which a zero forward vector
            // does not have.
            continue;
        }
        EXPECT_TRUE(s_Log.empty());
        EXPECT_NEAR(1.0f, Magnitude(rotation), 1e-5f);
        // The length of forward must not matter: (0, -5, 0) has to turn the z axis onto (0, -1,
        // 0).
        ExpectNearVector(Normalize(c.forward), MeshTestsRotate(rotation, Vector3f(0.0f, 0.0f, 1.0f)));
        Quaternionf engine = Quaternionf::identity();
        // The engine's function reports whether it found a rotation. If it did, the body has to
        // return exactly that one; if not, the length and direction checks above are what the
        // fallback has to meet.
        if (LookRotationToQuaternion(c.forward, c.up, &engine))
        {
            EXPECT_EQ(engine, rotation) << "the engine's look rotation when it has one";
        }
    }
}

TEST_F(MeshBindingsTest, InverseEulerAnglesAndTheirZeroCases)
{
    struct InverseCase
    {
        Quaternionf in;
        Quaternionf out;
    };
    // The conjugate, not divided by the squared length.
    for (const InverseCase& c : {InverseCase{{0, 0, 0, 2}, {0, 0, 0, 2}}, InverseCase{{1, -2, 3, 4}, {-1, 2, -3, 4}}})
    {
        KorvaEngine_Quaternion in{c.in.x, c.in.y, c.in.z, c.in.w};
        KorvaEngine_Quaternion out{};
        KorvaEngine_Quaternion_INTERNAL_CALL_Inverse(&in, &out, nullptr);
        // For (1, -2, 3, 4) the squared length is 30, and dividing by it would give -1/30 for x
        // where -1 is expected. The first case shows the same with w alone: 2 stays 2 and does not
        // become 0.5.
        EXPECT_EQ(c.out, MeshTestsQuaternion(out));
    }

    struct EulerCase
    {
        const char* name;
        Vector3f euler;
    };
    // The angles are in radians. The x angles stay within a quarter turn and the others within
    // half a turn, so the way back gives these same three numbers. A larger x could come back as a
    // different triple that describes the same rotation.
    for (const EulerCase& c : {EulerCase{"x", {0.5f, 0.0f, 0.0f}}, EulerCase{"all three", {0.3f, -1.2f, 2.0f}}, EulerCase{"zero", {}}})
    {
        SCOPED_TRACE(c.name);
        KorvaEngine_Vector3 euler{c.euler.x, c.euler.y, c.euler.z};
        KorvaEngine_Quaternion rotation{};
        KorvaEngine_Quaternion_INTERNAL_CALL_Internal_FromEulerRad(&euler, &rotation, nullptr);
        // z first, then x, then y: qy * qx * qz.
        const Quaternionf qx(std::sin(c.euler.x / 2), 0, 0, std::cos(c.euler.x / 2));
        // A quaternion holds the sine and cosine of half the angle. For y = -1.2 that is
        // sin(-0.6), about -0.565, and cos(-0.6), about 0.825.
        const Quaternionf qy(0, std::sin(c.euler.y / 2), 0, std::cos(c.euler.y / 2));
        const Quaternionf qz(0, 0, std::sin(c.euler.z / 2), std::cos(c.euler.z / 2));
        // In a product of quaternions the rightmost factor turns the vector first, so this order
        // is what puts z before x and x before y.
        const Quaternionf expected = qy * qx * qz;
        EXPECT_NEAR(expected.x, rotation.x, 1e-6f);
        EXPECT_NEAR(expected.y, rotation.y, 1e-6f);
        EXPECT_NEAR(expected.z, rotation.z, 1e-6f);
        EXPECT_NEAR(expected.w, rotation.w, 1e-6f);

        // Back again, also from a rotation of twice the length.
        KorvaEngine_Quaternion doubled{rotation.x * 2, rotation.y * 2, rotation.z * 2, rotation.w * 2};
        // The doubled quaternion describes the same rotation, but its squared length is 4. A
        // conversion that took unit length for granted would feed sines that are four times too
        // large into its inverse functions.
        KorvaEngine_Vector3 back{};
        KorvaEngine_Quaternion_INTERNAL_CALL_Internal_ToEulerRad(&doubled, &back, nullptr);
        ExpectNearVector(c.euler, Vector3f(back.x, back.y, back.z));
    }

    // A quaternion of length zero cannot be normalised. The result must be plain zeros, not NaN,
    // and the nines it starts from show that it was written.
    KorvaEngine_Quaternion zero{};
    KorvaEngine_Vector3 euler{9.0f, 9.0f, 9.0f};
    KorvaEngine_Quaternion_INTERNAL_CALL_Internal_ToEulerRad(&zero, &euler, nullptr);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(euler.x, euler.y, euler.z));
}

// ---- Gradients and curves -----------------------------------------------------------------

TEST_F(MeshBindingsTest, GradientsAndCurvesOwnOneRecordEachThatCleanupReleasesOnce)
{
    auto* gradient = reinterpret_cast<KorvaEngine_Gradient*>(scripting_object_new(behaviour_testing::EngineClass("Gradient")));
    KorvaEngine_Gradient_Init(gradient, nullptr);
    // The wrapper owns the record and the test merely looks at it. The pointer must not be used
    // once Cleanup has run.
    const ::Gradient* record = korva::bindings::RecordOrNull<::Gradient>(gradient);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(2, record->GetNumColorKeys());
    EXPECT_EQ(2, record->GetNumAlphaKeys());
    EXPECT_EQ(65535, record->GetColorTime(1));
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), record->GetKey(0));
    KorvaEngine_Gradient_Cleanup(gradient, nullptr);
    EXPECT_EQ(nullptr, korva::bindings::RecordOrNull<::Gradient>(gradient));
    // The first cleanup also cleared the wrapper's pointer, so this one finds no record and does
    // nothing. If the pointer had been left in place, the same record would be released twice.
    KorvaEngine_Gradient_Cleanup(gradient, nullptr);

    auto* curve = reinterpret_cast<KorvaEngine_AnimationCurve*>(scripting_object_new(behaviour_testing::EngineClass("AnimationCurve")));
    KorvaEngine_AnimationCurve_Init(curve, nullptr, nullptr);
    ASSERT_NE(nullptr, korva::bindings::RecordOrNull<::AnimationCurve>(curve));
    EXPECT_EQ(0, korva::bindings::RecordOrNull<::AnimationCurve>(curve)->GetKeyCount()) << "a null array gives no keys";
    KorvaEngine_AnimationCurve_Cleanup(curve, nullptr);
    EXPECT_EQ(nullptr, korva::bindings::RecordOrNull<::AnimationCurve>(curve));
    KorvaEngine_AnimationCurve_Cleanup(curve, nullptr);
    // A null wrapper is accepted here, unlike in the mesh bodies, which raise for it.
    KorvaEngine_AnimationCurve_Cleanup(nullptr, nullptr);
}

TEST_F(MeshBindingsTest, CurvesKeepTheirFiniteKeysInTimeOrderAndEvaluateAsTheEngine)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::vector<Keyframe> keys;
        // The times of the keys expected to remain, in order. The length of this list is also the
        // expected key count.
        std::vector<float> times;
    };
    // A key is dropped when its time or its value is not finite, and the rest are sorted by time.
    // In the second case the keys at 3 and 1 go because of their values, which leaves -1 and 0.
    const Case cases[] = {
        {"times 2, NaN, 1", {Keyframe(2.0f, 20.0f), Keyframe(nan, 5.0f), Keyframe(1.0f, 10.0f)}, {1.0f, 2.0f}},
        {"values not finite", {Keyframe(3.0f, infinity), Keyframe(0.0f, 0.0f), Keyframe(1.0f, nan), Keyframe(-1.0f, 4.0f)}, {-1.0f, 0.0f}},
        {"one key", {Keyframe(0.5f, 1.0f)}, {0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* wrapper =
            reinterpret_cast<KorvaEngine_AnimationCurve*>(scripting_object_new(behaviour_testing::EngineClass("AnimationCurve")));
        KorvaEngine_AnimationCurve_Init(wrapper, NewArray(GetCommonScriptingClasses().keyframe, c.keys), nullptr);
        ::AnimationCurve& curve = *korva::bindings::RecordOrNull<::AnimationCurve>(wrapper);
        // Asserted before the loop, which would otherwise ask for keys the curve does not have.
        ASSERT_EQ(static_cast<int>(c.times.size()), curve.GetKeyCount());
        for (size_t i = 0; i < c.times.size(); ++i)
            EXPECT_EQ(c.times[i], curve.GetKey(static_cast<int>(i)).time);
        EXPECT_EQ(kWrapClamp, curve.GetPreInfinity());
        EXPECT_EQ(kWrapClamp, curve.GetPostInfinity());
        EXPECT_EQ(4, curve.GetRotationOrder());

        ::AnimationCurve native;
        // Built from the keys that the bound curve already filtered and sorted, so the comparison
        // is about evaluation alone. The times lie before, between and after the keys, which takes
        // in the clamped ends too.
        native.Assign(curve.GetKeys().data(), curve.GetKeys().data() + curve.GetKeyCount());
        for (float t : {-2.0f, 0.25f, 1.5f, 9.0f})
            EXPECT_EQ(native.Evaluate(t), curve.Evaluate(t)) << t;
        // Releases the record that the reference named curve points to, so this has to stay the
        // last step of the loop.
        KorvaEngine_AnimationCurve_Cleanup(wrapper, nullptr);
    }
}

// ---- The UI vertex streams and the canvas's sorting order -------------------------------

class UIVertexStreamTest : public ui_bindings_testing::UIBindingsTest
{
protected:
    // One separate empty list for each stream. The tests fill them, use them as targets of a
    // split, or set one to null to provoke an error.
    struct Streams
    {
        System_Object* vertices = ui_bindings_testing::NewList(0);
        System_Object* positions = ui_bindings_testing::NewList(0);
        System_Object* colors = ui_bindings_testing::NewList(0);
        System_Object* uv0 = ui_bindings_testing::NewList(0);
        System_Object* uv1 = ui_bindings_testing::NewList(0);
        System_Object* normals = ui_bindings_testing::NewList(0);
        System_Object* tangents = ui_bindings_testing::NewList(0);
        System_Object* indices = ui_bindings_testing::NewList(0);
    };

    // Three components of each kind, component i made of i.
    static void FillComponents(Streams& s)
    {
        using ui_bindings_testing::SetListValues;
        const CommonScriptingClasses& classes = GetCommonScriptingClasses();
        // Since the value equals the index, a vertex read back shows which component it was built
        // from: a position of (1, 1, 1) came from index 1.
        SetListValues<Vector3f>(s.positions, classes.vector3, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
        SetListValues<ColorRGBA32>(s.colors, classes.color32, {ColorRGBA32(0, 0, 0, 0), ColorRGBA32(1, 1, 1, 1), ColorRGBA32(2, 2, 2, 2)});
        SetListValues<Vector2f>(s.uv0, classes.vector2, {{0, 0}, {1, 1}, {2, 2}});
        SetListValues<Vector2f>(s.uv1, classes.vector2, {{0, 0}, {1, 1}, {2, 2}});
        SetListValues<Vector3f>(s.normals, classes.vector3, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
        SetListValues<UIVector4>(s.tangents, classes.vector4, {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}});
    }

    static void Create(const Streams& s)
    {
        KorvaEngine_CanvasRenderer_CreateUIVertexStreamInternal(s.vertices, s.positions, s.colors, s.uv0, s.uv1, s.normals, s.tangents,
                                                                s.indices, nullptr);
    }
};

// The stream holds one vertex per index and does not share them, so an index used twice gives two
// equal vertices. Component 2 is never referred to and must not appear.
TEST_F(UIVertexStreamTest, IndicesZeroZeroOneMakeThreeVerticesTheFirstTwoEqual)
{
    Streams s;
    FillComponents(s);
    ui_bindings_testing::SetListValues<int32_t>(s.indices, GetScriptingManager()->GetCoreLibraryClasses().int32, {0, 0, 1});
    Create(s);
    // Asserted because the lines below read vertices 0 to 2 without checking the size again.
    ASSERT_EQ(3, ui_bindings_testing::ListSizeOf(s.vertices));
    EXPECT_STREQ("UIVertex", ui_bindings_testing::ElementClassOf(s.vertices));
    const std::vector<UIVertex> vertices = ui_bindings_testing::ListValues<UIVertex>(s.vertices);
    // Compares whole vertices as bytes, so colours, both uv sets, normals and tangents are covered
    // as well as the positions.
    EXPECT_EQ(0, std::memcmp(&vertices[0], &vertices[1], sizeof(UIVertex)));
    EXPECT_EQ(Vector3f(1, 1, 1), vertices[2].position);
    EXPECT_EQ(Vector3f(1, 1, 1), vertices[2].normal);
    EXPECT_EQ(ColorRGBA32(1, 1, 1, 1), vertices[2].color);

    // Split again, the components are the used ones in vertex order.
    Streams split;
    // Splitting takes no index list: every vertex gives one entry in each component list. Indices
    // 0, 0, 1 therefore come back as three entries, with the repeated one written out twice.
    KorvaEngine_CanvasRenderer_SplitUIVertexStreamsInternal(s.vertices, split.positions, split.colors, split.uv0, split.uv1, split.normals,
                                                            split.tangents, nullptr);
    EXPECT_EQ((std::vector<Vector3f>{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}), ui_bindings_testing::ListValues<Vector3f>(split.positions));
    EXPECT_EQ((std::vector<Vector2f>{{0, 0}, {0, 0}, {1, 1}}), ui_bindings_testing::ListValues<Vector2f>(split.uv1));
}

// The bodies have to check all their lists and indices before they write. A failure found halfway
// would leave the target lists partly changed, which the sizes and versions recorded before the
// call would show.
TEST_F(UIVertexStreamTest, ANullListOrAnIndexPastAComponentListRaisesAndWritesNothing)
{
    using ui_bindings_testing::ListSizeOf;
    using ui_bindings_testing::ListVersionOf;
    ScriptingClassPtr int32Class = GetScriptingManager()->GetCoreLibraryClasses().int32;
    struct Case
    {
        const char* name;
        std::function<void(Streams&)> arrange;
        bool split;
    };
    const Case cases[] = {
        {"index 3 of 3",
         [&](Streams& s) {
             // Index 0 is valid and comes first, so a body that checked as it went would already
             // have written one vertex before it reached the 3.
             ui_bindings_testing::SetListValues<int32_t>(s.indices, int32Class, {0, 3});
         },
         false},
        {"index -1", [&](Streams& s) { ui_bindings_testing::SetListValues<int32_t>(s.indices, int32Class, {-1}); }, false},
        {"a shorter tangent list",
         [&](Streams& s)
         {
             // Index 1 fits the other component lists but lies past this one, which holds a single
             // tangent. Checking the indices against the positions alone would not catch it.
             ui_bindings_testing::SetListValues<UIVector4>(s.tangents, GetCommonScriptingClasses().vector4, {{0, 0, 0, 0}});
             ui_bindings_testing::SetListValues<int32_t>(s.indices, int32Class, {1});
         },
         false},
        {"null uv1 list", [](Streams& s) { s.uv1 = nullptr; }, false},
        {"null index list", [](Streams& s) { s.indices = nullptr; }, false},
        {"split into a null normal list", [](Streams& s) { s.normals = nullptr; }, true},
        {"split a null vertex list", [](Streams& s) { s.vertices = nullptr; }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Streams s;
        FillComponents(s);
        // Runs after the filling, so that each case spoils just what it names. The cases with a
        // null list leave the index or vertex list empty, so they have to raise although there is
        // nothing to copy.
        c.arrange(s);
        // What is there to write into, with its size and version before.
        System_Object* const targets[] = {c.split ? s.positions : s.vertices, c.split ? s.tangents : s.vertices};
        // Size and version of each target. For a split these are the positions and the tangents,
        // the first and the last list passed, so a write on either side of the null normal list is
        // noticed.
        std::vector<std::pair<int32_t, int32_t>> before;
        for (System_Object* target : targets)
            before.emplace_back(target != nullptr ? ListSizeOf(target) : -1, target != nullptr ? ListVersionOf(target) : -1);
        const behaviour_testing::RaisedException raised = behaviour_testing::RaisedBy(
            [&]
            {
                if (c.split)
                    KorvaEngine_CanvasRenderer_SplitUIVertexStreamsInternal(s.vertices, s.positions, s.colors, s.uv0, s.uv1, s.normals,
                                                                            s.tangents, nullptr);
                else
                    Create(s);
            });
        EXPECT_EQ("ArgumentException", raised.className);
        for (size_t i = 0; i < std::size(targets); ++i)
        {
            if (targets[i] == nullptr)
                continue;
            EXPECT_EQ(before[i].first, ListSizeOf(targets[i]));
            // A managed list raises its version when it is modified, so this also catches a write
            // that leaves the size as it was.
            EXPECT_EQ(before[i].second, ListVersionOf(targets[i]));
        }
    }
}

// The order is cut to its low 16 bits and read as a signed number, not clamped to the range.
TEST_F(UIVertexStreamTest, CanvasSortingOrderIsTruncatedTo16Bits)
{
    auto& canvas = NewLabelled<ObjectStandIns::UI::Canvas>("canvas");
    auto* wrapper = WrapperAs<KorvaEngine_Canvas>(canvas);
    for (int32_t order : {70000, -1, 32768})
        KorvaEngine_Canvas_set_sortingOrder(wrapper, order, nullptr);
    // 70000 minus 65536 is 4464. 32768 is one more than a signed 16-bit number can hold and
    // becomes -32768, while -1 fits and passes unchanged.
    EXPECT_EQ((std::vector<std::string>{"SetSortingOrder canvas 4464", "SetSortingOrder canvas -1", "SetSortingOrder canvas -32768"}),
              services.log);
}
} // namespace
