// Instancing over the null device: the layout from a program's parameters,
// which renderer sheets allow instancing, the LOD fade packing, how runs of
// nodes and command draws are cut into instanced draws and what their
// per-instance sheets hold, and the cached caps flag.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GpuInstancing.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Tests/DrawRecordingDevice.h"
#include "Runtime/GfxDevice/Tests/InstancedQuadNodes.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace
{
// Keeps a copy of every sheet applied, in order, with the draws.
class InstancingRecordingDevice : public DrawRecordingDevice
{
public:
    // One applied sheet. The position in the list gives the order among sheets, and drawsBefore
    // gives the place among the draws: a sheet with drawsBefore 2 was set after the second draw
    // and before the third.
    struct Applied
    {
        bool shared;
        std::unique_ptr<ShaderPropertySheet> sheet;
        // The number of draws made before it.
        size_t drawsBefore;
    };

    // Shared and copied sheets go into one list so that their order stays visible. The flag lets
    // the tests tell sheets of per-instance arrays, which come shared, from the small ones that
    // carry only a base instance.
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override { Keep(properties, false); }
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) override { Keep(properties, true); }
    void SetOddNegativeScale(bool odd) override { oddNegativeScale.push_back(odd); }

    std::vector<Applied> applied;
    std::vector<bool> oddNegativeScale;

private:
    void Keep(const ShaderPropertySheet& properties, bool shared)
    {
        // The sheet is copied at the time of the call, because the tests look at it after the
        // drawing function has returned and its own sheets may have been changed or freed.
        applied.push_back({shared, std::make_unique<ShaderPropertySheet>(MemLabel::TempAlloc, properties), draws.size()});
    }
};

// Turns a name into its index. The registry has to exist, so it is called from SetUp onwards,
// after InitializeRegistry.
int32_t ID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

Matrix4x4f Translation(float x, float y)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(x, y, 0));
    return matrix;
}

class GpuInstancing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registry comes first, since the three IDs are taken from it. TearDown removes it
        // again, so an ID holds for one test only.
        FastPropertyName::InitializeRegistry();
        m_Color = ID("_Color");
        m_Scale = ID("_Scale");
        m_Tint = ID("_Tint");
    }
    void TearDown() override { FastPropertyName::CleanupRegistry(); }

    // A vertex program with an instanced buffer of world matrices, their
    // inverses, LOD fades, _Color vectors and _Scale floats (arrays of size),
    // the base instance in KorvaDrawCallInfo and _Tint outside.
    std::unique_ptr<GpuProgramParameters> InstancedProgram(int32_t size)
    {
        auto parameters = std::make_unique<GpuProgramParameters>();
        // The arrays lie one behind the other, with offsets that grow with size. For size 4 the
        // world matrices start at 0, the inverses at 4 * 64 = 256, _Color at 4 * 128 = 512 and
        // _Scale at 4 * 144 = 576. The last argument, 1, marks both buffers as instanced.
        const int32_t props = parameters->AddConstantBuffer("KorvaInstancingProps", size * 160, 0, 1);
        const int32_t info = parameters->AddConstantBuffer("KorvaDrawCallInfo", 16, 1, 1);
        parameters->AddMatrixParam("korva_ObjectToWorldArray", 0, size, 0, 4, props);
        parameters->AddMatrixParam("korva_WorldToObjectArray", size * 64, size, 0, 4, props);
        parameters->AddVectorParam("_Color", size * 128, size, 0, 4, props);
        parameters->AddVectorParam("_Scale", size * 144, size, 0, 1, props);
        parameters->AddVectorParam("korva_LODFadeArray", size * 160, size, 0, 1, props);
        // Array size 0 makes this a single value and not an array, so it does not count as an
        // instanced property.
        parameters->AddVectorParam("korva_BaseInstanceID", 0, 0, 0, 1, info);
        parameters->AddVectorParam("_Tint", 0, 0, 0, 4, -1);
        parameters->ComputeValuesBufferSize();
        return parameters;
    }
    InstancingLayout LayoutOf(const GpuProgramParameters& vertex, const GpuProgramParameters* fragment = nullptr)
    {
        // The position in the list is the stage: vertex at 1, fragment at 2. A stage the program
        // does not have is null.
        const GpuProgramParameters* stages[kShaderStageCount] = {nullptr, &vertex, fragment, nullptr, nullptr, nullptr};
        InstancingLayout layout;
        layout.Build(stages);
        return layout;
    }

    int32_t m_Color = -1;
    int32_t m_Scale = -1;
    int32_t m_Tint = -1;
};

// The elements of a sheet's array.
template <class T> std::vector<T> ArrayOf(const ShaderPropertySheet& sheet, int32_t id, int32_t type)
{
    // A negative index means that the sheet has no property with this id and type; the caller then
    // gets an empty vector, which its size check reports.
    const int32_t index = sheet.FindInType(id, type);
    if (index < 0)
        return {};
    // A plain value is read as one element, so the same helper also serves single floats such as
    // the base instance.
    const int32_t count = std::max(sheet.GetArrayCountAt(index), 1);
    std::vector<T> values(static_cast<size_t>(count));
    // T has to be the type stored under the given property type, since the bytes are copied as
    // they are.
    std::memcpy(values.data(), sheet.GetValueBytes() + sheet.GetValueOffsetAt(index), sizeof(T) * values.size());
    return values;
}
} // namespace

namespace
{
MeshBatchNode& AddNode(InstancedQuadNodes& nodes, int32_t subMesh, const ShaderPropertySheet* properties,
                       const ShaderPropertySheet* material)
{
    MeshBatchNode node;
    // The x position is the node's number, taken before it is added, so a test can tell from a
    // matrix which node it came from. All nodes have y = 1.
    node.worldMatrix = Translation(static_cast<float>(nodes.nodes.size()), 1.0f);
    node.subMesh = subMesh;
    node.properties = properties;
    node.material = material;
    nodes.nodes.push_back(node);
    // The reference is for setting more fields straight away; the next AddNode may move the nodes.
    return nodes.nodes.back();
}
} // namespace

TEST(GpuInstancingLODFade, PacksFadesInSixteenthsAndFadeOutsPositive)
{
    // Fades from 0 up are cut down to sixteenths, at most 15 of them: 0.99 * 16 = 15.84 gives 15 /
    // 16 = 0.9375, 1.0 is held at the same value, and 0.07 * 16 = 1.12 gives 1 / 16. A negative
    // fade only loses its sign: -0.3 stays 0.3 and does not become 0.25.
    const struct
    {
        float fade;
        float packed;
    } cases[] = {{0.5f, 0.5f}, {0.99f, 0.9375f}, {1.0f, 0.9375f}, {0.06f, 0.0f}, {0.07f, 0.0625f}, {-0.3f, 0.3f}, {0.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(PackLODFade(c.fade), c.packed) << c.fade;
}

TEST_F(GpuInstancing, LayoutTakesTheSmallestArrayAndListsTheOtherParameters)
{
    auto vertex = std::make_unique<GpuProgramParameters>();
    // The buffer sizes match their arrays: 500 matrices of 64 bytes are 32000, 250 vectors of 16
    // bytes are 4000. The third buffer has 0 as its last argument, which makes it an ordinary one.
    const int32_t a = vertex->AddConstantBuffer("KorvaInstancingA", 32000, 0, 1);
    const int32_t b = vertex->AddConstantBuffer("KorvaInstancingB", 4000, 1, 1);
    const int32_t ordinary = vertex->AddConstantBuffer("Globals", 16, 2, 0);
    vertex->AddMatrixParam("korva_ObjectToWorldArray", 0, 500, 0, 4, a);
    vertex->AddVectorParam("_Color", 0, 250, 0, 4, b);
    vertex->AddVectorParam("_Scale", 0, 1, 0, 4, ordinary);
    vertex->AddVectorParam("_Tint", 0, 0, 0, 4, -1);
    vertex->ComputeValuesBufferSize();
    // The fragment stage reads _Color outside instanced buffers: the instanced entry stays.
    auto fragment = std::make_unique<GpuProgramParameters>();
    fragment->AddVectorParam("_Color", 0, 0, 0, 4, -1);
    fragment->ComputeValuesBufferSize();

    const InstancingLayout layout = LayoutOf(*vertex, fragment.get());
    // The smaller of 500 and 250 wins, as an instance index must be valid in every instanced
    // array.
    EXPECT_EQ(layout.instanceLimit, 250);
    EXPECT_EQ(layout.hasObjectToWorld, 1);
    EXPECT_EQ(layout.hasWorldToObject, 0);
    EXPECT_EQ(layout.hasLODFade, 0);
    // The two are the world matrices and _Color. _Scale is an array too, but in an ordinary
    // buffer.
    EXPECT_EQ(layout.instancedPropertyCount, 2);
    EXPECT_EQ(layout.bytesPerInstance, 64 + 16);
    EXPECT_EQ(layout.FindKind(m_Color), kInstancingVector);
    EXPECT_EQ(layout.FindKind(m_Scale), kInstancingNotInstanced);
    EXPECT_EQ(layout.FindKind(m_Tint), kInstancingNotInstanced);
    // The world matrix array is filled by the instancing code and not from a sheet, so it is not
    // among the listed properties, although it counts above.
    EXPECT_EQ(layout.FindKind(GetInstancingPropertyIDs().objectToWorldArray.index), -1);
    ASSERT_EQ(layout.properties.size(), 3u);
    // Strictly rising ids mean that the list is sorted and holds no id twice, even though _Color
    // occurs in both stages.
    for (size_t i = 1; i < layout.properties.size(); ++i)
        EXPECT_LT(layout.properties[i - 1].id, layout.properties[i].id);
}

TEST_F(GpuInstancing, LayoutOfTheFullProgramCountsEveryInstancedArray)
{
    const auto parameters = InstancedProgram(100);
    const InstancingLayout layout = LayoutOf(*parameters);
    EXPECT_EQ(layout.instanceLimit, 100);
    EXPECT_EQ(layout.hasWorldToObject, 1);
    EXPECT_EQ(layout.hasLODFade, 1);
    // Both matrix arrays, _Color, _Scale and the LOD fades; the base instance and _Tint are not
    // instanced.
    EXPECT_EQ(layout.instancedPropertyCount, 5);
    // These are bytes in a sheet and not in the constant buffer: a float counts 4 here, while
    // InstancedProgram spaces its _Scale elements 16 bytes apart. The sum is 152.
    EXPECT_EQ(layout.bytesPerInstance, 64 + 64 + 16 + 4 + 4);
    EXPECT_EQ(layout.FindKind(m_Scale), kInstancingFloat);
}

TEST_F(GpuInstancing, LayoutWithoutInstancedArraysIsEmpty)
{
    struct Case
    {
        const char* name;
        uint8_t kind;
        int32_t arraySize;
    };
    // An ordinary buffer's array, and an instanced buffer without arrays.
    const Case cases[] = {{"ordinary buffer", 0, 100}, {"no arrays", 1, 0}};
    for (const Case& c : cases)
    {
        GpuProgramParameters parameters;
        const int32_t buffer = parameters.AddConstantBuffer("KorvaInstancingProps", 1600, 0, c.kind);
        parameters.AddVectorParam("_Color", 0, c.arraySize, 0, 4, buffer);
        parameters.AddVectorParam("_Tint", 0, 0, 0, 4, -1);
        parameters.ComputeValuesBufferSize();
        const InstancingLayout layout = LayoutOf(parameters);
        EXPECT_FALSE(layout.IsInstanced()) << c.name;
        // _Tint is a parameter in both cases, yet it is not listed: a layout without instanced
        // arrays stays wholly empty.
        EXPECT_TRUE(layout.properties.empty()) << c.name;
        EXPECT_EQ(layout.bytesPerInstance, 0) << c.name;
    }
}

TEST_F(GpuInstancing, LimitNeverPassesWhatOneSheetHolds)
{
    struct Case
    {
        const char* name;
        int32_t matrices;
        int32_t arraySize;
        int32_t limit;
    };
    // Per sheet at most 1023 elements an array and 1 MiB of values in all.
    const Case cases[] = {
        {"one float array of 4096", 0, 4096, kShaderPropertyMaxArraySize},
        {"twenty matrix arrays of 1000", 20, 1000, static_cast<int32_t>((kShaderPropertyMaxValueBytes - 16) / (20 * 64 + 4))}};
    // In the first case the array limit decides: 4096 is cut to 1023. In the second it is the
    // bytes: an instance needs 20 * 64 + 4 = 1284, and (1048576 - 16) / 1284 rounds down to 816,
    // which is below both 1000 and 1023.
    for (const Case& c : cases)
    {
        GpuProgramParameters parameters;
        const int32_t buffer = parameters.AddConstantBuffer("KorvaInstancingProps", 65536, 0, 1);
        parameters.AddVectorParam("_Scale", 0, c.arraySize, 0, 1, buffer);
        // All arrays sit at offset 0, which does no harm here, as the expected limit comes from
        // the array sizes and the bytes per instance alone.
        for (int32_t m = 0; m < c.matrices; ++m)
            parameters.AddMatrixParam(("_M" + std::to_string(m)).c_str(), 0, c.arraySize, 0, 4, buffer);
        parameters.ComputeValuesBufferSize();
        const InstancingLayout layout = LayoutOf(parameters);
        EXPECT_EQ(layout.instanceLimit, c.limit) << c.name;
        // A full sheet of the limit's instances is written whole.
        InstancedQuadNodes nodes;
        // The loop runs one past the limit, so there is one node more than a sheet can hold: the
        // first draw must be full and the second takes the node left over.
        for (int32_t i = 0; i <= layout.instanceLimit; ++i)
            AddNode(nodes, 0, nullptr, nullptr);
        InstancingRecordingDevice device;
        RenderInstancedNodes(device, layout, nodes, 0, layout.instanceLimit + 1, 1);
        ASSERT_EQ(device.draws.size(), 2u) << c.name;
        EXPECT_EQ(device.draws[0].ranges[0].instanceCount, static_cast<uint32_t>(layout.instanceLimit)) << c.name;
        ASSERT_TRUE(device.applied[0].shared) << c.name;
        // The sheet must hold each matrix array and _Scale. An array that no longer fitted would
        // be missing from this count.
        EXPECT_EQ(device.applied[0].sheet->GetPropertyCount(), c.matrices + 1) << c.name;
    }
}

TEST_F(GpuInstancing, CompatibleSheetsHoldPlainValuesOfTheInstancedKinds)
{
    const auto parameters = InstancedProgram(100);
    const InstancingLayout layout = LayoutOf(*parameters);
    const int32_t unused = ID("_Unused");
    const int32_t texture = ID("_MainTex");
    struct Case
    {
        const char* name;
        // A plain function pointer cannot capture anything, so the ids, known only once the
        // fixture is set up, are passed in as arguments.
        void (*fill)(ShaderPropertySheet&, int32_t color, int32_t scale, int32_t tint, int32_t unused, int32_t texture);
        bool compatible;
    };
    const Case cases[] = {
        {"empty", [](ShaderPropertySheet&, int32_t, int32_t, int32_t, int32_t, int32_t) {}, true},
        {"instanced vector and float",
         [](ShaderPropertySheet& s, int32_t color, int32_t scale, int32_t, int32_t, int32_t)
         {
             // Both values match the kinds in the layout, vector and float, so each instance can
             // bring its own.
             s.SetVector(color, {1, 0, 0, 1}, 0);
             s.SetFloat(scale, 0, 2.0f);
         },
         true},
        {"a value the pass does not read",
         [](ShaderPropertySheet& s, int32_t, int32_t, int32_t, int32_t unused, int32_t) { s.SetMatrix(unused, Matrix4x4f(), 0); }, true},
        {"a float where the pass has vectors",
         [](ShaderPropertySheet& s, int32_t color, int32_t, int32_t, int32_t, int32_t) { s.SetFloat(color, 0, 1.0f); }, false},
        {"a value read outside instanced buffers",
         [](ShaderPropertySheet& s, int32_t, int32_t, int32_t tint, int32_t, int32_t) {
             // The program reads _Tint once for the whole draw, so instances could not have
             // different values of it.
             s.SetVector(tint, {1, 1, 1, 1}, 0);
         },
         false},
        {"an array",
         [](ShaderPropertySheet& s, int32_t color, int32_t, int32_t, int32_t, int32_t)
         {
             // The type is right, but an array does not say which single value belongs to the
             // object.
             const ShaderVector4f values[2] = {};
             s.SetArray(color, kShaderPropertyVector, values, sizeof(ShaderVector4f), 2);
         },
         false},
        {"a texture",
         [](ShaderPropertySheet& s, int32_t color, int32_t, int32_t, int32_t, int32_t texture)
         {
             // The colour alone would be accepted, as an earlier case shows, so the refusal here
             // can only come from the texture.
             s.SetVector(color, {1, 0, 0, 1}, 0);
             s.SetTextureWithID(texture, 5, 2, 0);
         },
         false},
        {"a buffer", [](ShaderPropertySheet& s, int32_t, int32_t, int32_t, int32_t unused, int32_t) { s.SetBuffer(unused, 3, 0); }, false},
    };
    for (const Case& c : cases)
    {
        // A fresh sheet for each case keeps the values of one from deciding the next.
        ShaderPropertySheet sheet(MemLabel::TempAlloc);
        c.fill(sheet, m_Color, m_Scale, m_Tint, unused, texture);
        EXPECT_EQ(IsInstancingCompatibleSheet(layout, sheet), c.compatible) << c.name;
    }
}

TEST_F(GpuInstancing, RunsLongerThanTheLimitRestartTheBaseInstanceWithEachSheet)
{
    // A limit of 4 keeps the cuts small enough to follow by hand.
    const auto parameters = InstancedProgram(4);
    const InstancingLayout layout = LayoutOf(*parameters);
    ShaderPropertySheet material(MemLabel::TempAlloc);
    material.SetVector(m_Color, {0, 0, 1, 1}, 0);
    ShaderPropertySheet red(MemLabel::TempAlloc);
    red.SetVector(m_Color, {1, 0, 0, 1}, 0);
    red.SetFloat(m_Scale, 0, 3.0f);
    InstancedQuadNodes nodes;
    // Submesh 0 for nodes 0 to 5, then 1: the limit of 4 cuts after 4 and 8.
    for (int i = 0; i < 10; ++i)
        AddNode(nodes, i < 6 ? 0 : 1, i % 3 == 0 ? &red : nullptr, &material).lodFade = i == 1 ? 0.99f : -0.25f;
    // Only the first node is mirrored, and the device is told once, with true: the run takes this
    // setting from its first node.
    nodes.nodes[0].mirrored = true;

    InstancingRecordingDevice device;
    RenderInstancedNodes(device, layout, nodes, 0, 10, 1);

    EXPECT_EQ(device.oddNegativeScale, std::vector<bool>{true});
    // Sheet 1: nodes 0-3 in one draw; sheet 2: nodes 4-5 then 6-7; sheet 3: nodes 8-9.
    const std::vector<uint32_t> expectedInstances = {4, 2, 2, 2};
    // A base is the number of instances in the same sheet before the draw, plus a half. The third
    // draw, nodes 6 and 7, follows nodes 4 and 5 in sheet 2, so it has 2 + 0.5; a draw that opens
    // a sheet has 0.5.
    const std::vector<float> expectedBases = {0.5f, 0.5f, 2.5f, 0.5f};
    const std::vector<uint32_t> expectedFirstIndex = {0, 0, 12, 12};
    ASSERT_EQ(device.draws.size(), expectedInstances.size());
    std::vector<float> bases;
    std::vector<const ShaderPropertySheet*> instanceSheets;
    for (const InstancingRecordingDevice::Applied& applied : device.applied)
    {
        // Shared sheets hold the instance arrays and are kept for the checks further down; each of
        // the others must hold a base instance.
        if (applied.shared)
        {
            instanceSheets.push_back(applied.sheet.get());
            continue;
        }
        // The result is used as a byte offset into the sheet's values; a negative one means that
        // the property is missing.
        const int32_t base = applied.sheet->FindFloatProperty(GetInstancingPropertyIDs().baseInstanceID.index);
        ASSERT_GE(base, 0);
        float value;
        std::memcpy(&value, applied.sheet->GetValueBytes() + base, 4);
        bases.push_back(value);
        // After the push, bases.size() - 1 is the number of the draw this base belongs to, and
        // exactly that many draws may have been made by then.
        EXPECT_EQ(applied.drawsBefore, bases.size() - 1) << "the base comes right before its draw";
    }
    EXPECT_EQ(bases, expectedBases);
    for (size_t d = 0; d < device.draws.size(); ++d)
    {
        ASSERT_EQ(device.draws[d].ranges.size(), 1u);
        EXPECT_EQ(device.draws[d].ranges[0].instanceCount, expectedInstances[d]) << d;
        EXPECT_EQ(device.draws[d].ranges[0].firstIndex, expectedFirstIndex[d]) << d;
    }
    // The new sheets at nodes 4 and 8 need no setup, since the submesh stays the same there.
    EXPECT_EQ(nodes.setups, (std::vector<int32_t>{0, 6})) << "buffers are set up again only when the submesh changes";
    EXPECT_EQ(nodes.drawnAlone, 0);

    ASSERT_EQ(instanceSheets.size(), 3u);
    const ShaderPropertySheet& first = *instanceSheets[0];
    const auto colors = ArrayOf<ShaderVector4f>(first, m_Color, kShaderPropertyVector);
    ASSERT_EQ(colors.size(), 4u);
    // Node 0 and 3 have their own red, 1 and 2 the material's blue.
    const float expectedRed[4] = {1, 0, 0, 1};
    for (size_t i = 0; i < 4; ++i)
    {
        // Nodes with i % 3 == 0 carry the red sheet, so in the first sheet these are 0 and 3. Red
        // has z = 0 and the material's blue z = 1, hence the check on z below.
        EXPECT_EQ(colors[i].x, expectedRed[i]) << i;
        EXPECT_EQ(colors[i].z, 1.0f - expectedRed[i]) << i;
    }
    // _Scale: red's 3, else neither sheet holds it: 0.
    EXPECT_EQ(ArrayOf<float>(first, m_Scale, kShaderPropertyFloat), (std::vector<float>{3, 0, 0, 3}));
    // The fades arrive packed: node 1 has 0.99 and gives 0.9375, the others have -0.25 and give
    // 0.25.
    EXPECT_EQ(ArrayOf<float>(first, GetInstancingPropertyIDs().lodFadeArray.index, kShaderPropertyFloat),
              (std::vector<float>{0.25f, 0.9375f, 0.25f, 0.25f}));
    const auto worlds = ArrayOf<Matrix4x4f>(first, GetInstancingPropertyIDs().objectToWorldArray.index, kShaderPropertyMatrix);
    const auto inverses = ArrayOf<Matrix4x4f>(first, GetInstancingPropertyIDs().worldToObjectArray.index, kShaderPropertyMatrix);
    ASSERT_EQ(worlds.size(), 4u);
    ASSERT_EQ(inverses.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        // A node's x is its number, so this also shows that the instances kept their order. The
        // inverse of a translation is its negative, in x and in y.
        EXPECT_EQ(worlds[i].GetPosition().x, static_cast<float>(i));
        EXPECT_EQ(inverses[i].GetPosition().x, -static_cast<float>(i));
        EXPECT_EQ(inverses[i].GetPosition().y, -1.0f);
    }
    // The last sheet holds the two nodes left, 8 and 9.
    const auto lastWorlds =
        ArrayOf<Matrix4x4f>(*instanceSheets[2], GetInstancingPropertyIDs().objectToWorldArray.index, kShaderPropertyMatrix);
    // The arrays of the last sheet are as long as the nodes that remain, not as the limit of 4.
    ASSERT_EQ(lastWorlds.size(), 2u);
    EXPECT_EQ(lastWorlds[0].GetPosition().x, 8.0f);
    EXPECT_EQ(lastWorlds[1].GetPosition().x, 9.0f);
}

TEST_F(GpuInstancing, CommandDrawsFillWhatTheBlockLacksFromTheMaterial)
{
    const auto parameters = InstancedProgram(4);
    const InstancingLayout layout = LayoutOf(*parameters);
    ShaderPropertySheet material(MemLabel::TempAlloc);
    material.SetVector(m_Color, {0, 0, 1, 1}, 0);
    // The block has no _Scale at all, so the material's 7 must be used for every instance.
    material.SetFloat(m_Scale, 0, 7.0f);
    // The block's colours cover 6 of the 10 instances.
    ShaderPropertySheet block(MemLabel::TempAlloc);
    std::vector<ShaderVector4f> colors;
    for (int i = 0; i < 6; ++i)
        colors.push_back({static_cast<float>(i), 0, 0, 1});
    // The array ends inside the second chunk, instances 4 to 7, so that one chunk has to mix the
    // block's colours with the material's.
    block.SetArray(m_Color, kShaderPropertyVector, colors.data(), sizeof(ShaderVector4f), colors.size());
    std::vector<Matrix4x4f> matrices;
    for (int i = 0; i < 10; ++i)
        matrices.push_back(Translation(static_cast<float>(i), 2.0f));
    InstancedMeshDraw draw;
    // The other fields keep their defaults; the index and vertex counts are those of one quad.
    draw.subMesh.indexCount = 6;
    draw.subMesh.vertexCount = 4;
    draw.material = &material;

    InstancingRecordingDevice device;
    DrawMeshInstancedCommand(device, layout, draw, matrices.data(), 10, &block, 1);

    ASSERT_EQ(device.draws.size(), 3u);
    const uint32_t expectedInstances[3] = {4, 4, 2};
    for (size_t d = 0; d < 3; ++d)
        EXPECT_EQ(device.draws[d].ranges[0].instanceCount, expectedInstances[d]) << d;
    // One sheet with the common values and one for each of the three chunks.
    ASSERT_EQ(device.applied.size(), 4u);
    // First the values the block does not vary, once for all chunks.
    const ShaderPropertySheet& once = *device.applied[0].sheet;
    EXPECT_EQ(device.applied[0].drawsBefore, 0u);
    // The array is as long as the limit, 4, so it serves each chunk, including the last one with 2
    // instances.
    EXPECT_EQ(ArrayOf<float>(once, m_Scale, kShaderPropertyFloat), (std::vector<float>{7, 7, 7, 7}));
    EXPECT_EQ(ArrayOf<float>(once, GetInstancingPropertyIDs().lodFadeArray.index, kShaderPropertyFloat), (std::vector<float>(4, 0.0f)));
    // Every chunk starts its own arrays, so the base is the same for all and is set only once.
    EXPECT_EQ(ArrayOf<float>(once, GetInstancingPropertyIDs().baseInstanceID.index, kShaderPropertyFloat), (std::vector<float>{0.5f}));
    // _Color must not be here: the block varies it, so it belongs in the sheets of the chunks.
    EXPECT_LT(once.FindInType(m_Color, kShaderPropertyVector), 0);
    // Then per chunk its colours (the material's blue past the block's 6) and matrices.
    const float expectedRed[10] = {0, 1, 2, 3, 4, 5, 0, 0, 0, 0};
    for (size_t chunk = 0; chunk < 3; ++chunk)
    {
        // Sheet 0 holds the common values, so chunk n is sheet n + 1. It must be applied after
        // exactly n draws, that is, right before its own.
        const InstancingRecordingDevice::Applied& applied = device.applied[chunk + 1];
        EXPECT_TRUE(applied.shared);
        EXPECT_EQ(applied.drawsBefore, chunk);
        const auto chunkColors = ArrayOf<ShaderVector4f>(*applied.sheet, m_Color, kShaderPropertyVector);
        const auto worlds = ArrayOf<Matrix4x4f>(*applied.sheet, GetInstancingPropertyIDs().objectToWorldArray.index, kShaderPropertyMatrix);
        const auto inverses =
            ArrayOf<Matrix4x4f>(*applied.sheet, GetInstancingPropertyIDs().worldToObjectArray.index, kShaderPropertyMatrix);
        ASSERT_EQ(chunkColors.size(), expectedInstances[chunk]);
        ASSERT_EQ(worlds.size(), expectedInstances[chunk]);
        ASSERT_EQ(inverses.size(), expectedInstances[chunk]);
        for (size_t i = 0; i < chunkColors.size(); ++i)
        {
            // The number within all 10 instances. In chunk 1, i = 2 gives instance 6, the first
            // one past the block's colours: x falls to 0 and z rises to the blue's 1.
            const size_t instance = chunk * 4 + i;
            EXPECT_EQ(chunkColors[i].x, expectedRed[instance]) << instance;
            EXPECT_EQ(chunkColors[i].z, instance < 6 ? 0.0f : 1.0f) << instance;
            EXPECT_EQ(worlds[i].GetPosition().x, static_cast<float>(instance));
            EXPECT_EQ(inverses[i].GetPosition().y, -2.0f);
        }
    }
}

TEST_F(GpuInstancing, NothingIsDrawnForAPassWithoutInstancingOrWithoutInstances)
{
    const auto parameters = InstancedProgram(4);
    const InstancingLayout instanced = LayoutOf(*parameters);
    // A default layout has not been built from any program and so is not instanced.
    const InstancingLayout empty;
    InstancedQuadNodes nodes;
    AddNode(nodes, 0, nullptr, nullptr);
    std::vector<Matrix4x4f> matrices(1);
    InstancingRecordingDevice device;
    // Each call lacks just one thing: an instanced layout, nodes or instances, or the matrices.
    // The count of 1 beside the null matrices shows that the pointer is checked as well.
    RenderInstancedNodes(device, empty, nodes, 0, 1, 1);
    RenderInstancedNodes(device, instanced, nodes, 0, 0, 1);
    DrawMeshInstancedCommand(device, empty, InstancedMeshDraw(), matrices.data(), 1, nullptr, 1);
    DrawMeshInstancedCommand(device, instanced, InstancedMeshDraw(), matrices.data(), 0, nullptr, 1);
    DrawMeshInstancedCommand(device, instanced, InstancedMeshDraw(), nullptr, 1, nullptr, 1);
    EXPECT_TRUE(device.draws.empty());
    // A sheet applied without a draw would still change the device's state, so none may arrive
    // either.
    EXPECT_TRUE(device.applied.empty());
}

TEST(GpuInstancingCaps, FlagFollowsTheCapsThroughTheirChangeCallback)
{
    GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
    // The flag is set before InitializeGpuInstancing, which takes the first value from the caps
    // itself; no callback has run at the check that follows.
    GetGraphicsCaps()->hasInstancing = true;
    InitializeGpuInstancing();
    EXPECT_TRUE(IsGpuInstancingAvailable());
    GetGraphicsCaps()->hasInstancing = false;
    EXPECT_TRUE(IsGpuInstancingAvailable()) << "cached until the caps say they changed";
    // Only this call makes the changed caps take effect, as the check just above shows.
    GetGlobalCallbacks().graphicsCapsChanged.Invoke();
    EXPECT_FALSE(IsGpuInstancingAvailable());
    GetGraphicsCaps()->hasInstancing = true;
    GetGlobalCallbacks().graphicsCapsChanged.Invoke();
    EXPECT_TRUE(IsGpuInstancingAvailable());
    CleanupGpuInstancing();
    // The caps still say true here. A callback left registered would switch the flag on again, so
    // false shows both that the clean-up cleared the flag and that nothing listens any more.
    GetGlobalCallbacks().graphicsCapsChanged.Invoke();
    EXPECT_FALSE(IsGpuInstancingAvailable()) << "the callback is gone after clean-up";
    // The holder goes last, because the caps had to be there for every callback above.
    GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
}
