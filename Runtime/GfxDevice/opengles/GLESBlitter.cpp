/*
 * Builds a small shader program for the running GL level and uses it to draw one triangle that
 * copies a 2D texture onto the bound render target. Create has to succeed before a blit draws
 * anything. Blit and BlitRect both end in BlitWithTransform, which sets the pipeline state and
 * draws; BlitRect first turns pixel rectangles into a viewport and a texture transform. Release
 * returns the object to its unbuilt state, so that Create can run again.
 */
#include "Runtime/GfxDevice/opengles/GLESBlitter.h"

#include <cstdio>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESTranslationTables.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
constexpr const char* kBlitterVertexSource =
    "%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\nVARYING_OUT vec2 texCoord;\nvoid "
    "main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n";
// The four slots take version, macros, conversion function and output expression.
// DECLARE_FRAG_COLOR is defined only by the macros for levels above ES2; on ES2 the output is the
// built-in gl_FragColor.
constexpr const char* kBlitterFragmentSource =
    "%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n#ifdef DECLARE_FRAG_COLOR\n    DECLARE_FRAG_COLOR;\n#endif\nuniform "
    "sampler2D tex;\n%svoid main()\n{\n    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = %s;\n}\n";
constexpr const char* kBlitterES2Macros =
    "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n#define "
    "FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n";
constexpr const char* kBlitterMacros =
    "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n#define DECLARE_FRAG_COLOR out vec4 "
    "fragColor\n#define FRAG_COLOR fragColor\n#define SAMPLE_TEXTURE_2D texture\n";
// step picks the branch per channel: 0.002 is below the threshold and becomes 0.002 * 12.92 =
// 0.0258, while 0.5 takes the power curve and becomes about 0.735.
constexpr const char* kBlitterLinearToSRGB = "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 - "
                                             "vec3(0.055), step(vec3(0.003130), c));\n}\n";

// Inserted text is not scanned again, and a %s without an argument left is dropped.
std::string BlitterFormat(const char* format, std::initializer_list<const char*> arguments)
{
    // Each %s takes the next argument in order.
    std::string out;
    auto next = arguments.begin();
    for (const char* at = format; *at != '\0'; ++at)
    {
        if (at[0] == '%' && at[1] == 's')
        {
            if (next != arguments.end())
                out += *next++;
            ++at;
        }
        else
            out += *at;
    }
    return out;
}

// Each vertex is x, y, u, v. The triangle reaches past the screen to 3, so that clip space -1 to 1
// is covered and the visible part spans exactly 0 to 1 in u and v.
constexpr float kBlitterVertices[12] = {-1.0f, 3.0f, 0.0f, 2.0f, -1.0f, -1.0f, 0.0f, 0.0f, 3.0f, -1.0f, 2.0f, 0.0f};
constexpr uint16_t kBlitterIndices[3] = {0, 1, 2};
} // namespace

void GLESBlitter::MakeSources(GLDeviceLevel level, int alphaMode, bool linearToSRGB, std::string& vertex, std::string& fragment)
{
    // GLSL wants #version ahead of other code, so it fills the first slot; ES2 gets none and
    // compiles as GLSL ES 1.00.
    const char* version = IsGLLevelDesktop(level) ? "#version 150" : IsGLLevelES3(level) ? "#version 300 es" : "";
    const char* macros = level == kGLLevelES2 ? kBlitterES2Macros : kBlitterMacros;
    const char* conversion = linearToSRGB ? kBlitterLinearToSRGB : "";
    const char* output = linearToSRGB ? (alphaMode == 1 ? "vec4(LinearToSRGB(c.rgb), c.a)" : "vec4(LinearToSRGB(c.rgb), 1.0)")
                                      : (alphaMode == 1 ? "c" : "vec4(c.rgb, 1.0)");
    vertex = BlitterFormat(kBlitterVertexSource, {version, macros});
    fragment = BlitterFormat(kBlitterFragmentSource, {version, macros, conversion, output});
}

bool GLESBlitter::Create(GLESApi& api, int alphaMode, bool linearToSRGB)
{
    // While a program exists, the arguments are ignored; another alpha mode or conversion needs
    // Release first.
    if (m_Program != 0)
        return true;
    std::string vertex;
    std::string fragment;
    MakeSources(api.GetLevel(), alphaMode, linearToSRGB, vertex, fragment);
    uint32_t vs = api.CompileShader(static_cast<int>(GLESShaderStage::Vertex), vertex.c_str());
    uint32_t fs = api.CompileShader(static_cast<int>(GLESShaderStage::Fragment), fragment.c_str());
    const bool compiled = api.CheckShader(vs) && api.CheckShader(fs);
    uint32_t program = 0;
    if (compiled)
    {
        program = api.CreateProgram(vs, 0, 0, 0, fs);
        // An attribute location takes effect at link time, so this comes before LinkProgram.
        // Location 0 is the one BlitWithTransform feeds.
        api.glBindAttribLocation(program, 0, "vertex");
        api.LinkProgram(program);
    }
    // Both shaders are deleted on success and failure alike; a linked program no longer needs
    // them.
    api.DeleteShader(vs);
    api.DeleteShader(fs);
    if (!compiled || !api.CheckProgram(program))
    {
        m_Program = 0;
        return false;
    }
    m_Program = program;
    m_TexLocation = api.glGetUniformLocation(program, "tex");
    m_UVLocation = api.glGetUniformLocation(program, "uvOffsetAndScale");
    m_VertexBuffer = api.CreateBuffer(1, sizeof(kBlitterVertices), kBlitterVertices, GL_STATIC_DRAW);
    m_IndexBuffer = api.CreateBuffer(0, 6, kBlitterIndices, GL_STATIC_DRAW);
    return true;
}

void GLESBlitter::Release(GLESApi& api)
{
    if (m_Program != 0)
        api.DeleteProgram(m_Program);
    api.DeleteBuffer(m_VertexBuffer);
    api.DeleteBuffer(m_IndexBuffer);
    // Deleting turns a name into all ones, which the checks against 0 would take for a live
    // program.
    m_Program = m_VertexBuffer = m_IndexBuffer = 0;
    m_TexLocation = m_UVLocation = 0;
}

void GLESBlitter::Blit(GLESApi& api, uint32_t texture)
{
    const float identity[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    BlitWithTransform(api, texture, identity);
}

void GLESBlitter::BlitWithTransform(GLESApi& api, uint32_t texture, const float uvOffsetAndScale[4])
{
    if (m_Program == 0)
        return;
    api.UseProgram(m_Program, false);
    api.SetVertexAttrib(0, m_VertexBuffer, 0, 4, 0, 0, 0);
    api.BindElementArrayBuffer(m_IndexBuffer);
    api.BindTexture(0, texture, 2);
    // A bound sampler object overrides the texture's own filter and wrap settings, so unit 0 is
    // cleared of one.
    if (api.GetCaps() != nullptr && api.GetCaps()->gles.hasSamplerObjects)
        api.BindSampler(0, 0);
    // glUniform calls act on the program in use, hence after UseProgram.
    api.glUniform1i(m_TexLocation, 0);
    api.glUniform4fv(m_UVLocation, 1, uvOffsetAndScale);
    // Blending off, no depth test or writes, stencil off, no culling.
    api.Disable(kGLESEnableBlend);
    // This state stays set after the draw; callers set their own again.
    api.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    api.Disable(kGLESEnableDepthTest);
    api.glDepthMask(GL_FALSE);
    api.Disable(kGLESEnableStencilTest);
    api.SetCullMode(0);
    api.Disable(kGLESEnablePolygonOffsetFill);
    api.DrawElements(0, 0, 3, 0, 1);
    api.BindElementArrayBuffer(0);
}

void GLESBlitter::BlitRect(GLESApi& api, uint32_t texture, int sourceWidth, int sourceHeight, const int source[4], const int destination[4])
{
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return;
    // Offset and scale are fractions of the source size: x 64 and width 128 of 256 give 0.25 and
    // 0.5, so u runs from 0.25 to 0.75.
    const float transform[4] = {
        static_cast<float>(source[0]) / static_cast<float>(sourceWidth), static_cast<float>(source[1]) / static_cast<float>(sourceHeight),
        static_cast<float>(source[2]) / static_cast<float>(sourceWidth), static_cast<float>(source[3]) / static_cast<float>(sourceHeight)};
    const bool scissor = api.glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    GLint scissorBox[4] = {};
    GLint viewport[4] = {};
    api.glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    api.glGetIntegerv(GL_VIEWPORT, viewport);
    // The viewport confines the oversized triangle to the destination rectangle, and the scissor
    // test is off so that it cannot cut the copy.
    api.glViewport(destination[0], destination[1], destination[2], destination[3]);
    api.Disable(kGLESEnableScissorTest);
    BlitWithTransform(api, texture, transform);
    api.glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (scissor)
    {
        api.Enable(kGLESEnableScissorTest);
        api.glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    }
}
