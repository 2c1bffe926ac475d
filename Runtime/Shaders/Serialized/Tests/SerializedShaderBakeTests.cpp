// The example shaders baked by our tool and read back by the engine's records
// and transfers: every entry as baked, both byte orders alike, and the
// description errors a new user meets.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Serialized/Tests/SerializedShaderTestSupport.h"
#include "tools/ShaderBake/ShaderBake.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Each test drives the same chain: a text description is baked into memory, written as file bytes
// in a chosen byte order, and read back into records. The reads depend on the null device, because
// the renderer set on it decides which platform's part ends up in the program blob; SetRenderer
// therefore has to come before the read. The description test stops after the bake and looks only
// at the result, the error text and the warnings. Its sources live in the scratch folder, which is
// removed after every test together with the device.
class ShaderBakeTest : public SerializedShaderTest
{
protected:
    // A new device for every test, so a renderer chosen by one test is not seen by the next.
    void SetUp() override { m_Device = InitializeNullGfxDevice(); }
    void TearDown() override
    {
        DestroyGfxDevice();
        // With an error code remove_all reports instead of throwing. Tests that wrote no source
        // have no folder here, which is not an error.
        std::error_code ignored;
        std::filesystem::remove_all(TempFolder(), ignored);
    }

public:
    // The test's scratch sources, in a folder of this process.
    static std::string TempFolder() { return ::testing::TempDir() + "korva-shaderbake-tests-" + std::to_string(getpid()) + "/"; }

protected:
    // Set in SetUp and destroyed through DestroyGfxDevice, so it must not be deleted here or used
    // after TearDown.
    NullGfxDevice* m_Device = nullptr;
};

// EXPECT is used because the ASSERT macros need a void function. After a failed bake the list is
// still returned, so a caller has to check its size before indexing it.
std::vector<BakedShader> BakeExample()
{
    std::vector<BakedShader> shaders;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(BakeShaderDescription(std::string(KORVA_SHADERBAKE_EXAMPLES) + "/two-pass.txt", shaders, error, warnings)) << error;
    EXPECT_TRUE(warnings.empty());
    return shaders;
}

// An existing file of the same name is replaced.
std::string WriteTemp(const std::string& name, const std::string& text)
{
    std::filesystem::create_directories(ShaderBakeTest::TempFolder());
    const std::string path = ShaderBakeTest::TempFolder() + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller hands the path to the baker.
    std::ofstream(path) << text;
    return path;
}
} // namespace

TEST_F(ShaderBakeTest, EveryParsedEntryIsWhatWasBaked)
{
    std::vector<BakedShader> shaders = BakeExample();
    ASSERT_EQ(shaders.size(), 1u);
    std::vector<uint8_t> file;
    // False writes the little-endian form.
    ASSERT_TRUE(WriteBakedShaderFile(shaders, false, file));
    // One row per renderer, with the sub-program type expected in word 2 of its vertex and
    // fragment entries, and whether its fragment entries carry code of their own.
    const struct
    {
        int32_t device;
        uint32_t vertexType, fragmentType;
        bool fragmentCode;
    } devices[] = {{8, 5, 5, false}, {11, 4, 4, false}, {16, 23, 24, true}};
    // The keyword's index comes from the map at run time, so the checks below ask for this index
    // and not for a fixed number.
    const int red = ShaderKeywordMap::Create("KORVA_TEST_RED");
    for (const auto& d : devices)
    {
        // Must precede the read: the file bytes are the same in all three rounds, and only the
        // renderer changes which part is decompressed.
        m_Device->SetRenderer(d.device);
        std::vector<BakedShaderRecord> read;
        std::string error;
        ASSERT_TRUE(ReadBakedShaderFile(file, read, error)) << error;
        ASSERT_EQ(read.size(), 1u);
        const BakedShaderRecord& shader = read[0];
        // 2 passes times 2 stages times 2 variants make 8 entries. The count holds for the GLES
        // renderers too, since a fragment entry without code is still an entry.
        ASSERT_EQ(GetShaderBlobEntryCount(shader.programBlob), 8u) << d.device;
        const SerializedSubShader& subShader = shader.m_ParsedForm.m_SubShaders.at(0);
        for (const SerializedPass& pass : subShader.m_Passes)
        {
            // The slots of m_Programs used here are 1 for vertex and 2 for fragment.
            for (int stage = 1; stage <= 2; ++stage)
            {
                const std::vector<SerializedSubProgram>& programs = pass.m_Programs[stage].m_SubPrograms;
                // Variant 0 is the one without the keyword, variant 1 the one with it.
                ASSERT_EQ(programs.size(), 2u);
                for (size_t v = 0; v < programs.size(); ++v)
                {
                    const uint8_t* begin = nullptr;
                    const uint8_t* end = nullptr;
                    // The parsed description only points at its code: m_BlobIndex is the link from
                    // a sub-program to its entry in the decompressed blob.
                    ASSERT_TRUE(GetShaderBlobEntry(shader.programBlob, programs[v].m_BlobIndex, begin, end));
                    EXPECT_EQ(GetBinarySubProgramType(begin, end), stage == 1 ? d.vertexType : d.fragmentType);
                    std::unique_ptr<SerializedSubProgram> entry = ReadBinarySubProgram(begin, end);
                    // Null means a wrong magic or a read past the end, so the test has to stop
                    // before the entry is dereferenced.
                    ASSERT_NE(entry, nullptr);
                    EXPECT_EQ(entry->m_KeywordSet.IsEnabled(red), v == 1) << "variant " << v;
                    // The keywords are stored twice, in the blob entry and in the parsed
                    // description, and both copies must agree for the same variant.
                    EXPECT_TRUE(entry->m_KeywordSet == programs[v].m_KeywordSet);
                    const std::string code(entry->m_Code.begin(), entry->m_Code.end());
                    if (stage == 2 && !d.fragmentCode)
                    {
                        EXPECT_TRUE(code.empty()) << "one GLES program links from the vertex entry";
                    }
                    else
                    {
                        // This holds for variant 0 as well, so the name has to come from the
                        // source text itself and not only from an added define.
                        EXPECT_NE(code.find("KORVA_TEST_RED"), std::string::npos);
                    }
                    if (stage == 1 && v == 1)
                    {
                        // The enabled keyword reaches the vertex code as a define line on all
                        // three renderers.
                        EXPECT_NE(code.find("#define KORVA_TEST_RED 1\n"), std::string::npos);
                    }
                    if (stage == 1 && d.device == 11)
                    {
                        // rfind from position 0 equal to 0 is a starts-with test. GLSL wants
                        // #version ahead of everything but comments and white space, so the define
                        // follows it directly; variant 0 must not start this way.
                        EXPECT_EQ(code.rfind("#version 300 es\n#define", 0) == 0, v == 1) << code.substr(0, 40);
                        ASSERT_FALSE(entry->m_MatrixParams.empty());
                        EXPECT_EQ(entry->m_MatrixParams[0].m_Name, "korva_MatrixVP");
                        EXPECT_EQ(entry->m_MatrixParams[0].m_RowCount, 4);
                        ASSERT_FALSE(entry->m_Channels.m_Channels.empty());
                        EXPECT_EQ(entry->m_Channels.m_Channels[0].source, 0);
                        EXPECT_EQ(entry->m_Channels.m_Channels[0].target, 12);
                    }
                }
            }
        }
        // The pass state belongs to the parsed description and not to a platform's part, so the
        // same values are expected for each renderer.
        const SerializedPass& second = subShader.m_Passes.at(1);
        EXPECT_EQ(second.m_State.m_Name, "SECOND");
        // State values are stored as floats; small whole numbers are exact in a float, so plain
        // equality is enough.
        EXPECT_EQ(second.m_State.rtBlend[0].srcBlend.val, 5.0f);
        // The first pass takes its culling from a property, so the name is compared here and not a
        // literal value.
        FastPropertyName cull;
        cull.Init("_Cull");
        EXPECT_EQ(subShader.m_Passes[0].m_State.culling.name, cull);
    }
}

namespace
{
// An ASSERT in here leaves only this function; the calling test goes on with its next round. The
// renderer must be 16 when the records are read, because the summaries are made for that device
// type.
void CompareReads(const std::vector<BakedShaderRecord>& a, const std::vector<BakedShaderRecord>& b)
{
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(SummarizeBakedShader(a[0], 16), SummarizeBakedShader(b[0], 16));
    // Copied into standard vectors so that they compare element by element and gtest can print a
    // mismatch.
    EXPECT_EQ(std::vector<uint8_t>(a[0].programBlob.begin(), a[0].programBlob.end()),
              std::vector<uint8_t>(b[0].programBlob.begin(), b[0].programBlob.end()));
    // The extra parentheses around the braced list keep its commas from splitting the macro's
    // arguments.
    EXPECT_EQ(std::vector<uint32_t>(a[0].blob.platforms.begin(), a[0].blob.platforms.end()), (std::vector<uint32_t>{5, 9, 14}));
    EXPECT_EQ(std::vector<uint32_t>(b[0].blob.platforms.begin(), b[0].blob.platforms.end()), (std::vector<uint32_t>{5, 9, 14}));
    EXPECT_TRUE(a[0].m_ShaderIsBaked && b[0].m_ShaderIsBaked);
    const SerializedPass& pa = a[0].m_ParsedForm.m_SubShaders[0].m_Passes[0];
    const SerializedPass& pb = b[0].m_ParsedForm.m_SubShaders[0].m_Passes[0];
    EXPECT_TRUE(pa.m_State == pb.m_State);
    // The name table must match as well, since the parameters of the pass's sub-programs are
    // stored as indices into it.
    EXPECT_EQ(pa.m_NameIndices, pb.m_NameIndices);
    for (size_t v = 0; v < 2; ++v)
        EXPECT_TRUE(pa.m_Programs[1].m_SubPrograms[v].m_KeywordSet == pb.m_Programs[1].m_SubPrograms[v].m_KeywordSet);
    EXPECT_EQ(a[0].m_ParsedForm.m_PropInfo.m_Props, b[0].m_ParsedForm.m_PropInfo.m_Props);
    // One full text is enough for both records, as their summaries were compared above. Even
    // entries are vertex and odd ones fragment: pass 0 holds entries 0 to 3, two per variant, and
    // pass 1 holds 4 to 7.
    EXPECT_EQ(SummarizeBakedShader(a[0], 16), "Shader \"Test/TwoPass\": 1 sub-shader, 2 passes\n"
                                              "Blob: platforms 5 9 14; part 2 (platform 14) decompressed, 8 entries\n"
                                              "Pass \"FIRST\": vertex 2, fragment 2 sub-programs\n"
                                              "Pass \"SECOND\": vertex 2, fragment 2 sub-programs\n"
                                              "Metal entry 0: vertex \"vertexMain\"\n"
                                              "  channels: position attribute 0, color attribute 2\n"
                                              "Metal entry 1: fragment \"fragmentMain\"\n"
                                              "Metal entry 2: vertex \"vertexMain\"\n"
                                              "  channels: position attribute 0, color attribute 2\n"
                                              "Metal entry 3: fragment \"fragmentMain\"\n"
                                              "Metal entry 4: vertex \"vertexMain\"\n"
                                              "  channels: position attribute 0, color attribute 2\n"
                                              "Metal entry 5: fragment \"fragmentMain\"\n"
                                              "Metal entry 6: vertex \"vertexMain\"\n"
                                              "  channels: position attribute 0, color attribute 2\n"
                                              "Metal entry 7: fragment \"fragmentMain\"\n");
}
} // namespace

TEST_F(ShaderBakeTest, BothByteOrdersReadAlike)
{
    std::vector<BakedShader> shaders = BakeExample();
    m_Device->SetRenderer(16);
    std::vector<uint8_t> little, big;
    ASSERT_TRUE(WriteBakedShaderFile(shaders, false, little));
    ASSERT_TRUE(WriteBakedShaderFile(shaders, true, big));
    // Without a difference here the comparisons below would prove nothing about byte order.
    EXPECT_NE(little, big);
    // Little-endian by the stream read, big-endian by the swapped one, and
    // either by the converting read through its stored tree.
    for (const bool converting : {false, true})
    {
        std::vector<BakedShaderRecord> a, b;
        std::string error;
        ASSERT_TRUE(ReadBakedShaderFile(little, a, error, converting)) << error;
        ASSERT_TRUE(ReadBakedShaderFile(big, b, error, converting)) << error;
        // Two rounds of two reads, four in all, and each pair must match the same fixed summary.
        CompareReads(a, b);
    }
}

TEST_F(ShaderBakeTest, DescriptionErrorsNameTheLine)
{
    // One file holds both stages, parted by the VERTEX and FRAGMENT macros.
    const std::string good =
        WriteTemp("good.es2.glsl", "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n"
                                   "#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
    // The name nothing is not declared, so the vertex stage cannot compile.
    const std::string bad = WriteTemp("bad.es2.glsl", "#ifdef VERTEX\nvoid main() { gl_Position = nothing; }\n#endif\n"
                                                      "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
    const struct
    {
        const char* what;
        std::string description;
        std::string error; // empty: bakes
        const char* warning;
    } cases[] = {
        {"a typo", "shader \"T/A\"\nsubshader\npass\nstat zWrite 0\n", ":4: expected a statement, found 'stat'", nullptr},
        {"no shader", "subshader\n", ":1: expected 'shader', found 'subshader'", nullptr},
        {"a bad state value", "shader \"T/A\"\nsubshader\npass\nstate zWrite on\n", ":4: expected a number or a [property], found 'on'",
         nullptr},
        {"a GLSL error", "shader \"T/A\"\nsubshader\npass\nglsl-es2 " + bad + "\nvariants - | KW_X\n",
         ":4: glsl-es2 variant {} does not compile:\nERROR", nullptr},
        {"a missing source", "shader \"T/A\"\nsubshader\npass\nglsl-es2 /nonexistent/x.glsl\n", ":4: cannot read the source file", nullptr},
        {"an unknown use-pass", "shader \"T/A\"\nsubshader\nusepass \"Other/Shader/MAIN\"\n", "",
         "shader 'Other/Shader' is not in this bake"},
        {"a good pass", "shader \"T/A\"\nsubshader\npass\nglsl-es2 " + good + "\n", "", nullptr},
    };
    for (const auto& c : cases)
    {
        // Each case overwrites the same description file, while the GLSL sources keep their own
        // names and stay readable for the later cases.
        const std::string path = WriteTemp("description.txt", c.description);
        std::vector<BakedShader> shaders;
        std::string error;
        std::vector<std::string> warnings;
        const bool baked = BakeShaderDescription(path, shaders, error, warnings);
        EXPECT_EQ(baked, c.error.empty()) << c.what << ": " << error;
        if (!c.error.empty())
        {
            // Only the start has to match, because compiler messages go on after the word ERROR
            // with text that is not fixed here.
            EXPECT_EQ(error.find(path + c.error), 0u) << c.what << ": " << error;
        }
        // Cases that fail to bake are held to this too: they give no warning.
        EXPECT_EQ(warnings.size(), c.warning != nullptr ? 1u : 0u) << c.what;
        // The count check above does not stop the test, so the list is tested again before its
        // first element is read.
        if (c.warning != nullptr && !warnings.empty())
        {
            EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        }
    }
}
