/*
 * Turns one combined GLSL source into a linked GL program and feeds it values at draw time.
 * Creation splits and compiles the stages, makes the program current, reads its parameters back
 * from GL, lays out a value cache and then prepares one send record per parameter; each step needs
 * the one before it. A draw either decodes a packed value stream (ApplyGpuProgram) or looks the
 * values up in a property sheet (ApplySheetValues). Both end in SendDefaultEntry, which skips a GL
 * call when the cache shows the program already holds the same words.
 */
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/GLSLSource.h"
#include "Runtime/GfxDevice/GpuProgramSheetValues.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESTranslationTables.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Strings/Format.h"

// Two spellings per channel. BindAttributes walks the rows in this order and hands out locations
// as it finds names, so the row order decides the locations: a text with in_POSITION0 and
// in_TEXCOORD0 gets locations 0 and 1 for channels 0 and 3.
const GlslAttributeName kGlslAttributeNames[kGlslAttributeNameCount] = {
    {"_glesVertex", 0},         {"in_POSITION0", 0}, {"_glesInternalTessPos", 0}, {"in_INTERNALTESSPOS0", 0},
    {"_glesNormal", 1},         {"in_NORMAL0", 1},   {"_glesColor", 2},           {"in_COLOR0", 2},
    {"_glesMultiTexCoord0", 3}, {"in_TEXCOORD0", 3}, {"_glesMultiTexCoord1", 4},  {"in_TEXCOORD1", 4},
    {"_glesMultiTexCoord2", 5}, {"in_TEXCOORD2", 5}, {"_glesMultiTexCoord3", 6},  {"in_TEXCOORD3", 6},
    {"_glesTANGENT", 7},        {"in_TANGENT0", 7},
};

namespace
{
// Counts the terminator, so a name holds at most 1023 characters.
constexpr size_t kNameCapacity = 1024;
// Ten characters, followed in a uniform's name by a digit, an x and a digit, then the parameter's
// own name from position 13. The fixed positions in DiscoverProgramParameters depend on this
// length.
constexpr std::string_view kMatrixPrefix = "hlslcc_mtx";
// A non-array uniform with this prefix is registered under the name without it.
constexpr std::string_view kComparePrefix = "hlslcc_zcmp";
constexpr std::string_view kAdrenoDefine = "#define KORVA_ADRENO_ES3 1\n";
// Packing buffers up to this size stay on the stack.
constexpr size_t kStackPackingBytes = 2000;

struct RenameRow
{
    const char* glName;
    const char* engineName;
};
// Compared as whole names, so it does no harm that gl_ModelViewMatrix is also the beginning of two
// other rows.
constexpr RenameRow kBuiltinRenames[] = {
    {"gl_ProjectionMatrix", "glstate_matrix_projection"},
    {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
    {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
    {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
    {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
};

// A carriage return does not count here, although GlslDirectiveHeadLength does skip it.
bool IsTrimmed(char c)
{
    return c == ' ' || c == '\n' || c == '\t';
}

// Text of nothing but these characters becomes empty, because the second loop stops at begin.
// Compile relies on that: an empty text is its sign for a stage that is not there.
EngineString Trimmed(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsTrimmed(text[begin]))
        ++begin;
    while (end > begin && IsTrimmed(text[end - 1]))
        --end;
    return EngineString(text.data() + begin, end - begin);
}

// The view looks into the string's own memory and is good until that string is changed or
// destroyed.
std::string_view View(const EngineString& text)
{
    return std::string_view(text.data(), text.size());
}

bool Contains(std::string_view text, std::string_view what)
{
    return text.find(what) != std::string_view::npos;
}

// GLSL wants #version before everything else and #extension before ordinary code, so an added line
// goes after both. Of two lines inserted one after the other, the second ends up in front of the
// first.
EngineString InsertAfterHead(std::string_view text, std::string_view line)
{
    const size_t head = GlslDirectiveHeadLength(text);
    EngineString result(text.data(), head);
    result.append(line.data(), line.size());
    result.append(text.data() + head, text.size() - head);
    return result;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The GL matrix type by column and row count (2 to 4 each).
GLenum MatrixType(int columns, int rows)
{
    // GL names the columns first: GL_FLOAT_MAT2x3 is two columns of three rows and sits at [0][1].
    // There is no range check, so a count outside 2 to 4 would read outside the table; the caller
    // tests the digits beforehand.
    static constexpr GLenum kTypes[3][3] = {{GL_FLOAT_MAT2, GL_FLOAT_MAT2x3, GL_FLOAT_MAT2x4},
                                            {GL_FLOAT_MAT3x2, GL_FLOAT_MAT3, GL_FLOAT_MAT3x4},
                                            {GL_FLOAT_MAT4x2, GL_FLOAT_MAT4x3, GL_FLOAT_MAT4}};
    return kTypes[columns - 2][rows - 2];
}

struct MatrixShape
{
    int columns;
    int rows;
};
// The reverse of MatrixType. For other types it returns false and leaves the shape as it was,
// which lets the caller try one kind after another.
bool MatrixShapeOf(GLenum type, MatrixShape& shape)
{
    switch (type)
    {
    case GL_FLOAT_MAT2:
        shape = {2, 2};
        return true;
    case GL_FLOAT_MAT2x3:
        shape = {2, 3};
        return true;
    case GL_FLOAT_MAT2x4:
        shape = {2, 4};
        return true;
    case GL_FLOAT_MAT3x2:
        shape = {3, 2};
        return true;
    case GL_FLOAT_MAT3:
        shape = {3, 3};
        return true;
    case GL_FLOAT_MAT3x4:
        shape = {3, 4};
        return true;
    case GL_FLOAT_MAT4x2:
        shape = {4, 2};
        return true;
    case GL_FLOAT_MAT4x3:
        shape = {4, 3};
        return true;
    case GL_FLOAT_MAT4:
        shape = {4, 4};
        return true;
    default:
        return false;
    }
}

struct VectorShape
{
    // 0 for float, 1 for int, 2 for bool and 5 for unsigned. The senders treat 1, 2 and 5 alike as
    // integers and convert the floats of the value stream for them.
    int baseType;
    int components;
};
bool VectorShapeOf(GLenum type, VectorShape& shape)
{
    switch (type)
    {
    case GL_FLOAT:
        shape = {0, 1};
        return true;
    case GL_FLOAT_VEC2:
        shape = {0, 2};
        return true;
    case GL_FLOAT_VEC3:
        shape = {0, 3};
        return true;
    case GL_FLOAT_VEC4:
        shape = {0, 4};
        return true;
    case GL_INT:
        shape = {1, 1};
        return true;
    case GL_INT_VEC2:
        shape = {1, 2};
        return true;
    case GL_INT_VEC3:
        shape = {1, 3};
        return true;
    case GL_INT_VEC4:
        shape = {1, 4};
        return true;
    case GL_BOOL:
        shape = {2, 1};
        return true;
    case GL_BOOL_VEC2:
        shape = {2, 2};
        return true;
    case GL_BOOL_VEC3:
        shape = {2, 3};
        return true;
    case GL_BOOL_VEC4:
        shape = {2, 4};
        return true;
    case GL_UNSIGNED_INT:
        shape = {5, 1};
        return true;
    case GL_UNSIGNED_INT_VEC2:
        shape = {5, 2};
        return true;
    case GL_UNSIGNED_INT_VEC3:
        shape = {5, 3};
        return true;
    case GL_UNSIGNED_INT_VEC4:
        shape = {5, 4};
        return true;
    default:
        return false;
    }
}

// The engine texture dimension of a sampler type; 0 for other types.
int SamplerDimension(GLenum type)
{
    // Shadow, integer and multisample variants share the number of their plain shape. The 0 also
    // serves the caller as the test for not being a sampler.
    switch (type)
    {
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
    case GL_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_2D:
    case GL_SAMPLER_2D_MULTISAMPLE:
    case GL_INT_SAMPLER_2D_MULTISAMPLE:
    case GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE:
        return 2;
    case GL_SAMPLER_3D:
    case GL_INT_SAMPLER_3D:
    case GL_UNSIGNED_INT_SAMPLER_3D:
        return 3;
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW:
    case GL_INT_SAMPLER_CUBE:
    case GL_UNSIGNED_INT_SAMPLER_CUBE:
        return 4;
    case GL_SAMPLER_2D_ARRAY:
        return 5;
    case GL_SAMPLER_CUBE_MAP_ARRAY:
        return 6;
    default:
        return 0;
    }
}

bool IsImageType(GLenum type)
{
    switch (type)
    {
    case GL_IMAGE_2D:
    case GL_IMAGE_3D:
    case GL_IMAGE_CUBE:
    case GL_IMAGE_2D_ARRAY:
    case GL_INT_IMAGE_2D:
    case GL_INT_IMAGE_3D:
    case GL_INT_IMAGE_CUBE:
    case GL_INT_IMAGE_2D_ARRAY:
    case GL_UNSIGNED_INT_IMAGE_2D:
    case GL_UNSIGNED_INT_IMAGE_3D:
    case GL_UNSIGNED_INT_IMAGE_CUBE:
    case GL_UNSIGNED_INT_IMAGE_2D_ARRAY:
        return true;
    default:
        return false;
    }
}

// The GL name out of a fixed buffer, bounded by what GL reported.
std::string_view NameOf(const char* buffer, GLsizei length)
{
    // A negative length counts as 0 and a too large one stops at the last place before the
    // terminator. As callers clear the first byte before the query, a query that writes nothing
    // gives an empty name.
    const size_t bounded = std::min(static_cast<size_t>(std::max(length, 0)), kNameCapacity - 1);
    return std::string_view(buffer, strnlen(buffer, bounded));
}

bool IsInstancingBlockName(std::string_view name)
{
    // The first name has to match in full; the second is a prefix, so numbered or suffixed blocks
    // count too.
    return name == "KorvaDrawCallInfo" || StartsWith(name, "KorvaInstancing");
}

// A packing buffer on the stack up to a size, else on the heap.
class PackingBuffer
{
public:
    explicit PackingBuffer(size_t bytes)
    {
        if (bytes > sizeof(m_Stack))
        {
            // Rounded up to whole words: 2001 bytes take 501 words. Zero bytes stay on the stack,
            // which is how a caller says that it needs no packing.
            m_Heap.resize((bytes + 3) / 4);
            m_Data = m_Heap.data();
        }
    }
    float* Floats() { return reinterpret_cast<float*>(m_Data); }
    int32_t* Ints() { return reinterpret_cast<int32_t*>(m_Data); }

private:
    // Not initialised, so whoever packs has to write each word before it is read; the scalar
    // arrays in SendBlock clear their padding for this reason.
    uint32_t m_Stack[kStackPackingBytes / 4];
    std::vector<uint32_t> m_Heap;
    // Points into the object itself until the heap takes over, so a copied PackingBuffer would
    // refer to the stack words of its source.
    uint32_t* m_Data = m_Stack;
};

// Bytes per element in the value stream, by kind: scalar, vector, matrix. A vector takes four
// floats even when the shader declares fewer, and a matrix a full 4x4 even when it is 3x3.
const size_t kElementBytes[] = {4, 16, 64};
// The list keeps scalars first, then vectors, then matrices, so the position alone tells the kind.
// With 3 scalars and 2 vectors, indices 0 to 2 give 0, 3 and 4 give 1, and from 5 on it is 2.
int KindOf(const GpuProgramParameters::ValueList& list, size_t index)
{
    if (index < static_cast<size_t>(list.scalarCount))
        return 0;
    if (index < static_cast<size_t>(list.scalarCount + list.vectorCount))
        return 1;
    return 2;
}

// A compare the compiler expands inline for a scalar and a vector, the
// values most draws send.
bool SameWords(const float* a, const float* b, size_t words)
{
    // The bits are compared, not the numbers: 0.0 and -0.0 count as different and are sent again,
    // while a NaN with the same bits counts as unchanged.
    if (words == 4)
        return std::memcmp(a, b, 16) == 0;
    if (words == 1)
        return std::memcmp(a, b, 4) == 0;
    return std::memcmp(a, b, words * 4) == 0;
}

// Likewise a copy: a copy of unknown size becomes a string move whose start
// costs more than the bytes.
void CopyWords(float* to, const float* from, size_t words)
{
    if (words == 4)
        std::memcpy(to, from, 16);
    else if (words == 1)
        std::memcpy(to, from, 4);
    else
        std::memcpy(to, from, words * 4);
}

// Moves the caller's pointer on by four bytes. The copy through memcpy makes no demand on the
// alignment of the stream.
uint32_t ReadWord(const uint8_t*& stream)
{
    uint32_t word;
    std::memcpy(&word, stream, sizeof(word));
    stream += sizeof(word);
    return word;
}
} // namespace

void SplitGlslStages(std::string_view source, GlslStageTexts& out)
{
    static constexpr const char* kOrder[] = {"VERTEX", "FRAGMENT", "GEOMETRY", "DOMAIN", "HULL"};
    EngineString bodies[5];
    EngineString remainder(source.data(), source.size());
    // Each pass takes one stage's text out and hands what is left to the next, so after five
    // passes the remainder is the text that no stage claimed, and this is shared by the stages.
    for (int i = 0; i < 5; ++i)
    {
        EngineString rest;
        bodies[i] = WrapGLSLInIfdef(kOrder[i], View(remainder), &rest);
        remainder = rest;
    }
    auto withShared = [&remainder](const EngineString& body)
    {
        EngineString text = remainder;
        text.append(body.data(), body.size());
        return text;
    };
    // A body of two characters or fewer counts as no stage and gets no shared text. Otherwise the
    // shared text alone would make a geometry, domain or hull stage look present to Compile.
    auto optional = [&](const EngineString& body) { return body.size() > 2 ? withShared(body) : body; };
    // Vertex and fragment get the shared text without that test, so they are non-empty as soon as
    // there is shared text.
    out.vertex = Trimmed(View(withShared(bodies[0])));
    out.fragment = Trimmed(View(withShared(bodies[1])));
    out.geometry = Trimmed(View(optional(bodies[2])));
    out.domain = Trimmed(View(optional(bodies[3])));
    out.hull = Trimmed(View(optional(bodies[4])));
}

// Measures the leading run of white space and #version or #extension lines. For "#version 300 es"
// with a newline and then code, the result is 16: fifteen characters and the newline. Anything
// else, such as a comment or a #define, ends the head, even if an #extension line follows it.
size_t GlslDirectiveHeadLength(std::string_view text)
{
    size_t at = 0;
    size_t head = 0;
    while (at < text.size())
    {
        const char c = text[at];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
        {
            ++at;
            head = at;
            continue;
        }
        const std::string_view rest = text.substr(at);
        // The first four characters are enough to tell these two directives from the others.
        if (!StartsWith(rest, "#ext") && !StartsWith(rest, "#ver"))
            break;
        while (at < text.size() && text[at] != '\n' && text[at] != '\r')
            ++at;
        // The line end is left to the white space branch, which then counts it in. A last line
        // without a newline puts the head at the end of the text.
        head = at;
    }
    return head;
}

EngineString PatchGlslFragment(std::string_view text, const GraphicsCaps& caps, GLDeviceLevel level, bool retry)
{
    EngineString result(text.data(), text.size());
    // GLSL ES gives floats in a fragment shader no default precision, so a text without such a
    // statement would not compile. A text that sets either precision itself is left alone.
    if (IsGLLevelES(level) && !Contains(text, "precision highp float") && !Contains(text, "precision mediump float"))
        result = InsertAfterHead(View(result), caps.gles.hasHighpFragment ? "precision highp float;\n" : "precision mediump float;\n");
    // Inserted at the same place after the precision line, so the define ends up above it.
    if (caps.gles.isAdreno)
        result = InsertAfterHead(View(result), kAdrenoDefine);
    // Only the retry after a failed compile asks for the workaround; no
    // capability rule of this back end asks for that retry.
    if (retry && (Contains(View(result), "textureCubeLodEXT") || Contains(View(result), "textureCubeGradEXT")))
    {
        PrintConsole("textureCubeLodEXT or textureCubeGradEXT usage detected.\n");
        PrintConsole("GL_EXT_shader_texture_lod extension is buggy on PowerVR drivers.\n");
        PrintConsole("replacing textureCubeLodEXT->textureCubeLod and textureCubeGradEXT->textureCubeGradARB as a workaround.\n");
        // Taken after the insertions, which replace the string. The edits below keep the length
        // and write in place, so the view stays good throughout the loop.
        std::string_view view = View(result);
        size_t at = 0;
        while ((at = view.find("textureCube", at)) != std::string_view::npos)
        {
            // Eleven is the length of "textureCube". In textureCubeLodEXT the last three letters
            // become spaces, and in textureCubeGradEXT they become ARB, so no text has to move.
            const size_t after = at + 11;
            if (view.compare(after, 6, "LodEXT") == 0)
                std::memcpy(result.data() + after + 3, "   ", 3);
            else if (view.compare(after, 7, "GradEXT") == 0)
                std::memcpy(result.data() + after + 4, "ARB", 3);
            at = after;
        }
    }
    return result;
}

GlslGpuProgramGLES::GlslGpuProgramGLES(GLESApi& api) : m_Api(api)
{
    m_BackEndKind = kKind;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    // The shaders are kept after the link and released here, also when compiling or linking failed
    // halfway. Slots that stayed 0 are passed over.
    for (uint32_t& shader : m_Shaders)
    {
        if (shader != 0)
            m_Api.DeleteShader(shader);
    }
    if (m_Program != 0)
        m_Api.DeleteProgram(m_Program);
}

bool GlslGpuProgramGLES::CompileProgram(std::string_view source, uint32_t& channelMask)
{
    GlslStageTexts texts;
    SplitGlslStages(source, texts);
    return Compile(texts, channelMask);
}

// Builds the program from texts that are already split. Shader slots are 1 vertex, 2 fragment, 3
// geometry, 4 hull and 5 domain. A false result can leave compiled shaders in their slots, which
// the destructor releases. Bits are added to channelMask, so the caller starts it at 0.
bool GlslGpuProgramGLES::Compile(const GlslStageTexts& texts, uint32_t& channelMask)
{
    const GraphicsCaps& caps = *m_Api.GetCaps();
    const GraphicsCapsGLES& gles = caps.gles;
    const bool hasGeometry = !texts.geometry.empty();
    const bool hasHull = !texts.hull.empty();
    const bool hasDomain = !texts.domain.empty();
    // Refused before any GL object is made. A hull or a domain stage alone is enough to require
    // tessellation support.
    if ((hasGeometry && !gles.hasGeometryShaders) || ((hasHull || hasDomain) && !gles.hasTessellationShaders))
        return false;

    if (!texts.vertex.empty())
    {
        const std::string_view vertex = View(texts.vertex);
        // Logs and leaves slot 1 at 0, which the check loop below turns into a failed compile.
        if (gles.hasVertexTextures == 0 && (Contains(vertex, "texture2D") || Contains(vertex, "tex2D")))
            LogMessage("GLES20: vprog textures are used, but not supported.\n", 0, __FILE__, __LINE__, kLogError);
        else
        {
            // The fragment text gets the same define in PatchGlslFragment.
            const EngineString text = gles.isAdreno ? InsertAfterHead(vertex, kAdrenoDefine) : texts.vertex;
            m_Shaders[1] = m_Api.CompileShader(static_cast<int>(GLESShaderStage::Vertex), text.c_str());
        }
    }
    if (!texts.fragment.empty())
    {
        const EngineString text = PatchGlslFragment(View(texts.fragment), caps, m_Api.GetLevel(), false);
        m_Shaders[2] = m_Api.CompileShader(static_cast<int>(GLESShaderStage::Fragment), text.c_str());
    }
    if (hasGeometry)
        m_Shaders[3] = m_Api.CompileShader(static_cast<int>(GLESShaderStage::Geometry), texts.geometry.c_str());
    if (hasHull)
        m_Shaders[4] = m_Api.CompileShader(static_cast<int>(GLESShaderStage::TessControl), texts.hull.c_str());
    if (hasDomain)
        m_Shaders[5] = m_Api.CompileShader(static_cast<int>(GLESShaderStage::TessEvaluation), texts.domain.c_str());

    // The loop goes on after a failure, so each present stage with a shader has its compile result
    // checked and not just the first bad one.
    bool compiled = true;
    for (int slot = 1; slot < kStageSlots; ++slot)
    {
        const bool wanted = (slot == 1 && !texts.vertex.empty()) || (slot == 2 && !texts.fragment.empty()) || (slot == 3 && hasGeometry) ||
                            (slot == 4 && hasHull) || (slot == 5 && hasDomain);
        if (!wanted)
            continue;
        // A vertex text refused for its textures has no shader: the stage fails.
        if (m_Shaders[slot] == 0 || !m_Api.CheckShader(m_Shaders[slot]))
            compiled = false;
    }
    if (!compiled)
        return false;

    // The arguments follow the pipeline, not the slots: vertex, hull, domain, geometry, fragment.
    // That is why 4 and 5 stand before 3.
    m_Program = m_Api.CreateProgram(m_Shaders[1], m_Shaders[4], m_Shaders[5], m_Shaders[3], m_Shaders[2]);
    // GL applies attribute locations at link time, so they have to be bound before LinkProgram;
    // bound later they would have no effect until another link.
    if (!BindAttributes(View(texts.vertex), channelMask))
    {
        m_Api.DeleteProgram(m_Program);
        m_Program = 0;
        return false;
    }
    m_Api.LinkProgram(m_Program);
    if (!m_Api.CheckProgram(m_Program))
    {
        m_Program = 0;
        return false;
    }

    m_HasStage[1] = 1;
    m_HasStage[2] = 1;
    m_HasStage[3] = hasGeometry ? 1 : 0;
    m_HasStage[4] = hasHull ? 1 : 0;
    m_HasStage[5] = hasDomain ? 1 : 0;
    // Known to GL once the program is linked: a control stage with layout(vertices = 3) gives 3.
    // SetProgram receives the number with each use of the program.
    if (hasHull)
        m_Api.glGetProgramiv(m_Program, GL_TESS_CONTROL_OUTPUT_VERTICES, &m_PatchVertices);
    if (hasGeometry)
    {
        GLint input = 0;
        m_Api.glGetProgramiv(m_Program, GL_GEOMETRY_INPUT_TYPE, &input);
        // Translates GL's input primitive into the engine's topology number. Inputs with adjacency
        // have no number here, so such a program is dropped although it linked.
        switch (input)
        {
        case GL_POINTS:
            m_GeometryTopology = 5;
            break;
        case GL_LINES:
            m_GeometryTopology = 3;
            break;
        case GL_LINE_STRIP:
            m_GeometryTopology = 4;
            break;
        case GL_TRIANGLES:
            m_GeometryTopology = 0;
            break;
        case GL_TRIANGLE_STRIP:
            m_GeometryTopology = 1;
            break;
        default:
            LogMessage("GLSL shader program has a geometry shader with unsupported primitive input type", 0, __FILE__, __LINE__, kLogError);
            m_Api.DeleteProgram(m_Program);
            m_Program = 0;
            return false;
        }
    }
    return true;
}

// Gives consecutive locations to the names that occur in the text and notes the location per
// channel. The search is for plain text, so a name in a comment takes a location too, and two
// spellings of one channel take two, with the later one noted.
bool GlslGpuProgramGLES::BindAttributes(std::string_view vertexText, uint32_t& channelMask)
{
    // The second bound keeps the index within what the GL wrapper tracks, even where the driver
    // offers more.
    const int32_t maximum = std::min(m_Api.GetCaps()->gles.maxVertexAttributes, GLESApi::kVertexAttributes);
    int32_t index = 0;
    for (const GlslAttributeName& row : kGlslAttributeNames)
    {
        if (!Contains(vertexText, row.name))
            continue;
        // Tested when a further name turns up, so exactly the maximum still fits: with a limit of
        // 8 the ninth name found fails. The mask then keeps the bits set so far.
        if (index >= maximum)
        {
            LogMessage(Format("Shader uses too many vertex attributes for this platform (max is %i)", maximum), 0, __FILE__, __LINE__,
                       kLogError);
            return false;
        }
        m_Api.glBindAttribLocation(m_Program, static_cast<GLuint>(index), row.name);
        channelMask |= 1u << row.channel;
        m_AttributeChannels |= 1u << row.channel;
        m_VertexInputs[row.channel] = index;
        ++index;
    }
    return true;
}

// Asks GL what the linked program contains and files it by kind: blocks, plain values, textures,
// images and buffers. The program has to be current, because glUniform1i below acts on the current
// program.
void DiscoverProgramParameters(GLESApi& api, uint32_t program, GpuProgramParameters& parameters, GpuProgramPropertyIDs* names)
{
    const GraphicsCaps& caps = *api.GetCaps();
    const bool uniformBuffers = caps.gles.hasUniformBuffers;
    const bool compute = caps.hasComputeShaders;
    char buffer[kNameCapacity];

    if (uniformBuffers)
    {
        GLint blockCount = 0;
        api.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blockCount);
        for (GLint i = 0; i < blockCount; ++i)
        {
            buffer[0] = '\0';
            GLsizei length = 0;
            api.glGetActiveUniformBlockName(program, static_cast<GLuint>(i), kNameCapacity, &length, buffer);
            GLint size = 0;
            api.glGetActiveUniformBlockiv(program, static_cast<GLuint>(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            const EngineString name(NameOf(buffer, length));
            // Each block gets its own index as binding point. The same index is filed with the
            // block, and ApplyGpuProgram later binds the buffer under it.
            api.glUniformBlockBinding(program, static_cast<GLuint>(i), static_cast<GLuint>(i));
            parameters.AddConstantBuffer(name.c_str(), size, i,
                                         IsInstancingBlockName(View(name)) ? GpuProgramParameters::kConstantBufferInstancing
                                                                           : GpuProgramParameters::kConstantBufferOrdinary);
        }
    }

    // Binding points by counter buffer index. Counter uniforms report that index and are
    // translated through this list further down.
    std::vector<GLint> counterBindings;
    if (compute)
    {
        GLint counterBuffers = 0;
        api.glGetProgramInterfaceiv(program, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &counterBuffers);
        for (GLint i = 0; i < counterBuffers; ++i)
        {
            const GLenum property = GL_BUFFER_BINDING;
            GLint binding = -1;
            api.glGetProgramResourceiv(program, GL_ATOMIC_COUNTER_BUFFER, static_cast<GLuint>(i), 1, &property, 1, nullptr, &binding);
            counterBindings.push_back(binding);
        }
    }

    struct Counter
    {
        int32_t binding;
        int32_t offset;
    };
    // Held back until the storage blocks are known, since a counter whose base name equals a
    // block's name is not filed on its own.
    std::map<EngineString, Counter> counters;
    int32_t textureUnits = 0;
    GLint uniformCount = 0;
    api.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
    for (GLint i = 0; i < uniformCount; ++i)
    {
        buffer[0] = '\0';
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        api.glGetActiveUniform(program, static_cast<GLuint>(i), kNameCapacity, &length, &arraySize, &type, buffer);
        const std::string_view reported = NameOf(buffer, length);
        // Built-in variables of GL are not set by the engine.
        if (StartsWith(reported, "gl_"))
            continue;
        const EngineString reportedName(reported);
        GLint location = api.glGetUniformLocation(program, reportedName.c_str());
        GLint blockIndex = -1;
        // A uniform inside a block has no location. From here on location holds its byte offset in
        // the block, and blockIndex tells which block; a blockIndex of -1 means that location is a
        // real uniform location.
        if (location == -1 && uniformBuffers)
        {
            const GLuint index = static_cast<GLuint>(i);
            api.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &location);
            api.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &blockIndex);
            // Atomic counters have no location either and belong to no uniform block, so
            // blockIndex then means the counter buffer instead, with the offset inside that
            // buffer.
            if (blockIndex < 0 && compute)
                api.glGetActiveUniformsiv(program, 1, &index, GL_ATOMIC_COUNTER_BUFFER_INDEX, &blockIndex);
        }

        EngineString name = reportedName;
        bool fromMatrixArray = false;
        const std::string_view view = View(name);
        // A matrix declared as an array of column vectors is turned back into a matrix.
        // "hlslcc_mtx4x4Bones[0]" with 8 vectors becomes the 4x4 array "Bones[0]" of 2. With 4
        // vectors the size is 1 and the index goes too, leaving the single matrix "Bones".
        if (StartsWith(view, kMatrixPrefix) && view.size() > 13 && view[10] >= '2' && view[10] <= '4' && view[11] == 'x' &&
            view[12] >= '2' && view[12] <= '4')
        {
            // The name gives the rows first, while MatrixType wants the columns first.
            const int rows = view[10] - '0';
            const int columns = view[12] - '0';
            type = MatrixType(columns, rows);
            arraySize /= columns;
            // The new string is complete before name is overwritten, which matters because view
            // still looks into the old one. After this line view must not be used.
            name = EngineString(view.substr(13));
            fromMatrixArray = true;
            if (arraySize == 1 && name.size() >= 3 && View(name).substr(name.size() - 3) == "[0]")
                name.resize(name.size() - 3);
        }
        bool endsWithIndexZero = false;
        if (IsArrayParameterName(name.data(), name.size(), arraySize, &endsWithIndexZero))
        {
            // An array whose name does not end in [0] is logged and left out; the uniforms after
            // it are still handled.
            if (!endsWithIndexZero)
            {
                LogMessage(Format("GLSL: unsupported array parameter '%s'", name.c_str()), 0, __FILE__, __LINE__, kLogError);
                continue;
            }
            name.resize(name.size() - 3);
        }
        else
        {
            // 0 stands for not an array, as opposed to an array of one. Size computations
            // therefore take at least 1.
            arraySize = 0;
            for (const RenameRow& row : kBuiltinRenames)
            {
                if (View(name) == row.glName)
                {
                    name = row.engineName;
                    break;
                }
            }
            if (StartsWith(View(name), kComparePrefix))
                name = EngineString(View(name).substr(kComparePrefix.size()));
        }

        VectorShape vector{};
        MatrixShape matrix{};
        if (VectorShapeOf(type, vector))
            parameters.AddVectorParam(name.c_str(), location, arraySize, vector.baseType, vector.components, blockIndex, names);
        else if (MatrixShapeOf(type, matrix))
        {
            uint8_t flags = GpuProgramParameters::kValueMatrix;
            // GL knows this uniform as an array of vectors and would reject a matrix call for it.
            // The flag makes SendDefaultValue use the vector call.
            if (fromMatrixArray)
                flags |= GpuProgramParameters::kValuePerDraw;
            parameters.AddValueParam(name.c_str(), location, arraySize, 0, matrix.rows, matrix.columns, blockIndex, flags, names);
        }
        else if (const int dimension = SamplerDimension(type); dimension != 0)
        {
            // Units are numbered in the order GL lists the samplers. The sampler is set once here
            // and keeps its unit, so a draw has to bind textures but not touch the sampler
            // uniforms.
            const int32_t unit = textureUnits++;
            api.glUniform1i(location, unit);
            parameters.AddTextureParam(name.c_str(), unit, 4, dimension, names);
        }
        else if (IsImageType(type))
        {
            GLint binding = 0;
            // An image's binding is fixed in the shader text, so it is read back and not assigned
            // as a sampler's unit is.
            api.glGetUniformiv(program, location, &binding);
            parameters.AddUAVParam(name.c_str(), binding, -1, names);
        }
        else if (type == GL_UNSIGNED_INT_ATOMIC_COUNTER && compute)
        {
            const std::string_view counterName = View(name);
            // "_counter" has eight characters, and at least one must stand before it:
            // "Items_counter" is filed as "Items".
            if (counterName.size() >= 9 && counterName.substr(counterName.size() - 8) == "_counter")
            {
                // Here blockIndex is the counter buffer index. One that is missing or out of range
                // gives a binding of -1.
                const int32_t binding =
                    blockIndex >= 0 && static_cast<size_t>(blockIndex) < counterBindings.size() ? counterBindings[blockIndex] : -1;
                counters[EngineString(counterName.substr(0, counterName.size() - 8))] = {binding, location};
            }
        }
    }

    if (compute)
    {
        GLint storageBlocks = 0;
        api.glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &storageBlocks);
        struct Storage
        {
            EngineString name;
            int32_t binding;
        };
        // Keyed by binding so that the buffers are filed in binding order, whatever order GL lists
        // them in. If two blocks report the same binding, the later one replaces the earlier.
        std::map<int32_t, Storage> byBinding;
        for (GLint i = 0; i < storageBlocks; ++i)
        {
            buffer[0] = '\0';
            GLsizei length = 0;
            api.glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), kNameCapacity, &length, buffer);
            const GLenum property = GL_BUFFER_BINDING;
            GLint binding = -1;
            api.glGetProgramResourceiv(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), 1, &property, 1, nullptr, &binding);
            const EngineString name(NameOf(buffer, length));
            // The block is filed under this name itself, so the counter of the same name would be
            // a duplicate.
            counters.erase(name);
            byBinding[binding] = {name, binding};
        }
        for (const auto& entry : byBinding)
            parameters.AddBufferParam(entry.second.name.c_str(), entry.second.binding, names);
        // Counters without a storage block of their name are filed with -1 in place of a binding.
        for (const auto& entry : counters)
            parameters.AddBufferParam(entry.first.c_str(), -1, names);
    }
    // Comes last, when no further parameter is added.
    parameters.ComputeValuesBufferSize();
}

// Returns a program object in each case and reports failure through m_NotSupported. An empty
// source comes back at once, with nothing compiled and nothing written to the output.
GlslGpuProgramGLES* CreateGlslGpuProgramGLES(GLESApi& api, GfxDeviceGLES* device, int32_t kind, std::string_view source,
                                             GpuProgramCreationOutput& output, const char* shaderName)
{
    auto* program = new GlslGpuProgramGLES(api);
    program->m_Stage = kind;
    if (source.empty())
        return program;
    // Set in advance and cleared at the very end, so each early return below leaves the program
    // marked as unsupported.
    program->m_NotSupported = 1;
    uint32_t mask = 0;
    const bool compiled = program->CompileProgram(source, mask);
    // The mask goes out also after a failed compile, with the channels found up to then.
    int32_t& channelMask = output.CreateExtraValue();
    channelMask = static_cast<int32_t>(mask);
    if (!compiled)
    {
        PrintConsole("Note: Creation of internal variant of shader '%s' failed.\n", shaderName != nullptr ? shaderName : "<unknown>");
        return program;
    }
    GpuProgramParameters& parameters = output.CreateParameters();
    // Makes the program current, as the discovery needs. Going through the device lets it take
    // note of the change; without a device the GL wrapper is called directly.
    if (device != nullptr)
        device->SetProgram(program->GetProgramName(), program->HasTessellation(), program->GetPatchVertexCount());
    else
        api.UseProgram(program->GetProgramName(), program->HasTessellation());
    DiscoverProgramParameters(api, program->GetProgramName(), parameters, nullptr);
    for (const GpuProgramParameters::ConstantBuffer& block : parameters.GetConstantBuffers())
    {
        if (device != nullptr)
            device->UpdateConstantBuffer(block.name, static_cast<size_t>(block.size), nullptr);
    }
    // Fills the cache offsets that PrepareDefaultSends copies into its records, hence this order.
    parameters.ComputeParamOffsets(program->GetValuesLayout());
    program->PrepareDefaultSends(parameters);
    // Checked when all is set up: the parameters stay in the output, but the program keeps its
    // unsupported mark.
    if (static_cast<int32_t>(parameters.GetTextureParams().size()) > api.GetCaps()->maxTexImageUnits)
    {
        PrintConsole("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                     shaderName != nullptr ? shaderName : "<unknown>");
        return program;
    }
    program->m_NotSupported = 0;
    return program;
}

// Sends one parameter, if it changed, and returns the bytes it takes in the stream. The return
// value does not depend on whether a GL call was made, so the caller finds the next entry either
// way. Uniform values belong to the program object in GL, so the cache stays true while other
// programs are in use.
[[gnu::always_inline]] inline size_t GlslGpuProgramGLES::SendDefaultEntry(const GpuProgramParameters::ValueList& list,
                                                                          const DefaultSend* sends, uint32_t index, int32_t count,
                                                                          const uint8_t* data)
{
    if (sends != nullptr && sends[index].floats != 0)
    {
        // Float scalars and 4-component vectors, tightly packed already: the
        // values most draws send.
        const DefaultSend& send = sends[index];
        const auto* floats = reinterpret_cast<const float*>(data);
        // Two 4-component vectors make 8 words and 32 bytes.
        const size_t words = static_cast<size_t>(count) * send.floats;
        const size_t bytes = send.elementBytes * static_cast<size_t>(count);
        // The second test keeps the write inside this parameter's part of the cache. Longer values
        // go out uncompared with each draw.
        if (words <= 64 && words <= send.cachedWords)
        {
            float* cache = m_ValuesLayout.cache.data() + send.cache;
            if (SameWords(cache, floats, words))
                return bytes;
            // Stored before the GL call, so the cache matches what the program holds after it.
            CopyWords(cache, floats, words);
        }
        ++m_UniformCalls;
        if (send.floats == 1)
            m_Api.glUniform1fv(send.location, count, floats);
        else
            m_Api.glUniform4fv(send.location, count, floats);
        return bytes;
    }
    SendDefaultValue(list, index, count, data);
    return kElementBytes[KindOf(list, index)] * static_cast<size_t>(count);
}

// Reads entries until an end mark. Each has a header word with the index in the low and the
// element count in the high 16 bits: 0x00020003 is parameter 3 with 2 elements. An index beyond
// the list ends the block as well. The stream is left behind the end word, where the next part
// starts.
[[gnu::always_inline]] inline void GlslGpuProgramGLES::SendDefaultBlock(const GpuProgramParameters::ValueList& list, const uint8_t*& stream)
{
    const size_t paramCount = list.params.size();
    // The program's own parameters take the records made with it.
    const DefaultSend* sends = &list == m_SendsFor && m_Sends.size() == paramCount ? m_Sends.data() : nullptr;
    const uint8_t* at = stream;
    for (;;)
    {
        uint32_t header;
        std::memcpy(&header, at, sizeof(header));
        at += sizeof(header);
        const uint32_t index = header & 0xFFFFu;
        if (index == 0xFFFFu || index >= paramCount)
            break;
        at += SendDefaultEntry(list, sends, index, static_cast<int32_t>(header >> 16), at);
    }
    stream = at;
}

// Says whether ApplySheetValues may stand in for ApplyGpuProgram. The address is compared before
// m_SendsFor is read through, so a program without records gives false.
bool GlslGpuProgramGLES::TakesSheetValues(const GpuProgramParameters& parameters) const
{
    // Only the program's own parameters have their records; blocks take the stream.
    return m_SheetDirect && &parameters.GetValueList() == m_SendsFor && m_Sends.size() == m_SendsFor->params.size();
}

// Does the work of ApplyGpuProgram without a packed stream. It expects TakesSheetValues to have
// returned true: it reads m_SendsFor unchecked and neither binds blocks nor applies textures.
void GlslGpuProgramGLES::ApplySheetValues(GfxDeviceGLES& device, const ShaderPropertySheet& sheet)
{
    device.SetProgram(m_Program, HasTessellation(), m_PatchVertices);
    device.GetConstantBuffers().ResetBindings();
    const GpuProgramParameters::ValueList& list = *m_SendsFor;
    const GpuProgramParameters::ValueParameter* params = list.params.data();
    const DefaultSend* sends = m_Sends.data();
    const uint32_t count = static_cast<uint32_t>(m_Sends.size());
    // In list order, each parameter searched among the sheet's values of its
    // kind (none when the sheet has no such values).
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t kind = sends[i].kind;
        int32_t elements = 0;
        const uint8_t* bytes = nullptr;
        // A parameter the sheet does not hold is not sent, and the program keeps the value it had.
        if (GpuProgramSheetValues::FindValue(sheet, sheet.GetRangeBegin(kind), sheet.GetRangeEnd(kind), params[i], elements, bytes))
            SendDefaultEntry(list, sends, i, elements, bytes);
    }
}

// Reads the stream in the order it was packed: plain values, then one part per block, then the
// textures. Each reader moves the same pointer on, so skipping or swapping a part would make all
// later ones read the wrong bytes.
void GlslGpuProgramGLES::ApplyGpuProgram(GfxDeviceGLES& device, const GpuProgramParameters& parameters, const uint8_t* values)
{
    // Before any value is sent, since the glUniform calls act on the current program.
    device.SetProgram(m_Program, HasTessellation(), m_PatchVertices);
    ConstantBuffersGLES& buffers = device.GetConstantBuffers();
    buffers.ResetBindings();
    const dynamic_array<GpuProgramParameters::ConstantBuffer>& blocks = parameters.GetConstantBuffers();
    // The blocks are bound also when no values come, so that the draw still finds them.
    if (values == nullptr)
    {
        for (const GpuProgramParameters::ConstantBuffer& block : blocks)
            buffers.SetBinding(block.name, block.size, block.bindIndex);
        return;
    }
    const uint8_t* stream = values;
    SendDefaultBlock(parameters.GetValueList(), stream);
    for (const GpuProgramParameters::ConstantBuffer& block : blocks)
    {
        // The record names the buffer that SendBlock writes to; the binding is made even if the
        // block's part of the stream is empty.
        const int record = buffers.SetBinding(block.name, block.size, block.bindIndex);
        SendBlock(buffers, record, block.values, stream);
    }
    // Most per-object sheets bring no textures: the count comes first.
    const uint8_t* textures = stream;
    if (ReadWord(stream) != 0)
        ApplyTextureBindings(textures, device, ShaderStage::Fragment);
    // The (index, handle) pairs of storage buffers follow; they are bound
    // with compute buffers, which this back end does not make yet.
}

// Works out once per parameter what a draw would otherwise derive each time. The records belong to
// this one list: its address is kept, and the senders compare it before they use them.
void GlslGpuProgramGLES::PrepareDefaultSends(const GpuProgramParameters& parameters)
{
    const GpuProgramParameters::ValueList& list = parameters.GetValueList();
    m_SendsFor = &list;
    m_Sends.resize(list.params.size());
    // A sheet's values go out kind by kind in list order, as the stream
    // PrepareSheetValues packs them; indices must stay below its end mark.
    m_SheetDirect = parameters.GetConstantBuffers().empty() && list.params.size() < 0xFFFFu;
    m_ReadsTextures = !parameters.GetTextureParams().empty();
    for (size_t index = 0; index < list.params.size(); ++index)
    {
        const GpuProgramParameters::ValueParameter& parameter = list.params[index];
        const int kind = KindOf(list, index);
        DefaultSend& send = m_Sends[index];
        send.kind = static_cast<uint8_t>(kind);
        send.elementBytes = static_cast<uint32_t>(kElementBytes[kind]);
        const bool integer = parameter.type == 1 || parameter.type == 2 || parameter.type == 5;
        const int components = kind == 0 ? 1 : parameter.columnCount;
        // 0 sends the parameter down the slower path. A float vector of four gets 4 and a float
        // scalar 1; integers need converting, vectors of two or three need packing, and matrices
        // have calls of their own.
        send.floats = kind != 2 && !integer && (components == 1 || components == 4) ? static_cast<uint8_t>(components) : 0;
        send.location = parameter.index;
        if (index < m_ValuesLayout.offsets.size())
        {
            send.cache = static_cast<uint32_t>(m_ValuesLayout.offsets[index]);
            // A parameter of 1 row, 4 columns and array size 3 has 12 words of cache.
            // SendDefaultEntry compares no more than that.
            send.cachedWords =
                static_cast<uint32_t>(parameter.rowCount * parameter.columnCount) * static_cast<uint32_t>(std::max(parameter.arraySize, 1));
        }
    }
}

// The slower path, for what has no ready record: integers, vectors of two or three components,
// matrices, and parameters of another list than the program's own. Matrices go out without a look
// at the cache.
void GlslGpuProgramGLES::SendDefaultValue(const GpuProgramParameters::ValueList& list, uint32_t index, int32_t count, const uint8_t* data)
{
    const GpuProgramParameters::ValueParameter& parameter = list.params[index];
    const int kind = KindOf(list, index);
    const GLint location = parameter.index;
    const bool integer = parameter.type == 1 || parameter.type == 2 || parameter.type == 5;
    float* cache = index < m_ValuesLayout.offsets.size() ? m_ValuesLayout.cache.data() + m_ValuesLayout.offsets[index] : nullptr;
    if (kind == 0 || kind == 1)
    {
        const int components = kind == 0 ? 1 : parameter.columnCount;
        const size_t words = static_cast<size_t>(count) * static_cast<size_t>(components);
        // The cache holds one program's values; arrays longer than it are always sent.
        const size_t cached = cache != nullptr ? static_cast<size_t>(parameter.rowCount * parameter.columnCount) *
                                                     static_cast<size_t>(std::max(parameter.arraySize, 1))
                                               : 0;
        SendPackedValues(location, components, count, words, cached, integer, cache, data);
        return;
    }
    // Set for matrices that were declared as arrays of vectors. The data is the same, but the call
    // has to fit the type GL knows, with the count in vectors: two 4x4 matrices are 8 vectors.
    const bool vectorArray = (parameter.flags & GpuProgramParameters::kValuePerDraw) != 0;
    if (parameter.rowCount == 4 && parameter.columnCount == 4)
    {
        ++m_UniformCalls;
        const auto* floats = reinterpret_cast<const float*>(data);
        if (vectorArray)
            m_Api.glUniform4fv(location, 4 * count, floats);
        else
            m_Api.glUniformMatrix4fv(location, count, GL_FALSE, floats);
    }
    else if (parameter.rowCount == 3 && parameter.columnCount == 3)
    {
        ++m_UniformCalls;
        // Nine floats per matrix. The stream holds each as 4x4 with columns 16 bytes apart, so
        // column 1 comes from bytes 16 to 27 and lands in floats 3 to 5; the fourth row and column
        // are dropped.
        PackingBuffer reduced(static_cast<size_t>(count) * 36);
        float* out = reduced.Floats();
        for (int32_t element = 0; element < count; ++element)
            for (int column = 0; column < 3; ++column)
                std::memcpy(out + element * 9 + column * 3, data + element * 64 + column * 16, 12);
        if (vectorArray)
            m_Api.glUniform3fv(location, 3 * count, out);
        else
            m_Api.glUniformMatrix3fv(location, count, GL_FALSE, out);
    }
}

// Packs, compares, converts and sends scalars or vectors. Here words is the number of floats after
// packing, and cached the room the parameter has in the cache, 0 if it has none.
void GlslGpuProgramGLES::SendPackedValues(GLint location, int components, int32_t count, size_t words, size_t cached, bool integer,
                                          float* cache, const uint8_t* data)
{
    // Scalars and 4-component vectors are tightly packed in the stream already.
    const bool tight = components == 1 || components == 4;
    // Room is needed for closing gaps or for converting to integers. Tight floats are sent
    // straight from the stream.
    PackingBuffer packed(tight && !integer ? 0 : words * 4);
    const float* floats = reinterpret_cast<const float*>(data);
    if (!tight)
    {
        // Elements are 16 bytes apart in the stream. With three components, element 1 moves from
        // byte 16 to byte 12.
        for (int32_t element = 0; element < count; ++element)
            std::memcpy(packed.Floats() + static_cast<size_t>(element) * components, data + element * 16,
                        static_cast<size_t>(components) * 4);
        floats = packed.Floats();
    }
    // Compared before the conversion, so the cache holds floats for integer parameters too. A
    // cached of 0 fails the test and keeps a null cache from being read.
    if (words <= 64 && words <= cached)
    {
        if (SameWords(cache, floats, words))
            return;
        CopyWords(cache, floats, words);
    }
    ++m_UniformCalls;
    if (integer)
    {
        int32_t* ints = packed.Ints();
        // For vectors of two or three, floats and ints are the same memory. This works because
        // each word is read before it is overwritten in its own place. The cast cuts towards zero:
        // 2.7 becomes 2 and -2.7 becomes -2.
        for (size_t w = 0; w < words; ++w)
            ints[w] = static_cast<int32_t>(floats[w]);
        switch (components)
        {
        case 1:
            m_Api.glUniform1iv(location, count, ints);
            break;
        case 2:
            m_Api.glUniform2iv(location, count, ints);
            break;
        case 3:
            m_Api.glUniform3iv(location, count, ints);
            break;
        default:
            m_Api.glUniform4iv(location, count, ints);
            break;
        }
        return;
    }
    switch (components)
    {
    case 1:
        m_Api.glUniform1fv(location, count, floats);
        break;
    case 2:
        m_Api.glUniform2fv(location, count, floats);
        break;
    case 3:
        m_Api.glUniform3fv(location, count, floats);
        break;
    default:
        m_Api.glUniform4fv(location, count, floats);
        break;
    }
}

// Reads the same entry format as SendDefaultBlock, but writes into the record's constant buffer,
// where parameter.index is a byte offset and not a location. The layout differs from plain
// uniforms: array elements of scalars and vectors lie 16 bytes apart.
void GlslGpuProgramGLES::SendBlock(ConstantBuffersGLES& buffers, int record, const GpuProgramParameters::ValueList& list,
                                   const uint8_t*& stream)
{
    for (;;)
    {
        const uint32_t header = ReadWord(stream);
        const uint32_t index = header & 0xFFFFu;
        if (index == 0xFFFFu || index >= list.params.size())
            return;
        const int32_t count = static_cast<int32_t>(header >> 16);
        const GpuProgramParameters::ValueParameter& parameter = list.params[index];
        const int kind = KindOf(list, index);
        const uint8_t* data = stream;
        // Moved on before the value is handled, so each branch, the early continue included,
        // leaves the stream at the next header.
        stream += kElementBytes[kind] * static_cast<size_t>(count);
        const bool integer = parameter.type == 1 || parameter.type == 2 || parameter.type == 5;
        const bool array = parameter.arraySize > 1;
        // Goes word by word through memcpy, so neither side has to be aligned, and turns floats
        // into integers for integer parameters.
        auto convert = [integer](const uint8_t* from, uint8_t* to, size_t words)
        {
            for (size_t w = 0; w < words; ++w)
            {
                float value;
                std::memcpy(&value, from + w * 4, 4);
                if (integer)
                {
                    const int32_t asInteger = static_cast<int32_t>(value);
                    std::memcpy(to + w * 4, &asInteger, 4);
                }
                else
                    std::memcpy(to + w * 4, &value, 4);
            }
        };
        if (kind == 0)
        {
            PackingBuffer packed(static_cast<size_t>(count) * 16);
            auto* bytes = reinterpret_cast<uint8_t*>(packed.Floats());
            // A lone scalar takes four bytes. Writing a full 16 would overwrite members packed
            // behind it.
            if (!array)
            {
                convert(data, bytes, 1);
                buffers.SetValue(record, parameter.index, bytes, 4);
                continue;
            }
            // Clears the 12 bytes of padding behind each scalar. An array of 3 puts its values at
            // bytes 0, 16 and 32 and writes 48 bytes in all.
            std::memset(bytes, 0, static_cast<size_t>(count) * 16);
            for (int32_t element = 0; element < count; ++element)
                convert(data + element * 4, bytes + element * 16, 1);
            buffers.SetValue(record, parameter.index, bytes, count * 16);
        }
        else if (kind == 1)
        {
            PackingBuffer packed(static_cast<size_t>(count) * 16);
            auto* bytes = reinterpret_cast<uint8_t*>(packed.Floats());
            convert(data, bytes, static_cast<size_t>(count) * 4);
            // A lone vector writes just its own components: three take 12 bytes, which spares a
            // scalar placed at byte 12. Arrays write the full 16 per element.
            buffers.SetValue(record, parameter.index, bytes, array ? count * 16 : parameter.columnCount * 4);
        }
        else if (parameter.rowCount == 4 && parameter.columnCount == 4)
            buffers.SetValue(record, parameter.index, data, count * 64);
        else if (parameter.rowCount == 3 && parameter.columnCount == 3)
        {
            PackingBuffer reduced(static_cast<size_t>(count) * 36);
            auto* out = reinterpret_cast<uint8_t*>(reduced.Floats());
            for (int32_t element = 0; element < count; ++element)
                for (int column = 0; column < 3; ++column)
                    std::memcpy(out + element * 36 + column * 12, data + element * 64 + column * 16, 12);
            buffers.SetValue(record, parameter.index, out, count * 36);
        }
    }
}
