/*
 * Copies one level of a 2D texture texel by texel into a framebuffer, so that a test can compare
 * what the device holds byte for byte. Fetch makes a temporary RGBA8 framebuffer, lets Draw fill
 * it and reads the rows back; Draw alone writes into whatever framebuffer is bound. The program
 * belongs to the GL context, so the context must be current from construction to destruction.
 * Failures are reported as gtest expectations, which do not stop the caller.
 */
#pragma once

// What the GLES texture tests read textures back with.

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"

namespace texture_testing
{
// A program of our own that writes texelFetch(texture, pixel, level) into a
// framebuffer of the level's size, its own or the bound one; the device's GL
// state it touches is put back afterwards.
class TexelFetchPass
{
public:
    TexelFetchPass()
    {
        // The corners come from gl_VertexID, without a vertex buffer: ids 0, 1 and 2 give p = (0,
        // 0), (2, 0) and (0, 2), so clip positions (-1, -1), (3, -1) and (-1, 3). That one
        // triangle covers the whole viewport.
        const char* vertex = "#version 300 es\n"
                             "void main() { vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
                             "  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }\n";
        // gl_FragCoord lies at pixel centres, so the cast to ivec2 turns (5.5, 2.5) into texel (5,
        // 2). The fetch takes no filtering or wrapping into account.
        const char* fragment = "#version 300 es\nprecision highp float;\nuniform highp sampler2D t;\nuniform int level;\n"
                               "out vec4 color;\nvoid main() { color = texelFetch(t, ivec2(gl_FragCoord.xy), level); }\n";
        m_Program = glCreateProgram();
        for (const auto& [type, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}})
        {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(m_Program, shader);
            // An attached shader is merely marked for deletion here and goes with the program, so
            // the destructor has one object to delete.
            glDeleteShader(shader);
        }
        glLinkProgram(m_Program);
        GLint linked = 0;
        glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
        // A shader that failed to compile also fails the link, so this one check covers both
        // sources.
        EXPECT_EQ(linked, GL_TRUE);
    }
    ~TexelFetchPass() { glDeleteProgram(m_Program); }

    // RGBA8 rows, bottom first, of the texture's level.
    std::vector<uint8_t> Fetch(GfxDevice& device, TextureID texture, int32_t level, int32_t width, int32_t height)
    {
        GLint framebuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        GLuint target = 0, colour = 0;
        glGenFramebuffers(1, &target);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        Draw(device, texture, level, width, height);
        // The cast comes first so that the whole product is computed as size_t.
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        glDeleteFramebuffers(1, &target);
        glDeleteRenderbuffers(1, &colour);
        return pixels;
    }

    // The texture's level written over the bound framebuffer's first width x
    // height pixels, one texel each.
    void Draw(GfxDevice& device, TextureID texture, int32_t level, int32_t width, int32_t height)
    {
        // The device hands out the GL texture name as a pointer value, not as an address to read
        // through.
        const GLuint name = static_cast<GLuint>(reinterpret_cast<uintptr_t>(device.GetNativeTexturePointer(texture)));
        EXPECT_NE(name, 0u) << "texture " << texture << " is on the device";
        GLint program = 0, vertexArray = 0, activeUnit = 0, bound = 0, viewport[4] = {};
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
        glGetIntegerv(GL_VIEWPORT, viewport);
        // The 2D binding belongs to the active unit, so unit 0 is selected before the binding is
        // queried, and after the caller's unit was saved.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        // Each of these could discard or change the copied texels.
        const GLenum capabilities[] = {GL_BLEND, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_CULL_FACE, GL_STENCIL_TEST};
        GLboolean enabled[5];
        for (int i = 0; i < 5; ++i)
        {
            enabled[i] = glIsEnabled(capabilities[i]);
            glDisable(capabilities[i]);
        }
        GLboolean mask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

        GLuint arrays = 0;
        glGenVertexArrays(1, &arrays);
        glViewport(0, 0, width, height);
        glUseProgram(m_Program);
        // glUniform1i sets the current program's uniforms, so it has to follow glUseProgram.
        glUniform1i(glGetUniformLocation(m_Program, "t"), 0);
        glUniform1i(glGetUniformLocation(m_Program, "level"), level);
        glBindTexture(GL_TEXTURE_2D, name);
        glBindVertexArray(arrays);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        glBindVertexArray(static_cast<GLuint>(vertexArray));
        glDeleteVertexArrays(1, &arrays);
        // Unit 0 is still active here; switching units first would put the saved name on the wrong
        // one.
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        glActiveTexture(static_cast<GLenum>(activeUnit));
        glUseProgram(static_cast<GLuint>(program));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glColorMask(mask[0], mask[1], mask[2], mask[3]);
        for (int i = 0; i < 5; ++i)
        {
            if (enabled[i])
                glEnable(capabilities[i]);
        }
    }

private:
    GLuint m_Program = 0;
};
} // namespace texture_testing
