// The stored records of shaders in every transfer kind: pass state and its
// version-1 form, sub-programs with their name tables, the parsed description.

#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Shaders/Serialized/SerializedShader.h"
#include "Runtime/Shaders/Serialized/Tests/SerializedShaderTestSupport.h"

namespace
{
// The tests fill records in memory, turn them into bytes with StreamBytes and read them back,
// either with one chosen read or through ReadBackEveryWay, which hands each result and the name of
// its transfer kind to a callback. Sub-programs are mostly tested inside a pass, because the pass
// owns the name table that turns their parameter names into indices at the write and back at the
// read. Other tests compare stored sizes with the declared minimums, against which a stored count
// is checked before anything is allocated.
size_t CountOf(const std::vector<uint8_t>& bytes, const std::string& text)
{
    const std::string all = AsString(bytes);
    size_t count = 0;
    // The search goes on one character after each hit, so overlapping hits would count too; the
    // text looked for below cannot overlap itself.
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
        ++count;
    return count;
}

// The state as version 1 stored it: one blend state at the record's own level.
struct StateVersion1
{
    EngineString m_Name = "OLD";
    SerializedShaderRTBlendState blend;
    SerializedShaderFloatValue zWrite{1.0f};

    // The same type name as the current record, so that old data is told apart by its version and
    // not by its type.
    static const char* GetTypeString() { return "SerializedShaderState"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version goes into the type tree, which is where the converting read finds it.
        transfer.SetVersion(1);
        KORVA_TRANSFER(m_Name);
        // Called directly and not through the macro, so the blend fields get no node of their own
        // and land beside m_Name and zWrite.
        blend.Transfer(transfer);
        KORVA_TRANSFER(zWrite);
    }
};

using StateTest = SerializedShaderTest;
using SubProgramTest = SerializedShaderTest;
using OuterFormTest = SerializedShaderTest;
} // namespace

TEST_F(StateTest, VersionOneBlendFieldsBecomeTheFirstRenderTarget)
{
    StateVersion1 old;
    old.blend.srcBlend.val = 5.0f;
    old.blend.colMask.val = 7.0f;
    const std::vector<uint8_t> bytes = StreamBytes(old);
    TypeTree tree;
    // The tree describes the old layout. The converting read needs it to find fields by name in
    // bytes that no longer match the current record.
    BuildObjectTypeTree(old, "SerializedShaderState", tree);
    BytesSource source(AsString(bytes));
    SerializedShaderState state;
    // Set to the opposite of the expected result, so the check below shows that the read itself
    // clears it.
    state.rtSeparateBlend = true;
    ConvertingRead(state, tree, source.Get(), 0, bytes.size());
    EXPECT_EQ(state.m_Name, "OLD");
    EXPECT_EQ(state.rtBlend[0].srcBlend.val, 5.0f);
    // An index of -1 means no property name: the value is the literal 5.
    EXPECT_EQ(state.rtBlend[0].srcBlend.name.index, -1);
    EXPECT_EQ(state.rtBlend[0].colMask.val, 7.0f);
    EXPECT_FALSE(state.rtSeparateBlend);
    // The other targets must hold 1 and 15; the stored 5 and 7 may not spread beyond target 0.
    for (int i = 1; i < SerializedShaderState::kRenderTargetCount; ++i)
    {
        EXPECT_EQ(state.rtBlend[i].srcBlend.val, 1.0f) << i;
        EXPECT_EQ(state.rtBlend[i].colMask.val, 15.0f) << i;
    }
    // zWrite follows the blend fields in the old bytes, so it comes out right only if all of them
    // were consumed.
    EXPECT_EQ(state.zWrite.val, 1.0f);
}

TEST_F(StateTest, NamesAndLiteralsSurviveEveryKind)
{
    SerializedShaderState state;
    // 8 * 7 + 12 + 12 + 5 is 85 values, each stored with a name. A name that was never set is
    // written as the text <noninit>, not left out.
    EXPECT_EQ(CountOf(StreamBytes(state), "<noninit>"), 8u * 7 + 12 + 12 + 5) << "every name of a new record is -1";
    state.m_Name = "MAIN";
    state.zWrite.val = 3.0f;
    // This value has both a name and a literal, and both have to survive; zWrite above has a
    // literal only.
    state.culling.name.Init("_Cull");
    state.culling.val = 9.0f;
    state.rtBlend[1].destBlend.val = 6.0f; // kept although only target 0 is used
    state.fogColor.name.Init("_FogTint");
    state.stencilOpBack.comp.val = 8.0f;
    state.fogMode = 2;
    state.gpuProgramID = 77;
    state.m_LOD = 300;
    state.lighting = true;
    // Both the tag and its value are held as IDs of names, not as texts.
    state.m_Tags.tags[ShaderTagNameToID("LightMode")] = ShaderTagNameToID("Always");
    ReadBackEveryWay(state, "SerializedShaderState",
                     [&](const SerializedShaderState& read, const char* kind)
                     {
                         EXPECT_TRUE(read == state) << kind;
                         // The name is stored as text, and looking it up again in the same process
                         // must give the same index.
                         EXPECT_EQ(read.culling.name.index, state.culling.name.index) << kind;
                         // The text <noninit> has to turn back into -1 and not into a property of
                         // that name.
                         EXPECT_EQ(read.zWrite.name.index, -1) << kind;
                         EXPECT_EQ(read.rtBlend[1].destBlend.val, 6.0f) << kind;
                         EXPECT_FALSE(read.rtSeparateBlend) << kind;
                     });
}

TEST_F(SubProgramTest, StoredSizesFollowTheKeywordPadding)
{
    // Blob index, channels, keyword count and indices, two bytes, padding, seven lists.
    const struct
    {
        size_t keywords;
        size_t bytes;
    } cases[] = {{0, 48}, {1, 48}, {2, 52}, {3, 52}, {4, 56}};
    // Before the keywords stand 16 bytes: blob index 4, channels 8, count 4. Each index takes 2
    // bytes and the two single bytes follow without a gap, then comes padding to 4 and 28 bytes
    // for seven empty lists. With 1 index: 16 + 2 + 2 = 20, plus 28 is 48. With 2: 16 + 4 + 2 =
    // 22, padded to 24, plus 28 is 52.
    for (const auto& c : cases)
    {
        SerializedSubProgram program;
        for (size_t i = 0; i < c.keywords; ++i)
            program.m_KeywordIndices.push_back(uint16_t(i));
        EXPECT_EQ(StreamBytes(program).size(), c.bytes) << c.keywords << " keyword indices";
    }
    // The minimum is the size with no keywords, the smallest a valid record can be.
    EXPECT_EQ(SerializeTraits<SerializedSubProgram>::kMinimumStoredSize, 48u);
}

TEST_F(SubProgramTest, EmptyRecordsTakeTheirMinimumStoredSize)
{
    // A stored count is checked against these: a larger one would refuse good data.
    const auto check = [](auto value, const char* name)
    { EXPECT_EQ(StreamBytes(value).size(), SerializeTraits<decltype(value)>::kMinimumStoredSize) << name; };
    // The type of the argument selects the traits, so a record type is covered by adding a line
    // with a default value of it. A field added to a record needs its constant changed along with
    // it.
    check(VectorParameter{}, "VectorParameter");
    check(MatrixParameter{}, "MatrixParameter");
    check(TextureParameter{}, "TextureParameter");
    check(UAVParameter{}, "UAVParameter");
    check(BufferBinding{}, "BufferBinding");
    check(ConstantBuffer{}, "ConstantBuffer");
    check(ShaderBindChannel{}, "ShaderBindChannel");
    check(ParserBindChannels{}, "ParserBindChannels");
    check(SerializedProgram{}, "SerializedProgram");
    check(SerializedProperty{}, "SerializedProperty");
    check(SerializedSubShader{}, "SerializedSubShader");
    check(SerializedShaderDependency{}, "SerializedShaderDependency");
    check(SerializedShader{}, "SerializedShader");
    // Values whose names are empty texts (the shortest a name can be stored).
    SerializedShaderState state;
    // A new state is larger than the minimum, because <noninit> has 9 characters and takes 12
    // bytes with padding, where an empty name takes none after its length word. For 85 names that
    // is 1020 bytes to subtract.
    EXPECT_EQ(StreamBytes(state).size() - (8u * 7 + 12 + 12 + 5) * 12, SerializeTraits<SerializedShaderState>::kMinimumStoredSize);
    SerializedPass pass;
    // A pass contains one state, so the same 1020 bytes come off.
    EXPECT_EQ(StreamBytes(pass).size() - (8u * 7 + 12 + 12 + 5) * 12, SerializeTraits<SerializedPass>::kMinimumStoredSize);
}

namespace
{
// The order of the calls matters: parameters added before AddConstantBuffer belong to the
// sub-program, vector and matrix parameters added after it to that buffer. The prefix changes only
// the first parameter's name, so two programs share all their other names.
SerializedSubProgram MakeSubProgram(const char* prefix, int keyword)
{
    SerializedSubProgram program;
    program.m_BlobIndex = SerializedSubProgram::kNoBlobIndex;
    // Stored in a single byte as 0xFF, so the read has to extend the sign to give -1 and not 255.
    program.m_ShaderHardwareTier = -1;
    program.m_GpuProgramType = 4;
    program.m_Channels.Bind(0, 12);
    program.m_Channels.Bind(3, 13);
    program.AddVectorParam((std::string(prefix) + "_Color").c_str(), 1, 0, 0, 4);
    program.AddMatrixParam("korva_MatrixVP", 2, 0, 0, 4);
    program.AddTextureParam("_MainTex", 0, 0, 2);
    // The last argument, 5, is what comes back as m_OriginalIndex.
    program.AddRandomWriteParam("_Output", 1, 5);
    program.AddBufferParam("_Data", 3);
    program.AddConstantBuffer("PerDraw", 64);
    // From here on the parameters go into PerDraw, where the round-trip test looks for _Tint and
    // _World.
    program.AddVectorParam("_Tint", 16, 2, 0, 4);
    program.AddMatrixParam("_World", 0, 0, 0, 4);
    // The binding refers to the buffer by name, so it goes through the name table as well.
    program.AddConstantBufferBinding("PerDraw", 1);
    program.m_KeywordSet.Enable(keyword);
    return program;
}
} // namespace

TEST_F(SubProgramTest, PassNamesAndKeywordsRoundTripThroughTheNameTable)
{
    const int red = ShaderKeywordMap::Create("KORVA_TEST_RECORD_RED");
    const int blue = ShaderKeywordMap::Create("KORVA_TEST_RECORD_BLUE");
    SerializedPass pass;
    // Bits 1 and 2 give a mask of 6: stages 1 and 2 are in use, and stage 3 below is filled but
    // masked off.
    pass.m_ProgramMask = (1u << 1) | (1u << 2);
    pass.m_Programs[1].m_SubPrograms.push_back(MakeSubProgram("v", red));
    pass.m_Programs[2].m_SubPrograms.push_back(MakeSubProgram("f", blue));
    // A masked-off stage keeps what it stored, names and indices alike.
    SerializedSubProgram masked = MakeSubProgram("g", red);
    // An arbitrary index that no table entry backs; it must come back unchanged, not renumbered or
    // looked up.
    masked.m_VectorParams[0].m_NameIndex = 42;
    pass.m_Programs[3].m_SubPrograms.push_back(masked);
    pass.m_NameIndices["unused"] = 99; // dropped at the write
    ReadBackEveryWay(pass, "SerializedPass",
                     [&](const SerializedPass& read, const char* kind)
                     {
                         EXPECT_EQ(read.m_NameIndices.count("unused"), 0u) << kind;
                         // v_Color is the first name of the first stage in use, so it gets index
                         // 0. The old entry with 99 has no influence on the numbering.
                         EXPECT_EQ(read.m_NameIndices.at("v_Color"), 0) << kind << ": indices restart at 0";
                         for (int stage = 1; stage <= 2; ++stage)
                         {
                             const SerializedSubProgram& got = read.m_Programs[stage].m_SubPrograms.at(0);
                             const SerializedSubProgram& want = pass.m_Programs[stage].m_SubPrograms[0];
                             // The wanted name differs by stage, v_Color and f_Color, so mixed-up
                             // indices would show here.
                             EXPECT_EQ(got.m_VectorParams.at(0).m_Name, want.m_VectorParams[0].m_Name) << kind;
                             EXPECT_EQ(got.m_MatrixParams.at(0).m_Name, "korva_MatrixVP") << kind;
                             EXPECT_EQ(got.m_TextureParams.at(0).m_Name, "_MainTex") << kind;
                             EXPECT_EQ(got.m_UAVParams.at(0).m_OriginalIndex, 5) << kind;
                             EXPECT_EQ(got.m_BufferParams.at(0).m_Name, "_Data") << kind;
                             EXPECT_EQ(got.m_ConstantBuffers.at(0).m_Name, "PerDraw") << kind;
                             EXPECT_EQ(got.m_ConstantBuffers[0].m_VectorParams.at(0).m_Name, "_Tint") << kind;
                             EXPECT_EQ(got.m_ConstantBuffers[0].m_MatrixParams.at(0).m_Name, "_World") << kind;
                             EXPECT_EQ(got.m_ConstantBufferBindings.at(0).m_Name, "PerDraw") << kind;
                             // The sets must be equal after the read although the records store
                             // the keywords as indices.
                             EXPECT_TRUE(got.m_KeywordSet == want.m_KeywordSet) << kind;
                             EXPECT_EQ(got.m_Channels, want.m_Channels) << kind;
                             // This is kNoBlobIndex, which must pass through as a plain value.
                             EXPECT_EQ(got.m_BlobIndex, 0xFFFFFFFFu) << kind;
                             EXPECT_EQ(got.m_ShaderHardwareTier, -1) << kind << ": tier byte 0xFF";
                             EXPECT_EQ(got.m_GpuProgramType, 4) << kind;
                         }
                         const SerializedSubProgram& keptMasked = read.m_Programs[3].m_SubPrograms.at(0);
                         EXPECT_EQ(keptMasked.m_VectorParams.at(0).m_NameIndex, 42) << kind;
                         EXPECT_EQ(keptMasked.m_VectorParams[0].m_Name, "") << kind << ": a masked stage is not resolved";
                     });
}

TEST_F(SubProgramTest, BindSetsTheSourceBitWithoutUndefinedShifts)
{
    // The shift uses the low five bits of the source, as shifting a 32-bit value by a negative
    // count or by 32 and more is undefined in C++. So -1 gives bit 31, 33 gives bit 1 and 40 gives
    // bit 8. A target of -1 still marks the source but adds no channel.
    const struct
    {
        int32_t source, target;
        uint32_t map;
        size_t channels;
    } cases[] = {{3, 12, 1u << 3, 1}, {-1, 13, 1u << 31, 1}, {33, -1, 1u << 1, 0}, {40, 14, 1u << 8, 1}};
    for (const auto& c : cases)
    {
        ParserBindChannels channels;
        channels.Bind(c.source, c.target);
        EXPECT_EQ(channels.m_SourceMap, c.map) << c.source;
        EXPECT_EQ(channels.m_Channels.size(), c.channels) << c.source;
    }
    // A target has at most one source: binding 12 again replaces source 1 by 2 and adds no second
    // channel.
    ParserBindChannels rebound;
    rebound.Bind(1, 12);
    rebound.Bind(2, 12);
    ASSERT_EQ(rebound.m_Channels.size(), 1u);
    EXPECT_EQ(rebound.m_Channels[0].source, 2);
}

TEST_F(OuterFormTest, ShaderRecordsRoundTripWithTagsInNameOrder)
{
    SerializedShader shader;
    shader.m_Name = "Test/Outer";
    shader.m_FallbackName = "Test/Fallback";
    shader.m_Dependencies.push_back({"BaseMap", "Test/Base"});
    shader.m_DisableNoSubshadersMessage = true;
    for (const int32_t kind : {5, -1, 4})
    {
        SerializedProperty property;
        property.m_Name = ("_P" + std::to_string(kind)).c_str();
        property.m_Type = kind; // kinds without defaults are kept as read
        property.m_Attributes.push_back("HideInInspector");
        // Only one element is set, so default values stored or read in another order would not
        // compare equal.
        property.m_DefValue[2] = 0.5f;
        shader.m_PropInfo.m_Props.push_back(property);
    }
    SerializedSubShader subShader;
    subShader.m_LOD = 200;
    // RenderType is put in ahead of LightMode, yet LightMode must come first in the bytes, since L
    // sorts before R.
    subShader.m_Tags.tags[ShaderTagNameToID("RenderType")] = ShaderTagNameToID("Opaque");
    subShader.m_Tags.tags[ShaderTagNameToID("LightMode")] = ShaderTagNameToID("Always");
    SerializedPass pass;
    pass.m_ProgramMask = 1u; // slot 0 is never stored
    pass.m_Type = kSerializedPassGrab;
    pass.m_Name = "GRAB";
    pass.m_TextureName = "_GrabTexture";
    subShader.m_Passes.push_back(pass);
    shader.m_SubShaders.push_back(subShader);

    const std::string bytes = AsString(StreamBytes(shader));
    const EngineString lightMode = ShaderTagIDToName(kShaderTagLightMode);
    // The position is compared next, so the tag's presence is settled first.
    ASSERT_NE(bytes.find(lightMode.c_str()), std::string::npos);
    EXPECT_LT(bytes.find(lightMode.c_str()), bytes.find("RenderType")) << "tags are written in byte-wise name order";
    ReadBackEveryWay(shader, "SerializedShader",
                     [&](const SerializedShader& read, const char* kind)
                     {
                         EXPECT_EQ(read.m_Name, shader.m_Name) << kind;
                         EXPECT_EQ(read.m_FallbackName, shader.m_FallbackName) << kind;
                         EXPECT_EQ(read.m_Dependencies, shader.m_Dependencies) << kind;
                         EXPECT_TRUE(read.m_DisableNoSubshadersMessage) << kind;
                         EXPECT_EQ(read.m_PropInfo.m_Props, shader.m_PropInfo.m_Props) << kind;
                         // This leaves only the callback when it fails, and it guards the indexing
                         // of the sub-shader below.
                         ASSERT_EQ(read.m_SubShaders.size(), 1u) << kind;
                         EXPECT_EQ(read.m_SubShaders[0].m_LOD, 200) << kind;
                         EXPECT_TRUE(read.m_SubShaders[0].m_Tags == subShader.m_Tags) << kind;
                         const SerializedPass& readPass = read.m_SubShaders[0].m_Passes.at(0);
                         EXPECT_EQ(readPass.m_ProgramMask, 1u) << kind;
                         // The mask keeps its bit 0 through the round trip, but no sub-programs
                         // come with it.
                         EXPECT_TRUE(readPass.m_Programs[0].m_SubPrograms.empty()) << kind;
                         EXPECT_EQ(readPass.m_Name, "GRAB") << kind;
                         EXPECT_EQ(readPass.m_TextureName, "_GrabTexture") << kind;
                     });
}

TEST_F(OuterFormTest, StoredCountsBeyondTheBytesAreRefusedBeforeAllocating)
{
    // A sub-program count claiming far more records than the bytes hold.
    SerializedProgram program;
    // The bytes of an empty program start with its sub-program count, which is the word
    // overwritten below.
    std::vector<uint8_t> bytes = StreamBytes(program);
    // At 48 bytes or more per record this count would claim over 100 GB.
    const uint32_t huge = 0x7FFFFFFF;
    std::memcpy(bytes.data(), &huge, 4);
    // The added bytes are zero and give the read something after the count, though far too little
    // for the claimed records.
    bytes.resize(bytes.size() + 16);
    BytesSource source(AsString(bytes));
    SerializedProgram read;
    StreamRead<StreamReadTransfer>(read, source.Get(), 0, bytes.size());
    // The count is refused as a whole: no part of the list is read, and the record stays empty.
    EXPECT_TRUE(read.m_SubPrograms.empty());
}
