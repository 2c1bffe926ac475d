/*
 * Drives the GL wrapper's error, shader and program handling and the blitter on a test context.
 * The error tests share a fixture whose recorder sits in the GL function table: a test scripts an
 * entry point to force an answer, runs the wrapper, then compares the captured log and the
 * recorded calls. The blitter tests stand apart from it: one compares generated shader text, the
 * other draws a texture and reads back the presented image.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/opengles/GLESBlitter.h"
#include "Runtime/GfxDevice/opengles/GLESTranslationTables.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Restarts one character after each hit, so overlapping matches count too: "aa" in "aaa" gives 2.
// An empty part matches at each position and at the end, giving the length plus one.
int CountText(const std::string& all, const std::string& part)
{
    int count = 0;
    for (size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + 1))
        ++count;
    return count;
}

class GlesErrorsTests : public ::testing::Test
{
protected:
    // Stays void because ASSERT_TRUE returns from the function on failure. Each test calls it
    // first, since the recorder pointer is null until the context has started.
    void Start(GLDeviceLevel level)
    {
        std::string error;
        ASSERT_TRUE(m_Context.Start(level, true, error)) << error;
        m_Record = m_Context.Recorder();
    }
    GLESTestContext m_Context;
    // Borrowed from m_Context, which has to outlive its use.
    GLESRecordingTable* m_Record = nullptr;
};

TEST_F(GlesErrorsTests, ReportsStopAfterTheCapAndResumeAtTheNextCheck)
{
    Start(2);
    // Fifteen errors, then GL_NO_ERROR for good. The first check takes eleven, one past the cap of
    // ten, and leaves four for the second; the third finds none and returns true.
    int queued = 15;
    m_Record->Script<kGLES_glGetError>([&queued]() -> GLenum { return queued-- > 0 ? GL_INVALID_ENUM : GL_NO_ERROR; });
    LogCapture capture;
    EXPECT_FALSE(m_Context.Api().CheckErrors("Blit", "file.cpp", 12));
    const std::string first = LogCapture::AllText();
    EXPECT_EQ(LogCapture::Count("Blit: GL_INVALID_ENUM: enum argument out of range"), 11);
    EXPECT_EQ(CountText(first, "GLES: error count exceeds 10, stop reporting errors\n"), 1);
    // Without this the second check's counts would include the first one's messages.
    LogCapture::Clear();
    EXPECT_FALSE(m_Context.Api().CheckErrors(nullptr, "file.cpp", 13));
    EXPECT_EQ(LogCapture::Count("GL_INVALID_ENUM: enum argument out of range"), 4);
    EXPECT_EQ(CountText(LogCapture::AllText(), "stop reporting"), 0);
    EXPECT_TRUE(m_Context.Api().CheckErrors(nullptr, "file.cpp", 14));
    // The script holds a reference to the local queued, so it is removed before that goes out of
    // scope; the fixture's context lives longer.
    m_Record->Unscript(kGLES_glGetError);
}

TEST_F(GlesErrorsTests, AShaderWithoutInfoLogGivesOneError)
{
    Start(2);
    // Zero answers both queries: the compile status reads as failed and the log length as empty,
    // whatever the driver made of the source.
    m_Record->Script<kGLES_glGetShaderiv>([](GLuint, GLenum, GLint* value) { *value = 0; });
    LogCapture capture;
    uint32_t shader = m_Context.Api().CompileShader(0, "void main() {}");
    EXPECT_FALSE(m_Context.Api().CheckShader(shader));
    // CheckShader takes the name by reference and overwrites it once the shader is deleted.
    EXPECT_EQ(shader, kGLESInvalidName);
    EXPECT_EQ(LogCapture::Messages().size(), 1u);
    EXPECT_EQ(LogCapture::Count("GLSL compilation failed, no infolog provided"), 1);
    EXPECT_EQ(CountText(LogCapture::AllText(), "-------- Shader compilation failed"), 0);
    EXPECT_EQ(m_Record->Count("glDeleteShader"), 1);
    m_Record->Unscript(kGLES_glGetShaderiv);
}

TEST_F(GlesErrorsTests, AFailedShaderPrintsItsSourceStageAndLog)
{
    Start(2);
    LogCapture capture;
    // A genuine compile failure this time, with nothing scripted: the undeclared function makes
    // Mesa write a log that names it.
    uint32_t shader = m_Context.Api().CompileShader(4, "#version 300 es\nvoid main() { undefined_call(); }\n");
    EXPECT_FALSE(m_Context.Api().CheckShader(shader));
    const std::string all = LogCapture::AllText();
    EXPECT_EQ(CountText(all, "-------- Shader compilation failed\n"), 1);
    EXPECT_EQ(CountText(all, "undefined_call"), 2) << "the source and Mesa's log";
    EXPECT_EQ(CountText(all, "fragment evaluation shader"), 1);
}

TEST_F(GlesErrorsTests, DeletingTheCurrentProgramUnbindsIt)
{
    Start(2);
    GLESApi& api = m_Context.Api();
    uint32_t first = api.glCreateProgram();
    const uint32_t second = api.glCreateProgram();
    // Unlinked programs would be GL errors to use.
    m_Record->Script<kGLES_glUseProgram>([](GLuint) {});
    api.UseProgram(first, true);
    // Drops the calls made so far, so that Calls()[0] below is the first one DeleteProgram makes.
    m_Record->Clear();
    uint32_t deleted = first;
    api.DeleteProgram(deleted);
    EXPECT_EQ(deleted, kGLESInvalidName);
    EXPECT_EQ(m_Record->Calls()[0], "glUseProgram(0)");
    EXPECT_EQ(api.GetCurrentProgram(), 0u);
    m_Record->Clear();
    api.UseProgram(second, false);
    // The unbind also reset the tracked program to 0, so binding the second one has to reach GL.
    EXPECT_EQ(m_Record->Count("glUseProgram"), 1);
    m_Record->Unscript(kGLES_glUseProgram);
    // Puts the tracked program back to 0 first, so the next deletion is of a program that isn't
    // current.
    api.UseProgram(0, false);
    uint32_t other = second;
    api.DeleteProgram(other);
    uint32_t none = 0;
    api.DeleteProgram(none);
    EXPECT_EQ(none, 0u);
}

// The level picks the header and keywords: 1 has no #version line and uses attribute and varying,
// 2 starts with #version 300 es, 8 with #version 150. The second argument picks the alpha written,
// 1.0 for 0 and the texture's own for 1; the flag adds the LinearToSRGB conversion.
TEST(GlesBlitterTests, SourcesAtEachLevel)
{
    std::string vertex;
    std::string fragment;
    GLESBlitter::MakeSources(1, 0, false, vertex, fragment);
    EXPECT_EQ(fragment, "\n#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n#define FRAG_COLOR "
                        "gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n#ifdef "
                        "DECLARE_FRAG_COLOR\n    DECLARE_FRAG_COLOR;\n#endif\nuniform sampler2D tex;\nvoid main()\n{\n    vec4 c = "
                        "SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = vec4(c.rgb, 1.0);\n}\n");
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(vertex.rfind("\n#define ATTRIBUTE_IN attribute\n", 0), 0u);
    GLESBlitter::MakeSources(2, 1, true, vertex, fragment);
    EXPECT_EQ(vertex.rfind("#version 300 es\n#define ATTRIBUTE_IN in\n", 0), 0u);
    EXPECT_NE(fragment.find("uniform sampler2D tex;\nvec3 LinearToSRGB(vec3 c)\n{\n"), std::string::npos);
    EXPECT_NE(fragment.find("FRAG_COLOR = vec4(LinearToSRGB(c.rgb), c.a);\n"), std::string::npos);
    GLESBlitter::MakeSources(8, 0, true, vertex, fragment);
    EXPECT_EQ(vertex.rfind("#version 150\n", 0), 0u);
    EXPECT_NE(fragment.find("FRAG_COLOR = vec4(LinearToSRGB(c.rgb), 1.0);\n"), std::string::npos);
}

TEST(GlesBlitterTests, BlitsATextureOntoTheLayerAtEs2AndEs3)
{
    for (GLDeviceLevel level : {1, 2})
    {
        SCOPED_TRACE(level);
        GLESTestContext context;
        std::string error;
        ASSERT_TRUE(context.Start(level, false, error)) << error;
        GLESApi& api = context.Api();
        GLESBlitter blitter;
        ASSERT_TRUE(blitter.Create(api, 0, false));
        EXPECT_NE(blitter.GetVertexBuffer(), 0u);
        // Blue with zero alpha: an opaque pixel in the result can't have come from the texture's
        // alpha.
        const uint8_t texel[4] = {0, 0, 255, 0};
        GLuint texture = 0;
        api.glGenTextures(1, &texture);
        api.BindTexture(0, texture, 2);
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        api.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        api.glViewport(0, 0, 256, 256);
        // Starts at -1 so that a query that writes nothing can't pass for a framebuffer name.
        GLint bound = -1;
        api.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<uint32_t>(bound), context.Shell().GetMainLayer().GetFramebuffer());
        EXPECT_EQ(api.glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        blitter.Blit(api, texture);
        EXPECT_TRUE(api.CheckErrors("blit", __FILE__, __LINE__));
        context.Shell().PresentMainDisplayGLES();
        const EAGL::Image& image = context.Shell().GetMainDisplayImage();
        ASSERT_FALSE(image.pixels.empty());
        EXPECT_EQ(image.pixels[2], 255);
        EXPECT_EQ(image.pixels[3], 255) << "alpha mode 0 writes opaque";
        // Released while the context, declared before the blitter in this loop pass, is still
        // alive.
        blitter.Release(api);
        EXPECT_EQ(blitter.GetProgram(), 0u);
        api.glDeleteTextures(1, &texture);
    }
}
} // namespace
