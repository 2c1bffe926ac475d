// GLSL programs of the OpenGL ES back end on Mesa: the stage split, the text
// patches, attribute locations, the cross-compiled names of the discovery and
// the value cache of ApplyGpuProgram.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordedDevice.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Owns the programs of a test together with their creation outputs, so a test can keep references
// to parameters and leave the cleanup to TearDown.
class GlesPrograms : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Gles.Start(kGLLevelES3, 32, 32)); }
    void TearDown() override
    {
        // Programs go first, through the device that made them, and their outputs are released
        // afterwards.
        for (GpuProgram* program : m_Programs)
            m_Gles.Device().DestroyGpuProgram(program);
        m_Programs.clear();
        m_Outputs.clear();
    }
    // Compiles a source and registers the result even when it is not supported, so failed programs
    // are destroyed too. Each output has its own allocation, so references to an earlier output's
    // parameters stay valid when another program is made and the vector grows.
    GlslGpuProgramGLES* Make(const std::string& source)
    {
        m_Outputs.push_back(std::make_unique<GpuProgramCreationOutput>());
        GlslGpuProgramGLES* program = m_Gles.MakeProgram(source, *m_Outputs.back());
        m_Programs.push_back(program);
        return program;
    }
    // Refers to the most recent Make, so a test with two programs has to take the first one's
    // parameters before it makes the second. At least one program must have been made.
    GpuProgramCreationOutput& LastOutput() { return *m_Outputs.back(); }
    // Turns a name into the index by which sheets and parameter lists identify properties.
    static int32_t Id(const char* name)
    {
        FastPropertyName property;
        property.Init(name);
        return property.index;
    }
    // Returns null when the program's list does not hold the name. The pointer points into the
    // list and lives as long as it does.
    static const GpuProgramParameters::ValueParameter* Find(const GpuProgramParameters::ValueList& list, const char* name)
    {
        const int32_t id = Id(name);
        for (const GpuProgramParameters::ValueParameter& parameter : list.params)
        {
            if (parameter.name == id)
                return &parameter;
        }
        return nullptr;
    }

    GlesRecordedDevice m_Gles;
    std::vector<GpuProgram*> m_Programs;
    std::vector<std::unique_ptr<GpuProgramCreationOutput>> m_Outputs;
};

// Has no #version line of its own, because it is appended to a vertex block whose source already
// starts with one. It reads no uniforms, so those a test finds come from the vertex stage.
const char* const kPlainFragment = "#ifdef FRAGMENT\nout highp vec4 color;\nvoid main() { color = vec4(1.0); }\n#endif\n";
} // namespace

// The shared uniform stands after both stage blocks in the source but has to come before the stage
// code in the result, since GLSL needs a declaration before its use. The blanks ahead of #version
// have to go as well.
TEST(GlesProgramText, SplitWithoutGeometryPutsTheSharedPartAtTheTopOfBothStages)
{
    const std::string source =
        "  #version 300 es\n#ifdef VERTEX\nvoid v();\n#endif\n#ifdef FRAGMENT\nvoid f();\n#endif\nuniform vec4 _Shared;\n";
    GlslStageTexts texts;
    SplitGlslStages(source, texts);
    const std::string vertex(texts.vertex.c_str());
    const std::string fragment(texts.fragment.c_str());
    // rfind with position 0 can match only at the beginning, so this asks whether the text starts
    // with the directive.
    EXPECT_EQ(vertex.rfind("#version 300 es\n", 0), 0u) << vertex;
    EXPECT_NE(vertex.find("uniform vec4 _Shared;"), std::string::npos);
    EXPECT_LT(vertex.find("_Shared"), vertex.find("void v();"));
    EXPECT_EQ(fragment.rfind("#version 300 es\n", 0), 0u) << fragment;
    EXPECT_NE(fragment.find("void f();"), std::string::npos);
    EXPECT_EQ(fragment.find("void v();"), std::string::npos);
    EXPECT_TRUE(texts.geometry.empty());
    EXPECT_TRUE(texts.hull.empty());
    EXPECT_TRUE(texts.domain.empty());
}

// A precision line is added only where the text declares none and the level is an ES one. It goes
// after the #version and #extension lines, because GLSL ES wants #version first and extensions
// before ordinary code.
TEST(GlesProgramText, FragmentPatchesFollowTheDirectiveHead)
{
    struct Case
    {
        const char* name;
        const char* text;
        GLDeviceLevel level;
        // Chooses between highp and mediump for the line that is added. It does not alter a
        // precision the text already declares, as the first two rows show.
        bool highp;
        bool adreno;
        // Asks for the texture-LOD names to be rewritten. The replacements keep the length of the
        // text: EXT after Lod becomes three blanks and EXT after Grad becomes ARB, while plain
        // textureCube is left alone.
        bool retry;
        const char* expected;
    };
    const Case cases[] = {
        {"declared mediump", "precision mediump float;\nvoid main(){}", kGLLevelES3, true, false, false,
         "precision mediump float;\nvoid main(){}"},
        {"declared highp", "precision highp float;\nvoid main(){}", kGLLevelES3, false, false, false,
         "precision highp float;\nvoid main(){}"},
        {"after #version", "#version 300 es\nvoid main(){}", kGLLevelES3, true, false, false,
         "#version 300 es\nprecision highp float;\nvoid main(){}"},
        {"mediump without highp fragments", "#version 300 es\r\n#extension GL_EXT_x : enable\nvoid main(){}", kGLLevelES3, false, false,
         false, "#version 300 es\r\n#extension GL_EXT_x : enable\nprecision mediump float;\nvoid main(){}"},
        {"desktop level", "#version 150\nvoid main(){}", kGLLevelDesktopFirst, true, false, false, "#version 150\nvoid main(){}"},
        {"adreno", "#version 300 es\nvoid main(){}", kGLLevelES3, true, true, false,
         "#version 300 es\n#define KORVA_ADRENO_ES3 1\nprecision highp float;\nvoid main(){}"},
        {"texture-LOD retry", "precision highp float;\nx = textureCubeLodEXT(s) + textureCubeGradEXT(s) + textureCube(s);", kGLLevelES3,
         true, false, true, "precision highp float;\nx = textureCubeLod   (s) + textureCubeGradARB(s) + textureCube(s);"},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps caps;
        caps.gles.hasHighpFragment = c.highp;
        caps.gles.isAdreno = c.adreno;
        LogCapture log;
        const EngineString patched = PatchGlslFragment(c.text, caps, c.level, c.retry);
        EXPECT_EQ(std::string(patched.c_str()), c.expected) << c.name;
        // The log has to mention the rewritten functions in the retry row and stay silent about
        // them in the others.
        EXPECT_EQ(LogCapture::AllText().find("usage detected") != std::string::npos, c.retry) << c.name;
    }
}

TEST_F(GlesPrograms, WithoutAGeometryBlockOnlyVertexAndFragmentExist)
{
    GlslGpuProgramGLES* program =
        Make(std::string("#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n") +
             kPlainFragment);
    ASSERT_TRUE(program->IsSupported());
    EXPECT_NE(program->GetProgramName(), 0u);
    EXPECT_TRUE(program->HasStage(ShaderStage::Vertex));
    EXPECT_TRUE(program->HasStage(ShaderStage::Fragment));
    for (ShaderStage stage : {ShaderStage::Geometry, ShaderStage::Hull, ShaderStage::Domain})
        EXPECT_FALSE(program->HasStage(stage)) << static_cast<int>(stage);
    // One shader object per stage, so the missing stages were not even created.
    EXPECT_EQ(m_Gles.CountPrefix("glCreateShader("), 2);
}

// The source declares the normal before the position, yet the position gets location 0. Locations
// follow the back end's own table, so vertex data can be bound without regard to the order in a
// shader.
TEST_F(GlesPrograms, AttributesTakeTableOrderLocationsAndChannelBits)
{
    GlslGpuProgramGLES* program = Make(std::string("#version 300 es\n#ifdef VERTEX\nin vec3 in_NORMAL0;\nin vec4 _glesVertex;\n"
                                                   "void main() { gl_Position = _glesVertex + vec4(in_NORMAL0, 0.0); }\n#endif\n") +
                                       kPlainFragment);
    ASSERT_TRUE(program->IsSupported());
    ASSERT_NE(LastOutput().GetExtraValue(), nullptr);
    // One bit per channel the program reads: bit 0 for the position and bit 1 for the normal make
    // 3.
    EXPECT_EQ(*LastOutput().GetExtraValue(), 3);
    EXPECT_EQ(m_Gles.Api().glGetAttribLocation(program->GetProgramName(), "_glesVertex"), 0);
    EXPECT_EQ(m_Gles.Api().glGetAttribLocation(program->GetProgramName(), "in_NORMAL0"), 1);
}

// Each row breaks a different step: the attribute limit, the capability check for textures in the
// vertex stage, and the compilation itself. All of them give a program object that reports itself
// unsupported, not a null pointer.
TEST_F(GlesPrograms, FailuresReportTheirTexts)
{
    struct Case
    {
        const char* name;
        std::string source;
        int32_t maxAttributes;
        int32_t vertexTextures;
        const char* message;
    };
    // Valid GLSL, so only the limit of one attribute in the first row can make it fail.
    const std::string twoAttributes = "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesColor;\n"
                                      "void main() { gl_Position = _glesVertex + _glesColor; }\n#endif\n";
    const Case cases[] = {
        {"too many attributes", twoAttributes + kPlainFragment, 1, 1,
         "Shader uses too many vertex attributes for this platform (max is 1)"},
        {"vertex texture by a LOD name", "#ifdef VERTEX\nvoid main() { tex2DlodLike(); }\n#endif\n" + std::string(kPlainFragment), 15, 0,
         "GLES20: vprog textures are used, but not supported."},
        {"compile error", "#version 300 es\n#ifdef VERTEX\nvoid main() { nonsense }\n#endif\n" + std::string(kPlainFragment), 15, 1,
         "Creation of internal variant of shader 'test' failed"},
    };
    for (const Case& c : cases)
    {
        // The capabilities belong to the fixture's device and keep their values between rows, so
        // each row sets both and inherits nothing from the row before.
        m_Gles.Caps().gles.maxVertexAttributes = c.maxAttributes;
        m_Gles.Caps().gles.hasVertexTextures = c.vertexTextures;
        LogCapture log;
        GlslGpuProgramGLES* program = Make(c.source);
        EXPECT_FALSE(program->IsSupported()) << c.name;
        EXPECT_TRUE(LogCapture::Count(c.message) == 1 || LogCapture::AllText().find(c.message) != std::string::npos)
            << c.name << "\n"
            << LogCapture::AllText();
    }
}

// The cross compiler turns matrices into arrays of vec4 and marks them, and comparison samplers,
// with a prefix. The discovery has to recover the plain names and the matrix shapes, or values set
// under the original names would not reach the shader.
TEST_F(GlesPrograms, CrossCompiledNamesAreUnderstood)
{
    // The arrays are indexed by a value known only at run time, which makes the whole of each
    // array count as used. The linker could otherwise report fewer elements, and the sizes checked
    // below would not hold.
    const std::string source = "#version 300 es\n"
                               "#ifdef VERTEX\n"
                               "in vec4 _glesVertex;\n"
                               "uniform vec4 hlslcc_mtx4x4korva_ObjectToWorld[4];\n"
                               "uniform vec4 hlslcc_mtx4x4_Bones[8];\n"
                               "uniform vec4 hlslcc_mtx3x3_Normal[3];\n"
                               "void main() {\n"
                               "  int i = int(_glesVertex.w) & 7;\n"
                               "  gl_Position = hlslcc_mtx4x4korva_ObjectToWorld[i & 3] * _glesVertex.x + hlslcc_mtx4x4_Bones[i]"
                               " + vec4(hlslcc_mtx3x3_Normal[i % 3].xyz, 0.0);\n"
                               "}\n"
                               "#endif\n"
                               "#ifdef FRAGMENT\n"
                               "layout(std140) uniform KorvaInstancingProps { vec4 _InstA; };\n"
                               "layout(std140) uniform KorvaDrawCallInfo { vec4 _DrawB; };\n"
                               "layout(std140) uniform PlainBlock { vec4 _PlainC; };\n"
                               "uniform sampler2D hlslcc_zcmp_Shadow;\n"
                               "out highp vec4 color;\n"
                               "void main() { color = _InstA + _DrawB + _PlainC + texture(hlslcc_zcmp_Shadow, vec2(0.5)); }\n"
                               "#endif\n";
    GlslGpuProgramGLES* program = Make(source);
    ASSERT_TRUE(program->IsSupported());
    const GpuProgramParameters& parameters = *LastOutput().GetParameters();

    // Built-in matrices have fixed slots in this list, and slot 2 is the object-to-world matrix.
    // It is found here under its cross-compiled name.
    const BuiltinPerDrawMatrixParam& world = parameters.GetPerDrawMatrixParams()[2];
    EXPECT_GE(world.location, 0) << "korva_ObjectToWorld of 4 vectors is one matrix";
    EXPECT_EQ(world.rowCount, 4);
    EXPECT_EQ(world.columnCount, 4);
    EXPECT_EQ(world.flag, 1) << "sent as vectors";

    struct MatrixCase
    {
        const char* name;
        int32_t arraySize;
        int rows;
    };
    // Vectors are divided by the rows of a matrix: 8 vectors of _Bones make 2 matrices of 4 rows.
    // The 3 vectors of _Normal make a single 3x3 matrix, which is reported with array size 0
    // because it is not an array.
    for (const MatrixCase& c : {MatrixCase{"_Bones", 2, 4}, MatrixCase{"_Normal", 0, 3}})
    {
        const GpuProgramParameters::ValueParameter* found = Find(parameters.GetValueList(), c.name);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->arraySize, c.arraySize) << c.name;
        EXPECT_EQ(found->rowCount, c.rows) << c.name;
        EXPECT_EQ(found->columnCount, c.rows) << c.name;
        // Both bits are required together: the value is a matrix, and it is a per-draw value.
        EXPECT_EQ(found->flags, GpuProgramParameters::kValueMatrix | GpuProgramParameters::kValuePerDraw) << c.name;
    }

    ASSERT_EQ(parameters.GetTextureParams().size(), 1u);
    // The sampler's prefix is removed too, so the texture is found under the name a material would
    // use.
    EXPECT_EQ(parameters.GetTextureParams()[0].name, Id("_Shadow"));
    EXPECT_EQ(parameters.GetTextureParams()[0].dimension, 2);

    struct BlockCase
    {
        const char* name;
        uint8_t kind;
    };
    // The two instancing blocks are recognised by name and kept apart from ordinary constant
    // buffers.
    const BlockCase blocks[] = {{"KorvaInstancingProps", GpuProgramParameters::kConstantBufferInstancing},
                                {"KorvaDrawCallInfo", GpuProgramParameters::kConstantBufferInstancing},
                                {"PlainBlock", GpuProgramParameters::kConstantBufferOrdinary}};
    ASSERT_EQ(parameters.GetConstantBuffers().size(), 3u);
    for (const BlockCase& c : blocks)
    {
        // Blocks are looked up by name, as their order in the list is not part of what is tested.
        bool found = false;
        for (const GpuProgramParameters::ConstantBuffer& block : parameters.GetConstantBuffers())
        {
            if (block.name != Id(c.name))
                continue;
            found = true;
            EXPECT_EQ(block.kind, c.kind) << c.name;
            // One vec4 takes 16 bytes in std140 layout.
            EXPECT_EQ(block.size, 16) << c.name;
            ASSERT_EQ(block.values.params.size(), 1u) << c.name;
            EXPECT_EQ(block.values.params[0].index, 0) << "an offset inside the block";
        }
        EXPECT_TRUE(found) << c.name;
    }
    EXPECT_EQ(m_Gles.Device().GetConstantBuffers().GetCount(), 3u) << "each block announced to the device";
}

// The cache compares arrays of at most 64 words. _Ten has 10 * 4 = 40 words and is skipped when
// unchanged; _Twenty has 20 * 4 = 80 words and is sent each time.
TEST_F(GlesPrograms, ArraysUpToSixtyFourWordsAreSentOnlyWhenChanged)
{
    const std::string source = "#version 300 es\n"
                               "#ifdef VERTEX\nin vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
                               "#ifdef FRAGMENT\n"
                               "uniform vec4 _Ten[10];\nuniform vec4 _Twenty[20];\nuniform float _Scalar;\n"
                               "out highp vec4 color;\n"
                               "void main() { int i = int(gl_FragCoord.x) % 10; color = _Ten[i] + _Twenty[i * 2] + vec4(_Scalar); }\n"
                               "#endif\n";
    GlslGpuProgramGLES* program = Make(source);
    ASSERT_TRUE(program->IsSupported());
    const GpuProgramParameters& parameters = *LastOutput().GetParameters();
    // The program has to be current before values are set, because SetShaderPropertiesCopied takes
    // no program and works on the one applied last.
    m_Gles.Apply(program, &parameters, nullptr);

    ShaderPropertySheet sheet(MemLabel::Material);
    std::vector<ShaderVector4f> ten(10, ShaderVector4f{1, 2, 3, 4});
    std::vector<ShaderVector4f> twenty(20, ShaderVector4f{5, 6, 7, 8});
    sheet.SetArray(Id("_Ten"), 1, ten.data(), sizeof(ShaderVector4f), ten.size());
    sheet.SetArray(Id("_Twenty"), 1, twenty.data(), sizeof(ShaderVector4f), twenty.size());
    sheet.SetFloat(Id("_Scalar"), 0, 0.5f);

    // The driver assigns the locations, so they are asked for before the record is cleared and
    // then used to tell the two glUniform4fv calls apart.
    const GLint tenLocation = m_Gles.Api().glGetUniformLocation(program->GetProgramName(), "_Ten");
    const GLint twentyLocation = m_Gles.Api().glGetUniformLocation(program->GetProgramName(), "_Twenty");
    m_Gles.Record().Clear();
    m_Gles.Device().SetShaderPropertiesCopied(sheet);
    // The second, identical call is the actual test: it may send only _Twenty, which makes the
    // counts 1 for _Ten, 2 for _Twenty and 1 for the scalar.
    m_Gles.Device().SetShaderPropertiesCopied(sheet);
    EXPECT_EQ(m_Gles.CountPrefix("glUniform4fv(" + std::to_string(tenLocation) + ", 10,"), 1) << m_Gles.AllCalls();
    EXPECT_EQ(m_Gles.CountPrefix("glUniform4fv(" + std::to_string(twentyLocation) + ", 20,"), 2) << m_Gles.AllCalls();
    EXPECT_EQ(m_Gles.CountPrefix("glUniform1fv("), 1);

    // One changed component out of 40 words is enough to have the whole array sent again.
    ten[3].y = 9;
    sheet.SetArray(Id("_Ten"), 1, ten.data(), sizeof(ShaderVector4f), ten.size());
    m_Gles.Record().Clear();
    m_Gles.Device().SetShaderPropertiesCopied(sheet);
    EXPECT_EQ(m_Gles.CountPrefix("glUniform4fv(" + std::to_string(tenLocation) + ", 10,"), 1) << "a changed value is sent";
    // Reads element 3 back from the driver, at the array's location plus 3. Index 1 of the result
    // is y, so a value of 9 shows that the call carried the new contents and was not merely made.
    GLfloat read[4] = {};
    ::glGetUniformfv(program->GetProgramName(), tenLocation + 3, read);
    EXPECT_EQ(read[1], 9.0f);
}

namespace
{
// Every uniform call of one member with its values as bit patterns.
template <int Index, typename T> void CaptureUniformValues(GLESRecordingTable& table, std::vector<std::string>& log, int components)
{
    // Writes a line with the function, location, count and each 32-bit word of the data. The log
    // is captured by reference, so it has to outlive the scripts that are installed in the table.
    const auto put = [&log, components](const char* kind, GLint location, GLsizei count, const void* values)
    {
        std::string line = std::string(kind) + " " + std::to_string(location) + " " + std::to_string(count) + ":";
        // components is the number of words per element, so a mat4 array with count 2 gives 2 * 16
        // = 32 words.
        for (GLsizei i = 0; i < count * components; ++i)
        {
            uint32_t bits = 0;
            // Copying the bytes serves floats and integers alike. As bit patterns, 0.0 and -0.0
            // differ, which a comparison of floats would miss.
            std::memcpy(&bits, static_cast<const uint8_t*>(values) + static_cast<size_t>(i) * 4, 4);
            line += " " + std::to_string(bits);
        }
        log.push_back(line);
    };
    // The matrix functions take an extra transpose argument. The choice is made at compile time,
    // because a lambda with the wrong parameter list would not fit the table entry.
    if constexpr (Index == kGLES_glUniformMatrix3fv || Index == kGLES_glUniformMatrix4fv)
        table.Script<Index>([put](GLint location, GLsizei count, GLboolean, const T* values)
                            { put(GetGLESFunctionName(Index), location, count, values); });
    else
        table.Script<Index>([put](GLint location, GLsizei count, const T* values)
                            { put(GetGLESFunctionName(Index), location, count, values); });
}

// The recorded calls with their pointer arguments left out.
std::string WithoutPointers(const std::vector<std::string>& calls)
{
    // Two runs pass their data from different addresses, so the addresses are replaced by a letter
    // before calls are compared. A call ending in "10, 0x7f20)" becomes "10, p)".
    std::string all;
    for (const std::string& call : calls)
    {
        for (size_t i = 0; i < call.size(); ++i)
        {
            if (call.compare(i, 2, "0x") == 0)
            {
                all += "p";
                i += 2;
                while (i < call.size() && std::isxdigit(static_cast<unsigned char>(call[i])) != 0)
                    ++i;
                // The inner loop stops on the character after the address. Stepping back one lets
                // the outer loop's increment land on it, so the closing bracket or comma is kept.
                --i;
            }
            else
                all += call[i];
        }
        all += "\n";
    }
    return all;
}
} // namespace

// Two programs are needed because a program remembers the values it was sent. Run on one program,
// the second path would find the first path's values in the cache and send less.
TEST_F(GlesPrograms, SheetValuesSentFromTheSheetMatchTheirPackedStream)
{
    // SetShaderPropertiesCopied sends a sheet without textures straight from
    // it; a twin program gets the stream PrepareSheetValues packs of the same
    // sheet. Applied in turn, they must make the same calls with the same values.
    const std::string source = "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\n"
                               "uniform float _F;\nuniform vec2 _V2;\nuniform vec3 _V3;\nuniform vec4 _V4;\nuniform int _I;\n"
                               "uniform ivec4 _I4;\nuniform mat4 _M4;\nuniform mat3 _M3;\nuniform float _FA[3];\nuniform vec4 _Ten[10];\n"
                               "uniform vec4 _Twenty[20];\nuniform mat4 _MA[2];\n"
                               "void main() { gl_Position = _M4 * _glesVertex + _MA[1] * _glesVertex + vec4(_M3 * _V3, _F + _FA[2])"
                               " + vec4(_V2, float(_I), 0.0) + vec4(_I4) + _V4 + _Ten[9] + _Twenty[19]; }\n#endif\n" +
                               std::string(kPlainFragment);
    GlslGpuProgramGLES* direct = Make(source);
    const GpuProgramParameters& directParameters = *LastOutput().GetParameters();
    // Made from the same source, so that the locations in the recorded calls can be compared as
    // text.
    GlslGpuProgramGLES* packed = Make(source);
    const GpuProgramParameters& packedParameters = *LastOutput().GetParameters();
    ASSERT_TRUE(direct->IsSupported() && packed->IsSupported());
    // The comparison covers loose uniforms only. A block or a texture in the program would add
    // work that the packed path, applied by hand below, is not set up for here.
    ASSERT_TRUE(directParameters.GetConstantBuffers().empty() && directParameters.GetTextureParams().empty());

    std::vector<std::string> values;
    GLESRecordingTable& record = m_Gles.Record();
    // The last argument is the number of words per element, as the script sees only an element
    // count. Each uniform function the source can need is covered, so no value goes by unlogged.
    CaptureUniformValues<kGLES_glUniform1fv, GLfloat>(record, values, 1);
    CaptureUniformValues<kGLES_glUniform2fv, GLfloat>(record, values, 2);
    CaptureUniformValues<kGLES_glUniform3fv, GLfloat>(record, values, 3);
    CaptureUniformValues<kGLES_glUniform4fv, GLfloat>(record, values, 4);
    CaptureUniformValues<kGLES_glUniform1iv, GLint>(record, values, 1);
    CaptureUniformValues<kGLES_glUniform4iv, GLint>(record, values, 4);
    CaptureUniformValues<kGLES_glUniformMatrix3fv, GLfloat>(record, values, 9);
    CaptureUniformValues<kGLES_glUniformMatrix4fv, GLfloat>(record, values, 16);

    // Includes a negative zero, so a path that lost its sign would be noticed in the bit patterns.
    const auto vectors = [](size_t count, float base)
    {
        std::vector<ShaderVector4f> out;
        for (size_t i = 0; i < count; ++i)
            out.push_back({base + static_cast<float>(i), -0.0f, 0.25f, base * 2.0f});
        return out;
    };
    Matrix4x4f matrix;
    // The elements run from -7.5 to 7.5 and all differ, so a transposed or shifted matrix shows
    // up.
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = static_cast<float>(i) - 7.5f;
    // Three matrices for an array declared with two, and below it five floats for an array of
    // three, so one case can offer more than the program takes.
    const Matrix4x4f matrices[3] = {matrix, Matrix4x4f::identity, matrix};
    const float floats[5] = {1.5f, -2.0f, 3.25f, 4.0f, 5.0f};
    FastPropertyName texture;
    texture.Init("_UnreadTex");

    struct Case
    {
        const char* name;
        std::function<void(ShaderPropertySheet&)> fill;
    };
    // The order of the cases matters. Both programs keep their caches from one case to the next,
    // so the second case repeats values from the first and the third changes one component of
    // them.
    const Case cases[] = {
        {"every kind",
         [&](ShaderPropertySheet& sheet)
         {
             sheet.SetFloat(Id("_F"), 0, 0.5f);
             sheet.SetVector(Id("_V2"), {1, 2, 3, 4}, 0);
             sheet.SetVector(Id("_V3"), {5, 6, 7, 8}, 0);
             sheet.SetVector(Id("_V4"), {9, 10, 11, 12}, 0);
             // A float given to an integer uniform. Both paths have to convert 7.9, and the
             // negative fraction in the next line, in the same way.
             sheet.SetFloat(Id("_I"), 0, 7.9f);
             sheet.SetVector(Id("_I4"), {-1.5f, 2.5f, 3, 4}, 0);
             sheet.SetMatrix(Id("_M4"), matrix, 0);
             sheet.SetMatrix(Id("_M3"), matrix, 0);
             sheet.SetArray(Id("_FA"), 0, floats, sizeof(float), 3);
             const auto ten = vectors(10, 1.0f);
             sheet.SetArray(Id("_Ten"), 1, ten.data(), sizeof(ShaderVector4f), ten.size());
             const auto twenty = vectors(20, 2.0f);
             sheet.SetArray(Id("_Twenty"), 1, twenty.data(), sizeof(ShaderVector4f), twenty.size());
             sheet.SetArray(Id("_MA"), 2, matrices, sizeof(Matrix4x4f), 2);
         }},
        {"the same values again: only what the cache does not hold",
         [&](ShaderPropertySheet& sheet)
         {
             // The 80 words of _Twenty in this case are beyond the cache, while the scalar, the
             // vector and the matrix can be held by it.
             sheet.SetFloat(Id("_F"), 0, 0.5f);
             sheet.SetVector(Id("_V4"), {9, 10, 11, 12}, 0);
             const auto twenty = vectors(20, 2.0f);
             sheet.SetArray(Id("_Twenty"), 1, twenty.data(), sizeof(ShaderVector4f), twenty.size());
             sheet.SetMatrix(Id("_M4"), matrix, 0);
         }},
        {"one changed vector",
         [&](ShaderPropertySheet& sheet) {
             sheet.SetVector(Id("_V4"), {9, 10, 11, -0.0f}, 0);
         }},
        {"arrays shorter and longer than declared",
         [&](ShaderPropertySheet& sheet)
         {
             sheet.SetArray(Id("_FA"), 0, floats, sizeof(float), 5);
             const auto four = vectors(4, 3.0f);
             // Offers 4 vectors to an array of 10, where the paths must agree on how much is sent.
             sheet.SetArray(Id("_Ten"), 1, four.data(), sizeof(ShaderVector4f), four.size());
             sheet.SetArray(Id("_MA"), 2, matrices, sizeof(Matrix4x4f), 3);
         }},
        {"a value under another kind, and unknown names",
         [&](ShaderPropertySheet& sheet)
         {
             // _V4 is a vector in the program but a float in the sheet, and _F is the reverse. The
             // test does not fix what happens to them, only that both paths do the same.
             sheet.SetFloat(Id("_V4"), 0, 1.0f);
             sheet.SetVector(Id("_F"), {1, 2, 3, 4}, 0);
             sheet.SetFloat(Id("_NotRead"), 0, 2.0f);
         }},
        {"a texture and a buffer the program does not read",
         [&](ShaderPropertySheet& sheet)
         {
             // SetShaderPropertiesCopied sends only a sheet without textures directly, so this
             // case takes its other route, which has to give the same calls as well.
             sheet.SetTextureWithID(texture.index, 5, 2, 0);
             sheet.SetBuffer(Id("_UnreadBuffer"), 3, 0);
             sheet.SetVector(Id("_V2"), {-1, -2, 0, 0}, 0);
         }},
    };
    for (const Case& c : cases)
    {
        ShaderPropertySheet sheet(MemLabel::Material);
        c.fill(sheet);

        // Applied before the log is cleared, so only the calls caused by the sheet are compared
        // and not those that make the program current.
        m_Gles.Apply(direct, &directParameters, nullptr);
        record.Clear();
        values.clear();
        m_Gles.Device().SetShaderPropertiesCopied(sheet);
        const std::string directCalls = WithoutPointers(record.Calls());
        // A copy, because the same vector is cleared and filled again by the packed run.
        const std::vector<std::string> directValues = values;

        m_Gles.Apply(packed, &packedParameters, nullptr);
        dynamic_array<uint8_t> stream(MemLabel::GfxDevice);
        // Packs the sheet into the byte stream that ApplyGpuProgram reads. The same parameters
        // have to be used for packing and for applying, since they describe the layout of the
        // stream.
        packedParameters.PrepareSheetValues(sheet, stream);
        record.Clear();
        values.clear();
        packed->ApplyGpuProgram(m_Gles.Device(), packedParameters, stream.data());
        EXPECT_EQ(directCalls, WithoutPointers(record.Calls())) << c.name;
        EXPECT_EQ(directValues, values) << c.name;
    }
    // The programs' own counters cover all the cases together, so a difference in any of them
    // shows here too.
    EXPECT_EQ(direct->GetUniformCallCount(), packed->GetUniformCallCount());
}

// Built-in matrices are sent at draw time and only when something they depend on has changed. The
// program reads them in three forms: a plain mat4, an array of four vectors and a member of a
// uniform block.
TEST_F(GlesPrograms, DrawsSendTheBuiltInMatricesTheirProgramReads)
{
    const std::string source = "#version 300 es\n"
                               "#ifdef VERTEX\nin vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
                               "uniform vec4 hlslcc_mtx4x4korva_ObjectToWorld[4];\n"
                               "layout(std140) uniform PerDraw { mat4 korva_WorldToObject; };\n"
                               "void main() { gl_Position = glstate_matrix_mvp * _glesVertex + hlslcc_mtx4x4korva_ObjectToWorld[1]"
                               " + korva_WorldToObject[2]; }\n#endif\n" +
                               std::string(kPlainFragment);
    GlslGpuProgramGLES* program = Make(source);
    ASSERT_TRUE(program->IsSupported());
    const GpuProgramParameters& parameters = *LastOutput().GetParameters();
    GfxDeviceGLES& device = m_Gles.Device();
    m_Gles.Apply(program, &parameters, nullptr);

    GfxBuffer* vertices = device.CreateVertexBuffer();
    // One triangle with all corners at the origin. Nothing visible is needed, as the test looks at
    // calls and bindings.
    const float positions[9] = {};
    device.UpdateBuffer(vertices, 0, 0, sizeof(positions), positions, 0);
    VertexChannelLayout layout = {};
    layout.channels[0] = {0, 0, 0, 3};
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    const VertexStreamSource stream = {vertices, 12};
    const DrawBuffersRange range = {kPrimitiveTriangles, 0, 0, 0, 0, 3, 0};
    const GLint mvp = m_Gles.Api().glGetUniformLocation(program->GetProgramName(), "glstate_matrix_mvp");
    const GLint world = m_Gles.Api().glGetUniformLocation(program->GetProgramName(), "hlslcc_mtx4x4korva_ObjectToWorld");

    struct Case
    {
        const char* name;
        std::function<void()> change;
        int mvpCalls;
        int worldCalls;
    };
    Matrix4x4f moved;
    moved.SetIdentity();
    moved.Get(0, 3) = 0.5f;
    // The combined matrix depends on both world and projection, the world matrix only on itself,
    // so a new projection resends one of them and a moved world both. Applying the program again
    // resends both although no value has changed.
    const Case cases[] = {
        {"first draw", [] {}, 1, 1},
        {"nothing changed", [] {}, 0, 0},
        {"world moved", [&] { device.SetWorldMatrix(moved); }, 1, 1},
        {"projection changed", [&] { device.SetProjectionMatrix(moved); }, 1, 0},
        {"program made current again", [&] { m_Gles.Apply(program, &parameters, nullptr); }, 1, 1},
    };
    for (const Case& c : cases)
    {
        // The change is made before the record is cleared, so only calls made by the draw itself
        // are counted.
        c.change();
        m_Gles.Record().Clear();
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, 1u);
        // One matrix and no transposing. The world matrix goes out as 4 vectors through a
        // different function, since the shader declares it as an array of vec4.
        EXPECT_EQ(m_Gles.CountPrefix("glUniformMatrix4fv(" + std::to_string(mvp) + ", 1, 0,"), c.mvpCalls) << c.name << "\n"
                                                                                                           << m_Gles.AllCalls();
        EXPECT_EQ(m_Gles.CountPrefix("glUniform4fv(" + std::to_string(world) + ", 4,"), c.worldCalls) << c.name;
    }
    // The inverse world goes into the block, which the draw binds.
    const int record = device.GetConstantBuffers().SetBinding(Id("PerDraw"), 64, -1);
    ASSERT_GE(record, 0);
    EXPECT_NE(device.GetConstantBuffers().GetBuffer(record), nullptr);
    m_Gles.Record().Clear();
    // Differs from the last matrix set, so the inverse in the block is out of date and the next
    // draw has to upload it.
    Matrix4x4f scaled = moved;
    scaled.Get(1, 1) = 2.0f;
    device.SetWorldMatrix(scaled);
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, 1u);
    // Either function may do the upload. The sum has to be 1, so the block is written once and not
    // left stale.
    EXPECT_EQ(m_Gles.CountPrefix("glBufferSubData(") + m_Gles.CountPrefix("glBufferData("), 1) << m_Gles.AllCalls();
    GLint bound = 0;
    ::glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &bound);
    // Asks the driver which buffer is bound at index 0, so this checks the real binding and not
    // only the device's own bookkeeping.
    EXPECT_EQ(static_cast<uint32_t>(bound), device.GetConstantBuffers().GetBuffer(record)->GetName()) << "the block's slot";
    device.DeleteBuffer(vertices);
}

TEST(GlesProgramStages, GeometryAndTessellationStagesNeedTheirCapabilities)
{
    // GLSL ES 3.20 has geometry and tessellation stages in the core language, so the sources need
    // no extension lines.
    const std::string vertex = "#version 320 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n";
    const std::string fragment = "#ifdef FRAGMENT\nout highp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    const std::string geometry = "#ifdef GEOMETRY\nlayout(points) in;\nlayout(points, max_vertices = 1) out;\n"
                                 "void main() { gl_Position = gl_in[0].gl_Position; EmitVertex(); }\n#endif\n";
    const std::string tessellation =
        "#ifdef HULL\nlayout(vertices = 3) out;\nvoid main() { gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;\n"
        "  gl_TessLevelOuter[0] = 1.0; gl_TessLevelOuter[1] = 1.0; gl_TessLevelOuter[2] = 1.0; gl_TessLevelInner[0] = 1.0; }\n#endif\n"
        "#ifdef DOMAIN\nlayout(triangles) in;\nvoid main() { gl_Position = gl_in[0].gl_Position * gl_TessCoord.x + gl_in[1].gl_Position"
        " * gl_TessCoord.y + gl_in[2].gl_Position * gl_TessCoord.z; }\n#endif\n";
    struct Case
    {
        const char* name;
        bool capability;
        std::string source;
        bool supported;
        bool geometry;
        bool tessellation;
    };
    const Case cases[] = {
        {"geometry without the capability", false, vertex + fragment + geometry, false, false, false},
        {"tessellation without the capability", false, vertex + fragment + tessellation, false, false, false},
        {"geometry", true, vertex + fragment + geometry, true, true, false},
        {"tessellation", true, vertex + fragment + tessellation, true, false, true},
    };
    for (const Case& c : cases)
    {
        // A new device for each row, because the capabilities are changed and must not carry over
        // to the next.
        GlesRecordedDevice gles;
        ASSERT_TRUE(gles.Start(kGLLevelES31AEP, 16, 16)) << c.name;
        // Switched off before the program is made, as that is when the stages are checked. The
        // driver could still compile them, so a rejection comes from the capability alone.
        if (!c.capability)
            gles.Caps().gles.hasGeometryShaders = gles.Caps().gles.hasTessellationShaders = false;
        GpuProgramCreationOutput output;
        GlslGpuProgramGLES* program = gles.MakeProgram(c.source, output);
        EXPECT_EQ(program->IsSupported(), c.supported) << c.name;
        // An unsupported program must not claim the stage, although its source contains the block.
        EXPECT_EQ(program->HasStage(ShaderStage::Geometry), c.geometry) << c.name;
        EXPECT_EQ(program->HasStage(ShaderStage::Hull) && program->HasStage(ShaderStage::Domain), c.tessellation) << c.name;
        // Only supported programs are drawn with. The rows without the capability go straight to
        // the destruction of the program.
        if (c.supported)
        {
            GfxBuffer* vertices = gles.Device().CreateVertexBuffer();
            const float positions[9] = {};
            gles.Device().UpdateBuffer(vertices, 0, 0, sizeof(positions), positions, 0);
            VertexChannelLayout layout = {};
            layout.channels[0] = {0, 0, 0, 3};
            const VertexStreamSource stream = {vertices, 12};
            // Triangles suit the tessellation row but not the geometry row, whose shader takes
            // points. The mismatch is deliberate and brings out the message checked below.
            const DrawBuffersRange range = {kPrimitiveTriangles, 0, 0, 0, 0, 3, 0};
            gles.Apply(program, output.GetParameters(), nullptr);
            // Begins after the program is made and applied, so it holds only messages from the
            // draws.
            LogCapture log;
            gles.Record().Clear();
            // Two draws tell a message logged once from one logged for each draw. The same pair
            // gives a count of 2 for the patch draws.
            for (int draw = 0; draw < 2; ++draw)
                gles.Device().DrawBuffers(nullptr, &stream, 1, &range, 1, gles.Device().GetVertexDeclaration(layout), 1u);
            const char* mismatch = "The given primitive topology does not match with the topology expected by the geometry shader";
            EXPECT_EQ(LogCapture::Count(mismatch), c.geometry ? 1 : 0) << c.name << ": logged once";
            if (c.geometry)
            {
                EXPECT_EQ(program->GetGeometryInputTopology(), kPrimitivePoints);
            }
            if (c.tessellation)
            {
                // Comes from layout(vertices = 3) in the hull stage.
                EXPECT_EQ(program->GetPatchVertexCount(), 3);
                // The range asks for triangles, but a program with tessellation has to draw
                // patches, so the device replaces the primitive type in both draws.
                EXPECT_EQ(gles.CountPrefix("glDrawArrays(14, 0, 3)"), 2) << "patches\n" << gles.AllCalls();
            }
            gles.Device().DeleteBuffer(vertices);
        }
        // Runs for unsupported programs too, since MakeProgram returns an object in either case.
        // It comes before the row's device goes out of scope.
        gles.Device().DestroyGpuProgram(program);
    }
}
