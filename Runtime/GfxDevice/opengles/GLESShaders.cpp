/*
 * Wraps GL shader and program objects: compiling, linking, status checks, deletion and error
 * reporting. Compile and link calls return without looking at the outcome, so callers follow them
 * with CheckShader or CheckProgram, which log the driver's info log and delete the object on
 * failure. Handles are passed by reference to the check and delete methods so that a deleted name
 * is overwritten with kGLESInvalidName. Program deletion also keeps the cached m_Program state in
 * step with GL.
 */
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GLESErrors.h"
#include "Runtime/GfxDevice/opengles/GLESTranslationTables.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const char* GLESErrorMessage(GLenum code)
{
    switch (code)
    {
    case 0x500:
        return "GL_INVALID_ENUM: enum argument out of range";
    case 0x501:
        return "GL_INVALID_VALUE: Numeric argument out of range";
    case 0x502:
        return "GL_INVALID_OPERATION: Operation illegal in current state";
    case 0x503:
        return "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow";
    case 0x504:
        return "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow";
    case 0x505:
        return "GL_OUT_OF_MEMORY: Not enough memory left to execute command";
    case 0x506:
        return "GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command";
    default:
        return "Unknown error";
    }
}
} // namespace

// A null prefix leaves the message bare; otherwise "Draw" and "Unknown error" become "Draw:
// Unknown error". A null file is logged as an empty string.
void ReportGLError(const char* prefix, const char* message, const char* file, int line)
{
    std::string text;
    if (prefix != nullptr)
        text = std::string(prefix) + ": " + message;
    else
        text = message;
    LogMessage(text.c_str(), 0, file != nullptr ? file : "", line, 2);
}

// Drains the GL error queue, since each glGetError call returns and clears one recorded error.
// Returns true only if nothing was pending, or if glGetError is not loaded and no check can be
// made.
bool GLESApi::CheckErrors(const char* prefix, const char* file, int line) const
{
    if (glGetError == nullptr)
        return true;
    int reported = 0;
    for (;;)
    {
        const GLenum code = glGetError();
        if (code == GL_NO_ERROR)
            break;
        ReportGLError(prefix, GLESErrorMessage(code), file, line);
        ++reported;
        // The rest stays queued for the next check.
        if (reported == kGLESErrorReportCap + 1)
        {
            PrintConsole("GLES: error count exceeds %i, stop reporting errors\n", kGLESErrorReportCap);
            return false;
        }
    }
    return reported == 0;
}

uint32_t GLESApi::CompileShader(int stage, const char* source) const
{
    const GLuint shader = glCreateShader(GLESTranslationTables::ShaderStage(static_cast<GLESShaderStage>(stage)));
    // One null-terminated string is passed, hence the null length array. GL copies the source, so
    // the caller may free it afterwards.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// On failure the shader is deleted and the caller's handle becomes kGLESInvalidName, so the logs
// and source must be read before that.
bool GLESApi::CheckShader(uint32_t& shader) const
{
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return true;
    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength <= 0)
        LogMessage("GLSL compilation failed, no infolog provided", 0, "", 686, 1);
    else
    {
        // The extra zeroed byte keeps the text terminated even if the driver writes nothing.
        std::vector<char> log(static_cast<size_t>(logLength) + 1, '\0');
        glGetShaderInfoLog(shader, logLength, nullptr, log.data());
        GLint sourceLength = 0;
        glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &sourceLength);
        if (sourceLength > 0)
        {
            std::vector<char> source(static_cast<size_t>(sourceLength) + 1, '\0');
            glGetShaderSource(shader, sourceLength, nullptr, source.data());
            GLint type = 0;
            glGetShaderiv(shader, GL_SHADER_TYPE, &type);
            PrintConsole("%s", "-------- Shader compilation failed\n");
            PrintConsoleLines(source.data(), -1);
            PrintConsole("%s", "-------- failed compiling:\n");
            // A GL type with no matching stage yields kGLESInvalidEnum, which is replaced by 99
            // before the name lookup.
            const uint32_t stage = GLESTranslationTables::ShaderStageOfGLType(static_cast<uint32_t>(type));
            PrintConsoleLines(GetShaderStageName(static_cast<GLESShaderStage>(stage == kGLESInvalidEnum ? 99 : stage)), -1);
        }
        PrintConsole("%s\n", log.data());
    }
    DeleteShader(shader);
    return false;
}

// Zero and kGLESInvalidName skip the GL call, but the handle is still reset, so repeated deletion
// is harmless.
void GLESApi::DeleteShader(uint32_t& shader) const
{
    if (shader != 0 && shader != kGLESInvalidName)
        glDeleteShader(shader);
    shader = kGLESInvalidName;
}

// A zero handle marks an absent stage. The program is only assembled here; LinkProgram must
// follow, unlike CreateComputeProgram, which links at once.
uint32_t GLESApi::CreateProgram(uint32_t vertex, uint32_t hull, uint32_t domain, uint32_t geometry, uint32_t fragment) const
{
    const GLuint program = glCreateProgram();
    for (uint32_t shader : {vertex, hull, domain, geometry, fragment})
        if (shader != 0)
            glAttachShader(program, shader);
    return program;
}

uint32_t GLESApi::CreateComputeProgram(uint32_t compute) const
{
    const GLuint program = glCreateProgram();
    glAttachShader(program, compute);
    glLinkProgram(program);
    return program;
}

void GLESApi::LinkProgram(uint32_t program) const
{
    glLinkProgram(program);
}

bool GLESApi::CheckProgram(uint32_t& program)
{
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 1)
        return true;
    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 0)
    {
        std::vector<char> log(static_cast<size_t>(logLength) + 1, '\0');
        glGetProgramInfoLog(program, logLength, nullptr, log.data());
        const std::string text = std::string("-------- GLSL link error: ") + log.data() + "\n\n";
        LogMessage(text.c_str(), 0, "", 746, 1);
    }
    else
        LogMessage("-------- GLSL link failed, no info log provided.", 0, "", 749, 1);
    DeleteProgram(program);
    return false;
}

void GLESApi::DeleteProgram(uint32_t& program)
{
    if (program == 0 || program == kGLESInvalidName)
        return;
    // GL defers deletion of a program in use, so it is unbound first. Clearing the cache also
    // keeps a later program that reuses this name from being mistaken for the bound one.
    if (m_Program == program)
    {
        m_Program = 0;
        m_ProgramHasTessellation = 0;
        glUseProgram(0);
    }
    glDeleteProgram(program);
    program = kGLESInvalidName;
}
