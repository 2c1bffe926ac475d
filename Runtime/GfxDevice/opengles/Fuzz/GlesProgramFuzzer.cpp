// The input bytes are the text of a GLSL program, held in an exact-size copy
// so that a read past it is caught. It goes through the stage split, the
// patches, attribute binding, compile and link and the parameter discovery
// over a scripted GL that accepts every compile and link and reports
// uniforms, uniform blocks, storage blocks and atomic counters whose names,
// types and sizes come from the words of the text. The same text then goes
// through the device's compute path: CreateComputeProgram (whose compile or
// link the input's size may fail) and ResolveComputeProgramResources, fresh
// and over the lists it kept.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESRecordingTable.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
// Drives the program layer and the device's compute path with a GL that invents its answers from
// the input text. The entry splits the text into words, publishes this state through s_Fuzz and
// fills a recording table. The scripted functions then read words to answer queries, and write
// back the sources and attribute indices they receive, which the entry checks. Answers depend only
// on the words, the index or name asked for and failStage, so a repeated query agrees with the
// first. s_Fuzz must stay set while a program or device that can call the table is alive.
struct GlesProgramFuzzState
{
    std::vector<std::string> words;
    std::vector<std::string> sources;
    // Shaders and programs share this counter. It starts at 1 because GL returns 0 when creation
    // fails.
    uint32_t nextName = 1;
    // -1 means that no attribute was bound, which passes the upper-limit check.
    int32_t highestAttribute = -1;
    // For the compute path: 1 fails the compile, 2 the link.
    int32_t failStage = 0;
};
GlesProgramFuzzState* s_Fuzz = nullptr;

bool GlesProgramFuzzQuiet(LogType, const char*, va_list)
{
    return false;
}

bool IsWordCharacter(char c)
{
    // Brackets count as word characters, so "_Bones[8]" stays one word and can be reported as an
    // array's name.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '[' || c == ']';
}

// The index wraps around the word list, so an index past the end is still valid: with 5 words,
// index 7 gives word 2. The fallback for an empty list is static because a reference is returned.
const std::string& Word(GLuint index)
{
    static const std::string empty;
    return s_Fuzz->words.empty() ? empty : s_Fuzz->words[index % s_Fuzz->words.size()];
}

// Gives the same value for the same name on each call, which keeps a uniform's type, size and
// location consistent between queries.
uint32_t Hash(const std::string& word)
{
    uint32_t hash = 2166136261u;
    // The cast keeps bytes above 0x7F from being sign-extended where char is signed, which would
    // make the result depend on the platform.
    for (char c : word)
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return hash;
}

// GL writes at most bufSize - 1 characters and a terminator.
void CopyName(const std::string& name, GLsizei bufSize, GLsizei* length, GLchar* out)
{
    if (bufSize <= 0 || out == nullptr)
        return;
    // A 10-character name in a buffer of 8 is cut to 7 characters plus the terminator, and the
    // reported length is 7. A buffer of size 1 receives the terminator alone.
    const size_t copied = std::min(name.size(), static_cast<size_t>(bufSize - 1));
    std::memcpy(out, name.data(), copied);
    out[copied] = '\0';
    if (length != nullptr)
        *length = static_cast<GLsizei>(copied);
}

constexpr GLenum kUniformTypes[] = {GL_FLOAT,
                                    GL_FLOAT_VEC2,
                                    GL_FLOAT_VEC4,
                                    GL_INT_VEC3,
                                    GL_BOOL,
                                    GL_UNSIGNED_INT_VEC2,
                                    GL_FLOAT_MAT4,
                                    GL_FLOAT_MAT3,
                                    GL_FLOAT_MAT2x4,
                                    GL_SAMPLER_2D,
                                    GL_SAMPLER_CUBE,
                                    GL_SAMPLER_3D,
                                    GL_SAMPLER_2D_ARRAY,
                                    GL_IMAGE_2D,
                                    GL_UNSIGNED_INT_ATOMIC_COUNTER,
                                    GLenum{0x140A}};

// Must run before LoadEntryPoints, which resolves its functions by looking up the names added
// here. Both the program layer's GLESApi and the device's own one are loaded from the same table.
void ScriptTable(GLESRecordingTable& table)
{
    // Every function the program layer calls resolves; unscripted ones answer zero.
    for (const char* name : {"glCreateShader",
                             "glShaderSource",
                             "glCompileShader",
                             "glGetShaderiv",
                             "glGetShaderInfoLog",
                             "glGetShaderSource",
                             "glDeleteShader",
                             "glCreateProgram",
                             "glAttachShader",
                             "glBindAttribLocation",
                             "glLinkProgram",
                             "glGetProgramiv",
                             "glGetProgramInfoLog",
                             "glDeleteProgram",
                             "glUseProgram",
                             "glPatchParameteri",
                             "glGetActiveUniform",
                             "glGetUniformLocation",
                             "glGetActiveUniformsiv",
                             "glGetActiveUniformBlockName",
                             "glGetActiveUniformBlockiv",
                             "glUniformBlockBinding",
                             "glGetProgramInterfaceiv",
                             "glGetProgramResourceiv",
                             "glGetProgramResourceName",
                             "glGetUniformiv",
                             "glUniform1i"})
        table.AddName(name);
    table.Script<kGLES_glCreateShader>([](GLenum) -> GLuint { return s_Fuzz->nextName++; });
    table.Script<kGLES_glShaderSource>(
        [](GLuint, GLsizei count, const GLchar* const* strings, const GLint* lengths)
        {
            // Null lengths mean that GL reads the string up to its terminator, so the line below
            // may copy it as a C string.
            KORVA_FUZZ_CHECK(count == 1 && lengths == nullptr, "one terminated text per stage");
            s_Fuzz->sources.emplace_back(strings[0]);
        });
    table.Script<kGLES_glCreateProgram>([]() -> GLuint { return s_Fuzz->nextName++; });
    table.Script<kGLES_glGetShaderiv>(
        [](GLuint, GLenum name, GLint* value)
        {
            // A log length of 0 to 4 comes from the word count, so both the no-log and the
            // short-log paths are reached: 7 words give 2.
            if (name == GL_COMPILE_STATUS)
                *value = s_Fuzz->failStage == 1 ? 0 : 1;
            else
                *value = name == GL_INFO_LOG_LENGTH ? static_cast<GLint>(s_Fuzz->words.size() % 5) : 0;
        });
    table.Script<kGLES_glBindAttribLocation>(
        [](GLuint, GLuint index, const GLchar*)
        { s_Fuzz->highestAttribute = std::max(s_Fuzz->highestAttribute, static_cast<int32_t>(index)); });
    table.Script<kGLES_glGetProgramiv>(
        [](GLuint, GLenum name, GLint* value)
        {
            const GLint words = static_cast<GLint>(s_Fuzz->words.size());
            switch (name)
            {
            case GL_LINK_STATUS:
                *value = s_Fuzz->failStage == 2 ? 0 : 1;
                break;
            // This query returns three integers, unlike the others here, so the caller's buffer
            // must hold all three.
            case GL_COMPUTE_WORK_GROUP_SIZE:
                value[0] = words;
                value[1] = 1;
                value[2] = 1;
                break;
            // The cap bounds the work for a long text; below it there is one uniform per word.
            case GL_ACTIVE_UNIFORMS:
                *value = std::min(words, 64);
                break;
            // One block for every three words, at most 8: 7 words give 2 blocks, named by words 1
            // and 4.
            case GL_ACTIVE_UNIFORM_BLOCKS:
                *value = std::min(words / 3, 8);
                break;
            case GL_TESS_CONTROL_OUTPUT_VERTICES:
                *value = 3;
                break;
            // An odd word count reports GL_QUADS, which is not a geometry shader input type in GL,
            // so the caller also meets a value it cannot expect from a driver.
            case GL_GEOMETRY_INPUT_TYPE:
                *value = static_cast<GLint>(words % 2 == 0 ? GL_TRIANGLES : GL_QUADS);
                break;
            default:
                *value = 0;
                break;
            }
        });
    table.Script<kGLES_glGetActiveUniform>(
        [](GLuint, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size, GLenum* type, GLchar* name)
        {
            const std::string& word = Word(index);
            // The type comes from the low bits and the size from bits 8 and up, so the two vary
            // separately. The size can be 0.
            const uint32_t hash = Hash(word);
            *type = kUniformTypes[hash % (sizeof(kUniformTypes) / sizeof(kUniformTypes[0]))];
            *size = static_cast<GLint>((hash >> 8) % 24);
            CopyName(word, bufSize, length, name);
        });
    // A name whose hash has its two low bits clear answers -1, GL's value for no location. The
    // others get 1 to 1023: a hash of 8 gives -1, and 1029 gives 5.
    table.Script<kGLES_glGetUniformLocation>([](GLuint, const GLchar* name) -> GLint
                                             { return (Hash(name) & 3) == 0 ? -1 : static_cast<GLint>(Hash(name) % 1024); });
    table.Script<kGLES_glGetActiveUniformsiv>(
        [](GLuint, GLsizei count, const GLuint* indices, GLenum name, GLint* values)
        {
            for (GLsizei i = 0; i < count; ++i)
            {
                const uint32_t hash = Hash(Word(indices[i]));
                // Offsets run from 0 to 255 and need not be aligned or distinct. Other properties
                // run from -2 to 8, which includes the -1 that GL reports for a uniform outside
                // any block.
                values[i] = name == GL_UNIFORM_OFFSET ? static_cast<GLint>(hash % 256) : static_cast<GLint>(hash % 11) - 2;
            }
        });
    table.Script<kGLES_glGetActiveUniformBlockName>([](GLuint, GLuint index, GLsizei bufSize, GLsizei* length, GLchar* name)
                                                    { CopyName(Word(index * 3 + 1), bufSize, length, name); });
    // Sizes are multiples of 16 from 16 to 256. The hash is of Word(index), not of the word that
    // names the block, and the property asked for is ignored.
    table.Script<kGLES_glGetActiveUniformBlockiv>([](GLuint, GLuint index, GLenum, GLint* value)
                                                  { *value = static_cast<GLint>(16 * (1 + Hash(Word(index)) % 16)); });
    table.Script<kGLES_glGetProgramInterfaceiv>(
        [](GLuint, GLenum interface, GLenum, GLint* value)
        { *value = std::min(static_cast<GLint>(s_Fuzz->words.size()), interface == GL_ATOMIC_COUNTER_BUFFER ? 3 : 5); });
    // Only the first value is written, from 0 to 7, so several resources can share one number.
    table.Script<kGLES_glGetProgramResourceiv>([](GLuint, GLenum, GLuint index, GLsizei, const GLenum*, GLsizei, GLsizei*, GLint* values)
                                               { values[0] = static_cast<GLint>(Hash(Word(index)) % 8); });
    // The shift by 2 makes these names start at another word than the uniforms do; Word wraps it
    // for short texts.
    table.Script<kGLES_glGetProgramResourceName>([](GLuint, GLenum, GLuint index, GLsizei bufSize, GLsizei* length, GLchar* name)
                                                 { CopyName(Word(index + 2), bufSize, length, name); });
    table.Script<kGLES_glGetUniformiv>([](GLuint, GLint, GLint* value) { *value = 1; });
}
} // namespace

KORVA_FUZZ_ENTRY(GlesProgramFuzzer)(const uint8_t* data, size_t size)
{
    SetConsolePrintHook(&GlesProgramFuzzQuiet);
    // An empty input still gets one byte, so text is a valid pointer. No terminator is added, so
    // readers must go by size.
    std::unique_ptr<char[]> text(new char[size == 0 ? 1 : size]);
    std::memcpy(text.get(), data, size);

    GlesProgramFuzzState state;
    for (size_t i = 0; i < size;)
    {
        size_t end = i;
        while (end < size && IsWordCharacter(text[end]))
            ++end;
        if (end > i)
            state.words.emplace_back(text.get() + i, end - i);
        i = end + 1;
    }
    s_Fuzz = &state;

    GLESRecordingTable table(false);
    table.SetLogArguments(false);
    ScriptTable(table);
    GraphicsCaps caps;
    caps.hasComputeShaders = true;
    caps.gles.hasUniformBuffers = true;
    caps.gles.hasGeometryShaders = true;
    // The low bits of the size choose the optional capabilities: 13 bytes (binary 1101) turn on
    // tessellation and Adreno but leave vertex textures off.
    caps.gles.hasTessellationShaders = (size & 1) != 0;
    caps.gles.hasVertexTextures = (size & 2) != 0 ? 1 : 0;
    caps.gles.isAdreno = (size & 4) != 0;
    caps.gles.maxVertexAttributes = 15;
    GLESApi api;
    api.LoadEntryPoints(kGLLevelES31, &GLESRecordingTable::Lookup, &table);
    api.SetCapsWithoutContext(&caps);

    {
        GpuProgramCreationOutput output;
        std::unique_ptr<GlslGpuProgramGLES> program(
            CreateGlslGpuProgramGLES(api, nullptr, 2, std::string_view(text.get(), size), output, nullptr));
        KORVA_FUZZ_CHECK(program != nullptr, "a program object always results");
        KORVA_FUZZ_CHECK(state.highestAttribute < 15, "attribute locations stay below the maximum");
        if (output.GetExtraValue() != nullptr)
            KORVA_FUZZ_CHECK((static_cast<uint32_t>(*output.GetExtraValue()) & ~0xFFu) == 0, "the channel mask names vertex channels");
        // The bound follows from GL_ACTIVE_UNIFORMS, which never reports more uniforms than there
        // are words.
        if (const GpuProgramParameters* parameters = output.GetParameters())
            KORVA_FUZZ_CHECK(parameters->GetTextureParams().size() <= state.words.size(), "at most one texture per reported uniform");
    }
    {
        // The device is not started: its compute path needs only its GL table
        // and a capability record with compute.
        GfxDeviceGLES device;
        device.GetApi().LoadEntryPoints(kGLLevelES31, &GLESRecordingTable::Lookup, &table);
        device.GetApi().SetCapsWithoutContext(&caps);
        // Sizes with remainder 1 fail the compile and with remainder 2 the link; the other five
        // remainders succeed. 15 bytes fail the compile.
        state.failStage = static_cast<int32_t>(size % 7);
        // The list already holds the stage texts of the program created above, so the kernel's
        // text is found by comparing counts.
        const size_t sourcesBefore = state.sources.size();
        ComputeProgram* kernel = device.CreateComputeProgram(reinterpret_cast<const uint8_t*>(text.get()), size);
        state.failStage = 0;
        // Checked even when the compile was made to fail, since the source is handed over before
        // that. strnlen is bounded by size because text may contain no NUL.
        KORVA_FUZZ_CHECK(state.sources.size() == sourcesBefore + 1 &&
                             state.sources.back() == std::string(text.get(), strnlen(text.get(), size)),
                         "the kernel compiles the text as given, up to its first NUL");
        KORVA_FUZZ_CHECK((kernel != nullptr) == (size % 7 != 1 && size % 7 != 2), "a failed compile or link gives no kernel");
        // These lists live outside the loop so that the second pass, with keep set, works on what
        // the first one filled. The kernel may be null here after a failed compile or link.
        ComputeKernelResourcesGLES resources;
        std::vector<ComputeConstantBufferRecordGLES> blocks;
        std::vector<ComputeUniformRecordGLES> uniforms;
        for (bool keep : {false, true})
        {
            device.ResolveComputeProgramResources(kernel, &blocks, &resources, &uniforms, keep);
            KORVA_FUZZ_CHECK(resources.textures.size() == resources.texturePairs.size(), "a pair for every texture");
            KORVA_FUZZ_CHECK(resources.textures.size() <= state.words.size() && resources.buffers.size() <= state.words.size(),
                             "at most one record per reported resource");
        }
        device.DestroyComputeProgram(kernel);
        KORVA_FUZZ_CHECK(kernel == nullptr, "a destroyed kernel is nulled");
    }
    // The fragment patches on their own, at an ES and a desktop level.
    PatchGlslFragment(std::string_view(text.get(), size), caps, kGLLevelES3, true);
    // The results are dropped; these calls only look for bad reads and failed assertions in the
    // patches.
    PatchGlslFragment(std::string_view(text.get(), size), caps, kGLLevelDesktopFirst, false);
    // The program and the device were destroyed when their blocks ended, so GL calls made while
    // they were torn down still found the state.
    s_Fuzz = nullptr;
    SetConsolePrintHook(nullptr);
    return 0;
}
