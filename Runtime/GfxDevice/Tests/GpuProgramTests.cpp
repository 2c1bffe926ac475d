/*
 * Checks how declared shader parameters become one packed stream of values, textures and buffers,
 * how GLSL text is split by stage, and how a device makes or refuses GPU programs. The parameter
 * tests follow one path: add the parameters, call ComputeValuesBufferSize, then write the stream
 * with PrepareValues, from a material and a global sheet, or with PrepareSheetValues, from a
 * single sheet. They read the result back as 32-bit words and compare its size with the computed
 * bound. The property name registry, the graphics caps, the current device and the program makers
 * live outside the tests, so they are set up and taken down around the tests that use them.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GLSLSource.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/Tests/SheetValueLookupsFake.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// The name registry exists for one test at a time, so a property index must not be kept from one
// test to the next.
class GpuProgramParametersTest : public testing::Test
{
protected:
    void SetUp() override { FastPropertyName::InitializeRegistry(); }
    void TearDown() override { FastPropertyName::CleanupRegistry(); }

    // Gives the index under which the registry knows the name. Sheets are filled and parameter
    // names compared by this number, so both sides of a check must go through the same registry.
    static int32_t ID(const char* name)
    {
        FastPropertyName property;
        property.Init(name);
        return property.index;
    }
    // Copies the stream into whole 32-bit words, since a byte buffer should not be read through a
    // word pointer. Up to three bytes left over at the end are dropped, so tests that care about
    // the exact length check the byte size itself.
    static std::vector<uint32_t> Words(const dynamic_array<uint8_t>& bytes)
    {
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }
    // Compares floats by bit pattern, which is exact and also works for NaN, where == is false
    // even against itself.
    static uint32_t Bits(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }

    // No test refers to this by name. As a fixture member it is built before SetUp and destroyed
    // after TearDown, so it is there for the whole test.
    SheetValueLookupsFake m_Lookups;
};

TEST_F(GpuProgramParametersTest, ListsSortIntoScalarsVectorsMatrices)
{
    GpuProgramParameters parameters;
    // Added in the reverse of the order expected back, so the checks fail if the list merely keeps
    // the order of the calls.
    parameters.AddMatrixParam("_M", 10, 0, 0, 4, -1);
    parameters.AddVectorParam("_V", 20, 0, 0, 4, -1);
    parameters.AddValueParam("_S", 30, 0, 0, 1, 1, -1, 0);
    parameters.ComputeValuesBufferSize();
    const GpuProgramParameters::ValueList& list = parameters.GetValueList();
    ASSERT_EQ(list.params.size(), 3u);
    EXPECT_EQ(list.params[0].name, ID("_S"));
    EXPECT_EQ(list.params[1].name, ID("_V"));
    EXPECT_EQ(list.params[2].name, ID("_M"));
    EXPECT_EQ(list.scalarCount, 1);
    EXPECT_EQ(list.vectorCount, 1);
    EXPECT_EQ(list.matrixCount, 1);
    // 4 end + 8 + 20 + 68, no textures or buffers, + 8.
    EXPECT_EQ(parameters.GetValuesSizeBound(), 108);

    // _M is left unset and there is no global sheet, so its value can only come from the default.
    ShaderPropertySheet material(MemLabel::Material);
    material.SetFloat(ID("_S"), 0, 2.0f);
    material.SetVector(ID("_V"), ShaderVector4f{1, 2, 3, 4}, 0);
    dynamic_array<uint8_t> out(MemLabel::TempAlloc);
    parameters.PrepareValues(&material, nullptr, out, 0, nullptr);
    // Each entry is a header word, with the element count in the upper 16 bits and the list
    // position in the lower, followed by its data. The scalar takes words 0 to 1, the vector 2 to
    // 6 and the matrix 7 to 23. Word 24 ends the values, 25 is the texture count and 26 ends the
    // stream: 27 words or 108 bytes, exactly the bound.
    const std::vector<uint32_t> words = Words(out);
    // Headers name the position in the sorted list.
    EXPECT_EQ(words[0], (1u << 16) | 0u);
    EXPECT_EQ(words[1], Bits(2.0f));
    EXPECT_EQ(words[2], (1u << 16) | 1u);
    EXPECT_EQ(words[3], Bits(1.0f));
    EXPECT_EQ(words[7], (1u << 16) | 2u);
    EXPECT_EQ(words[8], Bits(1.0f)) << "identity default";
    EXPECT_EQ(words[8 + 16], 0x0000FFFFu);
    EXPECT_EQ(words[8 + 17], 0u) << "no textures";
    EXPECT_EQ(words[8 + 18], 0xFFFFFFFFu);
    EXPECT_EQ(out.size(), (8u + 19u) * 4u);
    EXPECT_LE(out.size(), static_cast<size_t>(parameters.GetValuesSizeBound()));
}

TEST_F(GpuProgramParametersTest, ArraySizeZeroTakesOneElement)
{
    GpuProgramParameters parameters;
    parameters.AddVectorParam("_V", 0, 0, 0, 4, -1);
    parameters.ComputeValuesBufferSize();
    // An array size of 0 counts as one element: 4 for the end word, 4 + 16 for the header and one
    // vector, 8 for the texture count and the final word.
    EXPECT_EQ(parameters.GetValuesSizeBound(), 4 + 20 + 8);
    dynamic_array<uint8_t> out(MemLabel::TempAlloc);
    parameters.PrepareValues(nullptr, nullptr, out, 0, nullptr);
    const std::vector<uint32_t> words = Words(out);
    EXPECT_EQ(words[0], 1u << 16);
    EXPECT_EQ(words[5], 0x0000FFFFu);
}

// An array count is 16 bits of the stream's word and a stream at most 16 MiB:
// values beyond either are dropped, textures and buffers kept, and what is
// prepared stays inside the bound.
TEST_F(GpuProgramParametersTest, ValuesNoStreamCanHoldAreDropped)
{
    struct Case
    {
        const char* name;
        int32_t arrays;
        int32_t arraySize;
        bool fits;
    };
    // 65535 is the largest count that 16 bits hold. One such vector array takes 4 + 16 * 65535 =
    // 1048564 bytes, so 17 of them make 17825588, past the 16777216 of 16 MiB, although each would
    // fit alone.
    const Case cases[] = {
        {"the largest array", 1, 65535, true},
        {"one element more", 1, 65536, false},
        {"a count near 2^31", 1, 0x7FFFFFFF, false},
        {"arrays past 16 MiB together", 17, 65535, false},
    };
    for (const Case& c : cases)
    {
        GpuProgramParameters parameters;
        for (int32_t i = 0; i < c.arrays; ++i)
            parameters.AddVectorParam(("_A" + std::to_string(i)).c_str(), i, c.arraySize, 0, 4, -1);
        parameters.AddTextureParam("_MainTex", 0, 0, 2);
        parameters.ComputeValuesBufferSize();
        EXPECT_EQ(parameters.ValuesFitStream(), c.fits) << c.name;
        // Values are dropped all together: in the last case each array has a valid count, yet none
        // of the 17 stays in the list.
        EXPECT_EQ(parameters.GetValueList().params.size(), c.fits ? static_cast<size_t>(c.arrays) : 0u) << c.name;
        EXPECT_EQ(parameters.GetTextureParams().size(), 1u) << c.name;
        // The largest array and the unpacked size still report what was declared, even after the
        // values are dropped. The sum needs 64 bits: for 0x7FFFFFFF elements it is 34359738380.
        // The 12 is the one texture's entry.
        EXPECT_EQ(parameters.GetLargestValueArray(), c.arraySize) << c.name;
        EXPECT_EQ(parameters.GetUnpackedValuesSize(), 4 + c.arrays * (4 + 16 * static_cast<int64_t>(c.arraySize)) + 12 + 8) << c.name;
        dynamic_array<uint8_t> out(MemLabel::TempAlloc);
        parameters.PrepareValues(nullptr, nullptr, out, 0, nullptr);
        EXPECT_LE(out.size(), static_cast<size_t>(parameters.GetValuesSizeBound())) << c.name;
    }
}

TEST_F(GpuProgramParametersTest, ShortArraysPadWithZerosOrShrinkFromOneSheet)
{
    GpuProgramParameters parameters;
    parameters.AddValueParam("_Weights", 0, 4, 0, 1, 1, -1, 0);
    parameters.ComputeValuesBufferSize();
    ShaderPropertySheet global(MemLabel::Shader);
    // The sheet holds two of the four declared elements, which is what separates the two ways of
    // preparing below.
    const float weights[2] = {0.5f, 0.25f};
    global.SetArray(ID("_Weights"), kShaderPropertyFloat, weights, sizeof(float), 2);

    dynamic_array<uint8_t> prepared(MemLabel::TempAlloc);
    GpuProgramParameters::Collector collector(MemLabel::TempAlloc);
    parameters.PrepareValues(nullptr, &global, prepared, 100, &collector);
    std::vector<uint32_t> words = Words(prepared);
    // PrepareValues keeps the declared count of 4 and fills the missing elements with zeros, so
    // the entry's length does not depend on what the sheet holds.
    EXPECT_EQ(words[0], 4u << 16);
    EXPECT_EQ(words[1], Bits(0.5f));
    EXPECT_EQ(words[2], Bits(0.25f));
    EXPECT_EQ(words[3], 0u);
    EXPECT_EQ(words[4], 0u);
    EXPECT_EQ(words[5], 0x0000FFFFu);
    // A global value is collected where the render thread can refresh it.
    ASSERT_EQ(collector.size(), 1u);
    EXPECT_EQ(collector[0].source, 1);
    EXPECT_EQ(collector[0].index, 0);
    EXPECT_EQ(collector[0].propertyID, ID("_Weights"));
    // The position includes the start offset passed in: 100 plus the 4 bytes of the header word
    // gives 104, the first byte of the data. The count is the declared 4, not the 2 the sheet
    // holds.
    EXPECT_EQ(collector[0].position, 104);
    EXPECT_EQ(collector[0].count, 4);

    dynamic_array<uint8_t> fromSheet(MemLabel::TempAlloc);
    parameters.PrepareSheetValues(global, fromSheet);
    words = Words(fromSheet);
    // With a single sheet the entry shrinks to the two elements present, so the end word moves up
    // from word 5 to word 3.
    EXPECT_EQ(words[0], 2u << 16);
    EXPECT_EQ(words[3], 0x0000FFFFu);
    EXPECT_EQ(words[4], 0u);
    EXPECT_EQ(words[5], 0xFFFFFFFFu);
}

TEST_F(GpuProgramParametersTest, ConstantBuffersTexturesAndBuffers)
{
    GpuProgramParameters parameters;
    const int32_t ordinary = parameters.AddConstantBuffer("UnityPerMaterial", 32, 0, GpuProgramParameters::kConstantBufferOrdinary);
    const int32_t leftOut = parameters.AddConstantBuffer("LeftOut", 16, 1, GpuProgramParameters::kConstantBufferLeftOut);
    GpuProgramPropertyIDs ids(MemLabel::TempAlloc);
    parameters.AddVectorParam("_Tint", 0, 1, 0, 4, ordinary, &ids);
    parameters.AddVectorParam("_Hidden", 0, 1, 0, 4, leftOut, &ids);
    parameters.AddTextureParam("_MainTex", 3, 4, 2, &ids);
    parameters.AddTextureParam("_Missing", 5, 6, 3, &ids);
    parameters.AddBufferParam("_Data", 2, &ids);
    // A per-draw matrix fills its record and adds no value.
    parameters.AddMatrixParam(GetBuiltinObjectMatrixParamName(0), 64, 0, 0, 4, ordinary, &ids);
    parameters.ComputeValuesBufferSize();
    EXPECT_EQ(parameters.GetValueList().params.size(), 0u);
    EXPECT_EQ(parameters.GetPerDrawMatrixParams()[0].location, 64);
    // The record packs the constant buffer into one integer: the low 16 bits of its name's ID
    // below, its size of 32 bytes above.
    EXPECT_EQ(parameters.GetPerDrawMatrixParams()[0].constantBuffer,
              static_cast<int32_t>((static_cast<uint32_t>(ID("UnityPerMaterial")) & 0xFFFFu) | (32u << 16)));
    // Six calls were given the ID list, but only _Tint, _Hidden, _MainTex, _Missing and _Data are
    // recorded. The per-draw matrix is not.
    EXPECT_EQ(ids.size(), 5u);
    // 4 (main) + 24 (ordinary) + 24 (left out) + 24 + 20 + 8.
    EXPECT_EQ(parameters.GetValuesSizeBound(), 104);

    ShaderPropertySheet material(MemLabel::Material);
    material.SetVector(ID("_Tint"), ShaderVector4f{1, 1, 1, 1}, 0);
    material.SetTextureWithID(ID("_MainTex"), 77, 2, 0);
    material.SetBuffer(ID("_Data"), 9, 0);
    dynamic_array<uint8_t> out(MemLabel::TempAlloc);
    EXPECT_TRUE(parameters.PrepareValues(&material, nullptr, out, 0, nullptr)) << "_Missing fell back";
    const uint8_t* textures = parameters.SkipValueLists(out.data());
    // The main list is empty and writes just its 4-byte end, the ordinary buffer writes 4 + 16 for
    // _Tint and 4 for its end, and the left-out buffer writes an end alone. The bound still
    // counted 24 bytes for that last one.
    EXPECT_EQ(textures - out.data(), 4 + 24 + 4);

    NullGfxDevice device;
    device.SetCommandLogEnabled(true);
    const uint8_t* after = ApplyTextureBindings(textures, device, ShaderStage::Fragment);
    // The texture count and two entries of 12 bytes. _Missing has an entry too, because
    // PrepareValues writes a fallback for it. The returned pointer is where the buffers begin.
    EXPECT_EQ(after - textures, 4 + 24);
    ASSERT_EQ(device.GetCallCount(GfxDeviceCall::SetTextures), 1);
    uint32_t tail[3];
    std::memcpy(tail, after, sizeof(tail));
    EXPECT_EQ(tail[0], 0u);
    EXPECT_EQ(tail[1], 9u);
    EXPECT_EQ(tail[2], 0xFFFFFFFFu);

    // From one sheet: only what it holds; the left-out buffer writes its end.
    dynamic_array<uint8_t> sheetOut(MemLabel::TempAlloc);
    parameters.PrepareSheetValues(material, sheetOut);
    const uint8_t* sheetTextures = parameters.SkipValueLists(sheetOut.data());
    uint32_t count;
    std::memcpy(&count, sheetTextures, sizeof(count));
    // _Missing is not on the sheet and gets no fallback here, so only _MainTex is written.
    EXPECT_EQ(count, 1u);
    GfxTextureBinding binding;
    std::memcpy(&binding, sheetTextures + 4, sizeof(binding));
    EXPECT_EQ(binding.unitIndex, 3);
    EXPECT_EQ(binding.samplerIndex, 4);
    EXPECT_EQ(binding.textureID, 77u);
    // A texture of another dimension is not taken from the sheet.
    material.SetTextureWithID(ID("_MainTex"), 77, 4, 0);
    dynamic_array<uint8_t> mismatch(MemLabel::TempAlloc);
    parameters.PrepareSheetValues(material, mismatch);
    std::memcpy(&count, parameters.SkipValueLists(mismatch.data()), sizeof(count));
    // The texture ID is still 77; only the dimension changed, from the declared 2 to 4, and that
    // alone removes the entry.
    EXPECT_EQ(count, 0u);
}

TEST_F(GpuProgramParametersTest, ParamOffsetsAndNaNCache)
{
    GpuProgramParameters parameters;
    parameters.AddValueParam("_S", 0, 0, 0, 1, 1, -1, 0);
    parameters.AddVectorParam("_V", 0, 3, 0, 4, -1);
    parameters.AddMatrixParam("_M", 0, 2, 0, 4, -1);
    parameters.ComputeValuesBufferSize();
    GpuProgramParameters::ParamOffsets offsets;
    parameters.ComputeParamOffsets(offsets);
    ASSERT_EQ(offsets.offsets.size(), 3u);
    // Offsets count floats, not bytes: the scalar takes 1, the three vectors 12, so the matrices
    // start at 13 and their 2 * 16 floats end the cache at 45.
    EXPECT_EQ(offsets.offsets[0], 0);
    EXPECT_EQ(offsets.offsets[1], 1);
    EXPECT_EQ(offsets.offsets[2], 13);
    ASSERT_EQ(offsets.cache.size(), 13u + 32u);
    // NaN equals no value, itself included, so a cache filled with it cannot match the first real
    // value compared with ==.
    for (float value : offsets.cache)
        EXPECT_EQ(Bits(value), 0x7FC00000u);
}

TEST(GLSLSourceTest, WrapGLSLInIfdefTable)
{
    struct Case
    {
        const char* label;
        const char* name;
        std::string source;
        std::string body;
        std::string remainder;
    };
    // The body starts right after the name, so it keeps the newline or tab found there, and the
    // bodies of several blocks are joined. The newline after #endif goes with the block, which is
    // why two blocks leave "abc". A block that is never closed stays whole in the remainder.
    const Case cases[] = {
        {"one block", "VERTEX", "shared\n#ifdef VERTEX\nvoid main(){}\n#endif\nafter\n", "\nvoid main(){}\n", "shared\nafter\n"},
        {"a longer name is no match", "VERTEX", "#ifdef VERTEXCOLOR\nx\n#endif\n", "", "#ifdef VERTEXCOLOR\nx\n#endif\n"},
        {"nested #if stays inside", "FRAGMENT", "#ifdef FRAGMENT\n#if A\na\n#endif\nb\n#endif\nrest", "\n#if A\na\n#endif\nb\n", "rest"},
        {"two blocks", "VERTEX", "a#ifdef VERTEX\n1\n#endif\nb#ifdef VERTEX\n2\n#endif\nc", "\n1\n\n2\n", "abc"},
        {"#endif ends the text", "VERTEX", "a#ifdef VERTEX\n1\n#endif", "\n1\n", "a"},
        {"no #endif", "VERTEX", "a#ifdef VERTEX\n1\n", "", "a#ifdef VERTEX\n1\n"},
        {"name at the end", "VERTEX", "#ifdef VERTEX", "", "#ifdef VERTEX"},
        {"tab after the name", "HULL", "#ifdef HULL\th\n#endif\n", "\th\n", ""},
    };
    for (const Case& c : cases)
    {
        EngineString remainder;
        const EngineString body = WrapGLSLInIfdef(c.name, c.source, &remainder);
        EXPECT_EQ(std::string(body.c_str()), c.body) << c.label;
        EXPECT_EQ(std::string(remainder.c_str(), remainder.size()), c.remainder) << c.label;
        EXPECT_EQ(std::string(WrapGLSLInIfdef(c.name, c.source, nullptr).c_str()), c.body) << c.label;
    }
    // Read by length: bytes past the view are not looked at.
    const std::string longer = "#ifdef VERTEX\nv\n#endif\n#ifdef VERTEX\nw\n#endif\n";
    // 22 characters end exactly after the first #endif, so the second block with w must not show
    // up.
    EXPECT_EQ(std::string(WrapGLSLInIfdef("VERTEX", std::string_view(longer).substr(0, 22), nullptr).c_str()), "\nv\n");
}

TEST(GLSLSourceTest, ArrayNamesAndUpperCase)
{
    struct Case
    {
        const char* name;
        int arraySize;
        bool array;
        bool indexZero;
    };
    // A name counts as an array if its size is above 1 or if it ends in [0] with something before
    // the bracket. A bare "[0]" and "x[1]" are therefore plain names.
    const Case cases[] = {{"a[0]", 1, true, true},     {"[0]", 1, false, false},    {"_Colors", 4, true, false},
                          {"_Color", 1, false, false}, {"_Color", 0, false, false}, {"x[1]", 1, false, false}};
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected answer, so the check fails if the function leaves
        // the flag unwritten.
        bool indexZero = !c.indexZero;
        EXPECT_EQ(IsArrayParameterName(c.name, std::strlen(c.name), c.arraySize, &indexZero), c.array) << c.name;
        EXPECT_EQ(indexZero, c.indexZero) << c.name;
    }
    // Only ASCII letters change; digits, the underscore and the byte 0xE9 pass through as they
    // are.
    EXPECT_EQ(std::string(ToUpper("vertex_Main9\xE9").c_str()), "VERTEX_MAIN9\xE9");
}

class GpuProgramCreationTest : public testing::Test
{
protected:
    void SetUp() override { GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder()); }
    void TearDown() override
    {
        DestroyGfxDevice();
        // The makers outlive the fixture, so an empty set is put back to keep MakeTestProgram from
        // serving later tests.
        SetGpuProgramMakers({});
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    }

    // Stores the type it was asked for in the extra value, so the test can see that the factory
    // passed it through. The program is allocated with new and goes back through
    // DestroyGpuProgram.
    static GpuProgram* MakeTestProgram(int32_t type, const char*, size_t, GpuProgramCreationOutput& output)
    {
        output.CreateParameters();
        output.CreateExtraValue() = type;
        auto* program = new GpuProgram();
        program->m_Stage = 1;
        return program;
    }
};

TEST_F(GpuProgramCreationTest, CheckGpuProgramTypeFollowsTheDeviceType)
{
    NullGfxDevice* device = InitializeNullGfxDevice();
    ASSERT_NE(device, nullptr);
    for (int32_t type = 0; type <= 30; ++type)
        EXPECT_EQ(CheckGpuProgramType(type), 0) << "null device, type " << type;

    GetGraphicsCaps()->gles.supportedProgramTypes[0] = 4;
    GetGraphicsCaps()->gles.supportedProgramTypeCount = 1;
    struct Case
    {
        int32_t renderer;
        int32_t type;
        int32_t expected;
    };
    // Under renderer 11 only type 4, the one entry in the supported list, gives 0 among the types
    // tried. Renderer 16 gives 1 for the same type although the list is unchanged, so the renderer
    // decides before the list does.
    const Case cases[] = {{11, 4, 0},  {11, 5, 1},  {16, 4, 1},  {11, 1, 1},  {11, 9, 1}, {11, 22, 1},
                          {16, 23, 0}, {16, 24, 0}, {11, 23, 1}, {16, 25, 1}, {16, 0, 0}, {16, 26, 0}};
    for (const Case& c : cases)
    {
        device->SetRenderer(c.renderer);
        EXPECT_EQ(CheckGpuProgramType(c.type), c.expected) << c.renderer << " " << c.type;
    }
}

TEST_F(GpuProgramCreationTest, FactoryRefusesOrLogsAndDeviceDeletes)
{
    LogCapture capture;
    NullGfxDevice* device = InitializeNullGfxDevice();
    GpuProgramCreationOutput output;
    EXPECT_EQ(device->CreateGpuProgram(26, "", 0, output), nullptr);
    EXPECT_EQ(capture.Count("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader asset "
                            "from an old Korva version."),
              1);
    EXPECT_EQ(device->CreateGpuProgram(0, "", 0, output), nullptr);
    EXPECT_EQ(device->CreateGpuProgram(4, "", 0, output), nullptr) << "null device: no GLSL back end";
    EXPECT_EQ(device->CreateGpuProgram(25, "", 0, output), nullptr);
    // Four types have been refused by now, but the message is expected twice: a null result does
    // not always come with this error.
    EXPECT_EQ(capture.Count("shader program type is unrecognised"), 2);

    SetGpuProgramMakers({&MakeTestProgram, &MakeTestProgram});
    GetGraphicsCaps()->gles.supportedProgramTypes[0] = 4;
    GetGraphicsCaps()->gles.supportedProgramTypeCount = 1;
    device->SetRenderer(11);
    GpuProgram* program = device->CreateGpuProgram(4, "void main(){}", 13, output);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported());
    // MakeTestProgram sets nothing but m_Stage, so this value and the -1 below are not its work.
    EXPECT_EQ(program->m_BackEndKind, 1);
    EXPECT_EQ(program->m_VertexInputs[7], -1);
    ASSERT_NE(output.GetParameters(), nullptr);
    EXPECT_EQ(*output.GetExtraValue(), 4);
    EXPECT_EQ(device->CreateGpuProgram(23, "", 0, output), nullptr) << "Metal types need the Metal device";
    device->DestroyGpuProgram(program);
    // Destroying a null program must be allowed.
    device->DestroyGpuProgram(nullptr);
    output.Destroy();
    EXPECT_EQ(output.GetParameters(), nullptr);
}

TEST_F(GpuProgramCreationTest, NullDeviceLogsSheetsAsTheirFlatForm)
{
    // This fixture does not set up the name registry, so the test does it before the first name is
    // used.
    FastPropertyName::InitializeRegistry();
    NullGfxDevice device;
    device.SetCommandLogEnabled(true);
    ShaderPropertySheet sheet(MemLabel::TempAlloc);
    FastPropertyName color;
    color.Init("_Color");
    sheet.SetVector(color.index, ShaderVector4f{1, 2, 3, 4}, 0);
    sheet.ComputeHash();
    device.SetShaderPropertiesCopied(sheet);
    ASSERT_EQ(device.GetCommandLog().size(), 1u);
    std::vector<uint8_t> flat(sheet.GetFlatSize());
    sheet.CopyToFlat(flat.data());
    // The log must hold the same bytes that CopyToFlat writes, length included.
    EXPECT_EQ(device.GetCommandLog()[0].arguments, flat);
    FastPropertyName::CleanupRegistry();
}
} // namespace
